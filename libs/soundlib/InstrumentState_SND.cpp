// The instrument's state inside a sound container's preset: the chunk sets of each kind, the instrument
// base's own chunks ('bank' with the program list, 'batc', 'ctpg'), the program-list entry record, and the
// host's state save and load. Main thread.
#include "soundlib/Instrument_SND.h"

#include "gp/CompressedStream_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/FileReference_GP.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include <algorithm>

namespace OV::SND {

namespace {

constexpr uint32_t kPresetChunkId = fourCC("prst");
constexpr uint32_t kBankChunkId = fourCC("bank");
constexpr uint32_t kBatchChunkId = fourCC("batc");
constexpr uint32_t kControllerPagesChunkId = fourCC("ctpg");
constexpr uint32_t kSettingsChunkId = fourCC("intc");
constexpr uint32_t kGuiChunkId = fourCC("guis");
constexpr uint32_t kEmptyMark = fourCC("EMTY");
// The controller pages are read in steps of this size, so a length the stream cannot hold takes no
// memory beyond the bytes that do arrive.
constexpr uint64_t kReadStep = 65536;

bool streamGood(const OV::GP::Stream& stream) {
    return stream.storage != nullptr && stream.storage->isUsable();
}

// Puts the stream's byte order back on every way out.
class ByteOrderScope {
public:
    ByteOrderScope(OV::GP::Stream& stream, int32_t order) : stream(stream), saved(stream.getByteOrder()) {
        stream.setByteOrder(order);
    }
    ~ByteOrderScope() { stream.setByteOrder(saved); }
    ByteOrderScope(const ByteOrderScope&) = delete;
    ByteOrderScope& operator=(const ByteOrderScope&) = delete;

private:
    OV::GP::Stream& stream;
    int32_t saved;
};

} // namespace

void Instrument::getStateChunkIds(std::vector<uint32_t>& ids, int32_t kind) {
    switch (kind) {
    case 0:
        ids = {kPresetChunkId, kControllerPagesChunkId};
        break;
    case 1:
        ids = {kPresetChunkId, kBankChunkId, kSettingsChunkId, kGuiChunkId, kControllerPagesChunkId};
        break;
    case 2:
        ids = {kPresetChunkId, kSettingsChunkId, kGuiChunkId, kControllerPagesChunkId};
        break;
    default:
        ids = {kControllerPagesChunkId};
        break;
    }
}

bool Instrument::writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t) {
    if (id == kBankChunkId) return writeBankChunk(stream);
    if (id == kControllerPagesChunkId) {
        if (controllerPages)
            stream.write(controllerPages->data(), controllerPages->size());
        else
            stream.writeUInt32(kEmptyMark);
        return streamGood(stream);
    }
    return false;
}

bool Instrument::readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t, uint64_t size) {
    if (id == kBankChunkId) return readBankChunk(stream);
    if (id == kBatchChunkId) {
        batchFlag = stream.readUInt32() != 0;
        return streamGood(stream);
    }
    if (id == kControllerPagesChunkId) return readControllerPagesChunk(stream, size);
    return false;
}

bool Instrument::writeBankChunk(OV::GP::Stream& stream) {
    ByteOrderScope order(stream, OV::GP::Stream::AsStored);
    stream.writeUInt32(kBankVersion);
    stream.writeUInt32(programListEnabled ? 1 : 0);
    stream.writeUInt32(currentProgramIndex);
    stream.writeUInt32(static_cast<uint32_t>(programList.size()));
    for (size_t i = 0; i < programList.size() && i < kProgramCount; ++i) {
        if (programList[i].name.empty()) continue;
        stream.writeUInt8(static_cast<uint8_t>(i + 1));
        writeProgramListEntry(programList[i], stream);
    }
    stream.writeUInt8(0);
    return streamGood(stream);
}

bool Instrument::readBankChunk(OV::GP::Stream& stream) {
    ByteOrderScope order(stream, OV::GP::Stream::AsStored);
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version > kBankVersion) return false;
    clearProgramList();
    programListEnabled = stream.readUInt32() != 0;
    currentProgramIndex = stream.readUInt32();
    stream.readUInt32(); // the entry count: the list keeps its own
    for (uint32_t k = stream.readUInt8(); k >= 1 && k <= kProgramCount; k = stream.readUInt8()) {
        if (!streamGood(stream) || k > programList.size()) return false;
        if (!readProgramListEntry(programList[k - 1], stream)) return false;
    }
    return streamGood(stream);
}

bool Instrument::readControllerPagesChunk(OV::GP::Stream& stream, uint64_t size) {
    dropControllerPages();
    auto block = std::make_unique<std::vector<uint8_t>>();
    while (block->size() < size) {
        const uint64_t step = std::min<uint64_t>(kReadStep, size - block->size());
        const size_t at = block->size();
        block->resize(at + step);
        if (stream.read(block->data() + at, step) != step || !streamGood(stream)) return false;
    }
    if (size == 4) {
        const uint8_t* b = block->data();
        const uint32_t value =
            stream.getByteOrder() == OV::GP::Stream::AsStored
                ? (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0]
                : (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        if (value == kEmptyMark) return streamGood(stream);
    }
    controllerPages = std::move(block);
    return streamGood(stream);
}

bool Instrument::writeProgramListEntry(const ProgramListEntry& entry, OV::GP::Stream& stream) {
    stream.writeUInt32(kEntryVersion);
    stream.writeWideString(entry.name);
    stream.writeWideString(OV::GP::fromPathString(entry.path));
    return streamGood(stream);
}

bool Instrument::readProgramListEntry(ProgramListEntry& entry, OV::GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version > kEntryVersion) return false;
    if (version <= 1) {
        // The narrow name of the first versions is in the code page of the path's reference after it.
        const std::string name = stream.readString();
        const OV::GP::FileReference reference = OV::GP::readFileReference(stream);
        entry.name = OV::GP::multiByteToWide(name, reference.encoding);
        entry.path = reference.path;
    } else {
        entry.name = stream.readWideString();
        if (version == 2)
            entry.path = OV::GP::readFileReference(stream).path;
        else
            entry.path = OV::GP::toPathString(stream.readWideString());
    }
    return streamGood(stream);
}

bool Instrument::saveState(OV::GP::Stream& stream) {
    const int32_t kind = batchFlag ? 0 : saveMode ? 2 : 1;
    return saveToStream(stream, kind) == FileDone;
}

int32_t Instrument::saveProgramState(OV::GP::Stream& stream) {
    return saveToStream(stream, 0) == FileDone ? 1 : 2;
}

bool Instrument::loadState(OV::GP::Stream& stream) {
    bool loaded = false;
    try {
        if (stream.storage != nullptr && OV::SOUND::peekItemUuid(stream)) {
            // The current sound keeps its container unless the state's container can be read.
            auto repository = std::make_unique<OV::SOUND::Repository>();
            if (OV::SOUND::isSuccessCode(repository->readFromStream(stream))) {
                adoptContainer(std::move(repository));
                loaded = readPreset(*getContainer(), 1, false) == FileDone;
            }
        } else if (stream.storage != nullptr && stream.storage->isUsable()) {
            const int64_t start = stream.storage->tell64();
            uint8_t first = 0;
            const bool empty = stream.storage->read(&first, 1) != 1;
            stream.storage->seek64(start, OV::GP::IStorage::FromStart);
            if (empty) {
                loaded = loadProductState(stream);
            } else {
                OV::GP::CompressedStream document;
                const bool created = document.create(stream, getDocumentTypeName(), getDocumentVersion());
                uint32_t version = 0;
                const int32_t check = created ? document.compressedStorage.checkDocumentHeader(version)
                                              : OV::GP::CompressedStorage::NoHeader;
                if (check == OV::GP::CompressedStorage::NewerDocument) return false;
                if (check == OV::GP::CompressedStorage::HeaderMatches) {
                    document.setByteOrder(document.compressedStorage.getByteOrder());
                    setText("DocPath", "");
                    setText("doc_name", "");
                    loaded = readSoundDocument(document.compressedStorage, document, 1, true) == FileDone;
                } else {
                    // The document layer let go of the bytes it looked at: the product reads them afresh.
                    document.compressedStorage.endDocument();
                    stream.storage->seek64(start, OV::GP::IStorage::FromStart);
                    loaded = loadProductState(stream);
                }
            }
        } else {
            loaded = loadProductState(stream);
        }
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded) return false;
    onSoundChanged();
    pendingLoadBlock.onStateLoaded();
    programChanged = true;
    if (programListEnabled) notifyProgramNames();
    refreshHost();
    return true;
}

int32_t Instrument::loadProgramState(OV::GP::Stream& stream) {
    stream.readUInt32();
    const uint32_t marker = stream.readUInt32();
    if (marker != 1) return 6;
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version > 2) return 2;
    std::filesystem::path path;
    if (version == 1) {
        path = OV::GP::readFileReference(stream).path;
    } else {
        path = OV::GP::toPathString(stream.readString());
    }
    uint8_t itemId[16] = {};
    if (stream.read(itemId, sizeof itemId) != sizeof itemId || !streamGood(stream)) return 2;
    return openSoundFile(path) ? 1 : 2;
}

} // namespace OV::SND
