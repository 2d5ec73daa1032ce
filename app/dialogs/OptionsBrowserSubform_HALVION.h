// The Browser page of the options dialog: how the sound browser shows hit counts, the user library
// directories (added through the folder dialog, removed by row) and a rebuild of the sound database. All of
// it takes effect at once; the database's scans run on its own thread. Main thread.
#pragma once

#include "app/dialogs/HalvionDialogFormBase_HALVION.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {
class ButtonMenuControl;
class ListControl2;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::SND {
class DBPresetMaster;
}

namespace OV::HALVION {

class OptionsBrowserSubform : public HalvionDialogFormBase {
public:
    static constexpr int32_t formId = 1004;
    static constexpr int32_t hitCountButtonId = 2;
    static constexpr int32_t addId = 3;
    static constexpr int32_t removeId = 4;
    static constexpr int32_t rebuildId = 5;
    static constexpr int32_t listId = 6;
    static constexpr uint32_t enabledFontId = 1002;
    static constexpr uint32_t disabledFontId = 1000;
    // The directory kind of the user's sound libraries.
    static constexpr int32_t soundDirectories = 1;

    // What the page asks of the window that holds the sound browser: back to the content root, showing the
    // current browse mode again (the browser's lists read the hit-count setting when they fill).
    class BrowserOwner {
    public:
        virtual ~BrowserOwner() = default;
        virtual void showBrowserContentRoot() = 0;
    };

    // The entries of the hit-count button; an entry's value is its index.
    static constexpr const char* hitCountModes[] = {"none", " indicate empty categories",
                                                    " show count as number"};

    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // The instrument is the sound database's preset master.
    void setInstrument(HalvionInstrument* value) override;
    void setBrowserOwner(BrowserOwner* value) { browserOwner = value; }

    // The rows again from the preset master's directories (row 0 is the default user content folder).
    void fillDirectoryList();
    // Asks for a folder from the home folder on; a folder the database takes becomes a row.
    void addDirectory();
    void removeSelectedDirectory();
    void setHitCountMode(uint32_t mode);
    // Column 0 as wide as its widest folder (plus 4), at most as wide as the list shows.
    void fitColumnWidth();
    void updateRemoveButton();

    BrowserOwner* browserOwner = nullptr;
    SND::DBPresetMaster* presetMaster = nullptr;
    ZGL::ListControl2* list = nullptr;
    ZGL::SwitchControl* addSwitch = nullptr;
    ZGL::SwitchControl* removeSwitch = nullptr;
    ZGL::SwitchControl* rebuildSwitch = nullptr;
    ZGL::ButtonMenuControl* hitCountButton = nullptr;

private:
    int32_t textWidth(const std::string& text);
    // The width of the list's view, inside its frame.
    int32_t visibleColumnWidth() const;
};

// Registers the form class "OptionsBrowserSubform".
void registerOptionsBrowserSubform();

} // namespace OV::HALVION
