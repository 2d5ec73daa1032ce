// The base of the panels that show one Saturn modulation slot: the base parameter's control, and per
// sub-slot a source label, an amount knob and a mode switch. The slot belongs to the engine; the panel
// is attached to it by its container and never owns it. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class Saturn;

class SaturnBaseSubform : public FormBase {
public:
    static constexpr int32_t maxSubSlots = 3;

    // Stores the slot (not owned) and the index of its last sub-slot.
    virtual void attachSaturn(Saturn* value);
    // The value "Total reset to default" gives the base parameter.
    virtual float defaultValue() const;

    Saturn* getSaturn() const { return saturn; }

    // Sources 8-12 (the internal attack/decay envelopes) are accepted.
    bool allowInternalAD = false;

protected:
    // The control whose right click opens the slot's menu; null for none.
    ZGL::Control* popupAnchor = nullptr;
    ZGL::SwitchControl* sourceSwitches[maxSubSlots] = {};
    ZGL::SelectorControl* amountSelectors[maxSubSlots] = {};
    // First, second and last sub-slot's mode switch, where the form has them.
    ZGL::SwitchControl* modeSwitches[maxSubSlots] = {};
    Saturn* saturn = nullptr;
    int32_t lastModeSwitchId = 0;
    int32_t firstModeSwitchId = 0;
    int32_t secondModeSwitchId = 0;
    int32_t lastIndex = 0;
    // The last sub-slot's amount while its mode is switched on.
    float savedLastAmount = 0.0f;
    // The sub-slot whose source label shows the pick highlight; -1 for none.
    int32_t hoveredSubSlot = -1;
};

} // namespace OV::HALVION
