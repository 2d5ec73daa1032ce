// UTF-8/UTF-16 conversions (Boost.Locale in its skip mode), code pages through glibc's iconv (Mac OS
// Roman through a table of our own), and the strict code-point walker.
#include "gp/TextConversion_GP.h"
#include "gp/CompareUtf8Strings_GP.h"

#include "gp/InvalidUtf8_GP.h"
#include "platform/folders/CaseFolding.h"

#include <algorithm>
#include <boost/locale/encoding_utf.hpp>
#include <boost/throw_exception.hpp>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <iconv.h>
#include <locale.h>
#include <stdexcept>

namespace OV::GP {

// --- UTF-8 and UTF-16 -------------------------------------------------------------------------------

namespace {

template <typename Out, typename In> std::basic_string<Out> convertLenient(const In* begin, const In* end) {
    return boost::locale::conv::utf_to_utf<Out>(begin, end, boost::locale::conv::skip);
}

size_t unitLength(const char16_t* units) {
    size_t n = 0;
    while (units[n] != 0)
        ++n;
    return n;
}

} // namespace

std::string toUtf8(const char16_t* text) {
    if (!text) return {};
    return convertLenient<char>(text, text + unitLength(text));
}

std::string toUtf8(const std::u16string& text) {
    return convertLenient<char>(text.data(), text.data() + text.size());
}

std::string toUtf8String(const std::u16string& text) {
    return toUtf8(text);
}

std::string wideToUtf8(const char16_t* text) {
    return toUtf8(text);
}

std::u16string toWide(const std::string& text) {
    return convertLenient<char16_t>(text.data(), text.data() + text.size());
}

std::u16string toWideFromCString(const char* text) {
    if (!text) return {};
    return convertLenient<char16_t>(text, text + std::strlen(text));
}

std::string sanitizeUtf8(const std::string& text) {
    return convertLenient<char>(text.data(), text.data() + text.size());
}

void appendValidUtf8(std::string& out, const char* bytes, size_t length) {
    if (!bytes || length == 0) return;
    if (length == SIZE_MAX) {
        out.append(bytes);
        return;
    }
    out += convertLenient<char>(bytes, bytes + length);
}

void appendUtf16AsUtf8(std::string& out, const char16_t* units, size_t count) {
    if (!units || count == 0) return;
    if (count == SIZE_MAX) count = unitLength(units);
    out += convertLenient<char>(units, units + count);
}

// --- Code pages ---------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Windows' code page 1252 maps its five unassigned bytes to the C1 controls of the same value;
// glibc's CP1252 refuses them.
bool isUnassigned1252(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Converts the bytes with iconv into UTF-16, chunk by chunk on the stack, and appends their UTF-8 form.
// A byte the converter refuses becomes U+FFFD, as the Windows converter does without its strict flag.
// False when the code page is not available.
bool convertCodePage(const char* charset, bool windows1252, const char* bytes, size_t length,
                     std::string& out) {
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;

    char buffer[2048];
    char16_t units[sizeof buffer / 2];
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        // iconv writes whole characters, so a chunk never ends inside a surrogate pair.
        size_t count = 0;
        for (const char* p = buffer; p + 1 < outPtr; p += 2)
            units[count++] = static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                                   static_cast<unsigned char>(p[1]) << 8);
        if (count > 0) appendUtf16AsUtf8(out, units, count);
        if (rc != static_cast<size_t>(-1)) break;
        if (error == E2BIG) continue;
        // EILSEQ or EINVAL: one byte the converter cannot read.
        const auto bad = static_cast<unsigned char>(*in);
        appendUtf8(out, windows1252 && isUnassigned1252(bad) ? bad : kReplacement);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return true;
}

std::string fromCodePage(std::string_view text, const char* charset, bool windows1252 = false) {
    // The converter reads up to the first NUL, never beyond the view.
    const size_t length = strnlen(text.data(), text.size());
    std::string out;
    if (length == 0) return out;
    if (!convertCodePage(charset, windows1252, text.data(), length, out)) out.clear();
    return out;
}

// Mac OS Roman as Apple defines it, bytes 0x80-0xFF (0x00-0x7F are ASCII). glibc's MACINTOSH
// table differs in two places (0xC6 and 0xF0, the increment sign and the Apple logo), so the code
// page is converted here.
constexpr char16_t macRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // 0xF8
};

std::string fromMacRoman(std::string_view text) {
    // Like the other code pages: the text ends at its first NUL.
    const size_t length = strnlen(text.data(), text.size());
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        appendUtf8(out, b < 0x80 ? b : macRomanHigh[b - 0x80]);
    }
    return out;
}

int hexDigit(unsigned char c) {
    c = static_cast<unsigned char>(std::toupper(c));
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexDigit(static_cast<unsigned char>(text[i + 1]));
            const int lo = hexDigit(static_cast<unsigned char>(text[i + 2]));
            if (hi >= 0 && lo >= 0) {
                decoded.push_back(static_cast<char>(hi << 4 | lo));
                i += 2;
                continue;
            }
        }
        decoded.push_back(c);
    }
    return decoded;
}

} // namespace

std::string multiByteToWide(std::string_view text, int encoding) {
    switch (encoding) {
    case kEncodingWindows1252:
    case kEncodingWindows1252Alt:
        return fromCodePage(text, "CP1252", true);
    case kEncodingAnsi:
        // Linux has no ANSI code page; the texts that name it were written on Western Windows systems.
        return fromCodePage(text, "CP1252", true);
    case kEncodingMacRoman:
        return fromMacRoman(text);
    case kEncodingPercentEscaped: {
        std::string out;
        if (text.empty()) return out;
        const std::string decoded = percentDecode(text);
        appendValidUtf8(out, decoded.data(), decoded.size());
        return out;
    }
    case kEncodingUtf7:
        return fromCodePage(text, "UTF-7");
    case kEncodingUtf8: {
        std::string out;
        appendValidUtf8(out, text.data(), text.size());
        return out;
    }
    default:
        return fromCodePage(text, "UTF-8");
    }
}

// --- Strict walker -----------------------------------------------------------------------------------

namespace {

// Largest value of each length class, by number of continuation bytes.
constexpr uint32_t kClassMax[4] = {0x7F, 0x7FF, 0xFFFF, 0x1FFFFF};

struct Decoded {
    uint32_t codePoint;
    size_t length; // bytes the walker advances
};

// Decodes the code point whose lead byte is at i; bytes past end are missing, which is an error.
Decoded decodeStrict(const char* s, size_t i, size_t end) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1};
    if (lead < 0xC0) throwInvalidUtf8();

    int ones = 0;
    while (ones < 8 && (lead & (0x80u >> ones)))
        ++ones;
    const int trail = std::min(ones - 1, 3);
    uint32_t value = lead;
    for (int k = 1; k <= trail; ++k) {
        if (i + k >= end) throwInvalidUtf8();
        const auto c = static_cast<unsigned char>(s[i + k]);
        if (c < 0x80 || c > 0xBF) throwInvalidUtf8();
        value = (value << 6) + (c & 0x3F);
    }
    value &= kClassMax[trail];
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) || value <= kClassMax[trail - 1])
        throwInvalidUtf8();
    return {value, static_cast<size_t>(std::min(ones, 4))};
}

size_t encodedLength(uint32_t v) {
    if (v < 0x80) return 1;
    if (v < 0x800) return 2;
    if (v < 0x10000) return 3;
    return 4;
}

// Simple case mapping of BMP code points; the supplementary planes stay as they are.
uint32_t upperCase(uint32_t cp) {
    return cp >= 0x10000 ? cp : PLATFORM::upperCaseOf(cp);
}

uint32_t lowerCase(uint32_t cp) {
    return cp >= 0x10000 ? cp : PLATFORM::lowerCaseOf(cp);
}

} // namespace

// Declared in CompareUtf8Strings_GP.h; defined here to walk with the strict decoder.
int compareUtf8Strings(std::string_view a, std::string_view b, bool caseSensitive) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const Decoded x = decodeStrict(a.data(), i, a.size());
        const Decoded y = decodeStrict(b.data(), j, b.size());
        i += x.length;
        j += y.length;
        if (x.codePoint == y.codePoint) continue;
        uint32_t u = x.codePoint, v = y.codePoint;
        if (!caseSensitive) {
            u = upperCase(u);
            v = upperCase(v);
            if (u == v) continue;
        }
        return u < v ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

void appendUtf8(std::string& out, uint32_t v) {
    if (v > 0x10FFFF) {
        char message[96];
        std::snprintf(message, sizeof message,
                      "Invalid UTF-32 code point U+%#x encountered while trying to encode UTF-16 sequence",
                      v);
        boost::throw_exception(std::out_of_range(message));
    }
    if (v < 0x80) {
        out.push_back(static_cast<char>(v));
    } else if (v < 0x800) {
        out.push_back(static_cast<char>(0xC0 | v >> 6));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | v >> 12));
        out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | v >> 18));
        out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    }
}

void transformUtf8CodePoints(std::string& text, size_t pos, size_t count,
                             const std::function<uint32_t(uint32_t)>& mapping) {
    const size_t size = text.size();
    if (pos >= size || count == 0) return;
    const size_t rangeEnd = count > size - pos ? size : pos + count;

    size_t i = pos;
    while (i < rangeEnd) {
        const Decoded d = decodeStrict(text.data(), i, size);
        const uint32_t mapped = mapping(d.codePoint);
        if (encodedLength(mapped) == encodedLength(d.codePoint)) {
            std::string bytes;
            appendUtf8(bytes, mapped);
            text.replace(i, bytes.size(), bytes);
            i += d.length;
            continue;
        }

        // The length changes from here on: rebuild the rest of the range into a new string.
        std::string rebuilt;
        rebuilt.reserve(size + 4);
        rebuilt.append(text, 0, i);
        appendUtf8(rebuilt, mapped);
        i += d.length;
        while (i < rangeEnd) {
            const Decoded next = decodeStrict(text.data(), i, size);
            appendUtf8(rebuilt, mapping(next.codePoint));
            i += next.length;
        }
        // A code point that starts inside the range is taken whole, even when it runs past its end.
        rebuilt.append(text, i, std::string::npos);
        text.swap(rebuilt);
        return;
    }
}

void toLowerUtf8(std::string& text) {
    transformUtf8CodePoints(text, 0, text.size(), lowerCase);
}

void toLowerRepairedUtf8(std::string& text) {
    // The strict walker may have changed the text in part before it met the bad sequence.
    std::string original = text;
    try {
        toLowerUtf8(text);
    } catch (const std::out_of_range&) {
        text = sanitizeUtf8(original);
        toLowerUtf8(text);
    }
}

void makeUpper(std::string& text) {
    transformUtf8CodePoints(text, 0, text.size(), upperCase);
}

void makeUpperRange(std::string& text, size_t pos, size_t count) {
    transformUtf8CodePoints(text, pos, count, upperCase);
}

size_t utf8MatchLength(const std::string& text, const std::string& prefix, size_t startPos,
                       bool caseSensitive) {
    size_t i = startPos;
    size_t j = 0;
    while (i < text.size() && j < prefix.size()) {
        const Decoded a = decodeStrict(text.data(), i, text.size());
        const Decoded b = decodeStrict(prefix.data(), j, prefix.size());
        uint32_t ca = a.codePoint;
        uint32_t cb = b.codePoint;
        if (!caseSensitive) {
            ca = upperCase(ca);
            cb = upperCase(cb);
        }
        if (ca != cb) break;
        i += a.length;
        j += b.length;
    }
    return i > startPos ? i - startPos : 0;
}

int compareText(const char* a, const char* b, bool caseSensitive) {
    if (!a) a = "";
    if (!b) b = "";
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    if (caseSensitive) {
        for (;; ++pa, ++pb) {
            if (*pa != *pb) return *pa < *pb ? -1 : 1;
            if (*pa == 0) return 0;
        }
    }
    for (;; ++pa, ++pb) {
        const int ca = std::toupper(*pa);
        const int cb = std::toupper(*pb);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

bool equalsIgnoreCaseAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// --- ASCII and search ---------------------------------------------------------------------------------

namespace {
bool allAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 1 && static_cast<unsigned char>(c) <= 127; });
}
} // namespace

bool isPureAscii(const std::string& text) {
    return !text.empty() && allAscii(text);
}

std::string asciiOrEmpty(std::string_view text) {
    return allAscii(text) ? std::string(text) : std::string();
}

std::string toAscii(const std::string& text) {
    return asciiOrEmpty(text);
}

std::string toAsciiString(const std::string& text) {
    return asciiOrEmpty(text);
}

std::string toAsciiFromCString(const char* text) {
    return text ? asciiOrEmpty(text) : std::string();
}

size_t findText(const std::string& text, const std::string& pattern, size_t pos) {
    // Validates the pattern; matching bytes at code point boundaries then equals matching code points.
    for (size_t j = 0; j < pattern.size();)
        j += decodeStrict(pattern.data(), j, pattern.size()).length;

    for (size_t i = pos; i <= text.size();) {
        if (text.compare(i, pattern.size(), pattern) == 0) return i;
        if (i == text.size()) break;
        i += decodeStrict(text.data(), i, text.size()).length;
    }
    return SIZE_MAX;
}

} // namespace OV::GP
