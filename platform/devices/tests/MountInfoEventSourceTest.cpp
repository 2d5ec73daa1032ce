// Tests of the mount-table watcher: which changes of a mount-table file it reports and in what order,
// both when a test drives it step by step and when its own thread finds the change.
#include "platform/devices/DeviceEvents.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

using namespace OV::PLATFORM;
using namespace std::chrono_literals;
using DeviceTestSupport::mountLine;
using DeviceTestSupport::TempFolder;
using DeviceTestSupport::writeFile;

struct Reported {
    uint32_t event;
    uint32_t deviceType;
    std::vector<std::string> volumes;
    bool operator==(const Reported&) const = default;
};

// Collects what a source reports, from any thread.
class Recorder {
public:
    DeviceEventSource::Sink sink() {
        return [this](uint32_t event, const DeviceBroadcast& broadcast) {
            std::lock_guard lock(mutex_);
            reports_.push_back({event, broadcast.deviceType, broadcast.volumes});
            changed_.notify_all();
        };
    }
    std::vector<Reported> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(reports_, {});
    }
    // Waits (generously, for a loaded machine) until at least count reports are there.
    std::vector<Reported> waitFor(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 20s, [&] { return reports_.size() >= count; });
        return std::exchange(reports_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Reported> reports_;
};

class MountWatch : public ::testing::Test {
protected:
    std::string point(const std::string& name) {
        const std::filesystem::path path = folder.path() / "mnt" / name;
        std::filesystem::create_directories(path);
        return path.string();
    }
    MountTableLocation location() const { return {folder.path() / "mountinfo", folder.path() / "sys"}; }
    void writeTable(const std::string& text) { writeFile(folder.path() / "mountinfo", text); }

    TempFolder folder{"ov_devices_watch"};
    Recorder recorder;
};

TEST_F(MountWatch, ReportsRemovalsThenArrivalsOfDrivesOnly) {
    const std::string a = point("a"), b = point("b"), c = point("c");
    const std::string rootLine = mountLine(20, "8:1", "/", "ext4", "/dev/sda1");
    writeTable(rootLine + mountLine(21, "8:17", a, "vfat", "/dev/sdb1"));
    // The thread waits for an hour, so only the test's own checks run.
    MountInfoEventSource source(location(), 1h);
    ASSERT_TRUE(source.start(recorder.sink()));

    struct Step {
        std::string table;
        std::vector<Reported> expected;
    };
    const std::vector<Step> steps = {
        // a second stick appears
        {rootLine + mountLine(21, "8:17", a, "vfat", "/dev/sdb1") +
             mountLine(22, "8:33", b, "vfat", "/dev/sdc1"),
         {{kDeviceArrival, kBroadcastVolume, {b}}}},
        // the same table again
        {rootLine + mountLine(21, "8:17", a, "vfat", "/dev/sdb1") +
             mountLine(22, "8:33", b, "vfat", "/dev/sdc1"),
         {}},
        // a system mount comes and goes unnoticed
        {rootLine + mountLine(21, "8:17", a, "vfat", "/dev/sdb1") +
             mountLine(22, "8:33", b, "vfat", "/dev/sdc1") +
             mountLine(23, "0:60", "/run/user/1000", "tmpfs", "tmpfs"),
         {}},
        // a leaves while c arrives, and b gets another file system on the same mount point
        {rootLine + mountLine(24, "8:49", c, "ext4", "/dev/sdd1") +
             mountLine(25, "8:33", b, "exfat", "/dev/sdc1"),
         {{kDeviceRemoveComplete, kBroadcastVolume, {a, b}}, {kDeviceArrival, kBroadcastVolume, {c, b}}}},
        // everything but the root is unmounted
        {rootLine, {{kDeviceRemoveComplete, kBroadcastVolume, {c, b}}}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        writeTable(steps[i].table);
        source.check();
        EXPECT_EQ(recorder.take(), steps[i].expected);
    }
}

TEST_F(MountWatch, AnUnreadableTableReportsNothing) {
    const std::string a = point("a");
    writeTable(mountLine(21, "8:17", a, "vfat", "/dev/sdb1"));
    MountInfoEventSource source(location(), 1h);
    ASSERT_TRUE(source.start(recorder.sink()));
    std::filesystem::remove(folder.path() / "mountinfo");
    source.check();
    EXPECT_TRUE(recorder.take().empty());
    // Once it is back, the comparison is with the last table that could be read.
    writeTable(mountLine(21, "8:17", a, "vfat", "/dev/sdb1"));
    source.check();
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(MountWatch, TheThreadSeesMountAndUnmountInTheFile) {
    const std::string stick = point("stick");
    const std::string rootLine = mountLine(20, "8:1", "/", "ext4", "/dev/sda1");
    writeTable(rootLine);
    MountInfoEventSource source(location(), 10ms);
    ASSERT_TRUE(source.start(recorder.sink()));

    writeTable(rootLine + mountLine(30, "8:17", stick, "vfat", "/dev/sdb1"));
    EXPECT_EQ(recorder.waitFor(1), (std::vector<Reported>{{kDeviceArrival, kBroadcastVolume, {stick}}}));
    writeTable(rootLine);
    EXPECT_EQ(recorder.waitFor(1),
              (std::vector<Reported>{{kDeviceRemoveComplete, kBroadcastVolume, {stick}}}));
    source.stop();
    // Nothing is reported after stop has returned.
    writeTable(rootLine + mountLine(31, "8:17", stick, "vfat", "/dev/sdb1"));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(recorder.take().empty());
}

TEST(MountWatchSystem, WatchesTheRealTableAndStopsAtOnce) {
    Recorder recorder;
    MountInfoEventSource source(MountTableLocation{"/proc/self/mountinfo", "/sys"}, 1h);
    EXPECT_TRUE(source.start(recorder.sink()));
    // With an hour between reads, only the wake-up of stop can end the thread.
    source.stop();
    EXPECT_TRUE(recorder.take().empty());
}

TEST(MountWatchSystem, AMissingTableStartsWithoutWatching) {
    Recorder recorder;
    MountInfoEventSource source(MountTableLocation{"/nonexistent/mountinfo", "/sys"}, 1h);
    EXPECT_FALSE(source.start(recorder.sink()));
    source.stop();
}

} // namespace
