// The registry of cross-thread targets, the lock-free queue that carries (target, event) pairs to the main
// thread, and its wake-up: an eventfd raised by the posting thread and watched by a QSocketNotifier of the
// main thread's Qt loop. Posting threads only touch the queue and two atomics.
#include "framework/AsyncEventTarget_UIA.h"

#include "framework/EventTimerManager_UIA.h"
#include "gp/DebugTrace_GP.h"
#include "platform/ui/WakeEvent.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <boost/lockfree/queue.hpp>
#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace OV::UIA {

namespace {

struct Posted {
    uint32_t targetId;
    uint32_t eventId;
};

// One delivery in progress, kept on the delivering thread's stack so that recording it allocates nothing.
struct DeliveryFrame {
    uint32_t targetId;
    std::thread::id thread;
    DeliveryFrame* next;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable deliveryEnded;
    std::map<uint32_t, EventTarget*> targets;
    uint32_t lastId = 0;
    DeliveryFrame* deliveries = nullptr;
    std::thread::id mainThread;

    boost::lockfree::queue<Posted, boost::lockfree::capacity<asyncEventQueueCapacity>> queue;
    PLATFORM::WakeEvent wake;
    // Set by the post that raised the wake-up and cleared by the drain, so that a burst of posts costs
    // one write to the eventfd.
    std::atomic<bool> wakePending{false};
    std::atomic<uint32_t> droppedFull{0};
    std::unique_ptr<QSocketNotifier> notifier;

    // A delivery of that target on another thread than the caller's (its own would never end).
    bool deliveringElsewhere(uint32_t id, std::thread::id caller) const {
        for (const DeliveryFrame* f = deliveries; f != nullptr; f = f->next)
            if (f->targetId == id && f->thread != caller) return true;
        return false;
    }
};

std::atomic<Registry*> registry{nullptr};
// Threads inside an operation on the registry; its destruction waits until none is left, so that a
// poster never touches a deleted queue and posting needs no lock.
std::atomic<int> registryUsers{0};
// Posts refused because no registry (or no wake-up) existed; told when a registry is made or destroyed.
std::atomic<uint32_t> droppedUninitialised{0};
// This thread's operations in progress, so that a destruction from inside one is refused, not waited for.
thread_local int ownRegistryUses = 0;

class RegistryUse {
public:
    RegistryUse() {
        ++ownRegistryUses;
        registryUsers.fetch_add(1, std::memory_order_seq_cst);
        registry_ = registry.load(std::memory_order_seq_cst);
    }
    ~RegistryUse() {
        registryUsers.fetch_sub(1, std::memory_order_seq_cst);
        --ownRegistryUses;
    }
    RegistryUse(const RegistryUse&) = delete;
    RegistryUse& operator=(const RegistryUse&) = delete;
    Registry* get() const { return registry_; }

private:
    Registry* registry_;
};

void traceUninitialisedDrops() {
    if (const uint32_t n = droppedUninitialised.exchange(0))
        GP::debugTrace("+uia",
                       fmt::format("{} cross-thread events dropped: posted while no event queue existed", n));
}

enum class Delivery { noTarget, delivered };

Delivery deliver(Registry& r, uint32_t eventId, uint32_t targetId, bool& answer) {
    answer = false;
    std::unique_lock lock(r.mutex);
    const auto it = r.targets.find(targetId);
    if (it == r.targets.end()) return Delivery::noTarget;
    EventTarget* target = it->second;
    DeliveryFrame frame{targetId, std::this_thread::get_id(), r.deliveries};
    r.deliveries = &frame;
    lock.unlock();

    EventData empty;
    try {
        answer = target->handleEvent(eventId, &empty, 0);
    } catch (const std::exception& e) {
        GP::debugTrace("+uia", fmt::format("event {} of target {} ended by an exception: {}", eventId,
                                           targetId, e.what()));
    } catch (...) {
        GP::debugTrace("+uia", fmt::format("event {} of target {} ended by an exception", eventId, targetId));
    }

    lock.lock();
    for (DeliveryFrame** f = &r.deliveries; *f != nullptr; f = &(*f)->next)
        if (*f == &frame) {
            *f = frame.next;
            break;
        }
    lock.unlock();
    r.deliveryEnded.notify_all();
    return Delivery::delivered;
}

void traceNoTarget(uint32_t eventId, uint32_t targetId) {
    GP::debugTrace("+uia", fmt::format("event {} dropped: no target is registered as {}", eventId, targetId));
}

} // namespace

uint32_t registerAsyncEventTarget(EventTarget* target) {
    RegistryUse use;
    Registry* r = use.get();
    if (r == nullptr || target == nullptr) return 0;
    std::lock_guard lock(r->mutex);
    // Ids are never reused: once they are used up, no further target can register.
    if (r->lastId == UINT32_MAX) {
        GP::debugTrace("+uia", "cross-thread target not registered: the ids are used up");
        return 0;
    }
    const uint32_t id = ++r->lastId;
    r->targets[id] = target;
    return id;
}

void unregisterAsyncEventTarget(uint32_t id) {
    if (id == 0) return;
    RegistryUse use;
    Registry* r = use.get();
    if (r == nullptr) return;
    std::unique_lock lock(r->mutex);
    r->targets.erase(id);
    // The main thread never waits: a delivery in progress there is further up its own stack.
    const std::thread::id caller = std::this_thread::get_id();
    if (caller != r->mainThread)
        r->deliveryEnded.wait(lock, [&] { return !r->deliveringElsewhere(id, caller); });
}

bool postAsyncEvent(uint32_t targetId, uint32_t eventId) {
    RegistryUse use;
    Registry* r = use.get();
    if (r == nullptr || !r->wake.isOpen()) {
        droppedUninitialised.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!r->queue.bounded_push(Posted{targetId, eventId})) {
        r->droppedFull.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!r->wakePending.exchange(true, std::memory_order_seq_cst)) r->wake.raise();
    return true;
}

int32_t sendAsyncEvent(uint32_t targetId, uint32_t eventId, int32_t mode) {
    if (mode == 1) {
        RegistryUse use;
        Registry* r = use.get();
        if (r == nullptr) {
            GP::debugTrace(
                "+uia", fmt::format("event {} for target {} dropped: no event registry", eventId, targetId));
            return 0;
        }
        if (std::this_thread::get_id() == r->mainThread) {
            bool answer = false;
            if (deliver(*r, eventId, targetId, answer) == Delivery::delivered) return 1;
            traceNoTarget(eventId, targetId);
            return 0;
        }
    }
    return postAsyncEvent(targetId, eventId) ? 1 : 0;
}

bool dispatchAsyncEvent(uint32_t eventId, uint32_t targetId) {
    RegistryUse use;
    Registry* r = use.get();
    if (r == nullptr) {
        GP::debugTrace("+uia",
                       fmt::format("event {} for target {} dropped: no event registry", eventId, targetId));
        return false;
    }
    bool answer = false;
    if (deliver(*r, eventId, targetId, answer) == Delivery::noTarget) {
        traceNoTarget(eventId, targetId);
        return false;
    }
    return answer;
}

namespace DETAIL {

uint32_t drainAsyncEvents(uint32_t limit) {
    RegistryUse use;
    Registry* r = use.get();
    if (r == nullptr) return 0;
    // Clear the eventfd before the flag: a post between the two finds the flag still set and is taken
    // by the loop below; a post after both raises the wake-up again.
    r->wake.clear();
    // A read-modify-write, so that it reads the flag a poster set after its push and the pops below see
    // that push.
    r->wakePending.exchange(false, std::memory_order_acq_rel);
    if (EventTimerManager* timers = EventTimerManager::current()) timers->pump();

    uint32_t count = 0;
    uint32_t noTarget = 0;
    Posted posted{};
    while (count < limit && r->queue.pop(posted)) {
        ++count;
        bool answer = false;
        if (deliver(*r, posted.eventId, posted.targetId, answer) == Delivery::noTarget) ++noTarget;
    }
    // One line for the batch: a target that goes while events for it are queued can leave many.
    if (noTarget != 0)
        GP::debugTrace(
            "+uia",
            fmt::format("{} cross-thread events dropped: their targets are no longer registered", noTarget));
    // Leave the loop its turn for other work; the rest comes with the next wake-up.
    if (count == limit && !r->queue.empty() && !r->wakePending.exchange(true)) r->wake.raise();
    if (const uint32_t n = r->droppedFull.exchange(0))
        GP::debugTrace("+uia", fmt::format("{} cross-thread events dropped: the event queue was full", n));
    return count;
}

} // namespace DETAIL

bool createAsyncEventWindow(bool registryOnly) {
    destroyAsyncEventWindow();
    auto made = std::make_unique<Registry>();
    made->mainThread = std::this_thread::get_id();
    if (!registryOnly) {
        if (QCoreApplication::instance() == nullptr) {
            GP::debugTrace("+uia", "no cross-thread events: there is no Qt application object");
            return false;
        }
        int error = 0;
        if (!made->wake.open(error)) {
            GP::debugTrace("+uia", fmt::format("no cross-thread events: eventfd failed (errno {})", error));
            return false;
        }
        made->notifier = std::make_unique<QSocketNotifier>(made->wake.fd(), QSocketNotifier::Read);
        QObject::connect(made->notifier.get(), &QSocketNotifier::activated,
                         [] { DETAIL::drainAsyncEvents(asyncEventQueueCapacity); });
    }
    traceUninitialisedDrops();
    registry.store(made.release(), std::memory_order_seq_cst);
    return true;
}

void destroyAsyncEventWindow() {
    Registry* r = registry.load(std::memory_order_seq_cst);
    if (r == nullptr) return;
    {
        std::lock_guard lock(r->mutex);
        if (r->deliveries != nullptr || ownRegistryUses != 0) {
            GP::debugTrace("+uia",
                           "the cross-thread event queue cannot go while one of its events is delivered");
            return;
        }
    }
    registry.store(nullptr, std::memory_order_seq_cst);
    // Operations that found the registry before it was withdrawn are short and never wait for the main
    // thread, except an unregistration waiting for a delivery, and none is in progress.
    while (registryUsers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    if (const uint32_t n = r->droppedFull.exchange(0))
        GP::debugTrace("+uia", fmt::format("{} cross-thread events dropped: the event queue was full", n));
    size_t undelivered = 0;
    Posted posted{};
    while (r->queue.pop(posted))
        ++undelivered;
    if (undelivered != 0)
        GP::debugTrace(
            "+uia", fmt::format("{} cross-thread events dropped: the event queue was closed", undelivered));
    delete r;
    traceUninitialisedDrops();
}

} // namespace OV::UIA
