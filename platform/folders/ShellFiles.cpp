// File times, hidden names, symbolic links and module addresses.
#include "platform/folders/ShellFiles.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::PLATFORM {

namespace fs = std::filesystem;

bool fileTimeMicroseconds(const fs::path& file, FileTimeKind kind, int64_t& out) {
    unsigned mask = 0;
    switch (kind) {
    case FileTimeKind::Creation:
        mask = STATX_BTIME;
        break;
    case FileTimeKind::LastWrite:
        mask = STATX_MTIME;
        break;
    case FileTimeKind::LastAccess:
        mask = STATX_ATIME;
        break;
    default:
        return false;
    }
    struct statx info {};
    if (statx(AT_FDCWD, file.c_str(), AT_STATX_SYNC_AS_STAT, mask | STATX_TYPE, &info) != 0) return false;
    if ((info.stx_mask & mask) == 0) return false;
    // Folders have no times here: the callers ask for files only, and a folder's times say nothing about the
    // content they track.
    if ((info.stx_mask & STATX_TYPE) != 0 && S_ISDIR(info.stx_mode)) return false;
    const statx_timestamp& t = kind == FileTimeKind::Creation    ? info.stx_btime
                               : kind == FileTimeKind::LastWrite ? info.stx_mtime
                                                                 : info.stx_atime;
    out = static_cast<int64_t>(t.tv_sec) * 1'000'000 + static_cast<int64_t>(t.tv_nsec / 1000);
    return true;
}

bool isHiddenFile(const fs::path& file) {
    if (file.empty()) return false;
    std::error_code error;
    fs::path normal = fs::absolute(file, error).lexically_normal();
    if (error) return false;
    if (!normal.has_filename()) normal = normal.parent_path();
    const std::string name = normal.filename().string();
    if (name.size() < 2 || name[0] != '.' || name == "..") return false;
    struct stat info {};
    return lstat(normal.c_str(), &info) == 0;
}

bool createSymbolicLink(const fs::path& target, const fs::path& link) {
    if (target.empty() || link.empty() || !link.has_filename()) return false;
    static std::atomic<unsigned> counter{0};
    // Hidden beside the link: one that a process killed before its rename leaves behind is no shortcut
    // of the folder's listings, which leave hidden entries out.
    const fs::path temporary =
        link.parent_path() / ("." + link.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                              std::to_string(counter.fetch_add(1)));
    if (symlink(target.c_str(), temporary.c_str()) != 0) return false;
    if (rename(temporary.c_str(), link.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool readSymbolicLink(const fs::path& link, fs::path& target) {
    std::error_code error;
    fs::path stored = fs::read_symlink(link, error);
    if (error || stored.empty()) return false;
    if (stored.is_relative()) stored = (fs::absolute(link, error).parent_path() / stored).lexically_normal();
    if (error) return false;
    target = stored;
    return true;
}

const void* moduleBaseOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

} // namespace OV::PLATFORM
