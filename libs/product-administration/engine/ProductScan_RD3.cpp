// The engine's thread-based product scans (see the header); threadMain runs on the "ProductScan" thread.
#include "product-administration/engine/ProductScan_RD3.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/OperationData_PA.h"
#include "product-administration/client/OperationRef_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"
#include "product-administration/productinfo/VST3BundleMap_RD3.h"

#include "gp/Thread_GP.h"

#include <filesystem>
#include <system_error>

namespace OV::RD3 {

ProductScanContext::ProductScanContext(Engine* engine_, const std::string* testText_,
                                       ProductInfoDB* productInfoStore_, ProductDB* productDatabase_,
                                       std::recursive_mutex* productDatabaseMutex_,
                                       const VST3BundleMap* vst3Bundles_, ProgressCallback progress_,
                                       std::function<bool()> stopRequested_)
    : engine(engine_), testText(testText_), productInfoStore(productInfoStore_),
      productDatabase(productDatabase_), productDatabaseMutex(productDatabaseMutex_),
      vst3Bundles(vst3Bundles_), progress(std::move(progress_)), stopRequested(std::move(stopRequested_)) {}

template <typename Find> void ProductScanContext::scanOne(const Find& find) {
    std::lock_guard<std::recursive_mutex> guard(*productDatabaseMutex);
    ProductInfo* info = find();
    for (const int32_t location : {Engine::RegdeskProgramFolder, Engine::RegdeskProgramFolderX86}) {
        if (info) break;
        if (const auto folder = engine->getLocation(location)) {
            productInfoStore->loadProductInfosFromDirectory(*folder, 1);
            info = find();
        }
    }
    if (info) productDatabase->detectProduct(info, *vst3Bundles);
}

void ProductScanContext::scanByUPID(const UPID& upid) {
    scanOne([&] { return productInfoStore->findProductInfoByUPID(upid); });
}

void ProductScanContext::scanBySNPID(PA::SNPID snpid) {
    if (snpid.isValid()) {
        scanOne([&] { return productInfoStore->findProductInfoBySNPID(snpid); });
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(*productDatabaseMutex);
    productDatabase->clear();
    productDatabase->scanInstalledProducts(
        *vst3Bundles,
        [this](const std::string& text, const PA::tProgressData& data) {
            if (!progress) return;
            // Routing the message takes the engine's operation mutex, under which clients and completions
            // take this mutex: the report runs with it released, between two products. Only this thread
            // holds it here (once), and the data lock keeps every other scan out meanwhile.
            const std::string name = text;
            const PA::tProgressData copy = data;
            productDatabaseMutex->unlock();
            struct Relock {
                std::recursive_mutex* mutex;
                ~Relock() { mutex->lock(); }
            } relock{productDatabaseMutex};
            progress(name, &copy);
        },
        stopRequested);
}

ProductScan::ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> store,
                         std::shared_ptr<ProductDB> database, std::recursive_mutex* mutex, const UPID& upid,
                         int32_t flag, std::string text)
    : Operation(engine, PA::OperationProductScan), owner(engine), productInfoStore(std::move(store)),
      productDatabase(std::move(database)), productDatabaseMutex(mutex), testText(std::move(text)),
      product(upid), startResourceScanAfter(flag == 1) {}

ProductScan::ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> store,
                         std::shared_ptr<ProductDB> database, std::recursive_mutex* mutex, PA::SNPID snpid,
                         int32_t flag, std::string text)
    : Operation(engine, PA::OperationProductScan), owner(engine), productInfoStore(std::move(store)),
      productDatabase(std::move(database)), productDatabaseMutex(mutex), testText(std::move(text)),
      product(snpid), startResourceScanAfter(flag == 1) {}

ProductScan::ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> store,
                         std::shared_ptr<ProductDB> database, std::recursive_mutex* mutex, std::string path)
    : Operation(engine, PA::OperationLoadProductInfos), owner(engine), productInfoStore(std::move(store)),
      productDatabase(std::move(database)), productDatabaseMutex(mutex), infoPath(std::move(path)),
      product(PA::SNPID()) {}

ProductScan::ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> store,
                         std::shared_ptr<ProductDB> database, std::recursive_mutex* mutex, int kind,
                         std::string path, PA::SNPID snpid, std::string text)
    : Operation(engine, kind), owner(engine), productInfoStore(std::move(store)),
      productDatabase(std::move(database)), productDatabaseMutex(mutex), infoPath(std::move(path)),
      testText(std::move(text)), product(snpid) {}

ProductScan::~ProductScan() {
    // The engine frees a completed scan on another thread; from the scan's own thread join would throw.
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

int ProductScan::startImpl() {
    switch (getKind()) {
    case PA::OperationLoadProductInfos:
        log("ProductScan::startImpl (Product Info Scan)", LogStep);
        break;
    case PA::OperationProductScan:
        log("ProductScan::startImpl (Product Scan)", LogStep);
        break;
    case PA::OperationCompleteScan:
        log("ProductScan::startImpl (Complete Scan)", LogStep);
        break;
    default:
        return PA::ErrorFailed;
    }
    try {
        thread = std::thread([this] { threadMain(); });
    } catch (const std::system_error& error) {
        log(std::string("ProductScan::startImpl - could not create the scan thread: ") + error.what(),
            LogError);
        return PA::ErrorFailed;
    }
    return PA::ErrorNone;
}

void ProductScan::threadMain() {
    GP::setCurrentThreadName("ProductScan");
    // Nothing may leave the thread: a failure completes the scan instead.
    try {
        runScan();
    } catch (const std::exception& error) {
        complete(PA::ErrorFailed, PA::OperationData(PA::ErrorFailed, error.what()));
    } catch (...) {
        complete(PA::ErrorFailed, PA::OperationData(PA::ErrorFailed, "unknown failure"));
    }
}

void ProductScan::runScan() {
    const int kind = getKind();
    if (kind == PA::OperationLoadProductInfos || kind == PA::OperationCompleteScan) {
        if (!infoPath.empty()) {
            const std::filesystem::path path(std::u8string(infoPath.begin(), infoPath.end()));
            std::error_code error;
            if (std::filesystem::is_regular_file(path, error))
                productInfoStore->readProductInfo(path, 0);
            else
                productInfoStore->loadProductInfosFromDirectory(path, 0);
        } else {
            productInfoStore->loadProductInfos();
        }
    }
    if (getState() == AbortRequested) {
        complete(PA::ErrorAborted, PA::OperationData());
        return;
    }
    if (kind == PA::OperationProductScan || kind == PA::OperationCompleteScan) {
        const VST3BundleMap bundles = scanVST3Bundles();
        ProductScanContext context(
            owner, &testText, productInfoStore.get(), productDatabase.get(), productDatabaseMutex, &bundles,
            [this](const std::string& text, const PA::tProgressData* progress) {
                reportProgress(text, progress);
            },
            [this] { return getState() == AbortRequested; });
        if (const auto* upid = std::get_if<UPID>(&product))
            context.scanByUPID(*upid);
        else
            context.scanBySNPID(std::get<PA::SNPID>(product));
        // Looked at between products too: an abort there ends the scan like one during the load.
        if (getState() == AbortRequested) {
            complete(PA::ErrorAborted, PA::OperationData());
            return;
        }
    }
    complete(PA::ErrorNone, PA::OperationData());
}

void ProductScan::reportProgress(const std::string& text, const PA::tProgressData* progress) {
    PA::OperationData data(0, text);
    if (progress) data.setProgressData(std::make_unique<PA::tProgressData>(*progress));
    owner->onOperationMessage(this, PA::MessageProgress, PA::ErrorNone, &data);
}

} // namespace OV::RD3
