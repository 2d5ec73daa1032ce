// The list control forms make under "List2": the default list over rows it owns. It answers the data
// operations from its rows, sorts them by the sort keys, and keeps sizes, selection and editing consistent
// with every change of the data. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ListControlDefImpl_ZGL.h"
#include "zgl/Core/src/Controls/ListData_ZGL.h"

namespace OV::ZGL {

class ListControl2 : public DETAIL::ListControlDefImpl, public DETAIL::ListData {
public:
    static const char* typeName() { return "List2"; }
    static Control* create() { return new ListControl2; }

    ListControl2() = default;
    ~ListControl2() override = default;

    void endCellEdit(bool commit) override;
    int32_t columnCount() const override { return columns; }
    int32_t rowCount() const override { return ListData::rowCount(); }
    bool canEditCell(int32_t row, int32_t column) override;
    bool sendNotification(uint32_t eventId, ControlEventData* data) override;
    void setRowSelected(int32_t row, bool selected) override;
    bool isRowSelected(int32_t row) const override;
    void sortRows(const std::vector<DETAIL::SortKey>& keys) override { ListData::sortRows(keys); }
    std::string columnTitle(int32_t column) const override;
    void getCellValue(int32_t row, int32_t column, AlphaNumericalValue& out) const override;
    int32_t columnKind(int32_t column) const override;
    int32_t rowIcon(int32_t row) const override;
    int32_t rowSecondIcon(int32_t row) const override;
    void setSortOnHeaderClick(bool value) override;
    bool isRowEnabled(int32_t row) const override;
    bool setRowIcon(int32_t row, int32_t index) override;
    bool setRowSecondIcon(int32_t row, int32_t index) override;
    void dataChanged() override;
    void aboutToChange(bool commit) override;

    // The title, then the width (the column exists afterwards).
    void setColumn(int32_t column, const std::string& title, int32_t width);

    bool committing = false;

private:
    // The editor's result into the edited cell: the text editor's text into a text column, the value
    // editor's value into a value column, converted to the cell's type.
    void writeEditorValue();
};

} // namespace OV::ZGL
