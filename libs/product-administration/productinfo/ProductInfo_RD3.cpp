// Reading product-information elements into products and flavours, and the queries on them.
#include "product-administration/productinfo/ProductInfo_RD3.h"

#include "product-administration/productinfo/EnumNameMap_RD3.h"
#include "product-administration/productinfo/PlatformCondition_RD3.h"
#include "product-administration/productinfo/ProductFamilyTable_RD3.h"
#include "product-administration/productinfo/UIntTextGrammar_RD3.h"

#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

#include <stdexcept>

namespace OV::RD3 {

namespace {

constexpr uint32_t standaloneTarget = 1;
constexpr uint32_t maxApplicationNumber = 2147483648u;
// Nested bundle declarations deeper than this are not followed.
constexpr unsigned maxBundleDepth = 64;

std::string lowerOrEmpty(std::string text) {
    try {
        GP::toLowerUtf8(text);
        return text;
    } catch (...) {
        return std::string();
    }
}

bool readInteger(const pugi::xml_node& element, const char* name, int32_t& out) {
    std::string text;
    return readText(element, name, text) && parseIntegerText(text, out);
}

} // namespace

uint32_t productTypeValue(const std::string& text) {
    static const std::pair<const char*, uint32_t> names[] = {
        {"app", ProductTypeApp},          {"utility", ProductTypeUtility}, {"content", ProductTypeContent},
        {"3rdparty", ProductTypeContent}, {"plugin", ProductTypePlugin},   {"driver", ProductTypeDriver},
        {"bundle", ProductTypeBundle},
    };
    for (const auto& [word, number] : names)
        if (GP::equalsIgnoreCaseAscii(text, word)) return number;
    return 0;
}

PA::ApplicationEntry toApplicationEntry(const ApplicationEntry& entry) {
    PA::ApplicationEntry out;
    out.application = entry.application;
    out.nativeContent = entry.nativeContent;
    if (!entry.range.minVersion.isEmpty()) out.minVersion = entry.range.minVersion;
    if (!entry.range.maxVersion.isEmpty()) out.maxVersion = entry.range.maxVersion;
    return out;
}

PA::ApplicationRelevance toApplicationRelevance(const VersionRange& range, const ApplicationList& entries) {
    PA::ApplicationRelevance out;
    if (!range.minVersion.isEmpty()) out.minProductVersion = range.minVersion;
    if (!range.maxVersion.isEmpty()) out.maxProductVersion = range.maxVersion;
    out.entries.reserve(entries.size());
    for (const ApplicationEntry& entry : entries)
        out.entries.push_back(toApplicationEntry(entry));
    return out;
}

// --- ProductInfoBase -----------------------------------------------------------------------------------

AuthSystem ProductInfoBase::opaqueValueFor(const GP::Version& productVersion) const {
    return authSystem.valueFor(standaloneTarget, productVersion);
}

const Property<AuthSystem>& ProductInfoBase::opaqueProperty() const {
    return authSystem;
}

void ProductInfoBase::report(const std::string& text, uint32_t level) {
    log(text, level);
    notify(static_cast<int>(level), text);
}

std::string ProductInfoBase::getSNPIDText() const {
    std::string text;
    for (const PA::SNPID& snpid : snpids)
        text += snpid.toString();
    return text;
}

void ProductInfoBase::clear() {
    name.clear();
    shopLink.clear();
    value = 0;
    scanMode = 0;
    snpids.clear();
    bundleMembers.clear();
    allBundleMembers.clear();
    serial.clear();
    binName.values.clear();
    authSystem.values.clear();
    logo = ImageRef();
    factoryLibraries.clear();
    supersessions.clear();
}

bool ProductInfoBase::operator<<(const pugi::xml_node& element) {
    if (!readText(element, "Name", name)) return false;
    shopLink.clear();
    readText(element, "ShopLink", shopLink);
    readInteger(element, "Value", value);
    std::string text;
    if (readText(element, "ScanMode", text)) {
        text = lowerOrEmpty(text);
        scanMode = text == "user" ? 1 : text == "system" ? 2 : 0;
    }
    if (readText(element, "SNPID", text)) {
        for (size_t pos = 0; pos + 3 <= text.size(); pos += 3) {
            const PA::SNPID snpid(text.substr(pos, 3));
            // An unreadable piece names no product; keeping its 0 would hide the real numbers.
            if (snpid.isValid()) snpids.insert(snpid);
        }
    }
    readText(element, "Serial", serial);
    binName.readValues(element);
    authSystem.readValues(element);
    if (const pugi::xml_node logoNode = admittedChild(element, "Logo")) logo.readXml(logoNode);
    readBundleMembers(element, bundleMembers);
    return true;
}

void ProductInfoBase::readBundleMembers(const pugi::xml_node& element, std::set<BundleMember>& keys,
                                        unsigned depth) {
    const pugi::xml_node members = element.child("Members");
    if (!members) return;
    for (const pugi::xml_node& memberNode : members.children("Member")) {
        BundleMemberEntry entry{BundleMember(memberNode.child_value()), std::nullopt};
        keys.insert(entry.member);
        if (const pugi::xml_attribute addedAt = memberNode.attribute("addedAt"))
            entry.addedAt = parseAddedAt(addedAt.value());
        allBundleMembers.insert(std::move(entry));
    }
    for (const pugi::xml_node& bundle : members.children("Bundle")) {
        if (!admittedChild(bundle, "SNPID")) {
            notify(LogWarning, name + " - no SNPID in bundle declaration");
            continue;
        }
        if (depth >= maxBundleDepth) continue;
        std::set<BundleMember> nestedKeys;
        readBundleMembers(bundle, nestedKeys, depth + 1);
    }
}

// --- ProductFlavour ------------------------------------------------------------------------------------

AuthSystem ProductFlavour::opaqueValueFor(const GP::Version& productVersion) const {
    const AuthSystem own = ProductInfoBase::opaqueValueFor(productVersion);
    if (own != static_cast<AuthSystem>(-1) || product == nullptr) return own;
    return product->opaqueValueFor(productVersion);
}

const Property<AuthSystem>& ProductFlavour::opaqueProperty() const {
    if (!authSystem.values.empty() || product == nullptr) return authSystem;
    return product->opaqueProperty();
}

bool ProductFlavour::operator<<(const pugi::xml_node& element) {
    readInteger(element, "FlavourValue", value);
    std::string upgrade;
    if (readText(element, "Upgrade", upgrade)) value = upgrade == "Yes" ? -1 : 0;
    readFactoryLibraries(element);
    readSupersessions(element);
    return ProductInfoBase::operator<<(element);
}

// --- ProductInfo ---------------------------------------------------------------------------------------

ProductInfo::ProductInfo(const ProductInfo& other) : ProductInfoBase(other), ProductInfoFields(other) {
    relinkFlavours();
}

ProductInfo& ProductInfo::operator=(const ProductInfo& other) {
    if (this != &other) {
        ProductInfoBase::operator=(other);
        ProductInfoFields::operator=(other);
        relinkFlavours();
    }
    return *this;
}

void ProductInfo::relinkFlavours() {
    for (ProductFlavour& flavour : flavours)
        flavour.product = this;
}

void ProductInfo::clear() {
    ProductInfoBase::clear();
    static_cast<ProductInfoFields&>(*this) = ProductInfoFields();
}

void ProductInfo::setUPID(const std::string& text, uint32_t tag) {
    try {
        upid = toUPID(text);
        upidTag = tag;
    } catch (const std::invalid_argument&) {
        upid = UPID{};
    }
}

int32_t ProductInfo::getFlavourValue(PA::SNPID snpid) const {
    if (!snpid.isValid()) return 0;
    for (const ProductFlavour& flavour : flavours)
        if (flavour.hasSNPID(snpid)) return flavour.getFlavourValue(snpid);
    return 0;
}

const ProductInfoBase* ProductInfo::findFlavourOrSelf(PA::SNPID snpid) const {
    for (const ProductFlavour& flavour : flavours)
        if (flavour.hasSNPID(snpid)) return &flavour;
    return hasSNPID(snpid) ? this : nullptr;
}

bool ProductInfo::isQBXEnabled(const GP::Version& version) const {
    if (!qbxEnabled) return false;
    return qbxEnabled->range.contains(version) ? qbxEnabled->enabled : !qbxEnabled->enabled;
}

uint32_t ProductInfo::getPoweredBy() const {
    return type == ProductTypeNone || type == ProductTypeContent ? poweredBy : 0;
}

uint32_t ProductInfo::getPluginId(bool effects) const {
    const auto it = pluginIds.find(effects);
    return it == pluginIds.end() ? 0 : it->second;
}

std::optional<UPID> ProductInfo::getVST3Id(bool effects) const {
    const auto it = vst3Ids.find(effects);
    if (it == vst3Ids.end()) return std::nullopt;
    return it->second;
}

const ApplicationList& ProductInfo::getApplicationEntries(const GP::Version& version) const {
    return RD3::getApplicationEntries(relevance, version);
}

PA::ApplicationRelevance ProductInfo::getApplicationRelevance(const GP::Version& version) const {
    return toApplicationRelevance(relevanceRangeFor(relevance, version),
                                  RD3::getApplicationEntries(relevance, version));
}

std::vector<PA::ApplicationRelevance> ProductInfo::getApplicationRelevanceList() const {
    std::vector<PA::ApplicationRelevance> list;
    for (const auto& [range, entries] : relevance)
        list.push_back(toApplicationRelevance(range, entries));
    return list;
}

void ProductInfo::readPluginIDs(const pugi::xml_node& element) {
    for (const pugi::xml_node& child : element.children("PluginID")) {
        const bool effects = GP::equalsIgnoreCaseAscii(child.attribute("fx").value(), "true");
        uint32_t number = 0;
        if (!parseUIntText(child.child_value(), number)) continue;
        pluginIds.emplace(effects, number);
    }
}

bool ProductInfo::readVST3IDs(const pugi::xml_node& element) {
    for (const pugi::xml_node& child : element.children("VST3ID")) {
        const bool effects = GP::equalsIgnoreCaseAscii(child.attribute("fx").value(), "true");
        try {
            vst3Ids.emplace(effects, toUPID(child.child_value()));
        } catch (const std::invalid_argument& e) {
            log(fmt::format("Invalid VST3ID format detected: {}", e.what()), LogWarning);
        } catch (const std::exception& e) {
            log(fmt::format("Invalid UUID format detected: {}", e.what()), LogWarning);
        }
    }
    return false;
}

uint32_t ProductInfo::readPoweredBy(const pugi::xml_node& element) {
    if (!relevance.empty() || !element.child("PoweredBy")) return 0;
    std::string engineName;
    if (element.child("Engine")) {
        readText(element, "Engine", engineName);
        std::string versionText;
        if (readText(element, "Version", versionText)) engineVersion = parseVersionText(versionText);
    } else {
        readText(element, "PoweredBy", engineName);
    }
    if (engineName.empty()) return 0;
    return productFamilyTable().numberFor(engineName);
}

bool ProductInfo::operator<<(const pugi::xml_node& element) {
    log("ProductInfo::<<", LogStep);
    clear();
    if (const pugi::xml_attribute version = element.attribute("version")) formatVersion = version.as_uint(0);
    if (const pugi::xml_attribute hash = element.attribute("hash"))
        checksum = hash.value();
    else
        report("No checksum found in product info", LogWarning);
    if (!ProductInfoBase::operator<<(element)) return false;
    return readProductPart(element);
}

bool ProductInfo::readProductPart(const pugi::xml_node& element) {
    std::string text;
    if (readText(element, "UPID", text) && !text.empty()) {
        setUPID(text, 0);
        upidProvisional = false;
    }
    if (upid.is_nil()) {
        report("Invalid or no UPID found in product info", LogError);
        upidProvisional = true;
    }
    if (readText(element, "Type", text)) type = productTypeValue(text);
    if (!bundleMembers.empty() && type == ProductTypeNone) {
        report("Detected bundle member declaration for product of undefined type", LogDetail);
        type = ProductTypeBundle;
    }
    internalName = name;
    readText(element, "InternalName", internalName);
    if (!checksum.empty()) readText(element, "PS", ps);
    if (const pugi::xml_node family = admittedChild(element, "ProductFamily")) productFamily.readXml(family);
    readText(element, "Company", company);
    readText(element, "Vendor", vendor);
    if (const pugi::xml_node node = admittedChild(element, "Icon")) icon.readXml(node);
    if (const pugi::xml_node node = admittedChild(element, "Header")) header.readXml(node);

    regKey.readValues(element);
    if (!regKey.isPresent() && type != ProductTypeDriver) {
        report("No RegKey given for product " + name, LogWarning);
        regKey.setValue(name);
    }
    if (!bundleMembers.empty()) readInteger(element, "BundleValue", value);

    for (const pugi::xml_node& flavourNode : element.children("Flavour")) {
        flavours.emplace_back(this);
        flavours.back().notification = notification;
        if (!(flavours.back() << flavourNode)) flavours.pop_back();
    }
    if (const pugi::xml_node specific = element.child("ProductSpecific"))
        productSpecificValues.readXml(specific);

    for (const ProductFlavour& flavour : flavours) {
        for (const PA::SNPID& snpid : flavour.snpids) {
            if (hasSNPID(snpid)) continue;
            report(name + fmt::format(" - Sanity check failed: Flavour PID not in parent PID list: {}",
                                      snpid.getValue()),
                   LogError);
            snpids.insert(snpid);
        }
    }
    readSupersessions(element);

    switch (type) {
    case ProductTypeNone:
        report(name + "- no <Type> tag in product info.", LogWarning);
        [[fallthrough]];
    case ProductTypeContent:
        readContentPart(element);
        return true;
    case ProductTypeApp:
        if (readText(element, "HostMode", text)) hostMode = hostModeValue(text);
        [[fallthrough]];
    case ProductTypePlugin:
        if (binName.values.empty()) report("No binary name defined for application " + name, LogError);
        if (!readApplicationNumber(element)) return false;
        if (authAppId != 0) {
            readText(element, "FileExtension", fileExtension);
            if (fileExtension.empty())
                report(name + " - no file extension specified for application", LogWarning);
        }
        readPluginIDs(element);
        readVST3IDs(element);
        readFactoryLibraries(element);
        return true;
    case ProductTypeBundle:
        if (bundleMembers.empty())
            report(name + "- no bundle members defined for bundle product", LogWarning);
        return true;
    default:
        return true;
    }
}

bool ProductInfo::readApplicationNumber(const pugi::xml_node& element) {
    const std::string& key = productFamily.name.empty() ? internalName : productFamily.name;
    std::string text;
    uint32_t count = 0;
    if (readText(element, "AuthAppID", text) && parseCountText(text, count)) {
        if (count == 0 || count > maxApplicationNumber) {
            report(name + " - invalid AuthAppID specified for application", LogError);
            return false;
        }
        authAppId = count;
        if (!key.empty()) productFamilyTable().add(count, key);
        return true;
    }
    authAppId = productFamilyTable().numberFor(key);
    return true;
}

void ProductInfo::readContentPart(const pugi::xml_node& element) {
    readText(element, "Website", website);
    readRelevance(relevance, element);
    if (const pugi::xml_node qbx = element.child("QBXEnabled")) {
        QBXEnabled flag;
        flag << qbx;
        qbxEnabled = std::move(flag);
    }

    if (!relevance.empty()) {
        const auto& [range, entries] = *relevance.begin();
        unsigned flags = 0;
        for (const ApplicationEntry& entry : entries) {
            if (entry.nativeContent) {
                flags |= 1u;
                poweredBy = entry.application;
            }
            if (entry.application == 5) flags |= 2u;
            if (entry.application == 10) flags |= 4u;
        }
        PlatformCondition condition;
        condition.target = standaloneTarget;
        condition.minVersion = range.minVersion;
        condition.maxVersion = range.maxVersion;
        visibility.values.emplace_back(condition, flags);
        if (poweredBy == 0 && !entries.empty()) poweredBy = entries.front().application;
        return;
    }

    poweredBy = readPoweredBy(element);
    visibility.readValues(element);
    for (const auto& [condition, flags] : visibility.values) {
        if (flags == 0) continue;
        VersionRange range{condition.minVersion, condition.maxVersion};
        range.normalise();
        // Without a powering application there is nothing to name as the native one.
        if ((flags & 1u) != 0 && poweredBy != 0) addRelevanceEntry(relevance, range, {poweredBy, {}, true});
        if ((flags & 2u) != 0) addRelevanceEntry(relevance, range, {5, {}, false});
    }
}

} // namespace OV::RD3
