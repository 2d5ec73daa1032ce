// Lock-free block pool: a Treiber stack of free blocks with a tagged head.
#include "gp/AtomicRegularAllocator_GP.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace OV::GP::Atomic {

namespace {

constexpr std::uint64_t addressMask = (std::uint64_t{1} << 48) - 1;
constexpr int tagShift = 48;
// Padding that lets the first block of a chunk move up to a 32-byte boundary (the C heap gives 8 or 16).
constexpr std::uint64_t align32Slack = 24;

// The free-list link of a block lives in its header, which the caller never sees, so a thread that
// reads a link of a block another thread has just taken reads a stale but valid word.
using Link = std::atomic<std::uintptr_t>;

std::uint64_t pack(std::uintptr_t address, std::uint64_t oldHead) {
    const std::uint64_t tag = ((oldHead >> tagShift) + 1) & 0xFFFF;
    return (tag << tagShift) | (static_cast<std::uint64_t>(address) & addressMask);
}

std::uintptr_t address(std::uint64_t head) {
    return static_cast<std::uintptr_t>(head & addressMask);
}

Link* linkOf(std::uintptr_t block) {
    return reinterpret_cast<Link*>(block);
}

bool mulAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& out) {
    if (a != 0 && b > (std::numeric_limits<std::uint64_t>::max() - c) / a) return false;
    out = a * b + c;
    return true;
}

} // namespace

RegularAllocator::RegularAllocator(std::size_t size, std::size_t initialCount, std::size_t grow,
                                   std::int32_t flagBits)
    : flags(flagBits), ownsMemory(true) {
    const std::uint64_t alignment = (flags & flagAlign32) ? 32 : 8;
    chunkHeaderSize = alignment;
    blockHeaderSize = alignment;
    // An absurd size is kept from wrapping around; its chunks then simply cannot be allocated.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 2;
    const std::uint64_t wanted = size >= limit ? limit : std::max<std::uint64_t>(8, size + alignment);
    blockSize = (wanted + alignment - 1) / alignment * alignment;
    // A pool that grows by nothing would spin in allocate.
    growCount = std::max<std::uint64_t>(1, grow != 0 ? grow : initialCount);
    if (initialCount != 0) addChunk(initialCount);
}

RegularAllocator::~RegularAllocator() {
    if (!ownsMemory) return;
    std::uintptr_t chunk = address(chunks.load(std::memory_order_acquire));
    while (chunk != 0) {
        const std::uintptr_t previous = *reinterpret_cast<std::uintptr_t*>(chunk);
        std::free(reinterpret_cast<void*>(chunk));
        chunk = previous;
    }
}

bool RegularAllocator::addChunk(std::uint64_t count) {
    const std::uint64_t slack = (flags & flagAlign32) ? align32Slack : 0;
    std::uint64_t bytes = 0;
    // A chunk must fit below the 48-bit address limit of the heads.
    if (count == 0 || !mulAdd(count, blockSize, chunkHeaderSize + slack, bytes) || bytes > addressMask)
        return false;
    void* memory = std::malloc(static_cast<std::size_t>(bytes));
    if (!memory) return false;
    const auto base = reinterpret_cast<std::uintptr_t>(memory);
    // Heads keep only 48 address bits; memory the tag would overwrite is no use to the pool.
    if (((base + bytes) & ~addressMask) != 0) {
        std::free(memory);
        return false;
    }

    std::uintptr_t first = base + chunkHeaderSize;
    if (flags & flagAlign32) first = (first + 31) & ~std::uintptr_t{31};
    for (std::uint64_t i = 0; i + 1 < count; ++i) {
        const std::uintptr_t block = first + i * blockSize;
        new (reinterpret_cast<void*>(block)) Link(block + blockSize);
    }
    const std::uintptr_t last = first + (count - 1) * blockSize;
    Link* lastLink = new (reinterpret_cast<void*>(last)) Link(0);

    std::uint64_t head = chunks.load(std::memory_order_relaxed);
    do {
        *reinterpret_cast<std::uintptr_t*>(base) = address(head);
    } while (!chunks.compare_exchange_weak(head, pack(base, head), std::memory_order_release,
                                           std::memory_order_relaxed));

    std::uint64_t freeHead = freeList.load(std::memory_order_relaxed);
    do {
        lastLink->store(address(freeHead), std::memory_order_relaxed);
    } while (!freeList.compare_exchange_weak(freeHead, pack(first, freeHead), std::memory_order_release,
                                             std::memory_order_relaxed));
    return true;
}

void* RegularAllocator::allocate() {
    std::uint64_t head = freeList.load(std::memory_order_acquire);
    for (;;) {
        const std::uintptr_t block = address(head);
        if (block == 0) {
            if (!addChunk(growCount)) throw std::bad_alloc();
            head = freeList.load(std::memory_order_acquire);
            continue;
        }
        // Blocks stay mapped until the pool is destroyed, so this read is safe even when another
        // thread takes the block first; the tag then makes the exchange below fail.
        const std::uintptr_t next = linkOf(block)->load(std::memory_order_relaxed);
        if (freeList.compare_exchange_weak(head, pack(next, head), std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            return reinterpret_cast<void*>(block + blockHeaderSize);
    }
}

void RegularAllocator::deallocate(void* pointer) {
    if (!pointer) return;
    const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(pointer) - blockHeaderSize;
    Link* link = linkOf(block);
    std::uint64_t head = freeList.load(std::memory_order_relaxed);
    do {
        link->store(address(head), std::memory_order_relaxed);
    } while (!freeList.compare_exchange_weak(head, pack(block, head), std::memory_order_release,
                                             std::memory_order_relaxed));
}

std::size_t RegularAllocator::getChunkCount() const {
    std::size_t count = 0;
    for (std::uintptr_t chunk = address(chunks.load(std::memory_order_acquire)); chunk != 0;
         chunk = *reinterpret_cast<const std::uintptr_t*>(chunk))
        ++count;
    return count;
}

} // namespace OV::GP::Atomic
