// Engine parameter setters: the range dispatchers, the per-id table, the option-backed settings,
// the insert chain, the macro names and the initial-sound routines. Setters store and mark; the
// slow tick applies what they marked. Setters that change a module's structure hand themselves to
// the main thread when they are reached from the audio thread.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterTable_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"

#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/Relaxed_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::HALVION {

namespace {

bool switchOn(float v) {
    return v >= 0.5f;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Global control slot of the plain per-id setters.
} // namespace

static_assert(parameterIdCount == HalvionAudio::parameterCount);

// Dispatch -------------------------------------------------------------------------------------------

HalvionAudio::RowSetter HalvionAudio::rowSetter(ParameterSetter setter) {
    using H = HalvionAudio;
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

const char* HalvionAudio::parameterSetterName(int32_t id) {
    return parameterRow(id).name();
}

bool HalvionAudio::dispatchParameter(int32_t id, float value, int32_t origin) {
    // Values are normalised: a setter's scaling assumes 0..1, and a value that is not a number
    // would reach the kernels through the slots and smoothers unclamped.
    if (!std::isfinite(value)) return false;
    value = clamp01(value);
    const ParameterRow& row = parameterRow(id);
    if (row.structural && origin == originAudio) {
        deferredParameters.defer(id, value);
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

void HalvionAudio::runDeferredParameters() {
    deferredParameters.take(
        [this](int32_t id, float value) { dispatchParameter(id, value, originUserInterface); });
}

bool HalvionAudio::onEvent(uint32_t id, const void* data) {
    (void)data;
    if (id != timerEventId) return false;
    runDeferredParameters();
    return true;
}

// Range dispatchers ----------------------------------------------------------------------------------

bool HalvionAudio::setMacroValue(int32_t id, float value) {
    if (id < 0 || id >= macroCount) return false;
    globalControls.setTarget(globalSlotOf(id), value);
    return true;
}

bool HalvionAudio::setOscillatorParameter(int32_t id, float value) {
    if (id < 8 || id > 22) return false;
    const int32_t oscillator = (id - 8) / 5;
    switch ((id - 8) % 5) {
    case 0:
        // 127 semitones around the centre.
        wavetableOsc.oscillators[oscillator].pitch.setBaseValue((value - 0.5f) * 1.007874f);
        break;
    case 1:
    case 2:
    case 3:
        globalControls.setTarget(globalSlotOf(id), value);
        break;
    default:
        gainSmoother.setTarget(gainLaneOf(id), std::min(2.0f * value, 1.0f));
        gainSmoother.setTarget(gainLaneOf(id) + 1, std::min(2.0f - 2.0f * value, 1.0f));
        break;
    }
    return true;
}

bool HalvionAudio::setMotionParameter(int32_t id, float value, int32_t origin) {
    const bool first = id >= 58 && id <= 81;
    const bool second = id >= 137 && id <= 148;
    if (!first && !second) return false;
    const int32_t base = first ? 58 : 137;
    MotionBase& slot = motionSlot((id - base) % motionSlots);
    switch ((id - base) / motionSlots + (first ? 0 : 6)) {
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
        if (instrument) instrument->notifyHostStateChanged(origin);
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

bool HalvionAudio::setEnvelopeParameter(int32_t id, float value) {
    if (id < 82 || id > 125) return false;
    EnvelopeMotion& env = envelope((id - 82) % 4);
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

void HalvionAudio::setGlobalSlot(int32_t id, float value, int32_t) {
    globalControls.setTarget(globalSlotOf(id), value);
}

void HalvionAudio::setClampedGlobalSlot(int32_t id, float value, int32_t) {
    globalControls.setTarget(globalSlotOf(id), clamp01(value));
}

void HalvionAudio::setNoiseRouting(int32_t id, float value, int32_t) {
    const float a = std::min(2.0f * value, 1.0f);
    const float b = std::min(2.0f - 2.0f * value, 1.0f);
    gainSmoother.setTarget(gainLaneOf(id), a * a);
    gainSmoother.setTarget(gainLaneOf(id) + 1, b * b);
}

void HalvionAudio::setFeedbackRouting(int32_t id, float value, int32_t) {
    const float a = std::min(2.0f * value, 1.0f);
    const float b = std::min(2.0f - 2.0f * value, 1.0f);
    gainSmoother.setTarget(gainLaneOf(id), 4.0f * a * a);
    gainSmoother.setTarget(gainLaneOf(id) + 1, 4.0f * b * b);
}

void HalvionAudio::setModOscPitchParameter(int32_t, float value, int32_t) {
    // 127 semitones around the centre, in octaves of the slot's range.
    modOscPitch.setBaseValue((value - 0.5f) * 1.007874f);
}

void HalvionAudio::setFilterGain(int32_t id, float value, int32_t) {
    const float v = clamp01(value);
    gainSmoother.setTarget(gainLaneOf(id), v * v);
}

void HalvionAudio::setBypassGainParameter(int32_t, float value, int32_t) {
    OV::DSP::relaxedStore(bypassLevel, clamp01(value));
}

void HalvionAudio::setMasterVolume(int32_t id, float value, int32_t) {
    const float v = clamp01(value);
    gainSmoother.setTarget(gainLaneOf(id), v * v);
}

void HalvionAudio::setSaturnBase(int32_t id, float value, int32_t) {
    switch (id) {
    case 126:
        glideTime.setBaseValue(value);
        break;
    case 129:
        unisonPitchCrossfade.setBaseValue(value);
        break;
    case 130:
        unisonPositionCrossfade.setBaseValue(value);
        break;
    case 131:
        unisonPanCrossfade.setBaseValue(value);
        break;
    default:
        break;
    }
}

void HalvionAudio::setEnvelopeHoldResetParameter(int32_t, float value, int32_t) {
    if (switchOn(value)) resetEnvelopeHolds();
}

void HalvionAudio::setSwitchParameter(int32_t id, float value, int32_t) {
    const bool on = switchOn(value);
    switch (id) {
    case 149:
        setAmpOff(!on);
        break;
    case 151:
        setBypassOff(!on);
        break;
    case 154:
        setMasterEffectOff(0, !on);
        break;
    case 156:
        setMasterEffectOff(1, !on);
        break;
    case 158:
        setOscillatorOff(0, !on);
        break;
    case 161:
        setOscillatorOff(1, !on);
        break;
    case 164:
        setOscillatorOff(2, !on);
        break;
    case 167:
        setModOscillatorOff(!on);
        break;
    case 172:
        setNoiseOff(!on);
        break;
    case 174:
        feedbackAmp.setOff(!on);
        break;
    case 176:
        setFilterOff(0, !on);
        break;
    case 178:
        setFilterOff(1, !on);
        break;
    case 180:
        setInsertOff(0, !on);
        break;
    case 183:
        setInsertOff(1, !on);
        break;
    default:
        break;
    }
}

void HalvionAudio::setChoiceParameter(int32_t id, float value, int32_t) {
    switch (id) {
    case 152:
        setBypassSource(normalizedToIndex(value, 3));
        break;
    case 153:
        setBypassTarget(normalizedToIndex(value, 2));
        break;
    case 173:
        setNoiseType(normalizedToIndex(value, 11));
        break;
    case 175:
        setFeedbackPosition(normalizedToIndex(value, 4) - 1);
        break;
    default:
        break;
    }
}

void HalvionAudio::setInsertPositionParameter(int32_t id, float value, int32_t) {
    const int32_t p = normalizedToIndex(value, 7);
    const bool first = id == 182;
    const int32_t other = first ? insert2Position() : insert1Position();
    if (p != 0 && p == other) return;
    if (first)
        setInsert1Position(p);
    else
        setInsert2Position(p);
}

void HalvionAudio::setMaxVoicesParameter(int32_t, float value, int32_t origin) {
    setMaxVoices(normalizedToIndex(value, 63) + 1, origin);
    if (instrument) instrument->setParameter(187, instrument->parameterValue(187), origin);
}

void HalvionAudio::setVoiceParameter(int32_t id, float value, int32_t origin) {
    const bool on = switchOn(value);
    auto storeFlag = [&](int32_t index) {
        const uint8_t v = on ? 1 : 0;
        if (unisonSpread[index] == v) return;
        OV::DSP::relaxedStore(unisonSpread[index], v);
        voiceSettingsChanged.fetch_or(2, std::memory_order_release);
    };
    switch (id) {
    case 187: {
        const int32_t count = normalizedToIndex(value, 63) + 1;
        // 187 is set from the main thread and from the audio thread's hand-over.
        if (count == OV::DSP::relaxedLoad(pendingUnisonCount)) return;
        OV::DSP::relaxedStore(pendingUnisonCount, count);
        voiceSettingsChanged.fetch_or(1, std::memory_order_release);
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
        if (mode == pendingVoiceMode) return;
        OV::DSP::relaxedStore(pendingVoiceMode, mode);
        voiceSettingsChanged.fetch_or(8, std::memory_order_release);
        if (instrument) {
            instrument->notifyHostStateChanged(origin);
            // Trigger mode 2 exists only outside poly mode.
            if (mode == 0 && pendingTriggerMode == 2) instrument->setParameter(192, 0.0f, origin);
        }
        return;
    }
    case 192: {
        const int32_t trigger = normalizedToIndex(value, 2);
        if (trigger == pendingTriggerMode || (trigger == 2 && pendingVoiceMode == 0)) return;
        OV::DSP::relaxedStore(pendingTriggerMode, trigger);
        voiceSettingsChanged.fetch_or(8, std::memory_order_release);
        return;
    }
    default:
        return;
    }
}

void HalvionAudio::setMasterEffectParameter(int32_t id, float value, int32_t origin) {
    if (id >= 44 && id <= 51) {
        masterEffects[(id - 44) / 4].slots[(id - 44) % 4].setBaseValue(clamp01(value));
    } else if (id == 155 || id == 157) {
        SingleMasterEffect& effect = masterEffects[id == 155 ? 0 : 1];
        // The menu lists "no effect" first and orders a few types apart from the type numbers.
        const int32_t type =
            id == 155 ? masterEffect1TypeFromValue(value) : masterEffect2TypeFromValue(value);
        if (effect.setType(type, origin != originAudio)) {
            markForRefresh(refreshSettings, originAnyThread);
            if (instrument) instrument->notifyHostStateChanged(origin);
        }
    } else if (id >= 194 && id <= 201) {
        masterEffects[id < 198 ? 0 : 1].setSyncParameter(id, value);
    }
}

void HalvionAudio::setMasterEqParameter(int32_t id, float value, int32_t) {
    if (id >= 132 && id <= 135)
        masterEQ.slots[id - 132].setBaseValue(value);
    else if (id == 150)
        masterEQ.setOn(switchOn(value));
}

void HalvionAudio::setVibratoParameter(int32_t id, float value, int32_t) {
    if (id == 127)
        vibrato.rateSaturn.setBaseValue(value);
    else if (id == 128)
        vibrato.depthSaturn.setBaseValue(value);
    else if (id == 193)
        vibrato.setMono(switchOn(value));
}

void HalvionAudio::setModOscillatorSource(int32_t id, float value, int32_t) {
    switch (id) {
    case 168:
        modOsc.setRingModSource(normalizedToIndex(value, 3) - 1);
        break;
    case 169:
        modOsc.setPhaseSource(normalizedToIndex(value, 3) - 1);
        break;
    case 170:
        modOsc.setPositionSource(normalizedToIndex(value, 3) - 1);
        break;
    case 171:
        modOsc.setFilterFmTarget(normalizedToIndex(value, 2) - 1);
        break;
    default:
        break;
    }
}

void HalvionAudio::setFilterTypeParameter(int32_t id, float value, int32_t origin) {
    // The menu lists "no filter" first, so the value maps through the menu order.
    if (voiceFilters.setType(id == 177 ? 0 : 1, filterTypeFromValue(value), origin != originAudio) &&
        instrument)
        instrument->notifyHostStateChanged(origin);
}

void HalvionAudio::setInsertTypeParameter(int32_t id, float value, int32_t origin) {
    SingleInsert& insert = inserts[id == 181 ? 0 : 1];
    if (insert.setType(normalizedToIndex(value, SingleInsert::typeCount - 1), origin != originAudio)) {
        markForRefresh(refreshSettings, originAnyThread);
        if (instrument) instrument->notifyHostStateChanged(origin);
    }
}

void HalvionAudio::setOscillatorTableParameter(int32_t id, float value, int32_t origin) {
    const int32_t oscillator = (id - 159) / 3;
    const bool deferred = origin != originAudio;
    if ((id - 159) % 3 == 0) {
        // The display order's entry; before the order exists nothing can be chosen.
        const int32_t wavetable = wavetableIdForParameter(value);
        if (wavetable >= 0 && wavetableOsc.setWavetable(oscillator, wavetable, deferred, true) && instrument)
            instrument->notifyHostStateChanged(origin);
    } else {
        wavetableOsc.setMode(oscillator, oscillatorModeFromValue(value), deferred);
    }
}

// Named setters --------------------------------------------------------------------------------------

void HalvionAudio::setGlobalTune(float semitones) {
    if (!std::isfinite(semitones)) return;
    semitones = std::clamp(semitones, -globalTuneLimit, globalTuneLimit);
    if (semitones == globalTune) return;
    OV::DSP::relaxedStore(globalTune, semitones);
    tuneChanged.fetch_or(1, std::memory_order_release);
    if (instrument) instrument->storeGlobalTune(semitones);
}

void HalvionAudio::setExternalSync(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == externalSync) return;
    OV::DSP::relaxedStore(externalSync, v);
    externalSyncChanged.store(1, std::memory_order_release);
    if (instrument) {
        instrument->setExternalClockSync(on);
        instrument->storeExternalSync(on);
    }
    clockTransport.reset(on, tempo.first());
    tempoChanged.fetch_or(1, std::memory_order_release);
}

void HalvionAudio::setEnvelopeHoldRelease(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == envelopeHoldRelease) return;
    OV::DSP::relaxedStore(envelopeHoldRelease, v);
    if (instrument) instrument->storeEnvelopeHoldRelease(on);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setTempo(float bpm, bool force) {
    if (!std::isfinite(bpm)) return;
    tempoChanged.fetch_or(1, std::memory_order_release);
    if (!externalSync || force) OV::DSP::relaxedStore(internalTempo, std::max(bpm, 1.0f));
}

void HalvionAudio::setBendRangeDown(float semitones) {
    if (!std::isfinite(semitones)) return;
    semitones = std::clamp(semitones, -bendRangeLimit, bendRangeLimit);
    if (semitones == pitchBendDownSemitones) return;
    OV::DSP::relaxedStore(pitchBendDownSemitones, semitones);
    tuneChanged.fetch_or(2, std::memory_order_release);
}

void HalvionAudio::setBendRangeUp(float semitones) {
    if (!std::isfinite(semitones)) return;
    semitones = std::clamp(semitones, -bendRangeLimit, bendRangeLimit);
    if (semitones == pitchBendUpSemitones) return;
    OV::DSP::relaxedStore(pitchBendUpSemitones, semitones);
    tuneChanged.fetch_or(4, std::memory_order_release);
}

void HalvionAudio::setPitchBend(float bend) {
    if (std::isnan(bend)) return;
    bend = std::clamp(bend, -1.0f, 1.0f);
    pitchBendOffset = bend * (bend >= 0.0f ? pitchBendUpOctaves : pitchBendDownOctaves);
    globalControls.setTarget(GlobalSlot::pitchOffset, pitchBendOffset + tuneOffset);
}

void HalvionAudio::setChannelPressure(int32_t value) {
    globalControls.setTarget(GlobalSlot::channelPressure,
                             static_cast<float>(std::clamp(value, 0, 127)) * 0.007874016f);
}

void HalvionAudio::setChannelPressureValue(float value) {
    if (std::isnan(value)) return;
    globalControls.setTarget(GlobalSlot::channelPressure, clamp01(value));
}

void HalvionAudio::setSustainPedal(bool down, int32_t origin) {
    if (origin == originAudio) {
        if (down)
            voiceManager->sustainOn();
        else
            voiceManager->sustainOff();
        return;
    }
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
    uint32_t word = postedPedals.load(std::memory_order_relaxed);
    while (!postedPedals.compare_exchange_weak(word, (word & ~12u) | 4u | (down ? 8u : 0u),
                                               std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void HalvionAudio::applyPostedPedals() {
    if (postedPedals.load(std::memory_order_relaxed) == 0) return;
    const uint32_t word = postedPedals.exchange(0, std::memory_order_acq_rel);
    const bool sustain = (word & 1u) != 0, sustainDown = (word & 2u) != 0;
    const bool sostenuto = (word & 4u) != 0, sostenutoDown = (word & 8u) != 0;
    // Their order between two ticks is not kept: pedals going down come first, so that a note
    // held by one pedal is caught by the other rather than cut.
    if (sostenuto && sostenutoDown) setSostenutoPedal(true, originAudio);
    if (sustain && sustainDown) setSustainPedal(true, originAudio);
    if (sustain && !sustainDown) setSustainPedal(false, originAudio);
    if (sostenuto && !sostenutoDown) setSostenutoPedal(false, originAudio);
}

void HalvionAudio::midiControllerToParameter(int32_t controller, int32_t value) {
    if (!instrument) return;
    const int32_t id = instrument->parameterForController(controller);
    if (id < 0) return;
    // The pitch parameters centre on 64 / 128 = 0.5.
    const bool pitch = id == 8 || id == 13 || id == 18 || id == 28;
    instrument->setParameter(id, static_cast<float>(value) / (pitch ? 128.0f : 127.0f), originAudio);
}

void HalvionAudio::setOscillatorRetrigger(bool on) {
    OV::DSP::relaxedStore(pendingOscillatorRetrigger, static_cast<uint8_t>(on ? 1 : 0));
    retriggerChanged.store(1, std::memory_order_release);
}

void HalvionAudio::setPhaseReset(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == phaseReset) return;
    OV::DSP::relaxedStore(phaseReset, v);
    phaseResetChanged.store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setOscillatorPhase(int32_t n, float phase) {
    if (n < 0 || n > 3 || !std::isfinite(phase)) return;
    if (n < 3)
        wavetableOsc.setStartPhase(n, phase);
    else
        modOsc.setPhase(WavetableOSC::startPhaseOf(phase));
    markForRefresh(refreshSettings, originAnyThread);
}

int32_t HalvionAudio::filterType(int32_t n) const {
    return n >= 0 && n < 2 ? OV::DSP::relaxedLoad(voiceFilters.filters[n].menuType) : FilterPack::menuNone;
}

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
    const float phase = n < 3 ? OV::DSP::relaxedLoad(wavetableOsc.oscillators[n].startPhase)
                              : OV::DSP::relaxedLoad(modOsc.phaseOffset);
    return phase < 0.0f ? phase + 1.0f : phase;
}

void HalvionAudio::setMotionSlotType(int32_t slot, int32_t type, int32_t origin) {
    if (slot < 0 || slot >= motionSlots || type < MotionType::lfo || type > MotionType::stepper ||
        type == motionSlotTypes[slot])
        return;
    markForRefresh(refreshModulation, originAnyThread);
    OV::DSP::relaxedStore(motionSlotTypes[slot], type);
    motionTypesChanged.fetch_or(1u << slot, std::memory_order_release);
    if (instrument) instrument->notifyHostStateChanged(origin);
}

std::pair<int32_t, int32_t> HalvionAudio::motionRange(int32_t slot) const {
    if (slot < 0 || slot >= motionSlots) return {0, 0};
    const MotionBase& motion = motionSlot(slot);
    return {OV::DSP::relaxedLoad(motion.firstStep), OV::DSP::relaxedLoad(motion.lastStep)};
}

void HalvionAudio::setMotionRangeStart(int32_t slot, int32_t start) {
    if (slot < 0 || slot >= motionSlots) return;
    const int32_t last = motionRange(slot).second;
    // The slot stores only a change, and then marks the range changed and refreshes the editor.
    motionSlot(slot).setStepRange(std::min(last, std::max(start, 0)), last);
}

void HalvionAudio::setMotionRangeEnd(int32_t slot, int32_t end) {
    if (slot < 0 || slot >= motionSlots) return;
    MotionBase& motion = motionSlot(slot);
    const int32_t first = motionRange(slot).first;
    motion.setStepRange(first, std::min(motion.maxStep, std::max(end, first)));
}

void HalvionAudio::moveMotionRange(int32_t slot, int32_t start) {
    if (slot < 0 || slot >= motionSlots) return;
    MotionBase& motion = motionSlot(slot);
    const auto [first, last] = motionRange(slot);
    const int32_t length = last - first;
    const int32_t moved = std::min(motion.maxStep - length, std::max(start, 0));
    motion.setStepRange(moved, moved + length);
}

void HalvionAudio::setAmpOff(bool off) {
    const uint8_t v = off ? 1 : 0;
    if (v == ampOff) return;
    OV::DSP::relaxedStore(ampOff, v);
    ampGain.setOff(off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setBypassOff(bool off) {
    const uint8_t v = off ? 1 : 0;
    if (v == bypassOff) return;
    OV::DSP::relaxedStore(bypassOff, v);
    bypassRoutingChanged.store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setBypassSource(int32_t source) {
    if (source < 0 || source > bypassSourceLast || source == bypassSource) return;
    OV::DSP::relaxedStore(bypassSource, source);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setBypassTarget(int32_t target) {
    if (target < 0 || target > bypassTargetLast || target == bypassTarget) return;
    OV::DSP::relaxedStore(bypassTarget, target);
    bypassRoutingChanged.store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setOscillatorOff(int32_t n, bool off) {
    if (n < 0 || n > 2) return;
    OV::DSP::relaxedStore(pendingSourceOff[n], static_cast<uint8_t>(off ? 1 : 0));
    sourceOffChanged.store(1, std::memory_order_release);
}

void HalvionAudio::setNoiseOff(bool off) {
    OV::DSP::relaxedStore(pendingSourceOff[3], static_cast<uint8_t>(off ? 1 : 0));
    sourceOffChanged.store(1, std::memory_order_release);
}

void HalvionAudio::setModOscillatorOff(bool off) {
    const uint8_t v = off ? 1 : 0;
    if (v == modOscOff) return;
    OV::DSP::relaxedStore(modOscOff, v);
    modOsc.setOffRequest(off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setNoiseType(int32_t index) {
    if (index < 0 || index > noiseTypeLast || index == noiseTableIndex) return;
    OV::DSP::relaxedStore(noiseTableIndex, index);
    noiseChanged.fetch_or(8, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setFeedbackPosition(int32_t position) {
    if (position < feedbackPositionFirst || position > feedbackPositionLast || position == feedbackPosition)
        return;
    OV::DSP::relaxedStore(feedbackPosition, position);
    feedbackTapChanged.store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setFilterOff(int32_t n, bool off) {
    if (n < 0 || n > 1) return;
    const uint8_t v = off ? 1 : 0;
    if (v == filterOffFlags[n]) return;
    OV::DSP::relaxedStore(filterOffFlags[n], v);
    voiceFilters.setOff(n, off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setInsertOff(int32_t n, bool off) {
    if (n < 0 || n > 1) return;
    const uint8_t v = off ? 1 : 0;
    if (v == insertOffFlags[n]) return;
    OV::DSP::relaxedStore(insertOffFlags[n], v);
    inserts[n].setOff(off);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setMasterEffectOff(int32_t n, bool off) {
    if (n < 0 || n > 1) return;
    OV::DSP::relaxedStore(masterEffectOffFlags[n], static_cast<uint8_t>(off ? 1 : 0));
    masterEffects[n].setOff(off);
}

void HalvionAudio::resetEnvelopeHolds() {
    for (int32_t e = 0; e < 4; ++e)
        envelope(e).flushReleases();
}

void HalvionAudio::markKeyTrackerChanged(int32_t n, bool pitch) {
    const int32_t bit = pitch ? n : pitchKeyTrackerCount + n;
    if (bit < 0 || bit >= pitchKeyTrackerCount + filterKeyTrackerCount) return;
    keyTrackersChanged.fetch_or(1u << bit, std::memory_order_release);
}

void HalvionAudio::markCurvesChanged() {
    curvesChanged.store(1, std::memory_order_release);
}

KeyTracker* HalvionAudio::keyTracker(int32_t n, bool pitch) {
    if (pitch) return n >= 0 && n < pitchKeyTrackerCount ? &pitchKeyTrackers[n] : nullptr;
    return n >= 0 && n < filterKeyTrackerCount ? &filterKeyTrackers[n] : nullptr;
}

// Insert chain ---------------------------------------------------------------------------------------

int32_t HalvionAudio::insert1Position() const {
    for (int32_t i = 0; i < insertChainLength; ++i)
        if (insertChain[i] == 0) return i + 1;
    return 0;
}

int32_t HalvionAudio::insert2Position() const {
    for (int32_t i = 0; i < insertChainLength; ++i)
        if (insertChain[i] == 1) return i + 1;
    return 0;
}

void HalvionAudio::setInsertPosition(int32_t insert, int32_t position) {
    if (position < 0 || position > insertChainLength) return;
    int32_t held = -1;
    for (int32_t i = 0; i < insertChainLength && held < 0; ++i)
        if (insertChain[i] == insert) held = i;
    if (position == 0) {
        if (held < 0) return;
        OV::DSP::relaxedStore(insertChain[held], -1);
        insertChainChanged.fetch_or(1u << held, std::memory_order_release);
        markForRefresh(refreshSettings, originAnyThread);
        return;
    }
    const int32_t target = position - 1;
    if (insertChain[target] == insert) return;
    if (held >= 0) {
        OV::DSP::relaxedStore(insertChain[held], -1);
        insertChainChanged.fetch_or(1u << held, std::memory_order_release);
    }
    OV::DSP::relaxedStore(insertChain[target], insert);
    insertChainChanged.fetch_or(1u << target, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setInsert1Position(int32_t position) {
    setInsertPosition(0, position);
}

void HalvionAudio::setInsert2Position(int32_t position) {
    setInsertPosition(1, position);
}

void HalvionAudio::setChainPosition(int32_t position, int32_t value) {
    if (position < 0 || position >= insertChainLength || value < -1 || value > 1) return;
    if (insertChain[position] == value) return;
    uint32_t bits = 1u << position;
    if (value >= 0) {
        for (int32_t i = 0; i < insertChainLength; ++i) {
            if (insertChain[i] != value) continue;
            OV::DSP::relaxedStore(insertChain[i], -1);
            bits |= 1u << i;
            break;
        }
    }
    OV::DSP::relaxedStore(insertChain[position], value);
    insertChainChanged.fetch_or(bits, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

// Macro names ----------------------------------------------------------------------------------------

void HalvionAudio::notifyInfoChanged(int32_t id) const {
    if (instrument) instrument->notifyHostParameterInfoChanged(id);
}

void HalvionAudio::setMacroName(int32_t n, const std::string& text) {
    if (n < 0 || n >= macroCount) return;
    macroNames[n] = text;
    notifyInfoChanged(n);
}

std::string HalvionAudio::macroName(int32_t n) const {
    return n >= 0 && n < macroCount ? macroNames[n] : std::string();
}

void HalvionAudio::clearMacroNames() {
    for (int32_t n = 0; n < macroCount; ++n) {
        macroNames[n].clear();
        notifyInfoChanged(n);
    }
}

void HalvionAudio::clearMacro(int32_t n) {
    if (n < 0 || n >= macroCount) return;
    macroNames[n].clear();
    notifyInfoChanged(n);
    for (Saturn* slot : saturnList)
        for (int32_t k = 0; k < SaturnData::maxSlots; ++k)
            if (slot->slotSource[k] == Source::firstMacro + n) slot->setSlotSource(k, Source::none);
}

void HalvionAudio::swapMacros(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a >= macroCount || b >= macroCount || a == b) return;
    std::swap(macroNames[a], macroNames[b]);
    notifyInfoChanged(a);
    notifyInfoChanged(b);
    if (instrument) {
        const float va = instrument->parameterValue(a);
        const float vb = instrument->parameterValue(b);
        instrument->setParameter(a, vb, originUserInterface);
        instrument->notifyHostParameterChanged(a);
        instrument->setParameter(b, va, originUserInterface);
        instrument->notifyHostParameterChanged(b);
    }
    const int32_t sa = Source::firstMacro + a;
    const int32_t sb = Source::firstMacro + b;
    for (Saturn* slot : saturnList) {
        for (int32_t k = 0; k < SaturnData::maxSlots; ++k) {
            const int32_t source = slot->slotSource[k];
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
            const int32_t source = slot->slotSource[k];
            if (source >= Source::firstMacro && source <= Source::lastMacro)
                mask |= 1u << (source - Source::firstMacro);
        }
        if (mask == 255) break;
    }
    return mask;
}

// Initial sound --------------------------------------------------------------------------------------

void HalvionAudio::initEffectDefaults() {
    if (!instrument) return;
    auto set = [this](int32_t id, float v) { instrument->setParameter(id, v, originUserInterface); };
    set(150, 0.0f);
    set(155, 0.0f);
    set(157, 0.0f);
    set(154, 1.0f);
    set(156, 1.0f);
    set(181, 0.0f);
    set(184, 0.0f);
    set(180, 1.0f);
    set(183, 1.0f);
    set(177, 0.0f);
    set(179, 0.0f);
    set(176, 1.0f);
    set(178, 1.0f);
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
    auto set = [this](int32_t id, float v) {
        if (instrument) instrument->setParameter(id, v, originUserInterface);
    };
    set(175, 4.0f / 4.0f);
    set(182, 3.0f / 7.0f);
    set(185, 7.0f / 7.0f);
    setPhaseReset(false);
    phaseResetChanged.store(1, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
    for (int32_t n = 0; n < 4; ++n)
        setOscillatorPhase(n, 0.0f);
    ampGain.setSlotSource(0, Source::firstEnvelope + 3);
    bypassGain.setSlotSource(0, Source::firstEnvelope + 3);
    tempoChanged.fetch_or(1, std::memory_order_release);
    if (!externalSync) OV::DSP::relaxedStore(internalTempo, 120.0f);
    OV::DSP::relaxedStore(pendingVoiceMode, 0);
    OV::DSP::relaxedStore(pendingTriggerMode, 0);
    voiceSettingsChanged.fetch_or(8, std::memory_order_release);
    set(187, 0.0f);
    OV::DSP::relaxedStore(pitchBendDownSemitones, 0.0f);
    OV::DSP::relaxedStore(pitchBendUpSemitones, 0.0f);
    tuneChanged.fetch_or(2 | 4, std::memory_order_release);
    setOscillatorRetrigger(true);
    set(188, 0.0f);
    OV::DSP::relaxedStore(unisonSpread[3], static_cast<uint8_t>(1));
    voiceSettingsChanged.fetch_or(4, std::memory_order_release);
    unisonPitchCrossfade.setRange(0.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f);
    set(190, 0.0f);
    set(189, 0.0f);
    unisonPositionCrossfade.setRange(0.0f, 1.0f, 0.0f, 1.0f);
    if (pitchKeyCurve) pitchKeyCurve->resetToIdentity();
    for (int32_t k = 0; k < filterKeyCurveCount; ++k) {
        if (!filterKeyCurves[k]) continue;
        filterKeyCurves[k]->resetToIdentity();
        if (k % 2 == 1) filterKeyCurves[k]->setFlat(0.0f);
    }
    markCurvesChanged();
}

void HalvionAudio::initMotionDefaults() {
    auto set = [this](int32_t id, float v) {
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
        for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
            env.saturn(k).clearSlots();
        for (int32_t k = 1; k < EnvelopeMotion::saturnCount; ++k)
            set(EnvelopeMotion::firstSaturnParameter + 4 * k + e, envelopeLevels[k - 1]);
    }
    for (int32_t slot = 0; slot < motionSlots; ++slot) {
        MotionBase& motion = motionSlot(slot);
        for (Saturn* s :
             {&motion.rateSaturn, &motion.ampSaturn, static_cast<Saturn*>(&motion.crossfadeSaturn),
              static_cast<Saturn*>(&motion.levelSaturn)})
            s->clearSlots();
        set(58 + slot, 1.0f);
        set(62 + slot, 0.5f);
        set(66 + slot, 1.0f);
        set(70 + slot, 0.0f);
        setMotionRangeStart(slot, 0);
        setMotionRangeEnd(slot, StepperBaseMotion::stepCount - 1);
        set(74 + slot, 0.0f);
        set(145 + slot, 1.0f);
        set(78 + slot, 1.0f);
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
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        OV::DSP::relaxedStore(motionSlotTypes[slot], types[slot]);
    motionTypesChanged.fetch_or(0xF, std::memory_order_release);
    markForRefresh(refreshModulation, originAnyThread);
    if (instrument) instrument->notifyHostStateChanged(originUserInterface);
}

void HalvionAudio::initSourceDefaults() {
    auto set = [this](int32_t id, float v) {
        if (instrument) instrument->setParameter(id, v, originUserInterface);
    };
    set(167, 1.0f);
    for (int32_t id = 168; id <= 171; ++id)
        set(id, 0.0f);
    set(151, 1.0f);
    set(152, 0.0f);
    set(153, 0.0f);
    set(149, 1.0f);
    set(172, 1.0f);
    set(173, 0.0f);
    set(174, 1.0f);
    for (Saturn* slot : {&oscillatorAmp[0], &oscillatorAmp[1], &oscillatorAmp[2], &noiseAmp, &noiseColor})
        slot->clearSlots();
    set(158, 1.0f);
    set(161, 1.0f);
    set(164, 1.0f);
    // The first wavetable of the display order and the oscillators' own starting mode.
    for (int32_t n = 0; n < 3; ++n) {
        set(159 + 3 * n, 0.0f);
        set(160 + 3 * n, oscillatorModeToValue(WavetableOSC::modeBendUp));
    }
    for (Saturn* slot :
         {&modOscPitch, &modOscRingMod, &modOscPhase, &modOscPosition, &modOscFilterFm, &pan,
          static_cast<Saturn*>(&unisonPitchCrossfade), static_cast<Saturn*>(&unisonPositionCrossfade),
          static_cast<Saturn*>(&unisonPanCrossfade), &glideTime, &vibrato.rateSaturn, &vibrato.depthSaturn})
        slot->clearSlots();
    unisonPanCrossfade.setBaseValue(0.5f);
    set(193, 0.0f);
    ampGain.clearSlots();
    bypassGain.clearSlots();
    internalEnvelope(internalEnvelopeCount - 1).setAttack(0.5f, originUserInterface);
    internalEnvelope(internalEnvelopeCount - 1).setDecay(0.5f, originUserInterface);
}

} // namespace OV::HALVION
