// The default value text and the stream form of the plain value types.
#include "importer/framework/DefaultValuePolicies_V2IMPORT.h"

#include "abFramework/BeatTickTime_AB.h"
#include "importer/framework/NumberText_V2IMPORT.h"
#include "ov-sound/tools/SoundConverter/NumberText_SND.h"

#include <fmt/printf.h>

#include <string_view>
#include <type_traits>

namespace OV::V2IMPORT::DESC {

// Moves beat times through the stream as two 32-bit integers, beat before tick, and turns the four
// numeric types into text and back. Value to text takes the printf-style path when the descriptor
// has a format and the plain number path otherwise. Both paths, and the parse back, work on a
// local result and touch the caller's variable only on success.
void StreamValueHelper::write(GP::Stream& stream, const AB::BeatTickTime& value) {
    stream.writeInt32(value.beat);
    stream.writeInt32(value.tick);
}

void StreamValueHelper::read(GP::Stream& stream, AB::BeatTickTime& value) {
    const std::int32_t beat = stream.readInt32();
    const std::int32_t tick = stream.readInt32();
    // The total is formed in 64 bits because a large beat times ticksPerBeat can exceed 32 bits.
    // Going through the total also lets a stored tick longer than one beat count as further beats.
    value =
        AB::BeatTickTime::fromTicks(static_cast<std::int64_t>(beat) * AB::BeatTickTime::ticksPerBeat + tick);
}

namespace {

// The conversion letter of the format's first conversion, '\0' when it has none.
char conversionOf(const std::string& format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Steps over flags, width, precision and length modifiers: "%-8.2lf" gives 'f', "100%% %d"
        // passes the literal percent sign and gives 'd', and "%5" runs off the end and gives '\0'.
        while (j < format.size() &&
               std::string_view("-+ #0123456789.*hlLjzt").find(format[j]) != std::string_view::npos)
            ++j;
        return j < format.size() ? format[j] : '\0';
    }
    return '\0';
}

template <class V> bool formatValue(const std::string& format, V value, std::string& text) {
    try {
        std::string formatted;
        // Whole-number descriptors may carry a floating-point format ("%.0f"): the number is
        // then formatted as the double it equals.
        if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
            // With "%.1f" the integer 3 becomes "3.0"; a double holds every 32-bit integer
            // exactly, so nothing is lost. The searched text does not contain '\0', so a format
            // without a conversion takes the integer branch.
            if (std::string_view("fFeEgGaA").find(conversionOf(format)) != std::string_view::npos)
                formatted = fmt::sprintf(format, static_cast<double>(value));
            else
                formatted = fmt::sprintf(format, value);
        } else {
            formatted = fmt::sprintf(format, value);
        }
        if (formatted.empty()) return false;
        text = std::move(formatted);
        return true;
    } catch (const std::exception&) {
        // An invalid format (or one that does not fit the value) is a failed conversion.
        return false;
    }
}

// The type picks the number writer at compile time, with bool as the remaining case. ok starts
// false, so text changes only if the writer reports success.
template <class V> bool plainText(V value, std::string& text) {
    std::string plain;
    bool ok = false;
    if constexpr (std::is_same_v<V, float>)
        formatFloat(value, plain, &ok);
    else if constexpr (std::is_same_v<V, std::int32_t>)
        formatInt(value, plain, &ok);
    else if constexpr (std::is_same_v<V, std::uint32_t>)
        SND::uintToText(&value, plain, &ok);
    else
        formatBool(value, plain, &ok);
    if (ok) text = std::move(plain);
    return ok;
}

} // namespace

bool formatWith(const std::string& format, float value, std::string& text) {
    return formatValue(format, value, text);
}
bool formatWith(const std::string& format, std::int32_t value, std::string& text) {
    return formatValue(format, value, text);
}
bool formatWith(const std::string& format, std::uint32_t value, std::string& text) {
    return formatValue(format, value, text);
}
// The type test in formatValue keeps bool off the path that converts to double, although bool is
// an integral type.
bool formatWith(const std::string& format, bool value, std::string& text) {
    return formatValue(format, value, text);
}

template <class T>
bool DefaultValueStringizer<T>::valueToString(const PUBLIC::VariableInfo<T>& info, T value,
                                              std::string& text) const {
    // A format that fails is not replaced by the plain text: the caller gets false and text stays
    // as it was.
    if (!info.format.empty()) return formatWith(info.format, value, text);
    return plainText(value, text);
}

template <class T> bool DefaultValueStringizer<T>::stringToValue(const std::string& text, T& value) const {
    T parsed{};
    bool ok = false;
    if constexpr (std::is_same_v<T, float>)
        parseFloat(text, parsed, &ok);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        parseIntText(text, parsed, &ok);
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        parseUnsignedText(text, parsed, &ok);
    else
        parseBoolText(text, parsed, &ok);
    if (ok) value = parsed;
    return ok;
}

// The member bodies are defined only in this source file, so a further value type needs its own
// instantiation here, and its own branches in plainText and stringToValue, which otherwise treat
// it as bool.
template class DefaultValueStringizer<float>;
template class DefaultValueStringizer<std::int32_t>;
template class DefaultValueStringizer<std::uint32_t>;
template class DefaultValueStringizer<bool>;

} // namespace OV::V2IMPORT::DESC
