// A resource package: the unit that the resource manager copies into its folder and whose version the
// engine database remembers per vendor, product and type. A plain value.
#pragma once

#include "gp/Version_GP.h"

#include <string>

namespace OV::RD3 {

class ResourcePackageInfo {
public:
    ResourcePackageInfo() = default;
    // The version text counts only when it is pure 7-bit ASCII; otherwise, or when it does not parse, the
    // version is empty.
    ResourcePackageInfo(const std::string& versionText, std::string vendorName, std::string productName,
                        std::string typeName);

    // The product alone when there is no vendor, else vendor, a bar and product.
    std::string makeLevel1Key() const;

    GP::Version version;
    std::string vendor; // empty for the maker's own products
    std::string product;
    std::string type;
};

} // namespace OV::RD3
