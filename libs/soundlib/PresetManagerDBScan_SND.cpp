// The background rescans of the sound database: starting and stopping the "DBScan" thread, its pauses
// (which a cancel ends at once) and the scans themselves, which run on that thread over a connection of
// their own and report to the listeners from there.
#include "soundlib/PresetManagerDB_SND.h"

#include "gp/FilePath_GP.h"
#include "gp/Thread_GP.h"

#include <chrono>
#include <system_error>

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
    } catch (const CppSQLite3Exception&) {
    } catch (...) {
    }
    scanSoundFile->setDatabase(nullptr);
    scanType.store(0);
    scan.close();
}

void PresetManagerDB::updateScan(VeskSQLite&) {
}

void PresetManagerDB::fullScan(VeskSQLite&) {
}

} // namespace OV::SND
