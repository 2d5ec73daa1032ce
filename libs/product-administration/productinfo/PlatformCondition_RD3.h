// Platform conditions: which plug-in targets, product versions, operating systems and system versions a
// platform-specific value of a product-information document holds for; reading them from an element's
// attributes, matching them against the running system, choosing the best of several values, and the
// lighter test of an element's raw attributes. The program runs on Linux: only unspecified and Linux
// conditions and the Linux system bounds take part in matching; the other bounds are read and kept.
// Plain values without locks, used by the thread that owns the product information.
#pragma once

#include "gp/Version_GP.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OV::OVXML {
struct Element;
}

namespace OV::RD3 {

enum class PlatformKind : uint32_t { Unspecified = 0, Win = 1, Mac = 2, TalvaOS = 3, Linux = 4 };

// The running system's major and minor version, taken once per process.
const GP::Version& runningSystemVersion();

class PlatformCondition {
public:
    // The reader's defaults: every target, any platform, no bounds.
    PlatformCondition();
    PlatformCondition(uint32_t target, GP::Version minVersion, GP::Version maxVersion, PlatformKind platform,
                      GP::Version minOSVersionWin, GP::Version maxOSVersionWin, GP::Version minOSVersionMac,
                      GP::Version maxOSVersionMac, GP::Version minOSVersionTalvaOS,
                      GP::Version maxOSVersionTalvaOS, GP::Version minOSVersionLinux,
                      GP::Version maxOSVersionLinux);

    // Applies the element's condition attributes that are present, empty ones included.
    void readXml(const pugi::xml_node& element);

    // Each bound setter reads a 7-bit ASCII version text (anything else is the empty version) and keeps
    // its pair ordered: a minimum above a set maximum is pulled to it, from whichever side was set.
    void setMinVersion(const std::string& text);
    void setMaxVersion(const std::string& text);
    void setMinOSVersionWin(const std::string& text);
    void setMaxOSVersionWin(const std::string& text);
    void setMinOSVersionMac(const std::string& text);
    void setMaxOSVersionMac(const std::string& text);
    void setMinOSVersionTalvaOS(const std::string& text);
    void setMaxOSVersionTalvaOS(const std::string& text);
    void setMinOSVersionLinux(const std::string& text);
    void setMaxOSVersionLinux(const std::string& text);
    // Target names separated by blanks or punctuation, each matched exactly; unknown names add nothing.
    void setTargets(const std::string& text);
    // "win"/"pc", "mac", "talvaos", "linux" in any letter case; anything else is unspecified.
    void setPlatform(const std::string& text);

    bool matches(uint32_t targets, const GP::Version& productVersion) const;
    // 0 to 12: the more a condition narrows, the higher.
    unsigned specificity() const;

    uint32_t target = 4095;
    GP::Version minVersion;
    GP::Version maxVersion;
    PlatformKind platform = PlatformKind::Unspecified;
    GP::Version minOSVersionWin;
    GP::Version maxOSVersionWin;
    GP::Version minOSVersionMac;
    GP::Version maxOSVersionMac;
    GP::Version minOSVersionTalvaOS;
    GP::Version maxOSVersionTalvaOS;
    GP::Version minOSVersionLinux;
    GP::Version maxOSVersionLinux;
    // Captured when the record is made; a copy keeps its source's.
    GP::Version systemVersion;
};

// The last of the matching pairs with the highest specificity, or null when none matches.
template <typename T>
const std::pair<PlatformCondition, T>*
selectPlatformValue(const std::vector<std::pair<PlatformCondition, T>>& pairs, uint32_t targets,
                    const GP::Version& productVersion) {
    const std::pair<PlatformCondition, T>* best = nullptr;
    unsigned bestScore = 0;
    for (const auto& pair : pairs) {
        if (!pair.first.matches(targets, productVersion)) continue;
        const unsigned score = pair.first.specificity();
        if (best == nullptr || score >= bestScore) {
            best = &pair;
            bestScore = score;
        }
    }
    return best;
}

// Whether an element applies to the running system by its raw "platform" and system-version attributes.
// The pugixml variant excludes an empty platform text, the DOM variant does not.
bool elementAppliesToSystem(const pugi::xml_node& element, const GP::Version& systemVersion);
bool elementAppliesToSystem(const OVXML::Element& element, const GP::Version& systemVersion);

// The first child of that name that applies to the running system; later ones are not looked at. An empty
// node when none applies.
pugi::xml_node admittedChild(const pugi::xml_node& element, const char* name);
// The text of the admitted child; false, with the text untouched, when none applies.
bool readText(const pugi::xml_node& element, const char* name, std::string& text);

} // namespace OV::RD3
