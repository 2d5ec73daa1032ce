// The engine's product queries and its members about one product, on a machine tree after a complete scan:
// product documents in the installer folder and the products' registry keys. The plug-in versions of host
// applications come from their binaries' version resources; the tests set them on the scanned products.
#include "OperationTestSupport.h"
#include "ProductDatabaseTestSupport.h"

#include "product-administration/client/ApplicationRelevance_PA.h"
#include "product-administration/client/Error_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include <gtest/gtest.h>

namespace {

using namespace ProductDatabaseTestSupport;
using namespace InstalledProductTestSupport;
using OV::RD3::Engine;
using OV::RD3::Product;
using ProductPtr = std::shared_ptr<Product>;
using OV::GP::Version;
using OV::PA::SNPID;

// Runs the process-wide engine against product documents and registry values written by the
// fixture, then checks the result code and the out-parameters of its product queries. SetUp leaves
// the engine initialised but not scanned; a test calls scan() to fill the product database and
// then asks by UPID, number or application. Where a test changes a scanned product directly, it
// does so under the database mutex. Later steps often build on such changes, so the order within a
// test matters. A second fixture overrides infos() to add two bundles. The constant here is the
// application number that product 1 carries and that products 3 and 7 name in their relevance
// entries.
constexpr uint32_t kHostApp = 7;

class EngineProductQueryTest : public ProductDatabaseFixture {
protected:
    // Documents and registry values are in place before the engine is initialised. Calling the
    // virtual infos() here rather than in a constructor lets a derived fixture supply its own set.
    void SetUp() override {
        ProductDatabaseFixture::SetUp();
        // 1 a host application (plug-in version set below), 2 an application installed only standalone,
        // 3 a content library relevant to the host from 1.0, 4 a bundle of 3 and of a member no document
        // describes, 5 and 6 two products of one number (5 not installed), 7 an untyped product, and the
        // synthesizer itself under its fixed UPID.
        writeInfos(infos());
        putText(RegistryHive::Machine, makerKey("PaApp"), "InstallDir", (folder.path() / "host").string());
        putText(RegistryHive::Machine, makerKey("PaPlugin"), "InstallDir", (folder.path() / "solo").string());
        putText(RegistryHive::Machine, makerKey("PaLib"), "ContentDir", (folder.path() / "lib").string());
        putText(RegistryHive::Machine, makerKey("PaLib"), "ContentVersion", "1.5.0");
        putText(RegistryHive::Machine, makerKey("PaThing"), "ContentDir", (folder.path() / "late").string());
        putText(RegistryHive::Machine, makerKey("PaDriver"), "ContentDir",
                (folder.path() / "plain").string());
        putText(RegistryHive::Machine, makerKey("PaSystem"), "InstallDir",
                (folder.path() / "halvion").string());
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_EQ(engine.init(), 0);
        ASSERT_EQ(engine.addClient(&client), 0);
    }
    // Takes things down in reverse. The engine outlives the fixture while the client is a fixture
    // member, so the client has to be unregistered before it is destroyed. A test may have called
    // deInit itself, so these calls also run on an engine that is already shut down.
    void TearDown() override {
        engine.removeClient(&client);
        engine.deInit();
        OV::RD3::TaskScheduler::instance().stop(true);
        ProductDatabaseFixture::TearDown();
    }
    // The first argument of productXml matches the upid(n) by which the tests ask for the product.
    // Halvion is written out by hand because it needs its fixed UPID. Product 5 has no RegKey,
    // while 6 has one with a content folder behind it, which is why a scan detects just one of the
    // two that share number 157.
    virtual std::vector<std::string> infos() const {
        return {
            productXml(1, "Host", "app",
                       "<SNPID>151</SNPID><RegKey>PaApp</RegKey><AuthAppID>7</AuthAppID>"
                       "<PluginID>1234</PluginID><BinName>Host</BinName>"),
            productXml(2, "Solo", "app",
                       "<SNPID>152</SNPID><RegKey>PaPlugin</RegKey><AuthAppID>8</AuthAppID>"),
            productXml(
                3, "Library", "content",
                "<SNPID>154</SNPID><RegKey>PaLib</RegKey>"
                "<Relevance><Application nativeContent=\"true\" minVersion=\"1.0\">7</Application>"
                "</Relevance>"
                "<ProductSpecific><Colour>red</Colour><Size type=\"Number\">12</Size></ProductSpecific>",
                "LibInternal"),
            productXml(4, "Set", "bundle",
                       "<SNPID>155</SNPID><RegKey>PaBundle</RegKey>"
                       "<Members><Member>154</Member><Member>1ZZ</Member></Members>"),
            productXml(5, "Early", "content", "<SNPID>157</SNPID>"),
            productXml(6, "Late", "content", "<SNPID>157</SNPID><RegKey>PaThing</RegKey>"),
            "<Name>Halvion</Name><Type>app</Type><UPID>569049f8-b2dc-477f-973a-8c8c7a95a43e</UPID>"
            "<SNPID>159</SNPID><RegKey>PaSystem</RegKey>",
            productXml(7, "Plain", "",
                       "<SNPID>158</SNPID><RegKey>PaDriver</RegKey>"
                       "<Relevance><Application nativeContent=\"true\">7</Application></Relevance>"),
        };
    }
    // Puts each body into its own Product element of a single document. The bodies go in
    // unescaped, so they must be well-formed XML already. Registry values are left alone: a test
    // that calls this again keeps the keys written by SetUp.
    void writeInfos(const std::vector<std::string>& bodies) {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductHints version=\"1\" spec=\"1.0\">";
        for (const std::string& body : bodies)
            text += "<Product version=\"1\">" + body + "</Product>";
        writeFile(localAppData() / "Orvalis" / "Portalis" / "Products.xml", text + "</ProductHints>\n");
    }
    // A complete scan, and the resource scan after it, which reads the products without a lock: the test
    // changes them only once it has ended.
    void scan() {
        int id = 0;
        // Counted before the start, because a client may already hold this notification from an
        // earlier scan. Counted afterwards, the number could include the new scan's own
        // notification, and the wait for one more would time out.
        const size_t ended = client.countOf(8);
        ASSERT_EQ(engine.startCompleteScan(&client, id, true), OV::PA::ErrorNone);
        ASSERT_TRUE(OperationTestSupport::eventually([&] { return client.countOf(8) == ended + 1; }));
        // The mutex covers both lookups and both changes, so nobody sees a product between them.
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        // Products are looked up with a null check because a test may have replaced the documents;
        // the factory library test, for one, has no product 2. The VST64 version given here makes
        // product 1 count as a host.
        if (const ProductPtr host = engine.getProductDB()->findProductByUPID(upid(1)))
            host->setTargetVersion(OV::RD3::TargetVST64, Version(1, 2, 3, 1));
        // Only a standalone version is set, so product 2 carries application number 8 and is still
        // not found as a host.
        if (const ProductPtr solo = engine.getProductDB()->findProductByUPID(upid(2)))
            solo->setTargetVersion(OV::RD3::TargetStandalone, Version(3, 0, 0, 0));
    }
    // Occupies the data lock as a scan does.
    struct ScanHold {
        Engine& engine;
        // EXPECT is used because GoogleTest's ASSERT macros return from the function and can't be
        // used in a constructor. The destructor gives the lock back at the end of the block, so
        // queries after it find the lock free.
        explicit ScanHold(Engine& e) : engine(e) { EXPECT_TRUE(engine.lockExclusive(false)); }
        ~ScanHold() { engine.unlockExclusive(); }
    };

    Engine& engine = Engine::instance();
    // Passed to the engine by address in SetUp and scan(), so it must live until TearDown has
    // removed it.
    OperationTestSupport::RecordingClient client;
};

// Walks the engine through its states in order: shut down, initialised without a scan, scanned but
// locked, and scanned with the lock released during the call. Out-parameters start with
// recognisable values, so a failing query that wrote to them would show.
TEST_F(EngineProductQueryTest, QueriesAnswerTheirGateCodes) {
    ProductPtr product;
    uint64_t count = 99;
    std::vector<OV::PA::UPID> list{upid(9)};
    std::string text = "kept";
    // Undoes the init done by SetUp, to reach the first of the states.
    engine.deInit();
    EXPECT_EQ(engine.getDetectedProduct(upid(3), product, false), OV::PA::ErrorNotInitialized);
    EXPECT_EQ(engine.getNumInstalledProducts(count, false, false), OV::PA::ErrorNotInitialized);
    EXPECT_EQ(engine.productGetProductName(upid(3), text, false), OV::PA::ErrorNotInitialized);
    EXPECT_EQ(engine.productGetInstalledAuthApps(upid(3), list), OV::PA::ErrorNotInitialized);
    ASSERT_EQ(engine.init(), 0);
    EXPECT_EQ(engine.getDetectedProduct(upid(3), product, false), OV::PA::ErrorDatabaseNotReady);
    EXPECT_EQ(engine.getRelevantProducts(kHostApp, Version(), list, false), OV::PA::ErrorDatabaseNotReady);
    EXPECT_EQ(engine.getProduct(upid(3), product, false), OV::PA::ErrorDatabaseNotReady);
    EXPECT_EQ(engine.productGetProductName(upid(3), text, false), OV::PA::ErrorDatabaseNotReady);
    EXPECT_EQ(list.size(), 1u) << "lists stay as given on 3, 7 and 11";
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(text, "kept");
    scan();
    {
        // The test thread holds the lock itself and its own queries still answer busy, so the lock
        // doesn't let its holder through. A query without wait must therefore not be made while
        // holding it.
        ScanHold hold(engine);
        EXPECT_EQ(engine.getDetectedProduct(upid(3), product, false), OV::PA::ErrorBusy);
        EXPECT_EQ(engine.getInstalledProduct(SNPID::fromString("154"), product, false), OV::PA::ErrorBusy);
        EXPECT_EQ(engine.getProduct(upid(3), product, false), OV::PA::ErrorBusy);
        EXPECT_EQ(engine.getNumInstalledProducts(count, false, false), OV::PA::ErrorBusy);
        EXPECT_EQ(engine.productGetProductName(upid(3), text, false), OV::PA::ErrorBusy);
    }
    // With wait the call returns once the scan is over.
    engine.lockExclusive(false);
    // The lock taken on the test thread is released from this one, so it isn't bound to a thread.
    // The 50 ms give the query time to start waiting; should the release come first, the query
    // finds the lock free and the result is the same.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.unlockExclusive();
    });
    // A non-fatal check on purpose of the join below: a fatal one would leave the function with
    // the thread still joinable, and destroying it would end the program.
    EXPECT_EQ(engine.getDetectedProduct(upid(3), product, true), OV::PA::ErrorNone);
    release.join();
    EXPECT_EQ(product->getName(), "Library");
    EXPECT_EQ(engine.productGetProductName(upid(3), text, true), OV::PA::ErrorNone);
    EXPECT_EQ(text, "Library");
}

TEST_F(EngineProductQueryTest, ProductsByNumberAndByUPID) {
    scan();
    ProductPtr product;
    // Only the installed one of the number was detected...
    ASSERT_EQ(engine.getInstalledProduct(SNPID::fromString("157"), product, false), OV::PA::ErrorNone);
    EXPECT_EQ(product->getUPID(), upid(6));
    // ...until the other becomes known: it comes first in UPID order, is not installed, and the later one
    // is not looked at.
    ProductPtr made;
    // Asking by UPID with getProduct makes a product from its document even though the scan did
    // not detect it. This changes the database, so the number queries below give other answers
    // than the one above.
    ASSERT_EQ(engine.getProduct(upid(5), made, false), OV::PA::ErrorNone);
    EXPECT_EQ(made->getInstallationState(), OV::RD3::NotInstalled);
    EXPECT_EQ(engine.getInstalledProduct(SNPID::fromString("157"), product, false),
              OV::PA::ErrorProductNotFound);
    // The pointer held product 6 from the earlier success; a miss by number resets it instead of
    // leaving the old product in place.
    EXPECT_EQ(product, nullptr);
    // The detected form doesn't look at the installation state, so it returns the first product of
    // the number, here 5.
    EXPECT_EQ(engine.getDetectedProduct(SNPID::fromString("157"), product, false), OV::PA::ErrorNone);
    EXPECT_EQ(product, made);
    EXPECT_EQ(engine.getProduct(upid(5), product, false), OV::PA::ErrorNone);
    EXPECT_EQ(product, made) << "made once";

    EXPECT_EQ(engine.getDetectedProduct(upid(40), product, false), OV::PA::ErrorProductNotFound);
    EXPECT_EQ(engine.getProduct(upid(40), product, false), OV::PA::ErrorProductNotFound)
        << "the store has none";
    // Starts the capture after the misses above, so the one message counted below belongs to the
    // query by number.
    LogCapture log(logFile());
    // An unknown number answers ErrorFailed, whereas an unknown UPID answered
    // ErrorProductNotFound. Callers can't treat both forms alike.
    EXPECT_EQ(engine.getProduct(SNPID::fromString("1ZZ"), product, false), OV::PA::ErrorFailed);
    EXPECT_EQ(product, nullptr);
    EXPECT_EQ(countOf(log.text(), "Product not known!"), 1u);
}

TEST_F(EngineProductQueryTest, AFactoryLibraryProductIsNotFoundByItsNumber) {
    // Replaces the documents with a single product whose factory library has its own UPID but no
    // number of its own. This has to happen before the scan.
    writeInfos({productXml(1, "Host", "app",
                           "<SNPID>151</SNPID><RegKey>PaApp</RegKey><AuthAppID>9</AuthAppID>"
                           "<FactoryLibrary><Name>Factory</Name><UPID>" +
                               upidText(0) + "</UPID><Directory>Lib</Directory></FactoryLibrary>")});
    // Adds content values to the key that already holds InstallDir from SetUp, so the host's key
    // now describes an application and its content.
    putText(RegistryHive::Machine, makerKey("PaApp"), "ContentDir", (folder.path() / "content").string());
    putText(RegistryHive::Machine, makerKey("PaApp"), "ContentVersion", "2.0.0");
    scan();
    ProductPtr library;
    // The library's UPID is lower than its parent's, so a walk in UPID order meets it first.
    ASSERT_EQ(engine.getDetectedProduct(upid(0), library, false), OV::PA::ErrorNone);
    EXPECT_TRUE(library->isFactoryLibraryProduct());
    ProductPtr found;
    // If the walk did not pass over factory library products, number 151 would give upid(0) here
    // instead of the host.
    ASSERT_EQ(engine.getDetectedProduct(SNPID::fromString("151"), found, false), OV::PA::ErrorNone);
    EXPECT_EQ(found->getUPID(), upid(1));
}

TEST_F(EngineProductQueryTest, CountsListsAndHostApplications) {
    scan();
    uint64_t count = 0;
    // Taken with superseded products included and before any is marked, as a baseline. Comparing
    // against it keeps the test independent of how many products the documents describe.
    ASSERT_EQ(engine.getNumInstalledProducts(count, true, false), OV::PA::ErrorNone);
    const uint64_t all = count;
    {
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        // The argument is the one that becomes superseded: product 6 takes the place of 7. From
        // here on, 7 appears only in queries that ask for superseded products.
        EXPECT_TRUE(engine.getProductDB()->findProductByUPID(upid(6))->markSupersededProduct(
            engine.getProductDB()->findProductByUPID(upid(7)).get()));
    }
    ASSERT_EQ(engine.getNumInstalledProducts(count, false, false), OV::PA::ErrorNone);
    EXPECT_EQ(count, all - 1) << "the superseded product is left out";

    std::vector<OV::PA::UPID> list;
    // Display-name order; the untyped product counts as content, the superseded one only when asked for.
    ASSERT_EQ(engine.getRelevantProducts(kHostApp, Version(1, 4, 0, 0), list, true), OV::PA::ErrorNone);
    // Library comes before Plain by name. Version 1.4 meets the library's minimum of 1.0, and
    // product 7 states no minimum.
    EXPECT_EQ(list, (std::vector<OV::PA::UPID>{upid(3), upid(7)}));
    ASSERT_EQ(engine.getRelevantProducts(kHostApp, Version(1, 4, 0, 0), list, false), OV::PA::ErrorNone);
    EXPECT_EQ(list, std::vector<OV::PA::UPID>{upid(3)});
    // 0.9 is below 1.0, which drops product 3, and 7 is left out as superseded, so nothing
    // remains.
    ASSERT_EQ(engine.getRelevantProducts(kHostApp, Version(0, 9, 0, 0), list, false), OV::PA::ErrorNone);
    EXPECT_TRUE(list.empty()) << "below the library's entry minimum";
    // Application 11 answers only its own fixed product, and only while its state is exactly 3.
    const OV::PA::UPID halvion = OV::RD3::toUPID("569049f8-b2dc-477f-973a-8c8c7a95a43e");
    ASSERT_EQ(engine.getRelevantProducts(11, Version(), list, true), OV::PA::ErrorNone);
    EXPECT_EQ(list, std::vector<OV::PA::UPID>{halvion});
    {
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        engine.getProductDB()->findProductByUPID(halvion)->setInstallationState(
            OV::RD3::FactoryLibraryOfApplication);
    }
    // The list still holds the product from the call before, so finding it empty shows that this
    // query replaces the caller's list.
    ASSERT_EQ(engine.getRelevantProducts(11, Version(), list, true), OV::PA::ErrorNone);
    EXPECT_TRUE(list.empty());

    ProductPtr host;
    EXPECT_EQ(engine.getInstalledAuthApp(0, host, Version(), false), OV::PA::ErrorProductNotFound);
    EXPECT_EQ(engine.getInstalledAuthApp(8, host, Version(), false), OV::PA::ErrorProductNotFound)
        << "installed standalone only: no plug-in version, no host";
    // An empty version sets no condition: the host is found although its plug-in version is
    // 1.2.3.1.
    ASSERT_EQ(engine.getInstalledAuthApp(kHostApp, host, Version(), false), OV::PA::ErrorNone);
    EXPECT_EQ(host->getUPID(), upid(1));
    EXPECT_EQ(engine.getInstalledAuthApp(kHostApp, host, Version(1, 2, 3, 7), false),
              OV::PA::ErrorProductNotFound);
    // The list form drops the fourth number: 1.2.3.1 is accepted for 1.2.3.7.
    ASSERT_EQ(engine.getInstalledAuthApps(kHostApp, Version(1, 2, 3, 7), list), OV::PA::ErrorNone);
    EXPECT_EQ(list, std::vector<OV::PA::UPID>{upid(1)});
    // Dropping the fourth number leaves 1.2.4 against the installed 1.2.3, so the third number
    // still decides.
    ASSERT_EQ(engine.getInstalledAuthApps(kHostApp, Version(1, 2, 4, 0), list), OV::PA::ErrorNone);
    EXPECT_TRUE(list.empty());

    // The hosts for which the library is relevant; handles are appended to what the caller holds.
    list = {upid(9)};
    ASSERT_EQ(engine.productGetInstalledAuthApps(upid(3), list), OV::PA::ErrorNone);
    EXPECT_EQ(list, (std::vector<OV::PA::UPID>{upid(9), upid(1)}));
    EXPECT_EQ(engine.productGetInstalledAuthApps(upid(1), list), OV::PA::ErrorNotApplicable) << "not content";
    // An unknown product gets the same code as one that isn't content, unlike the member queries
    // that answer ErrorProductNotFound.
    EXPECT_EQ(engine.productGetInstalledAuthApps(upid(40), list), OV::PA::ErrorNotApplicable);
}

// Reads one member after another from the same scanned products. Variables are reused on purpose:
// the value left by one call is what shows whether the next call wrote to it.
TEST_F(EngineProductQueryTest, MembersReadTheProductItsInformationAndTheRegistry) {
    scan();
    LogCapture log(logFile());
    std::string text = "old";
    EXPECT_EQ(engine.productGetProductName(upid(40), text, false), OV::PA::ErrorProductNotFound);
    EXPECT_EQ(text, "old");
    bool flag = true;
    EXPECT_EQ(engine.productIsCompatible(upid(40), kHostApp, flag, false), OV::PA::ErrorProductNotFound);
    EXPECT_FALSE(flag) << "written false before anything else";
    const std::string logged = log.text();
    EXPECT_EQ(countOf(logged, "Engine::productGetProductName (UPID=" + upidText(40) + ")"), 1u);
    // Two, because the name query and the compatibility query each look their product up through
    // getDetectedProduct, which logs its own line.
    EXPECT_EQ(countOf(logged, "Engine::getDetectedProduct (UPID=" + upidText(40) + ")"), 2u);

    uint32_t number = 99;
    EXPECT_EQ(engine.productGetPluginID(upid(1), number, 0, false), OV::PA::ErrorNone);
    EXPECT_EQ(number, 1234u);
    // The variable held 1234 from the call before, so a missing identifier is reported by writing
    // 0 with a success code. The VST3 query below does it the other way: an error code, and the
    // caller's value is kept.
    EXPECT_EQ(engine.productGetPluginID(upid(1), number, 1, false), OV::PA::ErrorNone);
    EXPECT_EQ(number, 0u) << "no identifier of that kind: 0";
    OV::PA::UPID id = upid(9);
    EXPECT_EQ(engine.productGetVST3ID(upid(1), id, 0, false), OV::PA::ErrorValueNotFound);
    EXPECT_EQ(id, upid(9));
    EXPECT_EQ(engine.productGetBinaryName(upid(1), OV::RD3::TargetAU, text, false), OV::PA::ErrorNone);
    EXPECT_EQ(text, "");
    EXPECT_EQ(engine.productGetPoweredBy(upid(1), number, false), OV::PA::ErrorNone);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(engine.productGetFlavourValue(upid(3), number, false), OV::PA::ErrorNone);
    EXPECT_EQ(number, 0u);
    OV::PA::SNPID snpid;
    EXPECT_EQ(engine.productGetSNPID(upid(3), snpid, false), OV::PA::ErrorNone);
    EXPECT_EQ(snpid, SNPID::fromString("154"));
    EXPECT_EQ(engine.productGetType(upid(4), number, false), OV::PA::ErrorNone);
    EXPECT_EQ(number, OV::RD3::ProductTypeBundle);
    EXPECT_EQ(engine.productIsBundle(upid(4), flag, false), OV::PA::ErrorNone);
    EXPECT_TRUE(flag);
    OV::GP::Version version;
    // The version of a content product is asked for under the standalone target; it comes from the
    // ContentVersion value in the registry.
    EXPECT_EQ(engine.productGetInstalledVersion(upid(3), OV::RD3::TargetStandalone, version, false), 0);
    EXPECT_EQ(version.toText(3), "1.5.0");
    std::filesystem::path dir;
    EXPECT_EQ(engine.productGetContentDir(upid(3), dir, false), OV::PA::ErrorNone);
    EXPECT_EQ(dir, folder.path() / "lib");

    // Product-specific values in key order: Colour (text), Size (number).
    std::string key;
    int32_t value = -1;
    EXPECT_EQ(engine.productGetNumProductSpecificValue(upid(3), number, false), OV::PA::ErrorNone);
    EXPECT_EQ(number, 2u);
    // Index 0 is Colour, a text. The integer form fails on it but has already written the key, so
    // a caller walking the indexes can go on to the string form with the name known.
    EXPECT_EQ(engine.productGetProductSpecificKeyAndIntValue(upid(3), 0, key, value, false),
              OV::PA::ErrorValueNotFound);
    EXPECT_EQ(key, "Colour") << "the key is written for a value of the other kind";
    EXPECT_EQ(value, -1);
    EXPECT_EQ(engine.productGetProductSpecificKeyAndIntValue(upid(3), 1, key, value, false),
              OV::PA::ErrorNone);
    EXPECT_EQ(value, 12);
    key = "none";
    // With two values the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(engine.productGetProductSpecificKeyAndStringValue(upid(3), 2, key, text, false),
              OV::PA::ErrorValueNotFound);
    EXPECT_EQ(key, "none") << "out of range: nothing written";
    EXPECT_EQ(engine.productGetProductSpecificValue(upid(3), "Colour", text, false), OV::PA::ErrorNone);
    EXPECT_EQ(text, "red");
    // A registry value of the name wins over the information's.
    putText(RegistryHive::Machine, makerKey("PaLib"), "Colour", "blue");
    EXPECT_EQ(engine.productGetProductSpecificValue(upid(3), "Colour", text, false), OV::PA::ErrorNone);
    EXPECT_EQ(text, "blue");
    EXPECT_EQ(engine.productGetProductSpecificValue(upid(3), "Missing", value, false),
              OV::PA::ErrorValueNotFound);

    // Native content needs the type content itself; compatibility accepts an untyped product.
    EXPECT_EQ(engine.productHasNativeContent(upid(3), kHostApp, Version(1, 2, 0, 0), flag),
              OV::PA::ErrorNone);
    EXPECT_TRUE(flag);
    EXPECT_EQ(engine.productIsCompatible(upid(3), kHostApp, flag, false), OV::PA::ErrorNone);
    EXPECT_TRUE(flag);
    EXPECT_EQ(engine.productIsCompatible(upid(1), kHostApp, flag, false), OV::PA::ErrorNotApplicable);
    // Product 2 does carry application number 8, but with just a standalone version it isn't found
    // as a host.
    EXPECT_EQ(engine.productIsCompatible(upid(3), 8, flag, false), OV::PA::ErrorProductNotFound)
        << "no host of that number";
    EXPECT_EQ(engine.productIsCompatible(upid(7), kHostApp, flag, false), OV::PA::ErrorNone);
    EXPECT_TRUE(flag);
    // The relevance entry of product 7 does say native content, so the answer comes from the
    // missing type. The flag was true before, which proves that false is written.
    EXPECT_EQ(engine.productHasNativeContent(upid(7), kHostApp, Version(), flag), OV::PA::ErrorNone);
    EXPECT_FALSE(flag) << "an untyped product has no native content";
    // A number the information lists names it by its own name, even under a display-name conflict; without
    // a number the conflict gives the internal name.
    {
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        // Sets the conflict directly, in place of a second product with the same display name. It
        // stays for the rest of the test, and the name queries below depend on it.
        engine.getProductDB()->setDisplayNameConflict(engine.getProductDB()->findProductByUPID(upid(3)));
    }
    EXPECT_EQ(engine.productGetFlavourName(upid(3), SNPID::fromString("154"), text, false),
              OV::PA::ErrorNone);
    EXPECT_EQ(text, "Library");
    EXPECT_EQ(engine.productGetFlavourName(upid(3), SNPID(), text, false), OV::PA::ErrorNone);
    EXPECT_EQ(text, "LibInternal");
    EXPECT_EQ(engine.productGetDisplayName(upid(3), text, false), OV::PA::ErrorNone);
    EXPECT_EQ(text, "LibInternal");

    std::shared_ptr<OV::UIA::Picture> picture;
    EXPECT_EQ(engine.productGetImage(upid(3), 0, picture, false), OV::PA::ErrorValueNotFound);
    EXPECT_EQ(picture, nullptr);
    OV::PA::ApplicationRelevance relevance;
    EXPECT_EQ(engine.productGetApplicationRelevance(upid(3), Version(1, 5, 0, 0), relevance),
              OV::PA::ErrorNone);
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(relevance.entries.size(), 1u);
    EXPECT_EQ(relevance.entries[0].application, kHostApp);
}

TEST_F(EngineProductQueryTest, SettingTheInstallAndContentFolders) {
    scan();
    ProductPtr made;
    // Makes product 5 known to the database, so that its refusals below come from its not being
    // installed and not from an unknown UPID.
    ASSERT_EQ(engine.getProduct(upid(5), made, false), OV::PA::ErrorNone);
    {
        ScanHold hold(engine);
        // The lock is held, yet these targets answer ErrorNotApplicable and not busy, so the
        // target is checked first. Target 1 passes that check and then meets the lock.
        for (const int target : {3, 8})
            EXPECT_EQ(engine.productSetInstallDir(upid(1), target, "/x", false), OV::PA::ErrorNotApplicable)
                << "before the lock";
        EXPECT_EQ(engine.productSetInstallDir(upid(1), 1, "/x", false), OV::PA::ErrorBusy);
    }
    // The setters that follow don't wait and still get the lock, so a call that fails here must
    // have released it.
    EXPECT_EQ(engine.productSetInstallDir(upid(5), 1, "/x", false), OV::PA::ErrorProductNotFound)
        << "known, not installed";
    EXPECT_EQ(engine.productSetInstallDir(upid(40), 1, "/x", false), OV::PA::ErrorProductNotFound);
    const std::string moved = (folder.path() / "moved").string();
    // One call has to update three places, checked in turn: the registry value for this target,
    // the product's cache file and the folder that the getter returns.
    ASSERT_EQ(engine.productSetInstallDir(upid(1), OV::RD3::TargetVST64, moved, false), OV::PA::ErrorNone);
    EXPECT_EQ(registryText(RegistryHive::Machine, makerKey("PaApp"), "InstallVST64Dir"), moved);
    EXPECT_NE(fileText(cacheFile("PaApp")).find("moved"), std::string::npos);
    std::filesystem::path dir;
    EXPECT_EQ(engine.productGetInstallDir(upid(1), OV::RD3::TargetVST64, dir, false), OV::PA::ErrorNone);
    EXPECT_EQ(dir, std::filesystem::path(moved));

    // The content folder likewise, into "ContentDir" and the library's cache entry.
    const std::string content = (folder.path() / "new content").string();
    EXPECT_EQ(engine.productSetContentDir(upid(5), content, false), OV::PA::ErrorProductNotFound);
    ASSERT_EQ(engine.productSetContentDir(upid(3), content, false), OV::PA::ErrorNone);
    EXPECT_EQ(registryText(RegistryHive::Machine, makerKey("PaLib"), "ContentDir"), content);
    EXPECT_NE(fileText(cacheFile("PaLib")).find("new content"), std::string::npos);
    EXPECT_EQ(engine.productGetContentDir(upid(3), dir, false), OV::PA::ErrorNone);
    EXPECT_EQ(dir, std::filesystem::path(content));
    // Without wait this succeeds only if the lock is free. The test now holds it and must give it
    // back itself.
    EXPECT_TRUE(engine.lockExclusive(false)) << "the setters gave the lock back";
    engine.unlockExclusive();
    engine.deInit();
    EXPECT_EQ(engine.productSetContentDir(upid(3), content, false), OV::PA::ErrorNotInitialized);
}

// Bundle 4 lists 154 and 1ZZ. The first leads to product 3; the second has no document and is
// skipped without making the query fail.
TEST_F(EngineProductQueryTest, BundleMembersAndParts) {
    scan();
    std::vector<Engine::BundleMemberId> members;
    ASSERT_EQ(engine.productGetBundleMembers(upid(4), members, false), OV::PA::ErrorNone);
    ASSERT_EQ(members.size(), 1u) << "the member no document describes is left out";
    EXPECT_EQ(members[0].upid, upid(3));
    std::vector<OV::PA::UPID> ids;
    // A product that isn't a bundle gives success and no members, so a caller can't tell it from
    // an empty bundle by the code.
    EXPECT_EQ(engine.productGetBundleMemberIds(upid(3), ids, false), OV::PA::ErrorNone);
    EXPECT_TRUE(ids.empty()) << "not a bundle";
    ASSERT_EQ(engine.productGetPartsOfBundle(upid(4), ids, false), OV::PA::ErrorNone);
    EXPECT_EQ(ids, std::vector<OV::PA::UPID>{upid(3)});
    std::string name;
    EXPECT_EQ(engine.productGetBundleMemberFlavourName(upid(4), upid(3), name), OV::PA::ErrorNone);
    EXPECT_EQ(name, "Library");
    // The first UPID has to be a bundle, which is checked before membership; the next line has a
    // real bundle, but product 6 is not among its members.
    EXPECT_EQ(engine.productGetBundleMemberFlavourName(upid(3), upid(3), name), OV::PA::ErrorNotApplicable);
    EXPECT_EQ(engine.productGetBundleMemberFlavourName(upid(4), upid(6), name), OV::PA::ErrorProductNotFound);
}

// Two more bundles: 8 of two numbers lists the untyped product 7, 9 of no number lists a member text no
// product carries until the test gives it to product 2.
class BundleParentQueryTest : public EngineProductQueryTest {
protected:
    // The qualified call gets the base set, and the additions follow it, so products 1 to 7 keep
    // the meaning they have in the other tests.
    std::vector<std::string> infos() const override {
        std::vector<std::string> all = EngineProductQueryTest::infos();
        // The SNPID text holds two numbers of three hexadecimal digits, 156 and 15a. No registry
        // values are written for PaPair, so the bundle is not installed.
        all.push_back(productXml(
            8, "Pair", "bundle",
            "<SNPID>15615a</SNPID><RegKey>PaPair</RegKey><Members><Member>158</Member></Members>"));
        all.push_back(productXml(9, "Loose", "bundle", "<Members><Member>152x</Member></Members>"));
        return all;
    }
};

TEST_F(BundleParentQueryTest, ABundleThatIsNotInstalledIsNamedByItsLowestNumber) {
    scan();
    SNPID parent;
    // Product 3 has number 154, which bundle 4 lists as a member; the answer is the bundle's
    // number, 155 in hexadecimal.
    EXPECT_EQ(engine.productGetNotInstalledBundleParentSNPID(upid(3), parent, false), OV::PA::ErrorNone);
    EXPECT_EQ(parent, SNPID(0x155));
    EXPECT_EQ(engine.productGetNotInstalledBundleParentSNPID(upid(7), parent, false), OV::PA::ErrorNone);
    EXPECT_EQ(parent, SNPID(0x156)) << "the lower of the bundle's two numbers";
    EXPECT_EQ(engine.productGetNotInstalledBundleParentSNPID(upid(1), parent, false),
              OV::PA::ErrorNotApplicable)
        << "no stored bundle lists the host";
    {
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        // Product 2 has number 152, which doesn't match the member text 152x. With this text set
        // it becomes a member of bundle 9.
        engine.getProductDB()->findProductByUPID(upid(2))->setMemberText("152x");
    }
    // Set to a valid number first, so that the invalid result below must have been written by the
    // call.
    parent = SNPID(0x151);
    EXPECT_EQ(engine.productGetNotInstalledBundleParentSNPID(upid(2), parent, false), OV::PA::ErrorNone);
    EXPECT_FALSE(parent.isValid()) << "a bundle without a number answers none";
    EXPECT_EQ(engine.productGetNotInstalledBundleParentSNPID(upid(99), parent, false),
              OV::PA::ErrorProductNotFound);
}

} // namespace
