/*
 * Exercises a pool of fixed-size blocks: how it grows, gives memory back, refuses requests and is
 * shared by users and threads. CountingPool sits between the pool and the heap, so a test can
 * count the chunks taken and returned or make the next heap request fail. take draws blocks that
 * the test must later hand back with deallocate. Expected byte totals are worked out from the
 * stride per block and the header per chunk.
 */
#include "gp/RegularAllocator_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

using OV::GP::DA::RegularAllocator;

namespace {

constexpr std::uint64_t chunkHeader = 56;
// A 32-byte block occupies 40 bytes, so a chunk of four blocks takes 4 * 40 + 56 = 216 bytes.
constexpr std::uint64_t stride = 40;

// Counts what goes to and comes back from the heap, and can refuse memory.
class CountingPool : public RegularAllocator {
public:
    using RegularAllocator::RegularAllocator;
    // The release has to happen here, while the overrides still apply: once this destructor is
    // done, virtual calls no longer reach freeRaw below.
    ~CountingPool() override { releaseAll(); }
    void releaseAll() {
        // Each acquisition counts as one user, so a test may end with several still registered.
        while (getUserCount() > 0)
            releasePool();
    }
    int rawAllocations = 0;
    int rawFrees = 0;
    bool refuse = false;

protected:
    unsigned char* allocateRaw(std::size_t size) override {
        // A refusal returns before the counter moves, so rawAllocations holds only requests passed
        // on to the heap.
        if (refuse) return nullptr;
        ++rawAllocations;
        return RegularAllocator::allocateRaw(size);
    }
    void freeRaw(unsigned char* pointer) override {
        ++rawFrees;
        RegularAllocator::freeRaw(pointer);
    }
};

std::vector<void*> take(RegularAllocator& pool, std::size_t n) {
    std::vector<void*> blocks;
    blocks.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        blocks.push_back(pool.allocate(32));
    return blocks;
}

TEST(TrackedRegularAllocator, ChunksDoubleFromTheRegionLayout) {
    CountingPool pool;
    EXPECT_FALSE(pool.isReady());
    pool.acquirePool();
    EXPECT_TRUE(pool.isReady());
    EXPECT_EQ(pool.getChunkCount(), 1u);
    EXPECT_EQ(pool.getTotalBytes(), 8192 * stride + chunkHeader);

    // Uses up the first chunk exactly; the single allocation after it is what brings in the second
    // chunk, twice as large.
    auto blocks = take(pool, 8192);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    blocks.push_back(pool.allocate(32));
    EXPECT_EQ(pool.getChunkCount(), 2u);
    EXPECT_EQ(pool.getTotalBytes(), (8192 + 16384) * stride + 2 * chunkHeader);

    // One block of the second chunk is already out, so 16383 more fill it: 1 + 16383 = 16384.
    auto more = take(pool, 16383);
    EXPECT_EQ(pool.getChunkCount(), 2u);
    more.push_back(pool.allocate(32));
    EXPECT_EQ(pool.getChunkCount(), 3u);
    EXPECT_EQ(pool.getTotalBytes(), (8192 + 16384 + 32768) * stride + 3 * chunkHeader);
    EXPECT_EQ(pool.rawAllocations, 3);

    for (void* p : blocks)
        pool.deallocate(p);
    for (void* p : more)
        pool.deallocate(p);
    EXPECT_EQ(pool.getBlocksInUse(), 0u);
    pool.releasePool();
}

TEST(TrackedRegularAllocator, EmptyChunksButTheFirstGoBackToTheHeap) {
    CountingPool pool(RegularAllocator::Layout{32, 4, 64, 0});
    pool.acquirePool();
    auto first = take(pool, 4);
    auto second = take(pool, 8);
    ASSERT_EQ(pool.getChunkCount(), 2u);
    // Chunks of 4 and 8 blocks exist; 16 is the size the next one would get.
    EXPECT_EQ(pool.getBlocksPerChunk(), 16u);

    for (void* p : second)
        pool.deallocate(p);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    EXPECT_EQ(pool.rawFrees, 1);
    EXPECT_EQ(pool.getTotalBytes(), 4 * stride + chunkHeader);
    // The largest chunk went away: the next one is made that size again rather than doubled.
    EXPECT_EQ(pool.getBlocksPerChunk(), 8u);

    // The first chunk stays even when it is empty, so rawFrees remains 1.
    for (void* p : first)
        pool.deallocate(p);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    EXPECT_EQ(pool.rawFrees, 1);

    // Freed blocks are handed out again before any chunk is added.
    auto again = take(pool, 4);
    // Compared as sets, because the order in which freed blocks come back is not part of the
    // check.
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(first.begin(), first.end()));
    EXPECT_EQ(pool.rawAllocations, 2);
    for (void* p : again)
        pool.deallocate(p);
}

TEST(TrackedRegularAllocator, UsersShareOneSetUp) {
    CountingPool pool(RegularAllocator::Layout{32, 4, 64, 0});
    pool.acquirePool();
    pool.acquirePool();
    EXPECT_EQ(pool.rawAllocations, 1);
    pool.releasePool();
    EXPECT_TRUE(pool.isReady());
    EXPECT_EQ(pool.getChunkCount(), 1u);
    pool.releasePool();
    EXPECT_FALSE(pool.isReady());
    EXPECT_EQ(pool.getChunkCount(), 0u);
    EXPECT_EQ(pool.rawFrees, 1);
    // A release too many changes nothing; a later acquisition sets the pool up again.
    pool.releasePool();
    pool.acquirePool();
    EXPECT_EQ(pool.rawAllocations, 2);
    // A new set-up starts from the first size again, 216 bytes for four blocks, not from a doubled
    // one.
    EXPECT_EQ(pool.getTotalBytes(), 4 * stride + chunkHeader);
}

TEST(TrackedRegularAllocator, RefusalsAndFlags) {
    {
        CountingPool pool(RegularAllocator::Layout{32, 4, 64, 0});
        pool.acquirePool();
        EXPECT_THROW(pool.allocate(33), std::bad_alloc);
        pool.deallocate(nullptr);
        auto blocks = take(pool, 4);
        // With all four blocks out, the next allocation must ask the heap for a chunk and meets
        // the refusal. Once that is lifted the same request succeeds, so a failed growth leaves
        // the pool usable.
        pool.refuse = true;
        EXPECT_THROW(pool.allocate(32), std::bad_alloc);
        pool.refuse = false;
        blocks.push_back(pool.allocate(32));
        for (void* p : blocks)
            pool.deallocate(p);
    }
    {
        CountingPool pool(RegularAllocator::Layout{32, 4, 64, RegularAllocator::flagSingleChunk});
        pool.acquirePool();
        auto blocks = take(pool, 4);
        // The heap would grant a second chunk here; the flag alone makes the fifth block fail.
        EXPECT_THROW(pool.allocate(32), std::bad_alloc);
        EXPECT_EQ(pool.getChunkCount(), 1u);
        for (void* p : blocks)
            pool.deallocate(p);
    }
    {
        CountingPool pool(RegularAllocator::Layout{32, 4, 64, RegularAllocator::flagAlign32});
        pool.acquirePool();
        // The flag adds 24 bytes to the chunk: 160 + 56 + 24 = 240.
        EXPECT_EQ(pool.getTotalBytes(), 4 * stride + chunkHeader + 24);
        auto blocks = take(pool, 4);
        // Blocks are handed out from the end of the chunk, so the lowest one is the first block.
        const auto lowest = reinterpret_cast<std::uintptr_t>(*std::min_element(blocks.begin(), blocks.end()));
        // The 32-byte boundary lies 8 bytes before the first block. With a stride of 40 the
        // following blocks fall 8 bytes further off it each time.
        EXPECT_EQ((lowest - 8) % 32, 0u);
        for (void* p : blocks)
            pool.deallocate(p);
    }
}

TEST(TrackedRegularAllocator, ANeverAcquiredPoolSetsItselfUp) {
    CountingPool pool(RegularAllocator::Layout{32, 4, 64, 0});
    void* p = pool.allocate(32);
    EXPECT_TRUE(pool.isReady());
    pool.deallocate(p);
}

TEST(TrackedRegularAllocator, ManyThreadsShareThePool) {
    CountingPool pool(RegularAllocator::Layout{32, 16, 1024, 0});
    pool.acquirePool();
    constexpr int threadCount = 8;
    std::vector<std::thread> threads;
    std::vector<int> failures(threadCount, 0);
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by copy because the loop goes on changing it. Each thread writes only its
        // own element of failures, which is read after the joins.
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> held;
            for (int round = 0; round < 2000; ++round) {
                // A round takes 1 to 13 blocks and then frees down to 0 to 6, so threads keep
                // blocks across rounds. A block given to two threads at once would show the
                // other's fill value.
                for (int i = 0; i < 1 + round % 13; ++i) {
                    auto* p = static_cast<unsigned char*>(pool.allocate(32));
                    std::memset(p, t, 32);
                    held.push_back(p);
                }
                while (held.size() > static_cast<std::size_t>(round % 7)) {
                    unsigned char* p = held.back();
                    held.pop_back();
                    for (int i = 0; i < 32; ++i)
                        failures[static_cast<std::size_t>(t)] += p[i] != t;
                    pool.deallocate(p);
                }
            }
            for (unsigned char* p : held)
                pool.deallocate(p);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    EXPECT_EQ(pool.getBlocksInUse(), 0u);
    EXPECT_EQ(pool.getChunkCount(), 1u);
}

} // namespace
