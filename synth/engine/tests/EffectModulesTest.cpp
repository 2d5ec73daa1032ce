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

// Fixture for tests that read a started engine's wiring and timing through its accessors and the
// probe. Each test gets a new engine, so a changed quality mode, voice count or block size does
// not reach the next one. The instrument is declared before the engine because the engine is built
// with its address, and members are destroyed in reverse order, so the engine goes first.
class EngineEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // Rate and block size are set before init, and the figures in the tests below follow from
        // these two numbers. A failed init stops here, because googletest skips a test's body
        // after a fatal failure in SetUp.
        engine.sampleRate = 44100.0f;
        engine.blockSize = 16;
        ASSERT_TRUE(engine.init());
    }

    FakeInstrument instrument;
    HalvionAudio engine{&instrument};
};

TEST_F(EngineEffects, ModulesRunAtTheModuleRate) {
    for (int32_t n = 0; n < 2; ++n) {
        const SingleInsert& insert = engine.insert(n);
        // Half the engine's 44100 Hz, while the set-up rate checked below is a multiple of it. The
        // two rates are separate fields and must not be mixed up.
        EXPECT_EQ(insert.sampleRate, 22050.0f);
        EXPECT_EQ(insert.blockSize, 64);
        EXPECT_TRUE(insert.hasDelayLines());
        // Their set-ups follow the voice chain: quality mode 2 runs at 3 x 44100.
        EXPECT_EQ(insert.rate, 132300.0f);
    }
    EXPECT_EQ(engine.filterRate, 132300.0f);
    EXPECT_EQ(engine.masterRate, 44100.0f);
    for (int32_t n = 0; n < 2; ++n) {
        const SingleMasterEffect& effect = engine.masterEffect(n);
        EXPECT_EQ(effect.sampleRate, 22050.0f);
        EXPECT_EQ(effect.rampTicks(), 7);
        EXPECT_EQ(effect.state.masterRate, 44100.0f);
        EXPECT_EQ(effect.state.filterRate, 132300.0f);
        // The module writes the master section's kernels, whose lines exist.
        EXPECT_EQ(effect.kernel, &HalvionAudioTestProbe::chain(engine).masterEffects[n]);
        // An assertion rather than an expectation, since the following lines dereference this
        // pointer.
        ASSERT_EQ(effect.kernelState, &HalvionAudioTestProbe::chain(engine).masterEffectStates[n]);
        EXPECT_TRUE(effect.kernelState->hasLines());
        // The kernels' lines hold the longest delay the module asks for: the synced delay's right side
        // at its limit, as the kernel reads it (three samples of interpolation past the delay).
        float leftSeconds = 0.0f, rightSeconds = 0.0f;
        // A separate module, so that finding the longest delay leaves the engine's own effects at
        // their settings.
        SingleMasterEffect longest;
        longest.setSyncNumerator(SingleMasterEffect::right, 32);
        longest.setSyncDenominator(SingleMasterEffect::right, 0);
        longest.syncedDelayTimes(20.0f, leftSeconds, rightSeconds);
        EXPECT_EQ(rightSeconds, 1.5008f);
        // Lane 1 is the right side. At 44100 Hz the line must hold at least 1.5008 * 44100 + 3,
        // about 66188.3 samples.
        EXPECT_GE(effect.kernelState->lines[0].maxDelay.lane(1), rightSeconds * 44100.0f + 3.0f);
    }
    EXPECT_EQ(engine.masterEqualizer().rampTicks(), 7);
    EXPECT_EQ(engine.masterEqualizer().kernel, &HalvionAudioTestProbe::chain(engine).equalizer);
    // The expected value is about 0.0285. At so small an angle the tangent differs from the angle
    // by only about 8e-6, so the tolerance of 1e-3 accepts either form.
    EXPECT_NEAR(engine.masterEqualizer().bandCoefficients[1], 3.14159265 * 400.0 / 44100.0, 1e-3);

    // Leaving mode 2 for mode 0 must reach modules that are already set up: their rate drops from
    // 132300 to 44100 without another init.
    engine.applyQualityMode(0);
    EXPECT_EQ(engine.insert(0).rate, 44100.0f);
    EXPECT_EQ(engine.masterEffect(1).state.filterRate, 44100.0f);
}

TEST_F(EngineEffects, SlotsAreBound) {
    for (int32_t i = 0; i < 2; ++i) {
        // The ids run on without gaps: insert 0 has 40 and 41, insert 1 has 42 and 43, and the
        // master effects follow with 44 to 47 and 48 to 51.
        EXPECT_EQ(engine.insert(i).slot1.parameterId.load(), 40 + 2 * i);
        EXPECT_EQ(engine.insert(i).slot2.parameterId.load(), 41 + 2 * i);
        EXPECT_EQ(engine.insert(i).slot1.engine, &engine);
        EXPECT_EQ(engine.masterEffect(i).index, i);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(engine.masterEffect(i).slots[k].parameterId.load(), 44 + 4 * i + k);
            EXPECT_EQ(engine.masterEffect(i).slots[k].slotCount.load(), 2u);
        }
    }
    EXPECT_EQ(engine.masterEqualizer().slots[3].parameterId.load(), 135);
    EXPECT_EQ(engine.masterEffect(0).menuType.load(), SingleMasterEffect::menuNone);
    EXPECT_EQ(engine.insert(1).menuType.load(), 0);

    // These checks compare addresses, not values: a smoother has to point at the engine's own slot
    // objects, and a swapped pair would smooth the wrong parameter.
    EXPECT_EQ(HalvionAudioTestProbe::ampSmoother(engine).slots[0], &engine.oscillatorAmpSlot(0));
    EXPECT_EQ(HalvionAudioTestProbe::ampSmoother(engine).slots[5],
              static_cast<Saturn*>(&engine.ampGainSlot()));
    EXPECT_EQ(HalvionAudioTestProbe::noiseXFadesSmoother(engine).slots[2], &engine.filterCrossfadeSlot());
    EXPECT_EQ(HalvionAudioTestProbe::modSmoother(engine).slots[0], &engine.modOscPitchSlot());
    // The order goes by slot first and by insert second: index 1 is the first slot of insert 1,
    // index 2 the second slot of insert 0.
    EXPECT_EQ(HalvionAudioTestProbe::insertSmoother(engine).slots[1], &engine.insert(1).slot1);
    EXPECT_EQ(HalvionAudioTestProbe::insertSmoother(engine).slots[2], &engine.insert(0).slot2);
    EXPECT_EQ(HalvionAudioTestProbe::masterSmoother(engine).slots[0],
              static_cast<Saturn*>(&engine.bypassGainSlot()));
    EXPECT_EQ(HalvionAudioTestProbe::masterSmoother(engine).slots[1], &engine.panSlot());
    EXPECT_EQ(HalvionAudioTestProbe::masterSmoother(engine).unisonPan,
              &HalvionAudioTestProbe::unisonPan(engine));

    // Pitches, then positions, then third parameters; cutoffs, then bandwidths, then resonances.
    for (int32_t i = 0; i < 3; ++i) {
        const WavetableOSC::Oscillator& o = engine.wavetableOscillators().oscillators[i];
        EXPECT_EQ(HalvionAudioTestProbe::oscSmoother(engine).slots[i], &o.pitch) << i;
        EXPECT_EQ(HalvionAudioTestProbe::oscSmoother(engine).slots[3 + i], &o.position) << i;
        EXPECT_EQ(HalvionAudioTestProbe::oscSmoother(engine).slots[6 + i], &o.intensity) << i;
        // Each oscillator's pitch has its own key tracking output, and the modulation oscillator
        // takes the fourth one below. The positions all share the single unison output.
        EXPECT_EQ(o.pitch.offsetInput, engine.sourceOutput(Source::firstKeyTracking + i)) << i;
        EXPECT_EQ(o.position.offsetInput, HalvionAudioTestProbe::unisonPosition(engine).output) << i;
    }
    EXPECT_EQ(engine.modOscPitchSlot().offsetInput, engine.sourceOutput(Source::firstKeyTracking + 3));
    for (int32_t i = 0; i < 2; ++i) {
        const FilterPack::Filter& f = engine.filters().filters[i];
        EXPECT_EQ(HalvionAudioTestProbe::filterSmoother(engine).slots[i], &f.cutoff) << i;
        EXPECT_EQ(HalvionAudioTestProbe::filterSmoother(engine).slots[2 + i], &f.bandwidth) << i;
        EXPECT_EQ(HalvionAudioTestProbe::filterSmoother(engine).slots[4 + i], &f.resonance) << i;
    }
    for (const SaturnModulator* v : {HalvionAudioTestProbe::oscSmoother(engine).vibrato,
                                     HalvionAudioTestProbe::filterSmoother(engine).vibrato,
                                     HalvionAudioTestProbe::modSmoother(engine).vibrato,
                                     HalvionAudioTestProbe::insertSmoother(engine).vibrato})
        EXPECT_EQ(v, &engine.vibratoModulator());
}

TEST_F(EngineEffects, SmoothersFollowTheBlockAndTheVoices) {
    EXPECT_EQ(HalvionAudioTestProbe::oscSmoother(engine).holdTicks, 1);
    EXPECT_EQ(HalvionAudioTestProbe::masterSmoother(engine).stepFactor.lane(2), 0.125f)
        << "8 ramp steps in a tick of 16 samples";
    // The block size goes in first, because setSampleRate takes no arguments and has to find it in
    // the field. Twice the samples give 16 ramp steps, so each step covers 1/16 of the way instead
    // of 1/8.
    engine.blockSize = 32;
    engine.setSampleRate();
    EXPECT_EQ(HalvionAudioTestProbe::filterSmoother(engine).stepFactor.lane(0), 1.0f / 16.0f);

    // The pan is set before the voices are added, so the value a new lane starts from is known.
    engine.panSlot().setBaseValue(0.5f);
    // Five voices fill one group of four and one lane of a second. The fifth voice is therefore
    // lane 0 of group 1, and pan is slot 1 of the master smoother.
    engine.setVoiceCount(5, false);
    EXPECT_EQ(HalvionAudioTestProbe::ampSmoother(engine).groupCount, 2u);
    EXPECT_EQ(HalvionAudioTestProbe::masterSmoother(engine).lastGroupLanes, 1u);
    EXPECT_EQ(HalvionAudioTestProbe::insertSmoother(engine).voiceCount(), 5);
    // The new lane starts at its slots' values: the centre pan.
    EXPECT_NEAR(HalvionAudioTestProbe::masterSmoother(engine).voices[1][1].current[0], 1.0f, 1e-6f);
    // No voices must give no groups at all, not one empty group.
    engine.setVoiceCount(0, true);
    EXPECT_EQ(HalvionAudioTestProbe::oscSmoother(engine).groupCount, 0u);
}

TEST_F(EngineEffects, MaximumVoicesResizeTheInserts) {
    // Six voices are rounded up to 8 lanes, which is two whole groups of four; 64 is already whole
    // and stays as it is.
    engine.setMaxVoices(6);
    for (int32_t n = 0; n < 2; ++n)
        EXPECT_EQ(engine.insert(n).lanes, 8);
    engine.setMaxVoices(64);
    EXPECT_EQ(engine.insert(0).lanes, 64);
}

TEST_F(EngineEffects, ResetClearsTheEffectMemories) {
    // The types are chosen before the memories are filled, so a clear made by the type change
    // could not account for the zeros found after the reset.
    engine.masterEffect(0).setType(9, false);
    HalvionAudioTestProbe::chain(engine).masterEffectStates[0].s[5] = OV::DSP::Float4(2.0f);
    HalvionAudioTestProbe::chain(engine).masterEffectStates[0].phaserValue = 0.5f;
    engine.insert(0).setType(1, false);
    // Group 3 is used so that a reset clearing only the first group would fail.
    setLane(HalvionAudioTestProbe::chain(engine).groups[3].inserts[0].s1, 2, 4.0f);
    HalvionAudioTestProbe::chain(engine).equalizer.peak[1] = OV::DSP::Float4(1.0f);
    engine.reset();
    EXPECT_EQ(HalvionAudioTestProbe::chain(engine).masterEffectStates[0].s[5].lane(1), 0.0f);
    EXPECT_EQ(HalvionAudioTestProbe::chain(engine).masterEffectStates[0].phaserValue, 0.0f);
    EXPECT_EQ(HalvionAudioTestProbe::chain(engine).groups[3].inserts[0].s1.lane(2), 0.0f);
    EXPECT_EQ(HalvionAudioTestProbe::chain(engine).equalizer.peak[1].lane(3), 0.0f);
}

TEST_F(EngineEffects, TheLongestSyncedDelayPlaysAtItsTime) {
    // A step into the second slot's kernel with the synced delay's longest times (1.5 s left, 1.5008 s
    // right), wet only: each side's output rises when the step comes out of its line.
    MasterEffectParameters p;
    p.setDefaults(MasterEffectKind::delay, 44100.0f);
    p.time = OV::DSP::Float4(1.5f, 1.5008f, 0.0f, 0.0f);
    p.feedback = OV::DSP::Float4::zero();
    p.mix = OV::DSP::Float4(1.0f);
    // The engine's own state is used, not a local one, because the test is about the delay lines
    // the engine allocated.
    MasterEffectState& state = HalvionAudioTestProbe::chain(engine).masterEffectStates[1];
    state.clear();
    const SampleRateConstants& rate = engine.rateRecord(HalvionAudio::ratePlain);
    // -1 means the step has not come out yet. If it never does, the value stays and the checks at
    // the end fail.
    int32_t arrival[2] = {-1, -1};
    // 66400 samples reach about 210 past the later arrival, near sample 66188.
    for (int32_t n = 0; n < 66400; ++n) {
        const OV::DSP::Float4 y =
            MasterEffectKernel::process(p, state, OV::DSP::Float4(1.0f, 1.0f, 0.0f, 0.0f), rate);
        // Only the first crossing is kept: the input stays at 1, so the output remains above the
        // threshold afterwards.
        for (int32_t side = 0; side < 2; ++side)
            if (arrival[side] < 0 && std::fabs(y.lane(side)) > 0.25f) arrival[side] = n;
    }
    // The kernel reads three samples past the delay (its four-point read).
    EXPECT_NEAR(arrival[0], 1.5 * 44100.0 + 3.0, 2.0);
    // The sides arrive about 35 samples apart, far more than the tolerance of 2, so exchanged left
    // and right times would be noticed.
    EXPECT_NEAR(arrival[1], 1.5008 * 44100.0 + 3.0, 2.0);
}

} // namespace
} // namespace OV::HALVION
