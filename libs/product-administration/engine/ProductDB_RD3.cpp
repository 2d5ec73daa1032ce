// The product database's set of installed products: storing, naming, factory libraries, bundles, the
// complete scan's pruning and supersessions. Runs on whichever thread holds the product-database mutex.
#include "product-administration/engine/ProductDB_RD3.h"

#include "product-administration/client/ProgressData_PA.h"
#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/engine/InstalledProductsCache_RD3.h"
#include "product-administration/engine/UnitTestMode_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include "framework/Picture_UIA.h"
#include "gp/FilePath_GP.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace OV::RD3 {

namespace {

constexpr std::array<std::string_view, 3> kLegacyBundles = {"OV Omnibund 2", "Omnibund 3",
                                                            "OV Omnibund Essentials"};

// The directory text of a "subdir" factory library as a path below its folder: colons separate the
// parts; an absolute text or a "." or ".." part gives none.
std::optional<std::filesystem::path> factoryLibrarySubdir(const std::string& text) {
    std::string relative = text;
    std::replace(relative.begin(), relative.end(), ':', '/');
    const std::filesystem::path path = GP::toPathString(relative);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return std::nullopt;
    for (const auto& part : path)
        if (part == "." || part == "..") return std::nullopt;
    return path;
}

} // namespace

bool ProductDB::BundleOrder::operator()(const Product* a, const Product* b) const {
    const int32_t va = a->getProductValue();
    const int32_t vb = b->getProductValue();
    if (va != vb) return va < vb;
    return a->getName() < b->getName();
}

ProductDB::ProductDB(std::shared_ptr<ProductInfoDB> productInfoDB, std::shared_ptr<EngineDB> engineDB)
    : productInfoDB(std::move(productInfoDB)), engineDB(std::move(engineDB)) {}

ProductDB::~ProductDB() {
    clear();
}

void ProductDB::clear() {
    // Products still held elsewhere must not keep pointers into the ones that go.
    for (const ProductPtr& product : products)
        for (const ProductPtr& other : products)
            product->forgetProduct(other.get());
    hostProducts.clear();
    bundles.clear();
    products.clear();
    picturesByFile.clear();
    picturesByDigest.clear();
    pictures.clear();
    if (unitTestsEnabled()) unitTestRegistryFolder.clear();
}

ProductDB::ProductPtr ProductDB::findProductByUPID(const UPID& upid) const {
    const auto& index = products.get<ByUPID>();
    const auto it = index.find(upid);
    return it != index.end() ? *it : nullptr;
}

ProductDB::ProductPtr ProductDB::findProductBySNPID(PA::SNPID snpid) const {
    for (const ProductPtr& product : products.get<ByUPID>()) {
        const ProductInfo* info = product->getProductInfo();
        if (info != nullptr && !info->isDetected() && info->hasSNPID(snpid)) return product;
    }
    return nullptr;
}

ProductDB::ProductPtr ProductDB::findProductByDisplayName(const std::string& name) const {
    // The first of equal names: find may answer any of them.
    const auto& index = products.get<ByDisplayName>();
    const auto it = index.lower_bound(name);
    return it != index.end() && (*it)->getDisplayName() == name ? *it : nullptr;
}

ProductDB::ProductPtr ProductDB::newProduct(ProductInfo* info) {
    return std::make_shared<Product>(info);
}

bool ProductDB::storeProduct(const ProductPtr& product) {
    if (!product) return false;
    const GP::Version current =
        product->isContent() ? product->getContentVersion() : product->getInstalledVersion(TargetStandalone);
    const std::string upid = toString(product->getUPID());
    std::string text;
    if (product->getInstallationState() == BundleMemberOnly) {
        product->setInstallationChange(0);
        text = fmt::format("Product is part of a bundle but is not installed (id={} v.{} -> v.{}): ", upid,
                           GP::Version().toText(4), current.toText(4));
    } else {
        GP::Version stored;
        if (!engineDB || engineDB->getInstalledVersion(product->getUPID(), stored) != 0) {
            product->setInstallationChange(2);
            text = fmt::format("Product is a new installation (id={} v{}): ", upid, current.toText(4));
        } else if (stored < current) {
            product->setInstallationChange(3);
            text = fmt::format("Product was updated (id={} v.{} -> v.{}): ", upid, stored.toText(4),
                               current.toText(4));
        } else {
            product->setInstallationChange(1);
            text = fmt::format("Product was already installed (id={} v.{}): ", upid, current.toText(4));
        }
    }
    log(text + product->getInternalName(), LogResult);

    if (!products.insert(product).second) return false;
    if (product->getHostMode() == 1) hostProducts.insert(product.get());
    if (product->isBundle()) bundles.insert(product.get());
    return true;
}

void ProductDB::setDisplayNameConflict(const ProductPtr& product) {
    auto& index = products.get<ByUPID>();
    const auto it = index.find(product->getUPID());
    if (it != index.end() && *it == product)
        index.modify(it, [](const ProductPtr& p) { p->setDisplayNameConflict(true); });
    else
        product->setDisplayNameConflict(true);
}

void ProductDB::resolveNameConflict(const ProductPtr& product) {
    if (!product) return;
    const ProductPtr existing = findProductByDisplayName(product->getDisplayName());
    if (!existing || existing == product) return;
    log("Naming conflict: " + product->getDisplayName(), LogResult);

    int newRank = product->getNameConflictKind();
    int existingRank = existing->getNameConflictKind();
    if (newRank == existingRank) {
        if (newRank == 0) {
            log("No internal names given for conflicting products", LogError);
            return;
        }
        if (product->getProductValue() > existing->getProductValue())
            ++existingRank;
        else
            ++newRank;
    }
    if (newRank > existingRank) {
        setDisplayNameConflict(product);
        log("Setting display name for new product: " + product->getDisplayName(), LogDetail);
    } else {
        setDisplayNameConflict(existing);
        log("Setting display name for existing product: " + existing->getDisplayName(), LogDetail);
    }
}

void ProductDB::addDetectedProduct(const ProductPtr& product) {
    if (!product) return;
    log(fmt::format("adding product to db (id={}): ", toString(product->getUPID())) +
            product->getInternalName(),
        LogResult);
    if (product->isBundle()) {
        const std::string& name = product->getInstallName();
        if (std::find(kLegacyBundles.begin(), kLegacyBundles.end(), name) != kLegacyBundles.end())
            product->setLegacyBundle(true);
    }
    // Stored first, so that a product dropped as a second copy of its UPID renames nobody.
    if (!storeProduct(product)) return;
    resolveNameConflict(product);
    addFactoryLibraryProduct(product);
}

void ProductDB::addFactoryLibraryProduct(const ProductPtr& parent) {
    const GP::Version& version = parent->getContentVersion();
    if (parent->getApplicationId() == 0 || parent->getContentDir().empty() ||
        parent->getFactoryLibraryName().empty() || version == GP::Version() ||
        parent->getInstallationState() == NotInstalled)
        return;
    const std::string name = parent->getFactoryLibraryName();
    log(fmt::format("[FactoryLibrary] Creating FL dummy product \"{}\" for \"{}\"", name,
                    parent->getDisplayName()),
        LogResult);

    std::filesystem::path contentDir;
    if (parent->getFactoryLibraryDirectoryMode() == 1) {
        std::string text;
        if (!parent->readMachineString(parent->getFactoryLibraryDirectory(), text) || text.empty()) return;
        contentDir = GP::toPathString(text);
    } else {
        const auto subdir = factoryLibrarySubdir(parent->getFactoryLibraryDirectory());
        if (!subdir) {
            log("[FactoryLibrary] Directory is not a folder below the content folder: " +
                    parent->getFactoryLibraryDirectory(),
                LogWarning);
            return;
        }
        contentDir = parent->getContentDir() / *subdir;
    }

    // The information comes from the store's pool and goes back to it with the product's last share.
    ProductInfo* info = productInfoDB ? productInfoDB->allocateProductInfo() : new ProductInfo();
    const ProductInfo* parentInfo = parent->getProductInfo();
    info->upid = parent->getFactoryLibraryUPID();
    info->parentUpid = parent->getUPID();
    info->detected = true;
    info->factoryLibrary = true;
    info->regKey.setValue(parentInfo != nullptr ? parentInfo->getRegKey() : std::string());
    info->type = ProductTypeContent;
    info->name = name;
    info->internalName = name;
    const PA::SNPID snpid = parent->getSNPID();
    if (snpid.isValid()) info->snpids.insert(snpid);
    if (!parent->getFactoryLibraryRelevance().empty()) {
        info->relevance = parent->getFactoryLibraryRelevance();
    } else {
        ApplicationEntry entry;
        entry.application = 5;
        addRelevanceEntry(info->relevance, VersionRange(), entry);
    }
    std::shared_ptr<ProductInfoDB> store = productInfoDB;
    ProductPtr product(new Product(info), [store, info](Product* p) {
        delete p;
        if (store)
            store->releaseProductInfo(info);
        else
            delete info;
    });

    product->setInstallDir(TargetStandalone, parent->getContentDir(), true);
    product->setContentVersion(version);
    product->setContentDir(contentDir, true);
    log(fmt::format("[FactoryLibrary] Content directory for \"{}\": \"{}\" - Version: {}",
                    product->getDisplayName(), GP::fromPathString(contentDir), version.toText(4)),
        LogResult);
    product->setTargetVersion(TargetStandalone, version);
    product->setInstallationState(FactoryLibraryOfApplication);
    log(fmt::format("[FactoryLibrary] Product type for \"{}\": {} - Parent product (\"{}\"): {}",
                    product->getDisplayName(), product->getProductType(), parent->getDisplayName(),
                    parent->getProductType()),
        LogResult);
    addDetectedProduct(product);
}

ProductDB::ProductPtr ProductDB::createProduct(ProductInfo* info, uint32_t installationState) {
    ProductPtr product = newProduct(info);
    product->setInstallationState(installationState);
    addDetectedProduct(product);
    return product;
}

ProductDB::ProductPtr ProductDB::getOrCreateProduct(PA::SNPID snpid) {
    if (ProductPtr found = findProductBySNPID(snpid)) return found;
    log("Product was not detected - creating new", LogResult);
    ProductInfo* info = productInfoDB ? productInfoDB->findProductInfoBySNPID(snpid) : nullptr;
    if (info == nullptr) {
        log("Product not known!", LogError);
        return nullptr;
    }
    ProductPtr product = newProduct(info);
    return storeProduct(product) ? product : nullptr;
}

void ProductDB::assignBundleMembers() {
    log("ProductDB::assignBundleMembers", LogStep);
    // A copy: assigning changes no bundle's place, but the members' states.
    const std::vector<Product*> bundleList(bundles.begin(), bundles.end());
    for (Product* bundle : bundleList) {
        const std::set<BundleMember> members = bundle->getPartsOfBundle();
        log("ProductDB::assignBundleMembers: " + bundle->getDisplayName(), LogStep);
        for (const BundleMember& entry : members)
            if (!entry.key.empty()) assignBundleMember(*bundle, entry);
    }
    for (Product* bundle : bundleList) {
        if (bundle->countInstalledMembers() + bundle->getUpgradeMemberCount() > 0 ||
            bundle->isLegacyBundle()) {
            bundle->setInstallationState(Installed);
        } else {
            log("No bundle members detected for " + bundle->getInternalName(), LogDetail);
            bundle->setInstallationState(NotInstalled);
        }
    }
}

void ProductDB::assignBundleMember(Product& bundle, const BundleMember& entry) {
    log("ProductDB::assignBundleMember: " + entry.key, LogStep);
    const ProductPtr member = findProductBySNPID(entry.snpid);
    if (!member) return;
    if (member->getMemberText().empty() || member->getMemberText() == entry.key) {
        log("assigning member to bundle: " + member->getDisplayName(), LogDetail);
        bundle.addBundleMember(member.get());
        if (bundle.isBundle()) member->setMemberText(entry.key);
    } else if (member->getFlavourValue(entry.snpid) > member->getFlavourValue(PA::SNPID())) {
        log("assigning upgrade member to bundle: " + member->getDisplayName(), LogDetail);
        bundle.addUpgradeMember(member.get());
    }
}

void ProductDB::detectSupersessions() {
    const auto& index = products.get<ByUPID>();
    for (const ProductPtr& product : index) {
        if (product->getInstallationState() != Installed) continue;
        const SupersessionList& list = product->getSupersessions();
        if (list.empty()) continue;
        const GP::Version own = product->getInstalledVersion(TargetAny);
        for (const auto& entry : list) {
            const ProductPtr other = findProductByUPID(entry.first);
            if (!other) continue;
            if (product->supersedes(entry.first, own, other->getInstalledVersion(TargetAny)))
                product->addSupersededProduct(other.get());
        }
    }
    for (const ProductPtr& product : index)
        product->markSupersededProducts();
}

int ProductDB::removeProduct(PA::SNPID snpid) {
    log(fmt::format("ProductDB::removeProduct: {}", snpid.getValue()), LogStep);
    if (!snpid.isValid()) return 12;
    auto& index = products.get<ByUPID>();
    for (auto it = index.begin(); it != index.end(); ++it) {
        const ProductInfo* info = (*it)->getProductInfo();
        if (info != nullptr && info->hasSNPID(snpid)) {
            eraseProduct(it);
            return 0;
        }
    }
    return 12;
}

ProductDB::Position ProductDB::eraseProduct(Position position) {
    const ProductPtr product = *position;
    for (const ProductPtr& other : products) {
        other->forgetProduct(product.get());
        product->forgetProduct(other.get());
    }
    for (Product* member : std::set<Product*>(product->getMemberProducts()))
        member->forgetProduct(product.get());
    if (product->isBundle()) {
        const auto it = std::find(bundles.begin(), bundles.end(), product.get());
        if (it != bundles.end()) bundles.erase(it);
    }
    hostProducts.erase(product.get());
    return products.get<ByUPID>().erase(position);
}

bool ProductDB::detectProduct(ProductInfo* info, const VST3BundleMap& context) {
    if (info == nullptr) return false;
    const PA::SNPID snpid = info->getSNPID();
    const ProductPtr found = snpid.isValid() ? findProductBySNPID(snpid) : findProductByUPID(info->upid);
    if (found) {
        found->scanProductInstallation(context);
        return true;
    }
    ProductPtr product = newProduct(info);
    product->setUnitTestRegistryFolder(unitTestRegistryFolder);
    product->scanProductInstallation(context);
    if (product->getInstallationState() == NotInstalled) return false;
    addDetectedProduct(product);
    return true;
}

void ProductDB::scanInstalledProducts(const VST3BundleMap& context, const ProgressCallback& progress,
                                      const std::function<bool()>& stopRequested) {
    log("ProductDB::scanInstalledProducts", LogStep);
    const std::vector<ProductInfo*> infos =
        productInfoDB ? productInfoDB->productInfosByInternalName() : std::vector<ProductInfo*>();
    // The cache records of every product met anew are gathered and put in place together after the loop.
    InstalledProductsCache::WriteGroup cacheWrites;
    for (size_t i = 0; i < infos.size(); ++i) {
        if (stopRequested && stopRequested()) return;
        detectProduct(infos[i], context);
        if (progress) {
            PA::tProgressData data;
            data.current = i;
            data.total = infos.size();
            progress(infos[i]->getName(), data);
        }
    }
    cacheWrites.finish();
    assignBundleMembers();
    auto& index = products.get<ByUPID>();
    for (const ProductPtr& product : index)
        if (product->getInstallationState() == DetectedEngine)
            product->setInstallationState(hostProducts.empty() ? NotInstalled : DetectedEngineKept);
    for (auto it = index.begin(); it != index.end();) {
        const uint32_t state = (*it)->getInstallationState();
        it = state == NotInstalled || state == BundleMemberOnly ? eraseProduct(it) : std::next(it);
    }
    detectSupersessions();
}

void ProductDB::setUnitTestRegistryFolder(const std::string& folder) {
    if (unitTestsEnabled()) unitTestRegistryFolder = folder;
}

void ProductDB::setUnitTestInstallDir(const std::string& folder) {
    if (!unitTestsEnabled()) return;
    for (const ProductPtr& product : products.get<ByUPID>())
        product->setUnitTestInstallDir(folder);
}

} // namespace OV::RD3
