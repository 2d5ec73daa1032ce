// The voice-level modulators: unison spread tables for one to eight voices, key-tracking outputs
// with tune and unison, the internal attack/decay envelopes, the vibrato and their records.
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/UnisonoSaturnModulator_DSP.h"
#include "synth/modules/VibratoModulator_DSP.h"

#include "ModulationTestSupport.h"
#include "synth/modules/Exp2PitchTable_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::FakeShapes;
using TEST::ReadStream;
using TEST::TestEngine;

// Offsets of unison voices 0..n-1 at spread 1.
struct SpreadCase {
    int32_t n;
    // Even counts are shifted down by a half so that they lie evenly around zero: four voices at
    // 0, 1, -1, 2 become -0.5, 0.5, -1.5, 1.5. Odd counts are centred already and stay as they
    // are.
    std::vector<float> pitch; // centring even counts
    // The plain numbering: voice 0 in the middle, then odd voices step up and even ones down, so
    // voice 3 is at 2 and voice 4 at -2.
    std::vector<float> pitchUncentred;
    // The half count is a whole number: five voices divide by 2 and reach 1 at the edge, while six
    // divide by 3, so the last voice is at 2.5 / 3 = 5/6.
    std::vector<float> position; // divided by half the count, centred
    // Only the side counts, not the distance. Odd counts keep voice 0 in the middle and go on with
    // 1, -1; even counts have no middle voice and start at 1.
    std::vector<float> pan;      // alternating
};

const SpreadCase spreadCases[] = {
    {1, {0}, {0}, {0}, {0}},
    {2, {-0.5f, 0.5f}, {0, 1}, {-0.5f, 0.5f}, {1, -1}},
    {3, {0, 1, -1}, {0, 1, -1}, {0, 1, -1}, {0, 1, -1}},
    {4, {-0.5f, 0.5f, -1.5f, 1.5f}, {0, 1, -1, 2}, {-0.25f, 0.25f, -0.75f, 0.75f}, {1, -1, 1, -1}},
    {5, {0, 1, -1, 2, -2}, {0, 1, -1, 2, -2}, {0, 0.5f, -0.5f, 1, -1}, {0, 1, -1, 1, -1}},
    {6,
     {-0.5f, 0.5f, -1.5f, 1.5f, -2.5f, 2.5f},
     {0, 1, -1, 2, -2, 3},
     {-1.0f / 6, 1.0f / 6, -0.5f, 0.5f, -5.0f / 6, 5.0f / 6},
     {1, -1, 1, -1, 1, -1}},
    {7,
     {0, 1, -1, 2, -2, 3, -3},
     {0, 1, -1, 2, -2, 3, -3},
     {0, 1.0f / 3, -1.0f / 3, 2.0f / 3, -2.0f / 3, 1, -1},
     {0, 1, -1, 1, -1, 1, -1}},
    {8,
     {-0.5f, 0.5f, -1.5f, 1.5f, -2.5f, 2.5f, -3.5f, 3.5f},
     {0, 1, -1, 2, -2, 3, -3, 4},
     {-0.125f, 0.125f, -0.375f, 0.375f, -0.625f, 0.625f, -0.875f, 0.875f},
     {1, -1, 1, -1, 1, -1, 1, -1}},
};

class Unison : public ::testing::Test {
protected:
    Unison() {
        pitchSpread.setup(&engine, 129, 1);
        // The arguments are offset, scale, lower and upper bound, so a base value of 1 is a spread
        // of a twelfth of an octave, which is also the most the slot gives.
        pitchSpread.setRange(0.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f);
        positionSpread.setup(&engine, 130, 1);
        panSpread.setup(&engine, 131, 1);
        // Maps a base value of 0 to 1 onto -1 to 1, so 0.5 means no pan spread and values below it
        // swap the sides.
        panSpread.setRange(-1.0f, 2.0f, -1.0f, 1.0f);
        position.setDivideByHalfCount(true);
        position.setCentreEven(true);
        pan.setAlternate(true);
        pan.setCentreEven(true);
    }

    // The engine holds the instrument's address, and the modulators hold those of the engine and
    // their slots. Members are built in this order and destroyed in reverse, so each outlives what
    // points to it.
    FakeInstrument instrument;
    TestEngine engine{&instrument};
    OrSaturn pitchSpread, positionSpread, panSpread;
    UnisonoSaturnModulator pitch{&engine, &pitchSpread};
    UnisonoSaturnModulator position{&engine, &positionSpread};
    UnisonoSaturnModulator pan{&engine, &panSpread};
};

TEST_F(Unison, SpreadTablesForOneToEightVoices) {
    for (const SpreadCase& c : spreadCases) {
        for (int32_t i = 0; i < c.n; ++i) {
            const size_t k = static_cast<size_t>(i);
            // One modulator serves both pitch columns, as the flag is read at each call. It has to
            // be set again for every voice, because the previous round left it off.
            pitch.setCentreEven(true);
            EXPECT_NEAR(pitch.offsetFor(i, c.n, 1.0f), c.pitch[k], 1e-6f) << c.n << " voice " << i;
            pitch.setCentreEven(false);
            EXPECT_NEAR(pitch.offsetFor(i, c.n, 1.0f), c.pitchUncentred[k], 1e-6f) << c.n << " voice " << i;
            EXPECT_NEAR(position.offsetFor(i, c.n, 1.0f), c.position[k], 1e-6f) << c.n << " voice " << i;
            EXPECT_NEAR(pan.offsetFor(i, c.n, 1.0f), c.pan[k], 1e-6f) << c.n << " voice " << i;
        }
    }
}

TEST_F(Unison, VoicesTakeTheirOffsetsFromTheSpreadSlot) {
    engine.setVoices(4);
    // The spread depends on this count, not on the number of voices sounding; here both are four,
    // so each voice's unison index is its own number.
    engine.unisonCount = 4;
    pitch.setOn(true);
    pitch.setCentreEven(true);
    pitchSpread.setBaseValue(0.6f); // a = 0.05 octaves
    pan.setOn(true);
    panSpread.setBaseValue(0.75f); // a = 0.5
    for (int32_t v = 0; v < 4; ++v) {
        pitch.startVoice(v, v);
        pan.startVoice(v, v);
    }
    // The spread is 0.05, so voice 0 at -0.5 gets -0.025 and voice 3 at 1.5 gets 0.075.
    const float a = 0.6f / 12.0f;
    EXPECT_NEAR(pitch.output[0], -a / 2, 1e-6f);
    EXPECT_NEAR(pitch.output[3], 1.5f * a, 1e-6f);
    // Pan spread is -1 + 2 * 0.75 = 0.5, and voice 1 of an even count sits on the negative side.
    EXPECT_NEAR(pan.output[1], -0.5f, 1e-6f);
    // The tick follows a changed spread; switching off silences every voice.
    pitchSpread.setBaseValue(1.2f);
    // A base value of 1.2 would make 0.1, but the slot stops at 1/12, so voice 3 ends at 1.5 / 12
    // = 0.125.
    pitch.tick();
    EXPECT_NEAR(pitch.output[3], 1.5f / 12.0f, 1e-6f);
    // The destination comes first. Voice 9 lies beyond the four voices in use, and its unison
    // index must be taken over all the same, for later ticks to find its place in the spread.
    pitch.copyVoice(9, 3);
    EXPECT_EQ(pitch.unisonIndex[9], 3);
    // Switching off has to clear the outputs at once: no tick runs between this call and the
    // check.
    pitch.setOn(false);
    for (float x : pitch.output)
        EXPECT_EQ(x, 0.0f);
    // Off modulators do not spread.
    position.startVoice(2, 2);
    EXPECT_EQ(position.output[2], 0.0f);
}

TEST(KeyTrackingSource, OutputsTheTunedKeyInTheSlotsScale) {
    FakeInstrument instrument;
    TestEngine engine(&instrument);
    // Voice 5 is the last of six, so the ticks below reach it.
    engine.setVoices(6);
    engine.globalTune.store(0.5f);
    DummyGlide shared(&engine);
    KTRSaturnModulator source(&engine, &shared);
    source.setTargetScale(10.583333f);
    alignas(16) float unison[64] = {};
    unison[5] = 0.25f;
    // Key 60 is held as 5. The last argument is the unison offset at the start, so the output is
    // right before any tick: (5 + 0.5 + 0.25) / 10.583333, about 0.543.
    source.startVoice(5, 60.0f, 0.25f);
    EXPECT_NEAR(source.output[5], (5.0f + 0.5f + 0.25f) / 10.583333f, 1e-6f);
    EXPECT_EQ(source.keyValue[5], 5.0f);
    engine.globalTune.store(-1.0f);
    // A stored tune reaches the output at the next tick, with nothing else to call: 5 - 1 + 0.25 =
    // 4.25 before scaling.
    source.tick(unison);
    EXPECT_NEAR(source.output[5], (5.0f - 1.0f + 0.25f) / 10.583333f, 1e-6f);
    // A null array stands for no unison offsets, and the one given at the start is not remembered:
    // 5 - 1 = 4.
    source.tick(nullptr);
    EXPECT_NEAR(source.output[5], 4.0f / 10.583333f, 1e-6f);
    // The glided value replaces every voice's own key. Voice 0 was not started and has no offset,
    // yet it ends at 6 - 1 = 5 before scaling.
    source.tickGlided(unison, 6.0f);
    EXPECT_NEAR(source.output[5], (6.0f - 1.0f + 0.25f) / 10.583333f, 1e-6f);
    EXPECT_NEAR(source.output[0], 5.0f / 10.583333f, 1e-6f);
    source.copyVoice(1, 5);
    // The copied key is 5 and not 6, which shows that the glided tick left the stored keys alone.
    EXPECT_EQ(source.keyValue[1], 5.0f);
    // A new source's glide starts where the shared glide stands.
    EXPECT_EQ(source.glide.currentPitch, 60.0f);
    // A scale of zero must give zero and not a division by it, which would send infinity on to
    // whatever reads the output.
    source.setTargetScale(0.0f);
    source.tick(nullptr);
    EXPECT_EQ(source.output[5], 0.0f);
}

// A tick whose inputs did not move leaves the outputs as they are; whatever moves after a still
// stretch reaches them at the next tick. Each case runs a source beside one whose ticks never take the
// offsets as still, and holds the two equal bit for bit.
TEST(KeyTrackingSource, OutputsFollowAnInputMovedAfterAStillStretch) {
    FakeInstrument instrument;
    TestEngine engine(&instrument);
    DummyGlide shared(&engine);
    // The second array differs in address and in content from the first, so a source that trusts
    // the still flag alone would go on showing the first array's offsets.
    alignas(16) float unison[64], otherUnison[64];
    for (int32_t v = 0; v < 64; ++v) {
        unison[v] = 0.01f * static_cast<float>(v);
        otherUnison[v] = -0.02f * static_cast<float>(v);
    }
    struct Case {
        const char* name;
        std::function<void(KTRSaturnModulator&)> move;
        // Whether the tick after the move is told the offsets are still, and which it reads.
        bool offsetsStill;
        const float* offsets;
        // Whether the outputs end elsewhere than before the move.
        bool changes;
    };
    const Case cases[] = {
        {"a key", [](KTRSaturnModulator& s) { s.startVoice(3, 67.0f, 0.03f); }, true, unison, true},
        {"a voice copied", [](KTRSaturnModulator& s) { s.copyVoice(2, 7); }, true, unison, true},
        {"a voice cleared", [](KTRSaturnModulator& s) { s.clearVoice(4); }, true, unison, false},
        {"the scale", [](KTRSaturnModulator& s) { s.setTargetScale(5.0f); }, true, unison, true},
        {"the tune", [&](KTRSaturnModulator&) { engine.globalTune.store(0.25f); }, true, unison, true},
        {"the voice count", [&](KTRSaturnModulator&) { engine.setVoices(12); }, true, unison, true},
        {"one voice's offset", [&](KTRSaturnModulator&) { unison[5] = 0.5f; }, false, unison, true},
        {"other offsets", [](KTRSaturnModulator&) {}, true, otherUnison, true},
        {"a glided tick", [&](KTRSaturnModulator& s) { s.tickGlided(unison, 6.0f); }, true, unison, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what an earlier case may have moved in the shared engine and array: twelve
        // voices, a tune of 0.25, an offset of 0.5 for voice 5. Without this a case would depend
        // on those before it.
        engine.setVoices(8);
        engine.globalTune.store(0.0f);
        unison[5] = 0.01f * 5.0f;
        KTRSaturnModulator shortcut(&engine, &shared), full(&engine, &shared);
        for (KTRSaturnModulator* s : {&shortcut, &full}) {
            s->setTargetScale(10.0f);
            for (int32_t v = 0; v < 8; ++v)
                s->startVoice(v, 60.0f + static_cast<float>(v), unison[v]);
        }
        // Both sources get the same offsets. Only the first may take the short way; the second is
        // told each time that the offsets may have moved, so it serves as the reference.
        auto tick = [&](const float* offsets, bool still) {
            shortcut.tick(offsets, still);
            full.tick(offsets, false);
        };
        for (int32_t t = 0; t < 3; ++t)
            tick(unison, true);
        // Makes sure the short way is really in use before the move. Otherwise both sources would
        // run the full tick and the comparison would prove nothing.
        EXPECT_TRUE(shortcut.outputsStill);
        const std::vector<float> before(std::begin(shortcut.output), std::end(shortcut.output));
        // Moves on the engine or the array run twice here. They store fixed values, so the second
        // run changes nothing.
        c.move(shortcut);
        c.move(full);
        for (int32_t t = 0; t < 3; ++t) {
            // Only the first tick after the move gets the case's own flag. Later ones are told the
            // offsets are still, which is true by then, so a change missed at first would stay
            // visible.
            tick(c.offsets, t == 0 ? c.offsetsStill : true);
            // Goes through all 64 slots and not just the eight in use, so it also covers voices
            // that join when the count rises to twelve.
            for (int32_t v = 0; v < 64; ++v)
                ASSERT_EQ(std::bit_cast<uint32_t>(shortcut.output[v]),
                          std::bit_cast<uint32_t>(full.output[v]))
                    << "tick " << t << ", voice " << v;
        }
        // Compares with the state before the move, so a move that failed to reach either source
        // can't pass as two equal outputs.
        EXPECT_EQ(std::vector<float>(std::begin(shortcut.output), std::end(shortcut.output)) != before,
                  c.changes);
    }
}

class InternalEnvelope : public ::testing::Test {
protected:
    InternalEnvelope() {
        engine.setVoices(1);
        // Rate and block size have to be in place before setSampleRate, which takes no argument
        // and works from these fields. 48 samples at 48000 Hz make one tick a millisecond.
        envelope.sampleRate = 48000.0f;
        envelope.blockSize = 48; // 1 ms ticks
        envelope.init();
        envelope.setSampleRate();
    }
    FakeInstrument instrument;
    TestEngine engine{&instrument};
    InternalADMotion envelope{&engine, 4};
};

TEST_F(InternalEnvelope, RisesAndFallsAtItsRates) {
    envelope.setAttack(0.5f);
    envelope.setDecay(0.6f);
    envelope.startVoice(0);
    // Rates follow the fourth power of one minus the setting. An attack of 0.5 gives 0.0625 * 27.9
    // + 0.1 = 1.84 per second, a rise of about 542 ticks; a decay of 0.6 gives 0.81 per second,
    // about 1228 ticks.
    const double up = std::pow(0.5, 4) * 27.9 + 0.1;   // per second
    const double down = std::pow(0.4, 4) * 27.9 + 0.1; // per second
    int32_t ticks = 0;
    // The tick limit ends the loop for an envelope that does not reach the peak; the time check
    // below then fails instead of the test hanging.
    while (envelope.output[0] < 1.0f && ticks < 100000) {
        envelope.tick();
        ++ticks;
    }
    EXPECT_NEAR(ticks * 0.001, 1.0 / up, 0.0021);
    int32_t falling = 0;
    while (envelope.output[0] > 0.0f && falling < 100000) {
        envelope.tick();
        ++falling;
    }
    EXPECT_NEAR(falling * 0.001, 1.0 / down, 0.0021);
    // One tick past the end shows that the level stays at zero and the step has been cleared, so
    // the voice is at rest.
    envelope.tick();
    EXPECT_EQ(envelope.output[0], 0.0f);
    EXPECT_EQ(envelope.step[0], 0.0f);
}

// A group whose voices rest (no step, a level below 1 that the output already holds) is passed
// over. The same voices beside a fourth that keeps rising, which keeps their group on the full
// tick, must keep the same bits through starts, copies and rate changes.
TEST_F(InternalEnvelope, RestingGroupsKeepWhatTheFullTickWrites) {
    InternalADMotion full{&engine, 3};
    full.sampleRate = 48000.0f;
    full.blockSize = 48;
    full.init();
    full.setSampleRate();
    // Four voices fill one group exactly, so voice 3 alone decides whether the whole group may be
    // passed over.
    engine.setVoices(4);
    for (InternalADMotion* e : {&envelope, &full}) {
        e->setAttack(0.2f);
        e->setDecay(0.3f);
        for (int32_t v = 0; v < 3; ++v)
            e->startVoice(v);
    }
    struct Case {
        const char* name;
        std::function<void(InternalADMotion&)> change;
    };
    // The cases build on each other: each starts from the levels the one before left. The decay
    // that falls again needs the voice held at the peak by the case above it, so their order
    // matters.
    const Case cases[] = {
        {"the voices rise and fall", [](InternalADMotion&) {}},
        {"a voice starts again", [](InternalADMotion& e) { e.startVoice(1); }},
        {"a voice takes another voice's state", [](InternalADMotion& e) { e.copyVoice(2, 0); }},
        {"a full decay holds at the peak",
         [](InternalADMotion& e) {
             e.setDecay(1.0f);
             e.startVoice(0);
         }},
        {"the decay falls again", [](InternalADMotion& e) { e.setDecay(0.5f); }},
        {"a level set apart from the output", [](InternalADMotion& e) { e.level[1] = 0.25f; }},
    };
    for (const Case& c : cases) {
        c.change(envelope);
        c.change(full);
        // Three seconds of ticks. With attack 0.2 and decay 0.3 a voice is done after roughly a
        // quarter of a second, so most of each case runs with the voices at rest.
        for (int32_t t = 0; t < 3000; ++t) {
            // Voice 3 of the full rig rises without end; voice 3 of the other one stays silent.
            full.level[3] = 0.5f;
            // Level and step are written anew before each tick, so the level gets to about 0.501
            // at most and the rise does not end.
            full.step[3] = 0.001f;
            envelope.level[3] = envelope.step[3] = envelope.output[3] = 0.0f;
            envelope.tick();
            full.tick();
            for (int32_t v = 0; v < 3; ++v) {
                ASSERT_EQ(std::bit_cast<uint32_t>(envelope.output[v]),
                          std::bit_cast<uint32_t>(full.output[v]))
                    << c.name << ", tick " << t << ", voice " << v;
                // Level and step are compared as well as the output, because a difference there
                // could stay hidden until a later start or copy.
                ASSERT_EQ(std::bit_cast<uint32_t>(envelope.level[v]), std::bit_cast<uint32_t>(full.level[v]))
                    << c.name << ", tick " << t << ", voice " << v;
                ASSERT_EQ(std::bit_cast<uint32_t>(envelope.step[v]), std::bit_cast<uint32_t>(full.step[v]))
                    << c.name << ", tick " << t << ", voice " << v;
            }
        }
    }
}

TEST_F(InternalEnvelope, NoAttackStartsAtThePeakAndFullDecayHolds) {
    envelope.setAttack(0.0f);
    envelope.setDecay(1.0f);
    // Without an attack a voice starts at 1 straight away, with no rise to run through.
    EXPECT_EQ(envelope.startLevel.load(), 1.0f);
    envelope.startVoice(0);
    for (int i = 0; i < 5000; ++i)
        envelope.tick();
    // The rate formula at full decay would still give 0.1 per second and half the level after
    // these five seconds. An exact 1 shows that full decay is a hold of its own.
    EXPECT_EQ(envelope.output[0], 1.0f);
    envelope.copyVoice(3, 0);
    EXPECT_EQ(envelope.level[3], 1.0f);
}

TEST_F(InternalEnvelope, RecordRoundTripAndTheOlderCurve) {
    envelope.setAttack(0.3f);
    envelope.setDecay(0.8f);
    const std::vector<uint8_t> bytes = TEST::recordOf(envelope);
    // The record is a version number of 2, then attack and decay as they were set. The steps are
    // not stored and have to be worked out again on reading.
    EXPECT_EQ(bytes, TEST::Bytes().u32(2).f32(0.3f).f32(0.8f).data);
    InternalADMotion other(&engine, 0);
    other.sampleRate = 48000.0f;
    other.blockSize = 48;
    other.setSampleRate();
    ReadStream in(bytes);
    ASSERT_TRUE(other.readState(in.stream, originUserInterface));
    EXPECT_EQ(other.attack.load(), 0.3f);
    // Equal steps need both envelopes at the same sample rate and block size, which is why the
    // second one is set up before it reads.
    EXPECT_EQ(other.attackStep.load(), envelope.attackStep.load());
    ReadStream old(TEST::Bytes().u32(1).f32(0.5f).f32(2.0f).data);
    ASSERT_TRUE(other.readState(old.stream, originUserInterface));
    // Version 1 settings are converted so that the fourth power of the new remainder equals the
    // cube of the old one: 0.5 becomes 1 - 0.5^0.75, about 0.405, and 0.5^3 is 0.125 both ways.
    EXPECT_NEAR(other.attack.load(), 1.0 - std::pow(0.5, 0.75), 1e-6);
    // The stored 2.0 lies outside the range and has to end at exactly 1, since only then does the
    // step become zero and the level hold.
    EXPECT_EQ(other.decay.load(), 1.0f);
    EXPECT_EQ(other.decayStep.load(), 0.0f);
}

class Vibrato : public ::testing::Test {
protected:
    Vibrato() {
        engine.setVoices(4);
        vibrato.sampleRate = 48000.0f;
        vibrato.blockSize = 48;
        vibrato.init();
        vibrato.setSampleRate();
    }
    FakeShapes shapes;
    FakeInstrument instrument;
    TestEngine engine{&instrument};
    VibratoModulator vibrato{&engine};
};

TEST_F(Vibrato, ReadsTheSineAtItsRateAndDepth) {
    EXPECT_EQ(vibrato.rateSaturn.parameterId.load(), 127);
    // Table points per tick for one hertz: 512 points * 48 samples / 48000. Multiplied by the rate
    // in hertz it gives the phase step.
    EXPECT_NEAR(vibrato.phaseStep.first(), 0.512f, 1e-6f);
    vibrato.rateSaturn.setBaseValue(0.5f);  // -48 + 36 = -12 semitones: about 4.09 Hz
    vibrato.depthSaturn.setBaseValue(1.0f); // 1/6
    // The fraction is dropped when the table is read, so 128.7 gives point 128 without
    // interpolation.
    vibrato.phase[1] = 128.7f;
    vibrato.tick();
    EXPECT_NEAR(vibrato.output[1], shapes.sine[128] / 6.0f, 1e-6f);
    // The output is taken at the old phase and the phase moves on afterwards, here by about 4.09 *
    // 0.512 = 2.09.
    EXPECT_NEAR(vibrato.phase[1], 128.7f + noteFrequency(-12.0f) * 0.512f, 1e-4f);
    // The phase wraps at 512.
    vibrato.phase[2] = 1023.5f;
    vibrato.tick();
    EXPECT_NEAR(vibrato.output[2], shapes.sine[511] / 6.0f, 1e-6f);
    // 1023.5 is brought down to 511.5 before the step is added, so the stored phase ends near
    // 513.6. It may lie a little over 512 until the next tick wraps it.
    EXPECT_LT(vibrato.phase[2], 520.0f);
}

TEST_F(Vibrato, ZeroDepthIsSilentWhileThePhasesRun) {
    vibrato.depthSaturn.setBaseValue(0.0f);
    const float before = vibrato.phase[0];
    vibrato.tick();
    for (int32_t v = 0; v < 4; ++v)
        EXPECT_EQ(vibrato.output[v], 0.0f);
    // The phase must go on at zero depth, so that a vibrato faded in later comes in mid-cycle and
    // not from where it was left.
    EXPECT_NE(vibrato.phase[0], before);
}

// A rate with a modulation source steps each group by its own rate; one source that adds nothing
// must step the phases to the same bits as the shared rate, and one that moves per voice must move
// each voice by its own rate.
TEST_F(Vibrato, SharedAndPerVoiceRatesStepAlike) {
    SaturnModulator macro;
    engine.sources[Source::firstMacro] = &macro;
    // Seven voices make one full group of four and one part group, so both kinds are stepped.
    engine.setVoices(7);
    VibratoModulator modulated{&engine};
    modulated.sampleRate = 48000.0f;
    modulated.blockSize = 48;
    modulated.init();
    modulated.setSampleRate();
    // The source puts out nothing at first, yet its presence alone makes the rate count as
    // modulated and sends the phases the per-voice way.
    modulated.rateSaturn.setSlotSource(0, Source::firstMacro);
    modulated.rateSaturn.setSlotAmount(0, 0.5f);
    for (VibratoModulator* v : {&vibrato, &modulated}) {
        v->rateSaturn.setBaseValue(0.4f);
        v->depthSaturn.setBaseValue(0.7f);
        std::copy(std::begin(vibrato.phase), std::end(vibrato.phase), v->phase);
    }
    for (int32_t t = 0; t < 300; ++t) {
        vibrato.tick();
        modulated.tick();
        for (int32_t v = 0; v < 7; ++v) {
            ASSERT_EQ(std::bit_cast<uint32_t>(vibrato.phase[v]), std::bit_cast<uint32_t>(modulated.phase[v]))
                << v;
            ASSERT_EQ(std::bit_cast<uint32_t>(vibrato.output[v]),
                      std::bit_cast<uint32_t>(modulated.output[v]))
                << v;
        }
    }
    // 0.2 times the slot amount of 0.5 adds 0.1, so voice 5 runs at a rate setting of 0.5 while
    // voice 4 stays at 0.4. They share a group, so one rate for the group would fail here.
    macro.output[5] = 0.2f;
    const float before[2] = {modulated.phase[4], modulated.phase[5]};
    modulated.tick();
    EXPECT_NEAR(modulated.phase[4] - before[0], noteFrequency(-48.0f + 72.0f * 0.4f) * 0.512f, 1e-4f);
    EXPECT_NEAR(modulated.phase[5] - before[1], noteFrequency(-48.0f + 72.0f * 0.5f) * 0.512f, 1e-4f);
    // The source is a local object, while the engine belongs to the fixture and lives longer. The
    // pointer has to go before the source does.
    engine.sources[Source::firstMacro] = nullptr;
}

TEST_F(Vibrato, MonoSharesOnePhase) {
    vibrato.setMono(true);
    vibrato.reset();
    for (int32_t v = 1; v < 64; ++v)
        EXPECT_EQ(vibrato.phase[v], vibrato.phase[0]);
    vibrato.depthSaturn.setBaseValue(1.0f);
    // Only voice 0's phase is moved. All 64 outputs must follow it, so in mono the other voices'
    // own phases don't count.
    vibrato.phase[0] = 100.0f;
    vibrato.tick();
    for (int32_t v = 0; v < 64; ++v)
        EXPECT_NEAR(vibrato.output[v], shapes.sine[100] / 6.0f, 1e-6f);
    vibrato.setMono(false);
    // Changing the mode does not spread the phases by itself in this test; the reset is what is
    // checked to give the voices separate ones.
    vibrato.reset();
    EXPECT_NE(vibrato.phase[0], vibrato.phase[1]);
}

TEST_F(Vibrato, RecordRoundTripAndTheOlderDepth) {
    vibrato.setMono(true);
    vibrato.depthSaturn.setSlotSource(0, 24);
    const std::vector<uint8_t> bytes = TEST::recordOf(vibrato);
    VibratoModulator other(&engine);
    other.init();
    ReadStream in(bytes);
    ASSERT_TRUE(other.readState(in.stream, originUserInterface));
    // Nothing may be left over: an unread rest would be taken for the start of whatever record
    // follows.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(other.mono.load(), 1);
    EXPECT_EQ(other.depthSaturn.slotSource[0].load(), 24);
    EXPECT_EQ(TEST::recordOf(other), bytes);

    std::vector<uint8_t> old = bytes;
    // Lowering the first byte makes this an older record; the remaining bytes are read as they
    // are.
    old[0] = 1;
    instrument.values[128] = 0.5f;
    ReadStream in1(old);
    ASSERT_TRUE(other.readState(in1.stream, originAudio));
    // The older depth is converted on the instrument's parameter 128, not in the record: 0.5
    // becomes 0.75, a factor of 1.5.
    EXPECT_EQ(instrument.values[128], 0.75f);
    EXPECT_EQ(instrument.parameterCalls.back().origin, originAudio);
    // Each read converts the parameter once more, so it is set anew first. 0.9 would become 1.35
    // and is held at 1.
    instrument.values[128] = 0.9f;
    ReadStream in2(old);
    ASSERT_TRUE(other.readState(in2.stream, originAudio));
    EXPECT_EQ(instrument.values[128], 1.0f);
}

} // namespace
} // namespace OV::HALVION
