// The pitch page of the centre stack: the glide's traversal mode (a radio pair) and time, the pitch-bend
// ranges, the oscillators' start phases with "Restart via Gate", the vibrato's mono switch, rate and
// depth, and the attack-decay envelope of the pitch. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class ADShapeSubform;
class PitchValueControl;
class Saturn1Subform;

class PitchSubform : public FormBase {
public:
    static constexpr int32_t formId = 49;
    static const char* className() { return "PitchSubform"; }
    static ZGL::Form* create() { return new PitchSubform; }

    // Control ids of the form.
    static constexpr int32_t equalId = 43;
    static constexpr int32_t rateId = 21;
    static constexpr int32_t glideTimeId = 2;
    static constexpr int32_t bendUpId = 15;
    static constexpr int32_t bendDownId = 16;
    static constexpr int32_t restartId = 104;
    static constexpr int32_t phaseIds[4] = {56, 24, 25, 26};
    static constexpr int32_t monoId = 29;
    static constexpr int32_t vibratoRateId = 9;
    static constexpr int32_t vibratoDepthId = 10;
    static constexpr int32_t envelopeId = 13;
    // The phase selectors' knob while restart via gate is on, and while it is off.
    static constexpr uint32_t phaseKnobOn = 219;
    static constexpr uint32_t phaseKnobOff = 36;

    // Stores the instrument and gives it to the knob panels with their modulation slots.
    void setInstrument(HalvionInstrument* value) override;
    // Changes of the page's own controls are commands of the editor views (no edit gestures); the rest,
    // and every change while the views are not live, is not handled. The mono switch edits its parameter
    // through its attachment.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // 0x8: the switches, phases and bend ranges as the views' play settings show them; any flags: the
    // child panels.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* equalSwitch = nullptr;
    ZGL::SwitchControl* rateSwitch = nullptr;
    ZGL::SwitchControl* restartSwitch = nullptr;
    ZGL::SwitchControl* monoSwitch = nullptr;
    ParameterAttachment monoAttachment;
    PitchValueControl* bendUp = nullptr;
    PitchValueControl* bendDown = nullptr;
    ZGL::SelectorControl* phases[4] = {};
    Saturn1Subform* vibratoRatePanel = nullptr;
    Saturn1Subform* vibratoDepthPanel = nullptr;
    Saturn1Subform* glideTimePanel = nullptr;
    // The attack-decay envelope panel of the pitch (internal envelope 4).
    ADShapeSubform* envelopePanel = nullptr;
    static constexpr int32_t pitchEnvelopeIndex = 4;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
