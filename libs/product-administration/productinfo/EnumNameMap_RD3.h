// Two-way tables of 32-bit values and their names, indexed both ways, and the host-mode names over
// that form. Filled when made and only read afterwards, so any thread may read them.
#pragma once

#include "product-administration/client/NameTables_RD3.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OV::RD3 {

class EnumNameMap {
public:
    // The first row of a value or a name wins.
    explicit EnumNameMap(const std::vector<std::pair<uint32_t, std::string>>& rows);
    template <std::size_t N> explicit EnumNameMap(const NameTable<N>& table) {
        for (const NameRow& row : table.getRows())
            add(row.value, std::string(row.name));
    }

    // The name stored for the value, or the empty text.
    std::string nameOf(uint32_t value) const;
    // A text longer than two characters with a blank among its last three is cut before that blank, then
    // lower-cased and looked up; 0 when absent or empty.
    uint32_t valueOf(const std::string& text) const;
    // The value stored under exactly this name, or 0.
    uint32_t exactValueOf(const std::string& name) const;

private:
    void add(uint32_t value, std::string name);

    std::map<uint32_t, std::string> byValue;
    std::map<std::string, uint32_t> byName;
};

// Over the host-mode table: the name or the empty text; the value of the lower-cased text, or 0.
std::string hostModeName(uint32_t value);
uint32_t hostModeValue(const std::string& text);

} // namespace OV::RD3
