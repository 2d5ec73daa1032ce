// What the sound library does for the browser's lists: cell texts of the result list (also from the
// per-row cache of folder mode), a refill that keeps the selected row, and the look-ahead value counts of
// an attribute list. The lists themselves live in the browser; they offer the few fields used here
// through these two interfaces. User-interface thread.
#pragma once

#include "soundlib/DBPresetQueryBase_SND.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OV::SND {

class PresetManagerDB;

// One cell of the result list: a text, or an integer that the list formats itself.
struct ListCell {
    std::string text;
    int32_t number = 0;
    bool isNumber = false;
};

class FixColumnListFields {
public:
    virtual ~FixColumnListFields() = default;
    // The list's own column set, filled for the row it has loaded.
    virtual DBPresetQueryBase& getRowColumns() = 0;
    // The cell texts of a row in folder mode by column name; none when the row has no record.
    virtual std::map<std::string, std::string>* getRowCellCache(int32_t row) = 0;
    virtual const std::vector<std::string>& getColumnNames() const = 0;
    virtual int32_t getSelectedRow() const = 0;
    virtual void setSelectedRow(int32_t row) = 0;
    virtual void setListState(int32_t state) = 0;
    virtual void setCacheState(int32_t state) = 0;
    // Loads row n's file into the row column set.
    virtual bool loadRowFile(int32_t row) = 0;
    virtual void refillRows(const std::vector<int32_t>& rows) = 0;
    virtual void sendRefresh() = 0;
};

class SelectAttributesListFields {
public:
    virtual ~SelectAttributesListFields() = default;
    virtual bool getCountingFlag() const = 0;
    virtual PresetManagerDB* getListDatabase() const = 0;
    virtual const std::string& getAttributeColumn() const = 0;
    virtual const std::vector<std::string>& getValues() const = 0;
    // Every condition provider adds the ticked values of its attribute list under its column name.
    virtual void collectConditions(std::map<std::string, std::vector<std::string>>& conditions) const = 0;
    // 1 instruments, 2 effects.
    virtual int32_t getDeviceType() const = 0;
    // The owning form's state; counting runs only while it is 0.
    virtual int32_t getFormState() const = 0;
};

void formatCellText(FixColumnListFields& list, const std::string& columnName, ListCell& cell);
void getCachedCellText(FixColumnListFields& list, int32_t row, const std::string& columnName, ListCell& cell);
void getCellText(FixColumnListFields& list, int32_t row, int32_t columnIndex, ListCell& cell);
void refreshKeepingPosition(FixColumnListFields& list);
// displayQueryKind is the browser's stored display-query kind; 0 turns counting off.
void collectValueCounts(const SelectAttributesListFields& list, int32_t displayQueryKind,
                        std::map<std::string, int32_t>& counts);

} // namespace OV::SND
