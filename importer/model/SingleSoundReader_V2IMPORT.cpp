// Single-sound readers.
#include "importer/model/SingleSoundReader_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT {

namespace {

// The first document version whose 'info' chunk is read with its length.
constexpr std::uint32_t firstSizedInfoVersion = 306;
// The smallest 'ctpg' chunk that can hold pages.
constexpr std::uint32_t smallestPagesChunk = 12;
// Stored chunks are read in pieces, so a length the document does not hold takes no memory.
constexpr std::size_t storePiece = 64 * 1024;

// These chunks are neither interpreted nor stored, with or without a module.
bool passedOver(std::uint32_t tag) {
    return tag == GP::fourCC("bank") || tag == GP::fourCC("guis") || tag == GP::fourCC("intc");
}

} // namespace

bool SingleSoundReader::beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) {
    (void)version;
    if (tag != GP::fourCC("ssnd")) return false;
    headerVersion_ = stream.readUInt32();
    // The version is checked before the other fields, because it decides how many of them follow.
    if (stream.hasFailed() || headerVersion_ > highestHeaderVersion) return false;
    firstValue_ = stream.readUInt32();
    secondValue_ = stream.readUInt32();
    // Headers below version 2 lack this field; reading it anyway would eat into the data after the
    // header.
    configuration_ = headerVersion_ >= 2 ? stream.readUInt32() : 0;
    return !stream.hasFailed();
}

std::int32_t SingleSoundReader::readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    (void)stream;
    (void)length;
    return passedOver(tag) ? eChunkSkip : eChunkContinue;
}

void SingleSoundRewriter::beginContent(std::uint32_t version) {
    // Kept for readModuleChunk, where it selects how an 'info' chunk is read.
    documentVersion_ = version;
}

bool SingleSoundRewriter::storeChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    StoredChunk chunk{tag, {}};
    // A length of 150000 is read as 65536, 65536 and 18928 bytes. A short read returns before
    // stored_ is touched, so no partial chunk is kept; a length of zero stores an empty one.
    while (chunk.bytes.size() < length) {
        const std::size_t piece = std::min<std::size_t>(storePiece, length - chunk.bytes.size());
        const std::size_t at = chunk.bytes.size();
        chunk.bytes.resize(at + piece);
        if (stream.read(chunk.bytes.data() + at, piece) != piece) return false;
    }
    auto earlier = std::find_if(stored_.begin(), stored_.end(),
                                [tag](const StoredChunk& kept) { return kept.tag == tag; });
    if (earlier != stored_.end())
        *earlier = std::move(chunk);
    else
        stored_.push_back(std::move(chunk));
    return true;
}

std::int32_t SingleSoundRewriter::readModuleChunk(std::uint32_t tag, GP::Stream& stream,
                                                  std::uint32_t length) {
    // Requires module_ to be set; readChunk tests it before coming here.
    DESC::ExternalPlugInModule& module = *module_;
    if (tag == GP::fourCC("ctpg")) {
        if (length < smallestPagesChunk) return eChunkSkip;
        return module.readPagesOrVesk1(stream, length) ? eChunkContinue : eChunkError;
    }
    if (tag == infoChunkTag) {
        // Read into a local first, so a failed read leaves the module's sound information as it
        // was.
        SND::SoundInfo info;
        const bool read = documentVersion_ >= firstSizedInfoVersion
                              ? info.readInfoChunk(stream, length, length)
                              : info.readInfoChunk(stream, std::nullopt, length);
        if (!read) return eChunkSkip;
        module.setSoundInfo(info);
        return eChunkContinue;
    }
    if (tag == GP::fourCC("vcfg")) {
        // The three parts follow one another in the chunk and must be read in this order. The
        // first that fails skips the chunk, though parts already read stay in the module.
        for (const std::uint32_t flags :
             {TOOLS::eStreamStructure, TOOLS::eStreamVariables, TOOLS::eStreamConnections})
            if (!module.read(stream, flags)) return eChunkSkip;
        return eChunkContinue;
    }
    if (passedOver(tag)) return eChunkSkip;
    // Placed after the tags handled above, so it affects only what would be stored: when
    // hasConfiguration() is true, just 'prst' is kept.
    if (hasConfiguration() && tag != GP::fourCC("prst")) return eChunkSkip;
    return storeChunk(tag, stream, length) ? eChunkContinue : eChunkError;
}

std::int32_t SingleSoundRewriter::readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    if (module_) return readModuleChunk(tag, stream, length);
    if (passedOver(tag)) return eChunkSkip;
    // Without a module, 'ctpg', 'info' and 'vcfg' also end up here as raw bytes.
    return storeChunk(tag, stream, length) ? eChunkContinue : eChunkError;
}

} // namespace OV::V2IMPORT
