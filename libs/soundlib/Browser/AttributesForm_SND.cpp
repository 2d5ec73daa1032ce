// The attribute editing form and the SubType filter both attribute forms use.
#include "soundlib/Browser/AttributesForm_SND.h"

#include "framework/EventTarget_UIA.h"
#include "gp/FatalError_GP.h"
#include "soundlib/Browser/AttributesListControl_SND.h"
#include "soundlib/Browser/BrowserFormOperations_SND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/SubTypeCountFilter_SND.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

namespace OV::SND {

int32_t AttributesBase::category() const {
    return getDeviceKind(presetMaster);
}

bool filterSubTypesByType(const SubTypeFilterSource& source, int32_t category,
                          std::map<std::string, int32_t>& counts) {
    SubTypeFilterState state;
    state.parentValues = [&source](std::vector<std::string>& out, const std::map<std::string, int32_t>&,
                                   void*) {
        if (source.valueGetter) source.valueGetter(out);
    };
    state.useAllTypes = source.mode == 1;
    return filterSubTypeCounts(state, category == 1 ? 1 : 2, counts, nullptr);
}

std::function<bool(int32_t, std::map<std::string, int32_t>&)>
subTypeFilterOf(const SubTypeFilterSource* source) {
    return [source](int32_t kind, std::map<std::string, int32_t>& counts) {
        return filterSubTypesByType(*source, kind, counts);
    };
}

AttributesForm::AttributesForm() = default;

AttributesForm::~AttributesForm() {
    for (ZGL::Control* control :
         {static_cast<ZGL::Control*>(effectSwitch), static_cast<ZGL::Control*>(instrumentSwitch),
          static_cast<ZGL::Control*>(clearSwitch)})
        if (control != nullptr) control->removeListener(this);
}

void AttributesForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    // A form whose resource was not loaded has nothing to set up (yet).
    if (wasOpen || setUp || controls.empty()) return;
    setUp = true;
    effectSwitch = dynamic_cast<ZGL::SwitchControl*>(findControl(effectSwitchId));
    instrumentSwitch = dynamic_cast<ZGL::SwitchControl*>(findControl(instrumentSwitchId));
    clearSwitch = dynamic_cast<ZGL::SwitchControl*>(findControl(clearSwitchId));
    if (effectSwitch == nullptr || instrumentSwitch == nullptr || clearSwitch == nullptr)
        GP::reportFatalError("AttributesForm_SND", __LINE__, "the attributes form lacks switch 5, 16 or 17");
    effectSwitch->addListener(this);
    instrumentSwitch->addListener(this);
    clearSwitch->addListener(this);
    if (ZGL::Control* hidden = findControl(hiddenFieldId)) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    if (ZGL::Control* close = findControl(closeSwitchId)) close->addListener(this);
    const uint32_t mask = getAttributeFieldMask();
    for (size_t bit = 0; bit < fieldPairs.size(); ++bit) {
        if ((mask & (1u << bit)) != 0) continue;
        for (int32_t id : fieldPairs[bit])
            if (ZGL::Control* control = id >= 0 ? findControl(id) : nullptr) {
                control->setVisible(false);
                control->setEnabled(false);
            }
    }
    setUpLists();
    const std::array<int32_t, 4> fieldIds{authorFieldId, banknameFieldId, commentFieldId, vendorFieldId};
    for (size_t i = 0; i < fieldIds.size(); ++i) {
        fields[i] = dynamic_cast<ZGL::TextEditControl*>(findControl(fieldIds[i]));
        if (fields[i] == nullptr)
            GP::reportFatalError("AttributesForm_SND", __LINE__, "the attributes form lacks a text field");
        if (fieldIds[i] == commentFieldId) fields[i]->setMultiLine(true);
        fields[i]->addListener(this);
    }
    for (int32_t id : {32, 2, 40, 30, 38})
        if (ZGL::Control* control = findControl(id)) {
            control->setVisible(false);
            control->setEnabled(false);
        }
}

void AttributesForm::setUpLists() {
    struct Setup {
        int32_t id;
        const char* column;
        const char* title;
        int32_t selection;
    };
    const std::array<Setup, 4> setups{
        {{banknameListId, "Bankname", "Bankname", AttributesListControl::singleRow},
         {typeListId, "VP_Type", "Type", AttributesListControl::severalRows},
         {subTypeListId, "VP_SubType", "SubType", AttributesListControl::severalRows},
         {modeListId, "VP_Mode", "Mode", AttributesListControl::severalRows}}};
    for (size_t i = 0; i < setups.size(); ++i) {
        ZGL::Control* control = findControl(setups[i].id);
        auto* list = dynamic_cast<EditAttributesListControl*>(control);
        if (list == nullptr || list->Control::typeName != EditAttributesListControl::typeName())
            GP::reportFatalError("AttributesForm_SND", __LINE__,
                                 "an attribute list of the attributes form is missing");
        lists[i] = list;
    }
    subTypeFilter = std::make_unique<SubTypeFilterSource>();
    subTypeFilter->valueGetter = lists[1]->valueGetter();
    subTypeFilter->mode = 0;
    for (size_t i = 0; i < setups.size(); ++i) {
        EditAttributesListControl& list = *lists[i];
        list.setUp(presetMaster, setups[i].column, setups[i].title, setups[i].selection);
        if (setups[i].id == subTypeListId) list.addFilter(subTypeFilterOf(subTypeFilter.get()));
        list.addListener(this);
        list.ownerForm = this;
    }
}

void AttributesForm::setPresetMaster(DBPresetMaster* master) {
    AttributesBase::setPresetMaster(master);
    for (EditAttributesListControl* list : lists)
        if (list != nullptr) list->setPresetMaster(master);
}

void AttributesForm::refresh() {
    if (!shown || !setUp) return;
    const int32_t kind = category();
    instrumentSwitch->setValue(kind == 1 ? 1 : 0);
    effectSwitch->setValue(kind == 2 ? 1 : 0);
    refreshLists(true);
    DBPresetQueryBase* sound = presetMaster != nullptr ? presetMaster->getDocument() : nullptr;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string text;
        if (sound != nullptr && !sound->getText(fieldColumns[i], text)) text.clear();
        if (fields[i] != nullptr && fields[i]->text() != text) fields[i]->setText(text);
    }
}

void AttributesForm::refreshLists(bool reload) {
    for (EditAttributesListControl* list : lists)
        if (list != nullptr) list->refresh(reload);
}

void AttributesForm::setDeviceType(int32_t kind) {
    if (presetMaster == nullptr) return;
    std::vector<std::string> list;
    if (kind == 1) list = {"Instrument"};
    if (kind == 2) list = {"Effect"};
    presetMaster->setCurrentList("DeviceType", list);
}

void AttributesForm::storeText(const std::string& column, const std::string& text) {
    if (presetMaster == nullptr) return;
    DBPresetQueryBase* sound = presetMaster->getDocument();
    std::string stored;
    if (sound != nullptr && sound->getText(column, stored) && stored == text) return;
    presetMaster->setCurrentText(column, text);
}

void AttributesForm::sendToContainer(uint32_t eventId) {
    if (host == nullptr) return;
    UIA::EventData empty;
    host->handleEvent(eventId, &empty);
}

bool AttributesForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const auto id = static_cast<int32_t>(controlId);
    if (eventId == ZGL::DETAIL::ListEvent::cellPressed) {
        if (id == subTypeListId || id == typeListId || id == modeListId) {
            modified = true;
            refreshLists(false);
            return true;
        }
        if (id == banknameListId) {
            modified = true;
            if (data == nullptr || data->row < 0 || lists[0] == nullptr) return false;
            const std::string text = lists[0]->cellText(data->row, 0);
            if (text.empty()) return false;
            storeText("Bankname", text);
            refresh();
            return true;
        }
        return false;
    }
    if (eventId != ZGL::ControlEvent::changed) return false;
    auto textOf = [data]() -> std::string {
        const auto* note = static_cast<const ZGL::TextCommitData*>(data);
        return note != nullptr && note->text != nullptr ? std::string(note->text) : std::string();
    };
    switch (id) {
    case clearSwitchId:
        modified = true;
        for (EditAttributesListControl* list : lists)
            if (list != nullptr && list->getPresetMaster() != nullptr &&
                list->getPresetMaster()->getDocument() != nullptr)
                list->getPresetMaster()->setCurrentList(list->getColumnName(), {});
        refresh();
        return true;
    case instrumentSwitchId:
    case effectSwitchId:
        modified = true;
        setDeviceType(id == instrumentSwitchId ? 1 : 2);
        refresh();
        return true;
    case authorFieldId:
    case commentFieldId:
    case vendorFieldId:
        modified = true;
        storeText(id == authorFieldId ? "Author" : id == commentFieldId ? "Comment" : "Vendor", textOf());
        return true;
    case banknameFieldId:
        modified = true;
        storeText("Bankname", textOf());
        refresh();
        return true;
    case closeSwitchId:
        sendToContainer(closeClickedEvent);
        return false;
    default:
        return false;
    }
}

bool AttributesForm::handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) {
    const bool answer = Form::handleEvent(id, data, extra);
    if (id != UIA::EventId::timer || !shown) return answer;
    DBPresetQueryBase* sound = presetMaster != nullptr ? presetMaster->getDocument() : nullptr;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == nullptr || !fields[i]->hasFocus) continue;
        std::string stored;
        if (sound != nullptr && sound->getText(fieldColumns[i], stored) && stored != fields[i]->text())
            presetMaster->setCurrentText(fieldColumns[i], fields[i]->text());
        break;
    }
    if (modified) {
        modified = false;
        sendToContainer(editedEvent);
    }
    return answer;
}

bool AttributesForm::paint(UIA::Picture& picture, const GP::Region& region) {
    const bool painted = Form::paint(picture, region);
    if (painted && !firstRefreshDone) {
        firstRefreshDone = true;
        invalidateAll();
        refresh();
    }
    return painted;
}

} // namespace OV::SND
