// The engine's tick counters: the control tick once per engine block of output samples, the ramp step
// every rampPeriod output samples, and the slow tick every inner x outer control ticks (about every
// 128 output samples).
//
// Threads: the render counts the control tick down atomically, and any thread may bring it forward to
// the next output sample (controlNow). The other counters belong to the audio thread, and to the
// engine's rate code while the audio thread is stopped.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace OV::HALVION {

class ControlTick {
public:
    // The rate code: the slow tick every max(64 / block, 1) x 2 control ticks (a block above 64
    // samples would give 0 and stop the slow tick for good), the ramp every second output sample; the
    // next output sample then ticks.
    void configure(int32_t blockSize) {
        slowInnerReload = std::max(64 / std::max(blockSize, 1), 1);
        slowOuterReload = 2;
        rampReload = 2;
        rearm();
    }
    // The next output sample runs the control tick, the ramp step and, at its control tick, the slow
    // tick.
    void rearm() {
        control.store(1, std::memory_order_release);
        ramp = 1;
        slowNow();
    }

    // Output samples until the control tick (1: the next one).
    int32_t samplesToControl() const { return control.load(std::memory_order_acquire); }
    // Counts one output sample: whether the control tick falls on it.
    bool countControl() { return control.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    // The control tick after this one comes `period` output samples on.
    void scheduleControl(int32_t period) { control.store(period, std::memory_order_release); }
    // Any thread: the next output sample runs the control tick.
    void controlNow() { control.store(1, std::memory_order_release); }

    // Output samples until the ramp step (at least 1).
    int32_t samplesToRamp() const { return std::max(ramp, 1); }
    // Counts one output sample: whether the ramp step falls on it.
    bool countRamp() {
        if (--ramp > 0) return false;
        ramp = rampReload;
        return true;
    }
    // The next output sample runs the ramp step (a control tick has just run).
    void rampNow() { ramp = 1; }

    // Counts one control tick: whether the slow tick falls on it.
    bool countSlow() {
        if (--slowInner > 0) return false;
        slowInner = std::max(slowInnerReload, 1);
        if (--slowOuter > 0) return false;
        slowOuter = std::max(slowOuterReload, 1);
        return true;
    }
    // The next control tick runs the slow tick.
    void slowNow() {
        slowInner = 1;
        slowOuter = 1;
    }
    // Whether the control tick is in the slow tick's last round (the one that ends in a slow tick).
    bool inLastSlowRound() const { return slowOuter == 1; }

    int32_t rampPeriod() const { return rampReload; }
    int32_t slowInnerPeriod() const { return slowInnerReload; }
    int32_t slowOuterPeriod() const { return slowOuterReload; }

private:
    std::atomic<int32_t> control{1};
    int32_t ramp = 1;
    int32_t rampReload = 2;
    int32_t slowInner = 1;
    int32_t slowInnerReload = 1;
    int32_t slowOuter = 1;
    int32_t slowOuterReload = 1;
};

} // namespace OV::HALVION
