// The engine's data lock: many readers or one exclusive holder, built from atomic flags only. The exclusive
// side belongs to a running scan: it is taken on the thread that starts the scan and released on the scan's
// thread when it completes, which an operating-system lock would not allow. Waiting callers sleep 10 ms
// between attempts; releases spin, since the spin flag is only ever held for a few instructions.
#pragma once

#include <atomic>
#include <cstdint>

namespace OV::RD3 {

class SpinReadWriteLock {
public:
    // False at once without wait while a writer holds the lock.
    bool lockShared(bool wait);
    void unlockShared();
    // False at once without wait while a writer or any reader holds the lock.
    bool lockExclusive(bool wait);
    void unlockExclusive();

    bool isExclusivelyLocked() const { return writer.load() != 0; }
    int32_t readerCount() const { return readers.load(); }

private:
    void takeSpinFlag();

    std::atomic<uint8_t> spin{0};
    std::atomic<int32_t> readers{0};
    std::atomic<uint8_t> writer{0};
};

} // namespace OV::RD3
