// The form manager of the synthesizer's editor: it owns every top-level form (the header, the main form,
// the sound browser and its attributes form, the macro-and-master strip and the three compact-view forms),
// shows those of the instrument's page, hands the instrument's refresh flags to the shown forms at every
// tick, runs the engine's control tick while the audio thread does not, shows the floating label of a
// dragged modulation source or an edited value, and dispatches the menu commands. Main thread.
#pragma once

#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/forms/CVXHeaderSubform_HALVION.h"
#include "app/forms/HalvionHeaderSubform_HALVION.h"
#include "soundlib/Browser/AttributesForm_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "synth/instrument/EditorHost_HALVION.h"
#include "synth/panels/CVXMacroSubform_HALVION.h"
#include "synth/panels/CVXMainSubform_HALVION.h"
#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/MacroPlusMasterSubform_HALVION.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::UIA {
class Window;
}

namespace OV::ZGL {
class LabelControl;
class ResourceManager;
} // namespace OV::ZGL

namespace OV::HALVION {

class HalvionEditor;
class HalvionInstrument;
class ModulatorPopupMenu;
class SaturnPopupMenu;
class WaveTableMenu;

class HalvionFormManager : public ZGL::FormManager,
                           public ZGL::ControlListener,
                           public OptionsBrowserSubform::BrowserOwner,
                           public EditorHost,
                           public EditorMenus {
public:
    static constexpr int32_t hoverLabelId = 4097;
    // Ticks the editor counts without a control tick of the audio thread before it runs one itself.
    static constexpr int32_t watchdogTicks = 50;
    // A hidden main window is shown when it is still hidden this long after the first tick found it so.
    static constexpr int64_t hiddenWindowRescueNs = 5'000'000'000;
    static constexpr uint32_t allRefreshBits = refreshEverything;
    // What the forms get after the shown forms changed: everything but the sound's name.
    static constexpr uint32_t afterVisibilityChange = 0x0FFEFFFF;

    HalvionFormManager();
    ~HalvionFormManager() override;

    // A tick first gives the instrument the frame's window as its dialogs' parent when it has none yet.
    void onTimerTick(UIA::EventData* data) override;
    // The base first; a mouse button or move then moves the hover label.
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    bool showOverlayControl(ZGL::Control* control) override;
    bool hideOverlayControl() override;
    // The controls' hints as Qt's tooltip at the place the base picked near the pointer (nothing without a
    // widget application, as in the offscreen tests).
    void showTooltip(ZGL::Point position, const std::string& text, bool first) override;
    void hideTooltip() override;
    // A change of the browser's control 35 or of the attributes form's control 37 hides that form; both
    // are reported as not handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    void setInstrument(HalvionInstrument* value);
    void setEditor(HalvionEditor* value) { editor = value; }
    void setViewSizeCallback(std::function<void(int32_t)> callback) {
        viewSizeCallback = std::move(callback);
    }
    // The editor opens: the instrument takes the frame's window as its dialogs' parent; then initForms.
    void prepare();
    // The frame's window, whatever the arguments; null without a frame.
    UIA::WindowBase* dialogParentWindow(int32_t a, int32_t b, int32_t c) override;
    // Loads, adds and opens the forms, makes the hover label and the wavetable menu; once.
    void initForms();
    void updateVisibleForms();
    void selectPage();
    bool isCompactView() const { return viewMode == compactView; }
    ModulatorPopupMenu* modulatorPopupMenu() override { return modulatorMenu.get(); }
    SaturnPopupMenu* saturnPopupMenu() override { return saturnMenu.get(); }
    WaveTableMenu* waveTableMenu() override { return waveTableMenu_.get(); }
    // The standalone program stays in the normal view.
    int32_t editorViewMode() const override { return viewMode; }
    // While 0 or more, the value with two decimals in the overlay beside the pointer, at once; -1 hides it.
    void valueReadout(float value) override;
    void ensureCompactPage();
    // 1 when handled, 0 otherwise.
    int32_t onCommand(uint32_t commandId);
    void focusBrowserSearch();
    void resetBrowserSearch();
    void showBrowserContentRoot() override;
    // Runs the options dialog modally over the frame's window, centred on it, titled "Halvion options".
    void openOptionsDialog();
    // The label of a dragged modulation source, or the hover value, at the point of manager coordinates.
    void updateHoverLabel(ZGL::Point p);

    // The maker's web site the help commands open pages of: the setting OV_MAKER_WEB_BASE (environment),
    // else the one the build was configured with.
    static std::string makerWebBase();
    // The editor's view size in percent: the editor's, 125 without one.
    int32_t currentViewSize() const;

    ZGL::Control* shownOverlayControl = nullptr;
    HalvionInstrument* instrument = nullptr;
    HalvionEditor* editor = nullptr;
    HalvionHeaderSubform header;
    HalvionMainForm mainForm;
    SND::BrowserForm browserForm;
    SND::AttributesForm attributesForm;
    MacroPlusMasterSubform macroPlusMaster;
    CVXHeaderSubform compactHeader;
    CVXMacroSubform compactMacro;
    CVXMainSubform compactMain;
    std::unique_ptr<ZGL::LabelControl> hoverLabel;
    bool hoverLabelShown = false;
    std::unique_ptr<WaveTableMenu> waveTableMenu_;
    std::unique_ptr<SaturnPopupMenu> saturnMenu;
    std::unique_ptr<ModulatorPopupMenu> modulatorMenu;
    int32_t lastHoveredSource = -1;
    // Written by the panels: a value shown with two decimals; negative for none.
    float hoverValue = -1.0f;
    float lastShownHoverValue = -1.0f;
    // Where the pointer was last seen, in manager coordinates: the read-out shows there between moves.
    ZGL::Point lastPointer{};
    bool attributesRefreshPending = false;
    int64_t firstHiddenWindowTime = 0;
    int32_t viewMode = normalView;
    bool formsInitialised = false;
    std::function<void(int32_t)> viewSizeCallback;
    // The flags the forms were handed at the last tick.
    uint32_t lastFormFlags = 0;
    // The monotonic clock of the hidden-window rescue, in nanoseconds.
    int64_t (*clock)() = nullptr;

private:
    void runEngineWatchdog();
    void refreshForms(uint32_t flags);
};

// At start-up, once: the compact view's resources and the classes of the editor's forms that sub-form
// controls and the form-class table name ("HalvionHeaderSubform", "MainToolBarForm_CVX" as the synthesizer's
// compact tool bar, "MasterVolumeForm_CVX") and the panel classes (registerPanelClasses).
void registerEditorForms();
// From now on every HalvionEditor shows a HalvionFormManager whose forms load from `resources` (the
// program's resource manager: tables 1, 6000 and 20000), not owned.
void installFormManagerMaker(ZGL::ResourceManager* resources);

} // namespace OV::HALVION
