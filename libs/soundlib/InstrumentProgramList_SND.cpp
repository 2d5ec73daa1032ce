// The program list: selecting entries for the host, their names, assigning files, and the program-list
// file (a compressed document with one 'bank' chunk of 128 entry records). A list file is written whole
// to a temporary file beside the target and renamed over it once complete, so a failed save keeps the
// old list; a list file is read whole and checked before it takes the list's place, so a damaged one
// leaves the list as it was. Main thread.
#include "soundlib/Instrument_SND.h"

#include "framework/AsyncEventTarget_UIA.h"
#include "gp/CompressedStream_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/MemoryStream_GP.h"
#include "platform/folders/ReplaceFile.h"
#include "soundlib/PAClient_SND.h"
#include "soundlib/SoundContent_SND.h"

namespace OV::SND {

namespace {

constexpr uint32_t kBankChunkId = fourCC("bank");
// 128 records of two texts far longer than any path fit many times; a chunk that claims more is
// damaged.
constexpr uint32_t kLargestBankChunk = 16u << 20;

// The 'bank' chunk at the document's position, read whole before any record is taken from it: read at
// once, zlib checks the chunk's own checksum, and the 128 records must fill it exactly.
bool readBankChunkWhole(OV::GP::CompressedFileStream& document, std::vector<ProgramListEntry>& entries) {
    const uint32_t size = document.compressedStorage.getChunkSize();
    if (size == 0 || size > kLargestBankChunk) return false;
    std::vector<uint8_t> bytes(size);
    if (document.read(bytes.data(), size) != size || document.hasFailed()) return false;
    // Read to its end, the chunk leaves the file at the end of its stored bytes, which must all be in the
    // file: a file cut inside zlib's last check bytes still delivers every record.
    const int64_t chunkEnd = document.fileStorage.tell64();
    if (chunkEnd < 0 || static_cast<uint64_t>(chunkEnd) > document.fileStorage.getSizeAtOpen()) return false;
    OV::GP::MemoryStream records;
    if (!records.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size()))
        return false;
    records.setByteOrder(document.getByteOrder());
    for (ProgramListEntry& entry : entries)
        if (!Instrument::readProgramListEntry(entry, records)) return false;
    return records.memoryStorage.tell64() == static_cast<int64_t>(size);
}

} // namespace

int32_t Instrument::getProgram() {
    return static_cast<int32_t>(currentProgramIndex);
}

void Instrument::selectProgram(int32_t index, int32_t mode) {
    if (productScanClient->getState() != PAClient::Done || !programListEnabled) return;
    if (index < 0 || static_cast<size_t>(index) >= programList.size()) return;
    if (pendingLoadBlock.isBlocking() && static_cast<uint32_t>(index) == currentProgramIndex) return;
    programChanged = false;
    currentProgramIndex = static_cast<uint32_t>(index);
    ProgramListEntry& entry = programList[index];
    if (entry.payload != nullptr) {
        // A reset that cannot be posted (no event queue, or a full one) is done now rather than never.
        if (mode != 2 || !OV::UIA::postAsyncEvent(asyncTargetId, kEventResetDocument)) resetDocument();
        applyEntryPayload(entry.payload, mode);
        loadedProgramIndex = -1;
    }
    refreshHost();
}

void Instrument::setProgramListEnabled(bool on) {
    if (on == programListEnabled) return;
    programListEnabled = on;
    if (on) fillEmptyProgramListEntries();
    notifyProgramNames();
}

void Instrument::loadProgramListEntry(uint32_t index, int32_t mode) {
    if (index >= programList.size()) return;
    currentProgramIndex = index;
    programChanged = false;
    ProgramListEntry& entry = programList[index];
    if (programListEnabled) {
        if (entry.payload == nullptr) return;
        resetDocument();
        applyEntryPayload(entry.payload, mode);
        loadedProgramIndex = -1;
        return;
    }
    std::filesystem::path path = entry.path;
    if (path.empty()) return;
    const int32_t located = locateSoundFile(path);
    if (located == 2) return;
    if (located == 1) entry.path = path;
    loadSupportedFile(path, true);
    onSoundChanged();
}

void Instrument::getProgramName(int32_t index, std::string& out) {
    if (index < 0) {
        if (programListEnabled && currentProgramIndex < programList.size() &&
            !programList[currentProgramIndex].name.empty()) {
            out = programList[currentProgramIndex].name;
            return;
        }
        getText("doc_name", out);
        return;
    }
    if (!programListEnabled) {
        out = "<disabled>";
        return;
    }
    if (static_cast<size_t>(index) >= programList.size()) return;
    const ProgramListEntry& entry = programList[index];
    out = entry.name.empty() ? "<empty>" : entry.name;
}

void Instrument::getProgramListName(int32_t, std::string& out) {
    out = programListEnabled ? "Default" : "<disabled>";
}

void Instrument::setProgramListEntry(uint32_t index, const std::filesystem::path& path) {
    if (index >= kProgramCount || index >= programList.size()) return;
    ProgramListEntry& entry = programList[index];
    if (entry.payload != nullptr) {
        if (entry.path == path) return;
        freeEntryPayload(entry.payload);
        entry.payload = nullptr;
    }
    entry.path = path;
    entry.name = OV::GP::fromPathString(path.stem());
    if (programListEnabled) {
        fillProgramListEntry(entry);
        notifyProgramNames();
    }
}

std::string Instrument::programListTypeName() {
    return "OV##ProgramList##" + PresetManagerDB::getProductName();
}

bool Instrument::serialiseProgramList(std::vector<uint8_t>& bytes) {
    OV::GP::CompressedMemoryStream document;
    if (!document.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 65536, 65536)) return false;
    if (!document.compressedStorage.create(&document, programListTypeName(), kProgramListVersion,
                                           &document.memoryStorage))
        return false;
    document.setByteOrder(document.compressedStorage.getByteOrder());
    document.compressedStorage.setCompressionMethod(OV::GP::CompressedStorage::methodZlib);
    document.compressedStorage.setChunkTag(kBankChunkId);
    for (const ProgramListEntry& entry : programList)
        if (!writeProgramListEntry(entry, document)) return false;
    if (!document.compressedStorage.isUsable()) return false;
    document.compressedStorage.endDocument();
    if (!document.memoryStorage.isUsable()) return false;
    const int64_t size = document.memoryStorage.tell64();
    if (size <= 0) return false;
    bytes.assign(document.memoryStorage.data(), document.memoryStorage.data() + size);
    return true;
}

bool Instrument::writeProgramList(const std::filesystem::path& path) {
    try {
        std::vector<uint8_t> bytes;
        return serialiseProgramList(bytes) && PLATFORM::replaceFile(path, bytes).ok;
    } catch (const std::exception&) {
        return false;
    }
}

bool Instrument::loadProgramList(const std::filesystem::path& path) {
    try {
        std::vector<ProgramListEntry> entries(kProgramCount);
        if (!readProgramListFile(path, entries)) return false;
        // Only a whole, good file takes the place of the list.
        clearProgramList();
        for (size_t i = 0; i < programList.size() && i < entries.size(); ++i) {
            programList[i].name = std::move(entries[i].name);
            programList[i].path = std::move(entries[i].path);
        }
        if (programListEnabled) fillEmptyProgramListEntries();
        notifyProgramNames();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Instrument::readProgramListFile(const std::filesystem::path& path,
                                     std::vector<ProgramListEntry>& entries) {
    OV::GP::CompressedFileStream document;
    if (!document.openRegularFile(path, programListTypeName(), kProgramListVersion)) return false;
    OV::GP::CompressedStorage& storage = document.compressedStorage;
    uint32_t version = 0;
    const int32_t check = storage.checkDocumentHeader(version);
    if (document.storage != nullptr && document.storage->isUsable())
        document.setByteOrder(storage.getByteOrder());
    if (check != OV::GP::CompressedStorage::HeaderMatches) return false;
    storage.setCompressionMethod(OV::GP::CompressedStorage::methodZlib);
    while (storage.isOpen() && !document.hasFailed() && !document.isAtEnd()) {
        const uint32_t id = storage.getChunkTag();
        if (id == OV::GP::CompressedStorage::methodNone || document.hasFailed()) return false;
        if (id != kBankChunkId) {
            storage.skipChunk();
            continue;
        }
        return readBankChunkWhole(document, entries);
    }
    return false;
}

bool Instrument::saveDefaultProgramList() {
    const SoundContent* user = findContent("UserSoundContent");
    if (user == nullptr || user->name.empty()) return false;
    std::filesystem::path root;
    if (!user->getRoot(root) || !user->ensureFolder(root)) return false;
    // The old list is replaced only by a complete new one.
    return writeProgramList(root / kDefaultProgramListName);
}

} // namespace OV::SND
