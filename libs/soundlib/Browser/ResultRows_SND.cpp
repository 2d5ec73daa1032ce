// The result list's rows.
#include "soundlib/Browser/ResultRows_SND.h"

#include "soundlib/Browser/BrowserListOperations_SND.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBPresetQueryResult_SND.h"

#include <algorithm>

namespace OV::SND {

namespace {

// Folder listings are appended row by row: room for a usual folder at once.
constexpr size_t kFolderRowsReserved = 1024;

// The negative test must come first: cast to size_t, -1 would become a huge number. The accessors
// below rely on this check to ignore or answer for rows outside their vector.
template <typename T> bool holds(const std::vector<T>& values, int32_t row) {
    return row >= 0 && static_cast<size_t>(row) < values.size();
}

} // namespace

ResultRows::ResultRows() {
    folderRows.reserve(kFolderRowsReserved);
}

// Defined here and not in the header, where the types held by the unique_ptr members are only
// declared; deleting them needs their full definitions.
ResultRows::~ResultRows() = default;

ResultRows::Source ResultRows::source() const {
    // A request counts even before it has run. Until its result arrives the source is Query with 0
    // rows, even if folder rows are present.
    if (queryResult != nullptr || queryRequest != nullptr) return Source::Query;
    if (reader != nullptr) return Source::Folder;
    return Source::Plain;
}

int32_t ResultRows::count() const {
    switch (source()) {
    case Source::Query:
        return queryResult != nullptr ? static_cast<int32_t>(queryResult->getIds().size()) : 0;
    case Source::Folder:
        return static_cast<int32_t>(folderRows.size());
    case Source::Plain:
        break;
    }
    return 0;
}

void ResultRows::setRequest(std::unique_ptr<DBPresetQueryRequest> value) {
    queryRequest = std::move(value);
}

void ResultRows::attachResult(DBPresetQueryResult&& value) {
    queryResult = std::make_unique<BufferedDBPresetQueryResult>(std::move(value));
    // The row vectors must match the new result's length, or marks and states of the old rows
    // would show on the new ones.
    sizeRowVectors(queryResult->getIds().size());
    readerRow = -1;
}

// The reader is not owned and its rows are not touched. clear() leaves it set, so a cleared object
// with a reader still reports Folder.
void ResultRows::setFileReader(DBSoundFile* value) {
    reader = value;
    readerRow = -1;
}

void ResultRows::appendFolderRow(const std::filesystem::path& path, const std::filesystem::path& entry) {
    // The entry is stored only when it differs from the path; an empty one means the file was
    // listed directly. The three vectors below grow along with the rows, since sortFolderRows
    // indexes them all with the same numbers.
    folderRows.push_back({path, {}, entry == path ? std::filesystem::path() : entry});
    selectedBits.push_back(0);
    rowStates.push_back(unexamined);
    vendorFrames.push_back(0);
}

const ResultRows::FolderRow* ResultRows::folderRow(int32_t row) const {
    return holds(folderRows, row) ? &folderRows[static_cast<size_t>(row)] : nullptr;
}

void ResultRows::clear() {
    folderRows.clear();
    folderRows.reserve(kFolderRowsReserved);
    forgetExecutedSort();
    queryResult.reset();
    queryRequest.reset();
    readerRow = -1;
    selectedBits.clear();
    rowStates.clear();
    vendorFrames.clear();
}

std::map<std::string, std::string>* ResultRows::cellCache(int32_t row) {
    // count() is 0 for plain rows, so these get null here.
    if (row < 0 || row >= count()) return nullptr;
    switch (source()) {
    case Source::Query:
        return queryResult != nullptr ? &queryResult->getBuffer()[row] : nullptr;
    case Source::Folder:
        return &folderRows[static_cast<size_t>(row)].texts;
    case Source::Plain:
        break;
    }
    return nullptr;
}

// Only the texts go; selection, states and vendor frames stay. Resetting readerRow makes the
// reader count as holding no row.
void ResultRows::dropCachedCells() {
    for (FolderRow& row : folderRows)
        row.texts.clear();
    if (queryResult != nullptr) queryResult->getBuffer().clear();
    readerRow = -1;
}

bool ResultRows::isSelected(int32_t row) const {
    return holds(selectedBits, row) && selectedBits[static_cast<size_t>(row)] != 0;
}

void ResultRows::setSelected(int32_t row, bool selected) {
    if (holds(selectedBits, row)) selectedBits[static_cast<size_t>(row)] = selected ? 1 : 0;
}

int32_t ResultRows::firstSelected() const {
    // The search for exactly 1 works because setSelected stores nothing but 0 or 1.
    const auto at = std::find(selectedBits.begin(), selectedBits.end(), uint8_t{1});
    return at == selectedBits.end() ? -1 : static_cast<int32_t>(at - selectedBits.begin());
}

uint8_t ResultRows::state(int32_t row) const {
    return holds(rowStates, row) ? rowStates[static_cast<size_t>(row)] : unexamined;
}

void ResultRows::setState(int32_t row, uint8_t value) {
    if (holds(rowStates, row)) rowStates[static_cast<size_t>(row)] = value;
}

int32_t ResultRows::vendorFrame(int32_t row) const {
    return holds(vendorFrames, row) ? vendorFrames[static_cast<size_t>(row)] : -1;
}

void ResultRows::setVendorFrame(int32_t row, int32_t frame) {
    if (holds(vendorFrames, row)) vendorFrames[static_cast<size_t>(row)] = frame;
}

bool ResultRows::mustRunRequest(int32_t column, int32_t sortState) const {
    // With a result sorted by column 3 in state 0, asking for column 3 in state 1 runs the request
    // again, while asking for column 3 in state 0 does not.
    return queryRequest != nullptr &&
           (queryResult == nullptr || column != lastSortColumn || sortState != lastSortState);
}

void ResultRows::runRequest(const std::string& columnName, int32_t column, int32_t sortState) {
    if (queryRequest == nullptr) return;
    ++executedRequests;
    // The flag is true only for descending, so state 2 (none) passes false just as ascending does.
    attachResult(queryRequest->execute(columnName, sortState == 1));
    lastSortColumn = column;
    lastSortState = sortState;
}

void ResultRows::forgetExecutedSort() {
    lastSortColumn = -1;
    lastSortState = 2;
}

void ResultRows::sortFolderRows(const std::string& columnName, bool ascending) {
    // Sorts row numbers instead of rows, so that one order can be applied to rows, states and
    // frames alike. If order becomes {2, 0, 1}, new row 0 takes the path, state and frame of old
    // row 2.
    std::vector<size_t> order(folderRows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const compareByNameColumn before{columnName, ascending};
    // Stable, so rows with equal texts keep their previous order. The comparison reads folderRows,
    // which is why no row is moved until the sort is done.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return before(folderRows[a].texts, folderRows[b].texts); });
    std::vector<FolderRow> sorted;
    sorted.reserve(std::max(kFolderRowsReserved, folderRows.size()));
    std::vector<uint8_t> states(order.size());
    std::vector<int32_t> frames(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(folderRows[order[i]]));
        states[i] = rowStates[order[i]];
        frames[i] = vendorFrames[order[i]];
    }
    folderRows = std::move(sorted);
    rowStates = std::move(states);
    vendorFrames = std::move(frames);
    // Marks belong to positions; left as they were, they would select whatever files moved there.
    std::fill(selectedBits.begin(), selectedBits.end(), 0);
    readerRow = -1;
}

void ResultRows::sizeRowVectors(size_t n) {
    // assign overwrites existing elements too, which a resize would not do.
    selectedBits.assign(n, 0);
    rowStates.assign(n, unexamined);
    vendorFrames.assign(n, 0);
}

} // namespace OV::SND
