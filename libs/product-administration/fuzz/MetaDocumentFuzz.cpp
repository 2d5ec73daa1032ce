// Fuzz entry: arbitrary bytes as a resource package's ".meta" document, read into a package record the way
// the resource manager reads one (root "resource", its version, vendor, name and type, repeated children
// and their platform conditions) and matched against a package. A document that reads is written again
// and must read back to the same record. Seeds are documents our own writer makes. Any crash, leak, hang or
// escaping exception is a finding.
#include "product-administration/resources/ResourcePackageInfo_RD3.h"

#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::MetaDocumentFuzz {

namespace {

using OV::RD3::ResourcePackageInfo;

bool same(const ResourcePackageInfo& a, const ResourcePackageInfo& b) {
    return a.version.toText(4) == b.version.toText(4) && a.vendor == b.vendor && a.product == b.product &&
           a.type == b.type;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    OV::OVXML::Document document;
    if (!document.parseBuffer(data, size)) return 0;
    ResourcePackageInfo wanted("1.0.0.0", "Acme", "grand", "pictures");
    wanted.matches(document);
    ResourcePackageInfo read;
    if (!read.read(document)) return 0;
    OV::OVXML::Document written;
    if (!read.write(written)) __builtin_trap();
    std::string text;
    if (!written.serialize(text)) __builtin_trap();
    OV::OVXML::Document again;
    ResourcePackageInfo back;
    if (!again.parseBuffer(text) || !back.read(again) || !same(read, back)) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    std::vector<std::vector<uint8_t>> out;
    for (const ResourcePackageInfo& package :
         {ResourcePackageInfo("1.2.3.4", "Acme", "Grand", "pictures"),
          ResourcePackageInfo("2.0", "", "Halvion", "wavetables"),
          ResourcePackageInfo("0.0.0.1", "Caf\xc3\xa9", "Kl\xc3\xa4nge", "Sounds")}) {
        OV::OVXML::Document document;
        std::string text;
        if (package.write(document) && document.serialize(text)) out.emplace_back(text.begin(), text.end());
    }
    return out;
}

} // namespace OV::FUZZ::MetaDocumentFuzz
