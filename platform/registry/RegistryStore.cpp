// The registry store over SQLite.
//
// Layout: table keys (id, parent, name, fold) is the key tree, the root being id 1; table vals (id, key,
// name, fold, type, data) holds the values. `fold` is the upper-cased name: lookups compare it, `name` keeps
// the case the key or value was created with. The database stays in rollback-journal mode: a reader then
// needs nothing but read access to the file, so a machine hive that only root may write stays readable by
// everyone (WAL would need a writable folder for its shared-memory file).
#include "platform/registry/RegistryStore.h"

#include "platform/folders/CaseFolding.h"
#include "platform/folders/KnownFolders.h"

#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace OV::PLATFORM {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kRootKeyId = 1;
constexpr int kSchemaVersion = 1;
// A lock held by another process is waited for inside SQLite first; the outer retries then cover what the
// busy handler cannot wait for (a lock lost between statements, a commit racing a reader).
constexpr int kBusyTimeoutMs = 2000;
constexpr int kAttempts = 25;

const char* const kSchema = "CREATE TABLE IF NOT EXISTS keys("
                            " id INTEGER PRIMARY KEY,"
                            " parent INTEGER,"
                            " name TEXT NOT NULL,"
                            " fold TEXT NOT NULL,"
                            " UNIQUE(parent, fold));"
                            "CREATE TABLE IF NOT EXISTS vals("
                            " id INTEGER PRIMARY KEY,"
                            " key INTEGER NOT NULL,"
                            " name TEXT NOT NULL,"
                            " fold TEXT NOT NULL,"
                            " type INTEGER NOT NULL,"
                            " data BLOB NOT NULL,"
                            " UNIQUE(key, fold));"
                            "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, NULL, '', '');";

// The name as the registry compares it, and its length in UTF-16 units. False for malformed UTF-8 and for
// a NUL, which no registry name can hold.
bool foldName(std::string_view name, std::string& fold, size_t& units) {
    fold.clear();
    units = 0;
    locale_t locale = utf8Locale();
    if (locale == static_cast<locale_t>(nullptr)) {
        // Without the UTF-8 locale only ASCII folds; other bytes compare as they are.
        for (char c : name) {
            if (c == '\0') return false;
            fold.push_back(static_cast<char>(upperCaseOf(static_cast<unsigned char>(c))));
        }
        units = name.size();
        return true;
    }
    locale_t previous = uselocale(locale);
    mbstate_t in{};
    mbstate_t out{};
    const char* p = name.data();
    size_t left = name.size();
    bool ok = true;
    while (left > 0) {
        wchar_t wide = 0;
        size_t used = mbrtowc(&wide, p, left, &in);
        if (used == 0 || used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            ok = false;
            break;
        }
        p += used;
        left -= used;
        char bytes[MB_LEN_MAX];
        size_t made = wcrtomb(bytes, static_cast<wchar_t>(upperCaseOf(static_cast<uint32_t>(wide))), &out);
        if (made == static_cast<size_t>(-1)) {
            ok = false;
            break;
        }
        fold.append(bytes, made);
        units += static_cast<uint32_t>(wide) > 0xFFFF ? 2 : 1;
    }
    uselocale(previous);
    return ok;
}

struct PathElement {
    std::string name;
    std::string fold;
};

RegistryStatus parsePath(std::string_view path, std::vector<PathElement>& out) {
    out.clear();
    if (path.empty()) return RegistryStatus::Ok;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        std::string_view element =
            path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        PathElement parsed;
        size_t units = 0;
        if (element.empty() || !foldName(element, parsed.fold, units) ||
            units > RegistryStore::kMaxKeyNameUnits)
            return RegistryStatus::InvalidName;
        parsed.name.assign(element);
        out.push_back(std::move(parsed));
        if (out.size() > RegistryStore::kMaxDepth) return RegistryStatus::InvalidName;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return RegistryStatus::Ok;
}

RegistryStatus foldValueName(std::string_view name, std::string& fold) {
    size_t units = 0;
    if (!foldName(name, fold, units) || units > RegistryStore::kMaxValueNameUnits)
        return RegistryStatus::InvalidName;
    return RegistryStatus::Ok;
}

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// Binds text without copying; an empty view still binds an empty text, never NULL.
void bindText(sqlite3_stmt* s, int index, std::string_view text) {
    sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

bool folderAndFileWritable(const fs::path& file) {
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
    return access(file.c_str(), F_OK) != 0 || access(file.c_str(), W_OK) == 0;
}

} // namespace

// One SQLite connection with its prepared statements. Used only under the store's mutex.
struct RegistryStore::Connection {
    sqlite3* db = nullptr;
    bool schemaPresent = false;
    // Set by any step that met a lock of another process; the transaction is then rolled back and retried.
    bool busy = false;
    // Open write groups: while above 0 a transaction is open and each operation runs in a savepoint of it.
    int groupDepth = 0;
    // The group's transaction ended under it (SQLite rolls a whole transaction back on some I/O errors):
    // its writes so far are gone, the commit says so, and the writes after run one by one.
    bool groupLost = false;
    std::map<const char*, sqlite3_stmt*> statements;

    ~Connection() {
        for (auto& entry : statements)
            sqlite3_finalize(entry.second);
        if (db != nullptr) sqlite3_close_v2(db);
    }

    // A prepared statement for a fixed SQL text, reset and unbound, or null.
    sqlite3_stmt* statement(const char* sql) {
        auto found = statements.find(sql);
        if (found != statements.end()) {
            sqlite3_reset(found->second);
            sqlite3_clear_bindings(found->second);
            return found->second;
        }
        sqlite3_stmt* made = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &made, nullptr) != SQLITE_OK) {
            noteError(sqlite3_errcode(db));
            return nullptr;
        }
        statements.emplace(sql, made);
        return made;
    }

    void noteError(int code) {
        int primary = code & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) busy = true;
    }

    RegistryStatus statusOf(int code) {
        noteError(code);
        switch (code & 0xFF) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return RegistryStatus::AccessDenied;
        case SQLITE_FULL:
        case SQLITE_TOOBIG:
            return RegistryStatus::TooLarge;
        default:
            return RegistryStatus::Failed;
        }
    }

    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    bool checkSchema() {
        if (schemaPresent) return true;
        sqlite3_stmt* s = statement("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                    "('keys', 'vals')");
        if (s == nullptr) return false;
        schemaPresent = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 2;
        sqlite3_reset(s);
        return schemaPresent;
    }

    // The sub-key of `parent` whose folded name is `fold`; NotFound when there is none.
    RegistryStatus findChild(int64_t parent, const std::string& fold, int64_t& child) {
        sqlite3_stmt* s = statement("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        if (s == nullptr) return RegistryStatus::Failed;
        sqlite3_bind_int64(s, 1, parent);
        bindText(s, 2, fold);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) child = sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        if (rc == SQLITE_ROW) return RegistryStatus::Ok;
        return rc == SQLITE_DONE ? RegistryStatus::NotFound : statusOf(rc);
    }

    // Walks the path from the root; NotFound when an element is missing.
    RegistryStatus resolve(const std::vector<PathElement>& path, int64_t& id) {
        id = kRootKeyId;
        for (const PathElement& element : path)
            if (RegistryStatus found = findChild(id, element.fold, id); found != RegistryStatus::Ok)
                return found;
        return RegistryStatus::Ok;
    }

    RegistryStatus createPath(const std::vector<PathElement>& path, int64_t& id, bool& created) {
        id = kRootKeyId;
        created = false;
        for (const PathElement& element : path) {
            RegistryStatus found = findChild(id, element.fold, id);
            if (found == RegistryStatus::Ok) continue;
            if (found != RegistryStatus::NotFound) return found;
            sqlite3_stmt* insert = statement("INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
            if (insert == nullptr) return RegistryStatus::Failed;
            sqlite3_bind_int64(insert, 1, id);
            bindText(insert, 2, element.name);
            bindText(insert, 3, element.fold);
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc != SQLITE_DONE) return statusOf(rc);
            id = sqlite3_last_insert_rowid(db);
            created = true;
        }
        return RegistryStatus::Ok;
    }

    RegistryStatus stepDone(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? RegistryStatus::Ok : statusOf(rc);
    }
};

namespace {

void backOff(int attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt * 2 + (getpid() + attempt) % 5));
}

// Runs `body` inside one transaction: BEGIN IMMEDIATE for writes (the write lock is taken up front, so two
// writers never deadlock upgrading a read lock), a deferred one for reads. A body that fails leaves nothing
// behind; one that met a lock is rolled back and run again.
template <typename Connection, typename Body>
RegistryStatus runTransaction(Connection& c, bool write, Body&& body) {
    if (c.db == nullptr) return write ? RegistryStatus::AccessDenied : RegistryStatus::NotFound;
    if (c.groupDepth > 0 && !c.groupLost && sqlite3_get_autocommit(c.db) != 0) c.groupLost = true;
    if (c.groupDepth > 0 && !c.groupLost) {
        // Inside a write group's transaction, which holds the write lock: a savepoint keeps the operation
        // whole on its own, and the group's commit makes it durable.
        c.busy = false;
        if (int rc = c.exec("SAVEPOINT one"); rc != SQLITE_OK) return c.statusOf(rc);
        RegistryStatus status =
            c.checkSchema() ? body() : (write ? RegistryStatus::Failed : RegistryStatus::NotFound);
        if (c.busy) status = RegistryStatus::Busy;
        if (c.busy || (write && status != RegistryStatus::Ok)) c.exec("ROLLBACK TO one");
        c.exec("RELEASE one");
        return status;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        c.busy = false;
        int rc = c.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        if (rc != SQLITE_OK) {
            RegistryStatus failed = c.statusOf(rc);
            if (c.busy) {
                backOff(attempt);
                continue;
            }
            return failed;
        }
        if (!c.checkSchema()) {
            bool wasBusy = c.busy;
            c.exec("ROLLBACK");
            if (wasBusy) {
                backOff(attempt);
                continue;
            }
            return write ? RegistryStatus::Failed : RegistryStatus::NotFound;
        }
        RegistryStatus status = body();
        if (c.busy || (write && status != RegistryStatus::Ok)) {
            bool retry = c.busy;
            c.exec("ROLLBACK");
            if (retry) {
                backOff(attempt);
                continue;
            }
            return status;
        }
        rc = c.exec("COMMIT");
        for (int wait = 0; (rc & 0xFF) == SQLITE_BUSY && wait < kAttempts; ++wait) {
            backOff(wait);
            rc = c.exec("COMMIT");
        }
        if (rc != SQLITE_OK) {
            RegistryStatus failed = c.statusOf(rc);
            c.exec("ROLLBACK");
            if (c.busy) {
                backOff(attempt);
                continue;
            }
            return failed;
        }
        return status;
    }
    return RegistryStatus::Busy;
}

} // namespace

RegistryStore::RegistryStore(fs::path file, std::unique_ptr<Connection> connection, bool writable)
    : file_(std::move(file)), writable_(writable), connection_(std::move(connection)) {}

RegistryStore::~RegistryStore() = default;

namespace {

enum class Probe { Good, Damaged, Unreadable, Newer };

// One row's first column of a fixed statement, waiting out other processes' locks; the step's result code.
template <typename Connection> int probeStep(Connection& c, const char* sql, std::string& text, int& number) {
    sqlite3_stmt* s = c.statement(sql);
    if (s == nullptr) return sqlite3_errcode(c.db);
    int rc = SQLITE_ERROR;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            number = sqlite3_column_int(s, 0);
            const unsigned char* value = sqlite3_column_text(s, 0);
            text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        }
        sqlite3_reset(s);
        // Another process writing the file is no reason to give up on it.
        if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) break;
        backOff(attempt);
    }
    return rc;
}

bool isDamageCode(int rc) {
    return (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT;
}

// Whether the open file is a store this code may use: its layout version, then SQLite's own check of every
// page (a settings file is small, so this costs little).
template <typename Connection> Probe probe(Connection& c, int& version) {
    std::string text;
    int rc = probeStep(c, "PRAGMA user_version", text, version);
    if (isDamageCode(rc)) return Probe::Damaged;
    if (rc != SQLITE_ROW) return Probe::Unreadable;
    if (version > kSchemaVersion) return Probe::Newer;
    int ignored = 0;
    rc = probeStep(c, "PRAGMA quick_check(1)", text, ignored);
    if (isDamageCode(rc) || (rc == SQLITE_ROW && text != "ok")) return Probe::Damaged;
    return rc == SQLITE_ROW ? Probe::Good : Probe::Unreadable;
}

// "<file>.damaged-<local date and time>", with a number added when that name is taken.
fs::path damagedName(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path name = file.string() + ".damaged-" + stamp;
    std::error_code error;
    for (int n = 2; fs::exists(name, error) && n < 1000; ++n)
        name = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
}

// Moves the damaged file (and a journal beside it) aside, unless another process replaced it meanwhile.
// The new name, or empty when it was not moved.
fs::path moveAside(const fs::path& file, const struct stat& found) {
    struct stat now {};
    if (::stat(file.c_str(), &now) != 0 || now.st_dev != found.st_dev || now.st_ino != found.st_ino)
        return {};
    const fs::path target = damagedName(file);
    if (::rename(file.c_str(), target.c_str()) != 0) return {};
    const fs::path journal = file.string() + "-journal";
    if (::access(journal.c_str(), F_OK) == 0)
        ::rename(journal.c_str(), (target.string() + "-journal").c_str());
    return target;
}

} // namespace

std::shared_ptr<RegistryStore> RegistryStore::open(const fs::path& file, bool allowWrite) {
    auto connection = std::make_unique<Connection>();
    bool writable = false;
    fs::path damaged;
    const auto openWritable = [&] {
        if (folderAndFileWritable(file) &&
            sqlite3_open_v2(file.c_str(), &connection->db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK &&
            sqlite3_db_readonly(connection->db, "main") == 0) {
            writable = true;
        } else if (connection->db != nullptr) {
            sqlite3_close_v2(connection->db);
            connection->db = nullptr;
        }
    };
    if (!file.empty()) {
        if (allowWrite) {
            std::error_code error;
            if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
            openWritable();
        }
        if (!writable && access(file.c_str(), R_OK) == 0) {
            if (sqlite3_open_v2(file.c_str(), &connection->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK) {
                sqlite3_close_v2(connection->db);
                connection->db = nullptr;
            }
        }
    }
    if (connection->db != nullptr) {
        sqlite3_busy_timeout(connection->db, kBusyTimeoutMs);
        sqlite3_extended_result_codes(connection->db, 1);
        int stored = 0;
        Probe found = probe(*connection, stored);
        if (found == Probe::Damaged && writable) {
            // The settings are lost either way; the damaged file is kept for whoever wants to look at it,
            // and a new store lets this and later starts keep their settings again.
            struct stat before {};
            const bool known = ::stat(file.c_str(), &before) == 0;
            connection = std::make_unique<Connection>();
            writable = false;
            if (known) damaged = moveAside(file, before);
            if (!damaged.empty()) {
                openWritable();
                if (connection->db != nullptr) {
                    sqlite3_busy_timeout(connection->db, kBusyTimeoutMs);
                    sqlite3_extended_result_codes(connection->db, 1);
                    stored = 0;
                    found = probe(*connection, stored);
                } else {
                    found = Probe::Unreadable;
                }
            }
        }
        if (found == Probe::Damaged || found == Probe::Unreadable) {
            // Damaged and not ours to replace, or unreadable: the store stays empty.
            connection = std::make_unique<Connection>();
            writable = false;
        } else if (found == Probe::Newer) {
            // A file of a newer layout is read but never written.
            writable = false;
        } else if (writable) {
            Connection& c = *connection;
            RegistryStatus made = RegistryStatus::Failed;
            for (int attempt = 0; attempt < kAttempts && made != RegistryStatus::Ok; ++attempt) {
                c.busy = false;
                int begun = c.exec("BEGIN IMMEDIATE");
                if (begun == SQLITE_OK) {
                    int step = c.exec(kSchema);
                    if (step == SQLITE_OK && stored < kSchemaVersion)
                        step = c.exec("PRAGMA user_version = 1");
                    if (step == SQLITE_OK) step = c.exec("COMMIT");
                    if (step == SQLITE_OK) {
                        made = RegistryStatus::Ok;
                        break;
                    }
                    c.noteError(step);
                    c.exec("ROLLBACK");
                } else {
                    c.noteError(begun);
                }
                if (!c.busy) break;
                backOff(attempt);
            }
            if (made != RegistryStatus::Ok) writable = false;
        }
    }
    auto store = std::shared_ptr<RegistryStore>(new RegistryStore(file, std::move(connection), writable));
    store->damagedFile_ = std::move(damaged);
    return store;
}

fs::path RegistryStore::hiveFile(RegistryHive hive) {
    const char* variable = hive == RegistryHive::User ? "OV_REGISTRY_USER" : "OV_REGISTRY_MACHINE";
    if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0')
        return fs::path(value);
    if (hive == RegistryHive::Machine) return fs::path("/var/lib/orvalis/registry.db");
    fs::path config;
    if (!xdgConfigHome(config)) return {};
    return config / "Orvalis" / "registry.db";
}

std::shared_ptr<RegistryStore> RegistryStore::forHive(RegistryHive hive) {
    struct Entry {
        fs::path file;
        pid_t process = 0;
        std::shared_ptr<RegistryStore> store;
    };
    static std::mutex mutex;
    static std::array<Entry, 2> entries;
    fs::path file = hiveFile(hive);
    std::lock_guard lock(mutex);
    Entry& entry = entries[hive == RegistryHive::User ? 0 : 1];
    const pid_t process = getpid();
    if (entry.store != nullptr && entry.process != process) {
        // A forked child must neither use nor close its parent's connection: the file locks belong to the
        // parent, and the write access the parent had is not the child's to use. The store is kept, unused
        // and never destroyed.
        static auto* abandoned = new std::vector<std::shared_ptr<RegistryStore>>();
        abandoned->push_back(std::move(entry.store));
    }
    if (entry.store == nullptr || entry.file != file) {
        entry.file = file;
        entry.process = process;
        entry.store = open(file, true);
        // The user's settings hold identifiers and choices that are nobody else's: the file is the user's
        // alone whatever the umask (SQLite gives its journal the same bits). The machine hive stays
        // readable by everyone.
        struct stat info {};
        if (hive == RegistryHive::User && entry.store->isWritable() && ::stat(file.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
            ::chmod(file.c_str(), info.st_mode & 0700);
    }
    return entry.store;
}

bool RegistryStore::beginGroup() {
    Connection& c = *connection_;
    if (!writable_ || c.db == nullptr) return false;
    if (c.groupDepth > 0) {
        ++c.groupDepth;
        return true;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        c.busy = false;
        const int rc = c.exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) {
            c.groupDepth = 1;
            return true;
        }
        c.statusOf(rc);
        if (!c.busy) return false;
        backOff(attempt);
    }
    return false;
}

RegistryStatus RegistryStore::endGroup() {
    Connection& c = *connection_;
    if (c.groupDepth <= 0) return RegistryStatus::Ok;
    if (--c.groupDepth > 0) return RegistryStatus::Ok;
    if (c.groupLost) {
        c.groupLost = false;
        return RegistryStatus::Failed;
    }
    int rc = c.exec("COMMIT");
    // Readers of other processes may hold the file a moment longer than the busy handler waits.
    for (int wait = 0; (rc & 0xFF) == SQLITE_BUSY && wait < kAttempts; ++wait) {
        backOff(wait);
        rc = c.exec("COMMIT");
    }
    if (rc == SQLITE_OK) return RegistryStatus::Ok;
    const RegistryStatus failed = (rc & 0xFF) == SQLITE_BUSY ? RegistryStatus::Busy : c.statusOf(rc);
    c.exec("ROLLBACK");
    return failed;
}

RegistryWriteGroup::RegistryWriteGroup(std::shared_ptr<RegistryStore> store) : store_(std::move(store)) {
    if (store_ == nullptr) return;
    lock_ = std::unique_lock(store_->mutex_);
    gathering_ = store_->beginGroup();
    if (!gathering_) lock_.unlock();
}

RegistryWriteGroup::~RegistryWriteGroup() {
    commit();
}

RegistryStatus RegistryWriteGroup::commit() {
    if (!gathering_) return RegistryStatus::Ok;
    gathering_ = false;
    const RegistryStatus status = store_->endGroup();
    lock_.unlock();
    return status;
}

RegistryStatus RegistryStore::createKey(std::string_view path, bool* created) {
    std::vector<PathElement> elements;
    if (RegistryStatus parsed = parsePath(path, elements); parsed != RegistryStatus::Ok) return parsed;
    std::lock_guard lock(mutex_);
    if (!writable_) return RegistryStatus::AccessDenied;
    bool made = false;
    RegistryStatus status = runTransaction(*connection_, true, [&] {
        int64_t id = 0;
        return connection_->createPath(elements, id, made);
    });
    if (created != nullptr) *created = status == RegistryStatus::Ok && made;
    return status;
}

RegistryStatus RegistryStore::keyExists(std::string_view path) {
    std::vector<PathElement> elements;
    if (RegistryStatus parsed = parsePath(path, elements); parsed != RegistryStatus::Ok) return parsed;
    std::lock_guard lock(mutex_);
    return runTransaction(*connection_, false, [&] {
        int64_t id = 0;
        return connection_->resolve(elements, id);
    });
}

RegistryStatus RegistryStore::deleteTree(std::string_view path) {
    std::vector<PathElement> elements;
    if (RegistryStatus parsed = parsePath(path, elements); parsed != RegistryStatus::Ok) return parsed;
    if (elements.empty()) return RegistryStatus::AccessDenied;
    std::lock_guard lock(mutex_);
    if (!writable_) return RegistryStatus::AccessDenied;
    Connection& c = *connection_;
    return runTransaction(c, true, [&] {
        int64_t id = 0;
        RegistryStatus found = c.resolve(elements, id);
        if (found != RegistryStatus::Ok) return found;
        sqlite3_stmt* values = c.statement("WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id "
                                           "FROM keys JOIN tree ON keys.parent "
                                           "= tree.id) DELETE FROM vals WHERE key IN tree");
        if (values == nullptr) return RegistryStatus::Failed;
        sqlite3_bind_int64(values, 1, id);
        if (RegistryStatus done = c.stepDone(values); done != RegistryStatus::Ok) return done;
        sqlite3_stmt* keys = c.statement("WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id "
                                         "FROM keys JOIN tree ON keys.parent "
                                         "= tree.id) DELETE FROM keys WHERE id IN tree");
        if (keys == nullptr) return RegistryStatus::Failed;
        sqlite3_bind_int64(keys, 1, id);
        return c.stepDone(keys);
    });
}

RegistryStatus RegistryStore::setValue(std::string_view path, std::string_view name, uint32_t type,
                                       std::span<const uint8_t> data) {
    std::vector<PathElement> elements;
    if (RegistryStatus parsed = parsePath(path, elements); parsed != RegistryStatus::Ok) return parsed;
    std::string fold;
    if (RegistryStatus parsed = foldValueName(name, fold); parsed != RegistryStatus::Ok) return parsed;
    if (data.size() > kMaxValueBytes) return RegistryStatus::TooLarge;
    std::lock_guard lock(mutex_);
    if (!writable_) return RegistryStatus::AccessDenied;
    Connection& c = *connection_;
    return runTransaction(c, true, [&] {
        int64_t id = 0;
        RegistryStatus found = c.resolve(elements, id);
        if (found != RegistryStatus::Ok) return found;
        // An existing value keeps the case of its name, as a key does.
        sqlite3_stmt* s =
            c.statement("INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = "
                        "excluded.data");
        if (s == nullptr) return RegistryStatus::Failed;
        sqlite3_bind_int64(s, 1, id);
        bindText(s, 2, name);
        bindText(s, 3, fold);
        sqlite3_bind_int64(s, 4, static_cast<int64_t>(type));
        // A null pointer would bind NULL; empty data is a zero-length blob.
        if (data.empty())
            sqlite3_bind_zeroblob(s, 5, 0);
        else
            sqlite3_bind_blob(s, 5, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        return c.stepDone(s);
    });
}

RegistryStatus RegistryStore::queryValue(std::string_view path, std::string_view name, RegistryValue& out) {
    std::vector<PathElement> elements;
    if (RegistryStatus parsed = parsePath(path, elements); parsed != RegistryStatus::Ok) return parsed;
    std::string fold;
    if (RegistryStatus parsed = foldValueName(name, fold); parsed != RegistryStatus::Ok) return parsed;
    std::lock_guard lock(mutex_);
    Connection& c = *connection_;
    RegistryValue found;
    RegistryStatus status = runTransaction(c, false, [&] {
        int64_t id = 0;
        RegistryStatus key = c.resolve(elements, id);
        if (key != RegistryStatus::Ok) return key;
        sqlite3_stmt* s = c.statement("SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
        if (s == nullptr) return RegistryStatus::Failed;
        sqlite3_bind_int64(s, 1, id);
        bindText(s, 2, fold);
        int rc = sqlite3_step(s);
        RegistryStatus result = RegistryStatus::NotFound;
        if (rc == SQLITE_ROW) {
            // The file may come from anywhere: a type outside 32 bits or data over the cap is not taken.
            int64_t type = sqlite3_column_int64(s, 0);
            const void* bytes = sqlite3_column_blob(s, 1);
            int size = sqlite3_column_bytes(s, 1);
            if (type < 0 || type > UINT32_MAX || size < 0 || static_cast<size_t>(size) > kMaxValueBytes) {
                result = RegistryStatus::Failed;
            } else {
                found.type = static_cast<uint32_t>(type);
                const auto* first = static_cast<const uint8_t*>(bytes);
                if (first != nullptr) found.data.assign(first, first + size);
                result = RegistryStatus::Ok;
            }
        } else if (rc != SQLITE_DONE) {
            result = c.statusOf(rc);
        }
        sqlite3_reset(s);
        return result;
    });
    if (status == RegistryStatus::Ok) out = std::move(found);
    return status;
}

RegistryStatus RegistryStore::deleteValue(std::string_view path, std::string_view name) {
    std::vector<PathElement> elements;
    if (RegistryStatus parsed = parsePath(path, elements); parsed != RegistryStatus::Ok) return parsed;
    std::string fold;
    if (RegistryStatus parsed = foldValueName(name, fold); parsed != RegistryStatus::Ok) return parsed;
    std::lock_guard lock(mutex_);
    if (!writable_) return RegistryStatus::AccessDenied;
    Connection& c = *connection_;
    return runTransaction(c, true, [&] {
        int64_t id = 0;
        RegistryStatus key = c.resolve(elements, id);
        if (key != RegistryStatus::Ok) return key;
        sqlite3_stmt* s = c.statement("DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        if (s == nullptr) return RegistryStatus::Failed;
        sqlite3_bind_int64(s, 1, id);
        bindText(s, 2, fold);
        RegistryStatus done = c.stepDone(s);
        if (done == RegistryStatus::Ok && sqlite3_changes(c.db) == 0) return RegistryStatus::NotFound;
        return done;
    });
}

namespace {

template <typename Connection>
RegistryStatus collectNames(Connection& c, const char* sql, int64_t id, std::vector<std::string>& out) {
    sqlite3_stmt* s = c.statement(sql);
    if (s == nullptr) return RegistryStatus::Failed;
    sqlite3_bind_int64(s, 1, id);
    int rc = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        int size = sqlite3_column_bytes(s, 0);
        out.emplace_back(text != nullptr ? text : "", text != nullptr ? static_cast<size_t>(size) : 0);
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? RegistryStatus::Ok : c.statusOf(rc);
}

} // namespace

RegistryStatus RegistryStore::keyNames(std::string_view path, const char* sql,
                                       std::vector<std::string>& out) {
    std::vector<PathElement> elements;
    if (RegistryStatus parsed = parsePath(path, elements); parsed != RegistryStatus::Ok) return parsed;
    std::lock_guard lock(mutex_);
    Connection& c = *connection_;
    std::vector<std::string> names;
    RegistryStatus status = runTransaction(c, false, [&] {
        names.clear();
        int64_t id = 0;
        RegistryStatus key = c.resolve(elements, id);
        if (key != RegistryStatus::Ok) return key;
        return collectNames(c, sql, id, names);
    });
    if (status == RegistryStatus::Ok) out = std::move(names);
    return status;
}

RegistryStatus RegistryStore::subKeyNames(std::string_view path, std::vector<std::string>& out) {
    return keyNames(path, "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold", out);
}

RegistryStatus RegistryStore::valueNames(std::string_view path, std::vector<std::string>& out) {
    return keyNames(path, "SELECT name FROM vals WHERE key = ?1 ORDER BY id", out);
}

std::string registryViewPath(RegistryHive hive, RegistryView view, std::string_view path) {
    if (hive != RegistryHive::Machine || view != RegistryView::Bits32) return std::string(path);
    size_t first = path.find('\\');
    std::string_view head = path.substr(0, first);
    if (!equalsAsciiNoCase(head, "Software")) return std::string(path);
    if (first != std::string_view::npos) {
        std::string_view rest = path.substr(first + 1);
        std::string_view second = rest.substr(0, rest.find('\\'));
        if (equalsAsciiNoCase(second, "WOW6432Node")) return std::string(path);
        return std::string(head) + "\\WOW6432Node\\" + std::string(rest);
    }
    return std::string(head) + "\\WOW6432Node";
}

RegistryStatus RegistryKeyHandle::open(RegistryHive hive, std::string_view path, RegistryView view,
                                       RegistryAccess access, RegistryKeyHandle& out) {
    std::shared_ptr<RegistryStore> store = RegistryStore::forHive(hive);
    std::string viewPath = registryViewPath(hive, view, path);
    bool writable = access == RegistryAccess::ReadWrite;
    if (writable && !store->isWritable()) return RegistryStatus::AccessDenied;
    RegistryStatus status = store->keyExists(viewPath);
    if (status != RegistryStatus::Ok) return status;
    out.store_ = std::move(store);
    out.path_ = std::move(viewPath);
    out.writable_ = writable;
    return RegistryStatus::Ok;
}

RegistryStatus RegistryKeyHandle::create(RegistryHive hive, std::string_view path, RegistryView view,
                                         RegistryAccess access, RegistryKeyHandle& out, bool* created) {
    if (created != nullptr) *created = false;
    std::shared_ptr<RegistryStore> store = RegistryStore::forHive(hive);
    // Without write access to the hive an existing key still opens for reading, as for a process that may
    // read but not write there.
    if (!store->isWritable()) return open(hive, path, view, access, out);
    std::string viewPath = registryViewPath(hive, view, path);
    RegistryStatus status = store->createKey(viewPath, created);
    if (status != RegistryStatus::Ok) return status;
    out.store_ = std::move(store);
    out.path_ = std::move(viewPath);
    out.writable_ = access == RegistryAccess::ReadWrite;
    return RegistryStatus::Ok;
}

void RegistryKeyHandle::close() {
    store_.reset();
    path_.clear();
    writable_ = false;
}

RegistryStatus RegistryKeyHandle::queryValue(std::string_view name, RegistryValue& out) const {
    if (store_ == nullptr) return RegistryStatus::NotFound;
    return store_->queryValue(path_, name, out);
}

RegistryStatus RegistryKeyHandle::setValue(std::string_view name, uint32_t type,
                                           std::span<const uint8_t> data) const {
    if (store_ == nullptr) return RegistryStatus::NotFound;
    if (!writable_) return RegistryStatus::AccessDenied;
    return store_->setValue(path_, name, type, data);
}

RegistryStatus RegistryKeyHandle::deleteValue(std::string_view name) const {
    if (store_ == nullptr) return RegistryStatus::NotFound;
    if (!writable_) return RegistryStatus::AccessDenied;
    return store_->deleteValue(path_, name);
}

RegistryStatus RegistryKeyHandle::deleteSubKeyTree(std::string_view subKey) const {
    if (store_ == nullptr) return RegistryStatus::NotFound;
    if (!writable_) return RegistryStatus::AccessDenied;
    if (subKey.empty()) return RegistryStatus::InvalidName;
    std::string full = path_.empty() ? std::string(subKey) : path_ + "\\" + std::string(subKey);
    return store_->deleteTree(full);
}

RegistryStatus RegistryKeyHandle::subKeyNames(std::vector<std::string>& out) const {
    if (store_ == nullptr) return RegistryStatus::NotFound;
    return store_->subKeyNames(path_, out);
}

RegistryStatus RegistryKeyHandle::valueNames(std::vector<std::string>& out) const {
    if (store_ == nullptr) return RegistryStatus::NotFound;
    return store_->valueNames(path_, out);
}

} // namespace OV::PLATFORM
