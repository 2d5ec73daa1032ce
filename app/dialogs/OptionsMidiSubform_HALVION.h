// The MIDI page of the options dialog: the factory and user MIDI controller setups of the instrument's
// controller map, the current one, and New, Save, Load and Delete. Its list draws a grey line between the
// factory and the user setups. Main thread.
#pragma once

#include "app/dialogs/HalvionDialogFormBase_HALVION.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"

#include <string>
#include <vector>

namespace OV::ZGL {
class LabelControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class MidiControllerMap;

class OptionsMidiSubform : public HalvionDialogFormBase {
public:
    static constexpr int32_t formId = 1003;
    static constexpr int32_t listId = 2;
    static constexpr int32_t newId = 3;
    static constexpr int32_t deleteId = 4;
    static constexpr int32_t loadId = 5;
    static constexpr int32_t saveId = 6;
    static constexpr int32_t currentLabelId = 7;
    static constexpr uint32_t enabledFontId = 1002;
    static constexpr uint32_t disabledFontId = 1000;
    static constexpr uint32_t separatorColour = 0xFF808080;
    // Row user data: a factory setup, the first user setup (the line is drawn above it), the other ones.
    static constexpr intptr_t factoryRow = 0, firstUserRow = 2, userRow = 1;

    class MCAListControl : public ZGL::ListControl2 {
    public:
        static const char* typeName() { return "MCAListControl"; }
        static ZGL::Control* create() { return new MCAListControl; }
        ~MCAListControl() override = default;
        void drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn, int32_t lastColumn) override;
    };

    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // The instrument's controller map becomes the page's.
    void setInstrument(HalvionInstrument* value) override;
    // The map the page works on (not owned); the list, the buttons and the label follow it.
    void setControllerMap(MidiControllerMap* value);

    void refreshSetupList(bool selectCurrent);
    void addSetupRows(const std::vector<std::string>& names, bool user);
    void newSetup();
    void saveSetup();
    void loadSetup();
    void deleteSetup();
    void updateButtons();
    void updateCurrentSetupLabel();

    // A setup name becomes a file name in the user folder: a name that could leave it, or whose dot the map
    // would take for an extension (and so write another setup's file), is refused with a message. A name of
    // an existing user setup asks before it is overwritten. True when the setup may be written.
    bool mayWriteSetup(const std::string& name);

    ZGL::SwitchControl* newSwitch = nullptr;
    ZGL::SwitchControl* saveSwitch = nullptr;
    ZGL::SwitchControl* loadSwitch = nullptr;
    ZGL::SwitchControl* deleteSwitch = nullptr;
    ZGL::LabelControl* currentLabel = nullptr;
    MCAListControl* list = nullptr;
    MidiControllerMap* map = nullptr;

private:
    // The first selected row, -1 when none.
    int32_t selectedRow() const;
    bool rowIsUser(int32_t row) const;
};

// Registers the form class "OptionsMidiSubform" and the control class "MCAListControl".
void registerOptionsMidiSubform();

} // namespace OV::HALVION
