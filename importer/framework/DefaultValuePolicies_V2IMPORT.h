// The stateless policies every numeric descriptor starts with: stream reading and writing of one
// value, the default value text (printf-style format, else the plain number text) and the
// normalisation that leaves a value as it is. Any thread.
#pragma once

#include "gp/Stream_GP.h"
#include "importer/framework/VariableInfo_V2IMPORT.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace OV::AB {
class BeatTickTime;
}

namespace OV::V2IMPORT::DESC {

// Reads and writes one value with the stream's typed reader and writer, in its byte order.
struct StreamValueHelper {
    static void write(GP::Stream& stream, float value) { stream.writeFloat(value); }
    static void write(GP::Stream& stream, std::int32_t value) { stream.writeInt32(value); }
    static void write(GP::Stream& stream, std::uint32_t value) { stream.writeUInt32(value); }
    static void write(GP::Stream& stream, bool value) { stream.writeUInt8(value ? 1 : 0); }
    // Texts are stored as UTF-16 code units.
    static void write(GP::Stream& stream, const std::string& value) { stream.writeWideString(value); }
    static void write(GP::Stream& stream, const AB::BeatTickTime& value);
    static void read(GP::Stream& stream, float& value) { value = stream.readFloat(); }
    static void read(GP::Stream& stream, std::int32_t& value) { value = stream.readInt32(); }
    static void read(GP::Stream& stream, std::uint32_t& value) { value = stream.readUInt32(); }
    static void read(GP::Stream& stream, bool& value) { value = stream.readUInt8() != 0; }
    static void read(GP::Stream& stream, std::string& value) { value = stream.readWideString(); }
    static void read(GP::Stream& stream, AB::BeatTickTime& value);
};

// Value text of the float, int, unsigned and bool families.
template <class T> class DefaultValueStringizer {
public:
    static const DefaultValueStringizer instance;

    // With a format: the value printf-style through it (false for an invalid format or an empty
    // result). Without: the plain number text. The text changes only on success.
    bool valueToString(const PUBLIC::VariableInfo<T>& info, T value, std::string& text) const;
    // float: parseFloat, int: parseIntText, unsigned: the unsigned parse, bool: 0 or 1. The
    // value changes only on success; it is not limited to the range here.
    bool stringToValue(const std::string& text, T& value) const;
};

template <class T> inline const DefaultValueStringizer<T> DefaultValueStringizer<T>::instance{};

extern template class DefaultValueStringizer<float>;
extern template class DefaultValueStringizer<std::int32_t>;
extern template class DefaultValueStringizer<std::uint32_t>;
extern template class DefaultValueStringizer<bool>;

// Normalisation that leaves a number as it is (bool: 1 or 0; true beyond 0.5 either way); other
// value types give 0 and their empty value.
template <class T> struct ValueConverterDoNothing {
    static const ValueConverterDoNothing instance;

    float toNormalized(const T& value) const {
        if constexpr (std::is_same_v<T, bool>)
            return value ? 1.0f : 0.0f;
        else if constexpr (std::is_arithmetic_v<T>)
            return static_cast<float>(value);
        else {
            (void)value;
            return 0.0f;
        }
    }
    T fromNormalized(float normalized, const T& fallback) const;
};

template <class T> inline const ValueConverterDoNothing<T> ValueConverterDoNothing<T>::instance{};

// printf-style formatting of one value; false for an invalid format (or one that does not fit
// the value) and for an empty result. text changes only on success.
bool formatWith(const std::string& format, float value, std::string& text);
bool formatWith(const std::string& format, std::int32_t value, std::string& text);
bool formatWith(const std::string& format, std::uint32_t value, std::string& text);
bool formatWith(const std::string& format, bool value, std::string& text);

// Converts a float known to be a finite or infinite number or NaN to an integer of the range
// min..max: NaN gives fallback, everything else is limited first and then rounded to the nearest
// integer, halves to the even one.
template <class T> T roundedInRange(double value, T min, T max, T fallback) {
    if (std::isnan(value)) return fallback;
    if (value <= static_cast<double>(min)) return min;
    if (value >= static_cast<double>(max)) return max;
    // The default rounding mode rounds halves to the even neighbour.
    return static_cast<T>(std::nearbyint(value));
}

template <class T> T ValueConverterDoNothing<T>::fromNormalized(float normalized, const T& fallback) const {
    if constexpr (std::is_same_v<T, bool>) {
        (void)fallback;
        return normalized > 0.5f || normalized < -0.5f;
    } else if constexpr (std::is_floating_point_v<T>) {
        (void)fallback;
        return normalized;
    } else if constexpr (std::is_integral_v<T>) {
        return roundedInRange<T>(normalized, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(),
                                 fallback);
    } else {
        (void)normalized;
        (void)fallback;
        static const T empty{};
        return empty;
    }
}

} // namespace OV::V2IMPORT::DESC
