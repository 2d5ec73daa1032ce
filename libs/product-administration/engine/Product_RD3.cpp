// The installed product's data, names, relevance, bundle and supersession operations. The registry and
// cache scans and writes are in ProductInstallation_RD3.cpp, the binary versions in ProductBinaries_RD3.cpp.
#include "product-administration/engine/Product_RD3.h"

#include "product-administration/client/Constants_PA.h"
#include "product-administration/client/UPID_RD3.h"
#include "product-administration/engine/MakerSettings_RD3.h"
#include "product-administration/engine/UnitTestMode_RD3.h"

#include "gp/FilePath_GP.h"
#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

namespace OV::RD3 {

namespace {

const std::string& emptyText() {
    static const std::string text;
    return text;
}

const std::filesystem::path& emptyPath() {
    static const std::filesystem::path path;
    return path;
}

constexpr const char* kUnitTestRoot = "Software\\RD3UnitTests\\";
constexpr const char* kMakerRoot = "Software\\Orvalis\\";

} // namespace

Product::Product(ProductInfo* info) : m_pHint(info), activeInfo(info) {
    if (info == nullptr) {
        log("Product::Product: NULL ptr passed!", LogError);
        return;
    }
    if (unitTestsEnabled()) {
        registryRoot = kUnitTestRoot;
        registryKey = registryRoot + info->getRegKey();
    } else {
        registryKey = info->getRegKey();
    }
}

void Product::setUnitTestRegistryFolder(const std::string& folder) {
    if (!unitTestsEnabled() || m_pHint == nullptr) return;
    unitTestRegistryFolder = folder;
    if (!folder.empty()) {
        registryKey = registryRoot + folder + "\\" + m_pHint->getRegKey();
    } else {
        registryRoot = kMakerRoot;
        registryKey = registryRoot + m_pHint->getRegKey();
    }
    userKeyWritable = false;
    machineKeyWritable = false;
}

void Product::setUnitTestInstallDir(const std::string& path) {
    if (!unitTestsEnabled()) return;
    const std::filesystem::path folder = GP::toPathString(path);
    targets[TargetStandalone].installDir = folder;
    if (isApplicationOrPlugin())
        for (int target : {TargetVST, TargetVST64, TargetAAX, TargetAAX64, TargetVST3})
            targets[target].installDir = folder;
    scanInstalledVersions();
}

bool Product::isInstalled(bool countFactoryLibraries) const {
    return installationState == Installed ||
           (countFactoryLibraries && installationState == FactoryLibraryOfApplication);
}

uint32_t Product::getProductType() const {
    return m_pHint != nullptr ? m_pHint->getProductType() : 0;
}

bool Product::isContent() const {
    const uint32_t type = getProductType();
    return type == ProductTypeContent || type == ProductTypeNone;
}

bool Product::isBundle() const {
    return m_pHint != nullptr && m_pHint->isBundle();
}

bool Product::isApplicationOrPlugin() const {
    const uint32_t type = getProductType();
    return type == ProductTypeApp || type == ProductTypePlugin;
}

const std::string& Product::getName() const {
    return m_pHint != nullptr ? m_pHint->getName() : emptyText();
}
const std::string& Product::getInternalName() const {
    return m_pHint != nullptr ? m_pHint->getInternalName() : emptyText();
}
const std::string& Product::getInstallName() const {
    return activeInfo != nullptr ? activeInfo->getName() : emptyText();
}
const std::string& Product::getFamilyName() const {
    return m_pHint != nullptr ? m_pHint->getProductFamily().name : emptyText();
}
const std::string& Product::getCompany() const {
    return m_pHint != nullptr ? m_pHint->getCompany() : emptyText();
}
const std::string& Product::getVendor() const {
    return m_pHint != nullptr ? m_pHint->getVendor() : emptyText();
}
const std::string& Product::getWebsite() const {
    return m_pHint != nullptr ? m_pHint->getWebsite() : emptyText();
}
uint32_t Product::getPoweredBy() const {
    return m_pHint != nullptr ? m_pHint->getPoweredBy() : 0;
}
uint32_t Product::getPluginID(int kind) const {
    return m_pHint != nullptr ? m_pHint->getPluginId(kind != 0) : 0;
}
std::optional<UPID> Product::getVST3ID(int kind) const {
    return m_pHint != nullptr ? m_pHint->getVST3Id(kind != 0) : std::nullopt;
}
UPID Product::getUPID() const {
    return m_pHint != nullptr ? m_pHint->getUPID() : UPID{};
}
PA::SNPID Product::getSNPID() const {
    return m_pHint != nullptr ? m_pHint->getSNPID() : PA::SNPID();
}
UPID Product::getParentUPID() const {
    return m_pHint != nullptr ? m_pHint->getParentUPID() : UPID{};
}
int32_t Product::getProductValue() const {
    return m_pHint != nullptr ? m_pHint->getValue() : 0;
}
uint32_t Product::getHostMode() const {
    return m_pHint != nullptr ? m_pHint->getHostMode() : 0;
}
uint32_t Product::getApplicationId() const {
    return m_pHint != nullptr ? m_pHint->getAuthAppId() : 0;
}
bool Product::isFactoryLibraryProduct() const {
    return m_pHint != nullptr && m_pHint->factoryLibrary;
}
bool Product::hasGeneratedUPID() const {
    return m_pHint != nullptr && m_pHint->isUPIDProvisional();
}
const std::set<BundleMemberEntry>& Product::getBundleMemberMap() const {
    static const std::set<BundleMemberEntry> none;
    return activeInfo != nullptr ? activeInfo->getAllBundleMembers() : none;
}
const std::set<BundleMember>& Product::getPartsOfBundle() const {
    static const std::set<BundleMember> none;
    return activeInfo != nullptr ? activeInfo->getBundleMembers() : none;
}
void Product::getApplications(std::vector<PA::ApplicationRelevance>& out) const {
    if (m_pHint == nullptr) return;
    const std::vector<PA::ApplicationRelevance> list = m_pHint->getApplicationRelevanceList();
    out.insert(out.end(), list.begin(), list.end());
}
void Product::getApplicationRelevance(const GP::Version& version, PA::ApplicationRelevance& out) const {
    if (m_pHint != nullptr) out = m_pHint->getApplicationRelevance(version);
}
bool Product::getNumProductSpecificValues(int& count) const {
    if (m_pHint == nullptr) return false;
    count = static_cast<int>(m_pHint->getNumProductSpecificValues());
    return true;
}
const SupersessionList& Product::getSupersessions() const {
    static const SupersessionList none;
    return activeInfo != nullptr ? activeInfo->supersessions : none;
}

namespace {
const FactoryLibraryEntry& factoryLibraryOf(const ProductInfoBase* info, const GP::Version& version) {
    static const FactoryLibraryEntry none;
    return info != nullptr ? info->entryForVersion(version) : none;
}
} // namespace

const std::string& Product::getFactoryLibraryName() const {
    return factoryLibraryOf(activeInfo, contentVersion).name;
}
UPID Product::getFactoryLibraryUPID() const {
    return factoryLibraryOf(activeInfo, contentVersion).upid;
}
const std::string& Product::getFactoryLibraryDirectory() const {
    return factoryLibraryOf(activeInfo, contentVersion).directory;
}
int Product::getFactoryLibraryDirectoryMode() const {
    return factoryLibraryOf(activeInfo, contentVersion).registry ? 1 : 0;
}
const RelevanceMap& Product::getFactoryLibraryRelevance() const {
    return factoryLibraryOf(activeInfo, contentVersion).relevance;
}

const ImageRef& Product::getImageDescription(int kind) const {
    static const ImageRef none;
    if (kind == 0 && m_pHint != nullptr) return m_pHint->getIcon();
    if (kind == 1 && m_pHint != nullptr) return m_pHint->getHeader();
    if (kind == 2 && activeInfo != nullptr) return activeInfo->getLogo();
    return none;
}

uint32_t Product::getImageHandle(int kind) const {
    return kind >= 0 && kind < 3 ? imageHandles[kind] : 0;
}

void Product::setImageHandle(int kind, uint32_t handle) {
    if (kind >= 0 && kind < 3) imageHandles[kind] = handle;
}

const std::filesystem::path& Product::getInstallDir(int target) const {
    if (targets.empty()) return emptyPath();
    if (!isApplicationOrPlugin()) return targets.begin()->second.installDir;
    const auto it = targets.find(target);
    return it != targets.end() ? it->second.installDir : emptyPath();
}

GP::Version Product::getInstalledVersion(int target) const {
    if (targets.empty()) return {};
    if (isApplicationOrPlugin()) {
        if (target == TargetAny) {
            const GP::Version* best = nullptr;
            for (const auto& [id, installation] : targets)
                if (best == nullptr || *best < installation.version) best = &installation.version;
            return *best;
        }
        const auto it = targets.find(target);
        return it != targets.end() ? it->second.version : GP::Version{};
    }
    if (target == TargetAll || target == TargetAny || target == TargetStandalone)
        return targets.begin()->second.version;
    return {};
}

void Product::setTargetVersion(int target, const GP::Version& version) {
    targets[target == TargetAll ? TargetStandalone : target].version = version;
}

size_t Product::countInstalledMembers() const {
    size_t count = 0;
    for (const Product* member : bundleMembers)
        if (member->installationState == Installed) ++count;
    return count;
}

std::string Product::getDisplayName() const {
    if (activeInfo != m_pHint && activeInfo != nullptr) return activeInfo->getName();
    return displayNameConflict ? getInternalName() : getName();
}

std::string Product::getFlavourName(PA::SNPID snpid) const {
    // A flavour listing the number, else the information itself when it lists it, names the product as is.
    if (snpid.isValid() && m_pHint != nullptr)
        if (const ProductInfoBase* matched = m_pHint->findFlavourOrSelf(snpid)) return matched->getName();
    const ProductInfoBase* taken = activeInfo;
    if (taken == nullptr) return {};
    if (taken == m_pHint && displayNameConflict) return m_pHint->getInternalName();
    return taken->getName();
}

int Product::getNameConflictKind() const {
    if (getName() == getInternalName()) return 0;
    return isBundle() ? 1 : 2;
}

std::string Product::getShopLink() const {
    if (activeInfo == nullptr) return {};
    const std::string& shopLink = activeInfo->getShopLink();
    std::string link;
    if (!shopLink.empty()) {
        link = shopLink.rfind("http", 0) == 0 ? shopLink : makerSiteAddress + shopLink;
    } else if (!getFamilyName().empty()) {
        link = makerSiteAddress + getFamilyName() + "pricing";
    } else if (getCompany() == makerCompanyName) {
        link = std::string(makerSiteAddress) + "products";
    } else if (!getWebsite().empty()) {
        // Scheme and host only: cut before the first "/" after "https://".
        const std::string& website = getWebsite();
        const size_t slash = website.size() > 8 ? website.find('/', 8) : std::string::npos;
        link = website.substr(0, slash);
    }
    try {
        GP::toLowerUtf8(link);
    } catch (const std::exception&) {
        // A text that is no UTF-8 is answered as it stands.
    }
    return link;
}

bool Product::getProductSpecificIntValue(const std::string& key, int& out) const {
    int32_t value = 0;
    if (machineKey.readInt(key, value) || (wowKey.isOpen() && wowKey.readInt(key, value))) {
        out = value;
        return true;
    }
    if (m_pHint == nullptr) return false;
    const auto& values = m_pHint->productSpecificValues.values;
    const auto it = values.find(key);
    if (it == values.end() || !std::holds_alternative<int32_t>(it->second)) return false;
    out = std::get<int32_t>(it->second);
    return true;
}

bool Product::getProductSpecificStringValue(const std::string& key, std::string& out) const {
    if (readMachineString(key, out)) return true;
    if (m_pHint == nullptr) return false;
    const auto& values = m_pHint->productSpecificValues.values;
    const auto it = values.find(key);
    if (it == values.end() || !std::holds_alternative<std::string>(it->second)) return false;
    out = std::get<std::string>(it->second);
    return true;
}

bool Product::readMachineString(const std::string& name, std::string& out) const {
    std::string value;
    if (machineKey.readString(name, value) || (wowKey.isOpen() && wowKey.readString(name, value))) {
        out = value;
        return true;
    }
    return false;
}

bool Product::getRelevantApplicationIds(std::vector<int>& out) const {
    out.clear();
    if (!isContent() || m_pHint == nullptr) return false;
    for (const ApplicationEntry& entry :
         m_pHint->getApplicationEntries(getInstalledVersion(TargetStandalone)))
        out.push_back(static_cast<int>(entry.application));
    return true;
}

bool Product::hasNativeContent(int app, const GP::Version& version) const {
    if (getProductType() != ProductTypeContent || m_pHint == nullptr) return false;
    for (const ApplicationEntry& entry :
         m_pHint->getApplicationEntries(getInstalledVersion(TargetStandalone)))
        if (static_cast<int>(entry.application) == app && entry.range.contains(version))
            return entry.nativeContent;
    return false;
}

bool Product::hasNativeContentForVersionsFrom(int app, const GP::Version& version) const {
    if (getProductType() != ProductTypeContent || m_pHint == nullptr) return false;
    for (const ApplicationEntry& entry :
         m_pHint->getApplicationEntries(getInstalledVersion(TargetStandalone)))
        if (static_cast<int>(entry.application) == app && !entry.range.endsBefore(version))
            return entry.nativeContent;
    return false;
}

bool Product::isCompatible(int app, const GP::Version& version) const {
    if (m_pHint == nullptr) return false;
    if (app == 11) {
        static const UPID applicationUPID = toUPID(std::string(PA::applicationUPIDText));
        return installationState == Installed && m_pHint->getUPID() == applicationUPID;
    }
    if (!isContent()) return false;
    for (const ApplicationEntry& entry :
         m_pHint->getApplicationEntries(getInstalledVersion(TargetStandalone)))
        if (static_cast<int>(entry.application) == app && entry.range.contains(version)) return true;
    return false;
}

bool Product::isQBXEnabled() const {
    return m_pHint != nullptr && m_pHint->isQBXEnabled(getInstalledVersion(TargetStandalone));
}

int32_t Product::getFlavourValue(PA::SNPID snpid) const {
    if (snpid.isValid() && m_pHint != nullptr) return m_pHint->getFlavourValue(snpid);
    return activeInfo != nullptr ? activeInfo->getFlavourValue(snpid) : 0;
}

void Product::addBundleMember(Product* member) {
    if (member == nullptr || !isBundle()) return;
    if (installationState == PossiblyBundle) installationState = Installed;
    if (member->bundleParent != nullptr && member->bundleParent->isBundle())
        member->bundleParent->bundleMembers.erase(member);
    bundleMembers.insert(member);
    upgradeMembers.erase(member);
    member->bundleParent = this;
    if (member->installationState == NotInstalled || member->installationState == DetectedEngine)
        member->installationState = BundleMemberOnly;
}

void Product::addUpgradeMember(Product* member) {
    if (member != nullptr) upgradeMembers.insert(member);
}

void Product::addSupersededProduct(Product* other) {
    if (other != nullptr) supersededProducts.insert(other);
}

bool Product::supersedes(const UPID& entry, const GP::Version& ownVersion,
                         const GP::Version& otherVersion) const {
    return activeInfo != nullptr && activeInfo->supersedes(entry, ownVersion, otherVersion);
}

bool Product::markSupersededProducts() {
    for (Product* other : supersededProducts)
        if (!markSupersededProduct(other)) return false;
    return true;
}

bool Product::markSupersededProduct(Product* other) {
    if (other == nullptr) return false;
    other->superseded = true;
    log(fmt::format("Found supersession: installed product '{}' (version = {}, UPID = {}) is superseded by "
                    "installed product '{}' (version = {}, UPID = {})",
                    other->getName(), other->getInstalledVersion(TargetAny).toText(4),
                    toString(other->getUPID()), getName(), getInstalledVersion(TargetAny).toText(4),
                    toString(getUPID())),
        LogSupersession);
    return true;
}

void Product::forgetProduct(const Product* other) {
    Product* key = const_cast<Product*>(other);
    bundleMembers.erase(key);
    upgradeMembers.erase(key);
    supersededProducts.erase(key);
    if (bundleParent == other) bundleParent = nullptr;
}

} // namespace OV::RD3
