// The application without windows: callables on the main thread in order, delayed ones after their time
// and not at all once cancelled, and quit ending the loop that run started.
#include "framework/ApplicationHeadless_UIA.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <string>
#include <thread>

namespace {

using OV::UIA::ApplicationHeadless;

TEST(ApplicationHeadless, RunsQueuedAndDelayedCallablesOnItsLoopUntilQuit) {
    ApplicationHeadless application;
    ASSERT_TRUE(application.init());
    std::string order;
    const std::thread::id main = std::this_thread::get_id();
    bool otherThreadRanOnMain = false;
    application.executeAsync([&] { order += "a"; });
    std::thread([&] {
        application.executeAsync([&] {
            order += "b";
            otherThreadRanOnMain = std::this_thread::get_id() == main;
        });
    }).join();
    const OV::UIA::TimerHandle dropped = application.executeAfter(20'000, [&] { order += "x"; });
    application.cancel(dropped);
    QElapsedTimer clock;
    clock.start();
    qint64 firedAfter = -1;
    application.executeAfter(30'000, [&] {
        firedAfter = clock.elapsed();
        order += "c";
        // A callable may arm another one.
        application.executeAfter(0, [&] {
            order += "d";
            application.quit();
        });
    });
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(order, "abcd");
    EXPECT_TRUE(otherThreadRanOnMain);
    EXPECT_GE(firedAfter, 30);
    application.exit(true);
}

TEST(ApplicationHeadless, DelayedCallablesStillArmedAreDroppedWithTheApplication) {
    bool called = false;
    {
        ApplicationHeadless application;
        application.executeAfter(0, [&] { called = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
