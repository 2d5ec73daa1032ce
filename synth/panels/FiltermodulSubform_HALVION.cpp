// One filter panel.
#include "synth/panels/FiltermodulSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/ParameterValueTexts_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <string>

namespace OV::HALVION {

// Finds the controls and fills the type menu, then leaves the binding to setFilterIndex, because
// the parameters depend on which filter this panel edits.
void FiltermodulSubform::setUp() {
    cutoffPanel = findChildPanel<Saturn3Subform>(cutoffPanelId, Saturn3Subform::className());
    bandwidthPanel = findChildPanel<Saturn3Subform>(bandwidthPanelId, Saturn3Subform::className());
    resonancePanel = findChildPanel<Saturn2Subform>(resonancePanelId, Saturn2Subform::className());
    // Only the cut-off knob gets a default here.
    if (cutoffPanel != nullptr && cutoffPanel->mainSelector != nullptr)
        cutoffPanel->mainSelector->setDefaultValue(0.3f);
    onOffSwitch = nullptr;
    typeMenu = nullptr;
    gainFader = nullptr;
    // Bound to the filter's parameters by setFilterIndex.
    if (!findControlOfType(onOffSwitch, onOffSwitchId)) traceMissing(onOffSwitchId, "on/off switch");
    for (int32_t k = 0; k < 3; ++k) {
        captions[k] = nullptr;
        if (!findControlOfType(captions[k], captionIds[k])) traceMissing(captionIds[k], "caption label");
    }
    if (!findControlOfType(gainFader, gainFaderId)) traceMissing(gainFaderId, "gain fader");
    if (findControlOfType(typeMenu, typeMenuId)) {
        // Emptied first so that a repeated setUp doesn't double the rows. The order must stay that
        // of filterMenuRows, because refresh uses the menu position as an index into that table.
        typeMenu->menu().removeAllItems();
        for (const FilterMenuRow& row : filterMenuRows) {
            const std::string text(filterTypeNames[static_cast<size_t>(row.type)]);
            typeMenu->menu().addItemString(text, text.c_str(), row.type);
        }
    } else {
        traceMissing(typeMenuId, "type menu");
    }
    // Runs last, as it attaches the control pointers found above. It uses the stored index, so a
    // choice made before setUp is kept.
    setFilterIndex(filterIndex);
}

void FiltermodulSubform::setFilterIndex(int32_t index) {
    // Any index other than 0 becomes 1, which keeps later uses as an array index within the two
    // filters.
    filterIndex = index == 0 ? 0 : 1;
    gainParameter = filterIndex == 0 ? ParameterId::filter1OutGain : ParameterId::filter2OutGain;
    // The attachments are made again on each call, since another index means other parameters for
    // the same controls. The gain parameter has to be chosen before this line.
    attachControl(gainAttachment, gainFader, gainParameter);
    attachControl(onOffAttachment, onOffSwitch, onOffParameter());
    attachChoiceMenu(typeAttachment, typeMenu, typeParameter(), filterTypeToValue);
    if (onOffSwitch != nullptr) onOffSwitch->setText(filterIndex == 0 ? "Filter 1" : "Filter 2");
    // A closed form takes its picture when it opens.
    if (background.kind == ZGL::DETAIL::PanelItem::PicturePanel &&
        background.picture.setResourceId(backgroundPictures[filterIndex], isOpen ? pictureManager() : nullptr,
                                         backgroundLoadFlag ? 1 : 0) &&
        isOpen)
        invalidateAll();
    // The engine's filter at once, not at the next change of module state.
    if (isOpen && instrument != nullptr) refresh(refreshEverything);
}

// Derived from filterIndex on each call, so the index must be set before the switch is attached.
ParameterId FiltermodulSubform::onOffParameter() const {
    return filterIndex == 0 ? ParameterId::filter1On : ParameterId::filter2On;
}

ParameterId FiltermodulSubform::typeParameter() const {
    return filterIndex == 0 ? ParameterId::filter1Type : ParameterId::filter2Type;
}

SaturnBaseSubform* FiltermodulSubform::knobPanel(int32_t k) {
    // The order has to match captionIds, since refresh uses one k for both the caption and its
    // panel. Callers pass 0 to 2, and an entry may be null.
    SaturnBaseSubform* const panels[3] = {cutoffPanel, bandwidthPanel, resonancePanel};
    return panels[k];
}

// Shows the engine's state in the switch, the menu and the captions when the settings bit is set.
// The gain fader needs an instrument, and the child panels are refreshed in any case.
void FiltermodulSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        if ((flags & refreshSettings) != 0) {
            const SectionStates shown = views()->sectionStates();
            if (onOffSwitch != nullptr) onOffSwitch->setValue(shown.filterOff[filterIndex]);
            if (typeMenu != nullptr) {
                // This is the menu position, not the filter type. Type 11 is at position 0 with
                // caption set 0, and type 8 is at position 9 with caption set 3.
                const int32_t p = typeMenu->menu().indexOfValue(shown.filterType[filterIndex]);
                typeMenu->setSelectedValue(p);
                // A position outside the table leaves the captions as they were, although the menu
                // has already been given it.
                if (p >= 0 && p < static_cast<int32_t>(filterMenuRows.size())) {
                    const auto& set = EditorLabels::filterParameterLabels[static_cast<size_t>(
                        filterMenuRows[p].captionSet)];
                    for (int32_t k = 0; k < 3; ++k)
                        if (captions[k] != nullptr)
                            showKnobCaption(*captions[k], set[static_cast<size_t>(k)], knobCaptionFont,
                                            knobPanel(k));
                }
            }
        }
        gainAttachment.refresh(flags);
    }
    refreshChildPanels(flags);
}

} // namespace OV::HALVION
