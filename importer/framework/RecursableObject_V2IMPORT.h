// The part of every object of the signal graph that a recursive walk marks: the walk-state flag
// word and the link by which a walk chains the objects it completed. Owner thread, like the walk.
#pragma once

#include "importer/framework/FlagOwner_V2IMPORT.h"
#include "importer/framework/RecursionStates_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

class RecursableObject : public TOOLS::FlagOwner<eRecursionStates> {
public:
    // Next object in the completed list of the running walk; null outside walks.
    RecursableObject* nextVisited = nullptr;
};

} // namespace OV::V2IMPORT::DESC
