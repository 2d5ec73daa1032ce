// Feedback saturator: coefficients at the module rate and at the filter rate, lane memories, and the
// kernel: the one-pole's response, the curve's limit and its symmetry.
#include "synth/modules/FBSaturator_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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
    EXPECT_FLOAT_EQ(saturator.levelRelease.lane(2), 1.0f - 1.0f / (0.1f * 88200.0f)) << "0.1 s";

    saturator.sampleRate = 96000.0f;
    saturator.setSampleRate();
    expectCoefficients(saturator.coefficients, 96000);
}

TEST_F(Saturator, LaneMemories) {
    OV::DSP::Float4 memories[FBSaturator::laneGroups];
    OV::DSP::Float4 dcMemories[FBSaturator::laneGroups];
    OV::DSP::Float4 levelMemories[FBSaturator::laneGroups];
    FBSaturator saturator;
    saturator.attachLanes(
        LaneView<OV::DSP::Float4>(memories, sizeof(OV::DSP::Float4), FBSaturator::laneGroups),
        LaneView<OV::DSP::Float4>(dcMemories, sizeof(OV::DSP::Float4), FBSaturator::laneGroups),
        LaneView<OV::DSP::Float4>(levelMemories, sizeof(OV::DSP::Float4), FBSaturator::laneGroups));
    saturator.attach(&engine);
    for (int32_t lane = 0; lane < 64; ++lane)
        setLane(saturator.memory[lane / 4], lane % 4, 1.0f + lane);
    for (int32_t lane = 0; lane < 64; ++lane)
        setLane(saturator.dcMemory[lane / 4], lane % 4, -1.0f - lane);
    for (int32_t lane = 0; lane < 64; ++lane)
        setLane(saturator.levelMemory[lane / 4], lane % 4, 100.0f + lane);
    saturator.copyVoice(2, 61);
    EXPECT_EQ(saturator.memory[0].lane(2), 62.0f);
    EXPECT_EQ(saturator.dcMemory[0].lane(2), -62.0f) << "the DC blocker's memory moves with the voice";
    EXPECT_EQ(saturator.levelMemory[0].lane(2), 161.0f) << "and the level follower's";
    EXPECT_EQ(saturator.memory[15].lane(1), 62.0f);
    saturator.resetLane(61);
    EXPECT_EQ(saturator.memory[15].lane(1), 0.0f);
    EXPECT_EQ(saturator.dcMemory[15].lane(1), 0.0f);
    EXPECT_EQ(saturator.levelMemory[15].lane(1), 0.0f);
    EXPECT_EQ(saturator.memory[15].lane(0), 61.0f);
    saturator.reset();
    EXPECT_EQ(saturator.memory[0].lane(2), 0.0f);
    EXPECT_EQ(saturator.dcMemory[3].lane(0), 0.0f);
    EXPECT_EQ(saturator.levelMemory[7].lane(3), 0.0f) << "a follower stuck high would mute the loop";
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

// The loop's gain against the tap's peak level: whole up to the knee, the fourth power of knee /
// level above it, the same for either sign; a follower that has seen a peak lets the gain back
// within the release.
TEST(SaturatorLevel, GainFallsWithTheTapsPeakLevel) {
    using OV::DSP::Float4;
    struct Case {
        float tap, gain;
    };
    const Case cases[] = {{0.0f, 1.0f},     {0.5f, 1.0f},       {-1.0f, 1.0f}, {1.25f, 0.4096f},
                          {-2.0f, 0.0625f}, {4.0f, 1 / 256.0f}, {1e30f, 0.0f}};
    const Float4 release = FBSaturator::levelReleaseAt(44100.0f);
    for (const Case& c : cases) {
        Float4 level = Float4::zero();
        EXPECT_FLOAT_EQ(FBSaturatorLevel::gain(level, Float4(c.tap), release).lane(1), c.gain) << c.tap;
    }

    Float4 level = Float4::zero();
    FBSaturatorLevel::gain(level, Float4(2.0f), release);
    Float4 gain = FBSaturatorLevel::gain(level, Float4::zero(), release);
    EXPECT_NEAR(gain.lane(0), 0.0625f, 1e-4f) << "the peak holds";
    for (int i = 0; i < 4410; ++i)
        gain = FBSaturatorLevel::gain(level, Float4::zero(), release);
    EXPECT_EQ(gain.lane(3), 1.0f) << "0.1 s on, the level is 2 / e, under the knee";

    Float4 held(0.5f);
    FBSaturatorLevel::gain(held, Float4(std::numeric_limits<float>::quiet_NaN()), release);
    EXPECT_FLOAT_EQ(held.lane(0), 0.5f * release.lane(0)) << "a NaN tap leaves the follower finite";
}

// The loop the engine closes through a resonant filter: the saturator's output into a filter path
// (the routing's gain of 4, the share held at +-2), a band-pass with a gain of 4 at 500 Hz in place of
// the filters, its output the tap. Turned all the way up, the loop rings; without the level gain it
// rings at about 8 at the tap, with it at the knee times the fourth root of the loop's gain of 16,
// steadily (no bursts).
struct LoopPeaks {
    double most, least;
};
LoopPeaks loopPeaks(bool levelGain) {
    using OV::DSP::Float4;
    const float rate = 44100.0f;
    const FBSaturatorKernel saturator(FBSaturator::coefficientsAt(rate));
    const Float4 dcCoefficient(FBSaturator::dcOmega / rate), release = FBSaturator::levelReleaseAt(rate);
    // Constant 0 dB peak band-pass (the cookbook's), times 4.
    const double w = 2 * 3.14159265358979 * 500 / rate, alpha = std::sin(w) / (2 * 2.0), a0 = 1 + alpha;
    const double b0 = 4 * alpha / a0, b2 = -b0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, peak = 0, least = 1e9, windowPeak = 0;
    Float4 memory = Float4::zero(), dc = Float4::zero(), level = Float4::zero();
    float tap = 0.0f;
    for (int i = 0; i < 44100; ++i) {
        const Float4 v = blockDc(Float4(tap), dc, dcCoefficient);
        Float4 fb = saturator.process(memory, v);
        if (levelGain) fb = fb * FBSaturatorLevel::gain(level, Float4(tap), release);
        // A click starts the loop.
        const double x = OV::DSP::clamp(fb * 4.0f, -2.0f, 2.0f).lane(0) + (i == 0 ? 0.1 : 0.0);
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        tap = static_cast<float>(y);
        windowPeak = std::max(windowPeak, std::fabs(y));
        // The peaks of 10 ms windows over the second half second.
        if (i % 441 == 440) {
            if (i >= 22050) {
                peak = std::max(peak, windowPeak);
                least = std::min(least, windowPeak);
            }
            windowPeak = 0;
        }
    }
    return {peak, least};
}

TEST(SaturatorLevel, ALoopThroughAResonantFilterSettlesNearTheKnee) {
    EXPECT_GT(loopPeaks(false).most, 6.0) << "the fixture shows the runaway";
    const LoopPeaks limited = loopPeaks(true);
    EXPECT_LE(limited.most, 2.0 * FBSaturatorLevel::kneeLevel);
    EXPECT_GT(limited.least, 0.9 * limited.most) << "the loop rings steadily, without bursts";
    EXPECT_GT(limited.least, FBSaturatorLevel::kneeLevel) << "the loop still rings loud";
}

TEST(SaturatorKernel, GroupsSideBySideGiveEachGroupsFourLaneBits) {
    expectGroupsBitForBit<8>(false);
    expectGroupsBitForBit<16>(false);
    if (__builtin_cpu_supports("avx2")) expectGroupsBitForBit<8>(true);
}

} // namespace
} // namespace OV::HALVION
