// A double of the instrument's editor views for panel tests without a window: a fixed picture of the
// engine that a test sets field by field, a count of the meters' peak hand-backs, and the section
// commands it was given, each recorded as text ("mono 2 1", "type 0 3", "macro name 4 Air").
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace OV::HALVION {

class FixedEditorViews : public EditorViews {
public:
    PublishedValues engineReadout() const override { return readout; }
    void meterPeaksShown() override { ++peaksShown; }
    SectionStates sectionStates() const override { return sections; }
    PlaySettings playSettings() const override { return {}; }
    std::pair<float, float> internalEnvelopeTimes(int32_t envelope) const override {
        return internalTimes[size_t(envelope)];
    }
    MotionSlotState motionSlotState(int32_t slot) const override {
        MotionSlotState s;
        std::tie(s.firstStep, s.lastStep) = ranges[size_t(slot)];
        s.performerShape = loadShapes[size_t(slot)];
        return s;
    }
    // Slot `playingSlot`'s sequencer of kind `playingKind` plays `playing` (-1 none).
    int32_t playingStep(int32_t slot, StepSequencer kind) const override {
        return slot == playingSlot && kind == playingKind ? playing : -1;
    }
    float lastVoiceKey() const override { return -1.0f; }
    std::string macroName(int32_t) const override { return {}; }
    uint32_t usedMacroMask() const override { return 0; }
    void setMotionSlotMono(int32_t slot, bool mono) override {
        commands.push_back(fmt::format("mono {} {}", slot, int(mono)));
    }
    void setModOscillatorPage(int32_t row) override { commands.push_back(fmt::format("page {}", row)); }
    void setPerformerShape(int32_t slot, int32_t shape) override {
        commands.push_back(fmt::format("shape {} {}", slot, shape));
    }
    void setMotionSlotType(int32_t slot, int32_t type) override {
        commands.push_back(fmt::format("type {} {}", slot, type));
    }
    void setMacroName(int32_t macro, const std::string& name) override {
        commands.push_back(fmt::format("macro name {} {}", macro, name));
    }
    // The curve and shape editors: the picture they read and the edits they made, in order.
    void setInternalEnvelopeAttack(int32_t envelope, float value) override {
        edits.push_back({Edit::internalAttack, envelope, 0, value});
    }
    void setInternalEnvelopeDecay(int32_t envelope, float value) override {
        edits.push_back({Edit::internalDecay, envelope, 0, value});
    }
    int32_t keyTrackerMode(int32_t row, bool pitch) const override {
        const auto& modes = pitch ? pitchTrackerModes : filterTrackerModes;
        return row >= 0 && size_t(row) < modes.size() ? modes[size_t(row)] : -1;
    }
    void chooseKeyTrackerMode(int32_t row, bool pitch, int32_t mode) override {
        edits.push_back({pitch ? Edit::pitchTrackerMode : Edit::filterTrackerMode, row, mode, 0.0f});
    }
    void keyCurvesEdited() override { edits.push_back({Edit::keyCurves, 0, 0, 0.0f}); }
    // The key-tracking curve display: the pitch curve (0) and filter curves 0-3 (1-4) show as set in
    // `keyCurves`; edits are recorded in order without changing them, answered with `keyCurveTakes`.
    std::optional<KeyCurveState> keyCurve(const KeyCurveKey& key) const override {
        const int32_t at =
            key.pitch ? (key.index == 0 ? 0 : -1) : (key.index >= 0 && key.index < 4 ? key.index + 1 : -1);
        return at < 0 ? std::nullopt : keyCurves[size_t(at)];
    }
    bool editKeyCurve(const KeyCurveKey& key, const KeyCurveEdit& edit) override {
        keyCurveEdits.push_back({key, edit});
        return keyCurveTakes;
    }
    std::optional<EnvelopeState> envelopeState(int32_t envelope) const override {
        if (envelope < 0 || envelope >= EnvelopeState::envelopeCount) return std::nullopt;
        return envelopes[size_t(envelope)];
    }
    void setEnvelopeLoopCount(int32_t envelope, int32_t count) override {
        edits.push_back({Edit::loopCount, envelope, count, 0.0f});
    }
    void setEnvelopeGateMode(int32_t envelope, int32_t mode) override {
        edits.push_back({Edit::gateMode, envelope, mode, 0.0f});
    }
    void setEnvelopeFromZero(int32_t envelope, bool on) override {
        edits.push_back({Edit::fromZero, envelope, on ? 1 : 0, 0.0f});
    }
    void setEnvelopeLinear(int32_t envelope, bool on) override {
        edits.push_back({Edit::linear, envelope, on ? 1 : 0, 0.0f});
    }
    void setEnvelopeMorphShape(int32_t envelope, int32_t k, int32_t shape) override {
        edits.push_back({Edit::morphShape, envelope, shape, static_cast<float>(k)});
    }
    std::optional<LfoCurvesState> lfoCurves(int32_t slot) const override {
        if (slot < 0 || size_t(slot) >= lfos.size()) return std::nullopt;
        return lfos[size_t(slot)];
    }
    // The curve rides in the edit's number as 10 * slot + curve.
    void setLfoCurvePhase(int32_t slot, int32_t k, float phase) override {
        edits.push_back({Edit::lfoPhase, 10 * slot + k, 0, phase});
    }
    void setLfoCurveShape(int32_t slot, int32_t k, int32_t shape) override {
        edits.push_back({Edit::lfoShape, 10 * slot + k, shape, 0.0f});
    }
    // The step editors: every slot's sequencers show `steps` of their kind; edits are recorded.
    std::optional<StepSequencerState> stepSequencerState(int32_t slot, StepSequencer kind) const override {
        if (slot < 0 || slot > 3) return std::nullopt;
        return steps[kind == StepSequencer::stepper ? 1 : 0];
    }
    void editSteps(int32_t slot, StepSequencer kind, const StepEdit& edit) override {
        stepEdits.push_back({slot, kind, edit});
    }
    // The preset bar: nothing reads or writes.
    bool readModulatorPreset(PresetModulator, int32_t, const std::string&, bool) override { return false; }
    bool writeModulatorPreset(PresetModulator, int32_t, const std::string&) override { return false; }
    // The modulation indicators: a key shows its state in `modulationSlots` (none for a key not set), and
    // edits are recorded in order without changing the picture.
    std::optional<ModulationSlotState> modulationSlot(const ModulationSlotKey& key) const override {
        for (const auto& [k, state] : modulationSlots)
            if (k == key) return state;
        return std::nullopt;
    }
    void editModulation(const ModulationSlotKey& key, const ModulationEdit& edit) override {
        modulationEdits.push_back({key, edit});
    }

    // The voice and global pages' settings: each recorded as text ("range start 0 0.5", "centered 1",
    // "tune -3", "hold release 1"); the spread ranges read from `spreadRanges`.
    std::pair<float, float> spreadRange(SpreadRange spread) const override {
        return spreadRanges[size_t(spread)];
    }
    void setSpreadRangeStart(SpreadRange spread, float x) override {
        commands.push_back(fmt::format("range start {} {}", int(spread), x));
    }
    void setSpreadRangeEnd(SpreadRange spread, float x) override {
        commands.push_back(fmt::format("range end {} {}", int(spread), x));
    }
    void setUnisonPanCentered(bool centered) override {
        commands.push_back(fmt::format("centered {}", int(centered)));
    }
    void setGlobalTune(float semitones) override { commands.push_back(fmt::format("tune {}", semitones)); }
    void setTempo(float bpm) override { commands.push_back(fmt::format("tempo {}", bpm)); }
    void restartMotionClocks() override { commands.push_back("restart clocks"); }
    void setExternalSync(bool on) override { commands.push_back(fmt::format("external sync {}", int(on))); }
    void setGlobalQualityMode(int32_t mode) override { commands.push_back(fmt::format("quality {}", mode)); }
    void setSoundQualityMode(int32_t mode) override {
        commands.push_back(fmt::format("sound quality {}", mode));
    }
    void setEnvelopeHoldRelease(bool on) override {
        commands.push_back(fmt::format("hold release {}", int(on)));
    }
    std::array<std::pair<float, float>, 2> spreadRanges{};

    // The pitch page's engine settings and the global page's master effect types: each recorded as text
    // ("bend up 5", "glide equal 1", "phase reset 1", "start phase 3 0.25", "master type 1 4"); the views
    // are live until a test says otherwise.
    bool viewsLive() const override { return live; }
    void setBendRangeUp(float semitones) override {
        commands.push_back(fmt::format("bend up {}", semitones));
    }
    void setBendRangeDown(float semitones) override {
        commands.push_back(fmt::format("bend down {}", semitones));
    }
    void setGlideTraversalEqual(bool equal) override {
        commands.push_back(fmt::format("glide equal {}", int(equal)));
    }
    void setPhaseReset(bool on) override { commands.push_back(fmt::format("phase reset {}", int(on))); }
    void setStartPhase(int32_t oscillator, float phase) override {
        commands.push_back(fmt::format("start phase {} {}", oscillator, phase));
    }
    void switchMasterEffectType(int32_t effect, int32_t type) override {
        commands.push_back(fmt::format("master type {} {}", effect, type));
    }
    bool live = true;

    PublishedValues readout;
    int32_t peaksShown = 0;
    SectionStates sections;
    std::array<std::pair<int32_t, int32_t>, 4> ranges{{{0, 15}, {0, 15}, {0, 15}, {0, 15}}};
    int32_t playingSlot = 0;
    StepSequencer playingKind = StepSequencer::performer;
    int32_t playing = -1;
    std::vector<std::string> commands;

    struct Edit {
        enum Kind {
            internalAttack,
            internalDecay,
            pitchTrackerMode,
            filterTrackerMode,
            keyCurves,
            loopCount,
            gateMode,
            fromZero,
            linear,
            morphShape,
            lfoPhase,
            lfoShape
        };
        Kind kind;
        // The envelope or tracker row, the whole-number value and the fractional one (a morph
        // menu's index rides in value).
        int32_t index;
        int32_t number;
        float value;
        friend bool operator==(const Edit&, const Edit&) = default;
    };
    std::vector<Edit> edits;
    // Internal envelope n's attack and decay.
    std::array<std::pair<float, float>, internalEnvelopeCount> internalTimes{
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}};
    // The five pitch and two filter key trackers' modes.
    std::vector<int32_t> pitchTrackerModes{1, 1, 1, 1, 1};
    std::vector<int32_t> filterTrackerModes{1, 1};
    std::array<EnvelopeState, EnvelopeState::envelopeCount> envelopes{};
    std::array<LfoCurvesState, 4> lfos{};
    // The step editors: the performer's (0) and the stepper's (1) steps, each slot's load shape, the
    // edits in the order made.
    struct StepEditRecord {
        int32_t slot;
        StepSequencer kind;
        StepEdit edit;
        bool operator==(const StepEditRecord&) const = default;
    };
    std::array<StepSequencerState, 2> steps{};
    std::array<int32_t, 4> loadShapes{{-1, -1, -1, -1}};
    std::vector<StepEditRecord> stepEdits;
    // The modulation indicators: the slots shown and the edits made, in order.
    struct ModulationEditRecord {
        ModulationSlotKey key;
        ModulationEdit edit;
        bool operator==(const ModulationEditRecord&) const = default;
    };
    std::vector<std::pair<ModulationSlotKey, ModulationSlotState>> modulationSlots;
    std::vector<ModulationEditRecord> modulationEdits;
    // The key-tracking curve display: the curves shown and the edits made, in order.
    struct KeyCurveEditRecord {
        KeyCurveKey key;
        KeyCurveEdit edit;
        bool operator==(const KeyCurveEditRecord&) const = default;
    };
    std::array<std::optional<KeyCurveState>, 5> keyCurves{};
    std::vector<KeyCurveEditRecord> keyCurveEdits;
    bool keyCurveTakes = true;
};

} // namespace OV::HALVION
