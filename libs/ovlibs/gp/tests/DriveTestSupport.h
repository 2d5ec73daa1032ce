// Fixtures of the drive, notification and start-up tests: a private folder with a mount-table file and a
// sysfs tree that the library reads instead of the system's (through OV_MOUNTINFO and OV_SYSFS), a
// scripted device-event source, and a volume listener that records and can be waited for.
#pragma once

#include "gp/DeviceNotification_GP.h"
#include "platform/devices/tests/DeviceTestSupport.h"
#include "testing/TempFolder.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace DriveTestSupport {

class FakeMachine {
public:
    FakeMachine() : folder_("ov-gp-drives") {
        std::filesystem::create_directories(path() / "sys");
        // A fixed disk, a USB stick and a floppy drive as sysfs describes them.
        addDisk("8:1", "sda", "sda1", "0");
        addDisk("8:17", "sdb", "sdb1", "1");
        setTable("");
        setenv("OV_MOUNTINFO", (path() / "mountinfo").c_str(), 1);
        setenv("OV_SYSFS", (path() / "sys").c_str(), 1);
    }
    ~FakeMachine() {
        unsetenv("OV_MOUNTINFO");
        unsetenv("OV_SYSFS");
    }
    FakeMachine(const FakeMachine&) = delete;
    FakeMachine& operator=(const FakeMachine&) = delete;

    // A mount point inside the private folder; it exists unless `create` is false.
    std::string mountPoint(const std::string& name, bool create = true) const {
        const std::filesystem::path point = path() / "mnt" / name;
        if (create) std::filesystem::create_directories(point);
        return point.string();
    }

    // The table replaced in one rename, so a reader sees the old or the new one.
    void setTable(const std::string& text) const {
        const std::filesystem::path temporary = path() / "mountinfo.new";
        std::ofstream(temporary, std::ios::trunc) << text;
        std::filesystem::rename(temporary, path() / "mountinfo");
    }

    // A line as the kernel writes it: a blank in the mount point (the private folder may lie below a
    // folder with one) is written \040.
    static std::string line(int id, const std::string& device, const std::string& mountPoint,
                            const std::string& type) {
        return std::to_string(id) + " 1 " + device + " / " + DeviceTestSupport::escapeField(mountPoint) +
               " rw,relatime - " + type + " src rw\n";
    }

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    void write(const std::filesystem::path& file, const std::string& text) const {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void addDisk(const std::string& device, const std::string& disk, const std::string& partition,
                 const std::string& removable) const {
        const std::filesystem::path folder = path() / "sys" / "devices" / "virtual" / disk;
        write(folder / "removable", removable + "\n");
        write(folder / partition / "partition", "1\n");
        std::filesystem::create_directories(path() / "sys" / "dev" / "block");
        std::filesystem::create_symlink(folder / partition, path() / "sys" / "dev" / "block" / device);
    }

    OV::TESTING::TempFolder folder_;
};

// Hands the sink to the test, which then plays the system's part.
class ScriptedSource : public OV::PLATFORM::DeviceEventSource {
public:
    using SinkSlot = std::shared_ptr<Sink>;
    explicit ScriptedSource(SinkSlot slot) : slot_(std::move(slot)) {}
    bool start(Sink sink) override {
        *slot_ = std::move(sink);
        return true;
    }
    void stop() override { *slot_ = nullptr; }

private:
    SinkSlot slot_;
};

struct VolumeEvent {
    bool removed;
    std::string name;
    int32_t type;
    bool operator==(const VolumeEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const VolumeEvent& event) {
    return out << (event.removed ? "removed " : "arrived ") << event.name << " type " << event.type;
}

class RecordingVolumeListener : public OV::GP::VolumeManagerListener {
public:
    void volumeChanged(bool removed, const OV::GP::DriveInfo& drive) override {
        std::lock_guard lock(mutex_);
        events_.push_back({removed, drive.name, drive.type});
        changed_.notify_all();
    }
    std::vector<VolumeEvent> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }
    // Waits (generously, for a loaded machine) until at least count events are there.
    std::vector<VolumeEvent> waitFor(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return events_.size() >= count; });
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<VolumeEvent> events_;
};

} // namespace DriveTestSupport
