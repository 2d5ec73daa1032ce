// Feedback saturator: coefficients at the module rate and at the filter rate, lane memories.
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
    FBSaturator saturator;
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

} // namespace
} // namespace OV::HALVION
