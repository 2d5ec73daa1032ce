// The installed-products cache: one small JSON file per product in the machine data folder
// ("Orvalis/installed_products/<product key>.json") holding where the product's installers put it, read
// from there or, the first time, from the registry. Every access to a product's file holds that product's
// lock file in the same folder (a whole-file lock: the kernel frees it when a holder dies), so processes
// and threads that use the cache exclude each other per product. Any thread but the audio thread.
#pragma once

#include "gp/Version_GP.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace OV::RD3 {

// The cached values of one product; status says where they came from (0 file, or the registry written
// into a new file; 2 the registry has none; 3 an error, also a file that could not be written; 4 the file
// is no JSON or holds a value of the wrong type).
struct InstallInfo {
    std::optional<std::filesystem::path> installDir;
    std::optional<std::filesystem::path> contentDir;
    std::optional<GP::Version> contentVersion;
    std::optional<std::filesystem::path> installVSTDir;
    std::optional<std::filesystem::path> installVST64Dir;
    int32_t status = 0;

    // A record without values.
    static InstallInfo withStatus(int32_t code) {
        InstallInfo info;
        info.status = code;
        return info;
    }
    bool hasValues() const {
        return installDir || contentDir || contentVersion || installVSTDir || installVST64Dir;
    }
};

// The registry hooks of the standard cache: the product key below "Software\Orvalis\" in the machine
// hive's 64-bit view.
bool registryKeyExists(const std::string& productKey);
bool readRegistryString(const std::string& productKey, const std::string& name, std::string& out);
// Makes the product's uninstall entry (machine hive, 32-bit view, "<publisher> <product key>") delete the
// cache file before it runs the old command. True when the entry is, or now is, patched.
bool patchUninstallString(const std::string& productKey, const std::string& publisher);

class InstalledProductsCache {
public:
    using KeyExists = std::function<bool(const std::string& productKey)>;
    using ReadValue =
        std::function<bool(const std::string& productKey, const std::string& name, std::string& out)>;
    using PatchUninstall = std::function<bool(const std::string& productKey, const std::string& publisher)>;

    // Creates the cache folder with its parents when nothing is at its path. Throws
    // std::filesystem::filesystem_error when the folder cannot be found, tested or created.
    InstalledProductsCache(KeyExists keyExists, ReadValue readValue, PatchUninstall patchUninstall);
    // The cache with the three registry hooks above.
    static InstalledProductsCache standard();

    InstallInfo readInstallInfo(const std::string& productKey);
    // 0 when the file was written, 3 otherwise (the reason goes to stderr).
    int32_t writeInstallInfo(const std::string& productKey, const InstallInfo& info);
    // Reads the product's record (from its file, else from the registry), lets `change` alter it and writes
    // it back, all under the product's lock, so values that others wrote meanwhile survive. 0 or 3.
    int32_t updateInstallInfo(const std::string& productKey, const std::function<void(InstallInfo&)>& change);

    static std::filesystem::path cacheFolder();
    // Empty when the key is not one plain file name (such a key gets no file).
    static std::filesystem::path cacheFile(const std::string& productKey);
    // The first 8 hexadecimal digits of the key's SHA-1, then ".lock": the name of its lock file.
    static std::string lockName(const std::string& productKey);

    // While a group lives on a thread, the cache files that thread writes are gathered, so that a scan of
    // many products waits for the disk a few times instead of twice per product: each record is written
    // beside its file at once (under its product's lock; this thread's reads find it there), and at the end
    // all are made durable side by side, put in place each under its product's lock again, and the folder
    // synced once. A crash before the end leaves the files as they were; a record that cannot be put in
    // place is told on stderr and read from the registry again next time. Groups do not nest: an inner
    // one gathers nothing of its own.
    class WriteGroup {
    public:
        WriteGroup();
        ~WriteGroup();
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;
        // Puts the gathered records in place; the group gathers nothing afterwards. The number that
        // could not be.
        size_t finish();

    private:
        friend class InstalledProductsCache;
        bool owner = false;
    };

private:
    // The registry's five values of the key; false when the key does not exist.
    bool readRegistryValues(const std::string& productKey, InstallInfo& info);
    void writeLocked(const std::string& productKey, const InstallInfo& info);
    // The file holding the product's record for this thread: its gathered record, else its cache file.
    static std::filesystem::path currentFile(const std::string& productKey);

    KeyExists keyExists;
    ReadValue readValue;
    PatchUninstall patchUninstall;
};

} // namespace OV::RD3
