// The options dialog's form: the tabs and their pages, the keys, OK and Cancel.
// The instrument's headers name members "slots", which Qt's headers would take for their keyword macro.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/dialogs/OptionsDialogForm_HALVION.h"

#include "analytics/Mixpanel_HALVION.h"
#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/dialogs/OptionsGeneralSubform_HALVION.h"
#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "gp/Registry_GP.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

namespace {

// The key part of a key event's first word: its low 17 bits, sign-extended.
int32_t keyPart(uint32_t word) {
    // Shifting left by 15 drops bits 17 to 31, and the signed shift back copies bit 16 downwards:
    // 0x2001B gives 27 and 0x1FFFF gives -1.
    return static_cast<int32_t>(word << 15) >> 15;
}

} // namespace

OptionsDialogForm::~OptionsDialogForm() = default;

// On a form that is already open this goes no further than the base's open, so no listener is
// added twice. The pages have to be found first, because the embedded forms are reached through
// them.
void OptionsDialogForm::open() {
    const bool wasOpen = isOpen;
    HalvionDialogFormBase::open();
    if (wasOpen) return;
    for (size_t i = 0; i < pages.size(); ++i)
        if (!findControlOfType(pages[i], pageIds[i])) pages[i] = nullptr;
    // A missing page control, or an embedded form of another class, ends as a null page pointer;
    // the code below therefore tests each page before using it.
    auto embedded = [this](size_t i) { return pages[i] != nullptr ? pages[i]->embeddedForm() : nullptr; };
    generalPage = dynamic_cast<OptionsGeneralSubform*>(embedded(0));
    midiPage = dynamic_cast<OptionsMidiSubform*>(embedded(1));
    browserPage = dynamic_cast<OptionsBrowserSubform*>(embedded(2));
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (!findControlOfType(tabs[i], tabIds[i])) tabs[i] = nullptr;
        if (tabs[i] != nullptr) tabs[i]->addListener(this);
    }
    selectPage(0);
    // These two controls are not kept in members; close looks them up again by id.
    for (const int32_t id : {okId, cancelId})
        if (ZGL::Control* control = findControl(id)) control->addListener(this);
}

// The listeners come off while the tab pointers are still set. Once the page pointers are null,
// setDialog and setInstrument reach the base only.
void OptionsDialogForm::close() {
    for (ZGL::SwitchControl* tab : tabs)
        if (tab != nullptr) tab->removeListener(this);
    for (const int32_t id : {okId, cancelId})
        if (ZGL::Control* control = findControl(id)) control->removeListener(this);
    tabs = {};
    pages = {};
    generalPage = nullptr;
    midiPage = nullptr;
    browserPage = nullptr;
    HalvionDialogFormBase::close();
}

// Only pages that open has already found receive the dialog, and open does not pass it on later,
// so the form must be loaded before this call.
void OptionsDialogForm::setDialog(HalvionDialogBase* value) {
    HalvionDialogFormBase::setDialog(value);
    if (generalPage != nullptr) generalPage->setDialog(value);
    if (midiPage != nullptr) midiPage->setDialog(value);
    if (browserPage != nullptr) browserPage->setDialog(value);
}

// Needs the pages from open, as setDialog does. For the General page this call also takes the copy
// that restore writes back, so a second call moves the state Cancel returns to.
void OptionsDialogForm::setInstrument(HalvionInstrument* value) {
    HalvionDialogFormBase::setInstrument(value);
    if (generalPage != nullptr) generalPage->setInstrument(value);
    if (midiPage != nullptr) midiPage->setInstrument(value);
    if (browserPage != nullptr) browserPage->setInstrument(value);
}

// Expects 0 to 2. Every tab and page is written on each call, so one page at most is visible and
// enabled: selectPage(2) turns on tab 3 and sub-form control 6 and turns the others off.
void OptionsDialogForm::selectPage(int32_t page) {
    for (int32_t i = 0; i < 3; ++i) {
        const bool shown = i == page;
        if (ZGL::SwitchControl* tab = tabs[static_cast<size_t>(i)]) {
            tab->setValue(shown ? 1 : 0);
            tab->setFontId(shown ? selectedTabFontId : tabFontId);
        }
        if (ZGL::SubFormControl* control = pages[static_cast<size_t>(i)]) {
            control->setVisible(shown);
            control->setEnabled(shown);
        }
    }
    currentPage = page;
}

// Until this point the usage-data choice exists only in the General page's transferAllowed;
// without that page the stored setting is left as it is.
void OptionsDialogForm::accept() {
    if (generalPage != nullptr) mixpanel::setTransferAllowed(generalPage->transferAllowed);
    GP::Registry::flush();
    if (dialog != nullptr) dialog->end();
}

// The dialog also calls this when its window is closed. Running it twice does no harm, as the same
// kept values are written again.
void OptionsDialogForm::restore() {
    if (generalPage != nullptr) generalPage->restoreAuthorOptions();
}

// The usage-data choice needs no undoing, since only accept applies it.
void OptionsDialogForm::cancel() {
    restore();
    if (dialog != nullptr) dialog->end();
}

bool OptionsDialogForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (eventId != ZGL::ControlEvent::changed) return false;
    const auto id = static_cast<int32_t>(controlId);
    for (int32_t i = 0; i < 3; ++i) {
        if (id != tabIds[static_cast<size_t>(i)]) continue;
        selectPage(i);
        return true;
    }
    if (id == okId) {
        accept();
        return true;
    }
    if (id == cancelId) {
        cancel();
        return true;
    }
    return false;
}

// The base gets the event first, and a key it answers with true goes no further, so such an Enter
// or Escape does not end the dialog.
bool OptionsDialogForm::onEvent(uint32_t id, UIA::EventData* data) {
    if (HalvionDialogFormBase::onEvent(id, data)) return true;
    if (id != UIA::EventId::keyDown || data == nullptr) return false;
    const int32_t key = keyPart(static_cast<UIA::KeyEventData*>(data)->keyCode);
    if (key == static_cast<int32_t>(UIA::KeyCode::escape)) {
        cancel();
        return true;
    }
    if (key == static_cast<int32_t>(UIA::KeyCode::enter)) {
        accept();
        return true;
    }
    return false;
}

} // namespace OV::HALVION
