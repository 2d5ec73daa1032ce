// The recipes of the factory motion shapes: 512 points of a drawn single cycle, bipolar for LFO
// curves, unipolar for envelope loops and performer steps.
#pragma once

#include "tools/tablegen/Manifest_TABLEGEN.h"

#include <string>
#include <vector>

namespace OV::TABLEGEN {

inline constexpr int shapePoints = 512;

// Fields: list, name, recipe; "range" bipolar (-1..1) or unipolar (0..1), the list's default.
bool renderShape(const ManifestEntry& entry, bool bipolarByDefault, std::vector<float>& out,
                 std::string& error);

} // namespace OV::TABLEGEN
