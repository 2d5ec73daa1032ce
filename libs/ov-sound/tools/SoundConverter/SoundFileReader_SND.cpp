// The chunk walk over compressed sound and performance documents.
#include "ov-sound/tools/SoundConverter/SoundFileReader_SND.h"

#include "gp/CompressedStorage_GP.h"
#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"

#include <utility>

namespace OV::SND {

using OV::GP::fourCC;

// Drives a reader through the chunks of a compressed document until a closing chunk, the reader's
// "done" or the end of the document. walkSoundDocument ties walk and reader together and leaves
// the loop to walkChunks, which lets the reader accept the first chunk, demands 'info' next and
// then offers it the chunks it meets. The lower-case id of the first chunk picks the upper-case id
// that ends the walk; for an id without one the answer is 0 and the walk has no closing chunk to
// look for.
uint32_t closingChunkId(uint32_t openingId) {
    switch (openingId) {
    case fourCC("ssnd"):
        return fourCC("SSND");
    case fourCC("vsnd"):
        return fourCC("VSND");
    case fourCC("vifx"):
        return fourCC("VIFX");
    case fourCC("vmid"):
        return fourCC("VMID");
    case fourCC("vsp "):
        return fourCC("VSP ");
    case fourCC("chan"):
        return fourCC("CHAN");
    case fourCC("clbd"):
        return fourCC("CLBD");
    case fourCC("slot"):
        return fourCC("SLOT");
    default:
        return 0;
    }
}

namespace {

// Where the walk stands: the position in the document's content and on the file under it. A step
// that moves neither would repeat for ever.
std::pair<int64_t, int64_t> placeOf(GP::CompressedStorage& storage) {
    // Without a target, -1 stands on both sides of the comparison and the content position alone
    // decides.
    GP::IStorage* target = storage.getTarget();
    return {storage.tell64(), target ? target->tell64() : -1};
}

int32_t walkChunks(SoundDocumentWalk& walk, GP::CompressedStorage& storage, GP::Stream& stream,
                   ISoundFileReader& reader) {
    const uint32_t first = storage.getChunkTag();
    // The two early returns here bypass completeRead, so the reader is not told that such a walk
    // ended.
    if (!reader.beginDocument(first, stream, walk.documentVersion)) return 4;
    if (storage.getChunkTag() != fourCC("info")) return 3;
    const uint32_t closing = closingChunkId(first);
    reader.beginChunks(walk.documentVersion);
    uint32_t depth = 1;
    int32_t result = 0;
    for (;;) {
        // A stream that failed under the walk is a failed read, not a finished one.
        if (stream.hasFailed()) {
            result = 4;
            break;
        }
        const uint32_t current = storage.getChunkTag();
        if (stream.hasFailed()) {
            result = 4;
            break;
        }
        // The storage names no further chunk at the end of the document.
        if (stream.isAtEnd() || current == GP::CompressedStorage::methodNone) break;
        // Chunks of the first one's kind can nest: with 'vsnd' first, a second 'vsnd' raises depth
        // to 2, the next 'VSND' lowers it to 1 and the one after that ends the walk. Closing
        // chunks are skipped here and do not reach the reader.
        if (closing != 0) {
            if (current == closing) {
                storage.skipChunk();
                if (depth == 1) break;
                --depth;
                continue;
            }
            if (current == first) ++depth;
        }
        const auto before = placeOf(storage);
        const int32_t answer = reader.readChunk(current, stream, storage.getChunkSize());
        if (answer == ISoundFileReader::ChunkDone) break;
        if (answer == ISoundFileReader::ChunkSkip) {
            storage.skipChunk();
            if (stream.hasFailed()) {
                result = 4;
                break;
            }
        } else if (answer != ISoundFileReader::ChunkConsumed) {
            result = 4;
            break;
        }
        if (placeOf(storage) == before) {
            result = 4;
            break;
        }
    }
    reader.completeRead(result == 0);
    return result;
}

} // namespace

int32_t walkSoundDocument(SoundDocumentWalk& walk, GP::CompressedStorage& storage, GP::Stream& stream,
                          ISoundFileReader& reader) {
    walk.storage = &storage;
    walk.stream = &stream;
    ++walk.useCount;
    auto* base = dynamic_cast<ReaderWriterBase*>(&reader);
    // A nested walk takes the reader over and the outer one gets it back afterwards; a reader
    // without ReaderWriterBase is driven all the same.
    SoundDocumentWalk* previous = base ? std::exchange(base->currentWalk, &walk) : nullptr;
    const int32_t result = walkChunks(walk, storage, stream, reader);
    if (base) base->currentWalk = previous;
    if (--walk.useCount == 0) {
        walk.storage = nullptr;
        walk.stream = nullptr;
    }
    return result;
}

} // namespace OV::SND
