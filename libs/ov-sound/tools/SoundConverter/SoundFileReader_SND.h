// The chunk walk over a compressed sound or performance document and the interface of the readers
// it drives. Runs on the calling thread; a reader may be driven by nested walks.
#pragma once

#include <cstdint>

namespace OV::GP {
class CompressedStorage;
class Stream;
} // namespace OV::GP

namespace OV::SND {

class ISoundFileReader {
public:
    enum ChunkAnswer : int32_t { ChunkFailed = 0, ChunkConsumed = 1, ChunkSkip = 2, ChunkDone = 3 };

    // Called with the first chunk; false refuses the document.
    virtual bool beginDocument(uint32_t chunkId, GP::Stream& stream, uint32_t documentVersion) = 0;
    virtual void beginChunks(uint32_t documentVersion) = 0;
    // A ChunkAnswer.
    virtual int32_t readChunk(uint32_t chunkId, GP::Stream& stream, uint32_t chunkSize) = 0;
    virtual void completeRead(bool succeeded) = 0;

protected:
    // Readers live as local objects of their entry points; none is deleted through this interface.
    ~ISoundFileReader() = default;
};

// One running walk. The use count lets nested walks share it; at 0 it forgets storage and stream.
struct SoundDocumentWalk {
    uint32_t documentVersion = 0;
    GP::CompressedStorage* storage = nullptr;
    GP::Stream* stream = nullptr;
    uint32_t useCount = 0;
};

// Common base of chunk readers: the innermost walk driving the reader, none when idle.
class ReaderWriterBase {
public:
    SoundDocumentWalk* currentWalk = nullptr;

protected:
    ~ReaderWriterBase() = default;
};

// The closing chunk id of an opening one ('ssnd' -> 'SSND', ...); 0 for ids that have none.
uint32_t closingChunkId(uint32_t openingId);

// Walks the chunks of the document from its first chunk, which must be followed by an 'info' chunk:
// 0 done (a closing chunk, the reader's "done", the end of the document), 3 no 'info' chunk after the
// first, 4 refused or failed (also a walk that stops advancing, or a stream that fails under it).
int32_t walkSoundDocument(SoundDocumentWalk& walk, GP::CompressedStorage& storage, GP::Stream& stream,
                          ISoundFileReader& reader);

} // namespace OV::SND
