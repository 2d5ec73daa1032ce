// The program list: selecting entries for the host, their names, assigning files, and the program-list
// file (a compressed document with one 'bank' chunk of 128 entry records). A list file is written whole
// to a temporary file beside the target and renamed over it once complete, so a failed save keeps the
// old list. Main thread.
#include "soundlib/Instrument_SND.h"

#include "framework/AsyncEventTarget_UIA.h"
#include "gp/CompressedStream_GP.h"
#include "gp/FilePath_GP.h"
#include "soundlib/PAClient_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace OV::SND {

namespace {

constexpr uint32_t kBankChunkId = fourCC("bank");

// Writes the bytes to a new file beside the target, makes them durable and renames the file over the
// target; on any failure the target is left as it was and the new file removed.
bool replaceFileWith(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
    std::random_device seed;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = target;
        temporary += "." + std::to_string(seed()) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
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
        return serialiseProgramList(bytes) && replaceFileWith(path, bytes);
    } catch (const std::exception&) {
        return false;
    }
}

bool Instrument::loadProgramList(const std::filesystem::path& path) {
    try {
        OV::GP::CompressedFileStream document;
        if (!document.create(path, OV::GP::IStorage::ModeRead, programListTypeName(), kProgramListVersion))
            return false;
        OV::GP::CompressedStorage& storage = document.compressedStorage;
        uint32_t version = 0;
        const int32_t check = storage.checkDocumentHeader(version);
        if (document.storage != nullptr && document.storage->isUsable())
            document.setByteOrder(storage.getByteOrder());
        if (check != OV::GP::CompressedStorage::HeaderMatches) return false;
        clearProgramList();
        storage.setCompressionMethod(OV::GP::CompressedStorage::methodZlib);
        while (storage.isOpen() && !document.hasFailed() && !document.isAtEnd()) {
            const uint32_t id = storage.getChunkTag();
            if (id == OV::GP::CompressedStorage::methodNone || document.hasFailed()) break;
            if (id != kBankChunkId) {
                storage.skipChunk();
                continue;
            }
            for (ProgramListEntry& entry : programList)
                if (!readProgramListEntry(entry, document)) return false;
            if (programListEnabled) fillEmptyProgramListEntries();
            notifyProgramNames();
            return true;
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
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
