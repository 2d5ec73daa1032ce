// The feedback path of the main form: on/off switch, amplitude knob (a Saturn slot panel), filter-routing
// fader and a label naming where the feedback is taken from. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace OV::ZGL {
class LabelControl;
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class Saturn2Subform;

// The source label's text by feedback tap -1 .. 3 (at index tap + 1).
inline constexpr std::array<std::string_view, 5> feedbackSourceLabels = {"off", "F1", "F2", "pre A",
                                                                         "post A"};

class FeedbackSubform : public FormBase {
public:
    static constexpr int32_t formId = 13;
    static constexpr int32_t onOffSwitchId = 12;
    static constexpr int32_t ampPanelId = 3;
    static constexpr int32_t routingFaderId = 2;
    static constexpr int32_t sourceLabelId = 8;
    static const char* className() { return "FeedbackSubform"; }
    static ZGL::Form* create() { return new FeedbackSubform; }

    // Stores the instrument, gives it to the knob panel and attaches the engine's amplitude slot.
    void setInstrument(HalvionInstrument* value) override;
    // 0x8: the switch and the source label from the engine (a tap outside -1 .. 3 keeps the text);
    // 0x4: the fader; always the knob panel.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* onOffSwitch = nullptr;
    ZGL::SelectorControl* routingFader = nullptr;
    ZGL::LabelControl* sourceLabel = nullptr;
    Saturn2Subform* ampPanel = nullptr;
    ParameterAttachment onOffAttachment;
    ParameterAttachment routingAttachment;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
