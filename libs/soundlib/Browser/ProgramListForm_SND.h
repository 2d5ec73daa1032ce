// The browser's program-list pane: the sub-form control the browser form embeds ("SND::ProgramListSubForm"),
// the form it shows (form 6006: the caption, control 1, and the program list, control 4) and the entry
// drag's payload. The form loads an entry on a double click, offers "Remove" and "Remove All" on a right
// click, fills an entry with a dropped sound file, moves an entry dropped on another place, and removes an
// entry dragged out to where nothing takes it. Main thread; a drag runs Qt's modal drag loop.
#pragma once

#include "framework/ClipBoardFormat_UIA.h"
#include "soundlib/Browser/ProgramListControl_SND.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <cstdint>

namespace OV::SND {

class Instrument;

// A dragged program-list entry: the row it was taken from.
class PresetDragData : public UIA::DragDropData {
public:
    explicit PresetDragData(int32_t sourceRow);
    int32_t row = -1;
};

class ProgramListForm : public ZGL::Form, public ZGL::ControlListener {
public:
    static constexpr int32_t formId = 6006;
    static constexpr int32_t captionId = 1;
    static constexpr int32_t listId = 4;
    static constexpr int32_t entryMenuId = 100;
    static constexpr int32_t removeCommand = 1010;
    static constexpr int32_t removeAllCommand = 1015;

    ProgramListForm();
    ~ProgramListForm() override;

    // The list gets it as the form opens, or at once when it is open.
    void setInstrument(Instrument* value);
    Instrument* getInstrument() const { return instrument; }

    // The first open finds the list (control 4 must be a "SND::ProgramListControl", else fatal) and
    // listens to it and to the entry menu; with an instrument the list gets it and redraws.
    void open() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // The right button's menu over the list and the end of an entry drag; the rest is the base form's.
    bool handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) override;

    // The entry menu at the point (form coordinates) for the selected row: "Remove" and a separator for an
    // entry in use, then "Remove All". False without a selected row or outside the list.
    bool openEntryMenu(int32_t x, int32_t y);
    // 1010 removes the selected entry; 1015 asks and, on Yes, removes every entry. False for others.
    bool runMenuCommand(int32_t command);

    // Control 4; null before the form opened.
    ProgramListControl* list = nullptr;
    ZGL::PopupMenu entryMenu;
    // From the start of an entry drag until it ended.
    bool entryDrag = false;
    // The row the drag took the entry from; where the entry is when the drag ends (a drop on the list
    // itself moves it).
    int32_t draggedRow = -1;

private:
    bool onListEvent(uint32_t eventId, ZGL::ControlEventData* data);
    bool dragOver(ZGL::ControlEventData* data);
    bool drop(ZGL::ControlEventData* data);

    Instrument* instrument = nullptr;
    bool listening = false;
};

class ProgramListSubForm : public ZGL::SubFormControl {
public:
    static const char* registeredName() { return "SND::ProgramListSubForm"; }
    static ZGL::Control* create() { return new ProgramListSubForm; }

    ProgramListSubForm() { formId = ProgramListForm::formId; }

    // The instrument the program list belongs to (not owned); given to the form when the control makes it
    // and to a form already made.
    void setInstrument(Instrument* value);
    Instrument* getInstrument() const { return instrument; }
    // A program-list form with the instrument.
    ZGL::Form* createEmbeddedForm() override;
    // The embedded program-list form; null before the control was attached.
    ProgramListForm* programListForm() const;

private:
    Instrument* instrument = nullptr;
};

} // namespace OV::SND
