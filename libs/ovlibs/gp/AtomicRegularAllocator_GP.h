// Lock-free pool of fixed-size blocks for the audio side. allocate and deallocate may run on any
// thread, the audio thread included: neither takes a lock, and once the pool's chunks exist neither
// calls the heap. Growth (a pool that runs dry) calls the C heap and belongs to non-realtime set-up.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace OV::GP::Atomic {

class RegularAllocator {
public:
    // Flag: every block (and the caller's pointer) on a 32-byte boundary instead of 8.
    static constexpr std::int32_t flagAlign32 = 4;

    // A growCount of 0 grows by initialCount. A first chunk that cannot be allocated leaves the pool
    // empty; the first allocate then tries again.
    RegularAllocator(std::size_t blockSize, std::size_t initialCount, std::size_t growCount,
                     std::int32_t flags);
    RegularAllocator(const RegularAllocator&) = delete;
    RegularAllocator& operator=(const RegularAllocator&) = delete;
    virtual ~RegularAllocator();

    // Throws std::bad_alloc when the pool is empty and no chunk can be added.
    void* allocate();
    // A null pointer is ignored.
    void deallocate(void* pointer);

    std::uint64_t getBlockSize() const { return blockSize; }
    std::uint64_t getGrowCount() const { return growCount; }
    // Walks the chunk list; chunks are only ever added while the pool lives.
    std::size_t getChunkCount() const;

private:
    bool addChunk(std::uint64_t count);

    std::uint64_t blockSize;
    std::uint64_t growCount;
    std::int32_t flags;
    std::uint64_t chunkHeaderSize;
    std::uint64_t blockHeaderSize;
    bool ownsMemory;
    // Both heads hold a 48-bit address and, in the top 16 bits, a counter raised on every change, so
    // that a compare-and-swap cannot succeed on a head that was popped and pushed back meanwhile.
    std::atomic<std::uint64_t> chunks{0};
    std::atomic<std::uint64_t> freeList{0};
};

} // namespace OV::GP::Atomic
