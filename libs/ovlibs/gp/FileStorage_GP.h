// A storage over a file opened through the C runtime, optionally holding an exclusive lock on the
// whole file against other openers (open file description locks, so two opens in one process
// exclude each other as well).
#pragma once

#include "gp/IStorage_GP.h"

#include <cstdio>
#include <filesystem>

namespace OV::GP {

class FileStorage : public IStorage {
public:
    enum Lock : int32_t { NoLock = 0, LockOrFail = 1, LockAndWait = 2 };

    FileStorage() = default;
    ~FileStorage() override;

    // Mode 1 reads an existing file (not a directory), 2 creates or truncates, 3 reads and writes an
    // existing file from its start or creates it. Lock 1 fails at once when another opener holds a
    // lock, lock 2 waits for it. A failed open of the file or its lock leaves state 3.
    // Throws boost::filesystem::filesystem_error when the size of the opened file cannot be taken.
    bool open(const std::filesystem::path& path, int32_t mode, int32_t lock = NoLock);
    // Mode 1 on a regular file only: a FIFO, a device, a socket or a folder is refused (state 3) without
    // waiting for a writer or touching the device, for files that outside names point at.
    bool openRegularFile(const std::filesystem::path& path);
    void close();
    // Writes buffered bytes out and takes the file's size again.
    void flush();

    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    int64_t tell64() override;
    void seek64(int64_t offset, int32_t origin) override;

    const std::filesystem::path& getPath() const { return path; }
    uint64_t getSizeAtOpen() const { return sizeAtOpen; }
    bool isLocked() const { return locked; }

private:
    std::filesystem::path path;
    std::FILE* file = nullptr;
    uint64_t sizeAtOpen = 0;
    bool locked = false;
};

} // namespace OV::GP
