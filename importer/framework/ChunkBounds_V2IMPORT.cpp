// Byte bounds of the chunk being read.
#include "importer/framework/ChunkBounds_V2IMPORT.h"

#include "gp/MemoryStorage_GP.h"
#include "gp/Stream_GP.h"

#include <vector>

namespace OV::V2IMPORT {

namespace {

struct Bound {
    GP::IStorage* storage;
    std::uint64_t end;
};

std::vector<Bound>& bounds() {
    thread_local std::vector<Bound> records;
    return records;
}

} // namespace

ChunkBoundScope::ChunkBoundScope(GP::IStorage* storage, std::uint64_t end) {
    bounds().push_back({storage, end});
}

ChunkBoundScope::~ChunkBoundScope() {
    bounds().pop_back();
}

std::uint64_t bytesLeft(GP::Stream& stream) {
    GP::IStorage* storage = stream.storage;
    if (!storage) return 0;
    const std::vector<Bound>& records = bounds();
    for (auto at = records.rbegin(); at != records.rend(); ++at) {
        if (at->storage != storage) continue;
        const std::int64_t position = storage->tell64();
        if (position < 0) return 0;
        const auto here = static_cast<std::uint64_t>(position);
        // Past the end the reader has gone on into later document chunks (readers whose data
        // spans several, or that read a nested document): this chunk no longer bounds it.
        if (here > at->end) continue;
        return at->end - here;
    }
    if (auto* memory = dynamic_cast<GP::MemoryStorage*>(storage))
        return memory->getPosition() >= memory->getCapacity() ? 0
                                                              : memory->getCapacity() - memory->getPosition();
    return unknownBytesLeft;
}

bool countFits(GP::Stream& stream, std::uint64_t count, std::uint64_t smallestRecord) {
    const std::uint64_t left = bytesLeft(stream);
    if (left == unknownBytesLeft || smallestRecord == 0) return true;
    return count <= left / smallestRecord;
}

} // namespace OV::V2IMPORT
