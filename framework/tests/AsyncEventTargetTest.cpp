/*
 * Checks how events addressed by a numeric id travel from any thread to targets on the main
 * thread, and what happens when a target goes away meanwhile. Targets receive their id from a
 * process-wide registry that createAsyncEventWindow sets up. Posting queues the id with the event,
 * and a drain on the main thread looks the id up and calls onEvent; an immediate send skips the
 * queue. Because a registry does not reuse ids, an event left over from a destroyed target is
 * dropped instead of reaching a newer one. Unregistering waits for a delivery in progress, so a
 * target has to do it before its fields are destroyed.
 */
#include "framework/AsyncEventTarget_UIA.h"

#include "framework/EventTimerManager_UIA.h"

#include "framework/tests/UiaTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using OV::UIA::AsyncEventTarget;
using OV::UIA::EventData;
using OV::UIA::EventTarget;
using UiaTest::processFor;
using UiaTest::processUntil;

// Held by a target while it lives and overwritten with 0 in its destructor, so a delivery that
// comes too late is noticed and counted in dead.
constexpr uint32_t aliveMark = 0xA11FE;

// Records what reaches it; unregisters first in its destructor, so that a delivery in progress on the main
// thread ends before the fields go.
class Receiver : public AsyncEventTarget<EventTarget> {
public:
    ~Receiver() override {
        OV::UIA::unregisterAsyncEventTarget(asyncId());
        alive = 0;
    }
    bool onEvent(uint32_t id, EventData* data) override {
        if (alive != aliveMark) dead.fetch_add(1);
        if (data == nullptr) nullData = true;
        received.push_back(id);
        // Copied before the callback, which may delete this object. After onReceive no member may
        // be touched.
        const bool result = answer;
        if (onReceive) onReceive(id); // may delete this target
        return result;
    }
    uint32_t alive = aliveMark;
    std::vector<uint32_t> received;
    std::function<void(uint32_t)> onReceive;
    bool answer = true;
    bool nullData = false;
    // Static, so the count outlives the receivers it reports on.
    static inline std::atomic<int> dead{0};
};

class AsyncEventTargetTest : public testing::Test {
protected:
    // With false the registry has a wake-up and takes posts; the test that passes true below shows
    // the other case.
    void SetUp() override { ASSERT_TRUE(OV::UIA::createAsyncEventWindow(false)); }
    // Takes the registry away again, so the next test starts from id 1 and the tests without this
    // fixture find none.
    void TearDown() override { OV::UIA::destroyAsyncEventWindow(); }
};

// Uses no fixture, so no registry exists. Each call has to answer with its failure value instead
// of failing, and id 0 means "not registered".
TEST(AsyncEventTargetUninitialised, PostsAndRegistrationsAreRefused) {
    EventTarget target;
    EXPECT_EQ(OV::UIA::registerAsyncEventTarget(&target), 0u);
    EXPECT_FALSE(OV::UIA::postAsyncEvent(1, 10100));
    EXPECT_EQ(OV::UIA::sendAsyncEvent(1, 10100, 0), 0);
    EXPECT_EQ(OV::UIA::sendAsyncEvent(1, 10100, 1), 0);
    EXPECT_FALSE(OV::UIA::dispatchAsyncEvent(10100, 1));
    OV::UIA::unregisterAsyncEventTarget(1);
    Receiver unregistered;
    EXPECT_EQ(unregistered.asyncId(), 0u);
}

TEST(AsyncEventTargetUninitialised, ARegistryWithoutWakeUpTakesNoPosts) {
    ASSERT_TRUE(OV::UIA::createAsyncEventWindow(true));
    Receiver receiver;
    EXPECT_EQ(receiver.asyncId(), 1u);
    // Refused although the id is registered, because nothing would wake the main thread to drain
    // the queue. The immediate send below needs no queue and works.
    EXPECT_FALSE(OV::UIA::postAsyncEvent(receiver.asyncId(), 10100));
    EXPECT_EQ(OV::UIA::sendAsyncEvent(receiver.asyncId(), 10101, 1), 1); // same thread: delivered at once
    EXPECT_EQ(receiver.received, (std::vector<uint32_t>{10101}));
    OV::UIA::destroyAsyncEventWindow();
}

TEST_F(AsyncEventTargetTest, IdsStartAtOneAndAreNeverReused) {
    auto a = std::make_unique<Receiver>();
    auto b = std::make_unique<Receiver>();
    EXPECT_EQ(a->asyncId(), 1u);
    EXPECT_EQ(b->asyncId(), 2u);
    // Frees id 1, yet the next target receives 3.
    a.reset();
    Receiver c;
    EXPECT_EQ(c.asyncId(), 3u);
    // A new registry starts again at 1.
    b.reset();
    // Replaces the registry that SetUp made. The receiver c still carries id 3 from the old one
    // and unregisters it at the end of the test, which does not touch d with its id 1.
    ASSERT_TRUE(OV::UIA::createAsyncEventWindow(false));
    Receiver d;
    EXPECT_EQ(d.asyncId(), 1u);
}

TEST_F(AsyncEventTargetTest, PostedEventsArriveInOrderWithAnEmptyPayload) {
    Receiver receiver;
    // A target that answers false must not hold up the events queued behind it.
    receiver.answer = false;
    std::thread poster([&] {
        for (uint32_t e = 10100; e < 10110; ++e)
            ASSERT_TRUE(OV::UIA::postAsyncEvent(receiver.asyncId(), e));
    });
    poster.join();
    ASSERT_TRUE(processUntil([&] { return receiver.received.size() == 10; }));
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(receiver.received[i], 10100 + i);
    // A post carries no data, but onEvent still receives a valid pointer to an empty payload, so
    // handlers need not test for null.
    EXPECT_FALSE(receiver.nullData);
}

// The event is queued while the target lives and finds its id gone when it is drained.
TEST_F(AsyncEventTargetTest, AnEventForAnUnregisteredIdAnswersFalseAndCallsNothing) {
    auto receiver = std::make_unique<Receiver>();
    const uint32_t id = receiver->asyncId();
    ASSERT_TRUE(OV::UIA::postAsyncEvent(id, 10100));
    receiver.reset();
    EXPECT_FALSE(OV::UIA::dispatchAsyncEvent(10100, id));
    EXPECT_FALSE(OV::UIA::dispatchAsyncEvent(10100, 999));
    EXPECT_EQ(OV::UIA::DETAIL::drainAsyncEvents(100), 1u); // the queued one is dropped
    EXPECT_EQ(Receiver::dead.load(), 0);
    // The answer of a registered target is passed on.
    Receiver other;
    other.answer = false;
    EXPECT_FALSE(OV::UIA::dispatchAsyncEvent(10100, other.asyncId()));
    other.answer = true;
    EXPECT_TRUE(OV::UIA::dispatchAsyncEvent(10100, other.asyncId()));
}

// Mode 1 calls the target directly when used on the main thread; in the other combinations the
// event is queued and 1 means that the queue took it.
TEST_F(AsyncEventTargetTest, SendInModeOneDeliversAtOnceOnlyOnTheMainThread) {
    Receiver receiver;
    EXPECT_EQ(OV::UIA::sendAsyncEvent(receiver.asyncId(), 10200, 1), 1);
    EXPECT_EQ(receiver.received, (std::vector<uint32_t>{10200}));
    EXPECT_EQ(OV::UIA::sendAsyncEvent(999, 10200, 1), 0);

    // Mode 0 on the main thread, and mode 1 elsewhere, post.
    EXPECT_EQ(OV::UIA::sendAsyncEvent(receiver.asyncId(), 10201, 0), 1);
    int32_t fromThread = -1;
    std::thread sender([&] { fromThread = OV::UIA::sendAsyncEvent(receiver.asyncId(), 10202, 1); });
    sender.join();
    EXPECT_EQ(fromThread, 1);
    // Still just the direct event. The two posted ones wait for the main thread to handle events
    // and then arrive in the order they were sent.
    EXPECT_EQ(receiver.received.size(), 1u);
    ASSERT_TRUE(processUntil([&] { return receiver.received.size() == 3; }));
    EXPECT_EQ(receiver.received, (std::vector<uint32_t>{10200, 10201, 10202}));
}

TEST_F(AsyncEventTargetTest, ATargetMayDestroyItselfOrRegisterOthersInsideItsEvent) {
    auto* self = new Receiver;
    std::unique_ptr<Receiver> born;
    self->onReceive = [&](uint32_t) {
        // Created while the old target is still registered, so the new one receives the next id.
        born = std::make_unique<Receiver>();
        // Has to come last: it destroys the function object that holds this running lambda, so its
        // captures are gone afterwards.
        delete self;
    };
    const uint32_t id = self->asyncId();
    ASSERT_TRUE(OV::UIA::postAsyncEvent(id, 10300));
    // The new target has a different id, so this event is dropped and does not end up there.
    ASSERT_TRUE(OV::UIA::postAsyncEvent(id, 10301)); // arrives after the target is gone
    ASSERT_TRUE(processUntil([&] { return born != nullptr; }));
    EXPECT_EQ(born->asyncId(), id + 1);
    processFor(20);
    EXPECT_EQ(Receiver::dead.load(), 0);
    EXPECT_TRUE(OV::UIA::postAsyncEvent(born->asyncId(), 10302));
    ASSERT_TRUE(processUntil([&] { return born->received.size() == 1; }));
}

// The delivery runs on the test's thread and sleeps for 100 ms, while the other thread tries to
// unregister the same target. That call may return only after onEvent has finished.
TEST_F(AsyncEventTargetTest, UnregisteringFromAnotherThreadWaitsForTheDeliveryInProgress) {
    auto receiver = std::make_unique<Receiver>();
    std::atomic<bool> delivering{false};
    std::atomic<bool> deliveryDone{false};
    std::atomic<bool> unregistered{false};
    std::atomic<bool> unregisteredEarly{false};
    receiver->onReceive = [&](uint32_t) {
        delivering = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        deliveryDone = true;
    };
    std::thread destroyer([&] {
        // Waits until onEvent is really running, as unregistering earlier would leave nothing to
        // wait for.
        while (!delivering)
            std::this_thread::yield();
        OV::UIA::unregisterAsyncEventTarget(receiver->asyncId());
        // True if unregistering returned while the delivery was still asleep.
        unregisteredEarly = !deliveryDone;
        unregistered = true;
    });
    EXPECT_TRUE(OV::UIA::dispatchAsyncEvent(10400, receiver->asyncId()));
    destroyer.join();
    EXPECT_TRUE(unregistered);
    EXPECT_FALSE(unregisteredEarly);
    // The object still exists, but its id is gone, so the event is not delivered.
    EXPECT_FALSE(OV::UIA::dispatchAsyncEvent(10401, receiver->asyncId()));
}

TEST_F(AsyncEventTargetTest, AFullQueueRefusesPostsAndLosesNoneItTook) {
    Receiver receiver;
    uint32_t taken = 0;
    // The filling happens on the main thread, so nothing is drained meanwhile and the number taken
    // equals the capacity exactly.
    while (OV::UIA::postAsyncEvent(receiver.asyncId(), 10100 + taken % 100))
        ++taken;
    EXPECT_EQ(taken, OV::UIA::asyncEventQueueCapacity);
    EXPECT_FALSE(OV::UIA::postAsyncEvent(receiver.asyncId(), 10100));
    ASSERT_TRUE(processUntil([&] { return receiver.received.size() == taken; }));
    // Leaves time for a surplus delivery to show, since the wait above stops as soon as the count
    // is right.
    processFor(20);
    EXPECT_EQ(receiver.received.size(), taken);
    EXPECT_TRUE(OV::UIA::postAsyncEvent(receiver.asyncId(), 10100));
}

TEST_F(AsyncEventTargetTest, APostAllocatesNothing) {
    Receiver receiver;
    ASSERT_TRUE(OV::UIA::postAsyncEvent(receiver.asyncId(), 10100)); // first use of every path
    const long before = AllocationCounter::count();
    bool all = true;
    // The post stands before "&& all", so it is made in every round even after one has failed.
    for (int i = 0; i < 1000; ++i)
        all = OV::UIA::postAsyncEvent(receiver.asyncId(), 10100) && all;
    const long after = AllocationCounter::count();
    EXPECT_TRUE(all);
    EXPECT_EQ(after - before, 0);
    // The 1000 measured posts plus the one made beforehand.
    ASSERT_TRUE(processUntil([&] { return receiver.received.size() == 1001; }));
}

TEST_F(AsyncEventTargetTest, ADrainCatchesTheTimersUpFirst) {
    struct NoBridge final : OV::UIA::AbstractEventTimerManagerOsBridge {
        // Starts no real timer, so a tick can come only from a drain.
        void start(int32_t) override {}
        void stop() override {}
        void* captureThreadDpiContext() override { return nullptr; }
    };
    struct Ticked : EventTarget {
        bool onEvent(uint32_t id, EventData*) override { return id == OV::UIA::EventId::timer && ++ticks; }
        int ticks = 0;
    } ticked;
    // A clock in microseconds that moves just when the test moves it, which makes the tick limit
    // exact.
    int64_t now = 1'000'000'000;
    OV::UIA::EventTimerManager timers(std::make_unique<NoBridge>(), [&] { return now; });
    timers.add(&ticked, 40, 0);
    Receiver receiver;
    int ticksAtDelivery = -1;
    // Notes the tick count at the moment of delivery; 1 for the first event proves that the timers
    // went first.
    receiver.onReceive = [&](uint32_t) { ticksAtDelivery = ticked.ticks; };
    ASSERT_TRUE(OV::UIA::postAsyncEvent(receiver.asyncId(), 10100));
    ASSERT_TRUE(processUntil([&] { return !receiver.received.empty(); }));
    EXPECT_EQ(ticksAtDelivery, 1);
    // Within two base periods of that tick a drain does not tick again.
    now += 80'000;
    ASSERT_TRUE(OV::UIA::postAsyncEvent(receiver.asyncId(), 10101));
    ASSERT_TRUE(processUntil([&] { return receiver.received.size() == 2; }));
    EXPECT_EQ(ticksAtDelivery, 1);
}

// A target whose events carry its own id, so a misdelivery shows; it comes and goes on another thread.
class Churner : public AsyncEventTarget<EventTarget> {
public:
    ~Churner() override {
        OV::UIA::unregisterAsyncEventTarget(asyncId());
        alive = 0;
    }
    bool onEvent(uint32_t id, EventData*) override {
        if (alive != aliveMark) dead.fetch_add(1);
        // The poster sends the target's id as the event number too, so an event for id 5 that
        // reached target 6 would be counted here.
        if (id != asyncId()) misdelivered.fetch_add(1);
        delivered.fetch_add(1);
        mine.fetch_add(1);
        return true;
    }
    uint32_t alive = aliveMark;
    // Belongs to one object and tells the churn thread that this target has been reached. The
    // static counters cover all the short-lived targets together.
    std::atomic<int> mine{0};
    static inline std::atomic<int> dead{0};
    static inline std::atomic<int> misdelivered{0};
    static inline std::atomic<int> delivered{0};
};

// Counts events in sequence from its one poster thread.
class SequenceReceiver : public AsyncEventTarget<EventTarget> {
public:
    // The sequence starts at 1 and moves on from whatever arrived, so one gap counts once: after
    // 1, 2, 4 the 4 is counted, next becomes 5 and a following 5 is in order.
    bool onEvent(uint32_t id, EventData*) override {
        if (id != next) outOfOrder.fetch_add(1);
        next = id + 1;
        count.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    uint32_t next = 1;
    std::atomic<uint32_t> count{0};
    static inline std::atomic<int> outOfOrder{0};
};

// Eight posters send 800'000 numbered events to lasting receivers while another thread creates and
// destroys targets. The numbered events must arrive complete and in order, and the short-lived
// targets may lose events but never receive a wrong or late one.
TEST_F(AsyncEventTargetTest, EightThreadsPostWhileTargetsComeAndGo) {
    constexpr int threads = 8;
    constexpr uint32_t perThread = 100'000;
    std::vector<std::unique_ptr<SequenceReceiver>> receivers;
    for (int t = 0; t < threads; ++t)
        receivers.push_back(std::make_unique<SequenceReceiver>());

    // The id posters may aim at, with 0 for none.
    std::atomic<uint32_t> churnId{0};
    std::atomic<bool> postersDone{false};
    std::atomic<int> churnPosts{0};
    std::thread churn([&] {
        while (!postersDone) {
            auto target = std::make_unique<Churner>();
            churnId = target->asyncId();
            // Until an event reached it (the queue may be long), or a while.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (target->mine == 0 && !postersDone && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Withdrawn before the target is destroyed. A poster that has already read the id may
            // still use it, and its event is then dropped.
            churnId = 0;
            target.reset(); // waits for a delivery of it in progress
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            const uint32_t target = receivers[t]->asyncId();
            for (uint32_t seq = 1; seq <= perThread; ++seq) {
                // A full queue refuses the post. Repeating the same number keeps the sequence free
                // of gaps.
                while (!OV::UIA::postAsyncEvent(target, seq))
                    std::this_thread::yield();
                // Every 64th number also tries the current short-lived target, about 1560 tries
                // per thread. The id is read once into c, so address and event number agree even
                // if the target changes in between.
                if (seq % 64 == 0)
                    if (const uint32_t c = churnId.load(); c != 0 && OV::UIA::postAsyncEvent(c, c))
                        ++churnPosts;
            }
        });
    // Events have to be handled while the posters run. Joining them first could leave them
    // retrying on a full queue that nobody empties.
    const bool all = processUntil(
        [&] {
            for (auto& r : receivers)
                if (r->count.load() != perThread) return false;
            return true;
        },
        300'000);
    for (auto& p : posters)
        p.join();
    // Set after the posters have ended, so targets keep coming and going for as long as they post.
    postersDone = true;
    churn.join();
    processFor(20);
    EXPECT_TRUE(all);
    for (auto& r : receivers)
        EXPECT_EQ(r->count.load(), perThread);
    EXPECT_EQ(SequenceReceiver::outOfOrder.load(), 0);
    EXPECT_EQ(Churner::dead.load(), 0);
    EXPECT_EQ(Churner::misdelivered.load(), 0);
    // Without at least one delivery to a short-lived target the two zero counts above would prove
    // nothing. The number may be lower than the posts taken, because events for targets already
    // gone are dropped.
    EXPECT_GT(Churner::delivered.load(), 0);
    EXPECT_LE(Churner::delivered.load(), churnPosts.load());
}

} // namespace
