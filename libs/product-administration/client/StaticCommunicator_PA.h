// The one object through which the application talks to the product-administration engine: it connects,
// initialises the engine and registers itself as the engine's client; from then on every query is forwarded
// to the engine, its resource manager or its category cache on the caller's thread (always waiting while a
// scan holds the engine's data). Until this communicator has initialised the engine, every forwarding
// operation answers 4 and touches nothing. Messages of operations are queued (see CommunicationLayer) and
// reach application clients through dispatchPendingMessages.
#pragma once

#include "product-administration/client/CommunicationLayer_PA.h"
#include "product-administration/client/EngineClient_RD3.h"
#include "product-administration/client/ProductHandle_PA.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::PA {

// Joins two roles in one object: the application calls it through CommunicationLayer, and the
// engine calls it back through RD3::EngineClient. Calls run downwards from an override to the
// engine and return an eError, with results in reference parameters; messages run upwards through
// the two message handlers into the queue. The expected order is connect, initEngine, queries,
// then deinitEngine or disconnect. Two flags record how far that order has come, and queries
// depend on the second. fillHandle is the shared last step for lookups that give a product: it
// turns a result code and a UPID into a handle.
class StaticCommunicator : public CommunicationLayer, public RD3::EngineClient {
public:
    // Both flags start as false, so a new object is neither connected nor initialised, and its
    // queries answer 4 until initEngine has succeeded.
    StaticCommunicator() = default;
    // De-initialises the engine when this communicator initialised it.
    ~StaticCommunicator() override;

    // Says nothing about whether queries work: after connect but before initEngine they still
    // answer 4. Test isEngineInitialized for that.
    bool isConnected() const { return connected; }
    // The flag is a plain bool, as is the one above, so a thread other than the one that
    // initialises needs its own ordering with that call before it relies on the value.
    bool isEngineInitialized() const { return engineInitialized; }

    // Both routes end in the queue.
    void onOperationMessage(const OperationRef& reference, eError code, OperationData* data) override;
    // The message of a task-based operation, translated and queued like the engine's own.
    void onOperationManagerMessage(uint64_t reference, RD3::Operation2::eMessage message, uint32_t value,
                                   std::shared_ptr<MessageData> data) override;

    // The first step of the order. It does not open the queries by itself; initEngine has to
    // follow.
    eError connect() override;
    // De-initialises the engine when this communicator initialised it; 0 in every case.
    eError disconnect() override;
    // Success registers this object as the engine's client, so messages can arrive at the two
    // handlers from then on. The object therefore has to stay alive until the engine is
    // de-initialised, which the destructor does at the latest.
    eError initEngine() override;
    eError deinitEngine() override;
    eError checkEngineVersion(const GP::Version& required) override;
    int32_t getEngineState() override;
    // Check the result before reading count: before initialisation the call answers 4 and count
    // keeps whatever the caller had in it. The same holds for the reference parameters of the
    // other forwarding operations.
    eError getNumInstalledProducts(uint64_t& count, bool withSuperseded) override;
    eError getProductBySNPID(SNPID snpid, ProductHandle& product, uint32_t lookupKind) override;
    eError getInstalledOrDetectedProduct(SNPID snpid, ProductHandle& product, bool installed) override;
    // A nil UPID stands for no product, so a key that was default-filled with zeros is not a
    // usable one here or in the product queries below.
    eError getProductByUPID(const UPID& upid, ProductHandle& product) override;
    eError getInstalledAuthApps(uint32_t application, const GP::Version& minimumVersion,
                                std::vector<ProductHandle>& products) override;
    eError getRelevantProducts(uint32_t application, const GP::Version& applicationVersion,
                               std::vector<ProductHandle>& products, bool withSuperseded) override;
    // snpid is a non-const reference although it stands before the path, so the call may write to
    // it. Pass a variable of your own, not one whose value must survive; a temporary does not
    // compile.
    eError checkProductLocation(SNPID& snpid, const std::string& path, int32_t& result) override;
    // The same contract with a UPID in place of the SNPID: the identifier may be changed by the
    // call.
    eError checkProductLocationAlt(UPID& upid, const std::string& path, int32_t& result) override;
    eError readProductInfoFromContainer(const std::filesystem::path& container,
                                        ProductHandle& product) override;
    eError addProducts(const std::filesystem::path& container, std::vector<ProductHandle>& added) override;
    eError productGetProductName(const UPID& upid, std::string& name) override;
    eError productGetFlavourName(const UPID& upid, SNPID snpid, std::string& name) override;
    eError productGetDisplayName(const UPID& upid, std::string& name) override;
    eError productGetInternalName(const UPID& upid, std::string& name) override;
    eError productGetFamilyName(const UPID& upid, std::string& name) override;
    eError productGetType(const UPID& upid, uint32_t& type) override;
    eError productGetPoweredBy(const UPID& upid, uint32_t& application) override;
    eError productGetSNPID(const UPID& upid, SNPID& snpid) override;
    eError productGetProductValue(const UPID& upid, uint32_t& value) override;
    eError productGetRegistryKey(const UPID& upid, std::string& key) override;
    // The key and the result have the same type. The const first argument is the product asked
    // about; the second is where the answer goes.
    eError productGetVST3ID(const UPID& upid, UPID& id, uint8_t kind) override;
    eError productGetPluginID(const UPID& upid, uint32_t& id, uint8_t kind) override;
    eError productIsBundle(const UPID& upid, bool& bundle) override;
    eError productIsCompatible(const UPID& upid, uint32_t application, bool& compatible) override;
    eError productHasNativeContent(const UPID& upid, uint32_t application,
                                   const GP::Version& applicationVersion, bool& hasContent) override;
    eError productHasNativeContentForVersionsFrom(const UPID& upid, uint32_t application,
                                                  const GP::Version& applicationVersion,
                                                  bool& hasContent) override;
    eError productGetApplicationRelevance(const UPID& upid, const GP::Version& productVersion,
                                          ApplicationRelevance& relevance) override;
    eError productGetApplications(const UPID& upid, std::vector<ApplicationRelevance>& applications) override;
    eError reservedOperation() override;
    eError productGetCompany(const UPID& upid, std::string& company) override;
    eError productGetVendor(const UPID& upid, std::string& vendor) override;
    eError productGetWebsite(const UPID& upid, std::string& website) override;
    eError productGetShopLink(const UPID& upid, std::string& link) override;
    eError productGetBinaryName(const UPID& upid, uint32_t target, std::string& name) override;
    eError productIsQBXEnabled(const UPID& upid, bool& enabled) override;
    eError productIsFactoryLibrary(const UPID& upid, bool& factoryLibrary) override;
    // The product comes first and the result second, both as UPIDs. Exchanging two non-const
    // variables still compiles, so keep an eye on the order.
    eError productGetParentUPID(const UPID& upid, UPID& parent) override;
    eError productGetInstallName(const UPID& upid, std::string& name) override;
    eError productGetFlavourValue(const UPID& upid, uint32_t& value) override;
    eError productGetInstallDir(const UPID& upid, uint32_t target, std::filesystem::path& folder) override;
    eError productSetInstallDir(const UPID& upid, uint32_t target,
                                const std::filesystem::path& folder) override;
    eError productGetContentDir(const UPID& upid, std::filesystem::path& folder) override;
    eError productGetContentDirAlt(const UPID& upid, std::filesystem::path& folder) override;
    eError productSetContentDir(const UPID& upid, const std::filesystem::path& folder) override;
    eError productGetInstalledVersion(const UPID& upid, uint32_t target, GP::Version& version) override;
    eError productGetProductSpecificIntValue(const UPID& upid, const std::string& key,
                                             int32_t& value) override;
    eError productGetProductSpecificStringValue(const UPID& upid, const std::string& key,
                                                std::string& value) override;
    eError productGetProductSpecificKeyAndStringValue(const UPID& upid, uint32_t index, std::string& key,
                                                      std::string& value) override;
    eError productGetProductSpecificKeyAndIntValue(const UPID& upid, uint32_t index, std::string& key,
                                                   int32_t& value) override;
    eError productGetNumProductSpecificValue(const UPID& upid, uint32_t& count) override;
    eError productGetInstalledAuthApps(const UPID& upid, std::vector<ProductHandle>& applications) override;
    // The picture comes as a shared_ptr, so a caller that keeps its copy keeps the picture alive,
    // whatever other holders do with theirs.
    eError productGetImage(const UPID& upid, int32_t kind, std::shared_ptr<UIA::Picture>& picture) override;
    eError productIsInstalledAsBundleMember(const UPID& upid, bool& member) override;
    // The product is named by its UPID but the bundle by its SNPID;
    // productGetBundleMemberFlavourName names both by UPID.
    eError productIsPartOfBundle(const UPID& upid, SNPID bundle, bool& part) override;
    eError productGetBundleParentID(const UPID& upid, SNPID& parent) override;
    eError productGetNotInstalledBundleParentSNPID(const UPID& upid, SNPID& parent) override;
    eError productGetBundleMembers(const UPID& upid, std::vector<BundleMember>& members) override;
    eError productGetBundleMemberIds(const UPID& upid, std::vector<ProductHandle>& members) override;
    eError productGetPartsOfBundle(const UPID& upid, std::vector<ProductHandle>& parts) override;
    // Both identifiers are UPIDs, so the compiler cannot catch an exchanged pair: the bundle comes
    // first, the member second.
    eError productGetBundleMemberFlavourName(const UPID& bundle, const UPID& member,
                                             std::string& name) override;
    eError cancelOperation(ClientBase* client, uint32_t kind, bool wait) override;
    eError queryResources(const std::string& type, const std::string& location, const std::string& name,
                          std::string& value, bool withFallbacks) override;
    eError addResourceTypeFromDescriptor(const ResourceTypeDescriptor& descriptor) override;
    // The category cache matches this against rows stored under the maker's company name, so a
    // product that a distributed file lists for another vendor is not found here. Without a match
    // it answers 18, not 0 with an empty list.
    eError getCategoriesForProduct(const std::string& product, uint32_t deviceType,
                                   std::vector<std::string>& categories) override;
    // Unlike the other three category queries, the cache treats an empty list as success here: 0
    // with no categories is a valid answer, so callers must handle an empty vector.
    eError getCategories(uint32_t deviceType, std::vector<std::string>& categories) override;
    // With withVendor the cache returns each entry as one text with leading bars, such as
    // "|VendorA|ProductB"; without it, just "ProductB". Callers that split the text must expect
    // the first bar.
    eError getVendorProducts(uint32_t deviceType, std::vector<std::string>& products,
                             bool withVendor) override;
    // Entries take the same two forms as in getVendorProducts, but the cache's statement gives no
    // order, so sort the list if the order matters.
    eError getProductsInCategory(const std::string& category, uint32_t deviceType,
                                 std::vector<std::string>& products, bool withVendor) override;
    eError startCompleteScan(uint32_t& operationId, bool wait) override;
    eError startLoadProductInfos(uint32_t& operationId, bool wait) override;
    eError startLoadProductInfosFrom(uint32_t& operationId, const std::string& path, bool wait) override;
    // snpid is a non-const reference here too, next to the operationId that the call fills in, so
    // both arguments must be variables the call may write to.
    eError startProductScan(uint32_t& operationId, SNPID& snpid, int32_t resourceScan, bool wait) override;
    eError startProductScanAlt(uint32_t& operationId, UPID& upid, int32_t resourceScan, bool wait) override;
    void reservedTrailingOperation() override;

protected:
    // Kept apart from engineInitialized because connecting and initialising are separate steps; a
    // derived class that changes one must not assume that the other follows.
    bool connected = false;
    // Set once this communicator has initialised the engine and registered with it.
    bool engineInitialized = false;

private:
    // The product of a successful lookup as a handle of this communicator; an empty handle otherwise.
    eError fillHandle(eError result, const UPID& upid, ProductHandle& product);
};

} // namespace OV::PA
