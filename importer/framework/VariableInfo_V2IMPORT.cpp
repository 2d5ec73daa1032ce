// Name lookup of the descriptors' names by maximum length.
#include "importer/framework/VariableInfo_V2IMPORT.h"

namespace OV::V2IMPORT::PUBLIC {

// Picks a display name from a map ordered by length key, falling back to the shortest-key name
// when none fits.
bool MultiNameProperties::getName(std::size_t maxLength, std::string& name, bool cut) const {
    if (names.empty()) {
        name = "????";
        return false;
    }
    // With keys 4, 8 and 16, a limit of 10 stops upper_bound at 16, so the entry before it, 8, is
    // taken.
    auto fitting = names.upper_bound(maxLength);
    if (fitting != names.begin()) {
        name = std::prev(fitting)->second;
        return true;
    }
    const std::string& shortest = names.begin()->second;
    name = cut ? shortest.substr(0, maxLength) : shortest;
    return true;
}

std::string MultiNameProperties::fullName() const {
    if (displayName) return *displayName;
    std::string name;
    getName(fullNameLength, name, false);
    return name;
}

} // namespace OV::V2IMPORT::PUBLIC
