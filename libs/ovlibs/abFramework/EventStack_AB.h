// Fixed-capacity lock-free stack that carries events between threads: any number of producers push,
// one consumer takes everything at once and handles it in push order.
// push and consumeAll never block and never allocate: both may run on the audio thread.
#pragma once

#include "abFramework/MidiEvent_AB.h"

#include <boost/lockfree/policies.hpp>
#include <boost/lockfree/stack.hpp>

#include <cstddef>

namespace OV::AB {

inline constexpr std::size_t midiEventStackCapacity = 500;
inline constexpr std::size_t linkCommandStackCapacity = 128;

template <class T, std::size_t Capacity> class EventStack {
    // Nodes are addressed by a 16-bit index next to an ABA tag.
    static_assert(Capacity > 0 && Capacity < 65535, "the node index is 16 bits wide");

public:
    static constexpr std::size_t capacity = Capacity;

    EventStack() = default;
    EventStack(const EventStack&) = delete;
    EventStack& operator=(const EventStack&) = delete;

    // Copies `element` in; false, leaving the stack unchanged, when every node is in use.
    bool push(const T& element) { return stack_.bounded_push(element); }

    // Takes every element present now and calls handler(const T&) for each, oldest first, freeing each
    // node as soon as its handler returns. A handler may push onto this same stack; such elements wait
    // for the next consume. Returns the number handled. One consuming thread per stack.
    template <class Handler> std::size_t consumeAll(Handler&& handler) {
        return stack_.consume_all_atomic_reversed(handler);
    }

    // A snapshot only: producers may push at any moment.
    bool empty() const { return stack_.empty(); }

private:
    boost::lockfree::stack<T, boost::lockfree::capacity<Capacity>> stack_;
};

using MidiEventStack = EventStack<MidiEvent, midiEventStackCapacity>;

} // namespace OV::AB
