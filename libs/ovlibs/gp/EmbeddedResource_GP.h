// The registry of byte blocks compiled into the program (pictures, forms, fonts, tables), found by
// resource name or by resource type and numeric id. Registration happens on the main thread during
// start-up, before any lookup; the maps are not locked.
#pragma once

#include "gp/InternedName_GP.h"

#include <cstdint>

namespace OV::GP {

struct EmbeddedResource {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Adds the block under its name and under (type, id). Throws std::runtime_error "resource already
// registered" when either key is taken; nothing is registered then.
void registerResource(InternedName type, InternedName name, int32_t id, const EmbeddedResource& resource);

// Throw std::runtime_error "resource not found" for keys that were never registered.
EmbeddedResource findResourceByName(InternedName name);
EmbeddedResource findResourceById(InternedName type, int32_t id);

} // namespace OV::GP
