// The engine's modulation sources: the 34 numbered sources in their order, the listeners that init
// attaches to the motion slots, the unison switches, the rates every source receives and what the
// engine's reset does to the glides.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

// Rate and block size are set before init, because the sources take their tick times from them.
// 48000 Hz with blocks of 32 gives 1500 control ticks a second.
class EngineModulation : public ::testing::Test {
protected:
    void SetUp() override {
        engine.sampleRate = 48000.0f;
        engine.blockSize = 32;
        engine.init();
    }

    // The engine is given the instrument's address, so the instrument is declared first and
    // destroyed last.
    FakeInstrument instrument;
    HalvionAudio engine{&instrument};
};

TEST_F(EngineModulation, TheSourceTableHoldsEachKindAtItsNumbers) {
    // The cast checks kind and address together: a source of another kind gives null and cannot
    // equal the expected object. Envelopes hold numbers 0 to 3, motion slots 4 to 7 and internal
    // envelopes 8 to 12.
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(dynamic_cast<EnvelopeMotion*>(engine.sources[n]), &engine.envelope(n));
        EXPECT_EQ(engine.envelope(n).index, n);
        EXPECT_EQ(dynamic_cast<MotionBase*>(engine.sources[4 + n]), &engine.motionSlot(n));
        EXPECT_EQ(engine.motionSlot(n).slot, n);
    }
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(dynamic_cast<InternalADMotion*>(engine.sources[8 + n]), &engine.internalEnvelope(n));
        EXPECT_EQ(engine.internalEnvelope(n).index, n);
    }
    // For these numbers the test only rules out two kinds that have ranges of their own.
    for (int32_t n = 13; n <= 24; ++n) {
        EXPECT_EQ(dynamic_cast<MotionBase*>(engine.sources[n]), nullptr);
        EXPECT_EQ(dynamic_cast<KTRSaturnModulator*>(engine.sources[n]), nullptr);
    }
    for (int32_t n = 0; n < 9; ++n)
        EXPECT_EQ(dynamic_cast<KTRSaturnModulator*>(engine.sources[25 + n]), &engine.keyTrackingSource(n));
    // Envelope parameters: envelope 2's delay is 92, its release 124.
    EXPECT_EQ(engine.envelope(2).delaySaturn.parameterId.load(), 92);
    // The envelope parameters run through the four envelopes before moving to the next setting.
    // The release is setting 8, so envelope 2 has 90 + 8 * 4 + 2 = 124.
    EXPECT_EQ(engine.envelope(2).releaseTimeSaturn.parameterId.load(), 124);
    EXPECT_EQ(engine.vibratoModulator().rateSaturn.parameterId.load(), 127);
}

TEST_F(EngineModulation, InitAttachesTheListenerOfEachSlotsType) {
    // The initial types differ between slots, so a listener attached by slot number alone would
    // not pass.
    const int32_t types[] = {MotionType::lfo, MotionType::lfo, MotionType::performer, MotionType::stepper};
    for (int32_t n = 0; n < 4; ++n) {
        MotionListener* listener = engine.motionSlot(n).listener;
        // This has to be an ASSERT, since the lines below read through the pointer.
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(listener, engine.motionListener(n, types[n]));
        EXPECT_EQ(listener->motion, &engine.motionSlot(n));
        EXPECT_EQ(listener->slot, n);
        EXPECT_EQ(engine.motionSlot(n).denominatorIndex.load(), 2);
    }
    EXPECT_EQ(HalvionAudioTestProbe::lfoMotions(engine)[0]->internalEnvelope(), &engine.internalEnvelope(0));
    // The type none has no listener, so callers must expect null.
    EXPECT_EQ(engine.motionListener(0, MotionType::none), nullptr);
    EXPECT_EQ(HalvionAudioTestProbe::performerMotions(engine)[2]->kind, MotionListener::kindPerformer);
    EXPECT_EQ(HalvionAudioTestProbe::stepperMotions(engine)[3]->kind, MotionListener::kindStepper);
}

TEST_F(EngineModulation, UnisonSwitchesAndTargetScales) {
    EXPECT_EQ(HalvionAudioTestProbe::unisonPitch(engine).centreEven, 0);
    EXPECT_EQ(HalvionAudioTestProbe::unisonPosition(engine).centreEven, 1);
    EXPECT_EQ(HalvionAudioTestProbe::unisonPosition(engine).divideByHalfCount, 1);
    EXPECT_EQ(HalvionAudioTestProbe::unisonPan(engine).centreEven, 1);
    EXPECT_EQ(HalvionAudioTestProbe::unisonPan(engine).alternate, 1);
    // The spread is linked by address: the unison part reads the engine's own slot, so moving that
    // slot needs no copying.
    EXPECT_EQ(HalvionAudioTestProbe::unisonPitch(engine).spreadSlot, &engine.unisonPitchCrossfadeSlot());
    EXPECT_EQ(HalvionAudioTestProbe::unisonPan(engine).spreadSlot, &engine.unisonPanCrossfadeSlot());
    EXPECT_FLOAT_EQ(engine.keyTrackingSource(3).targetScale, engine.modOscPitchSlot().scale.load());
}

TEST_F(EngineModulation, EverySourceRunsAtTheEngineRate) {
    for (SaturnModulator* source : engine.sources) {
        EXPECT_EQ(source->sampleRate, 48000.0f);
        EXPECT_EQ(source->blockSize, 32);
    }
    EXPECT_FLOAT_EQ(engine.envelope(0).tickTime, 32.0f / 48000.0f);
    // 48000 / 32 = 1500 ticks a second, the inverse of the envelopes' tick time.
    EXPECT_FLOAT_EQ(engine.motionSlot(1).controlRate, 1500.0f);
    EXPECT_FLOAT_EQ(engine.internalEnvelope(4).tickTime, 32.0f / 48000.0f);
    EXPECT_FLOAT_EQ(engine.vibratoModulator().phaseStep.first(), 32.0f * 512.0f / 48000.0f);
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::dummyGlide(engine).tickSeconds, 32.0f / 48000.0f);
    // Writing the field changes nothing in the sources by itself. setSampleRate passes it on, and
    // the tick time halves from 32 / 48000 to 32 / 96000.
    engine.sampleRate = 96000.0f;
    engine.setSampleRate();
    EXPECT_FLOAT_EQ(engine.envelope(3).tickTime, 32.0f / 96000.0f);
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::dummyGlide(engine).tickSeconds, 32.0f / 96000.0f);
}

TEST_F(EngineModulation, ResetSnapsTheGlidesAndRestartsTheMotions) {
    EXPECT_EQ(engine.keyTrackingSource(0).glide.currentPitch, 60.0f);
    // A running glide and a held key give reset something to clear. Without them the held count
    // would be 0 anyway.
    HalvionAudioTestProbe::dummyGlide(engine).startGlide(40, true, false);
    HalvionAudioTestProbe::dummyGlide(engine).holdKey(40);
    engine.reset();
    EXPECT_EQ(HalvionAudioTestProbe::dummyGlide(engine).snapFlag, 1);
    EXPECT_EQ(HalvionAudioTestProbe::dummyGlide(engine).heldCount(), 0);
    // The glides stood at 60 after init, so finding 5 in each of the nine shows that reset wrote
    // them.
    for (int32_t n = 0; n < 9; ++n)
        EXPECT_EQ(engine.keyTrackingSource(n).glide.currentPitch, 5.0f) << n;
    // The restart is checked as a flag that reset leaves set on each slot.
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(engine.motionSlot(n).resetPending.load(), 1) << n;
}

} // namespace
} // namespace OV::HALVION
