// The data-owning list: answers from its rows, commits before every change, and the notifications that are
// held back while an edit is committed.
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"

#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

namespace OV::ZGL {

void ListControl2::endCellEdit(bool commit) {
    // A nested call inside a commit commits too; the flag comes back to what the outer call set.
    const bool outer = committing;
    committing = commit || committing;
    if (editing) {
        const int32_t row = editRow, column = editColumn;
        // Editing is cleared before the commit is told: a listener that changes rows while it hears 100111
        // ends the edit again through aboutToChange, which then finds nothing left to commit.
        stopCellEdit(false);
        if (committing) {
            ControlEventData note;
            note.row = row;
            note.column = column;
            DETAIL::ListControlBase::sendNotification(DETAIL::ListEvent::editCommitted, &note);
        }
    }
    committing = outer;
}

bool ListControl2::canEditCell(int32_t, int32_t column) {
    const int32_t kind = columnKind(column);
    return kind >= 2 && kind <= 6;
}

bool ListControl2::sendNotification(uint32_t eventId, ControlEventData* data) {
    // The cell takes the editor's value before anything is held back: a commit that ends the editor's
    // typing must not lose what was typed.
    if (eventId == ControlEvent::changed && data != nullptr) {
        writeEditorValue();
        redraw();
    }
    if (committing && (eventId == DETAIL::ListEvent::editStopped || eventId == ControlEvent::changed))
        return false;
    return notifyListeners(eventId, data, false);
}

void ListControl2::writeEditorValue() {
    if (!editing) return;
    const int32_t column = dataColumnOf(editColumn);
    if (!isCell(editRow, column)) return;
    DETAIL::ListRow::Cell& cell = rows[static_cast<size_t>(editRow)]->cells[static_cast<size_t>(column)];
    const int32_t kind = columnKind(column);
    if (kind == 2) {
        const auto* textEditor = dynamic_cast<const TextEditControl*>(editor(textEditorId));
        if (textEditor == nullptr) return;
        cell.value.type = Value::TextType;
        cell.value.text = textEditor->text();
        cell.kind = 2;
        return;
    }
    if (kind != 3) return;
    const auto* valueEditor = dynamic_cast<const ValueEditControl*>(editor(valueEditorId));
    if (valueEditor == nullptr) return;
    AlphaNumericalValue source(valueEditor->value);
    cell.value.assignConverted(source);
    cell.kind = 3;
}

void ListControl2::setRowSelected(int32_t row, bool selected) {
    DETAIL::ListRow* r = getRow(row);
    if (r == nullptr) return;
    r->selected = selected;
    if (selected && selectedRowCount() == 1) anchorRow = row;
    redraw();
}

bool ListControl2::isRowSelected(int32_t row) const {
    const DETAIL::ListRow* r = getRow(row);
    return r != nullptr && r->selected;
}

std::string ListControl2::columnTitle(int32_t column) const {
    return column >= 0 && column < columns ? columnTitles[static_cast<size_t>(column)] : std::string();
}

void ListControl2::getCellValue(int32_t row, int32_t column, AlphaNumericalValue& out) const {
    if (!isCell(row, column)) {
        out = AlphaNumericalValue();
        out.type = Value::TextType;
        return;
    }
    out = rows[static_cast<size_t>(row)]->cells[static_cast<size_t>(column)].value;
}

int32_t ListControl2::columnKind(int32_t column) const {
    return column >= 0 && column < columns ? columnKinds[static_cast<size_t>(column)] : 0;
}

int32_t ListControl2::rowIcon(int32_t row) const {
    const DETAIL::ListRow* r = getRow(row);
    return r != nullptr ? r->icon : -1;
}

int32_t ListControl2::rowSecondIcon(int32_t row) const {
    const DETAIL::ListRow* r = getRow(row);
    return r != nullptr ? r->secondIcon : -1;
}

void ListControl2::setSortOnHeaderClick(bool value) {
    sortOnHeaderClick = value;
    redraw();
}

bool ListControl2::isRowEnabled(int32_t row) const {
    const DETAIL::ListRow* r = getRow(row);
    return r != nullptr && r->enabled;
}

bool ListControl2::setRowIcon(int32_t row, int32_t index) {
    DETAIL::ListRow* r = getRow(row);
    if (r == nullptr) return false;
    r->icon = index;
    redraw();
    return true;
}

bool ListControl2::setRowSecondIcon(int32_t row, int32_t index) {
    DETAIL::ListRow* r = getRow(row);
    if (r == nullptr) return false;
    r->secondIcon = index;
    redraw();
    return true;
}

void ListControl2::dataChanged() {
    pruneColumnWidths();
    pruneRowHeights();
    updateScroll();
    redraw();
}

void ListControl2::aboutToChange(bool commit) {
    endCellEdit(commit);
}

void ListControl2::setColumn(int32_t column, const std::string& title, int32_t width) {
    if (!setColumnTitle(column, title)) return;
    setColumnWidth(column, width);
}

} // namespace OV::ZGL
