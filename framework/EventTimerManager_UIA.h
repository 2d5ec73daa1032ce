// The framework's periodic timers: any event target can receive the timer event 2 every whole number of
// base periods (40 ms unless changed), ordered by priority within a tick. All timers share one native timer
// behind a bridge; the manager is the process's current manager while it exists. Main thread only; removal
// during delivery is safe.
#pragma once

#include "framework/EventTarget_UIA.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OV::UIA {

// The native side of the timers: a periodic tick at the base period while started.
class AbstractEventTimerManagerOsBridge {
public:
    virtual ~AbstractEventTimerManagerOsBridge() = default;
    virtual void start(int32_t periodMs) = 0;
    virtual void stop() = 0;
    // Linux has no per-thread DPI context: the Qt bridge keeps none and answers null.
    virtual void* captureThreadDpiContext() = 0;
};

class EventTimerManager {
public:
    // The handle addTimer returns.
    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr;
        int32_t period = 0;    // milliseconds, a multiple of the base period
        int32_t remaining = 0; // milliseconds until the next event
        int32_t priority = 0;  // higher runs earlier within a tick
        EventTarget* target = nullptr;
        int32_t busy = 0;     // ticks of this node in progress
        bool removed = false; // removal was asked for while busy
    };

    // Microseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;

    static constexpr int32_t defaultBasePeriod = 40;

    // With the Qt bridge and CLOCK_MONOTONIC.
    EventTimerManager();
    // With a bridge of the caller's (tests); the bridge is owned from here on.
    EventTimerManager(std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge, Clock clock);
    ~EventTimerManager();
    EventTimerManager(const EventTimerManager&) = delete;
    EventTimerManager& operator=(const EventTimerManager&) = delete;

    // The process's current manager: the latest constructed one; null once that one is destroyed.
    static EventTimerManager* current();

    // Adds a timer to the current manager; null (with a trace line) when there is none or no target.
    static Node* addTimer(EventTarget* target, int32_t periodMs, int32_t priority);
    // Removes the node from the current manager when it is not null and belongs to that target.
    static void removeTimer(EventTarget* target, Node* node);

    // The period addTimer gives a request for the given base period.
    static int32_t fitPeriod(int32_t periodMs, int32_t basePeriodMs);

    Node* add(EventTarget* target, int32_t periodMs, int32_t priority);
    void remove(EventTarget* target, Node* node);

    // Ticks every timer when more than two base periods have passed since the last tick, so that a loop
    // busy with posted work keeps its timers running.
    void pump();
    // One tick of every timer; the bridge and pump call it.
    void tickAll();

    int32_t basePeriod() const { return basePeriod_; }
    // Changes the base period only while no timer exists and for a value above 0; true when changed.
    bool setBasePeriod(int32_t periodMs);
    bool hasTimers() const { return head_ != nullptr; }
    // Microseconds of the clock at the last tick; 0 before the first.
    int64_t lastTick() const { return lastTick_; }

    void* captureThreadDpiContext() { return bridge_->captureThreadDpiContext(); }

private:
    void tickNode(Node* node, int32_t elapsed);
    void unlinkAndDelete(Node* node);
    void removeNode(Node* node);

    std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge_;
    Clock clock_;
    int32_t basePeriod_ = defaultBasePeriod;
    int64_t lastTick_ = 0;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};

// Event 2.
struct TimerEventData : EventData {
    EventTimerManager::Node* timer = nullptr; // the handle addTimer returned
    int32_t period = 0;                       // milliseconds as stored
};

} // namespace OV::UIA
