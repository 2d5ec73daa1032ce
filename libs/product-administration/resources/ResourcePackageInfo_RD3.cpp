// The resource package record's derived forms.
#include "product-administration/resources/ResourcePackageInfo_RD3.h"

#include "product-administration/client/Constants_PA.h"

#include "gp/TextConversion_GP.h"

namespace OV::RD3 {

ResourcePackageInfo::ResourcePackageInfo(const std::string& versionText, std::string vendorName,
                                         std::string productName, std::string typeName)
    : version(GP::parseVersionString(GP::asciiOrEmpty(versionText))), vendor(std::move(vendorName)),
      product(std::move(productName)), type(std::move(typeName)) {}

std::string ResourcePackageInfo::makeLevel1Key() const {
    if (vendor.empty()) return product;
    return vendor + std::string(PA::locationSeparator) + product;
}

} // namespace OV::RD3
