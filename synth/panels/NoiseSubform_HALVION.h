// The noise source of the main form: on/off switch, noise type menu, colour and amplitude knobs (Saturn
// slot panels) and the filter-routing fader. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class ButtonMenuControl;
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class Saturn2Subform;

class NoiseSubform : public FormBase {
public:
    static constexpr int32_t formId = 12;
    static constexpr int32_t onOffSwitchId = 12;
    static constexpr int32_t typeMenuId = 20;
    static constexpr int32_t colourPanelId = 8;
    static constexpr int32_t ampPanelId = 14;
    static constexpr int32_t routingFaderId = 2;
    static const char* className() { return "NoiseSubform"; }
    static ZGL::Form* create() { return new NoiseSubform; }

    // Stores the instrument, gives it to both knob panels and attaches the engine's slots to them.
    void setInstrument(HalvionInstrument* value) override;
    // 0x4: the fader; 0x8: the switch and the menu from the engine; always the two knob panels.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* onOffSwitch = nullptr;
    ZGL::ButtonMenuControl* typeMenu = nullptr;
    ZGL::SelectorControl* routingFader = nullptr;
    Saturn2Subform* colourPanel = nullptr;
    Saturn2Subform* ampPanel = nullptr;
    ParameterAttachment onOffAttachment;
    ParameterAttachment routingAttachment;
    ParameterAttachment typeAttachment;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
