// The category cache's table, its two sources and its queries. Every value from a database or a file is
// bound to its statement.
#include "product-administration/db/JSONDistDBCategoryCache_RD3.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/engine/MakerSettings_RD3.h"
#include "product-administration/productinfo/JSONValue_RD3.h"

#include <fmt/format.h>

#include <cctype>
#include <locale>
#include <map>
#include <set>
#include <system_error>

namespace OV::RD3 {

namespace fs = std::filesystem;

namespace {
// The database's device types read into the cache: Loops and Oneshots are not.
constexpr uint32_t kImportedDeviceTypes = 6;
// Rows inserted by one statement when the database is imported (four bound values each). Larger
// statements take SQLite longer per row to prepare; around ten rows saves most of the per-statement cost.
constexpr size_t kRowsPerInsert = 10;

// "INSERT INTO categories VALUES (?1, ?2, ?3, ?4), (?5, ...)" for `rows` rows.
std::string insertStatement(size_t rows) {
    // Numbering runs on across the rows so that one flat list of values binds to all of them: the
    // tenth row takes ?37 to ?40. rows must be at least 1, as VALUES without a row is not valid
    // SQL.
    std::string sql = "INSERT INTO categories VALUES ";
    for (size_t row = 0; row < rows; ++row)
        sql += fmt::format("{}(?{}, ?{}, ?{}, ?{})", row == 0 ? "" : ", ", 4 * row + 1, 4 * row + 2,
                           4 * row + 3, 4 * row + 4);
    return sql;
}
} // namespace

JSONDistDBCategoryCache::JSONDistDBCategoryCache(const fs::path& baseFolder, const fs::path& categoryDBPath)
    : categoryDB(categoryDBPath) {
    // Closing an inconsistent database makes the isOpen test below fail, so its content never
    // reaches the cache.
    if (categoryDB.isOpen() && !categoryDB.checkConsistency()) categoryDB.close();
    memory.open(":memory:", SQLiteConnection::kReadWrite | SQLiteConnection::kCreate);
    // Both sources depend on the maker's database: when it is not open the distributed files are
    // not read either, and the table stays empty. The table must exist before either source
    // inserts into it.
    if (memory.isOpen() && createTables() && categoryDB.isOpen()) {
        importCategoryDB();
        readDistributedCategories(baseFolder);
    }
}

JSONDistDBCategoryCache::~JSONDistDBCategoryCache() {
    memory.close();
}

bool JSONDistDBCategoryCache::createTables() {
    if (!memory.isOpen()) return false;
    // NOCASE makes comparisons on vendor, product and device type ignore ASCII case, so a file's
    // type matches however its letters are cased. The category has no such rule and must match
    // exactly.
    return memory.execute(
               "CREATE TABLE categories(vendor TEXT COLLATE NOCASE, product TEXT COLLATE NOCASE,"
               "                                      device_type TEXT COLLATE NOCASE, category TEXT)") &&
           memory.execute("CREATE INDEX categories_1 ON categories(device_type, category)");
}

// Inserts without looking for an equal row. Repeated rows are possible, and queries that must not
// show them use DISTINCT.
bool JSONDistDBCategoryCache::addCategory(const std::string& vendor, const std::string& product,
                                          const std::string& deviceType, const std::string& category) {
    if (!memory.isOpen()) return false;
    return memory.execute("INSERT INTO categories VALUES (?1, ?2, ?3, ?4)",
                          {vendor, product, deviceType, category});
}

// Expects an object with the texts Vendor and Product and an array CategoryDB, whose entries hold
// a FileType and an array Categories. If a top-level part is missing, the file adds nothing; an
// incomplete entry is skipped on its own. Two entries with 3 and 2 category texts add 5 rows.
void JSONDistDBCategoryCache::addCategoriesFromJsonFile(const fs::path& path) {
    JSON::Root root;
    if (!JSON::readFile(root, path)) return;
    // The cast gives null both for an empty root and for a root of another kind, so one test
    // covers both.
    const auto* object = dynamic_cast<const JSON::Object*>(root.get());
    if (object == nullptr) return;
    std::string vendor;
    std::string product;
    std::shared_ptr<JSON::Array> list;
    if (!object->get("Vendor", vendor) || !object->get("Product", product) ||
        !object->get("CategoryDB", list) || !list)
        return;
    for (const JSON::Value& element : list->elements) {
        const std::shared_ptr<JSON::Object> entry = element.object();
        if (!entry) continue;
        std::string fileType;
        std::shared_ptr<JSON::Array> categories;
        if (!entry->get("FileType", fileType) || !entry->get("Categories", categories) || !categories)
            continue;
        // Elements that are not texts are passed over, and the rest of the list still counts.
        for (const JSON::Value& category : categories->elements)
            if (const std::string* text = category.text()) addCategory(vendor, product, fileType, *text);
    }
}

bool JSONDistDBCategoryCache::isCategoriesJsonFile(const fs::directory_entry& entry) {
    std::error_code error;
    // With the error code a file that cannot be examined counts as no match instead of throwing
    // and ending the folder walk.
    if (!entry.is_regular_file(error)) return false;
    const std::string name = entry.path().filename().string();
    static const std::string wanted = "CATEGORIES.JSON";
    // Equal length is what makes wanted[i] valid in the loop below. "Categories.json" has the 15
    // characters and matches in any casing; "my_categories.json" fails here.
    if (name.size() != wanted.size()) return false;
    const std::locale locale;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(name[i], locale) != wanted[i]) return false;
    return true;
}

bool JSONDistDBCategoryCache::importCategoryDB() {
    for (uint32_t type = 0; type < kImportedDeviceTypes; ++type) {
        const std::string table = *CategoryDB::tableName(type);
        std::vector<std::string> items;
        const std::string sql = fmt::format(
            "\n    SELECT DISTINCT [{0}].Item\n    FROM [{0}]\n    ORDER BY [{0}].Item ASC;\n    ", table);
        // Leaves before the names are loaded, so deciphering starts only when a table has items to
        // import.
        if (!categoryDB.getConnection().queryTexts(sql, items) || items.empty()) continue;
        // Must come before resolveItemNames and candidatesOf, which only read the lookup. Calls
        // for later types return at once.
        categoryDB.loadItemNames();
        categoryDB.resolveItemNames(items);
        // The item tables have no index on Item: one query per item would scan the table once per item.
        // The categories of every stored item are read at once instead, and each item takes those of its
        // candidates as getItemCategories would.
        std::map<std::string, std::set<std::string>> byStored;
        // The skips for a type all come before BEGIN, so none of them can leave a transaction
        // open.
        if (!categoryDB.readItemCategories(type, byStored)) continue;
        // The rows go in as addCategory would add them one by one, many to a statement: preparing one
        // statement per row would take longer than the rows themselves.
        SQLiteConnection::Parameters values;
        // The test for no values keeps insertStatement from being asked for 0 rows, and clearing
        // lets the same list collect the next batch. A type with 23 rows goes in as 10, 10 and 3.
        const auto flush = [&] {
            if (values.empty()) return;
            memory.execute(insertStatement(values.size() / 4), values);
            values.clear();
        };
        // One transaction per device type: otherwise each insert statement would be a transaction
        // of its own.
        memory.execute("BEGIN");
        for (const std::string& item : items) {
            // A set, because several candidates of one item may share a category; the item gets
            // one row for it. If its plain name has A and B and one stored text has B and C, three
            // rows result.
            std::set<std::string> categories;
            for (const std::string& candidate : categoryDB.candidatesOf(item))
                if (const auto found = byStored.find(candidate); found != byStored.end())
                    categories.insert(found->second.begin(), found->second.end());
            for (const std::string& category : categories) {
                // The four values must stay in the order of the table's columns, since the
                // statement names none. The item goes in under its plain name where the lookup has
                // one.
                values.insert(values.end(), {makerCompanyName, item, table, category});
                if (values.size() == 4 * kRowsPerInsert) flush();
            }
        }
        // Writes the last batch of fewer than kRowsPerInsert rows; it has to run before COMMIT to
        // belong to this type's transaction.
        flush();
        memory.execute("COMMIT");
    }
    // True also when types were skipped, so it does not tell whether anything was imported.
    return true;
}

void JSONDistDBCategoryCache::readDistributedCategories(const fs::path& folder) {
    const fs::path root = folder / "dist_database";
    std::error_code error;
    // A missing folder is an ordinary case and returns without a log entry.
    if (!fs::is_directory(root, error)) return;
    // The recursive walk may throw at any step, for instance on a folder it cannot enter. The walk
    // then ends with a log entry, and rows from files already read stay in the cache.
    try {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (isCategoriesJsonFile(entry)) addCategoriesFromJsonFile(entry.path());
    } catch (const fs::filesystem_error& walkError) {
        log(fmt::format("Error while retrieving distributed JSON categories: {}", walkError.what()),
            LogError);
    }
}

// The shared end of the four queries: 25 when the statement fails, 18 for no rows unless
// emptyIsFound, otherwise 0. out is replaced only on success.
int JSONDistDBCategoryCache::query(const std::string& sql, const SQLiteConnection::Parameters& parameters,
                                   bool emptyIsFound, std::vector<std::string>& out) {
    std::vector<std::string> rows;
    if (!memory.queryTexts(sql, rows, parameters)) return PA::ErrorQueryFailed;
    if (rows.empty() && !emptyIsFound) return PA::ErrorValueNotFound;
    out = std::move(rows);
    return PA::ErrorNone;
}

// Types 6 and 7 have a table name and so are accepted, but nothing is imported from the database
// for them; their rows can come only from distributed files.
int JSONDistDBCategoryCache::getCategories(uint32_t deviceType, std::vector<std::string>& out) {
    const auto type = CategoryDB::tableName(deviceType);
    if (!type) return PA::ErrorNotApplicable;
    return query("SELECT DISTINCT category FROM categories WHERE device_type == ?1", {*type}, true, out);
}

// The vendor is fixed to the maker's name, the same value importCategoryDB stores. Both must use
// the same constant, or imported products would not be found.
int JSONDistDBCategoryCache::getCategoriesForProduct(const std::string& product, uint32_t deviceType,
                                                     std::vector<std::string>& out) {
    const auto type = CategoryDB::tableName(deviceType);
    if (!type) return PA::ErrorNotApplicable;
    return query(
        "SELECT DISTINCT category FROM categories WHERE device_type == ?1 AND product == ?2 AND vendor == ?3",
        {*type, product, makerCompanyName}, false, out);
}

// DISTINCT works on the selected text: without the vendor, products of the same name from two
// vendors become one entry, while with it they stay "|VendorA|Name" and "|VendorB|Name".
int JSONDistDBCategoryCache::getVendorProducts(uint32_t deviceType, std::vector<std::string>& out,
                                               bool withVendor) {
    const auto type = CategoryDB::tableName(deviceType);
    if (!type) return PA::ErrorNotApplicable;
    const char* select =
        withVendor ? "SELECT DISTINCT ('|' || vendor || '|' || product)" : "SELECT DISTINCT product";
    return query(
        fmt::format(" {0} FROM categories WHERE device_type == ?1 ORDER BY vendor, product ASC", select),
        {*type}, false, out);
}

// Selects without DISTINCT or ORDER BY, so a product comes once per matching row and in no
// promised order. The category must match in case, unlike the device type.
int JSONDistDBCategoryCache::getProductsInCategory(const std::string& category, uint32_t deviceType,
                                                   std::vector<std::string>& out, bool withVendor) {
    const auto type = CategoryDB::tableName(deviceType);
    if (!type) return PA::ErrorNotApplicable;
    const char* select = withVendor ? "SELECT ('|' || vendor || '|' || product)" : "SELECT product";
    return query(fmt::format("{0} FROM categories WHERE device_type == ?1 AND category == ?2", select),
                 {*type, category}, false, out);
}

} // namespace OV::RD3
