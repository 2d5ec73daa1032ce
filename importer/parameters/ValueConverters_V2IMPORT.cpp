// Normalisation of the non-linear float families. Built without contraction: the 32-bit and
// 64-bit steps below are the stored files' and peers' arithmetic and must round the same way.
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/descriptors/ValuePolicies_V2IMPORT.h"

#include <cmath>

namespace OV::V2IMPORT::DESC {

// Maps values of a range to a position from 0 to 1 and back, on linear, logarithmic, square and
// cubic scales and for 32-bit integers. The three curve converters compute from their arguments
// alone, so one constant instance of each serves any range. In an ordinary rising range the two
// directions of a scale undo each other up to rounding. The local helpers find the linear position
// and hold results inside their limits.
const ExponentialValueConverter ExponentialValueConverter::instance{};
const SquareValueConverter SquareValueConverter::instance{};
const CubicValueConverter CubicValueConverter::instance{};

namespace {

double limited(double value, float min, float max) {
    // NaN needs its own test: comparisons with it are false, so it would otherwise pass both
    // limits and come out as the value.
    if (std::isnan(value) || value < min) return min;
    if (value > max) return max;
    return value;
}

float unitLimited(double value) {
    // Written as a negated test so that NaN also ends at 0.
    if (!(value > 0.0)) return 0.0f;
    if (value >= 1.0) return 1.0f;
    return static_cast<float>(value);
}

// The linear position in 32-bit float, 0 for an empty range.
float linearPosition(float value, float min, float max) {
    // Guards the division below. The position itself is not limited: 15 in the range 0 to 10 gives
    // 1.5, so the curve converters cut it off themselves.
    if (max == min) return 0.0f;
    return (value - min) / (max - min);
}

template <class T> float integerPosition(T value, T min, T max) {
    // The span is held in 64 bits because that of a full 32-bit range, 4294967295, does not fit a
    // signed 32-bit integer.
    const std::int64_t span = rangeSpan(min, max);
    if (span == 0) return 0.0f;
    return static_cast<float>(rangeSpan(min, value)) / static_cast<float>(span);
}

template <class T> T integerAt(float normalized, T min, T max, T fallback) {
    // For 0.6 in the range 1 to 5 this is 1 + 0.6 x 4 = 3.4; roundedInRange then makes the
    // integer.
    const float value = static_cast<float>(min) + normalized * static_cast<float>(rangeSpan(min, max));
    return roundedInRange<T>(value, min, max, fallback);
}

} // namespace

// The templates above are local to this file, so other files reach them through these four
// overloads.
float integerToNormalized(std::int32_t value, std::int32_t min, std::int32_t max) {
    return integerPosition(value, min, max);
}
float integerToNormalized(std::uint32_t value, std::uint32_t min, std::uint32_t max) {
    return integerPosition(value, min, max);
}
std::int32_t integerFromNormalized(float normalized, std::int32_t min, std::int32_t max,
                                   std::int32_t fallback) {
    return integerAt(normalized, min, max, fallback);
}
std::uint32_t integerFromNormalized(float normalized, std::uint32_t min, std::uint32_t max,
                                    std::uint32_t fallback) {
    return integerAt(normalized, min, max, fallback);
}

float FloatVariablePropertiesMinMaxDef::toNormalized(float value) const {
    return linearPosition(value, min, max);
}

float FloatVariablePropertiesMinMaxDef::fromNormalized(float normalized) const {
    // Not limited to the range: 1.25 in the range 0 to 2 gives 2.5.
    return min + normalized * (max - min);
}

float ExponentialValueConverter::toNormalized(float value, float min, float max) const {
    // No logarithm of 0 or a negative number: such values (and a range that is not positive) sit
    // at the low end.
    if (!(value > 0.0f) || !(min > 0.0f) || !(max > min)) return 0.0f;
    if (value < min) return 0.0f;
    if (value > max) return 1.0f;
    // Equal ratios take equal distances: in the range 20 to 20000, 200 is one decade of three and
    // sits at 1/3.
    const double low = std::log10(static_cast<double>(min));
    return unitLimited((std::log10(static_cast<double>(value)) - low) /
                       (std::log10(static_cast<double>(max)) - low));
}

float ExponentialValueConverter::fromNormalized(float normalized, float min, float max) const {
    if (!(min > 0.0f) || !(max > 0.0f)) return min;
    const double low = std::log10(static_cast<double>(min));
    const double high = std::log10(static_cast<double>(max));
    // At the ends the power can round to just outside the range, so the result is limited before
    // it is narrowed to float.
    return static_cast<float>(
        limited(std::pow(10.0, low + static_cast<double>(normalized) * (high - low)), min, max));
}

float SquareValueConverter::toNormalized(float value, float min, float max) const {
    const float position = linearPosition(value, min, max);
    if (!(position > 0.0f)) return 0.0f;
    if (position >= 1.0f) return 1.0f;
    // The inverse of the square: in the range 0 to 100 the value 25 has position 0.25 and
    // normalises to 0.5.
    return std::sqrt(position);
}

float SquareValueConverter::fromNormalized(float normalized, float min, float max) const {
    // Squared in 32 bits, then interpolated in 64; moving the cast would change the rounding.
    const float square = normalized * normalized;
    const double value = static_cast<double>(min) +
                         static_cast<double>(square) * (static_cast<double>(max) - static_cast<double>(min));
    return static_cast<float>(limited(value, min, max));
}

float CubicValueConverter::toNormalized(float value, float min, float max) const {
    const float position = linearPosition(value, min, max);
    if (!(position > 0.0f)) return 0.0f;
    if (position >= 1.0f) return 1.0f;
    // The cube root is taken in 64 bits: position 0.125 gives 0.5.
    return unitLimited(std::pow(static_cast<double>(position), 0.3333333333333333));
}

float CubicValueConverter::fromNormalized(float normalized, float min, float max) const {
    // Unlike the square family, the interpolation is also done in 32 bits here, and only the
    // limiting works on a double.
    const float cube = normalized * normalized * normalized;
    return static_cast<float>(limited(min + cube * (max - min), min, max));
}

} // namespace OV::V2IMPORT::DESC
