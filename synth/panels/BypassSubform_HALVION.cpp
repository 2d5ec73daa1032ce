// The bypass path panel.
#include "synth/panels/BypassSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/ModulationOnlySubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

void BypassSubform::setUp() {
    modulationPanel =
        findChildPanel<ModulationOnlySubform>(modulationPanelId, ModulationOnlySubform::className());
    findAndAttach(gainAttachment, gainFader, gainFaderId, ParameterId::bypassGain, "gain fader");
    findAndAttach(onOffAttachment, onOffSwitch, onOffSwitchId, ParameterId::bypassOn, "on/off switch");
    // Runs last so that the modulation panel found above gets its slot even when the instrument
    // arrived before set-up.
    setInstrument(instrument);
}

void BypassSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    if (modulationPanel != nullptr && value != nullptr)
        modulationPanel->attachSaturn(ModulationSlotKey::bypassGain());
}

void BypassSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        // Equality is meant here: a mask holding only some of the bits is no full refresh, and the
        // switch then depends on its own bit.
        const bool full = flags == refreshEverything;
        gainAttachment.refresh(flags);
        // Value 1 shows the path as switched off, following the sense of bypassOff.
        if (((flags & refreshSettings) != 0 || full) && onOffSwitch != nullptr)
            onOffSwitch->setValue(views()->sectionStates().bypassOff ? 1 : 0);
    }
    // Stands outside the instrument check, so the child panels get the flags even while no
    // instrument is set.
    refreshChildPanels(flags);
}

} // namespace OV::HALVION
