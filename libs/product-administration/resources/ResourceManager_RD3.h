// The engine's registry of content resources: one finder per resource type, a cache of answers, and the two
// resource roots (the base folder the scans copy packages into, and the user's shared folder, searched
// first). Queries come from the communicator's callers and the category database, registration from clients,
// and the resource scan runs on its operation's thread: one mutex serialises every one of them, the
// finders and their generator table included.
#pragma once

#include "product-administration/client/ResourceTypeDescriptor_PA.h"
#include "product-administration/engine/SupportsLogging_RD3.h"
#include "product-administration/resources/ResourcePackageInfo_RD3.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace OV::RD3 {

class EngineDB;
class ResourceFinder;

class ResourceManager : public SupportsLogging {
public:
    // An empty base folder means "OV Resources" in the public documents folder.
    ResourceManager(std::shared_ptr<EngineDB> engineDB, const std::filesystem::path& baseFolder);
    ~ResourceManager() override;

    // 0, or 12 for a name that is not letters, digits and "_", a file type without extensions or an unknown
    // storage type. A name registered before gets the new finder; cached answers stay.
    int addResourceTypeFromDescriptor(const PA::ResourceTypeDescriptor& descriptor);
    // 0 with the value; 18 for a type not registered or nothing found; the finder's other codes.
    int queryResources(const std::string& type, const std::string& location, const std::string& name,
                       std::string& value, bool withFallbacks);
    // Adds every finder's preloaded entries that the cache lacks, once until the cache is invalidated.
    void loadResourceCache();

    // The packages below <folder>/PAResources (<type>/<name> or <type>/<vendor>/<name>, each with a ".meta"
    // file) whose descriptors are newer than known are copied into the base folder; false at the first
    // package that fails. A folder that does not exist scans as success.
    bool scan(const std::filesystem::path& folder);
    // The folder's first ".ovcnt" container scanned with scanMonolith; true when there is none.
    bool scanMonolithFile(const std::filesystem::path& folder);
    // The container's ".PAResources|<type>|...|<file>" items extracted into a fresh private folder, which is
    // scanned when every such item was extracted and removed either way. An item whose path has an empty,
    // ".", ".." or absolute part is not extracted, so the scan fails.
    bool scanMonolith(const std::filesystem::path& container);
    // Copies the package into <base>/<type>/<safe vendor>/<safe product> unless the engine database holds
    // a version at least as new, records its version and drops the package's cached answers.
    bool updateResources(const std::filesystem::path& sourceFolder, const ResourcePackageInfo& package);

    const std::filesystem::path& getBaseFolder() const { return baseFolder; }
    const std::filesystem::path& getSharedFolder() const { return sharedFolder; }
    std::shared_ptr<EngineDB> getEngineDB() const { return engineDB; }

    // The cache key of a query: type, location, name and the flag, lower-cased.
    static std::string makeCacheKey(const std::string& type, const std::string& location,
                                    const std::string& name, bool withFallbacks);
    // |Orvalis|X is X, |V|X is V|X, anything else stays.
    static std::string normaliseLocation(const std::string& location);

private:
    void loadResourceCacheLocked();
    bool scanPackage(const std::filesystem::path& folder, const std::string& vendor, const std::string& name,
                     const std::string& type, bool& failed);

    std::shared_ptr<EngineDB> engineDB;
    std::map<std::string, std::shared_ptr<ResourceFinder>> finders;
    std::map<std::string, std::string> cache;
    std::filesystem::path baseFolder;
    std::filesystem::path sharedFolder;
    bool cacheLoaded = false;
    std::mutex mutex;
};

} // namespace OV::RD3
