// A Saturn panel of two sub-slots without a base control, for the slots that carry modulation only (the
// amplifier's and the bypass's envelope products): per sub-slot a source label with its amount knob over
// it. The slot keeps no amounts, so a drag of a knob writes nothing; Alt with a click mutes the sub-slot
// and Alt with a double-click clears it. Main thread.
#pragma once

#include "synth/panels/SaturnBaseSubform_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class ModulationOnlySubform : public SaturnBaseSubform {
public:
    static constexpr int32_t formId = 51;
    static const char* className() { return "ModulationOnlySubform"; }
    static ZGL::Form* create() { return new ModulationOnlySubform; }

    // Sub-slot 0's and 1's source label and amount knob.
    static constexpr int32_t sourceLabelIds[2] = {19, 20};
    static constexpr int32_t amountKnobIds[2] = {5, 2};

    ModulationOnlySubform();

    // Only an amount knob's change made by a mouse button with Alt held: a left double-click clears the
    // sub-slot, a left press toggles its mute, other buttons do nothing. Nothing else is handled, the
    // knobs' edit gestures included.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
};

} // namespace OV::HALVION
