// The state of one write of an item tree.
#pragma once

#include <cstdint>

namespace OV::SOUND {

struct WriteContext {
    // Depth of the item being written, the top item being 1; 0 when idle.
    uint32_t currentDepth = 0;
};

} // namespace OV::SOUND
