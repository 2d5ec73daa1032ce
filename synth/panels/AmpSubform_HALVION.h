// The amplifier section: amp on/off, the pan knob, the amplifier's modulation slot, and inside it the
// bypass and master panels. Registered as "AmpSubform". Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SwitchControl;
}

namespace OV::HALVION {

class BypassSubform;
class MasterSubform;
class ModulationOnlySubform;
class Saturn2Subform;

class AmpSubform : public FormBase {
public:
    static constexpr int32_t formId = 7;
    static constexpr int32_t onOffSwitchId = 15;
    static constexpr int32_t panPanelId = 9;
    static constexpr int32_t modulationPanelId = 3;
    static constexpr int32_t bypassPanelId = 2;
    static constexpr int32_t masterPanelId = 27;
    static const char* className() { return "AmpSubform"; }
    static ZGL::Form* create() { return new AmpSubform; }

    // Stores the instrument and passes it on; the pan knob shows the pan slot, the modulation panel the
    // amplifier's slot.
    void setInstrument(HalvionInstrument* value) override;
    // 0x8: the switch from the engine; always the four child panels with the same flags.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* onOffSwitch = nullptr;
    Saturn2Subform* panPanel = nullptr;
    ModulationOnlySubform* modulationPanel = nullptr;
    // The switch writes the amp on/off.
    ParameterAttachment onOffAttachment;
    BypassSubform* bypassPanel = nullptr;
    MasterSubform* masterPanel = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
