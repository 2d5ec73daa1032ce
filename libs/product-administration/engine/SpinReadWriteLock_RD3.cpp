// The engine's data lock.
#include "product-administration/engine/SpinReadWriteLock_RD3.h"

#include <chrono>
#include <thread>

namespace OV::RD3 {

namespace {
constexpr auto kRetryPause = std::chrono::milliseconds(10);
} // namespace

void SpinReadWriteLock::takeSpinFlag() {
    while (spin.exchange(1, std::memory_order_acquire) != 0) {
    }
}

bool SpinReadWriteLock::lockShared(bool wait) {
    for (;;) {
        if (spin.exchange(1, std::memory_order_acquire) == 0) {
            if (writer.load() == 0) {
                readers.fetch_add(1);
                spin.store(0, std::memory_order_release);
                return true;
            }
            spin.store(0, std::memory_order_release);
        }
        if (!wait) return false;
        std::this_thread::sleep_for(kRetryPause);
    }
}

void SpinReadWriteLock::unlockShared() {
    takeSpinFlag();
    if (readers.load() > 0) readers.fetch_sub(1);
    spin.store(0, std::memory_order_release);
}

bool SpinReadWriteLock::lockExclusive(bool wait) {
    for (;;) {
        if (spin.exchange(1, std::memory_order_acquire) == 0) {
            if (writer.load() == 0 && readers.load() == 0) {
                writer.store(1);
                spin.store(0, std::memory_order_release);
                return true;
            }
            spin.store(0, std::memory_order_release);
        }
        if (!wait) return false;
        std::this_thread::sleep_for(kRetryPause);
    }
}

void SpinReadWriteLock::unlockExclusive() {
    takeSpinFlag();
    writer.store(0);
    spin.store(0, std::memory_order_release);
}

} // namespace OV::RD3
