// Feedback saturator: coefficients at the module rate and at the filter rate, lane memories, and the
// kernel: the one-pole's response, the curve's limit and its symmetry.
#include "synth/modules/FBSaturator_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The wide types are passed by value here in plain SSE code, as their out-of-line copies are.
#pragma GCC diagnostic ignored "-Wpsabi"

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

    EXPECT_FLOAT_EQ(saturator.dcCoefficient.lane(3), 2.0f * 3.14159265f * 20.0f / 44100.0f) << "20 Hz";

    SampleRateConstants filterRate;
    filterRate.setRate(88200);
    engine.activeRate = &filterRate;
    engine.filterRate = 88200.0f;
    saturator.refreshRate();
    expectCoefficients(saturator.coefficients, 88200);
    EXPECT_NEAR(saturator.coefficients.lane(0), 0.1901, 1e-4);
    EXPECT_FLOAT_EQ(saturator.dcCoefficient.lane(0), 2.0f * 3.14159265f * 20.0f / 88200.0f);

    saturator.sampleRate = 96000.0f;
    saturator.setSampleRate();
    expectCoefficients(saturator.coefficients, 96000);
}

TEST_F(Saturator, LaneMemories) {
    OV::DSP::Float4 memories[FBSaturator::laneGroups];
    OV::DSP::Float4 dcMemories[FBSaturator::laneGroups];
    FBSaturator saturator;
    saturator.attachLanes(
        LaneView<OV::DSP::Float4>(memories, sizeof(OV::DSP::Float4), FBSaturator::laneGroups),
        LaneView<OV::DSP::Float4>(dcMemories, sizeof(OV::DSP::Float4), FBSaturator::laneGroups));
    saturator.attach(&engine);
    for (int32_t lane = 0; lane < 64; ++lane)
        setLane(saturator.memory[lane / 4], lane % 4, 1.0f + lane);
    for (int32_t lane = 0; lane < 64; ++lane)
        setLane(saturator.dcMemory[lane / 4], lane % 4, -1.0f - lane);
    saturator.copyVoice(2, 61);
    EXPECT_EQ(saturator.memory[0].lane(2), 62.0f);
    EXPECT_EQ(saturator.dcMemory[0].lane(2), -62.0f) << "the DC blocker's memory moves with the voice";
    EXPECT_EQ(saturator.memory[15].lane(1), 62.0f);
    saturator.resetLane(61);
    EXPECT_EQ(saturator.memory[15].lane(1), 0.0f);
    EXPECT_EQ(saturator.dcMemory[15].lane(1), 0.0f);
    EXPECT_EQ(saturator.memory[15].lane(0), 61.0f);
    saturator.reset();
    EXPECT_EQ(saturator.memory[0].lane(2), 0.0f);
    EXPECT_EQ(saturator.dcMemory[3].lane(0), 0.0f);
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

// Two and four lane groups side by side give each group's four-lane outputs and memories bit for bit,
// out of line and inlined into code compiled for AVX2: inputs inside and far past the clamp, memories
// of either sign.
template <int N>
void runWide(const FBSaturatorKernel& unit, OV::DSP::FloatN<N>& state, const float* in, float* out,
             int32_t samples) {
    for (int32_t i = 0; i < samples; ++i)
        unit.process(state, OV::DSP::FloatN<N>::load(in + N * i)).store(out + N * i);
}
__attribute__((target("avx2"), flatten, noinline)) void runWideAvx2(const FBSaturatorKernel& unit,
                                                                    OV::DSP::Float8& state, const float* in,
                                                                    float* out, int32_t samples) {
    runWide<8>(unit, state, in, out, samples);
}

template <int N> void expectGroupsBitForBit(bool avx2) {
    using OV::DSP::Float4;
    constexpr int32_t samples = 300;
    const FBSaturatorKernel unit(FBSaturator::coefficientsAt(44100.0f * 0.5f));
    std::vector<float> in(static_cast<size_t>(N * samples)), out(in.size());
    for (int32_t i = 0; i < samples; ++i)
        for (int32_t lane = 0; lane < N; ++lane)
            in[static_cast<size_t>(N * i + lane)] =
                static_cast<float>(lane - 5) * std::sin(0.03f * static_cast<float>(i * (lane + 1)));
    OV::DSP::FloatN<N> state;
    Float4 four[N / 4];
    for (int32_t h = 0; h < N / 4; ++h) {
        four[h] = Float4(0.5f, -1.5f, 3.0f, -0.25f) * static_cast<float>(h + 1);
        state.setGroup(h, four[h]);
    }
    if constexpr (N == 8) {
        if (avx2)
            runWideAvx2(unit, state, in.data(), out.data(), samples);
        else
            runWide<N>(unit, state, in.data(), out.data(), samples);
    } else {
        runWide<N>(unit, state, in.data(), out.data(), samples);
    }
    for (int32_t i = 0; i < samples; ++i)
        for (int32_t h = 0; h < N / 4; ++h) {
            const size_t at = static_cast<size_t>(N * i + 4 * h);
            const Float4 y = unit.process(four[h], Float4::loadUnaligned(&in[at]));
            ASSERT_EQ(std::memcmp(&y, &out[at], sizeof y), 0) << "sample " << i << ", group " << h;
        }
    for (int32_t h = 0; h < N / 4; ++h) {
        const Float4 g = state.group(h);
        EXPECT_EQ(std::memcmp(&g, &four[h], sizeof g), 0) << "group " << h;
    }
}

TEST(SaturatorKernel, GroupsSideBySideGiveEachGroupsFourLaneBits) {
    expectGroupsBitForBit<8>(false);
    expectGroupsBitForBit<16>(false);
    if (__builtin_cpu_supports("avx2")) expectGroupsBitForBit<8>(true);
}

} // namespace
} // namespace OV::HALVION
