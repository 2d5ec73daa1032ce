// Two-way name tables and the host-mode lookups.
#include "product-administration/productinfo/EnumNameMap_RD3.h"

#include "gp/TextConversion_GP.h"

namespace OV::RD3 {

namespace {

// Malformed UTF-8 names nothing: the empty text, which no table holds.
std::string lowerOrEmpty(std::string text) {
    try {
        GP::toLowerUtf8(text);
    } catch (const std::exception&) {
        text.clear();
    }
    return text;
}

// Built on the first call; the language makes concurrent first calls wait until it is complete.
const EnumNameMap& hostModeMap() {
    static const EnumNameMap map(hostModeNames);
    return map;
}

} // namespace

EnumNameMap::EnumNameMap(const std::vector<std::pair<uint32_t, std::string>>& rows) {
    for (const auto& [value, name] : rows)
        add(value, name);
}

// emplace leaves an existing entry alone. Rows (1, "a") and (1, "b") give nameOf(1) = "a", yet "b"
// still leads to 1. The copy into byValue must come before the move.
void EnumNameMap::add(uint32_t value, std::string name) {
    byValue.emplace(value, name);
    byName.emplace(std::move(name), value);
}

std::string EnumNameMap::nameOf(uint32_t value) const {
    auto it = byValue.find(value);
    return it == byValue.end() ? std::string() : it->second;
}

uint32_t EnumNameMap::valueOf(const std::string& text) const {
    if (text.empty()) return 0;
    std::string key = text;
    // The length test keeps size - 3 from wrapping. "Stage 2" is searched from index 4, cut at 5
    // and looked up as "stage".
    if (key.size() > 2) {
        const std::size_t blank = key.find(' ', key.size() - 3);
        if (blank != std::string::npos) key.erase(blank);
    }
    // Names are stored as given, so only those already in lower case can be found here.
    return exactValueOf(lowerOrEmpty(std::move(key)));
}

uint32_t EnumNameMap::exactValueOf(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? 0 : it->second;
}

std::string hostModeName(uint32_t value) {
    return hostModeMap().nameOf(value);
}

uint32_t hostModeValue(const std::string& text) {
    return hostModeMap().exactValueOf(lowerOrEmpty(text));
}

} // namespace OV::RD3
