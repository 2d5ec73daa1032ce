// The machine's drives: a process-wide list of drive records in the order the system lists them, kept
// current from the volume notifications and passed on to the volume-manager listeners. Drives are the
// mount points that hold user files: a record's name is its mount point ("/", "/media/usb"). Every access
// to the list takes the drive-list mutex; notifications arrive on the device-notification thread while
// any other thread reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace OV::GP {

struct DriveInfo {
    // Kind bits of `type`.
    static constexpr int32_t kindOther = 0; // a drive of a sort not known here
    static constexpr int32_t kindFixed = 1; // local disks, RAM disks and drives whose mount point is missing
    static constexpr int32_t kindOptical = 2;
    static constexpr int32_t kindFloppy = 4;
    static constexpr int32_t kindRemovable = 8;
    static constexpr int32_t kindNetwork = 16;

    std::string name;
    int32_t type = kindOther;

    // Space of the file system at `name`; 0 when it cannot be asked. Free space counts every free block,
    // not just those the caller may use. Optical and network drives (and type 32) answer 0 free bytes
    // without asking, as a medium may be missing or the server slow.
    uint64_t freeSpaceBytes() const;
    uint64_t totalSpaceBytes() const;
    uint64_t freeSpaceKiB() const { return freeSpaceBytes() >> 10; }
    uint64_t totalSpaceKiB() const { return totalSpaceBytes() >> 10; }
    // True when the path names this drive's mount point (a trailing separator and "." elements aside).
    bool isRootPath(const std::filesystem::path& path) const;
};

// The drive-list mutex; scanDrives expects its caller to hold it.
std::recursive_mutex& driveListMutex();

// Rebuilds the list from the mount table; true when the list is not empty.
bool scanDrives();

// Marks drive notifications started, scans the drives and, while the device-notification window exists,
// adds the library's helper to the device-notification listeners. Always true.
bool startDeviceNotifications();
// Does nothing unless started. Removes the helper from the listeners, empties the drive list and the
// volume-manager listener list and clears the started mark.
void stopDeviceNotifications();

// Event 0: the drive arrived (the list is rescanned), 1: it was removed (its entry is dropped). The
// volume-manager listeners then hear of it, newest first, with the listed name and kind when the drive
// is or was in the list. Nothing happens while notifications are not started.
void handleVolumeChange(int32_t event, const DriveInfo& drive);

uint32_t driveCount();
// False for an index beyond the list.
bool getDrive(uint32_t index, DriveInfo& drive);

} // namespace OV::GP
