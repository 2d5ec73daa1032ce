// The byte store under every stream: files, memory, windows, resources, compressed and container
// storages all implement this interface. I/O failure never throws; it is recorded in `state`.
// A storage is used by one thread at a time; its owner guards any sharing.
#pragma once

#include <cstdint>

namespace OV::GP {

class IStorage {
public:
    enum Mode : int32_t { ModeNone = 0, ModeRead = 1, ModeWrite = 2, ModeReadWrite = 3 };
    enum State : int32_t { StateClosed = 0, StateGood = 1, StateEnd = 2, StateError = 3 };
    enum Origin : int32_t { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

    IStorage() = default;
    IStorage(const IStorage&) = delete;
    IStorage& operator=(const IStorage&) = delete;

    // Every storage closes itself on destruction.
    virtual ~IStorage() = default;

    // Only state 0 counts as closed: a file whose open failed stays in state 3 and still answers true.
    virtual bool isOpen() const { return state != StateClosed; }
    virtual uint64_t read(void* buffer, uint64_t size) = 0;
    virtual uint64_t write(const void* buffer, uint64_t size) = 0;
    // 32-bit position for the many readers that use it. A position that does not fit answers -1
    // and marks the storage failed rather than wrapping into a plausible small value.
    virtual int32_t tell();
    virtual int64_t tell64() = 0;
    // 32-bit seek; a relative or from-end seek that would land beyond the 32-bit range fails
    // (state 3) and leaves the position where it was.
    virtual void seek(int32_t offset, int32_t origin);
    virtual void seek64(int64_t offset, int32_t origin) = 0;

    // True in the states that accept reads, writes and relative seeks.
    bool isUsable() const { return state == StateGood || state == StateEnd; }

    int32_t mode = ModeNone;
    int32_t state = StateClosed;
};

} // namespace OV::GP
