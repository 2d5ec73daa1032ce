// The engine's inserts, master effects, equalizer and section smoothers: their bindings, the rates,
// blocks and timings the engine gives them, the voice counts and lanes, and quality changes.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "synth/modules/tests/FakeInstrument.h"

#include "synth/modules/ModuleMath_DSP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

class EngineEffects : public ::testing::Test {
protected:
    void SetUp() override {
        engine.sampleRate = 44100.0f;
        engine.blockSize = 16;
        ASSERT_TRUE(engine.init());
    }

    FakeInstrument instrument;
    HalvionAudio engine{&instrument};
};

TEST_F(EngineEffects, ModulesRunAtTheModuleRate) {
    for (SingleInsert& insert : engine.inserts) {
        EXPECT_EQ(insert.sampleRate, 22050.0f);
        EXPECT_EQ(insert.blockSize, 64);
        EXPECT_TRUE(insert.hasDelayLines());
        // Their set-ups follow the voice chain: quality mode 2 runs at 3 x 44100.
        EXPECT_EQ(insert.rate, 132300.0f);
    }
    EXPECT_EQ(engine.filterRate, 132300.0f);
    EXPECT_EQ(engine.masterRate, 44100.0f);
    for (int32_t n = 0; n < 2; ++n) {
        const SingleMasterEffect& effect = engine.masterEffects[n];
        EXPECT_EQ(effect.sampleRate, 22050.0f);
        EXPECT_EQ(effect.rampTicks(), 7);
        EXPECT_EQ(effect.state.masterRate, 44100.0f);
        EXPECT_EQ(effect.state.filterRate, 132300.0f);
        // The module writes the master section's kernels, whose lines exist.
        EXPECT_EQ(effect.kernel, &engine.chain.masterEffects[n]);
        ASSERT_EQ(effect.kernelState, &engine.chain.masterEffectStates[n]);
        EXPECT_TRUE(effect.kernelState->hasLines());
        // The kernels' lines hold the longest delay the module asks for: the synced delay's right side
        // at its limit, as the kernel reads it (three samples of interpolation past the delay).
        float leftSeconds = 0.0f, rightSeconds = 0.0f;
        SingleMasterEffect longest;
        longest.setSyncNumerator(SingleMasterEffect::right, 32);
        longest.setSyncDenominator(SingleMasterEffect::right, 0);
        longest.syncedDelayTimes(20.0f, leftSeconds, rightSeconds);
        EXPECT_EQ(rightSeconds, 1.5008f);
        EXPECT_GE(effect.kernelState->lines[0].maxDelay.lane(1), rightSeconds * 44100.0f + 3.0f);
    }
    EXPECT_EQ(engine.masterEQ.rampTicks(), 7);
    EXPECT_EQ(engine.masterEQ.kernel, &engine.chain.equalizer);
    EXPECT_NEAR(engine.masterEQ.bandCoefficients[1], 3.14159265 * 400.0 / 44100.0, 1e-3);

    engine.applyQualityMode(0);
    EXPECT_EQ(engine.inserts[0].rate, 44100.0f);
    EXPECT_EQ(engine.masterEffects[1].state.filterRate, 44100.0f);
}

TEST_F(EngineEffects, SlotsAreBound) {
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(engine.inserts[i].slot1.parameterId.load(), 40 + 2 * i);
        EXPECT_EQ(engine.inserts[i].slot2.parameterId.load(), 41 + 2 * i);
        EXPECT_EQ(engine.inserts[i].slot1.engine, &engine);
        EXPECT_EQ(engine.masterEffects[i].index, i);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(engine.masterEffects[i].slots[k].parameterId.load(), 44 + 4 * i + k);
            EXPECT_EQ(engine.masterEffects[i].slots[k].slotCount.load(), 2u);
        }
    }
    EXPECT_EQ(engine.masterEQ.slots[3].parameterId.load(), 135);
    EXPECT_EQ(engine.masterEffects[0].menuType.load(), SingleMasterEffect::menuNone);
    EXPECT_EQ(engine.inserts[1].menuType.load(), 0);

    EXPECT_EQ(engine.ampSmoother.slots[0], &engine.oscillatorAmp[0]);
    EXPECT_EQ(engine.ampSmoother.slots[5], static_cast<Saturn*>(&engine.ampGain));
    EXPECT_EQ(engine.noiseXFadesSmoother.slots[2], &engine.filterCrossfade);
    EXPECT_EQ(engine.modSmoother.slots[0], &engine.modOscPitch);
    EXPECT_EQ(engine.insertSmoother.slots[1], &engine.inserts[1].slot1);
    EXPECT_EQ(engine.insertSmoother.slots[2], &engine.inserts[0].slot2);
    EXPECT_EQ(engine.masterSmoother.slots[0], static_cast<Saturn*>(&engine.bypassGain));
    EXPECT_EQ(engine.masterSmoother.slots[1], &engine.pan);
    EXPECT_EQ(engine.masterSmoother.unisonPan, &HalvionAudioTestProbe::unisonPan(engine));

    // Pitches, then positions, then third parameters; cutoffs, then bandwidths, then resonances.
    for (int32_t i = 0; i < 3; ++i) {
        const WavetableOSC::Oscillator& o = engine.wavetableOsc.oscillators[i];
        EXPECT_EQ(engine.oscSmoother.slots[i], &o.pitch) << i;
        EXPECT_EQ(engine.oscSmoother.slots[3 + i], &o.position) << i;
        EXPECT_EQ(engine.oscSmoother.slots[6 + i], &o.intensity) << i;
        EXPECT_EQ(o.pitch.offsetInput, engine.sourceOutput(Source::firstKeyTracking + i)) << i;
        EXPECT_EQ(o.position.offsetInput, HalvionAudioTestProbe::unisonPosition(engine).output) << i;
    }
    EXPECT_EQ(engine.modOscPitch.offsetInput, engine.sourceOutput(Source::firstKeyTracking + 3));
    for (int32_t i = 0; i < 2; ++i) {
        const FilterPack::Filter& f = engine.voiceFilters.filters[i];
        EXPECT_EQ(engine.filterSmoother.slots[i], &f.cutoff) << i;
        EXPECT_EQ(engine.filterSmoother.slots[2 + i], &f.bandwidth) << i;
        EXPECT_EQ(engine.filterSmoother.slots[4 + i], &f.resonance) << i;
    }
    for (const SaturnModulator* v : {engine.oscSmoother.vibrato, engine.filterSmoother.vibrato,
                                     engine.modSmoother.vibrato, engine.insertSmoother.vibrato})
        EXPECT_EQ(v, &engine.vibratoModulator());
}

TEST_F(EngineEffects, SmoothersFollowTheBlockAndTheVoices) {
    EXPECT_EQ(engine.oscSmoother.holdTicks, 1);
    EXPECT_EQ(engine.masterSmoother.stepFactor.lane(2), 0.125f) << "8 ramp steps in a tick of 16 samples";
    engine.blockSize = 32;
    engine.setSampleRate();
    EXPECT_EQ(engine.filterSmoother.stepFactor.lane(0), 1.0f / 16.0f);

    engine.pan.setBaseValue(0.5f);
    engine.setVoiceCount(5, false);
    EXPECT_EQ(engine.ampSmoother.groupCount, 2u);
    EXPECT_EQ(engine.masterSmoother.lastGroupLanes, 1u);
    EXPECT_EQ(engine.insertSmoother.voiceCount(), 5);
    // The new lane starts at its slots' values: the centre pan.
    EXPECT_NEAR(engine.masterSmoother.voices[1][1].current[0], 1.0f, 1e-6f);
    engine.setVoiceCount(0, true);
    EXPECT_EQ(engine.oscSmoother.groupCount, 0u);
}

TEST_F(EngineEffects, MaximumVoicesResizeTheInserts) {
    engine.setMaxVoices(6);
    for (SingleInsert& insert : engine.inserts)
        EXPECT_EQ(insert.lanes, 8);
    engine.setMaxVoices(64);
    EXPECT_EQ(engine.inserts[0].lanes, 64);
}

TEST_F(EngineEffects, ResetClearsTheEffectMemories) {
    engine.masterEffects[0].setType(9, false);
    engine.chain.masterEffectStates[0].s[5] = OV::DSP::Float4(2.0f);
    engine.chain.masterEffectStates[0].phaserValue = 0.5f;
    engine.inserts[0].setType(1, false);
    setLane(engine.chain.groups[3].inserts[0].s1, 2, 4.0f);
    engine.chain.equalizer.peak[1] = OV::DSP::Float4(1.0f);
    engine.reset();
    EXPECT_EQ(engine.chain.masterEffectStates[0].s[5].lane(1), 0.0f);
    EXPECT_EQ(engine.chain.masterEffectStates[0].phaserValue, 0.0f);
    EXPECT_EQ(engine.chain.groups[3].inserts[0].s1.lane(2), 0.0f);
    EXPECT_EQ(engine.chain.equalizer.peak[1].lane(3), 0.0f);
}

TEST_F(EngineEffects, TheLongestSyncedDelayPlaysAtItsTime) {
    // A step into the second slot's kernel with the synced delay's longest times (1.5 s left, 1.5008 s
    // right), wet only: each side's output rises when the step comes out of its line.
    MasterEffectParameters p;
    p.setDefaults(MasterEffectKind::delay, 44100.0f);
    p.time = OV::DSP::Float4(1.5f, 1.5008f, 0.0f, 0.0f);
    p.feedback = OV::DSP::Float4::zero();
    p.mix = OV::DSP::Float4(1.0f);
    MasterEffectState& state = engine.chain.masterEffectStates[1];
    state.clear();
    const SampleRateConstants& rate = engine.rateRecord(HalvionAudio::ratePlain);
    int32_t arrival[2] = {-1, -1};
    for (int32_t n = 0; n < 66400; ++n) {
        const OV::DSP::Float4 y =
            MasterEffectKernel::process(p, state, OV::DSP::Float4(1.0f, 1.0f, 0.0f, 0.0f), rate);
        for (int32_t side = 0; side < 2; ++side)
            if (arrival[side] < 0 && std::fabs(y.lane(side)) > 0.25f) arrival[side] = n;
    }
    // The kernel reads three samples past the delay (its four-point read).
    EXPECT_NEAR(arrival[0], 1.5 * 44100.0 + 3.0, 2.0);
    EXPECT_NEAR(arrival[1], 1.5008 * 44100.0 + 3.0, 2.0);
}

} // namespace
} // namespace OV::HALVION
