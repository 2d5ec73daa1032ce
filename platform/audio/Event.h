// An event object on an eventfd: manual reset (stays signalled until reset) or auto reset (a completed
// wait takes the signal), set and reset from any thread, and a wait for all of a list of events with a
// time-out. The audio thread waits on these: set, reset and waitAll neither allocate nor lock (waitAll
// keeps its poll list on the stack for up to maxWaitEvents events).
#pragma once

#include <cstddef>
#include <cstdint>

namespace OV::PLATFORM {

enum class WaitResult { completed, timedOut, failed };

class Event {
public:
    static constexpr std::size_t maxWaitEvents = 64;
    // A time-out that never runs out.
    static constexpr int64_t infinite = -1;

    Event(bool manualReset, bool initiallySet);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // False when the eventfd could not be made; such an event fails every wait.
    bool valid() const { return fd_ >= 0; }
    bool manualReset() const { return manualReset_; }
    void set();
    void reset();
    // Whether the event is signalled now; takes nothing.
    bool isSet() const;
    // The descriptor that polls readable while the event is signalled.
    int descriptor() const { return fd_; }

    // Waits until every event is signalled at the same moment, then takes the signal of the auto-reset
    // ones; timedOut once timeoutMs milliseconds have passed (0 looks once). More than maxWaitEvents
    // events, a null or invalid event, or a failed poll answer failed.
    static WaitResult waitAll(Event* const* events, std::size_t count, int64_t timeoutMs);

private:
    int fd_ = -1;
    bool manualReset_ = false;
};

} // namespace OV::PLATFORM
