// The recipes of the factory wavetables: each turns a manifest entry and a morph position into one
// band-limited single cycle. Build-time tool code.
#pragma once

#include "tools/tablegen/Manifest_TABLEGEN.h"

#include <string>
#include <vector>

namespace OV::TABLEGEN {

// frames cycles of `length` samples. `octave` is the resolution index of a formant layout (0 the
// finest): a cycle at octave i plays 2^i times higher, so fixed-frequency features move down in
// harmonic number. False with a message for an unknown recipe or a bad value.
bool renderWavetable(const ManifestEntry& entry, int frames, int length, int octave,
                     std::vector<std::vector<float>>& out, std::string& error);

} // namespace OV::TABLEGEN
