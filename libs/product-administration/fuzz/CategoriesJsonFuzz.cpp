// Fuzz entry: arbitrary bytes as a content library's categories.json, added to a category cache the way
// the cache adds the distributed files (vendor, product, the "CategoryDB" list of file types and
// categories), then every device type's category queries. Any crash, leak, hang or exception is a finding.
#include "product-administration/db/JSONDistDBCategoryCache_RD3.h"

#include "testing/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace OV::FUZZ::CategoriesJsonFuzz {

namespace {

const OV::TESTING::TempFolder& scratch() {
    static const OV::TESTING::TempFolder folder("pa-fuzz-categories");
    return folder;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    const std::filesystem::path file =
        scratch().write("categories.json", std::string(reinterpret_cast<const char*>(data), size));
    OV::RD3::JSONDistDBCategoryCache cache(scratch().path(), scratch() / "no-categories.db");
    cache.addCategoriesFromJsonFile(file);
    std::vector<std::string> out;
    for (uint32_t type = 0; type < 8; ++type) {
        cache.getCategories(type, out);
        cache.getVendorProducts(type, out, true);
        for (const std::string& category : std::vector<std::string>(out))
            cache.getProductsInCategory(category, type, out, false);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    const char* const documents[] = {
        R"({"Vendor": "Acme", "Product": "Grand", "CategoryDB": [
             {"FileType": "Instruments", "Categories": ["Keys", 5, "Piano"]},
             {"FileType": "Sounds"}, {"Categories": ["Lost"]}, 7]})",
        R"({"Vendor": "Zed", "Product": "Bob's Kit", "CategoryDB": [
             {"FileType": "instruments", "Categories": ["Keys"]},
             {"FileType": "Loops", "Categories": ["Drums", "Rock'n'Roll"]},
             {"FileType": "Oneshots", "Categories": []}]})",
        R"({"Vendor": "Broken", "Product": )",
    };
    std::vector<std::vector<uint8_t>> out;
    for (const char* document : documents) {
        const std::string text(document);
        out.emplace_back(text.begin(), text.end());
    }
    return out;
}

} // namespace OV::FUZZ::CategoriesJsonFuzz
