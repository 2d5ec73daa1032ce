// Parameter routing: ids 0-201 through the setters the declared parameter table names, the
// per-id setters behind them, and the hand-over of structural ids that arrive on the audio thread to
// the main thread. Setters store and mark; the engine's slow tick applies what they marked.
//
// Threads: any thread that sets parameters (the instrument's parameter path); the deferred ids run
// on the main thread.
#include "synth/engine/ParameterRouter_HALVION.h"

#include "synth/engine/ParameterHost_HALVION.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/ModulationOscillator_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/SingleInsert_DSP.h"
#include "synth/modules/SingleMasterEQ_DSP.h"
#include "synth/modules/SingleMasterEffect_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/VibratoModulator_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// The midpoint itself counts as on: 0.5 gives true, 0.49 gives false.
bool switchOn(float v) {
    return v >= 0.5f;
}

// NaN passes through std::clamp unchanged, because comparisons with it are false, so this cannot
// stand in for the isfinite test in dispatch.
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

// Dispatch -------------------------------------------------------------------------------------------

ParameterRouter::RowSetter ParameterRouter::rowSetter(ParameterSetter setter) {
    using H = ParameterRouter;
    using S = ParameterSetter;
    // ParameterSetter::none, like a value without a case, ends in the nullptr below, which
    // dispatch reads as an id that nobody takes. A new setter needs its case here, or its ids are
    // refused.
    switch (setter) {
    case S::macroValue:
        return &H::setMacroValue;
    case S::oscillatorParameter:
        return &H::setOscillatorParameter;
    case S::motionParameter:
        return &H::setMotionParameter;
    case S::envelopeParameter:
        return &H::setEnvelopeParameter;
    case S::globalSlot:
        return &H::setGlobalSlot;
    case S::clampedGlobalSlot:
        return &H::setClampedGlobalSlot;
    case S::noiseRouting:
        return &H::setNoiseRouting;
    case S::feedbackRouting:
        return &H::setFeedbackRouting;
    case S::modOscPitch:
        return &H::setModOscPitchParameter;
    case S::masterEffect:
        return &H::setMasterEffectParameter;
    case S::filterGain:
        return &H::setFilterGain;
    case S::bypassGain:
        return &H::setBypassGainParameter;
    case S::masterVolume:
        return &H::setMasterVolume;
    case S::saturnBase:
        return &H::setSaturnBase;
    case S::vibrato:
        return &H::setVibratoParameter;
    case S::masterEq:
        return &H::setMasterEqParameter;
    case S::envelopeHoldReset:
        return &H::setEnvelopeHoldResetParameter;
    case S::switchValue:
        return &H::setSwitchParameter;
    case S::choice:
        return &H::setChoiceParameter;
    case S::oscillatorTable:
        return &H::setOscillatorTableParameter;
    case S::modOscillatorSource:
        return &H::setModOscillatorSource;
    case S::filterType:
        return &H::setFilterTypeParameter;
    case S::insertType:
        return &H::setInsertTypeParameter;
    case S::insertPosition:
        return &H::setInsertPositionParameter;
    case S::maxVoices:
        return &H::setMaxVoicesParameter;
    case S::voice:
        return &H::setVoiceParameter;
    case S::none:
        break;
    }
    return nullptr;
}

// The return value only says that the id has a setter. It is also true when the setter itself
// drops the value, as setInsertPositionParameter does for an occupied position, and when the
// change is still waiting for runDeferred.
bool ParameterRouter::dispatch(int32_t id, float value, int32_t origin) {
    // Values are normalised: a setter's scaling assumes 0..1, and a value that is not a number
    // would reach the kernels through the slots and smoothers unclamped.
    if (!std::isfinite(value)) return false;
    // Finite overshoot is pulled in, so 1.2 becomes 1.0, while infinity was already refused above.
    // The clamp comes before the hand-over, so deferred values are in range too.
    value = clamp01(value);
    // No range check is needed here: an id outside the table yields the empty row, whose setter is
    // none, and the call returns false two lines down.
    const ParameterRow& row = parameterRow(id);
    const RowSetter setter = rowSetter(row.setter);
    if (!setter) return false;
    // Both conditions matter: a structural id from another origin runs at once, and a plain id
    // runs at once even on the audio thread. The test follows the setter check, so an id without a
    // setter is not queued from here.
    if (row.structural && origin == originAudio) {
        deferred.defer(id, value);
        return true;
    }
    (this->*setter)(row, value, origin);
    return true;
}

// Hand-over of structural changes to the main thread -------------------------------------------------

void ParameterRouter::runDeferred() {
    // The replay uses the user interface origin instead of the audio one. With the audio origin,
    // dispatch would defer the same id again and the change would never reach its setter.
    deferred.take([this](int32_t id, float value) { dispatch(id, value, originUserInterface); });
}

// Setters of units: the row names the unit (`index`) and the setting -------------------------------------

void ParameterRouter::setMacroValue(const ParameterRow& row, float value, int32_t) {
    engine.setGlobalTarget(row.globalSlot(), value);
}

// Three kinds of row share this setter and are told apart by what they carry: the pitch owner, a
// gain lane, or otherwise a global slot. A routing row has no global slot, so its lane has to be
// tested before the last branch.
void ParameterRouter::setOscillatorParameter(const ParameterRow& row, float value, int32_t) {
    // The pitch goes straight to its Saturn slot as a signed offset: 0.5 gives 0, 1.0 gives about
    // 0.504 and 0.0 about -0.504.
    if (row.owner == SaturnOwner::oscillatorPitch) {
        // 127 semitones around the centre.
        engine.wavetableOscillators().oscillators[row.index].pitch.setBaseValue((value - 0.5f) * 1.007874f);
    } else if (row.gainLane() != GainLane::none) {
        // Each side stays at full gain up to the centre and then falls linearly: 0.25 gives 0.5
        // and 1, 0.5 gives 1 and 1, 0.75 gives 1 and 0.5. The two gains therefore do not add up to
        // a constant.
        engine.setGainPairTargets(row.gainLane(), std::min(2.0f * value, 1.0f),
                                  std::min(2.0f - 2.0f * value, 1.0f));
    } else {
        engine.setGlobalTarget(row.globalSlot(), value);
    }
}

// The owner decides first whether the row is a Saturn base value. Those cases return instead of
// breaking, because the second switch would otherwise read row.slot as a MotionSetting and change
// an unrelated setting as well.
void ParameterRouter::setMotionParameter(const ParameterRow& row, float value, int32_t origin) {
    MotionBase& slot = engine.motionSlot(row.index);
    switch (row.owner) {
    case SaturnOwner::motionRate:
        slot.rateSaturn.setBaseValue(value);
        return;
    case SaturnOwner::motionAmp:
        slot.ampSaturn.setBaseValue(value);
        return;
    case SaturnOwner::motionCrossfade:
        slot.crossfadeSaturn.setBaseValue(value);
        return;
    case SaturnOwner::motionLevel:
        slot.levelSaturn.setBaseValue(value);
        return;
    default:
        break;
    }
    switch (static_cast<MotionSetting>(row.slot)) {
    case MotionSetting::sync:
        slot.setSync(switchOn(value));
        // Among the motion settings handled here, sync alone is reported to the host, and it is
        // reported on each write, whether or not the switch changed.
        if (engine.instrumentServices()) engine.instrumentServices()->notifyHostStateChanged(origin);
        break;
    case MotionSetting::restart:
        slot.setRestart(switchOn(value));
        break;
    case MotionSetting::numerator:
        // Splits the range into 32 equal steps counted from 1: 0 gives 1 and 0.5 gives 17. At
        // exactly 1.0 the sum is 33, which the clamp brings back to 32.
        slot.setNumerator(std::clamp(1 + static_cast<int32_t>(std::floor(32.0f * value)), 1, 32));
        break;
    case MotionSetting::denominator:
        // Eight steps, passed as an index and not as the denominator itself: 0.5 gives 4, and 1.0
        // gives 8, which the clamp brings back to 7.
        slot.setDenominatorIndex(std::clamp(static_cast<int32_t>(std::floor(8.0f * value)), 0, 7));
        break;
    case MotionSetting::positionSync:
        slot.setPositionSync(switchOn(value));
        break;
    }
}

// The meaning of row.slot depends on the owner: for an envelope row it is the slot number inside
// the envelope, otherwise an EnvelopeSetting. Whatever is not velocity is taken as key tracking,
// so a further setting needs its own branch.
void ParameterRouter::setEnvelopeParameter(const ParameterRow& row, float value, int32_t) {
    EnvelopeMotion& env = engine.envelope(row.index);
    if (row.owner == SaturnOwner::envelope)
        env.saturn(row.slot).setBaseValue(value);
    else if (static_cast<EnvelopeSetting>(row.slot) == EnvelopeSetting::velocity)
        env.setVelocityAmount(value);
    else
        env.setKeyTracking(value);
}

// Per-id setters -------------------------------------------------------------------------------------

void ParameterRouter::setGlobalSlot(const ParameterRow& row, float value, int32_t) {
    engine.setGlobalTarget(row.globalSlot(), value);
}

// For values that come through dispatch the clamp changes nothing, so the result equals that of
// setGlobalSlot.
void ParameterRouter::setClampedGlobalSlot(const ParameterRow& row, float value, int32_t) {
    engine.setGlobalTarget(row.globalSlot(), clamp01(value));
}

// Uses the ramps of the oscillator routing but squares them, so the quieter side drops faster:
// 0.25 gives 0.25 and 1, where the oscillator routing gives 0.5 and 1. The centre still gives 1 on
// both sides.
void ParameterRouter::setNoiseRouting(const ParameterRow& row, float value, int32_t) {
    const float a = std::min(2.0f * value, 1.0f);
    const float b = std::min(2.0f - 2.0f * value, 1.0f);
    engine.setGainPairTargets(row.gainLane(), a * a, b * b);
}

// The squared ramps of the noise routing, scaled by 4, so targets reach above unity: 0.5 gives 4
// and 4, 0.25 gives 1 and 4.
void ParameterRouter::setFeedbackRouting(const ParameterRow& row, float value, int32_t) {
    const float a = std::min(2.0f * value, 1.0f);
    const float b = std::min(2.0f - 2.0f * value, 1.0f);
    engine.setGainPairTargets(row.gainLane(), 4.0f * a * a, 4.0f * b * b);
}

// Same mapping as the oscillator pitch. The row is not needed, since the engine has one such slot.
void ParameterRouter::setModOscPitchParameter(const ParameterRow&, float value, int32_t) {
    // 127 semitones around the centre, in octaves of the slot's range.
    engine.modOscPitchSlot().setBaseValue((value - 0.5f) * 1.007874f);
}

// The square makes the lower part of the control finer: 0.5 gives a gain of 0.25.
void ParameterRouter::setFilterGain(const ParameterRow& row, float value, int32_t) {
    const float v = clamp01(value);
    engine.setGainTarget(row.gainLane(), v * v);
}

// The value is handed on as it is; unlike the filter gains and the master volume it is not squared
// here.
void ParameterRouter::setBypassGainParameter(const ParameterRow&, float value, int32_t) {
    engine.setBypassGain(value);
}

// Squared like the filter gains: 0.7 gives 0.49, roughly 6 dB below full level.
void ParameterRouter::setMasterVolume(const ParameterRow& row, float value, int32_t) {
    const float v = clamp01(value);
    engine.setGainTarget(row.gainLane(), v * v);
}

// The owner alone picks the slot. A row with another owner is ignored here, although dispatch
// still reports it as taken.
void ParameterRouter::setSaturnBase(const ParameterRow& row, float value, int32_t) {
    switch (row.owner) {
    case SaturnOwner::glide:
        engine.glideTimeSlot().setBaseValue(value);
        break;
    case SaturnOwner::unisonPitch:
        engine.unisonPitchCrossfadeSlot().setBaseValue(value);
        break;
    case SaturnOwner::unisonPosition:
        engine.unisonPositionCrossfadeSlot().setBaseValue(value);
        break;
    case SaturnOwner::unisonPan:
        engine.unisonPanCrossfadeSlot().setBaseValue(value);
        break;
    default:
        break;
    }
}

// Acts as a trigger and keeps no state: each write of 0.5 or more resets the holds again, and a
// lower value does nothing.
void ParameterRouter::setEnvelopeHoldResetParameter(const ParameterRow&, float value, int32_t) {
    if (switchOn(value)) engine.resetEnvelopeHolds();
}

void ParameterRouter::setSwitchParameter(const ParameterRow& row, float value, int32_t) {
    // The parameters say "on" while the engine takes "off" flags, so the value is inverted once
    // here. A new case must pass off, not the raw switch.
    const bool off = !switchOn(value);
    using P = ParameterId;
    switch (row.id) {
    case P::ampOn:
        engine.setAmpOff(off);
        break;
    case P::bypassOn:
        engine.setBypassOff(off);
        break;
    case P::masterFx1On:
    case P::masterFx2On:
        engine.setMasterEffectOff(row.index, off);
        break;
    case P::osc1On:
    case P::osc2On:
    case P::osc3On:
        engine.setOscillatorOff(row.index, off);
        break;
    case P::modOscOn:
        engine.setModOscillatorOff(off);
        break;
    case P::noiseOn:
        engine.setNoiseOff(off);
        break;
    case P::feedbackOn:
        engine.feedbackAmpSlot().setOff(off);
        break;
    case P::filter1On:
    case P::filter2On:
        engine.setFilterOff(row.index, off);
        break;
    case P::insert1On:
    case P::insert2On:
        engine.setInsertOff(row.index, off);
        break;
    default:
        break;
    }
}

// The second argument of normalizedToIndex is the highest index, not the number of choices, as
// typeCount - 1 in setInsertTypeParameter shows. Adding a choice means raising it, which also
// shifts the entries that intermediate values select.
void ParameterRouter::setChoiceParameter(const ParameterRow& row, float value, int32_t) {
    using P = ParameterId;
    switch (row.id) {
    case P::bypassSource:
        engine.setBypassSource(normalizedToIndex(value, 3));
        break;
    case P::bypassTarget:
        engine.setBypassTarget(normalizedToIndex(value, 2));
        break;
    case P::noiseType:
        engine.setNoiseType(normalizedToIndex(value, 11));
        break;
    case P::feedbackPosition:
        // The engine counts from -1 here: indices 0 to 4 become -1 to 3.
        engine.setFeedbackPosition(normalizedToIndex(value, 4) - 1);
        break;
    default:
        break;
    }
}

void ParameterRouter::setInsertPositionParameter(const ParameterRow& row, float value, int32_t) {
    const int32_t p = normalizedToIndex(value, 7);
    const bool first = row.index == 0;
    const int32_t other = first ? engine.insert2Position() : engine.insert1Position();
    // Two inserts may share position 0 but no other. With insert 2 at 3, moving insert 1 to 3 is
    // dropped and insert 1 stays where it was. To swap two occupied positions, one insert
    // therefore has to move to 0 or a free position first.
    if (p != 0 && p == other) return;
    if (first)
        engine.setInsert1Position(p);
    else
        engine.setInsert2Position(p);
}

void ParameterRouter::setMaxVoicesParameter(const ParameterRow&, float value, int32_t origin) {
    // Index 0 stands for one voice and index 63 for 64.
    engine.setMaxVoices(normalizedToIndex(value, 63) + 1, origin);
    // The unison parameter is set again to its own current value, so that it is applied with the
    // new voice limit in place. This has to stay after setMaxVoices.
    if (engine.instrumentServices())
        engine.instrumentServices()->setParameter(
            ParameterId::unisono, engine.instrumentServices()->parameterValue(ParameterId::unisono), origin);
}

// The switch reading of the value is used by the three spread ids only; the unison count and the
// two modes derive an index from the same value.
void ParameterRouter::setVoiceParameter(const ParameterRow& row, float value, int32_t origin) {
    const bool on = switchOn(value);
    using P = ParameterId;
    switch (row.id) {
    case P::unisono:
        // The unison count is set from the main thread and from the audio thread's hand-over.
        engine.setPendingUnisonCount(normalizedToIndex(value, 63) + 1);
        return;
    // The spread numbers are fixed by position: 0 is pitch, 1 is position and 2 is pan.
    case P::unisonoSpreadPitchOn:
        engine.setUnisonSpread(0, on);
        return;
    case P::unisonoSpreadPositionOn:
        engine.setUnisonSpread(1, on);
        return;
    case P::unisonoSpreadPanOn:
        engine.setUnisonSpread(2, on);
        return;
    case P::voiceMode: {
        const int32_t mode = normalizedToIndex(value, 2);
        // When the engine returns false, the host is not notified and the trigger mode is left
        // alone. Otherwise a change to mode 0 resets trigger mode 2 through the instrument's
        // parameter path, not directly in the engine, so the parameter itself is set as well.
        if (!engine.setPendingVoiceMode(mode)) return;
        if (engine.instrumentServices()) {
            engine.instrumentServices()->notifyHostStateChanged(origin);
            // Trigger mode 2 exists only outside poly mode.
            if (mode == 0 && engine.triggerModeSet() == 2)
                engine.instrumentServices()->setParameter(P::triggerMode, 0.0f, origin);
        }
        return;
    }
    case P::triggerMode: {
        const int32_t trigger = normalizedToIndex(value, 2);
        // The counterpart of the reset under voiceMode: trigger mode 2 is refused while voice mode
        // 0 is set. Whoever sets both must set the voice mode first, or the trigger mode is lost.
        if (trigger == 2 && engine.voiceModeSet() == 0) return;
        engine.setPendingTriggerMode(trigger);
        return;
    }
    default:
        return;
    }
}

// Three kinds of row arrive here: a Saturn base value of one of the effect's slots, the structural
// type, and the sync settings that remain. The type is recognised by the structural flag alone, so
// marking another row of this setter structural would send it to setType.
void ParameterRouter::setMasterEffectParameter(const ParameterRow& row, float value, int32_t origin) {
    SingleMasterEffect& effect = engine.masterEffect(row.index);
    if (row.owner == SaturnOwner::masterEffect) {
        effect.slots[row.slot].setBaseValue(clamp01(value));
    } else if (row.structural) {
        // The menu lists "no effect" first and orders a few types apart from the type numbers.
        const int32_t type =
            row.index == 0 ? masterEffect1TypeFromValue(value) : masterEffect2TypeFromValue(value);
        // Refresh and notification depend on setType returning true. Through dispatch the second
        // argument is true, because structural ids from the audio thread are deferred before they
        // get here.
        if (effect.setType(type, origin != originAudio)) {
            engine.markForRefresh(refreshSettings, originAnyThread);
            if (engine.instrumentServices()) engine.instrumentServices()->notifyHostStateChanged(origin);
        }
    } else {
        // The effect receives the id number and has to tell its sync settings apart by it.
        effect.setSyncParameter(idNumber(row.id), value);
    }
}

// A base value is written each time, but the switch acts only on a real change: writing 0.8 while
// the equalizer is on neither calls setOn nor marks a refresh.
void ParameterRouter::setMasterEqParameter(const ParameterRow& row, float value, int32_t) {
    if (row.owner == SaturnOwner::masterEq)
        engine.masterEqualizer().slots[row.slot].setBaseValue(value);
    else if (engine.masterEqualizer().on.load() != (switchOn(value) ? 1 : 0)) {
        engine.masterEqualizer().setOn(switchOn(value));
        // A write from outside the editor shows on the equalizer's switch.
        engine.markForRefresh(refreshSettings, originAnyThread);
    }
}

// A row with neither vibrato owner is taken as the mono switch, so a further vibrato setting needs
// its own test before the last branch.
void ParameterRouter::setVibratoParameter(const ParameterRow& row, float value, int32_t) {
    if (row.owner == SaturnOwner::vibratoRate)
        engine.vibratoModulator().rateSaturn.setBaseValue(value);
    else if (row.owner == SaturnOwner::vibratoDepth)
        engine.vibratoModulator().depthSaturn.setBaseValue(value);
    else
        engine.vibratoModulator().setMono(switchOn(value));
}

// The menu index is shifted down by one, so its first entry becomes -1: the three sources run from
// -1 to 2, the filter FM target from -1 to 1.
void ParameterRouter::setModOscillatorSource(const ParameterRow& row, float value, int32_t) {
    using P = ParameterId;
    switch (row.id) {
    case P::modOscRingModOsc:
        engine.modOscillator().setRingModSource(normalizedToIndex(value, 3) - 1);
        break;
    case P::modOscPhaseOsc:
        engine.modOscillator().setPhaseSource(normalizedToIndex(value, 3) - 1);
        break;
    case P::modOscPositionOsc:
        engine.modOscillator().setPositionSource(normalizedToIndex(value, 3) - 1);
        break;
    case P::modOscFilterFmOsc:
        engine.modOscillator().setFilterFmTarget(normalizedToIndex(value, 2) - 1);
        break;
    default:
        break;
    }
}

// The order of the condition matters: setType stands first, so the type changes even when there
// are no instrument services. With the operands swapped, the change itself would be skipped in
// that case.
void ParameterRouter::setFilterTypeParameter(const ParameterRow& row, float value, int32_t origin) {
    // The menu lists "no filter" first, so the value maps through the menu order.
    if (engine.filters().setType(row.index, filterTypeFromValue(value), origin != originAudio) &&
        engine.instrumentServices())
        engine.instrumentServices()->notifyHostStateChanged(origin);
}

void ParameterRouter::setInsertTypeParameter(const ParameterRow& row, float value, int32_t origin) {
    SingleInsert& insert = engine.insert(row.index);
    // The top index follows typeCount, so 1.0 selects the last type. Adding a type changes what an
    // already stored value selects.
    if (insert.setType(normalizedToIndex(value, SingleInsert::typeCount - 1), origin != originAudio)) {
        // The refresh mark does not depend on the instrument services, only on the type having
        // been accepted.
        engine.markForRefresh(refreshSettings, originAnyThread);
        if (engine.instrumentServices()) engine.instrumentServices()->notifyHostStateChanged(origin);
    }
}

// Row slot 0 is the wavetable, any other slot the mode. Both ids are structural, so through
// dispatch fromMainThread is true.
void ParameterRouter::setOscillatorTableParameter(const ParameterRow& row, float value, int32_t origin) {
    const int32_t oscillator = row.index;
    const bool fromMainThread = origin != originAudio;
    if (row.slot == 0) {
        // The display order's entry; before the order exists nothing can be chosen.
        const int32_t wavetable = wavetableIdForParameter(value);
        // Evaluated left to right: a negative id stops before setWavetable, and setWavetable runs
        // before the services are checked, so the table is set without them too.
        if (wavetable >= 0 &&
            engine.wavetableOscillators().setWavetable(oscillator, wavetable, fromMainThread, true) &&
            engine.instrumentServices())
            engine.instrumentServices()->notifyHostStateChanged(origin);
    } else {
        // Unlike a wavetable change, a mode change sends no host notification from here.
        engine.wavetableOscillators().setMode(oscillator, oscillatorModeFromValue(value), fromMainThread);
    }
}

} // namespace OV::HALVION
