// How a product is installed: its cache record and registry values read into the product, the state
// evaluated from them, and folder changes written to the registry and the cache. Runs on the product scan's
// thread or under the exclusive side of the engine's data lock.
#include "product-administration/engine/Product_RD3.h"

#include "product-administration/engine/InstalledProductsCache_RD3.h"
#include "product-administration/engine/UnitTestMode_RD3.h"
#include "product-administration/productinfo/VST3BundleMap_RD3.h"

#include "abFramework/MakerRegistryKey_AB.h"
#include "gp/FilePath_GP.h"
#include "platform/registry/RegistryStore.h"

#include <fmt/format.h>

#include <algorithm>

namespace OV::RD3 {

namespace fs = std::filesystem;

namespace {

using Key = GP::RegistryKey;
constexpr int32_t kMachineRead = Key::kRead | Key::kMachineRoot;      // 17
constexpr int32_t kMachine32Read = kMachineRead | Key::kView32;       // 81
constexpr int32_t kUserRead = Key::kRead | Key::kUserRoot;            // 9
constexpr int32_t kUserWrite = kUserRead | Key::kReadWrite;           // 11
constexpr int32_t kMachineWrite = kMachineRead | Key::kReadWrite;     // 19
constexpr int32_t kMachine32Write = kMachine32Read | Key::kReadWrite; // 83
constexpr int32_t kMachineCreate = kMachineWrite | Key::kCreate;      // 23
constexpr uint32_t kScanModeUser = 1;
constexpr uint32_t kHostModeEngine = 2;
constexpr uint32_t kHostModeBoth = 3;

// Applications whose content folder alone counts as an installation.
bool isLegacyApplication(PA::SNPID snpid) {
    for (unsigned number : {368u, 369u, 370u, 371u, 2352u})
        if (snpid.getValue() == number) return true;
    return false;
}

// A cache read that reached the file or the registry; "no values" (2) is such a read.
bool cacheReadSucceeded(const InstallInfo& info) {
    return info.status == 0 || info.status == 2;
}

InstallInfo readCache(const std::string& key) {
    try {
        return InstalledProductsCache::standard().readInstallInfo(key);
    } catch (const std::exception&) {
        // The machine data folder is not available or cannot be created.
        return InstallInfo::withStatus(3);
    }
}

} // namespace

bool Product::openProductKey(GP::RegistryKey& key, int32_t flags) const {
    if (unitTestsEnabled()) return key.open(registryKey, flags);
    return AB::openMakerRegistryKey(key, registryKey, flags);
}

bool Product::updateCache(const std::function<void(InstallInfo&)>& change) {
    try {
        return InstalledProductsCache::standard().updateInstallInfo(registryKey, change) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

int Product::scanProductInstallation(const VST3BundleMap& vst3Index) {
    if (m_pHint == nullptr) {
        log("Product::scanProductInstallation: m_pHint == NULL", LogError);
        return 0;
    }
    log("Product::scanProductInstallation " + getName(), LogStep);
    const bool scanUser = m_pHint->getScanMode() == kScanModeUser;

    log("scanning system registry", LogDetail);
    if (!machineKeyWritable) {
        if (!machineKey.isOpen()) openProductKey(machineKey, kMachineRead);
        openProductKey(wowKey, kMachine32Read);
    }
    scanInstallationInfo(machineKey, vst3Index);
    scanInstallationInfo(wowKey, vst3Index);

    if (scanUser) {
        log("scanning user registry", LogDetail);
        if (!userKeyWritable && !userKey.isOpen()) openProductKey(userKey, kUserRead);
        scanInstallationInfo(userKey, vst3Index);
    }
    scanInstalledVersions();
    evaluateInstallationState();
    return 0;
}

void Product::scanInstallationInfo(GP::RegistryKey& key, const VST3BundleMap& vst3Index) {
    log("Product::scanInstallationInfo: " + key.getPath(), LogStep);
    if (!readInstallInfoFromCache())
        log(fmt::format("Failed to read install infos for: {}", key.getPath()), LogStep);

    if (isApplicationOrPlugin()) {
        try {
            const std::string common = GP::fromPathString(GP::getProgramFilesCommonFolder());
            targets[TargetAAX64].installDir = GP::toPathString(common) / "Avid" / "Audio" / "Plug-Ins" / "";
        } catch (const std::exception&) {
            // Without a common program files folder the AAX64 folder stays as it is.
        }
        fs::path folder;
        if (vst3Index.find(getBinaryName(TargetVST3), folder)) targets[TargetVST3].installDir = folder;
    }

    // A content folder already known (and not the "exists but empty" mark) is kept. A key that has neither
    // value keeps the mark an earlier key left: only a key with a value changes it.
    if (contentDir.empty() || contentDir == fs::path("/")) {
        std::string text;
        if (key.readString("ContentDir", text)) {
            contentDir = text.empty() ? fs::path("/") : GP::toPathString(text);
        } else if (key.readString("SystemContentDir", text)) {
            contentDir = GP::toPathString(text);
        }
    }

    std::string versionText;
    if (key.readString("ContentVersion", versionText)) {
        const bool ascii = std::all_of(versionText.begin(), versionText.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const GP::Version version = GP::parseVersionString(ascii ? versionText : std::string());
        if (!version.isEmpty() && contentVersion < version) contentVersion = version;
    }

    const uint32_t type = getProductType();
    if (type == ProductTypeContent || type == ProductTypeNone) {
        if (contentVersion.isEmpty())
            contentVersion = GP::Version(1, 0, 0, std::vector<std::string>{}, std::string());
        targets[TargetStandalone].version = contentVersion;
    }
}

bool Product::readInstallInfoFromCache() {
    const InstallInfo info = readCache(registryKey);
    if (!cacheReadSucceeded(info)) return false;
    if (info.installDir) {
        targets[TargetStandalone].installDir = *info.installDir;
        log(fmt::format("Found value for TARGET_STANDALONE: {}", GP::fromPathString(*info.installDir)),
            LogDetail);
    }
    if (info.installVSTDir) {
        targets[TargetVST].installDir = *info.installVSTDir;
        log(fmt::format("Found value for TARGET_VST: {}", GP::fromPathString(*info.installVSTDir)),
            LogDetail);
    }
    if (info.installVST64Dir) {
        targets[TargetVST64].installDir = *info.installVST64Dir;
        log(fmt::format("Found value for TARGET_VST64: {}", GP::fromPathString(*info.installVST64Dir)),
            LogDetail);
    }
    // An empty cached folder came from a registry value that exists but is empty: it keeps that mark.
    if (info.contentDir) contentDir = info.contentDir->empty() ? fs::path("/") : *info.contentDir;
    // The greatest version over the cache and every scanned key wins: a later key's scan reads the cache
    // again and must not undo a greater version that an earlier key gave.
    if (info.contentVersion && contentVersion < *info.contentVersion) contentVersion = *info.contentVersion;
    return true;
}

void Product::scanInstalledVersions() {
    log("Product::scanInstalledVersions: " + getName(), LogStep);
    for (auto& [id, installation] : targets)
        installation.version = GP::Version{};
    switch (getProductType()) {
    case ProductTypeApp:
    case ProductTypeUtility:
        getBinaryVersion(TargetStandalone);
        [[fallthrough]];
    case ProductTypePlugin:
        for (int target : {TargetVST64, TargetVST3, TargetVST, TargetRTAS, TargetAAX, TargetAAX64})
            getBinaryVersion(target);
        break;
    case ProductTypeDriver:
        setTargetVersion(TargetStandalone, GP::Version{});
        break;
    case ProductTypeBundle:
        break;
    default:
        setTargetVersion(TargetStandalone, contentVersion);
        break;
    }
}

void Product::evaluateInstallationState() {
    installationState = NotInstalled;
    log("Product::evaluateInstallationState", LogStep);
    if (!cacheReadSucceeded(readCache(registryKey))) {
        log("evaluateInstallationState: read_install_state failed for product", LogDetail);
        return;
    }

    const uint32_t type = getProductType();
    const bool content = type == ProductTypeContent || type == ProductTypeNone;
    bool folderFound = !targets[TargetStandalone].installDir.empty();
    if (isApplicationOrPlugin())
        for (int target : {TargetVST, TargetVST64, TargetVST3})
            folderFound = folderFound || !targets[target].installDir.empty();

    if (folderFound || (content && !contentDir.empty())) {
        log("evaluateInstallationState: InstallDir/ContentDir entry present", LogDetail);
        installationState = Installed;
    }
    if (!content || installationState == Installed) {
        if (!contentDir.empty() && isLegacyApplication(getSNPID())) {
            log("evaluateInstallationState: 'add-library' installation of legacy app", LogDetail);
            installationState = Installed;
        }
    }
    if (content) {
        fs::path& standalone = targets[TargetStandalone].installDir;
        if (standalone.empty())
            standalone = contentDir;
        else if (contentDir.empty())
            contentDir = standalone;
    }

    if (installationState != Installed) {
        log("evaluateInstallationState: no InstallDir/ContentDir for product", LogDetail);
        const uint32_t hostMode = getHostMode();
        if (type == ProductTypeNone) {
            log("evaluateInstallationState: product type unknown -> accepting installation", LogDetail);
            installationState = Installed;
        } else if (type == ProductTypeApp && (hostMode == kHostModeEngine || hostMode == kHostModeBoth)) {
            log("evaluateInstallationState: might be integrated engine", LogDetail);
            installationState = DetectedEngine;
        } else if (type == ProductTypeBundle) {
            log("evaluateInstallationState: might be bundle", LogDetail);
            installationState = PossiblyBundle;
        }
        if (installationState == NotInstalled)
            log("evaluateInstallationState: product is not installed", LogDetail);
    }
}

bool Product::openForWriting(const std::string& path, bool create, bool user) {
    if (user ? userKeyWritable : machineKeyWritable) return true;
    const int32_t createFlag = create ? Key::kCreate : 0;
    const auto open = [&](GP::RegistryKey& key, int32_t flags) {
        return unitTestsEnabled() ? key.open(path, flags) : AB::openMakerRegistryKey(key, path, flags);
    };
    if (!open(user ? userKey : machineKey, (user ? kUserWrite : kMachineWrite) | createFlag)) {
        log("Could not open registry key for writing: " + path, LogError);
        return false;
    }
    if (user) {
        userKeyWritable = true;
        return true;
    }
    machineKeyWritable = true;
    if (!create && !wowKey.isOpen()) return true;
    log("WOW process - trying to open WOW key", LogDetail);
    if (open(wowKey, kMachine32Write | createFlag)) return true;
    log("Could not open WOW registry key for writing: " + path, LogError);
    return false;
}

bool Product::writeMachineValue(const std::string& name, const std::string& text) {
    if (!machineKey.writeString(name, text)) {
        log("Could not write value to system registry " + registryKey, LogError);
        return false;
    }
    if (wowKey.isOpen() && !wowKey.writeString(name, text)) {
        log("Could not write value to wow registry " + registryKey, LogError);
        return false;
    }
    return true;
}

int Product::setContentDir(const fs::path& path, bool memoryOnly) {
    contentDir = path;
    if (memoryOnly) return 0;
    const bool system = getSNPID() == PA::SNPID(std::string("315"));
    const std::string name = system ? "SystemContentDir" : "ContentDir";
    if (!openForWriting(registryKey, false, false) || !writeMachineValue(name, GP::fromPathString(path)))
        return 22;
    // Only this value changes; the record's other values stay as the cache holds them.
    return updateCache([&](InstallInfo& info) { info.contentDir = path; }) ? 0 : 22;
}

int Product::setInstallDir(int target, const fs::path& path, bool memoryOnly) {
    targets[target].installDir = path;
    if (memoryOnly) return 0;
    std::optional<fs::path> InstallInfo::*field = nullptr;
    std::string name;
    switch (target) {
    case TargetStandalone:
        name = "InstallDir";
        field = &InstallInfo::installDir;
        break;
    case TargetVST:
        name = "InstallVSTDir";
        field = &InstallInfo::installVSTDir;
        break;
    case TargetVST64:
        name = "InstallVST64Dir";
        field = &InstallInfo::installVST64Dir;
        break;
    default:
        return 12;
    }
    if (!openForWriting(registryKey, false, false) || !writeMachineValue(name, GP::fromPathString(path)))
        return 22;
    if (!updateCache([&](InstallInfo& info) { info.*field = path; })) return 22;
    const uint32_t type = getProductType();
    if (type == ProductTypeApp || type == ProductTypeUtility || type == ProductTypePlugin)
        getBinaryVersion(target);
    return 0;
}

int Product::registerContent(const fs::path& containerPath, const GP::Version& version) {
    if (getProductType() != ProductTypeContent) {
        log("Product is of wrong type", LogError);
        return 13;
    }
    const fs::path folder = containerPath.parent_path();
    if (!updateCache([&](InstallInfo& info) {
            info.contentDir = folder;
            info.contentVersion = version;
        }))
        return 22;
    if (!openProductKey(machineKey, kMachineCreate)) return 22;
    {
        // The product's values reach the disk together, in one commit of the machine hive.
        PLATFORM::RegistryWriteGroup writes(PLATFORM::RegistryHive::Machine);
        if (!machineKey.writeString("ContentDir", GP::fromPathString(folder)) ||
            !machineKey.writeString("ContentVersion", version.toText(3)))
            return 22;
        machineKeyWritable = true;
        if (m_pHint != nullptr) {
            for (const auto& [name, value] : m_pHint->productSpecificValues.values) {
                if (const auto* text = std::get_if<std::string>(&value))
                    machineKey.writeString(name, *text);
                else if (const auto* number = std::get_if<int32_t>(&value))
                    machineKey.writeInt(name, static_cast<uint32_t>(*number));
            }
        }
        if (writes.commit() != PLATFORM::RegistryStatus::Ok) {
            log("Could not write value to system registry " + registryKey, LogError);
            return 22;
        }
    }
    scanInstallationInfo(machineKey, VST3BundleMap());
    evaluateInstallationState();
    return 0;
}

} // namespace OV::RD3
