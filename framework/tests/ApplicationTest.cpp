/*
 * Drives real Application objects through the Qt event loop and checks when queued callables,
 * delayed callables and quit requests take effect. A delayed callable is held under a TimerHandle
 * until it fires or is cancelled, while executeAsync gathers callables into batches that run on
 * the main thread after the timers have been caught up. A quit request first sends a mayQuit
 * query, and a granted one sets the flag that ends run. The tests have to pump events themselves,
 * through processFor, processUntil, sendPostedEvents or run, before queued work can happen. Delays
 * are given in microseconds.
 */
#include "framework/Application_UIA.h"

#include "framework/AppModule_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using OV::UIA::Application;
using OV::UIA::ConfirmEventData;
using OV::UIA::EventData;
using OV::UIA::TimerHandle;
using UiaTest::processFor;
using UiaTest::processUntil;

// Answers the quit query with a veto while vetoes are left, and counts the queries.
class VetoingApplication : public Application {
public:
    // The query counts as handled even when it is vetoed; the veto itself travels in the allow
    // field. Other events must go on to the base class, which carries out the quit command.
    bool onEvent(uint32_t id, EventData* data) override {
        if (id == OV::UIA::EventId::mayQuit) {
            ++queries;
            if (vetoes > 0) {
                --vetoes;
                static_cast<ConfirmEventData*>(data)->allow = false;
            }
            return true;
        }
        return Application::onEvent(id, data);
    }
    // Counts down with each refusal: with 1, the first quit is refused and the second granted.
    int vetoes = 0;
    int queries = 0;
};

// The ids run 0, 1, 2 in order of the calls. Cancelling b does not free its id, and the next one
// is 3 even when nothing is pending.
TEST(ApplicationDelayed, IdsStartAtZeroAndAreNeverReused) {
    Application app;
    std::vector<int> fired;
    const TimerHandle a = app.executeAfter(0, [&] { fired.push_back(0); });
    const TimerHandle b = app.executeAfter(999, [&] { fired.push_back(1); }); // below 1 ms: 0 ms
    // Cancelled before events are handled, so it never fires although its delay had been cut to
    // zero.
    app.cancel(b);
    const TimerHandle c = app.executeAfter(20'000, [&] { fired.push_back(2); });
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(c.id, 2);
    ASSERT_TRUE(processUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (std::vector<int>{0, 2}));
    EXPECT_EQ(app.executeAfter(0, [] {}).id, 3);
}

// A spent handle, the same one again and an id never given out are all ignored. The sum shows that
// the pending callable was untouched: 1 from the first plus 10 from the second.
TEST(ApplicationDelayed, CancelAfterFiringOrTwiceChangesNothing) {
    Application app;
    int runs = 0;
    const TimerHandle first = app.executeAfter(0, [&] { ++runs; });
    ASSERT_TRUE(processUntil([&] { return runs == 1; }));
    const TimerHandle second = app.executeAfter(30'000, [&] { runs += 10; });
    app.cancel(first);
    app.cancel(first);
    app.cancel(TimerHandle{12345});
    ASSERT_TRUE(processUntil([&] { return runs == 11; }));
    app.cancel(second);
    // Longer than the 30 ms delay, so a second firing would show up in runs.
    processFor(50);
    EXPECT_EQ(runs, 11);
}

TEST(ApplicationDelayed, ACallableCancellingItselfOrRunningALoopFiresOnce) {
    Application app;
    int runs = 0;
    TimerHandle self;
    // The lambda reads self by reference, because the handle is assigned only after executeAfter
    // returns. That works since a callable with delay 0 still waits for the event loop.
    self = app.executeAfter(0, [&] {
        ++runs;
        app.cancel(self);
        processFor(30); // a nested loop while the entry is already gone
    });
    processFor(100);
    EXPECT_EQ(runs, 1);
}

// The use count follows the captures: the local token plus three callables make 4, cancelling one
// destroys its copy at once and leaves 3, and the application's end leaves just the local one.
TEST(ApplicationDelayed, DroppedCallablesAreDestroyedUncalled) {
    auto token = std::make_shared<int>(0);
    int runs = 0;
    {
        Application app;
        // One second is far longer than the test lasts, so these can go only by cancelling or with
        // the application.
        const TimerHandle handle = app.executeAfter(1'000'000, [&runs, token] { ++runs; });
        app.executeAfter(1'000'000, [&runs, token] { ++runs; });
        app.executeAsync([&runs, token] { ++runs; });
        EXPECT_EQ(token.use_count(), 4);
        app.cancel(handle);
        EXPECT_EQ(token.use_count(), 3);
    }
    EXPECT_EQ(token.use_count(), 1);
    processFor(20);
    EXPECT_EQ(runs, 0);
}

// A lock held while the dropped callables are destroyed would be taken again by the calls in the
// destructor below. Getting to the end of the test is the check.
TEST(ApplicationDelayed, CapturesThatQueueOrCancelWorkAsTheyGoDoNotDeadlock) {
    // Destroyed with the application's queues, this asks it for more work.
    struct AsksOnDestruction {
        Application* app;
        ~AsksOnDestruction() {
            app->executeAsync([] {});
            app->cancel(app->executeAfter(0, [] {}));
        }
    };
    auto app = std::make_unique<Application>();
    // The shared object is copied from a temporary whose destructor runs at the end of this
    // statement, so the application gets a first round of requests while it is still whole.
    auto asker = std::make_shared<AsksOnDestruction>(AsksOnDestruction{app.get()});
    app->executeAsync([asker] {});
    app->executeAfter(1'000'000, [asker] {});
    // Gives up the test's own reference, leaving the last ones in the two queues, so the
    // destructor runs while the application is being taken down.
    asker.reset();
    app.reset();
    SUCCEED();
}

// Callable 1 queues 3 while 2 is still waiting, and 3 still has to wait for the next pass.
TEST(ApplicationAsync, ACallableQueuedFromACallableRunsInTheNextBatch) {
    Application app;
    std::vector<int> order;
    app.executeAsync([&] {
        order.push_back(1);
        app.executeAsync([&] { order.push_back(3); });
    });
    app.executeAsync([&] { order.push_back(2); });
    // One pass of posted events runs exactly the first batch.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Order is promised per posting thread, not between threads, so each one has its own list. The
// lists need no lock because the callables run on the main thread.
TEST(ApplicationAsync, CallablesFromOtherThreadsAllRunInTheirOrder) {
    Application app;
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    std::vector<std::vector<int>> seen(threads);
    std::atomic<int> total{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                app.executeAsync([&, t, i] {
                    seen[t].push_back(i);
                    ++total;
                });
        });
    // Joined before events are processed, so the queue has to hold all 4 times 2000 callables at
    // once.
    for (auto& p : posters)
        p.join();
    ASSERT_TRUE(processUntil([&] { return total == threads * perThread; }));
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(perThread));
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(seen[t][i], i);
    }
}

TEST(ApplicationAsync, ABatchCatchesTheTimersUpFirst) {
    Application app;
    struct Counter : OV::UIA::EventTarget {
        // Counts timer events and reports them as handled, since the incremented count is not
        // zero.
        bool onEvent(uint32_t id, EventData*) override { return id == OV::UIA::EventId::timer && ++ticks; }
        int ticks = 0;
    } counter;
    app.timers().add(&counter, 40, 0);
    int tickAtCall = -1;
    app.executeAsync([&] { tickAtCall = counter.ticks; });
    QCoreApplication::sendPostedEvents();
    // No tick has happened yet, so the pump ticks before the callable runs, before the QTimer is due.
    EXPECT_EQ(tickAtCall, 1);
}

// The first quit comes before run and is refused, so the callable due after 50 ms can run only if
// that refusal left the loop alive. It then asks again, is granted, and the main window is
// forgotten.
TEST(ApplicationQuit, AVetoKeepsTheLoopRunningAndAnAllowedQuitEndsIt) {
    VetoingApplication app;
    app.vetoes = 1;
    bool stillRunning = false;
    bool windowKept = false;
    // A main window without native window: the quit command keeps or forgets it.
    OV::UIA::MainWindow window;
    app.setMainWindow(&window);
    app.quit(); // vetoed
    app.executeAfter(50'000, [&] {
        stillRunning = !app.quitRequested();
        windowKept = app.mainWindow() != nullptr;
        app.quit();
    });
    const int result = app.run();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(windowKept);
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_EQ(app.queries, 2);
    EXPECT_TRUE(app.quitRequested());
    // Once set, the flag ends a later run at once.
    EXPECT_EQ(app.run(), 0);
}

TEST(ApplicationQuit, TheQuitCommandAsksFirstAndOtherEventsAreNotHandled) {
    VetoingApplication app;
    app.vetoes = 1;
    OV::UIA::CommandEventData command;
    command.commandId = OV::UIA::CommandId::quit;
    // A vetoed quit command is still a handled one, so the answer is true while the flag stays
    // false.
    EXPECT_TRUE(app.handleEvent(OV::UIA::EventId::command, &command, 0));
    EXPECT_FALSE(app.quitRequested());
    command.commandId = OV::UIA::CommandId::zoomWindow;
    EXPECT_FALSE(app.handleEvent(OV::UIA::EventId::command, &command, 0));
    EventData empty;
    EXPECT_FALSE(app.handleEvent(123456, &empty, 0));
    // A notification does not reach onEvent: the count at the end is 2, from the two quit commands
    // alone.
    app.handleNotification(OV::UIA::EventId::mayQuit, &empty, 0);
    command.commandId = OV::UIA::CommandId::quit;
    EXPECT_TRUE(app.handleEvent(OV::UIA::EventId::command, &command, 0));
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(app.queries, 2);
    // Lets anything the granted quit has posted run out before the modal loop starts. That loop
    // must then end by its own timer with 7.
    QCoreApplication::processEvents();
    // A quit granted while the main loop is not running must not end the next modal loop at once.
    QEventLoop modal;
    QTimer::singleShot(20, &modal, [&modal] { modal.exit(7); });
    EXPECT_EQ(modal.exec(), 7);
}

// A resolution of 0 is ignored, and so is a change to 20 while a timer is registered. Once the
// timer is removed, the same call takes effect.
TEST(ApplicationSettings, TimerResolutionChangesOnlyWithoutTimersAndNotToZero) {
    Application app;
    EXPECT_EQ(app.timerResolution(), 40);
    app.setTimerResolution(0);
    EXPECT_EQ(app.timerResolution(), 40);
    OV::UIA::EventTarget target;
    // The returned node is needed together with the target to remove the timer.
    auto* node = app.timers().add(&target, 40, 0);
    app.setTimerResolution(20);
    EXPECT_EQ(app.timerResolution(), 40);
    app.timers().remove(&target, node);
    app.setTimerResolution(20);
    EXPECT_EQ(app.timerResolution(), 20);
}

TEST(ApplicationSettings, HostDescriptionAndModule) {
    struct Module : OV::UIA::AppModule {
        bool init() override { return true; }
        void exit(bool) override {}
    } module;
    EXPECT_EQ(Application::instance(), nullptr);
    // Created with new because the module takes it over and deletes it in releaseApplication,
    // after which instance is null again. Attaching a second time is refused, even for the same
    // application.
    auto* app = new VetoingApplication;
    EXPECT_EQ(app->hostName(), "Standalone");
    EXPECT_EQ(app->hostValue(), 0);
    EXPECT_EQ(app->hostVersion(), "");
    EXPECT_FALSE(app->timerResponseDelegate());
    EXPECT_TRUE(module.setApplication(app));
    EXPECT_EQ(app->appModule(), &module);
    EXPECT_EQ(Application::instance(), app);
    EXPECT_FALSE(module.setApplication(app));
    module.releaseApplication();
    EXPECT_EQ(Application::instance(), nullptr);
}

} // namespace
