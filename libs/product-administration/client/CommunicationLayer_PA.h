// The client side of product administration: the whole list of what an application may ask, and the
// decoupling of engine threads from application clients. Operation messages arrive on engine threads and are
// queued; dispatchPendingMessages hands them to the clients that started the operations, on the thread that
// calls it. Notifications are passed on at once, on the notifying thread.
//
// Locks: the client lock (notification set), the queue lock (pending messages) and the listener lock
// (operation id -> client). None is held while a client is called, and no operation holds two of them.
#pragma once

#include "product-administration/client/ApplicationRelevance_PA.h"
#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/client/Error_PA.h"
#include "product-administration/client/ResourceTypeDescriptor_PA.h"
#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"

#include "gp/Version_GP.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV::UIA {
class Picture;
}

namespace OV::PA {

class ProductHandle;

class CommunicationLayer : public ClientBase {
public:
    // A bundle member as clients see it: its product and, when the bundle records one, the time it was added
    // (seconds since 1970).
    using BundleMember = std::pair<ProductHandle, std::optional<int64_t>>;
    // Runs one start on the calling thread: fills in the new operation's id, answers the start's code.
    using Starter = std::function<eError(uint32_t& operationId)>;

    CommunicationLayer();
    ~CommunicationLayer() override;
    CommunicationLayer(const CommunicationLayer&) = delete;
    CommunicationLayer& operator=(const CommunicationLayer&) = delete;

    // Passes the notification to every notification client, in set order, under the client lock.
    void onNotification(uint32_t kind, NotificationData* data) override;
    // Queues a copy of the message (the record copied with its payload); the caller keeps its record.
    void onOperationMessage(const OperationRef& reference, eError code, OperationData* data) override;

    virtual eError connect() { return ErrorNone; }
    virtual eError disconnect() { return ErrorNone; }
    virtual eError initEngine() = 0;
    virtual eError deinitEngine() = 0;
    virtual eError checkEngineVersion(const GP::Version& required) = 0;
    // 0 not initialised (or engine state 0), 1 ready, 2 starting or stopping.
    virtual int32_t getEngineState() = 0;
    virtual eError getNumInstalledProducts(uint64_t& count, bool withSuperseded) = 0;
    // Lookup kinds: 0 installed, 1 detected, 2 any known product.
    virtual eError getProductBySNPID(SNPID snpid, ProductHandle& product, uint32_t lookupKind) = 0;
    virtual eError getInstalledOrDetectedProduct(SNPID snpid, ProductHandle& product, bool installed) = 0;
    virtual eError getProductByUPID(const UPID& upid, ProductHandle& product) = 0;
    virtual eError getInstalledAuthApps(uint32_t application, const GP::Version& minimumVersion,
                                        std::vector<ProductHandle>& products) = 0;
    virtual eError getRelevantProducts(uint32_t application, const GP::Version& applicationVersion,
                                       std::vector<ProductHandle>& products, bool withSuperseded) = 0;
    // result: 0 the container holds the expected product's information, 1 another product's, 2 none.
    virtual eError checkProductLocation(SNPID& snpid, const std::string& path, int32_t& result) = 0;
    virtual eError checkProductLocationAlt(UPID& upid, const std::string& path, int32_t& result) = 0;
    virtual eError readProductInfoFromContainer(const std::filesystem::path& container,
                                                ProductHandle& product) = 0;
    virtual eError addProducts(const std::filesystem::path& container, std::vector<ProductHandle>& added) = 0;

    // Product queries: the product's UPID first, then the query's own arguments and out values. Out values
    // are written only on success unless a query says otherwise.
    virtual eError productGetProductName(const UPID& upid, std::string& name) = 0;
    virtual eError productGetFlavourName(const UPID& upid, SNPID snpid, std::string& name) = 0;
    virtual eError productGetDisplayName(const UPID& upid, std::string& name) = 0;
    virtual eError productGetInternalName(const UPID& upid, std::string& name) = 0;
    virtual eError productGetFamilyName(const UPID& upid, std::string& name) = 0;
    virtual eError productGetType(const UPID& upid, uint32_t& type) = 0;
    virtual eError productGetPoweredBy(const UPID& upid, uint32_t& application) = 0;
    virtual eError productGetSNPID(const UPID& upid, SNPID& snpid) = 0;
    virtual eError productGetProductValue(const UPID& upid, uint32_t& value) = 0;
    virtual eError productGetRegistryKey(const UPID& upid, std::string& key) = 0;
    virtual eError productGetVST3ID(const UPID& upid, UPID& id, uint8_t kind) = 0;
    virtual eError productGetPluginID(const UPID& upid, uint32_t& id, uint8_t kind) = 0;
    virtual eError productIsBundle(const UPID& upid, bool& bundle) = 0;
    virtual eError productIsCompatible(const UPID& upid, uint32_t application, bool& compatible) = 0;
    virtual eError productHasNativeContent(const UPID& upid, uint32_t application,
                                           const GP::Version& applicationVersion, bool& hasContent) = 0;
    virtual eError productHasNativeContentForVersionsFrom(const UPID& upid, uint32_t application,
                                                          const GP::Version& applicationVersion,
                                                          bool& hasContent) = 0;
    virtual eError productGetApplicationRelevance(const UPID& upid, const GP::Version& productVersion,
                                                  ApplicationRelevance& relevance) = 0;
    virtual eError productGetApplications(const UPID& upid,
                                          std::vector<ApplicationRelevance>& applications) = 0;
    virtual eError reservedOperation() = 0;
    virtual eError productGetCompany(const UPID& upid, std::string& company) = 0;
    virtual eError productGetVendor(const UPID& upid, std::string& vendor) = 0;
    virtual eError productGetWebsite(const UPID& upid, std::string& website) = 0;
    virtual eError productGetShopLink(const UPID& upid, std::string& link) = 0;
    virtual eError productGetBinaryName(const UPID& upid, uint32_t target, std::string& name) = 0;
    virtual eError productIsQBXEnabled(const UPID& upid, bool& enabled) = 0;
    virtual eError productIsFactoryLibrary(const UPID& upid, bool& factoryLibrary) = 0;
    virtual eError productGetParentUPID(const UPID& upid, UPID& parent) = 0;
    virtual eError productGetInstallName(const UPID& upid, std::string& name) = 0;
    virtual eError productGetFlavourValue(const UPID& upid, uint32_t& value) = 0;
    virtual eError productGetInstallDir(const UPID& upid, uint32_t target, std::filesystem::path& folder) = 0;
    virtual eError productSetInstallDir(const UPID& upid, uint32_t target,
                                        const std::filesystem::path& folder) = 0;
    virtual eError productGetContentDir(const UPID& upid, std::filesystem::path& folder) = 0;
    // The same for an installed product only.
    virtual eError productGetContentDirAlt(const UPID& upid, std::filesystem::path& folder) = 0;
    virtual eError productSetContentDir(const UPID& upid, const std::filesystem::path& folder) = 0;
    virtual eError productGetInstalledVersion(const UPID& upid, uint32_t target, GP::Version& version) = 0;
    virtual eError productGetProductSpecificIntValue(const UPID& upid, const std::string& key,
                                                     int32_t& value) = 0;
    virtual eError productGetProductSpecificStringValue(const UPID& upid, const std::string& key,
                                                        std::string& value) = 0;
    virtual eError productGetProductSpecificKeyAndStringValue(const UPID& upid, uint32_t index,
                                                              std::string& key, std::string& value) = 0;
    virtual eError productGetProductSpecificKeyAndIntValue(const UPID& upid, uint32_t index, std::string& key,
                                                           int32_t& value) = 0;
    virtual eError productGetNumProductSpecificValue(const UPID& upid, uint32_t& count) = 0;
    virtual eError productGetInstalledAuthApps(const UPID& upid,
                                               std::vector<ProductHandle>& applications) = 0;
    // Kinds 0 icon, 1 header, 2 logo. The picture stays valid for as long as the caller holds it.
    virtual eError productGetImage(const UPID& upid, int32_t kind,
                                   std::shared_ptr<UIA::Picture>& picture) = 0;
    virtual eError productIsInstalledAsBundleMember(const UPID& upid, bool& member) = 0;
    virtual eError productIsPartOfBundle(const UPID& upid, SNPID bundle, bool& part) = 0;
    virtual eError productGetBundleParentID(const UPID& upid, SNPID& parent) = 0;
    virtual eError productGetNotInstalledBundleParentSNPID(const UPID& upid, SNPID& parent) = 0;
    virtual eError productGetBundleMembers(const UPID& upid, std::vector<BundleMember>& members) = 0;
    virtual eError productGetBundleMemberIds(const UPID& upid, std::vector<ProductHandle>& members) = 0;
    virtual eError productGetPartsOfBundle(const UPID& upid, std::vector<ProductHandle>& parts) = 0;
    virtual eError productGetBundleMemberFlavourName(const UPID& bundle, const UPID& member,
                                                     std::string& name) = 0;

    // The requesting client does not select the operation; kind 0 stops every running operation.
    virtual eError cancelOperation(ClientBase* client, uint32_t kind, bool wait) = 0;
    virtual eError queryResources(const std::string& type, const std::string& location,
                                  const std::string& name, std::string& value, bool withFallbacks) = 0;
    virtual eError addResourceTypeFromDescriptor(const ResourceTypeDescriptor& descriptor) = 0;
    // Device types 0 to 7 ("Projects" ... "Oneshots").
    virtual eError getCategoriesForProduct(const std::string& product, uint32_t deviceType,
                                           std::vector<std::string>& categories) = 0;
    virtual eError getCategories(uint32_t deviceType, std::vector<std::string>& categories) = 0;
    virtual eError getVendorProducts(uint32_t deviceType, std::vector<std::string>& products,
                                     bool withVendor) = 0;
    virtual eError getProductsInCategory(const std::string& category, uint32_t deviceType,
                                         std::vector<std::string>& products, bool withVendor) = 0;
    virtual eError startCompleteScan(uint32_t& operationId, bool wait) = 0;
    virtual eError startLoadProductInfos(uint32_t& operationId, bool wait) = 0;
    virtual eError startLoadProductInfosFrom(uint32_t& operationId, const std::string& path, bool wait) = 0;
    // resourceScan 1: the engine starts a resource scan when the product scan completes.
    virtual eError startProductScan(uint32_t& operationId, SNPID& snpid, int32_t resourceScan, bool wait) = 0;
    virtual eError startProductScanAlt(uint32_t& operationId, UPID& upid, int32_t resourceScan,
                                       bool wait) = 0;
    virtual void reservedTrailingOperation() = 0;

    // Delivers the queued messages, in arrival order, on the calling thread. Returns at once, delivering
    // nothing, while another thread holds the queue.
    void dispatchPendingMessages();
    // Runs the start at once; on 0 the client receives the new operation's messages from now on. A refused
    // start's code is answered and nothing is recorded.
    eError startOperationForClient(ClientBase* client, const Starter& starter);

    size_t pendingMessageCount();
    size_t listenerCount();

    // Takes the client out of every communicator's listener map and notification set: a client that goes
    // away is never called again. Run by ClientBase's destructor.
    static void forgetClient(ClientBase* client);

private:
    struct PendingMessage {
        OperationRef reference;
        eError code = ErrorNone;
        std::shared_ptr<OperationData> data;
    };

    std::set<ClientBase*> notificationClients;
    std::mutex clientMutex;
    std::map<uint32_t, ClientBase*> listeners;
    std::mutex listenerMutex;
    std::vector<PendingMessage> pending;
    std::mutex queueMutex;
};

// The two starters the facade hands to startOperationForClient.
struct LoadStarter {
    CommunicationLayer* communicator = nullptr;
    bool wait = false;
    eError operator()(uint32_t& operationId) const;
};

struct ScanStarter {
    CommunicationLayer* communicator = nullptr;
    SNPID snpid;
    int32_t resourceScan = 0;
    bool wait = false;
    eError operator()(uint32_t& operationId) const;
};

} // namespace OV::PA
