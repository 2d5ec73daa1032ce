// The category cache: one in-memory table of (vendor, product, device type, category) filled once, when it
// is built, from the maker's category database and then from the categories.json files of content libraries
// below the resource folder's "dist_database" folder; the four category queries run on it. The engine
// builds it on the first category query and serialises every use of it.
#pragma once

#include "product-administration/db/CategoryDB_RD3.h"
#include "product-administration/engine/SQLiteConnection_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::RD3 {

class JSONDistDBCategoryCache : public SupportsLogging {
public:
    // Failures leave an empty or partial table: a category database that fails its consistency check is
    // closed and neither source is added.
    JSONDistDBCategoryCache(const std::filesystem::path& baseFolder,
                            const std::filesystem::path& categoryDBPath);
    ~JSONDistDBCategoryCache() override;

    bool createTables();
    // One row; false when the in-memory database is not open or the insert failed.
    bool addCategory(const std::string& vendor, const std::string& product, const std::string& deviceType,
                     const std::string& category);
    // A categories.json document: "Vendor", "Product" and the "CategoryDB" list of {"FileType", "Categories"}
    // objects. Anything unreadable or missing adds nothing; elements of other kinds are skipped.
    void addCategoriesFromJsonFile(const std::filesystem::path& path);
    // A regular file named categories.json without regard to case.
    static bool isCategoriesJsonFile(const std::filesystem::directory_entry& entry);
    // The categories of every item of the database's device types 0 to 5, under the maker as vendor.
    bool importCategoryDB();
    // Every categories.json below folder/dist_database.
    void readDistributedCategories(const std::filesystem::path& folder);

    // 0 with the list (possibly empty), 25 when the query failed, 12 for a device type outside 0 to 7.
    int getCategories(uint32_t deviceType, std::vector<std::string>& out);
    // The maker's own product's categories. As the others below: 18 when nothing matched.
    int getCategoriesForProduct(const std::string& product, uint32_t deviceType,
                                std::vector<std::string>& out);
    // With the vendor, each answer is "|" vendor "|" product.
    int getVendorProducts(uint32_t deviceType, std::vector<std::string>& out, bool withVendor);
    int getProductsInCategory(const std::string& category, uint32_t deviceType, std::vector<std::string>& out,
                              bool withVendor);

    CategoryDB& getCategoryDB() { return categoryDB; }
    SQLiteConnection& getMemoryDB() { return memory; }

private:
    int query(const std::string& sql, const SQLiteConnection::Parameters& parameters, bool emptyIsFound,
              std::vector<std::string>& out);

    CategoryDB categoryDB;
    SQLiteConnection memory;
};

} // namespace OV::RD3
