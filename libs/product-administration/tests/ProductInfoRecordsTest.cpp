// The nested records of product information: ranges, relevance, factory libraries, supersessions,
// pictures, product-specific values, the QBX flag, plug-in and VST3 identifiers, bundle members.
#include "ProductInfoTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <variant>

using OV::GP::Version;
using OV::PA::SNPID;
using OV::RD3::BundleMemberEntry;
using OV::RD3::UPID;
using OV::RD3::VersionRange;
using pa50test::readCase;

namespace {

// Lets the tests below compare identifiers by value, whatever their spelling in the fixture. The
// expected texts are 32 hex digits without dashes; toUPID is the library's own parser.
UPID upidOf(const char* text) {
    return OV::RD3::toUPID(text);
}

} // namespace

TEST(ProductInfoRecords, RangesContainEndAndOrder) {
    // An empty Version leaves that side of the range open, so this one reaches from the very
    // beginning up to 2.0.
    const VersionRange upTo2{Version(), Version(2, 0, 0, 0)};
    EXPECT_TRUE(upTo2.endsBefore(Version(2, 1, 0, 0)));
    // The upper end belongs to the range: at 2.0 it has not ended yet, at 2.1 it has. A range
    // without an upper end never ends, as the next line shows.
    EXPECT_FALSE(upTo2.endsBefore(Version(2, 0, 0, 0)));
    EXPECT_FALSE(VersionRange().endsBefore(Version(99, 0, 0, 0)));
    EXPECT_TRUE(upTo2.contains(Version()));
    EXPECT_TRUE(upTo2.contains(Version(1, 0, 0, 0)));
    EXPECT_FALSE(upTo2.contains(Version(3, 0, 0, 0)));

    VersionRange reversed{Version(2, 0, 0, 0), Version(1, 0, 0, 0)};
    // A reversed range is not swapped round: normalise returns false and leaves the range unset.
    // Callers have to look at the result, since an unset range would otherwise admit every
    // version.
    EXPECT_FALSE(reversed.normalise());
    EXPECT_TRUE(reversed.isUnset());

    const VersionRange from1{Version(1, 0, 0, 0), Version()};
    EXPECT_TRUE(VersionRange() < from1);
    // The lower bound decides first, and an open one sorts before 1.0. This order fixes which
    // group or library is found first when several hold a version.
    EXPECT_TRUE(upTo2 < from1);
    // Ranges serve as map keys, so a range must not be less than itself.
    EXPECT_FALSE(from1 < from1);
}

TEST(ProductInfoRecords, RelevanceGroupsAndApplications) {
    const auto r = readCase("records.xml", "relevance");
    ASSERT_TRUE(r->result);
    const auto& relevance = r->info.relevance;
    ASSERT_EQ(relevance.size(), 2u); // the reversed group is ignored
    const auto first = relevance.begin();
    EXPECT_EQ(first->first.minVersion, Version(1, 0, 0, 0));
    EXPECT_TRUE(first->second.empty()); // 0, an unknown name and a reversed range: all dropped, group kept
    const auto& second = std::next(first)->second;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].application, 7u); // by family name
    EXPECT_TRUE(second[0].nativeContent);
    EXPECT_EQ(second[0].range.minVersion, Version(1, 0, 0, 0));
    EXPECT_EQ(second[1].application, 5u);

    // The first group in range order that holds the version answers, even an empty one.
    EXPECT_TRUE(r->info.getApplicationEntries(Version(3, 1, 0, 0)).empty());
    EXPECT_TRUE(r->info.getApplicationEntries(Version(0, 5, 0, 0)).empty());
    // Both lookups above give an empty list for different reasons: 3.1 finds a group without
    // applications, 0.5 finds no group. The bounds tell them apart, empty here and 1.0 for the
    // group found at 3.1.
    const auto none = r->info.getApplicationRelevance(Version(0, 5, 0, 0));
    EXPECT_FALSE(none.minProductVersion.has_value());
    EXPECT_FALSE(none.maxProductVersion.has_value());
    EXPECT_TRUE(none.entries.empty());
    const auto later = r->info.getApplicationRelevance(Version(3, 1, 0, 0));
    ASSERT_TRUE(later.minProductVersion.has_value());
    EXPECT_EQ(*later.minProductVersion, Version(1, 0, 0, 0));
    const auto list = r->info.getApplicationRelevanceList();
    // The list follows the range order of the map, and the group without applications keeps its
    // place, so index 1 is the group with two entries.
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[1].entries.size(), 2u);
    ASSERT_TRUE(list[1].entries[0].minVersion.has_value());
    EXPECT_EQ(*list[1].entries[0].minVersion, Version(1, 0, 0, 0));
    EXPECT_FALSE(list[1].entries[0].maxVersion.has_value());
    // Application 5 was given without a range, so its bounds are empty, while application 7 before
    // it keeps its lower bound of 1.0.
    EXPECT_FALSE(list[1].entries[1].minVersion.has_value());
    EXPECT_TRUE(list[1].entries[0].nativeContent);
}

TEST(ProductInfoRecords, FactoryLibrariesShortAndLongForm) {
    const auto r = readCase("records.xml", "libraries");
    ASSERT_TRUE(r->result);
    const auto& libraries = r->info.factoryLibraries;
    // Unset range (the second short form wins), 3.0 and 4.0; REGISTRY without a directory, the reversed
    // range and the empty long-form name add nothing.
    ASSERT_EQ(libraries.size(), 3u);
    // The unset range sorts before any range with a lower bound, so it is the first element.
    const auto& unset = libraries.begin()->second;
    EXPECT_EQ(unset.name, "Second");
    EXPECT_FALSE(unset.longForm);
    EXPECT_FALSE(unset.upid.is_nil());

    // The key has to be the exact range, here from 3.0 with an open end; a version inside it would
    // not be found this way.
    const auto& subdir = libraries.at(VersionRange{Version(3, 0, 0, 0), Version()});
    EXPECT_EQ(subdir.name, "Subdir");
    EXPECT_TRUE(subdir.longForm);
    EXPECT_EQ(subdir.directory, "");
    EXPECT_FALSE(subdir.registry);
    EXPECT_FALSE(subdir.upid.is_nil()); // a malformed UPID gets a random one
    EXPECT_EQ(subdir.upid.version(), boost::uuids::uuid::version_random_number_based);
    EXPECT_EQ(subdir.relevance.size(), 1u);

    const auto& fixed = r->info.entryForVersion(Version(4, 0, 0, 0));
    // The unset range admits every version and comes first.
    EXPECT_EQ(fixed.name, "Second");
    // The entry from 4.0 has to be fetched by its range, because a lookup by version stops at the
    // unset range before it.
    const auto byRange = libraries.find(VersionRange{Version(4, 0, 0, 0), Version()});
    ASSERT_NE(byRange, libraries.end());
    EXPECT_EQ(OV::RD3::toString(byRange->second.upid), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(byRange->second.directory, "Sounds");

    OV::RD3::SupportsFactoryLibrary none;
    const auto& fallback = none.entryForVersion(Version(1, 0, 0, 0));
    // With no library at all, both calls return a reference to one and the same empty entry. The
    // reference can be used without a check, but an empty name is the sign that nothing was found.
    EXPECT_EQ(&fallback, &none.entryForVersion(Version()));
    EXPECT_TRUE(fallback.name.empty());

    // A long form without a UPID is a new product each reading.
    const auto again = readCase("records.xml", "libraries");
    const auto key3 = VersionRange{Version(3, 0, 0, 0), Version()};
    // Such an identifier holds for one reading and must not be kept to recognise the library
    // later.
    EXPECT_NE(again->info.factoryLibraries.at(key3).upid, libraries.at(key3).upid);
}

TEST(ProductInfoRecords, PluginAndVst3IdsFirstOfEachFlagWins) {
    const auto r = readCase("records.xml", "libraries");
    // The argument selects one of two separate entries, so the plain and the effect identifier do
    // not stand in for each other.
    EXPECT_EQ(r->info.getPluginId(false), 0x1Fu);
    EXPECT_EQ(r->info.getPluginId(true), 12u);
    const auto plain = r->info.getVST3Id(false);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, upidOf("000102030405060708090a0b0c0d0e0f"));
    const auto effects = r->info.getVST3Id(true);
    ASSERT_TRUE(effects.has_value()); // the 31-digit text is skipped
    EXPECT_EQ(*effects, upidOf("ffeeddccbbaa99887766554433221100"));

    OV::RD3::ProductInfo empty;
    // A missing plug-in identifier is given as 0, a missing VST3 identifier as an empty optional.
    EXPECT_EQ(empty.getPluginId(false), 0u);
    EXPECT_FALSE(empty.getVST3Id(true).has_value());
}

TEST(ProductInfoRecords, SupersessionsStopAtTheFirstBadUpid) {
    const auto r = readCase("records.xml", "supersession");
    const auto& list = r->info.supersessions;
    // Entries read before the bad UPID are kept; the list is cut short and not thrown away.
    ASSERT_EQ(list.size(), 2u);
    const UPID one = upidOf("00000000000000000000000000000001");
    EXPECT_EQ(list.count(one), 1u);
    EXPECT_EQ(list.count(upidOf("00000000000000000000000000000002")), 0u);

    // The second argument is the product's own version, the third that of the product to be
    // replaced, and both must lie in their ranges. 2.5 with 0.9 passes; 1.5 fails on the own side
    // and 1.1 on the other.
    EXPECT_TRUE(r->info.supersedes(one, Version(2, 5, 0, 0), Version(0, 9, 0, 0)));
    EXPECT_FALSE(r->info.supersedes(one, Version(1, 5, 0, 0), Version(0, 9, 0, 0)));
    EXPECT_FALSE(r->info.supersedes(one, Version(2, 5, 0, 0), Version(1, 1, 0, 0)));
    EXPECT_FALSE(r->info.supersedes(one, Version(), Version(0, 9, 0, 0))); // own range has a bound

    // An unset own version fails at an entry with a bound even when a later entry would match.
    OV::RD3::SupportsSupersession two;
    // Two entries under one UPID, the first from 2.0 for the own version, the second without any
    // bound. Their order matters for the checks that follow.
    two.supersessions.emplace(one,
                              std::make_pair(VersionRange{Version(2, 0, 0, 0), Version()}, VersionRange()));
    two.supersessions.emplace(one, std::make_pair(VersionRange(), VersionRange()));
    EXPECT_FALSE(two.supersedes(one, Version(), Version()));
    // Version 1.0 misses the first entry, but the search goes on and the second one matches. An
    // empty own version does not get that far.
    EXPECT_TRUE(two.supersedes(one, Version(1, 0, 0, 0), Version()));
}

TEST(ProductInfoRecords, PictureReferences) {
    const auto r = readCase("records.xml", "images");
    // Text that cannot be decoded leaves the reference at kind 0 with no data, as if there were no
    // picture.
    EXPECT_EQ(r->info.getIcon().kind, 0u); // five characters are no base64
    EXPECT_TRUE(r->info.getIcon().data.empty());
    // Kind 2 carries decoded bytes, here the three letters A, B and C; kind 3 below refers to a
    // product family instead.
    EXPECT_EQ(r->info.getHeader().kind, 2u);
    EXPECT_EQ(r->info.getHeader().data, (std::vector<uint8_t>{'A', 'B', 'C'}));
    EXPECT_EQ(r->info.getLogo().kind, 3u);
    // get_if gives a null pointer when the variant holds something else, so the assertion can stop
    // the test before the name is read.
    const auto* family = std::get_if<OV::RD3::ProductFamilyRef>(&r->info.getLogo().source);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->name, "Halvion");
    EXPECT_EQ(family->version, 2u);
    // A family Version that is no count fails the reference with its name already set.
    EXPECT_EQ(r->info.getProductFamily().name, "Halvion");
    EXPECT_EQ(r->info.getProductFamily().version, 0u);
}

TEST(ProductInfoRecords, ProductSpecificValues) {
    const auto r = readCase("records.xml", "specific");
    const auto& values = r->info.productSpecificValues.values;
    using Value = OV::RD3::ProductSpecificValues::Value;
    EXPECT_EQ(values.at("Level"), Value(std::string("x")));
    // The type counts as well as the value: a variant holding the text "0" would not equal one
    // holding the integer 0. A number that cannot be parsed becomes 0 and keeps its entry.
    EXPECT_EQ(values.at("Count"), Value(int32_t(0)));
    EXPECT_EQ(values.at("Plain"), Value(std::string("text")));
    // An empty name is a valid key and counts towards the total of four below, whereas the entry
    // "Odd" is dropped altogether.
    EXPECT_EQ(values.at(""), Value(std::string()));
    EXPECT_EQ(values.count("Odd"), 0u);
    EXPECT_EQ(r->info.getNumProductSpecificValues(), 4u);
}

TEST(ProductInfoRecords, QbxFlagAndItsRange) {
    // Each row gives the case and the expected answer at version 1.0 and at 3.0. In the last row
    // the false flag takes effect at 3.0 but not at 1.0, which lies outside its range.
    const struct {
        const char* id;
        bool at1;
        bool at3;
    } cases[] = {{"qbx-yes", true, true}, {"qbx-capital", true, true}, {"qbx-false", true, false}};
    for (const auto& c : cases) {
        const auto r = readCase("records.xml", c.id);
        ASSERT_TRUE(r->info.qbxEnabled.has_value()) << c.id;
        EXPECT_EQ(r->info.isQBXEnabled(Version(1, 0, 0, 0)), c.at1) << c.id;
        EXPECT_EQ(r->info.isQBXEnabled(Version(3, 0, 0, 0)), c.at3) << c.id;
    }
    const auto yes = readCase("records.xml", "qbx-yes");
    EXPECT_TRUE(yes->info.qbxEnabled->range.isUnset());
    // The text "yes" is reported as invalid but leaves the flag on. Without any such element, as
    // in the empty product below, the answer is false.
    EXPECT_TRUE(yes->info.qbxEnabled->enabled);
    OV::RD3::ProductInfo none;
    EXPECT_FALSE(none.isQBXEnabled(Version()));
}

TEST(ProductInfoRecords, BundleMembersByPrefixThenTime) {
    // The time zone has to be set before reading, because the times in the fixture become seconds
    // while the members are read.
    pa50test::useUtc();
    const auto r = readCase("records.xml", "members");
    ASSERT_TRUE(r->result);
    // This list leaves out nested members, while getAllBundleMembers further down includes them:
    // 210 and 230 appear there but not here.
    const auto& keys = r->info.getBundleMembers();
    // 140 once, 150, 160, 170: nested members are not keys.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys.begin()->key, "140 Synth");
    EXPECT_EQ(keys.begin()->snpid, SNPID("140"));

    std::vector<std::pair<std::string, std::optional<int64_t>>> entries;
    for (const BundleMemberEntry& e : r->info.getAllBundleMembers())
        entries.emplace_back(e.member.key.substr(0, 3), e.addedAt);
    std::tm fields{};
    // The year counts from 1900 and the month from 0, so 124 and 4 stand for May 2024. timegm
    // takes the fields as UTC, which matches the zone set above.
    fields.tm_year = 124;
    fields.tm_mon = 4;
    fields.tm_mday = 6;
    fields.tm_hour = 7;
    fields.tm_min = 8;
    fields.tm_sec = 9;
    const int64_t may6 = ::timegm(&fields);
    // Members sort by number first. Within 150 the one without a time comes first, then the
    // earlier and the later time. An empty optional means that no time was given, and -1 that the
    // given one could not be read.
    const std::vector<std::pair<std::string, std::optional<int64_t>>> expected{
        {"140", std::nullopt}, {"150", std::nullopt}, {"150", may6},         {"150", int64_t(1715040000)},
        {"160", int64_t(-1)},  {"170", int64_t(-1)},  {"210", std::nullopt}, {"230", std::nullopt}};
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(r->reported("Bundle - no SNPID in bundle declaration"));
}

TEST(ProductInfoRecords, AddedAtReadsWhatMatches) {
    pa50test::useUtc();
    EXPECT_EQ(OV::RD3::parseAddedAt("1970-01-02T00:00:00"), 86400);
    EXPECT_EQ(OV::RD3::parseAddedAt(""), -1);
    EXPECT_EQ(OV::RD3::parseAddedAt("x"), -1);
    // Fields after the first mismatch stay 0: day 0 of February is the last of January.
    EXPECT_EQ(OV::RD3::parseAddedAt("1970-02"), 30 * 86400);
}

TEST(ProductInfoRecords, DeeplyNestedBundlesStopAtABound) {
    std::string text = "<Product><Name>Deep</Name><Type>bundle</Type>";
    // Far deeper than the reader follows. A recursion without a bound would use stack for each of
    // the 20000 levels.
    const int depth = 20000;
    // The remainder keeps the member numbers at three digits, from 100 to 899. They repeat after
    // 800 levels, far beyond the bound, so the members that are kept all differ.
    for (int i = 0; i < depth; ++i)
        text += "<Members><Member>" + std::to_string(100 + i % 800) + "</Member><Bundle><SNPID>200</SNPID>";
    for (int i = 0; i < depth; ++i)
        text += "</Bundle></Members>";
    text += "</Product>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    OV::RD3::ProductInfo info;
    // Reaching the bound is no error: the reading succeeds and the deeper levels are left out.
    ASSERT_TRUE(info << doc.child("Product"));
    EXPECT_EQ(info.getBundleMembers().size(), 1u);
    // The product's own level and 64 nested ones.
    EXPECT_EQ(info.getAllBundleMembers().size(), 65u);
}
