// The product-family table: a two-way map between the key of one of the maker's product families and the
// application number that relates products and content to the application that plays them. Process-wide;
// grown by the product-information documents that declare a number, never shrunk. Its own mutex makes it
// safe on any thread.
#pragma once

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <mutex>
#include <string>

namespace OV::RD3 {

// The name without a generation number of one or two digits after a blank (cut at the first blank among
// its last three characters, for names longer than two characters), lower-cased in the classic locale:
// "Synth One 12" gives "synth one", "Mix 100" gives "mix 100".
std::string familyKey(const std::string& name);

class ProductFamilyTable {
public:
    // The built-in rows only.
    ProductFamilyTable();

    // 0 for the empty name and for a family the table does not know.
    uint32_t numberFor(const std::string& name) const;
    // Learns the family of the name with the number, unless its key or the number is known already: the
    // first writer of each wins.
    void add(uint32_t number, const std::string& name);

private:
    struct Row {
        std::string key;
        uint32_t number;
    };
    struct ByKey {};
    struct ByNumber {};
    using Rows = boost::multi_index_container<
        Row,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByKey>,
                                               boost::multi_index::member<Row, std::string, &Row::key>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByNumber>,
                                               boost::multi_index::member<Row, uint32_t, &Row::number>>>>;

    mutable std::mutex mutex;
    Rows rows;
};

// The process's table, built on first use.
ProductFamilyTable& productFamilyTable();

} // namespace OV::RD3
