// Lock-free singly linked lists with a tagged 64-bit head: the low 48 bits hold the first node's
// address, the high 16 bits a tag that grows by one with every successful change, so that a head
// that was detached and refilled between a thread's read and its compare-exchange never compares
// equal. The lists support only push and detach-all, both wait-free for the audio thread in
// practice (one compare-exchange unless another thread changed the head in between).
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>

namespace OV::HALVION {

// A node's first word is its link: the next node's address, tag bits clear.
struct TaggedListNode {
    uint64_t link = 0;
};

using TaggedListHead = std::atomic<uint64_t>;

namespace DETAIL {
constexpr uint64_t taggedAddressMask = (uint64_t{1} << 48) - 1;
constexpr uint64_t taggedTagUnit = uint64_t{1} << 48;

inline TaggedListNode* taggedAddress(uint64_t word) {
    return reinterpret_cast<TaggedListNode*>(static_cast<uintptr_t>(word & taggedAddressMask));
}
inline uint64_t nextTag(uint64_t word) {
    return (word & ~taggedAddressMask) + taggedTagUnit;
}
} // namespace DETAIL

inline bool taggedListEmpty(const TaggedListHead& head) {
    return (head.load(std::memory_order_acquire) & DETAIL::taggedAddressMask) == 0;
}

inline TaggedListNode* nextInTaggedList(const TaggedListNode* node) {
    return DETAIL::taggedAddress(node->link);
}

inline void pushOntoTaggedList(TaggedListHead& head, TaggedListNode* node) {
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
    assert((address & ~DETAIL::taggedAddressMask) == 0);
    uint64_t h = head.load(std::memory_order_relaxed);
    do {
        node->link = h & DETAIL::taggedAddressMask;
    } while (!head.compare_exchange_weak(h, address | DETAIL::nextTag(h), std::memory_order_acq_rel,
                                         std::memory_order_relaxed));
}

// Replaces the head by the empty head with the tag plus one and returns the former first node, or
// null when the list was empty. The caller owns the detached nodes.
inline TaggedListNode* takeAllFromTaggedList(TaggedListHead& head) {
    uint64_t h = head.load(std::memory_order_relaxed);
    while (!head.compare_exchange_weak(h, DETAIL::nextTag(h), std::memory_order_acq_rel,
                                       std::memory_order_relaxed)) {
    }
    return DETAIL::taggedAddress(h);
}

} // namespace OV::HALVION
