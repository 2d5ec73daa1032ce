// Byte-level helpers on UTF-8 std::strings: number parsing from a position, trimming, replacing,
// tokens and hexadecimal text. Stateless free functions, safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {

// An unsigned decimal number read by the standard stream rules from startPos (leading white space
// skipped). The position after the number (the text's length when it reached the end), or SIZE_MAX on
// failure with value untouched. A text with any byte 0 or from 0x80 up fails.
size_t parseUInt(const std::string& text, unsigned& value, size_t startPos);
// The same for a float (sign, digits, decimal point, exponent).
size_t parseFloat(const std::string& text, float& value, size_t startPos);

// Trims blanks, plus LF FF CR and 0x1C-0x1F with lineBreaks, plus HT VT with tabs.
void trimWhitespace(std::string& text, bool lineBreaks, bool tabs, bool left, bool right);
void trimCharacters(std::string& text, const std::string& set, bool left, bool right);

// Left to right; a replacement is never searched again. With an empty replacement the search resumes
// where the erased occurrence was, so occurrences the erasure forms there go too.
void replaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
void replaceChar(std::string& text, char ch, const std::string& replacement);
void replaceCharWith(std::string& text, char ch, char newCh);
// Removes trailing ch but never the first byte: "///" becomes "/".
void trimTrailingChar(std::string& text, char ch);
// Erases the run of ch that starts at pos, when the byte at pos is ch.
void eraseCharRunAt(std::string& text, char ch, size_t pos);

// The token from pos up to the next byte of delimiters; returns that delimiter's position, or SIZE_MAX
// at the end of the text. Walk a text by calling again with the result plus one.
size_t nextToken(const std::string& text, const std::string& delimiters, std::string& token, size_t pos,
                 bool skipEmpty);

// Upper-case digits without leading zeros, padded with '0' to minDigits.
void appendHex(std::string& out, uint32_t value, size_t minDigits);
// Lower-case, two digits per byte, high nibble first.
std::string bytesToHex(const std::vector<uint8_t>& bytes);

} // namespace OV::GP
