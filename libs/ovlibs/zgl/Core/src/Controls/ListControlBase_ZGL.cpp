// The list base: geometry over sparse sizes, sort keys, fitting, painting of the rows that meet a region
// with the drop marker and the header, notifications, and the mouse and keyboard handling with selection,
// column resizing, header sorting and the start and end of cell edits.
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "zgl/Core/src/Controls/OriginForm_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <algorithm>

namespace OV::ZGL::DETAIL {

namespace {
int32_t width(const GP::Rect& r) {
    return r.right - r.left;
}
int32_t height(const GP::Rect& r) {
    return r.bottom - r.top;
}
// When a and b do not meet, the result is inverted (right below left or bottom below top) rather
// than zero, so paint tests the row area with isEmpty before it draws rows.
GP::Rect intersection(const GP::Rect& a, const GP::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}
// Start of index i on a pitch with sparse sizes: the sum runs over the stored entries below i only.
int32_t startOf(int32_t i, const std::map<int32_t, int32_t>& stored, int32_t defaultSize, int32_t gap) {
    // The sum starts as if each index had the default size, then the loop adds what each stored
    // size differs by. With default 20, gap 1 and index 1 stored as 50, index 3 starts at 3 * 21 +
    // 30 = 93. The 64-bit start keeps the product from overflowing before the final cast.
    int64_t start = int64_t{i} * (defaultSize + gap);
    // The map is ordered by index, so the loop can stop at the first entry that is not below i.
    for (auto it = stored.begin(); it != stored.end() && it->first < i; ++it)
        start += it->second - defaultSize;
    return static_cast<int32_t>(start);
}
int32_t extentOf(int32_t count, const std::map<int32_t, int32_t>& stored, int32_t defaultSize, int32_t gap) {
    if (count <= 0) return 0;
    // The start of the index after the last one includes a gap that nothing follows, so it is
    // taken off: three items of 20, 50 and 20 with gap 1 give 93 - 1 = 92.
    return startOf(count, stored, defaultSize, gap) - gap;
}
} // namespace

// The inverse of startOf. A gap counts as part of the item before it. The result is not limited to
// the item count, so an offset past the end gives an index past the last item and callers clamp or
// test it. An offset less than one pitch below zero still gives 0, because the division truncates
// towards zero.
int32_t indexAtOffset(int32_t offset, const std::map<int32_t, int32_t>& stored, int32_t defaultSize,
                      int32_t gap) {
    const int64_t pitch = int64_t{defaultSize} + gap;
    // n is the first index not yet covered by a stored entry and P is where it starts. Between
    // stored entries the pitch is constant, so each run is crossed by one multiplication.
    int64_t n = 0, P = 0;
    for (const auto& [k, size] : stored) {
        const int64_t start = (k - n) * pitch + P;
        // The offset lies before this entry or on its start, so the division at the end finds it
        // in the default run that begins at n.
        if (start >= offset) break;
        P = start + gap + size;
        // With default 20, gap 1 and index 1 stored as 50, the entry covers 21 to 71 with its gap
        // and P becomes 72: offset 60 returns 1 here, while offset 75 goes on with n = 2 and ends
        // as 2 + 3 / 21 = 2.
        if (P > offset) return k;
        n = int64_t{k} + 1;
    }
    // Guards the division: with a default size and gap that add up to zero or less, no index can
    // be worked out from the offset.
    if (pitch <= 0) return static_cast<int32_t>(n);
    return static_cast<int32_t>(n + (offset - P) / pitch);
}

ListControlBase::ListControlBase() : ScrollablePane(Control::rect) {
    acceptsFocus = true;
    setBarMargins(0, 0, 0, 0);
    if (parts[Corner].item.setKind(PanelItem::NoPanel)) {
        updateScroll();
        redraw();
    }
    // In a derived object this still runs the createEmbeddedForm of this class, because the
    // derived part does not exist yet. The updateScroll call above runs before the form is made,
    // which is one reason for the null test there.
    embedded = createEmbeddedForm();
}

ListControlBase::~ListControlBase() = default;

Form* ListControlBase::createEmbeddedForm() {
    return new OriginForm(view, scrollX, scrollY, Control::rect);
}

// ---- the pane's operations -------------------------------------------------------------------------------

int32_t ListControlBase::topInset() const {
    int32_t t = ScrollablePane::topInset();
    // The header strip lies between the pane's own inset and the first row, followed by one row
    // gap. cellRect takes the same terms off again to find the header's top, so the two must
    // change together.
    if (isHeaderShown()) t += headerHeight() + headerOffset() + rowGap();
    return t;
}

void ListControlBase::captureMouse() {
    if (owner != nullptr) owner->setMouseCapture(this);
}

bool ListControlBase::hasMouseCapture() const {
    return owner != nullptr && owner->captureControl == this;
}

bool ListControlBase::releaseMouse() {
    if (!hasMouseCapture()) return false;
    // The container lets go of its capture first. The form's capture is released directly just
    // when the list still holds it after that. The result tells whether the list held the mouse at
    // the start.
    FormContainer::releaseCapture();
    if (hasMouseCapture()) owner->releaseMouseCapture();
    return true;
}

// The list hears every tick of the form through the entry its embedded form needs, and a tick does not say
// which entry it belongs to: a second entry for the pane would give the pane, the list and the editors in the
// embedded form extra ticks. The pane's entry is therefore kept here and counted on those ticks.
void ListControlBase::startTimer(int32_t timerId, int32_t skip) {
    if (timerId != autoRepeatTimerId) {
        subscribeTimer(timerId, skip);
        return;
    }
    paneTimerOn = true;
    // skip is the number of ticks passed over before each due one, and a negative value counts as
    // 0. With skip 2, paneTimerDue answers false, false, true and then starts over.
    paneTimerPeriod = paneTimerCountdown = std::max(skip, 0);
}

void ListControlBase::stopTimer(int32_t timerId) {
    if (timerId == autoRepeatTimerId)
        paneTimerOn = false;
    else
        unsubscribeTimer(timerId);
}

bool ListControlBase::paneTimerDue() {
    if (!paneTimerOn) return false;
    if (paneTimerCountdown > 0) {
        --paneTimerCountdown;
        return false;
    }
    paneTimerCountdown = paneTimerPeriod;
    return true;
}

void ListControlBase::getContentSize(int32_t& w, int32_t& h) {
    w = contentWidth();
    h = contentHeight();
}

void ListControlBase::updateScroll() {
    ScrollablePane::updateScroll();
    // The embedded form keeps the size of the view, so it follows each change of the rect, header
    // or bars that comes through here.
    if (embedded != nullptr) embedded->setSize(width(view), height(view));
}

void ListControlBase::redraw() {
    // Nothing is painted here; the bits are added to those already set, so several calls before
    // the next paint cost no more than one.
    dirtyFlags |= defaultDirtyFlags;
}

bool ListControlBase::setPartPicture(ResourceRef<UIA::Picture, PictureManager>& ref, int32_t pictureId) {
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    // A new id gives the old picture back before the id is replaced. Without an owner the id is
    // still stored, but no picture is acquired.
    if (static_cast<uint32_t>(pictureId) != ref.id) {
        ref.release(pictures);
        ref.id = static_cast<uint32_t>(pictureId);
    }
    // False means that nothing was acquired by this call: the picture is already there, there is
    // no manager, or id 0 asks for none.
    if (ref.get() != nullptr || pictures == nullptr || pictureId == 0) return false;
    ref.resource = pictures->acquire(ref.id, 0);
    return true;
}

// ---- the list's base operations -------------------------------------------------------------------------

int32_t ListControlBase::columnWidth(int32_t column) const {
    // The map holds exceptions to the default width: setColumnWidth erases an entry that equals
    // it, so a missing entry is the normal case and not an error.
    const auto it = columnWidths.find(column);
    return it != columnWidths.end() ? it->second : defaultColumnWidth;
}

int32_t ListControlBase::rowHeight(int32_t row) const {
    const auto it = rowHeights.find(row);
    return it != rowHeights.end() ? it->second : defaultRowHeight;
}

void ListControlBase::endCellEdit(bool commit) {
    if (!editing) return;
    if (commit) {
        // Editing is cleared before the commit is announced: a listener that changes rows while it handles
        // the commit ends editing again, which must not announce the same commit a second time.
        ControlEventData note;
        note.row = editRow;
        note.column = editColumn;
        stopCellEdit(false);
        sendNotification(ListEvent::editCommitted, &note);
        return;
    }
    // Without a commit the edit ends silently: listeners hear neither editCommitted nor
    // editStopped.
    stopCellEdit(false);
}

void ListControlBase::stopCellEdit(bool notify, int32_t sourceEventId, void* sourceEventData) {
    if (!editing) return;
    // Cleared before the notification goes out, so a listener that ends the edit again returns at
    // the test above. editRow and editColumn keep their values and still name the cell for the
    // note.
    editing = false;
    redraw();
    if (!notify) return;
    ControlEventData note(sourceEventId, sourceEventData);
    note.row = editRow;
    note.column = editColumn;
    sendNotification(ListEvent::editStopped, &note);
}

int32_t ListControlBase::fittingColumnWidth(int32_t column) {
    (void)column;
    return defaultColumnWidth;
}

bool ListControlBase::cellShowsText(int32_t, int32_t) const {
    return true;
}

bool ListControlBase::isColumnResizable(int32_t) const {
    return true;
}

bool ListControlBase::isHeaderClickSorting(int32_t) const {
    return false;
}

int32_t ListControlBase::constrainRowHeight(int32_t, int32_t h) {
    return h;
}

int32_t ListControlBase::constrainColumnWidth(int32_t column, int32_t w) {
    const auto it = minColumnWidths.find(column);
    const int32_t minimum = it != minColumnWidths.end() ? it->second : 0;
    // The column's own minimum applies, but 10 is the floor for all columns: a request for 25 with
    // minimum 40 gives 40, and a request for 3 without a minimum gives 10. Dragging an edge past
    // the column's left side therefore cannot make the width negative.
    return std::max(w, std::max(minimum, 10));
}

bool ListControlBase::canEditCell(int32_t, int32_t) {
    return true;
}

// The list's notifications go through this virtual call so that a derived list can act on them or
// hold them back. ListControl2 does so during a commit and calls this version by name for
// editCommitted, which must get out.
bool ListControlBase::sendNotification(uint32_t eventId, ControlEventData* data) {
    return notifyListeners(eventId, data, false);
}

bool ListControlBase::isCellClickEditable(int32_t, int32_t) {
    return true;
}

bool ListControlBase::acceptsDropOnCell(int32_t, int32_t) {
    return true;
}

void ListControlBase::drawCell(UIA::Picture&, int32_t, int32_t, const GP::Rect&) {}

void ListControlBase::drawHeaderCell(UIA::Picture&, int32_t, const GP::Rect&) {}

bool ListControlBase::passEventToSubForm(uint32_t, void*) {
    return true;
}

bool ListControlBase::stopAfterSubForm(uint32_t, void*) {
    return true;
}

void ListControlBase::changeRowSelection(int32_t row, bool selected, bool notify) {
    // A row already in the wanted state is left alone and not announced, so selectCell can run
    // over all rows and listeners hear just the real changes.
    if (isRowSelected(row) == selected) return;
    setRowSelected(row, selected);
    if (!notify) return;
    ControlEventData note;
    note.row = row;
    note.column = 0;
    sendNotification(selected ? ListEvent::rowSelected : ListEvent::rowDeselected, &note);
}

void ListControlBase::sortRows(const std::vector<SortKey>&) {}

int32_t ListControlBase::dropMode(const ListCell&) {
    return 1;
}

bool ListControlBase::handleDragEvent(uint32_t, UIA::EventData*) {
    return false;
}

// ---- geometry
// ----------------------------------------------------------------------------------------------

int32_t ListControlBase::columnStart(int32_t column) const {
    return startOf(column, columnWidths, defaultColumnWidth, columnGap());
}

int32_t ListControlBase::rowStart(int32_t row) const {
    return startOf(row, rowHeights, defaultRowHeight, rowGap());
}

int32_t ListControlBase::contentWidth() const {
    return extentOf(columnCount(), columnWidths, defaultColumnWidth, columnGap());
}

int32_t ListControlBase::contentHeight() const {
    return extentOf(rowCount(), rowHeights, defaultRowHeight, rowGap());
}

int32_t ListControlBase::columnAtX(int32_t x) const {
    if (columnCount() <= 0) return -1;
    // x counts from the control's left edge without the scroll; the difference of the two lefts
    // takes the inset off. With the control at 100, the view at 104 and x = 24, the offset into
    // the columns is 20.
    return indexAtOffset(x + Control::rect.left - view.left, columnWidths, defaultColumnWidth, columnGap());
}

int32_t ListControlBase::rowAtY(int32_t y) const {
    // Unlike columnAtX there is no test for an empty list, and the result may lie past the last
    // row, which drawVisibleRows uses for empty rows.
    return indexAtOffset(y + Control::rect.top - view.top, rowHeights, defaultRowHeight, rowGap());
}

int32_t ListControlBase::clampColumn(int32_t k) const {
    const int32_t n = columnCount();
    // An empty list gives 0, which is then not a valid column, so callers test the count as well.
    return n < 1 ? 0 : std::clamp(k, 0, n - 1);
}

int32_t ListControlBase::clampRow(int32_t r) const {
    const int32_t n = rowCount();
    return n < 1 ? 0 : std::clamp(r, 0, n - 1);
}

// The rect is relative to the control's top left corner and leaves out the scroll, so painting and
// mouse code add scrollX and scrollY themselves. Row -1 means the header while it is shown; its
// top does not depend on the rows.
GP::Rect ListControlBase::cellRect(int32_t row, int32_t column) const {
    GP::Rect r;
    r.left = view.left - Control::rect.left + columnStart(column);
    r.right = r.left + columnWidth(column);
    if (row == -1 && isHeaderShown()) {
        r.top = topInset() - headerHeight() - rowGap() - headerOffset();
        r.bottom = r.top + headerHeight();
    } else {
        r.top = view.top - Control::rect.top + rowStart(row);
        r.bottom = r.top + rowHeight(row);
    }
    return r;
}

// Takes a point in the coordinates of the control's rect. Row -1 with a column means the header,
// and -1 for both means no cell. Row and column can lie past the last ones, so callers use inGrid
// before they touch data.
ListCell ListControlBase::cellAtPoint(const Point& p) const {
    ListCell cell;
    cell.column = columnCount() > 0 ? indexAtOffset(p.x - scrollX - view.left, columnWidths,
                                                    defaultColumnWidth, columnGap())
                                    : -1;
    const bool insideX = p.x >= view.left && p.x < view.right;
    if (isHeaderShown() && !view.isEmpty() && insideX) {
        const int32_t top = Control::rect.top + ScrollablePane::topInset();
        if (p.y >= top && p.y < top + headerHeight()) {
            cell.row = -1;
            return cell;
        }
    }
    // The right and bottom edges of the view are outside it, which keeps a point on the border
    // from hitting two areas.
    if (view.isEmpty() || !insideX || p.y < view.top || p.y >= view.bottom) return {-1, -1};
    cell.row = indexAtOffset(p.y - scrollY - view.top, rowHeights, defaultRowHeight, rowGap());
    return cell;
}

bool ListControlBase::inGrid(int32_t row, int32_t column) const {
    return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
}

void ListControlBase::scrollRowIntoView(int32_t row) {
    const int32_t start = rowStart(row);
    // Scroll positions are added to content positions, so going down the content makes scrollY
    // negative. A row from 150 to 170 in a view 100 high moves y from 0 to -70.
    int32_t y = scrollY;
    const int32_t bottom = start + rowHeight(row) + y;
    if (bottom > height(view)) y -= bottom - height(view);
    // Tested after the bottom, so a row taller than the view shows its upper part.
    if (start + y < 0) y = -start;
    scrollTo(scrollX, y, false);
}

void ListControlBase::scrollCellIntoView(int32_t row, int32_t column) {
    // The row goes first because it changes scrollY, which the last scrollTo of this method passes
    // on again.
    scrollRowIntoView(row);
    const int32_t start = columnStart(column);
    int32_t x = scrollX;
    const int32_t right = start + columnWidth(column) + x;
    if (right > width(view)) x -= right - width(view);
    if (start + x < 0) x = -start;
    scrollTo(x, scrollY, false);
}

bool ListControlBase::setColumnWidth(int32_t column, int32_t w) {
    // A width can be set just for a column that exists, which is why ListControl2::setColumn sets
    // the title first.
    if (column < 0 || column >= columnCount()) return false;
    w = constrainColumnWidth(column, w);
    // Compared after the limits are applied, so a stored entry differs from the default that was
    // in force when it was set.
    if (w == defaultColumnWidth)
        columnWidths.erase(column);
    else
        columnWidths[column] = w;
    // Listeners are told after the new width is stored, so they read it from columnWidth, but
    // before the scroll range is brought up to date. The note goes out even when the width is the
    // same as before.
    ControlEventData note;
    note.row = -1;
    note.column = column;
    sendNotification(ListEvent::columnWidthChanged, &note);
    updateScroll();
    redraw();
    return true;
}

bool ListControlBase::setRowHeightOf(int32_t row, int32_t h) {
    if (row < 0 || row >= rowCount()) return false;
    h = constrainRowHeight(row, h);
    // Kept sparse like the column widths, but a change of height sends no notification.
    if (h == defaultRowHeight)
        rowHeights.erase(row);
    else
        rowHeights[row] = h;
    updateScroll();
    redraw();
    return true;
}

void ListControlBase::setDefaultColumnWidth(int32_t w) {
    if (w == defaultColumnWidth) return;
    // Columns without a stored width change at once and the stored ones keep theirs. A stored
    // width that equals the new default may stay: startOf then adds 0 for it.
    defaultColumnWidth = w;
    updateScroll();
    redraw();
}

void ListControlBase::setDefaultRowHeight(int32_t h) {
    if (h == defaultRowHeight) return;
    defaultRowHeight = h;
    updateScroll();
    redraw();
}

void ListControlBase::pruneColumnWidths() {
    const int32_t n = columnCount();
    // Entries past the last column are dropped from the end of the ordered map. If they stayed, a
    // column added later at the same index would take up the old width.
    while (!columnWidths.empty() && std::prev(columnWidths.end())->first >= n)
        columnWidths.erase(std::prev(columnWidths.end()));
}

void ListControlBase::pruneRowHeights() {
    const int32_t n = rowCount();
    // As for the columns: a row added later must not inherit the height of a removed one.
    // ListControl2 calls both before it updates the scroll range.
    while (!rowHeights.empty() && std::prev(rowHeights.end())->first >= n)
        rowHeights.erase(std::prev(rowHeights.end()));
}

// ---- sort keys and fitting
// ---------------------------------------------------------------------------------

void ListControlBase::setSortKey(int32_t column, int32_t direction) {
    // Sorting moves rows while editRow is a plain index, so an edit kept open would end up on
    // another row's cell.
    stopCellEdit(false);
    // A column has one key at most. The new key goes to the front and leads the sort, while older
    // ones break ties. From column 2 then column 0, setting column 0 again gives column 0 then
    // column 2. A direction other than 0 or 1 just removes the key.
    std::erase_if(sortKeys, [&](const SortKey& k) { return k.column == column; });
    if (direction == 0 || direction == 1) sortKeys.insert(sortKeys.begin(), {column, direction});
    // No more keys than columns are kept, and the ones set longest ago, at the back, go first.
    while (static_cast<int32_t>(sortKeys.size()) > std::max(0, columnCount()))
        sortKeys.pop_back();
    sortRows(sortKeys);
}

void ListControlBase::setSortIndicator(int32_t column, int32_t sense) {
    // Sense 1 becomes direction 0 and -1 becomes 1; any other sense becomes 2, which setSortKey
    // takes as removing the key. sortIndicator maps back the same way.
    setSortKey(column, sense == 1 ? 0 : sense == -1 ? 1 : 2);
}

int32_t ListControlBase::sortIndicator(int32_t column) const {
    for (const SortKey& k : sortKeys)
        if (k.column == column) return k.direction == 0 ? 1 : -1;
    return 0;
}

void ListControlBase::fitToContent(int32_t W, int32_t H) {
    // The widths come first because contentWidth below sums them.
    for (int32_t k = 0; k < columnCount(); ++k)
        setColumnWidth(k, fittingColumnWidth(k));
    int32_t w = leftInset() + rightInset() + contentWidth();
    int32_t h = topInset() + bottomInset() + contentHeight();
    if (fitContentInsets) {
        w += contentInsets.left + contentInsets.right;
        h += contentInsets.top + contentInsets.bottom;
    }
    // This has to be a reference: each setRect below changes the rect, and a copy would make
    // setHeight put the old width back.
    const GP::Rect& r = Control::rect;
    auto setWidth = [&](int32_t value) {
        if (value != width(r)) setRect({r.left, r.top, r.left + value, r.bottom});
    };
    auto setHeight = [&](int32_t value) {
        if (value != height(r)) setRect({r.left, r.top, r.right, r.top + value});
    };
    // W and H are upper limits for the control's whole size. Content that does not fit is cut to
    // the limit and left to the bars.
    w = std::min(w, W);
    setWidth(w);
    h = std::min(h, H);
    setHeight(h);
    const int32_t t = barThickness();
    // The flags are read after the rect has taken its new size. A bar takes room from the view, so
    // the control grows by its thickness, still within the limit: with H = 200, thickness 16 and a
    // wanted width of 300, content too tall makes the width 316 if W allows it.
    if (horizontalShown) {
        h = std::min(h + t, H);
        setHeight(h);
    }
    if (verticalShown) {
        w = std::min(w + t, W);
        setWidth(w);
    }
}

// ---- selection
// ---------------------------------------------------------------------------------------------

int32_t ListControlBase::selectedRowCount() const {
    int32_t count = 0;
    for (int32_t i = 0, n = rowCount(); i < n; ++i)
        if (isRowSelected(i)) ++count;
    return count;
}

bool ListControlBase::hasSeveralSelectedRows() const {
    int32_t count = 0;
    // Stops at the second selected row, since callers just need to know whether there is more than
    // one.
    for (int32_t i = 0, n = rowCount(); i < n && count < 2; ++i)
        if (isRowSelected(i)) ++count;
    return count > 1;
}

int32_t ListControlBase::getSelectedRow() const {
    return selectedRowCount() == 1 ? anchorRow : -1;
}

void ListControlBase::deselectAllRows(bool notify) {
    for (int32_t i = 0, n = rowCount(); i < n; ++i) {
        if (!isRowSelected(i)) continue;
        setRowSelected(i, false);
        if (notify) {
            ControlEventData note;
            note.row = i;
            note.column = 0;
            sendNotification(ListEvent::rowDeselected, &note);
        }
    }
    // No currentCellChanged is sent for this. The next selectCell finds its cell different from
    // the current one and announces it, and the keys start again as if nothing had been chosen.
    currentColumn = currentRow = -1;
}

void ListControlBase::selectRow(int32_t row, bool selected, bool notify) {
    if (isRowSelected(row) == selected) return;
    currentRow = row;
    changeRowSelection(row, selected, notify);
}

bool ListControlBase::selectCell(int32_t row, int32_t column, bool toggle, bool extend, bool startEdit) {
    // Nothing has changed yet when this refuses, so handleKey can pass a row or column beyond the
    // edge and rely on this test.
    if (!isSelectable() || !inGrid(row, column)) return false;
    // The edit ends without a commit. In ListControl2 what was typed is already in the cell,
    // because it is written at each changed event.
    stopCellEdit(false);
    if (scrollRowOnSelect) scrollRowIntoView(row);
    // Extending keeps the anchor, so several extended selections in a row all pivot on the same
    // row.
    if (!extend) {
        anchorColumn = column;
        anchorRow = row;
    }
    // Without multi selection toggle and extend do not widen the selection. The other rows are
    // cleared before the wanted one is set, so listeners hear the deselections first.
    if (!isMultiSelection() || (!toggle && !extend)) {
        for (int32_t i = 0, n = rowCount(); i < n; ++i)
            if (i != row) changeRowSelection(i, false, true);
        changeRowSelection(row, true, true);
    } else if (extend) {
        // The limits are taken before the loop because setRowSelected can move anchorRow, as
        // ListControl2 does when one row is selected. Anchor 6 and row 3 select 3 to 6; with
        // toggle as well, rows outside that range keep their state.
        const int32_t lo = std::min(anchorRow, row), hi = std::max(anchorRow, row);
        for (int32_t i = 0, n = rowCount(); i < n; ++i) {
            const bool inRange = i >= lo && i <= hi;
            const bool wanted = inRange || (toggle && isRowSelected(i));
            changeRowSelection(i, wanted, true);
        }
    } else {
        changeRowSelection(row, !isRowSelected(row), true);
    }
    // Sent after the selection notes, and just when the cell differs, so a listener already sees
    // the new selection.
    if (column != currentColumn || row != currentRow) {
        currentColumn = column;
        currentRow = row;
        ControlEventData note;
        note.row = row;
        note.column = column;
        sendNotification(ListEvent::currentCellChanged, &note);
    }
    if (isRowSelected(row) && startEdit && !toggle && !extend) {
        // Listeners have run since the other rows were cleared and may have selected some again;
        // startCellEdit refuses while several rows are selected.
        if (hasSeveralSelectedRows())
            for (int32_t i = 0, n = rowCount(); i < n; ++i)
                if (i != row) changeRowSelection(i, false, true);
        startCellEdit(row, column);
    }
    redraw();
    return true;
}

// ---- editing
// -------------------------------------------------------------------------------------------------

bool ListControlBase::startCellEdit(int32_t row, int32_t column) {
    if (editing) stopCellEdit(false);
    ControlEventData note;
    note.row = row;
    note.column = column;
    // The request is announced before the tests below, so what a listener changes in reply counts
    // in them, and it is heard even for a cell that turns out not to be editable.
    sendNotification(ListEvent::editRequested, &note);
    if (!canEditCell(row, column) || hasSeveralSelectedRows() || rowCount() <= 0 || columnCount() <= 0)
        return false;
    // No range test is made here: the caller passes a cell of the grid, as selectCell does after
    // inGrid.
    editColumn = column;
    editRow = row;
    if (scrollCellOnEdit) scrollCellIntoView(row, column);
    redraw();
    editing = true;
    return true;
}

void ListControlBase::placeEditor(Control* editor, int32_t row, int32_t column) {
    if (editor == nullptr) return;
    GP::Rect r = cellRect(row, column);
    r.right = r.left + columnWidth(column);
    r.bottom = r.top + (row == -1 && isHeaderShown() ? headerHeight() : rowHeight(row));
    // The editor lives in the origin form, whose origin is the unscrolled content's.
    editor->setRect(r);
    editor->setVisible(true);
    editor->setEnabled(true);
    editor->acceptsFocus = true;
}

bool ListControlBase::onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) {
    // The editors in the embedded form know nothing of rows and columns, so their change is passed
    // on with the edited cell. ListControl2 writes the editor's value into its row on this
    // notification.
    if (eventId == ControlEvent::changed) {
        ControlEventData note(static_cast<int32_t>(eventId), data != nullptr ? data->data : nullptr);
        note.row = editRow;
        note.column = editColumn;
        sendNotification(ControlEvent::changed, &note);
        return true;
    }
    if (eventId == ControlEvent::editEnded) {
        // Here code and data carry the event that made the editor end, and both go on to the
        // editStopped note.
        const int32_t source = data != nullptr ? data->code : 0;
        void* sourceData = data != nullptr ? data->data : nullptr;
        stopCellEdit(true, source, sourceData);
        bool giveFocus = source == UIA::EventId::keyDown;
        if (source == UIA::EventId::mouseButton && sourceData != nullptr) {
            auto* mouse = static_cast<UIA::MouseEventData*>(sourceData);
            // Focus comes back to the list after a key or the release of the left button. A press
            // does not bring it back, since it may have gone to another control.
            giveFocus = mouse->buttonOrDelta == 1 && mouse->actionOrVertical == 2;
        }
        if (giveFocus && Control::enabled && Control::visible && owner != nullptr)
            owner->setControlFocus(this, true);
        return true;
    }
    return false;
}

// ---- the control
// ---------------------------------------------------------------------------------------------

void ListControlBase::setRect(const GP::Rect& r) {
    if (r == Control::rect) return;
    // The editor was placed for the old rect, so the edit ends before the rect changes.
    // updateScroll follows the change because it works from the new rect.
    stopCellEdit(false);
    Control::setRect(r);
    updateScroll();
    if (embedded != nullptr) {
        embedded->invalidateAll();
        syncFormEntry(embedded);
    }
    redraw();
}

void ListControlBase::invalidate(uint32_t flags) {
    if (owner != nullptr) {
        updateScroll();
        redraw();
    }
    // Flags of 0 stand for the default set. Without an owner this is all that happens, as there is
    // no form to lay out for.
    dirtyFlags |= flags == 0 ? defaultDirtyFlags : flags;
}

bool ListControlBase::getDirtyRegion(GP::Region& out, uint32_t flags) const {
    GP::Region inner;
    const bool formDirty = embedded != nullptr && embedded->getDirtyRegion(inner);
    if (flags == 0 && !formDirty) return false;
    // The region is the whole control, whichever part is dirty: a change inside the embedded form
    // also needs the cells beneath and the header above it painted again.
    setRegionToRect(out, Control::rect);
    return true;
}

void ListControlBase::setOwner(Form* form) {
    SubFormControl::setOwner(form);
    if (form == nullptr) return;
    if (embedded != nullptr) {
        embedded->setResourceManager(form->resourceManager);
        embedded->setBackgroundKind(0);
    }
    loadPictures(form->resourceManager);
    updateScroll();
    redraw();
}

void ListControlBase::clearOwner() {
    // The pictures go back while owner can still be read, so this has to come before
    // SubFormControl::clearOwner.
    releasePictures(owner != nullptr ? owner->resourceManager : nullptr);
    frameInsets = {0, 0, 0, 0};
    // The form drops a detached control's timer entries; the pane's goes with them.
    paneTimerOn = false;
    SubFormControl::clearOwner();
}

void ListControlBase::drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn, int32_t lastColumn) {
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        // The editor is painted there through the embedded form; old cell content must not show
        // around or through it.
        if (editing && row == editRow && column == editColumn) continue;
        const GP::Rect cell = cellRect(row, column);
        UIA::ScopedPictureClip clip(picture, cell);
        picture.setOrigin({picture.origin.x + cell.left, picture.origin.y + cell.top});
        // The origin now sits on the cell's corner, so drawCell works from 0, 0 and needs to know
        // nothing of scrolling.
        drawCell(picture, row, column, {0, 0, width(cell), height(cell)});
    }
}

// r is in the coordinates of cellRect: relative to the control and without the scroll.
void ListControlBase::drawVisibleRows(UIA::Picture& picture, const GP::Rect& r) {
    const int32_t rows = rowCount();
    if (columnCount() <= 0 || (rows <= 0 && !drawEmptyRows)) return;
    const int32_t a = clampColumn(columnAtX(r.left)), b = clampColumn(columnAtX(r.right));
    const int32_t first = clampRow(rowAtY(r.top));
    // With drawEmptyRows this may lie past the last row, so the rows below the data are drawn too.
    // Otherwise it is cut to the last real row.
    int32_t last = std::max(0, rowAtY(r.bottom));
    if (!drawEmptyRows) last = std::min(last, rows - 1);
    const int32_t left = cellRect(0, a).left, right = cellRect(0, b).right;
    auto bar = [&](int32_t y) {
        y = std::max(0, y);
        picture.fillRect(left, y, right - left, 3, dropMarkerColour);
    };
    for (int32_t row = first; row <= last; ++row) {
        drawRow(picture, row, a, b);
        if (row != dropMarkerRow) continue;
        const GP::Rect cell = cellRect(row, a);
        // Mode 1 marks the place before a row with a bar across its upper edge; mode 2 covers the
        // whole row. Both come after drawRow, which would otherwise paint over them.
        if (dropMarkerMode == 1) bar(cell.top - 2);
        if (dropMarkerMode == 2)
            picture.fillRect(left, cell.top, right - left, height(cell), dropMarkerColour);
    }
    // A marker row equal to the row count means after the last row, which the loop does not reach
    // when empty rows are off: with 5 rows, marker row 5 draws its bar at the lower edge of row 4.
    if (dropMarkerMode != 0 && dropMarkerRow == rows && rows >= 1 && dropMarkerRow != last)
        bar(cellRect(rows - 1, a).bottom - 2);
}

bool ListControlBase::paint(UIA::Picture& picture, const GP::Region& region) {
    const GP::Rect& cr = Control::rect;
    // Later steps cover earlier ones: the rows, then the embedded form with the editor, then the
    // header, and at the end the pane's own drawing and the focus mark.
    forEachRect(region, [&](const GP::Rect& r) {
        // Rows stay inside the view: a row scrolled partly out of it must not show in the header's gap.
        const GP::Rect rows = intersection(r, view);
        if (!rows.isEmpty()) {
            UIA::ScopedPictureClip clip(picture, rows);
            // cellRect leaves out the scroll, so the origin carries it, and the same amount is
            // taken off the region passed to drawVisibleRows.
            picture.setOrigin({picture.origin.x + cr.left + scrollX, picture.origin.y + cr.top + scrollY});
            drawVisibleRows(picture, {rows.left - cr.left - scrollX, rows.top - cr.top - scrollY,
                                      rows.right - cr.left - scrollX, rows.bottom - cr.top - scrollY});
        }
        if (embedded != nullptr) {
            UIA::ScopedPictureClip clip(picture, intersection(r, cr));
            picture.setOrigin({picture.origin.x + cr.left, picture.origin.y + cr.top});
            GP::Region inner;
            setRegionToRect(inner, {r.left - cr.left, r.top - cr.top, r.right - cr.left, r.bottom - cr.top});
            embedded->paint(picture, inner);
        }
        if (isHeaderShown()) {
            const int32_t top = cr.top + ScrollablePane::topInset();
            const GP::Rect strip{cr.left + leftInset(), top, cr.right - rightInset(),
                                 top + headerOffset() + headerHeight() + rowGap()};
            if (r.top < strip.bottom && columnCount() > 0) {
                UIA::ScopedPictureClip clip(picture, intersection(r, strip));
                picture.setOrigin({picture.origin.x + cr.left, picture.origin.y + cr.top});
                const int32_t a = clampColumn(columnAtX(r.left - cr.left - scrollX));
                const int32_t b = clampColumn(columnAtX(r.right - cr.left - scrollX));
                for (int32_t column = a; column <= b; ++column) {
                    GP::Rect cell = cellRect(-1, column);
                    // The header follows the columns sideways but not the rows, so scrollX is
                    // added here and scrollY is left out.
                    cell.left += scrollX;
                    cell.right += scrollX;
                    drawHeaderCell(picture, column, cell);
                }
            }
        }
    });
    ScrollablePane::draw(picture, region);
    if (isFocusable() && focusMarkPainter != nullptr) drawFocusMark(picture, region);
    return true;
}

// ---- input
// -------------------------------------------------------------------------------------------------------

bool ListControlBase::canStartDrag(const UIA::MouseEventData* press) {
    // A press on an edge belongs to the resize, and a drag needs a real cell to start from.
    if (resizeMode == 1 || resizeMode == 2 || press == nullptr) return false;
    const ListCell cell = cellAtPoint({press->x, press->y});
    return inGrid(cell.row, cell.column);
}

void ListControlBase::setCursorTo(int32_t cursor) {
    if (owner != nullptr) owner->setCursor(this, cursor);
}

void ListControlBase::endResize() {
    resizeMode = 0;
    setCursorTo(defaultCursor());
    releaseMouse();
}

bool ListControlBase::handleEvent(uint32_t id, UIA::EventData* data) {
    // Only ids from 1000 to 1099 carry mouse data; for other ids mouse stays null, and the code
    // below tests it before use.
    auto* mouse = id >= 1000 && id <= 1099 ? static_cast<UIA::MouseEventData*>(data) : nullptr;
    if (mouse != nullptr && UIA::DropSource::trackDragGesture(id, mouse) == 2) {
        // The cell comes from where the button went down, not from where the pointer is by now,
        // since that is the cell being dragged.
        const ListCell cell = cellAtPoint({pressX, pressY});
        if (isCellClickEditable(cell.row, cell.column)) {
            ControlEventData note;
            note.row = cell.row;
            note.column = cell.column;
            if (sendNotification(ListEvent::dragBegins, &note)) return true;
        }
    }
    // The left button's state from the host window; without one (no frame), as the list's own presses and
    // releases left it. heldBefore is the state the previous event left.
    const bool heldBefore = buttonHeld;
    if (mouse != nullptr) {
        if (Frame* frame = owner != nullptr ? owner->frame() : nullptr)
            buttonHeld = (frame->currentMouseButtons() & 1) != 0;
        else if (id == UIA::EventId::mouseButton && mouse->buttonOrDelta == 1)
            buttonHeld = mouse->actionOrVertical != 2;
    }
    switch (id) {
    case UIA::EventId::mouseWheel:
        // Swallowed so that the content does not scroll away beneath an open editor.
        if (editing) return true;
        break;
    case UIA::EventId::mouseLeave:
        autoScrollX = autoScrollY = 0;
        break;
    case UIA::EventId::timer:
        // Each tick moves the content by the current speed for as long as a drag leaves one set;
        // mouseLeave and dragLeave set it back to 0.
        if (autoScrollY != 0) scrollTo(scrollX, scrollY + autoScrollY, false);
        if (autoScrollX != 0) scrollTo(scrollX + autoScrollX, scrollY, false);
        break;
    case ControlEvent::changed:
        if (hasMouseCapture()) releaseMouse();
        break;
    default:
        break;
    }
    // The wheel while editing was taken above; a timer tick is never the pane's to keep.
    if (id == UIA::EventId::timer && paneTimerDue()) ScrollablePane::handleEvent(id, data);
    const bool paneUsed = id != UIA::EventId::timer && ScrollablePane::handleEvent(id, data);
    bool subUsed = false;
    // The embedded form gets the event even when the pane has used it; stopAfterSubForm then
    // decides whether the list itself still sees it.
    if (passEventToSubForm(id, data)) subUsed = SubFormControl::handleEvent(id, data);
    if ((paneUsed || subUsed) && stopAfterSubForm(id, data)) return true;
    switch (id) {
    case UIA::EventId::mouseButton: {
        if (mouse == nullptr) return subUsed;
        if (mouse->buttonOrDelta == 1 && mouse->actionOrVertical != 2 && owner != nullptr)
            owner->setControlFocus(this, true);
        // Qt delivers a double click after the second press it belongs to: that press has already been
        // handled as such while the button is still held, so only the resize fit is left to the double click.
        if (mouse->actionOrVertical == 3 && heldBefore && resizeMode != 1) return true;
        // When the press has opened an edit, the answer is the embedded form's and not true.
        if (handlePress(mouse) && !editing) return true;
        return subUsed;
    }
    case UIA::EventId::mouseMove:
        return mouse != nullptr && handleMove(mouse);
    case UIA::EventId::keyDown:
        return handleKey(static_cast<UIA::KeyEventData*>(data));
    case UIA::EventId::dragOver:
    case UIA::EventId::drop:
    case 1302:
        return handleDragEvent(id, data) || subUsed;
    case UIA::EventId::dragLeave:
        autoScrollX = autoScrollY = 0;
        if (dropMarkerMode != 0) {
            dropMarkerMode = 0;
            redraw();
            return true;
        }
        return subUsed;
    default:
        return subUsed;
    }
}

bool ListControlBase::handlePress(UIA::MouseEventData* mouse) {
    const int32_t action = mouse->actionOrVertical;
    // A double click on a column edge fits the column. A fitting width below the column's minimum
    // is not applied: with minimum 50 and a fit of 40 the click goes on as an ordinary press.
    if (action == 3 && resizeMode == 1) {
        const int32_t w = fittingColumnWidth(resizeIndex);
        const auto it = minColumnWidths.find(resizeIndex);
        if (w >= (it != minColumnWidths.end() ? it->second : 0)) {
            setColumnWidth(resizeIndex, w);
            return true;
        }
    }
    if ((mouse->buttonOrDelta & mouseButtons) == 0) return false;
    if (action == 2) {
        // The capture goes first, whatever the release turns out to mean.
        releaseMouse();
        if (handleRelease(mouse)) return true;
        if (resizeMode != 0) endResize();
        resizeIndex = -1;
        return false;
    }
    // handleMove sets the mode while the pointer merely hovers over an edge, so a press that finds
    // it set begins a resize and must not select a cell.
    if (resizeMode != 0) {
        stopCellEdit(false);
        if (resizeIndex == -1) endResize();
        return true;
    }
    const ListCell cell = cellAtPoint({mouse->x, mouse->y});
    // This covers the header and points outside the view. The press is taken without effect, as
    // sorting waits for the release.
    if (cell.row == -1) return true;
    if (!inGrid(cell.row, cell.column)) return false;
    ControlEventData note(1000, mouse);
    note.row = cell.row;
    note.column = cell.column;
    sendNotification(ListEvent::cellPressed, &note);
    // Read before selectCell changes it: a press on a row that was already selected may start an
    // edit, a first press just selects.
    const bool wasSelected = isRowSelected(cell.row);
    // A press on a selected row whose cell can be edited by a click changes nothing yet. The
    // selection of several rows survives for a drag, and handleRelease selects or edits if no drag
    // came of it.
    if (!wasSelected || !isCellClickEditable(cell.row, cell.column)) {
        pressChangedSelection = true;
        const uint32_t m = mouse->modifiers;
        return selectCell(cell.row, cell.column, (m & ctrlBit) != 0, (m & shiftBit) != 0,
                          wasSelected || action == 3);
    }
    pressChangedSelection = false;
    return true;
}

bool ListControlBase::handleRelease(UIA::MouseEventData* mouse) {
    // The press has already done the work. Without this the same click would toggle the row back,
    // or find it selected and start an edit.
    if (pressChangedSelection) {
        pressChangedSelection = false;
        return true;
    }
    const ListCell cell = cellAtPoint({mouse->x, mouse->y});
    if (cell.column >= 0 && cell.column < columnCount() && cell.row == -1) {
        if (!isHeaderClickSorting(cell.column) || resizeMode != 0) return true;
        // A first click on a header sorts with direction 0, and further clicks alternate between 1
        // and 0. A column that is merely a later key starts again at 0, since just the leading key
        // is looked at.
        int32_t direction = 0;
        if (!sortKeys.empty() && sortKeys.front().column == cell.column)
            direction = sortKeys.front().direction == 0 ? 1 : 0;
        setSortKey(cell.column, direction);
        ControlEventData note(1000, mouse);
        note.row = 0;
        note.column = cell.column;
        sendNotification(ListEvent::headerClicked, &note);
        redraw();
        return true;
    }
    if (!inGrid(cell.row, cell.column)) return false;
    const uint32_t m = mouse->modifiers;
    // The row being selected before this click is what asks for an edit; selectCell drops the
    // request when Ctrl or Shift is held.
    return selectCell(cell.row, cell.column, (m & ctrlBit) != 0, (m & shiftBit) != 0,
                      isRowSelected(cell.row));
}

bool ListControlBase::handleMove(UIA::MouseEventData* mouse) {
    const GP::Rect& cr = Control::rect;
    if (buttonHeld && resizeMode == 1) {
        // The width is the distance from the column's left side on screen. With the control at
        // 100, scrollX -50 and the column at 200, that side is at 250, so a pointer at 340 gives
        // 90; setColumnWidth applies the limits.
        setColumnWidth(resizeIndex, mouse->x - cr.left - scrollX - cellRect(0, resizeIndex).left);
        redraw();
        return true;
    }
    if (buttonHeld && resizeMode == 2) {
        setRowHeightOf(resizeIndex, mouse->y - cr.top - scrollY - cellRect(resizeIndex, 0).top);
        redraw();
        return true;
    }
    if (!buttonHeld && isHeaderShown() && columnCount() > 0) {
        const int32_t top = cr.top + ScrollablePane::topInset();
        if (mouse->x >= view.left && mouse->x < view.right && mouse->y >= top &&
            mouse->y < top + headerHeight()) {
            const int32_t k = clampColumn(columnAtX(mouse->x - cr.left - scrollX));
            const int32_t x = mouse->x - cr.left;
            const GP::Rect cell = cellRect(-1, k);
            const int32_t L = cell.left + scrollX, R = cell.right + scrollX;
            int32_t edge = -1;
            // The grip reaches 2 pixels into each neighbour and spans the gap. For a column from
            // 100 to 180 with gap 1, x from 178 to 183 resizes it, and x from 97 to 102 resizes
            // the column before it.
            if (isColumnResizable(k) && x >= R - 2 && x <= R + columnGap() + 2)
                edge = k;
            else if (k > 0 && isColumnResizable(k - 1) && x >= L - columnGap() - 2 && x <= L + 2)
                edge = k - 1;
            if (edge >= 0) {
                // Cursor and capture are set once on entering; the capture keeps moves coming when
                // the pointer leaves the control. The index below is updated each time, since the
                // pointer can go straight from one edge to another.
                if (resizeMode != 1) {
                    resizeMode = 1;
                    setCursorTo(columnResizeCursor());
                    captureMouse();
                }
                resizeIndex = edge;
                return true;
            }
        }
    }
    // Reached when the pointer has left the edge, or the button is up elsewhere: cursor and
    // capture go back.
    if (resizeMode != 0) endResize();
    return false;
}

bool ListControlBase::handleKey(UIA::KeyEventData* key) {
    if (key == nullptr || !hasFocus) return false;
    // The low 17 bits hold the key; the modifier bits are read separately below.
    const uint32_t code = key->keyCode & 0x1FFFF;
    const bool shift = (key->keyCode & shiftBit) != 0, ctrl = (key->keyCode & ctrlBit) != 0;
    const bool hasCurrent = currentColumn >= 0 && currentRow >= 0;
    int32_t row = hasCurrent ? currentRow : 0, column = hasCurrent ? currentColumn : 0;
    switch (code) {
    case 5:
    case 0x10002:
        // These keys open the current cell for editing, so they are left to others when there is
        // none.
        if (!hasCurrent) return false;
        selectCell(row, column, false, false, true);
        return true;
    case 10:
        row = 0;
        break;
    case 11:
        row = rowCount() - 1;
        break;
    case 12:
    case 13: {
        if (!hasCurrent) row = code == 12 ? rowCount() - 1 : 0;
        const int32_t H = height(view);
        // Code 13 looks one view height below the row's start, code 12 places the row's lower edge
        // at the bottom of the view. With rows of 20, gap 1, a view of 100 and row 10 at 210, the
        // targets are 310 and 130, that is rows 14 and 6. clampRow catches targets beyond either
        // end.
        const int32_t target = code == 13 ? rowStart(row) + H : rowStart(row) + rowHeight(row) - H;
        row = clampRow(indexAtOffset(target, rowHeights, defaultRowHeight, rowGap()));
        break;
    }
    case 14:
        row = hasCurrent ? row - 1 : 0;
        break;
    case 15:
        row = hasCurrent ? row + 1 : 0;
        break;
    case 16:
        --column;
        break;
    case 17:
        ++column;
        break;
    default:
        return false;
    }
    // Ctrl toggles and Shift extends from the anchor, as with the mouse. The key counts as used
    // even when selectCell refuses a cell outside the grid, so an arrow at the edge does not go on
    // to other handlers.
    selectCell(row, column, ctrl, shift, false);
    return true;
}

} // namespace OV::ZGL::DETAIL
