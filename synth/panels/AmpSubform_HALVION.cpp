// The amplifier section.
#include "synth/panels/AmpSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/BypassSubform_HALVION.h"
#include "synth/panels/MasterSubform_HALVION.h"
#include "synth/panels/ModulationOnlySubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

// Both panel lookups and the switch come first, because the closing setInstrument call attaches
// slots only to panels already found. An instrument stored before set-up met null panel pointers,
// so this second pass is what gives the pan knob and the modulation panel their slots.
void AmpSubform::setUp() {
    masterPanel = findChildPanel<MasterSubform>(masterPanelId, MasterSubform::className());
    bypassPanel = findChildPanel<BypassSubform>(bypassPanelId, BypassSubform::className());
    panPanel = findChildPanel<Saturn2Subform>(panPanelId, Saturn2Subform::className());
    modulationPanel =
        findChildPanel<ModulationOnlySubform>(modulationPanelId, ModulationOnlySubform::className());
    findAndAttach(onOffAttachment, onOffSwitch, onOffSwitchId, ParameterId::ampOn, "on/off switch");
    setInstrument(instrument);
}

void AmpSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    // A null instrument is stored through the base class, but neither panel is attached to a slot
    // for it.
    if (value == nullptr) return;
    if (panPanel != nullptr) panPanel->attachSaturn(ModulationSlotKey::of(ParameterId::pan));
    if (modulationPanel != nullptr) modulationPanel->attachSaturn(ModulationSlotKey::ampGain());
}

void AmpSubform::refresh(uint32_t flags) {
    // The engine reports the section as "off", so the switch value 1 stands for a silent amp and 0
    // for a sounding one.
    if (instrument != nullptr && (flags & refreshSettings) != 0 && onOffSwitch != nullptr)
        onOffSwitch->setValue(views()->sectionStates().ampOff ? 1 : 0);
    refreshChildPanels(flags);
}

} // namespace OV::HALVION
