// A parked 'prst' chunk: its parameter block and the bytes of its engine state.
#include "synth/engine/PendingPreset_HALVION.h"

#include "gp/Stream_GP.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"

#include <algorithm>

namespace OV::HALVION {

// Splits a preset chunk into decoded parameter values and a raw byte copy of what follows them, so
// the engine state can be decoded later without the source stream. The constructor opens the
// memory stream, the chunk reader fills it, and the factory hands the object out only when the
// whole chunk was read.
PendingPreset::PendingPreset() {
    rest.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, copyPiece);
    rest.setByteOrder(OV::GP::Stream::AsStored);
}

bool PendingPreset::readFromChunk(OV::GP::Stream& stream, uint64_t chunkLength) {
    if (!stream.storage) return false;
    const int64_t start = stream.storage->tell64();
    const uint32_t version = ParameterValueBlock::readParameterBlock(stream, values, readVersion);
    readVersion = -1;
    if (version == 0) return false;
    const int64_t consumed = stream.storage->tell64() - start;
    // The block reader is not told the chunk's length, so a block that ran past the end is caught
    // here; otherwise the unsigned subtraction below would wrap to a huge remainder.
    if (consumed < 0 || static_cast<uint64_t>(consumed) > chunkLength) return false;

    // Grows with what arrives, never with what the chunk claims.
    uint64_t remaining = chunkLength - static_cast<uint64_t>(consumed);
    uint8_t piece[copyPiece];
    restBytes = 0;
    rest.memoryStorage.seek64(0, OV::GP::IStorage::FromStart);
    while (remaining > 0) {
        // A remainder of 1040 bytes goes in pieces of 512, 512 and 16.
        const uint64_t n = std::min(remaining, copyPiece);
        if (stream.read(piece, n) != n || stream.hasFailed()) return false;
        if (rest.write(piece, n) != n) return false;
        restBytes += n;
        remaining -= n;
    }
    return true;
}

std::unique_ptr<PendingPreset> PendingPreset::fromChunk(OV::GP::Stream& stream, uint64_t chunkLength) {
    auto preset = std::make_unique<PendingPreset>();
    const int32_t order = stream.getByteOrder();
    stream.setByteOrder(OV::GP::Stream::AsStored);
    const bool read = preset->readFromChunk(stream, chunkLength);
    stream.setByteOrder(order);
    if (!read) return nullptr;
    return preset;
}

} // namespace OV::HALVION
