// A menu level: rows from the popup's entries, the pointer's move threshold, the keyboard, choosing, and
// the parent levels' highlight kept on the entries that lead to the open levels.
#include "zgl/Core/src/Controls/MenuControl_ZGL.h"

#include "framework/KeyCode_UIA.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <algorithm>

namespace OV::ZGL::DETAIL {

namespace {
// Marker values for lastPointer: unset until a first mouse move has been seen, tracking once the
// pointer has travelled far enough for rows to follow it.
constexpr Point unset{-1, -1};
constexpr Point tracking{-16, -16};

// Right and bottom edges are outside, so a point on the border of two adjoining rectangles belongs
// to one of them only.
bool inside(const GP::Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
} // namespace

// The offset is the index of the first entry this list shows: with an offset of 2, row 0 is entry
// 2 of the level.
MenuControl<ListControlDefImpl>::MenuControl(PopupMenuControlBase* owner, IndexPath path, int32_t offset)
    : popup(owner), levelPath(std::move(path)), rowOffset(offset) {}

MenuControl<ListControlDefImpl>::~MenuControl() {
    if (popup != nullptr) popup->notifyMenu(PopupMenuEvent::levelClosed, levelPath, nullptr);
}

int32_t MenuControl<ListControlDefImpl>::rowCount() const {
    if (popup == nullptr) return 0;
    // Widened to 64 bits and floored at zero, so an offset beyond the entries gives an empty list:
    // 3 entries less an offset of 5 is -2, hence 0 rows.
    const int64_t n = int64_t{popup->childCount(levelPath)} - rowOffset;
    return static_cast<int32_t>(std::max<int64_t>(0, n));
}

// Does no checking of its own; callers go through entryForRow or check the row first.
IndexPath MenuControl<ListControlDefImpl>::pathOfRow(int32_t row) const {
    IndexPath path = levelPath;
    path.push_back(static_cast<uint32_t>(row + rowOffset));
    return path;
}

MenuEntry* MenuControl<ListControlDefImpl>::entryForRow(int32_t row) const {
    // A negative sum would turn into a huge unsigned index in pathOfRow.
    if (popup == nullptr || row < 0 || row + rowOffset < 0) return nullptr;
    return popup->entryAt(pathOfRow(row));
}

void MenuControl<ListControlDefImpl>::getCellValue(int32_t row, int32_t, AlphaNumericalValue& out) const {
    out = AlphaNumericalValue();
    const MenuEntry* entry = entryForRow(row);
    // Separators have to leave before the cast to CommonMenuEntry, and their cell stays empty.
    if (entry == nullptr || entry->kind() == MenuEntry::Separator) return;
    out.text = static_cast<const CommonMenuEntry*>(entry)->text;
}

bool MenuControl<ListControlDefImpl>::isRowEnabled(int32_t row) const {
    const MenuEntry* entry = entryForRow(row);
    return entry != nullptr && entry->enabled;
}

// Stricter than the highlight, which asks only for selectable: a disabled entry can be highlighted
// but not chosen.
bool MenuControl<ListControlDefImpl>::isChoosable(int32_t row) const {
    const MenuEntry* entry = entryForRow(row);
    return entry != nullptr && entry->enabled && entry->selectable;
}

void MenuControl<ListControlDefImpl>::setRowSelected(int32_t row, bool selected) {
    // A menu has a single highlighted row, so deselecting clears it whichever row is named.
    if (!selected) {
        menuRow = -1;
        redraw();
        return;
    }
    const MenuEntry* entry = entryForRow(row);
    // Only selectable entries take the highlight, also when the list's own press handling offers one.
    if (entry == nullptr || !entry->selectable) return;
    menuRow = row;
    const IndexPath path = pathOfRow(row);
    // The popup is known to exist here, since entryForRow returns null without one. menuRow is
    // already set, so a callback that looks at this list sees the new highlight.
    popup->notifyMenu(PopupMenuEvent::highlighted, path, nullptr);
    popup->setPending(path, popup->submenuDelay);
    redraw();
}

void MenuControl<ListControlDefImpl>::scrollTo(int32_t x, int32_t y, bool unclamped) {
    if (!unclamped) {
        int32_t cw = 0, ch = 0;
        getContentSize(cw, ch);
        // Scroll offsets run from 0 down to view size minus content size: a view 100 high over
        // content of 300 allows -200 to 0. Content smaller than the view would give a positive
        // lower bound, and the min makes it 0 so that clamp gets ordered limits.
        x = std::clamp(x, std::min(0, view.right - view.left - cw), 0);
        y = std::clamp(y, std::min(0, view.bottom - view.top - ch), 0);
    }
    // A scroll that moves nothing leaves the deeper levels open: the rows they came from have not moved.
    if (x == scrollX && y == scrollY) return;
    if (popup != nullptr) popup->closeLevelsBelow(levelPath);
    ListControlDefImpl::scrollTo(x, y, true);
}

bool MenuControl<ListControlDefImpl>::releaseMouse() {
    // Cleared first, so that handleEvent goes back to treating events as menu input once the
    // capture ends.
    capturing = false;
    const bool released = ListControlDefImpl::releaseMouse();
    if (popup != nullptr) popup->activateSubForm();
    return released;
}

void MenuControl<ListControlDefImpl>::invalidate(uint32_t flags) {
    keepParentsHighlighted();
    ListControlDefImpl::invalidate(flags);
}

// Walks from this level towards the root, comparing each parent's highlight with the entry its
// child was opened from. It ends at the first parent it had to correct.
void MenuControl<ListControlDefImpl>::keepParentsHighlighted() {
    if (popup == nullptr || owner == nullptr) return;
    const MenuList* child = this;
    while (child->id > 0 && !child->levelPath.empty()) {
        MenuList* parent = popup->level(static_cast<uint32_t>(child->id - 1));
        if (parent == nullptr) return;
        // The last path element is an entry index, so the parent's offset comes off: entry 5 with
        // an offset of 2 is row 3.
        const int32_t row = static_cast<int32_t>(child->levelPath.back()) - parent->rowOffset;
        if (parent->menuRow != row) {
            // Written directly and not through setRowSelected, which would report a highlight and
            // set a pending submenu again.
            parent->menuRow = row;
            parent->redraw();
            return;
        }
        child = parent;
    }
}

bool MenuControl<ListControlDefImpl>::deeperLevelOpen() const {
    return popup != nullptr && popup->level(static_cast<uint32_t>(id) + 1) != nullptr;
}

void MenuControl<ListControlDefImpl>::highlightRow(int32_t row) {
    selectCell(row, 0, false, false, false);
}

bool MenuControl<ListControlDefImpl>::chooseRow(int32_t row) {
    if (!isChoosable(row)) return false;
    // The popup may close this level while it reports the choice: nothing of this list is used afterwards.
    PopupMenuControlBase* owner = popup;
    owner->chooseEntry(pathOfRow(row));
    return true;
}

// Step is -1 or 1. Rows that cannot be chosen are skipped, and the highlight stays put when no
// other row qualifies.
void MenuControl<ListControlDefImpl>::stepHighlight(int32_t step) {
    const int32_t n = rowCount();
    if (n <= 0) return;
    auto take = [&](int32_t row) {
        highlightRow(row);
        const GP::Rect cell = cellRect(row, 0);
        const int32_t top = cell.top + Control::rect.top + scrollY,
                      bottom = cell.bottom + Control::rect.top + scrollY;
        // A row that is fully visible is not scrolled to, because a scroll that moves the list
        // closes the deeper levels.
        if (top < view.top || bottom > view.bottom) scrollRowIntoView(row);
    };
    // With no valid highlight, up starts from the last row and down from the first.
    if (menuRow < 0 || menuRow >= n) {
        for (int32_t row = step < 0 ? n - 1 : 0; row >= 0 && row < n; row += step)
            if (isChoosable(row)) return take(row);
        return;
    }
    int32_t row = menuRow;
    // Wraps at both ends: with 5 rows and the highlight on row 4, stepping down reaches 5, which
    // becomes 0. Coming back round to menuRow ends the search.
    for (int32_t i = 0; i < n; ++i) {
        row += step;
        if (row < 0) row = n - 1;
        if (row >= n) row = 0;
        if (row == menuRow) return;
        if (isChoosable(row)) return take(row);
    }
}

bool MenuControl<ListControlDefImpl>::handleEvent(uint32_t eventId, UIA::EventData* data) {
    // Read before the base handles the event, so that a capture begun during this call can be told
    // from an older one below.
    const bool capturedBefore = hasMouseCapture();
    // While the list holds a capture of its own, events skip the menu handling and go straight to
    // the base.
    if (!capturing && data != nullptr) {
        switch (eventId) {
        case UIA::EventId::mouseButton: {
            auto* mouse = static_cast<UIA::MouseEventData*>(data);
            // The highlighted row is chosen, not the one under the pointer. The event counts as
            // used even if chooseRow refuses, and the return follows at once because the choice
            // may have destroyed this list.
            if (mouse->actionOrVertical == 2 && menuRow >= 0 && inside(view, mouse->x, mouse->y)) {
                chooseRow(menuRow);
                return true;
            }
            break;
        }
        case UIA::EventId::mouseMove: {
            if (capturedBefore) break;
            auto* mouse = static_cast<UIA::MouseEventData*>(data);
            // The first move only records where the pointer is, so a menu that opens beneath a
            // resting pointer does not highlight a row by itself.
            if (lastPointer == unset) {
                lastPointer = {mouse->x, mouse->y};
                break;
            }
            if (!(lastPointer == tracking)) {
                const int64_t dx = mouse->x - lastPointer.x, dy = mouse->y - lastPointer.y;
                // The pointer must get 5 units away from the recorded point: a move of 3 and 4
                // gives 25 and passes, 4 and 2 gives 20 and does not. The point is not updated
                // meanwhile, so slow movement adds up.
                if (dx * dx + dy * dy < 25) break;
                lastPointer = tracking;
            }
            if (inside(view, mouse->x, mouse->y)) {
                const ListCell cell = cellAtPoint({mouse->x, mouse->y});
                const MenuEntry* entry = entryForRow(cell.row);
                // Moves within the highlighted row do nothing, so they do not report it again.
                if (cell.column == 0 && entry != nullptr && entry->selectable && cell.row != menuRow)
                    highlightRow(cell.row);
            }
            return true;
        }
        case UIA::EventId::mouseLeave:
            // With a deeper level open, the highlight marks the entry that leads to it and has to
            // survive the pointer moving over there.
            if (!deeperLevelOpen()) {
                deselectAllRows(true);
                redraw();
            }
            break;
        case UIA::EventId::keyDown: {
            const uint32_t code = static_cast<UIA::KeyEventData*>(data)->keyCode & UIA::KeyCode::keyPartMask;
            switch (code) {
            case UIA::KeyCode::escape:
                popup->closeAll();
                return true;
            case UIA::KeyCode::enter:
                if (menuRow >= 0) chooseRow(menuRow);
                return true;
            case UIA::KeyCode::up:
                stepHighlight(-1);
                return true;
            case UIA::KeyCode::down:
                stepHighlight(1);
                return true;
            case UIA::KeyCode::left:
                if (!levelPath.empty()) {
                    // Closing below the parent's path includes this level: from path {2, 5}
                    // everything under {2} goes. At the root the path is empty and the key is
                    // consumed without effect.
                    IndexPath parentPath(levelPath.begin(), levelPath.end() - 1);
                    popup->closeLevelsBelow(parentPath);
                }
                return true;
            case UIA::KeyCode::right: {
                // Without a highlight menuRow is -1 and the entry null. Right opens submenus only
                // and never triggers an ordinary entry.
                const MenuEntry* entry = entryForRow(menuRow);
                if (entry != nullptr && entry->kind() == MenuEntry::SubMenu) chooseRow(menuRow);
                return true;
            }
            default:
                break;
            }
            break;
        }
        case ControlEvent::hintQuery: {
            auto* query = static_cast<HintQueryEventData*>(data);
            const ListCell cell = cellAtPoint({query->x, query->y});
            const MenuEntry* entry = cell.column == 0 ? entryForRow(cell.row) : nullptr;
            // An entry without a hint leaves the query to the base.
            if (entry != nullptr && !entry->hint.empty()) {
                query->text = entry->hint;
                query->answered = true;
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    const bool used = ListControlDefImpl::handleEvent(eventId, data);
    // The base took the mouse during this event. The deeper levels close, and the flag sends later
    // events to the base until releaseMouse clears it.
    if (!capturedBefore && hasMouseCapture()) {
        capturing = true;
        popup->closeLevelsBelow(levelPath);
    }
    return used;
}

} // namespace OV::ZGL::DETAIL
