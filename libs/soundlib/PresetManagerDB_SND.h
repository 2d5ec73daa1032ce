// The sound database object: the main table's column set over its own connection, the database file's
// location, opening with the schema check and rebuilding, the look-ahead tables of the browser's attribute
// lists, the store of named binary entries, the content folders and the background rescans with their
// shared status row. Opening, rebuilding and the update timer run on the user-interface thread; the scans
// run on the object's "DBScan" thread over a connection of their own.
#pragma once

#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBScanPacing_SND.h"
#include "soundlib/NotifyDataBaseEvent_SND.h"
#include "soundlib/VeskSQLite_SND.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace OV::SND {

class PresetManagerDB : public DBPresetQueryBase, public OV::UIA::EventTarget {
public:
    static constexpr const char* kCustomDataTable = "DBCustomDataTable";
    static constexpr const char* kSystemTable = "DBSystemTable";
    static constexpr const char* kScanStatusTable = "DBScanStatusTable";
    // The kept search texts: per row of the main table its searched columns folded (ov_search_text), and
    // the ids of rows written since their text was made, which triggers of the main table note for any
    // writer (another instance, another program).
    static constexpr const char* kSearchTextTable = "DBSearchTextTable";
    static constexpr const char* kSearchTextPendingTable = "DBSearchTextPendingTable";
    // Own failure codes of opening and rebuilding; SQLite's and the wrapper's codes pass through.
    static constexpr int kMissing = -1;
    static constexpr int kOutOfDate = -2;
    // The file is not a database, or its pages or indexes are damaged; it is kept beside the new one.
    static constexpr int kDamaged = -3;
    // A status row whose last poll is this old belongs to a scan that ended without saying so.
    static constexpr int kStaleStatusSeconds = 70;

    explicit PresetManagerDB(std::filesystem::path path);
    ~PresetManagerDB() override;

    // The main table's columns, table name, schema version and look-ahead base name.
    void defineColumns();
    // The enum tables and their default rows, in one transaction.
    bool syncDB() override;

    // 0 when the file matches the schema, else the first failure's code; the connection stays open only
    // on success.
    int32_t open(bool startTimer);
    // Drops and recreates every table in one transaction, so that a rebuild that is cut short leaves the
    // file as it was; 0 or the failure's code. Listeners hear kind 4 either way.
    // keepRows (the user's rescan of a readable file): the sound rows come back into the new table, with
    // their ids, search texts and no modification time, so that the browser lists every sound during the
    // full scan that follows; that scan reads every file again and, when it ends uncancelled, removes the
    // rows whose files it did not read. Rows that cannot be read for the copy are not kept.
    int32_t rebuildDatabase(bool keepRows = false);
    // Opens the rebuild's write transaction (and the connection when it is closed) and drops every index
    // and table in it. A file that cannot
    // be read as a database is closed and kept beside under a dated name (keepDamagedFile); the
    // connection is then open on a new empty file. Raises the error of a file that is busy, read-only or
    // cannot be written, which is then left as it is.
    void dropAllTables();
    // Renames the file (with its journal) to "<name>.damaged-<date>-<time>" beside it; the new name, or
    // an empty path when the rename failed.
    std::filesystem::path keepDamagedFile();
    // True for the codes that say a file's content is damaged (not busy, not read-only).
    static bool isDamage(int32_t code);

    // The product name the library folder and the file name are made of ("Halvion" here).
    static void setProductName(const std::string& name);
    static std::string getProductName();
    // The product's number as text ("140" here), as the application start-up stores it; product
    // administration is asked for the program's own product under it.
    static void setProductSnpidText(const std::string& text);
    static std::string getProductSnpidText();
    // The Local Application Data maker folder joined with the product name, created when missing.
    static std::filesystem::path getLibraryFolder();
    static std::filesystem::path getDatabaseFileName(bool withVersionSuffix);

    // Scan status row (on any connection of this file). readScanStatus answers the scan type in effect and
    // resets a row of another instance whose last poll is stale; it creates the table when missing.
    int32_t readScanStatus(VeskSQLite& connection, std::filesystem::path* lastFile = nullptr);
    bool writeScanStatus(VeskSQLite& connection, int32_t type, const std::filesystem::path* file = nullptr);

    // The periodic timer that starts update scans.
    void setUpdateTimer(bool on);
    bool hasUpdateTimer() const { return updateTimer != nullptr; }
    bool onEvent(uint32_t id, OV::UIA::EventData* data) override;
    bool onTimer(uint32_t event);

    // Listeners are called in registration order on the notifying thread; false when any answered false.
    void addListener(NotifyDataBaseEvent* listener);
    void removeListener(NotifyDataBaseEvent* listener);
    bool notifyListeners(int32_t kind);

    // Scan roots.
    // A copy: a running scan may read the list while a folder inside another one is appended.
    std::vector<std::filesystem::path> getContentFolders() const;
    void appendContentFolder(std::filesystem::path folder);
    bool removeContentFolder(const std::filesystem::path& path);
    bool isInContentFolder(const std::filesystem::path& path) const;
    static bool isPathInside(const std::filesystem::path& path, const std::filesystem::path& folder);

    // Extensions (lower case, without the dot) of the files the scans index.
    void setAcceptedFileTypes(std::set<std::string> extensions) { acceptedTypes = std::move(extensions); }
    bool isAcceptedFile(const std::filesystem::path& path) const;
    // The document the scans add or update rows through; only the scan thread uses it while a scan runs.
    void setScanSoundFile(DBPresetQueryBase* document) { scanSoundFile = document; }
    DBPresetQueryBase* getScanSoundFile() const { return scanSoundFile; }

    // The columns a free-text search looks into: the text, distinct-list and enum-set columns.
    std::vector<std::string> getSearchedColumns() const;
    // Makes the kept search texts ready on the own connection: builds their tables and triggers when
    // missing or made for other columns, filling them from every row, and brings the noted rows up to
    // date. False when they cannot be kept (a read-only file); searches then compare the columns
    // themselves.
    bool prepareSearchText();
    // Makes the texts of the noted rows on the given connection, in one write transaction that does not
    // wait for another writer (or in the connection's open one); the rows stay noted when it fails. A search
    // is exact either way: it makes the texts of noted rows itself.
    void refreshSearchText(VeskSQLite& over);
    // Whether searches can use the kept texts: they were made ready and their tables and triggers are
    // still the ones made (another program may have dropped or changed them since, or the connection
    // may have been opened on another file).
    bool hasSearchText();
    // The condition on the main table's DocUniqueID that a row's searched columns, folded, hold every
    // (folded) pattern, through the kept texts; the patterns are bound twice, in order.
    std::string searchTextCondition(size_t patterns) const;
    // The same search as a whole statement sorted by doc_name (then DocUniqueID) in the direction: ids and
    // sort names of the matching rows, read from the kept texts in their key order; bound as the condition.
    std::string searchTextByName(size_t patterns, bool descending) const;

    // Deletes the row of an existing file (on the given connection, else the own one).
    bool deleteEntry(const std::filesystem::path& path, VeskSQLite* over = nullptr);
    // Deletes the row of the path whatever is on the disk now: the browser's delete, whose file is gone by
    // then, and a stale row of a file that went behind the program's back. False on a database error.
    bool deleteRowOfPath(const std::filesystem::path& path, VeskSQLite* over = nullptr);

    std::unique_ptr<DBFutureLookRequest> createFutureLookRequest(const std::string& key,
                                                                 VeskSQLite* connection = nullptr);

    // Bytes copied (at most length); -1 for an empty name, a zero length or an error; -3 when there is no
    // entry of that name.
    int32_t getCustomData(const char* name, void* buffer, uint32_t length);
    bool setCustomData(const char* name, const void* bytes, uint32_t length);

    VeskSQLite& getVeskSQLite() { return connection; }
    const std::filesystem::path& getPath() const { return path; }
    int32_t getSchemaVersion() const { return schemaVersion; }
    const std::string& getFutureLookBaseName() const { return futureLookBase; }
    // Forgets the look-ahead tables (they belonged to a connection that was closed).
    void forgetFutureLookTables() { futureLook.clear(); }
    // Every look-ahead table is filled anew at its next count (the rows changed under it).
    void invalidateFutureLookRequests() {
        for (auto& [key, entry] : futureLook)
            if (!entry.queryText.empty()) entry.queryText = "INVALID_REQUEST";
    }

    // Background scans: type 1 update scan, 2 full scan. startRescan answers whether it started the scan
    // thread; stopScan cancels a running scan (its pauses end at once) and joins the thread.
    bool startRescan(int32_t type);
    // The next scan the update timer starts is a full scan: a file just built holds no rows, and a full scan
    // adds every sound at its own pace where an update scan waits after each. A full scan started any other
    // way takes the wish with it.
    void wantFullScan() { fullScanWanted.store(true); }
    bool stopScan(bool writeStatus);
    bool isFullScanRunning();
    int32_t getScanType() const { return scanType.load(); }
    // -1 idle or starting, 0 to 1000 per mille during a full scan, -2 after one.
    int32_t getScanProgress() const { return progress.load(); }
    bool isUpdateScanRunning() const { return updateScanRunning.load(); }
    // The browser raises it to make a running scan pause, and lowers it when it leaves folder browsing.
    void setBusy(bool raised = true) { busy.exchange(raised); }
    bool isBusy() const { return busy.load(); }
    // Process-wide load figure of the host in milliseconds; the scans slow down by it.
    static void setPacingValue(float value);
    static float getPacingValue();
    // The clock and pauses of the scans (the real clock unless set; must outlive the scans).
    void setScanPacing(DBScanPacing* pacing) {
        scanPacing = pacing != nullptr ? pacing : &DBScanPacing::realTime();
    }

private:
    void checkSchema();
    // PRAGMA quick_check; raises kDamaged when it finds anything.
    void checkIntegrity();
    void scanThreadMain();
    void runScan();
    void updateScan(VeskSQLite& scan);
    void fullScan(VeskSQLite& scan);
    // Pauses the scan thread; a cancel ends the pause at once. False when cancelled.
    bool pause(int64_t ms);
    bool cancelled() const { return cancel.load(); }
    // The rebuild's copy of the rows back into the new main table (inside the rebuild's transaction).
    void restoreKeptRows(const std::string& kept);
    void cancelScan();
    int64_t load() const;
    // Deletes rows whose path lies inside the folder (the folder itself excluded).
    void deleteRowsInside(VeskSQLite& over, const std::filesystem::path& folder);
    // Phase 2 of an update scan: rows of files that are gone. Answers the number of rows deleted.
    int32_t removeMissingFile(VeskSQLite& scan, const std::filesystem::path& file,
                              const std::vector<std::filesystem::path>& roots);

    std::filesystem::path path;
    VeskSQLite connection;
    // The statements that make the kept search texts' tables and triggers.
    std::vector<std::string> searchTextSchema() const;
    bool searchTextSchemaMatches();
    std::string searchTextOfColumns() const;
    // The texts' rows (sort name, id, search text) made from the main table's rows, without a condition.
    std::string searchTextRows() const;
    bool searchTextReady = false;
    // The last open found the file damaged: the rebuild keeps it beside instead of emptying it.
    bool openedDamaged = false;
    int32_t schemaVersion = 0;
    int32_t instanceNumber;
    std::string futureLookBase;
    std::map<std::string, FutureLookEntry> futureLook;
    OV::UIA::EventTimerManager::Node* updateTimer = nullptr;
    DBPresetQueryBase* scanSoundFile = nullptr;
    std::vector<std::filesystem::path> contentFolders;
    mutable std::mutex contentMutex;
    std::set<std::string> acceptedTypes;
    std::vector<NotifyDataBaseEvent*> listeners;
    std::recursive_mutex listenerMutex;
    std::atomic<int32_t> scanType{0};
    std::atomic<int32_t> progress{-1};
    std::atomic<bool> updateScanRunning{false};
    std::atomic<bool> cancel{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> fullScanWanted{false};
    // Set by a rebuild that kept the rows: the next full scan that ends uncancelled removes the unread ones.
    std::atomic<bool> sweepUnreadRows{false};
    std::mutex pauseMutex;
    std::condition_variable pauseWake;
    DBScanPacing* scanPacing = &DBScanPacing::realTime();
    std::thread scanThread;
};

} // namespace OV::SND
