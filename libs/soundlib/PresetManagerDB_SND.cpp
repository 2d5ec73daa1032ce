// The database object's columns, file location, opening and rebuilding, scan status row, update timer,
// listeners, content folders, look-ahead tables and custom data entries.
#include "soundlib/PresetManagerDB_SND.h"

#include "framework/Application_UIA.h"
#include "gp/FilePath_GP.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <ctime>

namespace OV::SND {

namespace {

// Every database object of the process gets the next number; it names its temporary tables.
std::atomic<int32_t> constructedDatabases{0};

// One lock serves both process-wide texts below. Their getters hand out copies made under it, so
// no caller keeps a reference that a later set could change.
std::mutex productNameMutex;
std::string& productNameStore() {
    static std::string name;
    return name;
}
std::string& productSnpidTextStore() {
    static std::string text;
    return text;
}

// Identifiers read back from the file are quoted, never pasted as they are.
std::string quotedIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Failures that say nothing about the file's content: another connection holds it, it cannot be written
// or the disk is full. Such a file is shared with other instances and must stay.
bool isTransientFailure(int code) {
    if (code <= 0 || code >= OV::PLATFORM::CPPSQLITE_ERROR) return false;
    // Extended result codes carry the primary code in their low byte: 517 (SQLITE_BUSY_SNAPSHOT) &
    // 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

} // namespace

// The increment comes before the value is taken, so the first database object of the process gets
// number 1. defineColumns builds the names of the look-ahead tables from it.
PresetManagerDB::PresetManagerDB(std::filesystem::path path)
    : path(std::move(path)), connection(this), instanceNumber(++constructedDatabases) {
    // The base works through this pointer, so its statements and those of this class share one
    // connection and its transactions.
    db = &connection;
}

// The order matters. The timer goes first, so that no tick starts a scan behind stopScan; the
// thread is joined while the members it uses still exist; the look-ahead tables are dropped last,
// over the connection that is still open.
PresetManagerDB::~PresetManagerDB() {
    setUpdateTimer(false);
    {
        // A scan that is still ending must not reach listeners that go away with their owner.
        std::lock_guard lock(listenerMutex);
        listeners.clear();
    }
    stopScan(false);
    // The base would commit an open transaction after the connection, a member, is gone.
    setTransaction(false);
    for (const auto& [key, entry] : futureLook) {
        // createFutureLookRequest names the table as soon as an entry exists, so the name does not
        // show that there is anything to drop; the query text decides.
        if (entry.queryText.empty()) continue;
        // Each drop has its own handler: one that fails does not keep the others from running, and
        // no SQLite exception leaves the destructor.
        try {
            connection.execDML("DROP TABLE " + entry.tableName + ";");
        } catch (const CppSQLite3Exception&) {
        }
    }
}

void PresetManagerDB::defineColumns() {
    tableName = kPresetTableName;
    schemaVersion = kPresetSchemaVersion;
    // With instance number 3 the base name is "FutureLook3", and a request with the key "A" uses
    // the table "FutureLook3A".
    futureLookBase = "FutureLook" + std::to_string(instanceNumber);
    for (const ColumnDefinition& definition : presetColumnTable()) {
        // The first definition with a kind of 0 or less ends the list; entries after it are not
        // read.
        if (definition.kind <= 0) break;
        auto column = createColumn(definition.name, definition.kind, definition.width, definition.defaults);
        if (column) enterColumn(std::move(column));
    }
}

// Puts the writes of the base's syncDB into one transaction. Code that already holds a
// transaction, as rebuildDatabase does, calls the base's version directly.
bool PresetManagerDB::syncDB() {
    setTransaction(true);
    const bool ok = DBPresetQueryBase::syncDB();
    setTransaction(false);
    return ok;
}

void PresetManagerDB::setProductName(const std::string& name) {
    std::lock_guard lock(productNameMutex);
    productNameStore() = name;
}

std::string PresetManagerDB::getProductName() {
    std::lock_guard lock(productNameMutex);
    return productNameStore();
}

void PresetManagerDB::setProductSnpidText(const std::string& text) {
    std::lock_guard lock(productNameMutex);
    productSnpidTextStore() = text;
}

std::string PresetManagerDB::getProductSnpidText() {
    std::lock_guard lock(productNameMutex);
    return productSnpidTextStore();
}

std::filesystem::path PresetManagerDB::getLibraryFolder() {
    std::filesystem::path folder =
        OV::GP::getLocalAppDataMakerFolder() / OV::GP::toPathString(getProductName());
    // Makes missing parent folders too, and a folder that is already there is no error. Any other
    // failure throws std::filesystem::filesystem_error, so asking for the folder or for the
    // database's file name touches the disk and can throw.
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path PresetManagerDB::getDatabaseFileName(bool withVersionSuffix) {
    // For a product named "X" this gives "OVXDatabase_ul", or "OVXDatabase2_ul" with the version
    // suffix.
    const std::string name =
        "OV" + getProductName() + "Database" + (withVersionSuffix ? "2" : "") + "_" + "ul";
    return getLibraryFolder() / OV::GP::toPathString(name);
}

// Returns 0 or an error code and lets no standard exception out. The steps go from the file itself
// to its contents: present, undamaged, right schema, status row, enum tables, search texts. The
// timer comes last, so that a tick finds a database that has passed the checks.
int32_t PresetManagerDB::open(bool startTimer) {
    try {
        // The flag steers the next rebuildDatabase, so a verdict from an earlier open must not
        // linger.
        openedDamaged = false;
        std::error_code ec;
        // An error while looking also makes exists() answer false, so a path that cannot be
        // examined is reported as missing too.
        if (!std::filesystem::exists(path, ec))
            throw CppSQLite3Exception(kMissing, "Database doesn't exist!");
        connection.open(OV::GP::fromPathString(path));
        // Runs before the schema check, so that a broken file is reported as damaged and not
        // merely as out of date: the rebuild sets a damaged file aside, but empties an outdated
        // one in place.
        checkIntegrity();
        checkSchema();
        // Called for its side effects: it creates the status table if there is none and resets a
        // scan type left behind by an instance that stopped polling.
        readScanStatus(connection);
        if (!syncDB()) throw CppSQLite3Exception(kOutOfDate, "SyncDB failed!");
        // Without kept search texts (a file that cannot be written) the searches still answer.
        prepareSearchText();
        setUpdateTimer(startTimer);
        return 0;
    } catch (const CppSQLite3Exception& e) {
        // No half-checked database stays open. With the connection closed, a following rebuild has
        // no rows to copy unless the connection is opened again first; dropAllTables reopens it by
        // itself.
        connection.close();
        searchTextReady = false;
        openedDamaged = isDamage(e.errorCode());
        return e.errorCode();
    } catch (const std::exception&) {
        // Not the file's fault as far as SQLite can tell (memory, a reader of a row): the file is kept as
        // it is, and the open fails without a rebuild.
        connection.close();
        searchTextReady = false;
        openedDamaged = false;
        // This code is not one that isDamage accepts, which agrees with the cleared flag.
        return SQLITE_ERROR;
    }
}

bool PresetManagerDB::isDamage(int32_t code) {
    // The class's own code is compared first, because the range test below admits only codes that
    // can come from SQLite.
    if (code == kDamaged) return true;
    if (code <= 0 || code >= OV::PLATFORM::CPPSQLITE_ERROR) return false;
    // As in isTransientFailure, the low byte is the primary code: 779 (SQLITE_CORRUPT_INDEX) &
    // 0xff is 11, SQLITE_CORRUPT.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

void PresetManagerDB::checkIntegrity() {
    // Every page and the structure of every table and index (not the match of index entries to rows,
    // which would cost a search per row).
    CppSQLite3Query q = connection.execQuery("PRAGMA quick_check;");
    // SQLite answers with the single row "ok" or with rows that describe the problems, so the
    // first row is enough.
    if (q.eof() || std::string(q.getStringField(0)) != "ok")
        throw CppSQLite3Exception(kDamaged, "Database damaged!");
}

// Every mismatch found here throws kOutOfDate: the file is readable but does not have the layout
// this code expects. The indexes are looked up by the names that rebuildDatabase gives them, so a
// new name has to go into both places.
void PresetManagerDB::checkSchema() {
    const std::string systemTable = kSystemTable;
    if (!connection.tableExists(systemTable)) throw CppSQLite3Exception(kOutOfDate, "Table out of date!");
    {
        CppSQLite3Query q = connection.execQuery("SELECT * FROM " + systemTable + ";");
        // A system table without a row counts as version 0.
        const int version = q.eof() ? 0 : q.getIntField("Version", 0);
        if (version != schemaVersion) throw CppSQLite3Exception(kOutOfDate, "Table out of date!");
    }
    if (!connection.tableExists(tableName)) throw CppSQLite3Exception(kOutOfDate, "Table doesn't exist!");
    {
        // The unique index on the path keeps two writers from adding one file twice.
        CppSQLite3Query q = connection.execQuery(
            "SELECT (SELECT count(*) FROM pragma_index_list(?1) WHERE name = 'IDX_UNIQUE_INDEX' AND "
            "\"unique\" = 1), (SELECT group_concat(name) FROM pragma_index_info('IDX_UNIQUE_INDEX')), "
            "(SELECT count(*) FROM pragma_index_list(?1) WHERE name = 'IDX_NORMAL_INDEX');",
            {tableName});
        // The second value joins the indexed columns with commas, so an index over more than the
        // path would read "DocPath,..." and fail the comparison.
        if (q.getIntField(0, 0) != 1 || std::string(q.getStringField(1)) != "DocPath" ||
            q.getIntField(2, 0) != 1)
            throw CppSQLite3Exception(kOutOfDate, "Index missing!");
    }
    // Only the first row is looked at. It stands for the whole table, which keeps the check short
    // however many rows there are.
    CppSQLite3Query q = connection.execQuery("SELECT * FROM " + tableName + ";");
    for (const auto& column : getColumns()) {
        const int field = q.fieldIndex(column->getName());
        // An empty table yields SQLITE_NULL for each column, which passes below, as does a NULL
        // value in the first row. For a table without rows this loop therefore proves nothing
        // about storage types.
        const int storage = q.eof() ? SQLITE_NULL : q.fieldDataType(field);
        const int kind = column->getType();
        const int expected = (kind == KindPrimaryKey || kind == KindInteger) ? SQLITE_INTEGER
                             : kind == KindBinaryData                        ? SQLITE_BLOB
                                                                             : SQLITE_TEXT;
        if (storage != expected && storage != 0 && storage != SQLITE_NULL)
            throw CppSQLite3Exception(kOutOfDate, "Table out of date!");
    }
}

// Replaces all tables by empty ones of the current layout and returns 0 or the error code. With
// keepRows the old rows return as placeholders with no modification date until a full scan has
// read their files. After an error the connection is closed, the timer is off and the search texts
// count as not ready.
int32_t PresetManagerDB::rebuildDatabase(bool keepRows) {
    int32_t rc = 0;
    // From here until the commit hasSearchText answers false, so no search relies on tables that
    // are being replaced.
    searchTextReady = false;
    const std::string kept = "temp.ov_kept_rows";
    // The rows are copied aside before the rebuild's transaction; a file whose rows cannot be read is
    // rebuilt empty, as without keepRows.
    bool rowsKept = false;
    // Rows of a damaged file are not carried over, and a closed connection has nothing to copy
    // from.
    if (keepRows && !openedDamaged && connection.isOpen()) {
        try {
            connection.execDML("DROP TABLE IF EXISTS " + kept + ";");
            // The copy lives in the connection's temp database. dropAllTables lists the names in
            // sqlite_master, which covers the main file alone, so the copy outlasts the drops; it
            // vanishes when the connection closes.
            connection.execDML("CREATE TEMP TABLE ov_kept_rows AS SELECT * FROM " + tableName + ";");
            rowsKept = true;
        } catch (const CppSQLite3Exception&) {
            try {
                connection.execDML("DROP TABLE IF EXISTS " + kept + ";");
            } catch (const CppSQLite3Exception&) {
            }
        }
    }
    try {
        // No tick may start a scan while the tables are missing. The timer comes back only after a
        // successful rebuild, and then even if open() was called without it.
        setUpdateTimer(false);
        // Requests made by createFutureLookRequest point into this map, so none made before a
        // rebuild may be used after it.
        futureLook.clear();
        if (openedDamaged) {
            // Closed before the rename, so that SQLite does not hold the file while it and its
            // journal move to another name.
            connection.close();
            // If the file cannot be set aside, the rebuild stops here, before anything has been
            // dropped.
            if (keepDamagedFile().empty())
                throw CppSQLite3Exception(kDamaged, "The damaged database could not be kept!");
        }
        openedDamaged = false;
        // One write transaction from the first drop to the last default row: a rebuild killed at any point
        // leaves the old tables, and another connection never sees a file without its indexes.
        dropAllTables();
        // The version is bound as text, but the column's int affinity stores it as an integer,
        // which checkSchema reads back.
        const std::string systemTable = kSystemTable;
        connection.execDML("CREATE TABLE " + systemTable + "(Name char(64), Version int);");
        connection.execDML("INSERT INTO " + systemTable + " VALUES('System', ?);",
                           {std::to_string(schemaVersion)});
        {
            DBPresetQueryTableDefinition definition(&connection, tableName, this);
            connection.execDML(definition.getSQL());
        }
        connection.execDML("CREATE UNIQUE INDEX IDX_UNIQUE_INDEX ON " + tableName + " (DocPath);");
        connection.execDML(
            "CREATE INDEX IDX_NORMAL_INDEX ON " + tableName +
            " (DeviceType,GeneralDocType,doc_name,Color,Rating,Playcount,VP_Type,VP_SubType,VP_Mode);");
        // The statements are kept without the semicolon, because searchTextSchemaMatches compares
        // them with the text in sqlite_master, which has none. The triggers exist from here on, so
        // the rows restored next are noted as pending.
        for (const std::string& statement : searchTextSchema())
            connection.execDML(statement + ";");
        if (rowsKept) restoreKeptRows(kept);
        // The status table went with the others; this call creates it again, with scan type 0,
        // inside the transaction.
        readScanStatus(connection);
        // The enum tables join this transaction (syncDB's own would end it).
        if (!DBPresetQueryBase::syncDB()) throw CppSQLite3Exception(kOutOfDate, "SyncDB failed!");
        connection.execDML("COMMIT;");
        // Set only once the commit has succeeded. The next full scan that runs to its end then
        // deletes the rows whose ModifyDate is still NULL.
        sweepUnreadRows.store(rowsKept);
        // Gives the dropped pages back to the file system; the rebuilt file is whole without it.
        try {
            // VACUUM cannot run inside a transaction, so it has to follow the commit. A failure
            // leaves the return value at 0.
            connection.execDML("VACUUM;");
        } catch (const CppSQLite3Exception&) {
        }
        searchTextReady = true;
        setUpdateTimer(true);
    } catch (const CppSQLite3Exception& e) {
        connection.close(); // rolls an open transaction back
        rc = e.errorCode();
    }
    // After an error the connection is closed and the copy is gone with it; only an open
    // connection still has one to drop.
    if (rowsKept && connection.isOpen()) {
        try {
            connection.execDML("DROP TABLE IF EXISTS " + kept + ";");
        } catch (const CppSQLite3Exception&) {
        }
    }
    // Sent after a failure as well, so that the listeners look at the database again in either
    // case.
    notifyListeners(NotifyDataBaseEvent::RowsChanged);
    return rc;
}

// Runs inside the rebuild's transaction, after the new tables and triggers exist. Ends without an
// error if there is nothing usable to restore.
void PresetManagerDB::restoreKeptRows(const std::string& kept) {
    // The columns both tables have, by name: the copy's are the file's as it was.
    std::set<std::string> old;
    for (CppSQLite3Query q =
             connection.execQuery("SELECT name FROM pragma_table_info('ov_kept_rows', 'temp');");
         !q.eof(); q.nextRow())
        old.insert(q.getStringField(0));
    std::string columns;
    // If the old table has A and B and the new one B and C, only B is copied; C gets its default.
    for (const auto& column : getColumns())
        if (old.count(column->getName()) > 0) columns += (columns.empty() ? "" : ", ") + column->getName();
    // If dropAllTables had to reopen the connection, the temp copy is gone, the name set is empty
    // and the new table stays empty. Rows without their old ids are not taken over either.
    if (columns.empty() || old.count(kPrimaryKeyColumn) == 0) return;
    // The same list stands on both sides, so values are paired by name even if the columns have
    // changed places.
    connection.execDML("INSERT INTO " + tableName + " (" + columns + ") SELECT " + columns + " FROM " + kept +
                       ";");
    // No row is taken for its file's as it stands: the full scan reads every file again.
    connection.execDML("UPDATE " + tableName + " SET ModifyDate = NULL;");
    // Their search texts now, in this transaction, so that searches during the scan need not fold them.
    const std::string pending = kSearchTextPendingTable;
    connection.execDML(std::string("INSERT INTO ") + kSearchTextTable + " " + searchTextRows() + ";");
    // The insert trigger has noted every restored row. Their texts were made one statement
    // earlier, so without this the next refresh would make them all a second time.
    connection.execDML("DELETE FROM " + pending + ";");
}

// Returns with a write transaction open on either path; the caller commits it, or closes the
// connection to roll it back.
void PresetManagerDB::dropAllTables() {
    try {
        if (!connection.isOpen()) connection.open(OV::GP::fromPathString(path));
        // Takes the write lock before the first drop, so a database that another connection is
        // writing to fails here, still untouched.
        connection.execDML("BEGIN IMMEDIATE;");
        // Indexes go first: a dropped table takes its indexes along, and a later DROP INDEX for
        // one of them would fail. Triggers need no pass of their own, since they go with their
        // tables. The names left out by the query belong to SQLite, which refuses to drop them.
        for (const char* type : {"index", "table"}) {
            std::vector<std::string> names;
            CppSQLite3Query q =
                connection.execQuery("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE "
                                     "'sqlite_%';",
                                     {type});
            // All names are collected and the query is finalized before the first drop, because
            // SQLite refuses to drop a table while a SELECT on the connection is still open.
            for (; !q.eof(); q.nextRow())
                names.push_back(q.getStringField(0));
            q.finalize();
            for (const std::string& name : names)
                connection.execDML(std::string("DROP ") + (type[0] == 'i' ? "INDEX " : "TABLE ") +
                                   quotedIdentifier(name) + ";");
        }
    } catch (const CppSQLite3Exception& e) {
        // The file stays as it is; rebuildDatabase closes the connection, which undoes any drops,
        // and returns the code.
        if (isTransientFailure(e.errorCode())) throw;
        // For any other failure the file is moved away, and a new one starts under the old path
        // with the same open transaction the normal path leaves.
        connection.close();
        if (keepDamagedFile().empty()) throw;
        connection.open(OV::GP::fromPathString(path));
        connection.execDML("BEGIN IMMEDIATE;");
    }
}

// Moves the database to a free name beside it and returns that name, or an empty path if the
// database was not moved. The connection must be closed before the call, as both callers see to.
std::filesystem::path PresetManagerDB::keepDamagedFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path.filename().string() + ".damaged-" + stamp;
    // The first try uses the plain stamped name, the second appends "-2", and so on up to "-99";
    // this matters when two files are set aside within one second.
    for (int n = 1; n < 100; ++n) {
        const fs::path kept = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        // A rename would replace an existing file, so a taken name is skipped. Looking at the link
        // itself makes a dangling link count as taken too.
        if (fs::exists(fs::symlink_status(kept, ec))) continue;
        // A journal left beside the damaged file belongs to it, never to the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            // SQLite finds these files by the database's name plus the suffix, so they get the
            // kept file's name plus the same suffix and still match it.
            fs::path side = path;
            side += suffix;
            if (fs::exists(fs::symlink_status(side, ec))) {
                fs::path keptSide = kept;
                keptSide += suffix;
                fs::rename(side, keptSide, ec);
            }
        }
        fs::rename(path, kept, ec);
        return ec ? fs::path{} : kept;
    }
    return {};
}

// Returns the scan type in the status row, 0 for no scan. The row lives in the file, so all
// instances that share the database see each other's scans. Reading can also write: it creates a
// missing table and clears a stale type.
int32_t PresetManagerDB::readScanStatus(VeskSQLite& over, std::filesystem::path* lastFile) {
    const std::string table = kScanStatusTable;
    if (over.tableExists(table)) {
        int32_t type = 0;
        int64_t age = 0;
        {
            // The age comes from the stored column itself; a poll time SQLite cannot read counts as stale.
            CppSQLite3Query q = over.execQuery(
                "SELECT *, IFNULL(strftime('%s', 'now') - strftime('%s', SCStatus_LastPoll), ?) FROM " +
                    table + ";",
                {std::to_string(kStaleStatusSeconds)});
            if (!q.eof()) {
                // Columns are read by position: 1 is the scan type, 3 the last file, and the age
                // comes last because it was appended after the star.
                type = q.getIntField(1, 0);
                if (lastFile != nullptr) *lastFile = OV::GP::toPathString(q.getStringField(3));
                age = q.getIntField(q.numFields() - 1, 0);
            } else if (lastFile != nullptr) {
                lastFile->clear();
            }
        }
        // A type equal to that of this object's own scan is returned whatever its age, so a long
        // pause does not make a running scan clear its own status.
        if (type <= 0 || type == scanType.load()) return type;
        if (age < kStaleStatusSeconds) return type;
        // The instance that wrote this type has not polled for kStaleStatusSeconds or longer, for
        // example because it was killed. Cleared, it no longer keeps the others from scanning.
        over.execDML("UPDATE " + table + " SET SCStatus_ScanType = '0' WHERE SCStatus_Name = ?;", {table});
        return 0;
    }
    if (lastFile != nullptr) lastFile->clear();
    over.execDML(
        "CREATE TABLE " + table +
        " (SCStatus_Name varchar, SCStatus_ScanType int, SCStatus_LastPoll TIMESTAMP, SCStatus_LastFile "
        "varchar, SCStatus_Count int, SCStatus_Date TIMESTAMP);");
    // The time is read once, so that both time columns of the new row hold the same value.
    CppSQLite3Query now = over.execQuery("SELECT datetime('now');");
    const std::string nowText = now.getStringField(0);
    now.finalize();
    // The first column holds the table's own name, which is the key the updates here and in
    // writeScanStatus look for.
    over.execDML("INSERT INTO " + table + " VALUES(?, '0', ?, '', '2345', ?);", {table, nowText, nowText});
    return 0;
}

// Each call also renews the poll time, which is what keeps the row from turning stale during a
// scan. Failures arrive as exceptions, not through the return value.
bool PresetManagerDB::writeScanStatus(VeskSQLite& over, int32_t type, const std::filesystem::path* file) {
    const std::string table = kScanStatusTable;
    // Without a file the stored last file stays as it is, so ending a scan does not erase where it
    // had got to; updateScan reads it at its start.
    if (file != nullptr)
        over.execDML(
            "UPDATE " + table +
                " SET SCStatus_ScanType = ?, SCStatus_LastFile = ?, SCStatus_LastPoll = datetime('now') "
                "WHERE SCStatus_Name = ?;",
            {std::to_string(type), OV::GP::fromPathString(*file), table});
    else
        over.execDML(
            "UPDATE " + table +
                " SET SCStatus_ScanType = ?, SCStatus_LastPoll = datetime('now') WHERE SCStatus_Name = ?;",
            {std::to_string(type), table});
    return true;
}

// Repeated calls with the same value do nothing: the pointer tells whether a timer is running.
void PresetManagerDB::setUpdateTimer(bool on) {
    using OV::UIA::EventTimerManager;
    if (on && updateTimer == nullptr) {
        int32_t period = 5120;
        // A resolution of 20 gives 256 * 20 = 5120, the same period as the fallback used without
        // an application object.
        if (OV::UIA::Application* app = OV::UIA::Application::instance())
            period = 256 * app->timerResolution();
        updateTimer = EventTimerManager::addTimer(this, period, -10);
    } else if (!on && updateTimer != nullptr) {
        EventTimerManager::removeTimer(this, updateTimer);
        updateTimer = nullptr;
    }
}

bool PresetManagerDB::onTimer(uint32_t event) {
    if (event != 2) return false;
    // Also holds while an update scan's thread lingers after its work, which spaces the scans out.
    if (scanType.load() != 0) return true;
    try {
        // A status other than 0 at this point belongs to another instance's scan, so this one
        // waits. If the read fails, the next tick tries again.
        if (readScanStatus(connection) == 0) startRescan(fullScanWanted.load() ? 2 : 1);
    } catch (const CppSQLite3Exception&) {
    }
    return true;
}

bool PresetManagerDB::onEvent(uint32_t id, OV::UIA::EventData* data) {
    // Timer events are kept from the base class; every other event goes to it.
    if (id == 2) return onTimer(id);
    return EventTarget::onEvent(id, data);
}

void PresetManagerDB::addListener(NotifyDataBaseEvent* listener) {
    if (listener == nullptr) return;
    std::lock_guard lock(listenerMutex);
    // A listener added twice is entered once, so it gets each event once and a single
    // removeListener is enough. The list does not own its listeners.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

// notifyListeners holds the same lock during its callbacks, so when this returns, no other thread
// is still inside a callback of this listener and its owner may destroy it.
void PresetManagerDB::removeListener(NotifyDataBaseEvent* listener) {
    std::lock_guard lock(listenerMutex);
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

// Also called on the scan thread, so listeners must expect events there. The lock is held
// throughout, so a listener must not add or remove listeners from its callback. All of them are
// called even after one has answered false; a full scan takes a false result for its RowsChanged
// event as a request to stop. Without listeners the answer is true.
bool PresetManagerDB::notifyListeners(int32_t kind) {
    std::lock_guard lock(listenerMutex);
    bool all = true;
    for (NotifyDataBaseEvent* listener : listeners)
        if (!listener->onDatabaseEvent(kind)) all = false;
    return all;
}

bool PresetManagerDB::isPathInside(const std::filesystem::path& inner, const std::filesystem::path& folder) {
    // The arguments change places here: the callee takes the folder first.
    return OV::GP::containsPath(folder, inner);
}

// Returns a copy, so a scan can walk the folders for minutes without holding the lock. Folders
// added meanwhile are picked up by the next scan.
std::vector<std::filesystem::path> PresetManagerDB::getContentFolders() const {
    std::lock_guard lock(contentMutex);
    return contentFolders;
}

void PresetManagerDB::appendContentFolder(std::filesystem::path folder) {
    std::lock_guard lock(contentMutex);
    contentFolders.push_back(std::move(folder));
}

bool PresetManagerDB::isInContentFolder(const std::filesystem::path& inner) const {
    std::error_code ec;
    // An empty path, or one that does not exist, is in no content folder, even if its name lies
    // inside one.
    if (inner.empty() || !std::filesystem::exists(inner, ec)) return false;
    std::lock_guard lock(contentMutex);
    return std::any_of(contentFolders.begin(), contentFolders.end(),
                       [&](const std::filesystem::path& folder) { return isPathInside(inner, folder); });
}

bool PresetManagerDB::removeContentFolder(const std::filesystem::path& folder) {
    // Two paths name the same folder if each lies inside the other, which also matches spellings
    // that differ but mean one folder.
    auto same = [&](const std::filesystem::path& f) {
        return isPathInside(f, folder) && isPathInside(folder, f);
    };
    {
        // The lock is released before stopScan: the scan thread takes it in getContentFolders, so
        // joining the thread while holding it could wait forever.
        std::lock_guard lock(contentMutex);
        if (std::find_if(contentFolders.begin(), contentFolders.end(), same) == contentFolders.end())
            return false;
    }
    stopScan(false);
    std::unique_lock lock(contentMutex);
    contentFolders.erase(std::find_if(contentFolders.begin(), contentFolders.end(), same));
    // With "/A" and "/A/B" listed, removing "/A/B" keeps its rows, since "/A" still covers them.
    // The same goes for a folder that was listed twice.
    const bool stillCovered =
        std::any_of(contentFolders.begin(), contentFolders.end(),
                    [&](const std::filesystem::path& f) { return isPathInside(folder, f); });
    // Neither the deletion nor the listeners run under this lock; a listener may ask for the
    // content folders from its callback.
    lock.unlock();
    if (!stillCovered) {
        try {
            deleteRowsInside(connection, folder);
            notifyListeners(NotifyDataBaseEvent::RowsChanged);
        } catch (const CppSQLite3Exception&) {
        }
    }
    return true;
}

void PresetManagerDB::deleteRowsInside(VeskSQLite& over, const std::filesystem::path& folder) {
    // Byte-wise prefix with the separator: LIKE would ignore case, read '_' and '%' as wildcards and take
    // "Bass Line" for a file inside "Bass".
    std::string prefix = OV::GP::fromPathString(folder);
    // Trailing separators are stripped and one is put back, so "/A/B" and "/A/B//" both give
    // "/A/B/". The size test leaves the root "/" whole.
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    // An empty path deletes nothing. Without this test it would turn into "/" and match every
    // absolute path.
    if (prefix.empty()) return;
    if (prefix.back() != '/') prefix.push_back('/');
    // On a blob substr counts bytes, as prefix.size() does. On text it would count characters:
    // "/Bä/" is 5 bytes in UTF-8 but 4 characters, and the comparison would fail.
    over.execDML("DELETE FROM " + tableName + " WHERE substr(CAST(DocPath AS BLOB), 1, ?) = CAST(? AS BLOB);",
                 {std::to_string(prefix.size()), prefix});
}

// "Kick.WAV" is looked up as "wav", so acceptedTypes has to hold lower-case names without the dot.
// A file called just ".wav" has no extension for std::filesystem and is refused.
bool PresetManagerDB::isAcceptedFile(const std::filesystem::path& file) const {
    std::string extension = OV::GP::fromPathString(file.extension());
    if (extension.empty()) return false;
    extension.erase(0, 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return acceptedTypes.count(extension) > 0;
}

// Deletes the row only while the file itself still exists as a regular file; deleteRowOfPath does
// the same without looking at the disk.
bool PresetManagerDB::deleteEntry(const std::filesystem::path& file, VeskSQLite* over) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && deleteRowOfPath(file, over);
}

bool PresetManagerDB::deleteRowOfPath(const std::filesystem::path& file, VeskSQLite* over) {
    try {
        (over != nullptr ? *over : connection)
            .execDML("DELETE FROM " + tableName + " WHERE DocPath = ?", {OV::GP::fromPathString(file)});
        // Also the answer when no row had this path: true means that the statement ran.
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

std::unique_ptr<DBFutureLookRequest> PresetManagerDB::createFutureLookRequest(const std::string& key,
                                                                              VeskSQLite* over) {
    // An existing key keeps its entry, including the table name and query text, so requests with
    // the same key share one look-ahead table. The request gets a pointer to the entry, which is
    // valid until rebuildDatabase clears the map.
    auto [it, inserted] = futureLook.try_emplace(key);
    // The key becomes part of a table name that is put into SQL without quotes, so it may hold
    // only characters that are allowed in a plain identifier.
    if (inserted) it->second.tableName = futureLookBase + key;
    return std::make_unique<DBFutureLookRequest>(over != nullptr ? over : &connection, tableName, this,
                                                 &it->second);
}

// Returns the number of bytes copied, -3 if there is no such entry, and -1 for unusable arguments
// or a failed query.
int32_t PresetManagerDB::getCustomData(const char* name, void* buffer, uint32_t length) {
    try {
        if (name == nullptr || *name == '\0') throw CppSQLite3Exception(-1, "entryName not Valid!");
        if (length == 0 || buffer == nullptr) throw CppSQLite3Exception(-2, "entryLen not Valid!");
        if (!connection.tableExists(kCustomDataTable)) return -3;
        CppSQLite3Query q = connection.execQuery(
            std::string("SELECT * FROM ") + kCustomDataTable + " WHERE Name = ?", {name});
        if (q.eof()) return -3;
        OV::PLATFORM::CppSQLite3Binary binary;
        binary.setEncoded(q.getStringField("Data"));
        const std::vector<uint8_t>& bytes = binary.getBinary();
        // A longer entry is cut to the buffer: 100 stored bytes and a length of 64 copy 64 and
        // return 64, which looks the same as an entry of exactly 64 bytes.
        const size_t copied = std::min<size_t>(length, bytes.size());
        // An empty vector may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (copied > 0) std::memcpy(buffer, bytes.data(), copied);
        return static_cast<int32_t>(copied);
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

bool PresetManagerDB::setCustomData(const char* name, const void* bytes, uint32_t length) {
    try {
        if (name == nullptr || *name == '\0') throw CppSQLite3Exception(-1, "entryName not Valid!");
        if (length == 0 || bytes == nullptr) throw CppSQLite3Exception(-2, "entryLen not Valid!");
        const std::string table = kCustomDataTable;
        // The old entry goes and the new one comes in one write: a write cut short keeps the old one.
        WriteTransaction transaction(connection);
        if (connection.tableExists(table)) {
            if (!connection.execQuery("SELECT * FROM " + table + " WHERE Name = ?", {name}).eof())
                connection.execDML("DELETE FROM " + table + " WHERE Name = ?", {name});
        } else {
            connection.execDML("CREATE TABLE " + table + "(Name varchar, Data BLOB);");
        }
        // The bytes are stored in this class's encoded form; getCustomData decodes them with its
        // setEncoded, so the two must change together.
        const std::string encoded =
            OV::PLATFORM::CppSQLite3Binary::encode(static_cast<const uint8_t*>(bytes), length);
        connection.execDML("INSERT INTO " + table + " VALUES(?, ?);", {name, encoded});
        transaction.commit();
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// These columns make up a row's search text. They also appear in the update trigger's statement,
// so a change to the set shows up as a schema mismatch at the next open, and all texts are made
// anew.
std::vector<std::string> PresetManagerDB::getSearchedColumns() const {
    std::vector<std::string> names;
    for (const auto& column : getColumns()) {
        const int32_t kind = column->getType();
        if (kind == KindString || kind == KindDistinctList || kind == KindEnumSetList)
            names.push_back(column->getName());
    }
    return names;
}

// Gives a call of the form f(a, b) over the searched columns. Kept texts and those made during a
// search both come from this expression, so a row matches the same patterns either way.
std::string PresetManagerDB::searchTextOfColumns() const {
    std::string columns;
    for (const std::string& name : getSearchedColumns())
        columns += (columns.empty() ? "" : ", ") + name;
    return std::string(kSearchTextFunction) + "(" + columns + ")";
}

// The three values stand in the column order of the search text table, since the inserts name no
// columns. There is no WHERE, so callers can append one or take all rows.
std::string PresetManagerDB::searchTextRows() const {
    // The sort name is the row's doc_name, a NULL name kept as 0: the column has no affinity, and any
    // number sorts below every text as NULL does, so the texts' key order is the order of doc_name.
    return std::string("SELECT coalesce(doc_name, 0), ") + kPrimaryKeyColumn + ", " + searchTextOfColumns() +
           " FROM " + tableName;
}

std::vector<std::string> PresetManagerDB::searchTextSchema() const {
    const std::string texts = kSearchTextTable;
    const std::string pending = kSearchTextPendingTable;
    const std::string id = kPrimaryKeyColumn;
    std::string columns = id;
    const std::vector<std::string> searched = getSearchedColumns();
    // The kept sort name depends on doc_name, so a change to it must fire the trigger even if the
    // column is not searched; the test avoids naming it twice.
    if (std::find(searched.begin(), searched.end(), "doc_name") == searched.end()) columns += ", doc_name";
    for (const std::string& name : searched)
        columns += ", " + name;
    // Every way a row gets a new id or new searched values passes an insert or an update trigger (a
    // REPLACE inserts); a text left behind by a row gone without the delete trigger belongs to no row.
    // The texts are kept in the order of the rows' names, so that a search sorted by name reads them in
    // key order and sorts nothing.
    return {
        "CREATE TABLE " + texts + " (SortName, " + id + " INTEGER, SearchText TEXT, PRIMARY KEY (SortName, " +
            id + ")) WITHOUT ROWID",
        "CREATE INDEX DBSearchTextByID ON " + texts + " (" + id + ")",
        "CREATE TABLE " + pending + " (" + id + " INTEGER PRIMARY KEY)",
        "CREATE TRIGGER DBSearchTextInsert AFTER INSERT ON " + tableName + " BEGIN INSERT OR IGNORE INTO " +
            pending + " VALUES (new." + id + "); END",
        "CREATE TRIGGER DBSearchTextUpdate AFTER UPDATE OF " + columns + " ON " + tableName +
            " BEGIN INSERT OR IGNORE INTO " + pending + " VALUES (old." + id + "), (new." + id + "); END",
        "CREATE TRIGGER DBSearchTextDelete AFTER DELETE ON " + tableName + " BEGIN DELETE FROM " + texts +
            " WHERE " + id + " = old." + id + "; END",
    };
}

// SQLite keeps the text of each CREATE statement, so all six must be found there word for word. A
// changed statement, even by one space, makes prepareSearchText build everything again.
bool PresetManagerDB::searchTextSchemaMatches() {
    const std::vector<std::string> schema = searchTextSchema();
    std::string places;
    for (size_t i = 0; i < schema.size(); ++i)
        places += i == 0 ? "?" : ", ?";
    return connection.execScalar("SELECT count(*) FROM sqlite_master WHERE sql IN (" + places + ");",
                                 schema) == static_cast<int>(schema.size());
}

bool PresetManagerDB::prepareSearchText() {
    searchTextReady = false;
    if (!connection.isOpen()) return false;
    try {
        if (!searchTextSchemaMatches()) {
            WriteTransaction transaction(connection);
            // The triggers belong to the preset table and would outlive the two tables dropped
            // next, so they are removed by name. IF EXISTS copes with a file that has only some of
            // the parts.
            for (const char* trigger : {"DBSearchTextInsert", "DBSearchTextUpdate", "DBSearchTextDelete"})
                connection.execDML(std::string("DROP TRIGGER IF EXISTS ") + trigger + ";");
            for (const char* table : {kSearchTextTable, kSearchTextPendingTable})
                connection.execDML(std::string("DROP TABLE IF EXISTS ") + table + ";");
            for (const std::string& statement : searchTextSchema())
                connection.execDML(statement + ";");
            // Covers every row at once, and the new pending table starts empty. A failure before
            // the commit leaves the file as it was.
            connection.execDML(std::string("INSERT INTO ") + kSearchTextTable + " " + searchTextRows() + ";");
            transaction.commit();
        }
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    // Rows noted since the last refresh get their texts now. If that does not work out, they stay
    // noted and the searches still cover them, so the result is not checked.
    refreshSearchText(connection);
    searchTextReady = true;
    return true;
}

void PresetManagerDB::refreshSearchText(VeskSQLite& over) {
    const std::string texts = kSearchTextTable;
    const std::string pending = kSearchTextPendingTable;
    const std::string id = kPrimaryKeyColumn;
    int wait = 0;
    try {
        // With nothing noted this returns before asking for the write lock. If the tables are
        // missing, the query throws and the call ends quietly.
        if (over.execScalar("SELECT EXISTS (SELECT 1 FROM " + pending + ");") == 0) return;
        wait = over.execScalar("PRAGMA busy_timeout;");
    } catch (const CppSQLite3Exception&) {
        return;
    }
    // With no waiting time the refresh gives up at once if another connection is writing. The rows
    // stay noted for a later try, and the caller's thread is not held up.
    sqlite3_busy_timeout(over.handle(), 0);
    try {
        WriteTransaction transaction(over);
        // The old texts must go first. The key includes the name, so row 7 renamed from "A" to "B"
        // would otherwise keep (A, 7) beside (B, 7) and be found under its old text.
        over.execDML("DELETE FROM " + texts + " WHERE " + id + " IN (SELECT " + id + " FROM " + pending +
                     ");");
        over.execDML("INSERT INTO " + texts + " " + searchTextRows() + " WHERE " + id + " IN (SELECT " + id +
                     " FROM " + pending + ");");
        // Comes last because both statements above read this list. As all three share a
        // transaction, no note is lost without its text having been made.
        over.execDML("DELETE FROM " + pending + ";");
        transaction.commit();
    } catch (const CppSQLite3Exception&) {
    }
    // Reached after success and failure alike, so the connection gets its former waiting time
    // back.
    sqlite3_busy_timeout(over.handle(), wait);
}

bool PresetManagerDB::hasSearchText() {
    // The flag records only what this object has seen; another instance may have changed the file
    // since, so the schema is compared again on each call.
    if (!searchTextReady || !connection.isOpen()) return false;
    try {
        return searchTextSchemaMatches();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// The placeholders occur twice in the result, so the caller binds the whole set of patterns twice:
// for p1 and p2 the order is p1, p2, p1, p2.
std::string PresetManagerDB::searchTextCondition(size_t patterns) const {
    std::string places;
    for (size_t i = 0; i < patterns; ++i)
        places += ", ?";
    const std::string id = kPrimaryKeyColumn;
    // The same subquery excludes noted rows from the first branch and selects them in the second,
    // so no row appears twice and UNION ALL is enough.
    const std::string pending = std::string("SELECT ") + id + " FROM " + kSearchTextPendingTable;
    // Noted rows are searched through texts made on the spot, the others through their kept ones.
    return id + " IN (SELECT " + id + " FROM " + kSearchTextTable + " WHERE " + kHoldsFunction +
           "(SearchText" + places + ") AND " + id + " NOT IN (" + pending + ") UNION ALL SELECT " + id +
           " FROM " + tableName + " WHERE " + id + " IN (" + pending + ") AND " + kHoldsFunction + "(" +
           searchTextOfColumns() + places + "))";
}

// Gives a complete statement that returns id and sort name. As in searchTextCondition the patterns
// are bound twice; with none, nothing is bound.
std::string PresetManagerDB::searchTextByName(size_t patterns, bool descending) const {
    std::string places;
    for (size_t i = 0; i < patterns; ++i)
        places += ", ?";
    const std::string id = kPrimaryKeyColumn;
    const std::string pending = std::string("SELECT ") + id + " FROM " + kSearchTextPendingTable;
    // Applied to both the name and the id, so that the order is the table's key read forwards or
    // backwards. Mixed directions would need a sort.
    const std::string direction = descending ? " DESC" : " ASC";
    // Without patterns (the emptied search field) every row is listed: no text is tested at all.
    const std::string keptHolds =
        patterns == 0 ? std::string() : std::string(kHoldsFunction) + "(SearchText" + places + ") AND ";
    // The AND stands in front here and at the end in the kept part, because this test follows its
    // branch's other condition instead of preceding it.
    const std::string notedHolds =
        patterns == 0 ? std::string()
                      : std::string(" AND ") + kHoldsFunction + "(" + searchTextOfColumns() + places + ")";
    // The kept texts come in key order; the few noted rows are sorted on their own and merged in.
    return "SELECT " + id + ", SortName FROM " + kSearchTextTable + " WHERE " + keptHolds + id + " NOT IN (" +
           pending + ") UNION ALL SELECT " + id + ", coalesce(doc_name, 0) FROM " + tableName + " WHERE " +
           id + " IN (" + pending + ")" + notedHolds + " ORDER BY 2" + direction + ", 1" + direction;
}

} // namespace OV::SND
