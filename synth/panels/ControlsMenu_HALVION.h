// The controls menu: a right click on a learnable knob shows the parameter's name and MIDI controller and
// offers MIDI learn, and for the eight macro knobs clearing a macro and swapping it with another. The menu
// only shows the rows and turns the chosen one into one of the instrument's learn commands; the controller
// map holds the learn state. The MIDI rows are shared with the modulation-slot menu. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::HALVION {

// The MIDI rows of a parameter's menu as the controller map and the instrument give them.
struct MidiLearnRows {
    std::string title;  // Control "name"
    std::string status; // "Midi CC ID: n" or "Not Midi-CC'd"
    std::string stopText;
    bool learnEnabled = false;
    bool removeEnabled = false;
    bool stopEnabled = false;
};

// The length of the parameter names the menus show.
inline constexpr int32_t menuNameLength = 17;

MidiLearnRows midiLearnRows(HalvionInstrument& instrument, int32_t parameterId);

// A new text row of the editor's menus; an enabled row that is not selectable is an information line.
ZGL::DETAIL::CommonMenuEntry* newMenuRow(std::string text, bool enabled = true, bool selectable = true);
// The top-level entry at a row of the popup, null when there is none or it is no text row.
ZGL::DETAIL::CommonMenuEntry* menuRowAt(ZGL::PopupMenuControl& popup, uint32_t row);
// A level of one of the editor's menus has opened (the event's record): its disabled rows keep the menu's
// body behind their grey text.
void styleMenuLevel(const ZGL::ControlEventData* data);
// Opens the popup at a point of the form in the form manager's overlay; false outside a form manager.
bool openInOverlay(ZGL::PopupMenuControl& popup, ZGL::Form& form, ZGL::Point point);

class ControlsMenu : public ZGL::ControlListener {
public:
    // The instrument's learn commands.
    enum Action : int32_t {
        startLearn = 0,
        stopLearn = 1,
        removeController = 2,
        clearMacro = 3,
        swapMacros = 4
    };
    static constexpr int32_t macroCount = 8;

    struct ActionPair {
        int32_t action = 0;
        int32_t value = -1;
    };

    ControlsMenu();
    ~ControlsMenu() override;

    void setInstrument(HalvionInstrument* value) { instrument = value; }
    // Stores the owner and listens to the popup; called from the owner's set-up.
    void attach(FormBase* owner);
    // Fills the menu for the parameter and opens it at a point of the owner's top frame; ids above 201,
    // a menu without instrument or owner, or an owner outside a form manager open nothing (false).
    bool popupForParameter(ZGL::Point framePoint, int32_t parameterId);
    // The popup's own events only: a choice becomes a learn command; every list event is taken.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    HalvionInstrument* instrument = nullptr;
    FormBase* ownerForm = nullptr;
    ZGL::PopupMenuControl popup;
    ActionPair learnAction, removeAction, stopAction, clearMacroAction;
    int32_t currentParameter = -1;
};

} // namespace OV::HALVION
