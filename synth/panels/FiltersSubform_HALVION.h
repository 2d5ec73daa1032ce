// The two filters of the main form and the fader that mixes them. Gives each filter panel its index and
// the engine's slots of its knobs with the instrument. Listens to no controls. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class FiltermodulSubform;
class SaturnFaderSubform;

class FiltersSubform : public FormBase {
public:
    static constexpr int32_t formId = 5;
    static constexpr int32_t filterPanelIds[2] = {12, 13};
    static constexpr int32_t mixPanelId = 6;
    static const char* className() { return "FiltersSubform"; }
    static ZGL::Form* create() { return new FiltersSubform; }

    bool onControlEvent(uint32_t, uint32_t, ZGL::ControlEventData*) override { return false; }
    // Stores the instrument; each filter panel gets it with its index, and the knob panels and the mix
    // fader their engine slots.
    void setInstrument(HalvionInstrument* value) override;

    FiltermodulSubform* filters[2] = {};
    SaturnFaderSubform* mixPanel = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
