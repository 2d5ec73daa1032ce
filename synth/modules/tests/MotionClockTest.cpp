// Motion clocks: the start state, the position inside a block at the engine rate, loop wrapping
// and jumps.
#include "synth/modules/MotionClock_DSP.h"

#include "abFramework/InterfaceBase_AB.h"

#include <gtest/gtest.h>

namespace OV::HALVION {
namespace {

using OV::AB::BeatTickTime;

class Clock : public ::testing::Test {
protected:
    Clock() { host.engineRate = 48000; }
    OV::AB::InterfaceBase host{0, 2};
    MotionClock clock{&host};
};

TEST_F(Clock, StartsAtOneHundredTwentyBeatsPerMinuteAtZero) {
    EXPECT_EQ(clock.tempo, 120.0f);
    EXPECT_EQ(clock.numerator, 4);
    EXPECT_EQ(clock.denominator, 4);
    EXPECT_FALSE(clock.playing);
    EXPECT_EQ(clock.songPosition(), 0.0);
}

TEST_F(Clock, AdvancesAtTheTempoAndTheEngineRate) {
    // 120 bpm at 48000 Hz: 16 samples are 1/1500 beat.
    clock.advance(16);
    EXPECT_NEAR(clock.songPosition(), 1.0 / 1500.0, 1e-9);
    for (int i = 0; i < 1499; ++i)
        clock.advance(16);
    EXPECT_NEAR(clock.songPosition(), 1.0, 1e-6);
    EXPECT_EQ(clock.samplesIntoBlock, 24000u);
}

TEST_F(Clock, JumpsAndStartsKeepTheirPositions) {
    clock.advance(480);
    clock.jumpTo(BeatTickTime(8, 120000));
    EXPECT_EQ(clock.samplesIntoBlock, 0u);
    EXPECT_EQ(clock.blockStart, BeatTickTime(8, 120000));
    EXPECT_DOUBLE_EQ(clock.songPosition(), 8.5);
    clock.startFrom(BeatTickTime(2, 0));
    EXPECT_TRUE(clock.playing);
    EXPECT_EQ(clock.expectedNextStart, BeatTickTime(2, 0));
    clock.advance(24000); // one beat
    EXPECT_NEAR(clock.songPosition(), 9.5, 1e-9);
}

TEST_F(Clock, WrapsIntoTheLoopItStartedIn) {
    clock.setLoopStart(BeatTickTime(4, 0));
    clock.setLoopEnd(BeatTickTime(8, 0));
    clock.setLoopEnabled(true);
    clock.jumpTo(BeatTickTime(7, 0));
    clock.insideLoop = 1;
    clock.advance(24000 * 3 / 2); // 1.5 beats: 8.5 wraps to 4.5
    EXPECT_NEAR(clock.songPosition(), 4.5, 1e-9);
    clock.advance(24000 * 9); // 10.5 beats past 7 in all: 17.5 wraps to 5.5
    EXPECT_NEAR(clock.songPosition(), 5.5, 1e-9);
    // Outside the loop it started from, the clock runs on.
    clock.insideLoop = 0;
    clock.jumpTo(BeatTickTime(7, 0));
    clock.advance(24000 * 2);
    EXPECT_NEAR(clock.songPosition(), 9.0, 1e-9);
}

} // namespace
} // namespace OV::HALVION
