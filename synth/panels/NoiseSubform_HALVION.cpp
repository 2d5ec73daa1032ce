// The noise source panel.
#include "synth/panels/NoiseSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/ParameterValueTexts_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/EngineRanges_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <string>

namespace OV::HALVION {

// Binds the noise source's controls to their parameters and its two knob panels to the engine's
// noise slots. Set-up finds the panels and controls, then hands the stored instrument through
// setInstrument again, so the slots get attached whichever of the two came first. Edits leave
// through the attachments, but on refresh only the fader reads back through its own; the switch
// and the menu are set from the section states.
void NoiseSubform::setUp() {
    colourPanel = findChildPanel<Saturn2Subform>(colourPanelId, Saturn2Subform::className());
    ampPanel = findChildPanel<Saturn2Subform>(ampPanelId, Saturn2Subform::className());
    for (Saturn2Subform* panel : {colourPanel, ampPanel})
        if (panel != nullptr && panel->mainSelector != nullptr) panel->mainSelector->setDefaultValue(1.0f);
    typeMenu = nullptr;
    findAndAttach(onOffAttachment, onOffSwitch, onOffSwitchId, ParameterId::noiseOn, "on/off switch");
    findAndAttach(routingAttachment, routingFader, routingFaderId, ParameterId::noiseFilterRouting,
                  "routing fader");
    if (findControlOfType(typeMenu, typeMenuId)) {
        typeMenu->menu().removeAllItems();
        // Each entry carries its index i, and the attachment passes that number to
        // noiseTypeToValue: choosing the third row converts 2.
        for (int32_t i = 0; i < static_cast<int32_t>(noiseTypeNames.size()); ++i)
            typeMenu->menu().addItemString(std::string(noiseTypeNames[i].longName),
                                           std::string(noiseTypeNames[i].shortName).c_str(), i);
    } else {
        traceMissing(typeMenuId, "type menu");
    }
    // The menu's rows are the noise tables in their own order.
    attachChoiceMenu(typeAttachment, typeMenu, ParameterId::noiseType, noiseTypeToValue);
    setInstrument(instrument);
}

void NoiseSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    // Without an instrument the slots stay as they are; only the base takes the null.
    if (value == nullptr) return;
    if (ampPanel != nullptr) ampPanel->attachSaturn(ModulationSlotKey::of(ParameterId::noiseAmp));
    if (colourPanel != nullptr) colourPanel->attachSaturn(ModulationSlotKey::of(ParameterId::noiseColor));
}

void NoiseSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        routingAttachment.refresh(flags);
        if ((flags & refreshSettings) != 0) {
            const SectionStates shown = views()->sectionStates();
            // The switch takes the off state, so it stands at 1 while the noise is off.
            if (onOffSwitch != nullptr) onOffSwitch->setValue(shown.noiseOff);
            if (typeMenu != nullptr) typeMenu->setSelectedValue(shown.noiseTable);
        }
    }
    // The knob panels refresh even while there is no instrument.
    refreshChildPanels(flags);
}

} // namespace OV::HALVION
