// The maker's category database, read-only: the Categories table and one item table per device type, whose
// rows with a seqidx above 0 hold enciphered item names. It checks the database's consistency, deciphers the
// item names once into a lookup (stored text to plain name) and answers the categories of an item. One
// owner, the category cache, uses it on one thread at a time.
#pragma once

#include "product-administration/engine/SQLiteConnection_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OV::RD3 {

class CategoryDB : public SupportsLogging {
public:
    struct ItemName {
        std::string stored;
        std::string plain;
    };
    struct ByStored {};
    struct ByPlain {};
    // Unique by stored text; several stored texts may decipher to one plain name.
    using ItemNames = boost::multi_index_container<
        ItemName, boost::multi_index::indexed_by<
                      boost::multi_index::ordered_unique<
                          boost::multi_index::tag<ByStored>,
                          boost::multi_index::member<ItemName, std::string, &ItemName::stored>>,
                      boost::multi_index::ordered_non_unique<
                          boost::multi_index::tag<ByPlain>,
                          boost::multi_index::member<ItemName, std::string, &ItemName::plain>>>>;

    // Opens the file read-only; it must exist.
    explicit CategoryDB(const std::filesystem::path& path);
    ~CategoryDB() override;

    bool isOpen() const { return connection.isOpen(); }
    void close() { connection.close(); }
    SQLiteConnection& getConnection() { return connection; }

    // Every device type's item table joins Categories, category ids are unique, and every id an item
    // table uses exists; false at the first failing or disagreeing statement.
    bool checkConsistency();
    // The enciphered items of every device type, deciphered into the lookup; runs once.
    void loadItemNames();
    // Items the lookup holds become their plain names; then sorted (byte order) without duplicates. An
    // empty lookup leaves the list as it is.
    void resolveItemNames(std::vector<std::string>& items);
    // The distinct categories of the item (under its plain name and every stored text that deciphers to
    // it), ascending: 0, 18 without any, 25 when the query failed, 12 for a device type outside the table.
    int getItemCategories(const std::string& item, uint32_t deviceType, std::vector<std::string>& out);

    // The item itself, then every stored text that deciphers to it, in the lookup's order.
    std::vector<std::string> candidatesOf(const std::string& item) const;
    // Every stored item of the device type with its category names (byte order); false when the query
    // failed or the type is outside the table.
    bool readItemCategories(uint32_t deviceType, std::map<std::string, std::set<std::string>>& out);

    const ItemNames& getItemNames() const { return itemNames; }

    // The table name of a device type (0 to 7), or none.
    static std::optional<std::string> tableName(uint32_t deviceType);

private:
    SQLiteConnection connection;
    ItemNames itemNames;
    bool itemNamesLoaded = false;
};

} // namespace OV::RD3
