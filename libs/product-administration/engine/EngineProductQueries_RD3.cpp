// The engine's product queries: one product by UPID or SNPID (detected, installed, or made on demand), the
// count of installed products, the products relevant to an application and the installed host applications.
// They run on the caller's thread; the data lock is only a gate that makes them wait for a running scan.
#include "product-administration/engine/Engine_RD3.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include <fmt/format.h>

namespace OV::RD3 {

namespace {
const char* boolText(bool value) {
    return value ? "true" : "false";
}
} // namespace

int Engine::passReadGate(bool wait) {
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (!productDatabaseReady.load()) return PA::ErrorDatabaseNotReady;
    if (!lockShared(wait)) return PA::ErrorBusy;
    unlockShared();
    return PA::ErrorNone;
}

int Engine::passExclusiveGate(bool wait) {
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (!productDatabaseReady.load()) return PA::ErrorDatabaseNotReady;
    if (!lockExclusive(wait)) return PA::ErrorBusy;
    unlockExclusive();
    return PA::ErrorNone;
}

int Engine::getDetectedProduct(const UPID& upid, std::shared_ptr<Product>& product, bool wait) {
    log(fmt::format("Engine::getDetectedProduct (UPID={})", toString(upid)), LogOperation);
    if (const int code = passReadGate(wait)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    product = productDB ? productDB->findProductByUPID(upid) : nullptr;
    return product ? PA::ErrorNone : PA::ErrorProductNotFound;
}

int Engine::getDetectedProduct(PA::SNPID snpid, std::shared_ptr<Product>& product, bool wait) {
    if (const int code = passReadGate(wait)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    product = productDB ? productDB->findProductBySNPID(snpid) : nullptr;
    return product ? PA::ErrorNone : PA::ErrorProductNotFound;
}

int Engine::getInstalledProduct(PA::SNPID snpid, std::shared_ptr<Product>& product, bool wait) {
    log("Engine::getInstalledProduct " + snpid.toString(), LogOperation);
    if (const int code = passReadGate(wait)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    product = productDB ? productDB->findProductBySNPID(snpid) : nullptr;
    // Only the first product of the number counts: another one of it is not looked at.
    if (product && product->isInstalled(true)) return PA::ErrorNone;
    product.reset();
    return PA::ErrorProductNotFound;
}

int Engine::getProduct(const UPID& upid, std::shared_ptr<Product>& product, bool wait) {
    log(fmt::format("Engine::getProduct (UPID={})", toString(upid)), LogOperation);
    if (const int code = passExclusiveGate(wait)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    product.reset();
    if (!productDB) return PA::ErrorProductNotFound;
    if (!productDB->findProductByUPID(upid)) {
        ProductInfo* info = productInfoDB ? productInfoDB->findProductInfoByUPID(upid) : nullptr;
        if (info == nullptr) return PA::ErrorProductNotFound;
        productDB->createProduct(info, NotInstalled);
    }
    product = productDB->findProductByUPID(upid);
    return product ? PA::ErrorNone : PA::ErrorProductNotFound;
}

int Engine::getProduct(PA::SNPID snpid, std::shared_ptr<Product>& product, bool wait) {
    log(fmt::format("Engine::getProduct (SNPID={})", snpid.toString()), LogOperation);
    if (const int code = passExclusiveGate(wait)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    product = productDB ? productDB->getOrCreateProduct(snpid) : nullptr;
    return product ? PA::ErrorNone : PA::ErrorFailed;
}

int Engine::getNumInstalledProducts(uint64_t& count, bool getSuperseded, bool wait) {
    log(fmt::format("Engine::getNumInstalledProducts (getSuperseded={})", boolText(getSuperseded)),
        LogOperation);
    if (const int code = passReadGate(wait)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    uint64_t installed = 0;
    if (productDB)
        for (const auto& product : productDB->getProducts().get<ProductDB::ByUPID>())
            if (product->isInstalled(true) && (getSuperseded || !product->isSuperseded())) ++installed;
    count = installed;
    return PA::ErrorNone;
}

int Engine::getRelevantProducts(uint32_t application, const GP::Version& version, std::vector<UPID>& upids,
                                bool getSuperseded) {
    log(fmt::format("Engine::getRelevantProducts (AuthAppID={0}, getSuperseded={1})", application,
                    boolText(getSuperseded)),
        LogOperation);
    if (const int code = passReadGate(true)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    if (productDB)
        productDB->getRelevantProducts(application, version, upids, getSuperseded);
    else
        upids.clear();
    return PA::ErrorNone;
}

int Engine::getInstalledAuthApp(uint32_t application, std::shared_ptr<Product>& product,
                                const GP::Version& minimum, bool wait) {
    log(fmt::format("Engine::getInstalledAuthApp (appID={0}; min-version={1})", application,
                    minimum.toText(4)),
        LogOperation);
    if (const int code = passReadGate(wait)) return code;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    product = productDB ? productDB->findBestInstalledAuthApp(application, minimum) : nullptr;
    if (product && product->isInstalled(true)) return PA::ErrorNone;
    product.reset();
    return PA::ErrorProductNotFound;
}

int Engine::getInstalledAuthApps(uint32_t application, const GP::Version& minimum, std::vector<UPID>& upids) {
    log(fmt::format("Engine::getInstalledAuthApps (appID={0}; min-version={1})", application,
                    minimum.toText(4)),
        LogOperation);
    if (const int code = passReadGate(true)) return code;
    // Every fourth number of the same major, minor and patch qualifies.
    GP::Version from = minimum;
    from.build = 0;
    from.hasBuild = true;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    if (productDB)
        productDB->getInstalledAuthApps(application, from, upids);
    else
        upids.clear();
    return PA::ErrorNone;
}

} // namespace OV::RD3
