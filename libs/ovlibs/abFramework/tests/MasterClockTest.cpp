#include "ClockTestSupport.h"

#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MasterClockMidi_AB.h"

#include <gtest/gtest.h>

#include <vector>

using ClockTest::Seen;
using OV::AB::BeatTickTime;
using OV::AB::ClockSpan;
using OV::AB::InterfaceBase;
using OV::AB::MasterClock;
using OV::AB::MasterClockMidi;

namespace {

struct AdvanceCase {
    float tempo;
    uint32_t rate;
    int32_t frames;
    double ticksPerSample;
    std::vector<int64_t> ticksPerBlock;
};

TEST(MasterClockAdvanceTest, BlocksAdvanceByWholeTicksWithTheRemainderCarried) {
    const AdvanceCase cases[] = {
        {120.0f, 48000, 480, 10.0, {4800, 4800}},
        {120.0f, 48000, 1, 10.0, {10, 10, 10}},
        {100.0f, 48000, 256, 100.0 * 4000.0 / 48000.0, {2133, 2134, 2133}},
        {120.0f, 44100, 64, 120.0 * 4000.0 / 44100.0, {697, 696, 697}},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tempo << " bpm, " << c.rate << " Hz, " << c.frames << " frames");
        InterfaceBase host(0, 2);
        host.engineRate = c.rate;
        MasterClockMidi clock(&host, c.tempo);
        ClockTest::Lists lists;
        EXPECT_DOUBLE_EQ(clock.getTicksPerSample(), c.ticksPerSample);
        clock.start();
        int64_t total = 0;
        for (int64_t expected : c.ticksPerBlock) {
            const BeatTickTime before = clock.runningPosition;
            lists.process(clock, c.frames);
            EXPECT_EQ(OV::AB::ticksBetween(clock.runningPosition, before), expected);
            EXPECT_EQ(clock.blockStart, before);
            EXPECT_EQ(clock.blockEnd, clock.runningPosition);
            total += expected;
        }
        // The carry keeps the long-run position at the exact count, rounded once.
        EXPECT_NEAR(clock.tickCarry,
                    double(c.ticksPerBlock.size()) * c.frames * c.ticksPerSample - double(total), 1e-9);
    }
}

TEST(MasterClockAdvanceTest, HundredBpmBlocksOf256SumToExactTicks) {
    InterfaceBase host(0, 2);
    host.engineRate = 48000;
    MasterClockMidi clock(&host, 100.0f);
    ClockTest::Lists lists;
    for (int i = 0; i < 3; ++i)
        lists.process(clock, 256);
    EXPECT_EQ(clock.runningPosition.totalTicks(), 6400);
    EXPECT_NEAR(clock.tickCarry, 0.0, 1e-9);
}

TEST(ClockPulseTest, PulsesFallOnTheirFramesWithinTheBlock) {
    ClockTest::Lists lists;
    // 400 frames over 1/6 beat: 2,400 frames per beat, 100 frames per pulse.
    const ClockSpan span = ClockSpan::of(BeatTickTime(0, 5000), BeatTickTime(0, 45000), 400);
    MasterClock::insertClockPulses(span, lists.out, 7, true, false);
    const std::vector<Seen> expected = {{57, 0xF8}, {157, 0xF8}, {257, 0xF8}, {357, 0xF8}};
    EXPECT_EQ(ClockTest::seen(lists.outgoing), expected);

    // Pulses that carry their position skip the pulses before beat 0.
    lists.clear();
    const ClockSpan early = ClockSpan::of(BeatTickTime(-1, 225000), BeatTickTime(0, 15000), 300);
    MasterClock::insertClockPulses(early, lists.inst, 0, false, true);
    const std::vector<Seen> positioned = {{150, 0xF8, 0, 0, 0}, {250, 0xF8, 0, 0, 10000}};
    EXPECT_EQ(ClockTest::seen(lists.instrument), positioned);
}

TEST(ClockPulseTest, FramesAreKeptInsideTheBlock) {
    ClockTest::Lists lists;
    // A span whose frames per beat put the last pulse past the block end.
    const ClockSpan span{BeatTickTime(0, 0), BeatTickTime(0, 30000), 10, 2400.0};
    MasterClock::insertClockPulses(span, lists.out, 0, true, false);
    const std::vector<Seen> expected = {{0, 0xF8}, {9, 0xF8}, {9, 0xF8}};
    EXPECT_EQ(ClockTest::seen(lists.outgoing), expected);
}

TEST(ClockPulseTest, LoopWrapInsideTheBlockMarksTheLoopStartAndReturnsTheJump) {
    ClockTest::Lists lists;
    // Loop 4:0 - 5:0; the block runs from 4:200,000 to 5:40,000 in 240 frames (720 frames per beat,
    // 30 frames per pulse, the loop end at frame 120).
    const ClockSpan span = ClockSpan::of(BeatTickTime(4, 200000), BeatTickTime(5, 40000), 240);
    const BeatTickTime jump = MasterClock::generateClockEvents(span, lists.inst, false, true, true,
                                                               BeatTickTime(4, 0), BeatTickTime(5, 0));
    EXPECT_EQ(jump, BeatTickTime(1, 0));
    // Song position of each pulse: sixteenths in the data bytes, the ticks beyond in the extra field.
    const std::vector<Seen> expected = {
        {0, 0xF8, 19, 0, 20000},   {30, 0xF8, 19, 0, 30000},  {60, 0xF8, 19, 0, 40000},
        {90, 0xF8, 19, 0, 50000},  {120, 0xF8, 16, 0, 0}, // the wrap marker
        {120, 0xF8, 16, 0, 0},     {150, 0xF8, 16, 0, 10000}, {180, 0xF8, 16, 0, 20000},
        {210, 0xF8, 16, 0, 30000},
    };
    EXPECT_EQ(ClockTest::seen(lists.instrument), expected);

    // On the MIDI outputs every 0xF8 is a beat-clock tick: the wrap adds no extra pulse.
    lists.clear();
    MasterClock::generateClockEvents(span, lists.out, true, true, true, BeatTickTime(4, 0),
                                     BeatTickTime(5, 0));
    std::vector<uint32_t> frames;
    for (const Seen& event : ClockTest::seen(lists.outgoing))
        frames.push_back(event.time);
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 30, 60, 90, 120, 150, 180, 210}));
}

TEST(ClockPulseTest, LoopShorterThanTheBlockWrapsRepeatedly) {
    ClockTest::Lists lists;
    // A two-pulse loop, a block of six pulses in 60 frames.
    const ClockSpan span = ClockSpan::of(BeatTickTime(0, 0), BeatTickTime(0, 60000), 60);
    const BeatTickTime jump = MasterClock::generateClockEvents(span, lists.out, true, false, true,
                                                               BeatTickTime(0, 0), BeatTickTime(0, 20000));
    EXPECT_EQ(jump.totalTicks(), 40000);
    std::vector<uint32_t> frames;
    for (const Seen& event : ClockTest::seen(lists.outgoing))
        frames.push_back(event.time);
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 10, 20, 30, 40, 50}));

    // Without a crossing nothing wraps.
    lists.clear();
    EXPECT_EQ(MasterClock::generateClockEvents(ClockSpan::of(BeatTickTime(1, 0), BeatTickTime(1, 5000), 60),
                                               lists.out, true, false, true, BeatTickTime(0, 0),
                                               BeatTickTime(0, 20000)),
              BeatTickTime());
}

} // namespace
