// The settings dialog, its main form with the page switching, and the function that runs it.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASetupDialog_AB.h"

#include "abFramework/host/InterfaceZSA_AB.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

namespace OV::AB {

namespace {

// The name the fatal-error report gives for this file.
constexpr const char* sourceName = "ImpZSASetupDialog_AB";
constexpr const char* defaultTitle = "Audio and MIDI Settings";

} // namespace

MainSetupForm::MainSetupForm(ImpZSASetupDialog* dialog, InterfaceZSA* host, int32_t flags)
    : soundCardPage(host), routingPage(host, false), midiPage(host, flags, true), dialog(dialog), host(host),
      flags(flags) {}

// The pages are members and go away right after this body, so they have to be out of the page area
// by then. After an explicit close() the isOpen test makes this call do nothing.
MainSetupForm::~MainSetupForm() {
    close();
}

// Null until open() has found the page area, and also when the form embedded there is not a
// stacked one; open() treats the second case as fatal.
ZGL::StackedForm* MainSetupForm::stack() const {
    return pages != nullptr ? dynamic_cast<ZGL::StackedForm*>(pages->embeddedForm()) : nullptr;
}

// Compares addresses with the three page members. A null or foreign page gives null, which is what
// showPage() meets on its first call, when no page is current yet.
ZGL::SwitchControl* MainSetupForm::tabOf(const ZGL::Form* page) const {
    if (page == &soundCardPage) return audioTab;
    if (page == &routingPage) return routingTab;
    if (page == &midiPage) return midiTab;
    return nullptr;
}

ZGL::Form* MainSetupForm::shownPage() const {
    ZGL::StackedForm* s = stack();
    return s != nullptr ? s->currentPage : nullptr;
}

void MainSetupForm::open() {
    // Taken before the base call so that a repeated open() stops after it; otherwise pages and
    // listeners would be added a second time.
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    for (ZGL::Form* page : {static_cast<ZGL::Form*>(&soundCardPage), static_cast<ZGL::Form*>(&routingPage),
                            static_cast<ZGL::Form*>(&midiPage)})
        page->setResourceManager(resourceManager);

    if (!findControlOfType(pages, pagesControlId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    ZGL::StackedForm* s = stack();
    if (s == nullptr) GP::reportFatalError(sourceName, __LINE__, nullptr);
    // The pages are added unshown; showPage() below brings the first one forward. Routing and MIDI
    // load the same generic form resource and differ in the class that fills it.
    s->loadAndAddFormBelow(&soundCardPage, soundCardFormId, false);
    s->loadAndAddFormBelow(&routingPage, genericPageFormId, false);
    s->loadAndAddFormBelow(&midiPage, genericPageFormId, false);

    if (!findControlOfType(audioTab, audioTabId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    audioTab->addListener(this);
    if (!findControlOfType(routingTab, routingTabId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    if (!findControlOfType(midiTab, midiTabId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    // The flags are bits: 8 disables just the routing tab, 9 (1 + 8) both. A disabled tab gets no
    // listener, so a click on it never reaches onControlEvent().
    for (const auto& [tab, flag] : {std::pair{routingTab, routingTabDisabled}, {midiTab, midiTabDisabled}}) {
        if ((flags & flag) != 0) {
            tab->setEnabled(false);
            tab->setFontId(disabledFontId);
        } else {
            tab->addListener(this);
        }
    }
    // Unlike the tabs, the two buttons are optional: a form resource without them still opens.
    for (int32_t id : {okButtonId, cancelButtonId})
        if (ZGL::Control* button = findControl(id)) button->addListener(this);

    showPage(&soundCardPage);
    if (host != nullptr && !listening) {
        host->addDeviceListener(this);
        listening = true;
    }
}

void MainSetupForm::close() {
    if (!isOpen) return;
    // Host events stop first, so no device change can call showPage() while the pages are being
    // taken out below.
    if (listening) {
        host->removeDeviceListener(this);
        listening = false;
    }
    ZGL::StackedForm* s = stack();
    for (ZGL::Form* page : {static_cast<ZGL::Form*>(&soundCardPage), static_cast<ZGL::Form*>(&routingPage),
                            static_cast<ZGL::Form*>(&midiPage)}) {
        page->close();
        // The pages are this form's members: the page area must not hold them past this form.
        if (s != nullptr) s->removeForm(page);
    }
    Form::close();
}

void MainSetupForm::showPage(ZGL::Form* page) {
    ZGL::StackedForm* s = stack();
    if (s == nullptr || page == nullptr) return;
    // The old tab is looked up before setFormShown() changes currentPage. When the page is already
    // the current one, its tab is released and pressed again, so it ends up pressed.
    if (ZGL::SwitchControl* shownTab = tabOf(s->currentPage)) shownTab->setPressed(false);
    if (ZGL::SwitchControl* newTab = tabOf(page)) newTab->setPressed(true);
    s->setFormShown(page, true);
}

bool MainSetupForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (eventId != ZGL::ControlEvent::changed) return false;
    switch (static_cast<int32_t>(controlId)) {
    case okButtonId:
    case cancelButtonId:
        if (dialog != nullptr) {
            // The result is set before the dialog ends because runAudioSettingsDialog() reads it
            // after the modal run to choose between saving and reloading.
            dialog->setResult(static_cast<int32_t>(controlId) == okButtonId ? 1 : 0);
            dialog->end();
        }
        return true;
    case audioTabId:
        showPage(&soundCardPage);
        return true;
    case routingTabId:
        showPage(&routingPage);
        return true;
    case midiTabId:
        showPage(&midiPage);
        return true;
    default:
        return false;
    }
}

bool MainSetupForm::onEvent(uint32_t id, UIA::EventData* data) {
    // With the routing tab disabled by flag, device events must leave it alone:
    // setEnabled(hasDevice) would switch it on again.
    const bool routingFollows = (flags & routingTabDisabled) == 0;
    const bool hasDevice = host != nullptr && !host->hasNoDevice();
    if (routingFollows &&
        (id == InterfaceZSA::eventAudioDeviceAdded || id == InterfaceZSA::eventDeviceChanged)) {
        if (routingTab != nullptr) {
            routingTab->setVisible(hasDevice);
            routingTab->setEnabled(hasDevice);
        }
        return true;
    }
    if (id == InterfaceZSA::eventAudioDeviceRemoved || id == InterfaceZSA::eventAudioDeviceAdded ||
        id == InterfaceZSA::eventDeviceChanged) {
        if (!hasDevice) showPage(&soundCardPage);
        return true;
    }
    return Form::onEvent(id, data);
}

ImpZSASetupDialog::ImpZSASetupDialog(InterfaceZSA* host, int32_t flags)
    : Dialog(nullptr, nullptr, true), mainForm(this, host, flags) {}

ImpZSASetupDialog::~ImpZSASetupDialog() {
    // The base Dialog is destroyed after the mainForm member, so a manager that still listed the
    // form would be left with a dangling pointer.
    if (formManager != nullptr) formManager->removeForm(&mainForm);
    mainForm.close();
}

// Both resource managers are set before the load, which needs them to find the form. False means
// there is no form manager or the form could not be added.
bool ImpZSASetupDialog::setUp(ZGL::ResourceManager* resources) {
    setResourceManager(resources);
    mainForm.setResourceManager(resources);
    return formManager != nullptr && formManager->loadAndAddFormBelow(&mainForm, mainFormId, true);
}

void runAudioSettingsDialog(InterfaceZSA* host, UIA::Window* owner, const std::string& title, int32_t flags) {
    // The null becomes an empty std::function, which the longer overload tests before calling.
    runAudioSettingsDialog(host, owner, title, flags, nullptr);
}

void runAudioSettingsDialog(InterfaceZSA* host, UIA::Window* owner, const std::string& title, int32_t flags,
                            const std::function<void(ImpZSASetupDialog&)>& beforeRun) {
    // Declared outside the inner block so that the dialog, whose forms point to it, is destroyed
    // before resources.close() runs.
    ZGL::ResourceManager resources;
    (void)resources.open(5000, 5000);
    // A sound server started since the drivers last looked is offered in the driver list.
    if (host != nullptr) host->rescanDrivers();
    {
        ImpZSASetupDialog dialog(host, flags);
        dialog.setUp(&resources);
        UIA::WindowCreationInfo record;
        if (owner != nullptr) {
            record.owner = owner;
            record.contentFlags |= UIA::ContentFlag::owner;
        }
        record.setTitle(title.empty() ? defaultTitle : title.c_str());
        if (beforeRun) beforeRun(dialog);
        dialog.runModal(record);
        if (host != nullptr) {
            if (dialog.result() != 0)
                host->saveSettings();
            else
                host->loadAudioSettings();
        }
        // Closed after the save or reload, so the host drops the form as a listener before the
        // dialog itself is destroyed.
        dialog.mainForm.close();
    }
    resources.close();
}

} // namespace OV::AB
