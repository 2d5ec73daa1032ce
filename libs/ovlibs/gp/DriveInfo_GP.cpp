// The drive list over the platform's mount table, and the space queries of a drive.
#include "gp/DriveInfo_GP.h"

#include "gp/DeviceNotification_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/LogCategory_GP.h"
#include "platform/devices/MountTable.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace OV::GP {

namespace {

struct DriveList {
    std::recursive_mutex mutex;
    std::vector<DriveInfo> drives;
    std::atomic<bool> active{false};
};

DriveList& driveList() {
    static DriveList list;
    return list;
}

// Level of the two drive-scan messages.
constexpr int32_t kDriveScanLogLevel = 5;

// Drive types whose space answer 0 free bytes at once: optical, network, and the value 32 that older
// callers use for virtual drives.
bool skipsFreeSpaceQuery(int32_t type) {
    return type == DriveInfo::kindOptical || type == DriveInfo::kindNetwork || type == 32;
}

std::string withoutTrailingSeparators(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

uint64_t DriveInfo::freeSpaceBytes() const {
    if (skipsFreeSpaceQuery(type)) return 0;
    uint64_t freeBytes = 0, totalBytes = 0;
    OV::PLATFORM::volumeSpace(name, freeBytes, totalBytes);
    return freeBytes;
}

uint64_t DriveInfo::totalSpaceBytes() const {
    uint64_t freeBytes = 0, totalBytes = 0;
    OV::PLATFORM::volumeSpace(name, freeBytes, totalBytes);
    return totalBytes;
}

bool DriveInfo::isRootPath(const std::filesystem::path& path) const {
    if (name.empty() || path.empty()) return false;
    return withoutTrailingSeparators(toPathString(name)) == withoutTrailingSeparators(path);
}

std::recursive_mutex& driveListMutex() {
    return driveList().mutex;
}

bool scanDrives() {
    DriveList& list = driveList();
    list.drives.clear();
    const OV::PLATFORM::MountTableLocation location = OV::PLATFORM::mountTableLocation();
    std::string table;
    OV::PLATFORM::readWholeFile(location.mountInfo, table);
    for (const OV::PLATFORM::Volume& volume :
         OV::PLATFORM::listVolumes(OV::PLATFORM::parseMountInfo(table), location.sysfs)) {
        using OV::PLATFORM::DriveType;
        int32_t kind = DriveInfo::kindOther;
        switch (volume.type) {
        case DriveType::NoRootDir:
            logToCategory(logCategoryGP(), kDriveScanLogLevel, "DriveType DRIVE_NO_ROOT_DIR detected!?!");
            kind = DriveInfo::kindFixed;
            break;
        case DriveType::Fixed:
        case DriveType::RamDisk:
            kind = DriveInfo::kindFixed;
            break;
        case DriveType::CdRom:
            kind = DriveInfo::kindOptical;
            break;
        case DriveType::Removable:
            kind = volume.floppy ? DriveInfo::kindFloppy : DriveInfo::kindRemovable;
            break;
        case DriveType::Remote:
            kind = DriveInfo::kindNetwork;
            break;
        default:
            logToCategory(logCategoryGP(), kDriveScanLogLevel,
                          "unknown DriveType: " + std::to_string(static_cast<int32_t>(volume.type)));
            break;
        }
        // A drive whose medium may be missing is listed only while the system still reaches it.
        const bool mayLackMedium = kind == DriveInfo::kindOther || kind == DriveInfo::kindOptical ||
                                   kind == DriveInfo::kindRemovable;
        if (mayLackMedium && !OV::PLATFORM::mediumPresent(volume.mountPoint)) continue;
        DriveInfo drive;
        drive.name = volume.mountPoint;
        drive.type = kind;
        list.drives.push_back(std::move(drive));
    }
    return !list.drives.empty();
}

bool startDeviceNotifications() {
    DriveList& list = driveList();
    const bool wasActive = list.active.exchange(true);
    {
        std::lock_guard lock(list.mutex);
        scanDrives();
    }
    // The helper is registered once however often this runs, so each change reaches the list once.
    if (!wasActive && deviceNotificationWindowExists())
        addDeviceNotificationListener(&DETAIL::deviceNotificationHelper());
    return true;
}

void stopDeviceNotifications() {
    DriveList& list = driveList();
    if (!list.active) return;
    if (deviceNotificationWindowExists())
        removeDeviceNotificationListener(&DETAIL::deviceNotificationHelper());
    {
        std::lock_guard lock(list.mutex);
        std::vector<DriveInfo>().swap(list.drives);
    }
    DETAIL::clearVolumeManagerListeners();
    list.active = false;
}

void handleVolumeChange(int32_t event, const DriveInfo& drive) {
    DriveList& list = driveList();
    if (!list.active) return;
    DriveInfo changed = drive;
    {
        std::lock_guard lock(list.mutex);
        if (event == 0) scanDrives();
        // Mount points are case-sensitive names, so the match is exact.
        const auto found = std::find_if(list.drives.begin(), list.drives.end(),
                                        [&](const DriveInfo& listed) { return listed.name == changed.name; });
        if (found != list.drives.end()) {
            changed = *found;
            if (event == 1) list.drives.erase(found);
        }
    }
    DETAIL::notifyVolumeManagerListeners(event != 0, changed);
}

uint32_t driveCount() {
    DriveList& list = driveList();
    std::lock_guard lock(list.mutex);
    return static_cast<uint32_t>(list.drives.size());
}

bool getDrive(uint32_t index, DriveInfo& drive) {
    DriveList& list = driveList();
    std::lock_guard lock(list.mutex);
    if (index >= list.drives.size()) return false;
    drive = list.drives[index];
    return true;
}

} // namespace OV::GP
