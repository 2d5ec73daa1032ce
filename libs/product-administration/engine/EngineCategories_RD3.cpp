// The engine's category lists: the lazily built category cache and the four category queries, on the
// caller's thread under the category mutex.
#include "product-administration/engine/Engine_RD3.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/db/JSONDistDBCategoryCache_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"

namespace OV::RD3 {

bool Engine::createCategoryCache() {
    std::lock_guard<std::mutex> guard(categoryMutex);
    if (categoryCache) return true;
    if (!resourceManager) return false;
    std::string value;
    if (resourceManager->queryResources("database", "pal", "categories", value, false) != PA::ErrorNone)
        return false;
    categoryCache = std::make_shared<JSONDistDBCategoryCache>(
        resourceManager->getBaseFolder(), std::filesystem::path(std::u8string(value.begin(), value.end())));
    return true;
}

bool Engine::hasCategoryCache() {
    std::lock_guard<std::mutex> guard(categoryMutex);
    return categoryCache != nullptr;
}

int Engine::withCategoryCache(const std::function<int(JSONDistDBCategoryCache&)>& work) {
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (!createCategoryCache()) return PA::ErrorStoreFailed;
    std::lock_guard<std::mutex> guard(categoryMutex);
    return work(*categoryCache);
}

int Engine::getCategories(uint32_t deviceType, std::vector<std::string>& out) {
    return withCategoryCache(
        [&](JSONDistDBCategoryCache& cache) { return cache.getCategories(deviceType, out); });
}

int Engine::getCategoriesForProduct(const std::string& product, uint32_t deviceType,
                                    std::vector<std::string>& out) {
    return withCategoryCache([&](JSONDistDBCategoryCache& cache) {
        return cache.getCategoriesForProduct(product, deviceType, out);
    });
}

int Engine::getVendorProducts(uint32_t deviceType, std::vector<std::string>& out, bool withVendor) {
    return withCategoryCache(
        [&](JSONDistDBCategoryCache& cache) { return cache.getVendorProducts(deviceType, out, withVendor); });
}

int Engine::getProductsInCategory(const std::string& category, uint32_t deviceType,
                                  std::vector<std::string>& out, bool withVendor) {
    return withCategoryCache([&](JSONDistDBCategoryCache& cache) {
        return cache.getProductsInCategory(category, deviceType, out, withVendor);
    });
}

} // namespace OV::RD3
