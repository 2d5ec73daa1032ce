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

#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/PublishedValues_HALVION.h"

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

// The curve and shape editors: what the envelope page draws of envelope 0-3 as set (the stage values
// are the Saturn slots' base values, 0-1) and its own switches.
struct EnvelopeState {
    static constexpr int32_t envelopeCount = 4;
    float attackLevel = 0.0f;
    float decayLevel = 0.0f;
    float sustainLevel = 0.0f;
    float delayTime = 0.0f;
    float attackTime = 0.0f;
    float decayTime = 0.0f;
    float loopRate = 0.0f;
    float releaseTime = 0.0f;
    float loopMorph = 0.0f;
    // The sustain loop's two morph shapes (indices into the envelope shape list).
    int32_t morphShape[2] = {0, 0};
    // The loop count as set, without the flag that tells the audio thread it changed.
    uint32_t loopCount = 0;
    int32_t gateMode = 0;
    bool fromZero = false;
    bool linear = false;
};

// The curve and shape editors: what an LFO page's curve panel draws of motion slot 0-3's two curves as
// set (the shape, an index into the LFO shape list, and the phase offset 0-1).
struct LfoCurvesState {
    int32_t shape[2] = {0, 0};
    float phaseOffset[2] = {0.0f, 0.0f};
};

// The key-tracking curve display: a key curve's points as edited and the edits its mouse makes ----------

// Which key curve: the pitch trackers' user curve, or filter curve 0-3 (a filter set k holds curves
// 2k - 2 and 2k - 1).
struct KeyCurveKey {
    bool pitch = true;
    int32_t index = 0;

    static constexpr KeyCurveKey pitchCurve() { return {true, 0}; }
    static constexpr KeyCurveKey filterCurve(int32_t n) { return {false, n}; }
    bool operator==(const KeyCurveKey&) const = default;
};

// One reader's copy of a key curve's points as edited, x ascending from 0 to 1, each y 0-1 (the audio
// thread takes an edit at its next block).
struct KeyCurveState {
    static constexpr int32_t maxPoints = 16;
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        bool operator==(const Point&) const = default;
    };
    int32_t pointCount = 0;
    Point points[maxPoints];

    // The curve at x: the first y at or left of the first point, the last y from the last point on,
    // linear in between; 0 without points.
    constexpr float valueAt(float x) const {
        if (pointCount <= 0) return 0.0f;
        if (!(x > points[0].x)) return points[0].y;
        if (x >= points[pointCount - 1].x) return points[pointCount - 1].y;
        int32_t k = 0;
        while (k + 2 < pointCount && points[k + 1].x <= x)
            ++k;
        const float dx = points[k + 1].x - points[k].x;
        return dx > 0.0f ? points[k].y + (x - points[k].x) * (points[k + 1].y - points[k].y) / dx
                         : points[k].y;
    }
    bool operator==(const KeyCurveState& other) const {
        if (pointCount != other.pointCount) return false;
        for (int32_t i = 0; i < pointCount && i < maxPoints; ++i)
            if (!(points[i] == other.points[i])) return false;
        return true;
    }
};

// One edit of a key curve, as the display's mouse makes it. The curve's own rules decide whether it
// lands: an edit that would leave the unit square, put the points out of x order, move an end point off
// x 0 or 1, remove an end point, or pass more than 16 points or less than a key step between two
// neighbours (insert) changes nothing.
struct KeyCurveEdit {
    enum class Kind : uint8_t {
        movePoint,     // point index to (x, y); the first point keeps x 0, the last x 1
        moveEnd,       // the first (atStart) or last point to y, the inner points tilting about the other end
        setAllLevels,  // every point's y
        resetToLinear, // the same number of points spread along the diagonal
        insertPoint,   // a new point at (x, y)
        removePoint    // inner point index
    };
    Kind kind = Kind::movePoint;
    int32_t index = 0;
    float x = 0.0f;
    float y = 0.0f;
    bool atStart = false;

    static KeyCurveEdit movePointOf(int32_t k, float px, float py) {
        return {Kind::movePoint, k, px, py, false};
    }
    static KeyCurveEdit moveEndOf(bool start, float py) { return {Kind::moveEnd, 0, 0.0f, py, start}; }
    static KeyCurveEdit allLevelsOf(float py) { return {Kind::setAllLevels, 0, 0.0f, py, false}; }
    static KeyCurveEdit linear() { return {Kind::resetToLinear, 0, 0.0f, 0.0f, false}; }
    static KeyCurveEdit insertOf(float px, float py) { return {Kind::insertPoint, 0, px, py, false}; }
    static KeyCurveEdit removeOf(int32_t k) { return {Kind::removePoint, k, 0.0f, 0.0f, false}; }
    bool operator==(const KeyCurveEdit&) const = default;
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

// The modulation indicators: the Saturn slot a knob's modulation panel shows and edits -----------------

// Which slot a modulation panel shows: the slot of a parameter, or one of the two slots without a
// parameter row (the amplifier's and the bypass's envelope products).
struct ModulationSlotKey {
    enum class Kind : uint8_t { parameter, ampGain, bypassGain };
    Kind kind = Kind::parameter;
    ParameterId parameter = ParameterId::macro1;

    static constexpr ModulationSlotKey of(ParameterId id) { return {Kind::parameter, id}; }
    static constexpr ModulationSlotKey ampGain() { return {Kind::ampGain, ParameterId::macro1}; }
    static constexpr ModulationSlotKey bypassGain() { return {Kind::bypassGain, ParameterId::macro1}; }
    bool operator==(const ModulationSlotKey&) const = default;
};

// One reader's copy of a slot as set: what its knob, arcs, peak marks, fader bars, source labels and
// menus draw.
struct ModulationSlotState {
    static constexpr int32_t maxSubSlots = 3;
    struct SubSlot {
        // The modulation source number, -1 none.
        int32_t source = -1;
        float amount = 0.0f;
        bool muted = false;
        int32_t mode = 0;
        // The sub-slot's colour in the editor (ARGB); 0 without a source.
        uint32_t colour = 0;
        bool operator==(const SubSlot&) const = default;
    };
    int32_t subSlotCount = 0;
    // The parameter number whose stored value is the base; negative for a slot of its own.
    int32_t parameterId = -1;
    float baseValue = 0.0f;
    SubSlot subSlots[maxSubSlots];
    bool operator==(const ModulationSlotState&) const = default;
};

// One edit of a slot by its panel or menus, as the user makes it.
struct ModulationEdit {
    enum class Kind : uint8_t {
        amount,  // sub-slot's amount: value
        source,  // sub-slot's source: number (-1 none)
        mute,    // sub-slot's mute flag: on
        mode,    // sub-slot's mode: number
        muteAll, // every sub-slot's mute flag: on
        clear    // every sub-slot without source, amount 0, unmuted, mode 0
    };
    Kind kind = Kind::amount;
    int32_t subSlot = 0;
    int32_t number = 0;
    float value = 0.0f;
    bool on = false;

    static ModulationEdit amountOf(int32_t k, float x) { return {Kind::amount, k, 0, x, false}; }
    static ModulationEdit sourceOf(int32_t k, int32_t source) {
        return {Kind::source, k, source, 0.0f, false};
    }
    static ModulationEdit muteOf(int32_t k, bool mute) { return {Kind::mute, k, 0, 0.0f, mute}; }
    static ModulationEdit modeOf(int32_t k, int32_t mode) { return {Kind::mode, k, mode, 0.0f, false}; }
    static ModulationEdit muteAllOf(bool mute) { return {Kind::muteAll, 0, 0, 0.0f, mute}; }
    static ModulationEdit clearAll() { return {Kind::clear, 0, 0, 0.0f, false}; }
    bool operator==(const ModulationEdit&) const = default;
};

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

    // The panels' section commands: the few edits of a panel that are no parameter of the table. Each is
    // the engine's own edit, with its refresh and its notice to the host (which marks the document
    // changed where the edit is part of the sound). A slot, row or macro out of range and a missing
    // engine change nothing.
    // Motion slot 0-3 plays one modulation for every voice (mono) or one per voice.
    virtual void setMotionSlotMono(int32_t slot, bool mono) = 0;
    // The routing row 0-3 of the modulation oscillator whose knob its editor page shows.
    virtual void setModOscillatorPage(int32_t row) = 0;
    // The performer shape of motion slot 0-3 selected for loading, -1 none.
    virtual void setPerformerShape(int32_t slot, int32_t shape) = 0;
    // The type (MotionType) motion slot 0-3 plays, as the user chose it.
    virtual void setMotionSlotType(int32_t slot, int32_t type) = 0;
    virtual void setMacroName(int32_t macro, const std::string& name) = 0;

    // The curve and shape editors' reads and edits -------------------------------------------------
    // Each edit goes to the engine's own object the way the editor's control wrote it before: the audio
    // thread takes it at its next block or slow tick, and the object raises the settings refresh.
    static constexpr int32_t internalEnvelopeCount = 5;
    // Internal envelope 0-4's attack or decay, 0-1, from its slider.
    virtual void setInternalEnvelopeAttack(int32_t envelope, float value) = 0;
    virtual void setInternalEnvelopeDecay(int32_t envelope, float value) = 0;
    // Key tracker `row`'s mode as the editor sees it (the edited one while the audio thread has not
    // taken it: 0 fixed, 1 follow, 2 curve); -1 for no such tracker or no engine.
    virtual int32_t keyTrackerMode(int32_t row, bool pitch) const = 0;
    // A new mode for that tracker (0-2; others are ignored), handed to the audio thread.
    virtual void chooseKeyTrackerMode(int32_t row, bool pitch, int32_t mode) = 0;
    // The key curves' points were edited: the audio thread takes them at its next slow tick.
    virtual void keyCurvesEdited() = 0;
    // The key-tracking curve display's reads and edits of the key curves ---------------------------------
    // The curve's points as edited; none without an engine or for a key that names no curve.
    virtual std::optional<KeyCurveState> keyCurve(const KeyCurveKey& key) const = 0;
    // Applied on the main thread through the curve's own operations, which hand the points to the audio
    // thread lock-free. True when the curve changed; false without an engine, for a key that names no
    // curve, or for an edit the curve's rules refuse (KeyCurveEdit).
    virtual bool editKeyCurve(const KeyCurveKey& key, const KeyCurveEdit& edit) = 0;
    // Envelope 0-3 as set; none without an engine or for another index.
    virtual std::optional<EnvelopeState> envelopeState(int32_t envelope) const = 0;
    virtual void setEnvelopeLoopCount(int32_t envelope, int32_t count) = 0;
    virtual void setEnvelopeGateMode(int32_t envelope, int32_t mode) = 0;
    virtual void setEnvelopeFromZero(int32_t envelope, bool on) = 0;
    virtual void setEnvelopeLinear(int32_t envelope, bool on) = 0;
    // Morph menu k (0, 1) chose shape `shape` of the envelope shape list.
    virtual void setEnvelopeMorphShape(int32_t envelope, int32_t k, int32_t shape) = 0;
    // Motion slot 0-3's LFO curves as set; none without an engine or for another slot.
    virtual std::optional<LfoCurvesState> lfoCurves(int32_t slot) const = 0;
    // Curve k (0, 1) of the slot's LFO: its phase offset (0-1) or its shape.
    virtual void setLfoCurvePhase(int32_t slot, int32_t k, float phase) = 0;
    virtual void setLfoCurveShape(int32_t slot, int32_t k, int32_t shape) = 0;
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
    // The modulation indicators and their slot edits ----------------------------------------------------
    // The slot as set; none without an engine or for a key that names no slot.
    virtual std::optional<ModulationSlotState> modulationSlot(const ModulationSlotKey& key) const = 0;
    // Applied on the main thread through the slot's own setters, as the panels' edits always were: the
    // audio thread takes sources and mutes at its next block, amounts and modes as stored, and the slot
    // raises the modulation refresh. Nothing without an engine, for a key that names no slot or for a
    // sub-slot outside 0-2.
    virtual void editModulation(const ModulationSlotKey& key, const ModulationEdit& edit) = 0;

    // The voice and global pages' settings that are no parameter of the table -----------------------------
    // Each goes to the engine's own setter, which holds it to its range (EngineRanges), keeps the
    // application's option where there is one and raises its refresh. Nothing without an engine.
    // The unison spreads whose range the voice page edits, kept in their crossfade's modulation slot: the
    // pitch spread in octaves (semitones / 12), the wavetable-position spread 0-1.
    enum class SpreadRange : uint8_t { pitch, position };
    // The range's start and end as set, the start the left field's; {0, 0} without an engine.
    virtual std::pair<float, float> spreadRange(SpreadRange spread) const = 0;
    // One end of the range, the other kept: a start beyond the end is stored as a negative span.
    virtual void setSpreadRangeStart(SpreadRange spread, float x) = 0;
    virtual void setSpreadRangeEnd(SpreadRange spread, float x) = 0;
    // The unison voices' pans centered, else spread as a chord.
    virtual void setUnisonPanCentered(bool centered) = 0;
    virtual void setGlobalTune(float semitones) = 0;
    // The sound's tempo; under external sync the host's tempo stays.
    virtual void setTempo(float bpm) = 0;
    // The motion slots' clocks start again (under external sync with the host playing, they stay).
    virtual void restartMotionClocks() = 0;
    virtual void setExternalSync(bool on) = 0;
    // The global quality mode 0-2, or 3 to follow the sound's; the sound's mode 0-2.
    virtual void setGlobalQualityMode(int32_t mode) = 0;
    virtual void setSoundQualityMode(int32_t mode) = 0;
    // Held envelopes released when the host's sequencer stops.
    virtual void setEnvelopeHoldRelease(bool on) = 0;

    // The pitch page's engine settings, the global page's master effect types, and whether views are live --
    // True while an engine stands behind the views: their answers are its state and their commands reach
    // it. Without one every answer is the empty one and every command does nothing, so a panel's action
    // that reads state and writes it back does nothing at all.
    virtual bool viewsLive() const = 0;
    // The pitch-bend range up or down in semitones; the engine holds it within ±24 and the audio thread
    // takes it at its next slow tick.
    virtual void setBendRangeUp(float semitones) = 0;
    virtual void setBendRangeDown(float semitones) = 0;
    // The glide's traversal: Equal (true) or Rate; in force from the next slow tick, which is when the
    // play settings show it.
    virtual void setGlideTraversalEqual(bool equal) = 0;
    // "Restart via Gate": the oscillators start each voice at their start phases.
    virtual void setPhaseReset(bool on) = 0;
    // The start phase 0-1 of oscillator 0-2 or of the modulation oscillator (3); another index changes
    // nothing.
    virtual void setStartPhase(int32_t oscillator, float phase) = 0;
    // Master effect 0-1 plays type `type` (its menu's number), handed over as a write of its type parameter
    // from the editor; an effect or a type the effect's menu does not have changes nothing.
    virtual void switchMasterEffectType(int32_t effect, int32_t type) = 0;

protected:
    ~EditorViews() = default;
};

} // namespace OV::HALVION
