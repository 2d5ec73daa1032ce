// The user-interface timers the synth modules use: a target receives event 2 on the user-interface
// thread every period, the way the application framework's event timers deliver it (the period is
// fitted by the timer manager to a multiple of its base period). The application installs the
// process's timer service once at start-up; tests install a manually ticked one. Without a service
// no timer runs and registrations answer a null handle.
#pragma once

#include <cstdint>

namespace OV::HALVION {

// Event id of a timer tick.
constexpr uint32_t timerEventId = 2;

using TimerHandle = void*;

// Payload of a timer tick: the handle addTimer returned and the fitted period in milliseconds.
struct TimerEventData {
    TimerHandle timer = nullptr;
    int32_t period = 0;
};

class TimerTarget {
public:
    virtual ~TimerTarget() = default;
    // The entry the timer calls; `extra` carries the elapsed milliseconds and is not passed on.
    virtual bool handleEvent(uint32_t id, const void* data, int64_t extra) {
        (void)extra;
        return onEvent(id, data);
    }
    // Answers whether the event was handled.
    virtual bool onEvent(uint32_t id, const void* data) {
        (void)id;
        (void)data;
        return false;
    }
};

class TimerService {
public:
    virtual ~TimerService() = default;
    // User-interface thread only.
    virtual TimerHandle addTimer(TimerTarget* target, int32_t periodMs, int32_t priority) = 0;
    // Removes the timer when it belongs to `target`; nothing for a null handle. Safe from inside
    // the target's own tick.
    virtual void removeTimer(TimerTarget* target, TimerHandle timer) = 0;

    // The process's service, or null. Set before any module that registers a timer is built.
    static TimerService* current();
    static void setCurrent(TimerService* service);
};

} // namespace OV::HALVION
