// Tracked block pool: chunks double in size as the pool grows, empty chunks (but the first) go back
// to the heap at once.
#include "gp/RegularAllocator_GP.h"

#include <algorithm>
#include <limits>
#include <new>

namespace OV::GP::DA {

// A chunk starts with this header; its blocks follow. A block's header word holds its chunk's address
// while the block is in use and the next free block of the chunk while it is free.
struct RegularAllocator::Chunk {
    Chunk* previous;
    Chunk* next;
    Chunk* previousFree;
    Chunk* nextFree;
    unsigned char* freeBlocks;
    std::uint64_t used;
    std::uint64_t count;
};
static_assert(sizeof(void*) == 8 && sizeof(std::uint64_t) == 8);

namespace {
constexpr std::uint64_t headerBytes = 56;
constexpr std::uint64_t blockHeaderBytes = 8;
constexpr std::uint64_t align32Slack = 24;

unsigned char*& headerWord(unsigned char* block) {
    return *reinterpret_cast<unsigned char**>(block);
}
} // namespace

RegularAllocator::RegularAllocator(const Layout& l) : layout(l) {}

RegularAllocator::~RegularAllocator() {
    freeAllChunks();
}

RegularAllocator& RegularAllocator::regionNodePool() {
    // Never destroyed: regions with static storage may give their nodes back after every other
    // static object has ended. The last releasePool still returns the chunks.
    static RegularAllocator* const pool = new RegularAllocator;
    return *pool;
}

void RegularAllocator::setUp() {
    elementSize = std::max<std::uint64_t>(layout.elementSize, 1);
    // Blocks stay 8-byte aligned so the header word and pointer-holding elements are well placed.
    stride = (elementSize + 7) / 8 * 8 + blockHeaderBytes;
    blocksPerChunk = std::max<std::uint64_t>(layout.blocksPerChunk, 1);
    largestChunk = blocksPerChunk;
    maxBlocksPerChunk = std::max(layout.maxBlocksPerChunk, blocksPerChunk);
    totalBytes = 0;
    chunkHeaderSize = headerBytes;
    blockHeaderSize = blockHeaderBytes;
    flags = layout.flags;
    ready = true;
    addChunk();
}

void RegularAllocator::acquirePool() {
    std::lock_guard lock(mutex);
    if (users++ == 0 && !ready) setUp();
}

void RegularAllocator::releasePool() {
    std::lock_guard lock(mutex);
    if (users == 0) return;
    if (--users == 0) {
        freeAllChunks();
        ready = false;
    }
}

std::uint64_t RegularAllocator::chunkBytes(std::uint64_t count) const {
    const std::uint64_t slack = (flags & flagAlign32) ? align32Slack : 0;
    if (count > (std::numeric_limits<std::uint64_t>::max() - chunkHeaderSize - slack) / stride) return 0;
    return count * stride + chunkHeaderSize + slack;
}

RegularAllocator::Chunk* RegularAllocator::addChunk() {
    if ((flags & flagSingleChunk) && chunkHead) return nullptr;
    const std::uint64_t count = blocksPerChunk;
    const std::uint64_t bytes = chunkBytes(count);
    if (bytes == 0 || bytes > std::numeric_limits<std::size_t>::max()) return nullptr;
    unsigned char* raw = nullptr;
    try {
        raw = allocateRaw(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        raw = nullptr;
    }
    if (!raw) return nullptr;

    auto* chunk = new (raw) Chunk{chunkTail, nullptr, nullptr, nullptr, nullptr, 0, count};
    if (chunkTail)
        chunkTail->next = chunk;
    else
        chunkHead = chunk;
    chunkTail = chunk;
    appendFree(chunk);
    totalBytes += bytes;
    ++chunkCount;

    unsigned char* first = raw + chunkHeaderSize;
    if (flags & flagAlign32) {
        const auto at = reinterpret_cast<std::uintptr_t>(first);
        first += ((at + 31) & ~std::uintptr_t{31}) - at;
    }
    // Chained so that the last block is the free head.
    unsigned char* previous = nullptr;
    for (std::uint64_t i = 0; i < count; ++i) {
        unsigned char* block = first + i * stride;
        headerWord(block) = previous;
        previous = block;
    }
    chunk->freeBlocks = previous;

    largestChunk = std::max(largestChunk, count);
    if (blocksPerChunk >= largestChunk) blocksPerChunk = std::min(blocksPerChunk * 2, maxBlocksPerChunk);
    return chunk;
}

void RegularAllocator::appendFree(Chunk* chunk) {
    chunk->previousFree = freeTail;
    chunk->nextFree = nullptr;
    if (freeTail)
        freeTail->nextFree = chunk;
    else
        freeHead = chunk;
    freeTail = chunk;
}

void RegularAllocator::unlinkFree(Chunk* chunk) {
    (chunk->previousFree ? chunk->previousFree->nextFree : freeHead) = chunk->nextFree;
    (chunk->nextFree ? chunk->nextFree->previousFree : freeTail) = chunk->previousFree;
    chunk->previousFree = chunk->nextFree = nullptr;
}

void* RegularAllocator::allocate(std::size_t size) {
    std::lock_guard lock(mutex);
    if (!ready) setUp();
    if (size > elementSize) throw std::bad_alloc();
    if (!freeHead && !addChunk()) throw std::bad_alloc();
    Chunk* chunk = freeHead;
    unsigned char* block = chunk->freeBlocks;
    chunk->freeBlocks = headerWord(block);
    headerWord(block) = reinterpret_cast<unsigned char*>(chunk);
    if (++chunk->used == chunk->count) unlinkFree(chunk);
    ++blocksInUse;
    return block + blockHeaderSize;
}

void RegularAllocator::deallocate(void* pointer) {
    if (!pointer) return;
    std::lock_guard lock(mutex);
    unsigned char* block = static_cast<unsigned char*>(pointer) - blockHeaderSize;
    auto* chunk = reinterpret_cast<Chunk*>(headerWord(block));
    headerWord(block) = chunk->freeBlocks;
    chunk->freeBlocks = block;
    if (chunk->used == chunk->count) appendFree(chunk);
    --chunk->used;
    --blocksInUse;
    if (chunk->used != 0 || chunk == chunkHead) return;

    totalBytes -= chunkBytes(chunk->count);
    if (chunk->count >= largestChunk) blocksPerChunk = largestChunk;
    unlinkFree(chunk);
    (chunk->previous ? chunk->previous->next : chunkHead) = chunk->next;
    (chunk->next ? chunk->next->previous : chunkTail) = chunk->previous;
    --chunkCount;
    freeRaw(reinterpret_cast<unsigned char*>(chunk));
}

void RegularAllocator::freeAllChunks() {
    std::lock_guard lock(mutex);
    Chunk* chunk = chunkHead;
    while (chunk) {
        Chunk* next = chunk->next;
        freeRaw(reinterpret_cast<unsigned char*>(chunk));
        chunk = next;
    }
    chunkHead = chunkTail = freeHead = freeTail = nullptr;
    chunkCount = 0;
    blocksInUse = 0;
    totalBytes = 0;
}

unsigned char* RegularAllocator::allocateRaw(std::size_t size) {
    return new unsigned char[size];
}

void RegularAllocator::freeRaw(unsigned char* pointer) {
    delete[] pointer;
}

bool RegularAllocator::isReady() const {
    std::lock_guard lock(mutex);
    return ready;
}

int RegularAllocator::getUserCount() const {
    std::lock_guard lock(mutex);
    return users;
}

std::uint64_t RegularAllocator::getTotalBytes() const {
    std::lock_guard lock(mutex);
    return totalBytes;
}

std::uint64_t RegularAllocator::getBlocksPerChunk() const {
    std::lock_guard lock(mutex);
    return blocksPerChunk;
}

std::size_t RegularAllocator::getChunkCount() const {
    std::lock_guard lock(mutex);
    return chunkCount;
}

std::size_t RegularAllocator::getBlocksInUse() const {
    std::lock_guard lock(mutex);
    return blocksInUse;
}

} // namespace OV::GP::DA
