// The engine's content-container calls: the location check, reading a container's product information and
// registering content containers. They run on the caller's thread; each waits until no scan holds the data
// lock and works under the product database's mutex.
#include "product-administration/engine/Engine_RD3.h"

#include "product-administration/engine/ProductDB_RD3.h"

#include "gp/FilePath_GP.h"

#include <system_error>

namespace OV::RD3 {

namespace fs = std::filesystem;

namespace {

// Waits for the exclusive side and gives it back at once: a running scan ends first.
void passDataLock(Engine& engine) {
    engine.lockExclusive(true);
    engine.unlockExclusive();
}

} // namespace

template <typename Expected>
int Engine::checkProductLocation(const Expected& expected, const std::string& path, int32_t& result) {
    log("Engine::checkProductLocationImpl", LogOperation);
    if (!isInitialized()) return PA::ErrorNotInitialized;
    if (!isProductDatabaseReady()) return PA::ErrorDatabaseNotReady;
    passDataLock(*this);
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    if (!productDB) return PA::ErrorNotInitialized;
    result = productDB->checkProductLocationImpl(expected, GP::toPathString(path));
    return PA::ErrorNone;
}

int Engine::checkProductLocationImpl(PA::SNPID expected, const std::string& path, int32_t& result) {
    return checkProductLocation(expected, path, result);
}

int Engine::checkProductLocationImpl(const UPID& expected, const std::string& path, int32_t& result) {
    return checkProductLocation(expected, path, result);
}

int Engine::readProductInfoFromContainer(const fs::path& container, UPID& upid) {
    log("Engine::readProductInfoFromContainer", LogOperation);
    if (!isInitialized()) return PA::ErrorNotInitialized;
    if (!isProductDatabaseReady()) return PA::ErrorDatabaseNotReady;
    // Held to the end: the store and the resources change while the container is read.
    lockExclusive(true);
    struct Release {
        Engine& engine;
        ~Release() { engine.unlockExclusive(); }
    } release{*this};
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    if (!productDB) return PA::ErrorNotInitialized;
    GP::Version version;
    const ProductInfo* info = productDB->readProductInfoFromContainer(container, version);
    if (info == nullptr) return PA::ErrorStoreFailed;
    upid = info->upid;
    return PA::ErrorNone;
}

int Engine::addProducts(const fs::path& container, std::vector<UPID>& added, bool wait) {
    log("Engine::addProducts", LogOperation);
    if (!isInitialized()) return PA::ErrorNotInitialized;
    if (!lockExclusive(wait)) return PA::ErrorBusy;
    unlockExclusive();
    std::error_code error;
    if (!fs::is_regular_file(container, error)) return PA::ErrorNotSupported;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    if (!productDB) return PA::ErrorNotInitialized;
    ProductDB::ProductPtr product;
    const int result = productDB->addProduct(container, product);
    if (result == 0 && product) added.push_back(product->getUPID());
    return result;
}

} // namespace OV::RD3
