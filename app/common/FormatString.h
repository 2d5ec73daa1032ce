// printf-style formatting into a string of exactly the needed length: a form for run-time formats with
// one integer conversion, and a variadic form whose literal format the compiler checks against its
// arguments. Any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace OV {

namespace DETAIL {
std::string formatInteger(const std::string& format, int64_t value);
}

// `format` holds exactly one integer conversion (d, i, u, x, X, o, c is not one), with any flags, width,
// precision and length; the value is formatted as a 64-bit integer whatever length the format names.
// Throws std::runtime_error "Formatting error" for a format with no or another conversion, or one that
// yields no characters.
template <class Text>
requires std::same_as<std::remove_cvref_t<Text>, std::string> std::string formatString(const Text& format,
                                                                                       int64_t value) {
    return DETAIL::formatInteger(format, value);
}

// For literal formats; throws "Formatting error" when the text would be empty or formatting fails.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace OV
