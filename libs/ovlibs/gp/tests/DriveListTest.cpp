// Tests of the drive list over a fake mount table: the kinds of a scan, arrivals and removals handed
// in by the notification helper, mount and unmount found by the real mount-table watcher, and the space
// and root queries of a drive record.
#include "gp/DeviceNotification_GP.h"
#include "gp/DriveInfo_GP.h"
#include "gp/Init_GP.h"
#include "gp/LibraryState_GP.h"
#include "gp/SystemInfo_GP.h"

#include "DriveTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using namespace OV::GP;
using DriveTestSupport::FakeMachine;
using DriveTestSupport::RecordingVolumeListener;
using DriveTestSupport::VolumeEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads the list by index until getDrive reports the end, then checks that driveCount agrees. The
// removed flag is always false here; VolumeEvent is reused only for its comparison and printing.
std::vector<VolumeEvent> listedDrives() {
    std::vector<VolumeEvent> drives;
    DriveInfo drive;
    for (uint32_t i = 0; getDrive(i, drive); ++i)
        drives.push_back({false, drive.name, drive.type});
    EXPECT_EQ(drives.size(), driveCount());
    return drives;
}

class DriveList : public ::testing::Test {
protected:
    // The start of the library below reads the processors once per process; they must come from the
    // real system, not from the fake sysfs these tests put in place.
    static void SetUpTestSuite() { SystemInfo::detectProcessors(); }
    // Stops the notifications while the fake machine still exists: the fixture's members, and with
    // them the environment variables that point to the fake files, go only after TearDown.
    void TearDown() override {
        stopDeviceNotifications();
        DETAIL::clearVolumeManagerListeners();
    }
    FakeMachine machine;
};

TEST_F(DriveList, AScanListsEveryDriveWithItsKind) {
    // Every mount point except gone is created as a real folder. The last one shows that a table
    // entry is listed even when its folder is missing.
    const std::string root = "/", stick = machine.mountPoint("stick"), floppy = machine.mountPoint("floppy"),
                      cd = machine.mountPoint("cd"), net = machine.mountPoint("net"),
                      odd = machine.mountPoint("odd"), ram = machine.mountPoint("ram"),
                      gone = machine.mountPoint("gone", false);
    // Nine lines yield eight drives, in table order, because /proc is left out. FakeMachine
    // describes 8:1 as not removable and 8:17 as removable, which separates the fixed root from
    // the removable stick. The tmpfs mount counts as fixed, and the unknown fuse type as other.
    machine.setTable(
        FakeMachine::line(1, "8:1", root, "ext4") + FakeMachine::line(2, "0:21", "/proc", "proc") +
        FakeMachine::line(3, "8:17", stick, "vfat") + FakeMachine::line(4, "2:0", floppy, "vfat") +
        FakeMachine::line(5, "11:0", cd, "iso9660") + FakeMachine::line(6, "0:40", net, "nfs4") +
        FakeMachine::line(7, "0:41", odd, "fuse.mystery") + FakeMachine::line(8, "0:42", ram, "tmpfs") +
        FakeMachine::line(9, "8:1", gone, "ext4"));
    {
        // The scan is made with the list's mutex held; the block ends the lock before the list is
        // read back.
        std::lock_guard lock(driveListMutex());
        EXPECT_TRUE(scanDrives());
    }
    EXPECT_THAT(listedDrives(), ElementsAre(VolumeEvent{false, root, DriveInfo::kindFixed},
                                            VolumeEvent{false, stick, DriveInfo::kindRemovable},
                                            VolumeEvent{false, floppy, DriveInfo::kindFloppy},
                                            VolumeEvent{false, cd, DriveInfo::kindOptical},
                                            VolumeEvent{false, net, DriveInfo::kindNetwork},
                                            VolumeEvent{false, odd, DriveInfo::kindOther},
                                            VolumeEvent{false, ram, DriveInfo::kindFixed},
                                            VolumeEvent{false, gone, DriveInfo::kindFixed}));
    DriveInfo drive;
    // The eight drives have indexes 0 to 7, so 8 is the first one past the end.
    EXPECT_FALSE(getDrive(8, drive));

    machine.setTable(FakeMachine::line(2, "0:21", "/proc", "proc"));
    std::lock_guard lock(driveListMutex());
    // A table without a usable drive makes the scan return false, and it also empties the list
    // instead of keeping the eight earlier drives.
    EXPECT_FALSE(scanDrives());
    EXPECT_EQ(driveCount(), 0u);
}

// The kernel writes a blank in a mount point as \040; the list names the drive by its real folder.
TEST_F(DriveList, AMountPointWithABlankIsListedByItsRealName) {
    const std::string point = machine.mountPoint("my disk");
    // FakeMachine::line escapes the blank, so the table holds "my\040disk" while the expected name
    // has the plain blank. The scan must therefore decode the field.
    machine.setTable(FakeMachine::line(1, "8:1", point, "ext4"));
    std::lock_guard lock(driveListMutex());
    EXPECT_TRUE(scanDrives());
    EXPECT_THAT(listedDrives(), ElementsAre(VolumeEvent{false, point, DriveInfo::kindFixed}));
}

TEST_F(DriveList, ArrivalsRescanAndRemovalsDropTheDrive) {
    const std::string stick = machine.mountPoint("stick"), other = machine.mountPoint("other");
    const std::string rootLine = FakeMachine::line(1, "8:1", "/", "ext4");
    machine.setTable(rootLine);
    RecordingVolumeListener heard;
    addVolumeManagerListener(&heard);

    // Before the start nothing is looked at.
    handleVolumeChange(0, DriveInfo{stick, 0});
    EXPECT_THAT(heard.take(), IsEmpty());

    // Starting makes the first scan itself, which is why the root is listed at once. Drives found
    // by that scan are not announced: the next take() holds the stick alone.
    ASSERT_TRUE(startDeviceNotifications());
    EXPECT_THAT(listedDrives(), ElementsAre(VolumeEvent{false, "/", DriveInfo::kindFixed}));

    machine.setTable(rootLine + FakeMachine::line(2, "8:17", stick, "vfat"));
    // The table was changed first, because the arrival triggers a rescan. That rescan turns type 0
    // into the removable kind before the listener is called.
    handleVolumeChange(0, DriveInfo{stick, 0});
    EXPECT_THAT(heard.take(), ElementsAre(VolumeEvent{false, stick, DriveInfo::kindRemovable}));
    EXPECT_THAT(listedDrives(), ElementsAre(VolumeEvent{false, "/", DriveInfo::kindFixed},
                                            VolumeEvent{false, stick, DriveInfo::kindRemovable}));

    // The removed drive is reported with the kind it had, though the table no longer knows it.
    machine.setTable(rootLine);
    handleVolumeChange(1, DriveInfo{stick, 0});
    EXPECT_THAT(heard.take(), ElementsAre(VolumeEvent{true, stick, DriveInfo::kindRemovable}));
    EXPECT_THAT(listedDrives(), ElementsAre(VolumeEvent{false, "/", DriveInfo::kindFixed}));

    // A drive the list does not know keeps the record it came with; mount points are case-sensitive.
    handleVolumeChange(1, DriveInfo{other, 0});
    handleVolumeChange(0, DriveInfo{"/MEDIA", 0});
    EXPECT_THAT(heard.take(), ElementsAre(VolumeEvent{true, other, 0}, VolumeEvent{false, "/MEDIA", 0}));

    // Stopping empties both the drive list and the volume listeners. The arrival sent afterwards
    // therefore has no effect on heard, just as before the start.
    stopDeviceNotifications();
    EXPECT_EQ(driveCount(), 0u);
    EXPECT_EQ(DETAIL::volumeManagerListenerCount(), 0u);
    handleVolumeChange(0, DriveInfo{stick, 0});
    EXPECT_THAT(heard.take(), IsEmpty());
}

TEST_F(DriveList, MountAndUnmountInTheTableReachTheListeners) {
    const std::string stick = machine.mountPoint("stick");
    const std::string rootLine = FakeMachine::line(1, "8:1", "/", "ext4");
    machine.setTable(rootLine);
    // The real watcher, reading the fake table often.
    DETAIL::setDeviceEventSourceFactory([] {
        // The location is looked up when the factory runs, by which time the fake machine has set
        // its environment variables. Checking every 10 ms keeps the waits below short.
        return std::make_unique<OV::PLATFORM::MountInfoEventSource>(OV::PLATFORM::mountTableLocation(),
                                                                    std::chrono::milliseconds(10));
    });
    // The factory must be set before this call, since the library start creates the event source.
    ASSERT_TRUE(Init_GP("Halvion"));
    RecordingVolumeListener heard;
    addVolumeManagerListener(&heard);

    machine.setTable(rootLine + FakeMachine::line(2, "8:17", stick, "vfat"));
    // The change is found by the watcher, not handed in by the test, so the test has to wait.
    // waitFor returns whatever has arrived once its time is up, so a missed event fails the
    // comparison instead of hanging.
    EXPECT_THAT(heard.waitFor(1), ElementsAre(VolumeEvent{false, stick, DriveInfo::kindRemovable}));
    // The root and the stick. The count is read right after the event, so the list must be updated
    // before listeners are called.
    EXPECT_EQ(driveCount(), 2u);

    machine.setTable(rootLine);
    EXPECT_THAT(heard.waitFor(1), ElementsAre(VolumeEvent{true, stick, DriveInfo::kindRemovable}));
    EXPECT_EQ(driveCount(), 1u);

    Exit_GP();
    // The factory and the flag below outlive the test, so both are put back for the tests that
    // follow.
    DETAIL::setDeviceEventSourceFactory({});
    processIsElevated = false;
}

// Free and total bytes that coreutils' stat reports for the file system of a path.
bool statFileSystem(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) {
    const std::string command = "stat -f -c '%f %b %S' '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    unsigned long long f = 0, b = 0, s = 0;
    if (pipe == nullptr || std::fscanf(pipe.get(), "%llu %llu %llu", &f, &b, &s) != 3) return false;
    // stat counts in blocks of %S bytes: 1000 free blocks of 4096 bytes are 4096000 bytes.
    freeBytes = f * s;
    totalBytes = b * s;
    return true;
}

TEST(DriveSpace, AnswersForTheFileSystemAndSkipsSlowDrives) {
    FakeMachine machine;
    DriveInfo drive{machine.path().string(), DriveInfo::kindFixed};
    uint64_t freeBytes = 0, totalBytes = 0;
    ASSERT_TRUE(statFileSystem(drive.name, freeBytes, totalBytes));
    EXPECT_EQ(drive.totalSpaceBytes(), totalBytes);
    // The shift by 10 divides by 1024 and rounds down: 2047 bytes are 1 KiB.
    EXPECT_EQ(drive.totalSpaceKiB(), totalBytes >> 10);
    // Others write to the same disk meanwhile.
    const uint64_t slack = 64ull << 20;
    EXPECT_LE(drive.freeSpaceBytes(), freeBytes + slack);
    // The slack is added on the left instead of subtracted on the right, because an unsigned
    // subtraction would wrap on a disk with less than 64 MiB free.
    EXPECT_GE(drive.freeSpaceBytes() + slack, freeBytes);
    EXPECT_LE(drive.freeSpaceKiB(), (freeBytes + slack) >> 10);
    // std::min keeps the lower bound from wrapping: with 10 MiB free it subtracts 10 MiB and the
    // bound is 0.
    EXPECT_GE(drive.freeSpaceKiB(), (freeBytes - std::min(freeBytes, slack)) >> 10);

    // For these types the free space is reported as 0 although the same folder has just given a
    // real figure; the total is still answered.
    for (const int32_t type : {DriveInfo::kindOptical, DriveInfo::kindNetwork, 32}) {
        SCOPED_TRACE(type);
        const DriveInfo slow{drive.name, type};
        EXPECT_EQ(slow.freeSpaceBytes(), 0u);
        EXPECT_EQ(slow.freeSpaceKiB(), 0u);
        EXPECT_EQ(slow.totalSpaceBytes(), totalBytes);
    }
    // A path that does not exist gives 0 for both figures, even with a kind that is normally
    // queried.
    const DriveInfo missing{(machine.path() / "missing").string(), DriveInfo::kindFixed};
    EXPECT_EQ(missing.freeSpaceBytes(), 0u);
    EXPECT_EQ(missing.totalSpaceBytes(), 0u);
}

TEST(DriveRoot, NamesTheMountPointItself) {
    struct Case {
        std::string drive;
        std::string path;
        bool root;
    };
    // A trailing slash or "/." still names the mount point, while a child, the parent or a
    // different case does not. An empty drive name has no root, not even "/", and an empty path is
    // not a root.
    const Case cases[] = {
        {"/media/usb", "/media/usb", true},
        {"/media/usb", "/media/usb/", true},
        {"/media/usb", "/media/usb/.", true},
        {"/media/usb", "/media/usb/x", false},
        {"/media/usb", "/media", false},
        {"/media/usb", "/media/USB", false},
        {"/media/usb", "", false},
        {"", "/", false},
        {"/", "/", true},
        {"/", "/home", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive + " / " + c.path);
        // The extra parentheses are needed because the preprocessor would split the macro argument
        // at the comma inside the braces.
        EXPECT_EQ((DriveInfo{c.drive, DriveInfo::kindFixed}.isRootPath(c.path)), c.root);
    }
}

} // namespace
