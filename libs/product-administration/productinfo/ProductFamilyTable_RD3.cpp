// The product-family table and its keys.
#include "product-administration/productinfo/ProductFamilyTable_RD3.h"

#include <locale>

namespace OV::RD3 {

namespace {

struct BuiltInFamily {
    const char* key;
    uint32_t number;
};

// This program's own family; its number is the product id of the program's host identity.
constexpr BuiltInFamily kBuiltInFamilies[] = {
    {"halvion", 7},
};

} // namespace

std::string familyKey(const std::string& name) {
    std::string key = name;
    if (key.size() > 2) {
        const size_t blank = key.find(' ', key.size() - 3);
        if (blank != std::string::npos) key.resize(blank);
    }
    const std::locale& classic = std::locale::classic();
    for (char& c : key)
        c = std::tolower(c, classic);
    return key;
}

ProductFamilyTable::ProductFamilyTable() {
    for (const BuiltInFamily& family : kBuiltInFamilies)
        rows.insert(Row{family.key, family.number});
}

uint32_t ProductFamilyTable::numberFor(const std::string& name) const {
    if (name.empty()) return 0;
    const std::string key = familyKey(name);
    std::lock_guard<std::mutex> guard(mutex);
    const auto& byKey = rows.get<ByKey>();
    const auto found = byKey.find(key);
    return found != byKey.end() ? found->number : 0;
}

void ProductFamilyTable::add(uint32_t number, const std::string& name) {
    if (name.empty()) return;
    std::lock_guard<std::mutex> guard(mutex);
    // A row that clashes on either index is refused, leaving the table as it was.
    rows.insert(Row{familyKey(name), number});
}

ProductFamilyTable& productFamilyTable() {
    static ProductFamilyTable table;
    return table;
}

} // namespace OV::RD3
