/*
 * Checks a musical position held as a whole beat plus a tick, 240000 ticks to the beat, against
 * tables of inputs and expected results. A case builds a position, applies one operation and
 * compares beat and tick; several also compare the floating-point beats value kept beside them.
 * Two rules run through the tables: the tick stays from 0 to 239999 even when the position is
 * negative, and a result outside the int32_t beat range stops at the nearest end. The last test
 * covers the microsecond clock instead.
 */
#include "abFramework/BeatTickTime_AB.h"
#include "abFramework/TimeMicroseconds_AB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <time.h>

using OV::AB::BeatTickTime;

namespace {

constexpr int32_t minBeat = std::numeric_limits<int32_t>::min();
constexpr int32_t maxBeat = std::numeric_limits<int32_t>::max();

void expectPosition(const BeatTickTime& t, int32_t beat, int32_t tick) {
    EXPECT_EQ(t.beat, beat);
    EXPECT_EQ(t.tick, tick);
}

struct FromBeatsCase {
    double beats;
    int32_t beat;
    int32_t tick;
};

TEST(BeatTickTimeTest, SetFromBeatsSplitsIntoBeatAndTick) {
    // The beat is the floor, so a negative value still has a tick counted upwards: -2.75 lies in
    // beat -3, and the remaining 0.25 * 240000 gives tick 60000. Values beyond the int32_t range
    // end at the nearest limit with tick 0, and NaN counts as the lowest position.
    const FromBeatsCase cases[] = {
        {0.0, 0, 0},
        {2.5, 2, 120000},
        {-0.25, -1, 180000},
        {-1.0, -1, 0},
        {-2.75, -3, 60000},
        {1.0 / 24.0, 0, 10000},
        // A fraction that rounds up to a whole beat carries into the beat.
        {0.9999999999, 1, 0},
        {-0.9999999999, -1, 0},
        // Half a tick rounds to the even tick.
        {0.5 / 240000.0, 0, 0},
        {1.5 / 240000.0, 0, 2},
        {1e12, maxBeat, 0},
        {2147483647.0, maxBeat, 0},
        {-2147483648.0, minBeat, 0},
        {-1e300, minBeat, 0},
        {-2147483647.5, minBeat, 120000},
        {std::numeric_limits<double>::quiet_NaN(), minBeat, 0},
        {std::numeric_limits<double>::infinity(), maxBeat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beats);
        BeatTickTime t;
        t.setFromBeats(c.beats);
        expectPosition(t, c.beat, c.tick);
        EXPECT_GE(t.tick, 0);
        EXPECT_LT(t.tick, BeatTickTime::ticksPerBeat);
    }
}

TEST(BeatTickTimeTest, SetFromBeatsKeepsAnInRangeValueAndFollowsALimitedOne) {
    BeatTickTime t;
    t.setFromBeats(2.5);
    EXPECT_EQ(t.beats, 2.5);

    // When the position is limited, beats takes the limited value and not the input, otherwise the
    // double and the integer pair would disagree.
    t.setFromBeats(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(t.beats, double(minBeat));
    t.setFromBeats(1e12);
    EXPECT_EQ(t.beats, double(maxBeat));

    // The overload without an argument reads the beats field, so a caller can write the field and
    // then bring beat and tick into line.
    t.beats = 3.25;
    t.setFromBeats();
    expectPosition(t, 3, 60000);
}

TEST(BeatTickTimeTest, BeatsIsFormedFromTickAndBeat) {
    const BeatTickTime t(-3, 60000);
    // Exact equality fixes the formula itself, tick times the rounded factor plus the beat; the
    // check after it allows for that factor's rounding.
    EXPECT_EQ(t.beats, 60000 * 4.166666666666667e-6 + -3);
    EXPECT_DOUBLE_EQ(t.beats, -2.75);
}

struct TickStepCase {
    int32_t beat, tick;
    uint32_t ticks;
    int32_t expectBeat, expectTick;
};

TEST(BeatTickTimeTest, SubtractTicksBorrowsFromTheBeat) {
    // Position 3:5000 is 725000 ticks; taking away 250000 leaves 475000, which is beat 1 and tick
    // 235000. The uint32_t maximum spans more than 17895 beats, so borrowing a single beat is not
    // enough.
    const TickStepCase cases[] = {
        {3, 5000, 250000, 1, 235000},
        {3, 5000, 5000, 3, 0},
        {3, 5000, 5001, 2, 239999},
        {0, 0, 1, -1, 239999},
        {0, 100, 480000, -2, 100},
        {2, 239999, 4294967295u, -17893, 72704},
        // The lowest position stays put instead of wrapping around.
        {minBeat, 10, 11, minBeat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beat << ":" << c.tick << " - " << c.ticks);
        BeatTickTime t(c.beat, c.tick);
        t.subtractTicks(c.ticks);
        expectPosition(t, c.expectBeat, c.expectTick);
        EXPECT_EQ(t.beats, t.tick * BeatTickTime::beatsPerTick + t.beat);
    }
}

TEST(BeatTickTimeTest, AddTicksCarriesIntoTheBeat) {
    // From 5:230000, adding 490000 makes 720000 ticks, exactly three beats, hence 8:0. One tick
    // past maxBeat:0 stays at tick 0.
    const TickStepCase cases[] = {
        {0, 0, 239999, 0, 239999}, {0, 1, 239999, 1, 0},        {-1, 180000, 60000, 0, 0},
        {5, 230000, 490000, 8, 0}, {maxBeat, 0, 1, maxBeat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beat << ":" << c.tick << " + " << c.ticks);
        BeatTickTime t(c.beat, c.tick);
        t.addTicks(c.ticks);
        expectPosition(t, c.expectBeat, c.expectTick);
        EXPECT_EQ(t.beats, t.tick * BeatTickTime::beatsPerTick + t.beat);
    }
    // The largest step is about 7.7e13 beats, so the number of carried beats does not fit int32_t
    // and has to be limited before it is narrowed.
    BeatTickTime far(minBeat, 0);
    far.addTicks(std::numeric_limits<uint64_t>::max());
    expectPosition(far, maxBeat, 0);
}

TEST(BeatTickTimeTest, SubtractionAcrossBeats) {
    struct Case {
        BeatTickTime a, b;
        int32_t beat, tick;
        int64_t ticks;
    };
    // The difference is again a floored position: -2:60000 is -420000 ticks and 1:180000 is
    // 420000, so the result is -840000 ticks or -3.5 beats, written as -4:120000.
    const Case cases[] = {
        {{1, 10000}, {0, 20000}, 0, 230000, 230000},
        {{4, 0}, {1, 239999}, 2, 1, 480001},
        {{3, 120000}, {3, 120000}, 0, 0, 0},
        {{0, 20000}, {1, 10000}, -1, 10000, -230000},
        {{-2, 60000}, {1, 180000}, -4, 120000, -840000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.beat << ":" << c.a.tick << " - " << c.b.beat << ":" << c.b.tick);
        expectPosition(c.a - c.b, c.beat, c.tick);
        EXPECT_EQ(OV::AB::ticksBetween(c.a, c.b), c.ticks);
    }
    // The true distance is 4294967295 beats, twice what the beat can hold, so it is limited.
    expectPosition(BeatTickTime(maxBeat, 0) - BeatTickTime(minBeat, 0), maxBeat, 0);
}

TEST(BeatTickTimeTest, RoundingUpToPulsesAndSixteenths) {
    struct Case {
        int32_t beat, tick;
        bool sixteenth;
        int32_t expectBeat, expectTick;
    };
    // A pulse is 10000 ticks and a sixteenth 60000. A position already on the grid stays; 0:180001
    // rounds to 240000 ticks and so carries to 1:0.
    const Case cases[] = {
        {0, 239999, false, 1, 0},    {0, 10000, false, 0, 10000}, {0, 0, false, 0, 0},
        {0, 10001, false, 0, 20000}, {-1, 1, false, -1, 10000},   {0, 180001, true, 1, 0},
        {2, 60000, true, 2, 60000},  {2, 60001, true, 2, 120000}, {maxBeat, 239999, false, maxBeat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.beat << ":" << c.tick << (c.sixteenth ? " sixteenth" : " pulse"));
        BeatTickTime t(c.beat, c.tick);
        if (c.sixteenth)
            t.roundUpToSixteenth();
        else
            t.roundUpToPulse();
        expectPosition(t, c.expectBeat, c.expectTick);
        EXPECT_EQ(t.beats, t.tick * BeatTickTime::beatsPerTick + t.beat);
    }
}

TEST(BeatTickTimeTest, ComparesBeatThenTickAndIgnoresBeats) {
    BeatTickTime a(1, 5);
    BeatTickTime b(1, 5);
    // Only the double differs now, so equality has to come from beat and tick alone.
    b.beats = 99.0;
    EXPECT_EQ(a, b);
    EXPECT_LT(BeatTickTime(-1, 239999), BeatTickTime(0, 0));
    EXPECT_LT(BeatTickTime(2, 1), BeatTickTime(2, 2));
    EXPECT_GT(BeatTickTime(3, 0), BeatTickTime(2, 239999));
}

TEST(TimeMicrosecondsTest, FollowsClockMonotonicAndNeverDecreases) {
    auto monotonicMicros = [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
    };
    // The stamp is taken between two readings of the same clock. All are whole microseconds with
    // the rest cut off; a stamp rounded up could exceed the later reading.
    const uint64_t before = monotonicMicros();
    const uint64_t stamp = OV::ZSA::getTimeMicroseconds();
    const uint64_t after = monotonicMicros();
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);

    uint64_t previous = OV::ZSA::getTimeMicroseconds();
    for (int i = 0; i < 100000; ++i) {
        const uint64_t now = OV::ZSA::getTimeMicroseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

} // namespace
