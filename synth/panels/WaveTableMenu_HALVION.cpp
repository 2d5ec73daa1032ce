/*
 * Shows the wavetable names as a grid, one column per category, in an overlay that takes the mouse
 * capture. popupAt records the listener and the cell to mark, then has the form manager show the
 * grid; setOwner fits it to its contents and the form's height, and clearOwner drops the listener
 * and the highlights. The menu listens to itself: onControlEvent turns its own cellReleased into a
 * chosenEvent with row and column for the recorded listener. Cells without a name are drawn blank
 * and can be neither marked nor chosen.
 */
#include "synth/panels/WaveTableMenu_HALVION.h"

#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "synth/instrument/WavetableNames_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <string>

namespace OV::HALVION {

// The loops and holdsWavetable index the name tables with rows and columns as limits, so a
// mismatch would read outside them.
static_assert(WaveTableMenu::rows == wavetableSlotCount && WaveTableMenu::columns == wavetableCategoryCount);

WaveTableMenu::WaveTableMenu() {
    id = controlId;
    setSelectionMode(1);
    setCellEditingEnabled(false);
    setDropOntoRowsEnabled(false);
    setDefaultColumnWidth(columnWidth);
    setDefaultRowHeight(rowHeight);
    // The grid lines between the cells and the column titles in the title colour, the cells in the body's.
    setGridColour(titleColour);
    setGridFillKind(ZGL::DETAIL::PanelItem::SolidPanel);
    headerItem.font.id = titleFontId;
    headerItem.setKind(ZGL::DETAIL::PanelItem::SolidPanel);
    headerItem.setColour(titleColour);
    cellItem.font.id = cellFontId;
    cellItem.setKind(ZGL::DETAIL::PanelItem::SolidPanel);
    cellItem.setColour(bodyColour);
    // The same colour as the body hides the list's own selection; drawCell colours the marked cell
    // itself.
    cellItem.selectionColour = bodyColour;
    setColumnCount(columns);
    for (int32_t c = 0; c < columns; ++c)
        setColumn(c, std::string(EditorLabels::wavetableCategoryNames[static_cast<size_t>(c)]), columnWidth);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t row = addRow();
        // The name table is indexed category first, the grid row first, so the two indices swap
        // places here.
        for (int32_t c = 0; c < columns; ++c)
            setCellText(row, c,
                        std::string(wavetableNames[static_cast<size_t>(c)][static_cast<size_t>(r)].longName));
    }
    // Without this, events the menu raises through notifyListeners would not reach its own
    // onControlEvent. The destructor undoes it.
    addListener(this);
}

WaveTableMenu::~WaveTableMenu() {
    removeListener(this);
}

bool WaveTableMenu::holdsWavetable(int32_t row, int32_t column) {
    // Callers pass unchecked cells, such as -1 for a point outside the grid, so the range is
    // tested before the name is read.
    if (row < 0 || row >= rows || column < 0 || column >= columns) return false;
    return !wavetableNames[static_cast<size_t>(column)][static_cast<size_t>(row)].longName.empty();
}

void WaveTableMenu::popupAt(ZGL::Point at, ZGL::ControlListener* listener, int32_t row, int32_t column) {
    if (formManager == nullptr) return;
    // An earlier showing is ended before the new state is stored, because clearOwner wipes the
    // listener and the marked cell.
    hideMenu();
    ownerListener = listener;
    selectedRow = holdsWavetable(row, column) ? row : -1;
    selectedColumn = selectedRow != -1 ? column : -1;
    anchorLeft = at.x;
    pressedInside = false;
    const GP::Rect& r = Control::rect;
    // Moves the grid and keeps its size: a rectangle from 10 to 210 placed at x 300 runs from 300
    // to 500.
    setRect({at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
    formManager->showOverlayControl(this);
    if (owner != nullptr) owner->setMouseCapture(this);
    ownerListener = listener;
}

void WaveTableMenu::hideMenu() {
    // The manager is asked to hide its overlay only if that overlay is this menu, so a call while
    // the menu is not shown does nothing.
    if (owner != nullptr && formManager != nullptr && formManager->overlay.holdsControl(this))
        formManager->hideOverlayControl();
}

bool WaveTableMenu::handleEvent(uint32_t eventId, UIA::EventData* data) {
    // Read before the base class handles the event, since that may end the capture; the comparison
    // afterwards needs the earlier state.
    const bool heldCapture = hasMouseCapture();
    const bool used = ListControl2::handleEvent(eventId, data);
    if (eventId == ZGL::ControlEvent::changed) {
        // The capture ended: the menu goes.
        hideMenu();
        return true;
    }
    if (heldCapture && owner != nullptr && !hasMouseCapture()) owner->releaseMouseCapture();
    switch (eventId) {
    case UIA::EventId::mouseButton: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        if (mouse == nullptr) return used;
        const ZGL::Point p{mouse->x, mouse->y};
        const GP::Rect& r = Control::rect;
        // The right and bottom edges count as outside: with edges at 100 and 300, x 299 is inside
        // and x 300 is not.
        const bool inside = r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
        if (mouse->actionOrVertical != 2 && !inside) {
            hideMenu();
            return true;
        }
        if (mouse->actionOrVertical != 2) {
            pressedInside = false;
            return true;
        }
        // The release of the click that opened the menu chooses nothing, wherever the menu moved to.
        if (inside && pressedInside) {
            const ZGL::DETAIL::ListCell cell = cellAtPoint(p);
            if (cell.row != -1 && cell.column != -1) {
                ZGL::ControlEventData note(static_cast<int32_t>(UIA::EventId::mouseButton), data);
                note.row = cell.row;
                note.column = cell.column;
                notifyListeners(cellReleased, &note, false);
            }
            return true;
        }
        return true;
    }
    case UIA::EventId::mouseMove: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        if (mouse == nullptr) return used;
        const ZGL::DETAIL::ListCell cell = cellAtPoint({mouse->x, mouse->y});
        const bool holds = holdsWavetable(cell.row, cell.column);
        const int32_t row = holds ? cell.row : -1, column = holds ? cell.column : -1;
        // Moves within one cell cause no redraw.
        if (row != hoverRow || column != hoverColumn) {
            hoverRow = row;
            hoverColumn = column;
            redraw();
        }
        return true;
    }
    case UIA::EventId::keyDown: {
        const auto* key = static_cast<UIA::KeyEventData*>(data);
        // The mask drops the bits above the low 17, so they do not affect the match.
        if (key != nullptr && (key->keyCode & 0x1FFFF) == UIA::KeyCode::escape) {
            hideMenu();
            return true;
        }
        return used;
    }
    default:
        return used;
    }
}

void WaveTableMenu::drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) {
    if (ownerListener == nullptr) return;
    if (!holdsWavetable(row, column)) {
        cellItem.draw(picture, r, r, std::string_view(), false, false);
        return;
    }
    const bool selected = row == selectedRow && column == selectedColumn;
    const bool hovered = row == hoverRow && column == hoverColumn;
    // The marked cell keeps its colour even under the pointer.
    cellItem.setColour(selected ? selectedColour : hovered ? hoverColour : bodyColour);
    std::string text;
    getCellText(row, column, text);
    cellItem.draw(picture, r, r, std::string_view(text), false, false);
    // One cellItem draws all the cells, and the blank ones use whatever colour it has, so the body
    // colour must be restored.
    cellItem.setColour(bodyColour);
}

void WaveTableMenu::setOwner(ZGL::Form* form) {
    ListControl2::setOwner(form);
    deselectAllRows(false);
    setDefaultRowHeight(rowHeight);
    if (form == nullptr) return;
    const int32_t width = leftInset() + rightInset() + contentWidth();
    const int32_t height = topInset() + bottomInset() + contentHeight();
    // The left edge comes from anchorLeft, not from the present rectangle.
    GP::Rect r{anchorLeft, Control::rect.top, anchorLeft + width, Control::rect.top + height};
    const int32_t limit = form->getSize().height;
    // A grid that would run past the form's bottom is moved up by the excess. With a limit of 600,
    // a top of 300 and a height of 400, the bottom is 700, so the top becomes 200.
    if (r.bottom > limit) {
        r.top -= r.bottom - limit;
        r.bottom = limit;
    }
    setRect(r);
}

void WaveTableMenu::clearOwner() {
    ListControl2::clearOwner();
    ownerListener = nullptr;
    selectedRow = -1;
    selectedColumn = -1;
    if (hoverRow != -1 || hoverColumn != -1) {
        hoverRow = hoverColumn = -1;
        redraw();
    }
    deselectAllRows(false);
}

bool WaveTableMenu::onControlEvent(uint32_t sender, uint32_t eventId, ZGL::ControlEventData* data) {
    if (sender != static_cast<uint32_t>(id)) return ListControl2::onControlEvent(sender, eventId, data);
    if (eventId == cellReleased) {
        if (data == nullptr || !holdsWavetable(data->row, data->column)) return true;
        // Copied before hideMenu, because clearOwner sets the member to null.
        ZGL::ControlListener* listener = ownerListener;
        ZGL::ControlEventData choice(static_cast<int32_t>(chosenEvent), nullptr);
        choice.row = data->row;
        choice.column = data->column;
        deselectAllRows(false);
        hideMenu();
        if (listener != nullptr) listener->onControlEvent(static_cast<uint32_t>(id), chosenEvent, &choice);
        return true;
    }
    if (eventId == chosenEvent) {
        deselectAllRows(false);
        return true;
    }
    return false;
}

} // namespace OV::HALVION
