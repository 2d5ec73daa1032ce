#include "platform/folders/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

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
bool syncFolderEntry(const std::filesystem::path& folder, int& error) {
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

void fail(PreparedFile& file, std::string failure) {
    file.result.ok = false;
    file.result.failedAt = ReplaceFileResult::Step::write;
    file.result.failure = std::move(failure);
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    file.temporary.clear();
}

// The new file's data made durable; it was closed after writing, so it is opened again (never through a
// link: the name is ours, made exclusively).
void syncData(PreparedFile& file) {
    if (!file.result.ok || file.temporary.empty()) return;
    const int fd = ::open(file.temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        fail(file, systemFailure("could not sync " + file.temporary.string(), error));
        return;
    }
    ::close(fd);
}

} // namespace

PreparedFile prepareFile(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    PreparedFile file;
    file.target = target;
    ReplaceFileResult& result = file.result;
    result.failedAt = ReplaceFileResult::Step::create;
    if (target.filename().empty()) {
        result.failure = "not a file name: " + target.string();
        return file;
    }
    int error = 0;
    const int fd = createBeside(target, file.temporary, error);
    if (fd < 0) {
        file.temporary.clear();
        result.failure = systemFailure("could not create a file beside " + target.string(), error);
        return file;
    }
    // A target that is not there (or a link) leaves the new file's own permissions.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0) existing.st_mode = 0;
    result.failedAt = ReplaceFileResult::Step::write;
    if (S_ISDIR(existing.st_mode)) {
        ::close(fd);
        fail(file, "a folder is in the way: " + target.string());
        return file;
    }
    std::string failure;
    if (S_ISREG(existing.st_mode) && ::fchmod(fd, existing.st_mode & 07777) != 0)
        failure = systemFailure("could not keep the permissions of " + target.string(), errno);
    if (failure.empty() && !writeAll(fd, bytes.data(), bytes.size(), error))
        failure = systemFailure("could not write " + file.temporary.string(), error);
    if (::close(fd) != 0 && failure.empty())
        failure = systemFailure("could not close " + file.temporary.string(), errno);
    if (!failure.empty()) {
        fail(file, std::move(failure));
        return file;
    }
    result.ok = true;
    result.failedAt = ReplaceFileResult::Step::none;
    return file;
}

PreparedFile prepareFile(const std::filesystem::path& target, std::string_view bytes) {
    return prepareFile(target, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void syncPreparedFiles(std::span<PreparedFile> files) {
    // Syncs waiting side by side share the file system's journal commits, where one after the other each
    // waits for its own.
    const size_t workers = std::min<size_t>(64, (files.size() + 7) / 8);
    if (workers <= 1) {
        for (PreparedFile& file : files)
            syncData(file);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++)
                syncData(files[i]);
        });
    for (std::thread& t : threads)
        t.join();
}

const ReplaceFileResult& placePreparedFile(PreparedFile& file) {
    if (!file.result.ok || file.temporary.empty()) return file.result;
    if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        fail(file, systemFailure(
                       "could not rename " + file.temporary.string() + " to " + file.target.string(), errno));
        return file.result;
    }
    file.temporary.clear();
    return file.result;
}

void discardPreparedFile(PreparedFile& file) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    file.temporary.clear();
}

bool syncFolder(const std::filesystem::path& folder, std::string& failure) {
    int error = 0;
    if (syncFolderEntry(folder, error)) return true;
    failure = systemFailure("could not sync the folder " + folder.string(), error);
    return false;
}

ReplaceFileResult replaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    PreparedFile file = prepareFile(target, bytes);
    syncPreparedFiles(std::span(&file, 1));
    ReplaceFileResult result = placePreparedFile(file);
    if (!result.ok) return result;
    // The new contents are in place either way; a folder that cannot be synced (some file systems
    // refuse) only leaves the rename less durable, which the text says.
    int error = 0;
    if (!syncFolderEntry(target.parent_path(), error))
        result.failure = systemFailure("could not sync the folder of " + target.string(), error);
    return result;
}

ReplaceFileResult replaceFile(const std::filesystem::path& target, std::string_view bytes) {
    return replaceFile(target, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace OV::PLATFORM
