/*
 * Pushes events into the fixed-capacity stack and drains them with consumeAll, checking that none
 * is lost, doubled or reordered. Events are told apart by the producer in port and the sequence
 * number in time, which the handlers read back. Some tests stay on one thread and check the limit,
 * the order and the reuse of nodes. The last two add producer threads: in one the drain starts
 * after they have ended, in the other it runs while they still push.
 */
#include "abFramework/EventStack_AB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using OV::AB::EventStack;
using OV::AB::MidiEvent;
using OV::AB::MidiEventStack;

namespace {

MidiEvent numbered(int32_t producer, int32_t sequence) {
    MidiEvent event = MidiEvent::midiMessage(0x90, 60, 100);
    event.port = producer;
    event.time = uint32_t(sequence);
    return event;
}

// The stacks are large (their nodes live inside them), so tests keep them on the heap like their owners do.
std::unique_ptr<MidiEventStack> makeMidiStack() {
    return std::make_unique<MidiEventStack>();
}

TEST(EventStackTest, CapacitiesOfTheMidiAndLinkStacks) {
    EXPECT_EQ(MidiEventStack::capacity, 500u);
    EXPECT_EQ(OV::AB::linkCommandStackCapacity, 128u);
}

TEST(EventStackTest, RefusesThe501stEntryAndYieldsTheFirst500InPushOrder) {
    auto stack = makeMidiStack();
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(stack->push(numbered(0, i))) << i;
    // All 500 nodes are taken, so push answers false, and the refused event must not appear in the
    // drain below.
    EXPECT_FALSE(stack->push(numbered(0, 500)));

    std::vector<uint32_t> seen;
    EXPECT_EQ(stack->consumeAll([&](const MidiEvent& e) { seen.push_back(e.time); }), 500u);
    ASSERT_EQ(seen.size(), 500u);
    for (uint32_t i = 0; i < 500; ++i)
        EXPECT_EQ(seen[i], i);

    // Every node is free again.
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(stack->push(numbered(0, i)));
    EXPECT_FALSE(stack->push(numbered(0, 500)));
}

TEST(EventStackTest, ConsumingAnEmptyStackHandlesNothing) {
    auto stack = makeMidiStack();
    int calls = 0;
    EXPECT_EQ(stack->consumeAll([&](const MidiEvent&) { ++calls; }), 0u);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(stack->empty());
}

TEST(EventStackTest, AHandlerMayPushBackOntoTheSameStack) {
    // With 499 entries a single node is free, so 499 pushes from inside the handler can only
    // succeed if nodes come free while the drain is still running.
    for (int count : {1, 7, 499}) {
        SCOPED_TRACE(count);
        auto stack = makeMidiStack();
        for (int i = 0; i < count; ++i)
            stack->push(numbered(0, i));
        int deferred = 0;
        // The result equals count because entries pushed back wait for the next drain; handled in
        // the same one, they would be pushed again without end.
        EXPECT_EQ(stack->consumeAll([&](const MidiEvent& e) { deferred += stack->push(e) ? 1 : 0; }),
                  std::size_t(count));
        EXPECT_EQ(deferred, count);

        std::vector<uint32_t> seen;
        stack->consumeAll([&](const MidiEvent& e) { seen.push_back(e.time); });
        ASSERT_EQ(seen.size(), std::size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(seen[i], uint32_t(i));
    }
}

TEST(EventStackTest, SeveralProducersFillTheStackAndNothingIsLost) {
    constexpr int producers = 4;
    // 4 times 125 is 500, exactly the capacity, so no push here may fail and the next one must.
    constexpr int perProducer = 125;
    auto stack = makeMidiStack();
    // Holds the threads back until all are created, so that their pushes overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < perProducer; ++i)
                EXPECT_TRUE(stack->push(numbered(p, i)));
        });
    }
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(stack->push(numbered(producers, 0)));

    std::vector<int> next(producers, 0);
    const std::size_t handled = stack->consumeAll([&](const MidiEvent& e) {
        // The range is checked before port serves as an index; a failed ASSERT leaves this handler
        // call only.
        ASSERT_GE(e.port, 0);
        ASSERT_LT(e.port, producers);
        // Producers may interleave freely, but the events of one producer must arrive in the order
        // it pushed them.
        EXPECT_EQ(int(e.time), next[e.port]);
        next[e.port] = int(e.time) + 1;
    });
    EXPECT_EQ(handled, std::size_t(producers * perProducer));
    for (int p = 0; p < producers; ++p)
        EXPECT_EQ(next[p], perProducer);
}

TEST(EventStackTest, ConsumerRunningAlongsideProducersReceivesEverythingOnce) {
    constexpr int producers = 4;
    constexpr int perProducer = 20000;
    // 80000 events pass through 128 nodes, so nodes are reused constantly, and a producer that
    // finds the stack full yields and tries again.
    auto stack = std::make_unique<EventStack<MidiEvent, OV::AB::linkCommandStackCapacity>>();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i)
                while (!stack->push(numbered(p, i)))
                    std::this_thread::yield();
        });
    }
    std::vector<int> next(producers, 0);
    int received = 0;
    while (received < producers * perProducer) {
        received += int(stack->consumeAll([&](const MidiEvent& e) {
            EXPECT_EQ(int(e.time), next[e.port]) << "producer " << e.port;
            next[e.port] = int(e.time) + 1;
        }));
    }
    for (auto& t : threads)
        t.join();
    // A doubled event would have ended the counting loop early and left others behind for this
    // drain to find.
    EXPECT_EQ(stack->consumeAll([](const MidiEvent&) {}), 0u);
    for (int p = 0; p < producers; ++p)
        EXPECT_EQ(next[p], perProducer);
}

} // namespace
