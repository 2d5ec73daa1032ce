// Row storage of the data-owning list: changes bracketed by the owner's notifications, index checks, and
// sorting by the sort keys with an introspective sort, in an order that any bytes in a text cell keep.
#include "zgl/Core/src/Controls/ListData_ZGL.h"

#include "gp/CompareUtf8Strings_GP.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <algorithm>

namespace OV::ZGL::DETAIL {

namespace {
// -1, 0 or 1 in the order of x's type; other types are never less nor greater.
int compareValues(const AlphaNumericalValue& x, const AlphaNumericalValue& y) {
    // The numeric types share one branch, and a pair that is neither less nor greater gives 0, so
    // compareRows moves on to its next key.
    switch (x.type) {
    case Value::FloatType:
    case Value::IntType:
    case Value::SmallIntType:
    case Value::BoundedIntType:
    case Value::DoubleType:
        return x.isLess(y) ? -1 : x.isGreater(y) ? 1 : 0;
    case Value::TextType:
        return compareListTexts(x.text, y.text);
    default:
        return 0;
    }
}
} // namespace

int compareListTexts(std::string_view a, std::string_view b) {
    const bool utf8A = isWellFormedUtf8(a), utf8B = isWellFormedUtf8(b);
    // Two well-formed texts are compared as they stand, with no repaired copies made.
    if (utf8A && utf8B) return GP::compareUtf8Strings(a, b, false);
    // A byte-wise answer only when the first comparison failed would not be an order (a text that is not
    // UTF-8 could then come before b, b before c and c before it), and an introsort given no order may
    // read past its range. The repaired texts give one.
    const int byText = GP::compareUtf8Strings(utf8A ? std::string(a) : repairedUtf8(a),
                                              utf8B ? std::string(b) : repairedUtf8(b), false);
    // The repaired forms decide first. When they tie, a well-formed text goes before a malformed
    // one: "a" followed by a real U+FFFD comes before "a" followed by the byte FF, although both
    // read the same once repaired.
    if (byText != 0) return byText;
    if (utf8A != utf8B) return utf8A ? -1 : 1;
    // Only two malformed texts with equal repaired forms get here. "a" plus byte FE and "a" plus
    // byte FF both repair to "a" plus U+FFFD, and their bytes put the first one ahead. The result
    // of compare may have any magnitude, so it is reduced to -1, 0 or 1.
    const int byBytes = a.compare(b);
    return byBytes < 0 ? -1 : byBytes > 0 ? 1 : 0;
}

bool compareRows(const ListRow& a, const ListRow& b, const std::vector<SortKey>& keys) {
    for (const SortKey& key : keys) {
        const auto column = static_cast<size_t>(key.column);
        // A key for a column that either row lacks is passed over, which also keeps the indexing
        // below in range.
        if (key.column < 0 || column >= a.cells.size() || column >= b.cells.size()) continue;
        const int order = compareValues(a.cells[column].value, b.cells[column].value);
        if (order == 0) continue;
        // Direction 1 sorts descending and any other value ascending. For cells 3 and 7 the order
        // is -1, so direction 1 returns false and 7 ends up first.
        return key.direction == 1 ? order > 0 : order < 0;
    }
    // Equal rows must give false both ways round, because std::sort requires a strict order.
    return false;
}

std::shared_ptr<ListRow> ListData::makeRow() const {
    auto row = std::make_shared<ListRow>();
    row->cells.resize(static_cast<size_t>(std::max(0, columns)));
    return row;
}

// Brings each row to the current column count: surplus cells are dropped and missing ones arrive
// as default text cells of kind 1.
void ListData::fitCells() {
    for (auto& row : rows)
        row->cells.resize(static_cast<size_t>(std::max(0, columns)));
}

bool ListData::isCell(int32_t row, int32_t column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < columns;
}

int32_t ListData::addRow() {
    aboutToChange(true);
    rows.push_back(makeRow());
    dataChanged();
    return rowCount() - 1;
}

void ListData::removeAllRows() {
    setRowCount(0, false);
}

// Going from 5 rows to 3, keep leaves the first three with their contents, while without it three
// blank rows replace them all. Growing retains the existing rows in both modes.
void ListData::setRowCount(int32_t count, bool keep) {
    count = std::max(0, count);
    aboutToChange(true);
    if (count < rowCount()) {
        if (keep) {
            rows.resize(static_cast<size_t>(count));
        } else {
            rows.clear();
            for (int32_t i = 0; i < count; ++i)
                rows.push_back(makeRow());
        }
    } else if (!keep) {
        while (rowCount() < count)
            rows.push_back(makeRow());
    } else {
        // Here each added row gets its own pair of notifications, nested inside the outer pair, so
        // the owner hears of the rows one at a time.
        while (rowCount() < count) {
            aboutToChange(true);
            rows.push_back(makeRow());
            dataChanged();
        }
    }
    fitCells();
    dataChanged();
}

bool ListData::removeRow(int32_t row) {
    if (row < 0 || row >= rowCount()) return false;
    aboutToChange(true);
    rows.erase(rows.begin() + row);
    dataChanged();
    return true;
}

void ListData::setColumnCount(int32_t count) {
    count = std::max(0, count);
    aboutToChange(true);
    // The count has to be stored before fitCells, which sizes the rows from it.
    columns = count;
    fitCells();
    columnTitles.resize(static_cast<size_t>(count));
    // Only columns that are new get kind 1; the others retain theirs.
    columnKinds.resize(static_cast<size_t>(count), 1);
    dataChanged();
}

bool ListData::setColumnTitle(int32_t column, const std::string& title) {
    if (column < 0) return false;
    // A title past the last column widens the grid: column 4 in a list of two columns makes five,
    // the ones between having empty titles.
    if (column >= columns) setColumnCount(column + 1);
    columnTitles[static_cast<size_t>(column)] = title;
    dataChanged();
    return true;
}

bool ListData::setColumnKind(int32_t column, int32_t kind) {
    if (column < 0 || column >= columns) return false;
    // Cells already present hold their own copy of the kind, which setCellText refreshes when it
    // next writes them.
    columnKinds[static_cast<size_t>(column)] = kind;
    return true;
}

bool ListData::setColumnEditKind(int32_t column, int32_t style) {
    return setColumnKind(column, style == 0 ? 1 : style == 1 ? 2 : 3);
}

bool ListData::setCellText(int32_t row, int32_t column, const std::string& text) {
    if (!isCell(row, column)) return false;
    ListRow::Cell& cell = rows[static_cast<size_t>(row)]->cells[static_cast<size_t>(column)];
    // The same type number a new Cell starts with, so a cell that held a number becomes text.
    cell.value.type = 5;
    cell.value.text = text;
    cell.kind = columnKinds[static_cast<size_t>(column)];
    dataChanged();
    return true;
}

void ListData::sortRows(const std::vector<SortKey>& keys) {
    aboutToChange(true);
    // Sorting moves the shared pointers and not the rows, so a ListRow pointer stays good while
    // its index changes. std::sort is not stable: rows equal under every key may swap places.
    std::sort(rows.begin(), rows.end(),
              [&](const std::shared_ptr<ListRow>& a, const std::shared_ptr<ListRow>& b) {
                  return compareRows(*a, *b, keys);
              });
    dataChanged();
}

// The pointer is borrowed from the shared row, so it must not be used once the row has been
// removed and no other owner holds it.
ListRow* ListData::getRow(int32_t row) const {
    return row >= 0 && row < rowCount() ? rows[static_cast<size_t>(row)].get() : nullptr;
}

std::string ListData::cellText(int32_t row, int32_t column) const {
    if (!isCell(row, column)) return {};
    return rows[static_cast<size_t>(row)]->cellText(column);
}

// Null means either that there is no such row or that its user data was never set.
void* ListData::getRowUserData(int32_t row) const {
    ListRow* r = getRow(row);
    return r != nullptr ? r->userData : nullptr;
}

bool ListData::setRowUserData(int32_t row, void* value) {
    ListRow* r = getRow(row);
    if (r == nullptr) return false;
    // Only the pointer is stored: the row never frees what it points to, and the owner gets no
    // notification.
    r->userData = value;
    return true;
}

} // namespace OV::ZGL::DETAIL
