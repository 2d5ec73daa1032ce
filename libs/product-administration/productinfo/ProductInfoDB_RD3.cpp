// The product-information store: loading folders and files, the hint checks, adding and replacing infos,
// the lookups and the store's own product-information files. Runs on the one thread that uses the store.
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include "product-administration/client/NameTables_RD3.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/FileNames_RD3.h"
#include "product-administration/engine/UnitTestMode_RD3.h"
#include "product-administration/productinfo/EnumNameMap_RD3.h"

#include "gp/FilePath_GP.h"
#include "gp/TextConversion_GP.h"
#include "ovxml/v1/XmlDocument_OVXML.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_duration.hpp>
#include <fmt/format.h>

#include <chrono>
#include <system_error>

namespace OV::RD3 {

namespace {

// A product-information document larger than this is no product information.
constexpr uintmax_t maxDocumentBytes = 64u << 20;
// Names tried for a stored file before giving up: "{name}.xml", then "{name} 1.xml" and on.
constexpr int maxStoredFileNumber = 9999;

const char* const temporaryFileName = "rd3.tmp";
const char* const documentSpec = "1.0";

bool endsWithXml(const std::string& text) {
    return text.size() >= 4 && GP::equalsIgnoreCaseAscii(text.substr(text.size() - 4), ".xml");
}

ProductInfoDB::FileTime epochTime() {
    return ProductInfoDB::FileTime(boost::gregorian::date(1970, 1, 1));
}

// Microseconds since 1970 of the file's last modification; nothing when it cannot be read.
std::optional<int64_t> lastWriteMicroseconds(const std::filesystem::path& file) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count();
}

const char* platformName(PlatformKind kind) {
    switch (kind) {
    case PlatformKind::Win:
        return "win";
    case PlatformKind::Mac:
        return "mac";
    case PlatformKind::TalvaOS:
        return "talvaos";
    case PlatformKind::Linux:
        return "linux";
    default:
        return nullptr;
    }
}

std::string targetText(uint32_t targets) {
    std::string text;
    for (uint32_t bit = 1; bit != 0 && bit <= targets; bit <<= 1) {
        if ((targets & bit) == 0) continue;
        const std::string_view name = targetNames.nameOf(bit);
        if (name.empty()) continue;
        if (!text.empty()) text += ' ';
        text += name;
    }
    return text;
}

void setVersionAttribute(OVXML::Element& element, const char* name, const GP::Version& version) {
    if (!version.isEmpty()) OVXML::setAttributeString(element, name, version.toText(5));
}

void setRangeAttributes(OVXML::Element& element, const VersionRange& range) {
    setVersionAttribute(element, "minVersion", range.minVersion);
    setVersionAttribute(element, "maxVersion", range.maxVersion);
}

// The attributes of a condition that differ from the reader's defaults.
void setConditionAttributes(OVXML::Element& element, const PlatformCondition& condition) {
    if (condition.target != allTargets)
        OVXML::setAttributeString(element, "target", targetText(condition.target));
    setVersionAttribute(element, "minVersion", condition.minVersion);
    setVersionAttribute(element, "maxVersion", condition.maxVersion);
    if (const char* name = platformName(condition.platform)) OVXML::setAttribute(element, "platform", name);
    const std::pair<const char*, const GP::Version*> bounds[] = {
        {"minOSVersionWin", &condition.minOSVersionWin},
        {"maxOSVersionWin", &condition.maxOSVersionWin},
        {"minOSVersionMac", &condition.minOSVersionMac},
        {"maxOSVersionMac", &condition.maxOSVersionMac},
        {"minOSVersionTalvaOS", &condition.minOSVersionTalvaOS},
        {"maxOSVersionTalvaOS", &condition.maxOSVersionTalvaOS},
        {"minOSVersionLinux", &condition.minOSVersionLinux},
        {"maxOSVersionLinux", &condition.maxOSVersionLinux},
    };
    for (const auto& [name, version] : bounds)
        setVersionAttribute(element, name, *version);
}

OVXML::Element addText(OVXML::Element& parent, const char* name, const std::string& text) {
    OVXML::Element child;
    OVXML::addChildElement(parent, name, text.c_str(), &child);
    return child;
}

template <typename T, typename ToText>
void addProperty(OVXML::Element& parent, const Property<T>& property, ToText toText) {
    for (const auto& [condition, value] : property.values) {
        OVXML::Element child = addText(parent, property.name.c_str(), toText(value));
        setConditionAttributes(child, condition);
    }
}

// The values this store's reader reads back into the same info, with the same checksum: the fields the
// checksum covers and the identifying texts around them.
void writeBase(OVXML::Element& element, const ProductInfoBase& info, bool isFlavour) {
    addText(element, "Name", info.name);
    if (isFlavour) addText(element, "FlavourValue", std::to_string(info.value));
    std::string snpids;
    for (const PA::SNPID& snpid : info.snpids)
        snpids += snpid.toString();
    if (!snpids.empty()) addText(element, "SNPID", snpids);
    if (!info.serial.empty()) addText(element, "Serial", info.serial);
    addProperty(element, info.authSystem,
                [](AuthSystem value) { return std::to_string(static_cast<int32_t>(value)); });
    addProperty(element, info.binName, [](const std::string& text) { return text; });
}

void writeProduct(OVXML::Element& product, const ProductInfo& info) {
    OVXML::setAttributeString(product, "version", std::to_string(info.formatVersion));
    OVXML::setAttributeString(product, "hash", info.computeChecksumText());
    writeBase(product, info, false);
    if (!info.upid.is_nil()) addText(product, "UPID", toString(info.upid));
    if (info.type != ProductTypeNone) addText(product, "Type", productTypeToText(info.type));
    if (info.internalName != info.name) addText(product, "InternalName", info.internalName);
    if (!info.company.empty()) addText(product, "Company", info.company);
    if (!info.vendor.empty()) addText(product, "Vendor", info.vendor);
    if (!info.website.empty()) addText(product, "Website", info.website);
    if (info.regKey.isPresent()) {
        if (info.regKey.values.empty())
            addText(product, "RegKey", info.regKey.value());
        else
            addProperty(product, info.regKey, [](const std::string& text) { return text; });
    }
    if (info.value != 0) addText(product, "Value", std::to_string(info.value));
    if (info.authAppId != 0) addText(product, "AuthAppID", std::to_string(info.authAppId));
    if (info.hostMode != 0) {
        const std::string mode = hostModeName(info.hostMode);
        if (!mode.empty()) addText(product, "HostMode", mode);
    }
    if (!info.fileExtension.empty()) addText(product, "FileExtension", info.fileExtension);
    for (const auto& [range, entries] : info.relevance) {
        OVXML::Element group;
        OVXML::addChildElement(product, "Relevance", nullptr, &group);
        setRangeAttributes(group, range);
        for (const ApplicationEntry& entry : entries) {
            OVXML::Element application = addText(group, "Application", std::to_string(entry.application));
            setRangeAttributes(application, entry.range);
            if (entry.nativeContent) OVXML::setAttribute(application, "nativeContent", "true");
        }
    }
    for (const ProductFlavour& flavour : info.flavours) {
        OVXML::Element element;
        OVXML::addChildElement(product, "Flavour", nullptr, &element);
        writeBase(element, flavour, true);
    }
}

} // namespace

ProductInfoDB::ProductInfoDB(const PA::ProductInfoFilter* productFilter) : filter(productFilter) {
    pool.grow();
}

ProductInfoDB::~ProductInfoDB() {
    clear();
}

void ProductInfoDB::clear() {
    fileInfos.clear();
    // The infos go back to the pool: nothing else owns them, and a later load makes new ones. The indexes
    // are emptied first, so that they never hold a destroyed info.
    const std::vector<ProductInfo*> stored(productInfos.begin(), productInfos.end());
    productInfos.clear();
    for (ProductInfo* info : stored)
        pool.release(info);
    snpidRegistry.clear();
    regKeyIndex.clear();
}

// --- Loading -------------------------------------------------------------------------------------------

void ProductInfoDB::loadProductInfos() {
    log("ProductInfoDB::loadProductInfos", LogStep);
    Engine& engine = Engine::instance();
    if (const auto installer = engine.getLocation(Engine::InstallerFolder))
        if (loadProductInfosFromDirectory(*installer, UpdateMode) && hintFileSeen) return;
    std::optional<std::filesystem::path> previous;
    for (const int32_t kind : {Engine::RegdeskProgramFolder, Engine::RegdeskProgramFolderX86}) {
        const auto folder = engine.getLocation(kind);
        // Both kinds name one folder here: reading it twice would only repeat its messages.
        if (!folder || folder == previous) continue;
        loadProductInfosFromDirectory(*folder, UpdateMode);
        previous = folder;
    }
}

bool ProductInfoDB::loadProductInfosFromDirectory(const std::filesystem::path& folder, int32_t mode) {
    log("ProductInfoDB::loadProductInfosFromDirectory: " + GP::fromPathString(folder), LogStep);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    bool result = false;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return false;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const std::filesystem::path& path = entries->path();
        const std::string name = path.filename().string();
        if (!endsWithXml(name)) continue;
        if (!readProductInfo(path, mode)) continue;
        result = true;
        if (name == "ProductHints.xml" || name == "Portalis.xml") hintFileSeen = true;
    }
    return result;
}

bool ProductInfoDB::isFileInfoUnchanged(const std::filesystem::path& file, FileTime* current) {
    const std::string key = GP::fromPathString(file);
    const auto micros = lastWriteMicroseconds(file);
    const FileTime time = micros ? epochTime() + boost::posix_time::microseconds(*micros) : FileTime();
    if (current) *current = time;
    const auto known = fileInfos.find(key);
    if (known == fileInfos.end()) {
        log("Product info file unknown", LogDetail);
        return false;
    }
    if (!time.is_not_a_date_time() && known->second == time) {
        log("Known info file w/ unchanged timestamp", LogDetail);
        return true;
    }
    log("Updating file info", LogDetail);
    return false;
}

void ProductInfoDB::recordFileInfo(const std::filesystem::path& file, const FileTime& time) {
    fileInfos.insert_or_assign(GP::fromPathString(file), time);
}

ProductInfoDB::FileTime ProductInfoDB::getFileTime(const std::filesystem::path& file) {
    const auto micros = lastWriteMicroseconds(file);
    if (!micros) return epochTime();
    return epochTime() + boost::posix_time::seconds(*micros / 1000000 - (*micros % 1000000 < 0 ? 1 : 0));
}

bool ProductInfoDB::readProductInfo(const std::filesystem::path& file, int32_t mode) {
    try {
        log("ProductInfoDB::readProductInfo - File: " + GP::fromPathString(file), LogStep);
        FileTime seen;
        if (isFileInfoUnchanged(file, &seen) && mode == UpdateMode) {
            log("Update mode - info file already known", LogResult);
            return true;
        }
        if (!endsWithXml(GP::fromPathString(file))) {
            log("not a valid product info file!", LogError);
            return false;
        }
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(file, error);
        pugi::xml_document document;
        if (error || size > maxDocumentBytes || !document.load_file(file.c_str())) {
            log("could not load xml file!", LogError);
            return false;
        }
        const bool result = readProductInfos(document, getFileTime(file), nullptr, false, false);
        // Recorded only now: a file caught while it was being written did not load and is read again.
        recordFileInfo(file, seen);
        return result;
    } catch (const std::exception& e) {
        log(fmt::format("ProductInfoDB::readProductInfo - {}", e.what()), LogError);
        return false;
    }
}

bool ProductInfoDB::checkProductHints(const pugi::xml_document& document) {
    const pugi::xml_node root = document.document_element();
    if (!root) return false;
    if (std::string(root.name()) != "ProductHints") {
        log("invalid product hints file!", LogError);
        return false;
    }
    const pugi::xml_attribute version = root.attribute("version");
    const pugi::xml_attribute spec = root.attribute("spec");
    log(std::string("Product hint file version:") + (version ? version.value() : "not set"), LogHintVersion);
    log(std::string("Product hint spec version:") + (spec ? spec.value() : "not set"), LogHintVersion);
    if (!root.child("Product")) {
        log("invalid product hints file!", LogError);
        return false;
    }
    return true;
}

bool ProductInfoDB::isHintApplicable(const pugi::xml_node& product) {
    const pugi::xml_attribute minimum = product.attribute("minRDVersion");
    const pugi::xml_attribute maximum = product.attribute("maxRDVersion");
    if (!minimum && !maximum) return true;
    const GP::Version& engineVersion = Engine::instance().getVersion();
    if (minimum && engineVersion < parseVersionText(minimum.value())) {
        log("Engine version smaller than minimum required for hint!", LogResult);
        return false;
    }
    if (maximum && parseVersionText(maximum.value()) < engineVersion) {
        log("Engine version greater than maximum allowed for hint!", LogResult);
        return false;
    }
    return true;
}

bool ProductInfoDB::passesFilter(const ProductInfo& info) const {
    if (filter == nullptr || (info.type & filter->typeMask) != 0) return true;
    for (const std::string& text : filter->snpids) {
        const PA::SNPID snpid(text);
        if (snpid.isValid() && info.hasSNPID(snpid)) return true;
    }
    return false;
}

bool ProductInfoDB::readProductInfos(const pugi::xml_document& document, const FileTime& fileTime,
                                     ProductInfo** out, bool singleProduct, bool store) {
    if (!checkProductHints(document)) return false;
    bool taken = false;
    for (const pugi::xml_node& element : document.document_element().children("Product")) {
        if (!isHintApplicable(element)) continue;
        if (singleProduct && taken) {
            log("More than one valid product info node in monolith file!", LogError);
            return true;
        }
        ProductInfo* info = pool.allocate();
        if (info == nullptr) {
            log("Could not read product info data", LogError);
            return false;
        }
        bool read = false;
        try {
            read = *info << element;
        } catch (const std::exception&) {
            read = false;
        }
        if (!read) {
            log("Could not read product info data", LogError);
            pool.release(info);
            continue;
        }
        if (!passesFilter(*info)) {
            pool.release(info);
            continue;
        }
        if (!info->verifyChecksum()) {
            log(fmt::format("Invalid checksum ({} - UPID: {})", info->name, toString(info->upid)), LogError);
            pool.release(info);
            continue;
        }
        if (singleProduct && info->type != ProductTypeContent) {
            pool.release(info);
            return false;
        }
        info->fileTime = fileTime;
        addProductInfo(info, store);
        taken = true;
        if (out != nullptr && info != nullptr) *out = info;
    }
    return true;
}

// --- Adding --------------------------------------------------------------------------------------------

void ProductInfoDB::eraseProductInfo(ProductInfo* info) {
    auto& byUPID = productInfos.get<ByUPID>();
    const auto it = byUPID.find(info->upid);
    if (it != byUPID.end() && *it == info) byUPID.erase(it);
}

void ProductInfoDB::dropProductInfo(ProductInfo*& info) {
    pool.release(info);
    info = nullptr;
}

int32_t ProductInfoDB::resolveUPID(ProductInfo& info) {
    const auto known = regKeyIndex.find(info.getRegKey());
    ProductInfo* twin = known == regKeyIndex.end() ? nullptr : known->second;
    if (info.upid.is_nil()) {
        if (twin != nullptr) {
            log("Setting UPID to " + toString(twin->upid), LogResult);
            info.upid = twin->upid;
            // It is now the twin's identifier, as real or as provisional as the twin's.
            info.upidProvisional = twin->upidProvisional;
            return KnownProduct;
        }
        log("Generating random UPID", LogResult);
        info.upid = newRandomUPID();
        info.upidProvisional = true;
        return NewProduct;
    }
    if (twin == nullptr) return NewProduct;
    if (twin->upidProvisional) {
        log("Re-setting UPID to " + toString(info.upid), LogResult);
        eraseProductInfo(twin);
        twin->upid = info.upid;
        twin->upidProvisional = false;
        productInfos.insert(twin);
        return KnownProduct;
    }
    if (twin->upid == info.upid) return KnownProduct;
    log("Two products with different upids but the same reg-key!", LogError);
    return RegKeyConflict;
}

bool ProductInfoDB::addProductInfo(ProductInfo*& info, bool store) {
    if (info == nullptr) {
        log("ProductInfoDB::addProductInfo: NULL ptr passed", LogError);
        return false;
    }
    log("ProductInfoDB::addProductInfo: " + info->internalName, LogStep);
    if (!info->verifyChecksum()) log("Checksum verification failed", LogResult);

    bool registerNumbers = true;
    auto& byUPID = productInfos.get<ByUPID>();
    auto stored = byUPID.find(info->upid);
    if (stored == byUPID.end()) {
        log("UPID not in db yet", LogResult);
        const int32_t resolved = resolveUPID(*info);
        if (resolved == RegKeyConflict) {
            dropProductInfo(info);
            return false;
        }
        if (resolved == KnownProduct) {
            stored = byUPID.find(info->upid);
            if (stored == byUPID.end()) {
                log("Known product without UPID", LogError);
                dropProductInfo(info);
                return false;
            }
        } else {
            log("adding new product to db: " + toString(info->upid), LogResult);
            log("storing known reg key: " + info->getRegKey(), LogResult);
            regKeyIndex.insert_or_assign(info->getRegKey(), info);
            productInfos.insert(info);
        }
    }
    if (stored != byUPID.end() && *stored != info) {
        ProductInfo* kept = *stored;
        if (kept->formatVersion < info->formatVersion) {
            log("Product info in db has lower version", LogResult);
            for (const PA::SNPID& snpid : kept->snpids)
                snpidRegistry.erase(snpid);
            log("updating existing product in db: " + toString(info->upid), LogResult);
            regKeyIndex.erase(kept->getRegKey());
            regKeyIndex.insert_or_assign(info->getRegKey(), kept);
            // Through modify, so that a changed internal name moves the info to its new place.
            byUPID.modify(stored, [info](ProductInfo* target) { *target = *info; });
        } else {
            log("Product info with higher version already in db", LogResult);
            store = false;
            registerNumbers = false;
        }
        pool.release(info);
        info = kept;
    }

    if (info->type == ProductTypeBundle) {
        for (const BundleMember& member : info->bundleMembers)
            if (bundleMembershipKeys.emplace(member.key, info->upid).second)
                bundleMemberships.push_back({member, info->upid});
    }
    if (store) storeProductInfo(*info);
    if (!registerNumbers) return true;
    if (static_cast<int32_t>(info->opaqueValueFor(GP::Version())) <= 0) return true;
    for (const PA::SNPID& snpid : info->snpids) {
        if (snpidRegistry.insert(snpid).second) continue;
        log("Sanity check failed: duplicate PID " + snpid.toString(), LogError);
        regKeyIndex.erase(info->getRegKey());
        eraseProductInfo(info);
        dropProductInfo(info);
        return false;
    }
    return true;
}

// --- Storing -------------------------------------------------------------------------------------------

bool ProductInfoDB::storeProductInfo(const ProductInfo& info) {
    std::optional<std::filesystem::path> folder;
    if (unitTestsEnabled()) folder = Engine::instance().getLocation(Engine::RegdeskProgramFolder);
    if (!folder) {
        log("Could not retrieve RD file location", LogError);
        return false;
    }
    if (!isPlainFileName(info.name)) {
        log("ProductInfoDB::storeProductInfo - not a plain file name: " + info.name, LogError);
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    // The temporary file lies beside its target, so that the final step is a link within one file system.
    const std::filesystem::path temporary = *folder / temporaryFileName;
    std::filesystem::remove(temporary, error);
    if (!writeProductInfoFile(temporary, info)) {
        log("Could not write temporary output file", LogError);
        std::filesystem::remove(temporary, error);
        return false;
    }
    bool stored = false;
    for (int number = 0; number <= maxStoredFileNumber && !stored; ++number) {
        const std::string name =
            number == 0 ? info.name + ".xml" : fmt::format("{} {}.xml", info.name, number);
        const std::filesystem::path target = *folder / GP::toPathString(name);
        // A hard link never replaces an existing file, even one that appears between two tries.
        std::filesystem::create_hard_link(temporary, target, error);
        if (!error)
            stored = true;
        else if (error != std::errc::file_exists)
            break;
    }
    std::filesystem::remove(temporary, error);
    if (!stored) log("Could not write temporary output file", LogError);
    return stored;
}

bool ProductInfoDB::writeProductInfoFile(const std::filesystem::path& path, const ProductInfo& info) {
    log("ProductInfoDB::writeProductInfoFile " + GP::fromPathString(path), LogStep);
    OVXML::Document document;
    if (!document.create("ProductHints")) return false;
    OVXML::Element root;
    if (!document.getRootElement(root)) return false;
    OVXML::setAttribute(root, "spec", documentSpec);
    OVXML::Element product;
    OVXML::addChildElement(root, "Product", nullptr, &product);
    if (product.isEmpty()) return false;
    writeProduct(product, info);
    return document.writeFile(path);
}

// --- Lookups -------------------------------------------------------------------------------------------

ProductInfo* ProductInfoDB::findProductInfoByUPID(const UPID& upid) const {
    const auto& byUPID = productInfos.get<ByUPID>();
    const auto it = byUPID.find(upid);
    return it == byUPID.end() ? nullptr : *it;
}

ProductInfo* ProductInfoDB::findProductInfoBySNPID(PA::SNPID snpid) const {
    for (ProductInfo* info : productInfos.get<ByUPID>())
        if (info->hasSNPID(snpid)) return info;
    return nullptr;
}

ProductInfo* ProductInfoDB::findBundleProductInfo(const std::string& member) const {
    for (const BundleMembership& record : bundleMemberships)
        if (record.member.key == member) return findProductInfoByUPID(record.bundle);
    return nullptr;
}

std::vector<ProductInfo*> ProductInfoDB::productInfosByInternalName() const {
    const auto& byName = productInfos.get<ByInternalName>();
    return std::vector<ProductInfo*>(byName.begin(), byName.end());
}

} // namespace OV::RD3
