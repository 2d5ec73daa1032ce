/*
 * Drives EventTimerManager by hand: the tests call tickAll or pump themselves, a fake bridge logs
 * the starts and stops it is asked for, and the fixture's clock moves only when a test changes it.
 * Targets count their ticks and can note their order in a shared list, which makes the order of a
 * walk visible. The last two tests leave the fixture aside, one to watch the current manager come
 * and go, the other to run a default-built manager on the Qt event loop.
 */
#include "framework/EventTimerManager_UIA.h"

#include "framework/EventTimerManagerQtBridge_UIA.h"
#include "framework/tests/UiaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using OV::UIA::AbstractEventTimerManagerOsBridge;
using OV::UIA::EventData;
using OV::UIA::EventTarget;
using OV::UIA::EventTimerManager;
using OV::UIA::TimerEventData;

// Kept outside the bridge because the manager owns the bridge: a test can still read the log after
// the manager has been destroyed.
struct BridgeLog {
    int starts = 0;
    int stops = 0;
    int lastPeriod = 0;
    bool running = false;
};

class FakeBridge final : public AbstractEventTimerManagerOsBridge {
public:
    explicit FakeBridge(BridgeLog& log) : log_(log) {}
    void start(int32_t periodMs) override {
        ++log_.starts;
        log_.lastPeriod = periodMs;
        log_.running = true;
    }
    void stop() override {
        ++log_.stops;
        log_.running = false;
    }
    void* captureThreadDpiContext() override { return nullptr; }

private:
    BridgeLog& log_;
};

// Records its ticks into a shared order log; can remove its own timer, or another's, from inside a tick.
class Ticked : public EventTarget {
public:
    Ticked(int name, std::vector<int>* order = nullptr) : name_(name), order_(order) {}
    bool onEvent(uint32_t id, EventData* data) override {
        if (id != OV::UIA::EventId::timer) return false;
        auto* tick = static_cast<TimerEventData*>(data);
        ++ticks;
        lastPeriod = tick->period;
        if (order_ != nullptr) order_->push_back(name_);
        // tick->timer is the node being ticked at this moment, so this removes a node while the
        // manager's walk still stands on it.
        if (removeSelf) EventTimerManager::removeTimer(this, tick->timer);
        // Runs after the tick is recorded, so whatever the callback adds or removes comes later in
        // the order log than this target.
        if (onTick) onTick();
        return true;
    }
    int ticks = 0;
    int lastPeriod = 0;
    bool removeSelf = false;
    std::function<void()> onTick;

private:
    int name_;
    std::vector<int>* order_;
};

class EventTimerManagerTest : public testing::Test {
protected:
    // The lambda reads now at each call, so a test moves the manager's clock by assigning to now.
    EventTimerManagerTest() : manager(std::make_unique<FakeBridge>(log), [this] { return now; }) {}
    BridgeLog log;
    int64_t now = 1'000'000'000; // microseconds
    // Declared last so that it is built after log and now, and destroyed before them; the bridge's
    // stop can then still write to log.
    EventTimerManager manager;
};

TEST_F(EventTimerManagerTest, PeriodsFitToTheBasePeriod) {
    // With a base period of 40, 60 is 40 plus a remainder of 20, exactly half, and goes down to
    // 40, while 61 goes up to 80. 667 is 16 * 40 + 27 and becomes 17 * 40 = 680. Anything lower,
    // zero and negative values included, is raised to one base period.
    const struct {
        int32_t requested;
        int32_t fitted;
    } cases[] = {{0, 40},  {1, 40},  {20, 40},   {40, 40},   {50, 40},       {60, 40},
                 {61, 80}, {79, 80}, {160, 160}, {667, 680}, {10240, 10240}, {-5, 40}};
    Ticked target(0);
    for (const auto& c : cases) {
        EventTimerManager::Node* node = manager.add(&target, c.requested, 0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->period, c.fitted) << c.requested;
        // The countdown starts at the full period, so the first tick comes after one whole period
        // and not at once.
        EXPECT_EQ(node->remaining, c.fitted) << c.requested;
        manager.remove(&target, node);
    }
    // Another base period: a remainder up to half of it rounds down.
    EXPECT_EQ(EventTimerManager::fitPeriod(25, 10), 20);
    EXPECT_EQ(EventTimerManager::fitPeriod(26, 10), 30);
}

TEST_F(EventTimerManagerTest, PriorityOrdersATickAndEqualPrioritiesKeepTheirOrder) {
    std::vector<int> order;
    Ticked first(1, &order), second(2, &order), third(3, &order), fourth(4, &order);
    manager.add(&first, 40, 0);
    manager.add(&second, 40, -10);
    manager.add(&third, 40, 0);
    manager.add(&fourth, 40, 5);
    manager.tickAll();
    // The highest priority goes first: 5, then the two zeros in the order they were added, then
    // -10.
    EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 2}));
}

TEST_F(EventTimerManagerTest, TicksEveryPeriodOverBasePeriodsWithTheElapsedTime) {
    struct Extra : EventTarget {
        // Overrides handleEvent because onEvent is not given the extra value.
        bool handleEvent(uint32_t id, EventData*, int64_t extra) override {
            if (id == OV::UIA::EventId::timer) extras.push_back(extra);
            return true;
        }
        std::vector<int64_t> extras;
    } extra;
    Ticked fast(1), slow(2), slower(3);
    manager.add(&fast, 40, 0);
    manager.add(&slow, 80, 0);
    manager.add(&slower, 680, 0);
    manager.add(&extra, 120, 0);
    // 34 ticks of 40 ms make 1360 ms: 17 periods of 80, 2 of 680, and 11 of 120 with 40 ms left
    // over.
    for (int i = 0; i < 34; ++i)
        manager.tickAll();
    EXPECT_EQ(fast.ticks, 34);
    EXPECT_EQ(slow.ticks, 17);
    EXPECT_EQ(slower.ticks, 2);
    EXPECT_EQ(slow.lastPeriod, 80);
    // Eleven entries of 40 each: the extra value is the base period, not the timer's own 120. The
    // fixture's clock stands still here, so the value is not a difference of clock readings.
    EXPECT_EQ(extra.extras, (std::vector<int64_t>(11, 40)));
}

TEST_F(EventTimerManagerTest, ATimerRemovingItselfGetsNoMoreAndTheLastRemovalStopsTheBridge) {
    Ticked target(1);
    target.removeSelf = true;
    EventTimerManager::Node* node = manager.add(&target, 40, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(log.lastPeriod, 40);
    manager.tickAll();
    EXPECT_EQ(target.ticks, 1);
    EXPECT_FALSE(manager.hasTimers());
    EXPECT_FALSE(log.running);
    // The node is gone, so a further walk finds nothing to tick.
    manager.tickAll();
    EXPECT_EQ(target.ticks, 1);

    // Adding again restarts the bridge with the current base period.
    ASSERT_TRUE(manager.setBasePeriod(20));
    Ticked again(2);
    manager.add(&again, 40, 0);
    EXPECT_EQ(log.starts, 2);
    // The bridge runs at the base period, 20, although the timer asked for 40.
    EXPECT_EQ(log.lastPeriod, 20);
}

TEST_F(EventTimerManagerTest, RemovalDuringAWalk) {
    std::vector<int> order;
    Ticked a(1, &order), b(2, &order), c(3, &order), late(4, &order), early(5, &order);
    // Priorities set the walk: a (3), b (2), c (1). Of the two added later, late (0) goes behind c
    // and early (9) goes in front of a.
    manager.add(&a, 40, 3);
    EventTimerManager::Node* nodeB = manager.add(&b, 40, 2);
    manager.add(&c, 40, 1);
    // a removes b (not busy: unlinked at once) and adds one timer that lands after itself (ticked in this
    // walk) and one that lands before it (ticked from the next walk).
    a.onTick = [&] {
        EventTimerManager::removeTimer(&b, nodeB);
        manager.add(&late, 40, 0);
        manager.add(&early, 40, 9);
        a.onTick = nullptr;
    };
    manager.tickAll();
    // The 3 shows that the walk carries on to c after the node next to a was unlinked. late is
    // ticked in the walk that added it, without waiting for another base period.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(b.ticks, 0);
    manager.tickAll();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 5, 1, 3, 4}));
}

TEST_F(EventTimerManagerTest, RemoveWithANullNodeOrAnotherTargetChangesNothing) {
    Ticked owner(1), stranger(2);
    EventTimerManager::Node* node = manager.add(&owner, 40, 0);
    // A node is removed only together with the target it was added for; a mismatch leaves it
    // linked and the bridge running.
    manager.remove(&stranger, node);
    manager.remove(&owner, nullptr);
    manager.tickAll();
    EXPECT_EQ(owner.ticks, 1);
    EXPECT_TRUE(log.running);
}

TEST_F(EventTimerManagerTest, PumpTicksOnlyAfterMoreThanTwoBasePeriods) {
    Ticked target(1);
    manager.add(&target, 40, 0);
    manager.tickAll();
    ASSERT_EQ(target.ticks, 1);
    EXPECT_EQ(manager.lastTick(), now);
    // The clock counts microseconds and the limit is two base periods, 80 ms. 80'000 gives 80,
    // which is not more than 80; 80'999 is cut to 80 as well; 81'000 gives 81 and ticks.
    now += 80'000;
    manager.pump();
    EXPECT_EQ(target.ticks, 1);
    now += 999; // still 80 whole milliseconds
    manager.pump();
    EXPECT_EQ(target.ticks, 1);
    now += 1;
    manager.pump();
    EXPECT_EQ(target.ticks, 2);
    EXPECT_EQ(manager.lastTick(), now);
    // The tick just made moved lastTick to now, so the elapsed time is zero again.
    manager.pump();
    EXPECT_EQ(target.ticks, 2);
}

TEST_F(EventTimerManagerTest, BasePeriodChangesOnlyWithoutTimers) {
    Ticked target(1);
    // Refused for the value alone, as no timer exists yet.
    EXPECT_FALSE(manager.setBasePeriod(0));
    EXPECT_FALSE(manager.setBasePeriod(-40));
    EventTimerManager::Node* node = manager.add(&target, 0, 0);
    // Periods already handed out are multiples of 40, and a single timer is enough to lock the
    // base period.
    EXPECT_FALSE(manager.setBasePeriod(20));
    EXPECT_EQ(manager.basePeriod(), 40);
    manager.remove(&target, node);
    EXPECT_TRUE(manager.setBasePeriod(20));
    EXPECT_EQ(manager.basePeriod(), 20);
}

// Does without the fixture, whose own manager would take part in what current() returns.
TEST(EventTimerManagerCurrent, TheStaticOperationsActOnTheLatestManager) {
    BridgeLog log;
    Ticked target(1);
    {
        EventTimerManager manager(std::make_unique<FakeBridge>(log), nullptr);
        EXPECT_EQ(EventTimerManager::current(), &manager);
        EventTimerManager::Node* node = EventTimerManager::addTimer(&target, 40, 0);
        ASSERT_NE(node, nullptr);
        manager.tickAll();
        EXPECT_EQ(target.ticks, 1);
        // The manager goes with a timer left: it stops the bridge and deletes the node.
    }
    EXPECT_FALSE(log.running);
    EXPECT_EQ(EventTimerManager::current(), nullptr);
    EXPECT_EQ(EventTimerManager::addTimer(&target, 40, 0), nullptr);
}

TEST(EventTimerManagerQt, TimersOf40And80MillisecondsTickTwoToOne) {
    EventTimerManager manager;
    Ticked fast(1), slow(2);
    EventTimerManager::Node* fastNode = manager.add(&fast, 40, 0);
    EventTimerManager::Node* slowNode = manager.add(&slow, 80, 0);
    ASSERT_TRUE(UiaTest::processUntil([&] { return fast.ticks >= 12; }, 10000));
    // Both timers are counted down by the same walks, so the ratio holds exactly even when the
    // event loop delivers ticks late. The integer division covers an odd count: 13 fast ticks go
    // with 6 slow ones.
    EXPECT_EQ(slow.ticks, fast.ticks / 2);
    EXPECT_GT(manager.lastTick(), 0);

    // With no timer left the QTimer stops: no more ticks arrive.
    manager.remove(&fast, fastNode);
    manager.remove(&slow, slowNode);
    // Taken after both removals, so any later increase would be a tick sent to a removed timer.
    const int fastTicks = fast.ticks;
    UiaTest::processFor(150);
    EXPECT_EQ(fast.ticks, fastTicks);
}

} // namespace
