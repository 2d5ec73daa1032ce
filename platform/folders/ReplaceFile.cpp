#include "platform/folders/ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace OV::PLATFORM {

namespace {

std::string systemFailure(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

constexpr char kRandomLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";
// "." before the name, "." before the random part, the random part and ".tmp".
constexpr size_t kTemporaryExtra = 1 + 1 + kRandomLength + kTemporaryEnd.size();

// The target's name as the temporaries carry it: cut so that the longest name the file system allows
// still leaves room for the rest of the temporary's name, at a UTF-8 character's start so that the cut
// name stays readable.
std::string temporaryStem(const std::filesystem::path& target) {
    std::string name = target.filename().string();
    const size_t room = NAME_MAX - kTemporaryExtra;
    if (name.size() <= room) return name;
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new file beside the target, created exclusively so that no planted file or link is opened:
// ".<name>.<random>.tmp". The writer holds a lock on it until the rename is done; that lock is what
// tells a temporary in use from one a killed writer left (the system drops a dead process's locks).
// A cleaner that locked and removed the new name first makes this try another one.
int createBeside(const std::filesystem::path& target, std::filesystem::path& temporary, int& error) {
    std::random_device seed;
    std::mt19937_64 pick((uint64_t(seed()) << 32) ^ seed() ^ uint64_t(::getpid()));
    const std::string stem = "." + temporaryStem(target) + ".";
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string suffix;
        for (size_t i = 0; i < kRandomLength; ++i)
            suffix += kRandomLetters[pick() % (sizeof kRandomLetters - 1)];
        temporary = target.parent_path() / (stem + suffix + std::string(kTemporaryEnd));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            error = errno;
            if (error != EEXIST) return -1;
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(temporary.c_str(), &named) == 0 && sameFile(opened, named))
            return fd;
        ::close(fd);
        error = EEXIST;
    }
    return -1;
}

// A temporary's name: the stem (".<name>."), the random part and ".tmp"; an empty stem stands for any.
bool isTemporaryOf(const std::string& name, const std::string& stem) {
    if (stem.empty()) {
        if (name.size() < kTemporaryExtra + 1 || name[0] != '.') return false;
        if (name[name.size() - kTemporaryEnd.size() - kRandomLength - 1] != '.') return false;
    } else if (name.size() != stem.size() + kRandomLength + kTemporaryEnd.size() ||
               name.compare(0, stem.size(), stem) != 0) {
        return false;
    }
    if (name.compare(name.size() - kTemporaryEnd.size(), kTemporaryEnd.size(), kTemporaryEnd) != 0)
        return false;
    return name.substr(name.size() - kTemporaryEnd.size() - kRandomLength, kRandomLength)
               .find_first_not_of(kRandomLetters) == std::string::npos;
}

// The temporaries in the folder (of the target the stem names, or of any) that no writer holds any
// more: files of this user whose lock can be taken. The lock is held while the name is checked and
// removed, so a writer that has just made the name gives it up rather than write into a removed file.
void removeStale(const std::filesystem::path& folder, const std::string& stem) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (!isTemporaryOf(path.filename().string(), stem)) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            sameFile(opened, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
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
    file.lock.reset();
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

void removeStaleTemporaries(const std::filesystem::path& folder) {
    removeStale(folder, std::string());
}

PreparedFile prepareFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         std::optional<uint32_t> mode, StaleTemporaries stale) {
    PreparedFile file;
    file.target = target;
    ReplaceFileResult& result = file.result;
    result.failedAt = ReplaceFileResult::Step::create;
    if (target.filename().empty()) {
        result.failure = "not a file name: " + target.string();
        return file;
    }
    if (stale == StaleTemporaries::remove)
        removeStale(target.parent_path(), "." + temporaryStem(target) + ".");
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
    // A second descriptor of the same open file keeps the lock past the close below, until the file is
    // placed or dropped.
    if (const int lockHolder = ::dup(fd); lockHolder >= 0)
        file.lock = std::shared_ptr<void>(nullptr, [lockHolder](void*) { ::close(lockHolder); });
    else
        failure = systemFailure("could not keep " + file.temporary.string() + " locked", errno);
    if (failure.empty() && mode && ::fchmod(fd, static_cast<mode_t>(*mode & 07777)) != 0)
        failure = systemFailure("could not set the permissions of " + file.temporary.string(), errno);
    else if (failure.empty() && !mode && S_ISREG(existing.st_mode) &&
             ::fchmod(fd, existing.st_mode & 07777) != 0)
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

PreparedFile prepareFile(const std::filesystem::path& target, std::string_view bytes,
                         std::optional<uint32_t> mode, StaleTemporaries stale) {
    return prepareFile(target, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), mode,
                       stale);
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
    file.lock.reset();
    return file.result;
}

void discardPreparedFile(PreparedFile& file) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    file.temporary.clear();
    file.lock.reset();
}

bool syncFolder(const std::filesystem::path& folder, std::string& failure) {
    int error = 0;
    if (syncFolderEntry(folder, error)) return true;
    failure = systemFailure("could not sync the folder " + folder.string(), error);
    return false;
}

ReplaceFileResult replaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                              std::optional<uint32_t> mode) {
    PreparedFile file = prepareFile(target, bytes, mode);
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

ReplaceFileResult replaceFile(const std::filesystem::path& target, std::string_view bytes,
                              std::optional<uint32_t> mode) {
    return replaceFile(target, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), mode);
}

} // namespace OV::PLATFORM
