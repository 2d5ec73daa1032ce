// The striped browser list base.
#include "soundlib/Browser/BrowserListControl_SND.h"

#include "framework/Picture_UIA.h"
#include "soundlib/Init_SND.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

namespace OV::SND {

// The two stripe colours are read from the colour table once, here; rowColour hands them out at
// each draw, and drawCell, drawBlankRow and the cell editor use what it returns.
BrowserListControl::BrowserListControl() {
    oddRowColour = getBrowserColour(1, 1);
    evenRowColour = getBrowserColour(1, 2);
    drawEmptyRows = true;
    setColumnCount(1);
    setCellEditingEnabled(true);
    setDropOntoRowsEnabled(true);
}

// Runs before a stripe first goes into cellItem.colour. The flag keeps a later call from saving a
// stripe as the list's own colour.
void BrowserListControl::takeOwnCellColour() {
    if (ownCellColourTaken) return;
    ownCellColour = cellItem.colour;
    ownCellColourTaken = true;
}

uint32_t BrowserListControl::rowColour(int32_t row) const {
    // Row 0 is even and row 3 odd. Blank rows go by the same parity, so with five rows the first
    // blank one, row 5, continues the stripes as an odd row.
    const uint32_t colour = (row & 1) != 0 ? oddRowColour : evenRowColour;
    if (colour != 0) return colour;
    return ownCellColourTaken ? ownCellColour : cellItem.colour;
}

int32_t BrowserListControl::firstSelectedRow() const {
    const int32_t n = rowCount();
    for (int32_t row = 0; row < n; ++row)
        if (isRowSelected(row)) return row;
    return -1;
}

void BrowserListControl::drawBlankRowExtra(int32_t, UIA::Picture&, const GP::Rect&) {}

bool BrowserListControl::sendNotification(uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId == ZGL::DETAIL::ListEvent::editStarted && data != nullptr) {
        const auto* started = static_cast<ZGL::DETAIL::ListEditStartedData*>(data);
        const uint32_t colour = rowColour(started->row);
        // Text and value editors take the row's colour; another kind of editor keeps its own. The
        // base gets the event in either case.
        if (auto* text = dynamic_cast<ZGL::TextEditControl*>(started->editor); text != nullptr)
            text->panelItem().setColour(colour);
        else if (auto* value = dynamic_cast<ZGL::ValueEditControl*>(started->editor); value != nullptr)
            value->item.setColour(colour);
    }
    return ListControl2::sendNotification(eventId, data);
}

void BrowserListControl::drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) {
    takeOwnCellColour();
    colourGuard = true;
    // The cell item is shared by the cells, so its colour is set anew before each one is drawn.
    cellItem.colour = rowColour(row);
    colourGuard = false;
    ListControl2::drawCell(picture, row, column, r);
}

void BrowserListControl::drawBlankRow(UIA::Picture& picture, int32_t row, int32_t firstColumn,
                                      int32_t lastColumn) {
    const uint32_t colour = rowColour(row);
    GP::Rect whole{0, 0, 0, 0};
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        const GP::Rect cell = cellRect(row, column);
        picture.fillRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, colour);
        // The first cell starts the rectangle and each further one moves its right and bottom
        // edges. With no columns to draw it stays empty, and the hook is still called.
        whole = column == firstColumn ? cell : GP::Rect{whole.left, whole.top, cell.right, cell.bottom};
    }
    drawBlankRowExtra(row, picture, whole);
}

void BrowserListControl::drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn,
                                 int32_t lastColumn) {
    if (row < rowCount())
        ListControl2::drawRow(picture, row, firstColumn, lastColumn);
    else
        drawBlankRow(picture, row, firstColumn, lastColumn);
}

void BrowserListControl::invalidate(uint32_t flags) {
    if (colourGuard) return;
    ListControl2::invalidate(flags);
}

void BrowserListControl::setOwner(ZGL::Form* form) {
    // The base attaches first; then the flag is cleared, as takeOwnCellColour would otherwise
    // return at once and keep the colour saved earlier.
    ListControl2::setOwner(form);
    ownCellColourTaken = false;
    takeOwnCellColour();
}

} // namespace OV::SND
