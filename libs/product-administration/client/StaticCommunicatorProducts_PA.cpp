// The communicator's lookups, product queries and category lists: each answers 4 until this communicator
// has initialised the engine, then forwards to the engine's member of the same name with the wait flag set
// and answers its code. Products come back as handles of this communicator.
#include "product-administration/client/StaticCommunicator_PA.h"

#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/Product_RD3.h"

namespace OV::PA {

using RD3::Engine;
using ProductPtr = std::shared_ptr<RD3::Product>;

namespace {

template <typename Call> eError forwardToEngine(Call&& call) {
    return static_cast<eError>(call(Engine::instance()));
}

} // namespace

// The engine call, made on the process's engine.
#define OV_PA_ENGINE_CALL(...) [&](Engine& engine) { return engine.__VA_ARGS__; }

// The communicator's own gate.
#define OV_PA_GUARD                                                                                          \
    if (!engineInitialized) return ErrorCommunicatorNotInitialized

eError StaticCommunicator::getNumInstalledProducts(uint64_t& count, bool withSuperseded) {
    OV_PA_GUARD;
    return forwardToEngine(OV_PA_ENGINE_CALL(getNumInstalledProducts(count, withSuperseded, true)));
}

eError StaticCommunicator::getProductBySNPID(SNPID snpid, ProductHandle& product, uint32_t lookupKind) {
    OV_PA_GUARD;
    ProductPtr found;
    eError result = ErrorFailed;
    switch (lookupKind) {
    case 0:
        result = forwardToEngine(OV_PA_ENGINE_CALL(getInstalledProduct(snpid, found, true)));
        break;
    case 1:
        result = forwardToEngine(OV_PA_ENGINE_CALL(getDetectedProduct(snpid, found, true)));
        break;
    case 2:
        result = forwardToEngine(OV_PA_ENGINE_CALL(getProduct(snpid, found, true)));
        break;
    default:
        break;
    }
    if (result == ErrorNone && !found) result = ErrorProductNotFound;
    return fillHandle(result, found ? found->getUPID() : UPID{}, product);
}

eError StaticCommunicator::getInstalledOrDetectedProduct(SNPID snpid, ProductHandle& product,
                                                         bool installed) {
    OV_PA_GUARD;
    return getProductBySNPID(snpid, product, installed ? 0 : 1);
}

eError StaticCommunicator::getProductByUPID(const UPID& upid, ProductHandle& product) {
    OV_PA_GUARD;
    ProductPtr found;
    eError result = forwardToEngine(OV_PA_ENGINE_CALL(getProduct(upid, found, true)));
    if (result == ErrorNone && !found) result = ErrorProductNotFound;
    return fillHandle(result, found ? found->getUPID() : UPID{}, product);
}

namespace {

void appendHandles(StaticCommunicator* communicator, const std::vector<UPID>& upids,
                   std::vector<ProductHandle>& out) {
    for (const UPID& upid : upids)
        out.emplace_back(communicator, upid);
}

} // namespace

eError StaticCommunicator::getInstalledAuthApps(uint32_t application, const GP::Version& minimumVersion,
                                                std::vector<ProductHandle>& products) {
    OV_PA_GUARD;
    products.clear();
    std::vector<UPID> upids;
    const eError result =
        forwardToEngine(OV_PA_ENGINE_CALL(getInstalledAuthApps(application, minimumVersion, upids)));
    if (result == ErrorNone) appendHandles(this, upids, products);
    return result;
}

eError StaticCommunicator::getRelevantProducts(uint32_t application, const GP::Version& applicationVersion,
                                               std::vector<ProductHandle>& products, bool withSuperseded) {
    OV_PA_GUARD;
    products.clear();
    std::vector<UPID> upids;
    const eError result = forwardToEngine(
        OV_PA_ENGINE_CALL(getRelevantProducts(application, applicationVersion, upids, withSuperseded)));
    if (result == ErrorNone) appendHandles(this, upids, products);
    return result;
}

// Product queries that answer one value.
#define OV_PA_FORWARD(...)                                                                                   \
    OV_PA_GUARD;                                                                                             \
    return forwardToEngine(OV_PA_ENGINE_CALL(__VA_ARGS__))

eError StaticCommunicator::productGetProductName(const UPID& upid, std::string& name) {
    OV_PA_FORWARD(productGetProductName(upid, name, true));
}
eError StaticCommunicator::productGetFlavourName(const UPID& upid, SNPID snpid, std::string& name) {
    OV_PA_FORWARD(productGetFlavourName(upid, snpid, name, true));
}
eError StaticCommunicator::productGetDisplayName(const UPID& upid, std::string& name) {
    OV_PA_FORWARD(productGetDisplayName(upid, name, true));
}
eError StaticCommunicator::productGetInternalName(const UPID& upid, std::string& name) {
    OV_PA_FORWARD(productGetInternalName(upid, name, true));
}
eError StaticCommunicator::productGetFamilyName(const UPID& upid, std::string& name) {
    OV_PA_FORWARD(productGetFamilyName(upid, name, true));
}
eError StaticCommunicator::productGetType(const UPID& upid, uint32_t& type) {
    OV_PA_FORWARD(productGetType(upid, type, true));
}
eError StaticCommunicator::productGetPoweredBy(const UPID& upid, uint32_t& application) {
    OV_PA_FORWARD(productGetPoweredBy(upid, application, true));
}
eError StaticCommunicator::productGetSNPID(const UPID& upid, SNPID& snpid) {
    OV_PA_FORWARD(productGetSNPID(upid, snpid, true));
}
eError StaticCommunicator::productGetProductValue(const UPID& upid, uint32_t& value) {
    OV_PA_FORWARD(productGetProductValue(upid, value, true));
}
eError StaticCommunicator::productGetRegistryKey(const UPID& upid, std::string& key) {
    OV_PA_FORWARD(productGetRegistryKey(upid, key, true));
}
eError StaticCommunicator::productGetVST3ID(const UPID& upid, UPID& id, uint8_t kind) {
    OV_PA_FORWARD(productGetVST3ID(upid, id, kind, true));
}
eError StaticCommunicator::productGetPluginID(const UPID& upid, uint32_t& id, uint8_t kind) {
    OV_PA_FORWARD(productGetPluginID(upid, id, kind, true));
}
eError StaticCommunicator::productIsBundle(const UPID& upid, bool& bundle) {
    OV_PA_FORWARD(productIsBundle(upid, bundle, true));
}
eError StaticCommunicator::productIsCompatible(const UPID& upid, uint32_t application, bool& compatible) {
    OV_PA_FORWARD(productIsCompatible(upid, application, compatible, true));
}
eError StaticCommunicator::productHasNativeContent(const UPID& upid, uint32_t application,
                                                   const GP::Version& applicationVersion, bool& hasContent) {
    OV_PA_FORWARD(productHasNativeContent(upid, application, applicationVersion, hasContent));
}
eError StaticCommunicator::productHasNativeContentForVersionsFrom(const UPID& upid, uint32_t application,
                                                                  const GP::Version& applicationVersion,
                                                                  bool& hasContent) {
    OV_PA_FORWARD(productHasNativeContentForVersionsFrom(upid, application, applicationVersion, hasContent));
}
eError StaticCommunicator::productGetApplicationRelevance(const UPID& upid, const GP::Version& productVersion,
                                                          ApplicationRelevance& relevance) {
    OV_PA_FORWARD(productGetApplicationRelevance(upid, productVersion, relevance));
}
eError StaticCommunicator::productGetApplications(const UPID& upid,
                                                  std::vector<ApplicationRelevance>& applications) {
    OV_PA_FORWARD(productGetApplications(upid, applications));
}
eError StaticCommunicator::productGetCompany(const UPID& upid, std::string& company) {
    OV_PA_FORWARD(productGetCompany(upid, company, true));
}
eError StaticCommunicator::productGetVendor(const UPID& upid, std::string& vendor) {
    OV_PA_FORWARD(productGetVendor(upid, vendor, true));
}
eError StaticCommunicator::productGetWebsite(const UPID& upid, std::string& website) {
    OV_PA_FORWARD(productGetWebsite(upid, website, true));
}
eError StaticCommunicator::productGetShopLink(const UPID& upid, std::string& link) {
    OV_PA_FORWARD(productGetShopLink(upid, link, true));
}
eError StaticCommunicator::productGetBinaryName(const UPID& upid, uint32_t target, std::string& name) {
    OV_PA_FORWARD(productGetBinaryName(upid, static_cast<int>(target), name, true));
}
eError StaticCommunicator::productIsQBXEnabled(const UPID& upid, bool& enabled) {
    OV_PA_FORWARD(productIsQBXEnabled(upid, enabled, true));
}
eError StaticCommunicator::productIsFactoryLibrary(const UPID& upid, bool& factoryLibrary) {
    OV_PA_FORWARD(productIsFactoryLibrary(upid, factoryLibrary, true));
}
eError StaticCommunicator::productGetParentUPID(const UPID& upid, UPID& parent) {
    OV_PA_FORWARD(productGetParentUPID(upid, parent, true));
}
eError StaticCommunicator::productGetInstallName(const UPID& upid, std::string& name) {
    OV_PA_FORWARD(productGetInstallName(upid, name, true));
}
eError StaticCommunicator::productGetFlavourValue(const UPID& upid, uint32_t& value) {
    OV_PA_FORWARD(productGetFlavourValue(upid, value, true));
}
eError StaticCommunicator::productGetInstallDir(const UPID& upid, uint32_t target,
                                                std::filesystem::path& folder) {
    OV_PA_FORWARD(productGetInstallDir(upid, static_cast<int>(target), folder, true));
}
eError StaticCommunicator::productSetInstallDir(const UPID& upid, uint32_t target,
                                                const std::filesystem::path& folder) {
    OV_PA_FORWARD(productSetInstallDir(upid, static_cast<int>(target), folder, true));
}
eError StaticCommunicator::productGetContentDir(const UPID& upid, std::filesystem::path& folder) {
    OV_PA_FORWARD(productGetContentDir(upid, folder, true));
}

eError StaticCommunicator::productGetContentDirAlt(const UPID& upid, std::filesystem::path& folder) {
    OV_PA_GUARD;
    ProductPtr product;
    eError result = forwardToEngine(OV_PA_ENGINE_CALL(getDetectedProduct(upid, product, true)));
    if (result != ErrorNone) return result;
    if (!product || !product->isInstalled(true)) return ErrorProductNotFound;
    return forwardToEngine(OV_PA_ENGINE_CALL(productGetContentDir(upid, folder, true)));
}

eError StaticCommunicator::productSetContentDir(const UPID& upid, const std::filesystem::path& folder) {
    OV_PA_FORWARD(productSetContentDir(upid, folder, true));
}
eError StaticCommunicator::productGetInstalledVersion(const UPID& upid, uint32_t target,
                                                      GP::Version& version) {
    OV_PA_FORWARD(productGetInstalledVersion(upid, static_cast<int>(target), version, true));
}
eError StaticCommunicator::productGetProductSpecificIntValue(const UPID& upid, const std::string& key,
                                                             int32_t& value) {
    OV_PA_FORWARD(productGetProductSpecificValue(upid, key, value, true));
}
eError StaticCommunicator::productGetProductSpecificStringValue(const UPID& upid, const std::string& key,
                                                                std::string& value) {
    OV_PA_FORWARD(productGetProductSpecificValue(upid, key, value, true));
}
eError StaticCommunicator::productGetProductSpecificKeyAndStringValue(const UPID& upid, uint32_t index,
                                                                      std::string& key, std::string& value) {
    OV_PA_FORWARD(productGetProductSpecificKeyAndStringValue(upid, index, key, value, true));
}
eError StaticCommunicator::productGetProductSpecificKeyAndIntValue(const UPID& upid, uint32_t index,
                                                                   std::string& key, int32_t& value) {
    OV_PA_FORWARD(productGetProductSpecificKeyAndIntValue(upid, index, key, value, true));
}
eError StaticCommunicator::productGetNumProductSpecificValue(const UPID& upid, uint32_t& count) {
    OV_PA_FORWARD(productGetNumProductSpecificValue(upid, count, true));
}

// Answers the engine's code whether or not this communicator initialised the engine: the engine's own
// gates decide.
eError StaticCommunicator::productGetInstalledAuthApps(const UPID& upid,
                                                       std::vector<ProductHandle>& applications) {
    std::vector<UPID> upids;
    const eError result = forwardToEngine(OV_PA_ENGINE_CALL(productGetInstalledAuthApps(upid, upids)));
    if (result == ErrorNone) appendHandles(this, upids, applications);
    return result;
}

eError StaticCommunicator::productGetImage(const UPID& upid, int32_t kind,
                                           std::shared_ptr<UIA::Picture>& picture) {
    OV_PA_FORWARD(productGetImage(upid, static_cast<int>(kind), picture, true));
}
eError StaticCommunicator::productIsInstalledAsBundleMember(const UPID& upid, bool& member) {
    OV_PA_FORWARD(productIsInstalledAsBundleMember(upid, member, true));
}
eError StaticCommunicator::productIsPartOfBundle(const UPID& upid, SNPID bundle, bool& part) {
    OV_PA_FORWARD(productIsPartOfBundle(upid, bundle, part, true));
}
eError StaticCommunicator::productGetBundleParentID(const UPID& upid, SNPID& parent) {
    OV_PA_FORWARD(productGetBundleParentID(upid, parent, true));
}
eError StaticCommunicator::productGetNotInstalledBundleParentSNPID(const UPID& upid, SNPID& parent) {
    OV_PA_FORWARD(productGetNotInstalledBundleParentSNPID(upid, parent, true));
}

eError StaticCommunicator::productGetBundleMembers(const UPID& upid, std::vector<BundleMember>& members) {
    OV_PA_GUARD;
    std::vector<Engine::BundleMemberId> found;
    const auto result = static_cast<eError>(Engine::instance().productGetBundleMembers(upid, found, true));
    if (result == ErrorNone)
        for (const auto& entry : found)
            members.emplace_back(ProductHandle(this, entry.upid), entry.addedAt);
    return result;
}

eError StaticCommunicator::productGetBundleMemberIds(const UPID& upid, std::vector<ProductHandle>& members) {
    OV_PA_GUARD;
    std::vector<UPID> upids;
    const eError result = forwardToEngine(OV_PA_ENGINE_CALL(productGetBundleMemberIds(upid, upids, true)));
    if (result == ErrorNone) appendHandles(this, upids, members);
    return result;
}

eError StaticCommunicator::productGetPartsOfBundle(const UPID& upid, std::vector<ProductHandle>& parts) {
    OV_PA_GUARD;
    std::vector<UPID> upids;
    const eError result = forwardToEngine(OV_PA_ENGINE_CALL(productGetPartsOfBundle(upid, upids, true)));
    if (result == ErrorNone) appendHandles(this, upids, parts);
    return result;
}

eError StaticCommunicator::productGetBundleMemberFlavourName(const UPID& bundle, const UPID& member,
                                                             std::string& name) {
    OV_PA_FORWARD(productGetBundleMemberFlavourName(bundle, member, name));
}

eError StaticCommunicator::getCategoriesForProduct(const std::string& product, uint32_t deviceType,
                                                   std::vector<std::string>& categories) {
    OV_PA_FORWARD(getCategoriesForProduct(product, deviceType, categories));
}
eError StaticCommunicator::getCategories(uint32_t deviceType, std::vector<std::string>& categories) {
    OV_PA_FORWARD(getCategories(deviceType, categories));
}
eError StaticCommunicator::getVendorProducts(uint32_t deviceType, std::vector<std::string>& products,
                                             bool withVendor) {
    OV_PA_FORWARD(getVendorProducts(deviceType, products, withVendor));
}
eError StaticCommunicator::getProductsInCategory(const std::string& category, uint32_t deviceType,
                                                 std::vector<std::string>& products, bool withVendor) {
    OV_PA_FORWARD(getProductsInCategory(category, deviceType, products, withVendor));
}

#undef OV_PA_FORWARD
#undef OV_PA_GUARD
#undef OV_PA_ENGINE_CALL

} // namespace OV::PA
