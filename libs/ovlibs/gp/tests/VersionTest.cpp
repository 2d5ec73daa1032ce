/*
 * Exercises version parsing, ordering, construction and text output through the public interface.
 * The parsing tests turn text into a Version and flatten it with the local helper, so one string
 * comparison covers its fields. The ordering tests compare parsed or directly built pairs with the
 * relational operators. The remaining tests cover the integer form, the emptiness rule and the
 * text of a chosen number of parts, which is parsed again at the end to tie output and input
 * together.
 */
#include "gp/Version_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::GP;

namespace {

// Written apart from toText so a fault there cannot hide here. Brackets mark where one identifier
// ends: "x-y" as a single identifier gives [x-y], while two would give [x][y].
std::string describe(const Version& v) {
    std::string s = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    for (const std::string& id : v.preRelease)
        s += "[" + id + "]";
    // Guarded by the flag and not by the value, so a build number of 0 still prints and differs
    // from having none.
    if (v.hasBuild) s += " build " + std::to_string(v.build);
    if (!v.metadata.empty()) s += " +" + v.metadata;
    return s;
}

} // namespace

TEST(Version, ParsesSemanticAndLooseForms) {
    struct Case {
        std::string text;
        std::string parsed;
    };
    // Dots split pre-release identifiers and hyphens do not. A fourth number, or one in
    // parentheses after letters, becomes the build number, whereas text after "+" stays metadata
    // even when it reads "build.5".
    const Case cases[] = {
        {"1.0.0", "1.0.0"},
        {"1.0.0-alpha.1", "1.0.0[alpha][1]"},
        {"1.0.0-x-y.0.z9", "1.0.0[x-y][0][z9]"},
        {"1.0.0+build.5", "1.0.0 +build.5"},
        {"2.3.4-rc.1+exp.sha.5114f85", "2.3.4[rc][1] +exp.sha.5114f85"},
        {"1.7", "1.7.0"},
        {"2", "2.0.0"},
        {" 3.1 ", "3.1.0"},
        {"1.2.3.4", "1.2.3 build 4"},
        {"1.2.3 (RC4)", "1.2.3 build 4"},
        {"1.2.3(C7)", "1.2.3 build 7"},
        {"1_2_3", "1.2.3"},
        {"1/2/3", "1.2.3"},
        {"01.2.3", "1.2.3"},
        {"2147483647.0.0", "2147483647.0.0"},
        // Neither form: the all-zero version.
        {"1.2.3 RC4", "0.0.0"},
        {"", "0.0.0"},
        {"v1.2.3", "0.0.0"},
        {"1.0.0-01", "1.0.0 build 1"}, // a leading zero fails the first form; the loose one reads a build
        {"1.2.3.4.5", "0.0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parseVersionString(c.text)), c.parsed) << c.text;
}

TEST(Version, NumbersBeyondTheSigned32BitRangeParseAsZeroWithoutThrowing) {
    for (const char* text : {"2147483648.0.0", "99999999999.1.2", "1.2.99999999999", "1.2.3.4294967296",
                             "1.2.3 (RC99999999999)"}) {
        // Starts from nines so that a parse which threw, or left the target alone, would show as
        // "9.9.9 build 9" and not pass for the zero result.
        Version v{9, 9, 9, 9};
        EXPECT_NO_THROW(v = parseVersionString(text)) << text;
        EXPECT_EQ(describe(v), "0.0.0") << text;
        EXPECT_FALSE(v.hasBuild) << text;
    }
}

TEST(Version, OverlongTextIsNoVersion) {
    // Up to 256 bytes are parsed; beyond, even a well-formed text is refused instead of overflowing the
    // regular-expression engine's stack.
    const std::string atCap = "1.0.0-" + std::string(250, 'a');
    // The prefix "1.0.0-" takes 6 bytes and the identifier 250, which makes exactly 256. The next
    // check adds one byte and gets the all-zero version.
    EXPECT_EQ(parseVersionString(atCap).preRelease, std::vector<std::string>{std::string(250, 'a')});
    EXPECT_EQ(describe(parseVersionString(atCap + "a")), "0.0.0");
    EXPECT_EQ(describe(parseVersionString("1.0.0-" + std::string(200000, 'a'))), "0.0.0");
    EXPECT_EQ(describe(parseVersionString(std::string(200000, '1'))), "0.0.0");
}

// The list is in strictly rising order, so the positions i and j predict the result of each
// operator for every pair, including a version against a second parse of its own text. It covers
// numeric identifiers by value (beta.2 before beta.11), numbers before words (alpha.1 before
// alpha.beta), and a pre-release before its release.
TEST(Version, SemanticVersioningPrecedence) {
    const char* const ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                     "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                     "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                     "1.1.0",       "2.0.0",         "10.0.0"};
    const size_t n = std::size(ascending);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            const Version a = parseVersionString(ascending[i]);
            const Version b = parseVersionString(ascending[j]);
            EXPECT_EQ(a < b, i < j) << ascending[i] << " < " << ascending[j];
            EXPECT_EQ(a > b, i > j) << ascending[i] << " > " << ascending[j];
            EXPECT_EQ(a <= b, i <= j) << ascending[i] << " <= " << ascending[j];
            EXPECT_EQ(a >= b, i >= j) << ascending[i] << " >= " << ascending[j];
            EXPECT_EQ(a == b, i == j) << ascending[i] << " == " << ascending[j];
            EXPECT_EQ(a != b, i != j) << ascending[i] << " != " << ascending[j];
        }
    }
}

TEST(Version, EqualitiesAndTheBuildTieBreak) {
    struct Case {
        const char* a;
        const char* b;
        bool aPrecedes;
        bool equal;
    };
    const Case cases[] = {
        {"1.0.0+build.5", "1.0.0", false, true},     {"1.2", "1.2.0", false, true},
        {"1.2.3.4", "1.2.3", false, true}, // only one has a build number
        {"1.2.3 (RC4)", "1.2.3 (RC5)", true, false}, {"1.2.3.10", "1.2.3.9", false, false},
        {"1.2.3-rc.1", "1.2.3.1", true, false},
    };
    for (const Case& c : cases) {
        const Version a = parseVersionString(c.a);
        const Version b = parseVersionString(c.b);
        EXPECT_EQ(a < b, c.aPrecedes) << c.a << " < " << c.b;
        EXPECT_EQ(a == b, c.equal) << c.a << " == " << c.b;
    }
    // Metadata is ignored by the comparison but still kept for the caller.
    EXPECT_EQ(parseVersionString("1.0.0+build.5").metadata, "build.5");
}

TEST(Version, ConstructorsAndIdentifierOrder) {
    // With four numbers the last is the build, and it counts as present even when it is 0.
    const Version four(1, 7, 0, 0);
    EXPECT_TRUE(four.hasBuild);
    EXPECT_TRUE(four.preRelease.empty());
    EXPECT_EQ(describe(four), "1.7.0 build 0");

    const Version tagged(1, 0, 0, {"beta", "3"}, "meta");
    EXPECT_FALSE(tagged.hasBuild);
    EXPECT_EQ(describe(tagged), "1.0.0[beta][3] +meta");
    Version copy = tagged;
    EXPECT_EQ(describe(copy), describe(tagged));
    // Assigning over a tagged version must also clear its identifiers and metadata; leftovers
    // would appear as [beta][3] or +meta.
    copy = four;
    EXPECT_EQ(describe(copy), "1.7.0 build 0");

    struct Case {
        std::vector<std::string> a;
        std::vector<std::string> b;
    };
    // a precedes b in every case.
    const Case cases[] = {
        {{"9"}, {"10"}},
        {{"99999999999999999999"}, {"100000000000000000000"}}, // numeric beyond 32 bits, no exception
        {{"999"}, {"a"}},
        {{"B"}, {"a"}},
        {{"\x80"}, {"\x7F"}}, // bytes compare as signed characters
        {{"alpha"}, {"alpha", "1"}},
    };
    // Both directions are tested, because an ordering that answered true each way would pass the
    // first check alone.
    for (const Case& c : cases) {
        const Version a(1, 0, 0, c.a, "");
        const Version b(1, 0, 0, c.b, "");
        EXPECT_TRUE(a < b) << c.a[0] << " vs " << c.b[0];
        EXPECT_FALSE(b < a) << c.a[0] << " vs " << c.b[0];
    }
}

// The decimal digits are split from the right: five for patch, two for minor, the rest for major.
// So 10300004 is 1, 03, 00004, and 2147483647 is 214, 74, 83647.
TEST(Version, FromTheIntegerRule) {
    struct Case {
        int32_t n;
        std::string text;
    };
    const Case cases[] = {
        {1100016, "0.11.16"}, {10300004, "1.3.4"},          {0, "0.0.0"},
        {99999, "0.0.99999"}, {2147483647, "214.74.83647"}, {-1, "0.0.0"}, // a negative number is no version
    };
    for (const Case& c : cases) {
        const Version v = Version::fromInteger(c.n);
        EXPECT_EQ(describe(v), c.text) << c.n;
        EXPECT_FALSE(v.hasBuild) << c.n;
    }
    EXPECT_TRUE(Version::fromInteger(1100016) == Version(0, 11, 16, {}, {}));
}

TEST(Version, EmptyMeansAllFourNumbersZero) {
    EXPECT_TRUE(Version().isEmpty());
    // Identifiers and metadata do not make a version non-empty; only the numbers count, the build
    // among them.
    EXPECT_TRUE(Version(0, 0, 0, {"beta"}, "meta").isEmpty());
    EXPECT_FALSE(Version(0, 0, 1, {}, {}).isEmpty());
    EXPECT_FALSE(Version(0, 0, 0, 1).isEmpty());
    // Numbers whose 32-bit sum wraps to zero are still a version.
    EXPECT_FALSE(Version(0x80000000u, 0x80000000u, 0, 0).isEmpty());
    EXPECT_FALSE(Version(0xFFFFFFFFu, 1, 0, 0).isEmpty());
}

TEST(Version, TextOfOneToFiveParts) {
    const Version plain(1, 2, 3, {}, {});
    const Version fourth(1, 2, 3, 4);
    const Version tagged(1, 2, 3, {"beta", "2"}, {});
    const Version built(1, 2, 3, {}, "exp.sha");
    const Version both(1, 2, 3, {"rc", "1"}, "b7");
    struct Case {
        const Version* v;
        int parts;
        std::string text;
    };
    const Case cases[] = {
        {&plain, 1, "1"},
        {&plain, 2, "1.2"},
        {&plain, 3, "1.2.3"},
        {&plain, 4, "1.2.3.0"},
        {&fourth, 4, "1.2.3.4"},
        {&fourth, 3, "1.2.3"},
        {&tagged, 4, "1.2.3-beta.2"},
        {&tagged, 5, "1.2.3-beta.2"},
        {&built, 4, "1.2.3"}, // metadata alone: no dangling "-"
        {&built, 5, "1.2.3+exp.sha"},
        {&both, 4, "1.2.3-rc.1"},
        {&both, 5, "1.2.3-rc.1+b7"},
        {&fourth, 5, "1.2.3.4"},
        {&plain, 0, "1"},
        {&fourth, 9, "1.2.3.4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v->toText(c.parts), c.text) << describe(*c.v) << " parts " << c.parts;
    // The four-part text parses back to the same version.
    for (const Version* v : {&plain, &fourth, &tagged})
        EXPECT_TRUE(parseVersionString(v->toText(4)) == *v) << describe(*v);
}
