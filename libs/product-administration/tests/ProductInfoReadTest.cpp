// Reading Product and Flavour elements: selection of children, value syntaxes, derived values, messages.
#include "ProductInfoTestSupport.h"

#include "product-administration/productinfo/ProductFamilyTable_RD3.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using OV::GP::Version;
using OV::PA::SNPID;
using OV::RD3::ProductInfo;
using pa50test::readCase;

// The tests after this one take their products from these fixtures by case name, so a broken
// fixture should show here first and not as an odd failure of a reader.
TEST(ProductInfoRead, FixturesAreWellFormedForXmllint) {
    // The shell's command -v gives a non-zero status when the tool is not found; the test is then
    // skipped and does not fail.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing";
    for (const char* file : {"reading.xml", "records.xml", "entity.xml"}) {
        const std::string command = "xmllint --noout --nonet '" + pa50test::fixturePath(file) + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << file;
    }
}

TEST(ProductInfoRead, NameIsTheFirstAdmittedOne) {
    // A product without an admitted name is refused as a whole, unlike most defects below, which
    // are reported or replaced by a default.
    const auto refused = readCase("reading.xml", "name-refused");
    EXPECT_FALSE(refused->result);

    const auto second = readCase("reading.xml", "name-second");
    ASSERT_TRUE(second->result);
    EXPECT_EQ(second->info.getName(), "Second");
    EXPECT_EQ(second->info.getInternalName(), "Second");
    EXPECT_EQ(second->info.checksum, "abc");
    EXPECT_EQ(second->info.ps, "opaque");
    EXPECT_FALSE(second->info.isUPIDProvisional());
    EXPECT_EQ(OV::RD3::toString(second->info.getUPID()), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(second->info.getRegKey(), "Key");
    // These two checks are the counterpart of the snpid-short case: a checksum and a registry key
    // that are present must cause no message.
    EXPECT_FALSE(second->reported("No checksum found in product info"));
    EXPECT_FALSE(second->reportedContaining("RegKey"));
}

TEST(ProductInfoRead, ProductNumbersComeInThreeCharacterPieces) {
    const auto pieces = readCase("reading.xml", "name-second");
    // The pieces are hexadecimal and regardless of case: "14A" goes in and "14a" comes out in the
    // joined text.
    const std::set<SNPID> expected{SNPID("140"), SNPID("14A")};
    EXPECT_EQ(pieces->info.getSNPIDs(), expected);
    EXPECT_EQ(pieces->info.getSNPIDText(), "14014a");

    const auto shortText = readCase("reading.xml", "snpid-short");
    // A text too short for one piece gives no number at all, not a shortened one, and the reading
    // goes on.
    EXPECT_TRUE(shortText->info.getSNPIDs().empty());
    EXPECT_EQ(shortText->info.getSNPID().getValue(), 0u);
    EXPECT_EQ(shortText->info.getSNPIDText(), "");
    // Without a checksum the PS element is not read, and its absence is reported.
    EXPECT_EQ(shortText->info.ps, "");
    EXPECT_TRUE(shortText->reported("No checksum found in product info"));
    EXPECT_TRUE(shortText->info.isUPIDProvisional());
    EXPECT_TRUE(shortText->reported("Invalid or no UPID found in product info"));
    EXPECT_TRUE(shortText->reported("No RegKey given for product Short"));
    // Without a registry key the product's name takes its place, after the message above. Drivers
    // are an exception, see DriverWithoutRegKeyLogsNothingAboutIt.
    EXPECT_EQ(shortText->info.getRegKey(), "Short");
}

TEST(ProductInfoRead, ValueIsASigned32BitInteger) {
    // Blank, non-numeric and overflowing texts all end as 0; an overflow is not clamped to the
    // nearest limit. A leading plus is accepted, and the lowest 32-bit value still fits.
    const struct {
        const char* id;
        int32_t value;
    } cases[] = {{"value-blank", 0},
                 {"value-letter", 0},
                 {"value-overflow", 0},
                 {"value-plus", 5},
                 {"value-min", INT32_MIN}};
    for (const auto& c : cases) {
        const auto r = readCase("reading.xml", c.id);
        // An unusable value does not make the reading fail; it has to be noticed from the 0.
        ASSERT_TRUE(r->result) << c.id;
        EXPECT_EQ(r->info.getValue(), c.value) << c.id;
    }
}

TEST(ProductInfoRead, FlavourValueUpgradeAndValueTheLastWins) {
    const auto r = readCase("reading.xml", "flavours");
    ASSERT_TRUE(r->result);
    const ProductInfo& info = r->info;
    ASSERT_EQ(info.flavours.size(), 3u); // the flavour without Name is dropped
    EXPECT_EQ(info.flavours[0].getName(), "No");
    EXPECT_EQ(info.flavours[0].getValue(), 0);
    EXPECT_EQ(info.flavours[1].getValue(), -1);
    EXPECT_EQ(info.flavours[2].getName(), "Later");
    EXPECT_EQ(info.flavours[2].getValue(), 7);
    // The flavours must point at the object held by the result, even if it was filled or moved on
    // the way there.
    for (const auto& flavour : info.flavours)
        EXPECT_EQ(flavour.product, &info);

    // Flavour numbers missing from the product's are reported and added.
    EXPECT_TRUE(r->reported("Flavoured - Sanity check failed: Flavour PID not in parent PID list: 257"));
    // The message prints the number in decimal: 257 is 0x101, the same as SNPID("101").
    EXPECT_TRUE(info.hasSNPID(SNPID("101")));
    EXPECT_FALSE(info.hasSNPID(SNPID("104")));
    EXPECT_EQ(info.getFlavourValue(SNPID("102")), -1);
    // The product itself owns 100 and no flavour does, so the value is 0, while the lookup below
    // returns the product.
    EXPECT_EQ(info.getFlavourValue(SNPID("100")), 0);
    EXPECT_EQ(info.getFlavourValue(SNPID()), 0);
    EXPECT_EQ(info.findFlavourOrSelf(SNPID("103")), &info.flavours[2]);
    EXPECT_EQ(info.findFlavourOrSelf(SNPID("100")), &info);
    // A number known to neither the product nor a flavour gives a null pointer, so callers have to
    // check before they use the result.
    EXPECT_EQ(info.findFlavourOrSelf(SNPID("999")), nullptr);
}

TEST(ProductInfoRead, TypeFromMembersOrContentWithAMessage) {
    const auto bundle = readCase("reading.xml", "members-untyped");
    ASSERT_TRUE(bundle->result);
    // No type is given, but there are bundle members, so the type becomes 32, the bundle type.
    // Because it is then set, the message about a missing Type must not follow, as checked below.
    EXPECT_EQ(bundle->info.getProductType(), 32u);
    EXPECT_TRUE(bundle->info.isBundle());
    EXPECT_EQ(bundle->info.getValue(), 12); // BundleValue
    EXPECT_TRUE(bundle->reported("Detected bundle member declaration for product of undefined type"));
    EXPECT_FALSE(bundle->reportedContaining("no <Type> tag"));
    EXPECT_FALSE(bundle->reportedContaining("no bundle members"));

    const auto loose = readCase("reading.xml", "untyped");
    ASSERT_TRUE(loose->result);
    // With nothing to derive it from, the type stays 0. That is reported, but the product is still
    // accepted.
    EXPECT_EQ(loose->info.getProductType(), 0u);
    EXPECT_TRUE(loose->reported("Loose- no <Type> tag in product info."));

    const auto empty = readCase("records.xml", "bundle-empty");
    // A bundle without members is likewise accepted with a message.
    EXPECT_TRUE(empty->result);
    EXPECT_TRUE(empty->reported("Empty Bundle- no bundle members defined for bundle product"));
}

TEST(ProductInfoRead, AuthAppIDIsACountUpTo2To31OrLookedUp) {
    const auto zero = readCase("reading.xml", "auth-zero");
    // The result is false, yet the missing binary name is reported as well: the reader goes on
    // checking after the first defect, so one reading shows both.
    EXPECT_FALSE(zero->result);
    EXPECT_TRUE(zero->reported("Zero - invalid AuthAppID specified for application"));
    EXPECT_TRUE(zero->reported("No binary name defined for application Zero"));

    const auto letters = readCase("reading.xml", "auth-letters");
    EXPECT_TRUE(letters->result);
    // Letters are no number, and unlike a plain 0 they lead to a lookup by name, which finds
    // family 7.
    EXPECT_EQ(letters->info.getAuthAppId(), 7u); // the family of the internal name
    EXPECT_EQ(letters->info.fileExtension, "hsnd");
    EXPECT_EQ(letters->info.getBinName(1, Version()), "halvion");
    EXPECT_FALSE(letters->reportedContaining("binary name"));

    const auto max = readCase("reading.xml", "auth-max");
    EXPECT_TRUE(max->result);
    // 2147483648 is 2 to the power 31, the highest number accepted; it does not fit a signed
    // 32-bit integer, so the field has to stay unsigned. The case auth-over goes beyond it and is
    // refused.
    EXPECT_EQ(max->info.getAuthAppId(), 2147483648u);
    EXPECT_EQ(max->info.getHostMode(), 2u);
    EXPECT_TRUE(max->reported("Pa Reader Max - no file extension specified for application"));
    // A valid number teaches the family table the product's family.
    EXPECT_EQ(OV::RD3::productFamilyTable().numberFor("Pa Reader Max"), 2147483648u);

    const auto over = readCase("reading.xml", "auth-over");
    EXPECT_FALSE(over->result);
}

TEST(ProductInfoRead, RelevanceAndVisibilityDeriveEachOther) {
    const auto five = readCase("reading.xml", "relevance-five");
    ASSERT_TRUE(five->result);
    const auto& values = five->info.getVisibility().values;
    ASSERT_EQ(values.size(), 1u); // the document's Visibility is not read
    // The entry is derived from the product's relevance: application 5 gives visibility 2 for
    // target 1, and the same application is what getPoweredBy returns.
    EXPECT_EQ(values[0].second, 2u);
    EXPECT_EQ(values[0].first.target, 1u);
    EXPECT_EQ(five->info.getPoweredBy(), 5u);

    const auto native = readCase("reading.xml", "visibility-native");
    ASSERT_TRUE(native->result);
    // Here the derivation runs the other way: the visibility yields application 7, marked as
    // native content, in a single entry.
    EXPECT_EQ(native->info.getPoweredBy(), 7u);
    const auto& entries = native->info.getApplicationEntries(Version());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].application, 7u);
    EXPECT_TRUE(entries[0].nativeContent);
    const auto list = native->info.getApplicationRelevanceList();
    ASSERT_EQ(list.size(), 1u);
    // An unset bound comes out as an empty optional, so that callers need not tell an empty
    // Version from a real one.
    EXPECT_FALSE(list[0].minProductVersion.has_value());
    ASSERT_EQ(list[0].entries.size(), 1u);
    EXPECT_FALSE(list[0].entries[0].minVersion.has_value());
}

TEST(ProductInfoRead, EngineVersionNeedsAnAdmittedVersion) {
    const auto without = readCase("reading.xml", "engine-no-version");
    // The missing version leaves engineVersion empty, but the engine's name is still used to find
    // the application.
    EXPECT_TRUE(without->info.engineVersion.isEmpty());
    EXPECT_EQ(without->info.getPoweredBy(), 7u); // the Engine name, not the PoweredBy text

    const auto with = readCase("reading.xml", "engine-version");
    EXPECT_EQ(with->info.engineVersion, Version(3, 1, 0, 0));
}

TEST(ProductInfoRead, DriverWithoutRegKeyLogsNothingAboutIt) {
    const auto r = readCase("reading.xml", "driver");
    ASSERT_TRUE(r->result);
    EXPECT_FALSE(r->reportedContaining("RegKey"));
    // No name is put in place of the key here, in contrast to the snpid-short case, and no message
    // is written.
    EXPECT_EQ(r->info.getRegKey(), "");
    EXPECT_FALSE(r->info.regKey.isPresent());
}

TEST(ProductInfoRead, AnExternalEntityBringsNoFileBytes) {
    const auto r = readCase("entity.xml", "entity");
    // The test reads the secret file itself first. If it were missing or empty, its text could
    // never turn up in the name and the check below would prove nothing.
    std::ifstream secret(pa50test::fixturePath("secret.txt"));
    std::stringstream bytes;
    bytes << secret.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    // Either no name at all or the literal reference, never the file's text.
    EXPECT_EQ(r->info.getName().find("SECRET"), std::string::npos);
}

TEST(ProductInfoRead, ReadingAgainStartsEmpty) {
    auto r = readCase("records.xml", "libraries");
    ASSERT_TRUE(r->result);
    // The first reading must have filled the maps, or finding them empty after the second would
    // show nothing.
    ASSERT_FALSE(r->info.pluginIds.empty());
    // The document has to outlive the reading, because a pugixml node is only a handle into it.
    const auto doc = pa50test::loadFixture("reading.xml");
    // The same object is read into again. What the driver does not mention must be reset and not
    // carried over from the libraries case.
    ASSERT_TRUE(r->info << pa50test::productOf(*doc, "driver"));
    EXPECT_TRUE(r->info.pluginIds.empty());
    EXPECT_TRUE(r->info.factoryLibraries.empty());
    EXPECT_EQ(r->info.getName(), "Driver");
    EXPECT_EQ(r->info.getAuthAppId(), 0u);
}

TEST(ProductInfoRead, FlavoursReportThroughTheProductsHook) {
    const auto r = readCase("reading.xml", "flavour-bundle");
    ASSERT_TRUE(r->result);
    ASSERT_EQ(r->info.flavours.size(), 1u);
    // The message begins with the flavour's name, Inner, but arrives among the product's reports:
    // a flavour has no separate place to report to.
    EXPECT_TRUE(r->reported("Inner - no SNPID in bundle declaration"));
}

TEST(ProductInfoRead, ReadTextTakesTheFirstAdmittedChild) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<P><A platform='Mac'>mac</A><A platform='Linux'>linux</A><A>any</A></P>"));
    // The starting text shows that a failed search leaves the argument alone, so a caller may put
    // a default there beforehand.
    std::string text = "kept";
    EXPECT_FALSE(OV::RD3::readText(doc.child("P"), "B", text));
    EXPECT_EQ(text, "kept");
    // The Mac element is refused and two admitted ones remain. The first in document order wins,
    // so "linux" is returned and "any" is not reached.
    EXPECT_TRUE(OV::RD3::readText(doc.child("P"), "A", text));
    EXPECT_EQ(text, "linux");
}
