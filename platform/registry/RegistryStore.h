// The registry store: the process's hierarchical settings store in place of the Windows registry, one SQLite
// database file per hive. Key and value names are compared without regard to case and kept with the case
// they were created with; values keep their type number and their exact bytes. Every write is one
// transaction, so two processes writing one hive lose nothing; a RegistryWriteGroup gathers many writes into
// one transaction with one durable commit. Safe on any thread (one connection per store, serialised); never
// on the audio thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::PLATFORM {

// Value type numbers as the registry defines them; any other number is stored unchanged.
enum RegistryType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

enum class RegistryHive { User, Machine };

// The machine hive has a 32-bit view, in which "Software\X" is "Software\WOW6432Node\X". The user hive has
// one view.
enum class RegistryView { Bits64, Bits32 };

enum class RegistryAccess { Read, ReadWrite };

enum class RegistryStatus {
    Ok,
    NotFound,     // no such key or value (also the key of a handle deleted meanwhile)
    AccessDenied, // a write to a read-only hive or through a read-only handle
    InvalidName,  // empty path element, malformed UTF-8, a NUL, or a name over its length limit
    TooLarge,     // value data over the store's cap
    Busy,         // the hive stayed locked by another process through every retry
    Failed,       // any other database failure
};

struct RegistryValue {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

class RegistryStore {
public:
    // Limits of the registry: key name elements and value names in UTF-16 units, nesting depth.
    static constexpr size_t kMaxKeyNameUnits = 255;
    static constexpr size_t kMaxValueNameUnits = 16383;
    static constexpr size_t kMaxDepth = 512;
    // The cap on one value's data, far above any setting and small enough to keep a broken caller from
    // filling the disk.
    static constexpr size_t kMaxValueBytes = 16 * 1024 * 1024;

    // Opens the database file; with allowWrite the file and its folder are created when missing. A file that
    // cannot be written (permissions, read-only folder, allowWrite false) opens read-only; one that cannot
    // be opened at all gives an empty read-only store. A file that may be written but is no database or a
    // damaged one is moved aside (renamed "<file>.damaged-<YYYYMMDD-HHMMSS>", with its journal) and a new,
    // empty store made in its place; wasReset() then says so. Never null.
    static std::shared_ptr<RegistryStore> open(const std::filesystem::path& file, bool allowWrite = true);

    // The database file of a hive: $OV_REGISTRY_USER or $XDG_CONFIG_HOME/Orvalis/registry.db, and
    // $OV_REGISTRY_MACHINE or /var/lib/orvalis/registry.db.
    static std::filesystem::path hiveFile(RegistryHive hive);

    // The process-wide store of a hive; the user hive's file is made readable and writable by its owner
    // alone. The file is looked up on each call, so a test that points the
    // variable elsewhere gets a store for the new file. A forked child gets a connection of its own; stores
    // and handles it inherited must not be used there.
    static std::shared_ptr<RegistryStore> forHive(RegistryHive hive);

    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::filesystem::path& file() const { return file_; }
    bool isWritable() const { return writable_; }
    // True when the store found at open was damaged and this one was made new in its place; the damaged
    // file is kept at damagedFile().
    bool wasReset() const { return !damagedFile_.empty(); }
    const std::filesystem::path& damagedFile() const { return damagedFile_; }

    // Paths are backslash-separated below the hive root; the empty path is the root itself.
    RegistryStatus createKey(std::string_view path, bool* created = nullptr);
    RegistryStatus keyExists(std::string_view path);
    // Deletes the key with all its sub-keys and values; the root cannot be deleted (AccessDenied).
    RegistryStatus deleteTree(std::string_view path);
    RegistryStatus setValue(std::string_view path, std::string_view name, uint32_t type,
                            std::span<const uint8_t> data);
    RegistryStatus queryValue(std::string_view path, std::string_view name, RegistryValue& out);
    RegistryStatus deleteValue(std::string_view path, std::string_view name);
    // Sub-key names in the order of their case-folded names; value names in the order they were created.
    RegistryStatus subKeyNames(std::string_view path, std::vector<std::string>& out);
    RegistryStatus valueNames(std::string_view path, std::vector<std::string>& out);

private:
    friend class RegistryWriteGroup;
    struct Connection;
    RegistryStore(std::filesystem::path file, std::unique_ptr<Connection> connection, bool writable);
    // The outermost group's transaction: begun (the write lock taken, with the usual retries) and ended.
    bool beginGroup();
    RegistryStatus endGroup();
    // The names the query lists for the key at the path, in one read transaction.
    RegistryStatus keyNames(std::string_view path, const char* sql, std::vector<std::string>& out);

    std::filesystem::path file_;
    std::filesystem::path damagedFile_;
    bool writable_;
    // Recursive: a write group holds it from its start to its end, and the writes of its thread run inside.
    std::recursive_mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

// Gathers the writes this thread makes to one store, while the group lives, into one transaction and one
// durable commit: each write stays whole on its own (one that fails leaves nothing and the others stand)
// and reads see the group's writes, but the disk is synced once, at the end. Other threads' calls on the
// store wait for the end of the group, other processes may read the hive meanwhile but not write it: keep
// groups short, and wait for no other thread inside one. A store that cannot be written, or whose write
// lock stays taken through every retry, forms no group: the writes then run one by one, as without it.
// Groups nest; the outermost one commits.
class RegistryWriteGroup {
public:
    explicit RegistryWriteGroup(std::shared_ptr<RegistryStore> store);
    explicit RegistryWriteGroup(RegistryHive hive) : RegistryWriteGroup(RegistryStore::forHive(hive)) {}
    // Commits when commit() was not called.
    ~RegistryWriteGroup();
    RegistryWriteGroup(const RegistryWriteGroup&) = delete;
    RegistryWriteGroup& operator=(const RegistryWriteGroup&) = delete;

    // Whether the writes are being gathered (false for a store that formed no group).
    bool isGathering() const { return gathering_; }
    // Ends the group: Ok once every write of it is on disk; otherwise none of them is (a failed commit
    // loses the group's writes, which were each answered Ok) and the failure is answered. Ok for a group
    // that gathered nothing or formed none; once ended, later calls answer Ok.
    RegistryStatus commit();

private:
    std::shared_ptr<RegistryStore> store_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool gathering_ = false;
};

// The path that a view names: in the 32-bit view of the machine hive "Software\X" becomes
// "Software\WOW6432Node\X"; everything else is unchanged.
std::string registryViewPath(RegistryHive hive, RegistryView view, std::string_view path);

// An open key: the counterpart of a registry key handle. It names its key by path, so a key deleted and made
// again by another process is found again; a key deleted meanwhile reports NotFound.
class RegistryKeyHandle {
public:
    RegistryKeyHandle() = default;

    // Opens an existing key; ReadWrite on a read-only hive is AccessDenied, as for a process that may not
    // write there.
    static RegistryStatus open(RegistryHive hive, std::string_view path, RegistryView view,
                               RegistryAccess access, RegistryKeyHandle& out);
    // Opens the key, creating it and its missing parents; creating needs a writable hive.
    static RegistryStatus create(RegistryHive hive, std::string_view path, RegistryView view,
                                 RegistryAccess access, RegistryKeyHandle& out, bool* created = nullptr);

    bool isOpen() const { return store_ != nullptr; }
    void close();
    const std::string& path() const { return path_; }
    bool isWritable() const { return writable_; }

    RegistryStatus queryValue(std::string_view name, RegistryValue& out) const;
    RegistryStatus setValue(std::string_view name, uint32_t type, std::span<const uint8_t> data) const;
    RegistryStatus deleteValue(std::string_view name) const;
    // Deletes a sub-key (a relative path, not empty) with all its descendants.
    RegistryStatus deleteSubKeyTree(std::string_view subKey) const;
    RegistryStatus subKeyNames(std::vector<std::string>& out) const;
    RegistryStatus valueNames(std::vector<std::string>& out) const;

private:
    std::shared_ptr<RegistryStore> store_;
    std::string path_;
    bool writable_ = false;
};

} // namespace OV::PLATFORM
