// The progress of an operation, carried as an operation payload.
#pragma once

#include <cstdint>

namespace OV::PA {

struct tProgressData {
    // Zero-based index of the item being processed, and the number of items.
    uint64_t current = 0;
    uint64_t total = 0;
    // References to engine data; no operation fills them yet.
    const void* reference1 = nullptr;
    const void* reference2 = nullptr;
    int32_t value = 0;
    // The operation-manager state that a translated state message reports; 0 in ordinary progress.
    int32_t state = 0;
};

} // namespace OV::PA
