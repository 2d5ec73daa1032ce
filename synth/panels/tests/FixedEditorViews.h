// A double of the instrument's editor views for panel tests without a window: a fixed picture of the
// engine that a test sets field by field, a count of the meters' peak hand-backs, and the section
// commands it was given, each recorded as text ("mono 2 1", "type 0 3", "macro name 4 Air").
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"

#include <fmt/format.h>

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

    PublishedValues readout;
    int32_t peaksShown = 0;
    SectionStates sections;
    std::array<std::pair<int32_t, int32_t>, 4> ranges{{{0, 15}, {0, 15}, {0, 15}, {0, 15}}};
    int32_t playingSlot = 0;
    StepSequencer playingKind = StepSequencer::performer;
    int32_t playing = -1;
    std::vector<std::string> commands;
};

} // namespace OV::HALVION
