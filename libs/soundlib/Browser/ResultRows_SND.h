// The result list's rows below its control: where they come from (a database query's result or the files
// of a folder), per row its cached texts, selection mark, state and vendor frame, and the sort in force.
// Nothing here draws: the list control draws these rows and routes input to them (and keeps plain rows
// of its own list data). Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND {

class BufferedDBPresetQueryResult;
class DBPresetQueryRequest;
class DBPresetQueryResult;
class DBSoundFile;

class ResultRows {
public:
    enum class Source { Plain, Query, Folder };
    struct FolderRow {
        std::filesystem::path path;
        std::map<std::string, std::string> texts;
        // The folder's own entry the row was listed from, when it is not the path (a link to the file).
        std::filesystem::path entry;
    };
    // Row states: 0 not examined, 1 examined and not loadable, 2 loadable.
    static constexpr uint8_t unexamined = 0;

    ResultRows();
    ~ResultRows();
    ResultRows(const ResultRows&) = delete;
    ResultRows& operator=(const ResultRows&) = delete;

    // A query (its request or its result) comes first, then a folder's reader; neither is plain.
    Source source() const;
    // The rows of the query's result or of the folder; 0 for plain rows, which are the control's.
    int32_t count() const;

    void setRequest(std::unique_ptr<DBPresetQueryRequest> value);
    DBPresetQueryRequest* request() const { return queryRequest.get(); }
    // The result takes the rows' place: every row unexamined, unselected and unread.
    void attachResult(DBPresetQueryResult&& value);
    BufferedDBPresetQueryResult* result() const { return queryResult.get(); }
    void setFileReader(DBSoundFile* reader);
    DBSoundFile* fileReader() const { return reader; }
    void appendFolderRow(const std::filesystem::path& path, const std::filesystem::path& entry);
    // Null outside the folder's rows.
    const FolderRow* folderRow(int32_t row) const;
    // Every row, request and result go; the sort last executed is forgotten.
    void clear();

    // The texts read of a row (the query result's buffer or the folder row's); null outside the rows.
    std::map<std::string, std::string>* cellCache(int32_t row);
    void dropCachedCells();

    bool isSelected(int32_t row) const;
    void setSelected(int32_t row, bool selected);
    // The first selected row in row order, -1 for none.
    int32_t firstSelected() const;
    uint8_t state(int32_t row) const;
    void setState(int32_t row, uint8_t value);
    // 0 until the row is examined, then -1 for a row whose vendor has no frame; -1 outside the rows.
    int32_t vendorFrame(int32_t row) const;
    void setVendorFrame(int32_t row, int32_t frame);

    // Whether a sort by the column in the direction state (0 ascending, 1 descending, 2 none) must run
    // the request: there is one, and no result yet or one of another sort.
    bool mustRunRequest(int32_t column, int32_t sortState) const;
    // The request run for the sort; its result replaces the rows.
    void runRequest(const std::string& columnName, int32_t column, int32_t sortState);
    // The next sort runs the request again.
    void forgetExecutedSort();
    // The folder's rows in the order of the column's texts (read before, as compareByNameColumn orders
    // them), with their states and frames; the selection goes.
    void sortFolderRows(const std::string& columnName, bool ascending);

    // The sort in force: its column and direction (1 ascending, -1 descending, 0 none), and the column and
    // state of the sort whose result the rows hold.
    int32_t sortColumn = 0;
    int32_t sortDirection = 0;
    int32_t lastSortColumn = -1;
    int32_t lastSortState = 2;
    // How many times the request ran.
    int32_t executedRequests = 0;
    // The row whose file or record the row source's reader holds; -1 for none.
    int32_t readerRow = -1;

private:
    void sizeRowVectors(size_t count);

    std::unique_ptr<DBPresetQueryRequest> queryRequest;
    std::unique_ptr<BufferedDBPresetQueryResult> queryResult;
    DBSoundFile* reader = nullptr;
    std::vector<FolderRow> folderRows;
    std::vector<uint8_t> selectedBits;
    std::vector<uint8_t> rowStates;
    std::vector<int32_t> vendorFrames;
};

} // namespace OV::SND
