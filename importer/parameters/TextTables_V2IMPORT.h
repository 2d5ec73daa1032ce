// The fixed text tables of the value texts: tempo-sync divisions, pattern-delay units, MIDI
// note and controller names. Constant data, readable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::V2IMPORT::DESC {

// Index 0 (slowest) .. 21 (fastest) of the modulation rates' tempo sync; there is no "2/4".
inline constexpr std::array<std::string_view, 22> tempoSyncTexts = {
    "24/4", "16/4", "12/4", "8/4", "7/4",  "6/4",  "5/4",  "4/4",  "3/4",  "2/3",  "1/2",
    "1/3",  "1/4",  "1/6",  "1/8", "1/12", "1/16", "1/24", "1/32", "1/48", "1/64", "1/96"};

inline constexpr std::array<std::string_view, 7> patternDelayUnitTexts = {"1/64", "1/48", "1/32", "1/24",
                                                                          "1/16", "1/12", "1/8"};

inline constexpr std::array<std::string_view, 12> pitchNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                "F#", "G",  "G#", "A",  "A#", "B"};

// "C-2" for 0, "C3" for 60, "G8" for 127: the octave is note / 12 - 2.
std::string midiNoteName(std::uint32_t note);
// "Off" for 0, else the number.
std::string midiControllerName(std::uint32_t controller);

} // namespace OV::V2IMPORT::DESC
