// Test doubles of the instrument and of the user-interface timers: they record what the synth asks
// of them and let a test tick the timers by hand.
#pragma once

#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/TimerService_DSP.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace OV::HALVION::TEST {

// Scripts what the synth reads and keeps what it writes: a test presets the public members before
// a call and inspects them after it. The lock covers the two refresh masks alone, so the other
// members need calls and checks that do not overlap.
class FakeInstrument : public InstrumentServices {
public:
    struct ParameterCall {
        int32_t id;
        float value;
        int32_t origin;
    };

    // The origin picks one of two masks, and bits accumulate there until clearRefresh. refreshBits
    // merges both, so a test that must tell the origins apart reads uiRefresh or pendingRefresh
    // directly.
    void markForRefresh(uint32_t bits, int32_t origin) override {
        std::lock_guard<std::mutex> lock(mutex);
        (origin == originUserInterface ? uiRefresh : pendingRefresh) |= bits;
    }
    float parameterValue(int32_t id) const override {
        return id >= 0 && id < static_cast<int32_t>(values.size()) ? values[id] : 0.0f;
    }
    // An id outside 0 to 201 changes no value but is still recorded, so a test can see a bad call
    // as well as a good one.
    void setParameter(int32_t id, float value, int32_t origin) override {
        if (id >= 0 && id < static_cast<int32_t>(values.size())) values[id] = value;
        parameterCalls.push_back({id, value, origin});
    }
    void notifyHostParameterInfoChanged(int32_t id) override { infoChanged.push_back(id); }
    void notifyHostStateChanged(int32_t origin) override { stateChanged.push_back(origin); }
    int32_t currentStateTag() const override { return stateTag; }

    uint32_t readGlobalQualityMode() override { return globalQualityMode; }
    int32_t readMaxNumVoices() override { return maxNumVoices; }
    float readGlobalTune() override { return globalTune; }
    bool readExternalSync() override { return externalSync; }
    bool readEnvelopeHoldRelease() override { return envelopeHoldRelease; }
    void storeGlobalQualityMode(uint32_t mode) override { globalQualityMode = mode; }
    void storeMaxNumVoices(int32_t count) override {
        maxNumVoices = count;
        ++maxVoicesStores;
    }
    void storeGlobalTune(float tune) override { globalTune = tune; }
    void storeExternalSync(bool on) override {
        externalSync = on;
        ++externalSyncStores;
    }
    void storeEnvelopeHoldRelease(bool on) override { envelopeHoldRelease = on; }
    // The call is recorded before the callback runs, so onRebuild already finds it at the end of
    // rebuildCalls. An empty onRebuild is skipped, since calling an empty std::function throws.
    void suspendForRebuild(bool begin) override {
        rebuildCalls.push_back(begin);
        if (onRebuild) onRebuild(begin);
    }

    uint32_t refreshBits() const {
        std::lock_guard<std::mutex> lock(mutex);
        return uiRefresh | pendingRefresh;
    }
    void clearRefresh() {
        std::lock_guard<std::mutex> lock(mutex);
        uiRefresh = pendingRefresh = 0;
    }

    std::array<float, 202> values{};
    std::vector<ParameterCall> parameterCalls;
    std::vector<int32_t> infoChanged;
    std::vector<int32_t> stateChanged;
    int32_t stateTag = -1;

    uint32_t globalQualityMode = 3;
    int32_t maxNumVoices = 16;
    float globalTune = 0.0f;
    bool externalSync = false;
    bool envelopeHoldRelease = true;
    int32_t maxVoicesStores = 0;
    int32_t externalSyncStores = 0;
    std::vector<bool> rebuildCalls;
    std::function<void(bool)> onRebuild;

    // Mutable because refreshBits is const and still has to lock.
    mutable std::mutex mutex;
    uint32_t uiRefresh = 0;
    uint32_t pendingRefresh = 0;
};

// A timer service whose timers fire when the test calls tick().
class ManualTimerService : public TimerService {
public:
    struct Timer {
        TimerTarget* target;
        int32_t period;
        int32_t priority;
    };

    // Registers itself as the current service. The destructor sets null instead of the service
    // that was there before, so keep one instance alive at a time.
    ManualTimerService() { TimerService::setCurrent(this); }
    ~ManualTimerService() override { TimerService::setCurrent(nullptr); }

    // The handle is the Timer's own address. Owning each Timer through a unique_ptr keeps that
    // address valid when the vector grows.
    TimerHandle addTimer(TimerTarget* target, int32_t periodMs, int32_t priority) override {
        timers.push_back(std::make_unique<Timer>(Timer{target, periodMs, priority}));
        return timers.back().get();
    }
    // Handle and target must both match; otherwise nothing is removed.
    void removeTimer(TimerTarget* target, TimerHandle timer) override {
        std::erase_if(timers, [&](const auto& t) { return t.get() == timer && t->target == target; });
    }
    // Delivers one tick to every timer; counts the ticks that were answered as handled.
    int tick() {
        int handled = 0;
        // The loop walks a copy of the pointers because a handler may add a timer, or remove its
        // own, which changes the vector. A timer added during a tick first fires on the next one.
        std::vector<Timer*> now;
        for (auto& t : timers)
            now.push_back(t.get());
        for (Timer* t : now) {
            TimerEventData data{t, t->period};
            handled += t->target->handleEvent(timerEventId, &data, t->period) ? 1 : 0;
        }
        return handled;
    }

    std::vector<std::unique_ptr<Timer>> timers;
};

} // namespace OV::HALVION::TEST
