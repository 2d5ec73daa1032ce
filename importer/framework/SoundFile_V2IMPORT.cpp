// The document loop and the load operations.
#include "importer/framework/SoundFile_V2IMPORT.h"

#include "gp/CompressedStream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"

namespace OV::V2IMPORT {

namespace {

// The reader's context for the duration of one loop, the previous one back on every exit.
class ReaderContextScope {
public:
    // The previous context is taken before the new one is set, so a reader entered again for a
    // nested document gets its outer context back when the inner loop ends.
    ReaderContextScope(ISoundFileReader& reader, SoundFile* context)
        : reader_(reader), previous_(reader.context()) {
        reader_.setContext(context);
    }
    ~ReaderContextScope() { reader_.setContext(previous_); }
    ReaderContextScope(const ReaderContextScope&) = delete;
    ReaderContextScope& operator=(const ReaderContextScope&) = delete;

private:
    ISoundFileReader& reader_;
    SoundFile* previous_;
};

bool streamUsable(GP::Stream& stream) {
    return stream.storage && !stream.hasFailed() && !stream.isAtEnd();
}

// Expects nesting to be raised already by readDocument. The refusals before the loop return
// without endDocument; once beginContent has run, each break out of the loop leads to endDocument.
std::int32_t walkDocument(SoundFile& context, GP::CompressedStorage& storage, GP::Stream& stream,
                          ISoundFileReader& reader) {
    // This read is already counted, so eight reads on one context pass and a ninth is refused
    // before the reader is asked.
    if (context.nesting > maximumDocumentNesting) return eLoadFailed;
    const std::uint32_t openingTag = storage.getChunkTag();
    if (!reader.beginDocument(openingTag, stream, context.version)) return eLoadFailed;
    // beginDocument may have consumed the opening chunk's header, so the tag is fetched anew. The
    // info chunk is only checked here, not skipped: the loop offers it to the reader as its first
    // chunk.
    if (storage.getChunkTag() != infoChunkTag) return eLoadWrongKind;

    const std::uint32_t closingTag = closingTagOf(openingTag);
    reader.beginContent(context.version);
    // The opening chunk counts as level 1. Inside 'vsnd', an inner 'vsnd' makes it 2, the inner
    // 'VSND' brings it back to 1 and still goes to the reader, and the next 'VSND' reaches 0 and
    // ends the loop.
    std::int32_t depth = 1;
    std::int32_t result = eLoadRead;
    for (;;) {
        if (!streamUsable(stream)) break;
        const std::uint32_t tag = storage.getChunkTag();
        // No further chunk header: the document ends with its data.
        if (tag == GP::CompressedStorage::methodNone) break;
        if (closingTag != 0) {
            if (tag == closingTag && --depth == 0) {
                // Steps past the closing chunk, so that an outer loop on the same storage goes on
                // with what follows it.
                storage.skipChunk();
                break;
            }
            if (tag == openingTag && ++depth > maximumDocumentNesting) {
                result = eLoadFailed;
                break;
            }
        }
        const std::uint32_t length = storage.getChunkSize();
        const std::int64_t start = storage.tell64();
        // Stays an error when the position is negative: no bound can be formed then, and the load
        // fails without asking the reader.
        std::int32_t answer = eChunkError;
        if (start >= 0) {
            // The sum is formed in 64 bits, so a large length cannot wrap it. The bound ends with
            // this block, before any skipping.
            ChunkBoundScope bound(&storage, static_cast<std::uint64_t>(start) + length);
            answer = reader.readChunk(tag, stream, length);
        }
        if (answer == eChunkDone) break;
        if (answer == eChunkContinue) {
            // The rest of a chunk its reader left is offered again; one it took nothing of is
            // passed over, so that every turn of the loop moves on.
            if (streamUsable(stream) && storage.tell64() == start)
                answer = eChunkSkip;
            else
                continue;
        }
        if (answer == eChunkSkip) {
            storage.skipChunk();
            if (stream.hasFailed()) {
                result = eLoadFailed;
                break;
            }
            continue;
        }
        // eChunkError and any value outside eChunkAnswer end here.
        result = eLoadFailed;
        break;
    }
    reader.endDocument(result == eLoadRead);
    return result;
}

} // namespace

std::uint32_t closingTagOf(std::uint32_t openingTag) {
    switch (openingTag) {
    case GP::fourCC("vsnd"):
    case GP::fourCC("ssnd"):
    case GP::fourCC("vmid"):
    case GP::fourCC("vifx"):
    case GP::fourCC("slot"):
    case GP::fourCC("chan"):
    case GP::fourCC("clbd"):
    case GP::fourCC("vsp "): {
        std::uint32_t closing = 0;
        // Each byte is changed in its own place and only a to z are touched, so 'vsp ' gives 'VSP
        // ' with its blank kept.
        for (int shift = 24; shift >= 0; shift -= 8) {
            std::uint32_t letter = (openingTag >> shift) & 0xFF;
            if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
            closing |= letter << shift;
        }
        return closing;
    }
    default:
        // Zero turns off the level counting in walkDocument; such a document ends by the reader's
        // answer or with its data.
        return 0;
    }
}

std::int32_t readDocument(SoundFile& context, GP::CompressedStorage& storage, GP::Stream& stream,
                          ISoundFileReader& reader) {
    context.storage = &storage;
    context.stream = &stream;
    ++context.nesting;
    std::int32_t result = eLoadFailed;
    {
        ReaderContextScope scope(reader, &context);
        result = walkDocument(context, storage, stream, reader);
    }
    // A nested read that returns to 1 leaves storage and stream set for the loop around it.
    if (--context.nesting == 0) {
        context.storage = nullptr;
        context.stream = nullptr;
    }
    return result;
}

std::int32_t readOpenedDocument(GP::CompressedStream& document, ISoundFileReader& reader) {
    std::uint32_t version = 0;
    const std::int32_t header = document.compressedStorage.checkDocumentHeader(version);
    if (document.compressedStorage.isOpen() && document.compressedStorage.state != GP::IStorage::StateError)
        document.setByteOrder(document.compressedStorage.getByteOrder());
    if (header == GP::CompressedStorage::NewerDocument) return eLoadNewerDocument;
    // An old header without a document type (0) is refused like every other answer.
    if (header != GP::CompressedStorage::HeaderMatches) return eLoadWrongKind;
    // Lives for this call only, so a reader must not keep its address; ReaderContextScope has put
    // the earlier context back by then.
    SoundFile context;
    context.version = version;
    return readDocument(context, document.compressedStorage, document, reader);
}

std::int32_t loadDocument(GP::Stream& source, ISoundFileReader& reader) {
    GP::CompressedStream document;
    if (!document.create(source, soundDocumentTypeName, highestDocumentVersion)) return eLoadCannotOpen;
    return readOpenedDocument(document, reader);
}

std::int32_t loadDocumentFile(const std::filesystem::path& path, ISoundFileReader& reader) {
    GP::CompressedFileStream document;
    if (!document.create(path, GP::IStorage::ModeRead, soundDocumentTypeName, highestDocumentVersion))
        return eLoadCannotOpen;
    return readOpenedDocument(document, reader);
}

} // namespace OV::V2IMPORT
