// The installed ASIO drivers, read once from the machine hive of the registry store: "software\asio" names
// each driver and its class id, the machine's "Software\Classes\CLSID" maps the class id to the driver
// module. Only modules that pass the trusted-folder check are listed. Main thread (no lock).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace OV::ZSA {

// A class id in the registry's memory layout (the first three fields little-endian as on the machine).
struct ASIOClassId {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    bool operator==(const ASIOClassId&) const = default;
    bool isNull() const { return *this == ASIOClassId{}; }
    // Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in either case; false (out unchanged) for anything
    // else.
    static bool parse(std::string_view text, ASIOClassId& out);
};

// The folder driver modules are loaded from: <folder of the executable>/../lib/Orvalis/ASIO.
std::filesystem::path asioDriverFolder();

// Opens the module for loading when it may be trusted: its real path (links resolved) lies inside the
// folder's real path; every folder from the module's own up to the root is owned by root or by this
// process's user and writable by neither group nor others (a sticky world-writable folder is refused too);
// and the file, opened once without following a link and checked through that descriptor, is a regular
// file owned by root or this process's user that neither group nor others may write. The descriptor
// (close-on-exec) is the file to load; -1 when the module is not trusted.
int openTrustedDriverModule(const std::filesystem::path& file, const std::filesystem::path& folder);
// True when openTrustedDriverModule would give a descriptor.
bool isTrustedDriverModule(const std::filesystem::path& file, const std::filesystem::path& folder);

class ASIODriverInterface;

struct ASIORegistryEntry {
    int32_t id = 0;
    ASIOClassId classId;
    // At most kMaxNameBytes bytes, cut at a character boundary.
    std::string name;
    // The module's path as registered; kept so the module can be loaded when the driver is created.
    std::filesystem::path modulePath;
    // From createDriver to releaseDriver: the loaded module and the driver object's reference.
    void* library = nullptr;
    ASIODriverInterface* driver = nullptr;
    std::unique_ptr<ASIORegistryEntry> next;
};

class ASIORegistryList {
public:
    static constexpr int32_t kInvalidArgument = -5001;
    static constexpr int32_t kAlreadyCreated = -5002;
    static constexpr int32_t kNoEntry = -5003;
    // The name field holds 127 bytes and its terminator.
    static constexpr size_t kMaxNameBytes = 127;

    // Reads the registry; modules are checked against asioDriverFolder(), or the given folder.
    ASIORegistryList();
    explicit ASIORegistryList(const std::filesystem::path& trustedFolder);
    ~ASIORegistryList();
    ASIORegistryList(const ASIORegistryList&) = delete;
    ASIORegistryList& operator=(const ASIORegistryList&) = delete;

    int32_t count() const { return count_; }
    const ASIORegistryEntry* entry(int32_t id) const;

    // Copies the name with its terminator when it is shorter than the buffer; otherwise size - 4 bytes of it,
    // "..." and the terminator. A buffer under 4 bytes gets only what fits. -5001 for no buffer, -5003 for
    // an unknown id, else 0.
    int32_t getDriverName(int32_t id, char* buffer, int32_t size) const;

    // Loads the entry's module (checked against the trusted folder once more, then loaded through the
    // descriptor that was checked) and creates the driver object: 0 with the object in *out, -5001 for a null
    // out, -5003 for an unknown id, -5002 while the entry holds an object, kASIONotPresent for a module that
    // is no longer trusted, does not load or lacks the creation function, or the creation function's own
    // error.
    int32_t createDriver(int32_t id, ASIODriverInterface** out);
    // Drops the entry's object (one release) and unloads its module; an id without either does nothing.
    int32_t releaseDriver(int32_t id);

private:
    void read(const std::filesystem::path& trustedFolder);
    ASIORegistryEntry* findEntry(int32_t id) const;

    std::filesystem::path trustedFolder_;
    std::unique_ptr<ASIORegistryEntry> entries_;
    int32_t count_ = 0;
};

} // namespace OV::ZSA
