// Mutex-guarded pool of fixed-size blocks with per-chunk bookkeeping, for the user-interface side
// (not for the audio thread: every operation takes the pool's mutex). The process-wide instance holds
// the nodes of rectangle regions and is shared by a user count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace OV::GP::DA {

class RegularAllocator {
public:
    // Flags: bit 0 keeps the pool to a single chunk; bit 2 puts the first block of a chunk on a
    // 32-byte boundary.
    static constexpr std::int32_t flagSingleChunk = 1;
    static constexpr std::int32_t flagAlign32 = 4;

    // What the first acquisition sets the pool up with; the defaults are those of the region-node pool.
    struct Layout {
        std::uint64_t elementSize = 32;
        std::uint64_t blocksPerChunk = 8192;
        std::uint64_t maxBlocksPerChunk = 6710886;
        std::int32_t flags = 0;
    };

    RegularAllocator() : RegularAllocator(Layout{}) {}
    explicit RegularAllocator(const Layout& layout);
    RegularAllocator(const RegularAllocator&) = delete;
    RegularAllocator& operator=(const RegularAllocator&) = delete;
    virtual ~RegularAllocator();

    // The process-wide pool of region nodes.
    static RegularAllocator& regionNodePool();

    // The first acquisition sets the pool up and adds its first chunk; the last release frees every
    // chunk. Blocks still handed out at that point are gone with them.
    void acquirePool();
    void releasePool();

    // A block of elementSize bytes; throws std::bad_alloc when no chunk can be added or when size asks
    // for more than a block holds. A pool that was never acquired sets itself up here.
    void* allocate(std::size_t size);
    // A null pointer is ignored.
    void deallocate(void* pointer);

    bool isReady() const;
    int getUserCount() const;
    std::uint64_t getTotalBytes() const;
    std::uint64_t getBlocksPerChunk() const;
    std::size_t getChunkCount() const;
    std::size_t getBlocksInUse() const;

protected:
    virtual unsigned char* allocateRaw(std::size_t size);
    virtual void freeRaw(unsigned char* pointer);

private:
    struct Chunk;

    void setUp();
    Chunk* addChunk();
    std::uint64_t chunkBytes(std::uint64_t count) const;
    void unlinkFree(Chunk* chunk);
    void appendFree(Chunk* chunk);
    void freeAllChunks();

    const Layout layout;
    std::uint64_t elementSize = 0;
    std::uint64_t stride = 0;
    std::uint64_t blocksPerChunk = 0;
    std::uint64_t largestChunk = 0;
    std::uint64_t maxBlocksPerChunk = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t chunkHeaderSize = 0;
    std::uint64_t blockHeaderSize = 0;
    std::int32_t flags = 0;
    bool ready = false;
    int users = 0;
    std::size_t chunkCount = 0;
    std::size_t blocksInUse = 0;
    Chunk* chunkHead = nullptr;
    Chunk* chunkTail = nullptr;
    Chunk* freeHead = nullptr;
    Chunk* freeTail = nullptr;
    mutable std::recursive_mutex mutex;
};

} // namespace OV::GP::DA
