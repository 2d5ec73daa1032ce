// The serial/parallel fader between the two filters. Listens to no controls. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class SaturnFaderSubform;

class Mix2F1Subform : public FormBase {
public:
    static constexpr int32_t formId = 18;
    static constexpr int32_t faderPanelId = 1;
    static const char* className() { return "Mix2F1Subform"; }
    static ZGL::Form* create() { return new Mix2F1Subform; }

    bool onControlEvent(uint32_t, uint32_t, ZGL::ControlEventData*) override { return false; }
    // Stores the instrument, gives it to the fader panel and attaches the engine's serial/parallel slot.
    void setInstrument(HalvionInstrument* value) override;

    SaturnFaderSubform* faderPanel = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
