// Fuzz entry: arbitrary bytes as XML text and as a framed XML blob in a stream, parsed and walked
// the way readers do (every element's name, attributes and text), then written back. Seeds are
// documents our own writer serialises.
#include "gp/MemoryStream_GP.h"
#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::XmlDocumentFuzz {

namespace {

using OV::OVXML::Document;
using OV::OVXML::Element;

void ensureInitialized() {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
}

// Depth-first over the elements, at most a few thousand of them.
void walk(const Document& document) {
    Element element;
    if (!document.getRootElement(element)) return;
    int visited = 0;
    std::string text;
    for (;;) {
        if (++visited > 4096) return;
        OV::OVXML::getElementName(element);
        OV::OVXML::getText(element, text);
        OV::OVXML::getAttribute(element, "name", text);
        Element child = element;
        if (OV::OVXML::toFirstChildElement(child)) {
            element = child;
            continue;
        }
        while (!OV::OVXML::toNextSiblingElement(element)) {
            if (!OV::OVXML::toParent(element) || element == Element{}) return;
            Element root;
            if (document.getRootElement(root) && root == element) return;
        }
    }
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    ensureInitialized();
    {
        Document document;
        if (document.parseBuffer(data, size)) {
            walk(document);
            std::string text;
            document.serialize(text);
        }
    }
    {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
        Document document;
        if (document.read(stream)) walk(document);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    ensureInitialized();
    std::vector<std::vector<uint8_t>> out;
    Document document;
    if (!document.create("Preset")) return out;
    Element root;
    document.getRootElement(root);
    OV::OVXML::setAttribute(root, "name",
                            "Gr\xC3\xB6\xC3\x9F"
                            "e");
    Element child;
    OV::OVXML::addChildElement(root, "Stage", "0.25", &child);
    OV::OVXML::setAttribute(child, "index", "3");
    OV::OVXML::addChildElement(root, "Text", "a &amp; b < c", nullptr);
    std::string text;
    if (document.serialize(text)) out.emplace_back(text.begin(), text.end());
    OV::GP::MemoryStream blob;
    blob.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
    if (document.write(blob, true))
        out.emplace_back(blob.memoryStorage.data(),
                         blob.memoryStorage.data() + blob.memoryStorage.getPosition());
    return out;
}

} // namespace OV::FUZZ::XmlDocumentFuzz
