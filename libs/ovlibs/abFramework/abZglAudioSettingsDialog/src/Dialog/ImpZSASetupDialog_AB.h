// The audio and MIDI settings dialog: a modal dialog over the running audio host with one main form (the
// tab switches Audio, Routing and MIDI over a stacked page area, OK and Cancel). Every change on a page is
// made on the host at once; OK makes the host save its settings, Cancel makes it reopen the stored ones.
// Main thread.
#pragma once

#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSAMidiForm_AB.h"
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSARoutingForm_AB.h"
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASoundCardForm_AB.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OV::UIA {
class Window;
}

namespace OV::ZGL {
class ResourceManager;
class StackedForm;
class StackedSubFormControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::AB {

class InterfaceZSA;
class ImpZSASetupDialog;

class MainSetupForm : public ZGL::Form, public ZGL::ControlListener {
public:
    // Option flags of the dialog.
    static constexpr int32_t midiTabDisabled = 1;
    static constexpr int32_t routingTabDisabled = 8;
    static constexpr int32_t pagesControlId = 3;
    static constexpr int32_t okButtonId = 4;
    static constexpr int32_t cancelButtonId = 5;
    static constexpr int32_t audioTabId = 100;
    static constexpr int32_t routingTabId = 103;
    static constexpr int32_t midiTabId = 104;
    static constexpr int32_t soundCardFormId = 5001;
    static constexpr int32_t genericPageFormId = 5008;
    static constexpr uint32_t disabledFontId = 5004;

    MainSetupForm(ImpZSASetupDialog* dialog, InterfaceZSA* host, int32_t flags);
    ~MainSetupForm() override;

    // The host's device events: the routing tab follows whether a device is current, and the sound card
    // page comes forward when none is.
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    // Loads the pages into the stacked area, listens to the tabs the flags leave enabled and to OK and
    // Cancel, shows the sound card page and listens to the host. A missing or mistyped tab or page area
    // ends the process.
    void open() override;
    // Stops listening to the host, closes the pages and takes them out of the page area.
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // The tab of the page shown so far leaves its pressed look, the page's tab takes it, and the page is
    // shown.
    void showPage(ZGL::Form* page);
    // The page the stacked area shows; null before the first one.
    ZGL::Form* shownPage() const;

    ZGL::SwitchControl* audioTab = nullptr;
    ZGL::SwitchControl* routingTab = nullptr;
    ZGL::SwitchControl* midiTab = nullptr;
    ImpZSASoundCardForm soundCardPage;
    ImpZSARoutingForm routingPage;
    ImpZSAMidiForm midiPage;
    ImpZSASetupDialog* dialog;
    InterfaceZSA* host;
    ZGL::StackedSubFormControl* pages = nullptr;
    int32_t flags;

private:
    ZGL::StackedForm* stack() const;
    ZGL::SwitchControl* tabOf(const ZGL::Form* page) const;
    bool listening = false;
};

class ImpZSASetupDialog : public ZGL::Dialog {
public:
    static constexpr int32_t mainFormId = 5000;

    // The dialog with a form manager of its own, its main form and pages made for the host and flags.
    ImpZSASetupDialog(InterfaceZSA* host, int32_t flags);
    // The main form is closed and leaves the manager before the dialog's parts go.
    ~ImpZSASetupDialog() override;

    // Takes the resource manager and adds the main form from its resource, shown (which opens it).
    bool setUp(ZGL::ResourceManager* resources);

    MainSetupForm mainForm;
};

// Runs the dialog modally over the host (owner may be null; an empty title is "Audio and MIDI Settings");
// when it has ended, a result other than 0 (OK, the close box) saves the host's settings and 0 (Cancel)
// reloads and reopens the stored device. Registers nothing: ensureAudioSettingsResources must have run.
void runAudioSettingsDialog(InterfaceZSA* host, UIA::Window* owner, const std::string& title, int32_t flags);
// The same; beforeRun gets the dialog once it is set up, just before its modal run starts.
void runAudioSettingsDialog(InterfaceZSA* host, UIA::Window* owner, const std::string& title, int32_t flags,
                            const std::function<void(ImpZSASetupDialog&)>& beforeRun);

} // namespace OV::AB
