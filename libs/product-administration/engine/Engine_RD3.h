// The process-wide product-administration engine: its lifecycle (init and deInit, the engine state and the
// notifications of its clients), the data lock that scans hold, the routing of operation messages, its own
// client of the operation manager, the engine's version, its well-known folders, the registration
// application's (Regdesk) registry keys, the engine database and the engine log. init, deInit and the client
// changes run on the thread that drives product administration; any thread may ask for locations and
// Regdesk values; operation messages arrive on the operations' threads.
#pragma once

#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"
#include "product-administration/engine/EngineBase_RD3.h"
#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/engine/OperationManager_RD3.h"
#include "product-administration/engine/SpinReadWriteLock_RD3.h"

#include "gp/RegistryKey_GP.h"
#include "gp/Version_GP.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::PA {
struct ApplicationRelevance;
}
namespace OV::UIA {
class Picture;
}

namespace OV::RD3 {

class JSONDistDBCategoryCache;
class Product;
class ProductDB;
class ResourceManager;
class ProductInfoDB;

class Engine : public EngineBase, public OperationManager::Client {
public:
    // Engine states.
    enum eState : int32_t {
        NotInitialized = 0,
        Initializing = 1, // asked for by init, but refused by setState's rule
        DeInitializing = 2,
        Ready = 3,
    };

    // Location kinds of getLocation.
    enum eLocation : int32_t {
        RegdeskProgramFolder = 0,    // common program files / maker / Regdesk, not tested for existence
        RegdeskProgramFolderX86 = 1, // the same folder here: there is one view of installed content
        RegdeskFolder = 2,           // Documents / maker / Regdesk, created when missing
        NoLocation = 3,
        LogFolder = 4,          // Regdesk's "LogFile" value, else RegdeskFolder
        RegdeskDatabase = 5,    // Regdesk's "Database" value, else RegdeskFolder / Products.db
        MakerProgramFolder = 6, // common program files / maker
        TemporaryFolder = 7,
        InstallerFolder = 8, // Local AppData / maker / Portalis, only when it exists
    };

    // The engine; the default logger is made before it, so that it outlives the engine.
    static Engine& instance();

    const GP::Version& getVersion() const { return version; }

    // 0 when initialized (also when it already was); 1 when the task scheduler is still started or the
    // engine's client is already registered with the operation manager: what was set up is undone then.
    int init() override;
    // Aborts and waits for every operation, stops the scheduler and returns to state 0.
    void deInit() override;

    // Refuses (with a warning) any change in which neither the old nor the new state is 3. A change with
    // notify tells the clients (notification 0).
    bool setState(int32_t newState, bool notify);
    int32_t getState() const { return state.load(); }
    // Stored before init for the product-information store: the address of a PA::ProductInfoFilter that
    // outlives the engine's initialisation, or 0 for none.
    void setInitContext(uintptr_t context) { initContext = context; }
    uintptr_t getInitContext() const { return initContext; }

    bool isInitialized() const { return initialized.load(); }
    bool isProductInfoLoaded() const { return productInfoLoaded.load(); }
    bool isProductDatabaseReady() const { return productDatabaseReady.load(); }
    int32_t getResourceScanOperationId() const { return resourceScanOperationId.load(); }

    // Scans hold the exclusive side from their start to their completion message.
    SpinReadWriteLock& getDataLock() { return dataLock; }
    bool lockShared(bool wait) { return dataLock.lockShared(wait); }
    void unlockShared() { dataLock.unlockShared(); }
    bool lockExclusive(bool wait) { return dataLock.lockExclusive(wait); }
    void unlockExclusive() { dataLock.unlockExclusive(); }

    std::shared_ptr<EngineDB> getEngineDB() const { return engineDB; }
    // Made by init with the product filter of the init context; emptied by deInit.
    std::shared_ptr<ProductInfoDB> getProductInfoDB() const { return productInfoDB; }
    // Made by init after the store and the engine database; emptied by deInit. Callers hold the
    // product-database mutex around every use of it.
    std::shared_ptr<ProductDB> getProductDB() const { return productDB; }
    std::recursive_mutex& getProductDBMutex() { return productDBMutex; }
    std::shared_ptr<ResourceManager> getResourceManager() const { return resourceManager; }
    // image, database, dist_database (files); color and shortname (distributed databases).
    void addDefaultResourceTypes();
    // Unit-test mode only: every product of the product database takes the folder as its install folder.
    void setUnitTestInstallDir(const std::string& folder);
    const std::string& getUnitTestInstallDir() const { return unitTestInstallDir; }

    // The scans' starts: 3 before init, 13 for a product scan before product informations were loaded,
    // 11 while the data lock is held; else what the operation's start answers (21 while a scan of the same
    // kind is registered). A started scan holds the data lock exclusively until its completion message.
    int startLoadProductInfos(PA::ClientBase* client, int& id, const std::string& folder, bool wait);
    int startProductScan(PA::ClientBase* client, int& id, const UPID& upid, int32_t flag,
                         const std::string& text, bool wait);
    int startProductScan(PA::ClientBase* client, int& id, PA::SNPID snpid, int32_t flag,
                         const std::string& text, bool wait);
    int startCompleteScan(PA::ClientBase* client, int& id, bool wait);
    // The resource scan of every installed product (3 before init, 13 before the product database is
    // ready); its id becomes the resource-scan id. Started by the engine when a scan completes.
    int startResourceScan();

    // Content containers; each answers 3 before init. The location check (7 before the first product scan)
    // writes 0 (the expected product), 1 (another product) or 2 (no product information, not a file) into
    // result. Reading a container's information (7 before the first product scan, 22 when it holds none)
    // adds it to the store and extracts the container's resources, holding the data lock to its end.
    // addProducts registers a content container as an installed product and appends its UPID: 11 busy
    // without wait, 2 for a path that is not a regular file, 12 no product information or a product known
    // already, 13 not content, 22 a failed write.
    int checkProductLocationImpl(PA::SNPID expected, const std::string& path, int32_t& result);
    int checkProductLocationImpl(const UPID& expected, const std::string& path, int32_t& result);
    int readProductInfoFromContainer(const std::filesystem::path& container, UPID& upid);
    int addProducts(const std::filesystem::path& container, std::vector<UPID>& added, bool wait);

    void onOperationMessage(Operation* operation, int32_t messageKind, PA::eError code,
                            PA::OperationData* data) override;
    void onOperationCompleted(Operation* operation, PA::eError code, PA::OperationData* data) override;
    // The engine's own client of the operation manager: the end of a resource scan is notification 8.
    void onOperationManagerMessage(uint64_t reference, Operation2::eMessage message, uint32_t value,
                                   std::shared_ptr<PA::MessageData> data) override;

    // The folder or file of a location kind; none for kinds without one and when a folder cannot be
    // determined or created (the reason is logged as an error).
    std::optional<std::filesystem::path> getLocation(int32_t kind);

    // pal.db in the folder of Regdesk's database; when that has no location, in Local AppData / maker /
    // Regdesk. Empty (a temporary database) only when neither folder can be had.
    std::filesystem::path getEngineDBPath();

    // Opens rd3.log when Regdesk's user key asks for it with a non-zero "LogLevel".
    void initLog();

    // Opens Regdesk's machine (system) or user key for reading when it is not open yet; a failure is
    // logged as a warning and retried on the next call.
    bool openRegdeskKey(bool system);
    // A string value of Regdesk's machine or user key.
    bool readRegdeskValue(const std::string& name, std::string& out, bool system);

    // --- Product queries (EngineProductQueries_RD3.cpp) ---------------------------------------------------
    // 3 before init, 7 before the first scan filled the product database, 11 while a scan holds the data
    // lock and the caller does not wait (with wait they poll every 10 ms); the work runs under the
    // product-database mutex. Products are shared: one a later scan drops stays valid for its holder.
    int getDetectedProduct(const UPID& upid, std::shared_ptr<Product>& product, bool wait);
    int getDetectedProduct(PA::SNPID snpid, std::shared_ptr<Product>& product, bool wait);
    int getInstalledProduct(PA::SNPID snpid, std::shared_ptr<Product>& product, bool wait);
    // Makes a product known only to the product-information store (UPID: state 0, the full add path).
    int getProduct(const UPID& upid, std::shared_ptr<Product>& product, bool wait);
    int getProduct(PA::SNPID snpid, std::shared_ptr<Product>& product, bool wait);
    int getNumInstalledProducts(uint64_t& count, bool getSuperseded, bool wait);
    int getRelevantProducts(uint32_t application, const GP::Version& version, std::vector<UPID>& upids,
                            bool getSuperseded);
    int getInstalledAuthApp(uint32_t application, std::shared_ptr<Product>& product,
                            const GP::Version& minimum, bool wait);
    int getInstalledAuthApps(uint32_t application, const GP::Version& minimum, std::vector<UPID>& upids);

    // --- Members about one product (EngineProductMembers_RD3.cpp) ----------------------------------------
    // Each logs "Engine::<member> (UPID=...)", answers 3 or 7 like the queries above, holds the reader side
    // of the data lock (11 without wait while a scan holds it) while it reads, and answers 20 for a UPID
    // the product database does not hold. Out values are written only with 0 unless said otherwise.
    int productGetProductName(const UPID& upid, std::string& out, bool wait);
    int productGetFlavourName(const UPID& upid, PA::SNPID snpid, std::string& out, bool wait);
    int productGetDisplayName(const UPID& upid, std::string& out, bool wait);
    int productGetInternalName(const UPID& upid, std::string& out, bool wait);
    int productGetFamilyName(const UPID& upid, std::string& out, bool wait);
    int productGetType(const UPID& upid, uint32_t& out, bool wait);
    // 0 for products other than content and untyped ones.
    int productGetPoweredBy(const UPID& upid, uint32_t& out, bool wait);
    int productGetSNPID(const UPID& upid, PA::SNPID& out, bool wait);
    int productGetProductValue(const UPID& upid, uint32_t& out, bool wait);
    int productGetRegistryKey(const UPID& upid, std::string& out, bool wait);
    // 18 when the information has no identifier of that kind (1 the effects variant).
    int productGetVST3ID(const UPID& upid, UPID& out, uint8_t kind, bool wait);
    // 0 (answer 0) when the information has no identifier of that kind.
    int productGetPluginID(const UPID& upid, uint32_t& out, uint8_t kind, bool wait);
    int productIsBundle(const UPID& upid, bool& out, bool wait);
    // 12 for products other than content and untyped ones; the host's absence (20) is the answer too.
    // The three write false first, so a failed call leaves false behind. The native-content pair always
    // waits.
    int productIsCompatible(const UPID& upid, uint32_t application, bool& out, bool wait);
    int productHasNativeContent(const UPID& upid, uint32_t application, const GP::Version& version,
                                bool& out);
    int productHasNativeContentForVersionsFrom(const UPID& upid, uint32_t application,
                                               const GP::Version& version, bool& out);
    int productGetApplicationRelevance(const UPID& upid, const GP::Version& version,
                                       PA::ApplicationRelevance& out);
    int productGetApplications(const UPID& upid, std::vector<PA::ApplicationRelevance>& out);
    int productGetCompany(const UPID& upid, std::string& out, bool wait);
    int productGetVendor(const UPID& upid, std::string& out, bool wait);
    int productGetWebsite(const UPID& upid, std::string& out, bool wait);
    int productGetShopLink(const UPID& upid, std::string& out, bool wait);
    // Empty (answer 0) for targets without a binary of their own (AU, all, any).
    int productGetBinaryName(const UPID& upid, int target, std::string& out, bool wait);
    int productIsQBXEnabled(const UPID& upid, bool& out, bool wait);
    int productIsFactoryLibrary(const UPID& upid, bool& out, bool wait);
    int productGetParentUPID(const UPID& upid, UPID& out, bool wait);
    int productGetInstallName(const UPID& upid, std::string& out, bool wait);
    int productGetFlavourValue(const UPID& upid, uint32_t& out, bool wait);
    int productGetInstallDir(const UPID& upid, int target, std::filesystem::path& out, bool wait);
    int productGetContentDir(const UPID& upid, std::filesystem::path& out, bool wait);
    int productGetInstalledVersion(const UPID& upid, int target, GP::Version& out, bool wait);
    // The setters take the exclusive side; 12 for an install target other than 1, 2 and 4 (before the
    // lock), 20 for a product that is not installed, 22 when the registry or the cache write failed.
    int productSetInstallDir(const UPID& upid, int target, const std::filesystem::path& path, bool wait);
    int productSetContentDir(const UPID& upid, const std::filesystem::path& path, bool wait);
    // The machine key's value, its 32-bit view's, then the information's; 18 when none has it.
    int productGetProductSpecificValue(const UPID& upid, const std::string& key, int32_t& out, bool wait);
    int productGetProductSpecificValue(const UPID& upid, const std::string& key, std::string& out, bool wait);
    // By index in key order, from the information only: 18 out of range (nothing written) or for a value
    // of the other kind (the key is written all the same).
    int productGetProductSpecificKeyAndStringValue(const UPID& upid, uint32_t index, std::string& key,
                                                   std::string& out, bool wait);
    int productGetProductSpecificKeyAndIntValue(const UPID& upid, uint32_t index, std::string& key,
                                                int32_t& out, bool wait);
    int productGetNumProductSpecificValue(const UPID& upid, uint32_t& out, bool wait);
    // Not gated by the data lock; under the product-database mutex.
    int productGetInstalledAuthApps(const UPID& upid, std::vector<UPID>& out);
    // Kinds 0 icon, 1 header, 2 logo; 18 (and a null picture) when there is none. The picture is shared
    // with the product database's cache.
    int productGetImage(const UPID& upid, int kind, std::shared_ptr<UIA::Picture>& out, bool wait);
    int productIsInstalledAsBundleMember(const UPID& upid, bool& out, bool wait);
    int productIsPartOfBundle(const UPID& upid, PA::SNPID bundle, bool& out, bool wait);
    // 12 without a bundle parent.
    int productGetBundleParentID(const UPID& upid, PA::SNPID& out, bool wait);
    int productGetNotInstalledBundleParentSNPID(const UPID& upid, PA::SNPID& out, bool wait);
    // The members of a bundle information that the store knows, with the time each was added; a product is
    // made for each (1 when that fails, with what was gathered).
    struct BundleMemberId {
        UPID upid;
        std::optional<int64_t> addedAt;
    };
    int productGetBundleMembers(const UPID& upid, std::vector<BundleMemberId>& out, bool wait);
    int productGetBundleMemberIds(const UPID& upid, std::vector<UPID>& out, bool wait);
    // The installed members of the current flavour's member map.
    int productGetPartsOfBundle(const UPID& upid, std::vector<UPID>& out, bool wait);
    // 12 when the first UPID is not a bundle, 20 when no member matches.
    int productGetBundleMemberFlavourName(const UPID& bundle, const UPID& member, std::string& out);

    // --- Category lists (EngineCategories_RD3.cpp) ------------------------------------------------------
    // The category cache is built on the first category query from the "database" resource
    // "pal"/"categories" and kept for the engine's lifetime; false while that resource cannot be found.
    bool createCategoryCache();
    bool hasCategoryCache();
    // 3 before init; 22 while there is no cache; 12 for a device type outside 0 to 7; 25 when the query
    // failed; 18 when nothing matched (getCategories: 0 with an empty list).
    int getCategories(uint32_t deviceType, std::vector<std::string>& out);
    int getCategoriesForProduct(const std::string& product, uint32_t deviceType,
                                std::vector<std::string>& out);
    int getVendorProducts(uint32_t deviceType, std::vector<std::string>& out, bool withVendor);
    int getProductsInCategory(const std::string& category, uint32_t deviceType, std::vector<std::string>& out,
                              bool withVendor);

private:
    // The cache under the category mutex (made when missing), or 3 / 22.
    int withCategoryCache(const std::function<int(JSONDistDBCategoryCache&)>& work);

    // The common sequence of the product members: the entry line (none when empty), the gates, the reader
    // side held while work reads the product under the product-database mutex.
    int readProduct(const std::string& entry, const UPID& upid, bool wait,
                    const std::function<int(Product&)>& work);
    int setProductFolder(const UPID& upid, bool wait, const std::function<int(Product&)>& set);
    int gatherBundleMembers(const char* member, const UPID& upid, std::vector<BundleMemberId>& out,
                            bool wait);

    // The common entry of the queries: 3, 7, or 11 when the gate cannot be passed without waiting.
    int passReadGate(bool wait);
    int passExclusiveGate(bool wait);

    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool openRegdeskKeyLocked(bool system);
    template <typename Expected>
    int checkProductLocation(const Expected& expected, const std::string& path, int32_t& result);
    int startScan(const char* name, bool needsProductInfos, PA::ClientBase* client, int& id, bool wait,
                  const std::function<Operation*()>& create);
    void tearDown();
    std::optional<std::filesystem::path> resolveLocation(int32_t kind);

    std::atomic<int32_t> state{NotInitialized};
    GP::Version version;
    std::atomic<bool> initialized{false};
    // Set when a product-information load or a complete scan completes; cleared by deInit.
    std::atomic<bool> productInfoLoaded{false};
    // Set when a product scan or a complete scan completes; cleared by deInit.
    std::atomic<bool> productDatabaseReady{false};
    std::atomic<int32_t> resourceScanOperationId{0};
    std::shared_ptr<EngineDB> engineDB;
    std::shared_ptr<ProductInfoDB> productInfoDB;
    std::recursive_mutex productDBMutex;
    std::shared_ptr<ProductDB> productDB;
    std::shared_ptr<ResourceManager> resourceManager;
    std::string unitTestInstallDir;
    SpinReadWriteLock dataLock;
    uintptr_t initContext = 0;
    // Made lazily by the first category query on the caller's thread; its SQLite connections serve one
    // caller at a time, so creation and every query hold the mutex.
    std::mutex categoryMutex;
    std::shared_ptr<JSONDistDBCategoryCache> categoryCache;
    // Locations are asked for from scan threads and the caller's thread alike; the key objects open lazily.
    std::mutex regdeskMutex;
    GP::RegistryKey systemKey;
    GP::RegistryKey userKey;
};

} // namespace OV::RD3
