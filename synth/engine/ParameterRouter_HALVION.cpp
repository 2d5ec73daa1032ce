// Parameter routing: ids 0-201 through the setters the declared parameter table names, the
// per-id setters behind them, and the hand-over of structural ids that arrive on the audio thread to
// the main thread. Setters store and mark; the engine's slow tick applies what they marked.
//
// Threads: any thread that sets parameters (the instrument's parameter path); the deferred ids run
// on the main thread.
#include "synth/engine/ParameterRouter_HALVION.h"

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterTable_HALVION.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/Relaxed_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

bool switchOn(float v) {
    return v >= 0.5f;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

static_assert(parameterIdCount == HalvionAudio::parameterCount);

// Dispatch -------------------------------------------------------------------------------------------

ParameterRouter::RowSetter ParameterRouter::rowSetter(ParameterSetter setter) {
    using H = ParameterRouter;
    using P = ParameterSetter;
    switch (setter) {
    case P::globalSlot:
        return &H::setGlobalSlot;
    case P::clampedGlobalSlot:
        return &H::setClampedGlobalSlot;
    case P::noiseRouting:
        return &H::setNoiseRouting;
    case P::feedbackRouting:
        return &H::setFeedbackRouting;
    case P::modOscPitch:
        return &H::setModOscPitchParameter;
    case P::masterEffect:
        return &H::setMasterEffectParameter;
    case P::filterGain:
        return &H::setFilterGain;
    case P::bypassGain:
        return &H::setBypassGainParameter;
    case P::masterVolume:
        return &H::setMasterVolume;
    case P::saturnBase:
        return &H::setSaturnBase;
    case P::vibrato:
        return &H::setVibratoParameter;
    case P::masterEq:
        return &H::setMasterEqParameter;
    case P::envelopeHoldReset:
        return &H::setEnvelopeHoldResetParameter;
    case P::switchValue:
        return &H::setSwitchParameter;
    case P::choice:
        return &H::setChoiceParameter;
    case P::oscillatorTable:
        return &H::setOscillatorTableParameter;
    case P::modOscillatorSource:
        return &H::setModOscillatorSource;
    case P::filterType:
        return &H::setFilterTypeParameter;
    case P::insertType:
        return &H::setInsertTypeParameter;
    case P::insertPosition:
        return &H::setInsertPositionParameter;
    case P::maxVoices:
        return &H::setMaxVoicesParameter;
    case P::voice:
        return &H::setVoiceParameter;
    default:
        return nullptr;
    }
}

bool ParameterRouter::dispatch(int32_t id, float value, int32_t origin) {
    // Values are normalised: a setter's scaling assumes 0..1, and a value that is not a number
    // would reach the kernels through the slots and smoothers unclamped.
    if (!std::isfinite(value)) return false;
    value = clamp01(value);
    const ParameterRow& row = parameterRow(id);
    if (row.structural && origin == originAudio) {
        deferred.defer(id, value);
        return true;
    }
    switch (row.setter) {
    case ParameterSetter::none:
        return false;
    case ParameterSetter::macroValue:
        return setMacroValue(id, value);
    case ParameterSetter::oscillatorParameter:
        return setOscillatorParameter(id, value);
    case ParameterSetter::motionParameter:
        return setMotionParameter(id, value, origin);
    case ParameterSetter::envelopeParameter:
        return setEnvelopeParameter(id, value);
    default:
        if (const RowSetter setter = rowSetter(row.setter)) {
            (this->*setter)(id, value, origin);
            return true;
        }
        return false;
    }
}

// Hand-over of structural changes to the main thread -------------------------------------------------

void ParameterRouter::runDeferred() {
    deferred.take([this](int32_t id, float value) { dispatch(id, value, originUserInterface); });
}

// Range dispatchers ----------------------------------------------------------------------------------

bool ParameterRouter::setMacroValue(int32_t id, float value) {
    if (id < 0 || id >= HalvionAudio::macroCount) return false;
    engine.globalControls.setTarget(globalSlotOf(id), value);
    return true;
}

bool ParameterRouter::setOscillatorParameter(int32_t id, float value) {
    if (id < 8 || id > 22) return false;
    const int32_t oscillator = (id - 8) / 5;
    switch ((id - 8) % 5) {
    case 0:
        // 127 semitones around the centre.
        engine.wavetableOsc.oscillators[oscillator].pitch.setBaseValue((value - 0.5f) * 1.007874f);
        break;
    case 1:
    case 2:
    case 3:
        engine.globalControls.setTarget(globalSlotOf(id), value);
        break;
    default:
        engine.gainSmoother.setTarget(gainLaneOf(id), std::min(2.0f * value, 1.0f));
        engine.gainSmoother.setTarget(gainLaneOf(id) + 1, std::min(2.0f - 2.0f * value, 1.0f));
        break;
    }
    return true;
}

bool ParameterRouter::setMotionParameter(int32_t id, float value, int32_t origin) {
    const bool first = id >= 58 && id <= 81;
    const bool second = id >= 137 && id <= 148;
    if (!first && !second) return false;
    const int32_t base = first ? 58 : 137;
    MotionBase& slot = engine.motionSlot((id - base) % EngineContext::motionSlots);
    switch ((id - base) / EngineContext::motionSlots + (first ? 0 : 6)) {
    case 0:
        slot.rateSaturn.setBaseValue(value);
        break;
    case 1:
        slot.ampSaturn.setBaseValue(value);
        break;
    case 2:
        slot.crossfadeSaturn.setBaseValue(value);
        break;
    case 3:
        slot.levelSaturn.setBaseValue(value);
        break;
    case 4:
        slot.setSync(switchOn(value));
        if (engine.instrument) engine.instrument->notifyHostStateChanged(origin);
        break;
    case 5:
        slot.setRestart(switchOn(value));
        break;
    case 6:
        slot.setNumerator(std::clamp(1 + static_cast<int32_t>(std::floor(32.0f * value)), 1, 32));
        break;
    case 7:
        slot.setDenominatorIndex(std::clamp(static_cast<int32_t>(std::floor(8.0f * value)), 0, 7));
        break;
    default:
        slot.setPositionSync(switchOn(value));
        break;
    }
    return true;
}

bool ParameterRouter::setEnvelopeParameter(int32_t id, float value) {
    if (id < 82 || id > 125) return false;
    EnvelopeMotion& env = engine.envelope((id - 82) % 4);
    const int32_t setting = (id - 82) / 4;
    if (setting == 0)
        env.setVelocityAmount(value);
    else if (setting == 1)
        env.setKeyTracking(value);
    else
        env.saturn(setting - 2).setBaseValue(value);
    return true;
}

// Per-id setters -------------------------------------------------------------------------------------

void ParameterRouter::setGlobalSlot(int32_t id, float value, int32_t) {
    engine.globalControls.setTarget(globalSlotOf(id), value);
}

void ParameterRouter::setClampedGlobalSlot(int32_t id, float value, int32_t) {
    engine.globalControls.setTarget(globalSlotOf(id), clamp01(value));
}

void ParameterRouter::setNoiseRouting(int32_t id, float value, int32_t) {
    const float a = std::min(2.0f * value, 1.0f);
    const float b = std::min(2.0f - 2.0f * value, 1.0f);
    engine.gainSmoother.setTarget(gainLaneOf(id), a * a);
    engine.gainSmoother.setTarget(gainLaneOf(id) + 1, b * b);
}

void ParameterRouter::setFeedbackRouting(int32_t id, float value, int32_t) {
    const float a = std::min(2.0f * value, 1.0f);
    const float b = std::min(2.0f - 2.0f * value, 1.0f);
    engine.gainSmoother.setTarget(gainLaneOf(id), 4.0f * a * a);
    engine.gainSmoother.setTarget(gainLaneOf(id) + 1, 4.0f * b * b);
}

void ParameterRouter::setModOscPitchParameter(int32_t, float value, int32_t) {
    // 127 semitones around the centre, in octaves of the slot's range.
    engine.modOscPitch.setBaseValue((value - 0.5f) * 1.007874f);
}

void ParameterRouter::setFilterGain(int32_t id, float value, int32_t) {
    const float v = clamp01(value);
    engine.gainSmoother.setTarget(gainLaneOf(id), v * v);
}

void ParameterRouter::setBypassGainParameter(int32_t, float value, int32_t) {
    engine.masterSmoother.setBypassGain(value);
}

void ParameterRouter::setMasterVolume(int32_t id, float value, int32_t) {
    const float v = clamp01(value);
    engine.gainSmoother.setTarget(gainLaneOf(id), v * v);
}

void ParameterRouter::setSaturnBase(int32_t id, float value, int32_t) {
    switch (id) {
    case 126:
        engine.glideTime.setBaseValue(value);
        break;
    case 129:
        engine.unisonPitchCrossfade.setBaseValue(value);
        break;
    case 130:
        engine.unisonPositionCrossfade.setBaseValue(value);
        break;
    case 131:
        engine.unisonPanCrossfade.setBaseValue(value);
        break;
    default:
        break;
    }
}

void ParameterRouter::setEnvelopeHoldResetParameter(int32_t, float value, int32_t) {
    if (switchOn(value)) engine.resetEnvelopeHolds();
}

void ParameterRouter::setSwitchParameter(int32_t id, float value, int32_t) {
    const bool on = switchOn(value);
    switch (id) {
    case 149:
        engine.setAmpOff(!on);
        break;
    case 151:
        engine.setBypassOff(!on);
        break;
    case 154:
        engine.setMasterEffectOff(0, !on);
        break;
    case 156:
        engine.setMasterEffectOff(1, !on);
        break;
    case 158:
        engine.setOscillatorOff(0, !on);
        break;
    case 161:
        engine.setOscillatorOff(1, !on);
        break;
    case 164:
        engine.setOscillatorOff(2, !on);
        break;
    case 167:
        engine.setModOscillatorOff(!on);
        break;
    case 172:
        engine.setNoiseOff(!on);
        break;
    case 174:
        engine.feedbackAmp.setOff(!on);
        break;
    case 176:
        engine.setFilterOff(0, !on);
        break;
    case 178:
        engine.setFilterOff(1, !on);
        break;
    case 180:
        engine.setInsertOff(0, !on);
        break;
    case 183:
        engine.setInsertOff(1, !on);
        break;
    default:
        break;
    }
}

void ParameterRouter::setChoiceParameter(int32_t id, float value, int32_t) {
    switch (id) {
    case 152:
        engine.setBypassSource(normalizedToIndex(value, 3));
        break;
    case 153:
        engine.setBypassTarget(normalizedToIndex(value, 2));
        break;
    case 173:
        engine.setNoiseType(normalizedToIndex(value, 11));
        break;
    case 175:
        engine.setFeedbackPosition(normalizedToIndex(value, 4) - 1);
        break;
    default:
        break;
    }
}

void ParameterRouter::setInsertPositionParameter(int32_t id, float value, int32_t) {
    const int32_t p = normalizedToIndex(value, 7);
    const bool first = id == 182;
    const int32_t other = first ? engine.insert2Position() : engine.insert1Position();
    if (p != 0 && p == other) return;
    if (first)
        engine.setInsert1Position(p);
    else
        engine.setInsert2Position(p);
}

void ParameterRouter::setMaxVoicesParameter(int32_t, float value, int32_t origin) {
    engine.setMaxVoices(normalizedToIndex(value, 63) + 1, origin);
    if (engine.instrument)
        engine.instrument->setParameter(187, engine.instrument->parameterValue(187), origin);
}

void ParameterRouter::setVoiceParameter(int32_t id, float value, int32_t origin) {
    const bool on = switchOn(value);
    auto storeFlag = [&](int32_t index) {
        const uint8_t v = on ? 1 : 0;
        if (engine.unisonSpread[index] == v) return;
        OV::DSP::relaxedStore(engine.unisonSpread[index], v);
        engine.voiceSettingsChanged.fetch_or(2, std::memory_order_release);
    };
    switch (id) {
    case 187: {
        const int32_t count = normalizedToIndex(value, 63) + 1;
        // 187 is set from the main thread and from the audio thread's hand-over.
        if (count == OV::DSP::relaxedLoad(engine.pendingUnisonCount)) return;
        OV::DSP::relaxedStore(engine.pendingUnisonCount, count);
        engine.voiceSettingsChanged.fetch_or(1, std::memory_order_release);
        return;
    }
    case 188:
        storeFlag(0);
        return;
    case 189:
        storeFlag(1);
        return;
    case 190:
        storeFlag(2);
        return;
    case 191: {
        const int32_t mode = normalizedToIndex(value, 2);
        if (mode == engine.pendingVoiceMode) return;
        OV::DSP::relaxedStore(engine.pendingVoiceMode, mode);
        engine.voiceSettingsChanged.fetch_or(8, std::memory_order_release);
        if (engine.instrument) {
            engine.instrument->notifyHostStateChanged(origin);
            // Trigger mode 2 exists only outside poly mode.
            if (mode == 0 && engine.pendingTriggerMode == 2)
                engine.instrument->setParameter(192, 0.0f, origin);
        }
        return;
    }
    case 192: {
        const int32_t trigger = normalizedToIndex(value, 2);
        if (trigger == engine.pendingTriggerMode || (trigger == 2 && engine.pendingVoiceMode == 0)) return;
        OV::DSP::relaxedStore(engine.pendingTriggerMode, trigger);
        engine.voiceSettingsChanged.fetch_or(8, std::memory_order_release);
        return;
    }
    default:
        return;
    }
}

void ParameterRouter::setMasterEffectParameter(int32_t id, float value, int32_t origin) {
    if (id >= 44 && id <= 51) {
        engine.masterEffects[(id - 44) / 4].slots[(id - 44) % 4].setBaseValue(clamp01(value));
    } else if (id == 155 || id == 157) {
        SingleMasterEffect& effect = engine.masterEffects[id == 155 ? 0 : 1];
        // The menu lists "no effect" first and orders a few types apart from the type numbers.
        const int32_t type =
            id == 155 ? masterEffect1TypeFromValue(value) : masterEffect2TypeFromValue(value);
        if (effect.setType(type, origin != originAudio)) {
            engine.markForRefresh(refreshSettings, originAnyThread);
            if (engine.instrument) engine.instrument->notifyHostStateChanged(origin);
        }
    } else if (id >= 194 && id <= 201) {
        engine.masterEffects[id < 198 ? 0 : 1].setSyncParameter(id, value);
    }
}

void ParameterRouter::setMasterEqParameter(int32_t id, float value, int32_t) {
    if (id >= 132 && id <= 135)
        engine.masterEQ.slots[id - 132].setBaseValue(value);
    else if (id == 150)
        engine.masterEQ.setOn(switchOn(value));
}

void ParameterRouter::setVibratoParameter(int32_t id, float value, int32_t) {
    if (id == 127)
        engine.vibrato.rateSaturn.setBaseValue(value);
    else if (id == 128)
        engine.vibrato.depthSaturn.setBaseValue(value);
    else if (id == 193)
        engine.vibrato.setMono(switchOn(value));
}

void ParameterRouter::setModOscillatorSource(int32_t id, float value, int32_t) {
    switch (id) {
    case 168:
        engine.modOsc.setRingModSource(normalizedToIndex(value, 3) - 1);
        break;
    case 169:
        engine.modOsc.setPhaseSource(normalizedToIndex(value, 3) - 1);
        break;
    case 170:
        engine.modOsc.setPositionSource(normalizedToIndex(value, 3) - 1);
        break;
    case 171:
        engine.modOsc.setFilterFmTarget(normalizedToIndex(value, 2) - 1);
        break;
    default:
        break;
    }
}

void ParameterRouter::setFilterTypeParameter(int32_t id, float value, int32_t origin) {
    // The menu lists "no filter" first, so the value maps through the menu order.
    if (engine.voiceFilters.setType(id == 177 ? 0 : 1, filterTypeFromValue(value), origin != originAudio) &&
        engine.instrument)
        engine.instrument->notifyHostStateChanged(origin);
}

void ParameterRouter::setInsertTypeParameter(int32_t id, float value, int32_t origin) {
    SingleInsert& insert = engine.inserts[id == 181 ? 0 : 1];
    if (insert.setType(normalizedToIndex(value, SingleInsert::typeCount - 1), origin != originAudio)) {
        engine.markForRefresh(refreshSettings, originAnyThread);
        if (engine.instrument) engine.instrument->notifyHostStateChanged(origin);
    }
}

void ParameterRouter::setOscillatorTableParameter(int32_t id, float value, int32_t origin) {
    const int32_t oscillator = (id - 159) / 3;
    const bool fromMainThread = origin != originAudio;
    if ((id - 159) % 3 == 0) {
        // The display order's entry; before the order exists nothing can be chosen.
        const int32_t wavetable = wavetableIdForParameter(value);
        if (wavetable >= 0 && engine.wavetableOsc.setWavetable(oscillator, wavetable, fromMainThread, true) &&
            engine.instrument)
            engine.instrument->notifyHostStateChanged(origin);
    } else {
        engine.wavetableOsc.setMode(oscillator, oscillatorModeFromValue(value), fromMainThread);
    }
}

} // namespace OV::HALVION
