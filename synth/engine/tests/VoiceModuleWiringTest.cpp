// The engine's voice modules: attached at init, cross-linked for the modulation oscillator, given
// the module rate and block, the filter rate of the applied quality mode and the voice capacity.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

class EngineModules : public ::testing::Test {
protected:
    EngineModules() {
        instrument.onRebuild = [this](bool begin) {
            if (begin)
                engine->suspend();
            else
                engine->reset();
        };
    }
    void rate(float hz, int32_t block) {
        engine->sampleRate = hz;
        engine->blockSize = block;
        engine->setSampleRate();
    }

    FakeInstrument instrument;
    std::unique_ptr<HalvionAudio> engine = std::make_unique<HalvionAudio>(&instrument);
};

TEST_F(EngineModules, InitAttachesEveryVoiceModule) {
    EXPECT_EQ(engine->oscillators, &engine->wavetableOsc);
    EXPECT_EQ(engine->filterPack, &engine->voiceFilters);
    EXPECT_EQ(engine->modulationOscillator, &engine->modOsc);
    rate(44100.0f, 16);
    ASSERT_TRUE(engine->init());
    EXPECT_EQ(engine->wavetableOsc.engine, engine.get());
    EXPECT_EQ(engine->noiseOsc.engine, engine.get());
    EXPECT_EQ(engine->voiceFilters.engine, engine.get());
    EXPECT_EQ(engine->feedbackSaturator.engine, engine.get());
    EXPECT_EQ(engine->modOsc.engine, engine.get());
    EXPECT_EQ(engine->wavetableOsc.oscillators[1].pitch.parameterId, 13);
    EXPECT_EQ(engine->voiceFilters.filters[1].cutoff.parameterId, 36);
    EXPECT_EQ(engine->modOsc.lanes[3].ringModTarget, &engine->modOsc.dummyTarget);
    // The key-tracking sources know the scales of the slots they feed.
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_FLOAT_EQ(engine->keyTrackingSource(n).targetScale, 127.0f / 12.0f) << n;
    EXPECT_FLOAT_EQ(engine->keyTrackingSource(5).targetScale, 10.0f);
    EXPECT_FLOAT_EQ(engine->keyTrackingSource(6).targetScale, 10.0f);
    EXPECT_FLOAT_EQ(engine->keyTrackingSource(8).targetScale, 127.0f / 12.0f);
    EXPECT_EQ(engine->voiceFilters.filters[1].cutoff.offsetInput, engine->sourceOutput(31));
}

TEST_F(EngineModules, RatesBlocksAndTheFilterRate) {
    rate(44100.0f, 16);
    ASSERT_TRUE(engine->init());
    for (const OV::DSP::OldEffectBase* module :
         {static_cast<const OV::DSP::OldEffectBase*>(&engine->wavetableOsc),
          static_cast<const OV::DSP::OldEffectBase*>(&engine->noiseOsc),
          static_cast<const OV::DSP::OldEffectBase*>(&engine->voiceFilters)}) {
        EXPECT_EQ(module->sampleRate, 22050.0f);
        EXPECT_EQ(module->blockSize, 64);
    }
    EXPECT_EQ(engine->feedbackSaturator.sampleRate, 22050.0f);
    EXPECT_EQ(engine->feedbackSaturator.blockSize, 32);
    // round(22050 x 0.00066666666) - 1 control ticks.
    EXPECT_EQ(engine->wavetableOsc.driftPeriod, 14);
    EXPECT_EQ(engine->voiceFilters.filters[0].delayLength, (static_cast<int32_t>(22050 / 8 + 1) + 7) & ~3);

    // The sound's quality mode 2 at 44100 Hz runs the filters at 3 x 44100.
    EXPECT_EQ(engine->appliedQualityMode, 2);
    EXPECT_EQ(engine->voiceFilters.filters[1].coefficients.rate, 132300.0f);
    const double w = 16568.746 / 132300.0;
    EXPECT_NEAR(engine->feedbackSaturator.coefficients.lane(0), w + w * w * w / 3 + 2 * std::pow(w, 5) / 15,
                1e-6);
    engine->appliedQualityMode = 0;
    engine->wavetableOsc.driftCountdown = 7;
    engine->applyQualityMode();
    EXPECT_EQ(engine->voiceFilters.filters[1].coefficients.rate, 44100.0f);
    EXPECT_EQ(engine->wavetableOsc.driftCountdown, 1);
}

TEST_F(EngineModules, TheVoiceCapacitySizesTheFilterLanes) {
    instrument.maxNumVoices = 10;
    rate(48000.0f, 16);
    ASSERT_TRUE(engine->init());
    EXPECT_EQ(engine->voiceFilters.lanes, 12);
    EXPECT_EQ(engine->feedbackSaturator.lanes, 12);
    EXPECT_EQ(engine->voiceFilters.filters[0].delayBufferFloats,
              static_cast<size_t>(12 * engine->voiceFilters.filters[0].delayStride + 8));
    engine->setMaxVoices(64);
    EXPECT_EQ(engine->voiceFilters.lanes, 64);
    EXPECT_NE(engine->voiceFilters.filters[1].lanes[15].comb[3], nullptr);
}

} // namespace
} // namespace OV::HALVION
