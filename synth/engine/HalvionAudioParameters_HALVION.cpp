// The engine's named setters: the option-backed settings, pitch bend, pressure and pedals, the
// switches and routings, the insert chain, the macro names and the initial-sound routines. The
// parameter path (ids 0-201) is the router's (ParameterRouter_HALVION.cpp). Setters store and mark;
// the slow tick applies what they marked.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::HALVION {

namespace {

// A NaN passes through, since std::clamp finds it neither below nor above the bounds;
// setChannelPressureValue tests for it before calling.
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

bool HalvionAudio::dispatchParameter(int32_t id, float value, int32_t origin) {
    return router.dispatch(id, value, origin);
}

void HalvionAudio::runDeferredParameters() {
    router.runDeferred();
}

// Answers true just for the timer's own id, after running the deferred parameters. Another id is
// declined with false, and the event data is not read in either case.
bool HalvionAudio::onEvent(uint32_t id, const void* data) {
    (void)data;
    if (id != timerEventId) return false;
    runDeferredParameters();
    return true;
}

// Named setters --------------------------------------------------------------------------------------

void HalvionAudio::setGlobalTune(float semitones) {
    // A NaN would pass std::clamp and also differ from the stored value in the comparison below,
    // so it has to be stopped here. Infinities are turned away as well rather than clamped to the
    // limit.
    if (!std::isfinite(semitones)) return;
    semitones = std::clamp(semitones, -globalTuneLimit, globalTuneLimit);
    // The comparison follows the clamp, so asking for more than the limit while the limit is
    // already stored counts as no change and marks nothing.
    if (semitones == globalTune.load()) return;
    globalTune.store(semitones);
    // The tune word carries one bit per value: 1 for the global tune, 2 and 4 for the bend ranges
    // down and up. The value is stored before the bit is released, so a reader that acquires the
    // bit also sees the value; fetch_or keeps the other two bits.
    changes(ChangedWord::tune).fetch_or(1, std::memory_order_release);
    if (instrument) instrument->storeGlobalTune(semitones);
}

void HalvionAudio::setExternalSync(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == externalSync.load()) return;
    externalSync.store(v);
    changes(ChangedWord::externalSync).store(1, std::memory_order_release);
    if (instrument) {
        instrument->setExternalClockSync(on);
        instrument->storeExternalSync(on);
    }
    // The clock starts afresh in the new mode from the current tempo. The tempo word is marked as
    // well, though internalTempo keeps its value, so that the tempo is taken up again under the
    // new sync setting.
    clockTransport.reset(on, tempo.first());
    changes(ChangedWord::tempo).fetch_or(1, std::memory_order_release);
}

void HalvionAudio::setEnvelopeHoldRelease(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == envelopeHoldRelease.load()) return;
    envelopeHoldRelease.store(v);
    if (instrument) instrument->storeEnvelopeHoldRelease(on);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setTempo(float bpm, bool force) {
    if (!std::isfinite(bpm)) return;
    changes(ChangedWord::tempo).fetch_or(1, std::memory_order_release);
    // Under external sync the given tempo is not stored unless `force` is set. The floor of 1 bpm
    // keeps zero and negative tempos out: 0 is stored as 1.
    if (!externalSync.load() || force) internalTempo.store(std::max(bpm, 1.0f));
}

void HalvionAudio::setBendRangeDown(float semitones) {
    if (!std::isfinite(semitones)) return;
    // The limit is symmetric, so a range of either sign is accepted. The up range follows the same
    // rule, and each has its own bit in the tune word.
    semitones = std::clamp(semitones, -bendRangeLimit, bendRangeLimit);
    if (semitones == pitchBendDownSemitones.load()) return;
    pitchBendDownSemitones.store(semitones);
    changes(ChangedWord::tune).fetch_or(2, std::memory_order_release);
}

void HalvionAudio::setBendRangeUp(float semitones) {
    if (!std::isfinite(semitones)) return;
    semitones = std::clamp(semitones, -bendRangeLimit, bendRangeLimit);
    if (semitones == pitchBendUpSemitones.load()) return;
    pitchBendUpSemitones.store(semitones);
    changes(ChangedWord::tune).fetch_or(4, std::memory_order_release);
}

void HalvionAudio::setPitchBend(float bend) {
    // A test for NaN is enough here, because the clamp below brings infinities to -1 or 1.
    if (std::isnan(bend)) return;
    bend = std::clamp(bend, -1.0f, 1.0f);
    // Each direction has its own range, in octaves. With an up range of 2 semitones, which is 1/6
    // octave, a bend of 0.5 gives 1/12 octave, or one semitone. A bend of 0 gives 0 on either
    // side.
    pitchBendOffset = bend * (bend >= 0.0f ? pitchBendUpOctaves : pitchBendDownOctaves);
    // The slot holds the bend and the tuning as one sum, so tuneOffset has to be added again
    // whenever the bend moves; writing the bend alone would drop the tuning.
    globalControls.setTarget(GlobalSlot::pitchOffset, pitchBendOffset + tuneOffset);
}

void HalvionAudio::setChannelPressure(int32_t value) {
    // The factor is 1/127, so the clamped 7-bit value covers 0 to 1: 127 gives 1 and 64 gives
    // about 0.504.
    globalControls.setTarget(GlobalSlot::channelPressure,
                             static_cast<float>(std::clamp(value, 0, 127)) * 0.007874016f);
}

void HalvionAudio::setChannelPressureValue(float value) {
    if (std::isnan(value)) return;
    globalControls.setTarget(GlobalSlot::channelPressure, clamp01(value));
}

// On the audio thread the pedal reaches the voice manager at once. From another origin it is
// posted in a shared word, which applyPostedPedals later plays back with the audio origin, so the
// voice manager is not touched from outside the audio thread here.
void HalvionAudio::setSustainPedal(bool down, int32_t origin) {
    if (origin == originAudio) {
        if (down)
            voiceManager->sustainOn();
        else
            voiceManager->sustainOff();
        return;
    }
    // Bit 1 says that a sustain change is posted and bit 2 that the pedal is down. A failed
    // exchange reloads `word`, so a sostenuto change posted meanwhile is kept. Example: from 12,
    // pedal down gives 15 and pedal up gives 13. A later sustain post replaces an earlier one.
    uint32_t word = postedPedals.load(std::memory_order_relaxed);
    while (!postedPedals.compare_exchange_weak(word, (word & ~3u) | 1u | (down ? 2u : 0u),
                                               std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void HalvionAudio::setSostenutoPedal(bool down, int32_t origin) {
    if (origin == originAudio) {
        if (down)
            voiceManager->sostenutoOn();
        else
            voiceManager->sostenutoOff();
        return;
    }
    // The same scheme as for sustain, two bits higher: 4 says posted, 8 says down. From 3, a
    // sostenuto release gives 7 and leaves the sustain bits as they were.
    uint32_t word = postedPedals.load(std::memory_order_relaxed);
    while (!postedPedals.compare_exchange_weak(word, (word & ~12u) | 4u | (down ? 8u : 0u),
                                               std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void HalvionAudio::applyPostedPedals() {
    // This cheap look avoids the atomic write when nothing is posted. A post that arrives just
    // after it stays in the word for the next call.
    if (postedPedals.load(std::memory_order_relaxed) == 0) return;
    // Taking and clearing the word in one step means that a change posted meanwhile is either in
    // this word or left for the next call, never lost. Only the last state of each pedal is there:
    // a press and release between two calls arrives as a release.
    const uint32_t word = postedPedals.exchange(0, std::memory_order_acq_rel);
    const bool sustain = (word & 1u) != 0, sustainDown = (word & 2u) != 0;
    const bool sostenuto = (word & 4u) != 0, sostenutoDown = (word & 8u) != 0;
    // Their order between two ticks is not kept: pedals going down come first, so that a note
    // held by one pedal is caught by the other rather than cut.
    if (sostenuto && sostenutoDown) setSostenutoPedal(true, originAudio);
    // Example: word 13 holds sostenuto down and sustain up. Sostenuto is pressed first and sustain
    // released after it, so notes that sustain was holding can pass to sostenuto.
    if (sustain && sustainDown) setSustainPedal(true, originAudio);
    if (sustain && !sustainDown) setSustainPedal(false, originAudio);
    if (sostenuto && !sostenutoDown) setSostenutoPedal(false, originAudio);
}

void HalvionAudio::midiControllerToParameter(int32_t controller, int32_t value) {
    if (!instrument) return;
    const int32_t id = instrument->parameterForController(controller);
    // A negative id means that no parameter is assigned to this controller. It has to be turned
    // away before parameterRow is asked for the row.
    if (id < 0) return;
    // The pitch parameters centre on 64 / 128 = 0.5.
    const bool pitch = parameterRow(id).owner == SaturnOwner::oscillatorPitch ||
                       parameterRow(id).owner == SaturnOwner::modOscPitch;
    // For the pitch rows controller value 64 gives exactly 0.5, where division by 127 would give
    // about 0.504 and leave the pitch off centre. The price is the top end: 127 gives 0.992 there,
    // but 1 for the other parameters.
    instrument->setParameter(id, static_cast<float>(value) / (pitch ? 128.0f : 127.0f), originAudio);
}

void HalvionAudio::setOscillatorRetrigger(bool on) {
    // There is no comparison with the stored value, so each call marks the change.
    // initRoutingDefaults relies on this to have the setting applied even when it is already on.
    voiceSetup.set.oscillatorRetrigger.store(static_cast<uint8_t>(on ? 1 : 0));
    changes(ChangedWord::retrigger).store(1, std::memory_order_release);
}

void HalvionAudio::setPhaseReset(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == phaseReset.load()) return;
    phaseReset.store(v);
    changes(ChangedWord::phaseReset).store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setGlideTraversalEqual(bool equal) {
    voiceSetup.set.glideEqual.store(equal ? 1 : 0);
    changes(ChangedWord::glideTraversal).store(1, std::memory_order_release);
}

void HalvionAudio::setOscillatorPhase(int32_t n, float phase) {
    // Indices 0 to 2 are the wavetable oscillators and 3 is the modulation oscillator, as in
    // pitchPanelValue.
    if (n < 0 || n > 3 || !std::isfinite(phase)) return;
    if (n < 3)
        wavetableOsc.setStartPhase(n, phase);
    else
        modOsc.setPhase(WavetableOSC::startPhaseOf(phase));
    markForRefresh(refreshSettings, originAnyThread);
}

int32_t HalvionAudio::filterType(int32_t n) const {
    return n >= 0 && n < 2 ? voiceFilters.filters[n].menuType.load() : FilterPack::menuNone;
}

// This accessor and the three after it pass the slot number on without a range test, unlike the
// range setters below, so the caller has to give a valid slot. Each hands out a reference to the
// module's own object, not a copy, so changes made through it act on the module.
Saturn& HalvionAudio::motionRateSaturn(int32_t slot) const {
    return motionSlot(slot).rateSaturn;
}

Saturn& HalvionAudio::motionAmpSaturn(int32_t slot) const {
    return motionSlot(slot).ampSaturn;
}

Saturn& HalvionAudio::motionCrossfadeSaturn(int32_t slot) const {
    return motionSlot(slot).crossfadeSaturn;
}

Saturn& HalvionAudio::motionIndLevelSaturn(int32_t slot) const {
    return motionSlot(slot).levelSaturn;
}

float HalvionAudio::pitchPanelValue(int32_t n) const {
    if (n < 0 || n > 3) return 0.0f;
    const float phase = n < 3 ? wavetableOsc.oscillators[n].startPhase.load() : modOsc.phaseOffset.load();
    // A phase stored below zero is shown one turn higher, so -0.25 reads as 0.75.
    return phase < 0.0f ? phase + 1.0f : phase;
}

void HalvionAudio::setMotionSlotType(int32_t slot, int32_t type, int32_t origin) {
    if (slot < 0 || slot >= motionSlots || type < MotionType::lfo || type > MotionType::stepper ||
        type == motionSlotTypes[slot].load())
        return;
    markForRefresh(refreshModulation, originAnyThread);
    motionSlotTypes[slot].store(type);
    // One bit per slot, so that changes to several slots between two readings add up: slot 2 sets
    // bit 4 and leaves the others standing.
    changes(ChangedWord::motionTypes).fetch_or(1u << slot, std::memory_order_release);
    if (instrument) instrument->notifyHostStateChanged(origin);
}

std::pair<int32_t, int32_t> HalvionAudio::motionRange(int32_t slot) const {
    if (slot < 0 || slot >= motionSlots) return {0, 0};
    const MotionBase& motion = motionSlot(slot);
    return {motion.firstStep.load(), motion.lastStep.load()};
}

void HalvionAudio::setMotionRangeStart(int32_t slot, int32_t start) {
    if (slot < 0 || slot >= motionSlots) return;
    // The start is held between 0 and the present last step, so it can't pass the end. With the
    // range ending at 7, a start of 10 becomes 7 and a start of -2 becomes 0.
    const int32_t last = motionRange(slot).second;
    // The slot stores only a change, and then marks the range changed and refreshes the editor.
    motionSlot(slot).setStepRange(std::min(last, std::max(start, 0)), last);
}

void HalvionAudio::setMotionRangeEnd(int32_t slot, int32_t end) {
    if (slot < 0 || slot >= motionSlots) return;
    MotionBase& motion = motionSlot(slot);
    const int32_t first = motionRange(slot).first;
    // The end is raised to the first step and then cut to the module's maxStep, so the range keeps
    // at least one step.
    motion.setStepRange(first, std::min(motion.maxStep, std::max(end, first)));
}

void HalvionAudio::moveMotionRange(int32_t slot, int32_t start) {
    if (slot < 0 || slot >= motionSlots) return;
    MotionBase& motion = motionSlot(slot);
    const auto [first, last] = motionRange(slot);
    const int32_t length = last - first;
    // The limit leaves room for the whole range, so moving it against the end keeps its length
    // instead of shortening it. Were maxStep 15, moving 4-7 to 14 would give min(12, 14) = 12,
    // hence 12-15.
    const int32_t moved = std::min(motion.maxStep - length, std::max(start, 0));
    motion.setStepRange(moved, moved + length);
}

void HalvionAudio::setAmpOff(bool off) {
    const uint8_t v = off ? 1 : 0;
    if (v == ampOff.load()) return;
    ampOff.store(v);
    ampGain.setOff(off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setBypassOff(bool off) {
    const uint8_t v = off ? 1 : 0;
    if (v == bypassOff.load()) return;
    bypassOff.store(v);
    changes(ChangedWord::bypassRouting).store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setBypassSource(int32_t source) {
    if (source < 0 || source > bypassSourceLast || source == bypassSource.load()) return;
    bypassSource.store(source);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setBypassTarget(int32_t target) {
    if (target < 0 || target > bypassTargetLast || target == bypassTarget.load()) return;
    bypassTarget.store(target);
    changes(ChangedWord::bypassRouting).store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setOscillatorOff(int32_t n, bool off) {
    // The limit is 2, not 3, because index 3 of the shared switch array belongs to the noise
    // source.
    if (n < 0 || n > 2) return;
    setSourceOff(n, off);
}

void HalvionAudio::setNoiseOff(bool off) {
    setSourceOff(3, off);
}

// Does not test `n` itself: the two callers above keep it within 0 to 3. The switch goes into a
// pending array, separate from the sourceOff flags that the render reads, so a running block
// doesn't see it change directly.
void HalvionAudio::setSourceOff(int32_t n, bool off) {
    const auto v = static_cast<uint8_t>(off ? 1 : 0);
    // The old value has to be read before the store, or no change would ever be seen. The word is
    // marked even without a change; only the editor's refresh depends on it.
    const bool changed = pendingSourceOff[n].load() != v;
    pendingSourceOff[n].store(v);
    changes(ChangedWord::sourceOff).store(1, std::memory_order_release);
    // The editor's switch follows a change from any side (the host's automation, a loaded sound).
    if (changed) markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setModOscillatorOff(bool off) {
    const uint8_t v = off ? 1 : 0;
    if (v == modOscOff.load()) return;
    modOscOff.store(v);
    // The module receives the switch as a request, while modOscOff keeps the state that the next
    // call is compared with.
    modOsc.setOffRequest(off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setNoiseType(int32_t index) {
    if (index < 0 || index > noiseTypeLast || index == noiseTableIndex.load()) return;
    noiseTableIndex.store(index);
    changes(ChangedWord::noise).fetch_or(8, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setFeedbackPosition(int32_t position) {
    if (position < feedbackPositionFirst || position > feedbackPositionLast ||
        position == feedbackPosition.load())
        return;
    feedbackPosition.store(position);
    changes(ChangedWord::feedbackTap).store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setFilterOff(int32_t n, bool off) {
    if (n < 0 || n > 1) return;
    const uint8_t v = off ? 1 : 0;
    if (v == filterOffFlags[n].load()) return;
    filterOffFlags[n].store(v);
    voiceFilters.setOff(n, off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setInsertOff(int32_t n, bool off) {
    if (n < 0 || n > 1) return;
    const uint8_t v = off ? 1 : 0;
    if (v == insertOffFlags[n].load()) return;
    insertOffFlags[n].store(v);
    inserts[n].setOff(off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setMasterEffectOff(int32_t n, bool off) {
    if (n < 0 || n > 1) return;
    // Unlike setFilterOff and setInsertOff, this passes the switch to the effect even when the
    // flag already has that value; the comparison decides only about the editor's refresh.
    const bool changed = masterEffectOffFlags[n].load() != (off ? 1 : 0);
    masterEffectOffFlags[n].store(static_cast<uint8_t>(off ? 1 : 0));
    masterEffects[n].setOff(off);
    // A write from outside the editor shows on the effect's switch.
    if (changed) markForRefresh(refreshSettings, originAnyThread);
}

// Takes a menu type and sends it down the parameter path as a parameter value, instead of storing
// it here. False means an index or type out of range, a type the effect already has, or whatever
// the router answers with false.
bool HalvionAudio::switchMasterEffectType(int32_t effect, int32_t type, int32_t origin) {
    constexpr int32_t noEffect = SingleMasterEffect::menuNone;
    if (effect < 0 || effect > 1 || type < 0 || type > noEffect) return false;
    // Effect 2's menu has no type 13, and types 15 and 16 fall past its last entry.
    if (effect == 1 && (type == 13 || type == 15 || type == 16)) return false;
    if (type == masterEffects[effect].menuType.load()) return false;
    // The two menus differ, so each effect has its own conversion. Using the other one could
    // select a different type.
    const float value = effect == 0 ? masterEffect1TypeToValue(type) : masterEffect2TypeToValue(type);
    const ParameterId id = effect == 0 ? ParameterId::masterFx1Type : ParameterId::masterFx2Type;
    return dispatchParameter(idNumber(id), value, origin);
}

// The result tells the caller whether anything changed. The count is stored as given, without a
// range test, so the caller has to keep it valid. Bit 1 of the voice settings word stands for the
// count, 2 for the spread switches, 4 for the centred pan and 8 for the two modes.
bool HalvionAudio::setPendingUnisonCount(int32_t count) {
    if (count == voiceSetup.set.unisonCount.load()) return false;
    voiceSetup.set.unisonCount.store(count);
    changes(ChangedWord::voiceSettings).fetch_or(1, std::memory_order_release);
    return true;
}

bool HalvionAudio::setPendingVoiceMode(int32_t mode) {
    if (mode == voiceSetup.set.voiceMode.load()) return false;
    voiceSetup.set.voiceMode.store(mode);
    changes(ChangedWord::voiceSettings).fetch_or(8, std::memory_order_release);
    return true;
}

bool HalvionAudio::setPendingTriggerMode(int32_t mode) {
    if (mode == voiceSetup.set.triggerMode.load()) return false;
    // Voice mode and trigger mode share bit 8, so a change of either one announces the pair.
    voiceSetup.set.triggerMode.store(mode);
    changes(ChangedWord::voiceSettings).fetch_or(8, std::memory_order_release);
    return true;
}

bool HalvionAudio::setUnisonSpread(int32_t k, bool on) {
    const uint8_t v = on ? 1 : 0;
    // The index is tested before the array is read. Index 3 is refused because that entry holds
    // the centred pan flag, which setUnisonPanCentered writes under a bit of its own.
    if (k < 0 || k > 2 || unisonSpread[k].load() == v) return false;
    unisonSpread[k].store(v);
    changes(ChangedWord::voiceSettings).fetch_or(2, std::memory_order_release);
    return true;
}

void HalvionAudio::setUnisonPanCentered(bool centered) {
    unisonSpread[3].store(static_cast<uint8_t>(centered ? 1 : 0));
    changes(ChangedWord::voiceSettings).fetch_or(4, std::memory_order_release);
}

void HalvionAudio::resetEnvelopeHolds() {
    for (int32_t e = 0; e < 4; ++e)
        envelope(e).flushReleases();
}

void HalvionAudio::markKeyTrackerChanged(int32_t n, bool pitch) {
    // Both kinds of tracker share one word: the pitch trackers take the low bits and the filter
    // trackers follow. With four pitch trackers, filter tracker 1 would be bit 5.
    const int32_t bit = pitch ? n : pitchKeyTrackerCount + n;
    if (bit < 0 || bit >= pitchKeyTrackerCount + filterKeyTrackerCount) return;
    changes(ChangedWord::keyTrackers).fetch_or(1u << bit, std::memory_order_release);
}

void HalvionAudio::markCurvesChanged() {
    changes(ChangedWord::curves).store(1, std::memory_order_release);
}

// Out of range gives null, and each kind has its own count, so the result has to be tested before
// use.
KeyTracker* HalvionAudio::keyTracker(int32_t n, bool pitch) {
    if (pitch) return n >= 0 && n < pitchKeyTrackerCount ? &pitchKeyTrackers[n] : nullptr;
    return n >= 0 && n < filterKeyTrackerCount ? &filterKeyTrackers[n] : nullptr;
}

// Insert chain ---------------------------------------------------------------------------------------

int32_t HalvionAudio::insert1Position() const {
    // A place in the chain holds 0 for the first insert, 1 for the second and -1 when empty.
    // Positions are counted from 1 for callers, which leaves 0 to say that the insert is not in
    // the chain.
    for (int32_t i = 0; i < insertChainLength; ++i)
        if (insertChain[i].load() == 0) return i + 1;
    return 0;
}

int32_t HalvionAudio::insert2Position() const {
    for (int32_t i = 0; i < insertChainLength; ++i)
        if (insertChain[i].load() == 1) return i + 1;
    return 0;
}

void HalvionAudio::setInsertPosition(int32_t insert, int32_t position) {
    if (position < 0 || position > insertChainLength) return;
    int32_t held = -1;
    // Finds the place the insert stands in now; -1 means that it is in none. The setters keep an
    // insert in at most one place, so the search can end at the first match.
    for (int32_t i = 0; i < insertChainLength && held < 0; ++i)
        if (insertChain[i].load() == insert) held = i;
    if (position == 0) {
        if (held < 0) return;
        insertChain[held].store(-1);
        changes(ChangedWord::insertChain).fetch_or(1u << held, std::memory_order_release);
        markForRefresh(refreshSettings, originAnyThread);
        return;
    }
    const int32_t target = position - 1;
    if (insertChain[target].load() == insert) return;
    if (held >= 0) {
        // The old place is emptied before the new one is filled, so the insert never stands twice
        // in the chain. Moving from position 1 to 3 empties index 0 (bit 1) and fills index 2 (bit
        // 4).
        insertChain[held].store(-1);
        changes(ChangedWord::insertChain).fetch_or(1u << held, std::memory_order_release);
    }
    // Whatever stood in the target place is overwritten: the other insert, if it was there, leaves
    // the chain and is not moved elsewhere.
    insertChain[target].store(insert);
    changes(ChangedWord::insertChain).fetch_or(1u << target, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setInsert1Position(int32_t position) {
    setInsertPosition(0, position);
}

void HalvionAudio::setInsert2Position(int32_t position) {
    setInsertPosition(1, position);
}

// Does the same work seen from the place: `position` counts from 0 here, and `value` is the insert
// to put there, or -1 to empty it.
void HalvionAudio::setChainPosition(int32_t position, int32_t value) {
    if (position < 0 || position >= insertChainLength || value < -1 || value > 1) return;
    if (insertChain[position].load() == value) return;
    uint32_t bits = 1u << position;
    if (value >= 0) {
        // An insert put here first leaves its former place, which keeps it single in the chain.
        // That place joins `bits`, so both changes are announced by one write after the stores.
        for (int32_t i = 0; i < insertChainLength; ++i) {
            if (insertChain[i].load() != value) continue;
            insertChain[i].store(-1);
            bits |= 1u << i;
            break;
        }
    }
    insertChain[position].store(value);
    changes(ChangedWord::insertChain).fetch_or(bits, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

// Macro names ----------------------------------------------------------------------------------------

void HalvionAudio::notifyMacroInfoChanged(int32_t n) const {
    if (instrument) instrument->notifyHostParameterInfoChanged(idNumber(macroParameter(n)));
}

void HalvionAudio::setMacroName(int32_t n, const std::string& text) {
    if (n < 0 || n >= macroCount) return;
    {
        // The lock ends before the host is notified. A host that asks for the name during the
        // notification would come to macroName, which takes this same non-recursive mutex and
        // would block for ever.
        std::lock_guard<std::mutex> guard(macroNameLock);
        macroNames[n] = text;
    }
    notifyMacroInfoChanged(n);
}

std::string HalvionAudio::macroName(int32_t n) const {
    if (n < 0 || n >= macroCount) return std::string();
    std::lock_guard<std::mutex> guard(macroNameLock);
    // The copy is made while the guard still holds the lock, so the caller gets a whole string
    // even if another thread renames the macro right after.
    return macroNames[n];
}

void HalvionAudio::clearMacroNames() {
    {
        std::lock_guard<std::mutex> guard(macroNameLock);
        for (std::string& name : macroNames)
            name.clear();
    }
    for (int32_t n = 0; n < macroCount; ++n)
        notifyMacroInfoChanged(n);
}

void HalvionAudio::clearMacro(int32_t n) {
    if (n < 0 || n >= macroCount) return;
    {
        std::lock_guard<std::mutex> guard(macroNameLock);
        macroNames[n].clear();
    }
    notifyMacroInfoChanged(n);
    // Clearing a macro also takes it out of the modulation slots that use it as their source. The
    // value of the macro's parameter is left alone.
    for (Saturn* slot : saturnList)
        for (int32_t k = 0; k < SaturnData::maxSlots; ++k)
            if (slot->slotSource[k].load() == Source::firstMacro + n) slot->setSlotSource(k, Source::none);
}

// Exchanges names, parameter values and modulation sources together, so that the sound stays the
// same and only the macros' places change. Without an instrument the values are left out.
void HalvionAudio::swapMacros(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a >= macroCount || b >= macroCount || a == b) return;
    {
        std::lock_guard<std::mutex> guard(macroNameLock);
        std::swap(macroNames[a], macroNames[b]);
    }
    notifyMacroInfoChanged(a);
    notifyMacroInfoChanged(b);
    if (instrument) {
        const ParameterId first = macroParameter(a);
        const ParameterId second = macroParameter(b);
        // Both values are read before either is written; otherwise the second macro would get its
        // own value back.
        const float va = instrument->parameterValue(first);
        const float vb = instrument->parameterValue(second);
        instrument->setParameter(first, vb, originUserInterface);
        instrument->notifyHostParameterChanged(idNumber(first));
        instrument->setParameter(second, va, originUserInterface);
        instrument->notifyHostParameterChanged(idNumber(second));
    }
    const int32_t sa = Source::firstMacro + a;
    const int32_t sb = Source::firstMacro + b;
    for (Saturn* slot : saturnList) {
        for (int32_t k = 0; k < SaturnData::maxSlots; ++k) {
            // The source is read once and changed at most once per slot. Two passes, first a to b
            // and then b to a, would turn the slots changed by the first pass back again and leave
            // everything on a.
            const int32_t source = slot->slotSource[k].load();
            if (source == sa)
                slot->setSlotSource(k, sb);
            else if (source == sb)
                slot->setSlotSource(k, sa);
        }
    }
}

uint32_t HalvionAudio::usedMacroMask() const {
    uint32_t mask = 0;
    for (const Saturn* slot : saturnList) {
        for (int32_t k = 0; k < SaturnData::maxSlots; ++k) {
            const int32_t source = slot->slotSource[k].load();
            if (source >= Source::firstMacro && source <= Source::lastMacro)
                mask |= 1u << (source - Source::firstMacro);
        }
        // 255 has the bits of macros 0 to 7 set. Once all eight are found the rest of the list can
        // add nothing.
        if (mask == 255) break;
    }
    return mask;
}

// Initial sound --------------------------------------------------------------------------------------

void HalvionAudio::initEffectDefaults() {
    using P = ParameterId;
    // Without an instrument nothing is reset here, not even the slots. The other initial-sound
    // routines skip just the parameters in that case and do the rest.
    if (!instrument) return;
    auto set = [this](ParameterId id, float v) { instrument->setParameter(id, v, originUserInterface); };
    set(P::eqOn, 0.0f);
    set(P::masterFx1Type, 0.0f);
    set(P::masterFx2Type, 0.0f);
    set(P::masterFx1On, 1.0f);
    set(P::masterFx2On, 1.0f);
    set(P::insert1Type, 0.0f);
    set(P::insert2Type, 0.0f);
    set(P::insert1On, 1.0f);
    set(P::insert2On, 1.0f);
    set(P::filter1Type, 0.0f);
    set(P::filter2Type, 0.0f);
    set(P::filter1On, 1.0f);
    set(P::filter2On, 1.0f);
    for (Saturn& slot : masterEQ.slots)
        slot.clearSlots();
    for (SingleMasterEffect& effect : masterEffects)
        for (Saturn& slot : effect.slots)
            slot.clearSlots();
    for (SingleInsert& insert : inserts) {
        insert.slot1.clearSlots();
        insert.slot2.clearSlots();
    }
    for (FilterPack::Filter& f : voiceFilters.filters) {
        f.cutoff.clearSlots();
        f.bandwidth.clearSlots();
        f.resonance.clearSlots();
    }
}

void HalvionAudio::initRoutingDefaults() {
    using P = ParameterId;
    auto set = [this](auto id, float v) {
        if (instrument) instrument->setParameter(id, v, originUserInterface);
    };
    set(P::feedbackPosition, 4.0f / 4.0f);
    set(P::insert1Position, 3.0f / 7.0f);
    set(P::insert2Position, 7.0f / 7.0f);
    serialParallel.clearSlots();
    filterCrossfade.clearSlots();
    setPhaseReset(false);
    // setPhaseReset returns early when the setting is already off, so the mark and the refresh are
    // repeated here to have the initial state applied in any case.
    changes(ChangedWord::phaseReset).store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
    for (int32_t n = 0; n < 4; ++n)
        setOscillatorPhase(n, 0.0f);
    // The fourth envelope becomes the source of both output gains. initSourceDefaults clears the
    // slots of these two gains, so it has to run before this routine for the assignment to last.
    ampGain.setSlotSource(0, Source::firstEnvelope + 3);
    bypassGain.setSlotSource(0, Source::firstEnvelope + 3);
    changes(ChangedWord::tempo).fetch_or(1, std::memory_order_release);
    // Under external sync the internal tempo is left as it is, the same rule as in setTempo.
    if (!externalSync.load()) internalTempo.store(120.0f);
    // Stored directly, because setPendingVoiceMode and setPendingTriggerMode mark nothing when the
    // value is unchanged, while the initial sound has to be applied regardless.
    voiceSetup.set.voiceMode.store(0);
    voiceSetup.set.triggerMode.store(0);
    changes(ChangedWord::voiceSettings).fetch_or(8, std::memory_order_release);
    set(P::unisono, 0.0f);
    pitchBendDownSemitones.store(0.0f);
    pitchBendUpSemitones.store(0.0f);
    changes(ChangedWord::tune).fetch_or(2 | 4, std::memory_order_release);
    setOscillatorRetrigger(true);
    set(P::unisonoSpreadPitchOn, 0.0f);
    unisonSpread[3].store(static_cast<uint8_t>(1));
    changes(ChangedWord::voiceSettings).fetch_or(4, std::memory_order_release);
    unisonPitchCrossfade.setRange(0.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f);
    set(P::unisonoSpreadPanOn, 0.0f);
    set(P::unisonoSpreadPositionOn, 0.0f);
    unisonPositionCrossfade.setRange(0.0f, 1.0f, 0.0f, 1.0f);
    if (pitchKeyCurve) pitchKeyCurve->resetToIdentity();
    for (int32_t k = 0; k < filterKeyCurveCount; ++k) {
        if (!filterKeyCurves[k]) continue;
        filterKeyCurves[k]->resetToIdentity();
        // Odd-numbered filter curves end up flat at 0 and even-numbered ones keep the identity.
        // The reset comes first, as it would otherwise undo the flat setting.
        if (k % 2 == 1) filterKeyCurves[k]->setFlat(0.0f);
    }
    markCurvesChanged();
}

void HalvionAudio::initMotionDefaults() {
    auto set = [this](auto id, float v) {
        if (instrument) instrument->setParameter(id, v, originUserInterface);
    };
    // From the attack time on: the envelope rises at once to full level and holds it while the key
    // is down, so the initial sound plays through its amplitude envelope.
    constexpr float envelopeLevels[EnvelopeMotion::saturnCount - 1] = {0.05f, 1.0f, 0.5f, 0.5f,
                                                                       0.5f,  1.0f, 0.0f, 0.1f};
    for (int32_t e = 0; e < envelopeCount; ++e) {
        EnvelopeMotion& env = envelope(e);
        env.setMorphShape(0, 0);
        env.setMorphShape(1, 0);
        env.setLoopCount(1);
        env.setGateMode(EnvelopeMotion::gateReleaseAtNoteOff);
        env.setFromZero(true);
        env.setLinear(false);
        // The slots are cleared from index 0, but the values below start at 1: the first saturn
        // gets no value here. Hence the `k - 1` in the table: k = 1 takes 0.05 and k = 2 takes 1.
        for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
            env.saturn(k).clearSlots();
        for (int32_t k = 1; k < EnvelopeMotion::saturnCount; ++k)
            set(saturnIdOf(SaturnOwner::envelope, e, k), envelopeLevels[k - 1]);
    }
    // The stepper, performer and LFO of a slot are all reset, whichever type the slot is given at
    // the end, so that a later change of type finds initial settings too.
    for (int32_t slot = 0; slot < motionSlots; ++slot) {
        MotionBase& motion = motionSlot(slot);
        // The casts give the list one element type: a braced list in a range-based for can't be
        // deduced from pointers to different classes, even with a common base.
        for (Saturn* s :
             {&motion.rateSaturn, &motion.ampSaturn, static_cast<Saturn*>(&motion.crossfadeSaturn),
              static_cast<Saturn*>(&motion.levelSaturn)})
            s->clearSlots();
        set(saturnIdOf(SaturnOwner::motionRate, slot), 1.0f);
        set(saturnIdOf(SaturnOwner::motionAmp, slot), 0.5f);
        set(saturnIdOf(SaturnOwner::motionCrossfade, slot), 1.0f);
        set(saturnIdOf(SaturnOwner::motionLevel, slot), 0.0f);
        setMotionRangeStart(slot, 0);
        setMotionRangeEnd(slot, StepperBaseMotion::stepCount - 1);
        set(motionSettingId(slot, MotionSetting::sync), 0.0f);
        set(motionSettingId(slot, MotionSetting::positionSync), 1.0f);
        set(motionSettingId(slot, MotionSetting::restart), 1.0f);
        for (int32_t s = 0; s < StepperBaseMotion::stepCount; ++s) {
            StepperMotion& stepper = *stepperMotions[slot];
            stepper.setStepValue(s, 0.0f, originUserInterface);
            stepper.setStepGlide(s, false, originUserInterface);
            stepper.setStepAmp(s, false, originUserInterface);
            PerformerMotion& performer = *performerMotions[slot];
            for (int32_t k = 0; k < 2; ++k) {
                performer.setStepShape(s, k, 0, originUserInterface);
                performer.setStepShapeLevel(s, k, 0.0f, originUserInterface);
            }
            performer.setStepCrossfade(s, false, originUserInterface);
            performer.setStepAmp(s, false, originUserInterface);
        }
        LFOMotion& lfo = *lfoMotions[slot];
        for (int32_t k = 0; k < 2; ++k) {
            lfo.setPhase(k, 0.0f, originUserInterface);
            lfo.setCurveShape(k, 0, originUserInterface);
        }
        internalEnvelope(slot).setAttack(0.5f, originUserInterface);
        internalEnvelope(slot).setDecay(0.5f, originUserInterface);
    }
    const int32_t types[motionSlots] = {MotionType::lfo, MotionType::lfo, MotionType::performer,
                                        MotionType::stepper};
    // Stored directly instead of through setMotionSlotType, which would skip unchanged slots and
    // notify the host for each changed one. Here 0xF marks slots 0 to 3 at once, and one
    // notification follows.
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        motionSlotTypes[slot].store(types[slot]);
    changes(ChangedWord::motionTypes).fetch_or(0xF, std::memory_order_release);
    markForRefresh(refreshModulation, originAnyThread);
    if (instrument) instrument->notifyHostStateChanged(originUserInterface);
}

void HalvionAudio::initSourceDefaults() {
    using P = ParameterId;
    auto set = [this](auto id, float v) {
        if (instrument) instrument->setParameter(id, v, originUserInterface);
    };
    set(P::modOscOn, 1.0f);
    for (ParameterId id :
         {P::modOscRingModOsc, P::modOscPhaseOsc, P::modOscPositionOsc, P::modOscFilterFmOsc})
        set(id, 0.0f);
    set(P::bypassOn, 1.0f);
    set(P::bypassSource, 0.0f);
    set(P::bypassTarget, 0.0f);
    set(P::ampOn, 1.0f);
    set(P::noiseOn, 1.0f);
    set(P::noiseType, 0.0f);
    set(P::feedbackOn, 1.0f);
    for (Saturn* slot :
         {&oscillatorAmp[0], &oscillatorAmp[1], &oscillatorAmp[2], &noiseAmp, &noiseColor, &feedbackAmp})
        slot->clearSlots();
    for (WavetableOSC::Oscillator& o : wavetableOsc.oscillators)
        for (Saturn* slot : {&o.pitch, &o.position, &o.intensity})
            slot->clearSlots();
    set(P::osc1On, 1.0f);
    set(P::osc2On, 1.0f);
    set(P::osc3On, 1.0f);
    // The first wavetable of the display order and the oscillators' own starting mode.
    for (ParameterId id : {P::osc1Wavetable, P::osc2Wavetable, P::osc3Wavetable})
        set(id, 0.0f);
    // The mode goes through its conversion because the parameter takes a value, not the mode
    // number itself.
    for (ParameterId id : {P::osc1Mode, P::osc2Mode, P::osc3Mode})
        set(id, oscillatorModeToValue(WavetableOSC::modeBendUp));
    for (Saturn* slot :
         {&modOscPitch, &modOscRingMod, &modOscPhase, &modOscPosition, &modOscFilterFm, &pan,
          static_cast<Saturn*>(&unisonPitchCrossfade), static_cast<Saturn*>(&unisonPositionCrossfade),
          static_cast<Saturn*>(&unisonPanCrossfade), &glideTime, &vibrato.rateSaturn, &vibrato.depthSaturn})
        slot->clearSlots();
    unisonPanCrossfade.setBaseValue(0.5f);
    set(P::vibratoMonoOn, 0.0f);
    // This removes the envelope that initRoutingDefaults puts on slot 0 of the two gains, so for
    // the initial sound this routine runs before that one.
    ampGain.clearSlots();
    bypassGain.clearSlots();
    internalEnvelope(internalEnvelopeCount - 1).setAttack(0.5f, originUserInterface);
    internalEnvelope(internalEnvelopeCount - 1).setDecay(0.5f, originUserInterface);
}

} // namespace OV::HALVION
