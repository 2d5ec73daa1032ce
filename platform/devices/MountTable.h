// The machine's drives on Linux: the mount table (/proc/self/mountinfo) read and filtered down to the
// mounts a user sees as drives, each with the kind of device behind it (from the file-system type and
// the block device's attributes in /sys), plus the medium check and the space query of one drive.
// Stateless; safe on any thread. Reading the table never blocks on a network file system: mounts of
// network types are classified from the table alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace OV::PLATFORM {

// One line of the mount table, its escapes (\040 and the like) decoded.
struct MountEntry {
    int64_t mountId = 0;
    int64_t parentId = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string root;       // the folder of the file system that is mounted
    std::string mountPoint; // where it appears
    std::string fsType;
    std::string source;
};

// The lines in table order; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// Where the mount table and sysfs are read from: "/proc/self/mountinfo" and "/sys", or the files that
// the environment variables OV_MOUNTINFO and OV_SYSFS name (tests point them at fixtures).
struct MountTableLocation {
    std::filesystem::path mountInfo;
    std::filesystem::path sysfs;
};
MountTableLocation mountTableLocation();

// The whole text of a file that may report size 0 (proc files); false when it cannot be read.
bool readWholeFile(const std::filesystem::path& file, std::string& text);

// What the device behind a drive is, in the terms the drive list maps to its kinds.
enum class DriveType : int32_t {
    Unknown = 0,   // a mounted file system of a kind not recognised below
    NoRootDir = 1, // the mount point cannot be found
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct Volume {
    std::string mountPoint;
    DriveType type = DriveType::Unknown;
    bool floppy = false; // a removable floppy disk drive
    int64_t mountId = 0;
};

// The mounts of the table that count as drives, in table order. Kernel and system mounts (proc, sysfs,
// cgroups, device nodes, anything below /proc, /sys, /dev or /run except /run/media) are left out, and so
// are file bind mounts. A mount point mounted over keeps only its topmost mount, at that mount's place.
std::vector<Volume> listVolumes(const std::vector<MountEntry>& table, const std::filesystem::path& sysfs);

// The kind of one mount, from its type and, for block devices, sysfs.
Volume classifyMount(const MountEntry& entry, const std::filesystem::path& sysfs);

// False only when the system says the medium is gone (no medium, I/O error, device gone); a drive that
// cannot be asked counts as present.
bool mediumPresent(const std::string& mountPoint);

// Free bytes of the whole file system (not the caller's quota) and its size; false when it cannot be asked.
bool volumeSpace(const std::string& mountPoint, uint64_t& freeBytes, uint64_t& totalBytes);

} // namespace OV::PLATFORM
