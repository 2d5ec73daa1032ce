// The browser's result list: one row per sound file, one column per sound attribute, over 24 column slots.
// Its rows come from one of three sources: a database query result (query mode), the files of one folder
// read from disk (folder mode), or plain rows of its own list data (plain mode). Rows are read only when
// drawn or asked for, and every text read is cached per row and column. It sorts by any column (keeping
// the selected row), takes its columns from the column set registered for the browse kind, and keeps their
// order and widths in the browser layout record. Main thread.
#pragma once

#include "soundlib/Browser/ListControlCustomColumns_SND.h"
#include "soundlib/Browser/ResultRows_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/DBPresetQueryBase_SND.h"
#include "soundlib/ListCellText_SND.h"
#include "zgl/Core/src/Controls/ListData_ZGL.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL {
class PictureManager;
}

namespace OV::SND {

class BrowserForm;
class BufferedDBPresetQueryResult;
class DBPresetQueryRequest;
class DBPresetQueryResult;
class DBSoundFile;
class FixColumnListControl;

// The plain-mode rows and the column titles of the result list.
class FixColumnListData : public ZGL::DETAIL::ListData {
public:
    explicit FixColumnListData(FixColumnListControl& owner) : list(owner) {}
    // Rows changed: sizes beyond the counts go and the list redraws.
    void dataChanged() override;
    // A cell is about to change: an edit under way ends.
    void aboutToChange(bool commit) override;

    FixColumnListControl& list;
};

class FixColumnListControl : public ListControlCustomColumns, public FixColumnListFields {
public:
    static const char* typeName() { return "FixColumnListControl"; }
    static ZGL::Control* create() { return new FixColumnListControl; }

    static constexpr int32_t columnSlots = 24;
    using RowSource = ResultRows::Source;
    // Row states: 0 not examined, 1 examined and not loadable, 2 loadable.
    static constexpr uint8_t rowUnexamined = 0;
    static constexpr uint8_t rowRefused = 1;
    static constexpr uint8_t rowLoadable = 2;
    // Blank rows continue the stripes down to this row index under a short list.
    static constexpr int32_t lastBlankRow = 23;

    FixColumnListControl();
    ~FixColumnListControl() override;

    // ---- answers to the base ----
    int32_t rowCount() const override;
    std::string columnTitle(int32_t slot) const override;
    void getCellValue(int32_t row, int32_t slot, ZGL::AlphaNumericalValue& out) const override;
    int32_t columnKind(int32_t) const override { return 2; }
    int32_t rowIcon(int32_t) const override { return -1; }
    int32_t rowSecondIcon(int32_t) const override { return -1; }
    bool isRowEnabled(int32_t row) const override;
    void setRowSelected(int32_t row, bool selected) override;
    bool isRowSelected(int32_t row) const override;
    void sortRows(const std::vector<ZGL::DETAIL::SortKey>& keys) override;
    void drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn, int32_t lastColumn) override;
    void drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) override;
    // A cell's background and selection without its text.
    void drawCellBackground(UIA::Picture& picture, int32_t row, const GP::Rect& r);
    // The base header cell with a separator line at its left (and, for the last column, its right) edge.
    void drawHeaderCell(UIA::Picture& picture, int32_t column, const GP::Rect& r) override;
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void invalidate(uint32_t flags) override;
    void setOwner(ZGL::Form* form) override;
    void clearOwner() override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // ---- the cell-text services' view of the list ----
    // The row source's columns for the row last loaded: the query result or the folder's file reader.
    DBPresetQueryBase& getRowColumns() override;
    std::map<std::string, std::string>* getRowCellCache(int32_t row) override;
    const std::vector<std::string>& getColumnNames() const override { return columnNames; }
    int32_t getSelectedRow() const override { return firstSelectedRow(); }
    void setSelectedRow(int32_t row) override;
    void setListState(int32_t state) override { listState = state; }
    void setCacheState(int32_t row) override { model.readerRow = row; }
    bool loadRowFile(int32_t row) override;
    void refillRows(const std::vector<int32_t>& rows) override;
    void sendRefresh() override { redraw(); }

    RowSource rowSource() const;
    // The first selected row in row order, -1 for none.
    int32_t firstSelectedRow() const;
    FixColumnListData& listData() { return data; }

    // The cell of a row and slot as text; empty for a slot or row outside the list.
    std::string getCell(int32_t row, int32_t slot);
    // The text of a row in a named column: query mode from the result (cached per row), otherwise from
    // the row's own texts. Only text values count: anything else is an empty text and false.
    bool cellTextByColumn(int32_t row, const std::string& columnName, std::string& out);

    // Column sets and the saved layout.
    void setColumnSet(BrowserForm* owner, int32_t kind);
    void saveColumnLayout();
    // False, and nothing changed, for a text restoreLayoutText refuses.
    bool restoreColumnLayout(const std::string& text) { return restoreLayoutText(text); }
    // The layout text of the columns (formatColumnLayout).
    std::string columnLayoutText() const;
    void fitColumns(bool reset);
    // (direction + 2) | (sort column << 16), the direction from the sort column's indicator.
    uint32_t sortWord() const;
    int32_t getListKind() const { return listKind; }
    BrowserForm* getLayoutOwner() const { return layoutOwner; }
    const ColumnSet& columnSetInForce() const { return columnSet; }

    // Row sources.
    void setQueryRequest(std::unique_ptr<DBPresetQueryRequest> request);
    DBPresetQueryRequest* getQueryRequest() const { return model.request(); }
    void attachQueryResult(DBPresetQueryResult&& result);
    BufferedDBPresetQueryResult* getQueryResult() const { return model.result(); }
    // Folder mode: the reader that loads each row's file, and one row per file.
    void setFileReader(DBSoundFile* reader);
    // entry: the folder's own entry for the file when it is another one (a link), else empty.
    void appendFolderRow(const std::filesystem::path& path, const std::filesystem::path& entry = {});
    void clearRows();

    // Row paths: reading the database when needed, or only from what is cached.
    bool getItemPath(int32_t row, std::filesystem::path& path);
    std::filesystem::path cachedItemPath(int32_t row) const;
    // The first row whose path is the path, -1 for none. The hinted row and its neighbours are looked at
    // first; a query then asks the database for the path's row (paths are unique), a folder compares its
    // rows' paths.
    int32_t findRowOfPath(const std::filesystem::path& path, int32_t hint);
    // The selected rows' paths in row order (only the first in single selection); false in plain mode.
    bool selectedItemPaths(std::vector<std::filesystem::path>& paths);
    // The same rows' own entries: for a folder row listed through a link, the link itself, not the file it
    // shows; otherwise the row's path. What is deleted is the entry, never a link's target.
    bool selectedEntryPaths(std::vector<std::filesystem::path>& paths);
    void selectRowAndScroll(int32_t row);
    uint8_t rowState(int32_t row) const;
    void evaluateRow(int32_t row);

    // Sorting.
    void sortAgain();
    void dropCachedCells();
    int32_t getSortColumn() const { return model.sortColumn; }
    int32_t getSortDirection() const { return model.sortDirection; }
    void setAcceptedDocumentTypes(uint32_t mask) { acceptedDocumentTypes = mask; }
    // How many times the request ran (each sort that reached the database).
    int32_t requestRuns() const { return model.executedRequests; }

    // The picture strips of the rating, vendor and document-type cells (one frame per value).
    static constexpr uint32_t ratingStripId = 6031;
    static constexpr uint32_t vendorStripId = 6042;
    static constexpr uint32_t documentTypeStripId = 6043;
    // The widest colour swatch of a "Color" cell.
    static constexpr int32_t widestSwatch = 32;
    // The swatch of a "Color" cell's text (its colour names, ", " between them) by the preset master's
    // colour table: the first chosen colour; false for none, that is no name or only "White", which the
    // database stores for a sound without a colour of its own; a name the table lacks is white.
    static bool swatchColour(const std::map<std::string, uint32_t>& table, const std::string& text,
                             uint32_t& colour);
    const UIA::Picture* ratingPicture() const { return ratingStrip; }

    uint32_t headerSeparatorColour = 0xFFB0B0B0;
    // The list's sunk frame in the art's edge colours: "bevel-dark" at the top and left, "bevel-light"
    // at the bottom and right (resources/gui/art/style.txt).
    static constexpr uint32_t frameShadeColour = 0xFF121418;
    static constexpr uint32_t frameLightColour = 0xFF565D69;
    uint32_t oddRowColour = 0;
    uint32_t evenRowColour = 0;

    // Around a sort: the first selected path (empty for none) and row (0 for none), and that row (the row of
    // the path when it is still listed) selected again.
    void rememberSelection();
    void restoreSelection();

protected:
    // The sort column and the last executed sort go with their column, as its indicator does, so that the
    // stored sort word and the next sort name the column the list is sorted by.
    void moveSortIndicators(int32_t from, int32_t to, int32_t low, int32_t high, int32_t shift) override;

private:
    bool selectResultRow(int32_t row);
    bool loadFolderRow(int32_t row);
    bool isCurrentSoundRow(int32_t row);
    // The rows changed under the list: stored row heights beyond them go, the scroll follows.
    void rowsReplaced();
    uint32_t rowColour(int32_t row) const { return (row & 1) != 0 ? oddRowColour : evenRowColour; }
    void drawBlankRows(UIA::Picture& picture, int32_t from, int32_t to);
    void drawColourCell(UIA::Picture& picture, const std::string& name, const GP::Rect& r);
    void drawStripCell(UIA::Picture& picture, const UIA::Picture& strip, int32_t index, int32_t top,
                       const GP::Rect& r);
    void releaseStrips();

    FixColumnListData data{*this};
    BrowserForm* layoutOwner = nullptr;
    int32_t listKind = -1;
    ColumnSet columnSet;
    std::vector<std::string> columnNames;

    // The query's and the folder's rows and the sort in force; plain rows are the list data's.
    ResultRows model;
    // The columns of a list without a row source: none.
    DBPresetQueryBase noRow;

    uint32_t acceptedDocumentTypes = 1;
    int32_t listState = 0;

    std::filesystem::path rememberedPath;
    int32_t rememberedRow = 0;
    bool colourGuard = false;
    ZGL::PictureManager* stripManager = nullptr;
    UIA::Picture* ratingStrip = nullptr;
    UIA::Picture* vendorStrip = nullptr;
    UIA::Picture* documentTypeStrip = nullptr;
};

} // namespace OV::SND
