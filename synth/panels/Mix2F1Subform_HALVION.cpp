// The serial/parallel fader panel.
#include "synth/panels/Mix2F1Subform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

namespace OV::HALVION {

// Hosts one fader panel and points it at the serial/parallel modulation slot. setUp has to find
// the panel before it runs setInstrument, which attaches the slot once both the panel and an
// instrument are there.
void Mix2F1Subform::setUp() {
    faderPanel = findChildPanel<SaturnFaderSubform>(faderPanelId, SaturnFaderSubform::className());
    if (faderPanel != nullptr && faderPanel->mainSelector != nullptr)
        faderPanel->mainSelector->setDefaultValue(0.0f);
    setInstrument(instrument);
}

void Mix2F1Subform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    if (faderPanel != nullptr && value != nullptr)
        faderPanel->attachSaturn(ModulationSlotKey::of(ParameterId::serialParallel));
}

} // namespace OV::HALVION
