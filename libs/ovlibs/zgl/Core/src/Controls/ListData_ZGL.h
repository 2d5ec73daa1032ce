// The rows of a list that owns its data: shared rows of typed cells, the column count, titles and kinds,
// with the owner told before and after every change; and the row order by sort keys. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Value_ZGL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace OV::ZGL::DETAIL {

class ListRow {
public:
    class Cell {
    public:
        Cell() { value.type = 5; }
        virtual ~Cell() = default;
        AlphaNumericalValue value;
        int32_t kind = 1;
    };

    virtual ~ListRow() = default;

    // The cell's value itself; the column must exist.
    AlphaNumericalValue& cellValue(int32_t column) { return cells.at(static_cast<size_t>(column)).value; }
    // The value's text, numbers formatted into it first.
    std::string cellText(int32_t column) { return cellValue(column).formatText(); }

    void* userData = nullptr;
    int32_t icon = -1;
    int32_t secondIcon = -1;
    bool selected = false;
    bool enabled = true;
    std::vector<Cell> cells;
};

// -1, 0 or 1: the order of two cell texts. UTF-8 texts compare by code point without case
// (GP::compareUtf8Strings). A text that is not UTF-8 (a file name may hold any bytes) takes the place of its
// repaired form (repairedUtf8: U+FFFD for each malformed byte), after the UTF-8 text equal to that form,
// and such texts order among themselves by their bytes. Never throws, and orders any set of texts
// consistently, as a sort needs.
int compareListTexts(std::string_view a, std::string_view b);

// True when a goes before b under the keys, primary key first; false for rows equal under every key.
// Texts compare as compareListTexts has it.
bool compareRows(const ListRow& a, const ListRow& b, const std::vector<SortKey>& keys);

class ListData {
public:
    ListData() = default;
    ListData(const ListData&) = delete;
    ListData& operator=(const ListData&) = delete;
    virtual ~ListData() = default;
    virtual void dataChanged() = 0;
    virtual void aboutToChange(bool commit) = 0;

    int32_t addRow();
    void removeAllRows();
    void setRowCount(int32_t count, bool keep);
    // Refuse an index outside the grid (false, nothing changed, nothing told).
    bool removeRow(int32_t row);
    void setColumnCount(int32_t count);
    bool setColumnTitle(int32_t column, const std::string& title);
    bool setColumnKind(int32_t column, int32_t kind);
    bool setColumnEditKind(int32_t column, int32_t style);
    bool setCellText(int32_t row, int32_t column, const std::string& text);
    void sortRows(const std::vector<SortKey>& keys);

    int32_t rowCount() const { return static_cast<int32_t>(rows.size()); }
    ListRow* getRow(int32_t row) const;
    // "" and null for a row or column outside the grid.
    std::string cellText(int32_t row, int32_t column) const;
    void* getRowUserData(int32_t row) const;
    bool setRowUserData(int32_t row, void* value);
    bool isCell(int32_t row, int32_t column) const;

    std::vector<std::shared_ptr<ListRow>> rows;
    int32_t columns = 0;
    std::vector<std::string> columnTitles;
    std::vector<int32_t> columnKinds;

private:
    std::shared_ptr<ListRow> makeRow() const;
    void fitCells();
};

} // namespace OV::ZGL::DETAIL
