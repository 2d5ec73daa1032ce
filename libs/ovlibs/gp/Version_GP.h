// A parsed version number: three numbers with an optional fourth (a build or release-candidate
// number), pre-release identifiers and build metadata, ordered by Semantic Versioning precedence with
// the fourth number as the last tie-break. Metadata never takes part in the order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {

class Version {
public:
    // Brace initialisation only: glibc's <sys/sysmacros.h> defines major() and minor() as macros.
    uint32_t major{0};
    uint32_t minor{0};
    uint32_t patch{0};
    uint32_t build{0};
    std::vector<std::string> preRelease;
    std::string metadata;
    bool hasBuild{false};

    Version() = default;
    Version(uint32_t majorNumber, uint32_t minorNumber, uint32_t patchNumber,
            std::vector<std::string> identifiers, std::string buildMetadata);
    Version(uint32_t majorNumber, uint32_t minorNumber, uint32_t patchNumber, uint32_t buildNumber);

    // The packed form: major = n / 10000000, minor = (n mod 10000000) / 100000, patch = n mod 100000, so
    // 1100016 is 0.11.16. A negative number is no version and gives the empty one.
    static Version fromInteger(int32_t n);

    // The unset version: all four numbers are 0 (identifiers and metadata do not count).
    bool isEmpty() const;

    // 1 to 3 parts: major, major.minor or major.minor.patch. 4 parts: major.minor.patch followed by "-" and
    // the identifiers when there are any, alone when there is only metadata, else followed by "." and the
    // fourth number. 5 parts: as 4, with "+" and the metadata added when there is metadata. Fewer parts
    // count as 1, more as 5.
    std::string toText(int parts) const;

    // Precedence; the other comparisons derive from it, so versions that differ only in metadata, or in
    // a build number only one of them has, are equal.
    bool operator<(const Version& other) const;
    bool operator>(const Version& other) const { return other < *this; }
    bool operator<=(const Version& other) const { return !(other < *this); }
    bool operator>=(const Version& other) const { return !(*this < other); }
    bool operator==(const Version& other) const { return !(*this < other) && !(other < *this); }
    bool operator!=(const Version& other) const { return !(*this == other); }
};

// A Semantic Versioning 2.0.0 text, or else the loose form "1", "1.7", "1_2_3", "1.2.3.4", "1.2.3 (RC4)".
// Any other text, a text longer than 256 bytes, or a number beyond the signed 32-bit range gives 0.0.0.
Version parseVersionString(const std::string& text);

} // namespace OV::GP
