// The installed ASIO drivers from the registry store, and the trusted-folder check of their modules.
#include "drivers/asio/ASIORegistryList_ZSA.h"

#include "drivers/asio/ASIODriverInterface_ZSA.h"
#include "gp/RegistryKey_GP.h"
#include "gp/TextConversion_GP.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "platform/folders/KnownFolders.h"
#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OV::ZSA {

namespace {

using OV::PLATFORM::RegistryAccess;
using OV::PLATFORM::RegistryHive;
using OV::PLATFORM::RegistryKeyHandle;
using OV::PLATFORM::RegistryStatus;
using OV::PLATFORM::RegistryView;

constexpr const char* kDriversKey = "software\\asio";
constexpr const char* kClassesKey = "Software\\Classes\\CLSID";
// Sub-key names of this many characters or more end the enumeration, as a 128-byte name buffer would.
constexpr size_t kMaxSubKeyChars = 128;
// The class id text is read into a 256-byte buffer and converted with at most 100 characters.
constexpr size_t kMaxClassIdChars = 100;
constexpr size_t kMaxModulePathChars = 511;

size_t characterCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The text cut to at most `bytes` bytes without splitting a character.
std::string cutAtCharacter(std::string text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseHex(std::string_view text, size_t digits, uint64_t& out) {
    if (text.size() < digits) return false;
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
        int d = hexDigit(text[i]);
        if (d < 0) return false;
        out = (out << 4) | static_cast<uint64_t>(d);
    }
    return true;
}

bool readText(const std::string& path, const char* name, std::string& out) {
    OV::GP::RegistryKey key;
    if (!key.open(path, OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kMachineRoot)) return false;
    return key.readStringByName(name, out);
}

// The sub-key of the class table whose lower-cased name equals the lower-cased class id; empty when none.
std::string findClassKey(const std::string& classIdLower) {
    RegistryKeyHandle classes;
    if (RegistryKeyHandle::open(RegistryHive::Machine, kClassesKey, RegistryView::Bits64,
                                RegistryAccess::Read, classes) != RegistryStatus::Ok)
        return {};
    std::vector<std::string> names;
    if (classes.subKeyNames(names) != RegistryStatus::Ok) return {};
    for (auto& name : names) {
        std::string lower = name;
        OV::GP::toLowerUtf8(lower);
        if (lower == classIdLower) return std::string(kClassesKey) + "\\" + name;
    }
    return {};
}

} // namespace

bool ASIOClassId::parse(std::string_view text, ASIOClassId& out) {
    // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    ASIOClassId id;
    uint64_t v = 0;
    if (!parseHex(text.substr(1), 8, v)) return false;
    id.data1 = static_cast<uint32_t>(v);
    if (!parseHex(text.substr(10), 4, v)) return false;
    id.data2 = static_cast<uint16_t>(v);
    if (!parseHex(text.substr(15), 4, v)) return false;
    id.data3 = static_cast<uint16_t>(v);
    const size_t data4At[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (size_t i = 0; i < 8; ++i) {
        if (!parseHex(text.substr(data4At[i]), 2, v)) return false;
        id.data4[i] = static_cast<uint8_t>(v);
    }
    out = id;
    return true;
}

std::filesystem::path asioDriverFolder() {
    std::filesystem::path exe;
    if (!OV::PLATFORM::executablePath(exe)) return {};
    return exe.parent_path() / ".." / "lib" / "Orvalis" / "ASIO";
}

namespace {

// The user's private group, as Debian's adduser makes one (a group of the user's name that is the user's
// primary group and has no other member), for which login's umask 002 makes every new file and folder
// group-writable: writable by that group is writable by the user alone. None when the user has no such
// group, or when it cannot be told.
std::optional<gid_t> privateGroup() {
    std::vector<char> users(16384), groups(16384);
    struct passwd user {};
    struct passwd* foundUser = nullptr;
    if (::getpwuid_r(::geteuid(), &user, users.data(), users.size(), &foundUser) != 0 || !foundUser)
        return std::nullopt;
    struct group group {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(user.pw_gid, &group, groups.data(), groups.size(), &foundGroup) != 0 || !foundGroup)
        return std::nullopt;
    if (std::strcmp(group.gr_name, user.pw_name) != 0) return std::nullopt;
    for (char** member = group.gr_mem; member && *member; ++member)
        if (std::strcmp(*member, user.pw_name) != 0) return std::nullopt;
    return user.pw_gid;
}

// Whose writes count as the user's own.
struct Trust {
    uid_t user = ::geteuid();
    std::optional<gid_t> group = privateGroup();
};

bool ownedByRootOrUser(const struct stat& info, const Trust& trust) {
    return info.st_uid == 0 || info.st_uid == trust.user;
}

bool openToOthers(const struct stat& info, const Trust& trust) {
    if ((info.st_mode & S_IWOTH) != 0) return true;
    return (info.st_mode & S_IWGRP) != 0 && !(trust.group && info.st_gid == *trust.group);
}

// Root's or this process's user's, and writable by no one else.
bool ownedAndClosed(const struct stat& info, const Trust& trust) {
    return ownedByRootOrUser(info, trust) && !openToOthers(info, trust);
}

// A folder is closed to others when it is root's or the user's and either no one else may write it, or
// it is sticky and the entry below it on the way (`below`, the next folder down or the module) is root's
// or the user's: in a sticky folder only an entry's owner (or root) may rename or remove it, so others
// may add names beside that entry but never put another file in its place.
bool folderIsClosed(const struct stat& folder, const struct stat& below, const Trust& trust) {
    if (!ownedByRootOrUser(folder, trust)) return false;
    if (!openToOthers(folder, trust)) return true;
    return (folder.st_mode & S_ISVTX) != 0 && ownedByRootOrUser(below, trust);
}

// Every folder from `folder` (a real path, the module's own folder) up to the root is closed as above;
// `module` is the entry below the first.
bool foldersAreClosed(const std::filesystem::path& folder, const struct stat& module, const Trust& trust) {
    struct stat below = module;
    for (auto at = folder;; at = at.parent_path()) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !folderIsClosed(info, below, trust))
            return false;
        if (at == at.root_path() || at.parent_path() == at) return true;
        below = info;
    }
}

} // namespace

int openTrustedDriverModule(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (file.empty() || folder.empty()) return -1;
    std::error_code error;
    const auto realFile = std::filesystem::canonical(file, error);
    if (error) return -1;
    const auto realFolder = std::filesystem::canonical(folder, error);
    if (error) return -1;
    // Inside means below the folder element by element, never a name that merely starts with it.
    auto f = realFolder.begin();
    auto p = realFile.begin();
    for (; f != realFolder.end(); ++f, ++p)
        if (p == realFile.end() || *p != *f) return -1;
    if (p == realFile.end()) return -1;
    // The folders are checked first, against the module as it lies there: once they are closed to others,
    // no one else can swap the name between this check and the open below, and the opened file must be
    // the one checked.
    const Trust trust;
    struct stat listed {};
    if (::lstat(realFile.c_str(), &listed) != 0 || !foldersAreClosed(realFile.parent_path(), listed, trust))
        return -1;

    const int fd = ::open(realFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ownedAndClosed(info, trust) ||
        info.st_dev != listed.st_dev || info.st_ino != listed.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isTrustedDriverModule(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const int fd = openTrustedDriverModule(file, folder);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

ASIORegistryList::ASIORegistryList() : trustedFolder_(asioDriverFolder()) {
    read(trustedFolder_);
}

ASIORegistryList::ASIORegistryList(const std::filesystem::path& trustedFolder)
    : trustedFolder_(trustedFolder) {
    read(trustedFolder_);
}

ASIORegistryList::~ASIORegistryList() {
    for (auto* e = entries_.get(); e; e = e->next.get())
        releaseDriver(e->id);
    // Unlinked one by one so a long list does not recurse through the owned next pointers.
    while (entries_)
        entries_ = std::move(entries_->next);
}

void ASIORegistryList::read(const std::filesystem::path& trustedFolder) {
    RegistryKeyHandle drivers;
    if (RegistryKeyHandle::open(RegistryHive::Machine, kDriversKey, RegistryView::Bits64,
                                RegistryAccess::Read, drivers) != RegistryStatus::Ok)
        return;
    std::vector<std::string> names;
    if (drivers.subKeyNames(names) != RegistryStatus::Ok) return;

    std::unique_ptr<ASIORegistryEntry>* tail = &entries_;
    for (const auto& subKey : names) {
        if (characterCount(subKey) >= kMaxSubKeyChars) break;
        const std::string driverKey = std::string(kDriversKey) + "\\" + subKey;

        std::string classId;
        if (!readText(driverKey, "clsid", classId)) continue;
        OV::GP::toLowerUtf8(classId);
        const std::string classKey = findClassKey(classId);
        if (classKey.empty()) continue;
        std::string module;
        if (!readText(classKey + "\\InprocServer32", "", module) || module.empty() ||
            characterCount(module) > kMaxModulePathChars)
            continue;
        if (!isTrustedDriverModule(module, trustedFolder)) continue;

        auto entry = std::make_unique<ASIORegistryEntry>();
        entry->id = count_;
        if (characterCount(classId) <= kMaxClassIdChars) ASIOClassId::parse(classId, entry->classId);
        std::string name;
        if (!readText(driverKey, "description", name)) name = subKey;
        entry->name = cutAtCharacter(std::move(name), kMaxNameBytes);
        entry->modulePath = module;
        *tail = std::move(entry);
        tail = &(*tail)->next;
        ++count_;
    }
}

const ASIORegistryEntry* ASIORegistryList::entry(int32_t id) const {
    return findEntry(id);
}

ASIORegistryEntry* ASIORegistryList::findEntry(int32_t id) const {
    for (auto* e = entries_.get(); e; e = e->next.get())
        if (e->id == id) return e;
    return nullptr;
}

int32_t ASIORegistryList::getDriverName(int32_t id, char* buffer, int32_t size) const {
    if (!buffer) return kInvalidArgument;
    const auto* e = entry(id);
    if (!e) return kNoEntry;
    if (size <= 0) return 0;
    const auto room = static_cast<size_t>(size);
    if (e->name.size() < room) {
        std::memcpy(buffer, e->name.c_str(), e->name.size() + 1);
        return 0;
    }
    // The name, cut so that "..." and the terminator still fit; a buffer too small for that gets the dots
    // (and the terminator) that fit.
    const size_t keep = room >= 4 ? room - 4 : 0;
    std::memcpy(buffer, e->name.data(), keep);
    const size_t dots = std::min<size_t>(3, room - 1 - keep);
    std::memset(buffer + keep, '.', dots);
    buffer[keep + dots] = '\0';
    return 0;
}

int32_t ASIORegistryList::createDriver(int32_t id, ASIODriverInterface** out) {
    if (!out) return kInvalidArgument;
    auto* e = findEntry(id);
    if (!e) return kNoEntry;
    if (e->driver) return kAlreadyCreated;
    *out = nullptr;
    // The module or its folders may have changed since the list was read; the file checked now is the
    // file loaded.
    const int fd = openTrustedDriverModule(e->modulePath, trustedFolder_);
    if (fd < 0) return kASIONotPresent;
    auto* library = OV::PLATFORM::openLibraryDescriptor(fd);
    ::close(fd);
    if (!library) return kASIONotPresent;
    auto create = reinterpret_cast<ASIOCreateFunction>(
        OV::PLATFORM::findLibrarySymbol(library, kASIOCreateFunctionName));
    ASIODriverInterface* driver = nullptr;
    const int32_t result = create ? create(&e->classId, &driver) : kASIONotPresent;
    if (result != kASIOOk || !driver) {
        if (driver) driver->release();
        OV::PLATFORM::closeLibrary(library);
        return result != kASIOOk ? result : kASIONotPresent;
    }
    e->library = library;
    e->driver = driver;
    *out = driver;
    return 0;
}

int32_t ASIORegistryList::releaseDriver(int32_t id) {
    auto* e = findEntry(id);
    if (!e) return 0;
    if (e->driver) e->driver->release();
    e->driver = nullptr;
    if (e->library) OV::PLATFORM::closeLibrary(e->library);
    e->library = nullptr;
    return 0;
}

} // namespace OV::ZSA
