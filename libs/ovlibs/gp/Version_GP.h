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
