// Voice allocation and the note state: the receive channel, poly stealing by unison index and age,
// mono and legato voice finding, sustain and sostenuto, the all-sound-off and all-notes-off
// controllers, the controller map, program change, pressure and pitch bend, and the dense voice
// slots behind them.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "abFramework/MidiEvent_AB.h"
#include "synth/engine/tests/EngineInstrument.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace OV::HALVION {
namespace {

using OV::AB::MidiEvent;
using TEST::EngineInstrument;

// Plays MIDI messages into a four-voice engine and reads back which voice holds which key.
// Messages go straight to the voice manager, so their effect can be checked on the next line,
// without rendering. Some tests call the engine itself instead, to start voices, change settings
// or end envelopes. Changes of the voice and trigger mode are sent as parameters and need a
// slowUpdate before the notes that rely on them. A released voice keeps its slot and still counts
// in voiceCount; only its record turns inactive, and the expectations depend on that difference.
class Voices : public ::testing::Test {
protected:
    // The instrument's engine pointer and voice limit, the rate and the block size are set before
    // init, which takes the limit of 4 over into maxVoices. Tests that need more voices raise it
    // with setMaxVoices.
    void SetUp() override {
        instrument.engine = &engine;
        instrument.maxNumVoices = 4;
        engine.sampleRate = 44100.0f;
        engine.blockSize = 16;
        ASSERT_TRUE(engine.init());
        ASSERT_EQ(engine.maxVoices.load(), 4);
    }

    void send(uint8_t status, uint8_t d1, uint8_t d2) {
        HalvionAudioTestProbe::voiceManager(engine)->onMidiEvent(MidiEvent::midiMessage(status, d1, d2));
    }
    // The channel goes into the low four bits of the status byte, so channel 4 sends 0x94. It must
    // stay within 0 to 15, or it would alter the message type.
    void on(int key, int velocity = 100, int channel = 0) {
        send(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
    }
    void off(int key, int channel = 0) {
        send(static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0);
    }
    void controller(int number, int value) {
        send(0xB0, static_cast<uint8_t>(number), static_cast<uint8_t>(value));
    }

    const VoiceRecord& record(int v) const { return HalvionAudioTestProbe::voiceManager(engine)->voices[v]; }
    // Keys of the active records of the voices in use, by voice.
    std::vector<int> activeKeys() const {
        // The list is as long as voiceCount, so a comparison checks the number of slots in use as
        // well. A released voice whose slot is still taken shows as -1.
        std::vector<int> keys;
        for (int v = 0; v < engine.voiceCount.load(); ++v)
            keys.push_back(record(v).active ? record(v).key : -1);
        return keys;
    }

    // Declared before the engine, which takes its address: members are destroyed in reverse order,
    // so the instrument outlives the engine.
    EngineInstrument instrument;
    HalvionAudio engine{&instrument};
};

TEST_F(Voices, ReceiveChannelFiltersNotes) {
    instrument.channel = 3;
    on(60, 100, 4);
    EXPECT_EQ(engine.voiceCount.load(), 0);
    on(60, 100, 3);
    EXPECT_EQ(engine.voiceCount.load(), 1);
    EXPECT_EQ(record(0).channel, 3);
    // A channel of -1 receives on every channel. The three notes, keys 40, 49 and 55, join the one
    // already playing and make four voices.
    instrument.channel = -1;
    for (int channel : {0, 9, 15})
        on(40 + channel, 100, channel);
    EXPECT_EQ(engine.voiceCount.load(), 4);
}

TEST_F(Voices, VelocityZeroReleasesTheNote) {
    on(60, 90);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->velocities[0][60], 90);
    on(60, 0);
    EXPECT_EQ(record(0).active, 0);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->velocities[0][60], 0);
    EXPECT_TRUE(HalvionAudioTestProbe::voiceManager(engine)->heldKeys.empty());
}

TEST_F(Voices, PolyFillsThenReusesThenStealsTheOldest) {
    for (int key : {60, 61, 62, 63})
        on(key);
    EXPECT_EQ(activeKeys(), (std::vector<int>{60, 61, 62, 63}));
    on(64);
    // All four busy: the oldest assignment (voice 0) is stolen.
    EXPECT_EQ(activeKeys(), (std::vector<int>{64, 61, 62, 63}));
    off(62);
    EXPECT_EQ(activeKeys(), (std::vector<int>{64, 61, -1, 63}));
    // A released voice goes first: 65 takes voice 2, although voice 1 has been assigned for
    // longer.
    on(65);
    EXPECT_EQ(activeKeys(), (std::vector<int>{64, 61, 65, 63}));
    // All four are busy again. Voice 0 was renewed by key 64, which leaves voice 1 with key 61 as
    // the oldest.
    on(66);
    EXPECT_EQ(activeKeys(), (std::vector<int>{64, 66, 65, 63}));
    EXPECT_EQ(engine.voiceCount.load(), 4);
}

TEST_F(Voices, PolyUnisonCopiesStealByUnisonIndexThenAge) {
    engine.unisonCount = 2;
    on(60);
    on(62);
    EXPECT_EQ(activeKeys(), (std::vector<int>{60, 60, 62, 62}));
    // Stealing the higher unison index first costs 60 and 62 one copy each, and both notes go on
    // sounding through their copy 0 in voices 0 and 2.
    on(64);
    // Copy 0 takes the oldest of the index-1 voices (voice 1), copy 1 the only index-1 voice left.
    EXPECT_EQ(activeKeys(), (std::vector<int>{60, 64, 62, 64}));
    EXPECT_EQ(record(1).unisonIndex, 0);
    EXPECT_EQ(record(3).unisonIndex, 1);
}

TEST_F(Voices, MonoTakesTheSameVoicesEveryTime) {
    // The value 0.5 selects voice mode 1 and 1.0 selects mode 2, as the legato and leaving-poly
    // tests confirm.
    engine.dispatchParameter(191, 0.5f, originUserInterface);
    engine.slowUpdate();
    engine.unisonCount = 2;
    VoiceManager& m = *HalvionAudioTestProbe::voiceManager(engine);
    struct Step {
        int key;
        bool stolenFirst;
    };
    for (const Step& s : {Step{60, false}, Step{64, true}, Step{67, true}}) {
        bool stolen = false;
        // The third argument is the unison copy, and in this mode copy n gets voice n whatever the
        // key. Only the first step finds the slot unused; from then on the same voice is taken
        // over and reported as stolen.
        EXPECT_EQ(m.findVoice(0, s.key, 0, 1, false, stolen), 0);
        EXPECT_EQ(stolen, s.stolenFirst) << s.key;
        EXPECT_EQ(m.findVoice(0, s.key, 1, 1, false, stolen), 1);
        engine.startVoice(0, s.key, 100, 0, stolen, false);
        engine.startVoice(1, s.key, 100, 1, stolen, false);
    }
    // Preset to true so that the check below proves the call writes the flag even when it finds no
    // voice. Copy 4 lies outside the unison count of 2, hence the -1.
    bool stolen = true;
    EXPECT_EQ(m.findVoice(0, 70, 4, 1, false, stolen), -1);
    EXPECT_FALSE(stolen);
    EXPECT_EQ(engine.voiceCount.load(), 2);
}

TEST_F(Voices, LegatoTriggerTwoMovesVoicesBackWithoutARelease) {
    engine.dispatchParameter(191, 1.0f, originUserInterface);
    engine.dispatchParameter(192, 1.0f, originUserInterface);
    engine.slowUpdate();
    ASSERT_EQ(engine.voiceSettings().voiceMode, 2);
    ASSERT_EQ(engine.voiceSettings().triggerMode, 2);
    on(60, 100);
    ASSERT_EQ(activeKeys(), (std::vector<int>{60}));
    on(64, 80);
    EXPECT_EQ(activeKeys(), (std::vector<int>{64}));
    // Key 60 is still held, so the voice goes back to it instead of being released. Its velocity
    // becomes 80, that of key 64, and not the 100 that 60 was played with.
    off(64);
    EXPECT_EQ(activeKeys(), (std::vector<int>{60}));
    // The restart carries the released note's velocity.
    EXPECT_FLOAT_EQ(engine.sources[Source::velocity]->output[0], 80.0f / 127.0f);
    off(60);
    EXPECT_EQ(record(0).active, 0);
}

TEST_F(Voices, SustainHoldsReleasedNotesUntilThePedalComesUp) {
    controller(64, 127);
    on(60);
    off(60);
    EXPECT_EQ(record(0).active, 1);
    EXPECT_EQ(record(0).sustained, 1);
    // By MIDI convention pedal values from 0 to 63 mean up, so 63 tests the edge of that range
    // where 0 would not.
    controller(64, 63);
    EXPECT_EQ(record(0).active, 0);
    EXPECT_EQ(record(0).sustained, 0);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->sustainPedal, 0);
}

TEST_F(Voices, SostenutoHoldsOnlyNotesDownWhenPressed) {
    on(60);
    controller(66, 100);
    // Struck after the pedal went down, so the pedal does not hold it and its release takes effect
    // at once.
    on(64);
    off(60);
    off(64);
    EXPECT_EQ(activeKeys(), (std::vector<int>{60, -1}));
    EXPECT_EQ(record(0).sostenutoHeld, 1);
    // Takes the new slot 2 and not the released voice 1, because fewer than four slots are in use.
    on(67);
    controller(66, 100);
    // A key still down when the pedal comes up keeps sounding.
    controller(66, 0);
    EXPECT_EQ(activeKeys(), (std::vector<int>{-1, -1, 67}));
    EXPECT_EQ(record(2).sostenutoHeld, 0);
}

TEST_F(Voices, SustainAndSostenutoTogether) {
    on(60);
    controller(66, 127);
    controller(64, 127);
    off(60);
    // The key is already up, so from here on the sustain pedal alone keeps the note active.
    controller(66, 0);
    EXPECT_EQ(record(0).active, 1) << "still sustained";
    controller(64, 0);
    EXPECT_EQ(record(0).active, 0);
}

TEST_F(Voices, AllSoundOffAndAllNotesOff) {
    on(60);
    on(62);
    controller(120, 0);
    EXPECT_TRUE(engine.resetRequested());
    // Both records turn inactive at once, yet the list still has two entries: the slots remain in
    // use after the message.
    EXPECT_EQ(activeKeys(), (std::vector<int>{-1, -1}));
    EXPECT_TRUE(HalvionAudioTestProbe::voiceManager(engine)->heldKeys.empty());

    for (int number : {123, 124, 125, 126, 127}) {
        // With the pedal down a plain key release would only mark the notes as sustained. These
        // controllers have to end them regardless.
        controller(64, 127);
        on(60);
        on(62);
        controller(number, 0);
        for (int v = 0; v < engine.voiceCount.load(); ++v)
            EXPECT_EQ(record(v).active, 0) << number;
        EXPECT_TRUE(HalvionAudioTestProbe::voiceManager(engine)->heldKeys.empty());
        EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->velocities[0][62], 0);
    }
}

TEST_F(Voices, OtherControllersGoToTheControllerMap) {
    // Pairs of controller number and parameter id. Controllers 121 and 7 have no entry, so they
    // are seen but set no parameter.
    instrument.controllers = {{10, 9}, {65, 8}};
    controller(10, 64);
    controller(65, 64);
    controller(121, 0);
    controller(7, 100);
    EXPECT_EQ(instrument.seenControllers, (std::vector<int32_t>{10, 65, 121, 7}));
    ASSERT_EQ(instrument.parameterCalls.size(), 2u);
    EXPECT_EQ(instrument.parameterCalls[0].id, 9);
    EXPECT_FLOAT_EQ(instrument.parameterCalls[0].value, 64.0f / 127.0f);
    EXPECT_EQ(instrument.parameterCalls[0].origin, originAudio);
    EXPECT_EQ(instrument.parameterCalls[1].id, 8);
    // Controller 65 turns the value 64 into exactly 0.5, while controller 10 turns it into 64 /
    // 127, about 0.504.
    EXPECT_FLOAT_EQ(instrument.parameterCalls[1].value, 0.5f);
}

TEST_F(Voices, ProgramPressureAndPitchBend) {
    send(0xC0, 5, 0);
    ASSERT_EQ(instrument.programs.size(), 1u);
    EXPECT_EQ(instrument.programs[0], (std::pair<int32_t, int32_t>{5, originAudio}));
    send(0xD0, 127, 0);
    EXPECT_NEAR(HalvionAudioTestProbe::globalControls(engine).target(37), 1.0f, 1e-6f);
    engine.setBendRangeUp(12.0f);
    engine.slowUpdate();
    // The low seven bits come first: 127 x 128 + 127 = 16383, less the centre 8192, gives 8191.
    // The target stays a fraction of the full bend and is not multiplied by the range of 12.
    send(0xE0, 0x7F, 0x7F);
    EXPECT_NEAR(HalvionAudioTestProbe::globalControls(engine).target(38), 8191.0f / 8192.0f, 1e-6f);
    // 64 x 128 + 0 = 8192 is the centre, so the bend is exactly zero.
    send(0xE0, 0, 0x40);
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::globalControls(engine).target(38), 0.0f);
    // Polyphonic pressure is ignored.
    send(0xA0, 60, 100);
    EXPECT_EQ(engine.voiceCount.load(), 0);
}

TEST_F(Voices, AgesStopAtTheOldestInsteadOfWrapping) {
    for (int key : {60, 61, 62, 63})
        on(key);
    // One step below the limit of 32767. A single further step reaches it, and another would wrap
    // a 16-bit age to a negative number, making the oldest voice look like the youngest.
    HalvionAudioTestProbe::voiceManager(engine)->voices[2].age = std::numeric_limits<int16_t>::max() - 1;
    for (int i = 0; i < 3; ++i) {
        off(60);
        on(60);
    }
    EXPECT_EQ(record(2).age, std::numeric_limits<int16_t>::max());
    // Voice 1 was assigned before voice 2, so only the age written above makes voice 2 the one to
    // steal.
    on(70);
    EXPECT_EQ(activeKeys()[2], 70) << "the voice that aged longest is stolen";
}

TEST_F(Voices, LeavingPolyKeepsOnlyTheNewestVoice) {
    for (int key : {60, 64, 67})
        on(key);
    engine.dispatchParameter(191, 0.5f, originUserInterface);
    // The mode change is carried out here: the older notes are released and their keys dropped
    // from the held list, although no note-off arrived.
    engine.slowUpdate();
    EXPECT_EQ(engine.voiceSettings().voiceMode, 1);
    EXPECT_EQ(activeKeys(), (std::vector<int>{-1, -1, 67}));
    ASSERT_EQ(HalvionAudioTestProbe::voiceManager(engine)->heldKeys.size(), 1u);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->heldKeys[0].key, 67);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->velocities[0][67], 100);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->velocities[0][60], 0);
}

TEST_F(Voices, PedalsFromTheEditorWaitForTheAudioThread) {
    engine.setSustainPedal(true, originUserInterface);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->sustainPedal, 0);
    engine.controlUpdate();
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->sustainPedal, 1);
    on(60);
    off(60);
    engine.setSostenutoPedal(true, originUserInterface);
    engine.setSustainPedal(false, originUserInterface);
    EXPECT_EQ(record(0).active, 1);
    uint32_t cursor = 0;
    // Applies both waiting pedal changes. The key is already up and only sustain holds the note,
    // so lifting sustain first would end it before sostenuto could catch it.
    engine.processEvents(0, cursor, 16);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->sustainPedal, 0);
    EXPECT_EQ(record(0).active, 1) << "sostenuto came down before the sustain went up";
    EXPECT_EQ(record(0).sostenutoHeld, 1);
}

TEST_F(Voices, NewSlotsGrowAndAreCleared) {
    HalvionAudioTestProbe::globalControls(engine).setTarget(28, 0.75f);
    // Puts the control at its target at once, so the voice start finds 0.75 without any ramp
    // steps.
    HalvionAudioTestProbe::globalControls(engine).snap();
    engine.startVoice(0, 60, 127, 0, false, false);
    EXPECT_EQ(engine.voiceCount.load(), 1);
    // Two bits, one for each path the voice sounds through: 1 is the amp and 2 the bypass.
    EXPECT_EQ(engine.voicePaths(0), 3);
    EXPECT_FLOAT_EQ(engine.sources[Source::firstMacro]->output[3], 0.75f);
    EXPECT_FLOAT_EQ(engine.sources[Source::key]->output[0], 60.0f / 127.0f);
    EXPECT_FLOAT_EQ(engine.sources[Source::velocity]->output[0], 1.0f);
    EXPECT_FLOAT_EQ(engine.lastVoiceKey(), 60.0f / 127.0f);

    EXPECT_TRUE(engine.coefficientRefreshPending());
    // The first ramp step takes the refresh.
    engine.render(nullptr, nullptr, 1);
    ASSERT_FALSE(engine.coefficientRefreshPending());
    engine.startVoice(0, 62, 100, 0, true, false);
    EXPECT_EQ(engine.voiceCount.load(), 1);
    EXPECT_FALSE(engine.coefficientRefreshPending()) << "a stolen slot is not cleared";
}

TEST_F(Voices, RandomValuesDifferAndStayBelowOne) {
    std::set<float> seen;
    for (int i = 0; i < 1000; ++i) {
        const float r = engine.nextRandom();
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
        seen.insert(r);
    }
    // Up to nine repeats among the 1000 draws are tolerated.
    EXPECT_GT(seen.size(), 990u);
}

TEST_F(Voices, RemovingAVoiceMovesTheLastIntoItsSlot) {
    engine.setMaxVoices(8);
    for (int key : {60, 61, 62, 63, 64})
        on(key);
    ASSERT_EQ(engine.voiceCount.load(), 5);
    // Envelope 4 ends both the amp and the bypass path.
    engine.onEnvelopeEnded(3, 2);
    EXPECT_EQ(engine.voiceCount.load(), 4);
    EXPECT_EQ(activeKeys(), (std::vector<int>{60, 61, 64, 63}));
    EXPECT_FLOAT_EQ(engine.sources[Source::key]->output[2], 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(engine.lastVoiceKey(), 64.0f / 127.0f);

    // With the amp off and the bypass on, any envelope's end clears the amp path.
    engine.setAmpOff(true);
    engine.onEnvelopeEnded(1, 0);
    // Of the two path bits only the bypass remains, which is enough to keep the voice and its
    // slot.
    EXPECT_EQ(engine.voicePaths(0), 2);
    EXPECT_EQ(engine.voiceCount.load(), 4);
}

TEST_F(Voices, KeyTrackersFeedTheirSourcesAtVoiceStart) {
    // In fixed mode the key does not matter: the value 30 gives 30 / 12 = 2.5 octaves, while the
    // tracker that follows key 72 gives 6. The modes must be stored before the note, as the
    // sources are filled at voice start.
    HalvionAudioTestProbe::pitchKeyTrackers(engine)[1].liveMode.store(KeyTracker::modeFixed);
    HalvionAudioTestProbe::pitchKeyTrackers(engine)[1].liveValue = 30.0f;
    HalvionAudioTestProbe::filterKeyTrackers(engine)[0].liveMode.store(1);
    on(72);
    EXPECT_FLOAT_EQ(engine.keyTrackingSource(0).keyValue[0], 72.0f / 12.0f);
    EXPECT_FLOAT_EQ(engine.keyTrackingSource(1).keyValue[0], 30.0f / 12.0f);
    EXPECT_NEAR(engine.keyTrackingSource(5).keyValue[0], 72.0f / 12.0f, 1e-4f);
    // The second curve of the first pair is flat at 0.
    EXPECT_FLOAT_EQ(engine.keyTrackingSource(7).keyValue[0], 0.0f);
}

TEST_F(Voices, EnvelopesEndReleasedVoices) {
    engine.setMaxVoices(8);
    // Short release on envelope 4, which ends both paths.
    instrument.values[125] = 0.0f;
    for (int key : {60, 62, 64})
        on(key);
    ASSERT_EQ(engine.voiceCount.load(), 3);
    off(62);
    // The whole control rate runs: ticks with their slow ticks and the ramp steps between them.
    for (int tick = 0; tick < 20000 && engine.voiceCount.load() == 3; ++tick) {
        engine.controlUpdate();
        for (int step = 0; step < 8; ++step)
            engine.stepRamps();
    }
    EXPECT_EQ(engine.voiceCount.load(), 2);
    // Key 62 sat in voice 1, and the last voice, with key 64, has moved into its place.
    EXPECT_EQ(activeKeys(), (std::vector<int>{60, 64}));
}

} // namespace
} // namespace OV::HALVION
