// Choice parameters: engine numbers to normalised values and back.
#include "synth/modules/ParameterConversions_DSP.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OV::HALVION {

namespace {

// "No filter", first in the menu.
constexpr int32_t noFilter = 11;
constexpr int32_t lastFilter = 12;
constexpr int32_t filterChoices = 12;

constexpr int32_t oscillatorModeLast = 1;  // shown last
constexpr int32_t oscillatorModeFirst = 5; // shown first
constexpr int32_t oscillatorModeChoices = 4;

// "No effect", first in both effect menus.
constexpr int32_t noEffect = 17;
constexpr int32_t effect1Choices = 17;
constexpr int32_t effect2Choices = 14;

constexpr int32_t syncDenominatorLast = 7;
constexpr int32_t syncNumeratorLast = 32;

// Stored numbers come from files: one outside the menu's domain stands for the nearest number in
// it, so no step below can overflow and the value stays one the parameter can hold.
int32_t within(int32_t number, int32_t lowest, int32_t highest) {
    return std::clamp(number, lowest, highest);
}

} // namespace

float indexToNormalized(int32_t i, int32_t n) {
    return n > 0 ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
}

int32_t normalizedToIndex(float x, int32_t n) {
    if (std::isnan(x) || n <= 0) return 0;
    const float i = std::floor(static_cast<float>(n + 1) * x);
    if (i <= 0.0f) return 0;
    if (i >= static_cast<float>(n)) return n;
    return static_cast<int32_t>(i);
}

float filterTypeToValue(int32_t stored) {
    const int32_t type = within(stored, 0, lastFilter);
    const int32_t a = type == noFilter ? lastFilter : type == lastFilter ? noFilter : type;
    return indexToNormalized(a == lastFilter ? 0 : a + 1, filterChoices);
}

int32_t filterTypeFromValue(float x) {
    const int32_t i = normalizedToIndex(x, filterChoices);
    if (i == 0) return noFilter;
    if (i == filterChoices) return lastFilter;
    return i - 1;
}

float oscillatorModeToValue(int32_t stored) {
    const int32_t mode = within(stored, oscillatorModeLast, oscillatorModeFirst);
    if (mode == oscillatorModeLast) return 1.0f;
    if (mode == oscillatorModeFirst) return 0.0f;
    return static_cast<float>(mode - 1) / static_cast<float>(oscillatorModeChoices);
}

int32_t oscillatorModeFromValue(float x) {
    const int32_t i = normalizedToIndex(x, oscillatorModeChoices);
    if (i == 0) return oscillatorModeFirst;
    if (i == oscillatorModeChoices) return oscillatorModeLast;
    return i + 1;
}

float syncDenominatorToValue(int32_t index) {
    return static_cast<float>(within(index, 0, syncDenominatorLast)) /
           static_cast<float>(syncDenominatorLast);
}

int32_t syncDenominatorFromValue(float x) {
    return normalizedToIndex(x, syncDenominatorLast);
}

float syncNumeratorToValue(int32_t numerator) {
    return static_cast<float>(within(numerator, 1, syncNumeratorLast) - 1) /
           static_cast<float>(syncNumeratorLast - 1);
}

int32_t syncNumeratorFromValue(float x) {
    return normalizedToIndex(x, syncNumeratorLast - 1) + 1;
}

float masterEffect1TypeToValue(int32_t stored) {
    const int32_t type = within(stored, 0, noEffect);
    const int32_t a = type == 13 ? 14 : type == 14 ? 13 : type;
    return indexToNormalized(a == noEffect ? 0 : a + 1, effect1Choices);
}

int32_t masterEffect1TypeFromValue(float x) {
    const int32_t i = normalizedToIndex(x, effect1Choices);
    if (i == 0) return noEffect;
    if (i == 14) return 14;
    if (i == 15) return 13;
    return i - 1;
}

float masterEffect2TypeToValue(int32_t stored) {
    const int32_t type = within(stored, 0, noEffect);
    const int32_t a = type == 14 ? 13 : type == noEffect ? 14 : type;
    // Types 15 and 16 are not offered and fall past the last entry.
    return std::fmin(1.0f, indexToNormalized(a == 14 ? 0 : a + 1, effect2Choices));
}

int32_t masterEffect2TypeFromValue(float x) {
    const int32_t i = normalizedToIndex(x, effect2Choices);
    if (i == 0) return noEffect;
    if (i == effect2Choices) return 14;
    return i - 1;
}

int32_t wavetableKey(int32_t index) {
    if (index >= -1 && index <= 84) return index;
    // The lowest key whose mirror a 32-bit number still holds; below it the mirror would overflow.
    constexpr int32_t lowestKey = 83 - std::numeric_limits<int32_t>::max();
    return 83 - std::max(index, lowestKey);
}

} // namespace OV::HALVION
