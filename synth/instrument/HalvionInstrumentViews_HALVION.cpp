// The instrument's editor views: copies and narrow answers read from the engine for the panels.
#include "synth/instrument/HalvionInstrument_HALVION.h"
// The engine the instrument owns, before Qt's headers: its modules name members "slots".
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"

#include "abFramework/InterfaceBase_AB.h"
#include "synth/engine/KeyTracker_HALVION.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/PiecewiseLinearCurve_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace OV::HALVION {

namespace {
// The indices the editors' reads and edits name; one out of range reads empty and edits nothing.
bool isMotionSlot(int32_t slot) {
    // Both ends are tested because the index is signed: -1 fails the first test and motionSlots
    // itself the second, so the last slot accepted is motionSlots - 1.
    return slot >= 0 && slot < HalvionAudio::motionSlots;
}
bool isEnvelope(int32_t envelope) {
    return envelope >= 0 && envelope < HalvionAudio::envelopeCount;
}
bool isInternalEnvelope(int32_t envelope) {
    return envelope >= 0 && envelope < HalvionAudio::internalEnvelopeCount;
}
} // namespace

PublishedValues HalvionInstrument::engineReadout() const {
    // Without an engine the panels get a value-initialised PublishedValues, so they need no null
    // test of their own.
    return engine != nullptr ? engine->published().read() : PublishedValues{};
}

void HalvionInstrument::meterPeaksShown() {
    // engineReadout does not make this call, so a panel that has shown the peaks must make it as a
    // step of its own.
    if (engine != nullptr) engine->peaksRead();
}

// sectionStates copies the targets with a literal 4, and setModOscillatorPage takes targetKinds as
// its limit; a new kind stops the build here until that loop follows.
static_assert(ModulationOscillator::targetKinds == 4);
// The copy of the chain runs to the view's length but indexes the engine's chain, so the two
// lengths must agree.
static_assert(SectionStates::chainLength == HalvionAudio::insertChainLength);
// The feedback position crosses to the view as a plain number, which names the same place on both
// sides only while the two ranges are equal.
static_assert(SectionStates::feedbackPositionFirst == HalvionAudio::feedbackPositionFirst &&
              SectionStates::feedbackPositionLast == HalvionAudio::feedbackPositionLast);

// Each field is read by itself with no lock around the whole copy, so a change made meanwhile can
// show in the later fields and not in the earlier ones.
SectionStates HalvionInstrument::sectionStates() const {
    SectionStates s;
    if (engine == nullptr) return s;
    const HalvionAudio& e = *engine;
    for (int32_t n = 0; n < 3; ++n) {
        s.oscillatorOff[n] = e.oscillatorOff(n);
        const auto& oscillator = e.wavetableOscillators().oscillators[n];
        s.oscillatorWavetable[n] = oscillator.wavetableId.load();
        s.oscillatorMode[n] = oscillator.mode.load();
    }
    s.noiseOff = e.noiseOff();
    s.noiseTable = e.noiseTableSelected();
    for (int32_t n = 0; n < 2; ++n) {
        s.filterOff[n] = e.filterOff(n);
        s.filterType[n] = e.filterType(n);
        s.insertOff[n] = e.insertOff(n);
        s.insertType[n] = e.insert(n).menuType.load();
        s.masterEffectOff[n] = e.masterEffectOff(n);
        s.masterEffectType[n] = e.masterEffect(n).menuType.load();
        // An effect has two sides with a sync setting each; the denominator travels as an index,
        // not as the number itself.
        const SingleMasterEffect::SyncSettings& sync = e.masterEffect(n).sync;
        for (int32_t side = 0; side < 2; ++side) {
            s.masterEffectSync[n].numerator[side] = sync.numerator[side].load();
            s.masterEffectSync[n].denominatorIndex[side] = sync.denominatorIndex[side].load();
        }
    }
    s.ampOff = e.ampSwitchedOff();
    s.bypassOff = e.bypassSwitchedOff();
    s.feedbackOff = e.feedbackOff();
    // This flag has the opposite sense of the section switches around it: true means on here,
    // while ampOff, feedbackOff and the others are true when the section is off.
    s.equalizerOn = e.masterEqualizer().on.load() != 0;
    s.modOscillatorOff = e.modOscillatorOff();
    for (int32_t r = 0; r < 4; ++r)
        s.modOscillatorTarget[r] = e.modOscillator().selection[r].load();
    s.modOscillatorPage = e.modOscillator().editorPage;
    s.bypassSource = e.bypassSourceSelected();
    s.bypassTarget = e.bypassTargetSelected();
    s.feedbackPosition = e.feedbackPositionSelected();
    for (int32_t i = 0; i < SectionStates::chainLength; ++i)
        s.chainEntry[i] = e.chainEntry(i);
    return s;
}

// Like sectionStates, this returns the struct's own defaults when there is no engine, and
// otherwise reads the engine's getters one after another.
PlaySettings HalvionInstrument::playSettings() const {
    PlaySettings s;
    if (engine == nullptr) return s;
    const HalvionAudio& e = *engine;
    s.maxVoices = e.maxVoiceCount();
    s.unisonCount = e.unisonCountSet();
    s.voiceMode = e.voiceModeSet();
    s.triggerMode = e.triggerModeSet();
    for (int32_t k = 0; k < 3; ++k)
        s.unisonSpread[k] = e.unisonSpreadOn(k);
    s.unisonPanCentered = e.unisonPanCentered();
    s.glideEqual = e.glideTraversalEqual();
    s.phaseReset = e.phaseResetApplied();
    // The engine's pitch panel values 0 to 3 fill the array. setStartPhase takes the same indices,
    // and an assertion near the end of the file holds the array at four entries.
    for (int32_t n = 0; n < 4; ++n)
        s.startPhase[n] = e.pitchPanelValue(n);
    s.bendUp = e.bendRangeUpSet();
    s.bendDown = e.bendRangeDownSet();
    s.vibratoMono = e.vibratoMono();
    s.globalQuality = e.globalQuality();
    s.soundQuality = e.soundQuality();
    s.externalSync = e.externalSyncOn();
    s.tempo = e.tempoSet();
    s.globalTune = e.globalTuneSet();
    s.envelopeHoldRelease = e.envelopeHoldReleaseOn();
    return s;
}

// The pair holds the attack first and the decay second; without an engine both read 0.5.
std::pair<float, float> HalvionInstrument::internalEnvelopeTimes(int32_t envelope) const {
    if (engine == nullptr) return {0.5f, 0.5f};
    const InternalADMotion& motion = engine->internalEnvelope(envelope);
    return {motion.attack.load(), motion.decay.load()};
}

// The answer is put together from three places: type and step range from the engine by slot, mono
// and sync from the slot's base motion, and the shape from its performer.
MotionSlotState HalvionInstrument::motionSlotState(int32_t slot) const {
    MotionSlotState s;
    if (engine == nullptr) return s;
    s.type = engine->motionSlotType(slot);
    // std::tie unpacks the returned pair in order, so motionRange must give the first step before
    // the last.
    std::tie(s.firstStep, s.lastStep) = engine->motionRange(slot);
    const MotionBase& motion = engine->motionSlot(slot);
    s.mono = motion.mono.load() != 0;
    s.syncNumerator = motion.currentNumerator();
    s.syncDenominatorIndex = motion.denominatorIndex.load();
    // The slot's type is not asked here, so the field is filled even when the slot does not run a
    // performer.
    s.performerShape = engine->performerMotion(slot).selectedElement.load();
    return s;
}

// The answer is -1 when there is no step to mark: no engine, a negative slot, another sequencer
// attached to the slot, or no voice sounding. Otherwise it is the step counter of one chosen
// voice.
int32_t HalvionInstrument::playingStep(int32_t slot, StepSequencer kind) const {
    if (engine == nullptr || slot < 0) return -1;
    const MotionBase& base = engine->motionSlot(slot);
    // Both branches are cast to the shared base because the conditional operator needs one common
    // type, and the code below reads only what both sequencers have.
    const StepperBaseMotion& motion =
        kind == StepSequencer::performer
            ? static_cast<const StepperBaseMotion&>(engine->performerMotion(slot))
            : static_cast<const StepperBaseMotion&>(engine->stepperMotion(slot));
    // A slot offers both a stepper and a performer, and the base motion's listener shows which one
    // is attached. If it is not the one asked for, that one's counter is not read.
    if (base.listener != &motion) return -1;
    // A step counter keeps the value the last voice left in it: with no voice sounding no step plays.
    if (engine->published().read().voiceCount <= 0) return -1;
    // A mono motion is read at index 0, any other at the lead voice. The clamp keeps the index
    // within 0 to 63: a lead voice of -1 reads entry 0, and 70 would read entry 63.
    const int32_t voice = base.mono.load() != 0 ? 0 : std::clamp(motion.engine->leadVoice.load(), 0, 63);
    return motion.step[voice].load();
}

float HalvionInstrument::lastVoiceKey() const {
    // The -1 is the answer without an engine; with one, the engine's own value is passed on
    // unchanged.
    return engine != nullptr ? engine->lastVoiceKey() : -1.0f;
}

std::string HalvionInstrument::macroName(int32_t macro) const {
    return engine != nullptr ? engine->macroName(macro) : std::string();
}

uint32_t HalvionInstrument::usedMacroMask() const {
    // Without an engine the mask is 0, which reads as no macro in use.
    return engine != nullptr ? engine->usedMacroMask() : 0;
}

// The panels' section commands --------------------------------------------------------------------

void HalvionInstrument::setMotionSlotMono(int32_t slot, bool mono) {
    // The setting also decides which counter playingStep reads: entry 0 with mono on, the lead
    // voice's entry with it off.
    if (engine != nullptr && isMotionSlot(slot)) engine->motionSlot(slot).setMono(mono);
}

void HalvionInstrument::setModOscillatorPage(int32_t row) {
    // The rows are the target kinds, so 0 to 3 pass, the same rows that sectionStates reports in
    // modOscillatorTarget.
    if (engine != nullptr && row >= 0 && row < ModulationOscillator::targetKinds)
        engine->modOscillator().setEditorPage(row);
}

void HalvionInstrument::setPerformerShape(int32_t slot, int32_t shape) {
    // A loadShape edit sent through editSteps ends in the same setSelectedElement call, so the two
    // ways of choosing a shape behave alike.
    if (engine != nullptr && isMotionSlot(slot))
        engine->performerMotion(slot).setSelectedElement(shape, originUserInterface);
}

void HalvionInstrument::setMotionSlotType(int32_t slot, int32_t type) {
    if (engine != nullptr) engine->setMotionSlotType(slot, type, originUserInterface);
}

void HalvionInstrument::setMacroName(int32_t macro, const std::string& name) {
    if (engine != nullptr) engine->setMacroName(macro, name);
}

// The curve and shape editors ---------------------------------------------------------------------

static_assert(EditorViews::internalEnvelopeCount == HalvionAudio::internalEnvelopeCount);
// The envelope reads and edits test the engine's count. Were the view's count larger, its extra
// envelopes would read empty and ignore every edit.
static_assert(EnvelopeState::envelopeCount == HalvionAudio::envelopeCount);

void HalvionInstrument::setInternalEnvelopeAttack(int32_t envelope, float value) {
    if (engine != nullptr && isInternalEnvelope(envelope))
        engine->internalEnvelope(envelope).setAttack(value, originUserInterface);
}

void HalvionInstrument::setInternalEnvelopeDecay(int32_t envelope, float value) {
    if (engine != nullptr && isInternalEnvelope(envelope))
        engine->internalEnvelope(envelope).setDecay(value, originUserInterface);
}

// The -1 means there is no tracker to ask, either for want of an engine or because the engine has
// none for this row and pitch flag.
int32_t HalvionInstrument::keyTrackerMode(int32_t row, bool pitch) const {
    const KeyTracker* tracker = engine != nullptr ? engine->keyTracker(row, pitch) : nullptr;
    return tracker != nullptr ? tracker->mode() : -1;
}

void HalvionInstrument::chooseKeyTrackerMode(int32_t row, bool pitch, int32_t mode) {
    KeyTracker* tracker = engine != nullptr ? engine->keyTracker(row, pitch) : nullptr;
    if (tracker == nullptr) return;
    // The mode is set before the engine is told of the change, so whatever follows from the mark
    // finds the new mode in place. The same row and pitch flag that found the tracker name it in
    // the mark.
    tracker->setEditedMode(mode);
    engine->markKeyTrackerChanged(row, pitch);
}

// The key-tracking curve display's reads and edits of the key curves --------------------------------

namespace {

// keyCurve copies into an array of the view's size; with equal limits a full curve fits without
// losing its last points.
static_assert(KeyCurveState::maxPoints == PiecewiseLinearCurve::maxPoints);

// The engine's curve a key names: the pitch trackers' user curve or filter curve 0-3; null for another
// key or without an engine.
PiecewiseLinearCurve* keyCurveOf(HalvionAudio* engine, const KeyCurveKey& key) {
    if (engine == nullptr) return nullptr;
    if (key.pitch) {
        // The cast is not checked at run time: it holds only while keyTracker(0, true) yields a
        // PitchKeyTracker, so a change of that type must be followed here.
        auto* tracker = static_cast<PitchKeyTracker*>(engine->keyTracker(0, true));
        // There is a single pitch curve, so only index 0 names it. Any other index gives null,
        // which keyCurve turns into an empty answer and editKeyCurve into false.
        return key.index == 0 && tracker != nullptr ? tracker->curve : nullptr;
    }
    // As above, the cast relies on row 0 without the pitch flag being a FilterKeyTracker. The
    // key's index picks a curve inside that tracker, not another row.
    auto* tracker = static_cast<FilterKeyTracker*>(engine->keyTracker(0, false));
    return tracker != nullptr && key.index >= 0 && key.index < FilterKeyTracker::curveCount
               ? tracker->curves[key.index]
               : nullptr;
}

bool isUnit(float v) {
    return v >= 0.0f && v <= 1.0f; // false for NaN too
}

// A moved point keeps the points in x order and the ends on x 0 and 1.
bool fitsItsPlace(const PiecewiseLinearCurve& curve, int32_t k, float x) {
    const int32_t n = curve.pointCount();
    // An end is compared for exact equality, so a move must send back the x the point already has
    // and may change only its y. With the first point at 0, an x of 0.01 is refused.
    if (k == 0) return x == curve.point(0).x;
    if (k == n - 1) return x == curve.point(n - 1).x;
    // An inner point may touch its neighbours but not pass them: between 0.25 and 0.5 an x of 0.25
    // is accepted and 0.51 refused. Point k + 1 exists, since the last point returned above.
    return x >= curve.point(k - 1).x && x <= curve.point(k + 1).x;
}

// The curve's operations, each ending with the points handed to the audio thread; true when the curve
// took the edit.
bool applyKeyCurveEdit(PiecewiseLinearCurve& curve, const KeyCurveEdit& edit) {
    using Kind = KeyCurveEdit::Kind;
    // The count is taken before any change, because the removal below compares it with the count
    // afterwards.
    const int32_t n = curve.pointCount();
    switch (edit.kind) {
    case Kind::movePoint:
        // The order of the tests matters: fitsItsPlace reads points by index, and the short
        // circuit keeps an index outside 0 to n - 1 from reaching it.
        if (edit.index < 0 || edit.index >= n || !isUnit(edit.x) || !isUnit(edit.y) ||
            !fitsItsPlace(curve, edit.index, edit.x))
            return false;
        curve.setPoint(edit.index, edit.x, edit.y);
        return true;
    case Kind::moveEnd:
        // An empty curve has no end to move. Only y is tested, as the end keeps its x and atStart
        // tells which end is meant.
        if (n == 0 || !isUnit(edit.y)) return false;
        curve.beginEdit();
        curve.setEndValue(edit.y, edit.atStart);
        // The change to the end sits between beginEdit and publish; without the publish the audio
        // thread would go on with the old end.
        curve.publish();
        return true;
    case Kind::setAllLevels:
        // One level goes to the whole curve, so the edit's index and x play no part.
        if (!isUnit(edit.y)) return false;
        curve.setFlat(edit.y);
        return true;
    case Kind::resetToLinear:
        curve.spreadEvenly();
        return true;
    case Kind::insertPoint:
        curve.beginEdit();
        if (!curve.insertPoint(edit.x, edit.y)) return false;
        // The points are published only after the curve has accepted the new one.
        curve.publish();
        return true;
    case Kind::removePoint:
        // The two ends can't be removed. With five points the indices 1 to 3 pass; with two points
        // the upper limit is 0, so none does.
        if (edit.index < 1 || edit.index > n - 2) return false;
        curve.removePoint(edit.index);
        // The outcome is read from the count: if it is unchanged, the curve kept the point and the
        // edit reports false.
        return curve.pointCount() != n;
    }
    // The listed kinds all return inside the switch, so this line answers for a value outside
    // them.
    return false;
}

} // namespace

std::optional<KeyCurveState> HalvionInstrument::keyCurve(const KeyCurveKey& key) const {
    // The engine pointer is constant in a const method but the engine behind it is not, so the
    // helper can hand out a writable curve; holding it as const here keeps this a pure read.
    const PiecewiseLinearCurve* curve = keyCurveOf(engine.get(), key);
    // An empty optional means that the key names no curve, which differs from a curve that has no
    // points.
    if (curve == nullptr) return std::nullopt;
    KeyCurveState s;
    // The minimum keeps the copy inside the fixed array whatever count the curve reports.
    s.pointCount = std::min(curve->pointCount(), KeyCurveState::maxPoints);
    for (int32_t i = 0; i < s.pointCount; ++i) {
        const PiecewiseLinearCurve::Point p = curve->point(i);
        s.points[i] = {p.x, p.y};
    }
    return s;
}

// An edit changes the curve but does not mark the engine. keyCurvesEdited does that in a separate
// call, so a run of edits can end in one mark.
bool HalvionInstrument::editKeyCurve(const KeyCurveKey& key, const KeyCurveEdit& edit) {
    PiecewiseLinearCurve* curve = keyCurveOf(engine.get(), key);
    return curve != nullptr && applyKeyCurveEdit(*curve, edit);
}

void HalvionInstrument::keyCurvesEdited() {
    if (engine != nullptr) engine->markCurvesChanged();
}

std::optional<EnvelopeState> HalvionInstrument::envelopeState(int32_t envelope) const {
    if (engine == nullptr || !isEnvelope(envelope)) return std::nullopt;
    const EnvelopeMotion& m = engine->envelope(envelope);
    EnvelopeState s;
    // These nine values come from baseValue(), the number that modulationSlot reports apart from
    // the sub-slots with their sources and amounts.
    s.attackLevel = m.attackLevelSaturn.baseValue();
    s.decayLevel = m.decayLevelSaturn.baseValue();
    s.sustainLevel = m.sustainLevelSaturn.baseValue();
    s.delayTime = m.delaySaturn.baseValue();
    s.attackTime = m.attackTimeSaturn.baseValue();
    s.decayTime = m.decayTimeSaturn.baseValue();
    s.loopRate = m.loopRateSaturn.baseValue();
    s.releaseTime = m.releaseTimeSaturn.baseValue();
    s.loopMorph = m.loopMorphSaturn.baseValue();
    for (int32_t k = 0; k < 2; ++k)
        s.morphShape[k] = static_cast<int32_t>(m.morphShape[k].load());
    // The stored word carries the loopCountChanged flag beside the count, so the flag is masked
    // off. If the flag were 0x100, a stored 0x103 would read as 3.
    s.loopCount = m.loopCount.load() & ~EnvelopeMotion::loopCountChanged;
    s.gateMode = m.gateMode.load();
    s.fromZero = m.fromZero.load() != 0;
    s.linear = m.linear.load() != 0;
    return s;
}

void HalvionInstrument::setEnvelopeLoopCount(int32_t envelope, int32_t count) {
    // The count goes through the setter because the stored word also holds the change flag; a
    // plain store from here would wipe it out.
    if (engine != nullptr && isEnvelope(envelope)) engine->envelope(envelope).setLoopCount(count);
}

void HalvionInstrument::setEnvelopeGateMode(int32_t envelope, int32_t mode) {
    if (engine != nullptr && isEnvelope(envelope)) engine->envelope(envelope).setGateMode(mode);
}

void HalvionInstrument::setEnvelopeFromZero(int32_t envelope, bool on) {
    if (engine != nullptr && isEnvelope(envelope)) engine->envelope(envelope).setFromZero(on);
}

void HalvionInstrument::setEnvelopeLinear(int32_t envelope, bool on) {
    if (engine != nullptr && isEnvelope(envelope)) engine->envelope(envelope).setLinear(on);
}

void HalvionInstrument::setEnvelopeMorphShape(int32_t envelope, int32_t k, int32_t shape) {
    // The k picks one of the two morph shapes, 0 or 1, in the order envelopeState reports them.
    if (engine != nullptr && isEnvelope(envelope)) engine->envelope(envelope).setMorphShape(k, shape);
}

std::optional<LfoCurvesState> HalvionInstrument::lfoCurves(int32_t slot) const {
    if (engine == nullptr || !isMotionSlot(slot)) return std::nullopt;
    const LFOMotion& lfo = engine->lfoMotion(slot);
    LfoCurvesState s;
    for (int32_t k = 0; k < 2; ++k) {
        // The stored shape is turned into a plain integer, so the view needs no type of the
        // engine's.
        s.shape[k] = static_cast<int32_t>(lfo.curveShape[k].load());
        s.phaseOffset[k] = lfo.phaseOffset[k].load();
    }
    return s;
}

void HalvionInstrument::setLfoCurvePhase(int32_t slot, int32_t k, float phase) {
    if (engine != nullptr && isMotionSlot(slot))
        engine->lfoMotion(slot).setPhase(k, phase, originUserInterface);
}

void HalvionInstrument::setLfoCurveShape(int32_t slot, int32_t k, int32_t shape) {
    if (engine != nullptr && isMotionSlot(slot))
        engine->lfoMotion(slot).setCurveShape(k, shape, originUserInterface);
}

// ---- the step editors ---------------------------------------------------------------------------------

namespace {

// One loop index serves the view's steps and the engine's step arrays, so a larger view count
// would read past the engine's arrays.
static_assert(StepSequencerState::stepCount == StepperBaseMotion::stepCount);

// A stepper's glide is drawn on for the upper half of the generator's range.
constexpr int32_t glideThreshold = 16384;

// A performer shape index 0-15 from one draw, the product taken in 64 bits.
int32_t drawShape() {
    // Multiplying before dividing keeps the fraction: a draw of 0 gives 0, 2047 still gives 0,
    // 2048 gives 1, 16384 gives 8 and 32767 gives 524272 / 32768, cut to 15.
    return static_cast<int32_t>(static_cast<int64_t>(OV::DSP::ProjectRandom::next()) * 16 / 32768);
}

void randomiseStepper(StepperMotion& motion, int32_t command) {
    // The command is a set of bits, so levels and glide can be asked for together. All levels are
    // drawn before the first glide; another order would give different steps from the same state
    // of the generator.
    if ((command & RandomiseBits::levels) != 0)
        for (int32_t s = 0; s < StepperMotion::stepCount; ++s)
            motion.setStepValue(s, OV::DSP::ProjectRandom::unit(), originUserInterface);
    // A draw of 16383 leaves the glide off and 16384 turns it on.
    if ((command & RandomiseBits::glide) != 0)
        for (int32_t s = 0; s < StepperMotion::stepCount; ++s)
            motion.setStepGlide(s, OV::DSP::ProjectRandom::next() >= glideThreshold, originUserInterface);
}

void randomisePerformer(PerformerMotion& motion, int32_t command) {
    using namespace RandomiseBits;
    // The upper bit stands for row 0 and the lower bit for row 1. A command with neither changes
    // nothing, even when levels or curves are asked for.
    const bool rows[2] = {(command & upper) != 0, (command & lower) != 0};
    // Every value takes a draw of its own, in this order: the levels row by row, then the curves.
    if ((command & levels) != 0)
        for (int32_t row = 0; row < 2; ++row)
            if (rows[row])
                for (int32_t s = 0; s < PerformerMotion::stepCount; ++s)
                    motion.setStepShapeLevel(s, row, OV::DSP::ProjectRandom::unit(), originUserInterface);
    // With both rows and both kinds asked for, each step takes four draws in all, two for its
    // levels and later two for its shapes.
    if ((command & curves) != 0)
        for (int32_t row = 0; row < 2; ++row)
            if (rows[row])
                for (int32_t s = 0; s < PerformerMotion::stepCount; ++s)
                    motion.setStepShape(s, row, drawShape(), originUserInterface);
}

// The edits both sequencers know; false for one of a single kind.
bool editSharedStep(HalvionAudio& engine, int32_t slot, StepperBaseMotion& motion, const StepEdit& edit) {
    using Kind = StepEdit::Kind;
    // The result tells whether the kind was handled here, not whether a value changed. On false,
    // editSteps passes the edit on to the handler of the one sequencer.
    switch (edit.kind) {
    case Kind::amp:
        motion.setStepAmp(edit.step, edit.on, originUserInterface);
        return true;
    case Kind::startStep:
        motion.setStartStep(edit.step, originUserInterface);
        return true;
    // The step range belongs to the slot rather than to one sequencer, so the range edits go to
    // the engine by slot number; motionSlotState reads it back the same way.
    case Kind::rangeFirst:
        engine.setMotionRangeStart(slot, edit.step);
        return true;
    case Kind::rangeLast:
        engine.setMotionRangeEnd(slot, edit.step);
        return true;
    case Kind::rangeMove:
        engine.moveMotionRange(slot, edit.step);
        return true;
    default:
        return false;
    }
}

void editStepper(StepperMotion& motion, const StepEdit& edit) {
    using Kind = StepEdit::Kind;
    // An edit has one kind, so at most one of these tests holds; a kind known only to the
    // performer matches none and changes nothing.
    if (edit.kind == Kind::value) motion.setStepValue(edit.step, edit.value, originUserInterface);
    if (edit.kind == Kind::glide) motion.setStepGlide(edit.step, edit.on, originUserInterface);
    // For this kind edit.index carries the RandomiseBits command, not a step.
    if (edit.kind == Kind::randomise) randomiseStepper(motion, edit.index);
}

void editPerformer(PerformerMotion& motion, const StepEdit& edit) {
    using Kind = StepEdit::Kind;
    if (edit.kind == Kind::level)
        motion.setStepShapeLevel(edit.step, edit.row, edit.value, originUserInterface);
    // The meaning of edit.index depends on the kind: a step's shape here, the element to select
    // for loadShape, and the command bits for randomise.
    if (edit.kind == Kind::shape) motion.setStepShape(edit.step, edit.row, edit.index, originUserInterface);
    if (edit.kind == Kind::crossfade) motion.setStepCrossfade(edit.step, edit.on, originUserInterface);
    if (edit.kind == Kind::loadShape) motion.setSelectedElement(edit.index, originUserInterface);
    if (edit.kind == Kind::randomise) randomisePerformer(motion, edit.index);
}

} // namespace

std::optional<StepSequencerState> HalvionInstrument::stepSequencerState(int32_t slot,
                                                                        StepSequencer kind) const {
    if (engine == nullptr || !isMotionSlot(slot)) return std::nullopt;
    // Only the fields of the requested kind are filled. A stepper leaves crossfade, shape and
    // level at their defaults, and a performer leaves value and glide.
    StepSequencerState state;
    if (kind == StepSequencer::stepper) {
        const StepperMotion& m = engine->stepperMotion(slot);
        state.startStep = m.startStep.load();
        for (int32_t s = 0; s < StepSequencerState::stepCount; ++s) {
            StepSequencerState::Step& step = state.steps[s];
            step.amp = m.stepAmp[s].load() != 0;
            step.value = m.stepValue[s].load();
            step.glide = m.stepGlide[s].load() != 0;
        }
        return state;
    }
    // Any kind other than stepper is read as a performer.
    const PerformerMotion& m = engine->performerMotion(slot);
    state.startStep = m.startStep.load();
    for (int32_t s = 0; s < StepSequencerState::stepCount; ++s) {
        StepSequencerState::Step& step = state.steps[s];
        step.amp = m.stepAmp[s].load() != 0;
        step.crossfade = m.stepCrossfade[s].load() != 0;
        for (int32_t r = 0; r < 2; ++r) {
            // The engine's arrays are indexed by step first and row second.
            step.shape[r] = static_cast<int32_t>(m.stepShape[s][r].load());
            step.level[r] = m.stepLevel[s][r].load();
        }
    }
    return state;
}

void HalvionInstrument::editSteps(int32_t slot, StepSequencer kind, const StepEdit& edit) {
    // The caller's kind alone chooses the motion below; the slot's current type is not asked, so a
    // sequencer the slot is not running can be edited as well.
    if (engine == nullptr || !isMotionSlot(slot)) return;
    if (kind == StepSequencer::stepper) {
        StepperMotion& motion = engine->stepperMotion(slot);
        // The shared edits are tried first and only a false leads further, so an edit is never
        // applied by both handlers.
        if (!editSharedStep(*engine, slot, motion, edit)) editStepper(motion, edit);
        return;
    }
    PerformerMotion& motion = engine->performerMotion(slot);
    if (!editSharedStep(*engine, slot, motion, edit)) editPerformer(motion, edit);
}

// The two enumerations are held to the same numbers, so a kind means the same when it passes
// between them as an integer.
static_assert(static_cast<int32_t>(PresetModulator::envelope) == static_cast<int32_t>(PresetKind::envelope) &&
              static_cast<int32_t>(PresetModulator::lfo) == static_cast<int32_t>(PresetKind::lfo) &&
              static_cast<int32_t>(PresetModulator::stepper) == static_cast<int32_t>(PresetKind::stepper) &&
              static_cast<int32_t>(PresetModulator::performer) ==
                  static_cast<int32_t>(PresetKind::performer));

bool HalvionInstrument::readModulatorPreset(PresetModulator kind, int32_t index, const std::string& name,
                                            bool fromUser) {
    if (engine == nullptr) return false;
    HalvionAudio& e = *engine;
    // An index out of range is pulled to the nearest modulator instead of being refused: -1
    // becomes 0 and 7 becomes 3.
    const int32_t n = std::clamp(index, 0, 3);
    switch (kind) {
    case PresetModulator::envelope:
        return readEnvelopePreset(name, e.envelope(n), fromUser);
    case PresetModulator::lfo:
        return readLfoPreset(name, e.lfoMotion(n), fromUser);
    case PresetModulator::stepper:
        return readStepperPreset(name, e.stepperMotion(n), fromUser);
    case PresetModulator::performer:
        return readPerformerPreset(name, e.performerMotion(n), fromUser);
    }
    return false;
}

bool HalvionInstrument::writeModulatorPreset(PresetModulator kind, int32_t index, const std::string& name) {
    if (engine == nullptr) return false;
    HalvionAudio& e = *engine;
    // The clamp matches the one for reading, so an index names the same modulator in both
    // directions.
    const int32_t n = std::clamp(index, 0, 3);
    switch (kind) {
    case PresetModulator::envelope:
        return writeEnvelopePreset(name, e.envelope(n));
    case PresetModulator::lfo:
        return writeLfoPreset(name, e.lfoMotion(n));
    case PresetModulator::stepper:
        return writeStepperPreset(name, e.stepperMotion(n));
    case PresetModulator::performer:
        return writePerformerPreset(name, e.performerMotion(n));
    }
    return false;
}

// ---- the modulation indicators ------------------------------------------------------------------------

static_assert(ModulationSlotState::maxSubSlots == SaturnData::maxSlots);

namespace {

// Callers must test for null: the two gain slots are the engine's own and have an address, but a
// parameter's slot is whatever the engine's lookup answers.
Saturn* slotOf(HalvionAudio& engine, const ModulationSlotKey& key) {
    switch (key.kind) {
    case ModulationSlotKey::Kind::parameter:
        return engine.saturnSlotOf(parameterRow(key.parameter));
    case ModulationSlotKey::Kind::ampGain:
        return &engine.ampGainSlot();
    case ModulationSlotKey::Kind::bypassGain:
        return &engine.bypassGainSlot();
    }
    return nullptr;
}

bool isSubSlot(int32_t k) {
    return k >= 0 && k < SaturnData::maxSlots;
}

} // namespace

std::optional<ModulationSlotState> HalvionInstrument::modulationSlot(const ModulationSlotKey& key) const {
    const Saturn* slot = engine != nullptr ? slotOf(*engine, key) : nullptr;
    if (slot == nullptr) return std::nullopt;
    ModulationSlotState s;
    // The limit is applied while the count is still unsigned. A count of 0xFFFFFFFF becomes
    // maxSlots, whereas a cast made first would turn it into -1.
    s.subSlotCount = static_cast<int32_t>(std::min<uint32_t>(slot->slotCount.load(), SaturnData::maxSlots));
    s.parameterId = slot->parameterId.load();
    s.baseValue = slot->baseValue();
    // The copy covers all sub-slots, not just the first subSlotCount of them.
    for (int32_t k = 0; k < SaturnData::maxSlots; ++k) {
        ModulationSlotState::SubSlot& sub = s.subSlots[k];
        sub.source = slot->slotSource[k].load();
        sub.amount = slot->slotAmount[k].load();
        sub.muted = slot->slotMute[k].load() != 0;
        sub.mode = slot->slotMode[k].load();
        sub.colour = slot->slotColor(k);
    }
    return s;
}

void HalvionInstrument::editModulation(const ModulationSlotKey& key, const ModulationEdit& edit) {
    Saturn* slot = engine != nullptr ? slotOf(*engine, key) : nullptr;
    if (slot == nullptr) return;
    using Kind = ModulationEdit::Kind;
    // The two kinds that act on the whole slot finish here and ignore subSlot; the others go on to
    // the index test.
    switch (edit.kind) {
    case Kind::muteAll:
        slot->setAllMutes(edit.on);
        return;
    case Kind::clear:
        slot->clearSlots();
        return;
    default:
        break;
    }
    const int32_t k = edit.subSlot;
    if (!isSubSlot(k)) return;
    // The edit's payload depends on its kind: value for an amount, number for a source or a mode,
    // on for a mute.
    if (edit.kind == Kind::amount) slot->setSlotAmount(k, edit.value);
    if (edit.kind == Kind::source) slot->setSlotSource(k, edit.number);
    if (edit.kind == Kind::mute) slot->setSlotMute(k, edit.on);
    if (edit.kind == Kind::mode) slot->setSlotMode(k, edit.number);
}

void HalvionInstrument::chooseQualityModes(int32_t global, int32_t sound) {
    if (engine == nullptr) return;
    engine->setGlobalQualityMode(global);
    // The sound's mode is applied only together with global mode 3; with any other global mode the
    // second argument is dropped and the sound keeps its mode.
    if (global == 3) engine->setSoundQualityMode(sound);
}

void HalvionInstrument::requestEngineReset() {
    if (engine != nullptr) engine->requestReset();
}

void HalvionInstrument::runStalledControlTick(int32_t ticks) {
    // With an engine, each call counts a tick, even when it then returns. For a limit of 5, a
    // count of 5 returns and a count of 6 goes on to the update.
    if (engine == nullptr || engine->countUiTick() <= ticks) return;
    // Suspending takes the engine mutex, so a block in progress ends before the tick begins.
    if (host != nullptr) host->setProcessingSuspended(true);
    engine->slowUpdate();
    if (host != nullptr) host->setProcessingSuspended(false);
}

// The voice and global pages' settings that are no parameter -------------------------------------------

namespace {

// A spread's range lives in the modulation slot of its crossfade as start and span (end - start), with
// the two ends in order as minimum and maximum: the start is the maximum when the span is negative.
Saturn* spreadSlot(HalvionAudio* engine, EditorViews::SpreadRange spread) {
    if (engine == nullptr) return nullptr;
    // Only the pitch spread picks the pitch crossfade; any other value falls to the position
    // crossfade.
    const ParameterId crossfade = spread == EditorViews::SpreadRange::pitch
                                      ? ParameterId::unisonPitchCrossfade
                                      : ParameterId::unisonPositionCrossfade;
    return engine->saturnSlotOf(parameterRow(crossfade));
}

float rangeStart(const Saturn& slot) {
    // A range from 0.8 to 0.2 is held as scale -0.6, lower 0.2 and upper 0.8, so the negative
    // scale makes upper the start. With a span of 0 both ends are equal and either branch is
    // right.
    return slot.scale.load() < 0.0f ? slot.upper.load() : slot.lower.load();
}

float rangeEnd(const Saturn& slot) {
    return slot.scale.load() < 0.0f ? slot.lower.load() : slot.upper.load();
}

void storeRange(Saturn& slot, float start, float end) {
    // The span keeps its sign because the sorted minimum and maximum no longer show the direction:
    // start 0.8 and end 0.2 are passed as 0.8, -0.6, 0.2, 0.8.
    slot.setRange(start, end - start, std::min(start, end), std::max(start, end));
}

} // namespace

std::pair<float, float> HalvionInstrument::spreadRange(SpreadRange spread) const {
    const Saturn* slot = spreadSlot(engine.get(), spread);
    if (slot == nullptr) return {0.0f, 0.0f};
    return {rangeStart(*slot), rangeEnd(*slot)};
}

void HalvionInstrument::setSpreadRangeStart(SpreadRange spread, float x) {
    // The other end is read before storeRange rewrites the slot, as arguments are evaluated before
    // the call. Moving the start of 0.2 to 0.8 up to 0.9 keeps the end at 0.8 and gives a span of
    // -0.1, a reversed range.
    if (Saturn* slot = spreadSlot(engine.get(), spread)) storeRange(*slot, x, rangeEnd(*slot));
}

void HalvionInstrument::setSpreadRangeEnd(SpreadRange spread, float x) {
    // Here the start is kept, and an end below it likewise turns the range round.
    if (Saturn* slot = spreadSlot(engine.get(), spread)) storeRange(*slot, rangeStart(*slot), x);
}

void HalvionInstrument::setUnisonPanCentered(bool centered) {
    if (engine != nullptr) engine->setUnisonPanCentered(centered);
}

void HalvionInstrument::setGlobalTune(float semitones) {
    if (engine != nullptr) engine->setGlobalTune(semitones);
}

void HalvionInstrument::setTempo(float bpm) {
    if (engine != nullptr) engine->setTempo(bpm, false);
}

void HalvionInstrument::restartMotionClocks() {
    if (engine != nullptr) engine->restartMotionClocks();
}

void HalvionInstrument::setExternalSync(bool on) {
    if (engine != nullptr) engine->setExternalSync(on);
}

void HalvionInstrument::setGlobalQualityMode(int32_t mode) {
    if (engine != nullptr) engine->setGlobalQualityMode(mode);
}

void HalvionInstrument::setSoundQualityMode(int32_t mode) {
    // Here the sound's mode is set whatever the global mode is, unlike in chooseQualityModes.
    if (engine != nullptr) engine->setSoundQualityMode(mode);
}

void HalvionInstrument::setEnvelopeHoldRelease(bool on) {
    if (engine != nullptr) engine->setEnvelopeHoldRelease(on);
}

// The pitch page's engine settings, the global page's master effect types, the views' liveness ---------

namespace {
// The phases and effects the play settings and section states show.
constexpr int32_t startPhaseCount = 4;
constexpr int32_t masterEffectCount = 2;
// The limit that setStartPhase tests is tied to the array that playSettings fills, so a fifth
// phase stops the build until both follow.
static_assert(std::size(PlaySettings{}.startPhase) == startPhaseCount);
// The same tie holds between the effects that sectionStates reports and those
// switchMasterEffectType accepts.
static_assert(std::size(SectionStates{}.masterEffectType) == masterEffectCount);
} // namespace

bool HalvionInstrument::viewsLive() const {
    // The reads above give defaults without an engine, and this tells a view whether it is looking
    // at those or at real values.
    return engine != nullptr;
}

void HalvionInstrument::setBendRangeUp(float semitones) {
    if (engine != nullptr) engine->setBendRangeUp(semitones);
}

void HalvionInstrument::setBendRangeDown(float semitones) {
    if (engine != nullptr) engine->setBendRangeDown(semitones);
}

void HalvionInstrument::setGlideTraversalEqual(bool equal) {
    if (engine != nullptr) engine->setGlideTraversalEqual(equal);
}

void HalvionInstrument::setPhaseReset(bool on) {
    if (engine != nullptr) engine->setPhaseReset(on);
}

void HalvionInstrument::setStartPhase(int32_t oscillator, float phase) {
    if (engine != nullptr && oscillator >= 0 && oscillator < startPhaseCount)
        engine->setOscillatorPhase(oscillator, phase);
}

void HalvionInstrument::switchMasterEffectType(int32_t effect, int32_t type) {
    if (engine != nullptr && effect >= 0 && effect < masterEffectCount)
        engine->switchMasterEffectType(effect, type, originUserInterface);
}

} // namespace OV::HALVION
