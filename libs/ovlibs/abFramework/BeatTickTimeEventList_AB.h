// The time-sorted event list of one audio block and the tagged stack on which other threads post
// events for the next block.
// Posting: any thread, lock-free. The list, its nodes and the cursor: the audio thread, between
// takeAll and clear; no locks, and no allocation while the node pool has free nodes.
#pragma once

#include "abFramework/MidiEvent_AB.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace OV::GP::Atomic {
class RegularAllocator;
}

namespace OV::AB {

template <class Event> struct EventListNode {
    Event event;
    // Chain of the posted stack while the node waits there.
    EventListNode* link;
    EventListNode* previous;
    EventListNode* next;
};

static_assert(sizeof(EventListNode<MidiEvent>) == 72, "event pools hand out 72-byte nodes");

// A lock-free LIFO of nodes behind one 64-bit word: the node address in the low 48 bits and a tag in
// the high 16 bits that grows with every change, so a compare-and-swap never mistakes a recycled node
// for the head it read. Any number of threads push; one thread takes.
template <class Event> class PostedEventStack {
public:
    using Node = EventListNode<Event>;

    PostedEventStack() = default;
    PostedEventStack(const PostedEventStack&) = delete;
    PostedEventStack& operator=(const PostedEventStack&) = delete;

    void push(Node* node) {
        uint64_t old = head_.load(std::memory_order_relaxed);
        for (;;) {
            node->link = pointerOf(old);
            const uint64_t updated = pack(node, tagOf(old) + 1);
            if (head_.compare_exchange_weak(old, updated, std::memory_order_release,
                                            std::memory_order_relaxed))
                return;
        }
    }

    // Detaches every posted node at once; the chain runs through `link` from the newest to the oldest.
    Node* takeAll() {
        uint64_t old = head_.load(std::memory_order_relaxed);
        for (;;) {
            if (!pointerOf(old)) return nullptr;
            if (head_.compare_exchange_weak(old, pack(nullptr, tagOf(old) + 1), std::memory_order_acquire,
                                            std::memory_order_relaxed))
                return pointerOf(old);
        }
    }

    bool empty() const { return pointerOf(head_.load(std::memory_order_acquire)) == nullptr; }

private:
    static constexpr uint64_t addressMask = (uint64_t(1) << 48) - 1;

    static Node* pointerOf(uint64_t word) { return reinterpret_cast<Node*>(word & addressMask); }
    static uint64_t tagOf(uint64_t word) { return word >> 48; }
    static uint64_t pack(Node* node, uint64_t tag) {
        return (reinterpret_cast<uint64_t>(node) & addressMask) | (tag & 0xFFFF) << 48;
    }

    std::atomic<uint64_t> head_{0};
};

// A doubly linked list of events sorted by their `time` (unsigned), equal times in insertion order.
// Nodes come from `Pool`, anything with `void* allocate()` and `void deallocate(void*)` handing out
// blocks of at least sizeof(Node) bytes, 8-byte aligned (the foundation's lock-free block pool).
// The list owns its nodes: clear and the destructor give them back to the pool.
template <class Event, class Pool = OV::GP::Atomic::RegularAllocator> class BeatTickTimeEventList {
public:
    using Node = EventListNode<Event>;
    static constexpr std::size_t nodeSize = sizeof(Node);
    static constexpr uint32_t noTime = 0xFFFFFFFFu;

    explicit BeatTickTimeEventList(Pool& pool) : pool_(pool) {}
    ~BeatTickTimeEventList() { clear(); }
    BeatTickTimeEventList(const BeatTickTimeEventList&) = delete;
    BeatTickTimeEventList& operator=(const BeatTickTimeEventList&) = delete;

    Pool& pool() const { return pool_; }
    Node* first() const { return first_; }
    Node* last() const { return last_; }
    int32_t count() const { return count_; }
    bool empty() const { return first_ == nullptr; }

    // A node from the pool holding a copy of `event` with cleared links, not yet in any list; none when
    // the pool cannot grow (the event is then dropped: no exception leaves the audio path).
    Node* allocateNode(const Event& event) {
        void* block = nullptr;
        try {
            block = pool_.allocate();
        } catch (...) {
            return nullptr;
        }
        if (!block) return nullptr;
        return new (block) Node{event, nullptr, nullptr, nullptr};
    }
    void releaseNode(Node* node) { pool_.deallocate(node); }

    // Links `node` in before the first node with a later time, so equal times keep arrival order.
    void insert(Node* node) {
        Node* before = first_;
        while (before && before->event.time <= node->event.time)
            before = before->next;
        linkAfter(before ? before->previous : last_, node);
    }

    Node* insertCopy(uint32_t time, const Event& event) {
        Node* node = allocateNode(event);
        if (!node) return nullptr;
        node->event.time = time;
        insert(node);
        return node;
    }

    // Adds at the end without looking at the time (tracks read from a file, already in order).
    Node* appendCopy(const Event& event) {
        Node* node = allocateNode(event);
        if (!node) return nullptr;
        linkAfter(last_, node);
        return node;
    }

    Node* addTempoEvent(uint32_t time, float tempo, int32_t numerator,
                        int32_t denominator) requires std::is_same_v<Event, MidiEvent> {
        MidiEvent event;
        event.kind = MidiEvent::kindTempo;
        event.time = time;
        event.port = 0;
        event.message[1] = uint8_t(numerator);
        event.message[2] = uint8_t(denominator);
        event.setTempo(tempo);
        return insertCopy(time, event);
    }

    // Moves every posted node into the list, oldest first, so posted events follow the events already
    // in the list that have the same time and keep their posting order among themselves.
    // `timeScale` (engine rate / device rate) rescales the posted times; 1 leaves them alone.
    void takeAll(PostedEventStack<Event>& posted, double timeScale = 1.0) {
        Node* newest = posted.takeAll();
        Node* oldest = nullptr;
        // Reverse the chain through `next` so it can be walked oldest first.
        for (Node *node = newest, *newer = nullptr; node;) {
            Node* older = node->link;
            node->link = nullptr;
            node->previous = nullptr;
            node->next = newer;
            if (timeScale != 1.0) node->event.time = scaledTime(node->event.time, timeScale);
            newer = node;
            oldest = node;
            node = older;
        }
        while (oldest) {
            Node* following = oldest->next;
            insert(oldest);
            oldest = following;
        }
    }

    // Event delivery at sample position `time`. The cursor is the node delivered last (none before the
    // first call). Returns true with a copy of the next event when it is due at `time`; otherwise false,
    // with *nextTime the time of the next event (noTime when none is left).
    bool getEventAt(Node*& cursor, uint32_t time, Event& out, uint32_t* nextTime) const {
        if (nextTime) *nextTime = noTime;
        if (!first_) return false;
        Node* node = cursor ? cursor->next : first_;
        cursor = node;
        if (!node) return false;
        if (nextTime) *nextTime = node->event.time;
        if (node->event.time != time) {
            cursor = node->previous;
            return false;
        }
        out = node->event;
        return true;
    }

    // Every node back to the pool. Any cursor into the list must be reset by its owner.
    void clear() {
        for (Node* node = first_; node;) {
            Node* next = node->next;
            releaseNode(node);
            node = next;
        }
        first_ = last_ = nullptr;
        count_ = 0;
    }

private:
    static uint32_t scaledTime(uint32_t time, double scale) {
        const double scaled = double(time) * scale;
        if (!(scaled >= 0.0)) return 0;
        if (scaled >= double(noTime)) return noTime;
        return uint32_t(scaled);
    }

    void linkAfter(Node* after, Node* node) {
        node->link = nullptr;
        node->previous = after;
        node->next = after ? after->next : first_;
        if (node->next)
            node->next->previous = node;
        else
            last_ = node;
        if (after)
            after->next = node;
        else
            first_ = node;
        ++count_;
    }

    Pool& pool_;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int32_t count_ = 0;
};

} // namespace OV::AB
