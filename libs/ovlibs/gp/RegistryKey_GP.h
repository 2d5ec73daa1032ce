// One registry key below the user or machine root, opened by path with access and view flags, with typed
// reads and writes; or, in multi-view mode, the user key and both views of the machine key read together.
// Every operation takes the registry lock; safe on any thread but the audio thread.
#pragma once

#include "platform/registry/RegistryStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {

class RegistryKey {
public:
    // Open flags.
    static constexpr int32_t kRead = 0x01;        // every caller sets it; with kMultiView: multi-view mode
    static constexpr int32_t kReadWrite = 0x02;   // read and write access
    static constexpr int32_t kCreate = 0x04;      // full access, and create the key when it is missing
    static constexpr int32_t kUserRoot = 0x08;    // below the current user's root
    static constexpr int32_t kMachineRoot = 0x10; // below the machine root
    static constexpr int32_t kElevated = 0x20;    // the machine key through the elevated writer
    static constexpr int32_t kView32 = 0x40;      // the 32-bit view of the machine key
    static constexpr int32_t kMultiView = 0x80;   // with kRead: user, machine 64-bit and 32-bit views
    static constexpr int32_t kNoUserView = 0x100; // in multi-view mode: leave out the user key

    // Views: 0 user, 1 machine 64-bit, 2 machine 32-bit, 3 none.
    static constexpr int32_t kNoView = 3;

    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool open(const std::string& path, int32_t flags);
    bool isOpen() const;

    bool readInt(const std::string& name, int32_t& out);
    bool readIntByName(const char* name, int32_t& out);
    bool readBool(const std::string& name, bool& out);
    bool readString(const std::string& name, std::string& out);
    bool readStringByName(const char* name, std::string& out);

    bool writeInt(const std::string& name, uint32_t value);
    bool writeIntByName(const char* name, uint32_t value);
    bool writeBool(const char* name, bool value);
    bool writeString(const std::string& name, const std::string& value);
    bool writeStringByName(const char* name, const std::string& value);

    // Closes the key and clears every field; the object can be opened again.
    void reset();

    const std::string& getPath() const { return path; }
    int32_t getFlags() const { return flags; }
    int32_t getView() const { return view; }
    bool isElevated() const { return elevated; }

private:
    enum class Root { None, User, Machine };

    bool multiView() const { return (flags & kRead) != 0 && (flags & kMultiView) != 0; }
    // The value from the key, or in multi-view mode from the first view whose value `accept` takes.
    bool readValue(const char* name, bool (*accept)(const OV::PLATFORM::RegistryValue&),
                   OV::PLATFORM::RegistryValue& out);
    bool writeValue(const char* name, uint32_t type, const std::vector<uint8_t>& data);

    // The path given to open; an elevated 32-bit key has "Software\" rewritten to "Software\Wow6432Node\".
    std::string path;
    OV::PLATFORM::RegistryKeyHandle key;
    Root root = Root::None;
    int32_t flags = 0;
    int32_t view = kNoView;
    bool elevated = false;
    bool elevatedOpen = false;
    OV::PLATFORM::RegistryKeyHandle viewKeys[3];
};

} // namespace OV::GP
