// The recorded noise tables the noise oscillator plays, loaded from the numbered folders of the
// archive's "nt" entry. Start-up worker only; read-only afterwards.
#pragma once

#include <cstdint>
#include <vector>

namespace OV::HALVION {

class MonolythArchive;
class MonolythDirectory;

struct NoiseTable {
    // n samples with one guard before (a copy of the last) and one after (a copy of the first), so
    // that linear interpolation across the wrap needs no test.
    std::vector<float> buffer;
    // n in every lane, for the four-lane read position wrap.
    alignas(16) int32_t length[4] = {};

    const float* samples() const { return buffer.data() + 1; }
    int32_t size() const { return length[0]; }
};

// The folder's only WAVE file as a noise table; every failure is shown before it returns false.
bool loadNoiseFolder(MonolythArchive& archive, const MonolythDirectory& folder, NoiseTable& table);

} // namespace OV::HALVION
