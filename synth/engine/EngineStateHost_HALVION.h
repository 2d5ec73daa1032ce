// What the engine-state codec reads and writes of the engine: the modules and Saturn slots whose
// records a state carries, the modulation sources and motion slots, the engine's switches, routings
// and settings as set with their setters, and the engine's own settings sections. The engine
// implements it; the codec knows the engine through it alone.
#pragma once

#include "synth/engine/EngineSwitches_HALVION.h"
#include "synth/engine/VoiceChain_HALVION.h"
#include "synth/params/EngineRanges_HALVION.h"

#include <cstdint>
#include <span>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class FilterPack;
class InstrumentServices;
class ModulationOnlySaturn;
class ModulationOscillator;
class MotionBase;
class MotionListener;
class OrSaturn;
class Saturn;
class SaturnModulator;
class SingleInsert;
class SingleMasterEffect;
class SingleMasterEQ;
class VibratoModulator;
class WavetableOSC;

class EngineStateHost : public EngineSwitches {
public:
    static constexpr int32_t insertChainLength = positionIndex(ChainPosition::preAmp) + 1;
    // The ranges of the engine's own settings. A sound whose state holds a value outside them is
    // refused; a setter given one ignores it (or, where it says so, limits it).
    static constexpr int32_t feedbackPositionFirst = -1; // -1: no feedback tap
    static constexpr int32_t feedbackPositionLast = 3;
    static constexpr int32_t noiseTypeLast = EngineRanges::noiseTypeLast;
    static constexpr int32_t bypassSourceLast = 3;
    static constexpr int32_t bypassTargetLast = 2;
    static constexpr int32_t unisonCountLast = EngineRanges::unisonCountLast;
    static constexpr int32_t voiceModeLast = 2;
    static constexpr int32_t triggerModeLast = 2;
    static constexpr int32_t soundQualityModeLast = 2;
    static constexpr float bendRangeLimit = 24.0f; // semitones either way
    static constexpr float globalTuneLimit = EngineRanges::globalTuneLimit;

    // The instrument (its parameters and the version of a read under way); null in module tests.
    virtual InstrumentServices* instrumentServices() const = 0;

    // The modules.
    virtual WavetableOSC& wavetableOscillators() = 0;
    virtual const WavetableOSC& wavetableOscillators() const = 0;
    virtual FilterPack& filters() = 0;
    virtual SingleInsert& insert(int32_t n) = 0;
    virtual const SingleInsert& insert(int32_t n) const = 0;
    virtual SingleMasterEffect& masterEffect(int32_t n) = 0;
    virtual const SingleMasterEffect& masterEffect(int32_t n) const = 0;
    virtual SingleMasterEQ& masterEqualizer() = 0;
    virtual const SingleMasterEQ& masterEqualizer() const = 0;
    virtual ModulationOscillator& modOscillator() = 0;
    virtual const ModulationOscillator& modOscillator() const = 0;
    virtual VibratoModulator& vibratoModulator() = 0;
    virtual const VibratoModulator& vibratoModulator() const = 0;

    // The engine's own Saturn slots.
    virtual Saturn& oscillatorAmpSlot(int32_t n) = 0;
    virtual Saturn& noiseAmpSlot() = 0;
    virtual Saturn& feedbackAmpSlot() = 0;
    virtual Saturn& noiseColorSlot() = 0;
    virtual Saturn& modOscPitchSlot() = 0;
    virtual Saturn& modOscRingModSlot() = 0;
    virtual Saturn& modOscPhaseSlot() = 0;
    virtual Saturn& modOscPositionSlot() = 0;
    virtual Saturn& modOscFilterFmSlot() = 0;
    virtual Saturn& serialParallelSlot() = 0;
    virtual Saturn& filterCrossfadeSlot() = 0;
    virtual ModulationOnlySaturn& ampGainSlot() = 0;
    virtual Saturn& panSlot() = 0;
    virtual ModulationOnlySaturn& bypassGainSlot() = 0;
    virtual Saturn& glideTimeSlot() = 0;
    virtual OrSaturn& unisonPitchCrossfadeSlot() = 0;
    virtual OrSaturn& unisonPositionCrossfadeSlot() = 0;
    virtual OrSaturn& unisonPanCrossfadeSlot() = 0;

    // The modulation sources by number (null where none), motion slot n (0-3) as it plays, its
    // type (0-3) and its listener for a type (null for none).
    virtual std::span<SaturnModulator* const> modulationSources() const = 0;
    virtual MotionBase& motionSlot(int32_t n) const = 0;
    virtual int32_t motionSlotTypeSet(int32_t slot) const = 0;
    virtual MotionListener* motionListener(int32_t n, int32_t type) const = 0;
    virtual void setMotionSlotType(int32_t slot, int32_t type, int32_t origin) = 0;

    // The switches, routings and settings as set, and the setters EngineSwitches does not hold.
    virtual uint8_t oscillatorOff(int32_t n) const = 0;
    virtual uint8_t noiseOff() const = 0;
    virtual uint8_t filterOff(int32_t n) const = 0;
    virtual uint8_t insertOff(int32_t n) const = 0;
    virtual uint8_t masterEffectOff(int32_t n) const = 0;
    virtual bool feedbackOff() const = 0;
    virtual bool modOscillatorOff() const = 0;
    virtual bool ampSwitchedOff() const = 0;
    virtual bool bypassSwitchedOff() const = 0;
    virtual int32_t bypassSourceSelected() const = 0;
    virtual int32_t bypassTargetSelected() const = 0;
    virtual int32_t feedbackPositionSelected() const = 0;
    virtual int32_t noiseTableSelected() const = 0;
    virtual int32_t chainEntry(int32_t i) const = 0;
    virtual int32_t filterType(int32_t n) const = 0;
    virtual int32_t soundQuality() const = 0;
    virtual float tempoSet() const = 0;
    virtual int32_t maxVoiceCount() const = 0;
    virtual int32_t unisonCountSet() const = 0;
    virtual int32_t voiceModeSet() const = 0;
    virtual int32_t triggerModeSet() const = 0;
    virtual bool unisonSpreadOn(int32_t k) const = 0;
    virtual void setChainPosition(int32_t position, int32_t value) = 0;
    virtual void setSoundQualityMode(int32_t mode) = 0;
    virtual void setTempo(float bpm, bool force) = 0;
    virtual void setOscillatorPhase(int32_t n, float phase) = 0;
    virtual void clearMacroNames() = 0;
    // The oscillator, modulation, filter and insert sections take their slots' values at once,
    // without ramping (a state read between two blocks).
    virtual void snapVoiceSections() = 0;

    // The engine's settings sections.
    virtual bool writeTrackingSection(OV::GP::Stream& stream) const = 0;
    virtual bool readTrackingSection(OV::GP::Stream& stream, int32_t mode) = 0;
    virtual bool writeMacroNamesSection(OV::GP::Stream& stream) const = 0;
    virtual bool readMacroNamesSection(OV::GP::Stream& stream) = 0;
    virtual bool writeOscillatorOptionsSection(OV::GP::Stream& stream) const = 0;
    virtual bool readOscillatorOptionsSection(OV::GP::Stream& stream) = 0;
    virtual bool writeVoiceSettingsSection(OV::GP::Stream& stream) const = 0;
    virtual bool readVoiceSettingsSection(OV::GP::Stream& stream) = 0;
    // The MIDI controller table that engine-state streams of versions 3-6 carry.
    virtual bool readControllerMapSection(OV::GP::Stream& stream) = 0;

protected:
    ~EngineStateHost() = default;
};

} // namespace OV::HALVION
