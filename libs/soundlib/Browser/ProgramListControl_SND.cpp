// The browser's program list.
#include "soundlib/Browser/ProgramListControl_SND.h"

#include "abFramework/InterfaceBase_AB.h"
#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/BrowserListOperations_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <algorithm>
#include <string>

namespace OV::SND {

// Shows an instrument's program list as numbered, named rows and edits that list in place. Joining
// a form sets up the colours, columns and highlight font; after that, drawing, keys and edits work
// straight on instrument->programList by row index. That list may be shorter than the fixed row
// count, or there may be no instrument at all, so the methods test for both before they index.
// Removing entries redraws and tells the host, while moveEntry does neither and leaves both to its
// caller.
void ProgramListControl::setOwner(ZGL::Form* form) {
    // The font goes back before the base call takes the new form, because releaseOwnFonts finds
    // the font manager through owner. Setting the same form again keeps the font.
    if (owner != nullptr && owner != form) releaseOwnFonts();
    BrowserListControl::setOwner(form);
    if (form == nullptr) return;
    setHeaderHidden(true);
    setDefaultRowHeight(getListRowHeight(3));
    // A colour of 0 leaves the list's own selection colour in place; the two row colours below are
    // taken as they come.
    if (const uint32_t selection = getBrowserColour(3, 0); selection != 0) setCellSelectionColour(selection);
    oddRowColour = getBrowserColour(3, 1);
    evenRowColour = getBrowserColour(3, 2);
    setSortOnHeaderClick(false);
    sortOnHeaderClick = false;
    setColumnCount(2);
    const ZGL::Font* font = cellFont();
    const int32_t numberWidth =
        font != nullptr ? font->textWidth("199", 3) + cellLeftMargin() + cellRightMargin() : 20;
    // The 128 rows always take the vertical bar; the name column ends where it begins.
    const int32_t listWidth = Control::rect.right - Control::rect.left - barThickness();
    setColumnWidth(0, numberWidth);
    // The name column gets what the number column and the gap leave. With a listWidth of 185, a
    // number column of 30 and a gap of 1 it is 185 - 30 - 1 = 154. The lower bound of 1 keeps the
    // width positive when the control is very narrow.
    setColumnWidth(1, std::max(1, listWidth - numberWidth - columnGap()));
    setRowCount(rowTotal, true);
    setCellEditingEnabled(true);
    setDropOntoRowsEnabled(true);
    setFontId(highlightFont, getAttributeListFonts()[2]);
}

void ProgramListControl::releaseOwnFonts() {
    ZGL::FontManager* fonts = owner != nullptr ? owner->fontManager() : nullptr;
    highlightFont.release(fonts);
}

void ProgramListControl::clearOwner() {
    // Must come before the base call: releaseOwnFonts still needs owner to reach the font manager.
    releaseOwnFonts();
    BrowserListControl::clearOwner();
}

void ProgramListControl::setInstrument(Instrument* value) {
    instrument = value;
    setPresetMaster(value);
}

void ProgramListControl::getCellValue(int32_t row, int32_t column, ZGL::AlphaNumericalValue& out) const {
    // The value becomes an empty text first, so a row out of range or without an entry shows a
    // blank cell instead of what the caller's value held before.
    out = ZGL::AlphaNumericalValue();
    out.type = ZGL::Value::TextType;
    if (row < 0 || row >= rowTotal) return;
    if (column == 0) {
        out.text = std::to_string(row + 1);
    } else if (column == 1 && instrument != nullptr &&
               static_cast<size_t>(row) < instrument->programList.size()) {
        out.text = instrument->programList[static_cast<size_t>(row)].name;
    }
}

int32_t ProgramListControl::dropMode(const ZGL::DETAIL::ListCell& cell) {
    if (fileDrag || instrument == nullptr || cell.row < 0 ||
        static_cast<size_t>(cell.row) >= instrument->programList.size())
        return 2;
    // An entry counts as unused here when its name is empty, whereas drawing, Enter and removal go
    // by its path.
    return instrument->programList[static_cast<size_t>(cell.row)].name.empty() ? 2 : 1;
}

std::filesystem::path ProgramListControl::currentSoundPath() const {
    return browserForm != nullptr ? browserForm->currentDocPath() : std::filesystem::path();
}

void ProgramListControl::drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn,
                                 int32_t lastColumn) {
    if (browserForm == nullptr || instrument == nullptr) return;
    if (row >= rowCount() || static_cast<size_t>(row) >= instrument->programList.size()) {
        BrowserListControl::drawRow(picture, row, firstColumn, lastColumn);
        return;
    }
    const ProgramListEntry& entry = instrument->programList[static_cast<size_t>(row)];
    const std::filesystem::path current = currentSoundPath();
    // The tests for empty paths matter: without them an unused entry would equal an empty current
    // path, and every unused row would be highlighted when no sound is current.
    if (entry.path.empty() || current.empty() || entry.path != current) {
        BrowserListControl::drawRow(picture, row, firstColumn, lastColumn);
        return;
    }
    // The current sound's entry in the highlight colours; the list's own come back after the row, and
    // the changes ask for no redraw meanwhile.
    colourGuard = true;
    const uint32_t odd = oddRowColour, even = evenRowColour, selection = cellSelectionColour();
    const bool selected = isRowSelected(row);
    const uint32_t highlight = getBrowserColour(3, selected ? 4 : 3);
    if (selected && highlight != 0)
        setCellSelectionColour(highlight);
    else if (highlight != 0)
        oddRowColour = evenRowColour = highlight;
    // The entry's text in the attribute lists' selected font, which reads on the highlight.
    const ZGL::DETAIL::FontRef ownFont = cellItem.font, ownSelected = cellItem.selectedFont;
    if (highlightFont.get() != nullptr) cellItem.font = cellItem.selectedFont = highlightFont;
    // The guard covers only the swaps and is down while the row is drawn.
    colourGuard = false;
    BrowserListControl::drawRow(picture, row, firstColumn, lastColumn);
    // Puts back everything saved above, whichever branch ran. A return added between the swap and
    // this block would leave the highlight on the rows drawn afterwards.
    colourGuard = true;
    cellItem.font = ownFont;
    cellItem.selectedFont = ownSelected;
    oddRowColour = odd;
    evenRowColour = even;
    setCellSelectionColour(selection);
    colourGuard = false;
}

bool ProgramListControl::handleEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::mouseButton && data != nullptr && dragJustEnded) {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        // The left release after a drag stops here. The base never sees it, so the capture and
        // buttonHeld, which belong to the press, are cleared by hand.
        if (mouse->buttonOrDelta == 1 && mouse->actionOrVertical == 2) {
            dragJustEnded = false;
            if (hasMouseCapture()) releaseMouse();
            buttonHeld = false;
            return true;
        }
        // Another button event means that release did not come; the flag is dropped and the event
        // takes the normal path below.
        dragJustEnded = false;
    }
    // Decided before the base handles the key. If the base ends a cell edit on Enter, editing
    // would already be false afterwards, and the same Enter would also load an entry.
    const bool enterKey =
        id == UIA::EventId::keyDown && data != nullptr && !editing &&
        (static_cast<UIA::KeyEventData*>(data)->keyCode & UIA::KeyCode::keyPartMask) == UIA::KeyCode::enter;
    const bool handled = BrowserListControl::handleEvent(id, data);
    if (!enterKey || instrument == nullptr) return handled;
    const int32_t row = firstSelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= instrument->programList.size()) return handled;
    const ProgramListEntry& entry = instrument->programList[static_cast<size_t>(row)];
    // Enter on an unused entry or on the current sound loads nothing but is still reported as
    // handled.
    if (!entry.path.empty() && entry.path != currentSoundPath())
        instrument->loadProgramListEntry(static_cast<uint32_t>(row), 1);
    return true;
}

void ProgramListControl::tellHost() {
    if (instrument != nullptr && instrument->programListEnabled && instrument->host != nullptr)
        instrument->host->programListChanged(-1);
}

bool ProgramListControl::removeEntry(int32_t row) {
    if (instrument == nullptr || row < 0 || static_cast<size_t>(row) >= instrument->programList.size())
        return false;
    ProgramListEntry& entry = instrument->programList[static_cast<size_t>(row)];
    if (entry.path.empty()) return false;
    // The payload is freed while the entry still points to it; clearProgramListEntry is given only
    // the entry, not the instrument that does the freeing.
    if (entry.payload != nullptr) instrument->freeEntryPayload(entry.payload);
    clearProgramListEntry(entry);
    redraw();
    tellHost();
    return true;
}

bool ProgramListControl::removeSelectedEntry() {
    const int32_t row = firstSelectedRow();
    return row >= 0 && removeEntry(row);
}

void ProgramListControl::removeAllEntries() {
    if (instrument == nullptr) return;
    bool anyInUse = false;
    for (ProgramListEntry& entry : instrument->programList) {
        if (entry.path.empty()) continue;
        anyInUse = true;
        if (entry.payload != nullptr) instrument->freeEntryPayload(entry.payload);
        clearProgramListEntry(entry);
    }
    redraw();
    if (anyInUse) tellHost();
}

void ProgramListControl::selectRow(int32_t row) {
    deselectAllRows(false);
    // The base method is named in full because this class's one-argument selectRow hides it. The
    // redraw follows once both selection changes are done.
    ZGL::DETAIL::ListControlBase::selectRow(row, true, false);
    redraw();
}

int32_t ProgramListControl::moveEntry(int32_t from, int32_t to) {
    if (instrument == nullptr) return -1;
    auto& entries = instrument->programList;
    const auto n = static_cast<int32_t>(entries.size());
    // to names a gap between entries, so n is allowed and means the end, while from must be an
    // existing entry.
    if (from < 0 || from >= n || to < 0 || to > n || from == to) return -1;
    // A rotation, not a copy and a removal: the stored state has one owner all along.
    if (to < from) {
        // Moving up: with A B C D, from 3 and to 1 the result is A D B C, and D ends at 1.
        std::rotate(entries.begin() + to, entries.begin() + from, entries.begin() + from + 1);
        return to;
    }
    // Moving down: with A B C D, from 0 and to 3 the result is B C A D. A ends at 2, one below to,
    // because its old place closed up. With to equal to from + 1 the order stays as it is and from
    // is returned.
    std::rotate(entries.begin() + from, entries.begin() + from + 1, entries.begin() + to);
    return to - 1;
}

} // namespace OV::SND
