// The constant table: every pitch-table entry by its definition, the guards, the broadcast constants
// and masks, exp2 of a pitch against 2^x, the polynomial sine against sin, and the tangent
// approximation.
#include "synth/modules/ConstantTable_DSP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;

constexpr double noteZero = 8.175798915643707;

TEST(ConstantTableKernel, PitchTableEntriesAndGuards) {
    const float* t = constantTable.pitch;
    for (int i = 0; i <= 1021; ++i) {
        const float expected = static_cast<float>(noteZero * std::pow(2.0, i / 1021.0 - 0.5));
        EXPECT_NEAR(t[i], expected, expected * 1e-7f) << i;
    }
    EXPECT_NEAR(t[0], 8.175798915643707 / std::numbers::sqrt2, 1e-5);
    EXPECT_NEAR(t[1021], 8.175798915643707 * std::numbers::sqrt2, 1e-5);
    EXPECT_EQ(t[1022], t[1021]);
    EXPECT_EQ(t[1023], t[0]);
    EXPECT_EQ(t[1024], t[0]);
    for (int i = 1; i <= 1021; ++i)
        EXPECT_GT(t[i], t[i - 1]) << i;
}

TEST(ConstantTableKernel, ConstantsAreBroadcastInTheirStoredOrder) {
    struct Case {
        int index;
        float value;
    };
    for (const Case& c :
         {Case{0, 0.0f}, Case{2, -1.0f}, Case{9, 1021.0f}, Case{10, 510.5f}, Case{11, 0.122312196f},
          Case{17, 8.175799f}, Case{31, 11.982f}, Case{42, 60.2522f}, Case{105, -144.0f}}) {
        const Float4 v = constantTable.constant(c.index);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(v.lane(lane), c.value) << c.index;
    }
    struct IntCase {
        int index;
        int32_t value;
    };
    for (const IntCase& c : {IntCase{20, 1}, IntCase{23, 127}, IntCase{27, -4}, IntCase{28, 11},
                             IntCase{34, 15}, IntCase{29, INT32_MIN}, IntCase{30, -1}})
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(constantTable.integerConstant(c.index).lane(lane), c.value) << c.index;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(constantTable.lastLanesMask(k).bits(), (0xF0 >> k) & 0xF) << k;
}

TEST(ConstantTableKernel, Exp2OfAPitchFollowsTwoToTheX) {
    for (double x = -30.0; x <= 30.0; x += 0.0137) {
        const float got = exp2Pitch(Float4(static_cast<float>(x)), 1.0f).lane(0);
        const double expected = noteZero * std::exp2(static_cast<float>(x));
        EXPECT_NEAR(got / expected, 1.0, 2e-6) << x;
    }
    // Pure ratios, and the half-integers where the nearest integer is a tie: either rounding lands
    // on T[1021] (or its guard) or T[0] with the same value.
    for (float x : {-2.5f, -0.5f, 0.5f, 1.5f, 2.5f, 7.5f})
        EXPECT_NEAR(exp2Ratio(Float4(x)).lane(0) / std::exp2(x), 1.0, 2e-6) << x;
    const Float4 lanes = exp2Ratio(Float4(0.0f, 1.0f, -1.0f, 12.0f));
    EXPECT_NEAR(lanes.lane(0), 1.0f, 2e-6f);
    EXPECT_NEAR(lanes.lane(1), 2.0f, 4e-6f);
    EXPECT_NEAR(lanes.lane(2), 0.5f, 1e-6f);
    EXPECT_NEAR(lanes.lane(3), 4096.0f, 1e-2f);
    // Far outside the musical range and NaN: finite, never a read outside the table.
    EXPECT_TRUE(std::isfinite(exp2Ratio(Float4(1e30f)).lane(0)));
    EXPECT_TRUE(std::isfinite(exp2Ratio(Float4(std::numeric_limits<float>::quiet_NaN())).lane(0)));
}

TEST(ConstantTableKernel, PolynomialSineAndTangent) {
    double worst = 0.0;
    for (double d = -0.5; d <= 0.5; d += 0.001) {
        const double got = polySine(Float4(static_cast<float>(d))).lane(0);
        worst = std::max(worst, std::fabs(got - std::sin(2.0 * std::numbers::pi * d)));
    }
    EXPECT_LT(worst, 2e-4);
    EXPECT_NEAR(polySine(Float4(0.25f)).lane(0), 1.0f, 1e-4f);
    EXPECT_EQ(polySine(Float4(0.0f)).lane(0), 0.0f);
    for (double x : {0.0, 0.01, 0.1, 0.3})
        EXPECT_NEAR(tanApprox(Float4(static_cast<float>(x))).lane(0), std::tan(x), 1e-3 * x + 1e-7) << x;
    EXPECT_EQ(wrapHalf(Float4(0.5f)).lane(0), -0.5f);
    EXPECT_EQ(wrapHalf(Float4(-0.75f)).lane(0), 0.25f);
    EXPECT_EQ(fraction(Float4(-0.25f)).lane(0), 0.75f);
}

TEST(ConstantTableKernel, MixLawAndDcBlocker) {
    // w = 0 dry at unit gain, w = 1 wet at unit gain, 0.75 each in the middle.
    EXPECT_EQ(mixLaw(2.0f, 3.0f, 0.0f).lane(0), 2.0f);
    EXPECT_EQ(mixLaw(2.0f, 3.0f, 1.0f).lane(0), 3.0f);
    EXPECT_EQ(mixLaw(1.0f, 0.0f, 0.5f).lane(0), 0.75f);
    EXPECT_EQ(mixLaw(0.0f, 1.0f, 0.5f).lane(0), 0.75f);
    Float4 state;
    float y = 0.0f;
    for (int i = 0; i < 20000; ++i)
        y = blockDc(1.0f, state, 0.01f).lane(0);
    EXPECT_LT(std::fabs(y), 1e-5f);
}

} // namespace
} // namespace OV::HALVION
