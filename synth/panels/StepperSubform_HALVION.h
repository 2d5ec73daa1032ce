// The stepper page of a motion slot: the preset bar, the type menu, the randomise menu with its repeat
// switch, "Mono" and "Snap to Grid", the 16-step editor, the amount knob, the independent-level and glide
// faders and the rate and sync block. Main thread.
#pragma once

#include "synth/panels/StepPageBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SwitchControl;
}

namespace OV::HALVION {

class Saturn1Subform;
class SaturnFaderOrSubform;
class StepperShapeSubform;

class StepperSubform : public StepPageBase {
public:
    static constexpr int32_t formId = 33;
    static const char* className() { return "StepperSubform"; }
    static ZGL::Form* create() { return new StepperSubform; }
    static constexpr int32_t headerId = 15;
    static constexpr int32_t editorId = 6;
    static constexpr int32_t ampKnobId = 12;
    static constexpr int32_t speedSyncId = 13;
    static constexpr int32_t levelFaderId = 5;
    static constexpr int32_t glideFaderId = 7;
    static constexpr int32_t randomiseMenuId = 8;
    static constexpr int32_t repeatId = 9;
    static constexpr int32_t snapId = 27;
    // The header's kind: a stepper preset.
    static constexpr int32_t headerKind = 2;
    static constexpr int32_t randomiseAll = 3;

    StepperSubform();

    EditorViews::StepSequencer sequencer() const override { return EditorViews::StepSequencer::stepper; }

    // "Snap to Grid", then the shared controls.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    void refresh(uint32_t flags) override;
    void bind(int32_t k) override;

    StepperShapeSubform* editor = nullptr;
    Saturn1Subform* ampKnob = nullptr;
    FormBase* speedSync = nullptr;
    SaturnFaderOrSubform* levelFader = nullptr;
    SaturnFaderOrSubform* glideFader = nullptr;
    ZGL::SwitchControl* snapSwitch = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
