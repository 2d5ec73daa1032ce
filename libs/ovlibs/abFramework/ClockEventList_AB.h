// The event lists a clock reads and fills in its block step (the clock messages received in the
// block, the events for the MIDI outputs, the instrument's events), seen through a small interface
// so that the clocks do not depend on the node pool behind the host's lists.
// Audio thread: a view is made on the stack per block; inserting draws a node from the list's
// lock-free pool.
#pragma once

#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/MidiEvent_AB.h"

#include <cstdint>

namespace OV::AB {

class ClockEventList {
public:
    using Node = EventListNode<MidiEvent>;

    // Events in time order, walked through Node::next.
    virtual const Node* first() const = 0;
    // False when no node could be had; the event is then dropped.
    virtual bool insertCopy(uint32_t time, const MidiEvent& event) = 0;
    virtual bool addTempoEvent(uint32_t time, float tempo, int32_t numerator, int32_t denominator) = 0;

protected:
    ~ClockEventList() = default;
};

template <class List> class ClockEventListView final : public ClockEventList {
public:
    explicit ClockEventListView(List& eventList) : list(eventList) {}

    const Node* first() const override { return list.first(); }
    bool insertCopy(uint32_t time, const MidiEvent& event) override {
        return list.insertCopy(time, event) != nullptr;
    }
    bool addTempoEvent(uint32_t time, float tempo, int32_t numerator, int32_t denominator) override {
        return list.addTempoEvent(time, tempo, numerator, denominator) != nullptr;
    }

private:
    List& list;
};

} // namespace OV::AB
