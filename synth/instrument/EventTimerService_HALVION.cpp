// The synth modules' timers over the framework's event timers (see header).
#include "synth/instrument/EventTimerService_HALVION.h"

#include "framework/EventTimerManager_UIA.h"

namespace OV::HALVION {

namespace {

// One module timer: the event-timer node ticks this adapter, which hands the tick on with the
// handle the module knows.
class TimerAdapter final : public OV::UIA::EventTarget {
public:
    explicit TimerAdapter(TimerTarget* owner) : target(owner) {}

    bool handleEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra) override {
        if (id != OV::UIA::EventId::timer) return false;
        TimerEventData tick;
        tick.timer = this;
        if (const auto* frameworkTick = static_cast<const OV::UIA::TimerEventData*>(data))
            tick.period = frameworkTick->period;
        ticking = true;
        const bool handled = target->handleEvent(timerEventId, &tick, extra);
        ticking = false;
        // The module removed its timer from its own tick: the adapter goes now that nothing uses it.
        if (removed) delete this;
        return handled;
    }

    TimerTarget* target;
    OV::UIA::EventTimerManager::Node* node = nullptr;
    bool ticking = false;
    bool removed = false;
};

} // namespace

TimerHandle EventTimerService::addTimer(TimerTarget* target, int32_t periodMs, int32_t priority) {
    if (target == nullptr || OV::UIA::EventTimerManager::current() == nullptr) return nullptr;
    auto* adapter = new TimerAdapter(target);
    adapter->node = OV::UIA::EventTimerManager::addTimer(adapter, periodMs, priority);
    if (adapter->node == nullptr) {
        delete adapter;
        return nullptr;
    }
    return adapter;
}

void EventTimerService::removeTimer(TimerTarget* target, TimerHandle timer) {
    auto* adapter = static_cast<TimerAdapter*>(timer);
    if (adapter == nullptr || adapter->target != target) return;
    OV::UIA::EventTimerManager::removeTimer(adapter, adapter->node);
    adapter->node = nullptr;
    if (adapter->ticking)
        adapter->removed = true;
    else
        delete adapter;
}

void EventTimerService::installIfNone() {
    static EventTimerService service;
    if (TimerService::current() == nullptr) TimerService::setCurrent(&service);
}

} // namespace OV::HALVION
