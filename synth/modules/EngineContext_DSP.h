// The fields of the synth engine that its modules, modulation sources and Saturn slots read: the
// instrument, the table of numbered modulation sources, the voice counts, the rates and the tempo.
// The engine derives from this class and keeps them current; modules hold a pointer to it, so the
// modules library does not depend on the engine library that builds on it.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class FilterPack;
class InstrumentServices;
class ModulationOscillator;
class SaturnModulator;
class Wavetable;
class WavetableOSC;
struct NoiseTable;

// Modulation source numbers as Saturn sub-slots name them; -1 is no source.
namespace Source {
constexpr int32_t none = -1;
constexpr int32_t firstEnvelope = 0;         // envelopes 1-4: 0-3
constexpr int32_t firstMotionSlot = 4;       // motion slots: 4-7
constexpr int32_t firstInternalEnvelope = 8; // internal attack/decay envelopes: 8-12
constexpr int32_t firstMacro = 13;           // macros 1-8: 13-20
constexpr int32_t lastMacro = 20;
constexpr int32_t key = 21;              // "K": note / 127, written at voice start
constexpr int32_t velocity = 22;         // "V": velocity / 127, written at voice start
constexpr int32_t random = 23;           // "R": a random value in [0, 1) drawn at voice start
constexpr int32_t pressure = 24;         // "A": channel pressure
constexpr int32_t firstKeyTracking = 25; // key-tracking sources: 25-33
constexpr int32_t count = 34;
} // namespace Source

// Types of the listener attached to a motion slot.
namespace MotionType {
constexpr int32_t lfo = 0;
constexpr int32_t performer = 1;
constexpr int32_t stepper = 2;
constexpr int32_t none = 3;
} // namespace MotionType

class EngineContext {
public:
    static constexpr int32_t voiceLanes = 64;
    static constexpr int32_t laneGroups = voiceLanes / 4;
    static constexpr int32_t motionSlots = 4;

    explicit EngineContext(InstrumentServices* owner);
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;
    virtual ~EngineContext() = default;

    // Audio thread: envelope 0-3 has ended for `voice`. The engine frees a voice whose amplitude
    // envelopes are done, moving the last active voice into its lane; envelopes report from the
    // highest voice down so that a moved voice has already been processed.
    virtual void envelopeDone(int32_t envelope, int32_t voice) {
        (void)envelope;
        (void)voice;
    }

    // The 64 per-voice outputs (16-byte aligned) of source `number`; a silent array for a number
    // outside 0-33 and for a source that does not exist.
    const float* sourceOutput(int32_t number) const;
    // Tells key-tracking source 25-33 the scale of the Saturn slot it feeds; other numbers and
    // missing sources are ignored.
    void setKeyTrackingScale(int32_t source, float scale);
    // The type of the listener of motion slot 0-3, MotionType::none when the slot has no motion.
    int32_t motionType(int32_t slot) const;

    // 64 zeros, 16-byte aligned.
    static const float* silentLanes();

    // Not owned; null only in module tests that run without an instrument.
    InstrumentServices* instrument;
    // The seeds of this engine's generators: the engine's own and those of the modules built for it.
    RandomSeeds randomSeeds;
    // The numbered modulation sources, owned by the engine. Built with the engine and not replaced
    // afterwards: Saturn slots keep pointers to their outputs from one edit to the next.
    SaturnModulator* sources[Source::count] = {};
    // The listener type of each motion slot (sources 4-7).
    OV::GP::Shared<int32_t> motionSlotTypes[motionSlots] = {};

    // Voices in use, dense in lanes 0 .. voiceCount-1, and the derived lane-group counts.
    OV::GP::Shared<int32_t> voiceCount = 0;
    int32_t voiceGroupCount = 0;           // (voiceCount + 3) / 4
    int32_t fullVoiceGroups = 0;           // voiceCount / 4
    int32_t lastGroupVoices = 0;           // voiceCount % 4
    OV::GP::Shared<int32_t> maxVoices = 0; // 1-64 once the engine is initialised
    // Written by the audio thread, read by the editor for the lit step of a polyphonic sequencer.
    OV::GP::Shared<int32_t> leadVoice = 0;
    int32_t unisonCount = 1;
    OV::GP::Shared<float> globalTune = 0.0f; // semitones, -24..24

    // Half the engine rate: the rate of the modules that run below the engine rate.
    float moduleSampleRate = 0.0f;
    // The rate record of the applied quality mode.
    const SampleRateConstants* activeRate = nullptr;
    // The rate the voice chain runs at (the active rate record's), which the filters', the
    // saturator's and the inserts' coefficients follow; 0 until a quality mode is applied.
    float filterRate = 0.0f;
    // The output rate of the master effects and the equalizer, and pi / that rate: a frequency times
    // the factor is the argument of the tangent pre-warp.
    float masterRate = 0.0f;
    float masterFrequencyFactor = 0.0f;
    // Beats per minute in all lanes.
    OV::DSP::Float4 tempo;

    // The voice modules that others bind to (the modulation oscillator writes into the
    // oscillators' and the filters' per-lane inputs); null until the owner attaches them.
    WavetableOSC* oscillators = nullptr;
    FilterPack* filterPack = nullptr;
    ModulationOscillator* modulationOscillator = nullptr;

    // The loaded tables as the oscillators and the noise source select them: the start-up
    // loader's process-wide lists; module tests put lookups of their own here.
    const Wavetable* (*findWavetable)(int32_t id);
    int32_t (*countNoiseTables)();
    const NoiseTable* (*findNoiseTable)(int32_t index);

    // Per oscillator: the selected wavetable's coarse tune in four lanes, written by the oscillators.
    OV::DSP::Float4 oscillatorTuning[3];
    // Oscillators 1-3 and noise: set while switched off, as the render applies the switches (the
    // setters' values wait in the engine until its slow tick).
    uint8_t sourceOff[4] = {};
};

} // namespace OV::HALVION
