// The product resource scan: which products it takes, the folders it scans, the versions it records in
// inst_state (read back with the sqlite3 tool), its start through the operation manager, a second start for
// the same list, its cancellation by a new scan, and engine runs one after the other over one pal.db.
#include "OperationTestSupport.h"
#include "ProductDatabaseTestSupport.h"

#include "product-administration/client/OperationRef_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/OperationManager_RD3.h"
#include "product-administration/engine/ProductResourceScan_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"

#include "product-administration/engine/Task_RD3.h"

#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ProductDatabaseTestSupport;
using OV::RD3::Engine;
using OV::RD3::OperationManager;
using OV::RD3::ProductResourceScan;
using OV::RD3::ProductResourceScanDef;

namespace {

// Occupies every worker of the task scheduler until released, so an operation started meanwhile stays queued
// (registered with the manager, not yet run). Each registration adds a worker up to four; the blocking
// handlers go to the io_context itself, since two strands may share one implementation and run one after
// the other. It ends only after every blocking handler has left.
class SchedulerBlocker {
public:
    // Registers the anchors to bring up the workers, then gives each worker one handler that
    // blocks. The constructor returns once all of them are held, so whatever a test starts next
    // has to queue.
    SchedulerBlocker() {
        boost::asio::io_context* io = nullptr;
        for (auto& anchor : anchors)
            io = OV::RD3::TaskScheduler::instance().registerTask(&anchor);
        EXPECT_NE(io, nullptr);
        // One handler is posted per worker. If there were more workers than kWorkers, one would
        // stay free and run the operation that is meant to wait.
        EXPECT_EQ(OV::RD3::TaskScheduler::instance().workerCount(), kWorkers);
        if (io == nullptr) return;
        for (size_t i = 0; i < kWorkers; ++i) {
            boost::asio::post(*io, [this] {
                std::unique_lock<std::mutex> lock(mutex);
                ++busy;
                changed.notify_all();
                // Waiting gives up the mutex, so all four handlers can sit here at the same time,
                // each holding its worker. The predicate also lets a handler pass that arrives
                // after release.
                changed.wait(lock, [this] { return released; });
                ++left;
                changed.notify_all();
            });
            // Counts what was really posted. If the constructor returned early this stays 0, and
            // the destructor has nothing to wait for.
            ++posted;
        }
        std::unique_lock<std::mutex> lock(mutex);
        // The time limit turns a worker that never arrives into a failed expectation instead of a
        // test that hangs.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [this] { return busy == kWorkers; }));
    }
    ~SchedulerBlocker() {
        // Has to come before the wait below, because the handlers leave only once released is set.
        // A test may have released already; doing it twice changes nothing.
        release();
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return left == posted; });
        }
        // Unregistering comes last: the anchors are members, and the scheduler was given their
        // addresses.
        for (auto& anchor : anchors)
            OV::RD3::TaskScheduler::instance().unregisterTask(&anchor);
    }
    void release() {
        std::lock_guard<std::mutex> guard(mutex);
        // Set under the mutex, so a handler cannot check the flag, find it false and then miss the
        // notification before it sleeps.
        released = true;
        changed.notify_all();
    }

private:
    static constexpr size_t kWorkers = 4;
    OV::RD3::Task anchors[kWorkers];
    std::mutex mutex;
    std::condition_variable changed;
    size_t busy = 0;
    size_t left = 0;
    size_t posted = 0;
    bool released = false;
};

class ProductResourceScanTest : public ProductDatabaseFixture {
protected:
    void SetUp() override {
        ProductDatabaseFixture::SetUp();
        ASSERT_EQ(Engine::instance().init(), 0);
        // The base folder is only named here, not created. Most tests create it themselves,
        // because a scan that does not find it takes every product whatever its installation
        // change.
        manager = std::make_shared<OV::RD3::ResourceManager>(engineDB, baseFolder());
    }
    void TearDown() override {
        // Taken down in the reverse of the order of SetUp: the manager works on engineDB, which
        // the base fixture provides, so it goes before that fixture is torn down.
        manager.reset();
        Engine::instance().deInit();
        OV::RD3::TaskScheduler::instance().stop(true);
        ProductDatabaseFixture::TearDown();
    }
    fs::path baseFolder() const { return folder.path() / "OV Resources"; }
    fs::path makerFolder() const { return programFilesCommon() / "Orvalis"; }

    // A content product n with content version 1.n and the given installation change.
    ProductDB::ProductPtr contentProduct(int n, uint32_t change, const std::string& more = {}) {
        auto p = product(storedInfo(productXml(n, "Lib" + std::to_string(n), "content", more)), 3);
        // As the engine runs at the end of these tests show, 1 stands for unchanged, 2 for new and
        // 3 for updated.
        p->setInstallationChange(change);
        // Each product gets a version of its own, so a recorded row can be told from the others:
        // product 2 is read back as 1.2.0.0.
        p->setContentVersion(OV::GP::Version(1, n, 0, 0));
        return p;
    }
    // Starts the scan through the manager and waits for its end; the client's messages.
    std::vector<OperationTestSupport::RecordingManagerClient::Message>
    run(const std::vector<ProductDB::ProductPtr>& products) {
        // The definition is given the address of the list, so the list must stay alive while the
        // operation is started; run waits for the end before it returns to the list's owner.
        ProductResourceScanDef definition(&products, engineDB, manager);
        int id = 0;
        EXPECT_EQ(OperationManager::instance().startOperation(&client, definition, id), 0);
        EXPECT_TRUE(
            OperationTestSupport::eventually([&] { return OperationManager::instance().hasEnded(id); }));
        return client.received();
    }
    // The rows are sorted so that the comparison does not depend on the order of recording. The
    // tool prints one row per line with a bar between the columns.
    std::string recorded() { return sqlite("SELECT upid, version FROM inst_state ORDER BY upid;"); }

    std::shared_ptr<OV::RD3::ResourceManager> manager;
    OperationTestSupport::RecordingManagerClient client;
};

TEST_F(ProductResourceScanTest, OnlyNewAndUpdatedProductsAreScannedAndRecorded) {
    fs::create_directories(baseFolder());
    // Product 1 gets its folder as well, so that it can be left out only for being unchanged, not
    // for want of something to scan.
    for (int n : {1, 2, 3})
        fs::create_directories(makerFolder() / ("Lib" + std::to_string(n)));
    const std::vector<ProductDB::ProductPtr> products{contentProduct(1, 1), contentProduct(2, 2),
                                                      contentProduct(3, 3)};
    // Built directly, without being run, since the choice of products is already made in the
    // constructor.
    ProductResourceScan scan(products, engineDB, manager);
    ASSERT_EQ(scan.getProducts().size(), 2u);
    EXPECT_EQ(scan.getProducts()[0], products[1]);
    EXPECT_EQ(scan.getProducts()[1], products[2]);

    const auto messages = run(products);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const auto& m) { return m.message == OV::RD3::Operation2::succeeded; }));
    // Product 1 has no row: a product that was not taken has no version recorded either.
    EXPECT_EQ(recorded(), upidText(2) + "|1.2.0.0\n" + upidText(3) + "|1.3.0.0\n");
}

TEST_F(ProductResourceScanTest, AMissingBaseFolderEmptiesTheCacheAndTakesEveryProduct) {
    // A planted row makes the emptying visible. The tool prints nothing for a successful insert,
    // hence the comparison with an empty text.
    ASSERT_EQ(sqlite("INSERT INTO rsrc_cache (level_1, type, version) VALUES ('x', 'image', '1');"), "");
    LogCapture log(logFile());
    // Product 1 is unchanged and would normally be left out; that both are counted is due to the
    // missing base folder.
    const std::vector<ProductDB::ProductPtr> products{contentProduct(1, 1), contentProduct(2, 2)};
    ProductResourceScan scan(products, engineDB, manager);
    EXPECT_EQ(scan.getProducts().size(), 2u);
    EXPECT_EQ(sqlite("SELECT count(*) FROM rsrc_cache;"), "0\n");
    EXPECT_EQ(countOf(log.text(), "ProductResourceScan::ProductResourceScan : 2 products need rescan"), 1u);
}

TEST_F(ProductResourceScanTest, TheProductFolderIsLookedForUnderItsNames) {
    fs::create_directories(baseFolder());
    fs::create_directories(makerFolder() / "Inner");
    LogCapture log(logFile());
    // Product 1 has a folder only under its internal name, product 2 has none at all, so between
    // them they go through a found name and a search that finds no product folder.
    const std::vector<ProductDB::ProductPtr> products{
        contentProduct(1, 2, "<InternalName>Inner</InternalName>"), contentProduct(2, 2)};
    run(products);
    const std::string text = log.text();
    // The folder after the product's name is tried and reported missing, and the internal name
    // then leads to the existing folder.
    EXPECT_EQ(countOf(text, "ProductResourceScan::perform : " + (makerFolder() / "Lib1").string() +
                                " does not exist"),
              1u);
    EXPECT_EQ(countOf(text, "ProductResourceScan::perform : " + (makerFolder() / "Inner").string()), 1u);
    // No folder at all: the three names and the maker's folder, and the version is still recorded.
    EXPECT_EQ(countOf(text, (makerFolder() / "Lib2").string() + " does not exist"), 3u) << text;
    EXPECT_EQ(countOf(text, "ProductResourceScan::perform : " + makerFolder().string() + " does not exist"),
              1u);
    EXPECT_EQ(recorded(), upidText(1) + "|1.1.0.0\n" + upidText(2) + "|1.2.0.0\n");
}

TEST_F(ProductResourceScanTest, StartsForOneListMergeAndAnEmptyListSucceeds) {
    fs::create_directories(baseFolder());
    const std::vector<ProductDB::ProductPtr> none;
    const auto messages = run(none);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const auto& m) { return m.message == OV::RD3::Operation2::succeeded; }));

    // Equivalence is the list and the database: a scan over the same products matches, another does not.
    const std::vector<ProductDB::ProductPtr> products{contentProduct(1, 2)};
    ProductResourceScan a(products, engineDB, manager), b(products, engineDB, manager);
    // Product 2 counts as updated and is taken, so this scan differs from the others by its
    // product, not by having an empty list.
    ProductResourceScan other({contentProduct(2, 3)}, engineDB, manager);
    EXPECT_TRUE(a.isEquivalent(b));
    EXPECT_FALSE(a.isEquivalent(other));
}

TEST_F(ProductResourceScanTest, TheEngineStartsItAfterAScanWhenAsked) {
    Engine& engine = Engine::instance();
    EXPECT_EQ(engine.startResourceScan(), OV::PA::ErrorPrecondition)
        << "before the product database is ready";
    OperationTestSupport::RecordingClient engineClient;
    ASSERT_EQ(engine.addClient(&engineClient), 0);
    int id = 0;
    // The last argument makes the start wait for the end, so the scan below finds the information
    // already loaded.
    ASSERT_EQ(engine.startLoadProductInfos(&engineClient, id, folder.path().string(), true), 0);
    // No product has this number. Scanning for it still completes and makes the product database
    // ready, which is all the test needs.
    const OV::PA::SNPID unknown(77u);
    ASSERT_EQ(engine.startProductScan(&engineClient, id, unknown, 0, "", true), 0);
    EXPECT_EQ(engine.getResourceScanOperationId(), 0) << "flag 0 starts none";
    ASSERT_EQ(engine.startProductScan(&engineClient, id, unknown, 1, "", true), 0);
    EXPECT_GT(engine.getResourceScanOperationId(), 0) << "flag 1 starts one";
    // Only the product scan was waited for. The resource scan runs on its own, so its end has to
    // be polled for.
    EXPECT_TRUE(OperationTestSupport::eventually([&] { return engineClient.countOf(8) == 1; }));
    engine.removeClient(&engineClient);
}

// Readies the engine's product database without products: a load, then a scan of an unknown product.
class ResourceScanStartTest : public ProductResourceScanTest {
protected:
    void SetUp() override {
        ProductResourceScanTest::SetUp();
        ASSERT_EQ(engine.addClient(&engineClient), 0);
        int id = 0;
        ASSERT_EQ(engine.startLoadProductInfos(&engineClient, id, folder.path().string(), true), 0);
        // Flag 0 keeps this scan from starting a resource scan, so the one a test starts is the
        // first.
        ASSERT_EQ(engine.startProductScan(&engineClient, id, OV::PA::SNPID(77u), 0, "", true), 0);
    }
    void TearDown() override {
        engine.removeClient(&engineClient);
        ProductResourceScanTest::TearDown();
    }
    Engine& engine = Engine::instance();
    OperationTestSupport::RecordingClient engineClient;
};

TEST_F(ResourceScanStartTest, ASecondStartForTheSameListGives13AndKeepsTheRunningScan) {
    // Without the blocker the first scan could be over before the second start, which would then
    // not be refused.
    SchedulerBlocker blocker;
    ASSERT_EQ(engine.startResourceScan(), OV::PA::ErrorNone);
    const int first = engine.getResourceScanOperationId();
    ASSERT_GT(first, 0);
    EXPECT_EQ(engine.startResourceScan(), OV::PA::ErrorPrecondition) << "the engine is on that scan already";
    EXPECT_EQ(engine.getResourceScanOperationId(), first) << "the refused start keeps the running scan's id";
    // A scan that is still queued counts as running, so the refusal does not depend on its having
    // begun its work.
    EXPECT_TRUE(OperationManager::instance().isRunning(first));
    // Must come before the waits below, since the scan cannot end while every worker is held.
    blocker.release();
    EXPECT_TRUE(
        OperationTestSupport::eventually([&] { return OperationManager::instance().hasEnded(first); }));
    EXPECT_TRUE(OperationTestSupport::eventually([&] { return engineClient.countOf(8) == 1; }))
        << "one operation, so one end";
}

TEST_F(ResourceScanStartTest, ANewScanCancelsTheRunningResourceScanAndWaitsForIt) {
    LogCapture log(folder.path() / "cancel.log");
    SchedulerBlocker blocker;
    ASSERT_EQ(engine.startResourceScan(), OV::PA::ErrorNone);
    const auto first = static_cast<uint32_t>(engine.getResourceScanOperationId());
    std::atomic<bool> returned{false};
    int code = -1;
    // The start needs a thread of its own: it blocks until the resource scan has ended, and that
    // scan cannot end before the test thread releases the workers. Called directly it would wait
    // for good.
    std::thread starter([&] {
        int id = 0;
        code = engine.startCompleteScan(&engineClient, id, true);
        returned.store(true);
    });
    // Gives the starter time to reach its wait. On a slow machine the thread may not have got that
    // far, but returned is false then too, so the delay cannot make the check fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned.load()) << "the start waits while the resource scan has not ended";
    EXPECT_TRUE(OperationManager::instance().isRunning(first));
    blocker.release();
    // Joining also makes code readable here; it is a plain int written by the other thread.
    starter.join();
    EXPECT_EQ(code, OV::PA::ErrorNone);
    EXPECT_TRUE(OperationManager::instance().hasEnded(first));
    EXPECT_EQ(countOf(log.text(), "ResourceScan aborted"), 1u);
}

// Each run of the engine compares the installed version with what the last resource scan recorded in its
// pal.db: new, then unchanged, then updated once the registry names a higher version.
TEST_F(ProductResourceScanTest, EngineRunsOverOnePalDbTellNewFromKnownFromUpdated) {
    Engine& engine = Engine::instance();
    fs::create_directories(publicDocuments() / "OV Resources");
    const fs::path content = folder.path() / "content" / "Lib1";
    fs::create_directories(content);
    InstalledProductTestSupport::writeFile(
        localAppData() / "Orvalis" / "Portalis" / "Lib1.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductHints version=\"1\" spec=\"1.0\"><Product "
        "version=\"1\">" +
            productXml(1, "Lib1", "content", "<SNPID>154</SNPID><RegKey>PaLib</RegKey>") +
            "</Product></ProductHints>\n");
    using InstalledProductTestSupport::makerKey;
    using OV::PLATFORM::RegistryHive;
    // The folder stays the same over all runs; only ContentVersion, set inside the loop, changes.
    InstalledProductTestSupport::putText(RegistryHive::Machine, makerKey("PaLib"), "ContentDir",
                                         content.string());
    const fs::path enginePalDb = regdeskFolder() / "pal.db";
    // Nothing is recorded before the first run, so 1.0.0 is new (2). The second run finds 1.0.0
    // recorded and reports unchanged (1), the third finds 1.1.0 above it and reports updated (3).
    const struct {
        const char* version;
        uint32_t change;
    } runs[] = {{"1.0.0", 2}, {"1.0.0", 1}, {"1.1.0", 3}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.version);
        InstalledProductTestSupport::putText(RegistryHive::Machine, makerKey("PaLib"), "ContentVersion",
                                             run.version);
        // SetUp has initialised the engine for the first run; each run ends with deInit, so the
        // later ones have to initialise it again.
        if (!engine.isInitialized()) {
            ASSERT_EQ(engine.init(), 0);
        }
        OperationTestSupport::RecordingClient runClient;
        ASSERT_EQ(engine.addClient(&runClient), 0);
        int id = 0;
        ASSERT_EQ(engine.startCompleteScan(&runClient, id, true), OV::PA::ErrorNone);
        {
            // The resource scan may still be at work, so the product database is read under its
            // mutex. The block ends the lock before the wait that follows.
            std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
            const auto found = engine.getProductDB()->findProductByUPID(upid(1));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->getInstallationChange(), run.change);
        }
        // The next run compares with the version this scan records, so the engine must not be shut
        // down before the scan has ended.
        EXPECT_TRUE(OperationTestSupport::eventually([&] { return runClient.countOf(8) == 1; }));
        engine.removeClient(&runClient);
        engine.deInit();
        const std::string recorded = RegistryTestTools::commandOutput(
            "sqlite3 '" + enginePalDb.string() + "' 'SELECT upid, version FROM inst_state;'");
        // The registry text has three parts and the recorded version four, so 1.1.0 is read back
        // as 1.1.0.0. Comparing the whole output also shows that a new version replaces the old
        // row and does not add a second one.
        EXPECT_EQ(recorded, upidText(1) + "|" + run.version + ".0\n");
    }
}

} // namespace
