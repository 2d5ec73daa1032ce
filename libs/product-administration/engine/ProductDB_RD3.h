// The product database: the engine's set of the maker's products found on this machine, one installed
// product per product information, by UPID and by display name, with the host products and the bundles.
// It tells new installations from updates, gives products that share a display name distinct names, makes
// the factory-library products of applications, assigns bundle members, prunes what a complete scan did not
// find and marks supersessions. It also turns the products' picture references into decoded pictures and
// keeps them. No lock of its own: every caller holds the engine's product-database mutex (scan threads and
// client threads alike).
#pragma once

#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"
#include "product-administration/engine/Product_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"
#include "product-administration/productinfo/ProductInfo_RD3.h"

#include "gp/Version_GP.h"

#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace OV::PA {
struct tProgressData;
}
namespace OV::UIA {
class Picture;
}

namespace OV::RD3 {

class EngineDB;
class ProductInfoDB;
class VST3BundleMap;

// Loads "<folder>/icons/<name>.png" from the engine's two Regdesk folders (the second only when the first
// has no such file); false for a name that is not a relative path inside the icons folder.
bool loadIconFile(UIA::Picture& picture, const std::string& name);
// The same over the given folders, in their order; a folder equal to the one before is not tried again.
bool loadIconFileFrom(UIA::Picture& picture, const std::string& name,
                      std::span<const std::filesystem::path> folders);

class ProductDB : public SupportsLogging, public SupportsNotification {
public:
    using ProductPtr = std::shared_ptr<Product>;
    using PicturePtr = std::shared_ptr<UIA::Picture>;
    // The progress of a complete scan: the information's name, then (index, total).
    using ProgressCallback = std::function<void(const std::string&, const PA::tProgressData&)>;

    struct ByUPID {};
    struct ByDisplayName {};
    struct UPIDOf {
        using result_type = UPID;
        UPID operator()(const ProductPtr& product) const { return product->getUPID(); }
    };
    struct DisplayNameOf {
        using result_type = std::string;
        std::string operator()(const ProductPtr& product) const { return product->getDisplayName(); }
    };
    // By UPID (unique, 16 bytes unsigned from the first) and by display name (bytes; equal names in the
    // order they came). A display name changes only through renameProduct, which re-places the product.
    using ProductSet = boost::multi_index_container<
        ProductPtr,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByUPID>, UPIDOf>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByDisplayName>, DisplayNameOf>>>;
    using Position = ProductSet::index<ByUPID>::type::iterator;

    // Bundles by product value (signed), then by the information's name.
    struct BundleOrder {
        bool operator()(const Product* a, const Product* b) const;
    };

    ProductDB(std::shared_ptr<ProductInfoDB> productInfoDB, std::shared_ptr<EngineDB> engineDB);
    ~ProductDB() override;
    ProductDB(const ProductDB&) = delete;
    ProductDB& operator=(const ProductDB&) = delete;

    // Empties the product set, the host and bundle sets and the picture caches (pictures already handed
    // out stay valid for their holders); in unit-test mode also the unit-test registry folder.
    void clear();

    ProductPtr findProductByUPID(const UPID& upid) const;
    // The first product in UPID order whose own information lists the number and was not made by the
    // product database (factory-library products are not found).
    ProductPtr findProductBySNPID(PA::SNPID snpid) const;
    ProductPtr findProductByDisplayName(const std::string& name) const;

    // A new product for the information; not yet in the set. Its information stays the store's.
    ProductPtr newProduct(ProductInfo* info);
    // Decides and logs the installation change and puts the product into the sets; false (the product is
    // not stored) when a product with its UPID is already there.
    bool storeProduct(const ProductPtr& product);
    // Legacy-bundle mark, store, name conflict, then the factory-library product of an application.
    void addDetectedProduct(const ProductPtr& product);
    ProductPtr createProduct(ProductInfo* info, uint32_t installationState);
    ProductPtr getOrCreateProduct(PA::SNPID snpid);
    void resolveNameConflict(const ProductPtr& product);
    // Sets the display-name conflict flag of a product of the set and moves it to its new name's place.
    void setDisplayNameConflict(const ProductPtr& product);

    void assignBundleMembers();
    void assignBundleMember(Product& bundle, const BundleMember& entry);
    void detectSupersessions();

    // 0 removed, 12 for an invalid number or when no product's own information lists it.
    int removeProduct(PA::SNPID snpid);
    // Unlinks the product from every other product's bundle, upgrade and supersession sets and clears its
    // members' parent link, takes it out of the host and bundle sets and the product set; answers the next
    // position in UPID order.
    Position eraseProduct(Position position);
    // Rescans the product of the information, or makes one; false when a new one is not installed.
    bool detectProduct(ProductInfo* info, const VST3BundleMap& context);
    // The complete scan of an emptied product database.
    // stopRequested, when given, is asked between products; a true answer ends the scan there.
    void scanInstalledProducts(const VST3BundleMap& context, const ProgressCallback& progress,
                               const std::function<bool()>& stopRequested = {});

    // Queries (ProductQueries_RD3.cpp). Installed products whose information carries the application
    // number, each with the first plug-in target (VST64, VST, AU, VST3) whose installed version is set and
    // lies in the range.
    struct AuthApp {
        ProductPtr product;
        int target = 0;
    };
    std::vector<AuthApp> findAuthApps(uint32_t application, const VersionRange& range) const;
    // The greatest installed version of findAuthApps (minimum, no maximum); the first of equals. None for 0.
    ProductPtr findBestInstalledAuthApp(uint32_t application, const GP::Version& minimum) const;
    // Content (or, for application 11, any) installed products relevant to the application, in
    // display-name order.
    void getRelevantProducts(uint32_t application, const GP::Version& version, std::vector<UPID>& out,
                             bool getSuperseded);
    void getInstalledAuthApps(uint32_t application, const GP::Version& minimum, std::vector<UPID>& out);
    // The auth apps for which the content product is relevant; 12 for a product not found or not content.
    int getInstalledAuthAppsForProduct(const UPID& upid, std::vector<UPID>& out);

    // Content containers. The container's own product-information part (the info is added to the store and
    // the container's resources are extracted), else the stored info of a content library by the file's
    // name (version 1.0.0.0); null when neither gives one.
    ProductInfo* readProductInfoFromContainer(const std::filesystem::path& container, GP::Version& version);
    // 0 the regular file holds the expected product's information (an empty SNPID expects any product),
    // 1 another product's, 2 none or not a regular file. The info and the version are handed out on 0.
    int checkProductLocationImpl(PA::SNPID expected, const std::filesystem::path& path, ProductInfo*& info,
                                 GP::Version& version);
    int checkProductLocationImpl(const UPID& expected, const std::filesystem::path& path, ProductInfo*& info,
                                 GP::Version& version);
    int checkProductLocationImpl(PA::SNPID expected, const std::filesystem::path& path);
    int checkProductLocationImpl(const UPID& expected, const std::filesystem::path& path);
    // Registers a content container as an installed product (its folder and version into the registry and
    // the installed-products cache), replacing the product that held its product number. 0 with the product
    // (none when it could not be stored); 12 when the container holds no product information or its product
    // is in the set already, 13 when it is not content, 22 when a write failed.
    int addProduct(const std::filesystem::path& container, ProductPtr& product);

    // Unit-test mode only: the registry folder given to new products.
    void setUnitTestRegistryFolder(const std::string& folder);
    // Every product takes the folder as its install folder (unit-test mode only).
    void setUnitTestInstallDir(const std::string& folder);

    // Pictures. Numbers are given once in a process; 0 is no picture.
    uint32_t pictureNumberFor(const ImageRef& reference);
    uint32_t pictureNumberForFile(const std::string& name);
    // Equal bytes give the same number.
    uint32_t pictureNumberForData(const std::vector<uint8_t>& bytes);
    PicturePtr findPicture(uint32_t number) const;
    // Kinds 0 icon, 1 header, 2 logo; content without a picture of its own borrows its application's.
    PicturePtr productPicture(Product& product, int kind);

    const ProductSet& getProducts() const { return products; }
    const std::set<Product*>& getHostProducts() const { return hostProducts; }
    const std::set<Product*, BundleOrder>& getBundles() const { return bundles; }
    size_t size() const { return products.size(); }
    size_t pictureCount() const { return pictures.size(); }
    const std::shared_ptr<ProductInfoDB>& getProductInfoDB() const { return productInfoDB; }

private:
    void addFactoryLibraryProduct(const ProductPtr& parent);

    std::shared_ptr<ProductInfoDB> productInfoDB;
    std::shared_ptr<EngineDB> engineDB;
    ProductSet products;
    std::set<Product*> hostProducts;
    std::set<Product*, BundleOrder> bundles;
    std::map<std::string, uint32_t> picturesByFile;
    // Embedded pictures by the SHA-1 of their bytes.
    std::map<std::string, uint32_t> picturesByDigest;
    std::map<uint32_t, PicturePtr> pictures;
    std::string unitTestRegistryFolder;
};

} // namespace OV::RD3
