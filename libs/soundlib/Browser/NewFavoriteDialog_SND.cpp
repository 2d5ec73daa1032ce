// The new-favourite-folder dialog.
#include "soundlib/Browser/NewFavoriteDialog_SND.h"

#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <QApplication>

namespace OV::SND {

// Asks for one folder name. The constructor loads the form and listens to its controls, run waits
// in the modal loop, and onControlEvent records the outcome in resultCode before it ends that
// loop. The name is read from the field only after that, which works because the form stays loaded
// until the destructor.
NewFavoriteDialog::NewFavoriteDialog(ZGL::ManagerContainer* ownerContainer, ZGL::ResourceManager* resources)
    : ZGL::Dialog(ownerContainer, nullptr, true) {
    setResourceManager(resources);
    form.setResourceManager(resources);
    if (formManager != nullptr) formManager->loadAndAddFormBelow(&form, formId, true);
    for (int32_t id : {cancelSwitchId, okSwitchId, nameFieldId})
        if (ZGL::Control* control = form.findControl(id)) control->addListener(this);
}

NewFavoriteDialog::~NewFavoriteDialog() {
    for (int32_t id : {cancelSwitchId, okSwitchId, nameFieldId})
        if (ZGL::Control* control = form.findControl(id)) control->removeListener(this);
    if (formManager != nullptr) formManager->removeForm(&form);
    form.close();
}

std::string NewFavoriteDialog::nameText() const {
    const auto* field = dynamic_cast<const ZGL::TextEditControl*>(form.findControl(nameFieldId));
    return field != nullptr ? field->text() : std::string();
}

bool NewFavoriteDialog::run(std::string& name) {
    resultCode = 0;
    UIA::WindowCreationInfo record;
    // name is written only after OK. Ending in some other way also counts as a refusal, since
    // resultCode was set to 0 before the loop began.
    if (runModal(record) == -1 || resultCode != 1) return false;
    name = nameText();
    return true;
}

bool NewFavoriteDialog::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData*) {
    if (eventId != ZGL::ControlEvent::changed) return false;
    if (static_cast<int32_t>(controlId) == okSwitchId) {
        // A missing name field reads as empty text too, so OK is refused then as well. Leaving out
        // end() is what keeps the dialog open.
        if (nameText().empty()) {
            ++refusals;
            // Only a running application has a platform to beep with.
            if (QCoreApplication::instance() != nullptr) QApplication::beep();
            return true;
        }
        resultCode = 1;
        setResult(1);
        end();
        return true;
    }
    if (static_cast<int32_t>(controlId) == cancelSwitchId) {
        resultCode = 0;
        setResult(0);
        end();
        return true;
    }
    return false;
}

} // namespace OV::SND
