// Block step of the transport clocks: time per block, and proof that a block allocates nothing
// once the event pool holds enough nodes.
#include "testing/AllocationCounter.h"

#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/ClockEventList_AB.h"
#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MasterClockLink_AB.h"
#include "abFramework/MasterClockMidi_AB.h"
#include "gp/DebugTrace_GP.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using OV::AB::MidiEvent;

// Nodes made up front; allocate and deallocate only move them on a free list.
struct FixedPool {
    // The vector gets its full size here and never grows, so the node addresses kept in freeNodes
    // stay valid for the pool's lifetime.
    explicit FixedPool(std::size_t count) : storage(count) {
        for (auto& node : storage)
            freeNodes.push_back(&node);
    }
    void* allocate() {
        // An empty pool answers null instead of growing, so a list that keeps its nodes runs dry
        // after 1000 of them.
        if (freeNodes.empty()) return nullptr;
        void* node = freeNodes.back();
        freeNodes.pop_back();
        return node;
    }
    // Only nodes handed out by allocate may come back. The free list then never exceeds the size
    // it reached in the constructor, and push_back needs no new memory.
    void deallocate(void* node) { freeNodes.push_back(static_cast<OV::AB::EventListNode<MidiEvent>*>(node)); }

    std::vector<OV::AB::EventListNode<MidiEvent>> storage;
    std::vector<OV::AB::EventListNode<MidiEvent>*> freeNodes;
};

using List = OV::AB::BeatTickTimeEventList<MidiEvent, FixedPool>;
using View = OV::AB::ClockEventListView<List>;

// The pool must stay the first member: the lists are built on it, and members are destroyed in
// reverse order, so it outlives them.
struct Block {
    FixedPool pool{1000};
    List incoming{pool}, outgoing{pool}, instrument{pool};
    View in{incoming}, out{outgoing}, inst{instrument};
};

// Runs the step 100 times before counting, so memory taken on first use is not held against the
// steady state. The step keeps its state from warm-up into the timed loop.
template <class Step> void measure(benchmark::State& state, Step step) {
    for (int warm = 0; warm < 100; ++warm)
        step();
    const long before = AllocationCounter::count();
    for (auto _ : state)
        step();
    // A total over the whole run, not per block: a single allocation in any timed step fails the
    // benchmark.
    const long allocated = AllocationCounter::count() - before;
    state.counters["allocations"] = double(allocated);
    if (allocated != 0) state.SkipWithError("the block step allocated");
}

void MidiClockSendingMidiClock(benchmark::State& state) {
    OV::AB::InterfaceBase host(0, 2);
    host.engineRate = 48000;
    OV::AB::MasterClockMidi clock(&host, 140.0f);
    Block block;
    clock.setSyncMode(OV::AB::MasterClock::syncMaster);
    clock.setLoopStart(OV::AB::BeatTickTime(0, 0));
    clock.setLoopEnd(OV::AB::BeatTickTime(4, 0));
    clock.setLoopEnabled(true);
    clock.start();
    measure(state, [&] {
        block.outgoing.clear();
        clock.processBlock(block.in, block.out, block.inst, 7, 256, 0);
    });
}
BENCHMARK(MidiClockSendingMidiClock);

void MidiClockFollowingMidiClock(benchmark::State& state, bool traced) {
    // The clock asks for its trace option when it is made; the jitter report then runs every window.
    const char* argv[] = {"halvion", OV::AB::ClockTrace::channel};
    // A count of 2 includes the trace channel argument, 1 leaves just the program name.
    OV::GP::recordCommandLine(traced ? 2 : 1, argv);
    OV::AB::InterfaceBase host(0, 2);
    host.engineRate = 48000;
    OV::AB::MasterClockMidi clock(&host, 120.0f);
    Block block;
    clock.setSyncMode(OV::AB::MasterClock::syncFollow);
    clock.processBlock(block.in, block.out, block.inst, 7, 256, 0);
    // 0xFA is MIDI Start. It waits in the list for the first warm-up step, whose closing clear
    // removes it, so the timed loop sees pulses only.
    MidiEvent start = MidiEvent::midiMessage(0xFA, 0, 0);
    block.incoming.insertCopy(0, start);
    int64_t now = 1000000;
    int blockIndex = 0;
    measure(state, [&] {
        // One pulse every fourth block: 120 bpm against 5.3 ms blocks.
        if (++blockIndex % 4 == 0) {
            MidiEvent pulse = MidiEvent::midiMessage(0xF8, 0, 0);
            // MIDI clock has 24 pulses per quarter note: 500000 / 24 = 20833 microseconds at 120
            // bpm. Four blocks last 21333, so the stamps advance slightly slower than the audio.
            now += 20833;
            pulse.timeMicroseconds = now;
            block.incoming.insertCopy(100, pulse);
        }
        clock.processBlock(block.in, block.out, block.inst, 7, 256, 0);
        block.incoming.clear();
    });
    // Drops the recorded option so that benchmarks run later do not inherit the trace.
    OV::GP::recordCommandLine(0, nullptr);
}
BENCHMARK_CAPTURE(MidiClockFollowingMidiClock, untraced, false);
BENCHMARK_CAPTURE(MidiClockFollowingMidiClock, traced, true);

void LinkClockSendingMidiClock(benchmark::State& state) {
    OV::AB::InterfaceBase host(0, 2);
    host.engineRate = 48000;
    OV::AB::MasterClockLink clock(&host, 120.0f);
    Block block;
    clock.setSyncMode(OV::AB::MasterClock::syncMaster);
    clock.start();
    int blockIndex = 0;
    measure(state, [&] {
        // Every 64th block changes the tempo, cycling through 124, 108, 132, 116 and 100 bpm (64 %
        // 40 = 24, 128 % 40 = 8, and so on).
        if (++blockIndex % 64 == 0) clock.setTempo(100.0f + float(blockIndex % 40));
        block.outgoing.clear();
        clock.processBlock(block.in, block.out, block.inst, 7, 256, 0);
    });
}
BENCHMARK(LinkClockSendingMidiClock);

} // namespace
