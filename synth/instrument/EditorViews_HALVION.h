// What the editor's panels and forms draw of the running engine, as copies and narrow answers: the
// published readout (voices, maximum, meter peaks, quality modes), the sections' switches, types,
// delay syncs and routings, the voice, pitch and global settings, the internal envelopes' times, the
// motion slots, the step a step sequencer plays, the key of the last voice and the macros' names and
// use; and the step sequencers' steps with the edits of their editors and the modulator preset bar's
// reads and writes, the one way those panels change the engine. The instrument implements it; tests of
// the panels implement it with a double that gives a fixed picture. Main thread. Without a running
// engine every answer is the empty one (a default readout, every section off, motion slots of no type,
// no step playing, key -1, no name, no macro used).
#pragma once

#include "synth/engine/PublishedSnapshot_HALVION.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace OV::HALVION {

// One reader's copy of the sections' switches, types and routings as set (the audio thread applies them
// at its slow tick): what the section panels and the routing diagram show.
struct SectionStates {
    // A master effect's delay sync, left and right: the numerator and the note value's index.
    struct DelaySync {
        int32_t numerator[2] = {1, 1};
        int32_t denominatorIndex[2] = {2, 2};
    };
    static constexpr int32_t chainLength = 7;
    // The feedback position's range: -1 no tap, 0-3 the taps.
    static constexpr int32_t feedbackPositionFirst = -1;
    static constexpr int32_t feedbackPositionLast = 3;

    // Switches: 1 off, 0 on.
    uint8_t oscillatorOff[3] = {1, 1, 1};
    uint8_t noiseOff = 1;
    uint8_t filterOff[2] = {1, 1};
    uint8_t insertOff[2] = {1, 1};
    uint8_t masterEffectOff[2] = {1, 1};
    bool ampOff = false;
    bool bypassOff = false;
    bool feedbackOff = false;
    bool equalizerOn = false;
    bool modOscillatorOff = true;
    // The modulation oscillator's routing: the target of each of its four rows (-1 none) and the row
    // its editor page shows.
    int32_t modOscillatorTarget[4] = {-1, -1, -1, -1};
    int32_t modOscillatorPage = 0;
    // Oscillator n's wavetable id as stored and its mode.
    int32_t oscillatorWavetable[3] = {-1, -1, -1};
    int32_t oscillatorMode[3] = {0, 0, 0};
    int32_t noiseTable = 0;
    // The filters', inserts' and master effects' selected menu types.
    int32_t filterType[2] = {0, 0};
    int32_t insertType[2] = {-1, -1};
    int32_t masterEffectType[2] = {-1, -1};
    DelaySync masterEffectSync[2];
    // The routing diagram: the bypass source and target, the feedback position and chain position i's
    // entry (-1 empty, 0 insert 1, 1 insert 2).
    int32_t bypassSource = 0;
    int32_t bypassTarget = 0;
    int32_t feedbackPosition = -1;
    int32_t chainEntry[chainLength] = {-1, -1, -1, -1, -1, -1, -1};
};

// One reader's copy of the voice, pitch and global settings as set: what the voice, pitch and global
// panels show.
struct PlaySettings {
    int32_t maxVoices = 0;
    int32_t unisonCount = 0;
    // The voice mode and the trigger mode, 0-2.
    int32_t voiceMode = 0;
    int32_t triggerMode = 0;
    // The unison spread flags: 0 pitch, 1 wavetable position, 2 pan; the pan distribution centered
    // (else chord).
    bool unisonSpread[3] = {};
    bool unisonPanCentered = false;
    // The glide's traversal (Equal, else Rate) and the oscillators' restart mode as applied, with the
    // start phases of oscillators 0-2 and of the modulation oscillator (3).
    bool glideEqual = false;
    bool phaseReset = false;
    float startPhase[4] = {};
    // The bend ranges in semitones.
    float bendUp = 0.0f;
    float bendDown = 0.0f;
    bool vibratoMono = false;
    // The global quality mode 0-2 (3 follow the sound) and the sound's 0-2.
    int32_t globalQuality = 3;
    int32_t soundQuality = 2;
    bool externalSync = false;
    float tempo = 0.0f;
    // The global tune in semitones.
    float globalTune = 0.0f;
    bool envelopeHoldRelease = false;
};

// One reader's copy of motion slot 0-3 as set: what the motion pages, their tabs and step editors show.
struct MotionSlotState {
    // The type the slot plays (MotionType: LFO, performer, stepper); -1 none.
    int32_t type = -1;
    // The step sequencers' play range.
    int32_t firstStep = 0;
    int32_t lastStep = 15;
    bool mono = false;
    // The sync's numerator and denominator index.
    int32_t syncNumerator = 1;
    int32_t syncDenominatorIndex = 0;
    // The performer's load shape selected, -1 none.
    int32_t performerShape = -1;
};

// The step editors: a sequencer's steps as set and the edits the editors make ---------------------------

// The bits of a step page's randomise command: levels, curves (the stepper's glides), the upper row, the
// lower row.
namespace RandomiseBits {
inline constexpr int32_t levels = 1;
inline constexpr int32_t curves = 2;
inline constexpr int32_t glide = 2;
inline constexpr int32_t upper = 4;
inline constexpr int32_t lower = 8;
} // namespace RandomiseBits

// One reader's copy of a motion slot's step sequencer of one kind as set: what its step editor draws.
struct StepSequencerState {
    static constexpr int32_t stepCount = 16;
    struct Step {
        bool amp = false;
        // The stepper's value and glide switch.
        float value = 0.0f;
        bool glide = false;
        // The performer's shape index and level of the upper (0) and lower (1) row, and its crossfade
        // switch.
        int32_t shape[2] = {0, 0};
        float level[2] = {0.0f, 0.0f};
        bool crossfade = false;
    };
    Step steps[stepCount];
    // Where a restarted voice begins.
    int32_t startStep = 0;
};

// One edit of a step editor or its page, as the user makes it; the instrument applies it to the slot's
// sequencer of the kind the edit is sent for. The play range is the slot's: it ignores the kind.
struct StepEdit {
    enum class Kind : uint8_t {
        amp,       // step's amp switch: on
        glide,     // the stepper step's glide switch: on
        value,     // the stepper step's value: value
        crossfade, // the performer step's crossfade switch: on
        level,     // the performer step's level of row: value
        shape,     // the performer step's shape of row: index
        startStep, // the start step: step
        loadShape, // the performer's load shape: index, -1 none
        rangeFirst,
        rangeLast,
        rangeMove, // the range's first step (its length kept): step
        randomise  // the sequencer drawn anew by the RandomiseBits in index
    };
    Kind kind = Kind::amp;
    int32_t step = 0;
    int32_t row = 0;
    int32_t index = 0;
    float value = 0.0f;
    bool on = false;

    static StepEdit switchOf(Kind k, int32_t s, bool state) { return {k, s, 0, 0, 0.0f, state}; }
    static StepEdit valueOf(int32_t s, float x) { return {Kind::value, s, 0, 0, x, false}; }
    static StepEdit levelOf(int32_t s, int32_t r, float x) { return {Kind::level, s, r, 0, x, false}; }
    static StepEdit shapeOf(int32_t s, int32_t r, int32_t shape) {
        return {Kind::shape, s, r, shape, 0.0f, false};
    }
    static StepEdit stepOf(Kind k, int32_t s) { return {k, s, 0, 0, 0.0f, false}; }
    static StepEdit loadShapeOf(int32_t shape) { return {Kind::loadShape, 0, 0, shape, 0.0f, false}; }
    static StepEdit randomiseOf(int32_t command) { return {Kind::randomise, 0, 0, command, 0.0f, false}; }
    bool operator==(const StepEdit&) const = default;
};

// The modulators a preset bar reads and writes presets of, numbered as the presets' kinds.
enum class PresetModulator : int32_t { envelope = 0, lfo = 1, stepper = 2, performer = 3 };

class EditorViews {
public:
    // The step sequencers a motion slot can play.
    enum class StepSequencer : uint8_t { performer, stepper };

    // A copy of what the audio thread published at its last control tick.
    virtual PublishedValues engineReadout() const = 0;
    // The meters showed the peaks of the readout: the next slow tick starts them afresh.
    virtual void meterPeaksShown() = 0;
    virtual SectionStates sectionStates() const = 0;
    virtual PlaySettings playSettings() const = 0;
    // Internal envelope 0-4's attack and decay as set (0.5 each without an engine).
    virtual std::pair<float, float> internalEnvelopeTimes(int32_t envelope) const = 0;
    virtual MotionSlotState motionSlotState(int32_t slot) const = 0;
    // The step the slot's sequencer of that kind plays for the lead voice (voice 0 when the slot is
    // mono); -1 when the slot plays another kind of motion or no voice sounds.
    virtual int32_t playingStep(int32_t slot, StepSequencer kind) const = 0;
    // The key of the voice started last, -1 without voices.
    virtual float lastVoiceKey() const = 0;
    virtual std::string macroName(int32_t macro) const = 0;
    // Bit n: some modulation routing uses macro n.
    virtual uint32_t usedMacroMask() const = 0;

    // The step editors ----------------------------------------------------------------------------------
    // The slot's sequencer of the kind as set; empty without an engine or for a slot outside 0-3.
    virtual std::optional<StepSequencerState> stepSequencerState(int32_t slot, StepSequencer kind) const = 0;
    // Applied on the main thread as the editor's own edit: the sequencer stores it, and the editor's
    // settings refresh follows. Nothing without an engine or for a slot outside 0-3.
    virtual void editSteps(int32_t slot, StepSequencer kind, const StepEdit& edit) = 0;
    // The modulator pages' preset bar: the named preset read into modulator `index` 0-3 of the kind
    // from the user's (else the factory's) folder, or that modulator written to the user's folder, as
    // the presets' files say. False when it could not be read or written, or without an engine.
    virtual bool readModulatorPreset(PresetModulator kind, int32_t index, const std::string& name,
                                     bool fromUser) = 0;
    virtual bool writeModulatorPreset(PresetModulator kind, int32_t index, const std::string& name) = 0;

protected:
    ~EditorViews() = default;
};

} // namespace OV::HALVION
