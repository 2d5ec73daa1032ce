// The product database's content containers: reading a container's product information (its own part, or
// the stored info of a content library by file name), checking that a container holds an expected product,
// and registering a content container as an installed product. Callers hold the product database's mutex.
#include "product-administration/engine/ProductDB_RD3.h"

#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"

#include "gp/FilePath_GP.h"

#include <fmt/format.h>

#include <pugixml.hpp>

#include <system_error>

namespace OV::RD3 {

namespace fs = std::filesystem;

ProductInfo* ProductDB::readProductInfoFromContainer(const fs::path& container, GP::Version& version) {
    pugi::xml_document document;
    ProductInfo* info = nullptr;
    if (productInfoDB->readMonolithInfo(container, document, version) &&
        productInfoDB->readProductInfos(document, ProductInfoDB::getFileTime(container), &info, true, true) &&
        info != nullptr) {
        if (const std::shared_ptr<ResourceManager> resources = Engine::instance().getResourceManager())
            resources->scanMonolith(container);
        return info;
    }
    ProductInfo* library = nullptr;
    if (!productInfoDB->findProductInfoForLibrary(container, library) || library == nullptr) return nullptr;
    version = GP::Version(1, 0, 0, 0);
    return library;
}

int ProductDB::checkProductLocationImpl(PA::SNPID expected, const fs::path& path, ProductInfo*& info,
                                        GP::Version& version) {
    log("ProductDB::checkProductLocationImpl: " + GP::fromPathString(path), LogStep);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        log("Invalid monolith-file name: " + GP::fromPathString(path), LogError);
        return 2;
    }
    ProductInfo* found = readProductInfoFromContainer(path, version);
    if (found == nullptr) return 2;
    if (expected.isValid() && found->getSNPID() != expected) return 1;
    info = found;
    return 0;
}

int ProductDB::checkProductLocationImpl(const UPID& expected, const fs::path& path, ProductInfo*& info,
                                        GP::Version& version) {
    log("ProductDB::checkProductLocationImpl: " + GP::fromPathString(path), LogStep);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        log("Invalid monolith-file name: " + GP::fromPathString(path), LogError);
        return 2;
    }
    ProductInfo* found = readProductInfoFromContainer(path, version);
    if (found == nullptr) return 2;
    if (found->upid != expected) return 1;
    info = found;
    return 0;
}

int ProductDB::checkProductLocationImpl(PA::SNPID expected, const fs::path& path) {
    ProductInfo* info = nullptr;
    GP::Version version;
    return checkProductLocationImpl(expected, path, info, version);
}

int ProductDB::checkProductLocationImpl(const UPID& expected, const fs::path& path) {
    ProductInfo* info = nullptr;
    GP::Version version;
    return checkProductLocationImpl(expected, path, info, version);
}

int ProductDB::addProduct(const fs::path& container, ProductPtr& product) {
    log("ProductDB::addProduct: " + GP::fromPathString(container), LogStep);
    ProductInfo* info = nullptr;
    GP::Version version;
    if (checkProductLocationImpl(PA::SNPID(), container, info, version) != 0 || info == nullptr) return 12;
    // A product already in the set keeps its registration: replacing it would write its folder and then
    // drop the new product as a second copy of the UPID.
    if (findProductByUPID(info->upid)) return 12;
    ProductPtr added = newProduct(info);
    if (const int registered = added->registerContent(container, version); registered != 0) return registered;
    removeProduct(info->getSNPID());
    if (storeProduct(added)) product = added;
    return 0;
}

} // namespace OV::RD3
