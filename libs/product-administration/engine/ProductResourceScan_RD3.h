// The resource scan after a product or complete scan: the PAResources folders of new and updated products
// (their content, installation and product folders) go through the resource manager, and the scanned version
// of each product is recorded in the engine database so that the next run skips it. A task-based operation
// (kind 7): it is created on the thread that starts it and performed on a task-scheduler worker.
#pragma once

#include "product-administration/engine/Operation2_RD3.h"
#include "product-administration/engine/OperationManager_RD3.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::RD3 {

class EngineDB;
class Product;
class ResourceManager;

class ProductResourceScan : public Operation2 {
public:
    using ProductPtr = std::shared_ptr<Product>;

    // Takes the candidates that need a scan: all of them when the resource manager's base folder is missing
    // (rsrc_cache is emptied then), else those installed anew or updated with a UPID of their own. The
    // products are shared, so one that the product database drops meanwhile stays valid.
    ProductResourceScan(const std::vector<ProductPtr>& candidates, std::shared_ptr<EngineDB> engineDatabase,
                        std::shared_ptr<ResourceManager> resourceManager);

    bool isEquivalent(const Operation2& other) const override;
    const std::vector<ProductPtr>& getProducts() const { return products; }

    // Joins folder and name; true, with folder changed to the result, when that is an existing folder.
    bool findProductFolder(std::filesystem::path& folder, const std::string& name);

protected:
    void onStartImpl() override;
    void onReserved1Impl() override {}
    void onReserved2Impl() override {}
    void onAbortImpl() override {}

private:
    void perform();

    std::vector<ProductPtr> products;
    std::shared_ptr<EngineDB> engineDatabase;
    std::shared_ptr<ResourceManager> resourceManager;
};

class ProductResourceScanDef : public OperationDefinition {
public:
    // The list is borrowed until the start returns.
    ProductResourceScanDef(const std::vector<ProductResourceScan::ProductPtr>* candidates,
                           std::shared_ptr<EngineDB> engineDatabase,
                           std::shared_ptr<ResourceManager> resourceManager);
    Operation2* create() override;

private:
    const std::vector<ProductResourceScan::ProductPtr>* candidates;
    std::shared_ptr<EngineDB> engineDatabase;
    std::shared_ptr<ResourceManager> resourceManager;
};

} // namespace OV::RD3
