// Reading the older host's documents: the context one document read hands through (nested reads
// share it), the reader interface every object that owns a document implements, the document loop
// that walks the tagged document chunks, and the two load operations (a stream or a file) with
// their results. Owner thread: notifications raised while objects fill are delivered at once.
#pragma once

#include "gp/FourCC_GP.h"

#include <cstdint>
#include <filesystem>

namespace OV::GP {
class CompressedStorage;
class CompressedStream;
class Stream;
} // namespace OV::GP

namespace OV::V2IMPORT {

inline constexpr const char* soundDocumentTypeName = "#OV#ToneCasing#Sound#";
inline constexpr std::uint32_t highestDocumentVersion = 324;
// Same-tag levels inside one document, and document reads running on one context.
inline constexpr std::int32_t maximumDocumentNesting = 8;

inline constexpr std::uint32_t infoChunkTag = GP::fourCC("info");

enum eLoadResult : std::int32_t {
    eLoadRead = 0,
    eLoadCannotOpen = 1,
    eLoadNewerDocument = 2,
    eLoadWrongKind = 3,
    eLoadFailed = 4,
};

enum eChunkAnswer : std::int32_t {
    eChunkError = 0,
    eChunkContinue = 1,
    eChunkSkip = 2,
    eChunkDone = 3,
};

struct SoundFile {
    std::uint32_t version = 0;
    GP::CompressedStorage* storage = nullptr;
    GP::Stream* stream = nullptr;
    // Document loops running on this context; storage and stream are cleared when it drops to 0.
    std::int32_t nesting = 0;
};

// The context of the read a reader takes part in (none outside a read).
class ReaderWriterBase {
public:
    virtual ~ReaderWriterBase() = default;
    SoundFile* context() const { return context_; }
    void setContext(SoundFile* context) { context_ = context; }

private:
    SoundFile* context_ = nullptr;
};

class ISoundFileReader : public ReaderWriterBase {
public:
    // Accepts or refuses the document opened by a chunk of this tag; may read that chunk's header.
    virtual bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) = 0;
    virtual void beginContent(std::uint32_t version) { (void)version; }
    // An eChunkAnswer.
    virtual std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) = 0;
    virtual void endDocument(bool succeeded) { (void)succeeded; }
};

// The closing tag of an opening tag ('vsnd' -> 'VSND' ...); 0 for a tag without one.
std::uint32_t closingTagOf(std::uint32_t openingTag);

// Walks one document from the current chunk: eLoadRead, eLoadWrongKind or eLoadFailed.
std::int32_t readDocument(SoundFile& context, GP::CompressedStorage& storage, GP::Stream& stream,
                          ISoundFileReader& reader);
// A document opened on `document`: header checked, byte order taken, then read. An eLoadResult.
std::int32_t readOpenedDocument(GP::CompressedStream& document, ISoundFileReader& reader);
// The two load operations' common part: an eLoadResult.
std::int32_t loadDocument(GP::Stream& source, ISoundFileReader& reader);
std::int32_t loadDocumentFile(const std::filesystem::path& path, ISoundFileReader& reader);

} // namespace OV::V2IMPORT
