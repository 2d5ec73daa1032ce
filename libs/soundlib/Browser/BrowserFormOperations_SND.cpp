// The library's operations on the browser's forms.
#include "soundlib/Browser/BrowserFormOperations_SND.h"

#include "framework/Window_UIA.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBPresetQueryBase_SND.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <utility>
#include <vector>

namespace OV::SND {

namespace {

// A missing id and a control of another class both come back as null, so callers need just one
// test.
ZGL::SwitchControl* switchOf(const BrowserForm& form, int32_t id) {
    return dynamic_cast<ZGL::SwitchControl*>(form.findControl(id));
}

} // namespace

void applyBrowserLayout(BrowserForm& form, const BrowserLayout& record) {
    form.layout = record;
    // The mode is not switched here: the form's timer event applies the record's view once the
    // form is shown.
    form.modeApplyPending = true;
    ZGL::SwitchControl* programList = switchOf(form, BrowserForm::programListSwitchId);
    if (programList == nullptr) return;
    programList->setValue(record.programListMode != 0 ? 1 : 0);
    // The pane takes the value read back from the switch, so the two agree even if the switch did
    // not take the value set.
    setSubFormFlag(form, programList->value != 0);
}

void setSubFormFlag(BrowserForm& form, bool shown) {
    form.setProgramListShown(shown);
}

// Reads the form's browse mode, so the new mode must be stored before the call, as
// BrowserForm::setBrowseMode does.
void setBrowserMode(BrowserForm& form) {
    const bool folderMode = form.getBrowseMode() == 0;
    // Both switches get one value because onModeSwitch reads unequal values as state 0. It maps 2
    // 2 to a search and 3 3 to folder mode, the opposite of the mode set here.
    for (int32_t id : {BrowserForm::modeArrowSwitchId, BrowserForm::modeTextSwitchId})
        if (ZGL::SwitchControl* modeSwitch = switchOf(form, id)) modeSwitch->setValue(folderMode ? 2 : 3);
    for (int32_t id : {BrowserForm::searchFieldId, BrowserForm::resetSwitchId, BrowserForm::clearSwitchId})
        if (ZGL::Control* control = form.findControl(id)) control->setEnabled(!folderMode);
}

int32_t getDeviceKind(DBPresetMaster* presetMaster) {
    DBPresetQueryBase* sound = presetMaster != nullptr ? presetMaster->getSoundFile() : nullptr;
    std::vector<std::string> kinds;
    if (sound == nullptr || !sound->getList("DeviceType", kinds)) return 1;
    // The first match decides and other values are passed over: "Sampler", "Effect", "Instrument"
    // gives 2.
    for (const std::string& kind : kinds) {
        if (kind == "Instrument") return 1;
        if (kind == "Effect") return 2;
    }
    return 1;
}

void setNamedHandler(BrowserForm& form, const std::string& name, BrowserForm::NamedHandler handler) {
    form.namedHandlers[name] = std::move(handler);
}

bool runNameDialog(ZGL::Dialog& dialog, std::string& out) {
    // Cleared first, so each false return below leaves an empty name.
    out.clear();
    if (dialog.runModal(UIA::WindowCreationInfo{}) != 1) return false;
    const ZGL::Form* form = dialog.formManager != nullptr ? dialog.formManager->getForm(0) : nullptr;
    const auto* field = form != nullptr ? dynamic_cast<ZGL::TextEditControl*>(form->findControl(1)) : nullptr;
    if (field == nullptr) return false;
    out = field->text();
    return true;
}

FixColumnListControl& refreshAndGetFileList(BrowserForm& form) {
    FixColumnListControl& list = form.resultList();
    list.sendRefresh();
    return list;
}

} // namespace OV::SND
