#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/SyncedClock_AB.h"

#include <gtest/gtest.h>

#include <cmath>

using OV::AB::BeatTickTime;
using OV::AB::InterfaceBase;
using OV::AB::SyncedClock;

namespace {

struct SyncedClockTest : ::testing::Test {
    InterfaceBase host{0, 2};
    SyncedClock clock{&host, 120.0f};

    SyncedClockTest() { host.engineRate = 48000; }
};

TEST_F(SyncedClockTest, StartsStoppedAtZeroInFourFour) {
    EXPECT_EQ(clock.tempo, 120.0f);
    EXPECT_EQ(clock.numerator, 4);
    EXPECT_EQ(clock.denominator, 4);
    EXPECT_FALSE(clock.playing);
    EXPECT_FALSE(clock.loopEnabled);
    EXPECT_EQ(clock.blockStart, BeatTickTime());
    EXPECT_EQ(clock.changeBits, 0u);
}

TEST_F(SyncedClockTest, SettersFlagOnlyRealChanges) {
    clock.setTempo(120.0f);
    clock.setTempo(NAN);
    clock.setTimeSignature(4, 4);
    clock.stop(false);
    clock.setLoopEnabled(false);
    clock.setPosition(BeatTickTime());
    EXPECT_EQ(clock.changeBits, 0u);
    EXPECT_EQ(clock.tempo, 120.0f);

    clock.setTempo(90.5f);
    EXPECT_EQ(clock.changeBits, SyncedClock::tempoChanged);
    clock.setTimeSignature(4, 8);
    EXPECT_EQ(clock.denominator, 8);
    clock.start();
    clock.setLoopEnabled(true);
    clock.setPosition(BeatTickTime(3, 5));
    EXPECT_EQ(clock.changeBits, 31u);
    EXPECT_EQ(clock.currentTempo(), 90.5f);
    EXPECT_TRUE(clock.isPlaying());

    // Reference position and loop points are stored without a bit.
    clock.changeBits = 0;
    clock.setReferencePosition(BeatTickTime(1, 0));
    clock.setLoopStart(BeatTickTime(2, 0));
    clock.setLoopEnd(BeatTickTime(3, 0));
    EXPECT_EQ(clock.changeBits, 0u);
    EXPECT_EQ(clock.loopEnd, BeatTickTime(3, 0));
}

TEST_F(SyncedClockTest, StopRewindsOnlyWhenAskedOrAlreadyStopped) {
    clock.start();
    clock.setPosition(BeatTickTime(7, 100));
    clock.changeBits = 0;
    clock.stop(false);
    EXPECT_EQ(clock.changeBits, SyncedClock::playStateChanged);
    EXPECT_EQ(clock.blockStart, BeatTickTime(7, 100));

    // Stopping a stopped clock without rewind still rewinds a position that is not 0:0.
    clock.changeBits = 0;
    clock.stop(false);
    EXPECT_EQ(clock.changeBits, SyncedClock::positionJumped);
    EXPECT_EQ(clock.blockStart, BeatTickTime());

    clock.start();
    clock.setPosition(BeatTickTime(2, 0));
    clock.changeBits = 0;
    clock.stop(true);
    EXPECT_EQ(clock.changeBits, SyncedClock::playStateChanged | SyncedClock::positionJumped);
    EXPECT_EQ(clock.blockStart, BeatTickTime());
}

TEST_F(SyncedClockTest, FollowBlockStartsThenContinuesSmoothly) {
    clock.followBlock(BeatTickTime(4, 0), 480);
    EXPECT_TRUE(clock.playing);
    EXPECT_EQ(clock.changeBits, SyncedClock::playStateChanged | SyncedClock::positionJumped);
    EXPECT_EQ(clock.blockStart, BeatTickTime(4, 0));
    // 480 frames at 120 bpm and 48 kHz are 1/50 beat.
    EXPECT_EQ(clock.blockEnd, BeatTickTime(4, 4800));
    EXPECT_EQ(clock.expectedNextStart, BeatTickTime(4, 4800));

    // A reference within a pulse of the expected start continues from the expected start.
    clock.changeBits = 0;
    clock.followBlock(BeatTickTime(4, 4800 + 10099), 480);
    EXPECT_EQ(clock.blockStart, BeatTickTime(4, 4800));
    EXPECT_EQ(clock.changeBits, 0u);
    // The end still follows the reference.
    EXPECT_EQ(clock.blockEnd, BeatTickTime(4, 4800 + 10099 + 4800));

    // Further away it jumps.
    clock.followBlock(BeatTickTime(9, 0), 480);
    EXPECT_EQ(clock.blockStart, BeatTickTime(9, 0));
    EXPECT_EQ(clock.changeBits, SyncedClock::positionJumped);
}

TEST_F(SyncedClockTest, FollowBlockWrapsTheExpectedStartAtTheLoopEnd) {
    clock.setLoopEnabled(true);
    clock.setLoopStart(BeatTickTime(4, 0));
    clock.setLoopEnd(BeatTickTime(4, 6000));
    // A block of 1/50 beat (4,800 ticks) from 4:3000 crosses a 6,000-tick loop end once.
    clock.followBlock(BeatTickTime(4, 3000), 480);
    EXPECT_EQ(clock.blockEnd, BeatTickTime(4, 7800));
    EXPECT_EQ(clock.expectedNextStart, BeatTickTime(4, 1800));

    // A loop much shorter than the block wraps until the end lies inside it.
    clock.stop(true);
    clock.setLoopEnd(BeatTickTime(4, 1000));
    clock.followBlock(BeatTickTime(4, 500), 480);
    EXPECT_EQ(clock.blockEnd, BeatTickTime(4, 5300));
    EXPECT_EQ(clock.expectedNextStart, BeatTickTime(4, 300));
}

} // namespace
