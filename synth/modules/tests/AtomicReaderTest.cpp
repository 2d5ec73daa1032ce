// The hand-over of settings blocks to the audio thread: newest-wins, recycling, reclaiming by the
// user-interface timer, freeing at destruction, producers that run at the same time, and a consumer
// thread that never allocates or frees (checked with counting replacements of operator new and
// delete for this test program).
#include "synth/modules/AtomicReader_DSP.h"

#include "FakeInstrument.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/TaggedList_DSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {
// The counts are kept per thread, so the consumer test can take the difference over its own loop
// without seeing what the producer or the timer tick allocates at the same time. No atomics are
// needed, since a thread touches only its own copy.
thread_local long allocationsOnThisThread = 0;
thread_local long releasesOnThisThread = 0;

// malloc does not go through operator new, so there is no recursion. A size of 0 becomes 1 because
// operator new must return a non-null pointer for an empty request, while malloc(0) may return
// null.
void* countedAllocate(std::size_t size) {
    ++allocationsOnThisThread;
    return std::malloc(size ? size : 1);
}
void* countedAllocateAligned(std::size_t size, std::align_val_t align) {
    ++allocationsOnThisThread;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 give 163 / 64 * 64 = 128.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
// Deleting null is legal and frees nothing, so it is not counted. free accepts memory from both
// malloc and aligned_alloc, which lets the delete forms below share this function.
void countedRelease(void* p) {
    if (!p) return;
    ++releasesOnThisThread;
    std::free(p);
}
} // namespace

// The replacements stand outside any namespace because that is where the language looks for them.
// The allocating and releasing forms must be replaced together, or memory from one heap could be
// returned to another.
void* operator new(std::size_t size) {
    if (void* p = countedAllocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = countedAllocate(size)) return p;
    throw std::bad_alloc();
}
// A failed allocation is returned as null; an exception leaving this noexcept function would end
// the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = countedAllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = countedAllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return countedAllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    countedRelease(p);
}
void operator delete[](void* p) noexcept {
    countedRelease(p);
}
// The compiler may choose the sized form when it knows the object's type. The size is dropped, as
// free does not need it.
void operator delete(void* p, std::size_t) noexcept {
    countedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedRelease(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    countedRelease(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    countedRelease(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    countedRelease(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    countedRelease(p);
}
// Reached when a constructor throws inside a new (std::nothrow) expression, not from an ordinary
// delete.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    countedRelease(p);
}

namespace OV::HALVION {
namespace {

using TEST::ManualTimerService;

// An owner whose blocks are counted as they are made and freed.
struct Counted {
    // The block is itself a list node, so moving it between lists needs no further memory.
    struct ReadData : TaggedListNode {
        int64_t value = 0;
        int64_t edits = 0;
        int64_t first = 0;
        int64_t second = 0;
        // Copies the four values and leaves the inherited link alone. The link belongs to
        // whichever list holds the block; copying it would tie this block to another block's
        // neighbours.
        void copyFrom(const ReadData& o) {
            value = o.value;
            edits = o.edits;
            first = o.first;
            second = o.second;
        }
    };
    // Atomic because a producer thread can create blocks while the test's main thread frees others
    // from a timer tick.
    static inline std::atomic<int> created{0};
    static inline std::atomic<int> released{0};
    // Counts the call before allocating, so created would include an attempt that returned null.
    static ReadData* createReadData() {
        ++created;
        return new (std::nothrow) ReadData();
    }
    static void releaseReadData(ReadData* node) {
        ++released;
        delete node;
    }
};

// An owner whose allocation always fails.
struct Starved {
    using ReadData = Counted::ReadData;
    // The null return reaches publish as a failed allocation, without having to exhaust memory.
    static ReadData* createReadData() { return nullptr; }
};

class HandOver : public ::testing::Test {
protected:
    // The counters are static and outlive a single test, so each test has to start them from zero.
    void SetUp() override {
        Counted::created = 0;
        Counted::released = 0;
    }
    // edits is increased and not set, so it shows whether a publish built on the one before: three
    // publishes in a row give 3, while blocks started afresh would each hold 1.
    static bool publishValue(AtomicReader<Counted>& reader, int64_t value) {
        return reader.publish([&](Counted::ReadData& d) {
            d.value = value;
            ++d.edits;
        });
    }
    // As a fixture member it outlives the readers declared in the test bodies, so a reader can
    // still remove its timer when it is destroyed.
    ManualTimerService timers;
};

TEST_F(HandOver, TheAudioSideAppliesOnlyTheNewestOfSeveralBlocks) {
    AtomicReader<Counted> reader;
    for (int64_t v = 1; v <= 3; ++v)
        ASSERT_TRUE(publishValue(reader, v));
    EXPECT_TRUE(reader.hasPending());
    Counted::ReadData* newest = reader.takeLatest();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->value, 3);
    EXPECT_EQ(newest->edits, 3) << "each block carries the edits published before it";
    // A zero link shows that the block has been cut from the list it came from and can be put on
    // another.
    EXPECT_EQ(newest->link, 0u);
    EXPECT_FALSE(reader.hasPending());
    EXPECT_EQ(reader.takeLatest(), nullptr);
    reader.recycle(newest);

    // All three blocks now wait to be freed: the two passed over by takeLatest and the one just
    // recycled. The timer tick below frees them.
    EXPECT_EQ(Counted::released, 0) << "the audio side frees nothing";
    EXPECT_EQ(timers.tick(), 1);
    EXPECT_EQ(Counted::created, 3);
    EXPECT_EQ(Counted::released, 3);
    // A tick with nothing to free is still handled.
    EXPECT_EQ(timers.tick(), 1);
    EXPECT_EQ(Counted::released, 3);
}

TEST_F(HandOver, ApplyLatestAndDiscardPending) {
    AtomicReader<Counted> reader;
    int64_t applied = -1;
    EXPECT_FALSE(reader.applyLatest([&](const Counted::ReadData& d) { applied = d.value; }));
    EXPECT_FALSE(reader.discardPending());
    publishValue(reader, 7);
    EXPECT_TRUE(reader.applyLatest([&](const Counted::ReadData& d) { applied = d.value; }));
    EXPECT_EQ(applied, 7);
    publishValue(reader, 8);
    EXPECT_TRUE(reader.discardPending());
    EXPECT_FALSE(reader.applyLatest([&](const Counted::ReadData& d) { applied = d.value; }));
    // Still 7, so the callback did not run for the discarded 8.
    EXPECT_EQ(applied, 7);
    // The producer copy keeps the newest settings even when a block was discarded.
    reader.readWorking([](const Counted::ReadData& d) { EXPECT_EQ(d.value, 8); });
}

TEST_F(HandOver, ProducersReuseRecycledBlocksBeforeAllocating) {
    AtomicReader<Counted> reader;
    publishValue(reader, 1);
    // With a take and a recycle after every publish, one block is always free when the next
    // publish needs it. The 49 publishes up to the check therefore share one allocation.
    reader.recycle(reader.takeLatest());
    for (int64_t v = 2; v < 50; ++v) {
        publishValue(reader, v);
        reader.recycle(reader.takeLatest());
    }
    EXPECT_EQ(Counted::created, 1);

    // Two recycled blocks: one is reused, the other freed by the producer.
    publishValue(reader, 60);
    // The 60 reuses the one recycled block, so the 61 needs a second. Taking the 61 and recycling
    // it leaves both blocks free, and the publish of 62 keeps one and frees the other.
    publishValue(reader, 61);
    reader.recycle(reader.takeLatest());
    EXPECT_EQ(Counted::created, 2);
    publishValue(reader, 62);
    EXPECT_EQ(Counted::created, 2);
    EXPECT_EQ(Counted::released, 1);
}

TEST_F(HandOver, DestructionFreesTheBlocksOfBothListsOnce) {
    {
        AtomicReader<Counted> reader;
        publishValue(reader, 1);
        publishValue(reader, 2);
        Counted::ReadData* newest = reader.takeLatest(); // the older block is now garbage
        publishValue(reader, 3);                         // reuses it: pending holds it again
        // The scope now ends with one block pending and the other recycled. A block reachable from
        // both lists would be freed twice and raise the count above 2.
        reader.recycle(newest);
        EXPECT_TRUE(reader.hasPending());
        EXPECT_EQ(timers.timers.size(), 1u);
    }
    EXPECT_EQ(Counted::created, 2);
    EXPECT_EQ(Counted::released, 2);
    EXPECT_TRUE(timers.timers.empty()) << "the reader removes its timer";
}

TEST_F(HandOver, TimerRegistrationAndOtherEvents) {
    AtomicReader<Counted> reader;
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers[0]->target, &reader);
    EXPECT_EQ(timers.timers[0]->period, 20);
    EXPECT_EQ(timers.timers[0]->priority, 0);
    // False tells the caller that the event was not handled; an id other than the timer's must not
    // start a reclaim.
    EXPECT_FALSE(reader.handleEvent(3, nullptr, 0));
    EXPECT_TRUE(reader.handleEvent(timerEventId, nullptr, 40));
}

TEST_F(HandOver, WithoutATimerServiceNothingLeaks) {
    // With no current service the reader has no timer to free its recycled blocks, so that work is
    // left to publish and the destructor.
    TimerService::setCurrent(nullptr);
    {
        AtomicReader<Counted> reader;
        for (int64_t v = 0; v < 5; ++v)
            publishValue(reader, v);
        // The five publishes found nothing to reuse and made five blocks. This line recycles all
        // of them, and the destructor must then free all five.
        reader.recycle(reader.takeLatest());
    }
    EXPECT_EQ(Counted::created, Counted::released);
    TimerService::setCurrent(&timers);
}

TEST_F(HandOver, AFailedAllocationLosesOnlyThatChange) {
    AtomicReader<Starved> reader;
    EXPECT_FALSE(reader.publish([](Counted::ReadData& d) { d.value = 5; }));
    EXPECT_FALSE(reader.hasPending());
    // The refused edit must not stay in the producer copy either, or a later publish would send a
    // change that was reported as lost.
    reader.readWorking([](const Counted::ReadData& d) { EXPECT_EQ(d.value, 0); });
}

TEST_F(HandOver, TheAudioSideNeverWaitsForTheProducerCopy) {
    AtomicReader<Counted> reader;
    reader.resetWorking([](Counted::ReadData& d) { d.value = 11; });
    // Starts as true, so the false expected below can only come from the call.
    bool updated = true;
    reader.readWorking([&](const Counted::ReadData&) {
        // The join sits inside the callback, so the attempt runs while the producer copy is held.
        // If tryResetWorking waited for the copy, the join would never return.
        std::thread audio(
            [&] { updated = reader.tryResetWorking([](Counted::ReadData& d) { d.value = 12; }); });
        audio.join();
    });
    EXPECT_FALSE(updated);
    EXPECT_TRUE(reader.tryResetWorking([](Counted::ReadData& d) { d.value = 13; }));
    reader.readWorking([](const Counted::ReadData& d) { EXPECT_EQ(d.value, 13); });
}

TEST_F(HandOver, ProducersOnTwoThreadsLoseNoEdit) {
    static constexpr int64_t editsPerThread = 2000;
    AtomicReader<Counted> reader;
    std::atomic<int> ready{0};
    std::atomic<bool> producing{true};
    // Each edit takes a while, so that the two producers overlap inside publish.
    const auto produce = [&](int64_t Counted::ReadData::*field) {
        // Both threads spin until the other has arrived; otherwise the first could finish its
        // edits before the second starts.
        ++ready;
        while (ready.load() < 2) {
        }
        for (int64_t i = 0; i < editsPerThread; ++i) {
            // Each thread counts in its own field. A publish that built on a copy taken before the
            // other thread's edit would put the older count back, and that total would end below
            // 2000.
            reader.publish([&](Counted::ReadData& d) {
                const int64_t before = d.*field;
                std::this_thread::yield();
                d.*field = before + 1;
            });
        }
    };
    std::thread a(produce, &Counted::ReadData::first);
    std::thread b(produce, &Counted::ReadData::second);
    std::thread audio([&] {
        // takeLatest returns null whenever nothing is pending, so recycle has to accept null.
        while (producing.load())
            reader.recycle(reader.takeLatest());
    });
    a.join();
    b.join();
    producing = false;
    audio.join();
    reader.readWorking([](const Counted::ReadData& d) {
        EXPECT_EQ(d.first, editsPerThread);
        EXPECT_EQ(d.second, editsPerThread);
    });
    // The audio side may have taken the last block already.
    if (Counted::ReadData* last = reader.takeLatest()) {
        EXPECT_EQ(last->first, editsPerThread);
        EXPECT_EQ(last->second, editsPerThread);
        reader.recycle(last);
    }
}

TEST_F(HandOver, TheConsumerThreadNeitherAllocatesNorFrees) {
    constexpr int64_t edits = 20000;
    AtomicReader<Counted> reader;
    std::atomic<bool> done{false};
    // The start value of -1 cannot pass the zero check below, so a consumer that stored no result
    // makes the test fail.
    std::atomic<long> consumerAllocations{-1};
    std::atomic<long> consumerReleases{-1};
    std::atomic<int64_t> lastSeen{0};
    std::atomic<bool> orderKept{true};

    std::thread consumer([&] {
        // The baseline is read inside the thread, so that anything allocated while the thread was
        // starting is left out.
        const long allocated = allocationsOnThisThread;
        const long released = releasesOnThisThread;
        int64_t seen = 0;
        // The loop may skip values, but it does end: no later block replaces the one holding
        // 20000, so it stays pending until it is taken.
        while (seen < edits) {
            reader.applyLatest([&](const Counted::ReadData& d) {
                // Only going backwards is an error, since blocks may be passed over. The result
                // goes into an atomic because a test macro could allocate on this thread and spoil
                // the count.
                if (d.value < seen) orderKept = false;
                seen = d.value;
            });
        }
        lastSeen = seen;
        consumerAllocations = allocationsOnThisThread - allocated;
        consumerReleases = releasesOnThisThread - released;
        // Set after the results are stored, as it lets the main thread stop ticking.
        done = true;
    });
    std::thread producer([&] {
        for (int64_t v = 1; v <= edits; ++v)
            publishValue(reader, v);
    });
    // The user-interface thread reclaims while both run.
    while (!done.load())
        timers.tick();
    producer.join();
    consumer.join();

    EXPECT_EQ(lastSeen.load(), edits);
    EXPECT_TRUE(orderKept.load());
    EXPECT_EQ(consumerAllocations.load(), 0);
    EXPECT_EQ(consumerReleases.load(), 0);
    // Frees what was recycled after the loop's last tick. The consumer has taken the final block,
    // so nothing is pending and the counts agree while the reader still lives.
    timers.tick();
    EXPECT_EQ(Counted::created.load(), Counted::released.load());
}

// The tagged list under the hand-over: last in, first out, and a tag that moves on every change.
TEST(TaggedList, PushAndDetachAll) {
    TaggedListHead head{0};
    TaggedListNode nodes[3];
    EXPECT_EQ(takeAllFromTaggedList(head), nullptr);
    const uint64_t emptyAfterOne = head.load();
    EXPECT_EQ(emptyAfterOne >> 48, 1u) << "even detaching an empty list moves the tag";
    for (TaggedListNode& n : nodes)
        pushOntoTaggedList(head, &n);
    // The tag fills the top 16 bits and the node the lower 48. One detach and three pushes make 4.
    // A head that points to the same node again still compares as different because its tag has
    // moved.
    EXPECT_EQ(head.load() >> 48, 4u);
    EXPECT_FALSE(taggedListEmpty(head));
    TaggedListNode* first = takeAllFromTaggedList(head);
    EXPECT_TRUE(taggedListEmpty(head));
    // The second detach moves the tag to 5 and clears the lower 48 bits, which is what an empty
    // list looks like.
    EXPECT_EQ(head.load(), uint64_t{5} << 48);
    EXPECT_EQ(first, &nodes[2]);
    EXPECT_EQ(nextInTaggedList(first), &nodes[1]);
    EXPECT_EQ(nextInTaggedList(nextInTaggedList(first)), &nodes[0]);
    EXPECT_EQ(nextInTaggedList(&nodes[0]), nullptr);
}

// Saturn records crossing in a block, applied to live slots on the audio side.
TEST(SaturnHandOver, BlocksCarryEditsThatTheLiveSlotValidates) {
    // Names a ReadData and no function to create or release one, so the reader must manage with
    // that alone.
    struct Module {
        using ReadData = SaturnReadData<2>;
    };
    ManualTimerService timers;
    TEST::FakeInstrument instrument;
    EngineContext engine(&instrument);
    Saturn live[2];
    live[0].setup(&engine, 33, 2);
    live[1].setup(&engine, 36, 2);
    live[1].acceptAnySource = 0;
    AtomicReader<Module> reader;
    // Fills the producer copy from the live slots first, so that settings the edits leave alone
    // come back with the values the slots already had.
    reader.resetWorking([&](Module::ReadData& d) {
        for (int i = 0; i < 2; ++i)
            d.slots[i].copyFrom(live[i]);
    });
    reader.publish([](Module::ReadData& d) {
        d.slots[0].slotSource[0].store(2);
        d.slots[0].slotMode[0].store(1);
        d.slots[0].slotMode[1].store(1);
        d.slots[1].slotSource[1].store(4); // refused by the macro-only slot
    });
    // Changes the amount alone. The first block is passed over, so the source 2 expected below
    // must reach the live slot through this second block.
    reader.publish([](Module::ReadData& d) { d.slots[0].slotAmount[0].store(0.5f); });
    EXPECT_EQ(instrument.sourceUseCount(2), 0) << "blocks do not count";
    EXPECT_TRUE(reader.applyLatest([&](const Module::ReadData& d) {
        for (int i = 0; i < 2; ++i)
            live[i].copyFrom(d.slots[i]);
    }));
    EXPECT_EQ(live[0].slotSource[0].load(), 2);
    EXPECT_EQ(live[0].slotAmount[0].load(), 0.5f);
    EXPECT_EQ(live[0].modeKind.load(), 1);
    EXPECT_EQ(live[0].parameterId.load(), 33);
    // The refused source leaves the slot at -1, and source 4 gains no use count below.
    EXPECT_EQ(live[1].slotSource[1].load(), -1);
    EXPECT_EQ(instrument.sourceUseCount(2), 1);
    EXPECT_EQ(instrument.sourceUseCount(4), 0);
}

} // namespace
} // namespace OV::HALVION
