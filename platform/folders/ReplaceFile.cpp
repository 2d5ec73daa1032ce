#include "platform/folders/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace OV::PLATFORM {

namespace {

std::string systemFailure(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// A new file beside the target, created exclusively so that no planted file or link is opened:
// ".<name>.<random>.tmp".
int createBeside(const std::filesystem::path& target, std::filesystem::path& temporary, int& error) {
    std::random_device seed;
    std::mt19937_64 pick((uint64_t(seed()) << 32) ^ seed() ^ uint64_t(::getpid()));
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 12; ++i)
            suffix += digits[pick() % 36];
        temporary = target.parent_path() / ("." + target.filename().string() + "." + suffix + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) return fd;
        error = errno;
        if (error != EEXIST) return -1;
    }
    return -1;
}

bool writeAll(int fd, const uint8_t* bytes, size_t size, int& error) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The rename is durable once the folder's entry is: without this a crash can bring back the old name.
bool syncFolder(const std::filesystem::path& folder, int& error) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) error = errno;
    ::close(fd);
    return ok;
}

} // namespace

ReplaceFileResult replaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    ReplaceFileResult result;
    result.failedAt = ReplaceFileResult::Step::create;
    if (target.filename().empty()) {
        result.failure = "not a file name: " + target.string();
        return result;
    }
    std::filesystem::path temporary;
    int error = 0;
    const int fd = createBeside(target, temporary, error);
    if (fd < 0) {
        result.failure = systemFailure("could not create a file beside " + target.string(), error);
        return result;
    }
    // A target that is not there (or a link) leaves the new file's own permissions.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0) existing.st_mode = 0;
    result.failedAt = ReplaceFileResult::Step::write;
    if (S_ISDIR(existing.st_mode)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        result.failure = "a folder is in the way: " + target.string();
        return result;
    }
    bool ok = true;
    if (S_ISREG(existing.st_mode) && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        ok = false;
        result.failure = systemFailure("could not keep the permissions of " + target.string(), errno);
    }
    if (ok && !writeAll(fd, bytes.data(), bytes.size(), error)) {
        ok = false;
        result.failure = systemFailure("could not write " + temporary.string(), error);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        result.failure = systemFailure("could not sync " + temporary.string(), errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        result.failure = systemFailure("could not close " + temporary.string(), errno);
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        result.failure =
            systemFailure("could not rename " + temporary.string() + " to " + target.string(), errno);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return result;
    }
    // The new contents are in place either way; a folder that cannot be synced (some file systems
    // refuse) only leaves the rename less durable, which the text says.
    result.ok = true;
    result.failedAt = ReplaceFileResult::Step::none;
    if (!syncFolder(target.parent_path(), error))
        result.failure = systemFailure("could not sync the folder of " + target.string(), error);
    return result;
}

ReplaceFileResult replaceFile(const std::filesystem::path& target, std::string_view bytes) {
    return replaceFile(target, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace OV::PLATFORM
