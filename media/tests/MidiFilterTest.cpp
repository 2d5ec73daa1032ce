// MIDI filter rule and the velocity tables of the modifier's nine curves.
#include <gtest/gtest.h>

#include "media/MidiFilter_MEDIA.h"

#include <limits>

using OV::MEDIA::MidiFilter;
using OV::MEDIA::MidiModifier;

// Mask bits select what is dropped. The class bit is the high status nibble minus 8, so 0x8n is
// bit 0 and 0xFn bit 7; the channel bit is the low nibble. Key and velocity limits are inclusive
// and touch only note-ons. A note-on with velocity 0 passes although velocityLow is 20.
TEST(MidiFilter, DropsByClassChannelKeyAndVelocity) {
    MidiFilter notesOff;
    notesOff.statusMask = 1u << 0; // note-off class
    MidiFilter channel3;
    channel3.channelMask = 1u << 3;
    MidiFilter keys;
    keys.keyLow = 36;
    keys.keyHigh = 60;
    keys.velocityLow = 20;
    keys.velocityHigh = 100;
    MidiFilter clock;
    clock.statusMask = 1u << 7;
    clock.channelMask = 0xFFFF;

    struct Case {
        // A reference suffices: the filters above outlive the table, and the unnamed one in the
        // last row lives as long as the array, since brace initialisation binds it directly.
        const MidiFilter& filter;
        uint8_t status, data1, data2;
        bool dropped;
    } cases[] = {
        {notesOff, 0x80, 60, 0, true},  {notesOff, 0x8F, 60, 0, true},  {notesOff, 0x90, 60, 64, false},
        {channel3, 0x93, 60, 64, true}, {channel3, 0xB3, 7, 100, true}, {channel3, 0x92, 60, 64, false},
        {keys, 0x90, 35, 64, true},     {keys, 0x90, 36, 64, false},    {keys, 0x90, 60, 64, false},
        {keys, 0x90, 61, 64, true},     {keys, 0x90, 48, 19, true},     {keys, 0x90, 48, 101, true},
        {keys, 0x90, 48, 0, false},     {keys, 0x80, 10, 127, false},   {keys, 0xA0, 10, 1, false},
        {clock, 0xF8, 0, 0, true},      {clock, 0xE0, 0, 64, true},     {MidiFilter(), 0x90, 0, 127, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter.dropsEvent(c.status, c.data1, c.data2), c.dropped)
            << std::hex << int(c.status) << " " << std::dec << int(c.data1) << " " << int(c.data2);
}

TEST(MidiModifier, DefaultTableIsTheIdentityAboveZero) {
    MidiModifier m;
    EXPECT_EQ(m.curveType, MidiModifier::eCurveLinear);
    EXPECT_EQ(m.setting, 16);
    // Entry 0 is 0 as well, but for another reason: it lies below the input range, which starts at
    // 1.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(m.velocityTable[i], i) << i;
}

// The end being set gives way to the one already stored, and low stays at least one below high.
// Low 50 followed by high 40 gives 50 and 51; high 60 followed by low 90 gives 59 and 60.
TEST(MidiModifier, InputAndOutputSettersKeepTheRangeOrdered) {
    struct Case {
        int low, high; // applied in this order
        int wantLow, wantHigh;
    } cases[] = {
        {0, 200, 1, 127}, {126, 127, 126, 127}, {127, 127, 126, 127},
        {50, 40, 50, 51}, {-5, 1, 1, 2},        {100, 100, 100, 101},
    };
    for (const Case& c : cases) {
        MidiModifier m;
        m.setInputLow(c.low);
        m.setInputHigh(c.high);
        EXPECT_EQ(m.inputLow, c.wantLow) << c.low << "," << c.high;
        EXPECT_EQ(m.inputHigh, c.wantHigh) << c.low << "," << c.high;
    }
    MidiModifier m;
    m.setInputHigh(60);
    m.setInputLow(90);
    EXPECT_EQ(m.inputLow, 59);
    // Output ends are limited to 127 but, unlike the input ends, may be equal.
    m.setOutputLow(500);
    m.setOutputHigh(128);
    EXPECT_EQ(m.outputLow, 127);
    EXPECT_EQ(m.outputHigh, 127);
}

// The setters rebuild the table themselves, so no call to buildVelocityTable is needed here.
TEST(MidiModifier, OutsideTheInputRangeTheOutputEndsApply) {
    MidiModifier m;
    m.setInputLow(10);
    m.setInputHigh(100);
    m.setOutputHigh(120);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m.velocityTable[i], 0);
    EXPECT_EQ(m.velocityTable[10], 1); // a zero output end counts as 1 inside the range
    EXPECT_EQ(m.velocityTable[100], 120);
    for (int i = 101; i < 128; ++i)
        EXPECT_EQ(m.velocityTable[i], 120);
}

// Curves n and 8 - n add up to 128 at the midpoint, for example 105 + 23 for 2 and 6. The types 9
// and -1, outside the nine curves, fall back to the linear value. The ends stay at 1 and 127
// whatever the curve.
TEST(MidiModifier, CurvesAtTheMiddleVelocity) {
    // Input 64 lies exactly half way between 1 and 127.
    struct Case {
        int curve;
        int value;
    } cases[] = {
        {0, 123}, {1, 119}, {2, 105}, {3, 80}, {4, 64}, {5, 48}, {6, 23}, {7, 9}, {8, 5}, {9, 64}, {-1, 64},
    };
    for (const Case& c : cases) {
        MidiModifier m;
        m.curveType = static_cast<MidiModifier::eCurveType>(c.curve);
        // Assigning curveType alone leaves the old table in place, so it has to be rebuilt by
        // hand.
        m.buildVelocityTable();
        EXPECT_EQ(m.velocityTable[64], c.value) << "curve " << c.curve;
        EXPECT_EQ(m.velocityTable[1], 1) << "curve " << c.curve;
        EXPECT_EQ(m.velocityTable[127], 127) << "curve " << c.curve;
    }
}

TEST(MidiModifier, CurvesRiseAndMirrorEachOther) {
    for (int curve = 0; curve <= 8; ++curve) {
        MidiModifier m, mirror, linear;
        linear.setInputLow(20);
        m.curveType = static_cast<MidiModifier::eCurveType>(curve);
        mirror.curveType = static_cast<MidiModifier::eCurveType>(8 - curve);
        // The setter also rebuilds the table, which is why the curve types are assigned before it.
        m.setInputLow(20);
        mirror.setInputLow(20);
        for (int i = 20; i <= 127; ++i) {
            if (i > 20) {
                EXPECT_GE(m.velocityTable[i], m.velocityTable[i - 1]) << curve << " " << i;
            }
            // 147 is 20 + 127, so 147 - i is the input reflected inside the range. The outputs run
            // from 1 to 127, hence each reflected pair adds up to 128.
            EXPECT_EQ(m.velocityTable[i] + mirror.velocityTable[147 - i], 128) << curve << " " << i;
            // Curves 0 to 3 lie on or above the straight line, 5 to 8 on or below it. Curve 4 is
            // its own mirror.
            if (curve < 4) {
                EXPECT_GE(m.velocityTable[i], linear.velocityTable[i]) << curve << " " << i;
            } else {
                EXPECT_LE(m.velocityTable[i], linear.velocityTable[i]) << curve << " " << i;
            }
        }
    }
}

// The product is rounded before the low end is added. Adding first would give 3.5 and 4.5, which
// both round to 4 instead of the expected 3 and 5.
TEST(MidiModifier, HalfwayProductsRoundToEven) {
    MidiModifier m;
    m.setOutputLow(1);
    m.setOutputHigh(6); // 5 x 0.5 = 2.5 -> 2
    EXPECT_EQ(m.velocityTable[64], 3);
    m.setOutputHigh(8); // 7 x 0.5 = 3.5 -> 4
    EXPECT_EQ(m.velocityTable[64], 5);
}

TEST(MidiModifier, StoredCollapsedInputRangeDoesNotDivideByZero) {
    MidiModifier m;
    // Direct assignment goes around the setters, which would have kept the two ends apart.
    m.inputLow = 50;
    m.inputHigh = 50;
    m.buildVelocityTable();
    EXPECT_EQ(m.velocityTable[49], 0);
    EXPECT_EQ(m.velocityTable[50], 1);
    EXPECT_EQ(m.velocityTable[51], 127);
}

// Fields outside 0 to 127 must act as if limited to that range before any arithmetic. Reversed
// ranges are included: they need not make a useful curve, only the same table as their limited
// form, with entries that are valid velocities.
TEST(MidiModifier, ExtremeStoredFieldsBuildTheTableOfTheNearestVelocities) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t inLow, inHigh, outLow, outHigh; // as stored
        int32_t nearInLow, nearInHigh, nearOutLow, nearOutHigh;
    } cases[] = {
        {lowest, highest, lowest, highest, 0, 127, 0, 127},
        {highest, lowest, highest, lowest, 127, 0, 127, 0},
        {lowest, lowest, highest, highest, 0, 0, 127, 127},
        {-40, 300, -1, 128, 0, 127, 0, 127},
    };
    for (const Case& c : cases) {
        for (int curve = 0; curve <= 8; ++curve) {
            MidiModifier stored, nearest;
            stored.curveType = nearest.curveType = static_cast<MidiModifier::eCurveType>(curve);
            stored.inputLow = c.inLow;
            stored.inputHigh = c.inHigh;
            stored.outputLow = c.outLow;
            stored.outputHigh = c.outHigh;
            nearest.inputLow = c.nearInLow;
            nearest.inputHigh = c.nearInHigh;
            nearest.outputLow = c.nearOutLow;
            nearest.outputHigh = c.nearOutHigh;
            stored.buildVelocityTable();
            nearest.buildVelocityTable();
            EXPECT_EQ(stored.velocityTable, nearest.velocityTable) << c.inLow << " curve " << curve;
            for (int i = 0; i < 128; ++i) {
                EXPECT_GE(stored.velocityTable[i], 0) << i;
                EXPECT_LE(stored.velocityTable[i], 127) << i;
            }
        }
    }
    // A setter facing a stored other end at the limits of int32 keeps the range ordered.
    MidiModifier lowAfterStoredHigh;
    // Taking one from the lowest int32, or adding one to the highest as in the next case, would
    // overflow, so the setters must limit the other end first.
    lowAfterStoredHigh.inputHigh = lowest;
    lowAfterStoredHigh.setInputLow(50);
    EXPECT_EQ(lowAfterStoredHigh.inputLow, 1);
    MidiModifier highAfterStoredLow;
    highAfterStoredLow.inputLow = highest;
    highAfterStoredLow.setInputHigh(50);
    EXPECT_EQ(highAfterStoredLow.inputHigh, 127);
    MidiModifier inRange;
    inRange.inputHigh = highest;
    inRange.setInputLow(50);
    EXPECT_EQ(inRange.inputLow, 50);

    // The widest stored range plays like the default table, whose first entry is the zero end.
    MidiModifier wide;
    wide.inputLow = lowest;
    wide.inputHigh = highest;
    wide.outputLow = lowest;
    wide.outputHigh = highest;
    wide.buildVelocityTable();
    // Input 0 is now inside the range, where a zero output end counts as 1; in the default table
    // it lies below the range and gives 0. For input 64, 126 * 64 / 127 rounds to 63, plus 1 makes
    // 64.
    EXPECT_EQ(wide.velocityTable[0], 1);
    EXPECT_EQ(wide.velocityTable[64], 64);
    EXPECT_EQ(wide.velocityTable[127], 127);
}
