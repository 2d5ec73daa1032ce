// How many bytes a reader may still take: the rest of the document chunk being read (recorded by
// the document loop for its storage), or the rest of a memory stream. Counts read from a document
// are checked against it before anything is made for them, so a damaged count fails at once
// instead of running or allocating on. Owner thread (the records are the thread's own).
#pragma once

#include <cstdint>
#include <limits>

namespace OV::GP {
class IStorage;
class Stream;
} // namespace OV::GP

namespace OV::V2IMPORT {

inline constexpr std::uint64_t unknownBytesLeft = std::numeric_limits<std::uint64_t>::max();

// Records that reads on `storage` end at logical position `end` while the scope lasts (scopes
// nest; the innermost record of a storage counts).
class ChunkBoundScope {
public:
    ChunkBoundScope(GP::IStorage* storage, std::uint64_t end);
    ~ChunkBoundScope();
    ChunkBoundScope(const ChunkBoundScope&) = delete;
    ChunkBoundScope& operator=(const ChunkBoundScope&) = delete;
};

// unknownBytesLeft when the stream's storage is neither bounded nor a memory storage, or when the
// reads have gone on past the recorded chunk.
std::uint64_t bytesLeft(GP::Stream& stream);
// Whether `count` records of at least `smallestRecord` bytes each can still be in the stream.
bool countFits(GP::Stream& stream, std::uint64_t count, std::uint64_t smallestRecord);

} // namespace OV::V2IMPORT
