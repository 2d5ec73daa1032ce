// The display names of the 87 oscillator wavetables: a long name for the editor's wavetable menu
// (five columns of up to 30 slots) and a short name of at most eleven characters for the value
// text that hosts and controllers show. Both arrays are constants, complete before main, and read
// without locks from any thread. Which wavetable sits in which slot is the engine's wavetable order
// (wavetableOrder()): slot s of category c here names entry s of its group c there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV::HALVION {

struct WavetableName {
    std::string_view longName;
    std::string_view shortName;
};

inline constexpr int32_t wavetableCategoryCount = 5;
inline constexpr int32_t wavetableSlotCount = 30;
inline constexpr int32_t wavetableNameCount = 87;

// [category][slot]; a slot without a wavetable holds two empty texts.
extern const std::array<std::array<WavetableName, wavetableSlotCount>, wavetableCategoryCount> wavetableNames;
// By position in parameter order: the choice idx(86) of a wavetable parameter. The filled slots'
// short names, category by category.
extern const std::array<std::string_view, wavetableNameCount> wavetableShortNames;

} // namespace OV::HALVION
