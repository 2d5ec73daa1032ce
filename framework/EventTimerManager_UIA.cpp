// The timer list, its tick and the catch-up pump. Main thread only; a tick allocates nothing.
#include "framework/EventTimerManager_UIA.h"

#include "framework/EventTimerManagerQtBridge_UIA.h"
#include "gp/DebugTrace_GP.h"
#include "platform/folders/MonotonicClock.h"

namespace OV::UIA {

namespace {
// Keeps periodic timers in a linked list sorted by priority and sends their events from one native
// tick. The static calls reach the list through this pointer, which the constructors set and the
// destructor clears. The bridge is started when the first node goes in and stopped when the last
// one leaves. Each tick walks the list once; a node whose own event is being delivered is only
// marked for removal and freed after that delivery returns.
EventTimerManager* currentManager = nullptr;
}

EventTimerManager::EventTimerManager() : clock_(PLATFORM::monotonicMicroseconds) {
    bridge_ = std::make_unique<EventTimerManagerQtBridge>(*this);
    currentManager = this;
}

// The bridge must not be null, since adding the first timer calls start on it. An empty clock
// falls back to the monotonic one; a supplied clock has to count microseconds, because pump
// divides by 1000.
EventTimerManager::EventTimerManager(std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge, Clock clock)
    : bridge_(std::move(bridge)), clock_(clock ? std::move(clock) : Clock(PLATFORM::monotonicMicroseconds)) {
    currentManager = this;
}

EventTimerManager::~EventTimerManager() {
    if (head_ != nullptr) bridge_->stop();
    // A newer manager may have taken over the pointer, so it is cleared only when it still names
    // this one.
    if (currentManager == this) currentManager = nullptr;
    for (Node* node = head_; node != nullptr;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = nullptr;
    bridge_.reset();
}

EventTimerManager* EventTimerManager::current() {
    return currentManager;
}

EventTimerManager::Node* EventTimerManager::addTimer(EventTarget* target, int32_t periodMs,
                                                     int32_t priority) {
    if (currentManager == nullptr) {
        GP::debugTrace("+uia", "timer not added: no timer manager exists");
        return nullptr;
    }
    return currentManager->add(target, periodMs, priority);
}

void EventTimerManager::removeTimer(EventTarget* target, Node* node) {
    if (currentManager != nullptr) currentManager->remove(target, node);
}

// With a base of 40, a request for 30 gives 40, 100 gives 80 (80 + 20 is not below 100) and 101
// gives 120.
int32_t EventTimerManager::fitPeriod(int32_t p, int32_t b) {
    if (p <= b) return b;
    const int32_t down = p - p % b;
    // A remainder up to half the base period rounds down, a larger one up.
    return down + b / 2 < p ? down + b : down;
}

EventTimerManager::Node* EventTimerManager::add(EventTarget* target, int32_t periodMs, int32_t priority) {
    if (target == nullptr) {
        GP::debugTrace("+uia", "timer not added: no target");
        return nullptr;
    }
    Node* node = new Node;
    node->period = node->remaining = fitPeriod(periodMs, basePeriod_);
    node->priority = priority;
    node->target = target;

    const bool wasEmpty = head_ == nullptr;
    Node* before = head_;
    // Passing nodes of equal priority puts a new timer behind its equals, so they fire in the
    // order they were added.
    while (before != nullptr && before->priority >= priority)
        before = before->next;
    if (before == nullptr) {
        node->prev = tail_;
        if (tail_ != nullptr)
            tail_->next = node;
        else
            head_ = node;
        tail_ = node;
    } else {
        node->next = before;
        node->prev = before->prev;
        if (before->prev != nullptr)
            before->prev->next = node;
        else
            head_ = node;
        before->prev = node;
    }
    if (wasEmpty) bridge_->start(basePeriod_);
    return node;
}

void EventTimerManager::remove(EventTarget* target, Node* node) {
    if (node == nullptr || target == nullptr || node->target != target) return;
    // A node must be in this list: a handle of another manager (or a stale one) is not ours to touch.
    for (Node* n = head_; n != nullptr; n = n->next)
        if (n == node) {
            removeNode(node);
            return;
        }
}

void EventTimerManager::removeNode(Node* node) {
    // tickNode is still using this node further up the stack. The mark makes tickAll come back
    // here once the count has dropped to 0.
    if (node->busy > 0) {
        node->removed = true;
        return;
    }
    unlinkAndDelete(node);
    if (head_ == nullptr) bridge_->stop();
}

void EventTimerManager::unlinkAndDelete(Node* node) {
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        head_ = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        tail_ = node->prev;
    delete node;
}

bool EventTimerManager::setBasePeriod(int32_t periodMs) {
    // Existing periods were rounded to the old base and the native timer runs at it, so neither
    // may change under them.
    if (periodMs <= 0 || head_ != nullptr) return false;
    basePeriod_ = periodMs;
    return true;
}

void EventTimerManager::pump() {
    const int64_t elapsedMs = (clock_() - lastTick_) / 1000;
    // At a base of 40, 80 ms since the last tick does nothing and 81 ms ticks once.
    if (elapsedMs > 2 * static_cast<int64_t>(basePeriod_)) tickAll();
}

void EventTimerManager::tickAll() {
    // Stamped before the handlers run, so a pump called from one of them measures from this tick.
    lastTick_ = clock_();
    for (Node* node = head_; node != nullptr;) {
        // A late tick still counts as one base period; missed ones are not made up.
        tickNode(node, basePeriod_);
        // Read after the delivery, because the handler may have removed or added the following
        // node, and before removeNode, which can free this one.
        Node* next = node->next;
        if (node->removed) removeNode(node);
        node = next;
    }
}

void EventTimerManager::tickNode(Node* node, int32_t elapsed) {
    ++node->busy;
    node->remaining -= elapsed;
    if (node->remaining <= 0) {
        const int32_t overshoot = -node->remaining;
        if (2 * overshoot <= elapsed) {
            // Rearmed before the event goes out, so a tick nested in the handler counts against a
            // full new period. A period of 80 at a base of 40 goes 80, 40, 0 and fires on the
            // second tick.
            node->remaining = node->period;
            TimerEventData data;
            data.timer = node;
            data.period = node->period;
            node->target->handleEvent(EventId::timer, &data, elapsed);
        } else {
            node->remaining = node->period - overshoot;
            if (node->remaining == 0) node->remaining = node->period;
        }
    }
    --node->busy;
}

} // namespace OV::UIA
