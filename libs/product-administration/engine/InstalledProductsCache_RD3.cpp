// The installed-products cache: JSON files under per-product lock files, the registry fallback and the
// uninstall-entry patch.
#include "product-administration/engine/InstalledProductsCache_RD3.h"

#include "product-administration/engine/FileNames_RD3.h"

#include "abFramework/MakerRegistryKey_AB.h"
#include "gp/FilePath_GP.h"
#include "gp/FileStorage_GP.h"
#include "gp/RegistryKey_GP.h"
#include "gp/TextDigest_GP.h"
#include "platform/folders/ReplaceFile.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace OV::RD3 {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int32_t kMachineRead = GP::RegistryKey::kRead | GP::RegistryKey::kMachineRoot;
constexpr int32_t kMachine32Read = kMachineRead | GP::RegistryKey::kView32;
constexpr int32_t kMachine32Write = kMachine32Read | GP::RegistryKey::kReadWrite;
constexpr const char* kPublisher = "Orvalis";
constexpr const char* kPatchedMark = "cmd.exe /C del";
// A cache file is a handful of paths; anything larger is not one of ours.
constexpr uintmax_t kMaxFileBytes = 1u << 20;

// The cache file's names in the order the reader takes them.
constexpr const char* kInstallDir = "InstallDir";
constexpr const char* kContentDir = "ContentDir";
constexpr const char* kContentVersion = "ContentVersion";
constexpr const char* kInstallVSTDir = "InstallVSTDir";
constexpr const char* kInstallVST64Dir = "InstallVST64Dir";

// Holds the product's lock file locked for the life of the object.
class ProductLock {
public:
    explicit ProductLock(const std::string& productKey) {
        const fs::path file =
            InstalledProductsCache::cacheFolder() / InstalledProductsCache::lockName(productKey);
        if (!storage.open(file, 3, GP::FileStorage::LockAndWait))
            throw std::runtime_error("could not lock " + file.string());
    }

private:
    GP::FileStorage storage;
};

// The records this thread's write group gathered, by product key, in the order they were first written.
struct GatheredRecords {
    std::vector<std::string> keys;
    std::map<std::string, PLATFORM::PreparedFile> files;
};
thread_local GatheredRecords* gathered = nullptr;

bool entryExists(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (error && status.type() != fs::file_type::not_found)
        throw fs::filesystem_error("cache file", file, error);
    return fs::exists(status);
}

std::string readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("could not open " + file.string());
    std::string text;
    char chunk[4096];
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) throw std::runtime_error("cache file too large: " + file.string());
    }
    if (in.bad()) throw std::runtime_error("could not read " + file.string());
    return text;
}

// The values of the file's object; a value that is not a string raises the JSON library's type error.
void readFileValues(const fs::path& file, InstallInfo& info) {
    const json document = json::parse(readWholeFile(file));
    if (!document.is_object()) return;
    const auto folder = [&](const char* name, std::optional<fs::path>& out) {
        const auto at = document.find(name);
        if (at != document.end()) out = GP::toPathString(at->get<std::string>());
    };
    folder(kInstallDir, info.installDir);
    folder(kContentDir, info.contentDir);
    const auto version = document.find(kContentVersion);
    if (version != document.end()) info.contentVersion = GP::parseVersionString(version->get<std::string>());
    folder(kInstallVSTDir, info.installVSTDir);
    folder(kInstallVST64Dir, info.installVST64Dir);
}

} // namespace

InstalledProductsCache::InstalledProductsCache(KeyExists exists, ReadValue read, PatchUninstall patch)
    : keyExists(std::move(exists)), readValue(std::move(read)), patchUninstall(std::move(patch)) {
    const fs::path folder = cacheFolder();
    if (!fs::exists(fs::symlink_status(folder))) fs::create_directories(folder);
}

InstalledProductsCache::WriteGroup::WriteGroup() {
    if (gathered != nullptr) return;
    gathered = new GatheredRecords;
    owner = true;
    PLATFORM::removeStaleTemporaries(cacheFolder());
}

InstalledProductsCache::WriteGroup::~WriteGroup() {
    finish();
}

size_t InstalledProductsCache::WriteGroup::finish() {
    if (!owner) return 0;
    owner = false;
    std::unique_ptr<GatheredRecords> records(gathered);
    gathered = nullptr;
    std::vector<PLATFORM::PreparedFile> files;
    files.reserve(records->keys.size());
    for (const std::string& key : records->keys)
        files.push_back(std::move(records->files[key]));
    PLATFORM::syncPreparedFiles(files);
    size_t failed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            ProductLock lock(records->keys[i]);
            if (PLATFORM::placePreparedFile(files[i]).ok) continue;
        } catch (const std::exception& error) {
            PLATFORM::discardPreparedFile(files[i]);
            files[i].result.failure = error.what();
        }
        std::cerr << files[i].result.failure << '\n';
        ++failed;
    }
    std::string failure;
    if (!files.empty() && !PLATFORM::syncFolder(cacheFolder(), failure)) std::cerr << failure << '\n';
    return failed;
}

fs::path InstalledProductsCache::currentFile(const std::string& productKey) {
    if (gathered != nullptr) {
        const auto found = gathered->files.find(productKey);
        if (found != gathered->files.end() && !found->second.temporary.empty())
            return found->second.temporary;
    }
    return cacheFile(productKey);
}

InstalledProductsCache InstalledProductsCache::standard() {
    return InstalledProductsCache(registryKeyExists, readRegistryString, patchUninstallString);
}

fs::path InstalledProductsCache::cacheFolder() {
    return GP::getPublicDocumentsMakerFolder() / "installed_products";
}

fs::path InstalledProductsCache::cacheFile(const std::string& productKey) {
    if (!isPlainFileName(productKey)) return {};
    return cacheFolder() / GP::toPathString(productKey + ".json");
}

std::string InstalledProductsCache::lockName(const std::string& productKey) {
    return GP::hashToHex(productKey, GP::kDigestSha1).substr(0, 8) + ".lock";
}

bool InstalledProductsCache::readRegistryValues(const std::string& productKey, InstallInfo& info) {
    if (!keyExists(productKey)) return false;
    std::string text;
    const auto folder = [&](const char* name, std::optional<fs::path>& out) {
        if (readValue(productKey, name, text)) out = GP::toPathString(text);
    };
    folder(kInstallDir, info.installDir);
    folder(kContentDir, info.contentDir);
    if (readValue(productKey, kContentVersion, text)) info.contentVersion = GP::parseVersionString(text);
    folder(kInstallVSTDir, info.installVSTDir);
    folder(kInstallVST64Dir, info.installVST64Dir);
    return true;
}

InstallInfo InstalledProductsCache::readInstallInfo(const std::string& productKey) {
    try {
        if (cacheFile(productKey).empty()) return InstallInfo::withStatus(3);
        const fs::path file = currentFile(productKey);
        if (entryExists(file)) {
            InstallInfo info;
            ProductLock lock(productKey);
            readFileValues(file, info);
            return info;
        }
        patchUninstall(productKey, kPublisher);
        InstallInfo info;
        if (!readRegistryValues(productKey, info) || !info.hasValues()) return InstallInfo::withStatus(2);
        info.status = writeInstallInfo(productKey, info);
        return info;
    } catch (const json::exception&) {
        return InstallInfo::withStatus(4);
    } catch (const std::exception&) {
        return InstallInfo::withStatus(3);
    }
}

int32_t InstalledProductsCache::writeInstallInfo(const std::string& productKey, const InstallInfo& info) {
    try {
        if (cacheFile(productKey).empty()) throw std::runtime_error("not a plain file name: " + productKey);
        ProductLock lock(productKey);
        writeLocked(productKey, info);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 3;
    }
}

int32_t InstalledProductsCache::updateInstallInfo(const std::string& productKey,
                                                  const std::function<void(InstallInfo&)>& change) {
    try {
        if (cacheFile(productKey).empty()) throw std::runtime_error("not a plain file name: " + productKey);
        ProductLock lock(productKey);
        const fs::path file = currentFile(productKey);
        InstallInfo info;
        if (entryExists(file)) {
            try {
                readFileValues(file, info);
            } catch (const json::exception&) {
                // A broken file holds nothing to keep; it is replaced.
                info = InstallInfo{};
            }
        } else {
            readRegistryValues(productKey, info);
        }
        change(info);
        writeLocked(productKey, info);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 3;
    }
}

void InstalledProductsCache::writeLocked(const std::string& productKey, const InstallInfo& info) {
    const fs::path file = cacheFile(productKey);
    if (file.empty()) throw std::runtime_error("not a plain file name: " + productKey);

    json document = json::object();
    const auto folder = [&](const char* name, const std::optional<fs::path>& value) {
        if (value) document[name] = GP::fromPathString(*value);
    };
    folder(kInstallDir, info.installDir);
    folder(kContentDir, info.contentDir);
    if (info.contentVersion) document[kContentVersion] = info.contentVersion->toText(3);
    folder(kInstallVSTDir, info.installVSTDir);
    folder(kInstallVST64Dir, info.installVST64Dir);
    const std::string text = document.dump() + "\n";

    if (gathered != nullptr) {
        PLATFORM::PreparedFile prepared =
            PLATFORM::prepareFile(file, text, std::nullopt, PLATFORM::StaleTemporaries::keep);
        if (!prepared.result.ok) throw std::runtime_error(prepared.result.failure);
        const auto [at, added] = gathered->files.try_emplace(productKey);
        if (added)
            gathered->keys.push_back(productKey);
        else
            PLATFORM::discardPreparedFile(at->second);
        at->second = std::move(prepared);
        return;
    }
    // A reader never sees half a record, and a failed write leaves the old record.
    const auto replaced = PLATFORM::replaceFile(file, text);
    if (!replaced.ok) throw std::runtime_error(replaced.failure);
}

bool registryKeyExists(const std::string& productKey) {
    GP::RegistryKey key;
    return AB::openMakerRegistryKey(key, productKey, kMachineRead);
}

bool readRegistryString(const std::string& productKey, const std::string& name, std::string& out) {
    GP::RegistryKey key;
    if (!AB::openMakerRegistryKey(key, productKey, kMachineRead)) return false;
    return key.readString(name, out);
}

bool patchUninstallString(const std::string& productKey, const std::string& publisher) {
    const std::string entry = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                              publisher + " " + productKey;
    GP::RegistryKey key;
    if (!key.open(entry, kMachine32Read)) return false;
    std::string command;
    if (!key.readString("UninstallString", command)) return false;
    if (command.find(kPatchedMark) != std::string::npos) return true;
    if (!key.open(entry, kMachine32Write)) return false;
    const fs::path file = InstalledProductsCache::cacheFile(productKey);
    if (file.empty()) return false;
    // The command line is run by a shell: a path that could end the quotes or expand there is not written.
    const std::string path = GP::fromPathString(file);
    if (path.find_first_of("\"%^&|<>") != std::string::npos) return false;
    const std::string patched = std::string(kPatchedMark) + " \"" + path + "\" && start \"\" " + command;
    return key.writeString("UninstallString", patched);
}

} // namespace OV::RD3
