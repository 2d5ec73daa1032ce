// The synth modules' user-interface timers over the framework's event timers: each timer a module adds
// becomes an event-timer node whose ticks reach the module as event 2 with the module's own payload.
// Main thread only, like the event timers themselves.
#pragma once

#include "synth/modules/TimerService_DSP.h"

namespace OV::HALVION {

class EventTimerService final : public TimerService {
public:
    // Answers null when no event-timer manager exists yet.
    TimerHandle addTimer(TimerTarget* target, int32_t periodMs, int32_t priority) override;
    void removeTimer(TimerTarget* target, TimerHandle timer) override;

    // Installs the process's service when none is installed; the service stays for the process.
    static void installIfNone();
};

} // namespace OV::HALVION
