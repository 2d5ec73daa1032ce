// What the editor's panels and forms draw of the running engine, as copies and narrow answers: the
// published readout (voices, maximum, meter peaks, quality modes), the sections' switches, types,
// delay syncs and routings, the voice, pitch and global settings, the internal envelopes' times, the
// motion slots, the step a step sequencer plays, the key of the last voice and the macros' names and
// use. The instrument implements it; tests of the panels implement it with a double that gives a
// fixed picture. Main thread. Without a running engine every answer is the empty one (a default
// readout, every section off, motion slots of no type, no step playing, key -1, no name, no macro
// used).
#pragma once

#include "synth/engine/PublishedSnapshot_HALVION.h"

#include <cstdint>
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

protected:
    ~EditorViews() = default;
};

} // namespace OV::HALVION
