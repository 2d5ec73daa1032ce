/*
 * Exercises a pool of fixed-size blocks from the outside: block size and alignment, growth by
 * whole chunks, reuse of freed blocks, and sharing between threads. The single-threaded tests
 * mostly take blocks until a chunk runs out and compare addresses and chunk counts with expected
 * numbers. The threaded test fills blocks with a byte of the thread's own, then drains the pool to
 * count what came back.
 */
#include "gp/AtomicRegularAllocator_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

using OV::GP::Atomic::RegularAllocator;

namespace {

std::uintptr_t address(void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(AtomicRegularAllocator, BlockSizeAndAlignment) {
    struct Case {
        std::size_t size;
        std::int32_t flags;
        std::uint64_t blockSize;
        std::uintptr_t alignment;
    };
    // Without the flag the expected size is the request plus 8, rounded up to 8: 72 gives 80, 1
    // gives 16, 0 gives 8. With flagAlign32 it is 32 more than that sum, rounded up to 32: 80 + 32
    // = 112 gives 128, and 32 + 32 gives 64.
    const Case cases[] = {
        {72, 0, 80, 8}, {72, RegularAllocator::flagAlign32, 128, 32}, {0, 0, 8, 8},
        {1, 0, 16, 8},  {24, RegularAllocator::flagAlign32, 64, 32},
    };
    for (const Case& c : cases) {
        RegularAllocator pool(c.size, 10, 10, c.flags);
        EXPECT_EQ(pool.getBlockSize(), c.blockSize) << c.size << " bytes, flags " << c.flags;
        std::vector<void*> blocks;
        // 25 blocks from chunks of 10 reach into a third chunk, so alignment is checked in grown
        // chunks as well as in the first.
        for (int i = 0; i < 25; ++i) {
            blocks.push_back(pool.allocate());
            EXPECT_EQ(address(blocks.back()) % c.alignment, 0u);
            if (c.size > 0) std::memset(blocks.back(), 0xA5, c.size);
        }
        for (void* p : blocks)
            pool.deallocate(p);
    }
}

TEST(AtomicRegularAllocator, GrowsByChunksAndReusesLastInFirstOut) {
    RegularAllocator pool(72, 100, 100, 0);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(pool.allocate());
    // The first chunk hands out its blocks in address order, one block size apart.
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(address(blocks[i]) - address(blocks[i - 1]), 80u);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.getChunkCount(), 2u);

    for (void* p : blocks)
        pool.deallocate(p);
    // The blocks were freed from first to last, so blocks[100] was freed last and must come back
    // first; hence the reverse walk.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        EXPECT_EQ(pool.allocate(), *it);
    EXPECT_EQ(pool.getChunkCount(), 2u);
    for (void* p : blocks)
        pool.deallocate(p);
    pool.deallocate(nullptr);
}

TEST(AtomicRegularAllocator, GrowCountDefaults) {
    struct Case {
        std::size_t initial;
        std::size_t grow;
        int allocations;
        std::size_t chunks;
    };
    // A grow count of 0 falls back to the initial count: 3 + 3 = 6 blocks fit two chunks and the
    // seventh needs a third. With 3 and 5, two chunks hold 8 blocks and the ninth adds another.
    const Case cases[] = {
        {3, 0, 3, 1},
        {3, 0, 4, 2},
        {3, 0, 6, 2},
        {3, 0, 7, 3},
        {3, 5, 8, 2},
        {3, 5, 9, 3},
        // Neither count given: the pool still grows, one block at a time.
        {0, 0, 0, 0},
        {0, 0, 2, 2},
    };
    for (const Case& c : cases) {
        RegularAllocator pool(16, c.initial, c.grow, 0);
        std::vector<void*> blocks;
        for (int i = 0; i < c.allocations; ++i)
            blocks.push_back(pool.allocate());
        EXPECT_EQ(pool.getChunkCount(), c.chunks) << c.initial << "/" << c.grow << " after " << c.allocations;
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (void* p : blocks)
            pool.deallocate(p);
    }
}

TEST(AtomicRegularAllocator, AnUnallocatableBlockSizeThrows) {
    // Adding even 8 bytes to this size wraps around to 3, so the pool has to notice the overflow.
    // Construction succeeds with no chunk; the failure comes with the first allocation.
    RegularAllocator pool(std::numeric_limits<std::size_t>::max() - 4, 1, 1, 0);
    EXPECT_EQ(pool.getChunkCount(), 0u);
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
}

// Threads take, fill, check and return blocks, and hand some over to be freed by another thread. A block
// handed out twice shows as another thread's pattern; the final count shows lost blocks.
TEST(AtomicRegularAllocator, ManyThreadsTakeAndReturnBlocks) {
    constexpr int threadCount = 8;
    constexpr int rounds = 20000;
    constexpr std::size_t size = 72;
    RegularAllocator pool(size, 64, 16, 0);

    std::mutex handOverMutex;
    std::vector<unsigned char*> handOver;
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // Marks run from 1 to 8, so none equals the 0 a block is wiped with before its
            // release.
            const unsigned char mark = static_cast<unsigned char>(t + 1);
            std::vector<unsigned char*> held;
            for (int round = 0; round < rounds; ++round) {
                auto* p = static_cast<unsigned char*>(pool.allocate());
                std::memset(p, mark, size);
                held.push_back(p);
                // Round 0 releases one block; after that five pile up and go together, as in round
                // 5, where 5 > 0. In rounds divisible by 3 the whole batch is handed over instead
                // of freed.
                if (held.size() > static_cast<std::size_t>(round % 5)) {
                    for (unsigned char* q : held) {
                        if (std::any_of(q, q + size, [mark](unsigned char c) { return c != mark; }))
                            corrupted.fetch_add(1);
                        std::memset(q, 0, size);
                        if (round % 3 == 0) {
                            std::lock_guard lock(handOverMutex);
                            handOver.push_back(q);
                        } else {
                            pool.deallocate(q);
                        }
                    }
                    held.clear();
                }
                if (round % 11 == 0) {
                    std::vector<unsigned char*> foreign;
                    {
                        std::lock_guard lock(handOverMutex);
                        // Swapping the list out keeps the lock short and gives each pointer to
                        // exactly one thread to free.
                        foreign.swap(handOver);
                    }
                    for (unsigned char* q : foreign)
                        pool.deallocate(q);
                }
            }
            for (unsigned char* q : held)
                pool.deallocate(q);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (unsigned char* q : handOver)
        pool.deallocate(q);
    EXPECT_EQ(corrupted.load(), 0);

    // Every block is back on the free list exactly once.
    const std::size_t capacity = 64 + (pool.getChunkCount() - 1) * 16;
    std::set<void*> all;
    for (std::size_t i = 0; i < capacity; ++i)
        all.insert(pool.allocate());
    // A block that sits on the free list twice would be handed out twice and make the set smaller
    // than the capacity.
    EXPECT_EQ(all.size(), capacity);
    const std::size_t chunks = pool.getChunkCount();
    // The pool should now be empty, so one more block needs a new chunk. A single lost block would
    // have forced that growth during the drain and left spare blocks for this call.
    all.insert(pool.allocate());
    EXPECT_EQ(pool.getChunkCount(), chunks + 1);
    for (void* p : all)
        pool.deallocate(p);
}

} // namespace
