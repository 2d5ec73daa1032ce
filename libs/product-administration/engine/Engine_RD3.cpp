// The engine's locations, Regdesk keys and log set-up.
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/ProductResourceScan_RD3.h"
#include "product-administration/engine/ProductScan_RD3.h"

#include "product-administration/client/Constants_PA.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/engine/StandardLogger_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/engine/UnitTestMode_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"

#include "abFramework/MakerRegistryKey_AB.h"
#include "gp/FilePath_GP.h"

#include <fmt/format.h>

#include <functional>
#include <vector>

namespace OV::RD3 {

namespace {

// The engine's own version, packed as major * 10000000 + minor * 100000 + patch.
constexpr int32_t kEngineVersionNumber = 1100016;

constexpr const char* kRegdeskDatabaseFile = "Products.db";
constexpr const char* kEngineDatabaseFile = "pal.db";
constexpr const char* kLogFile = "rd3.log";
constexpr const char* kInstallerFolder = "Portalis";

// Read access below the maker's root: 8 the user's hive, 16 the machine's, 1 read.
constexpr int32_t kReadUserKey = 9;
constexpr int32_t kReadMachineKey = 17;

std::filesystem::path regdeskIn(const std::filesystem::path& makerFolder) {
    return makerFolder / std::string(PA::registrationAppFolderName);
}

} // namespace

Engine& Engine::instance() {
    // Built first, destroyed last: the engine logs, stops the scheduler and shuts the manager down from its
    // destructor.
    StandardLogger::defaultLogger();
    TaskScheduler::instance();
    OperationManager::instance();
    static Engine engine;
    return engine;
}

Engine::Engine() : version(GP::Version::fromInteger(kEngineVersionNumber)) {}

Engine::~Engine() {
    tearDown();
    {
        std::lock_guard<std::recursive_mutex> guard(productDBMutex);
        if (productDB) productDB->clear();
        productDB.reset();
    }
    resourceManager.reset();
    if (productInfoDB) productInfoDB->clear();
    systemKey.reset();
    userKey.reset();
}

int Engine::init() {
    log("Engine::init", LogOperation);
    if (initialized.load()) return 0;

    productInfoDB =
        std::make_shared<ProductInfoDB>(reinterpret_cast<const PA::ProductInfoFilter*>(initContext));
    engineDB = std::make_shared<EngineDB>(getEngineDBPath());
    resourceManager = std::make_shared<ResourceManager>(engineDB, std::filesystem::path());
    {
        auto fresh = std::make_shared<ProductDB>(productInfoDB, engineDB);
        std::lock_guard<std::recursive_mutex> guard(productDBMutex);
        productDB.swap(fresh);
    }
    setState(Initializing, true);

    std::vector<std::function<void()>> undo;
    auto fail = [&] {
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
        return 1;
    };
    initLog();
    undo.emplace_back([] { StandardLogger::defaultLogger().endLog(); });
    undo.emplace_back([this] { EngineBase::deInit(); });

    TaskScheduler& scheduler = TaskScheduler::instance();
    if (!scheduler.start()) return fail();
    undo.emplace_back([&scheduler] { scheduler.stop(); });

    OperationManager& manager = OperationManager::instance();
    manager.enable();
    undo.emplace_back([&manager] { manager.shutdown(); });
    if (!manager.registerClient(this)) return fail();
    undo.emplace_back([&manager] { manager.shutdown(); });

    addDefaultResourceTypes();
    log("Engine initialized", LogResult);
    initialized.store(true);
    setState(Ready, true);
    return 0;
}

void Engine::addDefaultResourceTypes() {
    using Descriptor = PA::ResourceTypeDescriptor;
    resourceManager->addResourceTypeFromDescriptor(
        Descriptor(Descriptor::StorageFiles, "image", {"png", "jpg", "webp"}));
    resourceManager->addResourceTypeFromDescriptor(Descriptor(Descriptor::StorageFiles, "database", {"db"}));
    resourceManager->addResourceTypeFromDescriptor(
        Descriptor(Descriptor::StorageFiles, "dist_database", {"json"}));
    resourceManager->addResourceTypeFromDescriptor(
        Descriptor(Descriptor::StorageDistributionDatabase, "color"));
    resourceManager->addResourceTypeFromDescriptor(
        Descriptor(Descriptor::StorageDistributionDatabase, "shortname"));
}

void Engine::deInit() {
    log("Engine::deInit", LogOperation);
    tearDown();
}

void Engine::tearDown() {
    if (!initialized.load()) return;
    setState(DeInitializing, false);
    OperationManager::instance().shutdown();
    TaskScheduler& scheduler = TaskScheduler::instance();
    if (scheduler.stop() == TaskScheduler::TasksRegistered) {
        // A scheduler left running would make every later init fail for the rest of the process.
        log("Engine::deInit - task scheduler still had registered tasks, stopped anyway", LogWarning);
        scheduler.stop(true);
    }
    EngineBase::deInit();
    {
        std::lock_guard<std::recursive_mutex> guard(productDBMutex);
        if (productDB) productDB->clear();
    }
    if (productInfoDB) productInfoDB->clear();
    state.store(NotInitialized);
    log("Engine de-initialized", LogResult);
    StandardLogger::defaultLogger().endLog();
    // The store and the product database were emptied above: nothing is loaded for the next init.
    productInfoLoaded.store(false);
    productDatabaseReady.store(false);
    resourceScanOperationId.store(0);
    initialized.store(false);
}

void Engine::setUnitTestInstallDir(const std::string& folder) {
    if (!unitTestsEnabled()) return;
    std::lock_guard<std::recursive_mutex> guard(productDBMutex);
    unitTestInstallDir = folder;
    if (productDB) productDB->setUnitTestInstallDir(folder);
}

bool Engine::setState(int32_t newState, bool notify) {
    log(fmt::format("Engine::setState {}", newState), LogOperation);
    const int32_t current = state.load();
    if (current != Ready && newState != Ready) {
        log("Engine::setState - could not set state", LogWarning);
        return false;
    }
    state.store(newState);
    if (newState != current && notify) {
        PA::NotificationData data;
        notifyClients(PA::NotificationStateChanged, &data);
    }
    return true;
}

int Engine::startScan(const char* name, bool needsProductInfos, PA::ClientBase* client, int& id, bool wait,
                      const std::function<Operation*()>& create) {
    log(name, LogOperation);
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (needsProductInfos && !productInfoLoaded.load()) return PA::ErrorPrecondition;
    if (!lockExclusive(false)) return PA::ErrorBusy;
    const int32_t resourceScan = resourceScanOperationId.load();
    if (resourceScan > 0 &&
        OperationManager::instance().cancelOperation(this, static_cast<uint32_t>(resourceScan), true) == 0)
        log("ResourceScan aborted", LogResult);
    // From here the lock belongs to the scan, released by its completion message; a start that did not
    // happen (21, a thread that could not be created) gives it back here.
    int started = 0;
    int code = PA::ErrorFailed;
    try {
        code = startOperation(client, started, create(), wait);
    } catch (const std::exception& error) {
        log(std::string(name) + " - could not start: " + error.what(), LogError);
        started = 0;
        code = PA::ErrorFailed;
    }
    if (started == 0) {
        unlockExclusive();
        return code;
    }
    id = started;
    return code;
}

int Engine::startLoadProductInfos(PA::ClientBase* client, int& id, const std::string& folder, bool wait) {
    return startScan("Engine::startLoadProductInfos", false, client, id, wait, [&]() -> Operation* {
        return new ProductScan(this, productInfoDB, productDB, &productDBMutex, folder);
    });
}

int Engine::startProductScan(PA::ClientBase* client, int& id, const UPID& upid, int32_t flag,
                             const std::string& text, bool wait) {
    return startScan("Engine::startProductScan", true, client, id, wait, [&]() -> Operation* {
        return new ProductScan(this, productInfoDB, productDB, &productDBMutex, upid, flag, text);
    });
}

int Engine::startProductScan(PA::ClientBase* client, int& id, PA::SNPID snpid, int32_t flag,
                             const std::string& text, bool wait) {
    return startScan("Engine::startProductScan", true, client, id, wait, [&]() -> Operation* {
        return new ProductScan(this, productInfoDB, productDB, &productDBMutex, snpid, flag, text);
    });
}

int Engine::startCompleteScan(PA::ClientBase* client, int& id, bool wait) {
    return startScan("Engine::startCompleteScan", false, client, id, wait, [&]() -> Operation* {
        return new ProductScan(this, productInfoDB, productDB, &productDBMutex, PA::OperationCompleteScan, {},
                               PA::SNPID(), {});
    });
}

int Engine::startResourceScan() {
    log("Engine::startResourceScan", LogOperation);
    if (!initialized.load()) return PA::ErrorNotInitialized;
    if (!productDatabaseReady.load()) return PA::ErrorPrecondition;
    std::vector<ProductResourceScan::ProductPtr> installed;
    {
        std::lock_guard<std::recursive_mutex> guard(productDBMutex);
        if (productDB)
            for (const auto& product : productDB->getProducts().get<ProductDB::ByUPID>())
                if (product->isInstalled(true)) installed.push_back(product);
    }
    ProductResourceScanDef definition(&installed, engineDB, resourceManager);
    // The id is an out value of the manager: a refused start (the engine already on an equivalent scan)
    // leaves the running scan's id in place, so the next scan start still cancels that one.
    int started = resourceScanOperationId.load();
    const int code = OperationManager::instance().startOperation(this, definition, started);
    resourceScanOperationId.store(started);
    switch (code) {
    case 0:
        return PA::ErrorNone;
    case 2:
        return PA::ErrorNotApplicable;
    case 3:
    case 4:
        return PA::ErrorPrecondition;
    case 5:
        return PA::ErrorAlreadyRunning;
    case 6:
        return PA::ErrorStartRefused;
    default:
        return PA::ErrorFailed;
    }
}

void Engine::onOperationMessage(Operation* operation, int32_t messageKind, PA::eError code,
                                PA::OperationData* data) {
    const int kind = operation->getKind();
    // The scan took the exclusive side when it started.
    if (messageKind == PA::MessageCompleted &&
        (kind == PA::OperationLoadProductInfos || kind == PA::OperationProductScan ||
         kind == PA::OperationCompleteScan))
        unlockExclusive();
    EngineBase::onOperationMessage(operation, messageKind, code, data);
}

void Engine::onOperationCompleted(Operation* operation, PA::eError, PA::OperationData*) {
    switch (operation->getKind()) {
    case PA::OperationLoadProductInfos:
        productInfoLoaded.store(true);
        break;
    case PA::OperationProductScan:
        productDatabaseReady.store(true);
        if (const auto* scan = dynamic_cast<ProductScan*>(operation);
            scan && scan->getStartResourceScanAfter())
            startResourceScan();
        break;
    case PA::OperationCompleteScan:
        productInfoLoaded.store(true);
        productDatabaseReady.store(true);
        startResourceScan();
        break;
    default:
        return;
    }
    PA::NotificationData data;
    notifyClients(PA::NotificationProductsChanged, &data);
}

void Engine::onOperationManagerMessage(uint64_t reference, Operation2::eMessage message, uint32_t,
                                       std::shared_ptr<PA::MessageData> data) {
    const auto kind = static_cast<int32_t>(reference >> 32);
    if (kind == PA::OperationResourceScan &&
        (message == Operation2::succeeded || message == Operation2::failed || message == Operation2::error)) {
        PA::NotificationData notification;
        notifyClients(PA::NotificationResourcesChanged, &notification);
    }
    data.reset();
}

bool Engine::openRegdeskKeyLocked(bool system) {
    GP::RegistryKey& key = system ? systemKey : userKey;
    if (key.isOpen()) return true;
    if (AB::openMakerRegistryKey(key, std::string(PA::registrationAppKeyName),
                                 system ? kReadMachineKey : kReadUserKey))
        return true;
    log(system ? "Could not open Regdesk System-Registry" : "Could not open Regdesk User-Registry",
        LogWarning);
    return false;
}

bool Engine::openRegdeskKey(bool system) {
    std::lock_guard<std::mutex> guard(regdeskMutex);
    return openRegdeskKeyLocked(system);
}

bool Engine::readRegdeskValue(const std::string& name, std::string& out, bool system) {
    std::lock_guard<std::mutex> guard(regdeskMutex);
    if (!openRegdeskKeyLocked(system)) return false;
    return (system ? systemKey : userKey).readString(name, out);
}

std::optional<std::filesystem::path> Engine::resolveLocation(int32_t kind) {
    switch (kind) {
    case RegdeskProgramFolder:
    case RegdeskProgramFolderX86:
        return regdeskIn(GP::getProgramFilesCommonMakerFolder());
    case RegdeskFolder: {
        const std::filesystem::path folder = regdeskIn(GP::getDocumentsMakerFolder());
        std::filesystem::create_directories(folder);
        return folder;
    }
    case LogFolder:
    case RegdeskDatabase: {
        std::string text;
        const std::string name(kind == LogFolder ? PA::logFileValueName : PA::databaseValueName);
        if (readRegdeskValue(name, text, false) && !text.empty()) return GP::toPathString(text);
        const auto folder = resolveLocation(RegdeskFolder);
        if (!folder || kind == LogFolder) return folder;
        return *folder / kRegdeskDatabaseFile;
    }
    case MakerProgramFolder:
        return GP::getProgramFilesCommonMakerFolder();
    case TemporaryFolder:
        return std::filesystem::temp_directory_path();
    case InstallerFolder: {
        const std::filesystem::path folder = GP::getLocalAppDataMakerFolder() / kInstallerFolder;
        std::error_code error;
        if (std::filesystem::exists(folder, error)) return folder;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::filesystem::path> Engine::getLocation(int32_t kind) {
    try {
        return resolveLocation(kind);
    } catch (const std::exception& e) {
        log(e.what(), LogError);
        return std::nullopt;
    }
}

std::filesystem::path Engine::getEngineDBPath() {
    if (const auto database = getLocation(RegdeskDatabase)) {
        std::filesystem::path folder = *database;
        folder.remove_filename();
        return folder / kEngineDatabaseFile;
    }
    // A temporary database would forget every installed version at each start: the engine database goes to
    // the user's own data folder instead.
    try {
        const std::filesystem::path folder = regdeskIn(GP::getLocalAppDataMakerFolder());
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = folder / kEngineDatabaseFile;
        log(fmt::format("Regdesk database folder not available, engine database at {}",
                        GP::fromPathString(path)),
            LogError);
        return path;
    } catch (const std::exception& e) {
        log(e.what(), LogError);
        return {};
    }
}

void Engine::initLog() {
    StandardLogger& logger = StandardLogger::defaultLogger();
    uint32_t configured = 0;
    {
        std::lock_guard<std::mutex> guard(regdeskMutex);
        if (!openRegdeskKeyLocked(false)) {
            log("Could not read log-level from registry", LogError);
            return;
        }
        int32_t value = 0;
        if (!userKey.readInt(std::string(PA::logLevelValueName), value)) {
            log("Could not read log-level from registry", LogError);
            return;
        }
        configured = static_cast<uint32_t>(value);
    }
    if (configured == 0) return;
    const auto folder = getLocation(LogFolder);
    if (!folder) return;
    if (logger.getLevel() != 0) return;
    logger.openLog(*folder / kLogFile, configured, "\n\n");
}

} // namespace OV::RD3
