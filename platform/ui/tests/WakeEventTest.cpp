/*
 * Exercises a wake event through the descriptor a poll waits on: repeated raises merge until one
 * clear, and a closed event refuses both calls.
 */
#include "platform/ui/WakeEvent.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <thread>

namespace {

using OV::PLATFORM::WakeEvent;

// With a timeout of 0 this only samples the state; a timeout or a poll error counts as not
// readable.
bool readable(const WakeEvent& wake, int timeoutMs) {
    pollfd p{wake.fd(), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

TEST(WakeEvent, RaiseMakesReadableAndClearResets) {
    WakeEvent wake;
    // Starts nonzero so that the check for 0 shows open() wrote it.
    int error = -1;
    ASSERT_TRUE(wake.open(error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(readable(wake, 0));
    EXPECT_FALSE(wake.clear()); // nothing pending: answers at once, never blocks
    EXPECT_TRUE(wake.raise());
    EXPECT_TRUE(wake.raise()); // joins the pending raise
    EXPECT_TRUE(readable(wake, 0));
    EXPECT_TRUE(wake.clear());
    EXPECT_FALSE(readable(wake, 0));
}

TEST(WakeEvent, ClosedAndReopened) {
    WakeEvent wake;
    EXPECT_FALSE(wake.raise());
    EXPECT_FALSE(wake.clear());
    EXPECT_EQ(wake.fd(), -1);
    int error = 0;
    ASSERT_TRUE(wake.open(error));
    EXPECT_FALSE(wake.open(error));
    EXPECT_NE(error, 0);
    wake.close();
    EXPECT_FALSE(wake.isOpen());
    EXPECT_FALSE(wake.raise());
    ASSERT_TRUE(wake.open(error));
    EXPECT_TRUE(wake.raise());
}

TEST(WakeEvent, RaiseFromAnotherThreadWakesAPoll) {
    WakeEvent wake;
    int error = 0;
    ASSERT_TRUE(wake.open(error));
    std::thread raiser([&] { wake.raise(); });
    // EXPECT, not ASSERT: returning here would destroy a joinable thread, which terminates the
    // process.
    EXPECT_TRUE(readable(wake, 5000));
    raiser.join();
    EXPECT_TRUE(wake.clear());
}

} // namespace
