// A double of the instrument's editor views for panel tests without a window: a fixed picture of the
// engine that a test sets field by field, and a count of the meters' peak hand-backs.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"

#include <array>
#include <cstdint>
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
    std::pair<float, float> internalEnvelopeTimes(int32_t) const override { return {0.5f, 0.5f}; }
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
    // The step editors: every slot's sequencers show `steps` of their kind; edits are recorded.
    std::optional<StepSequencerState> stepSequencerState(int32_t slot, StepSequencer kind) const override {
        if (slot < 0 || slot > 3) return std::nullopt;
        return steps[kind == StepSequencer::stepper ? 1 : 0];
    }
    void editSteps(int32_t slot, StepSequencer kind, const StepEdit& edit) override {
        edits.push_back({slot, kind, edit});
    }
    // The preset bar: nothing reads or writes.
    bool readModulatorPreset(PresetModulator, int32_t, const std::string&, bool) override { return false; }
    bool writeModulatorPreset(PresetModulator, int32_t, const std::string&) override { return false; }

    PublishedValues readout;
    int32_t peaksShown = 0;
    SectionStates sections;
    std::array<std::pair<int32_t, int32_t>, 4> ranges{{{0, 15}, {0, 15}, {0, 15}, {0, 15}}};
    int32_t playingSlot = 0;
    StepSequencer playingKind = StepSequencer::performer;
    int32_t playing = -1;
    // The step editors: the performer's (0) and the stepper's (1) steps, each slot's load shape, the
    // edits in the order made.
    struct Edit {
        int32_t slot;
        StepSequencer kind;
        StepEdit edit;
        bool operator==(const Edit&) const = default;
    };
    std::array<StepSequencerState, 2> steps{};
    std::array<int32_t, 4> loadShapes{{-1, -1, -1, -1}};
    std::vector<Edit> edits;
};

} // namespace OV::HALVION
