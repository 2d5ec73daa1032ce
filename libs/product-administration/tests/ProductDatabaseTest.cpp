// The product database: installation changes against pal.db rows written by the sqlite3 tool, display-name
// conflicts, bundles and upgrade members, factory-library products, supersessions, the complete scan's
// pruning, removal and unlinking, and the engine's product database.
#include "ProductDatabaseTestSupport.h"

#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/UnitTestMode_RD3.h"
#include "product-administration/productinfo/VST3BundleMap_RD3.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OV::RD3 {
namespace {

using namespace ProductDatabaseTestSupport;
using namespace InstalledProductTestSupport;

// Drives the product database over a real store, a pal.db file, registry keys and log files, then
// checks product states, links between products and the exact log lines. Many tests build products
// from small XML texts, put them in with storeProduct or addDetectedProduct, run one step such as
// assignBundleMembers or detectSupersessions, and look products up again by UPID, number or
// display name. The steps depend on order: bundles and supersessions see only what was added
// before. Looped tests clear the database first where cases reuse a UPID or a name. Log checks
// count a phrase, so an extra line fails as surely as a missing one.
class ProductDatabaseTest : public ProductDatabaseFixture {};

// Each case gets its own UPID (1 to 6), so a row left in pal.db by one case cannot match the
// product of another.
TEST_F(ProductDatabaseTest, InstallationChangeComparesWithTheStoredVersion) {
    const struct {
        const char* type;
        const char* row; // none: no inst_state row
        uint32_t state;
        uint32_t change;
        const char* text;
    } cases[] = {
        {"content", nullptr, Installed, 2, "Product is a new installation (id={} v1.2.0.0): Lib"},
        {"content", "1.2.0.0", Installed, 1, "Product was already installed (id={} v.1.2.0.0): Lib"},
        {"content", "1.1.5.0", Installed, 3, "Product was updated (id={} v.1.1.5.0 -> v.1.2.0.0): Lib"},
        {"content", "2.0.0.0", Installed, 1, "Product was already installed (id={} v.1.2.0.0): Lib"},
        {"app", "1.0.0.0", Installed, 3, "Product was updated (id={} v.1.0.0.0 -> v.1.2.0.0): Lib"},
        // A member that is not installed by itself is not compared: its lower row would say "updated".
        {"content", "1.0.0.0", BundleMemberOnly, 0,
         "Product is part of a bundle but is not installed (id={} v.0.0.0.0 -> v.1.2.0.0): Lib"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.row ? c.row : "no row"));
        ++n;
        // The row has to be in pal.db before storeProduct runs, because the comparison happens
        // there. A null row leaves the UPID unknown, which is the new-installation case.
        if (c.row) putInstalledRow(n, c.row);
        auto p = product(ownInfo(productXml(n, "Lib", c.type)), c.state);
        // Three parts are parsed, while the log shows four: 1.2.0 appears as 1.2.0.0.
        const GP::Version version = GP::parseVersionString("1.2.0");
        // Content products carry their version as the content version, others per target. The
        // std::string makes this compare characters; two char pointers would compare addresses.
        if (std::string(c.type) == "content")
            p->setContentVersion(version);
        else
            p->setTargetVersion(TargetStandalone, version);
        // Opened only now, so that the log holds nothing but the storeProduct call. text() closes
        // the log before it reads the file, so later output is not captured.
        LogCapture log(logFile());
        EXPECT_TRUE(db->storeProduct(p));
        EXPECT_EQ(p->getInstallationChange(), c.change);
        // The text comes from the table at run time, so fmt cannot check it while compiling and
        // needs fmt::runtime. Its single {} takes the UPID text.
        EXPECT_EQ(countOf(log.text(), fmt::format(fmt::runtime(c.text), upidText(n))), 1u);
    }
    // The same UPID again is dropped: the set keeps the first.
    auto again = product(ownInfo(productXml(1, "Other", "content")), Installed);
    // UPID 1 was stored by the first case. The refusal must leave both the name found under it and
    // the number of products as they were.
    EXPECT_FALSE(db->storeProduct(again));
    EXPECT_EQ(db->findProductByUPID(upid(1))->getName(), "Lib");
    EXPECT_EQ(db->size(), std::size(cases));
}

// Both products are named "Shared", and the loser is shown under its internal name. An application
// with an internal name loses to a bundle with one, whichever came first. At equal rank the
// smaller value loses: 3 against 5 renames the existing product, 5 against 3 the new one, and a
// tie renames the new one. With -2 against 1 the existing product loses; an unsigned comparison
// would take -2 for the larger value.
TEST_F(ProductDatabaseTest, NameConflictsGiveOneOfTheProductsItsInternalName) {
    const struct {
        const char* label;
        const char* existingType;
        const char* existingInternal; // empty: the internal name is the name
        // Goes into the XML as the Value element, which decides only between products of equal
        // rank.
        int existingValue;
        const char* newType;
        const char* newInternal;
        int newValue;
        bool sameUPID;
        // Which one shows its internal name: 'e'xisting, 'n'ew or '-' none.
        char renamed;
    } cases[] = {
        {"rank 2 against a bundle with an internal name", "bundle", "Set", 0, "app", "Tool", 0, false, 'n'},
        {"a bundle against rank 2", "app", "Tool", 0, "bundle", "Set", 0, false, 'e'},
        {"equal ranks, the new value greater", "app", "Old", 3, "app", "New", 5, false, 'e'},
        {"equal ranks, the new value smaller", "app", "Old", 5, "app", "New", 3, false, 'n'},
        {"equal ranks, negative values compare signed", "app", "Old", -2, "app", "New", 1, false, 'e'},
        {"equal values mark the new one", "app", "Old", 4, "app", "New", 4, false, 'n'},
        {"two rank-0 products", "app", "", 1, "app", "", 2, false, '-'},
        // Stored first, the second copy of a UPID is dropped before it could rename the one it met.
        {"a dropped product flags nobody", "app", "Tool", 0, "bundle", "Set", 0, true, '-'},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        db->clear();
        // Two UPIDs per case: n for the existing product and n + 1 for the new one, so 2 and 3,
        // then 4 and 5. The sameUPID case uses n for both.
        n += 2;
        // An empty internal name leaves the InternalName element out altogether, which makes the
        // rank-0 products of the table.
        const auto xml = [](int id, const char* type, const char* internal, int value) {
            return productXml(id, "Shared", type, fmt::format("<Value>{}</Value>", value), internal);
        };
        auto existing =
            product(ownInfo(xml(n, c.existingType, c.existingInternal, c.existingValue)), Installed);
        db->addDetectedProduct(existing);
        auto fresh =
            product(ownInfo(xml(c.sameUPID ? n : n + 1, c.newType, c.newInternal, c.newValue)), Installed);
        // Starts after the first product is in, so that only the second addition can contribute
        // conflict lines.
        LogCapture log(logFile());
        db->addDetectedProduct(fresh);
        const std::string text = log.text();

        const bool existingRenamed = c.renamed == 'e';
        const bool newRenamed = c.renamed == 'n';
        EXPECT_EQ(existing->getDisplayName(), existingRenamed ? c.existingInternal : "Shared");
        EXPECT_EQ(fresh->getDisplayName(), newRenamed ? c.newInternal : "Shared");
        // The display-name index follows the renamed product.
        if (c.renamed != '-') {
            // Only the renamed product moves in the index. The other one must still be found under
            // "Shared", even where the new product took that name over from the existing one.
            const auto& renamed = existingRenamed ? existing : fresh;
            EXPECT_EQ(db->findProductByDisplayName(renamed->getDisplayName()), renamed);
            EXPECT_EQ(db->findProductByDisplayName("Shared"), existingRenamed ? fresh : existing);
            EXPECT_EQ(countOf(text, std::string("Setting display name for ") +
                                        (existingRenamed ? "existing" : "new") +
                                        " product: " + renamed->getDisplayName()),
                      1u);
        }
        // The conflict is logged even when neither product can be renamed. It is missing only for
        // the repeated UPID, which is dropped before names are compared.
        EXPECT_EQ(countOf(text, "Naming conflict: Shared"), c.sameUPID ? 0u : 1u);
        EXPECT_EQ(countOf(text, "ERROR: No internal names given for conflicting products"),
                  std::string(c.label) == "two rank-0 products" ? 1u : 0u);
    }
}

// Member texts carry a letter after the number: "150A" names the product numbered 150. The numbers
// 153 and 154 belong to flavours of Synth, so the bundles Upgrade and Plain name a product that
// First already holds.
TEST_F(ProductDatabaseTest, BundlesTakeTheirMembersAndUpgradeMembers) {
    // A member with an upgrade flavour (value 5) and a plain one (value 0).
    auto member = product(
        ownInfo(productXml(1, "Synth", "app",
                           "<SNPID>150</SNPID><Flavour><Name>Synth Plus</Name><FlavourValue>5</FlavourValue>"
                           "<SNPID>153</SNPID></Flavour><Flavour><Name>Synth Lite</Name>"
                           "<FlavourValue>0</FlavourValue><SNPID>154</SNPID></Flavour>")),
        Installed);
    // Not installed by itself; its state shows what joining a bundle does to such a product.
    auto notInstalled = product(ownInfo(productXml(2, "Pad", "content", "<SNPID>155</SNPID>")), NotInstalled);
    const auto bundleXml = [](int id, const std::string& name, int value, const std::string& members) {
        return productXml(id, name, "bundle",
                          fmt::format("<Value>{}</Value><Members>{}</Members>", value, members),
                          name + " Internal");
    };
    // Both members are present but only Synth is installed, so the bundle counts one installed
    // member and becomes Installed.
    auto first = product(ownInfo(bundleXml(10, "First", 1, "<Member>150A</Member><Member>155A</Member>")),
                         PossiblyBundle);
    auto upgrade = product(ownInfo(bundleXml(11, "Upgrade", 2, "<Member>153B</Member>")), PossiblyBundle);
    auto plain = product(ownInfo(bundleXml(12, "Plain", 3, "<Member>154C</Member>")), PossiblyBundle);
    // This bundle and the next both have an empty member list. Only this one is reported as a
    // legacy bundle, and that alone lets it end as Installed without any member.
    auto legacy = product(ownInfo(bundleXml(13, "Omnibund 3", 4, "")), PossiblyBundle);
    auto empty = product(ownInfo(bundleXml(14, "Omnibund 4", 5, "")), PossiblyBundle);
    // Everything is added before assignBundleMembers, which can link only products that are
    // already in the database.
    for (const auto& p : {member, notInstalled, first, upgrade, plain, legacy, empty})
        db->addDetectedProduct(p);
    EXPECT_TRUE(legacy->isLegacyBundle());
    EXPECT_FALSE(empty->isLegacyBundle());
    ASSERT_EQ(db->getBundles().size(), 5u);

    LogCapture log(logFile());
    db->assignBundleMembers();
    const std::string text = log.text();

    EXPECT_EQ(member->getBundleParent(), first.get());
    EXPECT_EQ(notInstalled->getBundleParent(), first.get());
    // Joining a bundle moves the state from NotInstalled to BundleMemberOnly, while a member that
    // is installed keeps its state.
    EXPECT_EQ(notInstalled->getInstallationState(), BundleMemberOnly);
    EXPECT_EQ(member->getInstallationState(), Installed);
    EXPECT_EQ(first->getInstallationState(), Installed);
    EXPECT_EQ(first->countInstalledMembers(), 1u);
    // Already a member under another text: an upgrade member where its flavour's value is above 0 only.
    EXPECT_EQ(upgrade->getUpgradeMemberCount(), 1u);
    // One upgrade member is enough to make a bundle Installed, although it has no ordinary member.
    EXPECT_EQ(upgrade->getInstallationState(), Installed);
    EXPECT_EQ(plain->getUpgradeMemberCount(), 0u);
    EXPECT_TRUE(plain->getMemberProducts().empty());
    // Its only member text leads to the flavour with value 0, so nothing is linked and the bundle
    // ends as NotInstalled.
    EXPECT_EQ(plain->getInstallationState(), NotInstalled);
    EXPECT_EQ(legacy->getInstallationState(), Installed);
    EXPECT_EQ(empty->getInstallationState(), NotInstalled);
    // The log uses the internal name, which bundleXml builds as the name followed by " Internal".
    EXPECT_EQ(countOf(text, "No bundle members detected for Plain Internal"), 1u);
    EXPECT_EQ(countOf(text, "No bundle members detected for Omnibund 4 Internal"), 1u);
    EXPECT_EQ(countOf(text, "No bundle members detected for Omnibund 3"), 0u);
    EXPECT_EQ(countOf(text, "assigning upgrade member to bundle: Synth"), 1u);
    // The two ordinary members of First. The upgrade line is not counted here, because "upgrade"
    // stands between "assigning" and "member" in it.
    EXPECT_EQ(countOf(text, "assigning member to bundle: "), 2u);
}

// Builds an application (UPID 1, number 151) whose XML declares a factory library with UPID 40.
// Adding the application is what creates the library product, so the tests look for UPID 40 right
// after that.
class FactoryLibraryTest : public ProductDatabaseFixture {
protected:
    // `directory` is the whole Directory element, so that a caller can also set its mode
    // attribute. `more` carries the application id; passing an empty text leaves it out.
    static std::string appXml(const std::string& directory,
                              const std::string& more = "<AuthAppID>9</AuthAppID>",
                              const std::string& name = "App") {
        return productXml(1, name, "app",
                          "<SNPID>151</SNPID><RegKey>PaApp</RegKey>" + more +
                              "<FactoryLibrary><Name>Factory</Name><UPID>" + upidText(40) + "</UPID>" +
                              directory + "</FactoryLibrary>");
    }
    // Content folder and version are set before the product is added, because the library product
    // takes both from its parent at that moment.
    ProductDB::ProductPtr addParent(const std::string& xml, uint32_t state) {
        auto parent = product(ownInfo(xml), state);
        parent->setContentDir("/content", true);
        parent->setContentVersion(GP::parseVersionString("2.1.0"));
        db->addDetectedProduct(parent);
        return parent;
    }
};

// A colon separates folder levels, so "A:B" under /content gives /content/A/B. Any ".." level is
// refused, even in "A:..:x", which would still end below /content. Absolute paths, a leading colon
// and "." (the content folder itself) are refused too.
TEST_F(FactoryLibraryTest, SubdirectoriesStayBelowTheContentFolder) {
    const struct {
        const char* directory;
        const char* expected; // null: no factory-library product
    } cases[] = {
        {"A:B", "/content/A/B"}, {"Lib", "/content/Lib"}, {"../x", nullptr}, {"A:..:x", nullptr},
        {"/abs", nullptr},       {":abs", nullptr},       {".", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        db->clear();
        // Counted after the clear and before the parent is made. The parent's information belongs
        // to the test and not to the pool, so only a library product can raise the count.
        const size_t poolBefore = store->getPool().inUseCount();
        auto parent = addParent(appXml(std::string("<Directory>") + c.directory + "</Directory>"), Installed);
        auto library = db->findProductByUPID(upid(40));
        if (c.expected == nullptr) {
            // A refused directory costs only the library: the application itself stays in the
            // database.
            EXPECT_EQ(library, nullptr);
            EXPECT_EQ(db->size(), 1u);
            continue;
        }
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->getContentDir(), fs::path(c.expected));
        // The library's install folder is the parent's content folder, not a folder of its own.
        EXPECT_EQ(library->getInstallDir(TargetStandalone), fs::path("/content"));
        EXPECT_EQ(library->getInstallationState(), FactoryLibraryOfApplication);
        EXPECT_EQ(library->getProductType(), ProductTypeContent);
        EXPECT_EQ(library->getParentUPID(), upid(1));
        EXPECT_TRUE(library->isFactoryLibraryProduct());
        EXPECT_FALSE(parent->isFactoryLibraryProduct());
        EXPECT_EQ(library->getInstalledVersion(TargetAny).toText(3), "2.1.0");
        EXPECT_EQ(library->getContentVersion().toText(3), "2.1.0");
        // The library shares its parent's number, which makes the lookup by number below ambiguous
        // unless the application is preferred.
        EXPECT_EQ(library->getSNPID(), PA::SNPID::fromString("151"));
        EXPECT_EQ(library->getRegistryKey(), "PaApp");
        std::vector<int> applications;
        library->getRelevantApplicationIds(applications);
        // The braces make a list holding the single number 5; parentheses would make five zeros.
        EXPECT_EQ(applications, std::vector<int>{5});
        // Looked up by its number, the application is found, not its factory library.
        EXPECT_EQ(db->findProductBySNPID(PA::SNPID::fromString("151")), parent);
        // Nothing was written for the library product.
        EXPECT_FALSE(fs::exists(cacheFile("PaApp")));
        // Its information came from the store's pool and goes back with the product.
        EXPECT_EQ(store->getPool().inUseCount(), poolBefore + 1);
        // The test's own handles have to go before the count is taken again. A product that is
        // still held would keep its information out of the pool after the clear.
        parent.reset();
        library.reset();
        db->clear();
        EXPECT_EQ(store->getPool().inUseCount(), poolBefore);
    }
}

// Two separate reasons: the first application is installed but has application id 0, the second
// has an id but is not installed. In both cases the application is still added.
TEST_F(FactoryLibraryTest, ApplicationsWithoutNumberOrInstallationGetNone) {
    // (A name that no family of the process knows, so that no number comes from there.)
    const auto parent = addParent(appXml("<Directory>Lib</Directory>", "", "Unnumbered"), Installed);
    EXPECT_EQ(parent->getApplicationId(), 0u);
    EXPECT_EQ(db->findProductByUPID(upid(40)), nullptr);
    db->clear();
    addParent(appXml("<Directory>Lib</Directory>"), NotInstalled);
    EXPECT_EQ(db->findProductByUPID(upid(40)), nullptr);
    EXPECT_EQ(db->size(), 1u);
}

// In registry mode the element's text is the name of a value under the application's key, and that
// value is the folder. It is used as it stands, so it may lie outside the content folder.
TEST_F(FactoryLibraryTest, RegistryModeReadsTheNamedValueOfTheApplication) {
    // The registry outlives db->clear(), so the second pass has to delete the value that the first
    // one wrote.
    for (const bool withValue : {true, false}) {
        SCOPED_TRACE(withValue);
        db->clear();
        putText(RegistryHive::Machine, makerKey("PaApp"), "InstallDir", "/opt/app");
        putText(RegistryHive::Machine, makerKey("PaApp"), "ContentDir", "/content");
        putText(RegistryHive::Machine, makerKey("PaApp"), "ContentVersion", "2.1.0");
        if (withValue)
            putText(RegistryHive::Machine, makerKey("PaApp"), "LibraryDir", "/elsewhere/lib");
        else
            OV::PLATFORM::RegistryStore::forHive(RegistryHive::Machine)
                ->deleteValue(makerKey("PaApp"), "LibraryDir");
        // Goes through detectProduct, so that install folder, content folder and version come from
        // the registry. It succeeds in both passes: a missing library value does not stop the
        // application from being detected.
        EXPECT_TRUE(db->detectProduct(ownInfo(appXml("<Directory mode=\"registry\">LibraryDir</Directory>")),
                                      VST3BundleMap()));
        const auto parent = db->findProductByUPID(upid(1));
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->getInstallationState(), Installed);
        const auto library = db->findProductByUPID(upid(40));
        if (!withValue) {
            EXPECT_EQ(library, nullptr);
            continue;
        }
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->getContentDir(), fs::path("/elsewhere/lib"));
    }
}

// Builds applications that declare which UPIDs they supersede, and the exact log line expected for
// each pair. An entry can bound the version of the superseding product, of the superseded one, or
// neither.
class SupersessionTest : public ProductDatabaseFixture {
protected:
    // An application with UPID n, installed version `version` (empty: none) and supersession entries.
    ProductDB::ProductPtr add(int n, const std::string& name, uint32_t state, const char* version,
                              const std::string& supersessions) {
        auto p = product(ownInfo(productXml(n, name, "app", supersessions)), state);
        if (version) p->setTargetVersion(TargetStandalone, GP::parseVersionString(version));
        // Every call needs a new UPID, since a repeated one is refused and fails here.
        EXPECT_TRUE(db->storeProduct(p));
        return p;
    }
    // `own` is put on the Supersession element and bounds the declaring product; `other` is put on
    // the UPID element and bounds the named one. Both are appended straight to the tag name, so
    // they must begin with a space.
    static std::string supersedes(int n, const std::string& own = {}, const std::string& other = {}) {
        return "<Supersession" + own + "><UPID" + other + ">" + upidText(n) + "</UPID></Supersession>";
    }
    // The wording says "installed product" for both sides, even when the superseded one is not
    // installed, as with Epsilon.
    static std::string line(const Product& superseded, const Product& by) {
        return fmt::format(
            "Found supersession: installed product '{}' (version = {}, UPID = {}) is superseded "
            "by installed product '{}' (version = {}, UPID = {})",
            superseded.getName(), superseded.getInstalledVersion(TargetAny).toText(4),
            toString(superseded.getUPID()), by.getName(), by.getInstalledVersion(TargetAny).toText(4),
            toString(by.getUPID()));
    }
};

// Four pairs hold: Beta by Alpha, Alpha by Beta, and Epsilon by Gamma and by Delta. Three products
// name Eta and none succeeds: Zeta is a factory library and not Installed, Theta is 1.0.0 where
// 2.0 is the least, and Iota admits Eta only up to 0.5 while it is 1.0.0.
TEST_F(SupersessionTest, InstalledProductsMarkWhatTheirListsAdmit) {
    auto a = add(1, "Alpha", Installed, "2.0.0", supersedes(2));
    auto b = add(2, "Beta", Installed, "1.0.0", supersedes(1));                   // a and b: mutual
    // The repeated entry must give one log line, not two.
    auto c = add(3, "Gamma", Installed, "3.0.0", supersedes(5) + supersedes(5));  // one UPID twice
    auto d = add(4, "Delta", Installed, "1.0.0", supersedes(5) + supersedes(99)); // 99: no product
    auto e = add(5, "Epsilon", NotInstalled, nullptr, ""); // superseded whatever its state
    auto f = add(6, "Zeta", FactoryLibraryOfApplication, "1.0.0", supersedes(7));
    auto g = add(7, "Eta", Installed, "1.0.0", "");
    auto h = add(8, "Theta", Installed, "1.0.0", supersedes(7, " minVersion=\"2.0\"")); // own version outside
    auto i = add(9, "Iota", Installed, "1.0.0", supersedes(7, {}, " maxVersion=\"0.5\"")); // other outside

    LogCapture log(logFile());
    db->detectSupersessions();
    const std::string text = log.text();

    EXPECT_TRUE(a->isSuperseded());
    EXPECT_TRUE(b->isSuperseded());
    EXPECT_TRUE(e->isSuperseded());
    for (const auto& p : {c, d, f, g, h, i})
        EXPECT_FALSE(p->isSuperseded()) << p->getName();
    EXPECT_EQ(countOf(text, line(*b, *a)), 1u);
    EXPECT_EQ(countOf(text, line(*a, *b)), 1u);
    EXPECT_EQ(countOf(text, line(*e, *c)), 1u);
    EXPECT_EQ(countOf(text, line(*e, *d)), 1u);
    EXPECT_EQ(countOf(text, "Found supersession: "), 4u);
    // Marking changes nothing else.
    EXPECT_EQ(e->getInstallationState(), NotInstalled);
    EXPECT_EQ(db->size(), 9u);

    // A product that comes later is not marked until the next complete scan.
    auto later = product(ownInfo(productXml(20, "Later", "app")), Installed);
    // Stored before the product it names. Marking happens only in detectSupersessions, so storing
    // the named product afterwards marks nothing.
    auto namer = add(21, "Namer", Installed, "1.0.0", supersedes(20));
    EXPECT_TRUE(db->storeProduct(later));
    EXPECT_FALSE(later->isSuperseded());
}

TEST_F(SupersessionTest, AnUnsetOwnVersionWithABoundedDeclarationSupersedesNothing) {
    // The second declaration would hold, but the first bounds the own version and ends the test.
    auto p = add(1, "Own", Installed, nullptr,
                 "<Supersession minVersion=\"1.0\"><UPID>" + upidText(2) +
                     "</UPID></Supersession><Supersession><UPID>" + upidText(2) + "</UPID></Supersession>");
    auto q = add(2, "Other", Installed, "1.0.0", "");
    auto r = add(3, "Unbounded", Installed, nullptr, supersedes(2));
    db->detectSupersessions();
    EXPECT_TRUE(q->isSuperseded()); // by r: no bounds, so its unset version counts
    // Shows which product did the marking: isSuperseded alone would not tell r from p, as both
    // name UPID 2.
    EXPECT_EQ(r->getSupersededProducts().count(q.get()), 1u);
    EXPECT_TRUE(p->getSupersededProducts().empty());
}

// The products are stored in the order 2, 1 and share one number, so removing UPID 1 first shows
// that insertion order does not count. The result is 0 when a product was removed and 12 when none
// matches, which includes the empty number.
TEST_F(ProductDatabaseTest, RemovingAnSNPIDTakesTheFirstProductInUPIDOrder) {
    auto second = product(ownInfo(productXml(2, "Second", "content", "<SNPID>150</SNPID>")), Installed);
    auto first = product(ownInfo(productXml(1, "First", "content", "<SNPID>150</SNPID>")), Installed);
    ASSERT_TRUE(db->storeProduct(second));
    ASSERT_TRUE(db->storeProduct(first));
    const PA::SNPID snpid = PA::SNPID::fromString("150");
    EXPECT_EQ(db->removeProduct(snpid), 0);
    EXPECT_EQ(db->findProductByUPID(upid(1)), nullptr);
    EXPECT_NE(db->findProductByUPID(upid(2)), nullptr);
    EXPECT_EQ(db->removeProduct(snpid), 0);
    EXPECT_EQ(db->size(), 0u);
    EXPECT_EQ(db->removeProduct(snpid), 12);
    EXPECT_EQ(db->removeProduct(PA::SNPID()), 12);
}

// Links between products are plain pointers, so an erased product must be taken out of every
// bundle that holds it, or the bundle would keep a pointer to freed memory.
TEST_F(ProductDatabaseTest, ErasedProductsLeaveNoLinksBehind) {
    auto member = product(ownInfo(productXml(1, "Member", "content", "<SNPID>150</SNPID>")), Installed);
    auto other =
        product(ownInfo(productXml(2, "Upgrade", "app",
                                   "<SNPID>151</SNPID><Flavour><Name>Up</Name><FlavourValue>2</FlavourValue>"
                                   "<SNPID>152</SNPID></Flavour>")),
                Installed);
    auto bundle = product(
        ownInfo(productXml(3, "Set", "bundle", "<SNPID>160</SNPID><Members><Member>150</Member></Members>")),
        PossiblyBundle);
    auto bundle2 = product(
        ownInfo(productXml(4, "Set2", "bundle", "<SNPID>161</SNPID><Members><Member>151</Member></Members>")),
        PossiblyBundle);
    for (const auto& p : {member, other, bundle, bundle2})
        db->addDetectedProduct(p);
    db->assignBundleMembers();
    other->setMemberText("elsewhere");
    // 152 is the number of a flavour with value 2. The product already belongs to bundle2 under
    // another text, so it joins this bundle as an upgrade member and keeps its parent.
    db->assignBundleMember(*bundle, BundleMember("152"));
    ASSERT_EQ(member->getBundleParent(), bundle.get());
    ASSERT_EQ(bundle->getUpgradeMemberCount(), 1u);

    // The bundle goes: its member's parent link with it.
    EXPECT_EQ(db->removeProduct(PA::SNPID::fromString("160")), 0);
    EXPECT_EQ(member->getBundleParent(), nullptr);
    EXPECT_EQ(db->getBundles().size(), 1u);

    // A member goes and is freed: the bundle that held it must not count it any more.
    EXPECT_EQ(db->removeProduct(PA::SNPID::fromString("151")), 0);
    // Drops the test's last handle. A pointer left behind in bundle2 would be dangling when the
    // next lines walk its members.
    other.reset();
    EXPECT_EQ(bundle2->countInstalledMembers(), 0u);
    EXPECT_TRUE(bundle2->getMemberProducts().empty());
    EXPECT_EQ(bundle->getUpgradeMemberCount(), 0u);
}

// Of the three calls the first creates the product, the second finds it, and the third fails
// because the store has no number 151. "Creating new" is logged before the store is asked, so it
// appears twice, once for the failing call.
TEST_F(ProductDatabaseTest, GetOrCreateProductUsesTheStoreWithoutTheDetectionSteps) {
    storedInfo(productXml(1, "Known", "content", "<SNPID>150</SNPID>"));
    LogCapture log(logFile());
    const auto made = db->getOrCreateProduct(PA::SNPID::fromString("150"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(db->getOrCreateProduct(PA::SNPID::fromString("150")), made);
    EXPECT_EQ(db->getOrCreateProduct(PA::SNPID::fromString("151")), nullptr);
    const std::string text = log.text();
    EXPECT_EQ(countOf(text, "Product was not detected - creating new"), 2u);
    EXPECT_EQ(countOf(text, "ERROR: Product not known!"), 1u);
    EXPECT_EQ(countOf(text, "adding product to db"), 0u);
}

// Covers detection from registry values: a complete scan with its pruning, and repeated detection
// of a single product.
class CompleteScanTest : public ProductDatabaseFixture {};

// The only registry values written are the host's install folder, in the first pass, and the
// library's content folder. The plain engine therefore depends on the host alone: it is kept as
// DetectedEngineKept with one and dropped without. The engine that is a bundle member goes in both
// passes.
TEST_F(CompleteScanTest, CandidatesNeedAHostAndNothingUninstalledRemains) {
    for (const bool hostInstalled : {true, false}) {
        SCOPED_TRACE(hostInstalled);
        // The products go before the store, since they were built on informations that the store
        // owns. Clearing the store lets the second pass add the same six again.
        db->clear();
        store->clear();
        // The scans keep what they read in the installed-products cache.
        fs::remove_all(cacheFolder());
        // Without this the host's value from the first pass would still be there when the second
        // expects no host.
        for (const char* key : {"PaApp", "PaPlugin", "PaDriver", "PaLib", "PaBundle", "PaThing"})
            OV::PLATFORM::RegistryStore::forHive(RegistryHive::Machine)->deleteTree(makerKey(key));
        if (hostInstalled) putText(RegistryHive::Machine, makerKey("PaApp"), "InstallDir", "/opt/host");
        putText(RegistryHive::Machine, makerKey("PaLib"), "ContentDir", "/lib");

        storedInfo(productXml(1, "Host", "app",
                              "<SNPID>151</SNPID><RegKey>PaApp</RegKey><HostMode>host</HostMode>", "Z Host"));
        storedInfo(productXml(2, "Engine", "app",
                              "<SNPID>152</SNPID><RegKey>PaPlugin</RegKey><HostMode>engine</HostMode>",
                              "B Engine"));
        storedInfo(productXml(3, "Member engine", "app",
                              "<SNPID>153</SNPID><RegKey>PaDriver</RegKey><HostMode>engine</HostMode>",
                              "C Member"));
        storedInfo(
            productXml(4, "Library", "content", "<SNPID>154</SNPID><RegKey>PaLib</RegKey>", "A Library"));
        storedInfo(productXml(5, "Set", "bundle",
                              "<SNPID>155</SNPID><RegKey>PaBundle</RegKey>"
                              "<Members><Member>153</Member></Members>",
                              "D Set"));
        storedInfo(
            productXml(6, "Nothing", "utility", "<SNPID>156</SNPID><RegKey>PaThing</RegKey>", "E Nothing"));

        std::vector<std::string> names;
        std::vector<uint64_t> indexes;
        // The callback runs once for each information in the store, including products that turn
        // out not to be installed. `current` counts from 0, so the last of 6 is 5.
        db->scanInstalledProducts(VST3BundleMap(),
                                  [&](const std::string& name, const PA::tProgressData& progress) {
                                      names.push_back(name);
                                      indexes.push_back(progress.current);
                                      EXPECT_EQ(progress.total, 6u);
                                  });
        // The store's internal-name order.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Library", "Engine", "Member engine", "Set", "Nothing", "Host"}));
        EXPECT_EQ(indexes, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));

        for (const auto& p : db->getProducts()) {
            const uint32_t state = p->getInstallationState();
            EXPECT_TRUE(state == PossiblyBundle || state == Installed || state == DetectedEngineKept ||
                        state == FactoryLibraryOfApplication)
                << p->getName() << " " << state;
        }
        EXPECT_NE(db->findProductByUPID(upid(4)), nullptr);
        EXPECT_EQ(db->findProductByUPID(upid(6)), nullptr); // never found
        EXPECT_EQ(db->findProductByUPID(upid(3)), nullptr); // only a member of a bundle: 4
        EXPECT_EQ(db->findProductByUPID(upid(5)), nullptr); // a bundle without installed members
        const auto engine = db->findProductByUPID(upid(2));
        if (hostInstalled) {
            ASSERT_NE(engine, nullptr);
            EXPECT_EQ(engine->getInstallationState(), DetectedEngineKept);
            EXPECT_EQ(db->getHostProducts().size(), 1u);
            // Host, engine and library. Without a host only the library is left.
            EXPECT_EQ(db->size(), 3u);
        } else {
            EXPECT_EQ(engine, nullptr);
            EXPECT_EQ(db->size(), 1u);
        }
        // The separate list of bundles has to be pruned together with the products.
        EXPECT_TRUE(db->getBundles().empty());
    }
}

TEST_F(CompleteScanTest, ADetectedProductIsRescannedNotAddedTwice) {
    putText(RegistryHive::Machine, makerKey("PaLib"), "ContentDir", "/lib");
    ProductInfo* info =
        storedInfo(productXml(1, "Library", "content", "<SNPID>154</SNPID><RegKey>PaLib</RegKey>"));
    EXPECT_TRUE(db->detectProduct(info, VST3BundleMap()));
    const auto first = db->findProductByUPID(upid(1));
    LogCapture log(logFile());
    EXPECT_TRUE(db->detectProduct(info, VST3BundleMap()));
    // The log was opened after the first detection, so this one scan belongs to the second call.
    EXPECT_EQ(countOf(log.text(), "Product::scanProductInstallation Library"), 1u);
    EXPECT_EQ(db->size(), 1u);
    // The same object, not a replacement, so handles taken before the second detection still refer
    // to the current product.
    EXPECT_EQ(db->findProductByUPID(upid(1)), first);
    // Without a product number the UPID finds it.
    ProductInfo* plain = storedInfo(productXml(2, "Plain", "content", "<RegKey>PaSystem</RegKey>"));
    putText(RegistryHive::Machine, makerKey("PaSystem"), "ContentDir", "/plain");
    EXPECT_TRUE(db->detectProduct(plain, VST3BundleMap()));
    EXPECT_TRUE(db->detectProduct(plain, VST3BundleMap()));
    EXPECT_EQ(db->size(), 2u);
}

// The engine is one object for the whole process, so the test has to bring it back to an empty,
// uninitialised state before it ends.
TEST_F(ProductDatabaseTest, TheEngineMakesClearsAndSetsInstallFoldersOfItsProductDatabase) {
    Engine& engine = Engine::instance();
    ASSERT_EQ(engine.init(), 0);
    {
        // Held while the engine's database is read and filled. The block also ends the local
        // handle to that database before the engine is shut down.
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        const auto productDB = engine.getProductDB();
        ASSERT_NE(productDB, nullptr);
        EXPECT_EQ(productDB->getProductInfoDB(), engine.getProductInfoDB());
        // The product's information is owned by the test and freed in TearDown, so the engine's
        // database must have let go of the product by then; deInit does that.
        ASSERT_TRUE(productDB->storeProduct(product(ownInfo(productXml(1, "App", "app")), Installed)));
    }
    // With unit-test mode off the call must leave the stored product alone. The same call takes
    // effect once the mode is on.
    engine.setUnitTestInstallDir("/ignored");
    EXPECT_TRUE(engine.getProductDB()->findProductByUPID(upid(1))->getInstallDir(TargetStandalone).empty());
    setUnitTestsEnabled(true);
    engine.setUnitTestInstallDir("/unit/app");
    EXPECT_EQ(engine.getUnitTestInstallDir(), "/unit/app");
    EXPECT_EQ(engine.getProductDB()->findProductByUPID(upid(1))->getInstallDir(TargetVST),
              fs::path("/unit/app"));
    // The mode is not part of the engine, and deInit is not relied on to reset it, so it is
    // switched off by hand.
    setUnitTestsEnabled(false);
    engine.deInit();
    EXPECT_EQ(engine.getProductDB()->size(), 0u);
}

} // namespace
} // namespace OV::RD3
