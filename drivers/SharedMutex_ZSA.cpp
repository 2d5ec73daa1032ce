// The reader/writer lock. Wake-ups happen after the mutex is released.
#include "drivers/SharedMutex_ZSA.h"

namespace OV::ZSA {

// Claims the writer flag first, which shuts entryGate to newcomers, then waits at writerGate until
// the readers already inside have left. unlock clears the flag and wakes entryGate, where blocked
// readers and further writers wait together.
void SharedMutex::lock() {
    std::unique_lock<std::mutex> hold(mutex);
    entryGate.wait(hold, [this] { return !writer; });
    writer = true;
    writerGate.wait(hold, [this] { return readers == 0; });
}

void SharedMutex::unlock() {
    {
        std::lock_guard<std::mutex> hold(mutex);
        writer = false;
    }
    entryGate.notify_all();
}

void SharedMutex::lockSharedBlocking() {
    std::unique_lock<std::mutex> hold(mutex);
    entryGate.wait(hold, [this] { return !writer && readers != fullReaders; });
    ++readers;
}

bool SharedMutex::tryLockShared() {
    std::lock_guard<std::mutex> hold(mutex);
    if (writer || readers == fullReaders) return false;
    ++readers;
    return true;
}

// Only the last reader out can let a claimed writer through, and only a count leaving fullReaders
// can admit a blocked reader, so other releases wake nobody. wasFull has to be read before the
// decrement.
void SharedMutex::unlockShared() {
    bool wakeWriter = false, wakeEntry = false;
    {
        std::lock_guard<std::mutex> hold(mutex);
        const bool wasFull = readers == fullReaders;
        --readers;
        wakeWriter = writer && readers == 0;
        wakeEntry = !writer && wasFull;
    }
    if (wakeWriter) writerGate.notify_one();
    if (wakeEntry) entryGate.notify_all();
}

uint32_t SharedMutex::readerCount() {
    std::lock_guard<std::mutex> hold(mutex);
    return readers;
}

bool SharedMutex::writerPresent() {
    std::lock_guard<std::mutex> hold(mutex);
    return writer;
}

} // namespace OV::ZSA
