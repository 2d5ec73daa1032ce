// Fuzz entry: arbitrary bytes as a JSON-like document (product information, categories and their kin), so
// mutations reach the grammar's objects, arrays, optional commas, escapes, numbers and the depth limit. Any
// crash, leak, hang or exception other than the grammar's own is a finding; so is a document that parses
// and then fails when it is parsed a second time from the same bytes.
#include "product-administration/productinfo/JSONValue_RD3.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace OV::FUZZ::JsonDocumentFuzz {

int fuzzOne(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    OV::RD3::JSON::Root root;
    if (OV::RD3::JSON::parse(root, text)) {
        OV::RD3::JSON::Root again;
        if (!OV::RD3::JSON::parse(again, text)) __builtin_trap();
        if ((root == nullptr) != (again == nullptr)) __builtin_trap();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    const char* const documents[] = {
        R"({"Vendor": "Acme", "Product": "Grand", "CategoryDB": [
             {"FileType": "Instruments", "Categories": ["Keys", 5, "Piano"]},
             {"FileType": "Sounds"}, {"Categories": ["Lost"]}, 7]})",
        R"({"installDir":"/opt/acme","contentVersion":"1.2.3","flags":[true false null],"n":-1.5e3})",
        R"([{"a":{"b":{"c":[1,2,[3,[4,[5]]]]}}} "tab\t" "quote\""])",
        "{\n  \"name\" : \"line\\nbreak\",\n  \"x\" : 0.000001\n}",
        "[]",
        "{}",
    };
    std::vector<std::vector<uint8_t>> out;
    for (const char* document : documents) {
        const std::string text(document);
        out.emplace_back(text.begin(), text.end());
    }
    return out;
}

} // namespace OV::FUZZ::JsonDocumentFuzz
