// The modulation-only Saturn panel.
// The instrument's header comes before Qt's: the modules it includes name members "slots", which Qt
// defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/ModulationOnlySubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

namespace OV::HALVION {

namespace {

// Tells the Saturn base which controls this panel has, and turns Alt gestures on an amount knob
// into applyAmountEvent calls for the knob's sub-slot. The knob's id selects the sub-slot: 5 is
// sub-slot 0 and 2 is sub-slot 1.
constexpr SaturnLayout modulationOnlyLayout{
    .mainControl = 0,
    .mainIsPopupAnchor = false,
    .sourceLabels = {ModulationOnlySubform::sourceLabelIds[0], ModulationOnlySubform::sourceLabelIds[1]},
    .amountKnobs = {ModulationOnlySubform::amountKnobIds[0], ModulationOnlySubform::amountKnobIds[1]}};

} // namespace

ModulationOnlySubform::ModulationOnlySubform() : SaturnBaseSubform(modulationOnlyLayout) {}

bool ModulationOnlySubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                           ZGL::ControlEventData* data) {
    // Without an attached slot there is nothing to mute or clear.
    if (eventId != ZGL::ControlEvent::changed || !slotKey) return false;
    const UIA::MouseEventData* mouse = causingMouseEvent(data);
    if (mouse == nullptr || (mouse->modifiers & altModifier) == 0) return false;
    for (int32_t p = 0; p < 2; ++p) {
        if (static_cast<int32_t>(controlId) != amountKnobIds[p] || amountSelectors[p] == nullptr) continue;
        applyAmountEvent(p, amountSelectors[p]->value(), data);
        // The change counts as handled just for a mouse button event; other events with Alt held
        // have still gone through applyAmountEvent.
        return static_cast<uint32_t>(data->code) == UIA::EventId::mouseButton;
    }
    return false;
}

} // namespace OV::HALVION
