// XML documents: a handle that owns either a document it created or the
// parser that produced one, with reading and writing as files, as framed
// blobs inside the program's streams, and from byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

#include "ovxml/v1/XmlElement_OVXML.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

namespace OV::GP {
class Stream;
}

namespace OV::OVXML {

// "XML " with the first character most significant.
inline constexpr uint32_t kBlobTag = 0x584D4C20;
inline constexpr uint32_t kBlobVersion = 1;

class Document {
public:
    Document() = default;
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void release();
    bool create(const char* rootName);

    // size 0: a framed blob (tag, version, length, text) is expected.
    bool read(GP::Stream& stream, uint32_t size = 0);
    bool parseBuffer(const void* bytes, size_t size);
    bool parseBuffer(const std::string& bytes) { return parseBuffer(bytes.data(), bytes.size()); }
    bool readFile(const std::filesystem::path& path);

    bool write(GP::Stream& stream, bool withHeader);
    bool writeFile(const std::filesystem::path& path);
    // The serialised text alone (UTF-8, pretty printed).
    bool serialize(std::string& out) const;

    bool getRootElement(Element& out, int32_t index = -1) const;

    xercesc::DOMDocument* domDocument() const { return document; }
    bool isEmpty() const { return document == nullptr; }

private:
    xercesc::DOMDocument* document = nullptr;
    xercesc::XercesDOMParser* parser = nullptr;
};

bool readDocumentFile(const std::filesystem::path& path, Document& document);

} // namespace OV::OVXML
