// Random identifiers: version-4 UUIDs from one generator per process, safe to draw from any thread.
#pragma once

#include <array>
#include <cstdint>

namespace OV::GP {

// The 16 bytes in the order of RFC 4122: byte 6 carries the version in its high nibble, byte 8 the
// variant in its two high bits.
using Uuid = std::array<uint8_t, 16>;

// A fresh random version-4 UUID. The generator is seeded once, on first use, from the system's
// random device; calls from several threads are serialised.
Uuid newUuid();

} // namespace OV::GP
