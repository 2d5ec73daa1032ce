// Modulator preset files: every kind written and read back through real files (checked by xmllint),
// the documented load rules (sub-slot count mismatch, header without version, curve B's phase,
// ignored lengths), refused files, folder listing and new names, and names that try to leave the
// motions folder.
#include "synth/modules/ModulatorPresets_DSP.h"

#include "ModulationTestSupport.h"
#include "TableTestSupport.h"
#include "ovxml/v1/Init_OVXML.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

namespace fs = std::filesystem;
using TEST::FakeShapes;
using TEST::TestEngine;

// Both indices are nonzero and differ from each other, so a parameter id or source index worked
// out without its slot or envelope number would land somewhere these tests do not look.
constexpr int32_t slotIndex = 2;
constexpr int32_t envelopeIndex = 1;

// Applies the parameters a preset sets the way the engine's dispatch does: Saturn base values, the
// motion slot's switches and the envelope's velocity and key tracking.
class DispatchingInstrument : public TEST::FakeInstrument {
public:
    // The base class runs first, so values and parameterCalls record the call even when nothing
    // here reacts to the id. The null checks let calls arrive before Rig has set the pointers;
    // such calls are only recorded. Switches travel as floats and count as on above 0.5.
    void setParameter(int32_t id, float value, int32_t origin) override {
        FakeInstrument::setParameter(id, value, origin);
        if (motion && id == motionSettingId(motion->slot, MotionSetting::sync)) motion->setSync(value > 0.5f);
        if (motion && id == motionSettingId(motion->slot, MotionSetting::restart))
            motion->setRestart(value > 0.5f);
        if (motion && id == motionSettingId(motion->slot, MotionSetting::positionSync))
            motion->setPositionSync(value > 0.5f);
        if (envelope && id == envelopeSettingId(envelope->index, EnvelopeSetting::velocity))
            envelope->setVelocityAmount(value);
        if (envelope && id == envelopeSettingId(envelope->index, EnvelopeSetting::keyTracking))
            envelope->setKeyTracking(value);
        // Parameter ids are read from the slots on each call instead of being kept in a map, and
        // the search does not stop at a match. An id that no slot holds changes no base value.
        for (Saturn* slot : slots)
            if (slot->parameterId.load() == id) slot->setBaseValue(value);
    }

    // These pointers are not owned. Rig's constructor fills them with its own members, which sit
    // next to this instrument and are destroyed before it.
    MotionBase* motion = nullptr;
    EnvelopeMotion* envelope = nullptr;
    std::vector<Saturn*> slots;
};

// The motions folders inside the test's own folder.
class PresetFolders {
public:
    // The order matters. The folders must exist and both variables must be set before
    // prepareMotionFolders runs, because that call takes them up. The user's own motions folder is
    // deliberately left uncreated here, while the shared one is made by hand;
    // StartUpCreatesTheUserFolder relies on this difference. The OVXML check allows many fixtures
    // in one process.
    PresetFolders() {
        if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
        fs::create_directories(temp / "local" / "Orvalis" / "Halvion");
        fs::create_directories(temp / "common" / "Orvalis" / "Halvion" / "motions");
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (temp / "local").c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", (temp / "common").c_str(), 1);
        prepareMotionFolders();
    }
    // The folders are worked out again once the variables are gone, so that later tests do not
    // keep paths into this one. The temp member is destroyed only after this body has run.
    ~PresetFolders() {
        ::unsetenv("OV_FOLDER_LOCAL_APPDATA");
        ::unsetenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86");
        prepareMotionFolders();
    }
    // Built from temp alone, without asking the code under test, so that it can serve as the
    // expected value for userMotionFolder and presetPath.
    fs::path user() const { return temp / "local" / "Orvalis" / "Halvion" / "motions"; }
    fs::path shared() const { return temp / "common" / "Orvalis" / "Halvion" / "motions"; }

    TableTest::TempFolder temp;
};

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so it is flushed and closed at the end of this statement and the next
// line can already read the file. Existing content is replaced. A missing parent folder goes
// unreported, so callers create it first.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// xmllint's answer for an XPath expression over the file; empty when the file is not well formed.
std::string xpath(const fs::path& file, const std::string& expression) {
    // Both arguments stand in single quotes for the shell, so neither the expression nor the path
    // may contain one. Error output is dropped, which makes a missing xmllint look the same as a
    // malformed file: an empty answer.
    const std::string command =
        "xmllint --nonet --xpath '" + expression + "' '" + file.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    // xmllint ends its answer with a newline; removing it lets callers compare with plain text
    // such as "9".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Only exit status 0 counts, so a file that is absent, or an xmllint that cannot be started, also
// gives false.
bool wellFormed(const fs::path& file) {
    return std::system(("xmllint --noout --nonet '" + file.string() + "' 2>/dev/null").c_str()) == 0;
}

// One motion slot with its three listeners and its internal envelope, and one envelope.
class Rig {
public:
    // Each list gets six shapes, so the indices 0 to 5 used by the tests all exist. Their points
    // are constant because the preset tests compare shape indices and never the curves themselves.
    Rig() {
        for (auto list : {MotionShapeSource::List::lfo, MotionShapeSource::List::performer,
                          MotionShapeSource::List::envelope})
            for (int i = 0; i < 6; ++i)
                shapes.list(list).push_back(TEST::constantShape(0.1f * static_cast<float>(i)));
        // The modules are entered in the engine's source table under the same indices they were
        // constructed with. The table holds plain pointers to Rig's members.
        engine.sources[Source::firstMotionSlot + slotIndex] = &motion;
        engine.sources[Source::firstInternalEnvelope + slotIndex] = &internal;
        engine.sources[envelopeIndex] = &envelope;
        // The casts give the three modules one common pointer type, which the braced list needs.
        // Sample rate and block size are filled in before init and setSampleRate run, so neither
        // sees unset values.
        for (OV::DSP::OldEffectBase* module :
             {static_cast<OV::DSP::OldEffectBase*>(&motion), static_cast<OV::DSP::OldEffectBase*>(&internal),
              static_cast<OV::DSP::OldEffectBase*>(&envelope)}) {
            module->sampleRate = 48000.0f;
            module->blockSize = 32;
            module->init();
            module->setSampleRate();
        }
        // From here on a setParameter call reaches the modules as well as the recorded values. The
        // slot list holds the motion's four Saturns followed by all of the envelope's.
        instrument.motion = &motion;
        instrument.envelope = &envelope;
        instrument.slots = {&motion.ampSaturn, &motion.rateSaturn, &motion.crossfadeSaturn,
                            &motion.levelSaturn};
        for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
            instrument.slots.push_back(&envelope.saturn(k));
    }

    // A listener's preset can be read or written only after this call; RefusedFilesChangeNothing
    // shows both failing for one that was never attached. Each test attaches the one listener it
    // works with.
    void attach(MotionListener& listener) { motion.setListener(&listener); }

    // The cast lets the const motionState share this list with clearMotion, which needs to write.
    // The order amp, rate, crossfade, level is part of the text motionState builds, so states
    // compare only while it stays fixed.
    std::array<Saturn*, 4> motionSlots() const {
        MotionBase& m = const_cast<MotionBase&>(motion);
        return {&m.ampSaturn, &m.rateSaturn, &m.crossfadeSaturn, &m.levelSaturn};
    }

    // Distinct settings on the motion slot's header and slots.
    void editMotion() {
        // Switches and base values go through the instrument so that its recorded values and the
        // modules agree; the rest is set on the objects directly. The fractions are sums of powers
        // of two with few decimals, so six decimals in a file hold them exactly: 0.625 becomes
        // 0.625000 and reads back as the same float.
        motion.setMono(true);
        instrument.setParameter(motionSettingId(slotIndex, MotionSetting::sync), 1.0f, originUserInterface);
        instrument.setParameter(motionSettingId(slotIndex, MotionSetting::positionSync), 0.0f,
                                originUserInterface);
        instrument.setParameter(motionSettingId(slotIndex, MotionSetting::restart), 1.0f,
                                originUserInterface);
        motion.setNumerator(7);
        motion.setDenominatorIndex(5);
        instrument.setParameter(motion.ampSaturn.parameterId.load(), 0.625f, originUserInterface);
        instrument.setParameter(motion.rateSaturn.parameterId.load(), 0.25f, originUserInterface);
        instrument.setParameter(motion.crossfadeSaturn.parameterId.load(), 0.75f, originUserInterface);
        instrument.setParameter(motion.levelSaturn.parameterId.load(), 0.125f, originUserInterface);
        motion.rateSaturn.setSlotSource(0, 3);
        motion.rateSaturn.setSlotAmount(0, -0.5f);
        motion.rateSaturn.setSlotMode(0, 2);
        motion.levelSaturn.setSlotSource(0, 14);
        motion.levelSaturn.setSlotMute(0, true);
    }

    // Everything a motion preset restores, as text, so that two states compare in one assertion.
    std::string motionState() const {
        // Covers the header and the four slots only. Curves, phases, steps and the step range are
        // left to each test. The int casts make the flags print as digits whatever their stored
        // type.
        std::ostringstream s;
        s << int(motion.mono.load()) << int(motion.sync.load()) << int(motion.positionSync.load())
          << int(motion.restart.load()) << ' ' << motion.currentNumerator() << '/'
          << motion.denominatorIndex.load() << ' ';
        for (const Saturn* slot : motionSlots())
            s << slotState(*slot);
        return s.str();
    }

    // Gives the base value, then source:amount:mute:mode for each sub-slot, used or not. After
    // editMotion the rate slot begins "0.25[3:-0.5:0:2 " with its mute off. Floats print with six
    // significant digits, so smaller differences do not show.
    std::string slotState(const Saturn& slot) const {
        std::ostringstream s;
        s << slot.baseValue() << '[';
        for (int32_t k = 0; k < SaturnData::maxSlots; ++k)
            s << slot.slotSource[k].load() << ':' << slot.slotAmount[k].load() << ':'
              << int(slot.slotMute[k].load()) << ':' << slot.slotMode[k].load() << ' ';
        s << "] ";
        return s.str();
    }

    // Puts everything back to the state of a fresh rig.
    void clearMotion() {
        // Position sync goes back to 1 while editMotion sets it to 0, so a round trip has to bring
        // the 0 back from the file. The numerator returns to 1 and the denominator index to 2,
        // again unlike the edited 7 and 5.
        motion.setMono(false);
        for (int32_t id : {74, 78})
            instrument.setParameter(id + slotIndex, 0.0f, originUserInterface);
        instrument.setParameter(motionSettingId(slotIndex, MotionSetting::positionSync), 1.0f,
                                originUserInterface);
        motion.setNumerator(1);
        motion.setDenominatorIndex(2);
        // clearSlots takes care of the sub-slots; the base value is a parameter of its own and is
        // reset through the instrument.
        for (Saturn* slot : motionSlots()) {
            slot->clearSlots();
            instrument.setParameter(slot->parameterId.load(), 0.0f, originUserInterface);
        }
    }

    // Members are built in this order and destroyed in reverse, and both matter. The folders and
    // the shape source are in place before any module exists, the engine receives the instrument's
    // address and the modules receive the engine's. On the way out the modules go first and the
    // folders last.
    PresetFolders folders;
    FakeShapes shapes;
    DispatchingInstrument instrument;
    TestEngine engine{&instrument};
    MotionBase motion{&engine, slotIndex};
    InternalADMotion internal{&engine, slotIndex};
    EnvelopeMotion envelope{&engine, envelopeIndex};
    LFOMotion lfo{&engine};
    StepperMotion stepper{&engine};
    PerformerMotion performer{&engine};
};

TEST(ModulatorPresets, EnvelopeRoundTrip) {
    Rig rig;
    EnvelopeMotion& env = rig.envelope;
    // The nine slots get 0.05, 0.15 and so on up to 0.85. As no two are alike, slots written or
    // read in the wrong order would show up in the comparison.
    for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
        rig.instrument.setParameter(env.saturn(k).parameterId.load(), 0.05f + 0.1f * static_cast<float>(k),
                                    originUserInterface);
    env.saturn(2).setSlotSource(0, 22);
    env.saturn(2).setSlotAmount(0, 0.375f);
    env.saturn(7).setSlotSource(0, 5);
    env.saturn(7).setSlotMode(0, 1);
    rig.instrument.setParameter(envelopeSettingId(envelopeIndex, EnvelopeSetting::velocity), 0.3f,
                                originUserInterface);
    rig.instrument.setParameter(envelopeSettingId(envelopeIndex, EnvelopeSetting::keyTracking), 0.7f,
                                originUserInterface);
    env.setFromZero(false);
    env.setLinear(true);
    env.setGateMode(2);
    env.setLoopCount(5);
    env.setMorphShape(0, 3);
    env.setMorphShape(1, 4);

    std::string before;
    for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
        before += rig.slotState(env.saturn(k));
    ASSERT_TRUE(writeEnvelopePreset("Pluck", env));

    const fs::path file = rig.folders.user() / "Pluck.env";
    ASSERT_TRUE(wellFormed(file));
    // The file is checked by an outside parser, so a mistake shared by writer and reader cannot
    // hide. XPath counts from 1: SAT[3] is saturn(2), whose amount was set to 0.375. The
    // expression *[10] takes the tenth child whatever its name, so that check also depends on the
    // order of elements.
    EXPECT_EQ(xpath(file, "count(/ENVELOPE/SAT)"), "9");
    EXPECT_EQ(xpath(file, "string(/ENVELOPE/SAT[1]/@Name)"), "DLY");
    EXPECT_EQ(xpath(file, "string(/ENVELOPE/SAT[9]/@Name)"), "REL");
    EXPECT_EQ(xpath(file, "string(/ENVELOPE/SAT[3]/MOD/@Amount)"), "0.375000");
    EXPECT_EQ(xpath(file, "string(/ENVELOPE/MISC/@Loop)"), "5");
    EXPECT_EQ(xpath(file, "string(/ENVELOPE/MISC/@Vel)"), "0.300000");
    EXPECT_EQ(xpath(file, "string(/ENVELOPE/*[10]/@Morph2)"), "4");

    // Everything is moved away from the saved values before reading, so whatever matches
    // afterwards must have come from the file.
    for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k) {
        env.saturn(k).clearSlots();
        rig.instrument.setParameter(env.saturn(k).parameterId.load(), 0.0f, originUserInterface);
    }
    env.setFromZero(true);
    env.setLinear(false);
    env.setGateMode(0);
    env.setLoopCount(1);
    env.setMorphShape(0, 0);
    env.setMorphShape(1, 0);
    rig.instrument.setParameter(envelopeSettingId(envelopeIndex, EnvelopeSetting::velocity), 0.0f,
                                originUserInterface);
    rig.instrument.setParameter(envelopeSettingId(envelopeIndex, EnvelopeSetting::keyTracking), 0.0f,
                                originUserInterface);

    ASSERT_TRUE(readEnvelopePreset("Pluck", env, true));
    std::string after;
    for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
        after += rig.slotState(env.saturn(k));
    EXPECT_EQ(after, before);
    EXPECT_FLOAT_EQ(env.velocityAmount.load(), 0.3f);
    EXPECT_FLOAT_EQ(env.keyTracking.load(), 0.7f);
    EXPECT_EQ(env.fromZero.load(), 0);
    EXPECT_EQ(env.linear.load(), 1);
    EXPECT_EQ(env.gateMode.load(), 2);
    EXPECT_EQ(env.loopCountValue(), 5);
    EXPECT_EQ(env.morphShape[0].load(), 3u);
    EXPECT_EQ(env.morphShape[1].load(), 4u);
    // The count is one and not two: clearing the slot gave up the first use of source 5, and
    // reading the preset took it again once.
    EXPECT_EQ(rig.instrument.sourceUseCount(5), 1);
}

TEST(ModulatorPresets, LfoRoundTripKeepsCurveBsPhase) {
    Rig rig;
    rig.attach(rig.lfo);
    rig.editMotion();
    rig.lfo.setCurveShape(0, 4);
    rig.lfo.setCurveShape(1, 5);
    rig.lfo.setPhase(0, 0.25f);
    rig.lfo.setPhase(1, 0.5f);
    // The attack and decay belong to the internal envelope of the motion slot, a module separate
    // from the LFO, yet they are saved and restored with the LFO's preset.
    rig.internal.setAttack(0.2f);
    rig.internal.setDecay(0.9f);
    const std::string before = rig.motionState();
    ASSERT_TRUE(writeLfoPreset("Wobble", rig.lfo));

    const fs::path file = rig.folders.user() / "Wobble.lfo";
    ASSERT_TRUE(wellFormed(file));
    EXPECT_EQ(xpath(file, "string(/LFO/MTN/@VERS)"), "2");
    EXPECT_EQ(xpath(file, "string(/LFO/MTN/SAT[2]/@Name)"), "SPD");
    EXPECT_EQ(xpath(file, "string(/LFO/MTN/@Num)"), "7");
    EXPECT_EQ(xpath(file, "string(/LFO/MISC/@Phase)"), "0.250000");

    rig.clearMotion();
    rig.lfo.setCurveShape(0, 0);
    rig.lfo.setCurveShape(1, 0);
    rig.lfo.setPhase(0, 0.0f);
    // Curve B was saved while its phase was 0.5 and now holds 0.875. The check after reading can
    // therefore tell three outcomes apart: 0.5 would mean restored, 0.25 copied from curve A, and
    // 0.875 left alone, which is the rule.
    rig.lfo.setPhase(1, 0.875f);
    rig.internal.setAttack(0.5f);
    rig.internal.setDecay(0.5f);
    // Guards the test itself: if clearing had not changed the state, the equality after reading
    // would prove nothing.
    ASSERT_NE(rig.motionState(), before);

    ASSERT_TRUE(readLfoPreset("Wobble", rig.lfo, true));
    EXPECT_EQ(rig.motionState(), before);
    EXPECT_EQ(rig.lfo.curveShape[0].load(), 4u);
    EXPECT_EQ(rig.lfo.curveShape[1].load(), 5u);
    EXPECT_FLOAT_EQ(rig.lfo.phaseOffset[0].load(), 0.25f);
    EXPECT_FLOAT_EQ(rig.lfo.phaseOffset[1].load(), 0.875f);
    EXPECT_FLOAT_EQ(rig.internal.attack.load(), 0.2f);
    EXPECT_FLOAT_EQ(rig.internal.decay.load(), 0.9f);
}

TEST(ModulatorPresets, StepperRoundTrip) {
    Rig rig;
    rig.attach(rig.stepper);
    rig.editMotion();
    // Values run from -0.5 to 0.4375 in sixteenths, which six decimals hold exactly. Glide is on
    // for every third step and amp for every second, so step 3 has glide without amp and step 2
    // the reverse; mixing up the two flags would fail.
    for (int32_t s = 0; s < 16; ++s) {
        rig.stepper.setStepValue(s, static_cast<float>(s) / 16.0f - 0.5f);
        rig.stepper.setStepGlide(s, s % 3 == 0);
        rig.stepper.setStepAmp(s, s % 2 == 0);
    }
    // The range is kept by the motion slot and the start step by the stepper, but one preset
    // carries both.
    rig.motion.setStepRange(2, 11);
    rig.stepper.setStartStep(5);
    const std::string before = rig.motionState();
    ASSERT_TRUE(writeStepperPreset("Seq", rig.stepper));

    const fs::path file = rig.folders.user() / "Seq.stp";
    ASSERT_TRUE(wellFormed(file));
    EXPECT_EQ(xpath(file, "count(/STEPPER/STEP)"), "16");
    EXPECT_EQ(xpath(file, "string(/STEPPER/STEP[16]/@Lgth)"), "1");
    EXPECT_EQ(xpath(file, "string(/STEPPER/RNG/@End)"), "11");

    rig.clearMotion();
    for (int32_t s = 0; s < 16; ++s) {
        rig.stepper.setStepValue(s, 0.0f);
        rig.stepper.setStepGlide(s, false);
        rig.stepper.setStepAmp(s, false);
    }
    rig.motion.setStepRange(0, 15);
    rig.stepper.setStartStep(0);

    ASSERT_TRUE(readStepperPreset("Seq", rig.stepper, true));
    EXPECT_EQ(rig.motionState(), before);
    for (int32_t s = 0; s < 16; ++s) {
        EXPECT_FLOAT_EQ(rig.stepper.stepValue[s].load(), static_cast<float>(s) / 16.0f - 0.5f) << s;
        EXPECT_EQ(rig.stepper.stepGlide[s].load(), s % 3 == 0 ? 1 : 0) << s;
        EXPECT_EQ(rig.stepper.stepAmp[s].load(), s % 2 == 0 ? 1 : 0) << s;
    }
    EXPECT_EQ(rig.motion.firstStep.load(), 2);
    EXPECT_EQ(rig.motion.lastStep.load(), 11);
    EXPECT_EQ(rig.stepper.startStep.load(), 5);
}

TEST(ModulatorPresets, PerformerRoundTripIgnoresTheLengths) {
    Rig rig;
    rig.attach(rig.performer);
    rig.editMotion();
    // The two layers never hold the same shape in a step, since their indices are two apart modulo
    // six, which also keeps them within the six installed shapes. Level A rises from 0 to 0.9375
    // while B falls from 1 to 0.0625. Crossfade falls on steps 1, 5, 9 and 13, amp on 0, 5, 10 and
    // 15.
    for (int32_t s = 0; s < 16; ++s) {
        rig.performer.setStepShape(s, 0, s % 6);
        rig.performer.setStepShape(s, 1, (s + 2) % 6);
        rig.performer.setStepShapeLevel(s, 0, 0.0625f * static_cast<float>(s));
        rig.performer.setStepShapeLevel(s, 1, 1.0f - 0.0625f * static_cast<float>(s));
        rig.performer.setStepCrossfade(s, s % 4 == 1);
        rig.performer.setStepAmp(s, s % 5 == 0);
    }
    rig.motion.setStepRange(1, 9);
    rig.performer.setStartStep(3);
    ASSERT_TRUE(writePerformerPreset("Gesture", rig.performer));

    // Lengths other than the written 1.000000 change nothing.
    const fs::path file = rig.folders.user() / "Gesture.prf";
    ASSERT_TRUE(wellFormed(file));
    EXPECT_EQ(xpath(file, "string(/PERFORMER/STEP[1]/@LA)"), "1.000000");
    std::string text = readText(file);
    // The search text includes its quotes, hence ten characters. The loop ends because the
    // replacement no longer matches. It changes every attribute with this value, not just lengths:
    // step 0's level B is 1 - 0 and so is written as 1.000000 too.
    for (size_t at; (at = text.find("\"1.000000\"")) != std::string::npos;)
        text.replace(at, 10, "\"0.250000\"");
    writeText(file, text);

    for (int32_t s = 0; s < 16; ++s) {
        rig.performer.setStepShape(s, 0, 0);
        rig.performer.setStepShape(s, 1, 0);
        rig.performer.setStepShapeLevel(s, 0, 0.5f);
        rig.performer.setStepShapeLevel(s, 1, 0.5f);
        rig.performer.setStepCrossfade(s, false);
        rig.performer.setStepAmp(s, false);
    }
    rig.motion.setStepRange(0, 15);

    ASSERT_TRUE(readPerformerPreset("Gesture", rig.performer, true));
    for (int32_t s = 0; s < 16; ++s) {
        EXPECT_EQ(rig.performer.stepShape[s][0].load(), static_cast<uint32_t>(s % 6)) << s;
        EXPECT_EQ(rig.performer.stepShape[s][1].load(), static_cast<uint32_t>((s + 2) % 6)) << s;
        // Step 0's level B of 1.0 was replaced above along with the lengths.
        if (s > 0) {
            EXPECT_FLOAT_EQ(rig.performer.stepLevel[s][1].load(), 1.0f - 0.0625f * static_cast<float>(s))
                << s;
        }
        EXPECT_FLOAT_EQ(rig.performer.stepLevel[s][0].load(), 0.0625f * static_cast<float>(s)) << s;
        EXPECT_EQ(rig.performer.stepCrossfade[s].load(), s % 4 == 1 ? 1 : 0) << s;
        EXPECT_EQ(rig.performer.stepAmp[s].load(), s % 5 == 0 ? 1 : 0) << s;
    }
    EXPECT_EQ(rig.motion.firstStep.load(), 1);
    EXPECT_EQ(rig.motion.lastStep.load(), 9);
    EXPECT_EQ(rig.performer.startStep.load(), 3);
}

// A hand-written LFO file with a header of the given attributes and the given first slot.
std::string lfoDocument(const std::string& header, const std::string& ampSlot) {
    // The three filler slots follow the given first one and complete the set of four. They carry
    // the name X, and a document built this way still loads successfully, so a slot's name need
    // not match.
    const std::string slot =
        "<SAT Name=\"X\" Value=\"0.5\"><MOD ID=\"-1\" Amount=\"0\" Mute=\"0\" Mode=\"0\"/></SAT>";
    return "<?xml version=\"1.0\"?><LFO><MTN " + header + ">" + ampSlot + slot + slot + slot +
           "</MTN><MISC CuA=\"1\" CuB=\"1\" Phase=\"0.5\" Iatk=\"0.5\" Idcy=\"0.5\"/></LFO>";
}

const char* const fullHeader =
    "VERS=\"2\" Mono=\"0\" Sync=\"1\" SyncPos=\"0\" Rstt=\"0\" Num=\"3\" Den=\"1\"";

TEST(ModulatorPresets, ASlotWithMoreSubSlotsThanItHoldsIsClearedButKeepsItsValue) {
    Rig rig;
    rig.attach(rig.lfo);
    // Source 2 is in use before the file is read, and the file names it again. The later count of
    // zero shows that the old assignment was dropped and the new one not taken.
    rig.motion.ampSaturn.setSlotSource(0, 2);
    const std::string three =
        "<SAT Name=\"AMP\" Value=\"0.8\"><MOD ID=\"1\" Amount=\"0.5\" Mute=\"0\" Mode=\"0\"/>"
        "<MOD ID=\"2\" Amount=\"0.5\" Mute=\"0\" Mode=\"0\"/>"
        "<MOD ID=\"3\" Amount=\"0.5\" Mute=\"0\" Mode=\"0\"/></SAT>";
    writeText(rig.folders.user() / "Three.lfo", lfoDocument(fullHeader, three));

    // False here does not mean that nothing happened: the slot's value and the rest of the
    // document are applied all the same.
    EXPECT_FALSE(readLfoPreset("Three", rig.lfo, true));
    EXPECT_FLOAT_EQ(rig.motion.ampSaturn.baseValue(), 0.8f);
    for (int32_t k = 0; k < SaturnData::maxSlots; ++k)
        EXPECT_EQ(rig.motion.ampSaturn.slotSource[k].load(), Source::none) << k;
    EXPECT_EQ(rig.instrument.sourceUseCount(1), 0);
    EXPECT_EQ(rig.instrument.sourceUseCount(2), 0);
    // The rest of the file was applied.
    EXPECT_EQ(rig.motion.sync.load(), 1);
    EXPECT_EQ(rig.motion.currentNumerator(), 3);
    EXPECT_EQ(rig.lfo.curveShape[0].load(), 1u);
}

TEST(ModulatorPresets, AHeaderWithoutVersionTurnsPositionSyncOn) {
    Rig rig;
    rig.attach(rig.lfo);
    // Switched off first, and the file itself says SyncPos 0, so the 1 found after reading can
    // only come from the missing version.
    rig.instrument.setParameter(motionSettingId(slotIndex, MotionSetting::positionSync), 0.0f,
                                originUserInterface);
    ASSERT_EQ(rig.motion.positionSync.load(), 0);
    const std::string slot =
        "<SAT Name=\"AMP\" Value=\"0.5\"><MOD ID=\"-1\" Amount=\"0\" Mute=\"0\" Mode=\"0\"/></SAT>";
    writeText(rig.folders.user() / "Old.lfo",
              lfoDocument("Mono=\"0\" Sync=\"1\" SyncPos=\"0\" Rstt=\"0\" Num=\"1\" Den=\"2\"", slot));

    EXPECT_TRUE(readLfoPreset("Old", rig.lfo, true));
    EXPECT_EQ(rig.motion.positionSync.load(), 1);
    // The recorded value is checked beside the motion's own flag, because the instrument and the
    // motion must not disagree after a load.
    EXPECT_FLOAT_EQ(rig.instrument.values[motionSettingId(slotIndex, MotionSetting::positionSync)], 1.0f);
}

TEST(ModulatorPresets, RefusedFilesChangeNothing) {
    Rig rig;
    rig.attach(rig.lfo);
    rig.editMotion();
    const std::string before = rig.motionState();
    const std::string slot =
        "<SAT Name=\"AMP\" Value=\"0.1\"><MOD ID=\"4\" Amount=\"1\" Mute=\"0\" Mode=\"0\"/></SAT>";
    // Character 120 falls inside the first slot's Value attribute, after a complete header. As
    // that header must not take effect either, the whole text has to parse before anything is
    // applied.
    writeText(rig.folders.user() / "Broken.lfo", lfoDocument(fullHeader, slot).substr(0, 120));
    // This document is well formed and its header is valid; only the root element is of another
    // kind.
    writeText(rig.folders.user() / "Envelope.lfo",
              "<?xml version=\"1.0\"?><ENVELOPE><MTN " + std::string(fullHeader) + "/></ENVELOPE>");
    writeText(
        rig.folders.user() / "Entity.lfo",
        "<?xml version=\"1.0\"?><!DOCTYPE LFO [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><LFO>&x;</LFO>");
    // A directory bearing a preset's file name exists on disk but cannot be read as a preset.
    fs::create_directories(rig.folders.user() / "Folder.lfo");
    // editMotion's own calls are dropped, so the empty list checked below speaks for the reads
    // alone. It would catch even a call that sets a value to what it already was.
    rig.instrument.parameterCalls.clear();

    for (const char* name : {"Missing", "Broken", "Envelope", "Entity", "Folder"})
        EXPECT_FALSE(readLfoPreset(name, rig.lfo, true)) << name;
    EXPECT_EQ(rig.motionState(), before);
    EXPECT_TRUE(rig.instrument.parameterCalls.empty());

    // A listener that is not attached to a motion slot neither reads nor writes.
    ASSERT_TRUE(writeLfoPreset("Good", rig.lfo));
    // Good is a valid preset and the engine is the same, so the missing attachment is the only
    // reason left for a refusal.
    LFOMotion loose{&rig.engine};
    EXPECT_FALSE(readLfoPreset("Good", loose, true));
    EXPECT_FALSE(writeLfoPreset("Loose", loose));
    EXPECT_FALSE(fs::exists(rig.folders.user() / "Loose.lfo"));
}

TEST(ModulatorPresets, ATruncatedDocumentKeepsWhatItApplied) {
    Rig rig;
    rig.attach(rig.stepper);
    ASSERT_TRUE(writeStepperPreset("Full", rig.stepper));
    // Only the header and three steps.
    writeText(
        rig.folders.user() / "Short.stp",
        "<?xml version=\"1.0\"?><STEPPER><MTN VERS=\"2\" Mono=\"1\" Sync=\"0\" SyncPos=\"1\" Rstt=\"0\" "
        "Num=\"1\" Den=\"2\"/><STEP Value=\"0.5\" Glide=\"1\" Amp=\"0\" Lgth=\"1\"/></STEPPER>");
    // The document is well formed but has no slots, a single step and no range. In contrast to the
    // refused files, false comes with changes already made here, and a caller must not take it to
    // mean that the old state survived.
    EXPECT_FALSE(readStepperPreset("Short", rig.stepper, true));
    EXPECT_EQ(rig.motion.mono.load(), 1);
}

TEST(ModulatorPresets, ListingTakesTheExactExtensionFromTheChosenFolder) {
    PresetFolders folders;
    for (const char* file : {"Pad.env", "Pad.ENV", "Bass.env", "Lead.lfo", "notes.txt"})
        writeText(folders.user() / file, "x");
    writeText(folders.shared() / "Factory.env", "x");

    // The entry put in beforehand shows that listPresets appends and does not clear. Sorting
    // starts behind it, because a folder's entries come in no particular order.
    std::vector<std::string> names{"kept"};
    listPresets(PresetKind::envelope, true, names);
    std::sort(names.begin() + 1, names.end());
    // Pad appears once, as the extension's case must match. The files hold only "x", so listing
    // does not depend on their content.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "Bass", "Pad"}));

    names.clear();
    listPresets(PresetKind::envelope, false, names);
    EXPECT_EQ(names, std::vector<std::string>{"Factory"});

    // A folder that does not exist gives an empty list, not an exception.
    fs::remove_all(folders.shared());
    names.clear();
    listPresets(PresetKind::envelope, false, names);
    EXPECT_TRUE(names.empty());
}

TEST(ModulatorPresets, NewNamesSkipTakenOnes) {
    PresetFolders folders;
    writeText(folders.user() / "MyLFO1.lfo", "x");
    writeText(folders.user() / "MyLFO2.lfo", "x");
    // This name is taken only under the LFO extension, so the envelope kind may still use
    // MyEnvelope1. Numbers are tried per kind, and with MyLFO1 and MyLFO2 present the next LFO
    // name is MyLFO3.
    writeText(folders.user() / "MyEnvelope1.lfo", "x");
    EXPECT_EQ(newPresetName(PresetKind::lfo), "MyLFO3");
    EXPECT_EQ(newPresetName(PresetKind::envelope), "MyEnvelope1");
    EXPECT_EQ(newPresetName(PresetKind::performer), "MyPerformer1");
}

TEST(ModulatorPresets, StartUpCreatesTheUserFolder) {
    PresetFolders folders;
    // The fixture made only the parent of this folder, so its presence is the work of
    // prepareMotionFolders.
    EXPECT_TRUE(fs::is_directory(folders.user()));
    EXPECT_EQ(userMotionFolder(), folders.user());
    EXPECT_EQ(sharedMotionFolder(), folders.shared());
    EXPECT_EQ(presetPath("Pad", PresetKind::stepper, true), folders.user() / "Pad.stp");
    // What follows the dot is replaced by the kind's extension, so Pad.old and Pad lead to the
    // same file.
    EXPECT_EQ(presetPath("Pad.old", PresetKind::performer, false), folders.shared() / "Pad.prf");

    // Without a user data folder there are no user presets.
    ::setenv("OV_FOLDER_LOCAL_APPDATA", "", 1);
    // The folders are prepared again to take up the emptied variable. From then on an empty path
    // stands for "no such place", and listing adds nothing.
    prepareMotionFolders();
    EXPECT_TRUE(presetPath("Pad", PresetKind::stepper, true).empty());
    std::vector<std::string> names;
    listPresets(PresetKind::stepper, true, names);
    EXPECT_TRUE(names.empty());
}

TEST(ModulatorPresets, NamesNeverLeaveTheMotionsFolder) {
    Rig rig;
    rig.attach(rig.lfo);
    // A file a hostile name would reach if it were joined as it is.
    fs::create_directories(rig.folders.temp / "local" / "Orvalis" / "Halvion" / "escape");
    // This is the parent of the user's motions folder, so "../Victim" joined to that folder would
    // name exactly the file written here.
    const fs::path outside = rig.folders.temp / "local" / "Orvalis" / "Halvion";
    writeText(outside / "Victim.lfo", lfoDocument(fullHeader, ""));

    // The entry with a zero byte gives its length, 8, because a plain literal would end at "Pad"
    // and be an ordinary name. "a..b" could not leave the folder but is refused too, as are
    // leading dots, separators of either style and control characters.
    const std::string hostile[] = {"../Victim",
                                   "../../Halvion/Victim",
                                   "..",
                                   ".",
                                   "",
                                   "a/b",
                                   "/tmp/x",
                                   "..\\Victim",
                                   std::string("Pad\0.lfo", 8),
                                   "escape/../../Victim",
                                   "Pad\x01",
                                   "Pad\nx",
                                   ".hidden",
                                   "..Pad",
                                   "a..b"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        // An empty path is the refusal on which the calls below build. It is checked for every
        // kind and both folders, since the name rules depend on neither.
        for (PresetKind kind :
             {PresetKind::envelope, PresetKind::lfo, PresetKind::stepper, PresetKind::performer}) {
            EXPECT_TRUE(presetPath(name, kind, true).empty());
            EXPECT_TRUE(presetPath(name, kind, false).empty());
        }
        // The LFO is attached and the envelope complete, so the name alone can make these calls
        // fail.
        EXPECT_FALSE(writeLfoPreset(name, rig.lfo));
        EXPECT_FALSE(writeEnvelopePreset(name, rig.envelope));
        EXPECT_FALSE(readLfoPreset(name, rig.lfo, true));
        EXPECT_FALSE(presetExists(name, PresetKind::lfo, true));
        EXPECT_FALSE(deletePreset(name, PresetKind::lfo));
    }
    // Nothing was written anywhere but inside the motions folders.
    std::vector<fs::path> written;
    // The walk starts at the root of the test's folder, above every place the relative names could
    // reach. Expecting exactly one file also shows that the victim was not deleted.
    for (const auto& entry : fs::recursive_directory_iterator(rig.folders.temp.path()))
        if (entry.is_regular_file()) written.push_back(entry.path());
    EXPECT_EQ(written, std::vector<fs::path>{outside / "Victim.lfo"});
    // A single dot inside a name is fine: it never makes a folder of its own.
    EXPECT_EQ(presetPath("Pad.v2", PresetKind::lfo, true).parent_path(), rig.folders.user());
}

TEST(ModulatorPresets, ExistAndDeleteInTheUserFolderOnly) {
    Rig rig;
    rig.attach(rig.lfo);
    ASSERT_TRUE(writeLfoPreset("Wobble", rig.lfo));
    writeText(rig.folders.shared() / "Factory.lfo", lfoDocument(fullHeader, ""));
    // Wobble and Factory are each looked up in both folders, so an answer taken from the wrong
    // folder fails one of the two rows.
    const struct {
        const char* name;
        bool user;
        bool exists;
    } cases[] = {{"Wobble", true, true},
                 {"Wobble", false, false},
                 {"Factory", false, true},
                 {"Factory", true, false},
                 {"Missing", true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(presetExists(c.name, PresetKind::lfo, c.user), c.exists) << c.name << " " << c.user;
    EXPECT_FALSE(presetExists("Wobble", PresetKind::envelope, true)) << "another kind's extension";

    // Deleting touches the user folder alone: a shared preset of the name stays.
    EXPECT_FALSE(deletePreset("Factory", PresetKind::lfo));
    // The false result alone would not prove that the shared file survived, so it is looked up on
    // disk.
    EXPECT_TRUE(fs::is_regular_file(rig.folders.shared() / "Factory.lfo"));
    EXPECT_TRUE(deletePreset("Wobble", PresetKind::lfo));
    EXPECT_FALSE(presetExists("Wobble", PresetKind::lfo, true));
    // Deleting a preset that is no longer there reports false, so true means that a file was
    // really removed.
    EXPECT_FALSE(deletePreset("Wobble", PresetKind::lfo)) << "already gone";
}

} // namespace
} // namespace OV::HALVION
