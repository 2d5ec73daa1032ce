// File storage over stdio with open file description locks.
#include "gp/FileStorage_GP.h"

#include "platform/folders/FileLock.h"

#include <boost/filesystem/operations.hpp>

#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::GP {

namespace {

// The size is taken by name, as the file system reports it for the path; the file-system library
// raises its filesystem_error when it cannot.
uint64_t fileSizeByName(const std::filesystem::path& path) {
    return boost::filesystem::file_size(boost::filesystem::path(path.native()));
}

} // namespace

FileStorage::~FileStorage() {
    close();
}

bool FileStorage::open(const std::filesystem::path& newPath, int32_t newMode, int32_t lock) {
    if (isOpen()) close();

    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(newPath, statusError);
    const bool exists = std::filesystem::exists(status);
    if (statusError && status.type() != std::filesystem::file_type::not_found) return false;

    // "e" keeps the descriptor out of child processes.
    const char* cMode = nullptr;
    switch (newMode) {
    case ModeRead:
        cMode = "rbe";
        break;
    case ModeWrite:
        cMode = "wbe";
        break;
    case ModeReadWrite:
        cMode = exists ? "r+be" : "w+be";
        break;
    default:
        return false;
    }
    if (newMode == ModeRead && std::filesystem::is_directory(status)) {
        state = StateError;
        return false;
    }

    file = std::fopen(newPath.c_str(), cMode);
    if (file == nullptr) {
        state = StateError;
        return false;
    }

    if (lock == LockOrFail || lock == LockAndWait) {
        // An exclusive lock needs a writable description; a file opened only for reading takes the
        // read lock, which still excludes every exclusive holder.
        const bool exclusive = (newMode & ModeWrite) != 0;
        if (!PLATFORM::lockWholeFile(::fileno(file), exclusive, lock == LockAndWait)) {
            std::fclose(file);
            file = nullptr;
            state = StateError;
            return false;
        }
    }

    uint64_t size = 0;
    try {
        size = fileSizeByName(newPath);
    } catch (...) {
        std::fclose(file);
        file = nullptr;
        state = StateClosed;
        throw;
    }

    locked = lock != NoLock;
    mode = newMode;
    state = StateGood;
    path = newPath;
    sizeAtOpen = size;
    return true;
}

bool FileStorage::openRegularFile(const std::filesystem::path& newPath) {
    if (isOpen()) close();
    state = StateError;
    // By name first, so that no device is opened at all; then by the opened file, which a swap of the
    // name in between cannot change. A FIFO opened without O_NONBLOCK would wait for a writer.
    struct stat named {};
    if (::stat(newPath.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
    const int fd = ::open(newPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    locked = false;
    mode = ModeRead;
    state = StateGood;
    path = newPath;
    sizeAtOpen = static_cast<uint64_t>(opened.st_size);
    return true;
}

void FileStorage::close() {
    if (state == StateClosed) return;
    if (file != nullptr) {
        if (locked) {
            std::fflush(file);
            PLATFORM::unlockWholeFile(::fileno(file));
        }
        std::fclose(file);
    }
    mode = ModeNone;
    state = StateClosed;
    file = nullptr;
    sizeAtOpen = 0;
    path.clear();
    locked = false;
}

void FileStorage::flush() {
    if (file == nullptr) return;
    std::fflush(file);
    sizeAtOpen = fileSizeByName(path);
}

uint64_t FileStorage::read(void* buffer, uint64_t size) {
    if (!isUsable() || file == nullptr) return 0;
    const size_t got = std::fread(buffer, 1, size, file);
    if (got == size) {
        state = std::feof(file) ? StateEnd : StateGood;
    } else {
        // A short read is an error, not an end.
        state = StateError;
    }
    return got;
}

uint64_t FileStorage::write(const void* buffer, uint64_t size) {
    if (!isUsable() || file == nullptr) return 0;
    if (std::fwrite(buffer, 1, size, file) == size) {
        state = StateGood;
        return size;
    }
    state = StateError;
    return 0;
}

int64_t FileStorage::tell64() {
    if (!isOpen() || file == nullptr) return -1;
    const int64_t position = ::ftello(file);
    if (position < 0) state = StateError;
    return position;
}

void FileStorage::seek64(int64_t offset, int32_t origin) {
    if (state == StateClosed || file == nullptr) return;
    int whence;
    switch (origin) {
    case FromStart:
        whence = SEEK_SET;
        break;
    case FromCurrent:
        if (!isUsable()) return;
        whence = SEEK_CUR;
        break;
    case FromEnd:
        whence = SEEK_END;
        break;
    default:
        return;
    }
    if (::fseeko(file, static_cast<off_t>(offset), whence) != 0) {
        state = StateError;
        return;
    }
    // A successful seek clears an error; an end state lasts until the next read.
    if (state == StateError) state = StateGood;
}

} // namespace OV::GP
