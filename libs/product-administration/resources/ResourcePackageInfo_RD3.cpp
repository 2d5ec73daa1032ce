// The resource package record's derived forms.
#include "product-administration/resources/ResourcePackageInfo_RD3.h"

#include "product-administration/client/Constants_PA.h"

#include "product-administration/productinfo/PlatformCondition_RD3.h"

#include "gp/TextConversion_GP.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "ovxml/v1/XmlElement_OVXML.h"

#include <optional>

namespace OV::RD3 {

// Holds a package's identity and version and converts it to and from its XML document. write
// produces what read takes back, while matches compares a document with the record more loosely.
// Both readers pick child texts through one helper that honours the platform conditions on the
// elements.
ResourcePackageInfo::ResourcePackageInfo(const std::string& versionText, std::string vendorName,
                                         std::string productName, std::string typeName)
    : version(GP::parseVersionString(GP::asciiOrEmpty(versionText))), vendor(std::move(vendorName)),
      product(std::move(productName)), type(std::move(typeName)) {}

// Vendor V and product P give the two joined by the separator, product P alone gives "P".
// updateResources uses the result as the location part of its cache prefix.
std::string ResourcePackageInfo::makeLevel1Key() const {
    if (vendor.empty()) return product;
    return vendor + std::string(PA::locationSeparator) + product;
}

namespace {

// The text of the last child of that name that applies to the running system; nothing when none does.
std::optional<std::string> admittedText(const OVXML::Element& root, const char* name) {
    std::optional<std::string> found;
    // A copy of the root serves as cursor: the first step moves it to a child, the later ones to
    // the siblings.
    OVXML::Element child = root;
    for (bool more = OVXML::toFirstChildElement(child); more; more = OVXML::toNextSiblingElement(child))
        if (OVXML::hasName(child, name) && elementAppliesToSystem(child, runningSystemVersion()))
            found = OVXML::getTextOrEmpty(child);
    return found;
}

std::string lowerCased(std::string text) {
    GP::toLowerUtf8(text);
    return text;
}

// Strips spaces only; tabs and line ends stay. For "  ab " first is 2 and the last non-blank is 3,
// so two characters are taken.
std::string trimmedBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text of nothing but blanks ends here, since substr would throw with npos as its start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

bool ResourcePackageInfo::write(OVXML::Document& document) const {
    OVXML::Element root;
    if (!document.create("resource") || !document.getRootElement(root)) return false;
    OVXML::setAttributeString(root, "version", version.toText(4));
    OVXML::Element child;
    // Left out when empty; read turns a missing vendor into an empty one again.
    if (!vendor.empty()) OVXML::addChildElement(root, "vendor", vendor.c_str(), &child);
    OVXML::addChildElement(root, "name", product.c_str(), &child);
    OVXML::addChildElement(root, "type", type.c_str(), &child);
    return true;
}

bool ResourcePackageInfo::read(const OVXML::Document& document) {
    OVXML::Element root;
    std::string versionText;
    if (!document.getRootElement(root) || OVXML::getElementName(root) != "resource" ||
        !OVXML::getAttribute(root, "version", versionText))
        return false;
    // Name and type are fetched into locals first, because a failure must leave the record
    // unchanged.
    const std::optional<std::string> foundName = admittedText(root, "name");
    const std::optional<std::string> foundType = admittedText(root, "type");
    if (!foundName || !foundType) return false;
    version = GP::parseVersionString(GP::asciiOrEmpty(versionText));
    vendor = admittedText(root, "vendor").value_or(std::string());
    product = *foundName;
    type = *foundType;
    return true;
}

bool ResourcePackageInfo::matches(const OVXML::Document& document) {
    OVXML::Element root;
    if (!document.getRootElement(root) || OVXML::getElementName(root) != "resource") return false;
    std::string versionText;
    if (!OVXML::getAttribute(root, "version", versionText)) return false;
    // Taken over before the comparisons, so the version changes even when the answer is false.
    version = GP::parseVersionString(GP::asciiOrEmpty(versionText));

    const std::string foundVendor = admittedText(root, "vendor").value_or(std::string());
    if (!foundVendor.empty() && !vendor.empty() &&
        (foundVendor.size() != vendor.size() || lowerCased(foundVendor) != lowerCased(vendor)))
        return false;
    const std::optional<std::string> foundName = admittedText(root, "name");
    if (!foundName || lowerCased(*foundName) != lowerCased(product)) return false;
    const std::optional<std::string> foundType = admittedText(root, "type");
    // Only this record's type is trimmed: " Presets " here matches "presets" in the document, but
    // blanks in the document's type prevent a match.
    return foundType && lowerCased(*foundType) == lowerCased(trimmedBlanks(type));
}

} // namespace OV::RD3
