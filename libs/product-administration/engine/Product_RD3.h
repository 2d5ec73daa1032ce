// An installed product: the engine's record of one of the maker's products as this machine has it. It joins
// the product's information with its installation state, content folder and version, the folder and binary
// version of every target, its place in bundles and supersessions, its cached image handles and the
// registry keys through which its installation values are read and written. The object has no lock: the
// product scan and the engine's queries reach it only under the engine's data lock.
#pragma once

#include "product-administration/client/ApplicationRelevance_PA.h"
#include "product-administration/client/SNPID_PA.h"
#include "product-administration/engine/SupportsLogging_RD3.h"
#include "product-administration/productinfo/ProductInfo_RD3.h"

#include "gp/RegistryKey_GP.h"
#include "gp/Version_GP.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OV::RD3 {

class VST3BundleMap;

// What one target of a product has on this machine.
struct TargetInstallation {
    GP::Version version;
    std::filesystem::path installDir;
};

// Target ids (bit values).
enum TargetId : int {
    TargetStandalone = 1,
    TargetVST = 2,
    TargetVST64 = 4,
    TargetRTAS = 8,
    TargetAU = 16,
    TargetAAX = 32,
    TargetAAX64 = 64,
    TargetDXi = 128,
    TargetVST3 = 256,
    TargetAll = 4095,
    TargetAny = 4096,
};

// Installation states.
enum InstallationState : uint32_t {
    NotInstalled = 0,
    DetectedEngine = 1,
    PossiblyBundle = 2,
    Installed = 3,
    BundleMemberOnly = 4,
    DetectedEngineKept = 5,
    FactoryLibraryOfApplication = 6,
};

class Product : public SupportsLogging {
public:
    // The information is not owned; a null one is logged as an error and the object is still built.
    explicit Product(ProductInfo* info);
    // The product's own information (not a flavour's); not owned.
    ProductInfo* getProductInfo() const { return m_pHint; }
    ~Product() override = default;
    Product(const Product&) = delete;
    Product& operator=(const Product&) = delete;

    // Unit-test mode only: a folder between the unit-test root and the key (empty: the maker root).
    void setUnitTestRegistryFolder(const std::string& folder);
    // Unit-test mode only: the install folder of the Standalone target (and of the plug-in targets of
    // applications and plug-ins), then the binary versions are read again.
    void setUnitTestInstallDir(const std::string& path);

    uint32_t getInstallationState() const { return installationState; }
    void setInstallationState(uint32_t state) { installationState = state; }
    uint32_t getInstallationChange() const { return installationChange; }
    void setInstallationChange(uint32_t change) { installationChange = change; }
    // State 3; state 6 too when factory libraries count.
    bool isInstalled(bool countFactoryLibraries) const;
    bool isSuperseded() const { return superseded; }
    void setDisplayNameConflict(bool conflict) { displayNameConflict = conflict; }
    void setLegacyBundle(bool legacy) { legacyBundle = legacy; }
    bool isLegacyBundle() const { return legacyBundle; }

    uint32_t getProductType() const;
    // Content (4) and untyped (0) products.
    bool isContent() const;
    bool isBundle() const;

    // Values of the product information (or of the active flavour's where it says so).
    const std::string& getName() const;
    const std::string& getInternalName() const;
    const std::string& getInstallName() const;
    const std::string& getFamilyName() const;
    const std::string& getCompany() const;
    const std::string& getVendor() const;
    const std::string& getWebsite() const;
    uint32_t getPoweredBy() const;
    // Kind 0 the plain variant, any other the effects variant.
    uint32_t getPluginID(int kind) const;
    std::optional<UPID> getVST3ID(int kind) const;
    UPID getUPID() const;
    PA::SNPID getSNPID() const;
    UPID getParentUPID() const;
    int32_t getProductValue() const;
    uint32_t getHostMode() const;
    uint32_t getApplicationId() const;
    bool hasGeneratedUPID() const;
    bool isFactoryLibraryProduct() const;
    const std::set<BundleMemberEntry>& getBundleMemberMap() const;
    const std::set<BundleMember>& getPartsOfBundle() const;
    void getApplications(std::vector<PA::ApplicationRelevance>& out) const;
    void getApplicationRelevance(const GP::Version& version, PA::ApplicationRelevance& out) const;
    bool getNumProductSpecificValues(int& count) const;
    const SupersessionList& getSupersessions() const;
    // The factory-library declaration of the active flavour for the content version.
    const std::string& getFactoryLibraryName() const;
    UPID getFactoryLibraryUPID() const;
    const std::string& getFactoryLibraryDirectory() const;
    // 1 when the directory text names a registry value of the product.
    int getFactoryLibraryDirectoryMode() const;
    const RelevanceMap& getFactoryLibraryRelevance() const;
    // 0 icon, 1 header (the product's), 2 logo (the active flavour's); other kinds a shared empty one.
    const ImageRef& getImageDescription(int kind) const;

    const std::string& getRegistryKey() const { return registryKey; }
    const std::filesystem::path& getContentDir() const { return contentDir; }
    const GP::Version& getContentVersion() const { return contentVersion; }
    void setContentVersion(const GP::Version& version) { contentVersion = version; }
    Product* getBundleParent() const { return bundleParent; }
    // Kinds 0, 1, 2; other kinds answer 0 and are not stored.
    uint32_t getImageHandle(int kind) const;
    void setImageHandle(int kind, uint32_t handle);
    // Applications and plug-ins: the folder of exactly that target. Other products: the first target's
    // folder whatever is asked. Empty when there is none.
    const std::filesystem::path& getInstallDir(int target) const;
    GP::Version getInstalledVersion(int target) const;
    // "All" (4095) is stored under the Standalone target.
    void setTargetVersion(int target, const GP::Version& version);
    const std::map<int, TargetInstallation>& getTargets() const { return targets; }
    size_t countInstalledMembers() const;
    size_t getUpgradeMemberCount() const { return upgradeMembers.size(); }
    // The products assigned to this bundle.
    const std::set<Product*>& getMemberProducts() const { return bundleMembers; }

    std::string getDisplayName() const;
    std::string getFlavourName(PA::SNPID snpid) const;
    // 0 when the name is the internal name, else 1 for a bundle and 2 for any other product.
    int getNameConflictKind() const;
    std::string getShopLink() const;

    // The machine key's value, then the 32-bit view's, then the information's value of that type.
    bool getProductSpecificIntValue(const std::string& key, int& out) const;
    bool getProductSpecificStringValue(const std::string& key, std::string& out) const;
    // Only the two machine keys.
    bool readMachineString(const std::string& name, std::string& out) const;

    bool getRelevantApplicationIds(std::vector<int>& out) const;
    bool hasNativeContent(int app, const GP::Version& version) const;
    bool hasNativeContentForVersionsFrom(int app, const GP::Version& version) const;
    bool isCompatible(int app, const GP::Version& version) const;
    bool isQBXEnabled() const;
    int32_t getFlavourValue(PA::SNPID snpid) const;

    void addBundleMember(Product* member);
    void addUpgradeMember(Product* member);
    // The member text under which the product was last assigned to a bundle; empty before.
    const std::string& getMemberText() const { return memberText; }
    void setMemberText(const std::string& text) { memberText = text; }
    // Drops every link to the other product (bundle members, upgrade members, superseded products, the
    // bundle parent), so that nothing points at it once it leaves the product database.
    void forgetProduct(const Product* other);
    void addSupersededProduct(Product* other);
    bool supersedes(const UPID& entry, const GP::Version& ownVersion, const GP::Version& otherVersion) const;
    // Marks and logs each superseded product; stops at the first refusal.
    bool markSupersededProducts();
    // False for none; else sets the other's superseded flag and logs the supersession.
    bool markSupersededProduct(Product* other);
    const std::set<Product*>& getSupersededProducts() const { return supersededProducts; }

    // Reads the cache and the registry (machine, its 32-bit view, the user hive for "user" products), the
    // binary versions, and evaluates the installation state. Answers 0.
    int scanProductInstallation(const VST3BundleMap& vst3Index);
    void scanInstallationInfo(GP::RegistryKey& key, const VST3BundleMap& vst3Index);
    // False when the cache could not be read ("no values" is a read).
    bool readInstallInfoFromCache();
    void scanInstalledVersions();
    void evaluateInstallationState();
    bool openForWriting(const std::string& path, bool create, bool user);
    bool writeMachineValue(const std::string& name, const std::string& text);
    // 0, or 22 when the registry or the cache could not be written (the folder is set all the same).
    int setContentDir(const std::filesystem::path& path, bool memoryOnly);
    // 0, 12 for a target other than 1, 2 and 4 (the folder is set all the same), or 22.
    int setInstallDir(int target, const std::filesystem::path& path, bool memoryOnly);
    // A content library found in a container file: 0, 13 for a product that is not content, or 22.
    int registerContent(const std::filesystem::path& containerPath, const GP::Version& version);

    // The binary's file name of a target (UTF-8); empty for targets that have none.
    std::string getBinaryName(int target) const;
    // The version resource of the file; the path becomes its "Bin" child when only that exists.
    bool getBinaryVersion(std::filesystem::path& path, GP::Version& out);
    bool getBinaryVersion(int target);

private:
    bool isApplicationOrPlugin() const;
    // Opens the key at registryKey: as it stands in unit-test mode, else below the maker root.
    bool openProductKey(GP::RegistryKey& key, int32_t flags) const;
    // The cache record of registryKey changed by `change` and written back; false when that failed.
    bool updateCache(const std::function<void(struct InstallInfo&)>& change);

    ProductInfo* m_pHint = nullptr;
    ProductInfoBase* activeInfo = nullptr;
    mutable GP::RegistryKey machineKey;
    mutable GP::RegistryKey wowKey;
    mutable GP::RegistryKey userKey;
    bool userKeyWritable = false;
    bool machineKeyWritable = false;
    uint32_t installationState = NotInstalled;
    uint32_t installationChange = 0;
    bool displayNameConflict = false;
    bool legacyBundle = false;
    bool superseded = false;
    std::string registryKey;
    std::string registryRoot;
    std::string unitTestRegistryFolder;
    // "/" stands for a registry value that exists but is empty.
    std::filesystem::path contentDir;
    std::map<int, TargetInstallation> targets;
    std::set<Product*> bundleMembers;
    std::set<Product*> upgradeMembers;
    GP::Version contentVersion;
    std::set<Product*> supersededProducts;
    Product* bundleParent = nullptr;
    std::string memberText;
    uint32_t imageHandles[3] = {0, 0, 0};
};

} // namespace OV::RD3
