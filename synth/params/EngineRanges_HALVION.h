// The ranges of the engine's own settings that the editor shows and converts: the engine's setters and
// its stored state hold values to them, and the panels bound their fields and menus with them, so both
// read the one definition here without a panel needing an engine header.
#pragma once

#include <cstdint>

namespace OV::HALVION {

struct EngineRanges {
    // Noise tables 0-11.
    static constexpr int32_t noiseTypeLast = 11;
    // Maximum and unison voices 1-64.
    static constexpr int32_t unisonCountLast = 64;
    // The envelopes a sound has (the modulation pages' envelopes 1-4).
    static constexpr int32_t envelopeCount = 4;
    // The global tune, in semitones either way (the global page's tune field).
    static constexpr float globalTuneLimit = 24.0f;
};

// A noise table (0-11) as the normalised value of the noise type: its place among the tables.
constexpr float noiseTypeToValue(int32_t table) {
    return static_cast<float>(table) / static_cast<float>(EngineRanges::noiseTypeLast);
}

} // namespace OV::HALVION
