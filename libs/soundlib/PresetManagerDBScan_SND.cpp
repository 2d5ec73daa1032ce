// The background rescans of the sound database: starting and stopping the "DBScan" thread, its pauses
// (which a cancel ends at once) and the scans themselves, which run on that thread over a connection of
// their own and report to the listeners from there.
#include "soundlib/PresetManagerDB_SND.h"

#include "gp/FilePath_GP.h"
#include "gp/Thread_GP.h"

#include "ov-sound/RepositoryFactory_SOUND.h"
#include "soundlib/DBSoundFile_SND.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace OV::SND {

namespace {

std::atomic<float> pacingValue{0.0f};

class RealTimePacing : public DBScanPacing {
public:
    int64_t nowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t beginPause(int64_t ms) override { return ms; }
};

// Names that are not UTF-8 cannot be stored as the text of a path; such files are passed over.
bool isValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            point = (point << 6) | (d & 0x3F);
        }
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Walks a folder recursively, each folder before its entries (links to folders are not followed). A folder
// that cannot be listed is passed over with one line on stderr and the walk goes on with the next entry,
// so one unreadable folder hides nothing beside it. The visitor answers false to stop.
template <typename Visit>
void walkFolder(const std::filesystem::path& folder, Visit&& visit, bool report = true) {
    namespace fs = std::filesystem;
    auto openFolder = [report](const fs::path& path, std::vector<fs::directory_iterator>& open) {
        std::error_code ec;
        fs::directory_iterator it(path, ec);
        if (ec) {
            if (report)
                std::cerr << "Sound scan: skipped folder " << path.string() << ": " << ec.message() << '\n';
            return;
        }
        open.push_back(std::move(it));
    };
    std::vector<fs::directory_iterator> open;
    openFolder(folder, open);
    const fs::directory_iterator end;
    while (!open.empty()) {
        fs::directory_iterator& it = open.back();
        if (it == end) {
            open.pop_back();
            continue;
        }
        const fs::directory_entry entry = *it;
        std::error_code ec;
        it.increment(ec);
        if (ec) {
            // The rest of this folder cannot be read; its parent's walk goes on.
            if (report)
                std::cerr << "Sound scan: stopped reading folder " << entry.path().parent_path().string()
                          << ": " << ec.message() << '\n';
            open.back() = end;
        }
        if (!visit(entry)) return;
        std::error_code typeError;
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) openFolder(entry.path(), open);
    }
}

// Adds or updates a sound's row; a file that cannot be read is passed over with one line on stderr.
void addScannedFile(DBPresetQueryBase& document, const std::filesystem::path& file) {
    bool added = false;
    try {
        added = document.addOrUpdateFile(file);
    } catch (...) {
    }
    if (added) return;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    std::cerr << "Sound scan: skipped file " << file.string() << ": " << std::strerror(errno) << '\n';
}

// Groups the rows a scan writes into transactions of about half a second each: a commit costs a sync of
// the file, which per file or per status interval would take longer than reading the files. Other
// instances see the rows and the status row at every commit; a failed scan's connection closes and rolls
// the open group back (the next scan finds those files again). Each group makes the search texts of the
// rows it wrote before it commits, so that searches during a long scan need not fold them.
class WriteGroup {
public:
    WriteGroup(VeskSQLite& scan, PresetManagerDB& database) : scan(scan), database(database) { begin(); }
    ~WriteGroup() {
        try {
            end();
        } catch (const CppSQLite3Exception&) {
        }
    }
    // Commits the group when it is old enough, and opens the next one (also after end()).
    void mayCommit() {
        if (open && std::chrono::steady_clock::now() - started < std::chrono::milliseconds(500)) return;
        end();
        begin();
    }
    void end() {
        if (!open) return;
        open = false;
        database.refreshSearchText(scan);
        scan.execDML("COMMIT TRANSACTION;");
    }

private:
    void begin() {
        // Immediate: a group that first read and then wrote could meet another scan doing the same, and
        // one of the two would fail at once instead of waiting.
        scan.execDML("BEGIN IMMEDIATE TRANSACTION;");
        open = true;
        started = std::chrono::steady_clock::now();
    }
    VeskSQLite& scan;
    PresetManagerDB& database;
    bool open = false;
    std::chrono::steady_clock::time_point started;
};

} // namespace

DBScanPacing& DBScanPacing::realTime() {
    static RealTimePacing pacing;
    return pacing;
}

void PresetManagerDB::setPacingValue(float value) {
    pacingValue.store(value);
}

float PresetManagerDB::getPacingValue() {
    return pacingValue.load();
}

int64_t PresetManagerDB::load() const {
    const float value = pacingValue.load();
    return value > 0.0f ? static_cast<int64_t>(value) : 0;
}

bool PresetManagerDB::pause(int64_t ms) {
    if (cancelled()) return false;
    const int64_t wait = scanPacing->beginPause(ms);
    if (wait > 0) {
        std::unique_lock lock(pauseMutex);
        pauseWake.wait_for(lock, std::chrono::milliseconds(wait), [this] { return cancel.load(); });
    }
    return !cancelled();
}

void PresetManagerDB::cancelScan() {
    {
        // Under the pause mutex, so that a pause that is about to wait sees the flag or gets the wake-up.
        std::lock_guard lock(pauseMutex);
        cancel.store(true);
    }
    pauseWake.notify_all();
}

bool PresetManagerDB::startRescan(int32_t type) {
    if (type == 0) return false;
    stopScan(false);
    cancel.store(false);
    if (scanSoundFile == nullptr) return false;
    progress.store(-1);
    if (scanThread.joinable()) return false;
    // The type is set only for a thread that runs: a type left set would keep the timer from ever
    // starting another scan.
    scanType.store(type);
    if (type == 2) fullScanWanted.store(false);
    // The container library's factory is installed here, on the user-interface thread, so the scan
    // thread only reads it.
    if (OV::SOUND::getInstalledItemFactory() == nullptr)
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    try {
        scanThread = std::thread([this] { scanThreadMain(); });
    } catch (const std::system_error&) {
        scanType.store(0);
        return false;
    }
    return true;
}

bool PresetManagerDB::stopScan(bool writeStatus) {
    if (scanThread.joinable()) {
        cancelScan();
        scanThread.join();
    }
    scanType.store(0);
    if (writeStatus) {
        try {
            writeScanStatus(connection, 0);
        } catch (const CppSQLite3Exception&) {
        }
    }
    return true;
}

bool PresetManagerDB::isFullScanRunning() {
    if (scanType.load() == 2) return true;
    try {
        return readScanStatus(connection) == 2;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

void PresetManagerDB::scanThreadMain() {
    try {
        OV::GP::setCurrentThreadName("DBScan");
    } catch (...) {
    }
    try {
        runScan();
    } catch (...) {
    }
    scanType.store(0);
}

void PresetManagerDB::runScan() {
    VeskSQLite scan(this);
    try {
        scan.open(OV::GP::fromPathString(path));
        scanSoundFile->setDatabase(&scan);
        writeScanStatus(scan, scanType.load());
        if (scanType.load() == 1)
            updateScan(scan);
        else
            fullScan(scan);
        if (!cancelled()) writeScanStatus(scan, 0);
        // The rows the scan wrote get their search texts, so that searches need not make them.
        if (!cancelled()) refreshSearchText(scan);
    } catch (const CppSQLite3Exception&) {
    } catch (...) {
    }
    scanSoundFile->setDatabase(nullptr);
    scanType.store(0);
    scan.close();
}

void PresetManagerDB::updateScan(VeskSQLite& scan) {
    std::filesystem::path lastFile;
    if (readScanStatus(scan, &lastFile) == 0) return;
    std::error_code ec;
    bool pacing = lastFile.empty() || !std::filesystem::exists(lastFile, ec);
    const std::vector<std::filesystem::path> roots = getContentFolders();
    updateScanRunning.store(true);
    notifyListeners(NotifyDataBaseEvent::UpdateScanStarted);

    // Phase 1: files whose modification time differs from their row's (or that have none).
    CppSQLite3Statement lookup =
        scan.compileStatement("SELECT ModifyDate FROM " + tableName + " WHERE DocPath = ?;");
    int64_t start = scanPacing->nowMs();
    int64_t nextStatus = 0;
    int32_t changed = 0;
    WriteGroup group(scan, *this);
    auto step = [&](const std::filesystem::directory_entry& entry) {
        if (cancelled()) return false;
        if (busy.exchange(false)) pause(2000);
        const std::filesystem::path& file = entry.path();
        const std::string text = OV::GP::fromPathString(file);
        std::error_code error;
        if (entry.is_regular_file(error) && isAcceptedFile(file) && isValidUtf8(text)) {
            pacing = true;
            lookup.bind(1, text);
            bool fileChanged = true;
            {
                CppSQLite3Query row = lookup.execQuery();
                if (!row.eof() && row.numFields() == 1) {
                    std::string fileTime;
                    DBSoundFile::formatFileTime(this, file, fileTime);
                    fileChanged = fileTime != row.getStringField(0);
                }
            }
            lookup.reset();
            if (fileChanged) {
                addScannedFile(*scanSoundFile, file);
                ++changed;
            }
            const int64_t elapsed = scanPacing->nowMs() - start;
            if (nextStatus < elapsed && static_cast<double>(getPacingValue()) < 77.7) {
                nextStatus = elapsed + load() + 5678;
                writeScanStatus(scan, scanType.load(), &file);
                group.end();
                pause(33);
                if (changed > 32) {
                    changed = 0;
                    notifyListeners(NotifyDataBaseEvent::RowsChanged);
                }
            }
        }
        // A read also holds the file's shared lock until the group ends: every entry may end it.
        group.mayCommit();
        if (readScanStatus(scan) != 0) {
            notifyListeners(NotifyDataBaseEvent::ScanStep);
        } else {
            scanType.store(0);
            cancelScan();
        }
        pause(pacing && !cancelled() ? load() + 9 : 5);
        return true;
    };
    for (const std::filesystem::path& root : roots) {
        if (cancelled()) break;
        pause(123);
        walkFolder(root, step);
    }
    group.end();
    lookup.finalize();
    if (changed > 0) {
        changed = 0;
        notifyListeners(NotifyDataBaseEvent::RowsChanged);
    }

    // Phase 2: rows of files that are gone, sampled at random, a third of the rows per run at most.
    start = scanPacing->nowMs();
    int64_t examined = 0;
    int64_t count = 0;
    {
        CppSQLite3Query q = scan.execQuery("SELECT COUNT (DocPath) FROM " + tableName + ";");
        if (!q.eof()) count = q.getIntField(0, 0);
    }
    const std::string sample = "SELECT DocPath FROM " + tableName + " ORDER BY RANDOM() LIMIT 64;";
    while (!cancelled()) {
        if (scanPacing->nowMs() - start >= 16000) break;
        std::vector<std::string> paths;
        {
            CppSQLite3Query q = scan.execQuery(sample);
            for (; !q.eof(); q.nextRow())
                if (q.numFields() == 1) paths.push_back(q.getStringField(0));
        }
        for (const std::string& text : paths) {
            if (cancelled()) break;
            changed += removeMissingFile(scan, OV::GP::toPathString(text), roots);
            ++examined;
            if (changed > 32) {
                changed = 0;
                notifyListeners(NotifyDataBaseEvent::RowsChanged);
            } else {
                notifyListeners(NotifyDataBaseEvent::ScanStep);
            }
            pause(pacing && !cancelled() ? load() + 9 : 5);
        }
        if (readScanStatus(scan) == 0) {
            scanType.store(0);
            cancelScan();
        }
        if (examined > count / 3) break;
        pause(9);
    }
    if (changed > 0) notifyListeners(NotifyDataBaseEvent::RowsChanged);
    notifyListeners(NotifyDataBaseEvent::ScanFinished);
    updateScanRunning.store(false);

    // The thread stays a while, and with it the type that keeps the timer from starting the next scan.
    const int64_t lingerStart = scanPacing->nowMs();
    while (!cancelled() && scanPacing->nowMs() - lingerStart < 600000)
        pause(50);
}

int32_t PresetManagerDB::removeMissingFile(VeskSQLite& scan, const std::filesystem::path& file,
                                           const std::vector<std::filesystem::path>& roots) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = file.parent_path();
    // A content root that is not there (an unmounted drive) says nothing about its files.
    for (const fs::path& root : roots)
        if (isPathInside(file, root) && !fs::is_directory(root, ec)) return 0;
    // Only "not found" counts as gone; any other failure to look (permissions, I/O) deletes nothing.
    const fs::file_status folderStatus = fs::status(parent, ec);
    if (folderStatus.type() == fs::file_type::directory) {
        const fs::file_status fileStatus = fs::symlink_status(file, ec);
        if (fileStatus.type() != fs::file_type::not_found) return 0;
        scan.execDML("DELETE FROM " + tableName + " WHERE DocPath = ?;", {OV::GP::fromPathString(file)});
        return 1;
    }
    if (folderStatus.type() != fs::file_type::not_found) return 0;
    deleteRowsInside(scan, parent);
    return 1;
}

void PresetManagerDB::fullScan(VeskSQLite& scan) {
    progress.store(-1);
    notifyListeners(NotifyDataBaseEvent::FullScanStarted);
    const std::vector<std::filesystem::path> roots = getContentFolders();

    int64_t total = 0;
    for (const std::filesystem::path& root : roots) {
        if (cancelled()) break;
        walkFolder(
            root,
            [&](const std::filesystem::directory_entry&) {
                if (cancelled()) return false;
                if (busy.exchange(false)) pause(2000);
                if (total % 8 == 0) pause(2);
                ++total;
                return true;
            },
            false); // the adding pass reports what it passes over
    }

    if (total > 0) {
        int64_t visited = 0;
        int32_t sinceStatus = 0;
        WriteGroup group(scan, *this);
        auto step = [&](const std::filesystem::directory_entry& entry) {
            if (cancelled()) return false;
            const std::filesystem::path& file = entry.path();
            std::error_code error;
            if (entry.is_regular_file(error) && isAcceptedFile(file) &&
                isValidUtf8(OV::GP::fromPathString(file))) {
                addScannedFile(*scanSoundFile, file);
                if (sinceStatus > 48) {
                    sinceStatus = 0;
                    if (readScanStatus(scan) == 0 || !notifyListeners(NotifyDataBaseEvent::RowsChanged)) {
                        scanType.store(0);
                        cancelScan();
                    }
                    writeScanStatus(scan, scanType.load(), &file);
                }
            }
            group.mayCommit();
            ++sinceStatus;
            if (visited % 4 == 0) pause(2);
            ++visited;
            progress.store(static_cast<int32_t>(std::min<int64_t>(visited * 1000 / total, 1000)));
            return true;
        };
        for (const std::filesystem::path& root : roots) {
            if (cancelled()) break;
            pause(8);
            walkFolder(root, step);
        }
        group.end();
    }
    // After a rebuild that kept the rows: the rows this scan did not read again belong to files that are
    // gone or unreadable, which the rebuild alone would have left out.
    if (!cancelled() && sweepUnreadRows.exchange(false)) {
        scan.execDML("DELETE FROM " + tableName + " WHERE ModifyDate IS NULL;");
        notifyListeners(NotifyDataBaseEvent::RowsChanged);
    }
    progress.store(-2);
    notifyListeners(NotifyDataBaseEvent::ScanFinished);
}

} // namespace OV::SND
