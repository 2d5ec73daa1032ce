// The browser's narrowing of the sub-type list's value counts to the sub-types of the ticked types.
// Main thread (the browser computes its lists' counts there).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace OV::SND {

struct SubTypeFilterState {
    // Appends the values ticked in the type list (out list, the count map, the browser's extra).
    std::function<void(std::vector<std::string>&, const std::map<std::string, int32_t>&, void*)> parentValues;
    // With nothing ticked, behave as if every type of the side were.
    bool useAllTypes = false;
};

// Sets the count of every value that is no sub-type of a ticked type to 0. deviceFilter 1 is the
// instrument side, anything else the effect side. False without a parent-values callable, or when all
// types are wanted and the taxonomy has none.
bool filterSubTypeCounts(const SubTypeFilterState& state, int32_t deviceFilter,
                         std::map<std::string, int32_t>& counts, void* extra);

} // namespace OV::SND
