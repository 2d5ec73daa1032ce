// The engine's members about one product named by UPID: values of the installed product, of its product
// information or of its current flavour, its folders and versions, pictures, bundles, and the two folder
// setters. They run on the caller's thread and hold the reader side of the data lock while they read.
#include "product-administration/engine/Engine_RD3.h"

#include "product-administration/client/ApplicationRelevance_PA.h"
#include "product-administration/client/Error_PA.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include <fmt/format.h>

#include <variant>

namespace OV::RD3 {

namespace {

const char* boolText(bool value) {
    return value ? "true" : "false";
}

std::string entryLine(const char* member, const UPID& upid) {
    return fmt::format("Engine::{} (UPID={})", member, toString(upid));
}

// Releases the reader side however the work ends.
struct SharedHold {
    SpinReadWriteLock& lock;
    ~SharedHold() { lock.unlockShared(); }
};

} // namespace

int Engine::readProduct(const std::string& entry, const UPID& upid, bool wait,
                        const std::function<int(Product&)>& work) {
    if (!entry.empty()) log(entry, LogOperation);
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (!productDatabaseReady.load()) return PA::ErrorDatabaseNotReady;
    if (!lockShared(wait)) return PA::ErrorBusy;
    SharedHold hold{dataLock};
    std::shared_ptr<Product> product;
    if (const int code = getDetectedProduct(upid, product, true)) return code;
    // getProduct may add products meanwhile: the product database is read under its mutex.
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    return work(*product);
}

// --- Values of the information, the flavour and the product -------------------------------------------

int Engine::productGetProductName(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetProductName", upid), upid, wait, [&](Product& product) {
        out = product.getName();
        return PA::ErrorNone;
    });
}

int Engine::productGetFlavourName(const UPID& upid, PA::SNPID snpid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetFlavourName", upid), upid, wait, [&](Product& product) {
        out = product.getFlavourName(snpid);
        return PA::ErrorNone;
    });
}

int Engine::productGetDisplayName(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetDisplayName", upid), upid, wait, [&](Product& product) {
        out = product.getDisplayName();
        return PA::ErrorNone;
    });
}

int Engine::productGetInternalName(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetInternalName", upid), upid, wait, [&](Product& product) {
        out = product.getInternalName();
        return PA::ErrorNone;
    });
}

int Engine::productGetFamilyName(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetFamilyName", upid), upid, wait, [&](Product& product) {
        out = product.getFamilyName();
        return PA::ErrorNone;
    });
}

int Engine::productGetType(const UPID& upid, uint32_t& out, bool wait) {
    return readProduct(entryLine("productGetType", upid), upid, wait, [&](Product& product) {
        out = product.getProductType();
        return PA::ErrorNone;
    });
}

int Engine::productGetPoweredBy(const UPID& upid, uint32_t& out, bool wait) {
    return readProduct(entryLine("productGetPoweredBy", upid), upid, wait, [&](Product& product) {
        out = product.isContent() ? product.getPoweredBy() : 0;
        return PA::ErrorNone;
    });
}

int Engine::productGetSNPID(const UPID& upid, PA::SNPID& out, bool wait) {
    return readProduct(entryLine("productGetSNPID", upid), upid, wait, [&](Product& product) {
        const ProductInfo* info = product.getProductInfo();
        out = info != nullptr ? info->getSNPID() : PA::SNPID();
        return PA::ErrorNone;
    });
}

int Engine::productGetProductValue(const UPID& upid, uint32_t& out, bool wait) {
    return readProduct(entryLine("productGetProductValue", upid), upid, wait, [&](Product& product) {
        out = static_cast<uint32_t>(product.getProductValue());
        return PA::ErrorNone;
    });
}

int Engine::productGetRegistryKey(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetRegistryKey", upid), upid, wait, [&](Product& product) {
        out = product.getRegistryKey();
        log("Registry Key: " + out, LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productGetVST3ID(const UPID& upid, UPID& out, uint8_t kind, bool wait) {
    return readProduct(entryLine("productGetVST3ID", upid), upid, wait, [&](Product& product) {
        const ProductInfo* info = product.getProductInfo();
        const std::optional<UPID> id = info != nullptr ? info->getVST3Id(kind == 1) : std::nullopt;
        if (!id) return PA::ErrorValueNotFound;
        out = *id;
        return PA::ErrorNone;
    });
}

int Engine::productGetPluginID(const UPID& upid, uint32_t& out, uint8_t kind, bool wait) {
    return readProduct(entryLine("productGetPluginID", upid), upid, wait, [&](Product& product) {
        out = product.getPluginID(kind);
        return PA::ErrorNone;
    });
}

int Engine::productIsBundle(const UPID& upid, bool& out, bool wait) {
    return readProduct(entryLine("productIsBundle", upid), upid, wait, [&](Product& product) {
        out = product.getProductType() == ProductTypeBundle;
        log(std::string("productIsBundle: ") + boolText(out), LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productIsCompatible(const UPID& upid, uint32_t application, bool& out, bool wait) {
    out = false;
    return readProduct({}, upid, wait, [&](Product& product) {
        if (!product.isContent()) return PA::ErrorNotApplicable;
        std::shared_ptr<Product> host;
        if (const int code = getInstalledAuthApp(application, host, GP::Version(), true))
            return static_cast<PA::eError>(code);
        out =
            product.isCompatible(static_cast<int>(application), host->getInstalledVersion(TargetStandalone));
        log(std::string("productIsCompatible: ") + boolText(out), LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productHasNativeContent(const UPID& upid, uint32_t application, const GP::Version& version,
                                    bool& out) {
    out = false;
    const std::string entry =
        fmt::format("Engine::productHasNativeContent (UPID={0}, AuthAppID={1})", toString(upid), application);
    return readProduct(entry, upid, true, [&](Product& product) {
        out = product.hasNativeContent(static_cast<int>(application), version);
        log(std::string("productHasNativeContent: ") + boolText(out), LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productHasNativeContentForVersionsFrom(const UPID& upid, uint32_t application,
                                                   const GP::Version& version, bool& out) {
    out = false;
    const std::string entry =
        fmt::format("Engine::productHasNativeContentForVersionsFrom (UPID={0}, AuthAppID={1})",
                    toString(upid), application);
    return readProduct(entry, upid, true, [&](Product& product) {
        out = product.hasNativeContentForVersionsFrom(static_cast<int>(application), version);
        log(std::string("productHasNativeContentForVersionsFrom: ") + boolText(out), LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productGetApplicationRelevance(const UPID& upid, const GP::Version& version,
                                           PA::ApplicationRelevance& out) {
    return readProduct({}, upid, true, [&](Product& product) {
        PA::ApplicationRelevance found;
        product.getApplicationRelevance(version, found);
        out = std::move(found);
        return PA::ErrorNone;
    });
}

int Engine::productGetApplications(const UPID& upid, std::vector<PA::ApplicationRelevance>& out) {
    return readProduct({}, upid, true, [&](Product& product) {
        std::vector<PA::ApplicationRelevance> list;
        product.getApplications(list);
        out = std::move(list);
        return PA::ErrorNone;
    });
}

int Engine::productGetCompany(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetCompany", upid), upid, wait, [&](Product& product) {
        out = product.getCompany();
        return PA::ErrorNone;
    });
}

int Engine::productGetVendor(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetVendor", upid), upid, wait, [&](Product& product) {
        out = product.getVendor();
        return PA::ErrorNone;
    });
}

int Engine::productGetWebsite(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetWebsite", upid), upid, wait, [&](Product& product) {
        out = product.getWebsite();
        return PA::ErrorNone;
    });
}

int Engine::productGetShopLink(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetShopLink", upid), upid, wait, [&](Product& product) {
        out = product.getShopLink();
        return PA::ErrorNone;
    });
}

int Engine::productGetBinaryName(const UPID& upid, int target, std::string& out, bool wait) {
    return readProduct(entryLine("productGetBinaryName", upid), upid, wait, [&](Product& product) {
        out = product.getBinaryName(target);
        return PA::ErrorNone;
    });
}

int Engine::productIsQBXEnabled(const UPID& upid, bool& out, bool wait) {
    return readProduct(entryLine("productIsQBXEnabled", upid), upid, wait, [&](Product& product) {
        out = product.isQBXEnabled();
        log(std::string("productIsQBXEnabled: ") + boolText(out), LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productIsFactoryLibrary(const UPID& upid, bool& out, bool wait) {
    return readProduct(entryLine("productIsFactoryLibrary", upid), upid, wait, [&](Product& product) {
        out = product.getInstallationState() == FactoryLibraryOfApplication;
        log(std::string("productIsFactoryLibrary: ") + boolText(out), LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productGetParentUPID(const UPID& upid, UPID& out, bool wait) {
    return readProduct(entryLine("productGetParentUPID", upid), upid, wait, [&](Product& product) {
        out = product.getParentUPID();
        log(fmt::format("Parent UPID: {}", toString(out)), LogDetail);
        return PA::ErrorNone;
    });
}

int Engine::productGetInstallName(const UPID& upid, std::string& out, bool wait) {
    return readProduct(entryLine("productGetInstallName", upid), upid, wait, [&](Product& product) {
        out = product.getInstallName();
        return PA::ErrorNone;
    });
}

int Engine::productGetFlavourValue(const UPID& upid, uint32_t& out, bool wait) {
    return readProduct(entryLine("productGetFlavourValue", upid), upid, wait, [&](Product& product) {
        // No flavour chosen (the information is its own current flavour) and an unset flavour value give 0.
        const int32_t value = product.getFlavourValue(PA::SNPID());
        out = value > 0 ? static_cast<uint32_t>(value) : 0;
        return PA::ErrorNone;
    });
}

// --- Folders and versions ----------------------------------------------------------------------------

int Engine::productGetInstallDir(const UPID& upid, int target, std::filesystem::path& out, bool wait) {
    return readProduct(entryLine("productGetInstallDir", upid), upid, wait, [&](Product& product) {
        out = product.getInstallDir(target);
        return PA::ErrorNone;
    });
}

int Engine::productGetContentDir(const UPID& upid, std::filesystem::path& out, bool wait) {
    return readProduct(entryLine("productGetContentDir", upid), upid, wait, [&](Product& product) {
        out = product.getContentDir();
        return PA::ErrorNone;
    });
}

int Engine::productGetInstalledVersion(const UPID& upid, int target, GP::Version& out, bool wait) {
    return readProduct(entryLine("productGetInstalledVersion", upid), upid, wait, [&](Product& product) {
        out = product.getInstalledVersion(target);
        return PA::ErrorNone;
    });
}

int Engine::setProductFolder(const UPID& upid, bool wait, const std::function<int(Product&)>& set) {
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (!lockExclusive(wait)) return PA::ErrorBusy;
    std::shared_ptr<Product> product;
    {
        std::lock_guard<std::recursive_mutex> guard(productDBMutex);
        if (productDB) product = productDB->findProductByUPID(upid);
    }
    int code = PA::ErrorProductNotFound;
    if (product && product->isInstalled(true)) {
        try {
            code = set(*product);
        } catch (...) {
            unlockExclusive();
            throw;
        }
    }
    unlockExclusive();
    return code;
}

int Engine::productSetInstallDir(const UPID& upid, int target, const std::filesystem::path& path, bool wait) {
    log(entryLine("productSetInstallDir", upid), LogOperation);
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (target != TargetStandalone && target != TargetVST && target != TargetVST64)
        return PA::ErrorNotApplicable;
    return setProductFolder(upid, wait,
                            [&](Product& product) { return product.setInstallDir(target, path, false); });
}

int Engine::productSetContentDir(const UPID& upid, const std::filesystem::path& path, bool wait) {
    log(entryLine("productSetContentDir", upid), LogOperation);
    return setProductFolder(upid, wait, [&](Product& product) { return product.setContentDir(path, false); });
}

// --- Product-specific values --------------------------------------------------------------------------

int Engine::productGetProductSpecificValue(const UPID& upid, const std::string& key, int32_t& out,
                                           bool wait) {
    return readProduct(entryLine("productGetProductSpecificValue", upid), upid, wait, [&](Product& product) {
        int value = 0;
        if (!product.getProductSpecificIntValue(key, value)) return PA::ErrorValueNotFound;
        out = value;
        return PA::ErrorNone;
    });
}

int Engine::productGetProductSpecificValue(const UPID& upid, const std::string& key, std::string& out,
                                           bool wait) {
    return readProduct(entryLine("productGetProductSpecificValue", upid), upid, wait, [&](Product& product) {
        std::string value;
        if (!product.getProductSpecificStringValue(key, value)) return PA::ErrorValueNotFound;
        out = std::move(value);
        return PA::ErrorNone;
    });
}

namespace {

// The index-th value in key order: the key is written whenever the index is in range.
template <typename T>
PA::eError productSpecificAt(const Product& product, uint32_t index, std::string& key, T& out) {
    const ProductInfo* info = product.getProductInfo();
    if (info == nullptr) return PA::ErrorValueNotFound;
    const auto& values = info->productSpecificValues.values;
    if (index >= values.size()) return PA::ErrorValueNotFound;
    auto it = values.begin();
    std::advance(it, index);
    key = it->first;
    if (!std::holds_alternative<T>(it->second)) return PA::ErrorValueNotFound;
    out = std::get<T>(it->second);
    return PA::ErrorNone;
}

} // namespace

int Engine::productGetProductSpecificKeyAndStringValue(const UPID& upid, uint32_t index, std::string& key,
                                                       std::string& out, bool wait) {
    return readProduct(entryLine("productGetProductSpecificKeyAndStringValue", upid), upid, wait,
                       [&](Product& product) { return productSpecificAt(product, index, key, out); });
}

int Engine::productGetProductSpecificKeyAndIntValue(const UPID& upid, uint32_t index, std::string& key,
                                                    int32_t& out, bool wait) {
    return readProduct(entryLine("productGetProductSpecificKeyAndIntValue", upid), upid, wait,
                       [&](Product& product) { return productSpecificAt(product, index, key, out); });
}

int Engine::productGetNumProductSpecificValue(const UPID& upid, uint32_t& out, bool wait) {
    return readProduct(
        entryLine("productGetNumProductSpecificValue", upid), upid, wait, [&](Product& product) {
            const ProductInfo* info = product.getProductInfo();
            out = info != nullptr ? static_cast<uint32_t>(info->getNumProductSpecificValues()) : 0;
            return PA::ErrorNone;
        });
}

// --- Hosts and pictures -------------------------------------------------------------------------------

int Engine::productGetInstalledAuthApps(const UPID& upid, std::vector<UPID>& out) {
    log(entryLine("productGetInstalledAuthApps", upid), LogOperation);
    if (!initialized.load()) return PA::ErrorNotInitialized;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    if (!productDB) return PA::ErrorNotApplicable;
    std::vector<UPID> found;
    const int code = productDB->getInstalledAuthAppsForProduct(upid, found);
    if (code == PA::ErrorNone) out.insert(out.end(), found.begin(), found.end());
    return code;
}

int Engine::productGetImage(const UPID& upid, int kind, std::shared_ptr<UIA::Picture>& out, bool wait) {
    out.reset();
    return readProduct(entryLine("productGetImage", upid), upid, wait, [&](Product& product) {
        if (!productDB) return PA::ErrorValueNotFound;
        const uint32_t remembered = product.getImageHandle(kind);
        out = remembered != 0 ? productDB->findPicture(remembered) : productDB->productPicture(product, kind);
        return out ? PA::ErrorNone : PA::ErrorValueNotFound;
    });
}

// --- Bundles ------------------------------------------------------------------------------------------

int Engine::productIsInstalledAsBundleMember(const UPID& upid, bool& out, bool wait) {
    return readProduct(entryLine("productIsInstalledAsBundleMember", upid), upid, wait,
                       [&](Product& product) {
                           out = product.getBundleParent() != nullptr;
                           return PA::ErrorNone;
                       });
}

int Engine::productIsPartOfBundle(const UPID& upid, PA::SNPID bundle, bool& out, bool wait) {
    return readProduct(entryLine("productIsPartOfBundle", upid), upid, wait, [&](Product& product) {
        const Product* parent = product.getBundleParent();
        out = parent != nullptr && parent->getSNPID() == bundle;
        return PA::ErrorNone;
    });
}

int Engine::productGetBundleParentID(const UPID& upid, PA::SNPID& out, bool wait) {
    return readProduct(entryLine("productGetBundleParentID", upid), upid, wait, [&](Product& product) {
        const Product* parent = product.getBundleParent();
        if (parent == nullptr) return PA::ErrorNotApplicable;
        out = parent->getSNPID();
        return PA::ErrorNone;
    });
}

// A product whose bundle is not installed still names it: the stored bundle information that lists the
// product's member text gives the bundle's lowest product number.
int Engine::productGetNotInstalledBundleParentSNPID(const UPID& upid, PA::SNPID& out, bool wait) {
    return readProduct(
        entryLine("productGetNotInstalledBundleParentSNPID", upid), upid, wait, [&](Product& product) {
            const ProductInfo* bundle =
                productInfoDB ? productInfoDB->findBundleProductInfo(product.getMemberText()) : nullptr;
            if (bundle == nullptr) return PA::ErrorNotApplicable;
            out = bundle->getSNPID();
            return PA::ErrorNone;
        });
}

int Engine::gatherBundleMembers(const char* member, const UPID& upid, std::vector<BundleMemberId>& out,
                                bool wait) {
    // The member map is read under the reader side; getProduct, which passes the exclusive gate, runs
    // after it was given back.
    std::vector<BundleMemberId> members;
    const int code = readProduct(entryLine(member, upid), upid, wait, [&](Product&) {
        const ProductInfo* info = productInfoDB ? productInfoDB->findProductInfoByUPID(upid) : nullptr;
        if (info == nullptr) return PA::ErrorProductNotFound;
        if (!info->isBundle()) return PA::ErrorNone;
        for (const BundleMemberEntry& entry : info->getAllBundleMembers())
            if (const ProductInfo* found = productInfoDB->findProductInfoBySNPID(entry.member.snpid))
                members.push_back({found->getUPID(), entry.addedAt});
        return PA::ErrorNone;
    });
    if (code != PA::ErrorNone) return code;
    out.clear();
    for (const BundleMemberId& entry : members) {
        out.push_back(entry);
        std::shared_ptr<Product> made;
        if (getProduct(entry.upid, made, true) != PA::ErrorNone) return PA::ErrorFailed;
    }
    return PA::ErrorNone;
}

int Engine::productGetBundleMembers(const UPID& upid, std::vector<BundleMemberId>& out, bool wait) {
    return gatherBundleMembers("productGetBundleMembers", upid, out, wait);
}

int Engine::productGetBundleMemberIds(const UPID& upid, std::vector<UPID>& out, bool wait) {
    std::vector<BundleMemberId> members;
    const int code = gatherBundleMembers("productGetBundleMemberIds", upid, members, wait);
    if (code != PA::ErrorNone && members.empty()) return code;
    for (const BundleMemberId& entry : members)
        out.push_back(entry.upid);
    return code;
}

int Engine::productGetPartsOfBundle(const UPID& upid, std::vector<UPID>& out, bool wait) {
    return readProduct(entryLine("productGetPartsOfBundle", upid), upid, wait, [&](Product& product) {
        std::vector<UPID> parts;
        for (const BundleMemberEntry& entry : product.getBundleMemberMap()) {
            std::shared_ptr<Product> installed;
            if (getInstalledProduct(entry.member.snpid, installed, true) == PA::ErrorNone)
                parts.push_back(installed->getUPID());
        }
        out = std::move(parts);
        return PA::ErrorNone;
    });
}

int Engine::productGetBundleMemberFlavourName(const UPID& bundle, const UPID& member, std::string& out) {
    log(fmt::format("Engine::productGetBundleMemberFlavourName (bundleId={0}, bundleMemberId={1})",
                    toString(bundle), toString(member)),
        LogOperation);
    if (!initialized.load()) return PA::ErrorNotInitialized;
    // Loads change the store while they hold the exclusive side: the reader side keeps them out.
    lockShared(true);
    SharedHold hold{dataLock};
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    const ProductInfo* info = productInfoDB ? productInfoDB->findProductInfoByUPID(bundle) : nullptr;
    if (info == nullptr) return PA::ErrorProductNotFound;
    if (!info->isBundle()) return PA::ErrorNotApplicable;
    for (const BundleMemberEntry& entry : info->getAllBundleMembers()) {
        const ProductInfo* found = productInfoDB->findProductInfoBySNPID(entry.member.snpid);
        if (found == nullptr || found->getUPID() != member) continue;
        for (const ProductFlavour& flavour : found->flavours)
            if (flavour.getSNPID() == entry.member.snpid) {
                out = flavour.getName();
                return PA::ErrorNone;
            }
        out = found->getName();
        return PA::ErrorNone;
    }
    return PA::ErrorProductNotFound;
}

} // namespace OV::RD3
