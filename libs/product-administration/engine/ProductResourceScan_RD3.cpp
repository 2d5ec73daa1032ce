// The product resource scan (see the header); perform runs on a task-scheduler worker inside the
// operation's strand.
#include "product-administration/engine/ProductResourceScan_RD3.h"

#include "product-administration/client/OperationRef_PA.h"
#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/Product_RD3.h"
#include "product-administration/productinfo/ProductInfo_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"

#include <fmt/format.h>

#include <system_error>

namespace OV::RD3 {

namespace {

bool hasOwnUPID(const Product& product) {
    const ProductInfo* info = product.getProductInfo();
    return info == nullptr || !info->isUPIDProvisional();
}

std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

ProductResourceScan::ProductResourceScan(const std::vector<ProductPtr>& candidates,
                                         std::shared_ptr<EngineDB> engineDatabase_,
                                         std::shared_ptr<ResourceManager> resourceManager_)
    : Operation2(PA::OperationResourceScan), engineDatabase(std::move(engineDatabase_)),
      resourceManager(std::move(resourceManager_)) {
    std::error_code error;
    const bool baseFolderExists =
        resourceManager && std::filesystem::is_directory(resourceManager->getBaseFolder(), error);
    if (!baseFolderExists && engineDatabase && engineDatabase->getConnection().isOpen())
        engineDatabase->getConnection().execute("DELETE FROM rsrc_cache");
    for (const ProductPtr& product : candidates) {
        if (!product) continue;
        const uint32_t change = product->getInstallationChange();
        if (!baseFolderExists || ((change == 2 || change == 3) && hasOwnUPID(*product)))
            products.push_back(product);
    }
    log(fmt::format("ProductResourceScan::ProductResourceScan : {} products need rescan", products.size()),
        LogStep);
}

bool ProductResourceScan::isEquivalent(const Operation2& other) const {
    const auto* scan = dynamic_cast<const ProductResourceScan*>(&other);
    return scan != nullptr && scan->engineDatabase == engineDatabase && scan->products == products;
}

bool ProductResourceScan::findProductFolder(std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path joined = folder / fromUtf8(name);
    std::error_code error;
    if (std::filesystem::is_directory(joined, error)) {
        folder = joined;
        return true;
    }
    log(fmt::format("ProductResourceScan::perform : {} does not exist", joined.string()), LogWarning);
    return false;
}

void ProductResourceScan::onStartImpl() {
    log("ProductResourceScan::onStartImpl", LogStep);
    perform();
}

void ProductResourceScan::perform() {
    log("ProductResourceScan::perform : started product resource scan", LogStep);
    const auto makerFolder = Engine::instance().getLocation(Engine::MakerProgramFolder);
    for (const ProductPtr& product : products) {
        bool failed = false;
        const std::filesystem::path& contentDir = product->getContentDir();
        if (!contentDir.empty()) {
            log(fmt::format("ProductResourceScan::perform : [content dir] {}", contentDir.string()), LogStep);
            if (!resourceManager || !resourceManager->scan(contentDir)) failed = true;
        }
        const std::filesystem::path& installDir = product->getInstallDir(1);
        if (!installDir.empty()) {
            log(fmt::format("ProductResourceScan::perform : [install dir] {}", installDir.string()), LogStep);
            if (!resourceManager || !resourceManager->scan(installDir)) failed = true;
        }
        const std::filesystem::path common = makerFolder.value_or(std::filesystem::path());
        std::filesystem::path folder = common;
        const bool found = findProductFolder(folder, product->getName()) ||
                           findProductFolder(folder, product->getInternalName()) ||
                           findProductFolder(folder, product->getFlavourName(product->getSNPID()));
        if (found) {
            log(fmt::format("ProductResourceScan::perform : {}", folder.string()), LogStep);
            if (!resourceManager || !resourceManager->scan(folder)) continue;
        } else {
            log(fmt::format("ProductResourceScan::perform : {} does not exist", common.string()), LogWarning);
        }
        if (!failed && hasOwnUPID(*product) && engineDatabase)
            engineDatabase->setInstalledVersion(product->getUPID(), product->isContent()
                                                                        ? product->getContentVersion()
                                                                        : product->getInstalledVersion(1));
    }
    log("ProductResourceScan::perform : end of product resource scan", LogStep);
    done(0, nullptr, false);
}

ProductResourceScanDef::ProductResourceScanDef(
    const std::vector<ProductResourceScan::ProductPtr>* candidates_,
    std::shared_ptr<EngineDB> engineDatabase_, std::shared_ptr<ResourceManager> resourceManager_)
    : candidates(candidates_), engineDatabase(std::move(engineDatabase_)),
      resourceManager(std::move(resourceManager_)) {}

Operation2* ProductResourceScanDef::create() {
    static const std::vector<ProductResourceScan::ProductPtr> none;
    return new ProductResourceScan(candidates ? *candidates : none, engineDatabase, resourceManager);
}

} // namespace OV::RD3
