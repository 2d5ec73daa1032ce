// Product administration end to end, from the facade down to the engine: init and shutdown, the
// communicator's own lifecycle, a client that loads and scans as the sound database does and receives its
// messages from the dispatch on its own thread, product lookups through handles, the location checks and
// the registration of content containers. Containers are laid out field by field by the test fixture
// builder; registry values and the installed-products cache live in the test's own hives and folders.
#include "InstalledProductTestSupport.h"
#include "OperationTestSupport.h"
#include "ProductDatabaseTestSupport.h"
#include "ProductInfoStoreTestSupport.h"

#include "product-administration/client/LibraryContainerNames_RD3.h"
#include "product-administration/client/ProductAdmin_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"
#include "testing/ContainerFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace C = OvGpContainerTests;
using namespace OV::PA;
using OV::PLATFORM::RegistryHive;
using OV::RD3::Engine;
using pa51test::hints;
using pa51test::kUpidA;
using pa51test::kUpidB;
using pa51test::kUpidC;
using pa51test::Product;
using pa51test::upid;

namespace {

// A three-part version, as version texts give them.
OV::GP::Version version(uint32_t major, uint32_t minor, uint32_t patch) {
    return OV::GP::Version(major, minor, patch, {}, {});
}

// Lays out a container: a header record that holds the size of the info text, then the text
// itself, then the table of contents with its entries. The size has to agree with the text, which
// is why it is computed here. The default entry is ordinary content, so such a container has no
// resources to extract.
C::Bytes monolith(const std::string& info, const std::string& version,
                  std::vector<C::Entry> entries = {{"Sound", 1, 1, "sound bytes"}}) {
    const auto size = static_cast<uint32_t>(info.size());
    return C::headerRecord(1, 0, size, size, version) + info +
           C::tocBlock({0, false, false, std::move(entries)});
}

// A client as the sound database's: it starts the product scan from the load's completion call and keeps
// what reached it, on which thread.
class SoundDatabaseLikeClient : public ClientBase {
public:
    void onNotification(uint32_t, NotificationData*) override {}
    void onOperationMessage(const OperationRef& reference, eError code, OperationData*) override {
        // No lock is taken here, as messages are expected on the test's own thread; the recorded
        // thread ids prove that.
        received.push_back({reference, code});
        threads.push_back(std::this_thread::get_id());
        // The scan is started from inside a delivery, so the communicator has to accept a new
        // operation while it is handing out messages.
        if (reference.messageKind == MessageCompleted && reference.operationKind == OperationLoadProductInfos)
            scanStart = productAdminStartProductScan(this, nullptr, 0, false);
    }
    // Looks at kinds alone, so an operation that completed with an error counts as completed too.
    bool completed(int32_t kind) const {
        for (const auto& [reference, code] : received)
            if (reference.operationKind == kind && reference.messageKind == MessageCompleted) return true;
        return false;
    }
    std::vector<std::pair<OperationRef, eError>> received;
    std::vector<std::thread::id> threads;
    // Stays at ErrorFailed if the load's completion never arrives, so a test that expects
    // ErrorNone notices that.
    eError scanStart = ErrorFailed;
};

// A communicator that counts the facade's lookups it receives.
class CountingCommunicator : public StaticCommunicator {
public:
    // Counts and then passes the call on, so lookups work as usual and the count shows which
    // communicator the facade is using.
    eError getInstalledOrDetectedProduct(SNPID snpid, ProductHandle& product, bool installed) override {
        ++lookups;
        return StaticCommunicator::getInstalledOrDetectedProduct(snpid, product, installed);
    }
    int lookups = 0;
};

class ProductAdminTest : public InstalledProductTestSupport::InstalledProductFixture {
protected:
    void SetUp() override {
        // The container-name table is read once per process, from the build's common program files.
        OV::RD3::libraryContainerNames();
        // This has to come after the table is read: a table first read once the test's folders are
        // in place would stay in use for every later test of the process.
        InstalledProductFixture::SetUp();
    }
    void TearDown() override {
        // The facade goes first, then the engine for tests that brought it up through a
        // communicator of their own. The scheduler is stopped before the base fixture clears up,
        // so no task still works on the test's folders. Shutting down a facade that is not up does
        // no harm.
        productAdminShutdown();
        engine.deInit();
        OV::RD3::TaskScheduler::instance().stop(true);
        InstalledProductFixture::TearDown();
    }

    // A load that is given no folder reads its product files from here, so tests write files here
    // when the facade's own load should find them.
    fs::path installerFolder() const { return localAppData() / "Orvalis" / "Portalis"; }
    // An ordinary load does not look here. Files in it are reached by naming their path, or this
    // folder, in a call.
    fs::path scratch() const { return folder / "scratch"; }
    fs::path writeContainer(const std::string& name, const std::string& info, const std::string& version) {
        fs::create_directories(scratch());
        C::writeFile(scratch() / name, monolith(info, version));
        return scratch() / name;
    }
    // The facade up with a communicator of the test's, and a complete scan done through it.
    void initAndScan() {
        // Allocated with new because the facade adopts it and deletes it at shutdown; the pointer
        // must not be used after that.
        communicator = new CountingCommunicator;
        ASSERT_EQ(productAdminInit(communicator, nullptr), ErrorNone);
        uint32_t id = 0;
        // The true makes the call wait for the scan, so the database can be checked on the next
        // line without polling.
        ASSERT_EQ(communicator->startCompleteScan(id, true), ErrorNone);
        ASSERT_TRUE(engine.isProductDatabaseReady());
    }

    void loadAndScanAsTheSoundDatabase(SoundDatabaseLikeClient& client);

    // The engine is one instance for the whole process, so whatever a test leaves initialised
    // would reach the next test if TearDown did not take it down.
    Engine& engine = Engine::instance();
    CountingCommunicator* communicator = nullptr; // the facade's
};

TEST_F(ProductAdminTest, BeforeInitAndAfterShutdownTheFacadeAnswers3) {
    // The second round begins after a full init and shutdown, and must find the facade answering
    // just as it did before its first init.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SoundDatabaseLikeClient client;
        // The handle and the list start with contents, so a call that cleared them before refusing
        // would be noticed.
        ProductHandle handle(nullptr, upid(kUpidA));
        std::vector<ProductHandle> list{handle};
        const SNPID number(0x140u);
        EXPECT_FALSE(productAdminIsInitialized());
        EXPECT_EQ(productAdminGetProductBySNPID(number, handle, true), ErrorNotInitialized);
        EXPECT_EQ(productAdminGetRelevantProducts(7, version(1, 0, 0), list, false), ErrorNotInitialized);
        EXPECT_EQ(productAdminCancelOperation(&client, 0, true), ErrorNotInitialized);
        EXPECT_EQ(productAdminStartLoadProductInfos(&client, false), ErrorNotInitialized);
        EXPECT_EQ(productAdminStartProductScan(&client, &number, 0, false), ErrorNotInitialized);
        // Dispatching without a communicator must simply return; so must the shutdown on the next
        // line, with ErrorNone.
        productAdminDispatchMessages();
        EXPECT_EQ(productAdminShutdown(), ErrorNone);
        EXPECT_EQ(handle.getUPID(), upid(kUpidA)) << "3 leaves the handle alone";
        EXPECT_EQ(list.size(), 1u) << "3 leaves the list alone";
        EXPECT_FALSE(engine.isInitialized());

        // No communicator is handed over, and the facade still comes up and initialises the
        // engine.
        ASSERT_EQ(productAdminInit(nullptr, nullptr), ErrorNone);
        EXPECT_TRUE(engine.isInitialized());
        ASSERT_EQ(productAdminShutdown(), ErrorNone);
        EXPECT_FALSE(engine.isInitialized()) << "shutdown takes the engine down";
    }
}

TEST_F(ProductAdminTest, ASecondInitChangesNothingAndANewInitAdoptsANewCommunicator) {
    ProductInfoFilter first, second;
    // On the heap, because the first init takes ownership. The second communicator can live on the
    // stack since it must not be adopted; adopting it would mean deleting a local object.
    auto* adopted = new CountingCommunicator;
    ASSERT_EQ(productAdminInit(adopted, &first), ErrorNone);
    // The engine keeps the filter's address as its init context, so comparing the number shows
    // which filter was handed over.
    EXPECT_EQ(engine.getInitContext(), reinterpret_cast<uintptr_t>(&first));
    CountingCommunicator ignored;
    EXPECT_EQ(productAdminInit(&ignored, &second), ErrorNone);
    EXPECT_EQ(engine.getInitContext(), reinterpret_cast<uintptr_t>(&first)) << "no new filter handed over";
    EXPECT_FALSE(ignored.isConnected());
    ProductHandle handle;
    // The answer does not matter here, just which communicator's counter moves.
    productAdminGetProductBySNPID(SNPID(0x140u), handle, true);
    EXPECT_EQ(adopted->lookups, 1);
    EXPECT_EQ(ignored.lookups, 0);
    // Cancelling when nothing runs: every kind answers 0.
    for (const uint32_t kind : {0u, 1u, 2u, 3u})
        EXPECT_EQ(productAdminCancelOperation(nullptr, kind, true), ErrorNone) << kind;

    ASSERT_EQ(productAdminShutdown(), ErrorNone); // deletes `adopted`
    EXPECT_EQ(productAdminGetProductBySNPID(SNPID(0x140u), handle, true), ErrorNotInitialized);
    // The adopted communicator was deleted at shutdown, so a new init needs a new one, and a
    // lookup must reach it.
    auto* renewed = new CountingCommunicator;
    ASSERT_EQ(productAdminInit(renewed, nullptr), ErrorNone);
    productAdminGetProductBySNPID(SNPID(0x140u), handle, false);
    EXPECT_EQ(renewed->lookups, 1);
}

TEST_F(ProductAdminTest, TheCommunicatorsOwnLifecycle) {
    // Used directly, without the facade. The calls below walk through its states in order: not
    // connected, connected, engine initialised, and back.
    StaticCommunicator communicator;
    EXPECT_EQ(communicator.disconnect(), ErrorNone) << "never connected: nothing to do";
    EXPECT_EQ(communicator.initEngine(), ErrorNotInitialized);
    EXPECT_FALSE(engine.isInitialized()) << "not connected: the engine is left alone";
    EXPECT_EQ(communicator.deinitEngine(), ErrorNotInitialized);
    EXPECT_EQ(communicator.getEngineState(), 0);
    // Before the engine is up, the version check gives an error of its own, different from the
    // ErrorNotInitialized of the two calls above.
    EXPECT_EQ(communicator.checkEngineVersion(version(0, 11, 16)), ErrorCommunicatorNotInitialized);

    ASSERT_EQ(communicator.connect(), ErrorNone);
    // Connecting twice is harmless, whereas a second initEngine below is refused.
    EXPECT_EQ(communicator.connect(), ErrorNone);
    EXPECT_EQ(communicator.deinitEngine(), ErrorNone) << "connected, engine not initialised by it";
    ASSERT_EQ(communicator.initEngine(), ErrorNone);
    EXPECT_EQ(communicator.initEngine(), ErrorNotApplicable) << "already the engine's client";
    EXPECT_TRUE(communicator.isEngineInitialized());
    EXPECT_EQ(communicator.getEngineState(), 1);

    // The engine counts as 0.11.16: a requirement up to that version passes, and 0.11.17 is
    // already too new for it. A higher minor or major number is refused in the same way.
    const struct {
        OV::GP::Version required;
        eError expected;
    } versions[] = {
        {version(0, 11, 15), ErrorNone},
        {version(0, 11, 16), ErrorNone},
        {OV::GP::Version::fromInteger(requiredEngineVersion), ErrorNone},
        {version(0, 11, 17), ErrorEngineTooOld},
        {version(0, 12, 0), ErrorEngineTooOld},
        {version(1, 0, 0), ErrorEngineTooOld},
    };
    for (const auto& v : versions)
        EXPECT_EQ(communicator.checkEngineVersion(v.required), v.expected) << v.required.toText(3);

    ProductHandle handle(&communicator, upid(kUpidA));
    // 3 is no known lookup kind. The handle named a product before the call, so the check below
    // shows that it was really emptied.
    EXPECT_EQ(communicator.getProductBySNPID(SNPID(0x140u), handle, 3), ErrorFailed);
    EXPECT_EQ(handle, ProductHandle()) << "an unknown lookup kind empties the handle";
    EXPECT_EQ(communicator.reservedOperation(), ErrorNotSupported);
    EXPECT_EQ(communicator.addResourceTypeFromDescriptor(ResourceTypeDescriptor(0, "pictures")),
              ErrorNotApplicable)
        << "a file type without extensions";
    EXPECT_EQ(communicator.addResourceTypeFromDescriptor(ResourceTypeDescriptor(0, "pictures", {"png"})),
              ErrorNone);
    // A failed query must leave the caller's text alone, which an empty start value could not
    // show.
    std::string value = "untouched";
    EXPECT_EQ(communicator.queryResources("nosuchtype", "A|B", "logo", value, true), ErrorValueNotFound);
    EXPECT_EQ(value, "untouched");

    // Disconnecting takes the engine down as well, although deinitEngine was not called after the
    // successful init.
    EXPECT_EQ(communicator.disconnect(), ErrorNone);
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_EQ(communicator.getEngineState(), 0);
    EXPECT_EQ(communicator.checkEngineVersion(version(0, 11, 16)), ErrorCommunicatorNotInitialized);
}

TEST_F(ProductAdminTest, EveryForwardingOperationAnswers4UntilTheEngineIsInitialisedByTheCommunicator) {
    StaticCommunicator communicator;
    // Connected but with the engine not initialised, which is the state in which these operations
    // must be refused.
    ASSERT_EQ(communicator.connect(), ErrorNone);
    const UPID someone = upid(kUpidA);
    // The outputs start with values that no default would produce, so a write made before the
    // refusal shows up in the checks below.
    std::string text = "untouched";
    std::filesystem::path folderOut = "untouched";
    uint32_t number = 77;
    bool flag = true;
    SNPID snpid(0x123u);
    UPID upidOut = someone;
    uint64_t count = 5;
    int32_t result = 9;
    ProductHandle handle(&communicator, someone);
    std::vector<ProductHandle> handles{handle};
    std::vector<std::string> texts{"x"};
    uint32_t id = 42;
    // Each call is paired with its name, so a failure tells which operation answered wrongly. The
    // lambdas capture by reference and therefore all work on the same outputs, which are checked
    // once after the loop.
    const std::vector<std::pair<const char*, std::function<eError()>>> operations = {
        {"getNumInstalledProducts", [&] { return communicator.getNumInstalledProducts(count, false); }},
        {"getProductBySNPID", [&] { return communicator.getProductBySNPID(snpid, handle, 0); }},
        {"getInstalledOrDetectedProduct",
         [&] { return communicator.getInstalledOrDetectedProduct(snpid, handle, true); }},
        {"getProductByUPID", [&] { return communicator.getProductByUPID(someone, handle); }},
        {"getInstalledAuthApps",
         [&] { return communicator.getInstalledAuthApps(7, OV::GP::Version(), handles); }},
        {"getRelevantProducts",
         [&] { return communicator.getRelevantProducts(7, OV::GP::Version(), handles, false); }},
        {"checkProductLocation", [&] { return communicator.checkProductLocation(snpid, "/x", result); }},
        {"checkProductLocationAlt",
         [&] { return communicator.checkProductLocationAlt(upidOut, "/x", result); }},
        {"readProductInfoFromContainer",
         [&] { return communicator.readProductInfoFromContainer("/x", handle); }},
        {"addProducts", [&] { return communicator.addProducts("/x", handles); }},
        {"productGetProductName", [&] { return communicator.productGetProductName(someone, text); }},
        {"productGetDisplayName", [&] { return communicator.productGetDisplayName(someone, text); }},
        {"productGetType", [&] { return communicator.productGetType(someone, number); }},
        {"productGetSNPID", [&] { return communicator.productGetSNPID(someone, snpid); }},
        {"productIsBundle", [&] { return communicator.productIsBundle(someone, flag); }},
        {"productHasNativeContent",
         [&] { return communicator.productHasNativeContent(someone, 7, OV::GP::Version(), flag); }},
        {"productGetInstallDir", [&] { return communicator.productGetInstallDir(someone, 1, folderOut); }},
        {"productGetContentDir", [&] { return communicator.productGetContentDir(someone, folderOut); }},
        {"productGetContentDirAlt", [&] { return communicator.productGetContentDirAlt(someone, folderOut); }},
        {"productGetProductSpecificStringValue",
         [&] { return communicator.productGetProductSpecificStringValue(someone, "k", text); }},
        {"productGetBundleParentID", [&] { return communicator.productGetBundleParentID(someone, snpid); }},
        {"productGetNotInstalledBundleParentSNPID",
         [&] { return communicator.productGetNotInstalledBundleParentSNPID(someone, snpid); }},
        {"productGetBundleMemberIds",
         [&] { return communicator.productGetBundleMemberIds(someone, handles); }},
        {"reservedOperation", [&] { return communicator.reservedOperation(); }},
        {"cancelOperation", [&] { return communicator.cancelOperation(nullptr, 0, true); }},
        {"queryResources", [&] { return communicator.queryResources("image", "A|B", "logo", text, true); }},
        {"addResourceTypeFromDescriptor",
         [&] {
             return communicator.addResourceTypeFromDescriptor(ResourceTypeDescriptor(0, "image", {"png"}));
         }},
        {"getCategories", [&] { return communicator.getCategories(2, texts); }},
        {"startCompleteScan", [&] { return communicator.startCompleteScan(id, true); }},
        {"startLoadProductInfos", [&] { return communicator.startLoadProductInfos(id, true); }},
        {"startLoadProductInfosFrom", [&] { return communicator.startLoadProductInfosFrom(id, "/x", true); }},
        {"startProductScan", [&] { return communicator.startProductScan(id, snpid, 0, true); }},
        {"startProductScanAlt", [&] { return communicator.startProductScanAlt(id, upidOut, 0, true); }},
    };
    for (const auto& [name, operation] : operations)
        EXPECT_EQ(operation(), ErrorCommunicatorNotInitialized) << name;
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(folderOut, "untouched");
    EXPECT_EQ(number, 77u);
    EXPECT_EQ(snpid, SNPID(0x123u));
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(result, 9);
    EXPECT_EQ(handle, ProductHandle(&communicator, someone));
    // The containers must be neither cleared nor added to.
    EXPECT_EQ(handles.size(), 1u);
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(id, 42u);
    EXPECT_FALSE(engine.isInitialized()) << "nothing reached the engine";
}

// An installed library (registry values) and a product that is not installed, loaded and scanned by a
// client as the sound database does it: the load from the facade, the scan from the load's completion call,
// messages only from the dispatch on this thread.
void ProductAdminTest::loadAndScanAsTheSoundDatabase(SoundDatabaseLikeClient& client) {
    // Registry values under the key PaLib are what makes the library count as installed. PaThing
    // gets none, so its product is known from its file but not installed. The helper returns void
    // because gtest's ASSERT macros need that.
    InstalledProductTestSupport::putText(RegistryHive::Machine,
                                         InstalledProductTestSupport::makerKey("PaLib"), "ContentDir",
                                         "/content/PaLib");
    InstalledProductTestSupport::putText(
        RegistryHive::Machine, InstalledProductTestSupport::makerKey("PaLib"), "ContentVersion", "1.2.0");
    pa51test::writeText(installerFolder() / "Lib.xml",
                        hints({Product().name("Lib").upid(kUpidA).snpid("123").regKey("PaLib")}));
    pa51test::writeText(installerFolder() / "Thing.xml",
                        hints({Product().name("Thing").upid(kUpidB).snpid("124").regKey("PaThing")}));
    ASSERT_EQ(productAdminInit(nullptr, nullptr), ErrorNone);

    ASSERT_EQ(productAdminStartLoadProductInfos(&client, false), ErrorNone);
    // Waits on the engine's state, not on the client, because no message can reach the client
    // before a dispatch.
    ASSERT_TRUE(OperationTestSupport::eventually([&] { return engine.isProductInfoLoaded(); }));
    // Gives a message that was wrongly delivered straight from the engine's thread time to arrive
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(client.received.empty()) << "messages wait for the dispatch";

    // The condition itself dispatches, so each poll delivers what is pending. First the load's
    // completion arrives, and its callback starts the scan; later polls bring the scan's
    // completion and end the wait.
    ASSERT_TRUE(OperationTestSupport::eventually([&] {
        productAdminDispatchMessages();
        return client.completed(OperationProductScan);
    }));
    // The completion message can arrive a little before the engine gives its data lock back, so
    // taking the lock is retried. When this succeeds the lock is held, and the next line has to
    // release it.
    EXPECT_TRUE(OperationTestSupport::eventually([&] { return engine.lockExclusive(false); }));
    engine.unlockExclusive();
}

TEST_F(ProductAdminTest, AClientLoadsAndScansThroughTheDispatchOnItsOwnThread) {
    SoundDatabaseLikeClient client;
    loadAndScanAsTheSoundDatabase(client);
    EXPECT_EQ(client.scanStart, ErrorNone) << "started from the load's completion call";
    // At least the two completions must be there: the load's and the scan's.
    ASSERT_GE(client.received.size(), 2u);
    EXPECT_EQ(client.received.front().first.operationKind, OperationLoadProductInfos);
    // The operation id is copied from the message itself, so just the operation kind and message
    // kind are compared.
    EXPECT_EQ(client.received.back().first, (OperationRef{client.received.back().first.operationId,
                                                          OperationProductScan, MessageCompleted}));
    // Every delivery must have run on the thread that called the dispatch.
    for (const std::thread::id thread : client.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    for (const auto& [reference, code] : client.received)
        EXPECT_EQ(code, ErrorNone) << reference.operationKind << "/" << reference.messageKind;
    EXPECT_TRUE(engine.isProductDatabaseReady());
    // Two products were loaded, but the scan keeps the one whose registry values exist.
    EXPECT_EQ(engine.getProductDB()->size(), 1u) << "the library; the product that is not installed went";
}

TEST_F(ProductAdminTest, HandlesOfScannedProducts) {
    SoundDatabaseLikeClient client;
    loadAndScanAsTheSoundDatabase(client);
    ProductHandle library;
    // The text "123" in the product file is a hexadecimal number, hence 0x123.
    ASSERT_EQ(productAdminGetProductBySNPID(SNPID(0x123u), library, true), ErrorNone);
    EXPECT_TRUE(library.isValid());
    std::filesystem::path content;
    EXPECT_EQ(library.getContentDir(content), ErrorNone);
    EXPECT_EQ(content, std::filesystem::path("/content/PaLib")) << "the registry's value";

    // Starts with a real product id, so that the emptying after the failed lookup can be seen.
    ProductHandle thing(library.getCommunicator(), upid(kUpidC));
    EXPECT_EQ(productAdminGetProductBySNPID(SNPID(0x124u), thing, true), ErrorProductNotFound);
    EXPECT_EQ(thing, ProductHandle()) << "a failed lookup leaves a default handle";

    // Being in no bundle is not a failed lookup: the handle passed in is left alone, while the
    // lookup above emptied its handle.
    ProductHandle parent(library.getCommunicator(), upid(kUpidC));
    EXPECT_EQ(library.getBundleParent(parent), ErrorNotApplicable) << "in no bundle";
    EXPECT_EQ(parent, ProductHandle(library.getCommunicator(), upid(kUpidC))) << "left as it was";
}

// A communicator whose bundle-parent query names a product number that no installed product has.
class ParentNotInstalledCommunicator : public StaticCommunicator {
public:
    // Answers with success and a number, so getBundleParent goes on to look that product up, and
    // it is the lookup that fails.
    eError productGetBundleParentID(const UPID&, SNPID& parent) override {
        parent = SNPID(0x0a5u);
        return ErrorNone;
    }
};

TEST_F(ProductAdminTest, ABundleParentThatIsNotInstalledGives20AndADefaultHandle) {
    auto* parentQuery = new ParentNotInstalledCommunicator;
    ASSERT_EQ(productAdminInit(parentQuery, nullptr), ErrorNone);
    uint32_t id = 0;
    // The scan is completed first, so the lookup runs against a ready database and the answer is
    // that the product was not found, not that there is no database.
    ASSERT_EQ(parentQuery->startCompleteScan(id, true), ErrorNone);
    // The member does not have to exist, because the overridden query ignores the id it is asked
    // about.
    const ProductHandle member(parentQuery, upid(kUpidA));
    ProductHandle parent(parentQuery, upid(kUpidB));
    // Here the member does have a parent, but the parent cannot be found. The handle is therefore
    // emptied, unlike that of a product in no bundle.
    EXPECT_EQ(member.getBundleParent(parent), ErrorProductNotFound);
    EXPECT_EQ(parent, ProductHandle());
}

TEST_F(ProductAdminTest, StartsRefusedByTheEngineRecordNoListener) {
    // A long load holds the engine's data: a second start through the facade is refused with 11.
    for (int n = 0; n < 1500; ++n)
        pa51test::writeText(
            scratch() / fmt::format("P{:04}.xml", n),
            hints({Product()
                       .name(fmt::format("P{:04}", n))
                       .upid(fmt::format("d0000000-0000-4000-8000-0000000000{:02x}", n % 250))}));
    // The 1500 files keep the load busy long enough for the calls below. They share 250 product
    // ids, since n % 250 is at most 249, which is f9 and fits the two hexadecimal digits.
    ASSERT_EQ(productAdminInit(nullptr, nullptr), ErrorNone);
    SoundDatabaseLikeClient running, refused;
    // A second communicator on the same engine starts a load from a folder of the test's.
    StaticCommunicator own;
    ASSERT_EQ(own.connect(), ErrorNone);
    ASSERT_EQ(own.initEngine(), ErrorNone);
    // startOperationForClient runs the given start and ties the operation id it fills in to the
    // client, which is how later messages find their listener. The false inside lets the call
    // return while the load is still running.
    ASSERT_EQ(own.startOperationForClient(&running,
                                          [&](uint32_t& operationId) {
                                              return own.startLoadProductInfosFrom(operationId,
                                                                                   scratch().string(), false);
                                          }),
              ErrorNone);
    // This start goes through the facade's communicator, yet it is refused, because both
    // communicators share one engine and its data is in use.
    EXPECT_EQ(productAdminStartLoadProductInfos(&refused, false), ErrorBusy);
    // The one listener is the running client.
    EXPECT_EQ(own.listenerCount(), 1u);
    // The refused client has no operation on record, so there is nothing to cancel and the answer
    // is ErrorNone.
    EXPECT_EQ(productAdminCancelOperation(&refused, OperationLoadProductInfos, true), ErrorNone);
    // Both communicators are dispatched: the first to bring the running load's completion, the
    // facade's so that a message wrongly kept for the refused client would appear.
    ASSERT_TRUE(OperationTestSupport::eventually([&] {
        own.dispatchPendingMessages();
        productAdminDispatchMessages();
        return running.completed(OperationLoadProductInfos);
    }));
    EXPECT_TRUE(refused.received.empty());
    // The listener is dropped once its operation's completion has been delivered.
    EXPECT_EQ(own.listenerCount(), 0u);
}

TEST_F(ProductAdminTest, ShutdownDuringALoadWaitsForItBeforeTheProductDataGoes) {
    // Written to the installer folder this time, so that the facade's own load has enough files to
    // be still at work when the shutdown comes.
    for (int n = 0; n < 1500; ++n)
        pa51test::writeText(
            installerFolder() / fmt::format("P{:04}.xml", n),
            hints({Product()
                       .name(fmt::format("P{:04}", n))
                       .upid(fmt::format("d0000000-0000-4000-8000-0000000000{:02x}", n % 250))}));
    ASSERT_EQ(productAdminInit(nullptr, nullptr), ErrorNone);
    SoundDatabaseLikeClient client;
    // Returns without waiting, so the shutdown on the next line meets a load in progress.
    ASSERT_EQ(productAdminStartLoadProductInfos(&client, false), ErrorNone);
    EXPECT_EQ(productAdminShutdown(), ErrorNone);
    // The load was aborted and waited for: the store is empty and no scan thread still uses it.
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_EQ(engine.getProductInfoDB()->size(), 0u);
    // With false the call does not wait, so success means that the lock is free at this moment. It
    // is held afterwards and has to be released.
    EXPECT_TRUE(engine.lockExclusive(false)) << "the aborted load gave the data lock back";
    engine.unlockExclusive();
    EXPECT_EQ(engine.operationCount(), 0u);
    // Messages of the aborted load may not surface after the shutdown, not even when someone
    // dispatches.
    productAdminDispatchMessages();
    EXPECT_TRUE(client.received.empty()) << "no communicator is left to deliver";
}

TEST_F(ProductAdminTest, LocationChecksOfContainers) {
    const fs::path own = writeContainer(
        "Lib.ovcnt", hints({Product().name("Lib").upid(kUpidA).snpid("123").regKey("PaLib")}), "1.2.0");
    const fs::path other =
        writeContainer("Other.ovcnt", hints({Product().name("Other").upid(kUpidB).snpid("456")}), "2.0.0");
    // A folder with a container's extension: the name alone must not make it pass as a container.
    fs::create_directories(scratch() / "folder.ovcnt");
    initAndScan();
    // Capturing begins after the scan, so the counts at the end cover the checks alone.
    ProductDatabaseTestSupport::LogCapture log(folder / "rd3.log");

    const struct {
        const char* what;
        SNPID expected;
        fs::path path;
        int32_t result;
    } bySNPID[] = {
        {"a folder", SNPID(0x123u), scratch() / "folder.ovcnt", 2},
        {"a missing file", SNPID(0x123u), scratch() / "missing.ovcnt", 2},
        {"any product", SNPID(), other, 0},
        {"its own", SNPID(0x123u), own, 0},
        {"another", SNPID(0x123u), other, 1},
    };
    for (const auto& c : bySNPID) {
        SCOPED_TRACE(c.what);
        SNPID expected = c.expected;
        int32_t result = -1;
        // The call itself answers ErrorNone even for a file that does not exist; the verdict is in
        // the result.
        ASSERT_EQ(communicator->checkProductLocation(expected, c.path.string(), result), ErrorNone);
        EXPECT_EQ(result, c.result);
    }
    OV::RD3::ProductInfoDB& store = *engine.getProductInfoDB();
    // The store is emptied so that finding the other product afterwards proves that this check put
    // it there.
    store.clear();
    UPID expected = upid(kUpidA);
    int32_t result = -1;
    ASSERT_EQ(communicator->checkProductLocationAlt(expected, other.string(), result), ErrorNone);
    EXPECT_EQ(result, 1);
    EXPECT_NE(store.findProductInfoByUPID(upid(kUpidB)), nullptr)
        << "the other product's info is stored anyway";
    ASSERT_EQ(communicator->checkProductLocationAlt(expected, own.string(), result), ErrorNone);
    EXPECT_EQ(result, 0);

    const std::string text = log.text();
    // Two invalid names come from the folder and the file that does not exist. The seven calls
    // counted next are the five checks by number and the two by UPID.
    EXPECT_EQ(ProductDatabaseTestSupport::countOf(text, "ERROR: Invalid monolith-file name: "), 2u);
    EXPECT_EQ(ProductDatabaseTestSupport::countOf(text, "Engine::checkProductLocationImpl"), 7u);
}

TEST_F(ProductAdminTest, ContentLibrariesAreFoundByTheirFileNames) {
    // Two products could claim "Bass": one by its name, with 0x0a1, and one by its registry key,
    // with 0x0b1. The cases below expect Bass_info.qbr to lead to the registry key's owner.
    pa51test::writeText(installerFolder() / "Libraries.xml",
                        hints({Product().name("Bass").upid(kUpidA).snpid("0a1").regKey("Bass Name"),
                               Product().name("Bass Two").upid(kUpidB).snpid("0b1").regKey("Bass"),
                               Product().name("Test Content").upid(kUpidC).snpid("710")}));
    // Older libraries: their containers hold no readable product information.
    for (const char* name : {"Bass_info.qbr", "Halvion Test Content_part1.qbx", "Bass_info.QBR"})
        pa51test::writeText(scratch() / name, "no container");
    initAndScan();
    // The same file is checked once against the right product and once against the wrong one,
    // giving 0 and 1. The extension in capitals is not recognised, so that file gives 2 even
    // though any product would do.
    const struct {
        const char* name;
        SNPID expected;
        int32_t result;
        const char* upid; // the container's product through slot 17; null: 22
    } cases[] = {
        {"Bass_info.qbr", SNPID(0x0b1u), 0, kUpidB},
        {"Bass_info.qbr", SNPID(0x0a1u), 1, kUpidB},
        {"Halvion Test Content_part1.qbx", SNPID(0x710u), 0, kUpidC},
        {"Bass_info.QBR", SNPID(), 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SNPID expected = c.expected;
        int32_t result = -1;
        ASSERT_EQ(communicator->checkProductLocation(expected, (scratch() / c.name).string(), result),
                  ErrorNone);
        EXPECT_EQ(result, c.result);
        ProductHandle handle;
        // Reading takes the same route through the file name, since the containers hold no
        // information of their own.
        const eError read = communicator->readProductInfoFromContainer(scratch() / c.name, handle);
        if (c.upid) {
            EXPECT_EQ(read, ErrorNone);
            EXPECT_EQ(handle, ProductHandle(communicator, upid(c.upid)));
        } else {
            // When no product can be derived, the handle is emptied along with the error.
            EXPECT_EQ(read, ErrorStoreFailed);
            EXPECT_EQ(handle, ProductHandle());
        }
    }
}

TEST_F(ProductAdminTest, ReadingAContainerStoresItsInformationAndExtractsItsResources) {
    fs::create_directories(folder / "tmp");
    // Sends temporary files to an empty folder of the test's own, so that extraction leftovers can
    // be detected at the end. The variable holds for the whole process and is removed again below.
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    // Names the resource and its type, the two parts that reappear in the folder where its files
    // are put.
    const std::string meta = R"(<resource version="2"><name>Lib</name><type>image</type></resource>)";
    fs::create_directories(scratch());
    C::writeFile(scratch() / "Lib.ovcnt",
                 monolith(hints({Product().name("Lib").upid(kUpidA).snpid("123")}), "1.2.0",
                          {{".PAResources|image|Lib|lib.meta", 1, 1, meta},
                           {".PAResources|image|Lib|logo.png", 2, 1, "png bytes"},
                           {"Sound", 3, 1, "sound bytes"}}));
    initAndScan();
    ProductHandle handle;
    ASSERT_EQ(communicator->readProductInfoFromContainer(scratch() / "Lib.ovcnt", handle), ErrorNone);
    EXPECT_EQ(handle, ProductHandle(communicator, upid(kUpidA)));
    EXPECT_NE(engine.getProductInfoDB()->findProductInfoByUPID(upid(kUpidA)), nullptr);
    // The entry .PAResources|image|Lib|logo.png ends up as image/lib/logo.png: the bars become
    // folders and the resource's name is in lower case.
    EXPECT_EQ(InstalledProductTestSupport::fileText(publicDocuments() / "OV Resources/image/lib/logo.png"),
              "png bytes");
    EXPECT_TRUE(fs::is_empty(folder / "tmp")) << "the extraction folder went";
    // Reading takes the engine's data lock for a time. Getting it here without waiting shows that
    // it was returned, and the next line gives it back again.
    EXPECT_TRUE(engine.lockExclusive(false)) << "the data lock was given back";
    engine.unlockExclusive();
    unsetenv("TMPDIR");
}

TEST_F(ProductAdminTest, AddProductsRegistersContentContainers) {
    const fs::path library = writeContainer(
        "Lib.ovcnt", hints({Product().name("Lib").upid(kUpidA).snpid("123").regKey("PaLib")}), "1.2.0");
    // A container's own information is read only when it is content; an application's product is reached
    // through the container-name lookup of a library container.
    const fs::path applicationMonolith = writeContainer(
        "App.ovcnt", hints({Product().name("App").type("app").upid(kUpidB).snpid("124").regKey("PaApp")}),
        "1.0");
    // The loaded information links the registry key PaApp to an application, so PaApp_info.qbr is
    // resolved by its name to a product that is not content.
    pa51test::writeText(installerFolder() / "App.xml",
                        hints({Product().name("App").type("app").upid(kUpidB).snpid("124").regKey("PaApp")}));
    const fs::path application = scratch() / "PaApp_info.qbr";
    pa51test::writeText(application, "no container");
    initAndScan();
    const size_t before = engine.getProductDB()->size();
    // The list already holds an entry, so that appending can be told from replacing.
    ProductHandle earlier(communicator, upid(kUpidC));
    std::vector<ProductHandle> added{earlier};

    EXPECT_EQ(communicator->addProducts(scratch(), added), ErrorNotSupported) << "a folder";
    EXPECT_EQ(communicator->addProducts(scratch() / "missing.ovcnt", added), ErrorNotSupported);
    // Three refusals with different codes: ErrorNotSupported for a path that is no file,
    // ErrorNotApplicable for a container without content information, and ErrorPrecondition for a
    // product that was found but is not content.
    EXPECT_EQ(communicator->addProducts(applicationMonolith, added), ErrorNotApplicable)
        << "no content information in the container";
    EXPECT_EQ(communicator->addProducts(application, added), ErrorPrecondition) << "not content";
    EXPECT_EQ(engine.getProductDB()->size(), before);
    // The refused application must leave no trace in the registry either; its content folder reads
    // as empty.
    EXPECT_EQ(InstalledProductTestSupport::registryText(
                  RegistryHive::Machine, InstalledProductTestSupport::makerKey("PaApp"), "ContentDir"),
              "");

    // Registration writes the container's folder as ContentDir and the version from the
    // container's header as ContentVersion. It also adds the product to the database and writes a
    // cache file named after the registry key.
    ASSERT_EQ(communicator->addProducts(library, added), ErrorNone);
    ASSERT_EQ(added.size(), 2u) << "appended to";
    EXPECT_EQ(added[0], earlier);
    EXPECT_EQ(added[1], ProductHandle(communicator, upid(kUpidA)));
    const std::string key = InstalledProductTestSupport::makerKey("PaLib");
    EXPECT_EQ(InstalledProductTestSupport::registryText(RegistryHive::Machine, key, "ContentDir"),
              scratch().string());
    EXPECT_EQ(InstalledProductTestSupport::registryText(RegistryHive::Machine, key, "ContentVersion"),
              "1.2.0");
    const auto stored = engine.getProductDB()->findProductByUPID(upid(kUpidA));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getContentDir(), scratch());
    EXPECT_TRUE(fs::exists(cacheFile("PaLib")));

    // Added again, the known product keeps its registration: nothing is removed or written.
    InstalledProductTestSupport::putText(RegistryHive::Machine, key, "ContentDir", "/moved");
    EXPECT_EQ(communicator->addProducts(library, added), ErrorNotApplicable);
    EXPECT_EQ(InstalledProductTestSupport::registryText(RegistryHive::Machine, key, "ContentDir"), "/moved");
    // Compares the objects themselves, so an equal product put in place of the first one would
    // fail here.
    EXPECT_EQ(engine.getProductDB()->findProductByUPID(upid(kUpidA)), stored);
    EXPECT_EQ(added.size(), 2u);
}

} // namespace
