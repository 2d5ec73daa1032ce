// The sub-type count filter over the database taxonomy.
#include "soundlib/SubTypeCountFilter_SND.h"

#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"

#include <set>

namespace OV::SND {

// Gathers the ticked types through the state's callable, unites their sub-types from the taxonomy
// in one set, and zeroes in place the counts outside that set, so no entry leaves the map.
bool filterSubTypeCounts(const SubTypeFilterState& state, int32_t deviceFilter,
                         std::map<std::string, int32_t>& counts, void* extra) {
    if (!state.parentValues) return false;
    const int side = deviceFilter == 1 ? kInstrumentSide : kEffectSide;
    std::vector<std::string> types;
    state.parentValues(types, counts, extra);
    // Without useAllTypes, an empty selection leaves the allowed set empty, and every count below
    // becomes 0.
    if (types.empty() && state.useAllTypes) {
        const std::vector<std::string>* all = getCategoryValues(kDatabaseTaxonomy, side, "Type");
        if (!all) return false;
        types = *all;
    }
    std::set<std::string> allowed;
    // A type the taxonomy has no list for adds nothing; a sub-type shared by two types is kept if
    // either is ticked.
    for (const std::string& type : types)
        if (const std::vector<std::string>* subTypes = getCategoryValues(kDatabaseTaxonomy, side, type))
            allowed.insert(subTypes->begin(), subTypes->end());
    for (auto& [value, count] : counts)
        if (allowed.count(value) == 0) count = 0;
    return true;
}

} // namespace OV::SND
