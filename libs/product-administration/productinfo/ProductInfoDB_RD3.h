// The product-information store: every product-information document the engine has read, one product info
// per product, found in the engine's standard folders. It remembers each file's time stamp so that an update
// load reads only changed files, decides whether an info read is new, replaces a stored one or is dropped
// (by UPID, registry key and revision), records the members that bundles declare, guards against two
// products claiming one product number and answers lookups. The store owns every product info through its
// pool. No lock of its own: one thread at a time (a scan under the engine's data lock, or a caller holding
// the product database's mutex).
#pragma once

#include "product-administration/client/ProductInfoFilter_PA.h"
#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"
#include "product-administration/productinfo/MemoryPool_RD3.h"
#include "product-administration/productinfo/ProductInfo_RD3.h"

#include "gp/Version_GP.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV::RD3 {

class ProductInfoDB : public SupportsLogging, public SupportsNotification {
public:
    // Load modes: read every file, or skip files known with an unchanged time stamp.
    enum eLoadMode : int32_t { ReadAll = 0, UpdateMode = 1 };

    // resolveUPID's answers.
    enum eResolved : int32_t { KnownProduct = 0, NewProduct = 1, RegKeyConflict = 2 };

    using FileTime = boost::posix_time::ptime;

    // A member that an added bundle declares, with the bundle's UPID.
    struct BundleMembership {
        BundleMember member;
        UPID bundle{};
    };

    struct ByUPID {};
    struct ByInternalName {};
    struct UPIDOf {
        using result_type = UPID;
        const UPID& operator()(const ProductInfo* info) const { return info->upid; }
    };
    struct InternalNameOf {
        using result_type = std::string;
        const std::string& operator()(const ProductInfo* info) const { return info->internalName; }
    };
    // By UPID (unique, the 16 bytes unsigned from the first) and by internal name (bytes; equal names in
    // the order they came).
    using ProductInfoSet = boost::multi_index_container<
        ProductInfo*,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByUPID>, UPIDOf>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByInternalName>, InternalNameOf>>>;

    // The filter is the engine's; it must outlive the store. Null accepts every document.
    explicit ProductInfoDB(const PA::ProductInfoFilter* filter = nullptr);
    ~ProductInfoDB() override;
    ProductInfoDB(const ProductInfoDB&) = delete;
    ProductInfoDB& operator=(const ProductInfoDB&) = delete;

    // Forgets the file infos, the added infos (their places go back to the pool), the product-number
    // registry and the registry-key index; keeps the bundle records and hintFileSeen.
    void clear();

    // The installer application's folder, then (unless a hint file decided it) the Regdesk folders.
    void loadProductInfos();
    // True when at least one file of the folder was taken (read, or skipped as unchanged in update mode).
    bool loadProductInfosFromDirectory(const std::filesystem::path& folder, int32_t mode);
    // One file; in update mode a file known with an unchanged time stamp answers true without reading.
    bool readProductInfo(const std::filesystem::path& file, int32_t mode);
    // Every applicable Product element of a product-hints document. Single-product mode (content
    // containers) takes at most one content product; the store flag writes what is added as a file of its
    // own. The stored info of the last one added goes to out when it is given.
    bool readProductInfos(const pugi::xml_document& document, const FileTime& fileTime, ProductInfo** out,
                          bool singleProduct, bool store);

    // A root named ProductHints with at least one Product child.
    bool checkProductHints(const pugi::xml_document& document);
    // Whether the engine's version lies in the element's minRDVersion..maxRDVersion window.
    bool isHintApplicable(const pugi::xml_node& product);

    // Whether the file is known with its current modification time. Only compares: the time goes into the
    // cache through recordFileInfo once the file has been read.
    bool isFileInfoUnchanged(const std::filesystem::path& file, FileTime* current = nullptr);
    void recordFileInfo(const std::filesystem::path& file, const FileTime& time);
    // The modification time in whole seconds; 1970-01-01 00:00:00 when it cannot be read.
    static FileTime getFileTime(const std::filesystem::path& file);

    // Adds, replaces or drops the info, which belongs to the store from now on: afterwards info names the
    // stored object for its product, or is null when the info was dropped (its place then back in the pool).
    bool addProductInfo(ProductInfo*& info, bool store);
    int32_t resolveUPID(ProductInfo& info);
    // Writes the info as a file of its own in the Regdesk folder; only in unit-test mode, otherwise nothing
    // is written and the answer is false.
    bool storeProductInfo(const ProductInfo& info);
    // A product-hints document with one Product element that reads back with the same checksum.
    bool writeProductInfoFile(const std::filesystem::path& path, const ProductInfo& info);

    // The product-information part of a monolith container as a document, and the container's version
    // (empty, with a warning, when it has none that reads). False, logged, when the file is no container,
    // has no information part or the part is not XML.
    bool readMonolithInfo(const std::filesystem::path& container, pugi::xml_document& document,
                          GP::Version& version);
    // The stored info of a content-library container by its file name: "<library>_info.qbr" by registry key,
    // else by name; a ".qbx" name of the library-container table by its product number. Extensions are
    // compared exactly.
    bool findProductInfoForLibrary(const std::filesystem::path& container, ProductInfo*& out);
    ProductInfo* findProductInfoByUPID(const UPID& upid) const;
    // The first info in UPID order that lists the number.
    ProductInfo* findProductInfoBySNPID(PA::SNPID snpid) const;
    // The bundle of the first record whose member text equals the text.
    ProductInfo* findBundleProductInfo(const std::string& member) const;

    // A fresh product info from the pool, or back to it.
    ProductInfo* allocateProductInfo() { return pool.allocate(); }
    void releaseProductInfo(ProductInfo* info) { pool.release(info); }

    const ProductInfoSet& getProductInfos() const { return productInfos; }
    // In internal-name order, the order of a complete scan.
    std::vector<ProductInfo*> productInfosByInternalName() const;
    size_t size() const { return productInfos.size(); }
    bool isHintFileSeen() const { return hintFileSeen; }
    const std::set<PA::SNPID>& getSNPIDRegistry() const { return snpidRegistry; }
    const std::map<std::string, ProductInfo*>& getRegKeyIndex() const { return regKeyIndex; }
    const std::vector<BundleMembership>& getBundleMemberships() const { return bundleMemberships; }
    const std::map<std::string, FileTime>& getFileInfos() const { return fileInfos; }
    const MemoryPool<ProductInfo>& getPool() const { return pool; }
    const PA::ProductInfoFilter* getFilter() const { return filter; }

private:
    bool passesFilter(const ProductInfo& info) const;
    void eraseProductInfo(ProductInfo* info);
    void dropProductInfo(ProductInfo*& info);

    std::map<std::string, FileTime> fileInfos;
    ProductInfoSet productInfos;
    std::map<std::string, ProductInfo*> regKeyIndex;
    std::set<PA::SNPID> snpidRegistry;
    std::vector<BundleMembership> bundleMemberships;
    // The (member text, bundle) pairs of bundleMemberships, so that a rescan adds none twice.
    std::set<std::pair<std::string, UPID>> bundleMembershipKeys;
    bool hintFileSeen = false;
    // Destroyed before the containers, which only hold pointers into it.
    MemoryPool<ProductInfo> pool;
    const PA::ProductInfoFilter* filter = nullptr;
};

} // namespace OV::RD3
