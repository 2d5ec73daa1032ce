// The browser's result list.
#include "soundlib/Browser/FixColumnListControl_SND.h"

#include "framework/PictureCombiner_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/FilePath_GP.h"
#include "gp/FileType_GP.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/BrowserListOperations_SND.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBPresetQueryResult_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <system_error>

namespace OV::SND {

namespace {

// The columns of a browse kind 0 to 5 that has no registered set: the name, the date, the taxonomy, the
// rating, the colour, the bank, the author and the comment, with the name, the date, the rating, the colour
// and the author shown.
const BrowserColumn builtInColumns[] = {
    {"Name", "doc_name", 152, 1},     {"Modified", "ModifyDate", 135, 1}, {"Type", "VP_Type", 96, 0},
    {"SubType", "VP_SubType", 72, 0}, {"Mode", "VP_Mode", 96, 0},         {"Rating", nullptr, 56, 1},
    {"Color", "Color", 32, 1},        {"Bankname", nullptr, 155, 0},      {"Author", nullptr, 128, 1},
    {"Comment", nullptr, 128, 0},
};

// Stands in for a registered set in setColumnSet. The checksum is computed from the table itself,
// so a change to a column that alters the checksum makes setColumnSet pass over the layouts saved
// for the former table.
ColumnSet builtInColumnSet() {
    constexpr int32_t count = static_cast<int32_t>(std::size(builtInColumns));
    return {count, builtInColumns, 0, computeColumnSetChecksum(count, builtInColumns)};
}

bool isSoundFilePath(const std::filesystem::path& path) {
    // Without the group no path counts as a sound file, and loadFolderRow then gives each row just
    // its name, path and time.
    GP::FileTypeGroup* group = getSoundFilesGroup();
    return group != nullptr && GP::fileTypeGroupContainsPath(path, group);
}

} // namespace

// ---- the list data -------------------------------------------------------------------------------------

void FixColumnListData::dataChanged() {
    list.pruneColumnWidths();
    list.pruneRowHeights();
    list.redraw();
}

void FixColumnListData::aboutToChange(bool commit) {
    // An open cell editor is closed before the rows change, so that it isn't left over a row that
    // has moved or gone; commit tells whether its text is kept.
    list.endCellEdit(commit);
}

// ---- construction --------------------------------------------------------------------------------------

FixColumnListControl::FixColumnListControl() : ListControlCustomColumns(columnSlots) {
    // Qualified because this class's static typeName function hides the base's member of that
    // name.
    Control::typeName = typeName();
    columnSet.defaultSortColumn = 1;
    // One name for each slot, empty or not, so that a slot checked against columnSlots can index
    // the names without a further check.
    columnNames.resize(columnSlots);
    data.setColumnCount(columnSlots);
    oddRowColour = getBrowserColour(1, 1);
    evenRowColour = getBrowserColour(1, 2);
    setCellEditingEnabled(true);
    setDropOntoRowsEnabled(true);
}

FixColumnListControl::~FixColumnListControl() {
    clearRows();
}

FixColumnListControl::RowSource FixColumnListControl::rowSource() const {
    // The answer decides where rows live: plain rows are in data, while query and folder rows are
    // in the model. The methods below branch on it before they touch either.
    return model.source();
}

// ---- answers to the base -------------------------------------------------------------------------------

int32_t FixColumnListControl::rowCount() const {
    return rowSource() == RowSource::Plain ? data.rowCount() : model.count();
}

std::string FixColumnListControl::columnTitle(int32_t slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= data.columnTitles.size()) return {};
    return data.columnTitles[static_cast<size_t>(slot)];
}

void FixColumnListControl::getCellValue(int32_t row, int32_t slot, ZGL::AlphaNumericalValue& out) const {
    // The const_cast is needed because getCell may load the row and fill its cache, although the
    // caller just asks for a value.
    out.type = ZGL::Value::TextType;
    // What the library draws and measures must be UTF-8: a file's name or text may not be.
    out.text = ZGL::repairedUtf8(const_cast<FixColumnListControl*>(this)->getCell(row, slot));
}

bool FixColumnListControl::isRowEnabled(int32_t row) const {
    if (rowSource() == RowSource::Plain) return true;
    // A row that evaluateRow hasn't examined yet counts as disabled, so drawRow evaluates a row
    // before it asks here.
    return rowState(row) == rowLoadable;
}

void FixColumnListControl::setRowSelected(int32_t row, bool selected) {
    if (rowSource() == RowSource::Plain) {
        // A plain row outside the list has no record and is ignored; isRowSelected answers false
        // for it.
        if (ZGL::DETAIL::ListRow* r = data.getRow(row)) r->selected = selected;
        return;
    }
    model.setSelected(row, selected);
}

bool FixColumnListControl::isRowSelected(int32_t row) const {
    if (rowSource() == RowSource::Plain) {
        const ZGL::DETAIL::ListRow* r = data.getRow(row);
        return r != nullptr && r->selected;
    }
    return model.isSelected(row);
}

// The columns of the row loaded last, so loadRowFile has to succeed for a row before its values
// are read here. A query result goes before the file reader; with neither, noRow stands in and
// callers need no null check.
DBPresetQueryBase& FixColumnListControl::getRowColumns() {
    if (model.result() != nullptr) return *model.result();
    if (model.fileReader() != nullptr) return *model.fileReader();
    return noRow;
}

int32_t FixColumnListControl::firstSelectedRow() const {
    if (rowSource() != RowSource::Plain) return model.firstSelected();
    for (int32_t row = 0, n = data.rowCount(); row < n; ++row)
        if (data.getRow(row)->selected) return row;
    return -1;
}

uint8_t FixColumnListControl::rowState(int32_t row) const {
    return model.state(row);
}

// ---- cells ---------------------------------------------------------------------------------------------

std::map<std::string, std::string>* FixColumnListControl::getRowCellCache(int32_t row) {
    return model.cellCache(row);
}

// A negative row clears the selection. A row past the end changes nothing, since
// selectRowAndScroll returns before it deselects.
void FixColumnListControl::setSelectedRow(int32_t row) {
    if (row < 0)
        deselectAllRows(false);
    else
        selectRowAndScroll(row);
}

bool FixColumnListControl::selectResultRow(int32_t row) {
    // readerRow names the row whose columns are loaded, so reading several cells of one row
    // selects its entry once. A failure resets it to -1, so the next call tries again.
    if (model.readerRow == row && row >= 0) return true;
    // The result holds the row; its columns load from it as they are read, so only the shown ones are.
    if (model.result() == nullptr || !model.result()->selectEntry(row)) {
        model.readerRow = -1;
        return false;
    }
    model.readerRow = row;
    return true;
}

bool FixColumnListControl::loadFolderRow(int32_t row) {
    DBSoundFile* fileReader = model.fileReader();
    const ResultRows::FolderRow* folderRow = model.folderRow(row);
    if (fileReader == nullptr || folderRow == nullptr) return false;
    // The one file reader serves all folder rows. While it still holds this row, the file isn't
    // read a second time.
    if (model.readerRow == row) return true;
    PresetManagerDB* database = layoutOwner != nullptr && layoutOwner->instrument != nullptr
                                    ? static_cast<DBPresetMaster*>(layoutOwner->instrument)->getDatabase()
                                    : nullptr;
    if (database != nullptr) database->setBusy();
    const std::filesystem::path path = folderRow->path;
    bool remember = false;
    if (isSoundFilePath(path)) {
        // Only the file's metadata, over its database row: listing a folder never decodes a sound.
        fileReader->clearValues();
        fileReader->setText("DocPath", GP::fromPathString(path));
        fileReader->loadRow();
        const bool read = DBSoundFile::isSoundContainerFile(path) ? fileReader->readContainerInfo(path)
                                                                  : fileReader->readSoundDocumentInfo(path);
        // An unreadable sound keeps its file name but gets an empty DocPath, and evaluateRow
        // refuses a row whose DocPath is empty.
        if (!read) {
            fileReader->clearValues();
            fileReader->setText("doc_name", path.filename().string());
            fileReader->setText("DocPath", "");
        }
        // Set after a failed read too, so that the row's further cells don't open the same file
        // again.
        remember = true;
    } else {
        // Folders and other files are listed by name, path and file time alone. The values of the
        // row loaded before are cleared first, or they would show in this row's other columns.
        fileReader->clearValues();
        fileReader->setText("doc_name", path.filename().string());
        if (!path.empty()) fileReader->setText("DocPath", path.string());
        std::string time;
        if (DBSoundFile::formatFileTime(database, path, time)) fileReader->setText("ModifyDate", time);
    }
    // A row that isn't a sound file isn't remembered; its few values are filled in again when next
    // asked for.
    model.readerRow = remember ? row : -1;
    return true;
}

// Makes the row the one getRowColumns answers for. Plain rows have nothing to load and give false,
// as does a failed load.
bool FixColumnListControl::loadRowFile(int32_t row) {
    switch (rowSource()) {
    case RowSource::Query:
        return selectResultRow(row);
    case RowSource::Folder:
        return loadFolderRow(row);
    case RowSource::Plain:
        break;
    }
    return false;
}

void FixColumnListControl::refillRows(const std::vector<int32_t>& rows) {
    for (int32_t row : rows)
        if (row >= 0 && row < rowCount()) selectRowAndScroll(row);
}

std::string FixColumnListControl::getCell(int32_t row, int32_t slot) {
    if (slot < 0 || slot >= columnSlots || row < 0 || row >= rowCount()) return {};
    if (rowSource() == RowSource::Plain) return data.cellText(row, slot);
    const std::string& name = columnNames[static_cast<size_t>(slot)];
    std::map<std::string, std::string>* cache = getRowCellCache(row);
    // The row is loaded when its cache lacks this column; a cell already cached needs no file or
    // database access. If the load fails, the list is redrawn and the cell stays empty.
    if (cache != nullptr && !cache->contains(name) && !loadRowFile(row)) {
        pruneColumnWidths();
        pruneRowHeights();
        redraw();
        return {};
    }
    ListCell cell;
    getCachedCellText(*this, row, name, cell);
    // A cell comes back as a number or as text; callers such as drawCell get text in both cases
    // and turn it back where they need a number.
    return cell.isNumber ? std::to_string(cell.number) : cell.text;
}

// Reads a column by its database name, so it also reaches columns that no slot shows. The cache is
// asked first, and then the row is left unloaded; a caller that goes on to getRowColumns must call
// loadRowFile itself, as evaluateRow does.
bool FixColumnListControl::cellTextByColumn(int32_t row, const std::string& columnName, std::string& out) {
    out.clear();
    if (row < 0 || row >= rowCount()) return false;
    if (rowSource() == RowSource::Plain) return false;
    std::map<std::string, std::string>* cache = getRowCellCache(row);
    if (const auto hit = cache->find(columnName); hit != cache->end()) {
        out = hit->second;
        return true;
    }
    if (!loadRowFile(row)) return false;
    const PresetManagerIndexList* column = getRowColumns().findColumn(columnName);
    if (column == nullptr) return false;
    const int32_t kind = column->getType();
    // Columns of other kinds give false here and aren't cached; evaluateRow reads its number with
    // getInt instead.
    if (kind != KindString && kind != KindTimeStamp && kind != KindDistinctList) return false;
    if (!getRowColumns().getText(columnName, out)) return false;
    (*cache)[columnName] = out;
    return true;
}

void FixColumnListControl::dropCachedCells() {
    model.dropCachedCells();
}

// ---- row sources ---------------------------------------------------------------------------------------

void FixColumnListControl::rowsReplaced() {
    // Heights kept for rows that are gone are pruned before the scroll position is brought up to
    // date with the new rows.
    pruneRowHeights();
    updateScroll();
    redraw();
}

void FixColumnListControl::setQueryRequest(std::unique_ptr<DBPresetQueryRequest> value) {
    // The list takes the request over but doesn't run it; the rows come when sortRows finds that
    // it must run.
    model.setRequest(std::move(value));
}

void FixColumnListControl::attachQueryResult(DBPresetQueryResult&& value) {
    model.attachResult(std::move(value));
    rowsReplaced();
}

void FixColumnListControl::setFileReader(DBSoundFile* reader) {
    model.setFileReader(reader);
}

void FixColumnListControl::appendFolderRow(const std::filesystem::path& path,
                                           const std::filesystem::path& entry) {
    model.appendFolderRow(path, entry);
    updateScroll();
    redraw();
}

void FixColumnListControl::clearRows() {
    // Both stores are emptied, whichever one the rows came from, so that nothing of an earlier
    // source remains.
    data.removeAllRows();
    model.clear();
    rowsReplaced();
}

bool FixColumnListControl::getItemPath(int32_t row, std::filesystem::path& path) {
    // Cleared before the first check, so that a false answer leaves an empty path and not the
    // caller's old one.
    path.clear();
    if (row < 0 || row >= rowCount()) return false;
    switch (rowSource()) {
    case RowSource::Query: {
        // DocPath belongs to whichever row the result stands on, so the row is selected first.
        if (!selectResultRow(row)) return false;
        std::string text;
        if (!getRowColumns().getText("DocPath", text) || text.empty()) return false;
        path = pathFromUtf8(text);
        return true;
    }
    case RowSource::Folder:
        path = model.folderRow(row)->path;
        return true;
    case RowSource::Plain:
        break;
    }
    return false;
}

// Answers from what is already in memory and loads nothing: for a query row the path if the
// result's buffer holds its DocPath, otherwise an empty path. findRowOfPath tries this before the
// dearer getItemPath.
std::filesystem::path FixColumnListControl::cachedItemPath(int32_t row) const {
    if (row < 0 || row >= rowCount()) return {};
    if (BufferedDBPresetQueryResult* result = model.result()) {
        const auto& buffer = result->getBuffer();
        if (const auto r = buffer.find(row); r != buffer.end())
            if (const auto text = r->second.find("DocPath"); text != r->second.end() && !text->second.empty())
                return pathFromUtf8(text->second);
        return {};
    }
    if (const ResultRows::FolderRow* folderRow = model.folderRow(row);
        model.fileReader() != nullptr && folderRow)
        return folderRow->path;
    return {};
}

int32_t FixColumnListControl::findRowOfPath(const std::filesystem::path& wanted, int32_t hint) {
    const int32_t n = rowCount();
    const auto isRow = [&](int32_t row) {
        std::filesystem::path path = cachedItemPath(row);
        if (path.empty()) getItemPath(row, path);
        return path == wanted;
    };
    // The hinted row and its two neighbours are tried first, which finds a row that has moved by
    // at most one place without a search. A hint at either end is fine, as rows outside the list
    // are skipped.
    for (int32_t row : {hint, hint + 1, hint - 1})
        if (row >= 0 && row < n && isRow(row)) return row;
    if (BufferedDBPresetQueryResult* result = model.result(); rowSource() == RowSource::Query && result) {
        // Loading each row of a result to compare paths would be slow, so the database is asked
        // for the ids with this path. An id's position among the result's ids is its row: with ids
        // 40, 12, 7 the id 12 is row 1. A file in the database but outside this result gives -1.
        DBPresetQueryRequest byPath(result->getConnection(), result->getTableName(), result);
        if (!byPath.setText("DocPath", GP::fromPathString(wanted))) return -1;
        const DBPresetQueryResult found = byPath.execute();
        const std::vector<uint32_t>& ids = result->getIds();
        for (uint32_t id : found.getIds())
            if (const auto at = std::find(ids.begin(), ids.end(), id); at != ids.end())
                return static_cast<int32_t>(at - ids.begin());
        return -1;
    }
    for (int32_t row = 0; row < n; ++row)
        if (isRow(row)) return row;
    return -1;
}

bool FixColumnListControl::selectedItemPaths(std::vector<std::filesystem::path>& paths) {
    if (rowSource() == RowSource::Plain) return false;
    const int32_t n = rowCount();
    for (int32_t row = 0; row < n; ++row) {
        if (!isRowSelected(row)) continue;
        std::filesystem::path path;
        if (getItemPath(row, path)) paths.push_back(path);
        // In a selection mode other than 2 the scan ends at the first selected row, even if that
        // row had no path to add.
        if (selectionMode != 2) break;
    }
    return true;
}

bool FixColumnListControl::selectedEntryPaths(std::vector<std::filesystem::path>& paths) {
    if (rowSource() == RowSource::Plain) return false;
    const int32_t n = rowCount();
    for (int32_t row = 0; row < n; ++row) {
        if (!isRowSelected(row)) continue;
        std::filesystem::path path;
        // A folder row that was added with an entry gives the entry in place of its path; this is
        // the one difference from selectedItemPaths.
        if (const ResultRows::FolderRow* folderRow = model.folderRow(row);
            rowSource() == RowSource::Folder && folderRow != nullptr && !folderRow->entry.empty())
            paths.push_back(folderRow->entry);
        else if (getItemPath(row, path))
            paths.push_back(path);
        if (selectionMode != 2) break;
    }
    return true;
}

void FixColumnListControl::selectRowAndScroll(int32_t row) {
    if (row < 0 || row >= rowCount()) return;
    // The others are deselected first, so that this row ends up as the only selected one.
    deselectAllRows(false);
    selectRow(row, true, false);
    scrollRowIntoView(row);
    redraw();
}

// Decides once whether a row can be loaded, and drawRow calls it for each row it draws. A row that
// already has a state returns at once, so the checks on file and database aren't repeated at every
// redraw.
void FixColumnListControl::evaluateRow(int32_t row) {
    if (row < 0 || row >= model.count() || model.state(row) != rowUnexamined) return;
    getCell(row, 1);
    model.setVendorFrame(row, -1);
    // Refused is set before the checks, so each early return below leaves the row refused and
    // examined. Without it a failing row would be checked again at every draw.
    model.setState(row, rowRefused);
    int32_t type = 0;
    bool typed = false;
    std::vector<std::string> plugins;
    if (rowSource() == RowSource::Query) {
        std::string name, path;
        if (!cellTextByColumn(row, "doc_name", name) || !cellTextByColumn(row, "DocPath", path) ||
            path.empty())
            return;
        std::error_code error;
        // The overload with an error code doesn't throw, so a path that can't be examined counts
        // as a missing file and the row stays refused.
        if (!std::filesystem::exists(pathFromUtf8(path), error)) return;
        // The two texts above may have come from the cache without loading the row, so it is
        // loaded here before its plugins and type are read.
        if (!loadRowFile(row) || !getRowColumns().getList("Plugins", plugins)) return;
        getRowColumns().getInt("GeneralDocType", type);
        typed = true;
    } else if (rowSource() == RowSource::Folder) {
        if (!loadFolderRow(row)) return;
        std::string path;
        if (!getRowColumns().getText("DocPath", path) || path.empty() ||
            !getRowColumns().getList("Plugins", plugins))
            return;
        // A folder, or a file outside the sound file group, has no document type to test and is
        // loadable as it stands.
        if (!isSoundFilePath(model.folderRow(row)->path)) {
            model.setState(row, rowLoadable);
            return;
        }
        getRowColumns().getInt("GeneralDocType", type);
        typed = true;
    }
    // Bit n of the mask accepts type n: type 3 is loadable when bit 3 is set. The & 31 keeps the
    // shift below the word's width, and a type that couldn't be read stays 0 and tests bit 0.
    if (typed) model.setState(row, (acceptedDocumentTypes >> (type & 31)) & 1 ? rowLoadable : rowRefused);
}

// ---- column sets ---------------------------------------------------------------------------------------

void FixColumnListControl::setColumnSet(BrowserForm* owner, int32_t kind) {
    // The outgoing kind's layout is saved while listKind, the column set and the slots still
    // describe it; after the lines below it would be stored under the wrong kind. On the first
    // call there is nothing to save and the owner is taken.
    if (layoutOwner != nullptr)
        saveColumnLayout();
    else
        layoutOwner = owner;
    listKind = kind;
    std::fill(columnNames.begin(), columnNames.end(), std::string());
    columnSet = {};
    columnSet.defaultSortColumn = 1;
    // A registered set goes first, then the built-in one for kinds 0 to 5. Another kind keeps the
    // empty set, so all its columns are hidden.
    if (const ColumnSet* found = findColumnSet(kind))
        columnSet = *found;
    else if (kind >= 0 && kind <= 5)
        columnSet = builtInColumnSet();
    // A set without columns counts as zero, and a set larger than the slots is cut to them, so the
    // loops below stay inside the names and entries.
    const int32_t count = std::clamp(columnSet.columns != nullptr ? columnSet.count : 0, 0, columnSlots);
    if (static_cast<int32_t>(data.columnTitles.size()) < count)
        data.columnTitles.resize(static_cast<size_t>(count));
    // Each kind starts from its own set: the slots in slot order, before a saved layout reorders them.
    for (int32_t j = 0; j < columnSlots; ++j)
        entries[static_cast<size_t>(j)] = {j, 0};
    // Display positions are rebuilt from the reset slots before the loop, which hides columns and
    // looks up positions through them.
    rebuildVisibleColumns();
    columnWidths.clear();
    for (int32_t j = 0; j < columnSlots; ++j) {
        if (j >= count) {
            showColumn(j, false);
            continue;
        }
        const BrowserColumn& column = columnSet.columns[j];
        data.columnTitles[static_cast<size_t>(j)] = column.title != nullptr ? column.title : "";
        columnNames[static_cast<size_t>(j)] = column.columnName != nullptr ? column.columnName
                                              : column.title != nullptr    ? column.title
                                                                           : "";
        if (column.visible == 0) showColumn(j, false);
        // The limit is applied while the width is still unsigned, so that a huge value becomes
        // 16000 and not a negative number.
        const int32_t width = static_cast<int32_t>(std::min<uint32_t>(column.width, 16000));
        if (const int32_t display = indexOfColumn(j); display >= 0) {
            storeWidth(display, width);
        } else {
            // A hidden column has no display position to hold a width, so its entry remembers it
            // for when it is shown. It is at least 1 because the layout text marks a hidden column
            // by a negated width, and 0 has no sign.
            for (ColumnEntry& e : entries)
                if (e.slot == j) e.hiddenWidth = std::max(1, width);
        }
    }
    // The set's own widths are fitted first; a saved layout restored below then replaces them.
    fitColumns(true);
    const BrowserLayout& layout = getBrowserLayout();
    const size_t k = static_cast<size_t>(kind);
    // A saved layout is used when all three arrays reach this kind, its text isn't empty, its
    // checksum is that of the present set and the text can be restored. Otherwise the set's own
    // order and widths stand.
    if (kind >= 0 && k < layout.columnSetTexts.size() && k < layout.columnSetChecksums.size() &&
        k < layout.columnSetSortOrders.size() && !layout.columnSetTexts[k].empty() &&
        static_cast<uint32_t>(layout.columnSetChecksums[k]) == columnSet.checksum &&
        restoreColumnLayout(layout.columnSetTexts[k])) {
        // Undoes sortWord: the high half is the display column and the low byte the direction plus
        // 2. The word 0x00030001 gives column 3 and direction -1. The column is held to those now
        // shown, and a direction outside -1 to 1 becomes 0.
        const uint32_t word = static_cast<uint32_t>(layout.columnSetSortOrders[k]);
        model.sortColumn = std::clamp(static_cast<int32_t>(word >> 16), 0, std::max(0, columnCount() - 1));
        model.sortDirection = static_cast<int32_t>(word & 0xFF) - 2;
        if (model.sortDirection < -1 || model.sortDirection > 1) model.sortDirection = 0;
    }
    updateScroll();
    redraw();
}

std::string FixColumnListControl::columnLayoutText() const {
    std::string text;
    formatColumnLayout(*this, text);
    return text;
}

void FixColumnListControl::moveSortIndicators(int32_t from, int32_t to, int32_t low, int32_t high,
                                              int32_t shift) {
    ListControlCustomColumns::moveSortIndicators(from, to, low, high, shift);
    // The model keeps its sort columns as display positions, so they must move with the columns.
    // With from 4, to 1, low 1, high 3 and shift 1, a sort on column 4 goes to 1 and one on column
    // 2 goes to 3.
    for (int32_t* column : {&model.sortColumn, &model.lastSortColumn}) {
        if (*column == from)
            *column = to;
        else if (*column >= low && *column <= high)
            *column += shift;
    }
}

uint32_t FixColumnListControl::sortWord() const {
    int32_t direction = 0;
    for (const ZGL::DETAIL::SortKey& key : sortKeys)
        if (key.column == model.sortColumn) {
            // Key directions 0, 1 and others become 1, -1 and 0; adding 2 below keeps the low byte
            // positive. Column 3 with key direction 1 gives 0x00030001. Without a key for the
            // column the direction stays 0.
            direction = key.direction == 0 ? 1 : key.direction == 1 ? -1 : 0;
            break;
        }
    return static_cast<uint32_t>(direction + 2) | (static_cast<uint32_t>(model.sortColumn) << 16);
}

void FixColumnListControl::saveColumnLayout() {
    // Layouts are kept for kinds 0 to 5. The arrays below are grown to six entries before they are
    // indexed, as they may be empty or shorter.
    if (layoutOwner == nullptr || listKind < 0 || listKind >= 6) return;
    BrowserLayout& layout = getBrowserLayout();
    const size_t k = static_cast<size_t>(listKind);
    if (layout.columnSetTexts.size() <= k) layout.columnSetTexts.resize(6);
    if (layout.columnSetSortOrders.size() <= k) layout.columnSetSortOrders.resize(6, 0);
    if (layout.columnSetChecksums.size() <= k) layout.columnSetChecksums.resize(6, 0);
    layout.columnSetTexts[k] = columnLayoutText();
    layout.columnSetSortOrders[k] = static_cast<int32_t>(sortWord());
    layout.columnSetChecksums[k] = static_cast<int32_t>(columnSet.checksum);
}

void FixColumnListControl::fitColumns(bool reset) {
    const int32_t n = columnCount();
    if (columnSet.columns == nullptr || columnSet.count <= 0 || n <= 0) return;
    const int32_t available = view.right - view.left;
    const auto setWidth = [&](int32_t display) {
        const int32_t slot = columnAt(display);
        // A column outside the set has no width of its own and takes the default.
        if (slot < 0 || slot >= columnSet.count) return defaultColumnWidth;
        return static_cast<int32_t>(std::min<uint32_t>(columnSet.columns[slot].width, 16000));
    };
    if (reset)
        for (int32_t d = 0; d < n; ++d)
            storeWidth(d, setWidth(d));
    int32_t sum = 0;
    for (int32_t d = 0; d < n; ++d)
        sum += columnWidth(d) + columnGap();
    const int32_t last = n - 1;
    if (reset) {
        // On a reset the last column takes the space left over: with columns of 500 in a view of
        // 600, a last column of 128 becomes 228. Columns too wide for the view keep their set
        // widths.
        if (sum <= available) storeWidth(last, setWidth(last) + (available - sum));
    } else {
        // Without a reset the last column absorbs the difference: in a view now 550 wide, columns
        // of 600 take a last column of 228 down to 178. If the columns are too wide and the last
        // is already at or below its set width, nothing changes.
        if (sum > available && columnWidth(last) <= setWidth(last)) return;
        storeWidth(last, std::max(1, columnWidth(last) + (available - sum)));
    }
    updateScroll();
    redraw();
}

// ---- sorting -------------------------------------------------------------------------------------------

void FixColumnListControl::rememberSelection() {
    std::vector<std::filesystem::path> paths;
    selectedItemPaths(paths);
    rememberedPath = paths.empty() ? std::filesystem::path() : paths.front();
    // The row serves restoreSelection twice: as the place to start looking for the path, and as
    // the row to select when the path isn't found.
    rememberedRow = std::max(0, firstSelectedRow());
}

void FixColumnListControl::restoreSelection() {
    if (!rememberedPath.empty()) {
        // Paths are unique: the row found for the path is the first row that has it.
        const int32_t row = findRowOfPath(rememberedPath, rememberedRow);
        if (row >= 0) rememberedRow = row;
    }
    // The path's row wins, then the old row number. With nothing selected before, that number is
    // 0, so the first row becomes selected; an empty list selects nothing.
    if (rememberedRow < rowCount()) selectRowAndScroll(rememberedRow);
    rememberedRow = 0;
    rememberedPath.clear();
}

void FixColumnListControl::sortRows(const std::vector<ZGL::DETAIL::SortKey>& keys) {
    // Taken before any row moves, since the path must be read while the row numbers still match
    // the old order.
    rememberSelection();
    if (rowSource() == RowSource::Plain) {
        data.sortRows(keys);
        restoreSelection();
        return;
    }
    int32_t c = -1, s = 2;
    // The first key on a shown column decides, and further keys are ignored for query and folder
    // rows. Plain rows were sorted by all keys above.
    for (const ZGL::DETAIL::SortKey& key : keys)
        if (key.column < columnCount()) {
            c = key.column;
            s = key.direction;
            break;
        }
    // Without a usable key the set's default column is taken with state 2, which stands for no
    // direction.
    if (c < 0) {
        c = std::min(columnSet.defaultSortColumn, columnCount() - 1);
        s = 2;
    }
    model.sortColumn = c;
    model.sortDirection = s == 0 ? 1 : s == 1 ? -1 : 0;
    // Keys name display columns while the names are kept by slot, so the position is translated
    // first; they differ once columns have been moved or hidden.
    const int32_t slot = c < 0 ? 0 : std::max(0, columnAt(c));
    const std::string name = columnNames[static_cast<size_t>(slot)];
    // The model decides whether the request has to run for this column and state. If it runs, the
    // rows are new and their heights and scrolling are brought up to date before the selection is
    // looked up.
    if (model.mustRunRequest(c, s)) {
        model.runRequest(name, c, s);
        rowsReplaced();
    } else if (rowSource() == RowSource::Folder && s != 2) {
        // The column's texts are read first: the folder's rows sort by what their files hold.
        const int32_t n = rowCount();
        for (int32_t row = 0; row < n; ++row)
            getCell(row, slot);
        model.sortFolderRows(name, s == 0);
    }
    restoreSelection();
    redraw();
}

void FixColumnListControl::sortAgain() {
    const std::vector<ZGL::DETAIL::SortKey> keys = {{model.lastSortColumn, model.lastSortState}};
    // The keys are copied first, then the executed sort is forgotten, so that sorting by the same
    // column and state isn't taken as already done.
    model.forgetExecutedSort();
    sortRows(keys);
    redraw();
}

// ---- drawing -------------------------------------------------------------------------------------------

bool FixColumnListControl::isCurrentSoundRow(int32_t row) {
    if (layoutOwner == nullptr) return false;
    const std::filesystem::path current = layoutOwner->currentDocPath();
    if (current.empty()) return false;
    std::filesystem::path path;
    // getItemPath may load the row, so afterwards getRowColumns can stand on this row and not on
    // the one read before.
    return getItemPath(row, path) && path == current;
}

void FixColumnListControl::drawBlankRows(UIA::Picture& picture, int32_t from, int32_t to) {
    const int32_t n = columnCount();
    for (int32_t row = from; row <= to; ++row) {
        const int32_t left = n > 0 ? cellRect(row, 0).left : 0;
        const GP::Rect last =
            n > 0 ? cellRect(row, n - 1) : GP::Rect{0, rowStart(row), 0, rowStart(row) + rowHeight(row)};
        // The fill runs 1024 past the last column, so the stripe also covers the space to its
        // right. Without columns it starts at 0 and the row's own start and height give the
        // rectangle.
        picture.fillRect(left, last.top, last.right + 1024 - left, last.bottom - last.top, rowColour(row));
    }
}

void FixColumnListControl::drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn,
                                   int32_t lastColumn) {
    const int32_t rows = rowCount();
    // Rows past the end aren't drawn one by one here; the last real row draws them all at the end
    // of this method, and paint does so for an empty list.
    if (row >= rows) return;
    uint32_t colour = rowColour(row);
    const uint32_t fillKind = cellFillKind();
    const uint32_t selection = cellSelectionColour();
    // The cell item's changes below would otherwise ask for a redraw from inside drawing;
    // invalidate ignores requests while this is set.
    colourGuard = true;
    const bool drawn = layoutOwner != nullptr && layoutOwner->instrument != nullptr;
    if (drawn) {
        // The texts of the columns to be drawn are fetched first, so that the base's drawing can
        // take them from the row's cache.
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
            getCell(row, columnAt(column));
        // Must come before isRowEnabled, which answers false for a row not yet examined.
        evaluateRow(row);
        // The current sound's row is drawn in the selected rows' type (its highlight is light).
        bool selectedType = false;
        if (colour != 0 || fillKind != 1) {
            if (isRowEnabled(row) && isCurrentSoundRow(row)) {
                selectedType = cellItem.selectedFont.get() != nullptr;
                cellItem.kind = 1;
                if (isRowSelected(row)) {
                    // A current row that is also selected gets one highlight, put where the list's
                    // fill kind takes effect: in the selection colour for kind 1, in the cell
                    // colour otherwise.
                    if (fillKind == 1)
                        cellItem.selectionColour = getBrowserColour(1, 4);
                    else
                        colour = getBrowserColour(1, 4);
                } else {
                    colour = getBrowserColour(1, 3);
                }
            }
            cellItem.colour = colour;
        }
        // Selected or not, the row takes the selected rows' type: its highlight is light either way.
        const auto rowFont = cellItem.font;
        if (selectedType) cellItem.font = cellItem.selectedFont;
        ListControlCustomColumns::drawRow(picture, row, firstColumn, lastColumn);
        if (selectedType) cellItem.font = rowFont;
        // The cell item is shared by the rows, so its font, selection colour and kind are put back
        // here; otherwise the current row's highlight would carry over to the next row.
        cellItem.selectionColour = selection;
    }
    cellItem.kind = fillKind;
    colourGuard = false;
    const int32_t n = columnCount();
    // With fewer than eight columns the row's colour is carried on to the right of the last one.
    // It is done when the last column is part of this draw, so a partial draw further left doesn't
    // paint there.
    if (n > 0 && n < 8 && lastColumn == n - 1) {
        const GP::Rect last = cellRect(row, n - 1);
        picture.fillRect(last.right + columnGap(), last.top, 1024, last.bottom - last.top,
                         isRowSelected(row) ? selection : colour);
    }
    if (row == rows - 1 && rows <= lastBlankRow) drawBlankRows(picture, rows, lastBlankRow);
}

void FixColumnListControl::drawCellBackground(UIA::Picture& picture, int32_t row, const GP::Rect& r) {
    const bool enabledRow = isRowEnabled(row);
    // Drawn with an empty text, this paints the background alone, for cells whose content is a
    // swatch or a picture. A disabled row isn't shown as selected.
    cellItem.draw(picture, r, r, std::string_view(), isRowSelected(row) && enabledRow, !enabledRow);
}

// Takes the first listed name that the table knows, so "White, Red" gives Red's colour if the
// table has it. Names that are all unknown give white and true, so a swatch is still drawn; an
// empty text or "White" alone gives false and no swatch.
bool FixColumnListControl::swatchColour(const std::map<std::string, uint32_t>& table, const std::string& text,
                                        uint32_t& colour) {
    constexpr std::string_view separator = ", ";
    bool named = false;
    for (size_t start = 0; start <= text.size();) {
        // After the last name the end is the text's size, and adding the separator's length takes
        // start past it, which ends the loop. An empty text passes through once with an empty
        // name.
        const size_t end = std::min(text.find(separator, start), text.size());
        const std::string name = text.substr(start, end - start);
        start = end + separator.size();
        if (name.empty() || name == "White") continue;
        if (const auto found = table.find(name); found != table.end()) {
            colour = found->second;
            return true;
        }
        named = true;
    }
    colour = 0xFFFFFFFF;
    return named;
}

void FixColumnListControl::drawColourCell(UIA::Picture& picture, const std::string& name, const GP::Rect& r) {
    uint32_t colour = 0xFFFFFFFF;
    if (layoutOwner != nullptr && layoutOwner->presetMaster != nullptr) {
        if (!swatchColour(layoutOwner->presetMaster->getColourTable(), name, colour)) return;
    } else if (name.empty() || name == "White") {
        return;
    }
    // The swatch keeps 2 pixels clear on each side, so a cell 20 high gives one 16 high. A cell of
    // 4 pixels or less in either direction shows none.
    const int32_t w = std::min(widestSwatch, r.right - r.left - 4), h = r.bottom - r.top - 4;
    if (w <= 0 || h <= 0) return;
    picture.fillRect(r.left + 2, r.top + 2, w, h, colour);
    picture.drawRect(r.left + 2, r.top + 2, w, h, 0xFF000000);
}

void FixColumnListControl::drawStripCell(UIA::Picture& picture, const UIA::Picture& strip, int32_t index,
                                         int32_t top, const GP::Rect& r) {
    const int32_t frames = static_cast<int32_t>(strip.frames());
    // An index outside the strip shows its last frame: with six frames, both -1 and 9 give frame
    // 5.
    const uint32_t frame = static_cast<uint32_t>(index < 0 || index >= frames ? frames - 1 : index);
    // The frame is centred, 8 pixels in for a frame of 40 in a cell of 56. A frame wider than the
    // cell starts at the cell's left edge.
    const int32_t x = std::max(r.left, r.left + (r.right - r.left - strip.frameWidth()) / 2);
    UIA::drawFrame(picture, x, r.top + top, strip, frame);
}

void FixColumnListControl::drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) {
    const int32_t slot = columnAt(column);
    const std::string& name = slot >= 0 ? columnNames[static_cast<size_t>(slot)] : std::string();
    // A strip that wasn't acquired is null, and its column is then drawn as text by the base.
    const UIA::Picture* strip = name == "Rating"           ? ratingStrip
                                : name == "Vendor"         ? vendorStrip
                                : name == "GeneralDocType" ? documentTypeStrip
                                                           : nullptr;
    if (name == "Color") {
        drawCellBackground(picture, row, r);
        drawColourCell(picture, getCell(row, slot), r);
    } else if (strip != nullptr) {
        drawCellBackground(picture, row, r);
        // An empty text or one that isn't a number reads as 0, the first frame. For the vendor, a
        // frame set in the model goes before the text; evaluateRow's -1 means that none is set.
        int32_t index = std::atoi(getCell(row, slot).c_str());
        if (name == "Vendor" && model.vendorFrame(row) >= 0) index = model.vendorFrame(row);
        drawStripCell(picture, *strip, index, name == "GeneralDocType" ? 3 : 1, r);
    } else {
        ListControlCustomColumns::drawCell(picture, row, column, r);
    }
}

void FixColumnListControl::drawHeaderCell(UIA::Picture& picture, int32_t column, const GP::Rect& r) {
    ListControlCustomColumns::drawHeaderCell(picture, column, r);
    const int32_t h = r.bottom - r.top;
    // A separator colour with an alpha of 0 switches the lines off, and a header under 4 pixels
    // high has no room for them.
    if ((headerSeparatorColour >> 24) == 0 || h < 4) return;
    // Each column draws the line at its left side, one pixel outside it except for the first; the
    // last column also closes the header on the right.
    picture.drawVerticalLine(column == 0 ? r.left : r.left - 1, r.top + 2, h - 4, headerSeparatorColour);
    if (column == columnCount() - 1)
        picture.drawVerticalLine(r.right, r.top + 2, h - 4, headerSeparatorColour);
}

bool FixColumnListControl::paint(UIA::Picture& picture, const GP::Region& region) {
    const bool painted = ListControlCustomColumns::paint(picture, region);
    const GP::Rect& cr = Control::rect;
    // Blank rows are otherwise drawn after the last real row, so an empty list has to paint its
    // stripes here. They are clipped to the view, which keeps them off the header.
    if (rowCount() == 0) {
        ZGL::forEachRect(region, [&](const GP::Rect& r) {
            const GP::Rect rows = UIA::intersection(r, view);
            if (rows.isEmpty()) return;
            UIA::ScopedPictureClip clip(picture, rows);
            picture.setOrigin({picture.origin.x + cr.left + scrollX, picture.origin.y + cr.top + scrollY});
            drawBlankRows(picture, 0, lastBlankRow);
        });
    }
    // A sunk frame closes the list on every side: the stripes run on below the last whole row, and
    // without an edge of its own the list's end read as rows cut off.
    const int32_t w = cr.right - cr.left, h = cr.bottom - cr.top;
    if (w < 2 || h < 2) return painted;
    ZGL::forEachRect(region, [&](const GP::Rect& r) {
        const GP::Rect framed = UIA::intersection(r, cr);
        if (framed.isEmpty()) return;
        UIA::ScopedPictureClip clip(picture, framed);
        // The light lines come after the shaded ones, so the top right and bottom left corners end
        // up light.
        picture.drawHorizontalLine(cr.left, cr.top, w, frameShadeColour);
        picture.drawVerticalLine(cr.left, cr.top, h, frameShadeColour);
        picture.drawHorizontalLine(cr.left, cr.bottom - 1, w, frameLightColour);
        picture.drawVerticalLine(cr.right - 1, cr.top, h, frameLightColour);
    });
    return painted;
}

bool FixColumnListControl::handleEvent(uint32_t id, UIA::EventData* event) {
    // The form is offered a key first and may load the selected sound with it; a key it takes goes
    // no further. During a cell edit the keys belong to the editor and go straight to the base.
    if (id == UIA::EventId::keyDown && !editing && layoutOwner != nullptr &&
        layoutOwner->instrument != nullptr &&
        layoutOwner->loadSelectedSound(static_cast<UIA::KeyEventData*>(event)))
        return true;
    return ListControlCustomColumns::handleEvent(id, event);
}

void FixColumnListControl::invalidate(uint32_t flags) {
    if (colourGuard) return;
    ListControlCustomColumns::invalidate(flags);
}

void FixColumnListControl::setOwner(ZGL::Form* form) {
    ListControlCustomColumns::setOwner(form);
    if (form == nullptr) return;
    setDefaultRowHeight(getListRowHeight(1));
    if (const uint32_t selection = getBrowserColour(1, 0); selection != 0) setCellSelectionColour(selection);
    setSelectionMode(1);
    ZGL::PictureManager* pictures = form->pictureManager();
    // A manager already remembered means the strips are held. Acquiring them again would leave
    // more acquisitions than releaseStrips gives back.
    if (pictures == nullptr || stripManager != nullptr) return;
    stripManager = pictures;
    // The rating strip is optional: without a positive id it stays null and ratings are drawn as
    // text.
    if (ratingStripId > 0) ratingStrip = pictures->acquire(ratingStripId, 0);
    vendorStrip = pictures->acquire(vendorStripId, 0);
    documentTypeStrip = pictures->acquire(documentTypeStripId, 0);
}

void FixColumnListControl::releaseStrips() {
    if (stripManager == nullptr) return;
    for (auto [picture, id] : {std::pair{&ratingStrip, ratingStripId}, std::pair{&vendorStrip, vendorStripId},
                               std::pair{&documentTypeStrip, documentTypeStripId}}) {
        // A strip that was never acquired isn't released. The pointers are cleared so that
        // drawCell can't use a picture already given back.
        if (*picture != nullptr) stripManager->release(id);
        *picture = nullptr;
    }
    // Clearing the manager lets the next setOwner acquire the strips again, and makes a second
    // release do nothing.
    stripManager = nullptr;
}

void FixColumnListControl::clearOwner() {
    // The strips go back before the base detaches from the form whose picture manager they came
    // from.
    releaseStrips();
    ListControlCustomColumns::clearOwner();
}

} // namespace OV::SND
