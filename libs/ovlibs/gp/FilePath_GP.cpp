// Folders, path text, path relations, file services, the monotonic clock and the module handle.
#include "gp/FilePath_GP.h"

#include "platform/folders/MonotonicClock.h"
#include "platform/folders/ShellFiles.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace OV::GP {

namespace fs = std::filesystem;

const std::string makerFolderName = "Orvalis";

namespace {

fs::path withMakerFolder(const fs::path& folder) {
    return folder / toPathString(makerFolderName);
}

// The path with one trailing separator removed, the root itself excepted.
fs::path withoutTrailingSeparator(const fs::path& path) {
    std::string text = path.native();
    if (text.size() > 1 && text.back() == '/') {
        text.pop_back();
        return fs::path(text);
    }
    return path;
}

std::vector<fs::path> elementsOf(const fs::path& path) {
    return std::vector<fs::path>(path.begin(), path.end());
}

// Steps 2 to 4 of the containment test, after the roots were compared.
bool containsElements(const fs::path& folder, const fs::path& path) {
    std::vector<fs::path> folderElements = elementsOf(withoutTrailingSeparator(folder));
    std::vector<fs::path> pathElements = elementsOf(withoutTrailingSeparator(path));
    if (pathElements.size() < folderElements.size()) return false;
    for (size_t i = 0; i < folderElements.size(); ++i)
        if (folderElements[i] != pathElements[i]) return false;
    return true;
}

bool sameRoots(const fs::path& folder, const fs::path& path) {
    return !folder.empty() && !path.empty() && folder.root_name() == path.root_name();
}

} // namespace

fs::path getKnownFolderPath(KnownFolderId folder) {
    fs::path out;
    if (!OV::PLATFORM::knownFolderPath(folder, out))
        throw fs::filesystem_error("Could not retrieve known folder path", std::error_code());
    return out;
}

fs::path getPublicDocumentsFolder() {
    return getKnownFolderPath(KnownFolderId::PublicDocuments);
}
fs::path getPublicDocumentsMakerFolder() {
    return withMakerFolder(getPublicDocumentsFolder());
}
fs::path getProgramFilesCommonFolder() {
    return getKnownFolderPath(KnownFolderId::ProgramFilesCommon);
}
fs::path getProgramFilesCommonMakerFolder() {
    return withMakerFolder(getProgramFilesCommonFolder());
}
fs::path getProgramFilesCommonX86MakerFolder() {
    return withMakerFolder(getKnownFolderPath(KnownFolderId::ProgramFilesCommonX86));
}
fs::path getLocalAppDataMakerFolder() {
    return withMakerFolder(getKnownFolderPath(KnownFolderId::LocalAppData));
}
fs::path getDocumentsFolder() {
    return getKnownFolderPath(KnownFolderId::Documents);
}
fs::path getDocumentsMakerFolder() {
    return withMakerFolder(getDocumentsFolder());
}
fs::path getMusicFolder() {
    return getKnownFolderPath(KnownFolderId::Music);
}
fs::path getPicturesFolder() {
    return getKnownFolderPath(KnownFolderId::Pictures);
}

fs::path getHomeFolder() {
    fs::path profile;
    if (OV::PLATFORM::knownFolderPath(KnownFolderId::Profile, profile)) return profile;
    if (const char* userProfile = std::getenv("USERPROFILE")) return toPathString(userProfile);
    const char* drive = std::getenv("HOMEDRIVE");
    const char* path = std::getenv("HOMEPATH");
    if (drive == nullptr || path == nullptr)
        throw fs::filesystem_error("Home folder cannot be inferred", std::error_code());
    return toPathString(std::string(drive) + path);
}

fs::path toPathString(const std::string& text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string fromPathString(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

bool containsPath(const fs::path& folder, const fs::path& path) {
    return sameRoots(folder, path) && containsElements(folder, path);
}

bool containsParentOf(const fs::path& folder, const fs::path& path) {
    if (!sameRoots(folder, path)) return false;
    return containsElements(folder, path.parent_path());
}

fs::path realPathOf(const fs::path& path) {
    if (path.empty()) return {};
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    if (error) return {};
    return real;
}

bool containsRealPath(const fs::path& folder, const fs::path& path) {
    const fs::path realFolder = realPathOf(folder);
    const fs::path realPath = realPathOf(path);
    return containsPath(realFolder, realPath);
}

boost::posix_time::ptime getFileTime(const fs::path& path, int32_t which) {
    using boost::posix_time::ptime;
    if (which < 0 || which > 2) return ptime(boost::posix_time::not_a_date_time);
    int64_t microseconds = 0;
    if (!OV::PLATFORM::fileTimeMicroseconds(withoutTrailingSeparator(path),
                                            static_cast<OV::PLATFORM::FileTimeKind>(which), microseconds))
        return ptime(boost::posix_time::not_a_date_time);
    // Whole days first: the microsecond count of a far date does not fit the duration type's hours.
    constexpr int64_t kDay = 86'400'000'000LL;
    int64_t days = microseconds / kDay;
    int64_t rest = microseconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    boost::gregorian::date epoch(1970, 1, 1);
    return ptime(epoch + boost::gregorian::days(static_cast<long>(days)),
                 boost::posix_time::microseconds(rest));
}

boost::posix_time::ptime getLastWriteTime(const fs::path& path) {
    return getFileTime(path, 1);
}

bool FilePath::isHidden(const fs::path& path) {
    return OV::PLATFORM::isHiddenFile(path);
}

bool FilePath::createShortcut(const fs::path& target, fs::path& location, bool inFolder) {
    if (target.empty() || location.empty()) return false;
    fs::path link = location;
    if (inFolder) {
        // A folder given as "x/." or "x/.." loses that element but keeps its separator.
        if (link.filename() == "." || link.filename() == "..") link = link.parent_path() / "";
        link /= target.filename();
    }
    const std::string extension = ".lnk";
    const std::string& name = link.native();
    if (name.size() < extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        link += extension;
    std::error_code error;
    fs::path absoluteTarget = fs::absolute(target, error);
    if (error || !OV::PLATFORM::createSymbolicLink(absoluteTarget, link)) return false;
    location = link;
    return true;
}

bool FilePath::createShortcutNamed(const fs::path& target, fs::path& folder) {
    return createShortcut(target, folder, true);
}

bool FilePath::resolveShortcut(fs::path& path) {
    fs::path target;
    if (!OV::PLATFORM::readSymbolicLink(path, target)) return false;
    path = target;
    return true;
}

int64_t monotonicNanoseconds() {
    // The counter runs at a whole fraction of a second, so the scale is an exact integer.
    static_assert(1'000'000'000 % OV::PLATFORM::kMonotonicFrequency == 0);
    return OV::PLATFORM::monotonicMicroseconds() * (1'000'000'000 / OV::PLATFORM::kMonotonicFrequency);
}

ModuleHandle getOwnModuleHandle() {
    static std::atomic<ModuleHandle> cached{nullptr};
    ModuleHandle handle = cached.load(std::memory_order_acquire);
    if (handle == nullptr) {
        handle = OV::PLATFORM::moduleBaseOf(reinterpret_cast<const void*>(&getOwnModuleHandle));
        cached.store(handle, std::memory_order_release);
    }
    return handle;
}

ModuleHandle& getModuleInstance(ModuleHandle& out) {
    out = getOwnModuleHandle();
    return out;
}

} // namespace OV::GP
