// Cell texts and value counts for the browser's lists.
#include "soundlib/ListCellText_SND.h"

#include "soundlib/PresetManagerDB_SND.h"

namespace OV::SND {

namespace {

// Produces the cell texts of a result list and the value counts of an attribute list. A cell
// request goes from column index to name, then to the row's cache, and only on a miss to loading
// the row's file and formatting the cell. The formatter takes no row: it reads whatever the list's
// column set currently holds, so the load has to come first.
std::string cellText(const ListCell& cell) {
    return cell.isNumber ? std::to_string(cell.number) : cell.text;
}

} // namespace

void formatCellText(FixColumnListFields& list, const std::string& columnName, ListCell& cell) {
    DBPresetQueryBase& columns = list.getRowColumns();
    PresetManagerIndexList* column = columns.findColumn(columnName);
    // Must precede the switch: the set case appends to the text, so leftovers from an earlier cell
    // would stay in front.
    cell = ListCell{};
    if (column == nullptr) {
        cell.text = "???";
        return;
    }
    switch (column->getType()) {
    case KindInteger:
        cell.isNumber = true;
        columns.getInt(columnName, cell.number);
        break;
    case KindString:
    case KindTimeStamp:
    case KindDistinctList:
        columns.getText(columnName, cell.text);
        break;
    case KindEnumSetList: {
        std::vector<std::string> names;
        columns.getList(columnName, names);
        // The separator goes before every name but the first: "Pad" and "Warm" give "Pad, Warm",
        // and no names leave the text empty.
        for (size_t i = 0; i < names.size(); ++i)
            cell.text += (i > 0 ? ", " : "") + names[i];
        break;
    }
    default:
        cell.text = "???";
        break;
    }
}

void getCachedCellText(FixColumnListFields& list, int32_t row, const std::string& columnName,
                       ListCell& cell) {
    std::map<std::string, std::string>* cache = list.getRowCellCache(row);
    if (cache != nullptr) {
        if (const auto hit = cache->find(columnName); hit != cache->end()) {
            cell = ListCell{};
            cell.text = hit->second;
            list.setCacheState(-1);
            return;
        }
    }
    list.loadRowFile(row);
    formatCellText(list, columnName, cell);
    // Numbers are cached as text: 120 comes back from a later hit as "120" with isNumber false.
    if (cache != nullptr) (*cache)[columnName] = cellText(cell);
}

void getCellText(FixColumnListFields& list, int32_t row, int32_t columnIndex, ListCell& cell) {
    const std::vector<std::string>& names = list.getColumnNames();
    const std::string name = columnIndex >= 0 && static_cast<size_t>(columnIndex) < names.size()
                                 ? names[columnIndex]
                                 : std::string();
    getCachedCellText(list, row, name, cell);
}

void refreshKeepingPosition(FixColumnListFields& list) {
    // Read before the selection is cleared below; afterwards the refill would be handed -1.
    const std::vector<int32_t> rows = {list.getSelectedRow()};
    list.setSelectedRow(-1);
    list.setListState(2);
    list.refillRows(rows);
    list.sendRefresh();
}

void collectValueCounts(const SelectAttributesListFields& list, int32_t displayQueryKind,
                        std::map<std::string, int32_t>& counts) {
    PresetManagerDB* db = list.getListDatabase();
    if (list.getCountingFlag() && db != nullptr && displayQueryKind != 0 && list.getFormState() == 0) {
        const std::string& column = list.getAttributeColumn();
        auto request = db->createFutureLookRequest(column);
        std::map<std::string, std::vector<std::string>> conditions;
        list.collectConditions(conditions);
        request->countValues(column, list.getDeviceType(), counts, conditions);
        return;
    }
    // Without counting, each listed value gets 1, and a repeated value still 1.
    for (const std::string& value : list.getValues())
        counts[value] = 1;
}

} // namespace OV::SND
