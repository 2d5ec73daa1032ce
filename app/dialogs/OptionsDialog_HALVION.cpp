// The options dialog: its form on the dialogs set, handed the instrument, the browser owner and the dialog.
// The instrument's headers name members "slots", which Qt's headers would take for their keyword macro.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/dialogs/OptionsDialog_HALVION.h"

#include "framework/EventTarget_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

namespace OV::HALVION {

OptionsDialog::OptionsDialog(ZGL::ManagerContainer* ownerContainer,
                             OptionsBrowserSubform::BrowserOwner* browserOwner, HalvionInstrument* instrument)
    : HalvionDialogBase(ownerContainer, instrument) {
    form.setResourceManager(dialogResourceManager());
    if (formManager != nullptr)
        loaded = formManager->loadAndAddFormBelow(&form, OptionsDialogForm::formId, true);
    form.setInstrument(instrument);
    if (form.browserPage != nullptr) form.browserPage->setBrowserOwner(browserOwner);
    form.setDialog(this);
}

OptionsDialog::~OptionsDialog() {
    if (formManager != nullptr) formManager->removeForm(&form);
    form.close();
}

bool OptionsDialog::onEvent(uint32_t id, UIA::EventData* data) {
    const bool answer = HalvionDialogBase::onEvent(id, data);
    // The dialog ends by the framework's own way here: the author options go back as with Cancel.
    if ((id == UIA::EventId::mayClose || id == UIA::EventId::mayCancel) && data != nullptr &&
        static_cast<UIA::ConfirmEventData*>(data)->allow)
        form.restore();
    return answer;
}

} // namespace OV::HALVION
