// Feedback saturator: coefficients at the module rate and at the filter rate, lane memories, and the
// kernel: the one-pole's response, the curve's limit and its symmetry.
#include "synth/modules/FBSaturator_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OV::HALVION {
namespace {

void expectCoefficients(const OV::DSP::Float4& c, double rate) {
    const double w = 16568.746 / rate;
    const double t = w + w * w * w / 3 + 2 * std::pow(w, 5) / 15;
    EXPECT_NEAR(c.lane(0), t, 1e-6) << rate;
    EXPECT_NEAR(c.lane(1), t, 1e-6) << rate;
    EXPECT_NEAR(c.lane(2), t - 1, 1e-6) << rate;
    EXPECT_NEAR(c.lane(3), 1 / (t + 1), 1e-6) << rate;
}

class Saturator : public TEST::VoiceModuleTest {};

TEST_F(Saturator, CoefficientsAtTheModuleAndTheFilterRate) {
    FBSaturator saturator;
    saturator.attach(&engine);
    saturator.sampleRate = 44100.0f;
    saturator.setSampleRate();
    expectCoefficients(saturator.coefficients, 44100);
    EXPECT_NEAR(16568.746 / 44100, 0.3757, 1e-4);
    EXPECT_NEAR(saturator.coefficients.lane(0), 0.3944, 1e-4);

    SampleRateConstants filterRate;
    filterRate.setRate(88200);
    engine.activeRate = &filterRate;
    engine.filterRate = 88200.0f;
    saturator.refreshRate();
    expectCoefficients(saturator.coefficients, 88200);
    EXPECT_NEAR(saturator.coefficients.lane(0), 0.1901, 1e-4);

    saturator.sampleRate = 96000.0f;
    saturator.setSampleRate();
    expectCoefficients(saturator.coefficients, 96000);
}

TEST_F(Saturator, LaneMemories) {
    OV::DSP::Float4 memories[FBSaturator::laneGroups];
    FBSaturator saturator;
    saturator.attachLanes(
        LaneView<OV::DSP::Float4>(memories, sizeof(OV::DSP::Float4), FBSaturator::laneGroups));
    saturator.attach(&engine);
    for (int32_t lane = 0; lane < 64; ++lane)
        setLane(saturator.memory[lane / 4], lane % 4, 1.0f + lane);
    saturator.copyVoice(2, 61);
    EXPECT_EQ(saturator.memory[0].lane(2), 62.0f);
    EXPECT_EQ(saturator.memory[15].lane(1), 62.0f);
    saturator.resetLane(61);
    EXPECT_EQ(saturator.memory[15].lane(1), 0.0f);
    EXPECT_EQ(saturator.memory[15].lane(0), 61.0f);
    saturator.reset();
    EXPECT_EQ(saturator.memory[0].lane(2), 0.0f);
    saturator.setLaneCount(9);
    EXPECT_EQ(saturator.lanes, 12);
}

// The one-pole low-passes the feedback signal (t / (t + 1) of a step at its first sample, all of a DC
// input once settled); the curve (1 - |u| / 8) u of the drive clamped to 4 tops out at 2; a negated
// input from a negated memory gives the negated output in every lane.
TEST(SaturatorKernel, OnePoleThenTheCurve) {
    using OV::DSP::Float4;
    const float t = 0.5f;
    const FBSaturatorKernel unit(Float4(t, t, t - 1.0f, 1.0f / (t + 1.0f)));
    Float4 state = Float4::zero();
    const Float4 first = unit.process(state, Float4(0.01f));
    const float u = t * 0.01f / (t + 1.0f);
    EXPECT_FLOAT_EQ(first.lane(0), (1.0f - u / 8.0f) * u);
    Float4 settled;
    for (int i = 0; i < 2000; ++i)
        settled = unit.process(state, Float4(0.01f));
    EXPECT_NEAR(settled.lane(2), 0.01f * (1.0f - 0.01f / 8.0f), 1e-6f) << "DC passes whole once settled";

    const float big = 40.0f;
    const FBSaturatorKernel hot(Float4(big, big, big - 1.0f, 1.0f / (big + 1.0f)));
    Float4 a = Float4::zero(), b = Float4::zero();
    for (int i = 0; i < 64; ++i) {
        const Float4 in(1.0f, -1.0f, 0.25f, 3.0f);
        const Float4 y = hot.process(a, in);
        const Float4 z = hot.process(b, Float4::zero() - in);
        for (int k = 0; k < 4; ++k) {
            EXPECT_LE(std::fabs(y.lane(k)), 2.0f);
            EXPECT_EQ(z.lane(k), -y.lane(k));
        }
    }
    Float4 fresh = Float4::zero();
    EXPECT_FLOAT_EQ(hot.process(fresh, Float4(6.0f)).lane(3), 2.0f) << "clamped at 4: 4 x (1 - 4 / 8)";
}

} // namespace
} // namespace OV::HALVION
