// A reader/writer lock of one mutex and two condition variables that never starves writers: a writer
// that waits for readers to leave keeps new readers out. Try reads answer at once, so the audio thread
// can use them; they fail while a writer holds the lock or waits for it.
// Any thread. Errors of the mutex and condition variables end the process.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace OV::ZSA {

class SharedMutex {
public:
    static constexpr uint32_t fullReaders = UINT32_MAX;

    SharedMutex() = default;
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void lock();
    void unlock();
    void lockSharedBlocking();
    bool tryLockShared();
    void unlockShared();

    // Snapshots for tests and traces.
    uint32_t readerCount();
    bool writerPresent();

private:
    std::mutex mutex;
    std::condition_variable writerGate;
    std::condition_variable entryGate;
    uint32_t readers = 0;
    bool writer = false;
};

// Scoped holds.
class SharedHold {
public:
    explicit SharedHold(SharedMutex& m) : mutex(m) { mutex.lockSharedBlocking(); }
    ~SharedHold() { mutex.unlockShared(); }
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;

private:
    SharedMutex& mutex;
};

class TrySharedHold {
public:
    explicit TrySharedHold(SharedMutex& m) : mutex(m), held(m.tryLockShared()) {}
    ~TrySharedHold() {
        if (held) mutex.unlockShared();
    }
    TrySharedHold(const TrySharedHold&) = delete;
    TrySharedHold& operator=(const TrySharedHold&) = delete;
    explicit operator bool() const { return held; }

private:
    SharedMutex& mutex;
    bool held;
};

class ExclusiveHold {
public:
    explicit ExclusiveHold(SharedMutex& m) : mutex(m) { mutex.lock(); }
    ~ExclusiveHold() { mutex.unlock(); }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

private:
    SharedMutex& mutex;
};

} // namespace OV::ZSA
