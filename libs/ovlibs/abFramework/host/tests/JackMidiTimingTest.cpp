// MIDI input over JACK as a player feels it: events stamped as they arrive, on the driver layer's event
// clock, are placed in the block that follows their arrival, whatever distance JACK's own clock keeps from
// that one. Measured by blocks, on a private jackd with the dummy backend.
#include "JackHostSupport.h"

#include "abFramework/TimeMicroseconds_AB.h"

#include <algorithm>
#include <thread>

namespace OV::AB::TEST {
namespace {

using JackMidiTiming = JackHostFixture;

TEST_F(JackMidiTiming, AnEventStampedOnArrivalIsPlayedInTheNextBlock) {
    ASSERT_TRUE(host.selectAndStartDevice(device(plainName)));
    const auto blocks = [&] {
        std::lock_guard<std::mutex> hold(recorder->lock);
        return recorder->blocks;
    };
    ASSERT_TRUE(waitFor([&] { return blocks() > 10; }));

    // Notes at uneven moments inside the periods; for each, how many blocks after the one being made at
    // its arrival it was placed, and where.
    std::vector<uint32_t> distances;
    for (uint8_t key = 60; key < 72; ++key) {
        SCOPED_TRACE(int(key));
        const uint32_t arrival = blocks();
        MidiEvent event = MidiEvent::midiMessage(0x90, key, 100);
        event.timeMicroseconds = int64_t(ZSA::getTimeMicroseconds());
        host.midiEventReceived(nullptr, event);
        std::optional<SeenEvent> seen;
        ASSERT_TRUE(waitFor([&] {
            for (const SeenEvent& e : recorder->events())
                if (e.data1 == key) seen = e;
            return seen.has_value();
        }));
        EXPECT_LT(seen->time, 256u);
        distances.push_back(seen->block >= arrival ? seen->block - arrival : 0);
        std::this_thread::sleep_for(std::chrono::microseconds(3100 + 1700 * (key % 5)));
    }
    // The median, so a process cycle that a loaded machine ran late does not decide. Placed by a clock
    // other than the blocks' (JACK's against CLOCK_MONOTONIC, 200 ms and more apart), every note would
    // wait tens of blocks.
    std::vector<uint32_t> sorted = distances;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LE(sorted[sorted.size() / 2], 2u) << ::testing::PrintToString(distances);
    EXPECT_LT(sorted.back(), 20u) << ::testing::PrintToString(distances);
    closeDevice();
}

} // namespace
} // namespace OV::AB::TEST
