// The General page: the author name field, the two use switches and the usage-data switch.
// The instrument's headers name members "slots", which Qt's headers would take for their keyword macro.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/dialogs/OptionsGeneralSubform_HALVION.h"

#include "analytics/Mixpanel_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

namespace OV::HALVION {

// Ties the controls of one dialog page to the instrument's default author options and to the
// usage-data setting. Opening finds the controls and listens to them, once per opening;
// setInstrument then fills them and keeps a copy of the author options, so it has to follow open,
// which empties the text field. From then on a changed name or use switch goes to the instrument
// at once, and restoreAuthorOptions can write the copy back. The usage-data choice waits in
// transferAllowed until the dialog's form accepts.
void OptionsGeneralSubform::open() {
    const bool wasOpen = isOpen;
    HalvionDialogFormBase::open();
    if (wasOpen) return;
    if (findControlOfType(textField, textFieldId) && textField != nullptr) textField->addListener(this);
    // The name is stored as soon as its edit ends, so the page needs no switch to set it.
    deleteControl(setSwitchId);
    deleteControl(setFrameId);
    if (findControlOfType(useForNewSwitch, useForNewId) && useForNewSwitch != nullptr)
        useForNewSwitch->addListener(this);
    if (findControlOfType(useForSaveAsSwitch, useForSaveAsId) && useForSaveAsSwitch != nullptr)
        useForSaveAsSwitch->addListener(this);
    if (textField != nullptr) textField->setText("");
    if (findControlOfType(dataTrackingSwitch, dataTrackingId) && dataTrackingSwitch != nullptr)
        dataTrackingSwitch->addListener(this);
}

// Only the control pointers are cleared; the copy of the author options stays.
void OptionsGeneralSubform::close() {
    for (ZGL::Control* control :
         {static_cast<ZGL::Control*>(textField), static_cast<ZGL::Control*>(useForNewSwitch),
          static_cast<ZGL::Control*>(useForSaveAsSwitch), static_cast<ZGL::Control*>(dataTrackingSwitch)})
        if (control != nullptr) control->removeListener(this);
    textField = nullptr;
    useForNewSwitch = useForSaveAsSwitch = dataTrackingSwitch = nullptr;
    HalvionDialogFormBase::close();
}

// A null instrument reaches the base but leaves the controls and the kept copy as they were. A
// later call with an instrument replaces the copy with the options in force at that moment.
void OptionsGeneralSubform::setInstrument(HalvionInstrument* value) {
    HalvionDialogFormBase::setInstrument(value);
    if (value == nullptr) return;
    authorName = value->defaultAuthorName();
    if (textField != nullptr) textField->setText(authorName);
    authorNameAtOpen = authorName;
    useForNewAtOpen = value->usesDefaultAuthorForNew();
    if (useForNewSwitch != nullptr) useForNewSwitch->setValue(useForNewAtOpen ? 1 : 0);
    useForSaveAsAtOpen = value->usesDefaultAuthorForSaveAs();
    if (useForSaveAsSwitch != nullptr) useForSaveAsSwitch->setValue(useForSaveAsAtOpen ? 1 : 0);
    // Not part of the copy for Cancel: a change to it stays inside this page until OK.
    transferAllowed = mixpanel::isTransferAllowed();
    if (dataTrackingSwitch != nullptr) dataTrackingSwitch->setValue(transferAllowed ? 1 : 0);
}

// Writes to the instrument and to authorName but not to the controls, which go on showing the
// edited values; it suits a dialog that is about to end.
void OptionsGeneralSubform::restoreAuthorOptions() {
    if (instrument == nullptr) return;
    instrument->storeDefaultAuthorName(authorNameAtOpen);
    authorName = authorNameAtOpen;
    instrument->setUseDefaultAuthorForNew(useForNewAtOpen);
    instrument->setUseDefaultAuthorForSaveAs(useForSaveAsAtOpen);
}

bool OptionsGeneralSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                           ZGL::ControlEventData* data) {
    (void)data;
    const auto id = static_cast<int32_t>(controlId);
    if (eventId == ZGL::ControlEvent::changed) {
        // The use switches act on the instrument directly, the usage-data switch only on
        // transferAllowed. A value of 1 means on, and any other value counts as off.
        if (id == useForNewId && useForNewSwitch != nullptr && instrument != nullptr)
            instrument->setUseDefaultAuthorForNew(useForNewSwitch->value == 1);
        else if (id == useForSaveAsId && useForSaveAsSwitch != nullptr && instrument != nullptr)
            instrument->setUseDefaultAuthorForSaveAs(useForSaveAsSwitch->value == 1);
        else if (id == dataTrackingId && dataTrackingSwitch != nullptr)
            transferAllowed = dataTrackingSwitch->value == 1;
        if (dataTrackingSwitch != nullptr) dataTrackingSwitch->setValue(transferAllowed ? 1 : 0);
        return false;
    }
    // With "Pad" in the field and "Lead" typed over it, an edit that ends in the Idle state stores
    // "Lead"; one that ends in another state takes the snapshot and stores "Pad" again.
    if (eventId == ZGL::ControlEvent::editEnded && id == textFieldId && textField != nullptr) {
        // An edit that is cancelled ends while the field still shows the abandoned text, which it then
        // replaces by the text from before the edit: that one is the name.
        authorName = textField->state == ZGL::TextEditControl::Idle ? textField->text() : textField->snapshot;
        if (instrument != nullptr) instrument->storeDefaultAuthorName(authorName);
        return true;
    }
    return false;
}

// The options form casts its embedded form to this class, so the registered name has to go on
// producing this type.
void registerOptionsGeneralSubform() {
    ZGL::registerFormType("OptionsGeneralSubform", []() -> ZGL::Form* { return new OptionsGeneralSubform; });
}

} // namespace OV::HALVION
