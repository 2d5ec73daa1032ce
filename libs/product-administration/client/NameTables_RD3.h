// The fixed name tables of product administration: targets, product types, host modes, content (device)
// types and update categories. Compile-time data, read-only, safe on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace OV::RD3 {

struct NameRow {
    std::string_view name;
    uint32_t value = 0;
};

// A two-way table of names and values. Name to value gives 0 for a name it does not hold; value to name
// gives the first row's name with that value, or the empty text.
template <std::size_t N> class NameTable {
public:
    constexpr NameTable(std::array<NameRow, N> rows, bool ignoreCase) : rows(rows), ignoreCase(ignoreCase) {}

    constexpr uint32_t valueOf(std::string_view name) const {
        for (const NameRow& row : rows)
            if (sameName(row.name, name)) return row.value;
        return 0;
    }
    constexpr std::string_view nameOf(uint32_t value) const {
        for (const NameRow& row : rows)
            if (row.value == value) return row.name;
        return {};
    }
    constexpr const std::array<NameRow, N>& getRows() const { return rows; }

private:
    static constexpr char lower(char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    constexpr bool sameName(std::string_view a, std::string_view b) const {
        if (!ignoreCase) return a == b;
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (lower(a[i]) != lower(b[i])) return false;
        return true;
    }

    std::array<NameRow, N> rows;
    bool ignoreCase;
};

// Target ids are bits; allTargets names them all, anyTarget asks for an installed version of any target.
inline constexpr uint32_t allTargets = 4095;
inline constexpr uint32_t anyTarget = 4096;

// Names of targets, matched exactly.
inline constexpr NameTable<10> targetNames{{{{"All", allTargets},
                                             {"Standalone", 1},
                                             {"VST", 2},
                                             {"VST64", 4},
                                             {"RTAS", 8},
                                             {"AU", 16},
                                             {"AAX", 32},
                                             {"AAX64", 64},
                                             {"DXi", 128},
                                             {"VST3", 256}}},
                                           false};

// Product-type bits; 0 is "not set". "3rdparty" is an older name of content, which is always written
// "content".
inline constexpr NameTable<7> productTypeNames{{{{"app", 1},
                                                 {"utility", 2},
                                                 {"content", 4},
                                                 {"3rdparty", 4},
                                                 {"plugin", 8},
                                                 {"driver", 16},
                                                 {"bundle", 32}}},
                                               true};

// Any letter case; 0 for an unknown text.
uint32_t productTypeFromText(std::string_view text);
// "empty" for a value without a name, 0 among them.
std::string productTypeToText(uint32_t type);

// An application's host mode; 0 is "not set". Names are matched lower-cased.
inline constexpr NameTable<3> hostModeNames{{{{"host", 1}, {"engine", 2}, {"both", 3}}}, true};

// Update categories; no operation of this program consults them.
inline constexpr NameTable<5> updateCategoryNames{{{{"Additional Software", 1},
                                                    {"Product Updates", 2},
                                                    {"Driver Updates", 3},
                                                    {"Additional Content", 4},
                                                    {"Manuals and Tutorials", 5}}},
                                                  false};

// Content types by number: the category tables of a content library are named after them.
const std::map<uint32_t, std::string>& deviceTypeNames();

} // namespace OV::RD3
