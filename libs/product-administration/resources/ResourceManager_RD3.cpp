// The resource manager's registration, queries and cache.
#include "product-administration/resources/ResourceManager_RD3.h"

#include "product-administration/client/Constants_PA.h"
#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"

#include "gp/FilePath_GP.h"
#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

namespace OV::RD3 {

ResourceManager::ResourceManager(std::shared_ptr<EngineDB> engineDB, const std::filesystem::path& baseFolder)
    : engineDB(std::move(engineDB)),
      baseFolder(baseFolder.empty() ? GP::getPublicDocumentsFolder() / std::string(PA::ownResourcesFolderName)
                                    : baseFolder),
      sharedFolder(GP::getLocalAppDataMakerFolder() / "Shared" / "Resources") {}

ResourceManager::~ResourceManager() = default;

int ResourceManager::addResourceTypeFromDescriptor(const PA::ResourceTypeDescriptor& descriptor) {
    if (descriptor.name.empty()) return 12;
    if (!isValidResourceTypeName(descriptor.name)) {
        log("ResourceManager::addResourceTypeFromDescriptor : type name is not letters, digits and _: " +
                descriptor.name,
            LogError);
        return 12;
    }
    std::shared_ptr<ResourceFinder> finder;
    switch (descriptor.storageType) {
    case PA::ResourceTypeDescriptor::StorageFiles:
        if (descriptor.extensions.empty()) {
            log("ResourceManager::addResourceTypeFromDescriptor : fatal error: file extension(s) missing for "
                "file "
                "resource type",
                LogError);
            return 12;
        }
        finder = std::make_shared<FileResourceFinder>(descriptor, baseFolder, sharedFolder);
        break;
    case PA::ResourceTypeDescriptor::StorageDatabase:
        finder = std::make_shared<DatabaseResourceFinder>(descriptor, baseFolder);
        break;
    case PA::ResourceTypeDescriptor::StorageDistributionDatabase:
        finder = std::make_shared<JSONDistDBResourceFinder>(descriptor, baseFolder, sharedFolder);
        break;
    default:
        log(fmt::format(
                "ResourceManager::addResourceTypeFromDescriptor : fatal error: unsupported storage type: {}",
                descriptor.storageType),
            LogError);
        return 12;
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        finders[descriptor.name] = std::move(finder);
    }
    log(fmt::format("ResourceManager::addResourceTypeFromDescriptor : {} added to ResourceManager",
                    descriptor.name),
        LogStep);
    return 0;
}

std::string ResourceManager::normaliseLocation(const std::string& location) {
    const std::string_view maker = PA::makerResourcePrefix;
    if (location.compare(0, maker.size(), maker) == 0) return location.substr(maker.size());
    if (!location.empty() && location.front() == '|') return location.substr(1);
    return location;
}

std::string ResourceManager::makeCacheKey(const std::string& type, const std::string& location,
                                          const std::string& name, bool withFallbacks) {
    std::string key = type + "|" + location + "|" + name + "|" + (withFallbacks ? "1" : "0");
    GP::toLowerUtf8(key);
    return key;
}

int ResourceManager::queryResources(const std::string& type, const std::string& location,
                                    const std::string& name, std::string& value, bool withFallbacks) {
    const std::string normalised = normaliseLocation(location);
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = finders.find(type);
    if (!cacheLoaded) loadResourceCacheLocked();
    if (found == finders.end()) return 18;
    ResourceFinder& finder = *found->second;
    const std::string key = makeCacheKey(type, normalised, name, withFallbacks);
    if (const auto cached = cache.find(key);
        cached != cache.end() && finder.isCachedValueValid(cached->second)) {
        value = cached->second;
        return 0;
    }
    const int result = finder.findResource(normalised, name, value, withFallbacks);
    if (result == 0) cache[key] = value;
    return result;
}

void ResourceManager::loadResourceCache() {
    std::lock_guard<std::mutex> guard(mutex);
    loadResourceCacheLocked();
}

void ResourceManager::loadResourceCacheLocked() {
    for (const auto& [type, finder] : finders)
        for (auto& [key, text] : finder->getPreloadedResources())
            cache.emplace(key, text);
    cacheLoaded = true;
}

} // namespace OV::RD3
