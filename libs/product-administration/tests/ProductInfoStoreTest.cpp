// The product-information store: folder loads and update mode, the hint file, revisions, UPIDs taken from
// registry-key twins, conflicts, the product-number registry, bundle records, lookups, clearing and the
// product filter.
#include "ProductInfoStoreTestSupport.h"

#include "product-administration/engine/Engine_RD3.h"

#include <chrono>

using namespace pa51test;
using OV::PA::SNPID;
using OV::RD3::LogError;
using OV::RD3::ProductInfo;
using OV::RD3::ProductInfoDB;

namespace {

class ProductInfoStore : public StoreFixture {};

// A document of one product per file, for folders of several files.
std::string one(const Product& product) {
    return hints({product});
}

} // namespace

TEST_F(ProductInfoStore, UpdateModeReadsOnlyNewOrChangedFiles) {
    const auto dir = scratch();
    writeText(dir / "ProductHints.xml", one(Product().name("Hints").upid(kUpidA).regKey("KA")));
    writeText(dir / "B.xml", one(Product().name("B").upid(kUpidB).regKey("KB")));

    RecordingStore store;
    EXPECT_TRUE(store.loadProductInfosFromDirectory(dir, ProductInfoDB::UpdateMode));
    EXPECT_EQ(store.size(), 2u);
    EXPECT_TRUE(store.isHintFileSeen());
    EXPECT_EQ(store.getFileInfos().size(), 2u);

    store.lines.clear();
    EXPECT_TRUE(store.loadProductInfosFromDirectory(dir, ProductInfoDB::UpdateMode));
    EXPECT_EQ(store.count("Update mode - info file already known"), 2u);
    EXPECT_EQ(store.countStartingWith("ProductInfoDB::addProductInfo"), 0u);
    EXPECT_TRUE(store.isHintFileSeen());

    // A changed time stamp is read again; outside update mode every file is.
    const auto later = std::filesystem::last_write_time(dir / "B.xml") + std::chrono::seconds(5);
    std::filesystem::last_write_time(dir / "B.xml", later);
    store.lines.clear();
    EXPECT_TRUE(store.loadProductInfosFromDirectory(dir, ProductInfoDB::UpdateMode));
    EXPECT_EQ(store.countStartingWith("ProductInfoDB::addProductInfo: "), 1u);
    store.lines.clear();
    EXPECT_TRUE(store.loadProductInfosFromDirectory(dir, ProductInfoDB::ReadAll));
    EXPECT_EQ(store.countStartingWith("ProductInfoDB::addProductInfo: "), 2u);
    EXPECT_EQ(store.size(), 2u);
}

TEST_F(ProductInfoStore, WhichFilesAFolderLoadTakes) {
    const auto dir = scratch();
    writeText(dir / "producthints.xml", one(Product().name("Lower").upid(kUpidA).regKey("K1")));
    writeText(dir / "Info.XML", one(Product().name("Upper").upid(kUpidB).regKey("K2")));
    writeText(dir / "notes.txt", one(Product().name("Text").upid(kUpidC).regKey("K3")));
    writeText(dir / "old.xml.bak", one(Product().name("Backup").upid(kUpidC).regKey("K4")));
    std::filesystem::create_directories(dir / "sub");
    writeText(dir / "sub" / "Deep.xml", one(Product().name("Deep").upid(kUpidC).regKey("K5")));

    RecordingStore store;
    EXPECT_TRUE(store.loadProductInfosFromDirectory(dir, ProductInfoDB::ReadAll));
    EXPECT_FALSE(store.isHintFileSeen());
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.findProductInfoByUPID(upid(kUpidA))->getName(), "Lower");
    EXPECT_EQ(store.findProductInfoByUPID(upid(kUpidB))->getName(), "Upper");

    RecordingStore empty;
    EXPECT_FALSE(empty.loadProductInfosFromDirectory(dir / "sub" / "none", ProductInfoDB::ReadAll));
    EXPECT_FALSE(empty.loadProductInfosFromDirectory(dir / "notes.txt", ProductInfoDB::ReadAll));
}

TEST_F(ProductInfoStore, ReadProductInfoChecksThePathAndTheDocument) {
    const auto dir = scratch();
    writeText(dir / "Good.XML", one(Product().name("Good").upid(kUpidA)));
    writeText(dir / "Good.xml.bak", one(Product().name("Bak").upid(kUpidB)));
    writeText(dir / "Broken.xml", "<ProductHints><Product version=\"1\"><Name>Cut");
    RecordingStore store;
    EXPECT_TRUE(store.readProductInfo(dir / "Good.XML", ProductInfoDB::ReadAll));
    EXPECT_FALSE(store.readProductInfo(dir / "Good.xml.bak", ProductInfoDB::ReadAll));
    EXPECT_TRUE(store.logged("not a valid product info file!", LogError));
    EXPECT_FALSE(store.readProductInfo(dir / "Broken.xml", ProductInfoDB::ReadAll));
    EXPECT_FALSE(store.readProductInfo(dir / "Missing.xml", ProductInfoDB::ReadAll));
    EXPECT_EQ(store.count("could not load xml file!"), 2u);
    EXPECT_EQ(store.size(), 1u);
    const ProductInfo* good = store.findProductInfoByUPID(upid(kUpidA));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->fileTime, ProductInfoDB::getFileTime(dir / "Good.XML"));
    EXPECT_EQ(good->fileTime.time_of_day().fractional_seconds(), 0);
}

TEST_F(ProductInfoStore, AFileCaughtHalfWrittenIsReadAgain) {
    const auto file = scratch() / "Late.xml";
    const std::string complete = one(Product().name("Late").upid(kUpidA));
    writeText(file, complete.substr(0, complete.size() / 2));
    const auto stamp = std::filesystem::last_write_time(file);

    RecordingStore store;
    EXPECT_FALSE(store.loadProductInfosFromDirectory(scratch(), ProductInfoDB::UpdateMode));
    EXPECT_TRUE(store.getFileInfos().empty());

    // Completed within the same time stamp: still read, since the broken read recorded nothing.
    writeText(file, complete);
    std::filesystem::last_write_time(file, stamp);
    EXPECT_TRUE(store.loadProductInfosFromDirectory(scratch(), ProductInfoDB::UpdateMode));
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.getFileInfos().size(), 1u);
}

TEST_F(ProductInfoStore, TheInstallerFolderWithAHintFileDecides) {
    writeText(installerFolder() / "ProductHints.xml", one(Product().name("FromInstaller").upid(kUpidA)));
    writeText(regdeskProgramFolder() / "Other.xml", one(Product().name("FromRegdesk").upid(kUpidB)));

    RecordingStore first;
    // The installer folder gave the hint file: the Regdesk folders are not read.
    first.loadProductInfos();
    EXPECT_TRUE(first.isHintFileSeen());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first.findProductInfoByUPID(upid(kUpidA)), nullptr);
    // Nor later, as long as the installer folder yields a file, read or unchanged.
    first.loadProductInfos();
    EXPECT_EQ(first.size(), 1u);

    // Without a hint file both folders are read.
    std::filesystem::rename(installerFolder() / "ProductHints.xml", installerFolder() / "Installer.xml");
    RecordingStore second;
    second.loadProductInfos();
    EXPECT_EQ(second.size(), 2u);
    EXPECT_FALSE(second.isHintFileSeen());
}

TEST_F(ProductInfoStore, RevisionsReplaceOrAreDroppedInEitherOrder) {
    const struct {
        unsigned first;
        unsigned second;
        const char* stays;
    } cases[] = {{1, 2, "Second"}, {2, 1, "First"}, {3, 3, "First"}};
    for (const auto& c : cases) {
        RecordingStore store;
        EXPECT_TRUE(store.readText(one(Product().name("First").upid(kUpidA).revision(c.first).regKey("K1"))));
        EXPECT_TRUE(
            store.readText(one(Product().name("Second").upid(kUpidA).revision(c.second).regKey("K2"))));
        ASSERT_EQ(store.size(), 1u);
        const ProductInfo* info = store.findProductInfoByUPID(upid(kUpidA));
        EXPECT_EQ(info->getName(), c.stays) << c.first << " " << c.second;
        EXPECT_EQ(store.getPool().inUseCount(), 1u);
        // The registry-key index follows the stored info.
        ASSERT_EQ(store.getRegKeyIndex().size(), 1u);
        EXPECT_EQ(store.getRegKeyIndex().begin()->first, info->getRegKey());
        EXPECT_EQ(store.getRegKeyIndex().begin()->second, info);
    }
}

TEST_F(ProductInfoStore, AnInfoWithoutUPIDTakesItsRegistryKeyTwins) {
    RecordingStore store;
    EXPECT_TRUE(store.readText(one(Product().name("Real").upid(kUpidA).revision(1).regKey("Shared"))));
    ProductInfo* replaced = nullptr;
    EXPECT_TRUE(store.readText(one(Product().name("NoUPID").revision(2).regKey("Shared")), &replaced));
    EXPECT_TRUE(store.logged(std::string("Setting UPID to ") + kUpidA, OV::RD3::LogResult));
    ASSERT_EQ(store.size(), 1u);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced, store.findProductInfoByUPID(upid(kUpidA)));
    EXPECT_EQ(replaced->getName(), "NoUPID");
    // It took a real product's identifier: no later document may re-set it.
    EXPECT_FALSE(replaced->isUPIDProvisional());
    EXPECT_TRUE(store.readText(one(Product().name("Other").upid(kUpidB).regKey("Shared"))));
    EXPECT_TRUE(store.logged("Two products with different upids but the same reg-key!", LogError));
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.getPool().inUseCount(), 1u);
}

TEST_F(ProductInfoStore, AProvisionalUPIDGivesWayToARealOne) {
    RecordingStore store;
    ProductInfo* provisional = nullptr;
    EXPECT_TRUE(store.readText(one(Product().name("Early").regKey("Late")), &provisional));
    ASSERT_NE(provisional, nullptr);
    EXPECT_TRUE(store.logged("Generating random UPID", OV::RD3::LogResult));
    EXPECT_TRUE(provisional->isUPIDProvisional());
    EXPECT_FALSE(provisional->getUPID().is_nil());
    EXPECT_EQ(provisional->getUPID().version(), boost::uuids::uuid::version_random_number_based);

    EXPECT_TRUE(store.readText(one(Product().name("Real").upid(kUpidB).revision(2).regKey("Late"))));
    EXPECT_TRUE(store.logged(std::string("Re-setting UPID to ") + kUpidB, OV::RD3::LogResult));
    ASSERT_EQ(store.size(), 1u);
    ProductInfo* stored = store.findProductInfoByUPID(upid(kUpidB));
    ASSERT_EQ(stored, provisional);
    EXPECT_FALSE(stored->isUPIDProvisional());
    EXPECT_EQ(stored->getName(), "Real");

    // Two documents without UPID and without a twin are two products.
    RecordingStore apart;
    EXPECT_TRUE(apart.readText(one(Product().name("One").regKey("R1"))));
    EXPECT_TRUE(apart.readText(one(Product().name("Two").regKey("R2"))));
    EXPECT_EQ(apart.size(), 2u);
}

TEST_F(ProductInfoStore, ProductNumbersAreClaimedOnce) {
    RecordingStore store;
    EXPECT_TRUE(
        store.readText(one(Product().name("A").upid(kUpidA).snpid("140").regKey("KA").authSystem("1"))));
    EXPECT_TRUE(
        store.readText(one(Product().name("B").upid(kUpidB).snpid("13F140").regKey("KB").authSystem("1"))));
    EXPECT_TRUE(store.logged("Sanity check failed: duplicate PID 140", LogError));
    ASSERT_EQ(store.size(), 1u);
    EXPECT_NE(store.findProductInfoByUPID(upid(kUpidA)), nullptr);
    EXPECT_EQ(store.getRegKeyIndex().count("KB"), 0u);
    // Numbers registered before the duplicate stay claimed.
    EXPECT_EQ(store.getSNPIDRegistry(), (std::set<SNPID>{SNPID("13F"), SNPID("140")}));
    EXPECT_EQ(store.getPool().inUseCount(), 1u);

    // A replacement gives its old numbers back first.
    EXPECT_TRUE(store.readText(
        one(Product().name("A2").upid(kUpidA).revision(2).snpid("142").regKey("KA").authSystem("1"))));
    EXPECT_EQ(store.getSNPIDRegistry(), (std::set<SNPID>{SNPID("13F"), SNPID("142")}));
}

TEST_F(ProductInfoStore, WithoutAPositiveOpaqueValueNumbersAreNotClaimed) {
    for (const char* authSystem : {"", "0"}) {
        RecordingStore store;
        EXPECT_TRUE(store.readText(
            one(Product().name("A").upid(kUpidA).snpid("140").regKey("KA").authSystem(authSystem))));
        EXPECT_TRUE(store.readText(
            one(Product().name("B").upid(kUpidB).snpid("140").regKey("KB").authSystem(authSystem))));
        EXPECT_EQ(store.size(), 2u) << authSystem;
        EXPECT_TRUE(store.getSNPIDRegistry().empty());
        // The first in UPID order answers for the number.
        EXPECT_EQ(store.findProductInfoBySNPID(SNPID("140")), store.findProductInfoByUPID(upid(kUpidA)));
        EXPECT_EQ(store.findProductInfoBySNPID(SNPID("141")), nullptr);
    }
}

TEST_F(ProductInfoStore, BundleMembersAreRecordedOncePerBundle) {
    Product bundle = Product().name("Bundle").upid(kUpidC).type("bundle").regKey("KC").children(
        "<Members><Member>140a</Member><Member>141b</Member></Members>");
    RecordingStore store;
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(store.readText(one(bundle)));
    ASSERT_EQ(store.getBundleMemberships().size(), 2u);
    EXPECT_EQ(store.getBundleMemberships()[0].member.key, "140a");
    EXPECT_EQ(store.getBundleMemberships()[0].bundle, upid(kUpidC));
    EXPECT_EQ(store.findBundleProductInfo("141b"), store.findProductInfoByUPID(upid(kUpidC)));
    EXPECT_EQ(store.findBundleProductInfo("141"), nullptr);
    EXPECT_EQ(store.getPool().inUseCount(), 1u);
}

TEST_F(ProductInfoStore, ARescanLeaksNothing) {
    const auto dir = scratch();
    writeText(dir / "a.xml", one(Product().name("A").upid(kUpidA).snpid("140").regKey("KA").authSystem("1")));
    writeText(dir / "b.xml",
              one(Product().name("DuplicateNumber").upid(kUpidB).snpid("140").regKey("KB").authSystem("1")));
    writeText(dir / "c.xml", one(Product().name("SameKey").upid(kUpidC).regKey("KA")));
    writeText(dir / "d.xml", one(Product()
                                     .name("Bundle")
                                     .upid("d0000000-0000-4000-8000-000000000004")
                                     .type("bundle")
                                     .regKey("KD")
                                     .children("<Members><Member>140</Member></Members>")));
    writeText(dir / "e.xml", one(Product()
                                     .name("BadChecksum")
                                     .upid("e0000000-0000-4000-8000-000000000005")
                                     .attributes(" hash=\"0000\"")));
    writeText(dir / "f.xml",
              "<ProductHints><Product version=\"1\"><Name/></Product><Product/></ProductHints>");

    RecordingStore store;
    for (int round = 0; round < 3; ++round)
        store.loadProductInfosFromDirectory(dir, ProductInfoDB::ReadAll);
    EXPECT_EQ(store.getPool().inUseCount(), store.size());
    EXPECT_EQ(store.getBundleMemberships().size(), 1u);
    EXPECT_TRUE(store.logged("Could not read product info data", LogError));
    EXPECT_TRUE(store.logged("Invalid checksum (BadChecksum - UPID: e0000000-0000-4000-8000-000000000005)",
                             LogError));
}

TEST_F(ProductInfoStore, InternalNameOrderFollowsReplacements) {
    RecordingStore store;
    EXPECT_TRUE(store.readText(one(Product().name("Mid").upid(kUpidA).regKey("K1"))));
    EXPECT_TRUE(store.readText(one(Product().name("Alpha").upid(kUpidB).regKey("K2"))));
    EXPECT_TRUE(store.readText(one(Product().name("Mid").upid(kUpidC).regKey("K3"))));
    auto names = [&] {
        std::vector<std::string> out;
        for (const ProductInfo* info : store.productInfosByInternalName())
            out.push_back(info->getInternalName() + "/" + OV::RD3::toString(info->getUPID()).substr(0, 1));
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha/b", "Mid/a", "Mid/c"}));
    EXPECT_TRUE(store.readText(one(Product().name("Zulu").upid(kUpidB).revision(2).regKey("K2"))));
    EXPECT_EQ(names(), (std::vector<std::string>{"Mid/a", "Mid/c", "Zulu/b"}));
}

TEST_F(ProductInfoStore, ClearForgetsTheInfosButKeepsBundlesAndTheHintFlag) {
    const auto dir = scratch();
    writeText(dir / "ProductHints.xml",
              one(Product().name("Bundle").upid(kUpidC).type("bundle").regKey("KC").authSystem("1").children(
                  "<Members><Member>140</Member></Members>")));
    RecordingStore store;
    EXPECT_TRUE(store.loadProductInfosFromDirectory(dir, ProductInfoDB::UpdateMode));
    store.clear();
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(store.getFileInfos().empty());
    EXPECT_TRUE(store.getRegKeyIndex().empty());
    EXPECT_TRUE(store.getSNPIDRegistry().empty());
    EXPECT_EQ(store.getPool().inUseCount(), 0u);
    EXPECT_TRUE(store.isHintFileSeen());
    EXPECT_EQ(store.getBundleMemberships().size(), 1u);
    EXPECT_EQ(store.findBundleProductInfo("140"), nullptr);
    // A later update load reads every file again.
    EXPECT_TRUE(store.loadProductInfosFromDirectory(dir, ProductInfoDB::UpdateMode));
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.getBundleMemberships().size(), 1u);
}

TEST_F(ProductInfoStore, TheFilterKeepsOtherTypesOnlyByTheirNumbers) {
    const OV::PA::ProductInfoFilter filter{.typeMask = OV::RD3::ProductTypeContent,
                                           .snpids = {"141", "bad!"}};
    RecordingStore store(&filter);
    EXPECT_TRUE(store.readText(hints({Product().name("Content").upid(kUpidA).type("content").snpid("140"),
                                      Product().name("AppOut").upid(kUpidB).type("app").snpid("140"),
                                      Product().name("AppIn").upid(kUpidC).type("app").snpid("142141")})));
    EXPECT_NE(store.findProductInfoByUPID(upid(kUpidA)), nullptr);
    EXPECT_EQ(store.findProductInfoByUPID(upid(kUpidB)), nullptr);
    EXPECT_NE(store.findProductInfoByUPID(upid(kUpidC)), nullptr);
    EXPECT_EQ(store.getPool().inUseCount(), 2u);
}

TEST_F(ProductInfoStore, SingleProductModeTakesOneContentProduct) {
    const Product content = Product().name("Library").upid(kUpidA).type("content");
    const Product second = Product().name("Second").upid(kUpidB).type("content");
    RecordingStore store;
    ProductInfo* out = nullptr;
    EXPECT_TRUE(store.readText(hints({content, second}), &out, true));
    EXPECT_TRUE(store.logged("More than one valid product info node in monolith file!", LogError));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getName(), "Library");
    EXPECT_EQ(store.size(), 1u);

    RecordingStore refused;
    out = nullptr;
    EXPECT_FALSE(
        refused.readText(hints({Product().name("App").upid(kUpidC).type("app"), content}), &out, true));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(refused.size(), 0u);
    EXPECT_EQ(refused.getPool().inUseCount(), 0u);
    // Storing outside unit-test mode writes nothing and says why.
    RecordingStore stored;
    EXPECT_TRUE(stored.readText(hints({content}), &out, true, true));
    EXPECT_TRUE(stored.logged("Could not retrieve RD file location", LogError));
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(regdeskProgramFolder()));
}

TEST_F(ProductInfoStore, TheEngineMakesAndEmptiesTheStore) {
    OV::RD3::Engine& engine = OV::RD3::Engine::instance();
    const OV::PA::ProductInfoFilter filter{.typeMask = 4, .snpids = {}};
    engine.setInitContext(reinterpret_cast<uintptr_t>(&filter));
    ASSERT_EQ(engine.init(), 0);
    const auto store = engine.getProductInfoDB();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getFilter(), &filter);
    writeText(regdeskProgramFolder() / "A.xml", one(Product().name("A").upid(kUpidA)));
    store->loadProductInfos();
    EXPECT_EQ(store->size(), 1u);
    engine.deInit();
    EXPECT_EQ(store->size(), 0u);
    engine.setInitContext(0);
    ASSERT_EQ(engine.init(), 0);
    EXPECT_NE(engine.getProductInfoDB(), store);
    EXPECT_EQ(engine.getProductInfoDB()->getFilter(), nullptr);
    engine.deInit();
}

TEST(MemoryPool, GrowsBeforeItRunsLowAndReusesReleasedPlacesFirst) {
    OV::RD3::MemoryPool<ProductInfo> pool;
    EXPECT_EQ(pool.allocate(), nullptr); // no block yet
    pool.grow();
    std::vector<ProductInfo*> taken;
    for (int i = 0; i < 290; ++i)
        taken.push_back(pool.allocate());
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.freeCount(), 10u);
    taken.push_back(pool.allocate()); // the 291st leaves 9
    EXPECT_EQ(pool.blockCount(), 2u);
    EXPECT_EQ(pool.freeCount(), 309u);

    ProductInfo* freed = taken[17];
    freed->name = "gone";
    EXPECT_TRUE(pool.release(freed));
    EXPECT_FALSE(pool.release(freed));
    EXPECT_FALSE(pool.release(nullptr));
    ProductInfo* again = pool.allocate();
    EXPECT_EQ(again, freed);
    EXPECT_EQ(again->getName(), ""); // constructed afresh
    EXPECT_EQ(pool.inUseCount(), 291u);

    // The store's pool starts with one block.
    ProductInfoDB store;
    EXPECT_EQ(store.getPool().blockCount(), 1u);
    EXPECT_EQ(store.getPool().freeCount(), 300u);
}
