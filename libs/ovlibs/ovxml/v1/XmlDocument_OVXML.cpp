// XML documents over the Xerces DOM: creating, parsing and serialising.
#include "ovxml/v1/XmlDocument_OVXML.h"

#include <algorithm>
#include <memory>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "gp/FileStream_GP.h"
#include "gp/Stream_GP.h"
#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlText_OVXML.h"

using namespace xercesc;

namespace OV::OVXML {
namespace {

// Our documents declare no entities of their own; a handful of expansions is
// plenty, and a low limit stops nested-entity blow-ups long before memory does.
constexpr XMLSize_t kEntityExpansionLimit = 1000;

// The parser is given the address of this object and does not own it, so it has to outlive every
// parser; hence the static.
SecurityManager& parserLimits() {
    static SecurityManager limits;
    // The comma expression sets the limit while the static is initialised, which C++ runs exactly
    // once.
    static const bool configured = (limits.setEntityExpansionLimit(kEntityExpansionLimit), true);
    (void)configured;
    return limits;
}

// Far above any document this program writes; a length field beyond it is
// damage, not data.
constexpr uint64_t kMaxDocumentBytes = 256u << 20;

// Reads exactly size bytes in pieces that grow with what has arrived, so a
// forged length costs no more memory than the storage really holds.
bool readExactly(GP::IStorage& storage, std::string& out, uint64_t size) {
    constexpr uint64_t firstPiece = 64 * 1024;
    out.clear();
    while (out.size() < size) {
        const uint64_t have = out.size();
        // Doubles what has arrived, with 64 KB as the least and the remainder as the most. A size
        // of 200 KB is read as 64, 64 and 72 KB.
        const uint64_t piece = std::min<uint64_t>(std::max<uint64_t>(have, firstPiece), size - have);
        out.resize(have + piece);
        // After a short read out still has the full size of the piece, so its content must be
        // discarded on false.
        if (storage.read(out.data() + have, piece) != piece) return false;
    }
    return true;
}

// Frees the serialiser objects on each way out, early returns and exceptions included. DOM objects
// of this kind are given back with release and not deleted.
struct SerializerParts {
    DOMLSSerializer* serializer = nullptr;
    DOMLSOutput* output = nullptr;
    ~SerializerParts() {
        if (output) output->release();
        if (serializer) serializer->release();
    }
};

} // namespace

Document::~Document() {
    release();
}

// A set parser means the document belongs to it, so releasing both would free the document twice.
// Both pointers are cleared, which makes repeated calls harmless. Element handles into the
// document dangle afterwards.
void Document::release() {
    if (parser) {
        // The parser owns the document it produced.
        delete parser;
    } else if (document) {
        document->release();
    }
    parser = nullptr;
    document = nullptr;
}

// The old content goes first, so a failed call leaves the handle empty. The new document has no
// parser behind it, and release therefore frees it directly. A root name that XML does not allow
// raises a DOMException and ends as false.
bool Document::create(const char* rootName) {
    release();
    if (!isInitialized() || !rootName) return false;
    try {
        DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"Core");
        if (!impl) return false;
        document = impl->createDocument(nullptr, DETAIL::toXmlText(rootName).c_str(), nullptr,
                                        XMLPlatformUtils::fgMemoryManager);
    } catch (const DOMException&) {
        document = nullptr;
    } catch (const XMLException&) {
        document = nullptr;
    }
    return document != nullptr;
}

bool Document::parseBuffer(const void* bytes, size_t size) {
    release();
    if (!isInitialized()) return false;
    try {
        // Held by a unique_ptr until the parse has succeeded, so a refusal or an exception frees
        // the parser together with its partial document.
        auto p = std::make_unique<XercesDOMParser>(nullptr, XMLPlatformUtils::fgMemoryManager);
        p->setValidationScheme(XercesDOMParser::Val_Never);
        p->setLoadExternalDTD(false);
        // Nothing outside the buffer is ever fetched: no external entities, no
        // network or file access on behalf of a document.
        p->setDisableDefaultEntityResolution(true);
        p->setSecurityManager(&parserLimits());
        // The final false leaves the bytes with the caller; they are needed only until parse
        // returns.
        MemBufInputSource source(static_cast<const XMLByte*>(bytes), size, "XMLParser", false);
        p->parse(source);
        // Without an error handler the parser keeps what it built up to an
        // error; such a partial document is refused as a whole.
        if (p->getErrorCount() != 0 || !p->getDocument()) return false;
        document = p->getDocument();
        // Ownership passes to the handle only here, after the last check that can refuse the
        // document.
        parser = p.release();
        return true;
    } catch (const XMLException& e) {
        DETAIL::logReadError(DETAIL::fromXmlText(e.getMessage()));
    } catch (const DOMException& e) {
        DETAIL::logReadError(DETAIL::fromXmlText(e.getMessage()));
    } catch (const SAXException& e) {
        DETAIL::logReadError(DETAIL::fromXmlText(e.getMessage()));
    } catch (const OutOfMemoryException&) {
        DETAIL::logReadError("out of memory");
    } catch (const std::exception& e) {
        DETAIL::logReadError(e.what());
    }
    release();
    return false;
}

// With a size, that many bytes of bare text are read from the current position. With 0, a header
// of three 32-bit numbers comes first and supplies the length. Both ways share the size limit, and
// the handle is empty after any failure.
bool Document::read(GP::Stream& stream, uint32_t size) {
    release();
    if (!stream.storage || stream.hasFailed()) return false;
    uint64_t length = size;
    if (size == 0) {
        const uint32_t tag = stream.readUInt32();
        const uint32_t version = stream.readUInt32();
        length = stream.readUInt32();
        // Versions 0 and 1 are accepted; a higher one may have a layout this reader does not know.
        if (stream.hasFailed() || tag != kBlobTag || version > kBlobVersion) return false;
    }
    if (length > kMaxDocumentBytes) return false;
    std::string bytes;
    // A blob cut short is damaged; parsing what arrived could accept half a document.
    if (!readExactly(*stream.storage, bytes, length)) return false;
    return parseBuffer(bytes);
}

bool Document::readFile(const std::filesystem::path& path) {
    release();
    try {
        GP::FileStream file;
        if (!file.fileStorage.open(path, GP::IStorage::ModeRead) || file.hasFailed()) return false;
        // The size is found by seeking to the end, and the position must return to the start
        // before read takes over.
        file.storage->seek64(0, GP::IStorage::FromEnd);
        const int64_t size = file.storage->tell64();
        file.storage->seek64(0, GP::IStorage::FromStart);
        if (size < 0 || uint64_t(size) > kMaxDocumentBytes || file.hasFailed()) return false;
        // The limit of 256 MB checked above fits in 32 bits, so the cast loses nothing. An empty
        // file passes 0 and is therefore examined for a blob header.
        return read(file, uint32_t(size));
    } catch (const std::exception&) {
        return false;
    }
}

// Serialises into memory first, because the header needs the length before the text and a failed
// serialisation must leave the stream untouched. The header is the one read expects when its size
// is 0; without it, the reader has to be told the length.
bool Document::write(GP::Stream& stream, bool withHeader) {
    std::string text;
    if (!serialize(text)) return false;
    if (withHeader) {
        // The length field has 32 bits, and a longer text would be framed with a wrong length.
        if (text.size() > 0xFFFFFFFFu) DETAIL::stopFatally("OVXML", 937);
        stream.writeUInt32(kBlobTag);
        stream.writeUInt32(kBlobVersion);
        stream.writeUInt32(uint32_t(text.size()));
    }
    if (!text.empty() && stream.write(text.data(), text.size()) != text.size()) return false;
    return !stream.hasFailed();
}

bool Document::writeFile(const std::filesystem::path& path) {
    try {
        GP::FileStream file;
        if (!file.fileStorage.open(path, GP::IStorage::ModeWrite) || file.hasFailed()) return false;
        // Files hold the bare text without a header, since readFile takes the length from the file
        // itself.
        return write(file, false);
    } catch (const std::exception&) {
        return false;
    }
}

bool readDocumentFile(const std::filesystem::path& path, Document& document) {
    return document.readFile(path);
}

bool Document::serialize(std::string& out) const {
    if (!document) return false;
    try {
        // "LS" asks for the load and save feature, which makes the cast to DOMImplementationLS
        // below valid.
        DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
        if (!impl) return false;
        SerializerParts parts;
        parts.serializer = static_cast<DOMImplementationLS*>(impl)->createLSSerializer();
        parts.serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        parts.output = static_cast<DOMImplementationLS*>(impl)->createLSOutput();
        MemBufFormatTarget target(1023);
        parts.output->setByteStream(&target);
        parts.output->setEncoding(u"UTF-8");
        if (!parts.serializer->write(document, parts.output)) return false;
        // The raw buffer belongs to target and disappears with it, so the text is copied out.
        // Until this point out is untouched.
        out.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
        return true;
    } catch (const XMLException&) {
    } catch (const DOMException&) {
    } catch (const OutOfMemoryException&) {
    }
    return false;
}

// An index of -1 finds the first element and skips comments or a document type before it. Other
// indexes count nodes of every kind: with one comment ahead of the root, 0 fails and 1 gives the
// root. The handle changes only on success.
bool Document::getRootElement(Element& out, int32_t index) const {
    if (!document) return false;
    if (index == -1) {
        for (DOMNode* c = document->getFirstChild(); c; c = c->getNextSibling()) {
            if (c->getNodeType() == DOMNode::ELEMENT_NODE) {
                out.node = c;
                return true;
            }
        }
        return false;
    }
    if (index < 0) return false;
    DOMNode* c = document->getChildNodes()->item(static_cast<XMLSize_t>(index));
    if (!c || c->getNodeType() != DOMNode::ELEMENT_NODE) return false;
    out.node = c;
    return true;
}

} // namespace OV::OVXML
