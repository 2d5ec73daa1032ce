// The in-memory form of a product-information document: the product (ProductInfo) and the editions it
// declares (ProductFlavour), both read from pugixml elements, with the queries the engine asks of them.
// No locks: a product information is filled by one read on its caller's thread and then only read.
#pragma once

#include "product-administration/client/ApplicationRelevance_PA.h"
#include "product-administration/productinfo/ProductInfoRecords_RD3.h"
#include "product-administration/productinfo/Property_RD3.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OV::RD3 {

class ProductInfo;

// Product types (the Type element).
enum ProductType : uint32_t {
    ProductTypeNone = 0,
    ProductTypeApp = 1,
    ProductTypeUtility = 2,
    ProductTypeContent = 4,
    ProductTypePlugin = 8,
    ProductTypeDriver = 16,
    ProductTypeBundle = 32,
};

// "app", "utility", "content", "3rdparty", "plugin", "driver", "bundle" in any letter case; else 0.
uint32_t productTypeValue(const std::string& text);

PA::ApplicationEntry toApplicationEntry(const ApplicationEntry& entry);
PA::ApplicationRelevance toApplicationRelevance(const VersionRange& range, const ApplicationList& entries);

class ProductInfoBase : public SupportsLogging,
                        public SupportsNotification,
                        public SupportsFactoryLibrary,
                        public SupportsSupersession {
public:
    ProductInfoBase() = default;
    ProductInfoBase(const ProductInfoBase&) = default;
    ProductInfoBase& operator=(const ProductInfoBase&) = default;
    ~ProductInfoBase() override = default;

    virtual int32_t getFlavourValue(PA::SNPID snpid) const = 0;
    // The opaque property's value for the standalone program at the version; -1 when nothing matches.
    virtual AuthSystem opaqueValueFor(const GP::Version& productVersion) const;
    virtual const Property<AuthSystem>& opaqueProperty() const;
    // Reads the elements every product and flavour has; false when no Name applies.
    virtual bool operator<<(const pugi::xml_node& element);

    // Reads the first Members child: its Member keys join the key set and the entries, members of nested
    // Bundle declarations join the entries only.
    void readBundleMembers(const pugi::xml_node& element, std::set<BundleMember>& keys, unsigned depth = 0);
    // Empties every field.
    void clear();

    const std::string& getName() const { return name; }
    const std::string& getShopLink() const { return shopLink; }
    int32_t getValue() const { return value; }
    uint32_t getScanMode() const { return scanMode; }
    const std::set<PA::SNPID>& getSNPIDs() const { return snpids; }
    PA::SNPID getSNPID() const { return snpids.empty() ? PA::SNPID() : *snpids.begin(); }
    std::string getSNPIDText() const;
    bool hasSNPID(PA::SNPID snpid) const { return snpids.count(snpid) != 0; }
    const std::set<BundleMember>& getBundleMembers() const { return bundleMembers; }
    const std::set<BundleMemberEntry>& getAllBundleMembers() const { return allBundleMembers; }
    const ImageRef& getLogo() const { return logo; }
    std::string getBinName(uint32_t targets, const GP::Version& productVersion) const {
        return binName.valueFor(targets, productVersion, std::string());
    }

    std::string name;
    std::string shopLink;
    int32_t value = 0;
    uint32_t scanMode = 0;
    std::set<PA::SNPID> snpids;
    std::set<BundleMember> bundleMembers;
    std::set<BundleMemberEntry> allBundleMembers;
    std::string serial;
    Property<std::string> binName{"BinName"};
    Property<AuthSystem> authSystem{"AuthSystem"};
    ImageRef logo;

protected:
    // Logs the text, then hands it to the notification hook.
    void report(const std::string& text, uint32_t level);
};

class ProductFlavour : public ProductInfoBase {
public:
    ProductFlavour() { value = -1; }
    explicit ProductFlavour(ProductInfo* owner) : product(owner) { value = -1; }
    ~ProductFlavour() override = default;

    int32_t getFlavourValue(PA::SNPID) const override { return value; }
    AuthSystem opaqueValueFor(const GP::Version& productVersion) const override;
    const Property<AuthSystem>& opaqueProperty() const override;
    bool operator<<(const pugi::xml_node& element) override;

    // The product whose flavour list holds this flavour; not owned.
    ProductInfo* product = nullptr;
};

// The fields of a product, apart so that copying can take them whole and then relink the flavours.
struct ProductInfoFields {
    uint32_t formatVersion = 0;
    bool detected = false;
    bool factoryLibrary = false; // made by the product set for an application's factory library
    uint32_t type = 0;
    UPID upid{};
    uint32_t upidTag = 0;
    bool upidProvisional = false;
    UPID parentUpid{};
    std::string ps;
    std::string checksum;
    ProductFamilyRef productFamily;
    std::string internalName;
    std::string company;
    std::string vendor;
    std::string website;
    std::string fileExtension;
    ImageRef icon;
    ImageRef header;
    uint32_t hostMode = 0;
    uint32_t authAppId = 0;
    GP::Version engineVersion;
    PlatformProperty<std::string> regKey{"RegKey", std::string()};
    Property<unsigned int> visibility{"Visibility"};
    ProductSpecificValues productSpecificValues;
    std::vector<ProductFlavour> flavours;
    PluginIdMap pluginIds;
    Vst3IdMap vst3Ids;
    RelevanceMap relevance;
    std::optional<QBXEnabled> qbxEnabled;
    uint32_t poweredBy = 0;
    // Last modification of the file the information was read from, whole seconds; not-a-date-time when it
    // came from elsewhere.
    boost::posix_time::ptime fileTime;
};

class ProductInfo : public ProductInfoBase, public ProductInfoFields {
public:
    ProductInfo() = default;
    ProductInfo(const ProductInfo& other);
    ProductInfo& operator=(const ProductInfo& other);
    ~ProductInfo() override = default;

    int32_t getFlavourValue(PA::SNPID snpid) const override;
    // Reads a Product element; false without an applying Name, or for an application or plug-in with an
    // AuthAppID outside 1 to 2^31.
    bool operator<<(const pugi::xml_node& element) override;
    virtual bool isBundle() const { return type == ProductTypeBundle; }

    // Empties every field, the flavours and the QBX flag included.
    void clear();

    // Every PluginID child: the first readable number of each effects flag.
    void readPluginIDs(const pugi::xml_node& element);
    // Every VST3ID child: the first identifier of each effects flag; malformed texts are logged. Always
    // false.
    bool readVST3IDs(const pugi::xml_node& element);
    // The number of the application that powers content without relevance; 0 when there is none. Sets
    // the engine version when the element names an Engine.
    uint32_t readPoweredBy(const pugi::xml_node& element);

    // Stores the UPID of a text of 32 hexadecimal digits with the tag; any other text leaves the UPID nil
    // and the tag as it was.
    void setUPID(const std::string& text, uint32_t tag);
    // Replaces the product value.
    void setProductValue(uint32_t newValue) { value = static_cast<int32_t>(newValue); }

    // The text the checksum covers: revision, UPID, opaque property, product numbers, registry keys, the
    // first relevance group and the flavours, pieces of a kind sorted so that document order does not
    // count, then the salt.
    std::string canonicalText() const;
    // SHA-1 of the canonical text as 40 lower-case hexadecimal digits. An integrity check against
    // accidental change: the salt ships with every build, so it proves nothing about who wrote a file.
    std::string computeChecksumText() const;
    // True without a stored checksum or when it equals the computed one byte for byte; a mismatch is
    // logged with the internal name.
    bool verifyChecksum();

    const ProductInfoBase* findFlavourOrSelf(PA::SNPID snpid) const;
    bool isQBXEnabled(const GP::Version& version) const;
    uint32_t getPoweredBy() const;
    uint32_t getPluginId(bool effects) const;
    std::optional<UPID> getVST3Id(bool effects) const;
    const ApplicationList& getApplicationEntries(const GP::Version& version) const;
    PA::ApplicationRelevance getApplicationRelevance(const GP::Version& version) const;
    std::vector<PA::ApplicationRelevance> getApplicationRelevanceList() const;

    uint32_t getProductType() const { return type; }
    bool isDetected() const { return detected; }
    const UPID& getUPID() const { return upid; }
    bool isUPIDProvisional() const { return upidProvisional; }
    const UPID& getParentUPID() const { return parentUpid; }
    const ProductFamilyRef& getProductFamily() const { return productFamily; }
    const std::string& getInternalName() const { return internalName; }
    const std::string& getCompany() const { return company; }
    const std::string& getVendor() const { return vendor; }
    const std::string& getWebsite() const { return website; }
    const ImageRef& getIcon() const { return icon; }
    const ImageRef& getHeader() const { return header; }
    uint32_t getHostMode() const { return hostMode; }
    uint32_t getAuthAppId() const { return authAppId; }
    const std::string& getRegKey() const { return regKey.value(); }
    const Property<unsigned int>& getVisibility() const { return visibility; }
    size_t getNumProductSpecificValues() const { return productSpecificValues.values.size(); }

private:
    bool readProductPart(const pugi::xml_node& element);
    bool readApplicationNumber(const pugi::xml_node& element);
    void readContentPart(const pugi::xml_node& element);
    void relinkFlavours();
};

} // namespace OV::RD3
