// Fuzz entry: arbitrary bytes as a product-information document, loaded the way the store loads a file and
// read by the store in both modes (every applicable Product element into a product info, the checks, the
// adds). Seeds are documents that the store's own file writer made.
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include "ovxml/v1/Init_OVXML.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace OV::FUZZ::ProductInfoDocumentFuzz {

namespace {

// Pushes parsed bytes through a ProductInfoDB and then uses what the store holds, while seeds runs
// the other way and turns stored product infos back into bytes. fuzzOne ignores every result,
// since only the act of reading, looking up and building checksum texts matters. seeds loads the
// sample below into one store and writes each product info to a single temporary file, whose
// content becomes one seed.
const char* const sampleDocument =
    "<ProductHints spec=\"1.0\">"
    "<Product version=\"4\" minRDVersion=\"0.11\"><Name>Sample</Name>"
    "<UPID>a0000000-0000-4000-8000-000000000001</UPID><Type>content</Type><SNPID>14014A</SNPID>"
    "<RegKey platform=\"linux\">Key</RegKey><AuthSystem minVersion=\"1.0\">3</AuthSystem>"
    "<Relevance maxVersion=\"5.0\"><Application nativeContent=\"true\">7</Application></Relevance>"
    "<Flavour><Name>Lite</Name><FlavourValue>2</FlavourValue><SNPID>14A</SNPID><Serial>S</Serial></Flavour>"
    "</Product>"
    "<Product version=\"1\"><Name>Bundle</Name><Type>bundle</Type><RegKey>B</RegKey>"
    "<Members><Member "
    "addedAt=\"2020-01-02T03:04:05\">140</Member><Bundle><SNPID>141</SNPID></Bundle></Members>"
    "</Product></ProductHints>";

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) return 0;
    // Each mode gets a new store, so the second pass does not meet product infos left by the
    // first.
    for (const bool singleProduct : {false, true}) {
        OV::RD3::ProductInfoDB store;
        OV::RD3::ProductInfo* out = nullptr;
        store.readProductInfos(document, {}, &out, singleProduct, false);
        // 140 is the member number in the sample's bundle, so inputs derived from the sample can
        // reach a real hit.
        store.findBundleProductInfo("140");
        for (const OV::RD3::ProductInfo* info : store.productInfosByInternalName())
            info->computeChecksumText();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    std::vector<std::vector<uint8_t>> out;
    pugi::xml_document sample;
    if (!sample.load_string(sampleDocument)) return out;
    OV::RD3::ProductInfoDB store;
    store.readProductInfos(sample, {}, nullptr, false, false);
    std::string pattern = (std::filesystem::temp_directory_path() / "pa-fuzz-seed-XXXXXX").string();
    // mkstemp replaces the X characters in place, so pattern holds the real path from here on. The
    // descriptor is closed because the writer and the reader both open the file by path.
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) return out;
    ::close(descriptor);
    for (const OV::RD3::ProductInfo* info : store.productInfosByInternalName()) {
        // A failed write is skipped, or the previous product's bytes could be taken as this one's
        // seed.
        if (!store.writeProductInfoFile(pattern, *info)) continue;
        std::ifstream in(pattern, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(pattern);
    return out;
}

} // namespace OV::FUZZ::ProductInfoDocumentFuzz
