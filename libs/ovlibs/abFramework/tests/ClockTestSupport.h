// Event lists over a heap pool and readable event records for the clock tests.
#pragma once

#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/ClockEventList_AB.h"
#include "abFramework/MasterClock_AB.h"
#include "abFramework/MidiEvent_AB.h"

#include <cstdlib>
#include <ostream>
#include <vector>

namespace ClockTest {

struct HeapPool {
    // A plain int, so this pool is for use from one thread.
    int outstanding = 0;
    void* allocate() {
        ++outstanding;
        return std::malloc(sizeof(OV::AB::EventListNode<OV::AB::MidiEvent>));
    }
    void deallocate(void* block) {
        --outstanding;
        std::free(block);
    }
};

using List = OV::AB::BeatTickTimeEventList<OV::AB::MidiEvent, HeapPool>;
using View = OV::AB::ClockEventListView<List>;

// One block's three lists, as the host hands them to a clock.
struct Lists {
    // The pool comes before the lists and the lists before their views: members are destroyed in
    // reverse, and a list gives its nodes back to the pool when it goes.
    HeapPool pool;
    List incoming{pool};
    List outgoing{pool};
    List instrument{pool};
    View in{incoming};
    View out{outgoing};
    View inst{instrument};

    void clear() {
        incoming.clear();
        outgoing.clear();
        instrument.clear();
    }
    // Empties all three lists first, incoming included, so events placed there beforehand never
    // reach the clock. A test with input has to call processBlock itself.
    void process(OV::AB::MasterClock& clock, int32_t frames, uint32_t flags = 7) {
        clear();
        clock.processBlock(in, out, inst, flags, frames, 0);
    }
};

struct Seen {
    uint32_t time;
    uint8_t status;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int32_t extra = 0;
    bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print the record. The bytes are cast to int because a stream would
// write uint8_t as a character, and std::dec undoes the lasting std::hex.
inline std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << seen.time << ", 0x" << std::hex << int(seen.status) << std::dec << ", "
               << int(seen.data1) << ", " << int(seen.data2) << ", " << seen.extra << "}";
}

// Flattens the list in its own order without sorting. The microsecond stamp is not copied, so
// comparisons do not see it.
inline std::vector<Seen> seen(const List& list) {
    std::vector<Seen> out;
    for (auto* node = list.first(); node; node = node->next)
        out.push_back({node->event.time, node->event.status(), node->event.data1(), node->event.data2(),
                       OV::AB::DETAIL::songPositionTicks(node->event)});
    return out;
}

// Matches the whole status byte, channel included: 0x90 does not find 0x91.
inline std::vector<Seen> withStatus(const List& list, uint8_t status) {
    std::vector<Seen> out;
    for (const Seen& event : seen(list))
        if (event.status == status) out.push_back(event);
    return out;
}

inline OV::AB::MidiEvent midi(uint8_t status, uint32_t frame, int64_t microseconds, uint8_t data1 = 0,
                              uint8_t data2 = 0) {
    OV::AB::MidiEvent event = OV::AB::MidiEvent::midiMessage(status, data1, data2);
    event.time = frame;
    event.timeMicroseconds = microseconds;
    return event;
}

} // namespace ClockTest
