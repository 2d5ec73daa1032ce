/*
 * Checks how a condition read from XML attributes decides whether a value applies, judging by
 * target bits, platform, product version and system version. Most tests pass a short XML text
 * through conditionFrom and then look at the stored bounds, at matches or at specificity;
 * selectPlatformValue is judged by which of several conditions wins. The raw-element test goes
 * round PlatformCondition and runs one XML text through two overloads of elementAppliesToSystem,
 * one for each XML library. The expected results hold on Linux with a readable kernel version,
 * since the running system's version takes part in them.
 */
#include "product-administration/productinfo/PlatformCondition_RD3.h"

#include "gp/SystemInfo_GP.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "ovxml/v1/XmlElement_OVXML.h"

#include <gtest/gtest.h>

#include <string>

using namespace OV::RD3;
using OV::GP::parseVersionString;
using OV::GP::Version;

namespace {

// The first element of an XML text, held with its document.
struct PugiElement {
    // The node is merely a handle into the document, so the two live and die together.
    pugi::xml_document document;
    pugi::xml_node element;
    explicit PugiElement(const std::string& xml) {
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow. After a failed parse the element is a null node and the test
        // goes on.
        EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
        element = document.first_child();
    }
};

// The XML document is gone when this returns, so the condition has to own what it read.
PlatformCondition conditionFrom(const std::string& xml) {
    PugiElement e(xml);
    PlatformCondition c;
    c.readXml(e.element);
    return c;
}

Version v(const char* text) {
    return parseVersionString(text);
}

// A text naming a version below the running system's.
std::string belowRunningSystem() {
    // A system at 6.8 gives "6.7", one at 6.0 gives "5.99". The second form needs a major number
    // of at least 1, which the first test asserts.
    const Version& running = runningSystemVersion();
    if (running.minor > 0) return std::to_string(running.major) + "." + std::to_string(running.minor - 1);
    return std::to_string(running.major - 1) + ".99";
}

} // namespace

TEST(PlatformCondition, RunningSystemVersionHasMajorAndMinorOnly) {
    const Version& running = runningSystemVersion();
    const Version os = OV::GP::SystemInfo::osVersion();
    EXPECT_EQ(running.major, os.major);
    EXPECT_EQ(running.minor, os.minor);
    EXPECT_EQ(running.patch, 0u);
    EXPECT_FALSE(running.hasBuild);
    ASSERT_GT(running.major, 0u) << "the kernel version could not be read";
    // A new condition starts with the running system's version, so matches needs no version passed
    // in.
    EXPECT_EQ(PlatformCondition().systemVersion, running);
}

TEST(PlatformCondition, TargetTexts) {
    // Names are compared with their case, so "vst" gives 0, and unknown words add nothing. Blanks,
    // tabs, line ends, commas, semicolons, dots and hyphens separate words. VST is 2 and VST64 is
    // 4, which makes 6 together. The last text ends in a UTF-8 no-break space, which is not taken
    // as a separator.
    const std::pair<const char*, uint32_t> cases[] = {
        {"VST VST64", 6},  {"VST,VST64", 6},    {"vst", 0},        {"", 0},
        {"Standalone", 1}, {"All", 4095},       {"VST3;AU", 272},  {"\tAAX64\n", 64},
        {"VST-X", 2},      {"Nothing here", 0}, {"DXi.RTAS", 136}, {"VST\xC2\xA0", 0},
    };
    for (const auto& [text, bits] : cases) {
        PlatformCondition c;
        c.setTargets(text);
        EXPECT_EQ(c.target, bits) << text;
    }
}

TEST(PlatformCondition, PlatformTexts) {
    // Unlike targets, platform names are compared without regard to case, but as whole words:
    // "windows" is not "win".
    const std::pair<const char*, PlatformKind> cases[] = {
        {"PC", PlatformKind::Win},
        {"pc", PlatformKind::Win},
        {"win", PlatformKind::Win},
        {"WIN", PlatformKind::Win},
        {"Mac", PlatformKind::Mac},
        {"TalvaOS", PlatformKind::TalvaOS},
        {"linux", PlatformKind::Linux},
        {"LINUX", PlatformKind::Linux},
        {"All", PlatformKind::Unspecified},
        {"", PlatformKind::Unspecified},
        {"windows", PlatformKind::Unspecified},
    };
    for (const auto& [text, kind] : cases) {
        PlatformCondition c;
        c.setPlatform("mac"); // a kind other than the default, so an unspecified answer is seen
        c.setPlatform(text);
        EXPECT_EQ(c.platform, kind) << text;
    }
}

TEST(PlatformCondition, BoundPairsStayOrdered) {
    // The result is that of setting the minimum first and the maximum last: the later bound, 1.0,
    // pulls the earlier one down to itself.
    PlatformCondition read = conditionFrom("<v minVersion=\"2.0\" maxVersion=\"1.0\"/>");
    EXPECT_EQ(read.minVersion, v("1.0"));
    EXPECT_EQ(read.maxVersion, v("1.0"));

    // The other order: the minimum comes last, so the maximum is raised from 1.0 to 2.0 and the
    // pair never ends up reversed.
    PlatformCondition c;
    c.setMaxVersion("1.0");
    c.setMinVersion("2.0");
    EXPECT_EQ(c.minVersion, v("2.0"));
    EXPECT_EQ(c.maxVersion, v("2.0"));

    // With the maximum unset nothing else changes.
    PlatformCondition open;
    open.setMinOSVersionLinux("5.4");
    EXPECT_TRUE(open.maxOSVersionLinux.isEmpty());
    // The same rule holds for system bounds: 10.15 is raised to 11.0.
    open.setMaxOSVersionMac("10.15");
    open.setMinOSVersionMac("11.0");
    EXPECT_EQ(open.maxOSVersionMac, v("11.0"));

    // Text that is not 7-bit ASCII or not a version is the empty version.
    PlatformCondition odd;
    // The bytes are a superscript two in UTF-8, a digit-like character that must not be read as 2.
    odd.setMinVersion("1.\xC2\xB2");
    EXPECT_TRUE(odd.minVersion.isEmpty());
    odd.setMaxOSVersionWin("ten");
    EXPECT_TRUE(odd.maxOSVersionWin.isEmpty());
}

TEST(PlatformCondition, SystemWideBoundsFollowThePlatform) {
    // Without a platform, os_max is written to the maximum of all four systems.
    PlatformCondition all = conditionFrom("<v os_max=\"6.1\"/>");
    for (const Version* bound :
         {&all.maxOSVersionWin, &all.maxOSVersionMac, &all.maxOSVersionTalvaOS, &all.maxOSVersionLinux})
        EXPECT_EQ(*bound, v("6.1"));

    // With a platform named, os_max and os_min reach that system's bounds and leave the other
    // maximums unset.
    PlatformCondition mac = conditionFrom("<v platform=\"Mac\" os_max=\"6.1\" os_min=\"5.0\"/>");
    EXPECT_EQ(mac.maxOSVersionMac, v("6.1"));
    EXPECT_EQ(mac.minOSVersionMac, v("5.0"));
    EXPECT_TRUE(mac.maxOSVersionWin.isEmpty());
    EXPECT_TRUE(mac.maxOSVersionLinux.isEmpty());

    // The system-wide bounds come after the specific ones and override them; os_min last.
    PlatformCondition both = conditionFrom(
        "<v platform=\"linux\" maxOSVersionLinux=\"9.0\" minOSVersionLinux=\"1.0\" os_max=\"4.0\" "
        "os_min=\"5.0\"/>");
    // The maximum starts at 9.0 and os_max replaces it with 4.0. Then os_min sets the minimum to
    // 5.0, which lies above 4.0 and so raises the maximum to 5.0.
    EXPECT_EQ(both.maxOSVersionLinux, v("5.0"));
    EXPECT_EQ(both.minOSVersionLinux, v("5.0"));
}

TEST(PlatformCondition, MatchesOnlyTheLinuxSideHere) {
    struct Case {
        const char* xml;
        uint32_t targets;
        const char* productVersion;
        bool matches;
    };
    // Leaving the target out matches whichever target bits are asked for, while an empty target
    // attribute matches nothing. Bounds include their own value, so 2.0 passes a minimum of 2.0,
    // but 2.0.1 is above a maximum of 2.0. An empty product version fails a minimum.
    const Case cases[] = {
        {"<v/>", 1, "", true},
        {"<v/>", 4095, "3.2", true},
        {"<v/>", 0, "", false},
        {"<v target=\"\"/>", 4095, "", false},
        {"<v target=\"Standalone\"/>", 1, "", true},
        {"<v target=\"Standalone\"/>", 2, "", false},
        {"<v platform=\"win\"/>", 1, "", false},
        {"<v platform=\"PC\"/>", 1, "", false},
        {"<v platform=\"Mac\"/>", 1, "", false},
        {"<v platform=\"linux\"/>", 1, "", true},
        {"<v platform=\"All\"/>", 1, "", true},
        {"<v minVersion=\"2.0\"/>", 1, "", false},
        {"<v minVersion=\"2.0\"/>", 1, "2.0", true},
        {"<v maxVersion=\"2.0\"/>", 1, "2.0.1", false},
        {"<v maxVersion=\"2.0\"/>", 1, "1.9", true},
        // Windows and Mac bounds are kept but take no part.
        {"<v maxOSVersionWin=\"0.1\" minOSVersionMac=\"99.0\"/>", 1, "", true},
        {"<v maxOSVersionLinux=\"0.1\"/>", 1, "", false},
        {"<v minOSVersionLinux=\"999.0\"/>", 1, "", false},
        {"<v minOSVersionLinux=\"1.0\" maxOSVersionLinux=\"999.0\"/>", 1, "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(conditionFrom(c.xml).matches(c.targets, v(c.productVersion)), c.matches) << c.xml;

    // A minimum with a third number is never reached: the system version has major and minor only.
    const Version& running = runningSystemVersion();
    // On a system at 6.8 the minimum becomes 6.8.1, which is above 6.8 and fails; the plain 6.8
    // set afterwards passes.
    const std::string third = std::to_string(running.major) + "." + std::to_string(running.minor) + ".1";
    PlatformCondition c;
    c.setMinOSVersionLinux(third);
    EXPECT_FALSE(c.matches(4095, Version()));
    c.setMinOSVersionLinux(std::to_string(running.major) + "." + std::to_string(running.minor));
    EXPECT_TRUE(c.matches(4095, Version()));

    // A copy keeps the system version of its source.
    PlatformCondition old;
    // The stored 4.0 lies below the minimum of 5.0. Had the copy taken the running system's
    // version afresh, it would match on a system at 5.0 or later.
    old.systemVersion = v("4.0");
    old.setMinOSVersionLinux("5.0");
    const PlatformCondition copy = old;
    EXPECT_FALSE(copy.matches(1, Version()));
}

TEST(PlatformCondition, Specificity) {
    // Both product bounds and both Linux bounds add 1 each: Standalone scores 7 alone and 9 with
    // its two product bounds. Windows and Mac bounds add nothing. The last case is 8 for the empty
    // target plus 4 for its bounds.
    const std::pair<const char*, unsigned> cases[] = {
        {"<v/>", 0},
        {"<v target=\"Standalone\"/>", 7},
        {"<v target=\"VST3\"/>", 8},
        {"<v target=\"VST VST64\"/>", 6},
        {"<v target=\"Standalone\" minVersion=\"1.0\" maxVersion=\"2.0\"/>", 9},
        {"<v minOSVersionLinux=\"5.0\" maxOSVersionLinux=\"7.0\"/>", 2},
        {"<v minOSVersionWin=\"5.0\" maxOSVersionMac=\"7.0\"/>", 0},
        {"<v target=\"\" minVersion=\"1\" maxVersion=\"2\" os_min=\"1\" os_max=\"9\"/>", 12},
    };
    for (const auto& [xml, score] : cases)
        EXPECT_EQ(conditionFrom(xml).specificity(), score) << xml;
}

TEST(PlatformCondition, SelectionTakesTheLastOfTheMostSpecific) {
    using Pairs = std::vector<std::pair<PlatformCondition, std::string>>;
    const PlatformCondition all = conditionFrom("<v target=\"All\"/>");
    const PlatformCondition standalone = conditionFrom("<v target=\"Standalone\"/>");
    // Both orders are tried, because position must not matter when one condition is more specific
    // than the other.
    for (const Pairs& pairs :
         {Pairs{{all, "all"}, {standalone, "sa"}}, Pairs{{standalone, "sa"}, {all, "all"}}}) {
        const auto* chosen = selectPlatformValue(pairs, 1, Version());
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->second, "sa");
        // Asked for VST only the general one matches.
        EXPECT_EQ(selectPlatformValue(pairs, 2, Version())->second, "all");
    }
    // The Windows entry stands last but does not match here, so the tie is between the first two
    // and the later one wins.
    const Pairs equal{{all, "first"}, {all, "second"}, {conditionFrom("<v platform=\"win\"/>"), "win"}};
    EXPECT_EQ(selectPlatformValue(equal, 1, Version())->second, "second");
    // Null is the answer both when no entry matches and when the list is empty.
    EXPECT_EQ(selectPlatformValue(Pairs{{standalone, "sa"}}, 2, Version()), nullptr);
    EXPECT_EQ(selectPlatformValue(Pairs{}, 1, Version()), nullptr);
}

TEST(PlatformCondition, RawElementTestInBothVariants) {
    struct Case {
        std::string attributes;
        bool pugiApplies;
        bool domApplies;
    };
    const std::string below = belowRunningSystem();
    // The two variants differ in one case: an empty platform attribute is refused by the pugixml
    // one and accepted by the other. Case counts here, unlike in setPlatform, so "linux" is
    // refused. A maximum that is empty or not a version excludes the element instead of being
    // ignored.
    const Case cases[] = {
        {"", true, true},
        {"platform=\"\"", false, true},
        {"platform=\"All\"", true, true},
        {"platform=\"Linux\"", true, true},
        {"platform=\"linux\"", false, false},
        {"platform=\"Win\"", false, false},
        {"platform=\"PC\"", false, false},
        {"maxOSVersionLinux=\"" + below + "\"", false, false},
        {"maxOSVersionLinux=\"999.0\"", true, true},
        {"minOSVersionLinux=\"999.0\"", false, false},
        {"minOSVersion=\"999.0\"", false, false},
        {"maxOSVersion=\"" + below + "\"", false, false},
        {"maxOSVersion=\"not a version\"", false, false},
        {"maxOSVersion=\"\"", false, false},
        {"minOSVersion=\"1.0\" maxOSVersion=\"999\"", true, true},
        // Bounds of other systems are not looked at.
        {"maxOSVersionWin=\"0.1\" minOSVersionMac=\"999\"", true, true},
    };
    const Version& running = runningSystemVersion();
    for (const Case& c : cases) {
        const std::string xml = "<e " + c.attributes + "/>";
        PugiElement pugi(xml);
        EXPECT_EQ(elementAppliesToSystem(pugi.element, running), c.pugiApplies) << xml;

        // The same text is parsed a second time with the other library, so both variants judge
        // identical input.
        OV::OVXML::Document document;
        ASSERT_TRUE(document.parseBuffer(xml)) << xml;
        OV::OVXML::Element element;
        ASSERT_TRUE(document.getRootElement(element));
        EXPECT_EQ(elementAppliesToSystem(element, running), c.domApplies) << xml;
    }
}
