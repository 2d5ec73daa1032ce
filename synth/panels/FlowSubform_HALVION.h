// The routing page of the centre stack: the bypass path's source and target, the feedback tap and the
// places of the two inserts in the seven-position insert chain, with the lines that show the paths.
// Registered as "FlowSubform". Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>

namespace OV::ZGL {
class LabelControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class FlowSubform : public FormBase {
public:
    static constexpr int32_t formId = 1;
    static constexpr int32_t chainPositions = 7;
    static constexpr std::array<int32_t, 4> sourceSwitchIds = {30, 40, 39, 34};
    static constexpr std::array<int32_t, 3> targetSwitchIds = {36, 38, 37};
    static constexpr std::array<int32_t, 4> feedbackSwitchIds = {31, 45, 47, 46};
    // Per chain position 1-7: the switch of insert 1 and of insert 2.
    static constexpr std::array<std::array<int32_t, 2>, chainPositions> insertSwitchIds = {
        {{14, 15}, {16, 17}, {26, 27}, {42, 41}, {19, 18}, {29, 28}, {43, 44}}};
    static constexpr std::array<int32_t, 4> indicatorIds = {2, 3, 4, 5};
    static constexpr std::array<int32_t, 3> branchLineIds = {6, 7, 8};
    static constexpr std::array<int32_t, 5> bypassLineIds = {9, 10, 11, 12, 13};
    static constexpr std::array<int32_t, 11> feedbackLineIds = {49, 32, 25, 50, 48, 51, 35, 33, 52, 24, 23};
    // Per feedback tap 1-4, the feedback lines shown (in the order of feedbackLineIds).
    static constexpr std::array<std::array<uint8_t, 11>, 4> feedbackLinePattern = {{
        {1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1},
        {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0},
        {1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
    }};
    static const char* className() { return "FlowSubform"; }
    static ZGL::Form* create() { return new FlowSubform; }

    // Whether the value of insert 1's or 2's position names a chain position (1-7) that the other
    // insert holds: two inserts never share one.
    bool heldByOtherInsert(int32_t insert, float value) const;

    // 0x8: every switch, indicator and line from the engine's routing.
    void refresh(uint32_t flags) override;

    std::array<ZGL::SwitchControl*, 4> sourceSwitches{};
    std::array<ZGL::SwitchControl*, 3> targetSwitches{};
    std::array<ZGL::SwitchControl*, 4> feedbackSwitches{};
    std::array<std::array<ZGL::SwitchControl*, 2>, chainPositions> insertSwitches{};
    std::array<ZGL::SwitchControl*, 4> indicators{};
    std::array<ZGL::LabelControl*, 3> branchLines{};
    std::array<ZGL::LabelControl*, 5> bypassLines{};
    std::array<ZGL::LabelControl*, 11> feedbackLines{};
    std::array<ParameterAttachment, 4> sourceAttachments;
    std::array<ParameterAttachment, 3> targetAttachments;
    std::array<ParameterAttachment, 4> feedbackAttachments;
    std::array<std::array<ParameterAttachment, 2>, chainPositions> insertAttachments;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
