// The checksum of a product information: a SHA-1 digest over a canonical text of its identifying values
// and the build's salt. It tells whether a document was changed after its checksum was made; since the salt
// is part of every build, anyone can make a matching checksum, so it is no proof of authorship.
#include "product-administration/productinfo/ProductInfo_RD3.h"

#include "product-administration/productinfo/ChecksumSalt_RD3.h"

#include "gp/TextDigest_GP.h"

#include <fmt/format.h>

#include <algorithm>

namespace OV::RD3 {

namespace {

// Version bounds always take four parts, unset ones included ("0.0.0.0").
std::string boundText(const GP::Version& version) {
    return version.toText(4);
}

void appendSorted(std::string& text, std::vector<std::string> pieces) {
    std::sort(pieces.begin(), pieces.end());
    for (const std::string& piece : pieces)
        text += piece;
}

} // namespace

std::string ProductInfo::canonicalText() const {
    std::string text = std::to_string(formatVersion);
    text += toString(upid);

    std::vector<std::string> pieces;
    for (const auto& [condition, number] : opaqueProperty().values)
        pieces.push_back(std::to_string(static_cast<int32_t>(number)) + boundText(condition.minVersion) +
                         boundText(condition.maxVersion));
    appendSorted(text, std::move(pieces));

    for (const PA::SNPID& snpid : snpids)
        text += snpid.toString();

    text += regKey.value();
    pieces.clear();
    for (const auto& [condition, key] : regKey.values)
        pieces.push_back(key + std::to_string(static_cast<uint32_t>(condition.platform)));
    appendSorted(text, std::move(pieces));

    // Only the first group: further groups may change without touching the checksum.
    pieces.clear();
    if (!relevance.empty())
        for (const ApplicationEntry& entry : relevance.begin()->second)
            pieces.push_back(std::to_string(entry.application) + (entry.nativeContent ? "1" : "0") +
                             boundText(entry.range.minVersion) + boundText(entry.range.maxVersion));
    appendSorted(text, std::move(pieces));

    pieces.clear();
    for (const ProductFlavour& flavour : flavours) {
        std::string piece = std::to_string(flavour.value);
        for (const PA::SNPID& snpid : flavour.snpids)
            piece += fmt::format("{:X}", snpid.getValue());
        const auto& opaque = flavour.opaqueProperty().values;
        piece += std::to_string(opaque.empty() ? 0 : static_cast<int32_t>(opaque.front().second));
        piece += flavour.serial;
        pieces.push_back(std::move(piece));
    }
    appendSorted(text, std::move(pieces));

    text += checksumSalt;
    return text;
}

std::string ProductInfo::computeChecksumText() const {
    return GP::hashToHex(canonicalText(), GP::kDigestSha1);
}

bool ProductInfo::verifyChecksum() {
    if (checksum.empty()) return true;
    if (checksum == computeChecksumText()) return true;
    log(fmt::format("Invalid checksum for {}", internalName), LogError);
    return false;
}

} // namespace OV::RD3
