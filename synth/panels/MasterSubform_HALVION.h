// The master section: the master volume knob and the stereo output meters, with the controls menu on the
// knob. Registered as "MasterSubform"; shown inside the amplifier panel and in the macro-and-master row.
// Main thread.
#pragma once

#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class LevelMonitorControl;
class SelectorControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class MasterSubform : public FormBase {
public:
    static constexpr int32_t formId = 61;
    static constexpr int32_t compactFormId = 10;
    static constexpr int32_t volumeKnobId = 1;
    static constexpr int32_t meterIds[2] = {3, 4};
    static const char* className() { return "MasterSubform"; }
    static ZGL::Form* create() { return new MasterSubform; }

    // The meter position of a squared peak p, as a fraction of the steps: 1 + ln(p) / (30 dB as a natural
    // log of a squared amplitude); under -0.33 nothing, else at least 0.05 and at most 1.
    static float meterFraction(float squaredPeak);
    // The meter's steps times the fraction, truncated.
    static uint32_t meterPosition(float squaredPeak, uint32_t steps);

    // A right press or double-click on the knob opens the controls menu for the master volume.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    void setInstrument(HalvionInstrument* value) override;
    // 0x4: the knob from the stored value; 0x1: the meters from the engine's peaks, which it then
    // restarts.
    void refresh(uint32_t flags) override;

    ZGL::SelectorControl* volumeKnob = nullptr;
    ZGL::LevelMonitorControl* meters[2] = {};
    ControlsMenu controlsMenu;
    // The knob writes the master volume.
    ParameterAttachment volumeAttachment;

protected:
    void setUp() override;
    bool popupControlsMenu(int32_t parameterId, ZGL::Point framePoint) override;
};

} // namespace OV::HALVION
