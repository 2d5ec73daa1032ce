// One insert effect panel.
#include "synth/panels/InsertSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <algorithm>
#include <string>

namespace OV::HALVION {

namespace {

// Any value other than 0 means the second insert; setInsertIndex keeps the member within 0 and 1.
ParameterId onOffParameter(int32_t insert) {
    return insert == 0 ? ParameterId::insert1On : ParameterId::insert2On;
}

ParameterId typeParameter(int32_t insert) {
    return insert == 0 ? ParameterId::insert1Type : ParameterId::insert2Type;
}

} // namespace

// Uses whatever insert index is stored at this time, 0 by default. A later setInsertIndex moves
// the switch and the knobs to the other insert.
void InsertSubform::setUp() {
    knobs[0] = findChildPanel<Saturn2Subform>(firstKnobId, Saturn2Subform::className());
    knobs[1] = findChildPanel<Saturn2Subform>(secondKnobId, Saturn2Subform::className());
    if (knobs[0] != nullptr && knobs[0]->mainSelector != nullptr)
        knobs[0]->mainSelector->setDefaultValue(0.5f);
    typeMenu = nullptr;
    captions[0] = captions[1] = nullptr;
    findAndAttach(onOffAttachment, onOffSwitch, onOffSwitchId, onOffParameter(insert), "on/off switch");
    if (findControlOfType(typeMenu, typeMenuId)) {
        // Emptied first so that entries already in the menu don't stand beside the types. Each
        // item carries its type index as value, which onControlEvent reads back and refresh
        // selects by.
        typeMenu->menu().removeAllItems();
        for (int32_t t = 0; t < static_cast<int32_t>(EditorLabels::insertTypeNames.size()); ++t)
            typeMenu->menu().addItemString(std::string(EditorLabels::insertTypeNames[t].longName),
                                           std::string(EditorLabels::insertTypeNames[t].shortName).c_str(),
                                           t);
        listenTo(typeMenu);
    } else {
        traceMissing(typeMenuId, "type menu");
    }
    if (!findControlOfType(captions[0], firstCaptionId)) traceMissing(firstCaptionId, "caption");
    if (!findControlOfType(captions[1], secondCaptionId)) traceMissing(secondCaptionId, "caption");
    // The instrument may have arrived before the knobs were found, when attachSlots had nothing to
    // attach. Passing it again now reaches them.
    setInstrument(instrument);
}

void InsertSubform::setInsertIndex(int32_t index) {
    // The index selects from two-element arrays here and in refresh, so -1 becomes 0 and 5 becomes
    // 1.
    insert = std::clamp(index, 0, 1);
    // The switch was attached to the former insert's parameter and has to change over with the
    // index.
    attachControl(onOffAttachment, onOffSwitch, onOffParameter(insert));
    // A closed form takes its picture when it opens.
    if (background.kind == ZGL::DETAIL::PanelItem::PicturePanel &&
        background.picture.setResourceId(backgroundPictures[insert], isOpen ? pictureManager() : nullptr,
                                         backgroundLoadFlag ? 1 : 0) &&
        isOpen)
        invalidateAll();
    // Has to follow the change of the index, from which the slot keys are built.
    attachSlots();
    // The switch, menu and captions still show the former insert until this refresh.
    if (isOpen && instrument != nullptr) refresh(refreshEverything);
}

bool InsertSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    if (static_cast<int32_t>(controlId) == typeMenuId && typeMenu != nullptr) {
        // -1 stands for no chosen row and is also used when the event brings no data; nothing is
        // written then.
        const int32_t chosen = data != nullptr ? data->row : -1;
        if (chosen != -1) {
            // The type is the entry's value rather than its row. The row serves only if no entry
            // is found, and gives the same number because setUp adds type t as item t.
            const ZGL::PopupMenuEntry* entry = typeMenu->menu().item(chosen);
            const auto type = entry != nullptr ? static_cast<int32_t>(entry->value) : chosen;
            // The scale ends at the last type index, hence the count less one.
            setParameterAsOneEdit(idNumber(typeParameter(insert)),
                                  HalvionInstrument::indexToNormalized(
                                      type, static_cast<int32_t>(EditorLabels::insertTypeCount) - 1));
        }
        return false;
    }
    return false;
}

void InsertSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    attachSlots();
}

// The keys depend on the insert and the knobs on the instrument, so this runs after a change of
// either. Without an instrument the knobs are left as they are.
void InsertSubform::attachSlots() {
    if (instrument == nullptr) return;
    if (knobs[0] != nullptr) knobs[0]->attachSaturn(saturnKey(SaturnOwner::insertFirst, insert));
    if (knobs[1] != nullptr) knobs[1]->attachSaturn(saturnKey(SaturnOwner::insertSecond, insert));
}

void InsertSubform::refresh(uint32_t flags) {
    if (instrument != nullptr && (flags & refreshSettings) != 0) {
        // One copy of the states serves the switch, the menu and the captions, so all three show
        // the same moment.
        const SectionStates shown = views()->sectionStates();
        if (onOffSwitch != nullptr) onOffSwitch->setValue(shown.insertOff[insert]);
        const int32_t type = shown.insertType[insert];
        // Guards the label table's index. With a type out of range, the menu and the captions keep
        // what they show.
        if (type >= 0 && type < static_cast<int32_t>(EditorLabels::insertTypeCount)) {
            if (typeMenu != nullptr) typeMenu->setSelectedValue(type);
            for (int32_t k = 0; k < 2; ++k)
                if (captions[k] != nullptr)
                    showKnobCaption(*captions[k], EditorLabels::insertParameterLabels[type][k],
                                    knobCaptionFont, knobs[k]);
        }
    }
    // Outside the condition, so the knob panels get the flags even without an instrument or the
    // settings flag.
    refreshChildPanels(flags);
}

} // namespace OV::HALVION
