// Number texts of the descriptors: the classic ("C") stream conversions on 8-bit text, whatever
// the process's locale. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

// value = 0 first. Empty text and text with a byte outside 1..127 give ok false; otherwise ok
// tells whether a number was read and only white space follows it (value keeps what was read).
void parseFloat(const std::string& text, float& value, bool* ok = nullptr);
void parseIntText(const std::string& text, std::int32_t& value, bool* ok = nullptr);
// The same for unsigned values; a leading '-' is refused rather than wrapped around.
void parseUnsignedText(const std::string& text, std::uint32_t& value, bool* ok = nullptr);
// The same for bool written as a number (0 or 1).
void parseBoolText(const std::string& text, bool& value, bool* ok = nullptr);

// text is emptied, then receives the stream's text when the insertion succeeded.
void formatInt(std::int32_t value, std::string& text, bool* ok = nullptr);
// Six significant digits, the shorter of fixed and scientific ("0.1", "1.23457e+06").
void formatFloat(float value, std::string& text, bool* ok = nullptr);
// "1" or "0".
void formatBool(bool value, std::string& text, bool* ok = nullptr);

} // namespace OV::V2IMPORT::DESC
