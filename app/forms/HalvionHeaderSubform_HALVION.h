// The strip at the top of the synthesizer's editor: the preset button with the sound's name and the sounds
// around it, the File menu (with its Help and View Size submenus), the page switches, save, previous and
// next, engine reset, MIDI channel, maximum voices, quality mode, the active voices, the processor load and
// the indicator of a running database rescan. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {
class ButtonMenuControl;
class Font;
class LabelControl;
class PopupMenu;
class SwitchControl;
class ValueEditControl;
} // namespace OV::ZGL

namespace OV::SND {
class BrowserForm;
}

namespace OV::HALVION {

class HalvionFormManager;

// The text shortened with "..." to fit the width in the font, cut on a code-point boundary. Malformed
// UTF-8 is shortened as a copy whose bad bytes are each U+FFFD. Unchanged when it fits or when "..."
// alone does not.
std::string elideText(ZGL::Font& font, const std::string& text, int32_t width);

class HalvionHeaderSubform : public FormBase {
public:
    static constexpr int32_t formId = 52;
    static constexpr const char* className() { return "HalvionHeaderSubform"; }
    static ZGL::Form* create() { return new HalvionHeaderSubform; }
    // Control ids of the form.
    enum : int32_t {
        midiChannelButton = 8,
        voiceCountLabel = 11,
        loadLabel = 14,
        listStateSwitch = 15,
        removedControl = 16,
        qualityButton = 17,
        scanIndicator = 19,
        presetButton = 20,
        voicesField = 21,
        fileButton = 22,
        browserPageSwitch = 23,
        attributesPageSwitch = 24,
        aboutSwitch = 25,
        synthPageSwitch = 26,
        saveSwitch = 27,
        saveAsSwitch = 28,
        nextSwitch = 29,
        previousSwitch = 30,
        resetSwitch = 31,
        logoSwitch = 7,
    };
    // The scan indicator's pictures: the usual one, and the one of the first long rescan.
    static constexpr uint32_t scanPicture = 88;
    static constexpr uint32_t longScanPicture = 116;
    static constexpr int64_t longScanMs = 6000;
    static constexpr int64_t scanCycleMs = 1500;
    static constexpr float loadStep = 1.8f;
    static constexpr ParameterId maximumVoicesParameter = ParameterId::maxVoices;

    ~HalvionHeaderSubform() override;

    // Once: looks the controls up and builds the menus.
    void open() override;
    // Releases the recent-files submenu first.
    void close() override;
    void refresh(uint32_t flags) override;
    // Every event is answered as handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    void fillPresetMenu();
    void fillRecentFilesMenu();
    void updateScanIndicator();
    // Whether the sound database rescans (a full scan, or an update scan running).
    virtual bool databaseRescanning() const;

    ZGL::SwitchControl* synthSwitch = nullptr;
    ZGL::SwitchControl* browserSwitch = nullptr;
    ZGL::SwitchControl* attributesSwitch = nullptr;
    ZGL::SwitchControl* about = nullptr;
    ZGL::ValueEditControl* voices = nullptr;
    ZGL::LabelControl* voiceCount = nullptr;
    ZGL::SwitchControl* reset = nullptr;
    ZGL::SwitchControl* save = nullptr;
    ZGL::SwitchControl* saveAs = nullptr;
    ZGL::SwitchControl* previous = nullptr;
    ZGL::SwitchControl* next = nullptr;
    ZGL::SwitchControl* listState = nullptr;
    ZGL::ButtonMenuControl* preset = nullptr;
    ZGL::ButtonMenuControl* file = nullptr;
    ZGL::LabelControl* load = nullptr;
    ZGL::ButtonMenuControl* midiChannel = nullptr;
    ZGL::ButtonMenuControl* quality = nullptr;
    int32_t recentFilesIndex = -1;
    int32_t viewSizeIndex = -1;
    SND::BrowserForm* browserForm = nullptr;
    ZGL::LabelControl* scan = nullptr;
    int64_t scanStartTime = 0;
    bool scanRunning = false;
    bool longScanShown = false;
    float lastShownLoad = 0.0f;

    HalvionFormManager* formManager = nullptr;
    // The monotonic clock of the scan indicator, in nanoseconds.
    int64_t (*clock)() = nullptr;

private:
    void buildFileMenu();
    void buildQualityMenu();
    void refreshPresetName();
    void refreshLoad();
    ZGL::PopupMenu* recentFilesMenu();
    ZGL::PopupMenu* viewSizeMenu();
};

} // namespace OV::HALVION
