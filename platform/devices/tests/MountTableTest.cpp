// Tests of the mount-table parser, the drive classification over a sysfs fixture, and the space query
// against coreutils' stat.
#include "platform/devices/MountTable.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sys/statvfs.h>

namespace {

using namespace OV::PLATFORM;
using DeviceTestSupport::mountLine;
using DeviceTestSupport::TempFolder;
using DeviceTestSupport::writeFile;

// The C++ literals hold the octal escapes as the kernel writes them: \040 is a space, \134 a
// backslash and \011 a tab, so "/mnt/my\040disk" has to come back as "/mnt/my disk". The lines
// carry two, no and no optional fields before the lone "-", so the type and source can't be read
// at a fixed column; they are found after the separator.
TEST(MountInfoParser, ReadsFieldsEscapesAndOptionalFields) {
    const std::string text =
        "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 shared:7 - ext3 /dev/root rw,errors=continue\n"
        "37 1 0:52 / /srv/back\\134slash rw - nfs4 host:/export\\011tab rw\n"
        "38 1 8:1 / /boot rw - vfat /dev/sda1 rw\n";
    const std::vector<MountEntry> table = parseMountInfo(text);
    // An assertion rather than an expectation, since the indexing below would run past the end of
    // a shorter table.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].mountId, 36);
    EXPECT_EQ(table[0].parentId, 35);
    EXPECT_EQ(table[0].major, 98u);
    EXPECT_EQ(table[0].minor, 0u);
    EXPECT_EQ(table[0].root, "/mnt1");
    EXPECT_EQ(table[0].mountPoint, "/mnt/my disk");
    EXPECT_EQ(table[0].fsType, "ext3");
    EXPECT_EQ(table[0].source, "/dev/root");
    EXPECT_EQ(table[1].mountPoint, "/srv/back\\slash");
    EXPECT_EQ(table[1].source, "host:/export\ttab");
    EXPECT_EQ(table[2].fsType, "vfat");
}

// Each bad line is followed by the same good one, which shows that a rejected line neither ends
// the parse nor swallows its neighbour.
TEST(MountInfoParser, SkipsMalformedLines) {
    const std::string good = "40 1 8:2 / /data rw - ext4 /dev/sda2 rw\n";
    const char* const bad[] = {
        "",                                           // empty
        "41 1 8:2 / /x rw ext4 /dev/sda2 rw",         // no separator
        "42 1 8:2 / /x rw - ext4",                    // nothing after the type
        "x 1 8:2 / /x rw - ext4 /dev/sda2 rw",        // id not a number
        "43 1 82 / /x rw - ext4 /dev/sda2 rw",        // device without colon
        "44 1 8:2 / relative rw - ext4 /dev/sda2 rw", // mount point not absolute
        "45 1 8:2 / /trailing\\04 rw - ext4 /dev/sda2 rw",
    };
    std::string text;
    // Seven bad and seven good lines go in, 14 together. Six of the bad ones are dropped and the
    // one with the short escape stays, which leaves the 8 entries expected below.
    for (const char* line : bad)
        text += std::string(line) + "\n" + good;
    const std::vector<MountEntry> table = parseMountInfo(text);
    // The short escape is kept as written; every other bad line is dropped.
    ASSERT_EQ(table.size(), 8u);
    // Entries 0 to 5 are the good lines after the six dropped ones, entry 6 is the line with the
    // short escape, and entry 7 is the good line after it.
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].mountPoint, i == 6 ? "/trailing\\04" : "/data");
}

// A sysfs tree with the disks that the classification looks at.
class DriveClassification : public ::testing::Test {
protected:
    // The arguments are the device number, the disk's folder below devices, the partition's name,
    // the content of "removable" and the SCSI type. The mount points' parent is created here too,
    // so tests can put folders and files straight into it.
    void SetUp() override {
        addDisk("8:1", "pci0/usb1/sda", "sda1", "0", "0");  // internal disk, partition 1
        addDisk("8:17", "pci0/usb2/sdb", "sdb1", "1", "0"); // USB stick, partition 1
        addDisk("8:32", "pci0/usb3/sdc", "", "1", "5");     // USB optical drive, whole device
        std::filesystem::create_directories(mounts());
    }

    // Builds one disk the way sysfs lays it out. "removable" and "device/type" belong to the disk,
    // while a partition is a folder inside it that holds a "partition" file. For 8:17 the link
    // leads to .../usb2/sdb/sdb1, but the flag lies one level up in .../usb2/sdb, so the
    // classification has to climb from a partition to its disk. With an empty partition name the
    // link leads to the disk itself.
    void addDisk(const std::string& device, const std::string& diskPath, const std::string& partition,
                 const std::string& removable, const std::string& scsiType) {
        const std::filesystem::path disk = sys() / "devices" / diskPath;
        writeFile(disk / "removable", removable + "\n");
        writeFile(disk / "device" / "type", scsiType + "\n");
        std::filesystem::path target = disk;
        if (!partition.empty()) {
            target = disk / partition;
            writeFile(target / "partition", "1\n");
        }
        std::filesystem::create_directories(sys() / "dev" / "block");
        // Device numbers must differ between calls: creating a link that already exists throws and
        // fails the test.
        std::filesystem::create_symlink(target, sys() / "dev" / "block" / device);
    }

    // Creates the folder as well as naming it, because a local mount point that does not exist is
    // classified as NoRootDir.
    std::filesystem::path mountPoint(const std::string& name) {
        const std::filesystem::path point = mounts() / name;
        std::filesystem::create_directories(point);
        return point;
    }

    std::filesystem::path sys() const { return folder.path() / "sys"; }
    std::filesystem::path mounts() const { return folder.path() / "mnt"; }

    // GoogleTest builds a new fixture object for each test, so no test sees the folders or links
    // of another. All paths of the fixture derive from this member.
    TempFolder folder{"ov_devices_classify"};
};

// One table holds all cases, so they also show that a drive's kind does not depend on its
// neighbours. Only 8:1, 8:17 and 8:32 have entries in the fixture's sysfs; the other kinds have to
// follow from the device number, the file system type or the source.
TEST_F(DriveClassification, GivesEachDriveItsKind) {
    struct Case {
        std::string line;
        std::string mountPoint;
        DriveType type;
        bool floppy;
    };
    const std::string root = mountPoint("root"), stick = mountPoint("stick"), cd = mountPoint("cd"),
                      dvd = mountPoint("dvd"), floppy = mountPoint("floppy"), net = mountPoint("net"),
                      ram = mountPoint("ram"), fuse = mountPoint("fuse"), btrfs = mountPoint("sub"),
                      usbcd = mountPoint("usbcd"), iso = mountPoint("iso"), smb = mountPoint("smb");
    // Some cases set two clues against each other. 11:1 is a CdRom although it holds ext2, and
    // 8:32 is a CdRom although its disk is flagged removable, because its SCSI type is 5. The
    // btrfs mount has an anonymous device number and still counts as Fixed. Neither
    // "net/unreached" nor "gone" exists on disk: the nfs4 mount stays Remote, while the ext4 one
    // becomes NoRootDir.
    const std::vector<Case> cases = {
        {mountLine(1, "8:1", root, "ext4", "/dev/sda1"), root, DriveType::Fixed, false},
        {mountLine(2, "8:17", stick, "vfat", "/dev/sdb1"), stick, DriveType::Removable, false},
        {mountLine(3, "11:0", cd, "iso9660", "/dev/sr0"), cd, DriveType::CdRom, false},
        {mountLine(4, "11:1", dvd, "ext2", "/dev/sr1"), dvd, DriveType::CdRom, false},
        {mountLine(5, "2:0", floppy, "vfat", "/dev/fd0"), floppy, DriveType::Removable, true},
        {mountLine(6, "0:50", net + "/unreached", "nfs4", "server:/export"), net + "/unreached",
         DriveType::Remote, false},
        {mountLine(7, "0:51", ram, "tmpfs", "tmpfs"), ram, DriveType::RamDisk, false},
        {mountLine(8, "0:52", fuse, "fuse.mystery", "mystery"), fuse, DriveType::Unknown, false},
        {mountLine(9, "0:53", btrfs, "btrfs", "/dev/sda3"), btrfs, DriveType::Fixed, false},
        {mountLine(10, "8:32", usbcd, "udf", "/dev/sdc"), usbcd, DriveType::CdRom, false},
        {mountLine(11, "7:0", iso, "iso9660", "/dev/loop0"), iso, DriveType::CdRom, false},
        {mountLine(12, "0:54", smb, "cifs", "//server/share"), smb, DriveType::Remote, false},
        {mountLine(13, "8:99", mounts() / "gone", "ext4", "/dev/sdz1"), (mounts() / "gone").string(),
         DriveType::NoRootDir, false},
    };
    std::string text;
    for (const Case& c : cases)
        text += c.line;
    const std::vector<Volume> volumes = listVolumes(parseMountInfo(text), sys());
    // No case may be dropped or merged, since the loop pairs volumes and cases by index. Mount ids
    // were numbered from 1 in the same order, so volume 0 must carry id 1.
    ASSERT_EQ(volumes.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(volumes[i].mountPoint, cases[i].mountPoint);
        EXPECT_EQ(volumes[i].type, cases[i].type);
        EXPECT_EQ(volumes[i].floppy, cases[i].floppy);
        EXPECT_EQ(volumes[i].mountId, static_cast<int64_t>(i + 1));
    }
}

// Of twelve mounts three remain: ids 1, 7 and 12. The tmpfs mounts show that the type alone does
// not decide: those on /dev/shm and /run/user/1000 are left out, the one on an ordinary folder is
// kept. Likewise a stick below /run/media is listed although it lies under /run.
TEST_F(DriveClassification, LeavesOutSystemMountsFileBindsAndHiddenMounts) {
    const std::string data = mountPoint("data"), media = "/run/media/user/STICK";
    const std::filesystem::path file = mounts() / "hosts";
    // Mount 9 is bound onto this regular file. The file exists, so the entry is left out for not
    // being a folder rather than for being absent.
    writeFile(file, "127.0.0.1 localhost\n");
    const std::string text = mountLine(1, "8:1", "/", "ext4", "/dev/sda1") +      // kept
                             mountLine(2, "0:21", "/proc", "proc", "proc") +      //
                             mountLine(3, "0:22", "/sys", "sysfs", "sysfs") +     //
                             mountLine(4, "0:24", "/dev/shm", "tmpfs", "tmpfs") + //
                             mountLine(5, "0:30", "/sys/fs/cgroup/cpu", "cgroup", "cgroup") +
                             mountLine(6, "0:40", "/run/user/1000", "tmpfs", "tmpfs") +
                             mountLine(7, "8:17", media, "vfat", "/dev/sdb1") + // kept
                             mountLine(8, "0:41", "/snap/core/1", "squashfs", "/dev/loop1") +
                             mountLine(9, "8:1", file, "ext4", "/dev/sda1", "/etc/hosts") +
                             mountLine(10, "8:1", data, "ext4", "/dev/sda1") +
                             mountLine(11, "0:42", mounts() / "auto", "autofs", "systemd-1") +
                             mountLine(12, "0:51", data, "tmpfs", "tmpfs"); // covers 10
    const std::vector<Volume> volumes = listVolumes(parseMountInfo(text), sys());
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].mountPoint, "/");
    EXPECT_EQ(volumes[1].mountPoint, media);
    // The stick's mount point is not created by the test, so a removable drive whose folder is
    // absent is still listed, but as NoRootDir. This expects that the machine has no such path.
    EXPECT_EQ(volumes[1].type, DriveType::NoRootDir);
    EXPECT_EQ(volumes[2].mountPoint, data);
    EXPECT_EQ(volumes[2].type, DriveType::RamDisk);
    // Mounts 10 and 12 share one mount point; the later one hides the earlier, so the path appears
    // once, with the type and id of the tmpfs.
    EXPECT_EQ(volumes[2].mountId, 12);
}

// The variables are cleared first so that values inherited from the shell can't decide the default
// checks. The answers change between calls in one process, so the location must be read from the
// environment each time and not cached.
TEST(MountTableLocation, EnvironmentOverridesTheSystemFiles) {
    unsetenv("OV_MOUNTINFO");
    unsetenv("OV_SYSFS");
    EXPECT_EQ(mountTableLocation().mountInfo, "/proc/self/mountinfo");
    EXPECT_EQ(mountTableLocation().sysfs, "/sys");
    setenv("OV_MOUNTINFO", "/tmp/table", 1);
    setenv("OV_SYSFS", "/tmp/sys", 1);
    EXPECT_EQ(mountTableLocation().mountInfo, "/tmp/table");
    EXPECT_EQ(mountTableLocation().sysfs, "/tmp/sys");
    // Later tests in the same process would otherwise look for the table in /tmp.
    unsetenv("OV_MOUNTINFO");
    unsetenv("OV_SYSFS");
}

// Files in /proc report a size of 0 although they have content, so a reader that trusts the
// reported size would return an empty text here.
TEST(MountTableFiles, ReadsProcFilesThatReportNoSize) {
    std::string text;
    ASSERT_TRUE(readWholeFile("/proc/self/mountinfo", text));
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(parseMountInfo(text).empty());
    EXPECT_FALSE(readWholeFile("/nonexistent/mountinfo", text));
}

// The numbers coreutils' stat reports for the file system: free blocks, total blocks, block size.
bool statFileSystem(const std::string& path, uint64_t& freeBlocks, uint64_t& blocks, uint64_t& blockSize) {
    // %S is the fundamental block size, the unit in which %f and %b count; %s would give the
    // transfer size, which may differ.
    const std::string command = "stat -f -c '%f %b %S' '" + path + "'";
    // The deleter closes the pipe on each return path and is not run for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe == nullptr) return false;
    unsigned long long f = 0, b = 0, s = 0;
    // When stat fails it prints no numbers, fewer than three values are read, and the caller's
    // variables stay untouched.
    if (std::fscanf(pipe.get(), "%llu %llu %llu", &f, &b, &s) != 3) return false;
    freeBlocks = f;
    blocks = b;
    blockSize = s;
    return true;
}

TEST(VolumeSpace, AgreesWithCoreutils) {
    TempFolder folder("ov_devices_space");
    uint64_t freeBlocks = 0, blocks = 0, blockSize = 0;
    ASSERT_TRUE(statFileSystem(folder.path().string(), freeBlocks, blocks, blockSize));
    uint64_t freeBytes = 0, totalBytes = 0;
    ASSERT_TRUE(volumeSpace(folder.path().string(), freeBytes, totalBytes));
    EXPECT_EQ(totalBytes, blocks * blockSize);
    // Other processes write to the same file system meanwhile; a few megabytes either way is the same
    // answer.
    const uint64_t expectedFree = freeBlocks * blockSize;
    const uint64_t slack = 64ull << 20;
    // The slack of 64 MiB is added on either side instead of being subtracted, because the values
    // are unsigned: with 10 MiB free, expectedFree - slack would wrap to a huge number.
    EXPECT_LE(freeBytes, expectedFree + slack);
    EXPECT_GE(freeBytes + slack, expectedFree);

    // Both variables still hold the results of the successful call, so the zeros below show that a
    // failed query resets them.
    EXPECT_FALSE(volumeSpace((folder.path() / "missing").string(), freeBytes, totalBytes));
    EXPECT_EQ(freeBytes, 0u);
    EXPECT_EQ(totalBytes, 0u);
    EXPECT_FALSE(volumeSpace("", freeBytes, totalBytes));
}

// Neither check expects false: the test pins the answer for an existing folder and for a path that
// does not resolve.
TEST(MediumCheck, OnlyAMissingMediumCountsAsAbsent) {
    TempFolder folder("ov_devices_medium");
    EXPECT_TRUE(mediumPresent(folder.path().string()));
    // A mount point that cannot be found is not a missing medium.
    EXPECT_TRUE(mediumPresent((folder.path() / "missing").string()));
}

} // namespace
