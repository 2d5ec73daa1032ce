// String helpers: parsing through standard streams, in-place trimming and replacing, tokens, hex text.
#include "gp/StringUtilities_GP.h"

#include "gp/TextConversion_GP.h"

#include <locale>
#include <sstream>

namespace OV::GP {

namespace {

// Shared body of the two parsers. asciiOrEmpty turns a text with an unaccepted byte into an empty
// one, so extraction then fails like any other bad input.
template <typename T> size_t parseNumber(const std::string& text, T& value, size_t startPos) {
    const std::string ascii = asciiOrEmpty(text);
    std::istringstream in(ascii);
    // Numbers in stored texts use the C conventions whatever the process locale.
    in.imbue(std::locale::classic());
    // A startPos beyond the end makes the seek fail; the extraction then fails too and the
    // function returns SIZE_MAX.
    if (startPos != 0) in.seekg(static_cast<std::streamoff>(startPos));
    T parsed{};
    in >> parsed;
    if (in.fail() || in.bad()) return SIZE_MAX;
    value = parsed;
    // End of input must be handled before tellg, which reports -1 once the stream has hit its end.
    // "12" gives 2 here, while "12 px" gives 2 through tellg.
    if (in.eof()) return text.size();
    return static_cast<size_t>(in.tellg());
}

} // namespace

size_t parseUInt(const std::string& text, unsigned& value, size_t startPos) {
    return parseNumber(text, value, startPos);
}

size_t parseFloat(const std::string& text, float& value, size_t startPos) {
    return parseNumber(text, value, startPos);
}

void trimWhitespace(std::string& text, bool lineBreaks, bool tabs, bool left, bool right) {
    if (!left && !right) return;
    std::string set = " ";
    if (lineBreaks) set += "\x0A\x0C\x0D\x1C\x1D\x1E\x1F";
    if (tabs) set += "\x09\x0B";
    trimCharacters(text, set, left, right);
}

void trimCharacters(std::string& text, const std::string& set, bool left, bool right) {
    if (text.empty()) return;
    if (left) {
        const size_t first = text.find_first_not_of(set);
        if (first == std::string::npos) {
            text.clear();
            return;
        }
        text.erase(0, first);
    }
    // After a left trim the text starts with a byte outside the set, so the npos case below arises
    // only when left is false.
    if (right) {
        const size_t last = text.find_last_not_of(set);
        if (last == std::string::npos)
            text.clear();
        else
            text.resize(last + 1);
    }
}

void replaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
    // find matches an empty pattern at every position, so without this return the loop would not
    // end.
    if (pattern.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
        // Stepping over the inserted text keeps the loop finite when the replacement contains the
        // pattern: "aa" with "a" replaced by "ba" becomes "baba".
        pos += replacement.size();
    }
}

void replaceChar(std::string& text, char ch, const std::string& replacement) {
    size_t pos = 0;
    while ((pos = text.find(ch, pos)) != std::string::npos) {
        text.replace(pos, 1, replacement);
        pos += replacement.size();
    }
}

void replaceCharWith(std::string& text, char ch, char newCh) {
    for (char& c : text)
        if (c == ch) c = newCh;
}

void trimTrailingChar(std::string& text, char ch) {
    while (text.size() > 1 && text.back() == ch)
        text.pop_back();
}

// Bytes of the run in front of pos stay: for "a///b" and '/', pos 1 leaves "ab" and pos 2 leaves
// "a/b".
void eraseCharRunAt(std::string& text, char ch, size_t pos) {
    if (pos >= text.size() || text[pos] != ch) return;
    const size_t end = text.find_first_not_of(ch, pos);
    text.erase(pos, end == std::string::npos ? std::string::npos : end - pos);
}

// The last token arrives together with SIZE_MAX, so callers must use it before they stop. Adding
// one to SIZE_MAX would wrap to 0 and restart the walk. With skipEmpty, ",,a,b" from 0 yields "a"
// and returns 3.
size_t nextToken(const std::string& text, const std::string& delimiters, std::string& token, size_t pos,
                 bool skipEmpty) {
    token.clear();
    if (pos >= text.size()) return SIZE_MAX;
    for (;;) {
        const size_t delimiter = text.find_first_of(delimiters, pos);
        if (delimiter != pos) {
            token.assign(text, pos, delimiter == std::string::npos ? std::string::npos : delimiter - pos);
            return delimiter == std::string::npos ? SIZE_MAX : delimiter;
        }
        if (!skipEmpty) return delimiter;
        // May step to the end of the text after trailing delimiters; the next round then finds
        // none and returns SIZE_MAX with an empty token.
        ++pos;
    }
}

void appendHex(std::string& out, uint32_t value, size_t minDigits) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Eight digits hold any 32-bit value. They are collected lowest first and appended in reverse:
    // 0x1A with minDigits 4 gives "001A". The do-while makes 0 yield one digit.
    char digits[8];
    size_t count = 0;
    do {
        digits[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    if (minDigits > count) out.append(minDigits - count, '0');
    while (count > 0)
        out.push_back(digits[--count]);
}

std::string bytesToHex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0xF]);
    }
    return hex;
}

} // namespace OV::GP
