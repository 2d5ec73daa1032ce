// Choice-parameter conversions: the menu order of each choice, round trips over every engine number,
// and the wavetable key mapping.
#include "synth/modules/ParameterConversions_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OV::HALVION {
namespace {

TEST(ParameterConversions, ChoiceIndexOfAValue) {
    struct Case {
        float x;
        int32_t n;
        int32_t index;
    };
    // The top value 1.0 would fall into a band past the end, 1.0 * 13 = 13, and has to be held at
    // 12. Values outside 0 to 1 go to the nearer end, and NaN gives 0.
    const Case cases[] = {
        {0.0f, 12, 0}, {1.0f, 12, 12}, {0.5f, 12, 6},    {1.0f / 12.0f, 12, 1},
        {-0.3f, 7, 0}, {1.7f, 7, 7},   {0.999f, 31, 31}, {std::numeric_limits<float>::quiet_NaN(), 5, 0},
        {0.2f, 4, 1},  {0.19f, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizedToIndex(c.x, c.n), c.index) << c.x << " of " << c.n;
    EXPECT_FLOAT_EQ(indexToNormalized(3, 12), 0.25f);
    // A choice with a single entry has n = 0 and must give 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(indexToNormalized(3, 0), 0.0f);
}

TEST(ParameterConversions, FixedPoints) {
    // Type 11 is the first menu entry, which moves types 0 to 10 up by one: type 0 is entry 1 of
    // 12, so its value is 1/12.
    EXPECT_EQ(filterTypeFromValue(0.0f), 11);
    EXPECT_EQ(filterTypeFromValue(1.0f), 12);
    EXPECT_FLOAT_EQ(filterTypeToValue(0), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(filterTypeToValue(11), 0.0f);
    EXPECT_FLOAT_EQ(filterTypeToValue(12), 1.0f);

    // Five modes occupy entries 0 to 4. Mode 5 comes first and mode 1 last, while mode 3 sits in
    // the middle at 2/4.
    EXPECT_FLOAT_EQ(oscillatorModeToValue(1), 1.0f);
    EXPECT_FLOAT_EQ(oscillatorModeToValue(5), 0.0f);
    EXPECT_FLOAT_EQ(oscillatorModeToValue(3), 0.5f);

    // Numerators start at 1 but denominators at 0, so value 0 means different numbers for the two.
    EXPECT_EQ(syncNumeratorFromValue(1.0f), 32);
    EXPECT_EQ(syncNumeratorFromValue(0.0f), 1);
    EXPECT_EQ(syncDenominatorFromValue(0.0f), 0);
    EXPECT_EQ(syncDenominatorFromValue(1.0f), 7);

    EXPECT_FLOAT_EQ(masterEffect1TypeToValue(17), 0.0f);
    // Types 13 and 14 are swapped in the effect 1 menu: 14 is entry 14 and 13 is entry 15 of 17.
    EXPECT_FLOAT_EQ(masterEffect1TypeToValue(13), 15.0f / 17.0f);
    EXPECT_FLOAT_EQ(masterEffect1TypeToValue(14), 14.0f / 17.0f);
    EXPECT_FLOAT_EQ(masterEffect2TypeToValue(17), 0.0f);
    // Effect 2 has no entry for 13, which shares the last entry with 14. The way back from 1.0 can
    // only give one of them, and that is 14.
    EXPECT_FLOAT_EQ(masterEffect2TypeToValue(13), 1.0f);
    EXPECT_FLOAT_EQ(masterEffect2TypeToValue(14), 1.0f);
    EXPECT_EQ(masterEffect2TypeFromValue(1.0f), 14);
    EXPECT_EQ(masterEffect2TypeFromValue(0.0f), 17);
}

// Entry i is stored as i/n, which lies i/n of a band above the lower edge of band i. Numerator 2
// is entry 1 of 31, and 1/31 * 32 = 1.03, so float rounding does not drop it into band 0.
TEST(ParameterConversions, EveryEngineNumberSurvivesARoundTrip) {
    for (int32_t t = 0; t <= 12; ++t)
        EXPECT_EQ(filterTypeFromValue(filterTypeToValue(t)), t) << "filter " << t;
    for (int32_t m = 1; m <= 5; ++m)
        EXPECT_EQ(oscillatorModeFromValue(oscillatorModeToValue(m)), m) << "mode " << m;
    for (int32_t d = 0; d <= 7; ++d)
        EXPECT_EQ(syncDenominatorFromValue(syncDenominatorToValue(d)), d) << "denominator " << d;
    for (int32_t n = 1; n <= 32; ++n)
        EXPECT_EQ(syncNumeratorFromValue(syncNumeratorToValue(n)), n) << "numerator " << n;
    for (int32_t t = 0; t <= 17; ++t)
        EXPECT_EQ(masterEffect1TypeFromValue(masterEffect1TypeToValue(t)), t) << "effect 1 type " << t;
    // Effect 2 offers every type but 13 (and 15, 16), which it shows as 14.
    for (int32_t t : {0, 1, 5, 12, 14, 17})
        EXPECT_EQ(masterEffect2TypeFromValue(masterEffect2TypeToValue(t)), t) << "effect 2 type " << t;
    EXPECT_EQ(masterEffect2TypeFromValue(masterEffect2TypeToValue(13)), 14);
}

TEST(ParameterConversions, MenuOrderOfTheFilterAndEffectChoices) {
    // Entry i of each menu, from the first to the last.
    const int32_t filterMenu[] = {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    // The walk goes over menu positions and so fixes the order itself, which a round trip cannot:
    // two entries swapped in both directions would still survive one.
    for (int32_t i = 0; i <= 12; ++i)
        EXPECT_EQ(filterTypeFromValue(indexToNormalized(i, 12)), filterMenu[i]) << "entry " << i;
    const int32_t effect1Menu[] = {17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 15, 16};
    for (int32_t i = 0; i <= 17; ++i)
        EXPECT_EQ(masterEffect1TypeFromValue(indexToNormalized(i, 17)), effect1Menu[i]) << "entry " << i;
    // These are the first 15 entries of the effect 1 menu, but spread over n = 14, so type 14 is
    // at 1.0 here and at 14/17 there.
    const int32_t effect2Menu[] = {17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};
    for (int32_t i = 0; i <= 14; ++i)
        EXPECT_EQ(masterEffect2TypeFromValue(indexToNormalized(i, 14)), effect2Menu[i]) << "entry " << i;
    // Only the ends are out of order: 5 and 1 have changed places.
    const int32_t modeMenu[] = {5, 2, 3, 4, 1};
    for (int32_t i = 0; i <= 4; ++i)
        EXPECT_EQ(oscillatorModeFromValue(indexToNormalized(i, 4)), modeMenu[i]) << "entry " << i;
}

// Nearest refers to the engine number, not to the menu position. Filter type -5 converts as type
// 0, whose value is 1/12, and not as the first menu entry.
TEST(ParameterConversions, NumbersOutsideTheDomainConvertAsTheNearestOne) {
    // The integer limits are included because an offset applied before clamping would overflow
    // there, which is undefined for signed integers.
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        // A function pointer lets one loop cover all five conversions.
        float (*toValue)(int32_t);
        int32_t outside;
        int32_t nearest;
    };
    const Case cases[] = {
        {"filter", filterTypeToValue, -5, 0},
        {"filter", filterTypeToValue, 13, 12},
        {"filter", filterTypeToValue, lowest, 0},
        {"filter", filterTypeToValue, highest, 12},
        {"mode", oscillatorModeToValue, 0, 1},
        {"mode", oscillatorModeToValue, 6, 5},
        {"mode", oscillatorModeToValue, lowest, 1},
        {"mode", oscillatorModeToValue, highest, 5},
        {"denominator", syncDenominatorToValue, -1, 0},
        {"denominator", syncDenominatorToValue, 9, 7},
        {"denominator", syncDenominatorToValue, lowest, 0},
        {"denominator", syncDenominatorToValue, highest, 7},
        {"numerator", syncNumeratorToValue, 0, 1},
        {"numerator", syncNumeratorToValue, 40, 32},
        {"numerator", syncNumeratorToValue, lowest, 1},
        {"numerator", syncNumeratorToValue, highest, 32},
        {"effect 1", masterEffect1TypeToValue, -1, 0},
        {"effect 1", masterEffect1TypeToValue, 18, 17},
        {"effect 1", masterEffect1TypeToValue, lowest, 0},
        {"effect 1", masterEffect1TypeToValue, highest, 17},
        {"effect 2", masterEffect2TypeToValue, -1, 0},
        {"effect 2", masterEffect2TypeToValue, 99, 17},
        {"effect 2", masterEffect2TypeToValue, lowest, 0},
        {"effect 2", masterEffect2TypeToValue, highest, 17},
    };
    // Both sides go through the same conversion, so the results must be identical floats. For
    // effect 2, 99 counts as type 17 and gives 0.0, while the unoffered 15 and 16 give 1.0, the
    // other end.
    for (const Case& c : cases)
        EXPECT_EQ(c.toValue(c.outside), c.toValue(c.nearest)) << c.what << " " << c.outside;
    // Types effect 2 does not offer lie past its last entry.
    for (int32_t t : {15, 16})
        EXPECT_EQ(masterEffect2TypeToValue(t), 1.0f) << t;
}

TEST(ParameterConversions, WavetableKeys) {
    struct Case {
        int32_t index;
        int32_t key;
    };
    // Indexes -1 to 84 are their own keys; the others map to 83 - index, so 85 gives -2 and 200
    // gives -117. Index -1 has to stay apart, because 83 + 1 = 84 would collide with a real index.
    const Case cases[] = {{-1, -1}, {0, 0},   {42, 42}, {84, 84},   {85, -2},
                          {86, -3}, {-2, 85}, {-3, 86}, {200, -117}};
    for (const Case& c : cases)
        EXPECT_EQ(wavetableKey(c.index), c.key) << c.index;
    // The mapping is its own inverse, so the same function turns a key back into an index, and no
    // two indexes in this range share a key.
    for (int32_t i = -300; i <= 300; ++i)
        EXPECT_EQ(wavetableKey(wavetableKey(i)), i) << i;

    // The extremes: the highest index has the lowest key that fits, and every index below that
    // key maps as it.
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    // This is 83 - index at the top of the range. One below it, the same subtraction would give
    // highest + 1 and overflow, so the result has to stay at highest.
    constexpr int32_t lowestKey = 83 - highest;
    EXPECT_EQ(wavetableKey(highest), lowestKey);
    EXPECT_EQ(wavetableKey(lowestKey), highest);
    EXPECT_EQ(wavetableKey(lowestKey - 1), highest);
    EXPECT_EQ(wavetableKey(std::numeric_limits<int32_t>::min()), highest);
}

} // namespace
} // namespace OV::HALVION
