// A resource package: the unit that the resource manager copies into its folder and whose version the
// engine database remembers per vendor, product and type. A plain value.
#pragma once

#include "gp/Version_GP.h"

#include <string>

namespace OV::OVXML {
class Document;
}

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

    // The package's metadata document (root "resource" with its four-part version, then vendor when there is
    // one, name and type): the document's content is replaced. False only when it yields no root.
    bool write(OVXML::Document& document) const;
    // Whether the document describes this package (vendor without regard to case, an empty one on either side
    // passing; name lower-cased; type lower-cased against this type trimmed); of repeated children the last
    // that applies to the running system counts. Takes the document's version into this record on the way.
    bool matches(const OVXML::Document& document);
    // The document's version, vendor, name and type into this record (the last admitted child of each name);
    // false, with the record unchanged, without a "resource" root, a version, a name or a type.
    bool read(const OVXML::Document& document);

    GP::Version version;
    std::string vendor; // empty for the maker's own products
    std::string product;
    std::string type;
};

} // namespace OV::RD3
