// The shared pitch table and noteFrequency against 2^x computed independently, the four-lane power
// of two, the motions' random draws and the rand()-range project generator.
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/MotionMath_DSP.h"
#include "synth/modules/Random_DSP.h"

#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;
using TEST::hzOfNote;

TEST(PitchTable, SpansTwoToTheMinusTwentyToTwoToTheTwentyInSixtiethsOfAnOctave) {
    // Entry i holds 2^(i/60 - 20), so 40 octaves need entries 0 to 2400 and entry 1200 is exactly
    // 1. The last step is 0 because no entry follows to interpolate towards.
    const Exp2PitchTable& table = exp2PitchTable();
    EXPECT_EQ(table.entries[0].value, std::ldexp(1.0f, -20));
    EXPECT_EQ(table.entries[2400].value, std::ldexp(1.0f, 20));
    EXPECT_EQ(table.entries[1200].value, 1.0f);
    EXPECT_EQ(table.entries[2400].step, 0.0f);
    for (int i : {1, 59, 60, 600, 1201, 1799, 2399}) {
        // The expected value is computed in double and rounded once, and the entry must equal it
        // exactly.
        EXPECT_EQ(table.entries[i].value, static_cast<float>(std::exp2(i / 60.0 - 20.0))) << i;
        // A step is the float difference to the next entry, so interpolation runs up to the
        // neighbour without a jump.
        EXPECT_EQ(table.entries[i - 1].step, table.entries[i].value - table.entries[i - 1].value) << i;
    }
}

TEST(PitchTable, NoteFrequencyFollowsEqualTemperament) {
    // Twelve semitones span 60 entries, so a note moves the index by 5. Note 69 reads 5 * 69 +
    // 1381.8816 = 1726.8816, and 2^(1726.8816/60 - 20) is 440.
    EXPECT_NEAR(noteFrequency(69.0f), 440.0f, 0.01f);
    struct Case {
        float note;
    } cases[] = {{0.0f},  {12.5f},  {36.0f},    {60.0f},   {60.37f},
                 {81.0f}, {127.0f}, {-36.376f}, {-108.0f}, {36.0f}};
    for (const Case& c : cases) {
        // Linear interpolation between 1/60-octave points is within 2e-5 relative of the curve.
        const double expected = hzOfNote(c.note);
        // The interpolation error peaks midway between entries at about (ln 2 / 60)^2 / 8 = 1.7e-5
        // of the value; the rest of the 3e-5 is room for float rounding.
        EXPECT_NEAR(noteFrequency(c.note), expected, expected * 3e-5) << c.note;
    }
    // The motion rate range runs from about 0.016 Hz to 65.4 Hz.
    EXPECT_NEAR(noteFrequency(-108.0f), 0.016f, 0.0005f);
    EXPECT_NEAR(noteFrequency(36.0f), 65.4f, 0.05f);
}

TEST(PitchTable, IndexesOutsideTheTable) {
    // a = 5x + 1381.8816: x = 203.6237 gives a = 2400.
    EXPECT_EQ(noteFrequency(203.7f), std::ldexp(1.0f, 20));
    EXPECT_EQ(noteFrequency(1.0e6f), std::ldexp(1.0f, 20));
    // The two ends differ: from index 2400 upwards the last entry holds, but a negative index
    // gives 0 and not the first entry, 2^-20. Note -300 has index -118 and so gives 0 Hz.
    EXPECT_EQ(pitchTableAt(2400.0f), std::ldexp(1.0f, 20));
    EXPECT_EQ(pitchTableAt(-1.0f), 0.0f);
    EXPECT_EQ(pitchTableAt(-1.0e9f), 0.0f);
    EXPECT_EQ(noteFrequency(-300.0f), 0.0f);
    // NaN fails every ordered comparison and cannot be converted to an integer index, so it needs
    // a defined result of its own.
    EXPECT_EQ(pitchTableAt(std::nanf("")), 0.0f);
}

TEST(PitchTable, FourLaneFormsMatchTheScalarForms) {
    const Float4 notes(-20.0f, 33.3f, 69.0f, 140.0f);
    const Float4 hz = noteFrequency(notes);
    const Float4 e = expNegative(Float4(0.0f, 0.5f, 2.884f, 7.0f));
    // Equality is exact, so a pitch does not depend on whether the scalar or the four-lane form
    // computed it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hz.lane(i), noteFrequency(notes.lane(i)));
        EXPECT_EQ(e.lane(i), expNegative(Float4(0.0f, 0.5f, 2.884f, 7.0f).lane(i)));
    }
}

TEST(PitchTable, ExpNegativeIsEToTheMinusV) {
    for (float v : {0.0f, 0.1f, 1.0f, 2.8840315f, 5.0f, 10.0f}) {
        const double expected = std::exp(-static_cast<double>(v));
        // The fixed 1e-7 matters for large v: at 10 the result is 4.5e-5, and the relative part
        // would allow only 4.5e-9.
        EXPECT_NEAR(expNegative(v), expected, expected * 1e-4 + 1e-7) << v;
    }
}

TEST(MotionMath, Exp2LanesIsAccurateToFloatPrecision) {
    for (float x = -30.0f; x <= 30.0f; x += 0.173f) {
        // Lanes of different sign and size need different exponents at once, which shows up any
        // mixing between lanes.
        const Float4 y = exp2Lanes(Float4(x, -x, x * 0.5f, 0.0f));
        EXPECT_NEAR(y.lane(0), std::exp2(x), std::exp2(x) * 4e-7) << x;
        EXPECT_NEAR(y.lane(1), std::exp2(-x), std::exp2(-x) * 4e-7) << x;
    }
    EXPECT_EQ(exp2Lanes(Float4(0.0f)).lane(0), 1.0f);
    // The first argument is the base-two logarithm of the base: 2^11.716034 is 3364.168, here
    // raised to the power 1.
    EXPECT_NEAR(powLanes(11.716034f, Float4(1.0f)).lane(0), 3364.1682f, 0.01f);
}

TEST(RandomDraws, FollowTheCongruenceAndStayInTheUnitInterval) {
    uint32_t seed = 0;
    // First step from 0: the state becomes the increment.
    const float first = randomDraw(seed);
    EXPECT_EQ(seed, 382842987u);
    // The draw is the top 23 bits of the state over 2^23: 382842987 >> 9 = 747740, which gives
    // about 0.0891. The largest, 8388607/8388608, is an exact float below 1.
    EXPECT_FLOAT_EQ(first, static_cast<float>(382842987u >> 9) / 8388608.0f);
    uint32_t reference = seed;
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, and the congruence relies on that.
        reference = reference * 435898247u + 382842987u;
        const float x = randomDraw(seed);
        ASSERT_EQ(seed, reference);
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
        EXPECT_EQ(x, static_cast<float>(reference >> 9) / 8388608.0f);
        sum += x;
    }
    EXPECT_NEAR(sum / 10000.0, 0.5, 0.02);
}

TEST(RandomDraws, SeedsComeFromTheirOwnCounterTimesTheMultiplier) {
    RandomSeeds seeds;
    EXPECT_EQ(seeds.next(), 0u);
    EXPECT_EQ(seeds.next(), 2654289788u);
    // Call number n, counted from 0, gives n times the multiplier modulo 2^32, so this product
    // wraps to 1013612280.
    EXPECT_EQ(seeds.next(), 2u * 2654289788u);
    // A second counter starts over, whatever the first one gave.
    RandomSeeds other;
    EXPECT_EQ(other.next(), 0u);
}

TEST(ProjectRandom, ReproducesTheClassicRandSequence) {
    // The generator is used without an object, so its state is shared; seeding first makes the
    // sequence independent of earlier draws.
    OV::DSP::ProjectRandom::seed(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32_t value : expected)
        EXPECT_EQ(OV::DSP::ProjectRandom::next(), value);
    std::set<int32_t> seen;
    for (int i = 0; i < 200000; ++i) {
        const int32_t x = OV::DSP::ProjectRandom::next();
        ASSERT_GE(x, 0);
        ASSERT_LE(x, OV::DSP::ProjectRandom::maxValue);
        seen.insert(x);
    }
    // This many distinct values rule out a short cycle or an unused part of the range.
    EXPECT_GT(seen.size(), 32000u);
    OV::DSP::ProjectRandom::seed(7);
    for (int i = 0; i < 1000; ++i) {
        const float u = OV::DSP::ProjectRandom::unit();
        ASSERT_GE(u, 0.0f);
        // Here 1 itself is allowed, unlike randomDraw(), which stays below it.
        ASSERT_LE(u, 1.0f);
    }
}

} // namespace
} // namespace OV::HALVION
