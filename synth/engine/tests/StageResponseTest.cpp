// What the stages play, measured: a sine through the kernel with the set-up the render plays (taken
// from an engine that has rendered), the response read from the output with one bin of the DFT; and
// a note through the frequency shifter, its fundamental read from the rendered block.
#include "synth/engine/tests/RenderPatch.h"
#include "synth/engine/tests/SpectrumMeasure.h"

#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/FilterKernels_DSP.h"
#include "synth/modules/MasterEffectKernels_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;
constexpr double pi = std::numbers::pi;
constexpr float rate = 44100.0f;

// The left output of `frames` frames of a unit sine at hz through one stereo frame kernel.
std::vector<float> sineThrough(const std::function<Float4(Float4)>& stage, double hz, size_t frames) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float x = static_cast<float>(std::sin(2.0 * pi * hz * static_cast<double>(i) / rate));
        out[i] = stage(Float4(x, x, 0.0f, 0.0f)).lane(0);
    }
    return out;
}

// Seconds of sine that settle the slowest stage measured here and leave twenty cycles to read.
size_t framesFor(double hz) {
    return static_cast<size_t>(rate * 2.0 + 20.0 * rate / hz);
}

class StageResponse : public ::testing::Test {
protected:
    void SetUp() override {
        buildOversamplingTables();
        table = TEST::makeSawTable();
        ASSERT_TRUE(table);
        constants.setRate(static_cast<int32_t>(rate));
    }
    std::unique_ptr<HalvionAudio> makeEngine() {
        auto engine = std::make_unique<HalvionAudio>(&instrument);
        TEST::startEngine(*engine, rate, 0);
        TEST::applyPatch(*engine, *table, {false, 1, 57});
        return engine;
    }
    static std::vector<float> render(HalvionAudio& engine, uint32_t frames) {
        std::vector<float> left(frames);
        for (uint32_t at = 0; at < frames; at += 256)
            engine.render(left.data() + at, nullptr, std::min(256u, frames - at));
        return left;
    }
    // The master-effect kernel of slot 1 as the render plays it for `kind` with parameters 44-47 =
    // values, fully wet and with the delay modulation stilled.
    MasterEffectParameters playedEffect(HalvionAudio& engine, int32_t kind, const float (&values)[4]) {
        engine.masterEffect(0).setType(TEST::masterEffectMenuIndex(kind), false);
        for (int32_t k = 0; k < 4; ++k)
            engine.dispatchParameter(44 + k, values[k], originUserInterface);
        render(engine, 8192);
        EXPECT_EQ(HalvionAudioTestProbe::chain(engine).masterEffects[0].kind, kind);
        MasterEffectParameters p = HalvionAudioTestProbe::chain(engine).masterEffects[0];
        p.mix = 1.0f;
        return p;
    }
    double effectGain(HalvionAudio& engine, const MasterEffectParameters& p, double hz) {
        MasterEffectState& state = HalvionAudioTestProbe::chain(engine).masterEffectStates[0];
        state.clear();
        const std::vector<float> out = sineThrough(
            [&](Float4 x) { return MasterEffectKernel::process(p, state, x, constants); }, hz, framesFor(hz));
        return std::abs(TEST::toneAt(out, hz, rate, 20));
    }

    TEST::FakeInstrument instrument;
    std::unique_ptr<Wavetable> table;
    SampleRateConstants constants;
};

TEST_F(StageResponse, TheFiltersDcBlockerHasItsCornerAt6Point5Hz) {
    auto engine = makeEngine();
    render(*engine, 1024);
    const FilterSetup played = engine->filters().filters[0].setup;
    ASSERT_EQ(played.kind, FilterKind::lowpass4);
    // The same filter without its blocker: the ratio of the two outputs is the blocker alone.
    FilterSetup unblocked = played;
    unblocked.dcCoefficient = Float4::zero();
    auto gainOf = [&](const FilterSetup& setup, double hz) {
        FilterLanes lanes{};
        lanes.cutoff = 10.0f;
        lanes.resonance = 0.0f;
        FilterKernel::updateCoefficients(lanes, setup, constants);
        const std::vector<float> out =
            sineThrough([&](Float4 x) { return FilterKernel::process(lanes, setup, x); }, hz, framesFor(hz));
        return std::abs(TEST::toneAt(out, hz, rate, 20));
    };
    struct Case {
        double hz, gain;
    };
    // A one-pole high-pass at 6.5 Hz: 1 / sqrt(1 + (6.5 / f)^2).
    for (const Case& c : {Case{6.5, 1.0 / std::sqrt(2.0)}, Case{3.25, 1.0 / std::sqrt(5.0)},
                          Case{26.0, 1.0 / std::sqrt(1.0 + 1.0 / 16.0)}}) {
        EXPECT_NEAR(gainOf(played, c.hz) / gainOf(unblocked, c.hz), c.gain, c.gain * 0.01) << c.hz << " Hz";
    }
}

TEST_F(StageResponse, TheChorusPreFilterHasItsCornerAt6250Hz) {
    auto engine = makeEngine();
    MasterEffectParameters p = playedEffect(*engine, MasterEffectKind::chorus, {1.0f, 1.0f, 0.5f, 0.0f});
    p.depth = Float4::zero();
    const double low = effectGain(*engine, p, 200.0);
    // A bilinear one-pole low-pass: -3 dB at its corner, 1 / sqrt(1 + (tan(pi f / r) / T)^2) below.
    EXPECT_NEAR(effectGain(*engine, p, 6250.0) / low, 1.0 / std::sqrt(2.0), 0.01);
    const double t = std::tan(pi * 6250.0 / rate), u = std::tan(pi * 3125.0 / rate);
    EXPECT_NEAR(effectGain(*engine, p, 3125.0) / low, 1.0 / std::sqrt(1.0 + (u / t) * (u / t)), 0.01);
}

TEST_F(StageResponse, TheDelayHighPassHasItsCornerAt28Hz) {
    auto engine = makeEngine();
    // Damping wide open (its corner near 17 kHz), a short time, no feedback.
    const MasterEffectParameters p = playedEffect(*engine, MasterEffectKind::delay, {1.0f, 1.0f, 0.1f, 0.1f});
    const double mid = effectGain(*engine, p, 1000.0);
    EXPECT_NEAR(effectGain(*engine, p, 28.0) / mid, 1.0 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(effectGain(*engine, p, 14.0) / mid, 1.0 / std::sqrt(5.0), 0.01);
}

TEST_F(StageResponse, TheFlangerFeedbackPassesAShelfAt63Hz) {
    auto engine = makeEngine();
    // Flanger +, feedback 0.4, the modulation stilled: a short comb whose loop holds the section.
    MasterEffectParameters p = playedEffect(*engine, MasterEffectKind::flangerPlus, {1.0f, 0.5f, 0.4f, 0.0f});
    p.depth = Float4::zero();
    const double c = 0.4;
    const double loop = (2.0 - c) * c * 0.88 + 0.1;
    const double wet = 0.9 - 0.48 * c * c;
    // The section y = u + g lowpass(u): 1 + g well below 63.1 Hz, 1 well above. Far below the comb's
    // first notch the line's delay is a negligible phase, so the output is wet / (1 - loop H).
    auto expected = [&](double hz) {
        const std::complex<double> h = 1.0 + -0.3724588 / std::complex<double>(1.0, hz / 63.1);
        return std::abs(wet / (1.0 - loop * h));
    };
    for (double hz : {5.0, 20.0, 63.1, 300.0})
        EXPECT_NEAR(effectGain(*engine, p, hz), expected(hz), expected(hz) * 0.02) << hz << " Hz";
}

TEST_F(StageResponse, TheFrequencyShifterShiftsByItsPitchAboveTheVoicesKey) {
    struct Case {
        float octavesAboveKey;
        double fundamental;
    };
    const double key = noteFrequency(57.0f);
    // At the key's own pitch nothing moves; an octave above, every partial moves up by the key.
    for (const Case& c : {Case{0.0f, key}, Case{1.0f, 2.0 * key}}) {
        auto engine = makeEngine();
        engine->insert(0).setType(TEST::insertMenuIndex(InsertKind::frequencyShift), false);
        HalvionAudioTestProbe::insertSlots(*engine)[0] = 0;
        // The voice start gives the insert the voice's key value (the fifth pitch tracker's value
        // for the key, in octaves); the patch holds the shifter's pitch that far above it.
        engine->startVoice(0, 57, 100, 0, false, false);
        const float keyValue =
            HalvionAudioTestProbe::chain(*engine).groups[0].inserts[0].referencePitch.lane(0);
        EXPECT_NEAR(keyValue, 57.0f / 12.0f, 0.1f);
        TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 0, 1.0f, 1);
        TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 2,
                               keyValue + c.octavesAboveKey, 1);
        render(*engine, 8192);
        ASSERT_EQ(engine->insert(0).setup.kind, InsertKind::frequencyShift);
        const std::vector<float> block = render(*engine, 32768);
        EXPECT_NEAR(TEST::fundamentalOf(block, rate), c.fundamental, c.fundamental * 2e-3)
            << c.octavesAboveKey;
    }
}

} // namespace
} // namespace OV::HALVION
