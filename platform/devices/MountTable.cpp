// Linux mount table parsing and drive classification.
#include "platform/devices/MountTable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace OV::PLATFORM {

namespace {

// Block device majors with a fixed meaning (Documentation/admin-guide/devices.txt).
constexpr uint32_t kFloppyMajor = 2;
constexpr uint32_t kScsiCdromMajor = 11;
// SCSI peripheral device type of a CD or DVD drive (sysfs device/type).
constexpr std::string_view kScsiTypeRom = "5";

// Kernel interfaces and bookkeeping mounts; none of them holds the user's files.
constexpr std::array<std::string_view, 24> kSystemTypes = {
    "proc",       "sysfs",   "devtmpfs",  "devpts",      "cgroup",          "cgroup2",
    "securityfs", "debugfs", "tracefs",   "configfs",    "fusectl",         "mqueue",
    "hugetlbfs",  "pstore",  "bpf",       "binfmt_misc", "autofs",          "efivarfs",
    "rpc_pipefs", "nsfs",    "selinuxfs", "nfsd",        "fuse.gvfsd-fuse", "fuse.portal"};

constexpr std::array<std::string_view, 18> kNetworkTypes = {
    "nfs",        "nfs4",           "cifs",      "smb3",       "smbfs", "ncpfs", "afs",
    "ceph",       "glusterfs",      "9p",        "lustre",     "gpfs",  "coda",  "davfs",
    "fuse.sshfs", "fuse.glusterfs", "fuse.s3fs", "fuse.rclone"};

constexpr std::array<std::string_view, 2> kOpticalTypes = {"iso9660", "udf"};
constexpr std::array<std::string_view, 2> kRamTypes = {"tmpfs", "ramfs"};

// File systems that live on local storage even when no block device stands behind the mount
// (btrfs subvolumes and zfs datasets report major 0).
constexpr std::array<std::string_view, 27> kLocalTypes = {
    "ext2",     "ext3",  "ext4",     "xfs",  "btrfs",    "zfs",     "f2fs",  "jfs",          "reiserfs",
    "vfat",     "msdos", "exfat",    "ntfs", "ntfs3",    "fuseblk", "hfs",   "hfsplus",      "overlay",
    "squashfs", "erofs", "ecryptfs", "aufs", "bcachefs", "nilfs2",  "minix", "fuse.ntfs-3g", "ufs"};

// Folders whose mounts belong to the system, with the one exception where desktops mount media.
constexpr std::array<std::string_view, 5> kSystemFolders = {"/proc", "/sys", "/dev", "/run", "/snap"};
constexpr std::string_view kMediaFolder = "/run/media";

template <size_t N> bool isOneOf(std::string_view value, const std::array<std::string_view, N>& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isAtOrBelow(std::string_view path, std::string_view folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isSystemMount(const MountEntry& entry) {
    if (isOneOf(entry.fsType, kSystemTypes)) return true;
    if (isAtOrBelow(entry.mountPoint, kMediaFolder)) return false;
    for (std::string_view folder : kSystemFolders)
        if (isAtOrBelow(entry.mountPoint, folder)) return true;
    return false;
}

bool isNetworkType(std::string_view type) {
    return isOneOf(type, kNetworkTypes);
}

// FUSE file systems answer from a user process that may hang; their mount points are never touched.
bool mayBlockOnStat(std::string_view type) {
    return isNetworkType(type) || (type.rfind("fuse.", 0) == 0 && type != "fuse.ntfs-3g");
}

// The mount table escapes blank, tab, newline and backslash as a backslash and three octal digits.
std::string decodeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](size_t k) { return field[k] >= '0' && field[k] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                            (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        out.push_back(field[i]);
    }
    return out;
}

template <typename T> bool parseNumber(std::string_view text, T& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t end = std::min(line.find(' ', pos), line.size());
        if (end > pos) fields.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

std::string firstLine(const std::filesystem::path& file) {
    std::string text;
    if (!readWholeFile(file, text)) return {};
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
        text.pop_back();
    return text;
}

DriveType classifyBlockDevice(const MountEntry& entry, const std::filesystem::path& sysfs, bool& floppy) {
    if (entry.major == kFloppyMajor) {
        floppy = true;
        return DriveType::Removable;
    }
    if (entry.major == kScsiCdromMajor) return DriveType::CdRom;
    std::error_code error;
    const std::filesystem::path link =
        sysfs / "dev" / "block" / (std::to_string(entry.major) + ":" + std::to_string(entry.minor));
    std::filesystem::path device = std::filesystem::canonical(link, error);
    if (error) return DriveType::Fixed;
    // A partition's attributes that matter sit on the whole disk, its parent folder.
    if (std::filesystem::exists(device / "partition", error)) device = device.parent_path();
    if (firstLine(device / "device" / "type") == kScsiTypeRom) return DriveType::CdRom;
    if (firstLine(device / "removable") == "1") return DriveType::Removable;
    return DriveType::Fixed;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> table;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::vector<std::string_view> fields = splitFields(text.substr(pos, end - pos));
        pos = end + 1;
        // id, parent, major:minor, root, mount point, options, optional fields..., "-", type, source.
        if (fields.size() < 9) continue;
        const auto separator = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
        if (separator == fields.end() || fields.end() - separator < 3) continue;
        MountEntry entry;
        const std::string_view device = fields[2];
        const size_t colon = device.find(':');
        if (!parseNumber(fields[0], entry.mountId) || !parseNumber(fields[1], entry.parentId) ||
            colon == std::string_view::npos || !parseNumber(device.substr(0, colon), entry.major) ||
            !parseNumber(device.substr(colon + 1), entry.minor))
            continue;
        entry.root = decodeField(fields[3]);
        entry.mountPoint = decodeField(fields[4]);
        entry.fsType = decodeField(separator[1]);
        entry.source = decodeField(separator[2]);
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') continue;
        table.push_back(std::move(entry));
    }
    return table;
}

MountTableLocation mountTableLocation() {
    MountTableLocation location{"/proc/self/mountinfo", "/sys"};
    if (const char* file = std::getenv("OV_MOUNTINFO"); file != nullptr && file[0] != '\0')
        location.mountInfo = file;
    if (const char* folder = std::getenv("OV_SYSFS"); folder != nullptr && folder[0] != '\0')
        location.sysfs = folder;
    return location;
}

bool readWholeFile(const std::filesystem::path& file, std::string& text) {
    text.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

Volume classifyMount(const MountEntry& entry, const std::filesystem::path& sysfs) {
    Volume volume;
    volume.mountPoint = entry.mountPoint;
    volume.mountId = entry.mountId;
    const std::string_view type = entry.fsType;
    if (isNetworkType(type)) {
        volume.type = DriveType::Remote;
    } else if (isOneOf(type, kOpticalTypes)) {
        volume.type = DriveType::CdRom;
    } else if (isOneOf(type, kRamTypes)) {
        volume.type = DriveType::RamDisk;
    } else if (entry.major != 0) {
        volume.type = classifyBlockDevice(entry, sysfs, volume.floppy);
    } else if (isOneOf(type, kLocalTypes)) {
        volume.type = DriveType::Fixed;
    } else {
        volume.type = DriveType::Unknown;
    }
    return volume;
}

std::vector<Volume> listVolumes(const std::vector<MountEntry>& table, const std::filesystem::path& sysfs) {
    // Only the topmost mount of a mount point is visible there.
    std::vector<const MountEntry*> visible;
    for (const MountEntry& entry : table) {
        std::erase_if(visible, [&](const MountEntry* seen) { return seen->mountPoint == entry.mountPoint; });
        visible.push_back(&entry);
    }
    std::vector<Volume> volumes;
    for (const MountEntry* entry : visible) {
        if (isSystemMount(*entry)) continue;
        Volume volume = classifyMount(*entry, sysfs);
        if (!mayBlockOnStat(entry->fsType)) {
            struct stat info {};
            if (::lstat(entry->mountPoint.c_str(), &info) != 0) {
                if (errno == ENOENT || errno == ENOTDIR) volume.type = DriveType::NoRootDir;
            } else if (!S_ISDIR(info.st_mode)) {
                continue; // a single file bound into the tree
            }
        }
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

bool mediumPresent(const std::string& mountPoint) {
    struct statvfs info {};
    if (::statvfs(mountPoint.c_str(), &info) == 0) return true;
    return errno != ENOMEDIUM && errno != EIO && errno != ENXIO && errno != ENODEV;
}

bool volumeSpace(const std::string& mountPoint, uint64_t& freeBytes, uint64_t& totalBytes) {
    freeBytes = 0;
    totalBytes = 0;
    struct statvfs info {};
    if (mountPoint.empty() || ::statvfs(mountPoint.c_str(), &info) != 0) return false;
    freeBytes = static_cast<uint64_t>(info.f_bfree) * info.f_frsize;
    totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    return true;
}

} // namespace OV::PLATFORM
