// The custom-column list.
#include "soundlib/Browser/ListControlCustomColumns_SND.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "framework/Picture_UIA.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace OV::SND {

// A negative slot count becomes 0. At the start no slot is hidden, so slot numbers and display
// columns are the same until a column is moved or hidden.
ListControlCustomColumns::ListControlCustomColumns(int32_t slotCount) : slotTotal(std::max(0, slotCount)) {
    entries.reserve(static_cast<size_t>(slotTotal));
    for (int32_t slot = 0; slot < slotTotal; ++slot)
        entries.push_back({slot, 0});
    rebuildVisibleColumns();
}

// Only the height is kept from the base; the width is summed again over the visible columns, one
// gap for each. With a gap of 4 and widths 100, 60 and 80 it is 12 + 240 = 252.
void ListControlCustomColumns::getContentSize(int32_t& width, int32_t& height) {
    ListControlDefImpl::getContentSize(width, height);
    width = columnGap() * columnCount();
    for (int32_t i = 0; i < columnCount(); ++i)
        width += columnWidth(i);
}

// Row -1 is the header. The drag of a header cell is only noted here, as a display column and not
// a slot, and is not passed on; handleEvent finds dragged set once the base returns and starts the
// drag.
bool ListControlCustomColumns::sendNotification(uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId == ZGL::DETAIL::ListEvent::dragBegins && data != nullptr && data->row == -1) {
        dragged = data->column;
        return false;
    }
    return ListControlDefImpl::sendNotification(eventId, data);
}

// Turns a slot into its display column, the reverse of columnAt; -1 means that the slot is hidden
// or unknown.
int32_t ListControlCustomColumns::indexOfColumn(int32_t slot) const {
    const auto at = std::find(visible.begin(), visible.end(), slot);
    return at == visible.end() ? -1 : static_cast<int32_t>(at - visible.begin());
}

int32_t ListControlCustomColumns::columnAt(int32_t displayColumn) const {
    if (displayColumn < 0 || displayColumn >= columnCount()) return -1;
    return visible[static_cast<size_t>(displayColumn)];
}

// The entries hold the order of shown and hidden slots together, and a hiddenWidth of 0 marks a
// shown one. The visible list is derived from them, so it must be rebuilt after entries or
// hiddenWidth change; moveColumn instead updates both in step.
void ListControlCustomColumns::rebuildVisibleColumns() {
    visible.clear();
    for (const ColumnEntry& e : entries)
        if (e.hiddenWidth == 0) visible.push_back(e.slot);
}

// Widths are keyed by display column, not by slot, so whatever shifts the columns must shift the
// widths too. The default width is held as a missing entry.
void ListControlCustomColumns::storeWidth(int32_t displayColumn, int32_t width) {
    if (width == defaultColumnWidth)
        columnWidths.erase(displayColumn);
    else
        columnWidths[displayColumn] = width;
}

// Indicators of display columns in [low, high] move by shift; the one at from goes to to.
void ListControlCustomColumns::moveSortIndicators(int32_t from, int32_t to, int32_t low, int32_t high,
                                                  int32_t shift) {
    // The range must not contain from, whose key is handled first. Moving column 1 to before
    // column 4 calls this with to 3, range 2 to 3 and shift -1: a key on 1 becomes 3, and keys on
    // 2 and 3 become 1 and 2.
    for (ZGL::DETAIL::SortKey& key : sortKeys) {
        if (key.column == from)
            key.column = to;
        else if (key.column >= low && key.column <= high)
            key.column += shift;
    }
}

void ListControlCustomColumns::showColumn(int32_t slot, bool show) {
    const int32_t c = indexOfColumn(slot);
    if ((c != -1) == show) return;
    // The last visible column cannot be hidden.
    if (!show && columnCount() <= 1) return;
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const ColumnEntry& e) { return e.slot == slot; });
    if (entry == entries.end()) {
        if (entries.empty()) return;
        entry = entries.begin();
    }
    if (show) {
        const int32_t w = entry->hiddenWidth;
        entry->hiddenWidth = 0;
        rebuildVisibleColumns();
        const int32_t e = indexOfColumn(entry->slot);
        // The visible list already counts the new column, so the widths from its place on move one
        // to the right. Going from the end down reads each width before it is overwritten.
        for (int32_t g = columnCount() - 1; g > e; --g)
            storeWidth(g, columnWidth(g - 1));
        storeWidth(e, w);
        for (ZGL::DETAIL::SortKey& key : sortKeys)
            if (key.column >= e) ++key.column;
    } else {
        const int32_t n = columnCount();
        // At least 1 is stored, because a hiddenWidth of 0 would mean that the column is shown.
        entry->hiddenWidth = std::max(1, columnWidth(c));
        for (int32_t i = c; i <= n - 2; ++i)
            storeWidth(i, columnWidth(i + 1));
        rebuildVisibleColumns();
        // The hidden column's own key must go before the others step down; otherwise a key from
        // column c + 1 would land on c and be erased as well.
        std::erase_if(sortKeys, [&](const ZGL::DETAIL::SortKey& key) { return key.column == c; });
        for (ZGL::DETAIL::SortKey& key : sortKeys)
            if (key.column > c) --key.column;
    }
    pruneColumnWidths();
    updateScroll();
    redraw();
}

// Here to is the display column before which the moved one is put, counted before the move, and n
// puts it at the end. With columns A B C D, moving 0 to 3 gives B C A D.
void ListControlCustomColumns::moveColumn(int32_t from, int32_t to) {
    const int32_t n = columnCount();
    // A column moved to just before its right neighbour stays where it is.
    if (to < 0 || to > n || from == to || from < 0 || from >= n || to == from + 1) return;
    const int32_t s = visible[static_cast<size_t>(from)];
    const int32_t w = columnWidth(from);
    const auto entryOf = [&](int32_t slot) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ColumnEntry& e) { return e.slot == slot; });
    };
    // Copied before the erase, since the entry is inserted again further down.
    const ColumnEntry moved = *entryOf(s);
    entries.erase(entryOf(s));
    if (from < to) {
        for (int32_t i = from; i < to - 1; ++i) {
            visible[static_cast<size_t>(i)] = visible[static_cast<size_t>(i + 1)];
            storeWidth(i, columnWidth(i + 1));
        }
        visible[static_cast<size_t>(to - 1)] = s;
        storeWidth(to - 1, w);
        // Since to is at least from + 2 here, to - 2 is a valid index. It holds the column now to
        // the left, and anchoring the entry to that slot leaves the hidden entries in their order.
        const int32_t before = visible[static_cast<size_t>(to - 2)];
        entries.insert(entryOf(before) + 1, moved);
        moveSortIndicators(from, to - 1, from + 1, to - 1, -1);
    } else {
        // Runs downwards so that each slot and width is read before its place is overwritten.
        for (int32_t i = from; i > to; --i) {
            visible[static_cast<size_t>(i)] = visible[static_cast<size_t>(i - 1)];
            storeWidth(i, columnWidth(i - 1));
        }
        visible[static_cast<size_t>(to)] = s;
        storeWidth(to, w);
        const int32_t after = visible[static_cast<size_t>(to + 1)];
        entries.insert(entryOf(after), moved);
        moveSortIndicators(from, to, to, from - 1, 1);
    }
    updateScroll();
    redraw();
}

// Writes the entry count, then a slot and width for each entry, with a negative width for a hidden
// column. Slot 0 shown at 120, slot 2 hidden at 80 and slot 1 shown at 60 give "3 0 120 2 -80 1 60
// ". The display index advances only on shown entries, as widths are stored by display column.
std::string ListControlCustomColumns::layoutText() const {
    std::string text = std::to_string(entries.size()) + " ";
    int32_t display = 0;
    for (const ColumnEntry& e : entries) {
        const int32_t width = e.hiddenWidth != 0 ? -e.hiddenWidth : columnWidth(display++);
        text += std::to_string(e.slot) + " " + std::to_string(width) + " ";
    }
    return text;
}

namespace {

// The next decimal number after blanks; false at the end or on anything else.
bool readNumber(std::string_view& text, int64_t& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    // A number must end at a blank or at the end of the text, so "12x" is refused rather than read
    // as 12.
    return text.empty() || text.front() == ' ' || text.front() == '\t' || text.front() == '\n';
}

} // namespace

// Everything is read into local lists first, so a refused text leaves the columns as they were.
// With four slots, "2 3 90 1 -50 " shows slot 3 at 90, hides slot 1 remembering 50, and appends
// slots 0 and 2 as shown.
bool ListControlCustomColumns::restoreLayoutText(std::string_view text) {
    int64_t count = 0;
    if (!readNumber(text, count) || count < 0 || count > slotTotal) return false;
    std::vector<ColumnEntry> read;
    std::vector<int32_t> widths;
    std::set<int32_t> named;
    for (int64_t i = 0; i < count; ++i) {
        int64_t slot = 0, width = 0;
        if (!readNumber(text, slot) || !readNumber(text, width)) return false;
        // The range is checked before the slot is narrowed to 32 bits, and the failed insert
        // catches a slot named twice.
        if (slot < 0 || slot >= slotTotal || !named.insert(static_cast<int32_t>(slot)).second) return false;
        if (width > widestLayoutColumn || width < -widestLayoutColumn) return false;
        const int32_t w = static_cast<int32_t>(width);
        if (w > 0) {
            read.push_back({static_cast<int32_t>(slot), 0});
            widths.push_back(w);
        } else {
            // A width of 0 also means hidden, and the column will come back at the default width.
            read.push_back({static_cast<int32_t>(slot), w < 0 ? -w : defaultColumnWidth});
        }
    }
    for (int32_t slot = 0; slot < slotTotal; ++slot)
        if (!named.contains(slot)) read.push_back({slot, 0});
    const bool anyShown =
        std::any_of(read.begin(), read.end(), [](const ColumnEntry& e) { return e.hiddenWidth == 0; });
    // A layout that hides every column is refused, in keeping with showColumn, which does not hide
    // the last one.
    if (!anyShown) return false;
    entries = std::move(read);
    rebuildVisibleColumns();
    // The widths were collected from shown entries only, and unnamed slots were appended after
    // them, so widths[i] belongs to display column i.
    for (size_t i = 0; i < widths.size(); ++i)
        storeWidth(static_cast<int32_t>(i), widths[i]);
    pruneColumnWidths();
    updateScroll();
    redraw();
    return true;
}

// The step grows towards the edge, within 16 pixels of it. For a list from 0 to 300, x = 290 gives
// -10 and x = 299 gives -19, while x = 15 gives 5 and x = 0 gives 20.
int32_t ListControlCustomColumns::headerDragScroll(int32_t x) const {
    const GP::Rect& cr = Control::rect;
    if (x > cr.right - 16) return cr.right - x - 20;
    if (x < cr.left + 16) return cr.left - x + 20;
    return 0;
}

bool ListControlCustomColumns::handleHeaderDrag(uint32_t id, UIA::EventData* data) {
    switch (id) {
    case UIA::EventId::dragOver: {
        auto* drag = static_cast<UIA::DragOverEventData*>(data);
        if (drag == nullptr) return true;
        drag->chooseDropEffect(this, UIA::DropEffect::move);
        const int32_t n = columnCount();
        // The pointer's x is made relative to the list and freed of the scroll before the column
        // is looked up.
        const int32_t marker = n <= 0 ? -1 : clampColumn(columnAtX(drag->x - Control::rect.left - scrollX));
        if (marker != dropMarker) {
            dropMarker = marker;
            redraw();
        }
        const GP::Rect& cr = Control::rect;
        const bool inside =
            drag->x >= cr.left && drag->x < cr.right && drag->y >= cr.top && drag->y < cr.bottom;
        autoScrollX = inside ? headerDragScroll(drag->x) : 0;
        if (autoScrollX != 0) drag->addScrollTarget(this);
        return true;
    }
    case UIA::EventId::drop:
        endResize();
        // When no marker is set, dropMarker is -1 and moveColumn changes nothing.
        moveColumn(dragged, dropMarker);
        dragged = dropMarker = -1;
        redraw();
        return true;
    case 1302:
        endResize();
        return true;
    case UIA::EventId::dragLeave:
        // Only the marker goes; dragged stays set, so the column can be dragged back onto the
        // list.
        dropMarker = -1;
        redraw();
        return true;
    default:
        return false;
    }
}

bool ListControlCustomColumns::canStartDrag(const UIA::MouseEventData* press) {
    if (ListControlDefImpl::canStartDrag(press)) return true;
    // A header cell can be dragged as well, but not while a column is being resized.
    if (press == nullptr || resizeMode != 0) return false;
    const ZGL::DETAIL::ListCell cell = cellAtPoint({press->x, press->y});
    return cell.row == -1 && cell.column >= 0 && cell.column < columnCount();
}

void ListControlCustomColumns::runHeaderDrag() {
    // While set, this keeps mouse events that arrive during the drag from starting another one in
    // handleEvent.
    headerDragRunning = true;
    auto carried = std::make_shared<UIA::DragDropData>();
    carried->typeId = UIA::dragDropTypeId("OV::SoundLib::ListColumn");
    UIA::dragDropDelegate().startObjectDrag(std::move(carried), UIA::DropEffect::move, 0, nullptr, nullptr);
    headerDragRunning = false;
    // A drag that ended anywhere but on the list dropped nothing here.
    dragged = dropMarker = -1;
    autoScrollX = 0;
    redraw();
}

bool ListControlCustomColumns::handleEvent(uint32_t id, UIA::EventData* data) {
    // Drag events are taken here only while one of this list's own columns is dragged; other drags
    // go to the base.
    if (dragged != -1 && id >= UIA::EventId::dragOver && id <= UIA::EventId::dragLeave &&
        handleHeaderDrag(id, data))
        return true;
    const bool used = ListControlDefImpl::handleEvent(id, data);
    // The base has just reported the gesture on a header cell: the column's drag starts from this event.
    const bool mouse = id >= UIA::EventId::mouseButton && id <= UIA::EventId::mouseMove;
    if (dragged == -1 || headerDragRunning || !mouse) return used;
    runHeaderDrag();
    return true;
}

bool ListControlCustomColumns::paint(UIA::Picture& picture, const GP::Region& region) {
    const bool painted = ListControlDefImpl::paint(picture, region);
    if (dropMarker != -1 && columnCount() > 0) {
        const GP::Rect& cr = Control::rect;
        // Drawn after the base so that it lies over the cells, at the left edge of the column
        // before which the drop inserts. The cell's rectangle does not include the horizontal
        // scroll, which is added below.
        const GP::Rect header = cellRect(-1, std::min(dropMarker, columnCount() - 1));
        UIA::ScopedPictureClip clip(picture, cr);
        picture.fillRect(cr.left + header.left + scrollX, cr.top + header.top, dropMarkerWidth,
                         cr.bottom - cr.top - header.top, dropMarkerColour);
    }
    return painted;
}

} // namespace OV::SND
