// The resource manager's registration, queries and cache.
#include "product-administration/resources/ResourceManager_RD3.h"

#include "product-administration/client/Constants_PA.h"
#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/engine/FileNames_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"
#include "product-administration/resources/ResourcePackageFiles_RD3.h"

#include "gp/FileContainerStorage_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

#include <cstdlib>
#include <unistd.h>

namespace OV::RD3 {

// Keeps one finder per resource type and answers queries from a cache in front of them, and
// installs newer resource packages from a scanned folder. A query normalises its location, loads
// the preloaded entries when needed, tries the cache and then asks the type's finder. A scan first
// unpacks a container found in the folder and scans the unpacked copy the same way, then walks the
// package folders, and each newer package passes through updateResources, which copies it, drops
// its cached answers and records its version. Finders, cache and the cacheLoaded flag are shared
// state, touched under the one mutex.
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
    // The finder is built without the lock; the mutex is held just for the map assignment below.
    // Each rejected descriptor returns before that point, so a failed registration leaves an
    // earlier finder of the same name in place.
    std::shared_ptr<ResourceFinder> finder;
    switch (descriptor.storageType) {
    case PA::ResourceTypeDescriptor::StorageFiles:
        // A file finder needs at least one extension; the two database kinds are accepted without
        // any.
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
    // The maker prefix is tested before the single bar because it starts with a bar itself: in the
    // other order only that bar would go and the maker's name would stay in the location.
    if (location.compare(0, maker.size(), maker) == 0) return location.substr(maker.size());
    if (!location.empty() && location.front() == '|') return location.substr(1);
    return location;
}

std::string ResourceManager::makeCacheKey(const std::string& type, const std::string& location,
                                          const std::string& name, bool withFallbacks) {
    // Type "Presets", location "V|P", name "Main" with fallbacks gives "presets|v|p|main|1". The
    // flag is part of the key, so an answer found through fallbacks is not handed to a query that
    // excludes them. updateResources relies on type and location coming first.
    std::string key = type + "|" + location + "|" + name + "|" + (withFallbacks ? "1" : "0");
    GP::toLowerUtf8(key);
    return key;
}

int ResourceManager::queryResources(const std::string& type, const std::string& location,
                                    const std::string& name, std::string& value, bool withFallbacks) {
    const std::string normalised = normaliseLocation(location);
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = finders.find(type);
    // Runs on the first query and again after updateResources has dropped entries. It changes the
    // cache but not the finders, so the iterator found above stays valid.
    if (!cacheLoaded) loadResourceCacheLocked();
    if (found == finders.end()) return 18;
    ResourceFinder& finder = *found->second;
    const std::string key = makeCacheKey(type, normalised, name, withFallbacks);
    // A cached text counts only while its finder still accepts it. A rejected entry is not erased:
    // the finder is asked again and a successful answer overwrites it.
    if (const auto cached = cache.find(key);
        cached != cache.end() && finder.isCachedValueValid(cached->second)) {
        value = cached->second;
        return 0;
    }
    const int result = finder.findResource(normalised, name, value, withFallbacks);
    // Only successes are cached, so a resource that was not found is looked up again by the next
    // query and can appear later.
    if (result == 0) cache[key] = value;
    return result;
}

void ResourceManager::loadResourceCache() {
    std::lock_guard<std::mutex> guard(mutex);
    loadResourceCacheLocked();
}

// The caller must hold the mutex. It is not recursive, so queryResources, which already has it,
// must call this method and not loadResourceCache, which would lock a second time.
void ResourceManager::loadResourceCacheLocked() {
    // emplace leaves an existing key alone, so an answer that a query has already cached wins over
    // the preloaded text of the same key.
    for (const auto& [type, finder] : finders)
        for (auto& [key, text] : finder->getPreloadedResources())
            cache.emplace(key, text);
    cacheLoaded = true;
}

namespace {

// Lists the direct subfolders in whatever order the file system gives. The error_code overloads
// keep it from throwing on file system errors: a folder that cannot be listed yields an empty
// list, and an error midway ends the list with what was gathered.
std::vector<std::filesystem::path> subFolders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // A separate code, so that an entry whose status cannot be read is skipped without ending
        // the loop, which watches the other one.
        std::error_code statusError;
        if (it->is_directory(statusError)) folders.push_back(it->path());
    }
    return folders;
}

// Item names of every table of contents of the opened container, in stored order.
std::vector<std::string> containerItemNames(GP::FileContainerStorage& storage) {
    std::vector<std::string> names;
    // The tables are read only when the opened storage does not hold them yet.
    if (storage.tables.empty() && !storage.readTables()) return names;
    if (storage.tables.empty()) return names;
    // The record size follows from the first table's format and is used for all tables, for the
    // buffer as well as for each offset.
    const uint32_t recordSize = GP::FileContainerStorage::recordSizeOf(storage.tables.front().format);
    std::vector<uint8_t> record(recordSize);
    for (const auto& table : storage.tables) {
        for (uint32_t i = 0; i < table.count; ++i) {
            // Records lie back to back, so record i starts i record sizes after the table's first
            // entry. The product is formed in 64 bits so that large tables do not overflow.
            storage.seek64(static_cast<int64_t>(table.entriesStart(recordSize) + uint64_t(i) * recordSize),
                           GP::IStorage::FromStart);
            if (!storage.isUsable() || storage.read64(record.data(), recordSize) != recordSize) return names;
            names.push_back(GP::DETAIL::decodeUtf16Le(record.data() + 0x20, (recordSize - 0x20) / 2));
        }
    }
    return names;
}

// The item's path below the extraction folder: its name without the leading ".", bars as separators; nothing
// when a part is empty, "." or "..".
std::optional<std::filesystem::path> extractionPath(const std::string& itemName) {
    std::filesystem::path relative;
    std::string part;
    // The added bar ends the last part, so the loop needs no extra step after it:
    // ".PAResources|Presets|Foo|a.xml" becomes PAResources/Presets/Foo/a.xml. The name must not be
    // empty, which the marker test in scanMonolith ensures.
    const std::string text = itemName.substr(1) + "|";
    for (char c : text) {
        if (c != '|') {
            part += c;
            continue;
        }
        // A slash inside a part would add levels of its own, and a part that starts with one would
        // replace the path built so far, because /= with an absolute path discards the left side.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            return std::nullopt;
        relative /= part;
        part.clear();
    }
    return relative;
}

} // namespace

bool ResourceManager::scanMonolithFile(const std::filesystem::path& folder) {
    const std::optional<std::filesystem::path> container = findOvcntFile(folder);
    return !container || scanMonolith(*container);
}

bool ResourceManager::scanMonolith(const std::filesystem::path& container) {
    log(fmt::format("ResourceManager::scanMonolith : {} ", container.string()), LogStep);
    std::error_code error;
    // mkdtemp needs the six X at the end and a writable buffer: it replaces them in place and
    // creates the folder for the current user only. From then on the string holds the real folder
    // name.
    std::string pattern = (std::filesystem::temp_directory_path(error) / "ov-resources-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        log("ResourceManager::scanMonolith : Unable to extract part of the content of " + container.string() +
                " ",
            LogError);
        return false;
    }
    const std::filesystem::path target = pattern;
    uint32_t found = 0;
    uint32_t extracted = 0;
    std::vector<std::string> names;
    {
        // The block closes this storage before the loop below opens the same container again for
        // each item.
        GP::FileContainerStorage storage;
        if (storage.open(container, std::string(), GP::IStorage::ModeRead))
            names = containerItemNames(storage);
    }
    const std::string_view marker = ".PAResources";
    for (const std::string& name : names) {
        if (name.size() < marker.size() || name.compare(0, marker.size(), marker) != 0) continue;
        // Counted before the path is checked, so an item that is skipped for any reason makes the
        // two counts differ.
        ++found;
        const std::optional<std::filesystem::path> relative = extractionPath(name);
        if (!relative) continue;
        std::filesystem::create_directories((target / *relative).parent_path(), error);
        if (error) continue;
        GP::FileContainerStorage item;
        // Each item is opened by its own name within the container and written below the target
        // under its relative path.
        if (item.open(container, "<" + name, GP::IStorage::ModeRead) &&
            item.extractTo(target, nullptr, relative->string()))
            ++extracted;
    }
    log(fmt::format("ResourceManager::scanMonolith : {} out of {} resource files extracted from {}",
                    extracted, found, container.string()),
        LogStep);
    bool result = false;
    // All or nothing: with 4 of 5 items extracted nothing is scanned, so no package is installed
    // from a partial copy. A container without such items gives 0 and 0, and the empty folder
    // scans as success.
    if (extracted == found)
        result = scan(target);
    else
        log("ResourceManager::scanMonolith : Unable to extract part of the content of " + container.string() +
                " ",
            LogError);
    // Reached on success and on failure alike; an error while removing does not change the result.
    std::filesystem::remove_all(target, error);
    return result;
}

bool ResourceManager::scanPackage(const std::filesystem::path& folder, const std::string& vendor,
                                  const std::string& name, const std::string& type, bool& failed) {
    const std::optional<std::filesystem::path> meta = findMetaFile(folder);
    if (!meta) return false;
    ResourcePackageInfo package("0.0.0.0", vendor, name, type);
    if (readNewerResourceDescriptor(*meta, package) && !updateResources(folder, package)) failed = true;
    return true;
}

bool ResourceManager::scan(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return true;
    log(fmt::format("ResourceManager::scan : {} ", folder.string()), LogStep);
    // A container in the folder is handled first, and when it fails the plain package folders
    // beside it are not visited.
    if (!scanMonolithFile(folder)) return false;
    const std::filesystem::path resources = folder / "PAResources";
    if (!std::filesystem::is_directory(resources, error)) return true;
    bool failed = false;
    for (const auto& typeFolder : subFolders(resources)) {
        const std::string type = typeFolder.filename().string();
        for (const auto& named : subFolders(typeFolder)) {
            const std::string name = named.filename().string();
            // The ".meta" file decides the depth. With one in PAResources/Presets/Foo, Foo is a
            // product without a vendor and its subfolders are not searched. Without one, Foo is
            // taken as the vendor, and PAResources/Presets/Foo/Bar is examined as product Bar.
            if (scanPackage(named, "", name, type, failed)) {
                if (failed) return false;
                continue;
            }
            for (const auto& product : subFolders(named)) {
                scanPackage(product, name, product.filename().string(), type, failed);
                if (failed) return false;
            }
        }
    }
    return true;
}

bool ResourceManager::updateResources(const std::filesystem::path& sourceFolder,
                                      const ResourcePackageInfo& package) {
    const std::string level1 = package.makeLevel1Key();
    const std::string version = package.version.toText(4);
    if (engineDB && engineDB->isResourceUpToDate(package)) {
        log(fmt::format("ResourceManager::updateResources : {}({}) resources already up-to-date (v.{})",
                        level1, package.type, version),
            LogStep);
        return true;
    }
    // The type names a folder of the base folder; safe names hold no separator, "." or "..".
    std::filesystem::path target;
    // An unsuitable type or an empty product leaves the target empty, which the next condition
    // treats like a failed copy. Otherwise type Presets, vendor V and product P give Presets/V/P
    // below the base folder.
    if (isValidResourceTypeName(package.type) && !package.product.empty()) {
        target = baseFolder / package.type;
        if (!package.vendor.empty()) target /= makeSafeFileName(package.vendor);
        target /= makeSafeFileName(package.product);
    }
    if (target.empty() || !installResourceFolder(sourceFolder, target, package)) {
        log(fmt::format("ResourceManager::updateResources : ERROR - could not update resources for {}({})",
                        level1, package.type),
            LogError);
        return false;
    }
    log(fmt::format("ResourceManager::updateResources : updating {}({}) to v{}", level1, package.type,
                    version),
        LogStep);
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The closing bar limits the match to the whole location: "presets|foo|" finds
        // "presets|foo|main|1" but not "presets|foobar|main|1". Cache keys are lower-cased, so the
        // prefix has to be as well.
        std::string prefix = package.type + "|" + level1 + "|";
        GP::toLowerUtf8(prefix);
        bool removed = false;
        // The map is sorted, so all keys with the prefix stand together from lower_bound on and
        // the loop can stop at the first that differs. erase returns the next valid position.
        for (auto it = cache.lower_bound(prefix);
             it != cache.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
            it = cache.erase(it);
            removed = true;
        }
        // Preloaded entries may be among those erased; clearing the flag makes the next query load
        // them again from the finders.
        if (removed) cacheLoaded = false;
    }
    // The version is recorded last, after the copy has succeeded. A package whose copy failed is
    // therefore not noted as up to date and is tried again by a later scan.
    if (!engineDB || engineDB->setResourceVersion(package) != 0) {
        log(fmt::format(
                "ResourceManager::updateResources : ERROR - could not update engine database for {}({})",
                level1, package.type),
            LogError);
        return false;
    }
    return true;
}

} // namespace OV::RD3
