// Text services of the library: UTF-8 (the program's text, in std::string) to and from UTF-16
// (std::u16string, the platform's wide text), legacy code pages, case mapping, matching, comparison
// and ASCII checks. Stateless free functions, safe on any thread.
//
// Two decoders with different manners: the conversions between UTF-8 and UTF-16 drop malformed input
// silently; the strict walker behind the case functions, utf8MatchLength and findText throws
// std::out_of_range through throwInvalidUtf8 on the first malformed sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace OV::GP {

// --- UTF-8 and UTF-16, lenient ---------------------------------------------------------------------

std::string toUtf8(const char16_t* text); // NUL-terminated; null gives ""
std::string toUtf8(const std::u16string& text);
std::string toUtf8String(const std::u16string& text);
std::string wideToUtf8(const char16_t* text);
std::u16string toWide(const std::string& text);
std::u16string toWideFromCString(const char* text); // NUL-terminated UTF-8; null gives an empty text

// The text with every malformed sequence removed.
std::string sanitizeUtf8(const std::string& text);

// Appends the valid UTF-8 of [bytes, bytes + length). Nothing for null or length 0. A length of SIZE_MAX
// means a NUL-terminated text, appended unchanged without validation.
void appendValidUtf8(std::string& out, const char* bytes, size_t length);

// Appends the UTF-8 form of count UTF-16 units (SIZE_MAX: up to the first 0 unit). Nothing for null
// or count 0; unpaired surrogates are dropped.
void appendUtf16AsUtf8(std::string& out, const char16_t* units, size_t count);

// --- Legacy encodings ---------------------------------------------------------------------------------

// Source encodings of multiByteToWide; any value not listed reads UTF-8 through the code-page converter.
enum TextEncoding : int {
    kEncodingWindows1252 = 0,
    kEncodingAnsi = 1,
    kEncodingMacRoman = 2,
    kEncodingWindows1252Alt = 3,
    kEncodingPercentEscaped = 4,
    kEncodingUtf7 = 5,
    kEncodingUtf8 = 6,
};

// The text in the given encoding, as UTF-8. The code-page encodings convert up to the first NUL of the
// view; encodings 4 and 6 use the whole view. A failed conversion gives an empty text.
std::string multiByteToWide(std::string_view text, int encoding);

// --- Case, matching and comparison (strict decoder) -----------------------------------------------

void toLowerUtf8(std::string& text);
// toLowerUtf8 for text from outside (stored rows, typed searches): a malformed sequence never throws, it is
// removed first as sanitizeUtf8 removes it, so two texts that differ only there fold alike.
void toLowerRepairedUtf8(std::string& text);
void makeUpper(std::string& text);
// Upper-cases the code points that start in [pos, pos + count), clipped to the text.
void makeUpperRange(std::string& text, size_t pos, size_t count);
// Replaces each code point that starts in [pos, pos + count) by mapping(code point), in place while the
// encoded lengths agree, otherwise by rebuilding the text from the first code point whose length changes.
void transformUtf8CodePoints(std::string& text, size_t pos, size_t count,
                             const std::function<uint32_t(uint32_t)>& mapping);

// Appends the UTF-8 encoding of a code point; above U+10FFFF throws std::out_of_range.
void appendUtf8(std::string& out, uint32_t codePoint);

// Bytes of text from startPos that match prefix code point by code point.
size_t utf8MatchLength(const std::string& text, const std::string& prefix, size_t startPos,
                       bool caseSensitive);

// Case-sensitive: -1, 0 or 1 by unsigned bytes. Otherwise the difference of the first pair of bytes
// that differ after toupper. Null is the empty text.
int compareText(const char* a, const char* b, bool caseSensitive);

bool equalsIgnoreCaseAscii(const std::string& a, const std::string& b);

// --- ASCII and search -----------------------------------------------------------------------------

// False for an empty text; true when every byte is 1..127.
bool isPureAscii(const std::string& text);
// A copy when every byte is 1..127, else the empty text.
std::string asciiOrEmpty(std::string_view text);
std::string toAscii(const std::string& text);
std::string toAsciiString(const std::string& text);
std::string toAsciiFromCString(const char* text);

// Byte index of the first occurrence of pattern at or after pos (a code point boundary), or SIZE_MAX.
size_t findText(const std::string& text, const std::string& pattern, size_t pos);

} // namespace OV::GP
