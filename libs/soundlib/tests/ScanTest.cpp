// The background scans over real folders of sound files: a full scan, update scans after files were
// touched, deleted, added and a folder removed, folder names that LIKE would misread, a content root that
// is gone, broken files and names that are not UTF-8, the shared status row that keeps a second instance
// from scanning, the order of the notifications, and a cancel that ends every pause at once.
#include "SoundFileFixture.h"

#include "framework/EventTimerManager_UIA.h"
#include "soundlib/DBSoundFile_SND.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::SND::TESTS {
namespace {

// Pauses that last an hour unless the scan is cancelled.
class HoldingPacing : public DBScanPacing {
public:
    int64_t nowMs() override { return 0; }
    int64_t beginPause(int64_t ms) override { return std::max<int64_t>(ms, 3600000); }
};

class Scans : public DatabaseFile {
protected:
    std::filesystem::path content = folder / "content";
    ZeroScanPacing pacing;
    RecordingListener listener;
    PresetManagerDB* db = nullptr;
    std::unique_ptr<DBSoundFile> scanDocument;

    void SetUp() override {
        DatabaseFile::SetUp();
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        ASSERT_EQ(master.openDatabase(false), 3);
        db = master.getDatabase();
        prepare(*db, scanDocument, pacing);
        db->addListener(&listener);
        std::filesystem::create_directories(content);
        ASSERT_TRUE(addContentFolder(*db, content));
    }
    void TearDown() override {
        if (db != nullptr) db->stopScan(false);
        DatabaseFile::TearDown();
    }

    static void prepare(PresetManagerDB& database, std::unique_ptr<DBSoundFile>& document, DBScanPacing& p) {
        document = std::make_unique<DBSoundFile>(&database);
        database.setScanSoundFile(document.get());
        database.setAcceptedFileTypes({"ohsv"});
        database.setScanPacing(&p);
    }

    static void waitIdle(PresetManagerDB& database) {
        // The scan thread ends by itself under zero pacing; stopScan then only joins it.
        for (int i = 0; i < 60000 && database.getScanType() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        database.stopScan(false);
    }

    void scan(int32_t type) {
        ASSERT_TRUE(db->startRescan(type));
        waitIdle(*db);
    }

    std::string rows() const { return sqlite3("SELECT count(*) FROM OVPresetMgrTable;"); }
};

TEST_F(Scans, OlderSoundDocumentsAreScannedBesideContainers) {
    SoundConverterStart soundConverter;
    DBSoundFile::setProductTypeCode(fourCC("OvHa"));
    db->setAcceptedFileTypes({"ohsv", "vsd"});
    writeSoundFile(content / "Modern.ohsv");
    std::filesystem::create_directories(content / "Older");
    OlderDocument older;
    older.write(content / "Older" / "Glass Keys.vsd");
    older.opening = {1, fourCC("-OV-"), fourCC("Othr")};
    older.write(content / "Older" / "Refused.vsd");
    scan(2);
    EXPECT_EQ(sqlite3("SELECT doc_name, Author FROM OVPresetMgrTable ORDER BY doc_name;"),
              "Glass Keys|Ann\nModern|");
}

// 200 sound files: 5 folders (two of them nested) of 40 each.
const std::vector<std::string> kFolders = {"Bass", "Bass Line", "B_ss", "50%", "Pads/Warm"};

TEST_F(Scans, FullScanThenUpdateScansFollowTheFolders) {
    for (const std::string& sub : kFolders)
        for (int i = 0; i < 40; ++i)
            writeSoundFile(content / sub / ("Sound " + std::to_string(i) + ".ohsv"));
    std::ofstream(content / "Pads" / "broken.ohsv") << "not a container";
    std::ofstream(content / "Pads" / "notes.txt") << "not a sound";
    writeSoundFile(content / "Pads" / "bad\xff name.ohsv");

    scan(2);
    EXPECT_EQ(rows(), "200");
    EXPECT_EQ(db->getScanProgress(), -2);
    std::vector<int32_t> kinds = listener.take();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds.front(), NotifyDataBaseEvent::FullScanStarted);
    EXPECT_EQ(kinds.back(), NotifyDataBaseEvent::ScanFinished);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), NotifyDataBaseEvent::RowsChanged), 4); // every 48 files
    EXPECT_EQ(sqlite3("SELECT SCStatus_ScanType FROM DBScanStatusTable;"), "0");
    EXPECT_EQ(
        sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE doc_name LIKE 'b%' OR DocPath LIKE '%.txt';"),
        "0");

    // Three touched, two deleted, one folder gone, one new file.
    for (int i = 0; i < 3; ++i)
        shell("touch -d '2019-03-04 05:06:07 UTC' '" +
              (content / "B_ss" / ("Sound " + std::to_string(i) + ".ohsv")).string() + "'");
    std::filesystem::remove(content / "50%" / "Sound 7.ohsv");
    std::filesystem::remove(content / "Bass Line" / "Sound 8.ohsv");
    std::filesystem::remove_all(content / "Bass");
    writeSoundFile(content / "Pads" / "Warm" / "New.ohsv");

    scan(1);
    kinds = listener.take();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds.front(), NotifyDataBaseEvent::UpdateScanStarted);
    EXPECT_EQ(kinds.back(), NotifyDataBaseEvent::ScanFinished);
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE ModifyDate = '2019-03-04 05:06:07';"),
              "3");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE doc_name = 'New';"), "1");
    // Missing rows are found by random samples, a third of the rows per scan: a few scans find them all.
    for (int run = 0; run < 30 && rows() != "159"; ++run)
        scan(1);
    EXPECT_EQ(rows(), "159");
    const std::string c = content.string();
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE DocPath LIKE '" + c + "/Bass Line/%';"),
              "39");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE DocPath LIKE '" + c + "/Bass/%';"), "0");
    EXPECT_EQ(
        sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE DocPath LIKE '" + c + "/50\\%/%' ESCAPE '\\';"),
        "39");
}

// The rows a scan writes are searched through kept texts made at the scan's end: none is left noted.
TEST_F(Scans, ScannedRowsGetTheirSearchTexts) {
    writeSoundFile(content / "Warm" / "One.ohsv");
    writeSoundFile(content / "Warm" / "Two.ohsv");
    writeSoundFile(content / "Cold" / "Three.ohsv");
    struct Step {
        int32_t type;
        const char* added; // a file written into "Warm" before the scan
        const char* texts; // kept and noted rows
        std::vector<std::pair<std::string, size_t>> searches;
    };
    const Step steps[] = {
        {2, nullptr, "3\n0", {{"WARM", 2}, {"cold three", 1}}},
        {1, "Four.ohsv", "4\n0", {{"warm", 3}, {"warm four", 1}}},
    };
    for (const Step& step : steps) {
        if (step.added != nullptr) writeSoundFile(content / "Warm" / step.added);
        scan(step.type);
        EXPECT_EQ(
            sqlite3("SELECT count(*) FROM DBSearchTextTable; SELECT count(*) FROM DBSearchTextPendingTable;"),
            step.texts)
            << step.type;
        for (const auto& [text, count] : step.searches)
            EXPECT_EQ(master.createSearchRequest(text)->execute().getIds().size(), count) << text;
    }
}

TEST_F(Scans, MissingContentRootKeepsItsRows) {
    const std::filesystem::path drive = folder / "drive";
    for (int i = 0; i < 6; ++i)
        writeSoundFile(drive / "Sub" / ("d" + std::to_string(i) + ".ohsv"));
    writeSoundFile(content / "c.ohsv");
    ASSERT_TRUE(addContentFolder(*db, drive));
    scan(2);
    ASSERT_EQ(rows(), "7");
    std::filesystem::rename(drive, folder / "unmounted");
    for (int run = 0; run < 5; ++run)
        scan(1);
    EXPECT_EQ(rows(), "7");
}

// The program's open of a file it has just built wants a full scan: the update timer's next tick adds every
// sound at the full scan's pace; the ticks after it start update scans again. An open without the timer
// (the fixture's own) wants nothing.
TEST_F(Scans, TheFirstTickAfterTheFileWasBuiltStartsAFullScanAndLaterOnesUpdateScans) {
    writeSoundFile(content / "a.ohsv");
    writeSoundFile(content / "b.ohsv");
    ASSERT_EQ(master.open(true), 3);
    prepare(*db, scanDocument, pacing);
    ASSERT_TRUE(addContentFolder(*db, content));
    listener.take();
    EXPECT_TRUE(db->onTimer(2));
    waitIdle(*db);
    std::vector<int32_t> kinds = listener.take();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), NotifyDataBaseEvent::FullScanStarted);
    EXPECT_EQ(rows(), "2");

    writeSoundFile(content / "c.ohsv");
    EXPECT_TRUE(db->onTimer(2));
    waitIdle(*db);
    kinds = listener.take();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), NotifyDataBaseEvent::UpdateScanStarted);
    EXPECT_EQ(rows(), "3");
}

// The user's rescan keeps every row listed: the rebuild brings the rows back with their ids and search
// texts (the browser's result stays whole), the full scan reads every file again, and at its end the rows
// of files it did not read (a file gone since) are removed; a scan that is cancelled removes nothing.
TEST_F(Scans, ARescanKeepsTheRowsListedAndRemovesOnlyThoseOfGoneFilesAtItsEnd) {
    writeSoundFile(content / "Alpha.ohsv");
    writeSoundFile(content / "Bravo.ohsv");
    scan(2);
    ASSERT_EQ(rows(), "2");
    const std::string ids = sqlite3("SELECT DocUniqueID FROM OVPresetMgrTable ORDER BY DocPath;");
    std::filesystem::remove(content / "Bravo.ohsv");
    writeSoundFile(content / "Charlie.ohsv");

    ASSERT_EQ(db->rebuildDatabase(true), 0);
    EXPECT_EQ(sqlite3("SELECT DocUniqueID FROM OVPresetMgrTable ORDER BY DocPath;"), ids);
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE ModifyDate IS NULL;"), "2");
    ASSERT_TRUE(db->hasSearchText());
    EXPECT_EQ(
        sqlite3("SELECT count(*) FROM DBSearchTextTable; SELECT count(*) FROM DBSearchTextPendingTable;"),
        "2\n0");
    EXPECT_EQ(master.createSearchRequest("bravo")->execute("doc_name").getIds().size(), 1u);

    // Cancelled before it ends: the rows stay as they are.
    HoldingPacing holding;
    db->setScanPacing(&holding);
    ASSERT_TRUE(db->startRescan(2));
    db->stopScan(false);
    db->setScanPacing(&pacing);
    EXPECT_EQ(rows(), "2");

    scan(2);
    EXPECT_EQ(sqlite3("SELECT substr(DocPath, " + std::to_string(content.string().size() + 2) +
                      "), ModifyDate IS NULL FROM OVPresetMgrTable ORDER BY DocPath;"),
              "Alpha.ohsv|0\nCharlie.ohsv|0");
    EXPECT_EQ(sqlite3("SELECT DocUniqueID FROM OVPresetMgrTable ORDER BY DocPath LIMIT 1;"),
              ids.substr(0, ids.find('\n')))
        << "the kept row keeps its id";
    EXPECT_EQ(master.createSearchRequest("bravo")->execute("doc_name").getIds().size(), 0u);

    // A rebuild that keeps nothing leaves the scan nothing to remove.
    ASSERT_EQ(db->rebuildDatabase(), 0);
    EXPECT_EQ(rows(), "0");
}

TEST_F(Scans, AnotherInstancesLiveStatusKeepsTheTimerFromScanning) {
    writeSoundFile(content / "a.ohsv");
    // A few seconds inside the limit: the clock may tick over a second before the timer reads it.
    sqlite3("UPDATE DBScanStatusTable SET SCStatus_ScanType = 1, SCStatus_LastPoll = datetime('now', '-66 "
            "seconds');");
    EXPECT_TRUE(db->onTimer(2));
    EXPECT_EQ(db->getScanType(), 0);
    EXPECT_TRUE(listener.take().empty());
    EXPECT_FALSE(db->onTimer(3));

    sqlite3("UPDATE DBScanStatusTable SET SCStatus_LastPoll = datetime('now', '-70 seconds');");
    EXPECT_TRUE(db->onTimer(2)); // reset, and the update scan starts on this tick
    waitIdle(*db);
    const std::vector<int32_t> kinds = listener.take();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), NotifyDataBaseEvent::UpdateScanStarted);
    EXPECT_EQ(kinds.back(), NotifyDataBaseEvent::ScanFinished);
    EXPECT_EQ(rows(), "1");
}

TEST_F(Scans, StartAndStopRules) {
    EXPECT_FALSE(db->startRescan(0));
    DBPresetMaster bare;
    ASSERT_EQ(bare.openDatabase(false), 0);
    EXPECT_FALSE(bare.getDatabase()->startRescan(1)); // no scanning document
    EXPECT_EQ(bare.getDatabase()->getScanType(), 0);
    EXPECT_TRUE(db->stopScan(true));
    EXPECT_EQ(sqlite3("SELECT SCStatus_ScanType FROM DBScanStatusTable;"), "0");
    EXPECT_FALSE(addContentFolder(*db, folder / "missing"));
    EXPECT_FALSE(addContentFolder(*db, ""));
    writeSoundFile(content / "Sub" / "x.ohsv");
    EXPECT_TRUE(addContentFolder(*db, content / "Sub" / "x.ohsv")); // the file's folder, inside a root
    EXPECT_EQ(db->getContentFolders().back(), content / "Sub");

    const ProductTypeInfo halvion = getProductTypeInfo(7);
    EXPECT_STREQ(halvion.name, "Halvion");
    EXPECT_STREQ(halvion.extension, "ohsv");
    EXPECT_STREQ(getProductTypeInfo(6).extension, "oaly");
    EXPECT_STREQ(getProductTypeInfo(8).name, "QS8");
    const ProductTypeInfo unknown = getProductTypeInfo(5);
    EXPECT_EQ(unknown.id, 0);
    EXPECT_STREQ(unknown.name, "Unknown");
    EXPECT_STREQ(unknown.extension, "ovs");
}

class SilentTimerBridge : public OV::UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

TEST_F(Scans, UpdateTimerStartsAnUpdateScan) {
    writeSoundFile(content / "a.ohsv");
    OV::UIA::EventTimerManager timers(std::make_unique<SilentTimerBridge>(), [] { return int64_t{0}; });
    // A rebuild always starts the timer; an open only when asked.
    EXPECT_EQ(db->rebuildDatabase(), 0);
    EXPECT_TRUE(db->hasUpdateTimer());
    EXPECT_TRUE(timers.hasTimers());
    listener.take();
    // 5120 ms without an application object: 128 ticks of the 40 ms base period.
    int ticks = 0;
    while (db->getScanType() == 0 && ticks < 200) {
        timers.tickAll();
        ++ticks;
    }
    EXPECT_EQ(ticks, 128);
    waitIdle(*db);
    const std::vector<int32_t> kinds = listener.take();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), NotifyDataBaseEvent::UpdateScanStarted);
    EXPECT_EQ(rows(), "1");
    EXPECT_EQ(db->open(false), 0);
    EXPECT_FALSE(db->hasUpdateTimer());
    EXPECT_FALSE(timers.hasTimers());
    EXPECT_EQ(db->open(true), 0);
    EXPECT_TRUE(timers.hasTimers());
    master.setDatabase(nullptr); // the destructor removes its timer
    db = nullptr;
    EXPECT_FALSE(timers.hasTimers());
}

// Two instances on one file, each with its own scan thread and connection.
TEST_F(Scans, TwoDatabasesOnOneFileScanTogether) {
    for (int i = 0; i < 60; ++i)
        writeSoundFile(content / ("f" + std::to_string(i % 3)) / ("s" + std::to_string(i) + ".ohsv"));
    DBPresetMaster secondMaster;
    ASSERT_EQ(secondMaster.openDatabase(false), 0);
    PresetManagerDB& second = *secondMaster.getDatabase();
    ZeroScanPacing secondPacing;
    std::unique_ptr<DBSoundFile> secondDocument;
    prepare(second, secondDocument, secondPacing);
    ASSERT_TRUE(addContentFolder(second, content));
    RecordingListener secondListener;
    second.addListener(&secondListener);

    ASSERT_TRUE(db->startRescan(2));
    ASSERT_TRUE(second.startRescan(2));
    waitIdle(*db);
    waitIdle(second);
    EXPECT_EQ(rows(), "60");
    EXPECT_EQ(sqlite3("SELECT count(DISTINCT DocPath) FROM OVPresetMgrTable;"), "60");
    EXPECT_EQ(secondListener.take().back(), NotifyDataBaseEvent::ScanFinished);
}

// Runs `work` as the unprivileged user 65534 when the test runs as root (root reads every folder), with
// stderr going to `log`; the exit status of `work`.
template <typename Work> int runAsNobody(const std::filesystem::path& log, Work&& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(101);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Eight folders of five sounds, each with a locked folder inside and the first of them locked whole, and
// one locked sound: the scans pass over what they cannot read with a line each and keep going.
TEST_F(Scans, UnreadableFoldersAndFilesAreSkipped) {
    namespace fs = std::filesystem;
    for (int f = 0; f < 8; ++f) {
        const fs::path sub = content / ("Folder " + std::to_string(f));
        for (int i = 0; i < 5; ++i)
            writeSoundFile(sub / ("s" + std::to_string(i) + ".ohsv"));
        writeSoundFile(sub / "Locked" / "hidden.ohsv");
    }
    writeSoundFile(content / "Folder 7" / "locked.ohsv");
    const fs::path log = folder / "scan.log";
    folder.openToOthers();
    shell("chown -R 65534:65534 '" + folder.path().string() + "'");
    auto lock = [](const fs::path& path) { fs::permissions(path, fs::perms::none); };
    lock(content / "Folder 0");
    for (int f = 1; f < 8; ++f)
        lock(content / ("Folder " + std::to_string(f)) / "Locked");
    lock(content / "Folder 7" / "locked.ohsv");

    auto scanAs = [&](int32_t type) {
        return runAsNobody(log, [&] {
            if (!db->startRescan(type)) return 1;
            waitIdle(*db);
            return 0;
        });
    };
    // One line for each locked folder and one for the locked sound, in each scan.
    auto checkLog = [&](const char* which) {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        EXPECT_EQ(lines.size(), 9u) << which << "\n" << shell("cat '" + log.string() + "'");
        const std::string firstLocked = (content / "Folder 0").string() + ":";
        const std::string lockedSound = (content / "Folder 7" / "locked.ohsv").string() + ":";
        for (const std::string& name : {firstLocked, lockedSound})
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(name) != std::string::npos; }),
                      1)
                << which << " " << name;
    };
    ASSERT_EQ(scanAs(2), 0);
    EXPECT_EQ(rows(), "35");
    checkLog("full scan");

    // A sound added beside a locked folder is found by the next update scan.
    writeSoundFile(content / "Folder 3" / "Added.ohsv");
    shell("chown 65534:65534 '" + (content / "Folder 3" / "Added.ohsv").string() + "'");
    ASSERT_EQ(scanAs(1), 0);
    checkLog("update scan");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE doc_name = 'Added';"), "1");
    EXPECT_EQ(rows(), "36");
}

// Under the real clock an update scan pauses before every folder and entry and lingers for minutes after
// it; stopping it must not wait any of that out.
TEST_F(Scans, StopEndsEveryPauseAtOnce) {
    for (int i = 0; i < 5; ++i)
        writeSoundFile(content / ("s" + std::to_string(i) + ".ohsv"));
    db->setScanPacing(nullptr);
    for (int round = 0; round < 3; ++round) {
        listener.take();
        db->setBusy(); // a 2 s pause at the first entry
        ASSERT_TRUE(db->startRescan(round == 2 ? 2 : 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * round));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(db->stopScan(false));
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1)) << round;
        EXPECT_EQ(db->getScanType(), 0);
    }
}

} // namespace
} // namespace OV::SND::TESTS
