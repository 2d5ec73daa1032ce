// The bypass path: its gain fader, its on/off switch and the modulation slot of its envelope product.
// Registered as "BypassSubform"; shown inside the amplifier panel. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class ModulationOnlySubform;

class BypassSubform : public FormBase {
public:
    static constexpr int32_t formId = 9;
    static constexpr int32_t gainFaderId = 2;
    static constexpr int32_t onOffSwitchId = 15;
    static constexpr int32_t modulationPanelId = 3;
    static const char* className() { return "BypassSubform"; }
    static ZGL::Form* create() { return new BypassSubform; }

    // Stores the instrument, gives it to the modulation panel and attaches that to the bypass slot.
    void setInstrument(HalvionInstrument* value) override;
    // 0x4: the fader (redrawn on a full refresh); 0x8 or a full refresh: the switch from the engine;
    // always the modulation panel.
    void refresh(uint32_t flags) override;

    ZGL::SelectorControl* gainFader = nullptr;
    ZGL::SwitchControl* onOffSwitch = nullptr;
    ModulationOnlySubform* modulationPanel = nullptr;
    // The fader writes the bypass gain, the switch the bypass on/off.
    ParameterAttachment gainAttachment;
    ParameterAttachment onOffAttachment;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
