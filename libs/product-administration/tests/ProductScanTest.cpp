// The engine's product scans: loads of product-information documents, product and complete scans, their
// starts and refusals, progress, aborts, the data lock and the scan thread.
#include "OperationTestSupport.h"
#include "ProductInfoStoreTestSupport.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/OperationData_PA.h"
#include "product-administration/client/OperationRef_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/engine/StandardLogger_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>

using namespace pa51test;
using OV::RD3::Engine;
namespace fs = std::filesystem;

namespace {

// Records every message with its text and progress; runs a hook in the completion call when one is set.
class ScanClient : public OperationTestSupport::RecordingClient {
public:
    void onOperationMessage(const OV::PA::OperationRef& reference, OV::PA::eError code,
                            OV::PA::OperationData* data) override {
        RecordingClient::onOperationMessage(reference, code, data);
        // Held while the hooks below run, and it is not recursive. A hook must therefore not lock
        // it, nor cause another message to this client on the same thread.
        std::lock_guard<std::mutex> guard(mutex);
        if (reference.messageKind == OV::PA::MessageProgress && data) {
            const auto* progress = data->getPayloadData<OV::PA::tProgressData>();
            progressTexts.push_back(data->getMessage());
            // The text is kept even when there is no payload, so the two lists match index by
            // index only if every progress message carried one.
            if (progress) progressSteps.emplace_back(progress->current, progress->total);
            if (onProgress) onProgress();
        }
        if (reference.messageKind == OV::PA::MessageCompleted && onCompleted) onCompleted();
    }
    std::mutex mutex;
    std::vector<std::string> progressTexts;
    std::vector<std::pair<uint64_t, uint64_t>> progressSteps;
    std::function<void()> onProgress;
    std::function<void()> onCompleted;
};

std::string upidOf(int n) {
    // Two hexadecimal digits complete the last group of twelve: 10 gives 0a and 249 gives f9.
    // Numbers above 255 would need a third digit and no longer form a UPID.
    return fmt::format("d0000000-0000-4000-8000-0000000000{:02x}", n);
}

class ProductScanTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        ASSERT_EQ(engine.init(), 0);
        ASSERT_EQ(engine.addClient(&client), 0);
    }
    void TearDown() override {
        // The client leaves before the engine is shut down, so it gets no message from that. A
        // test may have called deInit itself, in which case it runs a second time here.
        engine.removeClient(&client);
        engine.deInit();
        OV::RD3::TaskScheduler::instance().stop(true);
        StoreFixture::TearDown();
    }
    // One document per product, named after it.
    fs::path writeProducts(const fs::path& dir, int count, const std::string& prefix = "P") {
        // The padded number makes the order of the names the order of the numbers. UPIDs repeat
        // after 250 documents, which keeps them within two digits, so 1500 documents have only 250
        // different ones.
        for (int n = 0; n < count; ++n)
            writeText(dir / fmt::format("{}{:04}.xml", prefix, n),
                      hints({Product().name(fmt::format("{}{:04}", prefix, n)).upid(upidOf(n % 250))}));
        return dir;
    }
    size_t storeSize() { return engine.getProductInfoDB()->size(); }
    // Takes the lock for a moment and gives it back, so it can be polled without disturbing the
    // next start.
    bool lockIsFree() {
        if (!engine.lockExclusive(false)) return false;
        engine.unlockExclusive();
        return true;
    }

    Engine& engine = Engine::instance();
    ScanClient client;
    int id = 0;
};

TEST_F(ProductScanTest, ALoadReadsTheNamedFileOrTheWholeFolder) {
    const fs::path dir = scratch() / "infos";
    writeText(dir / "A.xml", hints({Product().name("A").upid(kUpidA)}));
    writeText(dir / "B.xml", hints({Product().name("B").upid(kUpidB)}));

    ASSERT_EQ(engine.startLoadProductInfos(&client, id, (dir / "A.xml").string(), true), 0);
    EXPECT_GE(id, 10000);
    // B.xml lies in the same folder; a count of 1 shows that naming a file reads that file alone.
    EXPECT_EQ(storeSize(), 1u);
    EXPECT_NE(engine.getProductInfoDB()->findProductInfoByUPID(upid(kUpidA)), nullptr);
    EXPECT_TRUE(engine.isProductInfoLoaded());
    EXPECT_FALSE(engine.isProductDatabaseReady()) << "a load detects no products";
    // Polled because the lock may be given back slightly after the waiting start has returned.
    EXPECT_TRUE(OperationTestSupport::eventually([&] { return lockIsFree(); }));

    // Mode 0 reads the known file again, so the folder gives both.
    ASSERT_EQ(engine.startLoadProductInfos(&client, id, dir.string(), true), 0);
    // A is read a second time but counted once: the repeated document takes the place of the known
    // one.
    EXPECT_EQ(storeSize(), 2u);
    EXPECT_TRUE(OperationTestSupport::eventually([&] { return client.countOf(4) == 2; }));
    const auto messages = client.operationMessages();
    // One message for each load and both of them completions, so these loads sent no progress.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) {
        EXPECT_EQ(message.reference.operationKind, OV::PA::OperationLoadProductInfos);
        EXPECT_EQ(message.reference.messageKind, OV::PA::MessageCompleted);
        EXPECT_EQ(message.code, OV::PA::ErrorNone);
    }
}

TEST_F(ProductScanTest, StartsAreRefusedWithTheirCodes) {
    const OV::PA::UPID any = upid(kUpidA);
    // A single product can be scanned only after product information has been loaded, whichever
    // kind of number names it.
    EXPECT_EQ(engine.startProductScan(&client, id, any, 0, "", true), OV::PA::ErrorPrecondition);
    EXPECT_EQ(engine.startProductScan(&client, id, OV::PA::SNPID(5u), 0, "", true),
              OV::PA::ErrorPrecondition);
    EXPECT_TRUE(lockIsFree()) << "a refused start leaves the lock alone";

    // A long load holds the lock: every further start is busy.
    const fs::path many = writeProducts(scratch() / "many", 1500);
    // Does not wait, so the calls below meet a load that is still running; the 1500 documents are
    // there to keep it busy that long.
    ASSERT_EQ(engine.startLoadProductInfos(&client, id, many.string(), false), 0);
    EXPECT_EQ(engine.startCompleteScan(&client, id, false), OV::PA::ErrorBusy);
    EXPECT_EQ(engine.startLoadProductInfos(&client, id, "", false), OV::PA::ErrorBusy);
    // Ends the long load before the engine is shut down, so that the refusals below come from the
    // missing initialisation and not from a busy lock.
    EXPECT_EQ(engine.cancelOperation(OV::PA::OperationLoadProductInfos, true), OV::PA::ErrorNone);

    engine.deInit();
    EXPECT_EQ(engine.startCompleteScan(&client, id, true), OV::PA::ErrorNotInitialized);
    EXPECT_EQ(engine.startLoadProductInfos(&client, id, "", true), OV::PA::ErrorNotInitialized);
}

TEST_F(ProductScanTest, AnAbortDuringTheLoadCompletesWith23AndFreesTheLock) {
    EngineTestSupport::putDword("LogLevel", 7);
    // The level has just been written to the settings, so the log is set up again to take it up
    // before the scans write to it.
    engine.initLog();
    // The standard folders are read in update mode, so the complete scan goes first while every file is new.
    const fs::path many = writeProducts(installerFolder(), 1500);
    for (const int kind : {OV::PA::OperationCompleteScan, OV::PA::OperationLoadProductInfos}) {
        SCOPED_TRACE(kind);
        const int code = kind == OV::PA::OperationLoadProductInfos
                             ? engine.startLoadProductInfos(&client, id, many.string(), false)
                             : engine.startCompleteScan(&client, id, false);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(engine.cancelOperation(kind, true), OV::PA::ErrorNone);
        // The second kind is started in the next round and would be refused as busy if the first
        // still held the lock.
        EXPECT_TRUE(OperationTestSupport::eventually([&] { return lockIsFree(); }));
    }
    // The log is closed before it is read back, so both failure lines are in the file.
    OV::RD3::StandardLogger::defaultLogger().endLog();
    std::vector<std::string> texts;
    for (const auto& record : EngineTestSupport::decipherLog(regdeskFolder() / "rd3.log").records)
        texts.push_back(record.plain);
    const auto messages = client.operationMessages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages)
        EXPECT_EQ(message.code, OV::PA::ErrorAborted) << "1500 documents outlast the abort";
    // The line has to end right after the colon, so the failure carries no further text, and it
    // must appear once for each operation.
    for (const char* line : {"Operation 1 failed: ", "Operation 3 failed: "})
        EXPECT_EQ(std::count_if(
                      texts.begin(), texts.end(),
                      [&](const std::string& text) { return text.ends_with(std::string("ERROR: ") + line); }),
                  1)
            << line;
}

TEST_F(ProductScanTest, AStartFromTheCompletionCallWhileTheOldScanIsRegisteredGives21) {
    const fs::path dir = scratch() / "infos";
    writeText(dir / "A.xml", hints({Product().name("A").upid(kUpidA)}));
    int nested = -1;
    int nestedId = 0;
    bool once = false;
    client.onCompleted = [&] {
        // Lets only the first completion through: exchange returns the old value and sets the
        // flag. The second load at the end of the test completes as well and must not start yet
        // another one.
        if (std::exchange(once, true)) return;
        nested = engine.startLoadProductInfos(&client, nestedId, dir.string(), false);
    };
    ASSERT_EQ(engine.startLoadProductInfos(&client, id, dir.string(), true), 0);
    // The code is not ErrorBusy: the lock could be taken at this point, and the start failed only
    // because the old scan was still registered. The id stays at 0, as no operation came about.
    EXPECT_EQ(nested, OV::PA::ErrorAlreadyRunning);
    EXPECT_EQ(nestedId, 0);
    // The refused start gave the lock back.
    EXPECT_EQ(engine.startLoadProductInfos(&client, id, dir.string(), true), 0);
}

TEST_F(ProductScanTest, AnUnknownProductCompletesWithoutChangingAnything) {
    const fs::path dir = scratch() / "infos";
    writeText(dir / "A.xml", hints({Product().name("A").upid(kUpidA).snpid("12")}));
    // The common Regdesk folder is read again for the unknown product: put one there that is still not it.
    writeText(regdeskProgramFolder() / "C.xml", hints({Product().name("C").upid(kUpidC)}));
    ASSERT_EQ(engine.startLoadProductInfos(&client, id, dir.string(), true), 0);
    // Taken after the load, so the comparison below covers just the two scans for unknown
    // products.
    const size_t products = engine.getProductDB()->size();
    EXPECT_EQ(engine.startProductScan(&client, id, upid(kUpidB), 0, "", true), OV::PA::ErrorNone);
    // The only SNPID given in these documents is 12, so 77 finds nothing. That is no error: the
    // scan completes normally and the database counts as ready.
    EXPECT_EQ(engine.startProductScan(&client, id, OV::PA::SNPID(77u), 0, "", true), OV::PA::ErrorNone);
    EXPECT_EQ(engine.getProductDB()->size(), products);
    EXPECT_TRUE(engine.isProductDatabaseReady());
    EXPECT_NE(engine.getProductInfoDB()->findProductInfoByUPID(upid(kUpidC)), nullptr)
        << "the reload of the common folder took place";
    EXPECT_EQ(engine.getResourceScanOperationId(), 0) << "flag 0 starts no resource scan";
}

TEST_F(ProductScanTest, ACompleteScanReportsEveryInformationOnTheScanThread) {
    writeProducts(installerFolder(), 12, "Q");
    // A document without products adds no progress step, so the total stays at the 12 written
    // above.
    writeText(installerFolder() / "ProductHints.xml", hints({}));
    std::set<std::string> threadNames;
    client.onProgress = [&] {
        // The threads are listed at the first progress message only, while the scan is sure to be
        // under way; later messages find the set filled and return.
        if (!threadNames.empty()) return;
        // Linux lists each thread of the process here with its name in comm. Names are cut after
        // 15 characters, which ProductScan stays below.
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            std::ifstream in(task.path() / "comm");
            std::string name;
            std::getline(in, name);
            threadNames.insert(name);
        }
    };
    ASSERT_EQ(engine.startCompleteScan(&client, id, true), OV::PA::ErrorNone);
    EXPECT_TRUE(threadNames.count("ProductScan")) << "progress is reported from the scan's own thread";
    ASSERT_EQ(client.progressSteps.size(), 12u);
    for (uint64_t i = 0; i < 12; ++i) {
        // Steps count from 0, as each is reported with the number of those before it: the first is
        // 0 of 12 and the last 11 of 12. The texts follow the order of the file names.
        EXPECT_EQ(client.progressSteps[i], std::make_pair(i, uint64_t{12}));
        EXPECT_EQ(client.progressTexts[i], fmt::format("Q{:04}", i));
    }
    EXPECT_TRUE(engine.isProductInfoLoaded());
    EXPECT_TRUE(engine.isProductDatabaseReady());
    EXPECT_TRUE(OperationTestSupport::eventually([&] { return client.countOf(4) == 1; }));
}

} // namespace
