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

namespace OV::RD3 {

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

private:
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
    // Locations are asked for from scan threads and the caller's thread alike; the key objects open lazily.
    std::mutex regdeskMutex;
    GP::RegistryKey systemKey;
    GP::RegistryKey userKey;
};

} // namespace OV::RD3
