// Readers of MIDI sound module and internal effect documents.
#include "importer/model/ModuleSoundReaders_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

#include <optional>

namespace OV::V2IMPORT {

namespace {

// Reads the documents of MIDI sound modules and internal effects chunk by chunk. Each reader
// checks the opening chunk against its module, takes the pages itself and hands other tags to a
// shared function. The answers steer the document loop: continue after a good read, error after a
// failed one, skip for an unknown tag.
constexpr std::uint32_t pagesChunkTag = GP::fourCC("ctpg");
constexpr std::uint32_t presetChunkTag = GP::fourCC("prst");

// Turns the "unknown" marker into an empty optional, so that it is not taken for a real length.
std::optional<std::uint64_t> knownBytesLeft(GP::Stream& stream) {
    const std::uint64_t left = bytesLeft(stream);
    return left == unknownBytesLeft ? std::nullopt : std::optional<std::uint64_t>(left);
}

std::int32_t answerOf(bool read) {
    return read ? eChunkContinue : eChunkError;
}

} // namespace

std::int32_t readSoundModuleChunk(DESC::SoundModule& module, std::uint32_t tag, GP::Stream& stream) {
    if (tag == infoChunkTag) {
        // Filled apart from the module, so a chunk that breaks off leaves the module's present
        // information untouched.
        SND::SoundInfo info;
        const bool read = info.readInfoChunk(stream, std::nullopt, knownBytesLeft(stream));
        if (read) module.setSoundInfo(info);
        return answerOf(read);
    }
    if (tag == presetChunkTag) {
        // A sound-module part without an owning module answers error, not skip.
        DESC::Module* owner = module.module();
        return answerOf(owner && owner->read(stream, TOOLS::eStreamStructure | TOOLS::eStreamVariables |
                                                         TOOLS::eStreamConnections));
    }
    return eChunkSkip;
}

bool MidiSoundReader::beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) {
    (void)version;
    if (tag != GP::fourCC("vmid")) return false;
    // Both values are kept even when the code does not match, so the accessors show what the
    // refused document held.
    headerVersion_ = stream.readUInt32();
    headerObjectCode_ = stream.readUInt32();
    return !stream.hasFailed() && headerObjectCode_ == expectedObjectCode_;
}

std::int32_t MidiSoundReader::readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    (void)length;
    if (tag == pagesChunkTag) return answerOf(module_.readPages(stream));
    return readSoundModuleChunk(module_, tag, stream);
}

void MidiSoundReader::endDocument(bool succeeded) {
    // A failed document announces nothing.
    if (!succeeded) return;
    if (DESC::Module* owner = module_.module())
        owner->publish(owner, DESC::eMessageNameChanged, nullptr, AB::eThreadImmediate);
}

bool InternalFXSoundReader::beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) {
    if (tag != GP::fourCC("vifx")) return false;
    headerVersion_ = stream.readUInt32();
    headerObjectCode_ = stream.readUInt32();
    // The document's version is compared here, not the header's own: 305 is refused and 306 taken.
    return !stream.hasFailed() && version >= firstEffectDocumentVersion &&
           headerObjectCode_ == module_.objectCode();
}

void InternalFXSoundReader::beginContent(std::uint32_t version) {
    (void)version;
    // Lets the effect prepare before its first content chunk.
    module_.beginContent();
}

std::int32_t InternalFXSoundReader::readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    (void)length;
    // Pages that fail to read fail the document: answering "go on" would leave the rest of the
    // broken chunk to be taken for further chunks.
    if (tag == pagesChunkTag) return answerOf(module_.readPages(stream));
    return readSoundModuleChunk(module_, tag, stream);
}

void InternalFXSoundReader::endDocument(bool succeeded) {
    // Failure is passed on too, unlike in the MIDI reader, so the effect learns of either outcome.
    module_.endOfDocument(succeeded);
}

} // namespace OV::V2IMPORT
