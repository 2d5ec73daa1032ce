// Platform conditions: attribute reading, the ordered bound pairs, matching on Linux, specificity and
// the raw-attribute test in its pugixml and DOM forms.
#include "product-administration/productinfo/PlatformCondition_RD3.h"

#include "product-administration/client/NameTables_RD3.h"

#include "gp/SystemInfo_GP.h"
#include "gp/TextConversion_GP.h"
#include "ovxml/v1/XmlElement_OVXML.h"

#include <array>
#include <string_view>

namespace OV::RD3 {

namespace {

using GP::Version;

// Decides whether something with version and platform limits applies to the running Linux system.
// One path fills a PlatformCondition through readXml and its setters, after which matches gives
// the verdict and specificity ranks how narrow it is. The other tests an element's attributes
// directly, without building a condition, and serves admittedChild and readText. Both turn version
// text into a Version through this function and by default compare against the same cached system
// version.
Version versionFromText(const std::string& text) {
    return GP::parseVersionString(GP::toAscii(text));
}

// The bound set last wins and pulls the other along: with a range of 1.0 to 5.0, a new minimum of
// 7.0 moves the maximum to 7.0. An empty maximum means no upper limit and stays empty.
void setMinimum(Version& minimum, Version& maximum, const std::string& text) {
    minimum = versionFromText(text);
    if (!maximum.isEmpty() && minimum > maximum) maximum = minimum;
}

// Mirrors setMinimum: with a minimum of 4.0, a new maximum of 3.0 lowers the minimum to 3.0. An
// empty maximum leaves the minimum alone.
void setMaximum(Version& minimum, Version& maximum, const std::string& text) {
    maximum = versionFromText(text);
    if (!maximum.isEmpty() && minimum > maximum) minimum = maximum;
}

// Blanks and punctuation as the C locale classifies them; other bytes (letters, digits and every byte
// above 127) belong to a name.
bool isTargetSeparator(unsigned char c) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Exact and case-sensitive, unlike setPlatform, which lower-cases first.
bool isAdmittedPlatformText(const std::string& text) {
    return text == "All" || text == "Linux";
}

// The system-version attributes of the raw test, in the order they are tested; true marks a maximum.
constexpr std::array<std::pair<const char*, bool>, 4> rawBounds{{{"minOSVersion", false},
                                                                 {"maxOSVersion", true},
                                                                 {"minOSVersionLinux", false},
                                                                 {"maxOSVersionLinux", true}}};

// Bounds are inclusive: a system version equal to the bound is not excluded.
bool boundExcludes(const std::string& text, bool isMaximum, const Version& systemVersion) {
    const Version bound = versionFromText(text);
    return isMaximum ? systemVersion > bound : systemVersion < bound;
}

} // namespace

// Read once per process and reduced to major and minor, so a system at 6.8.12 counts as 6.8.0 and
// a maximum of 6.8.0 still admits it.
const Version& runningSystemVersion() {
    static const Version version = [] {
        const Version os = GP::SystemInfo::osVersion();
        return Version(os.major, os.minor, 0, {}, {});
    }();
    return version;
}

PlatformCondition::PlatformCondition() : systemVersion(runningSystemVersion()) {}

PlatformCondition::PlatformCondition(uint32_t targetBits, Version minimum, Version maximum, PlatformKind kind,
                                     Version minWin, Version maxWin, Version minMac, Version maxMac,
                                     Version minTalvaOS, Version maxTalvaOS, Version minLinux,
                                     Version maxLinux)
    : target(targetBits), minVersion(std::move(minimum)), maxVersion(std::move(maximum)), platform(kind),
      minOSVersionWin(std::move(minWin)), maxOSVersionWin(std::move(maxWin)),
      minOSVersionMac(std::move(minMac)), maxOSVersionMac(std::move(maxMac)),
      minOSVersionTalvaOS(std::move(minTalvaOS)), maxOSVersionTalvaOS(std::move(maxTalvaOS)),
      minOSVersionLinux(std::move(minLinux)), maxOSVersionLinux(std::move(maxLinux)),
      systemVersion(runningSystemVersion()) {}

// Attributes are applied in the order of this table, not of the document. Each minimum comes
// before its maximum, so minVersion 5.0 with maxVersion 3.0 ends as 3.0 for both. An absent
// attribute leaves its field as it was.
void PlatformCondition::readXml(const pugi::xml_node& element) {
    using Setter = void (PlatformCondition::*)(const std::string&);
    static constexpr std::pair<const char*, Setter> attributes[] = {
        {"target", &PlatformCondition::setTargets},
        {"minVersion", &PlatformCondition::setMinVersion},
        {"maxVersion", &PlatformCondition::setMaxVersion},
        {"platform", &PlatformCondition::setPlatform},
        {"minOSVersionWin", &PlatformCondition::setMinOSVersionWin},
        {"maxOSVersionWin", &PlatformCondition::setMaxOSVersionWin},
        {"minOSVersionMac", &PlatformCondition::setMinOSVersionMac},
        {"maxOSVersionMac", &PlatformCondition::setMaxOSVersionMac},
        {"minOSVersionTalvaOS", &PlatformCondition::setMinOSVersionTalvaOS},
        {"maxOSVersionTalvaOS", &PlatformCondition::setMaxOSVersionTalvaOS},
        {"minOSVersionLinux", &PlatformCondition::setMinOSVersionLinux},
        {"maxOSVersionLinux", &PlatformCondition::setMaxOSVersionLinux},
    };
    // Presence counts, not content: an empty target attribute still calls setTargets, which leaves
    // no bits, and such a condition matches nothing.
    for (const auto& [name, setter] : attributes)
        if (const pugi::xml_attribute a = element.attribute(name)) (this->*setter)(a.value());

    // Every system the platform selects, in the order Win, Mac, TalvaOS, Linux.
    auto applyToSystems = [&](const char* name, const std::array<Setter, 4>& setters) {
        const pugi::xml_attribute a = element.attribute(name);
        if (!a) return;
        // Relies on the PlatformKind values 1 to 4 following the setter order. The table above
        // must already have set platform, or the wrong systems would be chosen.
        for (std::size_t i = 0; i < setters.size(); ++i)
            if (platform == PlatformKind::Unspecified || static_cast<std::size_t>(platform) == i + 1)
                (this->*setters[i])(a.value());
    };
    // These run after the per-system attributes and override them. Here the maximum goes first, so
    // the minimum wins a conflict: os_min 6.0 with os_max 5.0 ends as 6.0 for both.
    applyToSystems("os_max",
                   {&PlatformCondition::setMaxOSVersionWin, &PlatformCondition::setMaxOSVersionMac,
                    &PlatformCondition::setMaxOSVersionTalvaOS, &PlatformCondition::setMaxOSVersionLinux});
    applyToSystems("os_min",
                   {&PlatformCondition::setMinOSVersionWin, &PlatformCondition::setMinOSVersionMac,
                    &PlatformCondition::setMinOSVersionTalvaOS, &PlatformCondition::setMinOSVersionLinux});
}

void PlatformCondition::setMinVersion(const std::string& text) {
    setMinimum(minVersion, maxVersion, text);
}
void PlatformCondition::setMaxVersion(const std::string& text) {
    setMaximum(minVersion, maxVersion, text);
}
// The Win, Mac and TalvaOS bounds are stored, but neither matches nor specificity reads them.
void PlatformCondition::setMinOSVersionWin(const std::string& text) {
    setMinimum(minOSVersionWin, maxOSVersionWin, text);
}
void PlatformCondition::setMaxOSVersionWin(const std::string& text) {
    setMaximum(minOSVersionWin, maxOSVersionWin, text);
}
void PlatformCondition::setMinOSVersionMac(const std::string& text) {
    setMinimum(minOSVersionMac, maxOSVersionMac, text);
}
void PlatformCondition::setMaxOSVersionMac(const std::string& text) {
    setMaximum(minOSVersionMac, maxOSVersionMac, text);
}
void PlatformCondition::setMinOSVersionTalvaOS(const std::string& text) {
    setMinimum(minOSVersionTalvaOS, maxOSVersionTalvaOS, text);
}
void PlatformCondition::setMaxOSVersionTalvaOS(const std::string& text) {
    setMaximum(minOSVersionTalvaOS, maxOSVersionTalvaOS, text);
}
void PlatformCondition::setMinOSVersionLinux(const std::string& text) {
    setMinimum(minOSVersionLinux, maxOSVersionLinux, text);
}
void PlatformCondition::setMaxOSVersionLinux(const std::string& text) {
    setMaximum(minOSVersionLinux, maxOSVersionLinux, text);
}

void PlatformCondition::setTargets(const std::string& text) {
    // A new text replaces the earlier targets instead of adding to them.
    target = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isTargetSeparator(static_cast<unsigned char>(text[at])))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !isTargetSeparator(static_cast<unsigned char>(text[end])))
            ++end;
        // The test skips the empty piece after a trailing separator. Hyphen and underscore also
        // count as separators, so a name containing one is looked up in pieces.
        if (end > at) target |= targetNames.valueOf(std::string_view(text).substr(at, end - at));
        at = end;
    }
}

void PlatformCondition::setPlatform(const std::string& text) {
    std::string lower = text;
    try {
        GP::toLowerUtf8(lower);
    } catch (const std::exception&) {
        lower.clear(); // malformed UTF-8 names no platform
    }
    // A name that is not listed ends as Unspecified, which matches treats as fitting this system.
    if (lower == "win" || lower == "pc")
        platform = PlatformKind::Win;
    else if (lower == "mac")
        platform = PlatformKind::Mac;
    else if (lower == "talvaos")
        platform = PlatformKind::TalvaOS;
    else if (lower == "linux")
        platform = PlatformKind::Linux;
    else
        platform = PlatformKind::Unspecified;
}

// Every test must pass, and the bounds are inclusive: with a maxVersion of 3.0.0, product version
// 3.0.0 passes and 3.0.1 does not. One shared target bit is enough, so target 6 fits targets 4.
bool PlatformCondition::matches(uint32_t targets, const Version& productVersion) const {
    if (platform != PlatformKind::Unspecified && platform != PlatformKind::Linux) return false;
    if (systemVersion < minOSVersionLinux) return false;
    if (!maxOSVersionLinux.isEmpty() && systemVersion > maxOSVersionLinux) return false;
    if ((target & targets) == 0) return false;
    if (productVersion < minVersion) return false;
    if (!maxVersion.isEmpty() && productVersion > maxVersion) return false;
    return true;
}

// A higher score means a narrower condition. Each clear bit among the lowest eight of target adds
// a point, as does each bound that is set: target 3 gives 6, and 7 with a minVersion; target 255
// without bounds gives 0. The platform itself adds nothing.
unsigned PlatformCondition::specificity() const {
    unsigned score = 0;
    for (uint32_t bit = 1; bit <= 128; bit <<= 1)
        if ((target & bit) == 0) ++score;
    const Version empty;
    if (minVersion != empty) ++score;
    if (maxVersion != empty) ++score;
    if (!minOSVersionLinux.isEmpty()) ++score;
    if (!maxOSVersionLinux.isEmpty()) ++score;
    return score;
}

// A missing platform attribute admits the element, but one that is present and empty refuses it.
bool elementAppliesToSystem(const pugi::xml_node& element, const Version& systemVersion) {
    if (const pugi::xml_attribute platform = element.attribute("platform"))
        if (!isAdmittedPlatformText(platform.value())) return false;
    // The general and the Linux bounds must both hold: system 5.15 passes minOSVersion 5.0 but is
    // refused by minOSVersionLinux 6.0.
    for (const auto& [name, isMaximum] : rawBounds)
        if (const pugi::xml_attribute a = element.attribute(name))
            if (boundExcludes(a.value(), isMaximum, systemVersion)) return false;
    return true;
}

// Here an empty platform attribute counts as absent, unlike in the pugixml form.
bool elementAppliesToSystem(const OVXML::Element& element, const Version& systemVersion) {
    std::string text;
    if (OVXML::getAttribute(element, "platform", text) && !text.empty() && !isAdmittedPlatformText(text))
        return false;
    for (const auto& [name, isMaximum] : rawBounds)
        if (OVXML::getAttribute(element, name, text) && boundExcludes(text, isMaximum, systemVersion))
            return false;
    return true;
}

// The first child in document order that applies wins, even if a later one has tighter bounds.
// With none, the result is a null node, which tests as false.
pugi::xml_node admittedChild(const pugi::xml_node& element, const char* name) {
    for (const pugi::xml_node& child : element.children(name))
        if (elementAppliesToSystem(child, runningSystemVersion())) return child;
    return pugi::xml_node();
}

// On false the caller's text is unchanged, so it can hold a default. A child without text still
// gives true, with an empty text.
bool readText(const pugi::xml_node& element, const char* name, std::string& text) {
    const pugi::xml_node child = admittedChild(element, name);
    if (!child) return false;
    text = child.child_value();
    return true;
}

} // namespace OV::RD3
