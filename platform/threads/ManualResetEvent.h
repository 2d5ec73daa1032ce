// A manual-reset event: once set it stays signalled, releasing every waiter, until it is reset. Any thread
// may set, reset or wait; the object must outlive every waiter.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace OV::PLATFORM {

class ManualResetEvent {
public:
    ManualResetEvent() = default;
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    // Blocks until the event is set (at once when it already is).
    void wait();
    // False when the time ran out before the event was set.
    bool waitFor(std::chrono::milliseconds timeout);
    bool isSet();

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool signalled = false;
};

} // namespace OV::PLATFORM
