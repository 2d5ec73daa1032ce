// The transport of the engine graph that the main module (and each mixer channel) owns: tempo and
// time signature as the older host's graph starts them. Nothing in the importer reads them after
// construction. Owner thread.
#pragma once

#include "abFramework/SyncedClock_AB.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {

class Transport : public AB::Transport {
public:
    float tempo = 120.0f;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int16_t state = 0;
};

} // namespace OV::V2IMPORT::DESC
