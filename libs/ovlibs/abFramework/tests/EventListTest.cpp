/*
 * Checks the MIDI event records, the variable-size system exclusive record, and the time-ordered
 * event list with the stack through which other threads post to it. Nodes come from a counting
 * pool, join the list directly or by way of the posted stack and takeAll, and go back to the pool
 * when the list is cleared or destroyed. Equal times keep arrival order throughout, and the
 * fixture ends each of its tests by checking that no node is outstanding.
 */
#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/MidiEvent_AB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

using OV::AB::MidiEvent;
using OV::AB::MidiSysExEvent;

namespace {

// Node pool over the heap that counts what is outstanding, so tests see every node come back.
struct CountingPool {
    // Atomic because the threaded test allocates on several threads while the main thread gives
    // nodes back.
    std::atomic<int> outstanding{0};
    bool failing = false;
    void* allocate() {
        // Throws before counting, so a failed request leaves the balance unchanged.
        if (failing) throw std::bad_alloc();
        ++outstanding;
        return std::malloc(OV::AB::BeatTickTimeEventList<MidiEvent, CountingPool>::nodeSize);
    }
    void deallocate(void* p) {
        --outstanding;
        std::free(p);
    }
};

using EventList = OV::AB::BeatTickTimeEventList<MidiEvent, CountingPool>;
using PostedStack = OV::AB::PostedEventStack<MidiEvent>;

// Events are told apart by their first data byte.
MidiEvent noteOn(uint8_t id) {
    return MidiEvent::midiMessage(0x90, id, 100);
}

struct Timed {
    uint32_t time;
    uint8_t id;
    bool operator==(const Timed&) const = default;
};

std::vector<Timed> contents(const EventList& list) {
    std::vector<Timed> out;
    for (auto* node = list.first(); node; node = node->next)
        out.push_back({node->event.time, node->event.data1()});
    return out;
}

// Walks forwards and checks each back link on the way, then compares the end and the count with
// what the walk found. For an empty list, last() has to be null and the count zero.
void expectLinksConsistent(const EventList& list) {
    int32_t count = 0;
    const EventList::Node* previous = nullptr;
    for (auto* node = list.first(); node; node = node->next) {
        EXPECT_EQ(node->previous, previous);
        previous = node;
        ++count;
    }
    EXPECT_EQ(list.last(), previous);
    EXPECT_EQ(list.count(), count);
}

// The node comes from the list's own pool, since the list later returns it there, but it is not
// part of the list until takeAll runs.
EventList::Node* post(EventList& list, PostedStack& posted, uint32_t time, uint8_t id) {
    MidiEvent event = noteOn(id);
    event.time = time;
    auto* node = list.allocateNode(event);
    posted.push(node);
    return node;
}

TEST(MidiEventTest, NewEventAndMessageLayout) {
    const MidiEvent fresh;
    EXPECT_EQ(fresh.size, 48);
    EXPECT_EQ(fresh.kind, MidiEvent::kindMidi);
    EXPECT_EQ(fresh.port, -1);
    EXPECT_EQ(fresh.tag, -1);
    EXPECT_EQ(fresh.time, 0u);
    EXPECT_EQ(fresh.messageWord(), 0u);
    EXPECT_EQ(fresh.timeMicroseconds, 0);

    struct Case {
        uint8_t status, data1, data2;
        uint32_t word;
    };
    // The word holds a leading byte, then status, data1 and data2 from high to low: 0x93, 60 and
    // 127 give 0x20933C7F. The leading byte is 0x20 for the channel messages here and 0x10 for
    // 0xF8.
    const Case cases[] = {
        {0x93, 60, 127, 0x20933C7Fu},
        {0xB0, 7, 0, 0x20B00700u},
        {0xF8, 0, 0, 0x10F80000u},
        {0xEF, 0x7F, 0x7F, 0x20EF7F7Fu},
    };
    for (const auto& c : cases) {
        const MidiEvent e = MidiEvent::midiMessage(c.status, c.data1, c.data2);
        EXPECT_EQ(e.messageWord(), c.word);
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.data1(), c.data1);
        EXPECT_EQ(e.data2(), c.data2);
    }
}

TEST(MidiSysExEventTest, CreateSizesTheRecord) {
    struct Case {
        uint32_t request;
        int32_t size;
        uint32_t capacity;
    };
    // Capacity is the request rounded up to a multiple of four, with four as the minimum, and size
    // is 52 plus capacity: a request of 5 gives 8 and 60.
    const Case cases[] = {{0, 56, 4}, {1, 56, 4}, {4, 56, 4}, {5, 60, 8}, {8, 60, 8}, {128, 180, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto record = MidiSysExEvent::create(c.request);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->size, c.size);
        EXPECT_EQ(record->capacity(), c.capacity);
        EXPECT_EQ(record->kind, MidiEvent::kindSystemExclusive);
        EXPECT_EQ(record->port, 0);
        EXPECT_EQ(record->messageWord(), 0xF0u);
        EXPECT_EQ(record->dataCount(), 0);
        EXPECT_EQ(record->tag, -1);
        EXPECT_EQ(record->data(), reinterpret_cast<uint8_t*>(record.get()) + 48);
    }
    // Too large a request yields an empty owner. The largest uint32_t would wrap to 0 when rounded
    // up in 32 bits, and must not pass as a small record.
    EXPECT_FALSE(MidiSysExEvent::create(MidiSysExEvent::maxCapacity + 1));
    EXPECT_FALSE(MidiSysExEvent::create(0xFFFFFFFFu));
}

// On success the result is the index plus one, and the data count only ever rises to it: writing
// index 3 makes it 4, and the later write to index 1 leaves it there. An index at or past the
// capacity stores nothing and returns 56, the same number as this record's size.
TEST(MidiSysExEventTest, AppendByteStopsAtTheCapacity) {
    auto record = MidiSysExEvent::create(4);
    EXPECT_EQ(record->appendByte(0, 0x41), 1u);
    EXPECT_EQ(record->appendByte(3, 0x10), 4u);
    EXPECT_EQ(record->dataCount(), 4);
    EXPECT_EQ(record->appendByte(1, 0x42), 2u);
    EXPECT_EQ(record->dataCount(), 4);
    EXPECT_EQ(record->appendByte(4, 0x99), 56u);
    EXPECT_EQ(record->appendByte(1000, 0x99), 56u);
    EXPECT_EQ(record->data()[0], 0x41);
    EXPECT_EQ(record->data()[1], 0x42);
    EXPECT_EQ(record->data()[3], 0x10);
}

TEST(MidiSysExEventTest, ResizeKeepsHeaderAndData) {
    auto record = MidiSysExEvent::create(128);
    record->time = 17;
    record->port = 3;
    record->message[1] = 0x43;
    record->timeMicroseconds = 123456789;
    // Values wrap at 256, so index 99 holds 297 - 256 = 41.
    for (uint32_t i = 0; i < 100; ++i)
        record->appendByte(i, uint8_t(i * 3));

    // resize takes the record over and empties the caller's owner, so only the returned one may be
    // used afterwards.
    auto grown = MidiSysExEvent::resize(record, 256, true);
    EXPECT_FALSE(record);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->capacity(), 256u);
    EXPECT_EQ(grown->size, 308);
    EXPECT_EQ(grown->time, 17u);
    EXPECT_EQ(grown->port, 3);
    EXPECT_EQ(grown->message[0], 0xF0);
    EXPECT_EQ(grown->message[1], 0x43);
    EXPECT_EQ(grown->timeMicroseconds, 123456789);
    EXPECT_EQ(grown->dataCount(), 100);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(grown->data()[i], uint8_t(i * 3)) << i;

    // A request that rounds to the same capacity keeps the very record.
    MidiSysExEvent* same = grown.get();
    auto kept = MidiSysExEvent::resize(grown, 254, true);
    EXPECT_EQ(kept.get(), same);

    // Shrinking keeps only what fits; without keep nothing is carried.
    auto small = MidiSysExEvent::resize(kept, 10, true);
    EXPECT_EQ(small->capacity(), 12u);
    EXPECT_EQ(small->dataCount(), 12);
    EXPECT_EQ(small->data()[11], 33);
    auto fresh = MidiSysExEvent::resize(small, 64, false);
    EXPECT_EQ(fresh->dataCount(), 0);
    EXPECT_EQ(fresh->time, 0u);

    // An empty owner stays empty; resize does not create a record from nothing.
    MidiSysExEvent::Owner none;
    EXPECT_FALSE(MidiSysExEvent::resize(none, 64, true));

    // A record that cannot grow stays as it was.
    auto refused = MidiSysExEvent::resize(fresh, MidiSysExEvent::maxCapacity + 4, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->capacity(), 64u);
}

TEST(MidiSysExEventTest, SharedRecordIsFreedByTheLastRelease) {
    OV::AB::MidiSysExEventPtr shared = MidiSysExEvent::create(16);
    // The copy shares the record, which therefore stays usable after the first pointer lets go.
    OV::AB::MidiSysExEventPtr consumer = shared;
    shared.reset();
    consumer->appendByte(0, 1);
    EXPECT_EQ(consumer->dataCount(), 1);
}

class EventListTest : public testing::Test {
protected:
    // Clears the list before counting, because nodes still in it are rightly outstanding.
    void TearDown() override {
        list.clear();
        EXPECT_EQ(pool.outstanding, 0);
    }
    // Declared before the list, which refers to it and needs it until its own destruction.
    CountingPool pool;
    EventList list{pool};
    PostedStack posted;
};

// The time argument sets the stored time, as the events themselves are made with 0. An insert goes
// behind those with the same time, so id 3 follows id 1 at time 5.
TEST_F(EventListTest, InsertKeepsTimeOrderAndArrivalOrderForEqualTimes) {
    list.insertCopy(5, noteOn(1));
    list.insertCopy(3, noteOn(2));
    list.insertCopy(5, noteOn(3));
    list.insertCopy(0, noteOn(4));
    EXPECT_EQ(contents(list), (std::vector<Timed>{{0, 4}, {3, 2}, {5, 1}, {5, 3}}));
    expectLinksConsistent(list);
}

TEST_F(EventListTest, RandomInsertsStaySortedAndStable) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(1234);
    std::vector<Timed> expected;
    for (int i = 0; i < 400; ++i) {
        // Times from a small range force many ties. Every seventh event lies near the top of
        // uint32_t, where a signed comparison or a subtraction would sort it wrongly.
        const uint32_t time = i % 7 == 0 ? 0xFFFFFFF0u + random() % 16 : random() % 32;
        const uint8_t id = uint8_t(i & 0x7F);
        list.insertCopy(time, noteOn(id));
        expected.push_back({time, id});
    }
    // The stable sort keeps the insertion order of equal times and so serves as the reference for
    // the list.
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.time < b.time; });
    EXPECT_EQ(contents(list), expected);
    expectLinksConsistent(list);
}

TEST_F(EventListTest, PostedEventsFollowEqualTimesInPostingOrder) {
    list.insertCopy(10, noteOn(1));
    list.insertCopy(20, noteOn(2));
    // Both land behind id 1, which is already in the list at time 10, and keep the order in which
    // they were posted.
    post(list, posted, 10, 3);
    post(list, posted, 10, 4);
    post(list, posted, 0, 5);
    list.takeAll(posted);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(contents(list), (std::vector<Timed>{{0, 5}, {10, 1}, {10, 3}, {10, 4}, {20, 2}}));
    for (auto* node = list.first(); node; node = node->next)
        EXPECT_EQ(node->link, nullptr);
    expectLinksConsistent(list);

    // Taking from an empty stack changes nothing.
    list.takeAll(posted);
    EXPECT_EQ(list.count(), 5);
}

TEST_F(EventListTest, TakeAllScalesPostedTimes) {
    struct Case {
        uint32_t time;
        double scale;
        uint32_t expected;
    };
    // The scaled time is cut, not rounded: 101 * 0.5 = 50.5 gives 50 and 99 * 0.5 = 49.5 gives 49.
    // A product too large for 32 bits stops at the maximum instead of wrapping.
    const Case cases[] = {{101, 0.5, 50},
                          {99, 0.5, 49},
                          {48000, 44100.0 / 48000.0, 44100},
                          {100, 1.0, 100},
                          {0xF0000000u, 2.0, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        post(list, posted, c.time, 1);
        list.takeAll(posted, c.scale);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.first()->event.time, c.expected);
        list.clear();
    }
}

TEST_F(EventListTest, PostingFromSeveralThreadsLosesNothing) {
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop variable goes on changing while
        // the thread runs.
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                MidiEvent event = noteOn(uint8_t(t));
                // The port carries a running number for each thread. All times are 0, so the order
                // seen after taking is the posting order alone.
                event.port = i;
                posted.push(list.allocateNode(event));
            }
        });
    }
    // The audio side takes while the posters run.
    int taken = 0;
    std::vector<int> nextPerThread(threads, 0);
    auto drain = [&] {
        list.takeAll(posted);
        for (auto* node = list.first(); node; node = node->next) {
            const int t = node->event.data1();
            // Order is required within one thread only; how the threads interleave is left open.
            EXPECT_EQ(node->event.port, nextPerThread[t]) << "thread " << t;
            // Continues from the number actually seen, so one gap gives one failure and not a
            // failure for each later event.
            nextPerThread[t] = node->event.port + 1;
            ++taken;
        }
        list.clear();
    };
    // Draining up to half of the 8000 events makes taking overlap with posting. The rest is taken
    // after the joins, when no further push can come.
    while (taken < threads * perThread / 2)
        drain();
    for (auto& poster : posters)
        poster.join();
    drain();
    EXPECT_EQ(taken, threads * perThread);
}

// A null cursor means before the front. A call returns an event only if its time equals the one
// asked for, so asking for 3 does not deliver the events at 0. Otherwise next receives the time of
// the following event, or 4294967295 if there is none; a caller may pass null for it.
TEST_F(EventListTest, GetEventAtWalksDueEvents) {
    EventList::Node* cursor = nullptr;
    MidiEvent out;
    uint32_t next = 0;
    EXPECT_FALSE(list.getEventAt(cursor, 0, out, &next));
    EXPECT_EQ(next, 4294967295u);

    list.insertCopy(0, noteOn(1));
    list.insertCopy(0, noteOn(2));
    list.insertCopy(7, noteOn(3));

    // Nothing due before the first event: the cursor stays before the front.
    EXPECT_FALSE(list.getEventAt(cursor, 3, out, nullptr));
    EXPECT_EQ(cursor, nullptr);

    // Two events share time 0, so it takes two calls to fetch them and a third to learn that the
    // next one is at 7.
    ASSERT_TRUE(list.getEventAt(cursor, 0, out, &next));
    EXPECT_EQ(out.data1(), 1);
    EXPECT_EQ(next, 0u);
    ASSERT_TRUE(list.getEventAt(cursor, 0, out, &next));
    EXPECT_EQ(out.data1(), 2);
    EXPECT_FALSE(list.getEventAt(cursor, 0, out, &next));
    EXPECT_EQ(next, 7u);
    ASSERT_TRUE(list.getEventAt(cursor, 7, out, &next));
    EXPECT_EQ(out.data1(), 3);
    EXPECT_EQ(out.time, 7u);
    EXPECT_FALSE(list.getEventAt(cursor, 7, out, &next));
    EXPECT_EQ(next, 4294967295u);
    // Past the end the cursor is null again, so a further walk starts at the front.
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(EventListTest, TempoEventsAndAppending) {
    auto* tempo = list.addTempoEvent(12, 128.5f, 6, 8);
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->event.size, 48);
    EXPECT_EQ(tempo->event.kind, MidiEvent::kindTempo);
    EXPECT_EQ(tempo->event.time, 12u);
    EXPECT_EQ(tempo->event.port, 0);
    EXPECT_EQ(tempo->event.numerator(), 6);
    EXPECT_EQ(tempo->event.denominator(), 8);
    EXPECT_EQ(tempo->event.message[0], 0);
    EXPECT_EQ(tempo->event.message[3], 0);
    // 128.5 is exact in binary, so a plain comparison holds.
    EXPECT_EQ(tempo->event.tempo(), 128.5f);
    EXPECT_EQ(tempo->event.tag, -1);

    MidiEvent early = noteOn(9);
    early.time = 1;
    // Appending does not sort: time 1 stays behind time 12, so keeping the order is up to the
    // caller. The tempo event shows up as id 6 because its numerator sits in the first data byte.
    list.appendCopy(early);
    EXPECT_EQ(contents(list), (std::vector<Timed>{{12, 6}, {1, 9}}));
    expectLinksConsistent(list);
}

TEST_F(EventListTest, ClearReturnsEveryNodeAndAFailingPoolDropsTheEvent) {
    for (uint32_t t = 0; t < 50; ++t)
        list.insertCopy(t % 5, noteOn(1));
    EXPECT_EQ(pool.outstanding, 50);
    list.clear();
    EXPECT_EQ(pool.outstanding, 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.count(), 0);

    pool.failing = true;
    // The pool's exception does not leave insertCopy; the caller gets null and the list stays as
    // it was.
    EXPECT_EQ(list.insertCopy(3, noteOn(1)), nullptr);
    EXPECT_TRUE(list.empty());
    pool.failing = false;
}

TEST(EventListOwnershipTest, DestructorGivesNodesBack) {
    CountingPool pool;
    {
        // The inner scope ends the list before the count is read, while the pool lives on to take
        // both nodes back.
        EventList list(pool);
        list.insertCopy(1, noteOn(1));
        list.appendCopy(noteOn(2));
    }
    EXPECT_EQ(pool.outstanding, 0);
}

} // namespace
