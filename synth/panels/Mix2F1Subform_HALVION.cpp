// The serial/parallel fader panel.
#include "synth/panels/Mix2F1Subform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

namespace OV::HALVION {

void Mix2F1Subform::setUp() {
    faderPanel = findChildPanel<SaturnFaderSubform>(faderPanelId, SaturnFaderSubform::className());
    if (faderPanel != nullptr && faderPanel->mainSelector != nullptr)
        faderPanel->mainSelector->setDefaultValue(0.0f);
    setInstrument(instrument);
}

void Mix2F1Subform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    if (faderPanel == nullptr) return;
    faderPanel->setInstrument(value);
    if (value != nullptr) faderPanel->attachSaturn(ModulationSlotKey::of(ParameterId::serialParallel));
}

void Mix2F1Subform::refresh(uint32_t flags) {
    if (faderPanel != nullptr) faderPanel->refresh(flags);
}

} // namespace OV::HALVION
