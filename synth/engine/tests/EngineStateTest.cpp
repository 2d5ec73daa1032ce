// The engine-state stream and the 'prst' chunk: a full state written and read back, every stored
// version 0-24 read from fixtures laid out the way that version was, reads that fail anywhere and
// leave everything as it was, the derived parameters, the parameter block's version rules, and the
// parked-sound path with its mutex rules.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "gp/MemoryStream_GP.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"
#include "synth/engine/tests/EngineInstrument.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace OV::HALVION {
namespace {

using Bytes = std::vector<uint8_t>;

// "equal", or where two states part.
std::string compared(const Bytes& a, const Bytes& b) {
    // The result is text rather than a bool so that a failed EXPECT_EQ against "equal" prints
    // where the two states part instead of dumping thousands of bytes.
    if (a == b) return "equal";
    // The size test has to come first: the three-iterator std::mismatch below reads as many bytes
    // from b as a has, so a shorter b would be read past its end.
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    // With {1, 2, 3} against {1, 9, 3} this gives "first difference at byte 1". Equal vectors have
    // already returned, so the iterator cannot be a.end() here.
    return "first difference at byte " +
           std::to_string(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

// The instrument's state tag is the version of whichever read is under way.
class StateInstrument : public TEST::EngineInstrument {
public:
    // A set block takes precedence over the holder, because a preset chunk keeps its version in
    // the block and not in the Rig. With neither pointer set the tag is -1, the same value both
    // hold between reads.
    int32_t currentStateTag() const override {
        if (block) return block->currentReadVersion();
        return holder ? *holder : -1;
    }
    // Parameters 137-201 are stored without reaching the engine: their values come from the engine
    // itself, and how the engine takes each one belongs to its own tests.
    void setParameter(int32_t id, float value, int32_t origin) override {
        // The qualified call skips EngineInstrument's override, so the value lands in the stored
        // parameters and the engine stays as it is. Ids below 137 take the full path in either
        // mode.
        if (storeSwitchesOnly && id >= 137)
            FakeInstrument::setParameter(id, value, origin);
        else
            EngineInstrument::setParameter(id, value, origin);
    }

    // Not owned. The chunk tests point it at the target block, whose version changes while a read
    // runs; a pointer is held so that the tag follows those changes.
    const ParameterValueBlock* block = nullptr;
    // Not owned either. The Rig points it at its own readVersion, which is passed by reference
    // into the engine-state read.
    const int32_t* holder = nullptr;
    bool storeSwitchesOnly = false;
};

// One instrument and one engine wired to each other, ready to write or read states. The rebuild
// callback captures this and the holder points at a member, so a Rig must stay at the address
// where it was built.
class Rig {
public:
    Rig() {
        // A rebuild is bracketed by two calls: true suspends the engine before the change, false
        // resets it afterwards. The engine pointer is looked up when the callback runs, and the
        // member initializers have already created the engine by the time this body starts.
        instrument.onRebuild = [this](bool begin) {
            if (begin)
                engine->suspend();
            else
                engine->reset();
        };
        // The link back can be made no earlier than here: the engine's constructor already needed
        // the instrument's address, so one of the two has to learn of the other afterwards.
        instrument.engine = engine.get();
        instrument.holder = &readVersion;
        // setSampleRate() and init() take no arguments, so the rate and the block size have to be
        // in their fields before the two calls.
        engine->sampleRate = 44100.0f;
        engine->blockSize = 16;
        engine->setSampleRate();
        EXPECT_TRUE(engine->init());
    }

    // Writes the engine's current state, including changes that no control tick has settled yet.
    // Tests that compare against a settled state call controlUpdate() first.
    Bytes state() {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
        EXPECT_TRUE(engine->engineState().write(stream));
        // The stream position after the write is the number of bytes produced; the storage may
        // have more room than that.
        return Bytes(stream.memoryStorage.data(),
                     stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    }
    // The stream reads straight from the caller's bytes without a copy made here. Handing
    // readVersion over by reference lets the instrument's state tag report the version during the
    // read; the tests then expect -1 again after success and failure alike.
    bool read(const Bytes& bytes, int32_t origin = originUserInterface) {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
        return engine->engineState().read(readVersion, stream, origin);
    }
    // The array starts zeroed, so entries that deriveParameters leaves unwritten are equal in two
    // rigs and the arrays can be compared whole.
    std::array<float, 202> derived() const {
        std::array<float, 202> v{};
        engine->engineState().deriveParameters(v.data());
        return v;
    }

    // Declared before the engine because the engine's initializer takes its address; members are
    // destroyed in reverse, so the engine is also gone before the instrument it refers to.
    StateInstrument instrument;
    std::unique_ptr<HalvionAudio> engine = std::make_unique<HalvionAudio>(&instrument);
    // -1 means that no read is under way.
    int32_t readVersion = -1;
};

// The start phase of oscillator 0-2, or the modulation oscillator's for 3.
float startPhase(const HalvionAudio& e, int32_t n) {
    // Four calls with n from 0 to 3 give the four phases in the order the stream holds them, which
    // is how the fixture uses this.
    return n < 3 ? e.wavetableOscillators().oscillators[n].startPhase.load()
                 : e.modOscillator().phaseOffset.load();
}

// Settings unlike a fresh engine's in every section of the stream.
void customize(HalvionAudio& e) {
    e.setMacroName(0, "Wobble");
    // The name holds two two-byte UTF-8 characters, so a reader that mishandles bytes above 127
    // fails. The last letter stands in a literal of its own because a hex escape takes in every
    // hex digit that follows, and 'e' is one.
    e.setMacroName(7, "Gr\xC3\xB6\xC3\x9F"
                      "e");
    HalvionAudioTestProbe::pendingUnisonCount(e).store(4);
    HalvionAudioTestProbe::pendingVoiceMode(e).store(1);
    HalvionAudioTestProbe::pendingTriggerMode(e).store(2);
    // These two go through the parameter path instead of a setter; the derived-parameter test
    // expects 1.0 back for both ids.
    e.dispatchParameter(189, 1.0f, originUserInterface);
    e.dispatchParameter(190, 1.0f, originUserInterface);
    e.setBendRangeDown(7.0f);
    e.setOscillatorRetrigger(false);
    e.setPhaseReset(true);
    HalvionAudioTestProbe::pitchKeyCurve(e)->setPoint(2, 0.5f, 0.625f);

    // Modes whose ranges are the default ones: without loaded wavetables the live slots keep theirs.
    e.wavetableOscillators().setMode(0, WavetableOSC::modeSpectrum, false);
    e.wavetableOscillators().setWavetable(2, -1, false, false);
    e.wavetableOscillators().setMode(2, WavetableOSC::modeFormant, false);
    e.wavetableOscillators().setWavetable(1, 31, false, false);
    e.wavetableOscillators().oscillators[2].position.setSlotSource(0, 14);
    e.oscillatorAmpSlot(0).setSlotSource(1, 2);
    e.oscillatorAmpSlot(0).setSlotAmount(1, -0.25f);
    e.filters().setType(0, 4, false);
    e.filters().filters[1].resonance.setSlotSource(0, 5);
    e.insert(1).setType(3, false);
    // Two moves in a row, read back later as chainEntry(5) == 0 and chainEntry(2) == 1, so the
    // second move must not disturb the first.
    e.setChainPosition(5, 0);
    e.setChainPosition(2, 1);
    e.modOscPitchSlot().setSlotSource(0, 3);
    e.modOscPitchSlot().setSlotAmount(0, 0.25f);
    e.modOscillator().setSelection(0, 2);
    e.modOscillator().setSelection(3, 1);
    e.modOscFilterFmSlot().setSlotMute(0, true);

    e.feedbackAmpSlot().setSlotSource(0, 21);
    e.setFeedbackPosition(2);
    e.setNoiseType(5);
    e.noiseColorSlot().setSlotSource(0, 22);
    e.setOscillatorOff(1, true);
    e.setNoiseOff(true);
    e.masterEqualizer().setOn(true);
    e.masterEqualizer().slots[2].setSlotSource(0, 15);

    e.serialParallelSlot().setSlotSource(0, 6);
    e.panSlot().setSlotSource(0, 23);
    e.panSlot().setSlotAmount(0, 0.5f);
    // Target and off switch are set together on purpose: streams before version 4 have one number
    // for both, so the target 2 is lost there, while later ones keep it beside the switch.
    e.setBypassTarget(2);
    e.setBypassOff(true);
    e.setBypassSource(3);
    e.setAmpOff(true);
    e.setModOscillatorOff(true);
    e.unisonPositionCrossfadeSlot().setSlotSource(0, 16);
    e.vibratoModulator().setMono(true);
    e.glideTimeSlot().setSlotSource(0, 24);
    // One phase is positive and one negative, on the first wavetable oscillator and on the
    // modulation oscillator, so both ends of the four stored phases differ from 0.
    e.setOscillatorPhase(0, 0.25f);
    e.setOscillatorPhase(3, -0.25f);

    // For each slot the stream carries the type followed by the record of the motion that type
    // selects. Slot 0's step values and slot 3's phase therefore travel because of the two types
    // set here.
    e.setMotionSlotType(0, MotionType::stepper, originUserInterface);
    e.setMotionSlotType(3, MotionType::lfo, originUserInterface);
    HalvionAudioTestProbe::stepperMotions(e)[0]->setStepValue(3, 0.75f);
    HalvionAudioTestProbe::stepperMotions(e)[0]->setStepGlide(9, true);
    HalvionAudioTestProbe::lfoMotions(e)[3]->setPhase(1, 0.5f);
    HalvionAudioTestProbe::lfoMotions(e)[1]->setPhase(0, 0.125f);
    HalvionAudioTestProbe::performerMotions(e)[2]->setStepShapeLevel(4, 1, 0.375f);
    HalvionAudioTestProbe::performerMotions(e)[2]->setStepCrossfade(6, true);

    e.envelope(1).setLoopCount(3);
    e.envelope(2).setGateMode(1);
    e.envelope(3).saturn(4).setSlotSource(0, 7);
    e.motionSlot(2).setNumerator(5);
    e.motionSlot(2).setDenominatorIndex(6);
    e.motionSlot(1).setPositionSync(false);
    e.motionSlot(1).setMono(true);
    e.motionSlot(0).rateSaturn.setSlotSource(0, 19);
    e.internalEnvelope(4).setAttack(0.3f);

    e.masterEffect(0).setType(13, false);
    // Each of the two syncs gets one changed half. The derived values then show 5 at parameter 199
    // and 7 at 200, while 198 and 201 keep 1 and 2, so a mixed-up index or a swapped pair would be
    // noticed.
    e.masterEffect(1).setSyncNumerator(1, 7);
    e.masterEffect(1).setSyncDenominator(0, 5);
    e.masterEffect(0).slots[1].setSlotSource(0, 18);
    e.setSoundQualityMode(1);
    e.setTempo(97.5f, true);
    e.setFilterOff(1, true);
    // The modules take their new types and modes over at a control tick: a state written now is
    // the state they sound with.
    e.controlUpdate();
}

TEST(EngineState, AFullStateSurvivesAWriteAndARead) {
    // Parameter 162 is derived from a table's place in the wavetable menus and not from its
    // number, so the menu order has to exist before derived values are compared.
    buildWavetableOrder();
    Rig a;
    customize(*a.engine);
    const Bytes written = a.state();
    // Guards the comparisons below: two nearly empty states would match as well and prove nothing.
    ASSERT_GT(written.size(), 1000u);
    // The snapshot a read takes must fit the room reserved for it.
    EXPECT_LT(written.size(), EngineStateSnapshot::reservedBytes / 4);

    // The origin is an argument, so the audio path can be exercised here from the test's own
    // thread. Each pass gets a fresh target, so nothing from the first read can help the second.
    for (int32_t origin : {originUserInterface, originAudio}) {
        SCOPED_TRACE(origin);
        Rig b;
        ASSERT_TRUE(b.read(written, origin));
        EXPECT_EQ(b.readVersion, -1);
        // Compared once the audio side has taken over what the read handed to it, as A's state was.
        b.engine->controlUpdate();
        EXPECT_EQ(compared(b.state(), written), "equal");
        EXPECT_EQ(b.derived(), a.derived());

        // Equal bytes alone would also result if the writer left a setting out or wrote a
        // constant. The getters below show that the customized values really arrived in the
        // engine.
        HalvionAudio& e = *b.engine;
        EXPECT_EQ(e.macroName(7), "Gr\xC3\xB6\xC3\x9F"
                                  "e");
        EXPECT_EQ(e.chainEntry(2), 1);
        EXPECT_EQ(e.chainEntry(5), 0);
        EXPECT_EQ(e.modOscPitchSlot().slotSource[0].load(), 3);
        EXPECT_EQ(e.bypassTargetSelected(), 2);
        EXPECT_EQ(e.bypassSourceSelected(), 3);
        EXPECT_TRUE(e.ampSwitchedOff());
        EXPECT_FLOAT_EQ(startPhase(e, 3), -0.25f);
        EXPECT_EQ(e.motionSlotTypes[0].load(), MotionType::stepper);
        EXPECT_FLOAT_EQ(HalvionAudioTestProbe::stepperMotions(e)[0]->stepValue[3].load(), 0.75f);
        EXPECT_EQ(e.envelope(1).loopCountValue(), 3);
        EXPECT_EQ(e.motionSlot(2).currentNumerator(), 5);
        EXPECT_EQ(e.soundQuality(), 1);
        EXPECT_FLOAT_EQ(e.tempoSet(), 97.5f);
        EXPECT_EQ(e.filterOff(1), 1);
        // The use counters follow the sources the slots now name.
        EXPECT_EQ(b.instrument.sourceUseCount(3), a.instrument.sourceUseCount(3));
        // In customize, source 3 is named by the modulation oscillator's pitch slot and source 7
        // by a slot of envelope 3. The counts must be rebuilt by the read, as they are not set by
        // hand in the target.
        EXPECT_EQ(b.instrument.sourceUseCount(7), a.instrument.sourceUseCount(7));
    }
}

// The bytes of `customize`'s state as an earlier build of the writer wrote them (version 24).
Bytes storedState() {
    Bytes bytes;
    // A file that cannot be opened gives an empty vector; the size assertion in the test stops
    // there, before anything is compared.
    if (FILE* f = std::fopen(OV_TEST_DATA_DIR "/customized-engine-state.bin", "rb")) {
        uint8_t buffer[1024];
        // fread returns 0 both at the end of the file and on an error. A read broken off early
        // gives fewer bytes, which then shows up as a size difference.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// A round trip still passes when reader and writer change in the same way. Comparing against bytes
// kept in a file pins the format itself, so sounds already saved stay readable.
TEST(EngineState, AStateWrittenByAnEarlierBuildReadsAndWritesBackByteForByte) {
    buildWavetableOrder();
    const Bytes stored = storedState();
    ASSERT_GT(stored.size(), 1000u);
    Rig a;
    customize(*a.engine);
    // This checks the writer alone. A mismatch here but not in the loop below points at the writer
    // or at customize having changed, and any new setting in customize also changes these bytes.
    EXPECT_EQ(compared(a.state(), stored), "equal");

    for (int32_t origin : {originUserInterface, originAudio}) {
        SCOPED_TRACE(origin);
        Rig b;
        ASSERT_TRUE(b.read(stored, origin));
        b.engine->controlUpdate();
        EXPECT_EQ(compared(b.state(), stored), "equal");
        EXPECT_EQ(b.derived(), a.derived());
    }
}

TEST(EngineState, DerivedParameters) {
    buildWavetableOrder();
    Rig a;
    customize(*a.engine);
    // customize already switched position sync off for slot 1. With slot 3 off as well, the table
    // expects 0 at both 146 and 148 while 145 stays at 1, so a shifted slot index shows.
    a.engine->motionSlot(3).setPositionSync(false);
    const auto v = a.derived();
    struct Case {
        int32_t id;
        float value;
    };
    // Clock numerators map as (n - 1) / 32: an untouched 4 gives 3/32 at 137, and the 5 set on
    // motion slot 2 gives 4/32 at 139. Denominator indices map as index / 8, so index 6 on the
    // same slot gives 6/8 at 143.
    const Case cases[] = {
        // A slot keeps the clock's 4/4 until its numerator is set.
        {137, 3.0f / 32.0f},
        {139, 4.0f / 32.0f},
        {141, 2.0f / 8.0f},
        {143, 6.0f / 8.0f},
        {145, 1.0f},
        {146, 0.0f},
        {148, 0.0f},
        {149, 0.0f},
        {150, 1.0f},
        {151, 0.0f},
        {152, 1.0f},
        {153, 1.0f},
        {154, 1.0f},
        {155, masterEffect1TypeToValue(13)},
        {157, masterEffect2TypeToValue(17)},
        {158, 1.0f},
        {161, 0.0f},
        {164, 1.0f},
        {160, oscillatorModeToValue(5)},
        {166, oscillatorModeToValue(1)},
        // Table 31 is the fifth entry of the wavetable menus.
        {162, 4.0f / 86.0f},
        {167, 0.0f},
        {168, 1.0f},
        {169, 0.0f},
        {171, 1.0f},
        {172, 0.0f},
        {173, 5.0f / 11.0f},
        {174, 1.0f},
        {175, 0.75f},
        {176, 1.0f},
        {177, filterTypeToValue(4)},
        {178, 0.0f},
        {179, filterTypeToValue(11)},
        {180, 1.0f},
        {184, 3.0f / 8.0f},
        {182, 6.0f / 7.0f},
        {185, 3.0f / 7.0f},
        {186, 15.0f / 63.0f},
        {187, 3.0f / 63.0f},
        {188, 0.0f},
        {189, 1.0f},
        {190, 1.0f},
        {191, 0.5f},
        {192, 1.0f},
        {193, 1.0f},
        {198, syncNumeratorToValue(1)},
        {199, syncDenominatorToValue(5)},
        {200, syncNumeratorToValue(7)},
        {201, syncDenominatorToValue(2)},
    };
    // The expected values are fractions such as 4/86 that a float cannot hold exactly, hence the
    // tolerance.
    for (const Case& c : cases)
        EXPECT_NEAR(v[static_cast<size_t>(c.id)], c.value, 1e-6f) << "parameter " << c.id;
    // Every derived value is a parameter value.
    for (int32_t id = 137; id <= 201; ++id) {
        // This loop also covers the ids that have no row in the table above.
        EXPECT_GE(v[static_cast<size_t>(id)], 0.0f) << id;
        EXPECT_LE(v[static_cast<size_t>(id)], 1.0f) << id;
    }
}

// Stored versions ------------------------------------------------------------------------------------

// A Saturn record of version 2 with an unmuted source on sub-slot 0, as older streams held them.
void writeVersion2Record(OV::GP::Stream& s, int32_t source, int32_t parameter) {
    // This 2 is the record's own version, separate from the stream's. The same bytes can therefore
    // stand in streams of version 2 and 3, and the reader has to go by the stream version to
    // decide whether to convert.
    s.writeUInt32(2);
    s.writeFloat(0.0f);
    s.writeFloat(1.0f);
    s.writeUInt32(1);
    // The amount of sub-slot 0. A stream of version 3 keeps this 0.5; in an older one the depth
    // comes from the linked parameter instead and this number is replaced.
    s.writeFloat(0.5f);
    s.writeInt32(source);
    s.writeUInt8(0);
    s.writeUInt8(0);
    // Ties the record to an instrument parameter. The conversion for older streams takes that
    // parameter's value as the depth and then sets the parameter to 0.
    s.writeInt32(parameter);
    s.writeUInt8(0);
}

// Departures from an ordinary stream. With the defaults the fixture for version 24 must equal the
// writer's output for a customized engine.
struct FixtureOptions {
    // The unison pitch slot's record as a version-2 record naming source 5.
    bool olderPitchCrossfade = false;
    // Motion slot 1's type.
    uint32_t motionType1 = MotionType::lfo;
};

// An engine-state stream of `version` laid out the way that version was, from the records of `e`.
Bytes fixture(HalvionAudio& e, uint32_t version, const FixtureOptions& options = {}) {
    // The engine is not const because some slots are changed for the moment their records are
    // written. Each change is put back before returning, so one engine can serve all versions in a
    // loop.
    OV::GP::MemoryStream s;
    s.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
    // The version comes first and with its low byte in front, which is why tests can turn a stream
    // into another version by setting bytes[0].
    s.writeUInt32(version);
    e.writeTrackingSection(s);
    e.writeVoiceSettingsSection(s);
    e.writeOscillatorOptionsSection(s);
    if (version >= 3) {
        e.writeMacroNamesSection(s);
        if (version <= 6) {
            // Versions 3 to 6 also carried a controller map inside the engine state. This is a map
            // of one entry that reads back as {7: 42}; streams outside that range must leave the
            // instrument's own map alone.
            s.writeUInt32(1);
            s.writeUInt8(1);
            s.writeUInt8(7);
            s.writeUInt16(42);
        }
    }

    // Before version 6 the off switches were the amplitude slots' off flags.
    uint8_t ampOff[3];
    for (int32_t n = 0; n < 3; ++n) {
        ampOff[n] = e.oscillatorAmpSlot(n).off.load();
        // The record written below takes the flag from the slot. Oscillator 1 is switched off in
        // customize, so for version 5 its amplitude slot is marked off just long enough to be
        // written that way.
        if (version < 6) e.oscillatorAmpSlot(n).storeOff(e.oscillatorOff(n) != 0);
    }
    const uint8_t noiseAmpOff = e.noiseAmpSlot().off.load();
    if (version < 6) e.noiseAmpSlot().storeOff(e.noiseOff() != 0);

    // The oscillator section writes the amplitude slots among its own data, so they are handed in
    // as pointers in oscillator order.
    Saturn* const amps[3] = {&e.oscillatorAmpSlot(0), &e.oscillatorAmpSlot(1), &e.oscillatorAmpSlot(2)};
    e.wavetableOscillators().writeOscillatorSection(s, amps);
    e.filters().writeState(s);
    e.insert(0).writeState(s);
    e.insert(1).writeState(s);
    for (const OV::GP::Shared<int32_t>& entry : HalvionAudioTestProbe::insertChain(e))
        s.writeInt32(entry.load());
    e.modOscPitchSlot().writeState(s);
    e.modOscillator().writeState(s);
    for (Saturn* slot :
         {&e.modOscRingModSlot(), &e.modOscPhaseSlot(), &e.modOscPositionSlot(), &e.modOscFilterFmSlot()})
        slot->writeState(s);
    e.feedbackAmpSlot().writeState(s);
    s.writeInt32(e.feedbackPositionSelected());
    e.noiseAmpSlot().writeState(s);
    e.noiseColorSlot().writeState(s);
    s.writeInt32(e.noiseTableSelected());
    // The saved flags go back after the noise slot's record, the last one that depends on them.
    // Restoring earlier would write a pre-6 stream with the noise switch missing.
    for (int32_t n = 0; n < 3; ++n)
        e.oscillatorAmpSlot(n).storeOff(ampOff[n] != 0);
    e.noiseAmpSlot().storeOff(noiseAmpOff != 0);
    // From version 6 the four switches are bytes of their own, and the amplitude slots' flags no
    // longer stand in for them. The equalizer enters the stream at the same version, directly
    // behind.
    if (version >= 6) {
        for (int32_t n = 0; n < 3; ++n)
            s.writeUInt8(e.oscillatorOff(n));
        s.writeUInt8(e.noiseOff());
        e.masterEqualizer().writeState(s);
    }

    // A loop over a braced list needs elements of one pointer type. Two of these accessors return
    // other slot types, so they are cast to Saturn*.
    for (Saturn* slot :
         {&e.serialParallelSlot(), &e.filterCrossfadeSlot(), static_cast<Saturn*>(&e.ampGainSlot()),
          &e.panSlot(), static_cast<Saturn*>(&e.bypassGainSlot())})
        slot->writeState(s);
    // Version 4 gave the target and the off switch a byte each, and version 5 added two more
    // switches. Before that a single number held both: off is -1, so customize's target 2 cannot
    // be recovered and the reader falls back to 0.
    if (version >= 4) {
        s.writeUInt8(static_cast<uint8_t>(e.bypassTargetSelected()));
        s.writeUInt8(e.bypassSwitchedOff() ? 1 : 0);
        s.writeUInt32(static_cast<uint32_t>(e.bypassSourceSelected()));
        if (version >= 5) {
            s.writeUInt8(e.ampSwitchedOff() ? 1 : 0);
            s.writeUInt8(e.modOscillatorOff());
        }
    } else {
        s.writeInt32(e.bypassSwitchedOff() ? -1 : e.bypassTargetSelected());
        s.writeUInt32(static_cast<uint32_t>(e.bypassSourceSelected()));
    }

    if (options.olderPitchCrossfade)
        writeVersion2Record(s, 5, 129);
    else
        e.unisonPitchCrossfadeSlot().writeState(s);
    e.unisonPositionCrossfadeSlot().writeState(s);
    // Before version 13 the pan slot's record is written with its range included. The read has to
    // end at the same range as with newer records, and with the flag cleared.
    if (version < 13) e.unisonPanCrossfadeSlot().setRangeStored(true);
    e.unisonPanCrossfadeSlot().writeState(s);
    e.unisonPanCrossfadeSlot().setRangeStored(false);
    e.vibratoModulator().writeState(s);
    e.glideTimeSlot().writeState(s);
    // Before version 12 the stream has no start phases, and a fresh target keeps 0. From then on
    // one zero byte precedes the four floats.
    if (version >= 12) {
        s.writeUInt8(0);
        for (int32_t n = 0; n < 4; ++n)
            s.writeFloat(startPhase(e, n));
    }
    for (int32_t n = 0; n < 4; ++n) {
        const uint32_t type =
            n == 1 ? options.motionType1 : static_cast<uint32_t>(e.motionSlotTypes[n].load());
        s.writeUInt32(type);
        // A type without a listener is written as a bare number with no record after it, so a
        // fixture with such a type can still be built.
        if (MotionListener* listener = e.motionListener(n, static_cast<int32_t>(type)))
            listener->writeState(s);
    }
    for (SaturnModulator* source : e.sources)
        source->writeState(s);
    e.masterEffect(0).writeState(s);
    e.masterEffect(1).writeState(s);
    s.writeInt32(e.soundQuality());
    s.writeFloat(e.tempoSet());
    // The filter switches are the last bytes of the stream. Versions 0 and 1 end with the tempo.
    if (version >= 2) {
        s.writeUInt8(e.filterOff(0));
        s.writeUInt8(e.filterOff(1));
    }
    return Bytes(s.memoryStorage.data(), s.memoryStorage.data() + s.memoryStorage.getPosition());
}

// Ties the hand-laid fixture to the real writer. If the two drift apart this fails, and the tests
// for older versions can no longer be relied on until the fixture follows.
TEST(EngineState, TheCurrentFixtureIsWhatTheWriterWrites) {
    Rig a;
    customize(*a.engine);
    EXPECT_EQ(fixture(*a.engine, 24), a.state());
}

TEST(EngineState, EveryStoredVersionReads) {
    Rig a;
    customize(*a.engine);
    const float defaultPitchRange[4] = {0.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f};

    for (uint32_t version = 0; version <= 24; ++version) {
        SCOPED_TRACE(version);
        // A new target for each version keeps settings from the previous stream from hiding a
        // field the current one fails to set.
        Rig b;
        HalvionAudio& e = *b.engine;
        // A map that differs from the stored one, so that "replaced" and "left alone" can be told
        // apart.
        b.instrument.controllers = {{1, 2}};
        // Neither expected result is 0: versions from 18 on must take the stored 1, and older ones
        // must end at 2 although their stream also holds 1. A read that leaves the field alone
        // fails in both cases.
        e.setSoundQualityMode(0);
        ASSERT_TRUE(b.read(fixture(*a.engine, version)));
        EXPECT_EQ(b.readVersion, -1);

        EXPECT_EQ(e.macroName(0), version >= 3 ? "Wobble" : "");
        const std::map<int32_t, int32_t> controllers = version >= 3 && version <= 6
                                                           ? std::map<int32_t, int32_t>{{7, 42}}
                                                           : std::map<int32_t, int32_t>{{1, 2}};
        EXPECT_EQ(b.instrument.controllers, controllers);

        // The switches, wherever the version kept them; the amplitude slots end up on.
        EXPECT_EQ(e.oscillatorOff(0), 0);
        EXPECT_EQ(e.oscillatorOff(1), 1);
        EXPECT_EQ(e.noiseOff(), 1);
        // For versions before 6 this slot's record said off. The reader has to move that flag to
        // the oscillator switch and clear it on the slot, or the oscillator would stay silent
        // after being switched on again.
        EXPECT_EQ(e.oscillatorAmpSlot(1).off.load(), 0);
        EXPECT_EQ(e.noiseAmpSlot().off.load(), 0);
        EXPECT_EQ(e.masterEqualizer().on.load(), version >= 6 ? 1 : 0);

        // Bypass and the two switches after it.
        EXPECT_TRUE(e.bypassSwitchedOff());
        EXPECT_EQ(e.bypassTargetSelected(), version >= 4 ? 2 : 0);
        EXPECT_EQ(e.bypassSourceSelected(), 3);
        EXPECT_EQ(e.ampSwitchedOff(), version >= 5);
        EXPECT_EQ(e.modOscillatorOff(), version >= 5 ? 1 : 0);

        // Range conversions of the unison slots.
        const float scale = version < 3 ? 1.0f / 12.0f : 1.0f;
        // Streams before version 3 have their range divided by 12 once more: a stored 1/12 becomes
        // 1/144. From version 3 on it is taken as it stands.
        EXPECT_FLOAT_EQ(e.unisonPitchCrossfadeSlot().scale.load(), defaultPitchRange[1] * scale);
        EXPECT_FLOAT_EQ(e.unisonPitchCrossfadeSlot().upper.load(), defaultPitchRange[3] * scale);
        EXPECT_EQ(e.unisonPanCrossfadeSlot().rangeStored.load(), 0);
        // An offset of -1 with a scale of 2 spans -1 to 1, whether the range came with the record
        // (before version 13) or was left to the slot's default.
        EXPECT_FLOAT_EQ(e.unisonPanCrossfadeSlot().offset.load(), -1.0f);
        EXPECT_FLOAT_EQ(e.unisonPanCrossfadeSlot().scale.load(), 2.0f);
        EXPECT_EQ(e.unisonPositionCrossfadeSlot().slotSource[0].load(), 16);

        EXPECT_FLOAT_EQ(startPhase(e, 0), version >= 12 ? 0.25f : 0.0f);
        EXPECT_EQ(e.soundQuality(), version >= 18 ? 1 : 2);
        EXPECT_EQ(e.filterOff(1), version >= 2 ? 1 : 0);

        // What every version holds alike.
        EXPECT_EQ(e.chainEntry(2), 1);
        EXPECT_EQ(e.noiseTableSelected(), 5);
        EXPECT_EQ(e.motionSlotTypes[0].load(), MotionType::stepper);
        EXPECT_FLOAT_EQ(e.tempoSet(), 97.5f);
        EXPECT_EQ(e.masterEffect(1).sync.numerator[1].load(), 7);
    }
}

TEST(EngineState, OlderSlotRecordsConvertByTheStreamVersion) {
    Rig a;
    customize(*a.engine);
    FixtureOptions options;
    options.olderPitchCrossfade = true;
    for (uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        Rig b;
        // The parameter must hold a depth before the read, since the conversion takes it from here
        // and not from the stream.
        b.instrument.values[129] = 0.75f;
        ASSERT_TRUE(b.read(fixture(*a.engine, version, options)));
        // A version-2 record of a stream before version 3 kept the depth in the parameter.
        EXPECT_FLOAT_EQ(b.instrument.values[129], version < 3 ? 0.0f : 0.75f);
        // Stream 2 turns the parameter's 0.75 into an amount of 1.0 and leaves the parameter at 0.
        // Stream 3 keeps the record's 0.5 and does not touch the parameter, though both carry
        // identical record bytes.
        EXPECT_FLOAT_EQ(b.engine->unisonPitchCrossfadeSlot().slotAmount[0].load(), version < 3 ? 1.0f : 0.5f);
        EXPECT_EQ(b.engine->unisonPitchCrossfadeSlot().slotSource[0].load(), 5);
    }
}

// Failing reads -----------------------------------------------------------------------------------------

class FailingRead : public ::testing::Test {
protected:
    void SetUp() override {
        customize(*a.engine);
        // The target holds a state of its own that a failed read must leave alone.
        b.engine->setMacroName(2, "Keep");
        b.engine->setChainPosition(6, 1);
        // Gives source 1 a use that the incoming state would change, so a failed read that forgets
        // to restore the use counters is noticed.
        b.engine->oscillatorAmpSlot(2).setSlotSource(0, 1);
        b.instrument.values[129] = 0.75f;
        // Taken after the target's own settings are in place; everything later is measured against
        // this copy.
        before = b.state();
        parametersBefore = b.instrument.values;
        for (int32_t source = 0; source < 8; ++source)
            useCountsBefore[static_cast<size_t>(source)] = b.instrument.sourceUseCount(source);
        // Cleared last, so that calls seen by a test come from the read under test and not from
        // the setup.
        b.instrument.parameterCalls.clear();
    }
    // Checks the engine's bytes and also what lies outside them: the version holder, the
    // instrument's parameters and the source use counters. A rollback of the engine alone would
    // not pass.
    void expectUnchanged() {
        EXPECT_EQ(b.readVersion, -1);
        EXPECT_EQ(compared(b.state(), before), "equal");
        EXPECT_EQ(b.instrument.values, parametersBefore);
        EXPECT_EQ(b.engine->macroName(2), "Keep");
        for (int32_t source = 0; source < 8; ++source)
            EXPECT_EQ(b.instrument.sourceUseCount(source), useCountsBefore[static_cast<size_t>(source)])
                << source;
    }

    Rig a;
    Rig b;
    Bytes before;
    std::array<float, 202> parametersBefore{};
    std::array<int32_t, 8> useCountsBefore{};
};

TEST_F(FailingRead, ANewerStreamIsRefused) {
    Bytes bytes = a.state();
    // 24 is the highest version the reader takes, so 25 is the first to refuse. Overwriting the
    // low byte is enough, as the upper three are 0.
    bytes[0] = 25;
    EXPECT_FALSE(b.read(bytes));
    expectUnchanged();
    // The refusal has to come before any section is read: no parameter may have been set, not even
    // one restored afterwards.
    EXPECT_TRUE(b.instrument.parameterCalls.empty());
}

TEST_F(FailingRead, AMotionSlotTypeOfThreeFails) {
    FixtureOptions options;
    options.motionType1 = 3;
    EXPECT_FALSE(b.read(fixture(*a.engine, 24, options)));
    expectUnchanged();
}

TEST_F(FailingRead, AStreamCutAnywhereChangesNothing) {
    const Bytes whole = a.state();
    // Starting at 4 leaves the version whole, so each failure happens inside the sections. The
    // same target is used throughout, so a leftover from one failed read also breaks the checks
    // after it.
    for (size_t cut = 4; cut < whole.size(); cut += 37) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(b.read(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))));
        expectUnchanged();
    }
}

TEST_F(FailingRead, ANewerMotionRecordChangesNothing) {
    // Source 5's record (a motion slot) is the first of the motion slots' records among the
    // sources: find it as the writer lays it out and give it a version beyond the reader's.
    Bytes bytes = a.state();
    OV::GP::MemoryStream probe;
    probe.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
    a.engine->motionSlot(1).writeState(probe);
    const Bytes record(probe.memoryStorage.data(),
                       probe.memoryStorage.data() + probe.memoryStorage.getPosition());
    // The record is found by its content, so the bytes must match those in the stream exactly. The
    // assertion that follows matters because the result is dereferenced right after it, and end()
    // must not be.
    const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(at, bytes.end());
    *at = static_cast<uint8_t>(MotionBase::recordVersion + 1);
    EXPECT_FALSE(b.read(bytes));
    expectUnchanged();
}

TEST_F(FailingRead, ConversionsOnTheWayAreTakenBack) {
    FixtureOptions options;
    options.olderPitchCrossfade = true;
    Bytes bytes = fixture(*a.engine, 2, options);
    // A version 2 stream ends with the tempo's four bytes and two filter switches. Dropping three
    // bytes cuts into the tempo, so the read fails at its very end, after the slot conversion has
    // run.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(b.read(bytes));
    expectUnchanged();
    // The conversion had set parameter 129 to 0 before the read failed.
    ASSERT_FALSE(b.instrument.parameterCalls.empty());
    // The recorded call proves that the conversion really took place. Together with the unchanged
    // parameter values checked above, it shows that the change was undone rather than never made.
    EXPECT_EQ(b.instrument.parameterCalls.front().id, 129);
    EXPECT_FLOAT_EQ(b.instrument.parameterCalls.front().value, 0.0f);
}

TEST_F(FailingRead, OnTheAudioThreadToo) {
    Bytes bytes = a.state();
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(b.read(bytes, originAudio));
    expectUnchanged();
}

// Parameter block -------------------------------------------------------------------------------------

// A parameter block of `version` whose stored values are id / 1000.
Bytes parameterBlock(uint32_t version) {
    OV::GP::MemoryStream s;
    s.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 1024);
    s.writeUInt32(version);
    // The stored count grew twice: 132 values up to version 5, 136 from version 6 and 137 from
    // version 22. Switches from 137 up are never in the block.
    const int32_t count = version >= 22 ? 137 : version >= 6 ? 136 : 132;
    for (int32_t id = 0; id < count; ++id)
        s.writeFloat(static_cast<float>(id) / 1000.0f);
    // From version 6 on a list follows the values, here a count of 1 and one entry. A reader that
    // skips it for the wrong versions misses the marker behind it by eight bytes.
    if (version > 5) {
        s.writeUInt32(1);
        s.writeInt32(67328);
    }
    s.writeUInt32(0xC0FFEE);
    return Bytes(s.memoryStorage.data(), s.memoryStorage.data() + s.memoryStorage.getPosition());
}

// The versions lie on both sides of each rule: 5 and 6, 7 and 8, 21 and 22, 22 and 23. Adding a
// rule means adding its pair here.
TEST(ParameterBlock, VersionRules) {
    for (uint32_t version : {1u, 5u, 6u, 7u, 8u, 21u, 22u, 23u, 24u}) {
        SCOPED_TRACE(version);
        const Bytes bytes = parameterBlock(version);
        OV::GP::MemoryStream s;
        s.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
        float v[202];
        int32_t holder = -1;
        // The return value is the version read, and 0 stands for a refusal, which is why version 0
        // itself cannot be accepted.
        ASSERT_EQ(ParameterValueBlock::readParameterBlock(s, v, holder), version);
        EXPECT_EQ(holder, static_cast<int32_t>(version));
        // The block ends where the next data begins.
        EXPECT_EQ(s.readUInt32(), 0xC0FFEEu);

        EXPECT_FLOAT_EQ(v[7], 0.007f);
        // Before version 8 these four were stored on another scale and are converted as v / 128 +
        // 0.5: the stored 0.008 of id 8 becomes 0.5000625. From version 8 on they pass unchanged.
        for (int32_t id : {8, 13, 18, 28})
            EXPECT_FLOAT_EQ(v[id], version < 8 ? id / 1000.0f / 128.0f + 0.5f : id / 1000.0f) << id;
        // Values the block is too old to hold get a default, which is 0.5 here but 0 for parameter
        // 136.
        EXPECT_FLOAT_EQ(v[132], version >= 6 ? 0.132f : 0.5f);
        EXPECT_FLOAT_EQ(v[135], version >= 6 ? 0.135f : 0.5f);
        EXPECT_FLOAT_EQ(v[136], version >= 22 ? 0.136f : 0.0f);
        EXPECT_FLOAT_EQ(v[137], 0.5f);
        // This switch is not stored in any version, yet its default depends on the version: 1
        // before 23 and 0.5 from then on.
        EXPECT_FLOAT_EQ(v[145], version < 23 ? 1.0f : 0.5f);
        EXPECT_FLOAT_EQ(v[201], 0.5f);
    }
    // The last value is -1 when taken as signed, so a signed comparison against the upper limit
    // would wrongly let it through.
    for (uint32_t version : {0u, 25u, 0xFFFFFFFFu}) {
        const Bytes bytes = parameterBlock(version);
        OV::GP::MemoryStream s;
        s.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
        float v[202];
        int32_t holder = -1;
        EXPECT_EQ(ParameterValueBlock::readParameterBlock(s, v, holder), 0u) << version;
    }
}

class Chunk : public ::testing::Test {
protected:
    void SetUp() override {
        customize(*a.engine);
        // The values are sixteenths between 0 and 1, which a float holds exactly, so nothing is
        // lost on the way through the chunk. Id 20, for example, gets 3/16.
        for (int32_t id = 0; id < 202; ++id)
            source.values[id].store(static_cast<float>(id % 17) / 16.0f);
        // From here on the target instrument's state tag comes from the block's version instead of
        // the Rig's.
        b.instrument.block = &target;
        // Both instruments just store the switches from 137 up. Applying them to the engines would
        // alter the states that these tests compare.
        a.instrument.storeSwitchesOnly = true;
        b.instrument.storeSwitchesOnly = true;
    }
    // Parameters that agree with the source engine, as an instrument's do: its stored values and its
    // derived switches, each applied to it, then settled by a control tick.
    void useTheSourcesParameters() {
        // Taken once before the loop, so that parameters set on the way cannot change the switch
        // values that are still to be stored.
        const auto derived = a.derived();
        for (int32_t id = 0; id < 202; ++id) {
            const float v =
                id < 137 ? a.instrument.values[static_cast<size_t>(id)] : derived[static_cast<size_t>(id)];
            a.instrument.setParameter(id, v, originUserInterface);
            source.values[id].store(v);
        }
        // Settles the applied parameters before a chunk is written, so that its engine state is
        // the one the target reaches after applying the same values.
        a.engine->controlUpdate();
    }
    Bytes chunk() {
        OV::GP::MemoryStream s;
        s.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
        EXPECT_TRUE(source.writePresetChunk(*a.engine, s));
        return Bytes(s.memoryStorage.data(), s.memoryStorage.data() + s.memoryStorage.getPosition());
    }
    bool readChunk(const Bytes& bytes) {
        OV::GP::MemoryStream s;
        s.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
        return target.readPresetChunk(*b.engine, s);
    }

    // The rigs are declared before the two blocks because each block is built with the address of
    // its rig's instrument.
    Rig a;
    Rig b;
    ParameterValueBlock source{&a.instrument};
    ParameterValueBlock target{&b.instrument};
};

TEST_F(Chunk, ReadIntoPendingValuesAndAppliedOnTheAudioSide) {
    const Bytes bytes = chunk();
    ASSERT_TRUE(readChunk(bytes));
    EXPECT_EQ(target.readVersion, -1);
    EXPECT_EQ(target.pendingFlag.load(), 1);
    // Reading a chunk works in two steps: the engine state takes effect at once, while the
    // parameters wait as pending values. The first 137 come from the block itself.
    for (int32_t id = 0; id < 137; ++id)
        EXPECT_FLOAT_EQ(target.pendingValues[id].load(), source.values[id].load()) << id;
    const auto derived = a.derived();
    // The switches are not in the block, so the read derives them from the engine state that it
    // has just taken in.
    for (int32_t id = 137; id < 202; ++id)
        EXPECT_FLOAT_EQ(target.pendingValues[id].load(), derived[static_cast<size_t>(id)]) << id;
    EXPECT_EQ(compared(b.state(), a.state()), "equal");

    // While they wait, a write gives the pending values.
    OV::GP::MemoryStream again;
    again.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
    ASSERT_TRUE(target.writePresetChunk(*b.engine, again));
    EXPECT_EQ(
        Bytes(again.memoryStorage.data(), again.memoryStorage.data() + again.memoryStorage.getPosition()),
        bytes);

    b.instrument.parameterCalls.clear();
    // Applying passes each of the 202 pending values through the instrument's setter once, with
    // the audio origin, and clears the flag. A second call finds nothing waiting and returns
    // false.
    ASSERT_TRUE(target.applyPendingValues());
    EXPECT_EQ(target.pendingFlag.load(), 0);
    ASSERT_EQ(b.instrument.parameterCalls.size(), 202u);
    for (const auto& call : b.instrument.parameterCalls)
        EXPECT_EQ(call.origin, originAudio);
    EXPECT_FLOAT_EQ(target.values[20].load(), source.values[20].load());
    EXPECT_FALSE(target.applyPendingValues());
}

TEST_F(Chunk, ABrokenEngineStateLeavesThePendingValuesAlone) {
    Bytes bytes = chunk();
    // One byte less leaves the parameter block intact and breaks the engine state behind it, so
    // the values have already been read when the failure occurs.
    bytes.resize(bytes.size() - 1);
    const Bytes stateBefore = b.state();
    target.pendingValues[3].store(0.125f);
    EXPECT_FALSE(readChunk(bytes));
    EXPECT_EQ(target.pendingFlag.load(), 0);
    EXPECT_FLOAT_EQ(target.pendingValues[3].load(), 0.125f);
    // The source holds 4/16 for this parameter. Still finding 0 shows that the block's values were
    // not published ahead of the engine state.
    EXPECT_FLOAT_EQ(target.pendingValues[4].load(), 0.0f);
    EXPECT_EQ(target.readVersion, -1);
    EXPECT_EQ(compared(b.state(), stateBefore), "equal");

    bytes = chunk();
    bytes[0] = 25;
    EXPECT_FALSE(readChunk(bytes));
    EXPECT_EQ(target.pendingFlag.load(), 0);
    EXPECT_EQ(target.readVersion, -1);
}

TEST_F(Chunk, AParkedSoundIsAppliedLater) {
    useTheSourcesParameters();
    const Bytes bytes = chunk();
    OV::GP::MemoryStream s;
    s.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    // The chunk was written in the stream's default byte order. Setting the other one first shows
    // that fromChunk chooses the order it needs and puts the caller's back afterwards.
    s.setByteOrder(OV::GP::Stream::Reversed);
    std::unique_ptr<PendingPreset> preset = PendingPreset::fromChunk(s, bytes.size());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(s.getByteOrder(), OV::GP::Stream::Reversed);
    EXPECT_EQ(preset->readVersion, -1);
    // What is parked is the engine state alone: the version takes 4 bytes, the 137 floats 548 and
    // the one-entry list 8, so 560 bytes are taken off the chunk.
    EXPECT_EQ(preset->restSize(), bytes.size() - 4 - 137 * 4 - 8);

    b.instrument.parameterCalls.clear();
    ASSERT_TRUE(target.applyPendingPreset(*preset, *b.engine, originUserInterface));
    EXPECT_EQ(target.applyingPreset, nullptr);
    EXPECT_EQ(preset->readVersion, -1);
    b.engine->controlUpdate();
    EXPECT_EQ(compared(b.state(), a.state()), "equal");
    // Every parameter went through the instrument's setter with the applying origin.
    std::array<int32_t, 202> calls{};
    for (const auto& call : b.instrument.parameterCalls) {
        EXPECT_EQ(call.origin, originUserInterface);
        if (call.id >= 0 && call.id < 202) ++calls[static_cast<size_t>(call.id)];
    }
    // At least one call is asked for, not exactly one, so a parameter may be set more than once
    // while the sound is applied.
    for (int32_t id = 0; id < 202; ++id)
        EXPECT_GE(calls[static_cast<size_t>(id)], 1) << id;
    const auto derived = a.derived();
    EXPECT_FLOAT_EQ(b.instrument.values[175], derived[175]);
    // It can be applied again: the rest is read from its start each time.
    EXPECT_TRUE(target.applyPendingPreset(*preset, *b.engine, originUserInterface));
}

TEST_F(Chunk, TheAudioThreadSkipsAParkedSoundWhileTheMutexIsTaken) {
    useTheSourcesParameters();
    const Bytes bytes = chunk();
    OV::GP::MemoryStream s;
    s.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    std::unique_ptr<PendingPreset> preset = PendingPreset::fromChunk(s, bytes.size());
    ASSERT_NE(preset, nullptr);
    const Bytes stateBefore = b.state();
    b.instrument.parameterCalls.clear();
    {
        // The lock must be held by a thread other than the one that tries it: trying a std::mutex
        // that the same thread already owns is undefined behaviour.
        std::lock_guard<std::mutex> held(b.instrument.stateMutex);
        // Starts as true so that the expected false can come from nothing but the call.
        bool applied = true;
        // The audio thread is another thread: the try must fail there.
        std::thread audio([&] { applied = target.applyPendingPreset(*preset, *b.engine, originAudio); });
        // The join comes before applied is read and before the lock is released, so the attempt is
        // over while the mutex is still taken.
        audio.join();
        EXPECT_FALSE(applied);
    }
    EXPECT_EQ(compared(b.state(), stateBefore), "equal");
    EXPECT_TRUE(b.instrument.parameterCalls.empty());
    // A skipped sound is not used up: once the mutex is free, the same preset applies in full.
    EXPECT_TRUE(target.applyPendingPreset(*preset, *b.engine, originAudio));
    EXPECT_EQ(compared(b.state(), a.state()), "equal");
}

TEST_F(Chunk, RefusedParkedSounds) {
    struct Case {
        const char* what;
        Bytes bytes;
        // Passed apart from the bytes, so that a chunk can claim to be shorter or longer than the
        // data behind it.
        uint64_t length;
    };
    Bytes zero = chunk();
    zero[0] = 0;
    Bytes newer = chunk();
    newer[0] = 25;
    const Bytes whole = chunk();
    const Case cases[] = {
        {"version 0", zero, zero.size()},
        {"version 25", newer, newer.size()},
        {"shorter than its block", whole, 100},
        {"longer than the data", whole, whole.size() + 1},
        {"cut inside the block", Bytes(whole.begin(), whole.begin() + 300), 300},
    };
    // The block with its list needs 560 bytes, so both the claimed 100 and the real 300 end inside
    // it. One byte more than the data has to be refused as well.
    for (const Case& c : cases) {
        OV::GP::MemoryStream s;
        s.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(PendingPreset::fromChunk(s, c.length), nullptr) << c.what;
    }

    // A rest that does not read as an engine state applies nothing.
    Bytes broken = chunk();
    broken.resize(broken.size() - 2);
    OV::GP::MemoryStream s;
    s.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, broken.data(), broken.size());
    std::unique_ptr<PendingPreset> preset = PendingPreset::fromChunk(s, broken.size());
    // Parking succeeds because the block is whole and the rest is kept without being read; the
    // damage is found when the sound is applied.
    ASSERT_NE(preset, nullptr);
    const Bytes stateBefore = b.state();
    b.instrument.parameterCalls.clear();
    EXPECT_FALSE(target.applyPendingPreset(*preset, *b.engine, originUserInterface));
    EXPECT_EQ(compared(b.state(), stateBefore), "equal");
    // The engine state has to be read before the first parameter is set. In the other order a
    // broken rest would leave the new parameters on the old sound.
    EXPECT_TRUE(b.instrument.parameterCalls.empty());
    EXPECT_EQ(target.currentReadVersion(), -1);
}

} // namespace
} // namespace OV::HALVION
