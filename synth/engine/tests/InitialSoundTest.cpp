// The initial sound: the four section resets bring an engine that has been played with back to one
// fixed sound, whatever it held before, and that sound plays a held note at its key's pitch through
// the amplitude envelope.
#include "synth/engine/tests/EngineInstrument.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/engine/tests/RenderPatch.h"
#include "synth/engine/tests/SpectrumMeasure.h"

#include "gp/AtomicRegularAllocator_GP.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::AB::MidiEvent;

// Checks that the four section resets bring a disturbed engine to one fixed sound, and that this
// sound plays a held key in tune. The fixture joins an engine, an instrument that stands for its
// host side, and a MIDI event list that the engine reads through bound addresses. Both tests first
// call `disturb()`, then `resetSections()`, so a value that a reset forgets shows up as a
// leftover. One test then compares stored values, while the other loads a saw table, sends a note
// and measures the rendered audio. Parameter edits go through the instrument, and everything else
// is set on the engine directly.
class InitialSound : public ::testing::Test {
protected:
    // Builds the shared tables before the engine starts, so that neither the start nor a later
    // render can meet them unbuilt.
    void SetUp() override {
        buildOversamplingTables();
        // The engine got the instrument's address when it was constructed; this closes the loop in
        // the other direction, which can only be done once both exist. It has to come before any
        // `setParameter` call made through the instrument.
        instrument.engine = &engine;
        TEST::startEngine(engine, rate, 2);
        // Passes the addresses of the list and the cursor, so the test can later change both
        // between renders without binding again.
        engine.bindEvents(&list, &cursor);
    }
    void TearDown() override {
        // Unbinds before clearing, so the engine is not left with the address of a list whose
        // nodes are being given back to the pool.
        engine.bindEvents(nullptr, nullptr);
        list.clear();
    }

    // The order the instrument's initial sound calls them in.
    void resetSections() {
        engine.initSourceDefaults();
        engine.initMotionDefaults();
        engine.initEffectDefaults();
        engine.initRoutingDefaults();
    }

    // Everything the resets cover set away from the initial sound, as a played-with sound leaves it.
    void disturb() {
        // Both ends are included. The value 0.3 matches none of the parameter values expected
        // after a reset (0, 0.05, 0.1, 0.5 and 1), so a parameter that a reset skips cannot pass
        // by chance.
        for (int32_t id = 58; id <= 125; ++id)
            instrument.setParameter(id, 0.3f, originUserInterface);
        for (int32_t id = 137; id <= 148; ++id)
            instrument.setParameter(id, 0.3f, originUserInterface);
        // This parameter is expected at 0 after the reset, so it is moved to the far value 1.
        instrument.setParameter(193, 1.0f, originUserInterface);
        // Each setting is the opposite of, or clearly apart from, what the first test expects:
        // loop count 7 against 1, start from zero off against on, linear on against off.
        for (int32_t e = 0; e < HalvionAudio::envelopeCount; ++e) {
            EnvelopeMotion& env = engine.envelope(e);
            env.setLoopCount(7);
            env.setGateMode(EnvelopeMotion::gateSelfRelease);
            env.setFromZero(false);
            env.setLinear(true);
            for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
                env.saturn(k).setSlotSource(0, Source::firstMacro);
        }
        // Modulators are changed at a single step or phase index, and the first test reads the
        // same indexes back. Moving an index here means moving it there too, or the check would
        // look at a step that was never disturbed.
        for (int32_t slot = 0; slot < HalvionAudio::motionSlots; ++slot) {
            MotionBase& motion = engine.motionSlot(slot);
            motion.rateSaturn.setSlotSource(0, Source::firstMacro + 1);
            motion.levelSaturn.setSlotSource(0, Source::firstMacro + 1);
            engine.setMotionRangeStart(slot, 3);
            engine.setMotionRangeEnd(slot, 9);
            HalvionAudioTestProbe::stepperMotions(engine)[slot]->setStepValue(5, 0.8f);
            HalvionAudioTestProbe::stepperMotions(engine)[slot]->setStepGlide(5, true);
            HalvionAudioTestProbe::stepperMotions(engine)[slot]->setStepAmp(5, true);
            HalvionAudioTestProbe::performerMotions(engine)[slot]->setStepShapeLevel(4, 1, 0.6f);
            HalvionAudioTestProbe::performerMotions(engine)[slot]->setStepCrossfade(4, true);
            HalvionAudioTestProbe::lfoMotions(engine)[slot]->setPhase(1, 0.25f);
            engine.internalEnvelope(slot).setAttack(0.9f);
            engine.internalEnvelope(slot).setDecay(0.1f);
        }
        // Addressed from the end of the count, because the loop above reaches only the envelopes
        // that share an index with a motion slot.
        engine.internalEnvelope(HalvionAudio::internalEnvelopeCount - 1).setAttack(0.2f);
        // Samples modulation slots from several sections. The cast is needed because a braced list
        // in a range `for` must have elements of one type, and the bypass gain slot's address has
        // a type of its own that converts to `Saturn*`.
        for (Saturn* slot :
             {&engine.vibratoModulator().rateSaturn, &engine.vibratoModulator().depthSaturn,
              &engine.masterEqualizer().slots[1], &engine.masterEffect(1).slots[2], &engine.insert(0).slot2,
              &engine.filters().filters[1].cutoff, static_cast<Saturn*>(&engine.bypassGainSlot())})
            slot->setSlotSource(0, Source::firstMacro + 2);
    }

    static constexpr float rate = 44100.0f;
    // Member order matters here. Members are destroyed in reverse, so the engine goes first, then
    // the instrument, then the list, and the pool that supplies the list's nodes goes last. Cells
    // are sized to one list node.
    OV::GP::Atomic::RegularAllocator pool{HalvionAudio::MidiEventList::nodeSize, 64, 64, 0};
    HalvionAudio::MidiEventList list{pool};
    HalvionAudio::MidiEventList::Node* cursor = nullptr;
    TEST::EngineInstrument instrument;
    HalvionAudio engine{&instrument};
};

TEST_F(InitialSound, TheResetsSetEveryValueOfTheirSections) {
    disturb();
    resetSections();

    // Parameter values by id: each envelope's slots from the attack time on, then the motion slots.
    struct Row {
        // Names the first of four consecutive ids that share one expected value: {94, 0.05} covers
        // 94 to 97. The 15 rows therefore check 60 parameters.
        int32_t firstId;
        float value;
    };
    const Row rows[] = {{94, 0.05f}, {98, 1.0f},  {102, 0.5f}, {106, 0.5f}, {110, 0.5f},
                        {114, 1.0f}, {118, 0.0f}, {122, 0.1f}, {58, 1.0f},  {62, 0.5f},
                        {66, 1.0f},  {70, 0.0f},  {74, 0.0f},  {78, 1.0f},  {145, 1.0f}};
    // The resets run on the engine but the values are read from the instrument, so this also
    // requires each reset value to reach the instrument's record.
    for (const Row& row : rows)
        for (int32_t n = 0; n < 4; ++n)
            EXPECT_FLOAT_EQ(instrument.values[row.firstId + n], row.value) << "id " << row.firstId + n;
    EXPECT_FLOAT_EQ(instrument.values[193], 0.0f);
    EXPECT_EQ(engine.vibratoModulator().mono.load(), 0);

    for (int32_t e = 0; e < HalvionAudio::envelopeCount; ++e) {
        const EnvelopeMotion& env = engine.envelope(e);
        SCOPED_TRACE(e);
        EXPECT_EQ(env.loopCountValue(), 1);
        EXPECT_EQ(env.gateMode.load(), EnvelopeMotion::gateReleaseAtNoteOff);
        EXPECT_EQ(env.fromZero.load(), 1);
        EXPECT_EQ(env.linear.load(), 0);
        for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
            EXPECT_EQ(engine.envelope(e).saturn(k).slotSource[0].load(), Source::none) << "slot " << k;
        // Reads the engine's own base values, for the first of the values each slot holds. A
        // sustain level of 1 is what lets the held note in the next test stay at full envelope
        // level.
        EXPECT_FLOAT_EQ(engine.envelope(e).attackLevelSaturn.base[0].load(), 1.0f);
        EXPECT_FLOAT_EQ(engine.envelope(e).sustainLevelSaturn.base[0].load(), 1.0f);
    }
    for (int32_t slot = 0; slot < HalvionAudio::motionSlots; ++slot) {
        SCOPED_TRACE(slot);
        const MotionBase& motion = engine.motionSlot(slot);
        EXPECT_EQ(motion.sync.load(), 0);
        EXPECT_EQ(motion.positionSync.load(), 1);
        EXPECT_EQ(motion.restart.load(), 1);
        // Compares both ends of the range at once; `disturb()` had left them at 3 and 9.
        EXPECT_EQ(engine.motionRange(slot), std::make_pair(0, 15));
        EXPECT_EQ(motion.rateSaturn.slotSource[0].load(), Source::none);
        EXPECT_EQ(motion.levelSaturn.slotSource[0].load(), Source::none);
        EXPECT_FLOAT_EQ(HalvionAudioTestProbe::stepperMotions(engine)[slot]->stepValue[5].load(), 0.0f);
        EXPECT_EQ(HalvionAudioTestProbe::stepperMotions(engine)[slot]->stepGlide[5].load(), 0);
        EXPECT_EQ(HalvionAudioTestProbe::stepperMotions(engine)[slot]->stepAmp[5].load(), 0);
        EXPECT_FLOAT_EQ(HalvionAudioTestProbe::performerMotions(engine)[slot]->stepLevel[4][1].load(), 0.0f);
        EXPECT_EQ(HalvionAudioTestProbe::performerMotions(engine)[slot]->stepCrossfade[4].load(), 0);
        EXPECT_FLOAT_EQ(HalvionAudioTestProbe::lfoMotions(engine)[slot]->phaseOffset[1].load(), 0.0f);
        EXPECT_FLOAT_EQ(engine.internalEnvelope(slot).attack.load(), 0.5f);
        EXPECT_FLOAT_EQ(engine.internalEnvelope(slot).decay.load(), 0.5f);
    }
    EXPECT_FLOAT_EQ(engine.internalEnvelope(HalvionAudio::internalEnvelopeCount - 1).attack.load(), 0.5f);
    // Spot-checks two slots, 0 and 3, which the resets must give different modulator types.
    EXPECT_EQ(engine.motionSlotType(0), MotionType::lfo);
    EXPECT_EQ(engine.motionSlotType(3), MotionType::stepper);

    // Every section's modulation slots are cleared; the amplitude path then takes envelope 4.
    for (const Saturn* slot : {&engine.vibratoModulator().rateSaturn, &engine.vibratoModulator().depthSaturn,
                               &engine.masterEqualizer().slots[1], &engine.masterEffect(1).slots[2],
                               &engine.insert(0).slot2, &engine.filters().filters[1].cutoff})
        EXPECT_EQ(slot->slotSource[0].load(), Source::none);
    // Sources count from `firstEnvelope`, so adding 3 gives the fourth envelope. The bypass gain
    // slot was pointed at a macro by `disturb()`, so for that slot the reset has to replace a
    // source and not merely clear it.
    EXPECT_EQ(engine.ampGainSlot().slotSource[0].load(), Source::firstEnvelope + 3);
    EXPECT_EQ(engine.bypassGainSlot().slotSource[0].load(), Source::firstEnvelope + 3);
}

TEST_F(InitialSound, AHeldNoteSoundsAtItsPitchThroughTheAmplitudeEnvelope) {
    // The test keeps ownership of the table, while the oscillator receives only the header's
    // address. The table must therefore stay alive through every render below.
    std::unique_ptr<Wavetable> table = TEST::makeSawTable();
    ASSERT_TRUE(table);
    disturb();
    resetSections();
    // Renders in blocks of at most 256 frames, the last one shortened to fit: 44100 frames become
    // 172 full blocks and one of 68. Both channels are rendered, but only the left is returned for
    // measuring.
    auto render = [this](uint32_t frames) {
        std::vector<float> left(frames), right(frames);
        for (uint32_t at = 0; at < frames; at += 256)
            engine.render(left.data() + at, right.data() + at, std::min(256u, frames - at));
        return left;
    };
    // The reset's wavetable choice (the display order's first, when one is loaded) is taken first;
    // the test's saw replaces it.
    engine.wavetableOscillators().controlUpdate();
    engine.wavetableOscillators().oscillators[0].table = table->header();
    // The table and the class are both in place before `writeShape(0)`, so the shape written for
    // oscillator 0 is based on the new values.
    engine.wavetableOscillators().oscillators[0].specialClass = 0;
    engine.wavetableOscillators().writeShape(0);
    // The initial sound's one routing a sound adds: oscillator 1 into the filter path, heard.
    const std::pair<int32_t, float> settings[] = {
        {158, 1.0f}, {161, 0.0f}, {164, 0.0f}, {167, 0.0f}, {172, 0.0f}, {174, 0.0f}, {8, 0.5f},  {11, 1.0f},
        {12, 1.0f},  {52, 1.0f},  {53, 0.0f},  {54, 1.0f},  {56, 0.5f},  {57, 1.0f},  {151, 0.0f}};
    // Applied after the resets, since these edits are laid over the initial sound and a later
    // reset could undo them.
    for (const auto& [id, value] : settings)
        instrument.setParameter(id, value, originUserInterface);
    // Preconditions for the rest of the test: the settings just sent must not have moved the
    // amplitude path off envelope 4 or switched it off, or the audio would say nothing about that
    // envelope.
    ASSERT_EQ(engine.ampGainSlot().slotSource[0].load(), Source::firstEnvelope + 3);
    ASSERT_FALSE(engine.ampSwitchedOff());

    // Four blocks without a note let the new settings take effect before the key goes down.
    render(1024);
    // Status 0x90 is a note-on for the first MIDI channel, here with key 57 and velocity 100. A
    // null result means the event was not inserted, so there would be no note to measure.
    ASSERT_NE(list.insertCopy(0, MidiEvent::midiMessage(0x90, 57, 100)), nullptr);
    render(256);
    // The block above has consumed the note. Emptying the list keeps later blocks from meeting the
    // event again, and the cursor is reset as well because the node it may point to is gone.
    list.clear();
    cursor = nullptr;
    ASSERT_EQ(engine.voiceCount.load(), 1);
    // Past the attack and decay: the envelope holds its sustain level while the key is down.
    render(44100);
    // About 0.74 seconds at 44100 Hz, or roughly 163 periods of a 220 Hz tone, which gives the
    // pitch measurement plenty of cycles.
    const std::vector<float> held = render(32768);
    float peak = 0.0f;
    for (float v : held) {
        // Checked before the peak is updated because `std::max(peak, v)` keeps the old peak when
        // the sample is not a number, which would hide the bad sample.
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    // Rules out silence, for which a measured pitch would mean nothing.
    EXPECT_GT(peak, 0.05f);
    // Confirms that the saw was still the selected table at the end, so no control update during
    // the renders put the reset's own choice back.
    EXPECT_EQ(engine.wavetableOscillators().oscillators[0].table, table->header());
    EXPECT_EQ(HalvionAudioTestProbe::chain(engine).oscillators[0].mode, OscillatorShape::modeWavetable);
    const double expected = noteFrequency(57.0f);
    // The tolerance is one part in a thousand, under 2 cents. With A4 at 440 Hz, key 57 is 220 Hz
    // and may be off by 0.22 Hz, so even a neighbouring semitone, about 6 percent away, fails
    // clearly.
    EXPECT_NEAR(TEST::fundamentalOf(held, rate), expected, expected * 1e-3);
    // No note-off was sent, so the voice must still be counted after the long hold; an envelope
    // that ended by itself would be expected to free it.
    EXPECT_EQ(engine.voiceCount.load(), 1);
}

} // namespace
} // namespace OV::HALVION
