// The form manager of the synthesizer's editor.
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/ParameterValueTexts_HALVION.h"

#include "abFramework/InterfaceBase_AB.h"
#include "app/common/FormatString.h"
#include "app/compact/CompactViewResources_CVX.h"
#include "app/dialogs/OptionsDialog_HALVION.h"
#include "app/forms/HalvionAboutDialog_HALVION.h"
#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/forms/MakerWebSite_generated.h"
#include "framework/AppModule_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "framework/Window_UIA.h"
#include "gp/FilePath_GP.h"
#include "soundlib/BrowserLayout_SND.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/ModulatorPopupMenu_HALVION.h"
#include "synth/panels/PanelRegistry_HALVION.h"
#include "synth/panels/SaturnPopupMenu_HALVION.h"
#include "synth/panels/WaveTableMenu_HALVION.h"
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <QApplication>
#include <QString>
#include <QToolTip>

#include <cmath>
#include <cstdlib>

namespace OV::HALVION {

namespace {

// Both ids are used twice: initForms adds this manager as listener to the two controls, and
// onControlEvent tells them apart by the same ids.
constexpr int32_t browserCloseControl = 35;
constexpr int32_t attributesCloseControl = 37;
constexpr int32_t firstCompactPage = 6;
constexpr int32_t lastCompactPage = 13;

struct ViewSizeCommand {
    uint32_t command;
    int32_t percent;
};
// Searched by onCommand before its switch; command 40031, for example, asks for 125 percent.
constexpr ViewSizeCommand viewSizeCommands[] = {
    {40029, 75}, {40030, 100}, {40031, 125}, {40032, 150}, {40033, 200}};

// The pages of the maker's site the help commands open.
constexpr const char* documentationPage = "/en/products/omnibund/synths/halvion/downloads/";
constexpr const char* productPage = "/halvion/";
constexpr const char* knowledgeBasePage = "/knowledge/";

// Joins base and page as they are. The page brings the slash between them, so a new page constant
// must start with one.
void openMakerPage(const char* page) {
    UIA::shellOpen((HalvionFormManager::makerWebBase() + page).c_str());
}

} // namespace

HalvionFormManager::HalvionFormManager()
    : saturnMenu(std::make_unique<SaturnPopupMenu>()), modulatorMenu(std::make_unique<ModulatorPopupMenu>()) {
    header.formManager = this;
    tooltipsEnabled = true;
}

// The browser's layout is stored first, while the form is still open. The overlay is hidden next,
// since the hover label it may show belongs to this object. The forms are members too, so they
// leave the manager through clear() and are closed before their own destructors run.
HalvionFormManager::~HalvionFormManager() {
    browserForm.storeLayout(SND::getBrowserLayout());
    hideOverlayControl();
    clear();
    for (ZGL::Form* form : std::initializer_list<ZGL::Form*>{
             &header, &mainForm, &browserForm, &attributesForm, &compactHeader, &compactMacro, &compactMain})
        form->close();
    macroPlusMaster.close();
    // The host is reset only while it is still this manager; if another one has registered since,
    // its registration stays.
    if (instrument != nullptr && instrument->editorHost() == this) {
        instrument->detachDialogParent();
        instrument->setEditorHost(nullptr);
    }
    if (instrument != nullptr) instrument->forgetEditorForms(this, &browserForm);
}

// An unset variable and an empty one both fall back to the built-in base. All trailing slashes go,
// so a base ending in "//" still gives a single slash before "/halvion/"; a base made of slashes
// alone ends up empty.
std::string HalvionFormManager::makerWebBase() {
    const char* setting = std::getenv("OV_MAKER_WEB_BASE");
    std::string base = setting != nullptr && *setting != '\0' ? setting : OV_MAKER_WEB_BASE_DEFAULT;
    // The pages start with their own slash.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

int32_t HalvionFormManager::currentViewSize() const {
    return editor != nullptr ? editor->viewSize() : HalvionEditor::defaultViewSize;
}

// Has to come before prepare(): initForms hands the stored pointer to the browser, attributes,
// macro and compact forms, while the header, main form and menus get it here. A null value is
// stored and nothing more is done. The closing mark makes the next timer tick refresh everything.
void HalvionFormManager::setInstrument(HalvionInstrument* value) {
    instrument = value;
    if (instrument == nullptr) return;
    instrument->setEditorForms(this, &browserForm);
    header.setInstrument(instrument);
    mainForm.setInstrument(instrument);
    saturnMenu->setInstrument(instrument);
    modulatorMenu->setInstrument(instrument);
    instrument->markForRefresh(allRefreshBits, originUserInterface);
}

// The maker calls this after setInstrument. The manager registers as editor host before it
// attaches the dialog parent, the same condition the timer tick checks before it attaches again.
void HalvionFormManager::prepare() {
    if (instrument != nullptr) {
        instrument->setEditorHost(this);
        instrument->attachDialogParent(0, 0, 0);
    }
    initForms();
}

// The three numbers are ignored: there is one parent for every request, the window the frame is
// attached to, or null without a frame.
UIA::WindowBase* HalvionFormManager::dialogParentWindow(int32_t, int32_t, int32_t) {
    return frame != nullptr ? frame->windowAsAttached() : nullptr;
}

// Loads, opens and binds the forms once; later calls return at the flag. The instrument may be
// null here, but then updateVisibleForms at the end does nothing and the forms keep the shown
// state they were loaded with.
void HalvionFormManager::initForms() {
    if (formsInitialised) return;
    struct Load {
        ZGL::Form* form;
        int32_t id;
        bool shown;
    };
    // The page forms are loaded hidden on purpose: updateVisibleForms returns early when the form
    // of the current page is already shown, so one loaded as shown would leave the rest of its
    // page unarranged.
    const Load loads[] = {{&compactHeader, CVXHeaderSubform::formId, false},
                          {&header, HalvionHeaderSubform::formId, true},
                          {&mainForm, HalvionMainForm::formId, false},
                          {&macroPlusMaster, MacroPlusMasterSubform::formId, false},
                          {&compactMacro, CVXMacroSubform::formId, false},
                          {&compactMain, CVXMainSubform::formId, false},
                          {&browserForm, SND::BrowserForm::formId, false},
                          {&attributesForm, SND::AttributesForm::formId, false}};
    // Bound before it opens: the browser form opened without an instrument drops its program list.
    browserForm.setInstrument(instrument, instrument);
    for (const Load& l : loads) {
        loadAndAddFormBelow(l.form, l.id, l.shown);
        l.form->open();
    }
    // These forms are bound after opening. The compact tool bar allows it, as the volume handler
    // it installs on opening reads the instrument pointer only when an event arrives.
    compactHeader.setInstrument(instrument);
    compactMacro.setInstrument(instrument);
    compactMain.setInstrument(instrument);
    macroPlusMaster.setInstrument(instrument);

    attributesForm.setPresetMaster(instrument);
    if (ZGL::Control* c = attributesForm.findControl(attributesCloseControl)) c->addListener(this);

    // Counterpart of storeLayout in the destructor: the layout kept there is what the next
    // editor's browser starts with.
    browserForm.applyLayout(SND::getBrowserLayout());
    if (ZGL::Control* c = browserForm.findControl(browserCloseControl)) c->addListener(this);
    for (int32_t id : {22, 24})
        if (ZGL::Control* c = browserForm.findControl(id)) {
            c->setEnabled(false);
            c->setVisible(false);
        }
    header.browserForm = &browserForm;

    hoverLabel = std::make_unique<ZGL::LabelControl>();
    hoverLabel->id = hoverLabelId;
    hoverLabel->setLeftMargin(3);
    // The height of 14 set here stays: updateHoverLabel changes the label's width and position and
    // carries the height over.
    hoverLabel->rect.bottom = hoverLabel->rect.top + 14;
    hoverLabel->setVerticalAlignment(1);
    hoverLabel->setEnabled(false);
    hoverLabel->setBackgroundKind(1);
    hoverLabel->setBackgroundColour(0x80000000);

    waveTableMenu_ = std::make_unique<WaveTableMenu>();
    waveTableMenu_->formManager = this;

    formsInitialised = true;
    updateVisibleForms();
    // The browser listens to the database only if the instrument already has a sound file at this
    // point.
    if (instrument != nullptr && instrument->getSoundFile() != nullptr) browserForm.listenToDatabase(true);
}

// Brings the shown forms in line with the compact view or the editor page. Page 1, for example,
// wants the header, the browser and the macro and master form; the other five are hidden. A page
// other than 0, 1 or 2 outside the compact view changes nothing.
void HalvionFormManager::updateVisibleForms() {
    if (instrument == nullptr) return;
    // Shown state per form: header, main, browser, attributes, macro and master, the three compact forms.
    bool wanted[6] = {};
    const int32_t page = instrument->editorPage();
    if (isCompactView()) {
        // The compact view counts as arranged only when all three of its forms are shown; the
        // pages below test just their own form.
        if (compactHeader.shown && compactMacro.shown && compactMain.shown) return;
        wanted[5] = true;
    } else if (page == 0) {
        if (mainForm.shown) return;
        wanted[0] = wanted[1] = true;
    } else if (page == 1) {
        if (browserForm.shown) return;
        wanted[0] = wanted[2] = wanted[4] = true;
    } else if (page == 2) {
        if (attributesForm.shown) return;
        wanted[0] = wanted[3] = wanted[4] = true;
    } else {
        return;
    }
    // All early returns lie above this line. One placed between here and the decrement would leave
    // layoutDepth raised for good.
    ++layoutDepth;
    if (!isCompactView()) {
        header.invalidateAll();
        if (wanted[4]) macroPlusMaster.invalidateAll();
    }
    const std::pair<ZGL::Form*, bool> states[] = {{&header, wanted[0]},          {&mainForm, wanted[1]},
                                                  {&browserForm, wanted[2]},     {&attributesForm, wanted[3]},
                                                  {&macroPlusMaster, wanted[4]}, {&compactHeader, wanted[5]},
                                                  {&compactMacro, wanted[5]},    {&compactMain, wanted[5]}};
    for (const auto& [form, shown] : states) {
        if (form->shown == shown) continue;
        form->setShown(shown);
        onFormChanged(form);
    }
    --layoutDepth;
    // The closing call, with no form, comes after layoutDepth is back at its former value, unlike
    // the calls in the loop.
    onFormChanged(nullptr);
}

// The compact page is settled before the forms are shown. The layout mark then makes the next tick
// call updateVisibleForms again, which normally returns early, and refresh the forms that have
// just appeared.
void HalvionFormManager::selectPage() {
    if (isCompactView()) ensureCompactPage();
    updateVisibleForms();
    if (instrument != nullptr) instrument->markForRefresh(refreshLayout, originUserInterface);
}

// Keeps the selected page while it is in use, otherwise takes the lowest page in use, or page 6
// when none is. With page 9 selected, source 3 unused and sources 2 and 5 in use, pages 8 and 11
// qualify and 8 is chosen.
void HalvionFormManager::ensureCompactPage() {
    if (!isCompactView() || instrument == nullptr) return;
    // Pages 6-13 show envelopes 1-4 and motion slots 5-8, modulation sources 0-7: a page is in use while
    // a Saturn sub-slot names its source.
    auto count = [this](int32_t page) { return instrument->sourceUseCount(page - firstCompactPage); };
    const int32_t page = instrument->modulationPage();
    if (page >= firstCompactPage && page <= lastCompactPage && count(page) >= 1) return;
    int32_t chosen = firstCompactPage;
    for (int32_t p = firstCompactPage; p <= lastCompactPage; ++p)
        if (count(p) > 0) {
            chosen = p;
            break;
        }
    instrument->setSelectedModulationPage(chosen);
}

// The order matters: the control tick runs before the flags are taken, the compact page is settled
// before the layout, and the layout before the forms are refreshed, because refreshForms picks its
// forms by what is shown. The base class's tick runs last, with or without an instrument.
void HalvionFormManager::onTimerTick(UIA::EventData* data) {
    if (instrument != nullptr) {
        // The editor's window is known once the editor shows in it, after the forms were made.
        if (instrument->editorHost() == this) instrument->attachDialogParent(0, 0, 0);
        if (frame != nullptr) {
            auto* window = dynamic_cast<UIA::Window*>(frame->windowAsAttached());
            if (window != nullptr && !window->isVisible()) {
                const int64_t now = clock != nullptr ? clock() : GP::monotonicNanoseconds();
                // Zero means no hidden window has been seen yet. The first tick that finds one
                // notes the time; a later tick that finds it hidden more than hiddenWindowRescueNs
                // after that shows it.
                if (firstHiddenWindowTime == 0)
                    firstHiddenWindowTime = now;
                else if (now - firstHiddenWindowTime > hiddenWindowRescueNs)
                    window->show(true);
            }
        }
        runEngineWatchdog();
        const uint32_t taken = instrument->takeRefreshFlags(allRefreshBits);
        // The tick bit is added even when nothing was marked, so meters such as those of the
        // compact tool bar move on every tick.
        uint32_t flags = taken | refreshTick;
        if (flags & refreshModulation) ensureCompactPage();
        if (flags & refreshSound) {
            // Remembered in a member rather than in the flags, which last one tick: the attributes
            // form may be hidden now, and refreshForms catches up once it is shown.
            attributesRefreshPending = true;
            if (!browserForm.shown) browserForm.showContentRoot();
        }
        if (flags & refreshLayout) {
            updateVisibleForms();
            // Forms that were hidden have missed earlier refreshes, so the flags taken are
            // replaced by the set meant for newly shown forms. A full set is left as it is.
            if (flags != allRefreshBits) flags = afterVisibilityChange;
        }
        refreshForms(flags);
    }
    ZGL::FormManager::onTimerTick(data);
}

// Relies on the caller's check: onTimerTick calls it only with an instrument.
void HalvionFormManager::runEngineWatchdog() {
    // No audio thread runs the control tick: it runs on the editor's tick instead.
    instrument->runStalledControlTick(watchdogTicks);
}

// The header is refreshed whatever is shown. After it comes one group: the main form, else the
// macro and master form, else the three compact forms, which are thus the fallback when neither of
// the others is shown.
void HalvionFormManager::refreshForms(uint32_t flags) {
    lastFormFlags = flags;
    header.refresh(flags);
    if (mainForm.shown) {
        mainForm.refresh(flags);
    } else if (macroPlusMaster.shown) {
        macroPlusMaster.refresh(flags);
    } else {
        compactHeader.refreshToolBar(flags);
        compactMacro.refresh(flags);
        compactMain.refresh(flags);
    }
    if (attributesRefreshPending && attributesForm.shown) {
        attributesForm.refresh();
        attributesRefreshPending = false;
    }
}

// The base class handles the event first and its answer is returned unchanged; moving the hover
// label never consumes a mouse event.
bool HalvionFormManager::handleEvent(uint32_t id, UIA::EventData* data) {
    const bool answer = ZGL::FormManager::handleEvent(id, data);
    if ((id == UIA::EventId::mouseButton || id == UIA::EventId::mouseMove) && data != nullptr) {
        const auto* mouse = static_cast<UIA::MouseEventData*>(data);
        updateHoverLabel({mouse->x, mouse->y});
    }
    return answer;
}

// Any negative value means "no value" and is stored as -1; NaN ends there too, as it fails the
// comparison. The label is placed at the last known pointer position, since no mouse event comes
// with a readout.
void HalvionFormManager::valueReadout(float value) {
    hoverValue = value >= 0.0f ? value : -1.0f;
    updateHoverLabel(lastPointer);
}

// One label serves two readouts: the name of the picked modulation source, which takes precedence,
// and otherwise the hovered value. The steps are to choose the mode, show or hide the overlay,
// size the label for a value, and move it to the pointer.
void HalvionFormManager::updateHoverLabel(ZGL::Point p) {
    lastPointer = p;
    if (instrument == nullptr || hoverLabel == nullptr) return;
    ZGL::LabelControl& label = *hoverLabel;
    const int32_t source = instrument->pickedModulationSource();
    bool show = false;
    bool sourceMode = false;
    // Text and font of a source are set only when the source changes; while it stays the same, the
    // branch below just keeps the label up.
    if (source != lastHoveredSource) {
        lastHoveredSource = source;
        if (source != -1) {
            std::string text;
            int32_t kind = 0;
            modulationSourceLabel(source, text, kind);
            label.setText(text);
            label.setFontId(static_cast<uint32_t>(kind));
            label.setRect({label.rect.left, label.rect.top, label.rect.left + 16, label.rect.bottom});
            label.setHorizontalAlignment(1);
            show = sourceMode = true;
        }
    } else if (source != -1) {
        show = sourceMode = true;
    }
    if (!sourceMode) {
        const float v = hoverValue;
        show = v >= 0.0f;
        // Every new value is shown: two values a hundredth apart can still read differently.
        if (v != lastShownHoverValue) {
            lastShownHoverValue = v;
            if (v >= 0.0f) {
                label.setFontId(10);
                label.setHorizontalAlignment(0);
            }
        }
    }
    if (show != hoverLabelShown) {
        hoverLabelShown = show;
        if (!show) {
            // The overlay may meanwhile hold another control, which must stay, so it is hidden
            // only if it still holds this label.
            if (shownOverlayControl == &label) hideOverlayControl();
            return;
        }
        showOverlayControl(&label);
    } else if (!show) {
        return;
    }
    ZGL::Font* font = label.textFont();
    // Without a font the text can't be measured. The value and the shown state are reset, so a
    // later call goes through showing the label again.
    if (font == nullptr) {
        hoverValue = -1.0f;
        hideOverlayControl();
        hoverLabelShown = false;
        return;
    }
    if (!sourceMode) {
        const std::string text = formatString("%.2f", static_cast<double>(lastShownHoverValue));
        // The 3 added to the text's width matches the label's left margin: a text 30 wide gets a
        // label 33 wide.
        const int32_t width = font->textWidth(text.c_str(), static_cast<int32_t>(text.size())) + 3;
        label.setRect({label.rect.left, label.rect.top, label.rect.left + width, label.rect.bottom});
        label.setText(text);
    }
    // Width and height are read before the move, as setRect replaces all four edges. The label
    // sits 10 right of and 8 below the pointer, in overlay coordinates: pointer (200, 100) with
    // origin (150, 60) gives (60, 48).
    const int32_t w = label.rect.right - label.rect.left, h = label.rect.bottom - label.rect.top;
    const ZGL::Point at{p.x + 10 - overlayOrigin.x, p.y + 8 - overlayOrigin.y};
    label.setRect({at.x, at.y, at.x + w, at.y + h});
}

// Tracks which control the overlay holds, which updateHoverLabel needs to know before hiding it.
// Asking for the control already held succeeds without calling the base class; null is always
// passed on.
bool HalvionFormManager::showOverlayControl(ZGL::Control* control) {
    if (control != nullptr && control == shownOverlayControl) return true;
    const bool answer = ZGL::FormManager::showOverlayControl(control);
    shownOverlayControl = control;
    return answer;
}

bool HalvionFormManager::hideOverlayControl() {
    shownOverlayControl = nullptr;
    return ZGL::FormManager::hideOverlayControl();
}

bool HalvionFormManager::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (eventId != ZGL::ControlEvent::changed) return false;
    // The event carries only an id, so the form is also asked whether it has such a control before
    // it is hidden.
    if (controlId == browserCloseControl && browserForm.findControl(browserCloseControl) != nullptr)
        setFormShown(&browserForm, false);
    else if (controlId == attributesCloseControl &&
             attributesForm.findControl(attributesCloseControl) != nullptr)
        setFormShown(&attributesForm, false);
    return false;
}

// Answers 1 for the commands of the switch and the recent files, whether or not an instrument or
// frame was there to act on, and 0 for unknown commands. The view sizes answer 0 as well, although
// they are carried out.
int32_t HalvionFormManager::onCommand(uint32_t commandId) {
    for (const ViewSizeCommand& v : viewSizeCommands)
        if (v.command == commandId) {
            if (viewSizeCallback) viewSizeCallback(v.percent);
            return 0;
        }
    switch (commandId) {
    case 30001:
        openOptionsDialog();
        return 1;
    case 30003:
        // The cast gives null when the attached window is of another type; showAboutDialog then
        // does nothing.
        if (frame != nullptr) showAboutDialog(dynamic_cast<UIA::Window*>(frame->windowAsAttached()));
        return 1;
    case 40002:
        if (instrument != nullptr) instrument->saveSound();
        return 1;
    case 40003:
        if (instrument != nullptr) instrument->saveSoundAs();
        return 1;
    case 40004:
        if (instrument != nullptr) instrument->openSoundFileDialog();
        return 1;
    case 40005:
        if (instrument != nullptr) instrument->newSound(true);
        return 1;
    case 40006:
        // Linux has no installer application to start: the call answers false and nothing opens.
        UIA::openInstallerApp("");
        return 1;
    case 40007:
        openMakerPage(documentationPage);
        return 1;
    case 40008:
        openMakerPage(productPage);
        return 1;
    case 40009:
        openMakerPage(knowledgeBasePage);
        return 1;
    case 40023:
        if (instrument != nullptr) instrument->clearRecentFiles();
        return 1;
    case 40024:
        if (instrument != nullptr) instrument->importSoundFileDialog();
        return 1;
    case 40025:
    case 40026:
    case 40027:
        return 1;
    default:
        break;
    }
    // The ten commands stand for recent files 0 to 9, so 40013 opens the one at index 2. The path
    // is used only when getRecentFile reports that the entry exists.
    if (commandId >= 40011 && commandId <= 40020) {
        std::filesystem::path path;
        if (instrument != nullptr && instrument->getRecentFile(commandId - 40011, path))
            instrument->openSoundFile(path);
        return 1;
    }
    return 0;
}

void HalvionFormManager::showTooltip(ZGL::Point position, const std::string& text, bool first) {
    // QToolTip needs the widget application; the cast is null when there is no application object
    // or only a core or GUI one.
    if (frame == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    const QString shown = QString::fromStdString(text);
    // A refresh only updates a tip still shown: one taken away by a click, or by its own timeout, stays
    // away, and one with the same text stays where it is.
    if (!first && (!QToolTip::isVisible() || QToolTip::text() == shown)) return;
    // QToolTip places its text in screen coordinates, while the position arrives in the frame's
    // client coordinates.
    const ZGL::Point at = frame->clientPointToScreen(position);
    QToolTip::showText(QPoint(at.x, at.y), shown);
}

void HalvionFormManager::hideTooltip() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) QToolTip::hideText();
}

void HalvionFormManager::openOptionsDialog() {
    OptionsDialog dialog(frame, this, instrument);
    UIA::WindowCreationInfo info;
    info.setTitle(OptionsDialog::title);
    // No position: the modal run sizes the dialog to its forms and centres it on the main window (a
    // position given here would count from the owner's client area, not from the screen).
    dialog.runModal(info);
}

// Does nothing while the browser is hidden. Mode 1 is set before the edit begins, and an edit
// already running is left alone rather than started again.
void HalvionFormManager::focusBrowserSearch() {
    if (!browserForm.shown) return;
    browserForm.setBrowseMode(1);
    if (!browserForm.isSearchBeingEdited()) browserForm.beginSearchEdit();
}

// A running edit is committed before the mode goes back to 0. Unlike focusBrowserSearch, this also
// works on a hidden browser.
void HalvionFormManager::resetBrowserSearch() {
    if (browserForm.isSearchBeingEdited()) browserForm.commitSearchEdit();
    browserForm.setBrowseMode(0);
}

void HalvionFormManager::showBrowserContentRoot() {
    browserForm.showContentRoot();
}

// Belongs before the first editor loads its forms, since it registers the creators for them; the
// compact tool bar's creator makes this program's CVXHeaderSubform.
void registerEditorForms() {
    CVX::registerCompactViewResources();
    ZGL::registerFormType(HalvionHeaderSubform::className(), &HalvionHeaderSubform::create);
    CVX::registerMainToolBarForm(&CVXHeaderSubform::create);
    CVX::registerMasterVolumeForm();
    registerPanelClasses();
}

// Gives the editor two steps: create makes and binds the manager, prepare later loads its forms.
// The resource manager is captured as a plain pointer, so it has to live as long as editors can be
// prepared.
void installFormManagerMaker(ZGL::ResourceManager* resources) {
    HalvionEditor::FormManagerMaker maker;
    maker.create = [](HalvionEditor& editor) -> std::unique_ptr<ZGL::FormManager> {
        auto manager = std::make_unique<HalvionFormManager>();
        // An instrument of another class gives null here, and the manager then runs without one.
        manager->setInstrument(dynamic_cast<HalvionInstrument*>(editor.instrument()));
        manager->setEditor(&editor);
        // The callback holds the editor by reference, so the manager must not pass on view size
        // commands after the editor is gone.
        manager->setViewSizeCallback([&editor](int32_t percent) { editor.applyViewSize(percent); });
        return manager;
    };
    maker.prepare = [resources](HalvionEditor& editor, ZGL::FormManager& manager) {
        // The forms load from the frame's resource manager.
        if (editor.hybridItem() != nullptr) editor.hybridItem()->resourceManager = resources;
        if (auto* forms = dynamic_cast<HalvionFormManager*>(&manager)) forms->prepare();
    };
    HalvionEditor::setFormManagerMaker(std::move(maker));
}

} // namespace OV::HALVION
