// The engine's thread-based scans: loading product-information documents (kind 1), detecting one product
// given by UPID or SNPID (kind 2), and the complete scan (kind 3: load, then detect every installed product
// afresh). Each runs on a thread of its own named "ProductScan"; its progress and completion messages are
// routed to the engine on that thread.
#pragma once

#include "product-administration/client/ProgressData_PA.h"
#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"
#include "product-administration/engine/Operation_RD3.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

namespace OV::RD3 {

class Engine;
class ProductDB;
class ProductInfoDB;
class VST3BundleMap;

// What a kind-2 or kind-3 scan hands to the product-database part.
class ProductScanContext {
public:
    using ProgressCallback = std::function<void(const std::string&, const PA::tProgressData*)>;

    ProductScanContext(Engine* engine, const std::string* testText, ProductInfoDB* productInfoStore,
                       ProductDB* productDatabase, std::recursive_mutex* productDatabaseMutex,
                       const VST3BundleMap* vst3Bundles, ProgressCallback progress,
                       std::function<bool()> stopRequested);

    // Detects the product of that UPID; when the store has no information for it, the common Regdesk
    // folders (locations 0, then 1) are read again first. Unknown even then: nothing changes.
    void scanByUPID(const UPID& upid);
    // An invalid SNPID empties the product database and detects every installed product; a valid one is
    // looked up like a UPID, with the first information (in UPID order) that lists it.
    void scanBySNPID(PA::SNPID snpid);

private:
    template <typename Find> void scanOne(const Find& find);

    Engine* engine;
    const std::string* testText;
    ProductInfoDB* productInfoStore;
    ProductDB* productDatabase;
    std::recursive_mutex* productDatabaseMutex;
    const VST3BundleMap* vst3Bundles;
    ProgressCallback progress;
    std::function<bool()> stopRequested;
};

class ProductScan : public Operation {
public:
    // Kind 2 by UPID or by SNPID: a resource scan follows the completion when flag is 1.
    ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> productInfoStore,
                std::shared_ptr<ProductDB> productDatabase, std::recursive_mutex* productDatabaseMutex,
                const UPID& upid, int32_t flag, std::string testText);
    ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> productInfoStore,
                std::shared_ptr<ProductDB> productDatabase, std::recursive_mutex* productDatabaseMutex,
                PA::SNPID snpid, int32_t flag, std::string testText);
    // Kind 1: the documents of infoPath (a file, or a folder), or of the standard folders when it is empty.
    ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> productInfoStore,
                std::shared_ptr<ProductDB> productDatabase, std::recursive_mutex* productDatabaseMutex,
                std::string infoPath);
    // The given kind (3 for the complete scan) with a path, an SNPID (0 for every product) and a text.
    ProductScan(Engine* engine, std::shared_ptr<ProductInfoDB> productInfoStore,
                std::shared_ptr<ProductDB> productDatabase, std::recursive_mutex* productDatabaseMutex,
                int kind, std::string infoPath, PA::SNPID snpid, std::string testText);
    // Joins the scan thread.
    ~ProductScan() override;

    // 1 for a kind other than 1 to 3 and when the thread cannot be created; else 0 with the thread running.
    int startImpl() override;
    bool getStartResourceScanAfter() const { return startResourceScanAfter; }

private:
    void threadMain();
    void runScan();
    void reportProgress(const std::string& text, const PA::tProgressData* progress);

    Engine* const owner;
    std::shared_ptr<ProductInfoDB> productInfoStore;
    std::shared_ptr<ProductDB> productDatabase;
    std::recursive_mutex* productDatabaseMutex;
    std::string infoPath;
    std::string testText;
    std::variant<PA::SNPID, UPID> product;
    bool startResourceScanAfter = true;
    std::thread thread;
};

} // namespace OV::RD3
