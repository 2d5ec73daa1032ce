// The walk-state bits that every object reachable by a recursive walk of the graph keeps in its
// flag word.
#pragma once

#include <cstdint>

namespace OV::V2IMPORT::DESC {

enum eRecursionStates : std::uint32_t {
    // On the path of the running walk: entered, not yet left.
    eRecursionVisiting = 1,
    // Completed in the running walk.
    eRecursionDone = 2,
};

} // namespace OV::V2IMPORT::DESC
