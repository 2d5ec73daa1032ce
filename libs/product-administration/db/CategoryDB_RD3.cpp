// The category database's checks, item names and item categories.
#include "product-administration/db/CategoryDB_RD3.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/NameTables_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"
#include "product-administration/resources/ResourceSeed_RD3.h"

#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <thread>

namespace OV::RD3 {

namespace {
// Turns a device type into a table name, puts that name into SQL, and reads categories by the
// stored item text. The lookup from stored text to plain name is what links a readable item name
// to its enciphered rows: loadItemNames fills it once, and resolveItemNames and candidatesOf read
// it. Those two do not load it themselves, so their caller must; getItemCategories loads it on
// demand. checkConsistency does not need the lookup and can run first.
constexpr uint32_t kDeviceTypes = 8;
// Item names are deciphered on up to this many threads, each given at least this many rows.
constexpr size_t kMaxDecipherWorkers = 8;
constexpr size_t kRowsPerDecipherWorker = 256;
} // namespace

// A failed open is not reported here, so the owner has to ask isOpen before it relies on the
// database.
CategoryDB::CategoryDB(const std::filesystem::path& path) {
    connection.open(path, SQLiteConnection::kReadOnly);
}

CategoryDB::~CategoryDB() {
    itemNames.clear();
    connection.close();
}

// Table names are written into the SQL text, as SQLite cannot bind an identifier as a parameter.
// Taking them from this fixed map, and giving none for an unknown type, keeps caller input out of
// the statement.
std::optional<std::string> CategoryDB::tableName(uint32_t deviceType) {
    const auto& names = deviceTypeNames();
    const auto found = names.find(deviceType);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

bool CategoryDB::checkConsistency() {
    std::vector<std::string> rows;
    // The loops over kDeviceTypes dereference tableName without a test, so the name map must hold
    // every type from 0 to 7.
    for (uint32_t type = 0; type < kDeviceTypes; ++type) {
        const std::string sql =
            fmt::format("\n    SELECT DISTINCT Categories.CategoryName\n    FROM Categories, [{0}]\n"
                        "    WHERE Categories.CategoryID = [{0}].CategoryID\n"
                        "    ORDER BY Categories.CategoryName ASC;\n    ",
                        *tableName(type));
        // The rows themselves are not looked at; what counts is that the table exists and its join
        // with Categories runs.
        if (!connection.queryTexts(sql, rows)) return false;
    }
    int32_t all = 0;
    int32_t distinct = 0;
    // Ids 1, 2, 2 give 3 and 2, so a repeated id fails the check. Null ids are counted by neither
    // statement.
    if (!connection.queryInt("SELECT COUNT(CategoryID) from Categories", all) ||
        !connection.queryInt("SELECT COUNT(DISTINCT CategoryID) from Categories", distinct) ||
        all != distinct)
        return false;
    for (uint32_t type = 0; type < kDeviceTypes; ++type) {
        const std::string name = *tableName(type);
        int32_t used = 0;
        int32_t known = 0;
        // The inner join drops ids that Categories does not have. A table that uses 1, 2 and 9
        // where 9 is missing gives used 3 and known 2, and fails; an empty table gives 0 and 0,
        // and passes. The name stands without brackets here, so it must also be valid as a bare
        // identifier.
        if (!connection.queryInt(fmt::format("SELECT COUNT (DISTINCT CategoryID) FROM {0}", name), used) ||
            !connection.queryInt(fmt::format("\n              SELECT COUNT (DISTINCT {0}.CategoryID)\n"
                                             "              FROM {0} INNER JOIN Categories\n"
                                             "              ON {0}.CategoryID = Categories.CategoryID\n"
                                             "              ",
                                             name),
                                 known) ||
            used != known)
            return false;
    }
    return true;
}

void CategoryDB::loadItemNames() {
    if (itemNamesLoaded) return;
    std::vector<SQLiteConnection::IntTextRow> rows;
    for (uint32_t type = 0; type < kDeviceTypes; ++type) {
        std::vector<SQLiteConnection::IntTextRow> typeRows;
        if (!connection.queryIntTextRows(
                fmt::format("SELECT Item, seqidx FROM [{0}] WHERE seqidx > 0;", *tableName(type)), typeRows))
            continue;
        rows.insert(rows.end(), std::make_move_iterator(typeRows.begin()),
                    std::make_move_iterator(typeRows.end()));
    }
    // Every row's key is a generator position's value, and making a key is most of a row's deciphering.
    // The sequence is drawn here up to the highest position first, so the workers below only read it.
    uint64_t highest = 0;
    // Positions above the maximum are left out, so a row with an extreme number cannot make the
    // sequence be drawn that far.
    for (const auto& row : rows)
        if (const uint64_t position = categoryItemPosition(row.number);
            position <= maxRandomSequencePosition && position > highest)
            highest = position;
    if (!rows.empty()) randomSequenceValue(highest, resourceCipherSeed);
    // Sized before any thread starts and not resized afterwards, so each worker writes its own
    // elements without a lock. A row that cannot be deciphered leaves its element empty.
    std::vector<std::optional<std::string>> plain(rows.size());
    const auto decipher = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            plain[i] = decipherStoredText(rows[i].text, categoryItemPosition(rows[i].number));
    };
    // hardware_concurrency may return 0, hence the lower bound of 1. The row count is rounded up:
    // 257 rows allow two workers, with 129 and 128 rows, and no rows give 0 workers, which takes
    // the single-threaded branch with an empty range.
    const size_t workers =
        std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), kMaxDecipherWorkers,
                          (rows.size() + kRowsPerDecipherWorker - 1) / kRowsPerDecipherWorker});
    if (workers <= 1) {
        decipher(0, rows.size());
    } else {
        std::vector<std::thread> threads;
        // Rounded up so that the shares cover all rows. With 2049 rows and 8 workers the share is
        // 257; the last range would end at 2056 and is cut to 2049 by the min below.
        const size_t share = (rows.size() + workers - 1) / workers;
        // Rows from `unstarted` on, whose workers could not be started, are deciphered on this thread.
        size_t unstarted = share;
        // Leaving this function with running threads would end the process when the vector is
        // destroyed, so a failed start is caught and its rows are done here. With 1000 rows, 4
        // workers and a failure at w = 2, unstarted is 500: this thread does 0 to 250 and then 500
        // to 1000.
        try {
            for (size_t w = 1; w < workers; ++w) {
                threads.emplace_back(decipher, std::min(rows.size(), w * share),
                                     std::min(rows.size(), (w + 1) * share));
                // Moved on only after the thread has started, so the rows of a failed start still
                // count as unstarted.
                unstarted = (w + 1) * share;
            }
        } catch (const std::system_error&) {
        }
        decipher(0, std::min(rows.size(), share));
        // When all threads started, unstarted has reached the end of the rows and this range is
        // empty.
        decipher(std::min(rows.size(), unstarted), rows.size());
        // The workers hold references to rows and plain, so they must be finished before plain is
        // read below and before either goes out of scope.
        for (std::thread& thread : threads)
            thread.join();
    }
    // In the rows' order: the first row of a stored text that deciphers gives its name.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!plain[i] || itemNames.get<ByStored>().count(rows[i].text)) continue;
        itemNames.insert({rows[i].text, GP::sanitizeUtf8(*plain[i])});
    }
    // Set even if a table's query failed above: that table's names stay out of the lookup, and
    // later calls do not try again.
    itemNamesLoaded = true;
}

void CategoryDB::resolveItemNames(std::vector<std::string>& items) {
    if (itemNames.empty()) return;
    const auto& byStored = itemNames.get<ByStored>();
    for (std::string& item : items)
        if (const auto found = byStored.find(item); found != byStored.end()) item = found->plain;
    // Sorting has to follow the replacement, because plain names order differently from stored
    // texts and two stored texts may have become the same name; unique removes only neighbours.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
}

std::vector<std::string> CategoryDB::candidatesOf(const std::string& item) const {
    // The item itself is there even without a match, so the list is never empty and the IN list
    // built from it has at least one placeholder.
    std::vector<std::string> candidates{item};
    const auto range = itemNames.get<ByPlain>().equal_range(item);
    for (auto it = range.first; it != range.second; ++it)
        candidates.push_back(it->stored);
    return candidates;
}

bool CategoryDB::readItemCategories(uint32_t deviceType, std::map<std::string, std::set<std::string>>& out) {
    const std::optional<std::string> table = tableName(deviceType);
    if (!table) return false;
    std::vector<SQLiteConnection::Row> rows;
    // The query gives four columns, but only the first two carry data; the constants '' and 0 fill
    // the others.
    if (!connection.queryRows(
            fmt::format("SELECT [{0}].Item, Categories.CategoryName, '', 0 FROM Categories, [{0}] "
                        "WHERE Categories.CategoryID = [{0}].CategoryID;",
                        *table),
            rows))
        return false;
    // Keys are the stored texts, still enciphered where the table has them so; look them up
    // through candidatesOf. Entries are added to what out already holds, so pass an empty map for
    // a single type.
    for (const auto& row : rows)
        out[row.first].insert(row.second);
    return true;
}

int CategoryDB::getItemCategories(const std::string& item, uint32_t deviceType,
                                  std::vector<std::string>& out) {
    const std::optional<std::string> table = tableName(deviceType);
    if (!table) return PA::ErrorNotApplicable;
    // Without the lookup candidatesOf would return just the given name, and rows that hold the
    // item enciphered would be missed.
    if (!itemNamesLoaded) loadItemNames();
    const SQLiteConnection::Parameters candidates = candidatesOf(item);
    // The candidates are bound: item texts come from content databases and files.
    std::string placeholders;
    // SQLite numbers parameters from 1, in the order of the candidates: three of them give "?1,
    // ?2, ?3".
    for (size_t i = 1; i <= candidates.size(); ++i)
        placeholders += fmt::format("{}?{}", i == 1 ? "" : ", ", i);
    const std::string sql =
        fmt::format("SELECT DISTINCT Categories.CategoryName FROM Categories, [{0}] "
                    "WHERE Categories.CategoryID = [{0}].CategoryID AND [{0}].Item IN ({1}) "
                    "ORDER BY Categories.CategoryName ASC;",
                    *table, placeholders);
    std::vector<std::string> names;
    if (!connection.queryTexts(sql, names, candidates)) return PA::ErrorQueryFailed;
    if (names.empty()) return PA::ErrorValueNotFound;
    // out is replaced only here, so it keeps its former content on every error return.
    out = std::move(names);
    return PA::ErrorNone;
}

} // namespace OV::RD3
