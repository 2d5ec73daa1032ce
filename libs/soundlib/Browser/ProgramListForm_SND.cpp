// The browser's program-list pane.
#include "soundlib/Browser/ProgramListForm_SND.h"

#include "framework/DragDrop_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "gp/FatalError_GP.h"
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "soundlib/Browser/BrowserListOperations_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"

#include <memory>

namespace OV::SND {

namespace {

// Connects a program list with the mouse, the entry menu and drag and drop. Opening the form finds
// the list and registers the form as listener. List events then arrive through onControlEvent and
// go on to onListEvent, while raw right clicks and the end of a drag arrive through handleEvent.
// An entry drag is tracked in entryDrag and draggedRow: dragBegins sets them, a drop on the list
// itself updates the row, and dragFinished reads and clears them. The sub-form control at the end
// creates the form and passes its instrument on.
constexpr int32_t rightButton = 2;
constexpr int32_t releaseAction = 2;
constexpr int32_t doubleClickAction = 3;
// Rows count from 0, so the last valid one is one below the total: with a total of 128 it would be
// 127.
constexpr int32_t lastRow = ProgramListControl::rowTotal - 1;

} // namespace

PresetDragData::PresetDragData(int32_t sourceRow) : row(sourceRow) {
    // dragOver and drop ask for a drag object of this same type, so an entry drag is recognised
    // only while both sides use getPresetDragType().
    typeId = getPresetDragType();
}

// ---- the form ------------------------------------------------------------------------------------------

ProgramListForm::ProgramListForm() {
    entryMenu.setId(entryMenuId);
}

// Both registrations name this form by pointer, so they are withdrawn here. The list is null if
// the form never opened.
ProgramListForm::~ProgramListForm() {
    if (list != nullptr) list->removeListener(this);
    entryMenu.removeListener(this);
}

// Before the first open there is no list, so the pointer is only stored and open() hands it over
// later.
void ProgramListForm::setInstrument(Instrument* value) {
    instrument = value;
    if (list == nullptr) return;
    list->setInstrument(value);
    list->redraw();
}

void ProgramListForm::open() {
    // Read before the base call, which may change isOpen; a repeated open of an open form then
    // stops after the base's part.
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    // The qualified name is needed because ProgramListControl has a static function typeName()
    // that hides the base's member of that name. Comparing it also rejects a control that passes
    // the type search but was registered under another name.
    if (!findControlOfType(list, listId) || list->ZGL::Control::typeName != ProgramListControl::typeName())
        GP::reportFatalError(__FILE__, __LINE__,
                             "ProgramListForm_SND: control 4 is no SND::ProgramListControl");
    // The flag is not reset when the form closes, so opening it again does not register the form a
    // second time, which could deliver events twice.
    if (!listening) {
        list->addListener(this);
        entryMenu.addListener(this);
        listening = true;
    }
    if (instrument != nullptr) {
        list->setInstrument(instrument);
        list->redraw();
    }
}

bool ProgramListForm::openEntryMenu(int32_t x, int32_t y) {
    if (list == nullptr) return false;
    const GP::Rect& r = list->ZGL::Control::rect;
    // The right and bottom edges lie outside: for a list from left 10 to right 110, x = 109 opens
    // the menu and x = 110 does not.
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    // The menu acts on the first selected row, not on the row under the pointer.
    const int32_t row = list->firstSelectedRow();
    if (row < 0) return false;
    // The same menu object serves each click, so items of the previous one must go or they would
    // pile up.
    entryMenu.removeAllItems();
    // The row comes from the control and the list from the instrument, so the index is checked
    // against the actual size before it is used. An empty path marks an entry not in use, which
    // leaves only "Remove All".
    if (instrument != nullptr && static_cast<size_t>(row) < instrument->programList.size() &&
        !instrument->programList[static_cast<size_t>(row)].path.empty()) {
        entryMenu.addItem("Remove", nullptr, removeCommand);
        entryMenu.addSeparator();
    }
    entryMenu.addItem("Remove All", nullptr, removeAllCommand);
    entryMenu.open({x, y}, this, true, true);
    return true;
}

bool ProgramListForm::runMenuCommand(int32_t command) {
    if (list == nullptr) return false;
    if (command == removeCommand) {
        list->removeSelectedEntry();
        return true;
    }
    // The command counts as handled whatever the answer to the question was; only Yes empties the
    // list.
    if (command == removeAllCommand) {
        if (GP::showMessageBox("Do you want to remove all entries from the program list?", 2, GP::kAnswerNo,
                               0, nullptr) == GP::kAnswerYes)
            list->removeAllEntries();
        return true;
    }
    return false;
}

bool ProgramListForm::handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) {
    if (id == UIA::EventId::mouseButton && data != nullptr) {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        if (mouse->buttonOrDelta == rightButton) {
            // Only the release opens the menu; the press and the double click never reach the list, so a
            // right click leaves the selection as it was.
            if (mouse->actionOrVertical != releaseAction) return true;
            // When no menu opens, because the point is outside the list or no row is selected, the
            // release falls through to the base form.
            if (openEntryMenu(mouse->x, mouse->y)) return true;
        }
    }
    if (id == UIA::EventId::dragFinished) {
        const auto* finished = static_cast<const UIA::DragFinishedEventData*>(data);
        // Only a drag that no target took removes its entry; one called off with Escape keeps it.
        if (entryDrag && finished != nullptr && finished->effect == UIA::DropEffect::nothingAccepted &&
            list != nullptr)
            list->removeEntry(draggedRow);
        // Cleared on each finished drag, whether or not an entry was removed; otherwise a later
        // drag that did not start from this list could remove a row.
        entryDrag = false;
        draggedRow = -1;
        return true;
    }
    return Form::handleEvent(id, data, extra);
}

bool ProgramListForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (static_cast<int32_t>(controlId) == entryMenuId) {
        if (eventId != ZGL::ControlEvent::changed) return false;
        const int32_t index = data != nullptr ? data->row : entryMenu.selectedIndex;
        // The command is read from the item and not from its position, because positions shift.
        // For an entry in use index 0 is "Remove" and index 2 "Remove All"; for an empty one
        // "Remove All" is at index 0.
        const ZGL::PopupMenuEntry* entry = entryMenu.item(index);
        if (entry == nullptr || entry->separator) return true;
        runMenuCommand(static_cast<int32_t>(entry->value));
        return true;
    }
    if (static_cast<int32_t>(controlId) == listId) return onListEvent(eventId, data);
    return false;
}

bool ProgramListForm::onListEvent(uint32_t eventId, ZGL::ControlEventData* data) {
    if (data == nullptr || list == nullptr) return false;
    switch (eventId) {
    case ZGL::DETAIL::ListEvent::cellPressed: {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data->data);
        // The list forwards different input as a pressed cell. The code is checked before the
        // mouse data is used, since data->data is an untyped pointer whose meaning depends on it.
        if (data->code != static_cast<int32_t>(UIA::EventId::mouseButton) || mouse == nullptr ||
            mouse->actionOrVertical != doubleClickAction || instrument == nullptr)
            return false;
        if (data->row >= 0 && data->row <= lastRow)
            instrument->loadProgramListEntry(static_cast<uint32_t>(data->row), 1);
        return true;
    }
    case ZGL::DETAIL::ListEvent::dragBegins: {
        if (data->row < 0 || data->row > lastRow) return false;
        // Both are set before the drag starts, because the drag runs a modal loop: drop and
        // dragFinished can arrive before startObjectDragFrom returns.
        entryDrag = true;
        draggedRow = data->row;
        UIA::dragDropDelegate().startObjectDragFrom(this, std::make_shared<PresetDragData>(data->row),
                                                    UIA::DropEffect::move, 0, nullptr, nullptr);
        // The drag loop had the release; what comes after it leaves the selection the drop made.
        list->dragJustEnded = true;
        return true;
    }
    case ZGL::DETAIL::ListEvent::dragOver:
        // The range test comes first, so dragOver and drop can take the row as valid.
        return data->row >= 0 && data->row <= lastRow && dragOver(data);
    case ZGL::DETAIL::ListEvent::drop:
        return data->row >= 0 && data->row <= lastRow && drop(data);
    default:
        return false;
    }
}

bool ProgramListForm::dragOver(ZGL::ControlEventData* data) {
    auto* drag = static_cast<UIA::DragOverEventData*>(data->data);
    if (instrument == nullptr || drag == nullptr ||
        data->code != static_cast<int32_t>(UIA::EventId::dragOver))
        return false;
    // Files are tested before entries. The fileDrag flag on the list follows the outcome on each
    // move over it, so it is taken back once something else is dragged.
    if (dragDataHasSoundFile(drag)) {
        list->fileDrag = true;
        drag->chooseDropEffect(list, UIA::DropEffect::link);
        return true;
    }
    list->fileDrag = false;
    const uint64_t presetType = getPresetDragType();
    if (!UIA::hasDragObject(drag, &presetType)) return false;
    drag->chooseDropEffect(list, UIA::DropEffect::move);
    return true;
}

bool ProgramListForm::drop(ZGL::ControlEventData* data) {
    auto* dropped = static_cast<UIA::DragEventData*>(data->data);
    if (instrument == nullptr || dropped == nullptr || data->code != static_cast<int32_t>(UIA::EventId::drop))
        return false;
    const int32_t target = data->row;
    // Once the drag carries files, the entry path below is not tried, even if none of them fits.
    // The first path in the sound file group fills the target row and the rest are ignored; with
    // no such path the drop is refused.
    if (const auto files = UIA::dragDropDelegate().getFileList(dropped);
        files.has_value() && !files->empty()) {
        GP::FileTypeGroup* sounds = getSoundFilesGroup();
        for (const std::filesystem::path& path : *files) {
            if (sounds == nullptr || !GP::fileTypeGroupContainsPath(path, sounds)) continue;
            instrument->setProgramListEntry(static_cast<uint32_t>(target), path);
            list->redraw();
            return true;
        }
        return false;
    }
    const uint64_t presetType = getPresetDragType();
    const auto* entry = dynamic_cast<PresetDragData*>(UIA::getDragObject(dropped, &presetType));
    if (entry == nullptr) return false;
    const int32_t source = entry->row;
    if (source == target) return true;
    // The list decides where the entry ends up, so the code below works with the returned row
    // instead of the target. A negative result means nothing moved, and the selection and host are
    // left alone.
    const int32_t landed = list->moveEntry(source, target);
    if (landed < 0) return true;
    // The entry the drag took is now here; a drag that then found no target would remove this one.
    if (entryDrag && draggedRow == source) draggedRow = landed;
    list->selectRow(landed);
    list->tellHost();
    return true;
}

// ---- the sub-form control ------------------------------------------------------------------------------

void ProgramListSubForm::setInstrument(Instrument* value) {
    // Kept here as well as in the form, since the form may not exist yet; createEmbeddedForm
    // passes the stored value on.
    instrument = value;
    if (ProgramListForm* form = programListForm()) form->setInstrument(value);
}

ZGL::Form* ProgramListSubForm::createEmbeddedForm() {
    auto* form = new ProgramListForm;
    form->setInstrument(instrument);
    return form;
}

ProgramListForm* ProgramListSubForm::programListForm() const {
    // Gives null both when nothing is embedded and when the embedded form is of another type, so
    // callers must check.
    return dynamic_cast<ProgramListForm*>(embedded);
}

} // namespace OV::SND
