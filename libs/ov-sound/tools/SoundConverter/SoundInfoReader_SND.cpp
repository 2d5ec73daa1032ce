// The sound-information reader of older sound and performance documents.
#include "ov-sound/tools/SoundConverter/SoundInfoReader_SND.h"

#include "gp/CompressedStream_GP.h"
#include "gp/FourCC_GP.h"
#include "ov-sound/ItemIterator_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"

namespace OV::SND {

using OV::GP::fourCC;

namespace {

// The first version whose info chunk is stored as raw XML of the chunk's size rather than framed.
constexpr uint32_t kFirstRawInfoVersion = 307;
// Documents that start with their info chunk are older than this.
constexpr uint32_t kLastInfoFirstVersion = 304;

// Not one of checkDocumentHeader's answers.
constexpr int32_t kNotOpened = 2;

// Opens the document and checks its header; the answer of checkDocumentHeader, or kNotOpened when the
// file cannot be opened as a document at all.
int32_t openDocument(GP::CompressedFileStream& stream, const std::filesystem::path& path, const char* type,
                     uint32_t highestVersion, uint32_t& version) {
    version = 0;
    try {
        if (!stream.create(path, GP::IStorage::ModeRead, type, highestVersion)) return kNotOpened;
    } catch (const std::filesystem::filesystem_error&) {
        // The file vanished or cannot be measured between its opening and the size query.
        return kNotOpened;
    }
    const int32_t check = stream.compressedStorage.checkDocumentHeader(version);
    // The byte order is set only once the header matches, and it must be in place before the walk,
    // since the chunk headers are read as 32-bit numbers.
    if (check == GP::CompressedStorage::HeaderMatches)
        stream.setByteOrder(stream.compressedStorage.getByteOrder());
    return check;
}

} // namespace

int32_t SoundInfoReader::readFile(const std::filesystem::path& path) {
    uint32_t version = 0;
    {
        // The inner scope closes this stream before the same file is opened again as a
        // performance.
        GP::CompressedFileStream sound;
        if (openDocument(sound, path, "#OV#ToneCasing#Sound#", kHighestSoundDocumentVersion, version) ==
            GP::CompressedStorage::HeaderMatches) {
            SoundDocumentWalk walk;
            walk.documentVersion = version;
            // A failed sound walk is not final: its code is dropped, and the answer then comes
            // from the performance attempt alone.
            if (walkSoundDocument(walk, sound.compressedStorage, sound, *this) == 0) return 0;
        }
    }
    GP::CompressedFileStream performance;
    const int32_t check = openDocument(performance, path, "#OV#ToneCasing#Performance#",
                                       kHighestPerformanceDocumentVersion, version);
    if (check == kNotOpened) return 1;
    if (check == GP::CompressedStorage::NewerDocument) return 2;
    if (check != GP::CompressedStorage::HeaderMatches) return 3;
    // Replaces any kind a failed sound walk left behind. beginDocument turns the 6 into 1 for a
    // document that starts with 'info', and completeRead treats both as a performance.
    fileKind = 6;
    SoundDocumentWalk walk;
    walk.documentVersion = version;
    // A 3 can therefore mean a header that does not match or a document whose first chunk is not
    // followed by 'info'.
    return walkSoundDocument(walk, performance.compressedStorage, performance, *this);
}

bool SoundInfoReader::beginDocument(uint32_t chunkId, GP::Stream& stream, uint32_t version) {
    documentVersion = version;
    switch (chunkId) {
    case fourCC("info"):
        // Version 304 is still accepted, 305 is refused. No fields are read from the stream in
        // this case.
        if (version > kLastInfoFirstVersion) return false;
        typeCode = 0;
        fileKind = fileKind == 6 ? 1 : 2;
        return true;
    case fourCC("vifx"):
    case fourCC("vmid"): {
        fileKind = chunkId == fourCC("vifx") ? 4 : 5;
        // The first number is only read past to reach the type code, which is stored once both
        // reads have succeeded.
        stream.readUInt32();
        const uint32_t type = stream.readUInt32();
        if (stream.hasFailed()) return false;
        typeCode = type;
        return true;
    }
    case fourCC("vsnd"): {
        fileKind = 2;
        const uint32_t chunkVersion = stream.readUInt32();
        // Chunk version 1 has no flag field. Reading one there would take four bytes from what
        // follows, and the walk would miss the 'info' chunk.
        const uint32_t flag = chunkVersion >= 2 ? stream.readUInt32() : 0;
        if (stream.hasFailed()) return false;
        // A multi sound marked as a performance.
        if (flag == 1) {
            fileKind = 1;
            typeCode = 0;
        }
        return true;
    }
    // Accepted without naming a kind, so a performance keeps the 6 from readFile.
    case GP::CompressedStorage::defaultChunkTag:
        return true;
    case fourCC("ssnd"): {
        fileKind = 3;
        const uint32_t chunkVersion = stream.readUInt32();
        if (chunkVersion > 2) return false;
        stream.readUInt32(); // creator code
        const uint32_t type = stream.readUInt32();
        // Version 2 carries one more number. It is unused but has to be consumed so that the
        // stream stands at the next chunk.
        if (chunkVersion > 1) stream.readUInt32();
        if (stream.hasFailed()) return false;
        typeCode = type;
        return true;
    }
    default:
        return false;
    }
}

// Nothing to prepare: beginDocument has already kept the version that readChunk needs.
void SoundInfoReader::beginChunks(uint32_t) {}

int32_t SoundInfoReader::readChunk(uint32_t chunkId, GP::Stream& stream, uint32_t chunkSize) {
    if (chunkId != fourCC("info")) return ChunkSkip;
    // Version 306 passes no size, so the chunk is read as framed; version 307 passes chunkSize for
    // the raw XML.
    const std::optional<uint32_t> size =
        documentVersion >= kFirstRawInfoVersion ? std::optional<uint32_t>(chunkSize) : std::nullopt;
    // The first 'info' chunk ends the walk either way, and later chunks are not visited.
    return record.readInfoChunk(stream, size, chunkSize) ? ChunkDone : ChunkFailed;
}

void SoundInfoReader::completeRead(bool succeeded) {
    // The words depend on the kind: 1 and 6 give "Performance" without "Sound", while 2, 3 and 7
    // give "Sound" alone. The "Effect" added for kind 4 later selects the effect side in
    // normaliseForDatabaseTaxonomy and can make the device kind 2.
    if (!succeeded || fileKind < 1 || fileKind > 7) return;
    switch (fileKind) {
    case 1:
    case 6:
        record.attributes.insert(wordPerformance);
        break;
    case 4:
        record.attributes.insert(wordSound);
        record.attributes.insert(wordEffect);
        break;
    case 5:
        record.attributes.insert(wordSound);
        record.attributes.insert(wordMidi);
        break;
    default:
        record.attributes.insert(wordSound);
        break;
    }
}

int32_t readSoundInfoFromDocument(const std::filesystem::path& path, std::vector<SoundInfo>& list) {
    SoundInfoReader reader;
    // The reader's codes 1 to 4 all become 5 here, and the list grows only on success.
    if (reader.readFile(path) != 0) return 5;
    list.push_back(reader.record);
    return 0;
}

int32_t readSoundInfoFromContainer(const std::filesystem::path& path,
                                   std::vector<OV::SOUND::SoundInfoData>& list) {
    OV::SOUND::Repository repository;
    OV::SOUND::ReadContext context;
    if (!OV::SOUND::isSuccessCode(repository.readFromFile(path, context))) return 5;
    using Presets = OV::SOUND::ItemIterator<OV::SOUND::HPreset>;
    std::vector<OV::SOUND::SoundInfoData> found;
    // Without a depth limit, presets nested below other items are found too.
    for (Presets presets(OV::SOUND::Repository::getRoot(repository), Presets::kNoDepthLimit);
         presets.current.isValid(); presets.next()) {
        // Presets without sound information add no record, so positions in the list do not match
        // preset positions.
        if (const OV::SOUND::SoundMetadata* metadata =
                OV::SOUND::Repository::getPresetSoundInfo(repository, presets.current)) {
            OV::SOUND::SoundInfoData data;
            data.assignFromItem(*metadata);
            found.push_back(std::move(data));
        }
    }
    // Appends in the order of the iteration and keeps what the list already held.
    list.insert(list.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return 0;
}

} // namespace OV::SND
