// A sound's 'prst' chunk read ahead and parked: the parameter values of its block and the rest of
// the chunk (the engine state) as bytes, applied later by ParameterValueBlock::applyPendingPreset
// on the thread that takes it. Built on a loading thread; applied under the instrument's state
// mutex.
#pragma once

#include "gp/MemoryStream_GP.h"
#include "synth/params/ParameterId_HALVION.h"

#include <cstdint>
#include <memory>

namespace OV::HALVION {

class PendingPreset {
public:
    static constexpr int32_t parameterCount = parameterIdCount;
    // The rest of the chunk is copied in pieces of this many bytes.
    static constexpr uint64_t copyPiece = 512;

    PendingPreset();
    PendingPreset(const PendingPreset&) = delete;
    PendingPreset& operator=(const PendingPreset&) = delete;

    // The chunk of `chunkLength` bytes from the stream's position: the parameter block into
    // `values`, the rest into `rest`. False for a block of version 0 or above 24 and for a chunk
    // shorter than it claims.
    bool readFromChunk(OV::GP::Stream& stream, uint64_t chunkLength);
    // A preset read from the chunk with the stream in byte order 1 (its order is given back
    // afterwards), or null when it could not be read.
    static std::unique_ptr<PendingPreset> fromChunk(OV::GP::Stream& stream, uint64_t chunkLength);

    // The bytes of `rest`, for reading from their start.
    const uint8_t* restData() const { return rest.memoryStorage.data(); }
    uint64_t restSize() const { return restBytes; }

    float values[parameterCount] = {};
    int32_t readVersion = -1;
    // In byte order 1, as in memory.
    OV::GP::MemoryStream rest;

private:
    uint64_t restBytes = 0;
};

} // namespace OV::HALVION
