// The recipes of the factory noise tables: seeded, 44.1 kHz, and looping without a seam, since the
// noise oscillator plays a table round and round.
#pragma once

#include "tools/tablegen/Manifest_TABLEGEN.h"

#include <string>
#include <vector>

namespace OV::TABLEGEN {

inline constexpr int noiseLength = 1 << 17;

bool renderNoise(const ManifestEntry& entry, std::vector<float>& out, std::string& error);

} // namespace OV::TABLEGEN
