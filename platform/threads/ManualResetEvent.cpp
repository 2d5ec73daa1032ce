// The manual-reset event over a mutex, a condition variable and a flag.
#include "platform/threads/ManualResetEvent.h"

namespace OV::PLATFORM {

void ManualResetEvent::set() {
    // Notified under the lock: a waiter that returns may destroy the event, and it cannot return before
    // the mutex is given up here.
    std::lock_guard<std::mutex> guard(mutex);
    signalled = true;
    condition.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard<std::mutex> guard(mutex);
    signalled = false;
}

void ManualResetEvent::wait() {
    std::unique_lock<std::mutex> lock(mutex);
    condition.wait(lock, [this] { return signalled; });
}

bool ManualResetEvent::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return condition.wait_for(lock, timeout, [this] { return signalled; });
}

bool ManualResetEvent::isSet() {
    std::lock_guard<std::mutex> guard(mutex);
    return signalled;
}

} // namespace OV::PLATFORM
