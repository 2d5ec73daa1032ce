// What a parameter sets of the engine, as the parameter router reaches it: the smoothed controls'
// targets, the modules and Saturn slots the parameter table's rows name, the engine's switches,
// routings, insert positions and voice settings, and the editor's refresh. The engine implements it;
// the router knows the engine through it alone.
#pragma once

#include "synth/engine/EngineSwitches_HALVION.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class EnvelopeMotion;
class FilterPack;
class ModulationOscillator;
class MotionBase;
class OrSaturn;
class Saturn;
class SingleInsert;
class SingleMasterEffect;
class SingleMasterEQ;
class VibratoModulator;
class WavetableOSC;

class ParameterHost : public EngineSwitches {
public:
    // The instrument (its parameter values and host notices); null in module tests.
    virtual InstrumentServices* instrumentServices() const = 0;
    // The editor is told to refresh `bits` (the instrument's refresh bits).
    virtual void markForRefresh(uint32_t bits, int32_t origin) const = 0;

    // The smoothed controls: a global control's target, a gain lane's target, a routing's two
    // lanes, and the bypass path's gain.
    virtual void setGlobalTarget(GlobalSlot slot, float x) = 0;
    virtual void setGainTarget(GainLane lane, float x) = 0;
    virtual void setGainPairTargets(GainLane lane, float first, float second) = 0;
    virtual void setBypassGain(float value) = 0;

    // The modules, the envelopes and motion slots, and the Saturn slots the table's rows name.
    virtual WavetableOSC& wavetableOscillators() = 0;
    virtual FilterPack& filters() = 0;
    virtual SingleInsert& insert(int32_t n) = 0;
    virtual SingleMasterEffect& masterEffect(int32_t n) = 0;
    virtual SingleMasterEQ& masterEqualizer() = 0;
    virtual ModulationOscillator& modOscillator() = 0;
    virtual VibratoModulator& vibratoModulator() = 0;
    virtual EnvelopeMotion& envelope(int32_t n) const = 0;
    virtual MotionBase& motionSlot(int32_t n) const = 0;
    virtual Saturn& feedbackAmpSlot() = 0;
    virtual Saturn& modOscPitchSlot() = 0;
    virtual Saturn& glideTimeSlot() = 0;
    virtual OrSaturn& unisonPitchCrossfadeSlot() = 0;
    virtual OrSaturn& unisonPositionCrossfadeSlot() = 0;
    virtual OrSaturn& unisonPanCrossfadeSlot() = 0;

    // The inserts' and master effects' switches, the insert positions (1-based, 0 for none) and
    // the envelopes' hold reset (the other switches and routings: EngineSwitches).
    virtual void setInsertOff(int32_t n, bool off) = 0;
    virtual void setMasterEffectOff(int32_t n, bool off) = 0;
    virtual void setInsert1Position(int32_t position) = 0;
    virtual void setInsert2Position(int32_t position) = 0;
    virtual void resetEnvelopeHolds() = 0;

    // The voice settings: the voice maximum, and the settings the slow tick applies (each returns
    // whether the value differed from the one pending).
    virtual void setMaxVoices(int32_t count, int32_t origin = originUserInterface) = 0;
    virtual bool setPendingUnisonCount(int32_t count) = 0;
    virtual bool setPendingVoiceMode(int32_t mode) = 0;
    virtual bool setPendingTriggerMode(int32_t mode) = 0;
    virtual bool setUnisonSpread(int32_t k, bool on) = 0;
    virtual int32_t voiceModeSet() const = 0;
    virtual int32_t triggerModeSet() const = 0;

protected:
    ~ParameterHost() = default;
};

} // namespace OV::HALVION
