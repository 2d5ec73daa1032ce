// Master-effect and equalizer kernels: a dry mix of 0 passes every kind at unit gain, none passes the
// frame, the delay's echo time, the fold tube's identity below its knee (one frame late), the curve
// tube staying finite whatever the drive and input, the tube curve's end points, the equalizer
// flat at unit gains with its one sample of latency, and the coefficients the reverb's tone stages and
// the equalizer's bands keep between samples following every change of what they come from.
#include "synth/modules/MasterEffectKernels_DSP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;

constexpr float rateHz = 48000.0f;

class MasterEffectKernelTest : public ::testing::Test {
protected:
    void SetUp() override { rate.setRate(static_cast<int32_t>(rateHz)); }
    void start(int32_t kind) {
        parameters.setDefaults(kind, rateHz);
        ASSERT_TRUE(state.prepare(rateHz, 1.0f));
    }
    Float4 step(Float4 x) { return MasterEffectKernel::process(parameters, state, x, rate); }

    SampleRateConstants rate;
    MasterEffectParameters parameters;
    MasterEffectState state;
};

Float4 frame(int i) {
    const float t = static_cast<float>(i);
    return Float4(0.5f * std::sin(0.03f * t), 0.4f * std::cos(0.021f * t), 0.0f, 0.0f);
}

TEST_F(MasterEffectKernelTest, DryMixPassesEveryKind) {
    for (int32_t kind = 0; kind <= MasterEffectKind::none; ++kind) {
        start(kind);
        parameters.mix = 0.0f;
        for (int i = 0; i < 3000; ++i) {
            const Float4 y = step(frame(i));
            ASSERT_NEAR(y.lane(0), frame(i).lane(0), 1e-6f) << kind << " " << i;
            ASSERT_NEAR(y.lane(1), frame(i).lane(1), 1e-6f) << kind << " " << i;
        }
    }
}

TEST_F(MasterEffectKernelTest, WetKindsChangeTheSignalAndStayFinite) {
    for (int32_t kind = 0; kind < MasterEffectKind::none; ++kind) {
        start(kind);
        parameters.mix = 1.0f;
        double difference = 0.0;
        for (int i = 0; i < 20000; ++i) {
            const Float4 y = step(frame(i) * 4.0f);
            ASSERT_TRUE(std::isfinite(y.lane(0)) && std::isfinite(y.lane(1))) << kind;
            difference += std::fabs(y.lane(0) - 4.0f * frame(i).lane(0));
        }
        EXPECT_GT(difference, 1.0) << kind;
    }
}

TEST_F(MasterEffectKernelTest, DelayEchoesAfterItsTime) {
    start(MasterEffectKind::delay);
    parameters.mix = 1.0f;
    parameters.time = Float4(0.01f, 0.02f, 0.0f, 0.0f);
    parameters.feedback = Float4::zero();
    int peakLeft = 0, peakRight = 0;
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        // The first samples a line ever holds are not read back before it wraps; start after them.
        const Float4 y = step(i == 10 ? Float4(1.0f, 1.0f, 0.0f, 0.0f) : Float4::zero());
        if (std::fabs(y.lane(0)) > left) left = std::fabs(y.lane(0)), peakLeft = i;
        if (std::fabs(y.lane(1)) > right) right = std::fabs(y.lane(1)), peakRight = i;
    }
    EXPECT_NEAR(peakLeft, 490, 2);
    EXPECT_NEAR(peakRight, 970, 2);
}

TEST_F(MasterEffectKernelTest, FoldTubeIsTheIdentityBelowItsKneeOneFrameLate) {
    parameters.setDefaults(MasterEffectKind::foldTube, rateHz);
    state.clear();
    const float g = 0.2f, w = 0.6f;
    parameters.drive = g;
    parameters.mix = w;
    const float h = 6.0f * g * g + 0.25f;
    const float o = 1.0f / h + (1.5f - g) * g * 2.6f;
    float previous = 0.0f;
    for (int i = 0; i < 200; ++i) {
        const float x = 0.3f * std::sin(0.1f * static_cast<float>(i)); // h x stays below 0.334
        const float y =
            MasterEffectKernel::processOversampled(parameters, state, Float4(x, -x, 0.0f, 0.0f)).lane(0);
        ASSERT_NEAR(y, (2.0f - w) * w * o * h * previous + (1.0f - w * w) * x, 1e-4f) << i;
        previous = x;
    }
}

TEST_F(MasterEffectKernelTest, TubeStagesStayFiniteAtAnyDrive) {
    EXPECT_NEAR(tubeCurve()[0], 0.9059f, 1e-4f);
    EXPECT_NEAR(tubeCurve()[255], 0.3714f, 1e-4f);
    EXPECT_EQ(tubeCurve()[256], tubeCurve()[255]);
    EXPECT_EQ(readTubeCurve(Float4(-50.0f)).lane(0), tubeCurve()[0]);
    EXPECT_EQ(readTubeCurve(Float4(1e9f)).lane(0), tubeCurve()[255]);
    for (int32_t kind :
         {MasterEffectKind::curveTube, MasterEffectKind::pairTube, MasterEffectKind::foldTube}) {
        for (float drive : {0.0f, 0.5f, 1.0f}) {
            parameters.setDefaults(kind, rateHz);
            state.clear();
            parameters.drive = drive;
            parameters.mix = 1.0f;
            for (int i = 0; i < 5000; ++i) {
                const Float4 y = MasterEffectKernel::processOversampled(parameters, state, frame(i) * 50.0f);
                ASSERT_TRUE(std::isfinite(y.lane(0)) && std::isfinite(y.lane(1))) << kind << " " << drive;
            }
        }
    }
}

TEST(MasterEQKernel, FlatAtUnitGainsOneSampleLate) {
    MasterEQState eq;
    eq.coefficients[0] = 0.0f; // no DC blocking, to compare exactly
    eq.on = 1;
    float previous = 0.0f;
    for (int i = 0; i < 500; ++i) {
        const Float4 y = MasterEQKernel::process(eq, frame(i));
        ASSERT_NEAR(y.lane(0), previous, 1e-6f) << i;
        previous = frame(i).lane(0);
    }
    eq.on = 0;
    eq.clear();
    EXPECT_EQ(MasterEQKernel::process(eq, Float4(0.25f)).lane(0), 0.25f);
}

TEST(MasterEQKernel, LowShelfGainShowsAtLowFrequencies) {
    MasterEQState eq;
    eq.on = 1;
    eq.coefficients[0] = 0.0f;
    eq.values[1] = 2.0f; // +6 dB amplitude on the low shelf: x + (4 - 1) lp
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i) {
        const float x = std::sin(2.0f * 3.14159265f * 30.0f * static_cast<float>(i) / rateHz);
        const float y = MasterEQKernel::process(eq, Float4(x)).lane(0);
        if (i > 24000) peak = std::max(peak, std::fabs(y));
    }
    EXPECT_GT(peak, 3.0f);
}

// The reverb's tone coefficients are kept between frames: one run keeps them, the other works them
// out at every frame; as the corners and gains move, the two give the same bits.
TEST(MasterEffectKernelHeld, ReverbToneFollowsItsCorners) {
    SampleRateConstants rate;
    rate.setRate(static_cast<int32_t>(rateHz));
    MasterEffectParameters parameters;
    parameters.setDefaults(MasterEffectKind::reverb, rateHz);
    parameters.mix = 1.0f;
    MasterEffectState kept, fresh;
    ASSERT_TRUE(kept.prepare(rateHz, 1.0f));
    ASSERT_TRUE(fresh.prepare(rateHz, 1.0f));
    const Float4 tones[] = {parameters.tone, Float4(0.02f, 0.8f, 0.5f, 0.6f), Float4(0.02f, 0.5f, 0.5f, 0.9f),
                            Float4(0.02f, 0.5f, 0.9f, 0.9f), Float4(-0.0f, 1.2f, 2.0f, 0.3f)};
    for (int i = 0; i < 5000; ++i) {
        parameters.tone = tones[(i / 1000) % 5];
        fresh.toneReady = false;
        const Float4 a = MasterEffectKernel::process(parameters, kept, frame(i), rate);
        const Float4 b = MasterEffectKernel::process(parameters, fresh, frame(i), rate);
        ASSERT_EQ(std::bit_cast<uint32_t>(a.lane(0)), std::bit_cast<uint32_t>(b.lane(0))) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(a.lane(1)), std::bit_cast<uint32_t>(b.lane(1))) << i;
    }
}

// The equalizer's band factors likewise, as each value and coefficient moves on its own.
TEST(MasterEffectKernelHeld, EqualizerBandsFollowValuesAndCoefficients) {
    MasterEQState kept, fresh;
    kept.on = fresh.on = 1;
    struct Change {
        float* (*field)(MasterEQState&);
        float value;
    };
    const Change changes[] = {
        {[](MasterEQState& e) { return &e.values[0]; }, 1.8f},
        {[](MasterEQState& e) { return &e.values[1]; }, 0.5f},
        {[](MasterEQState& e) { return &e.values[2]; }, 1.6f},
        {[](MasterEQState& e) { return &e.values[3]; }, 0.03f},
        {[](MasterEQState& e) { return &e.coefficients[1]; }, 0.05f},
        {[](MasterEQState& e) { return &e.coefficients[2]; }, 0.3f},
        {[](MasterEQState& e) { return &e.values[1]; }, -0.0f},
    };
    for (int i = 0; i < 800; ++i) {
        if (i % 100 == 50) {
            const Change& c = changes[i / 100 % 7];
            *c.field(kept) = *c.field(fresh) = c.value;
        }
        fresh.bands.ready = false;
        const Float4 a = MasterEQKernel::process(kept, frame(i));
        const Float4 b = MasterEQKernel::process(fresh, frame(i));
        ASSERT_EQ(std::bit_cast<uint32_t>(a.lane(0)), std::bit_cast<uint32_t>(b.lane(0))) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(a.lane(1)), std::bit_cast<uint32_t>(b.lane(1))) << i;
    }
}

} // namespace
} // namespace OV::HALVION
