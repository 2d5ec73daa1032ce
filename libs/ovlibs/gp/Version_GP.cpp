// Version parsing by two regular expressions and Semantic Versioning precedence.
#include "gp/Version_GP.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <regex>

namespace OV::GP {

// Builds versions from text or a packed integer, orders them and writes them back as text.
// parseVersionString tries the strict semantic pattern first and the loose one only when that does
// not match; the first can yield pre-release identifiers and metadata, the second a build number,
// which sets hasBuild. Text that fits neither pattern, or holds a number too large, yields a
// default Version instead of an error.
Version::Version(uint32_t majorNumber, uint32_t minorNumber, uint32_t patchNumber,
                 std::vector<std::string> identifiers, std::string buildMetadata)
    : major{majorNumber}, minor{minorNumber}, patch{patchNumber},
      preRelease{std::move(identifiers)}, metadata{std::move(buildMetadata)} {}

Version::Version(uint32_t majorNumber, uint32_t minorNumber, uint32_t patchNumber, uint32_t buildNumber)
    : major{majorNumber}, minor{minorNumber}, patch{patchNumber}, build{buildNumber}, hasBuild{true} {}

namespace {

// Longer texts are no version. The cap bounds the regular-expression engine, which recurses once per
// character matched and overflows the stack on texts of some ten thousand bytes.
constexpr size_t kMaxVersionText = 256;

// A decimal group as a signed 32-bit number (the range version numbers are written in); none beyond it.
std::optional<uint32_t> number(const std::ssub_match& group) {
    // The signed type sets the limit: "2147483647" is accepted, while "2147483648" gives no number
    // although it would fit the unsigned result.
    int32_t value = 0;
    // The group must have matched at least one character, or there is nothing to dereference; both
    // patterns demand a digit in each number, and callers test the optional groups first.
    const char* first = &*group.first;
    const char* last = first + group.length();
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
    return static_cast<uint32_t>(value);
}

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numeric order of two digit strings of any length.
int compareDigits(const std::string& a, const std::string& b) {
    // With leading zeros skipped, the longer remainder is the larger number, and at equal length
    // byte order is numeric order. "007" and "12" leave lengths 1 and 2, so the first is smaller.
    // For "000" the search finds nothing and min turns that into the size, leaving length 0.
    const size_t za = std::min(a.find_first_not_of('0'), a.size());
    const size_t zb = std::min(b.find_first_not_of('0'), b.size());
    const size_t la = a.size() - za;
    const size_t lb = b.size() - zb;
    if (la != lb) return la < lb ? -1 : 1;
    return a.compare(za, la, b, zb, lb);
}

// Byte order with the bytes taken as signed characters; a proper prefix comes first.
bool lessSigned(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<signed char>(x) < static_cast<signed char>(y);
    });
}

} // namespace

// Metadata takes no part in the order, so versions that differ only there are equivalent.
bool Version::operator<(const Version& other) const {
    if (major != other.major) return major < other.major;
    if (minor != other.minor) return minor < other.minor;
    if (patch != other.patch) return patch < other.patch;

    const bool mine = !preRelease.empty();
    const bool theirs = !other.preRelease.empty();
    // A pre-release precedes the release with the same numbers: 1.0.0-rc is less than 1.0.0.
    if (mine != theirs) return mine;
    if (mine) {
        const size_t shared = std::min(preRelease.size(), other.preRelease.size());
        for (size_t i = 0; i < shared; ++i) {
            const std::string& a = preRelease[i];
            const std::string& b = other.preRelease[i];
            if (a == b) continue;
            const bool digitsA = allDigits(a);
            const bool digitsB = allDigits(b);
            // Identifiers made only of digits rank below the others, so 1.0.0-1 precedes
            // 1.0.0-alpha.
            if (digitsA != digitsB) return digitsA;
            if (digitsA) return compareDigits(a, b) < 0;
            return lessSigned(a, b);
        }
        // The shared identifiers were all equal here, so the shorter list comes first: alpha
        // before alpha.1.
        if (preRelease.size() != other.preRelease.size()) return preRelease.size() < other.preRelease.size();
    }
    return hasBuild == other.hasBuild && build < other.build;
}

Version Version::fromInteger(int32_t n) {
    if (n < 0) return {};
    const auto value = static_cast<uint32_t>(n);
    // The last five decimal digits are the patch, the two before them the minor and the rest the
    // major: 1234567890 gives 123, 45 and 67890.
    return Version(value / 10000000u, (value % 10000000u) / 100000u, value % 100000u, {}, {});
}

bool Version::isEmpty() const {
    // Each number on its own: their sum could wrap to 0 in 32 bits.
    return major == 0 && minor == 0 && patch == 0 && build == 0;
}

std::string Version::toText(int parts) const {
    parts = std::clamp(parts, 1, 5);
    std::string text = std::to_string(major);
    if (parts >= 2) text += "." + std::to_string(minor);
    if (parts >= 3) text += "." + std::to_string(patch);
    if (parts <= 3) return text;
    // Four or five parts without identifiers or metadata always show the build, so 1.2.3 parsed
    // without one is written as 1.2.3.0.
    if (preRelease.empty() && metadata.empty()) return text + "." + std::to_string(build);
    if (!preRelease.empty()) {
        text += "-";
        for (size_t i = 0; i < preRelease.size(); ++i) {
            if (i > 0) text += ".";
            text += preRelease[i];
        }
    }
    // Metadata needs all five parts; with four, 1.2.3-rc+x is written as 1.2.3-rc.
    if (parts == 5 && !metadata.empty()) text += "+" + metadata;
    return text;
}

Version parseVersionString(const std::string& text) {
    static const std::regex semantic(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)",
        std::regex::ECMAScript);
    // Takes one to three numbers and an optional build, which may be wrapped: "1.2.3 (RC4)" gives
    // 1, 2, 3 and build 4.
    static const std::regex loose(
        R"(^\s*(\d+)(?:[\.\-_/ ](\d+))?(?:[\.\-_/ ](\d+))?(?:[\.\-_/ ]*(?:\([CR]|\(RC)?(\d+)\)?)?\s*$)",
        std::regex::ECMAScript);
    static const std::regex dot(R"(\.)", std::regex::ECMAScript);

    if (text.size() > kMaxVersionText) return {};
    std::smatch m;
    if (std::regex_match(text, m, semantic)) {
        const auto major = number(m[1]);
        const auto minor = number(m[2]);
        const auto patch = number(m[3]);
        // A semantic match with a number too large ends here and is not retried with the loose
        // pattern.
        if (!major || !minor || !patch) return {};
        std::vector<std::string> identifiers;
        if (m[4].matched && m[4].length() > 0) {
            const std::string group = m[4].str();
            // Index -1 selects the pieces between the dots, so "rc.1" becomes "rc" and "1". The
            // iterator points into group, which must therefore outlive it.
            std::sregex_token_iterator it(group.begin(), group.end(), dot, -1);
            identifiers.assign(it, std::sregex_token_iterator());
        }
        return Version(*major, *minor, *patch, std::move(identifiers),
                       m[5].matched ? m[5].str() : std::string());
    }
    if (std::regex_match(text, m, loose)) {
        const auto major = number(m[1]);
        const auto minor = m[2].matched ? number(m[2]) : std::optional<uint32_t>(0);
        const auto patch = m[3].matched ? number(m[3]) : std::optional<uint32_t>(0);
        if (!major || !minor || !patch) return {};
        if (!m[4].matched) return Version(*major, *minor, *patch, {}, {});
        const auto build = number(m[4]);
        if (!build) return {};
        return Version(*major, *minor, *patch, *build);
    }
    return {};
}

} // namespace OV::GP
