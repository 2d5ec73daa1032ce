// The manual-reset completion event of thread-based operations.
#include "platform/threads/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using OV::PLATFORM::ManualResetEvent;

TEST(ManualResetEvent, StaysSetUntilResetAndReleasesEveryWaiter) {
    ManualResetEvent event;
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(std::chrono::milliseconds(5)));

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            event.wait();
            ++released;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released.load(), 0);
    event.set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 3);

    // Still set: a later wait returns at once.
    event.wait();
    EXPECT_TRUE(event.waitFor(std::chrono::milliseconds(0)));
    event.reset();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(std::chrono::milliseconds(5)));
}

TEST(ManualResetEvent, WaiterMayDestroyTheEventOnceReleased) {
    for (int round = 0; round < 50; ++round) {
        auto* event = new ManualResetEvent;
        std::thread setter([event] { event->set(); });
        event->wait();
        delete event;
        setter.join();
    }
}
