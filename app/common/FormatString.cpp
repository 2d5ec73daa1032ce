// Formatting into exactly sized strings.
#include "app/common/FormatString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace OV {

namespace {

// Turns a printf format and its arguments into a string by measuring the text first and then
// printing it into a buffer of that size. A run-time format passes through rewriteForInt64 before
// it meets a variadic call, while a literal one goes straight to formatArguments. A rejected
// format, an empty text and a printf error all end in the exception thrown here.
[[noreturn]] void formattingError() {
    throw std::runtime_error("Formatting error");
}

// The format with its one conversion rewritten to take a long long, so that a 64-bit value is always
// read as what it is; none when the format holds no or more than one conversion, or another kind.
bool rewriteForInt64(const std::string& format, std::string& out) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // Stays doubled because the result is a format again: "%x%%" becomes "%llx%%", and 255
        // gives "ff%".
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += "%%";
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::string conversion = "%";
        while (j < format.size() && std::strchr("-+ #0", format[j]))
            conversion += format[j++];
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            conversion += format[j++];
        // A '*' for width or precision is not taken, as it would read an argument of its own; it
        // fails the type check below.
        if (j < format.size() && format[j] == '.') {
            conversion += format[j++];
            while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                conversion += format[j++];
        }
        // The format's own length is skipped and "ll" put in its place: "%5hd" becomes "%5lld".
        while (j < format.size() && std::strchr("hljztL", format[j]))
            ++j;
        if (j >= format.size() || !std::strchr("diuxXo", format[j])) return false;
        conversion += "ll";
        conversion += format[j];
        out += conversion;
        // Leaves i on the type letter; the loop's increment steps past it.
        i = j;
        ++conversions;
    }
    // A second conversion would read an argument that formatInteger never passes.
    return conversions == 1;
}

std::string formatArguments(const char* format, va_list arguments) {
    // vsnprintf uses up the list it is given, so measuring works on a copy and leaves the original
    // for the printing.
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) formattingError();
    // One more for the terminating null, which the returned string leaves out.
    std::vector<char> buffer(std::size_t(length) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data(), std::size_t(length));
}

std::string formatChecked(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    try {
        text = formatArguments(format, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
    return text;
}

} // namespace

namespace DETAIL {
std::string formatInteger(const std::string& format, int64_t value) {
    std::string safe;
    if (!rewriteForInt64(format, safe)) formattingError();
    // The cast matches "ll" exactly, even where int64_t is a plain long.
    return formatChecked(safe.c_str(), static_cast<long long>(value));
}
} // namespace DETAIL

std::string formatString(const char* format, ...) {
    // Checked before va_start, so this throw leaves no argument list open.
    if (!format) formattingError();
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    try {
        text = formatArguments(format, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
    return text;
}

} // namespace OV
