// Reading the sound information of older sound and performance documents (compressed chunk
// documents) through the chunk walk: the first 'info' chunk fills a SoundInfo record, and the kind of
// file read tags it. Lives as a local object of its entry point; runs on the calling thread.
#pragma once

#include "ov-sound/tools/SoundConverter/SoundFileReader_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace OV::SOUND {
class SoundInfoData;
}

namespace OV::SND {

class SoundInfoReader : public ISoundFileReader, public ReaderWriterBase {
public:
    static constexpr uint32_t kHighestSoundDocumentVersion = 325;
    static constexpr uint32_t kHighestPerformanceDocumentVersion = 305;

    SoundInfo record;
    // 1 and 6 performance, 2 and 3 sound, 4 effect, 5 MIDI sound; 0 before anything was read.
    uint32_t fileKind = 0;
    // The type code of the first chunk.
    uint32_t typeCode = 0;
    uint32_t documentVersion = 0;

    // 0 done, 1 the file cannot be opened as a document, 2 a performance document of a newer version,
    // 3 not a document of the expected types or no 'info' chunk, 4 refused or failed.
    int32_t readFile(const std::filesystem::path& path);

    bool beginDocument(uint32_t chunkId, GP::Stream& stream, uint32_t version) override;
    void beginChunks(uint32_t version) override;
    int32_t readChunk(uint32_t chunkId, GP::Stream& stream, uint32_t chunkSize) override;
    // After a successful read, adds the words of the file kind to the record's attributes.
    void completeRead(bool succeeded) override;
};

// Reads the file with a fresh reader and appends a copy of its record: 0, or 5 when it cannot be read
// (the list is then left as it was).
int32_t readSoundInfoFromDocument(const std::filesystem::path& path, std::vector<SoundInfo>& list);
// Reads the sound container file and appends the flat sound information of every preset that has
// some, in the preset order of the document: 0 (also when none has), or 5 when the container cannot be
// read (the list is then left as it was).
int32_t readSoundInfoFromContainer(const std::filesystem::path& path,
                                   std::vector<OV::SOUND::SoundInfoData>& list);

} // namespace OV::SND
