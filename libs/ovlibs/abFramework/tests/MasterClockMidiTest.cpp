/*
 * Drives MasterClockMidi in its three sync modes: running by itself, sending MIDI clock as master,
 * and following incoming pulses. Requests made through the setters are applied by the next block,
 * after which the tests compare positions, change bits and messages. block runs the clock without
 * input, while blockWith feeds it timed MIDI messages. A beat has 240,000 ticks and a MIDI pulse
 * 10,000, so at 120 bpm and 48 kHz a frame is 10 ticks, which most of the expected numbers rest
 * on.
 */
#include "ClockTestSupport.h"

#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MasterClockMidi_AB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using ClockTest::Seen;
using OV::AB::BeatTickTime;
using OV::AB::InterfaceBase;
using OV::AB::MasterClock;
using OV::AB::MasterClockMidi;
using OV::AB::MidiEvent;
using OV::AB::SyncedClock;

namespace {

// MIDI status bytes. Song position counts sixteenths in two 7-bit data bytes, low one first; a
// clock pulse comes 24 times per beat.
constexpr uint8_t songPosition = 0xF2;
constexpr uint8_t clockPulse = 0xF8;
constexpr uint8_t startMessage = 0xFA;
constexpr uint8_t continueMessage = 0xFB;
constexpr uint8_t stopMessage = 0xFC;

struct MidiClockTest : ::testing::Test {
    InterfaceBase host{0, 2};
    std::unique_ptr<MasterClockMidi> clock;
    ClockTest::Lists lists;
    std::vector<std::string> traces;

    MidiClockTest() {
        host.engineRate = 48000;
        clock = std::make_unique<MasterClockMidi>(&host, 120.0f);
        // The lambda captures nothing and gets the fixture through the context pointer. The line
        // is a view, so it is copied into a string to be kept.
        clock->trace().setSink(
            [](void* context, const char*, std::string_view line) {
                static_cast<MidiClockTest*>(context)->traces.emplace_back(line);
            },
            this);
    }

    // 480 frames are 10 ms at 48 kHz, or 4,800 ticks at 120 bpm, a little under half a pulse.
    void block(int32_t frames = 480, uint32_t flags = 7) { lists.process(*clock, frames, flags); }
    // A block whose incoming clock messages are `events`.
    void blockWith(const std::vector<MidiEvent>& events, int32_t frames = 256) {
        // Cleared first, so that the messages checked after the block belong to this block alone.
        lists.clear();
        for (const MidiEvent& event : events)
            lists.incoming.insertCopy(event.time, event);
        clock->processBlock(lists.in, lists.out, lists.inst, 7, frames, 0);
    }
    bool traced(const std::string& prefix) const {
        // rfind with position 0 matches only at the start of a line. The lines gather over the
        // whole test.
        for (const std::string& line : traces)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(MidiClockTest, RequestsTakeEffectAtTheNextBlock) {
    clock->setTempo(90.0f);
    clock->setTimeSignature(3, 4);
    clock->setLoopEnabled(true);
    clock->setLoopStart(BeatTickTime(1, 0));
    clock->setLoopEnd(BeatTickTime(3, 0));
    clock->setSyncMode(MasterClock::syncMaster);
    clock->setLatencyMs(10);
    // The getters answer the requested values at once...
    EXPECT_EQ(clock->getTempo(), 90.0f);
    EXPECT_EQ(clock->getTimeSignatureNumerator(), 3);
    EXPECT_EQ(clock->getSyncMode(), MasterClock::syncMaster);
    EXPECT_EQ(clock->getLatencyMs(), 10);
    EXPECT_DOUBLE_EQ(clock->getLatencySamples(), 480.0);
    // ...while the audio thread's state is untouched until its block.
    EXPECT_EQ(clock->tempo, 120.0f);
    EXPECT_EQ(clock->numerator, 4);
    EXPECT_FALSE(clock->loopEnabled);
    EXPECT_EQ(clock->syncMode, MasterClock::syncInternal);

    block(480, 7);
    EXPECT_EQ(clock->tempo, 90.0f);
    EXPECT_EQ(clock->numerator, 3);
    EXPECT_TRUE(clock->loopEnabled);
    EXPECT_EQ(clock->loopStart, BeatTickTime(1, 0));
    EXPECT_EQ(clock->loopEnd, BeatTickTime(3, 0));
    EXPECT_EQ(clock->syncMode, MasterClock::syncMaster);
    EXPECT_DOUBLE_EQ(clock->getLatencySamples(), 480.0);
    // 90 * 4000 / 48000 = 7.5 ticks per sample.
    EXPECT_DOUBLE_EQ(clock->getTicksPerSample(), 7.5);
    // 11 is 8 + 2 + 1: these three bits must be set, and the mask ignores others.
    EXPECT_EQ(clock->changeBits & 11u, 11u);
    // Flags bit 4 appends the new tempo and signature to the instrument's events, here delayed by the
    // latency that mode 2 sends the clock ahead.
    ASSERT_NE(lists.instrument.first(), nullptr);
    const MidiEvent& tempoEvent = lists.instrument.first()->event;
    EXPECT_EQ(tempoEvent.kind, MidiEvent::kindTempo);
    EXPECT_EQ(tempoEvent.time, 480u);
    EXPECT_EQ(tempoEvent.tempo(), 90.0f);
    EXPECT_EQ(tempoEvent.numerator(), 3);
}

TEST_F(MidiClockTest, RateDependentValuesFollowANewEngineRate) {
    clock->setLatencyMs(10);
    block();
    host.engineRate = 44100;
    // Brings the getters to the new rate at once, while the field used for processing keeps 10
    // ticks per sample until the next block.
    clock->updateSampleRateDependents();
    EXPECT_DOUBLE_EQ(clock->getTicksPerSample(), 120.0 * 4000.0 / 44100.0);
    EXPECT_DOUBLE_EQ(clock->getLatencySamples(), 441.0);
    EXPECT_DOUBLE_EQ(clock->ticksPerSample, 10.0);
    const BeatTickTime before = clock->runningPosition;
    // 441 frames are 10 ms at 44.1 kHz, so at 120 bpm the position must move by 4,800 ticks. With
    // the old 10 ticks per sample it would move by 4,410.
    block(441);
    EXPECT_DOUBLE_EQ(clock->ticksPerSample, 120.0 * 4000.0 / 44100.0);
    EXPECT_DOUBLE_EQ(clock->getLatencySamples(), 441.0);
    EXPECT_EQ(OV::AB::ticksBetween(clock->runningPosition, before), 4800);
}

TEST_F(MidiClockTest, LaterRequestWinsAndUnchangedValuesRequestNothing) {
    clock->setTempo(100.0f);
    // This asks for the tempo already in force, so after the block there is no tempo change to
    // report.
    clock->setTempo(120.0f);
    EXPECT_EQ(clock->getTempo(), 120.0f);
    block();
    EXPECT_EQ(clock->tempo, 120.0f);
    EXPECT_EQ(clock->changeBits & SyncedClock::tempoChanged, 0u);

    // Zero, negative, NaN and infinite tempos are ignored, and so is a signature with a zero in
    // either place.
    for (float bad : {0.0f, -40.0f, NAN, INFINITY})
        clock->setTempo(bad);
    clock->setTimeSignature(0, 4);
    clock->setTimeSignature(4, 0);
    EXPECT_EQ(clock->getTempo(), 120.0f);
    EXPECT_EQ(clock->getTimeSignatureDenominator(), 4);
    block();
    EXPECT_EQ(clock->tempo, 120.0f);
    EXPECT_EQ(clock->changeBits, 0u);
}

TEST_F(MidiClockTest, MasterModeSendsSongPositionContinueAndPulses) {
    clock->setSyncMode(MasterClock::syncMaster);
    block();
    // Entering mode 2 tells the receivers the song position; the stopped clock keeps pulsing.
    EXPECT_EQ(ClockTest::seen(lists.outgoing), (std::vector<Seen>{{0, songPosition}, {0, clockPulse}}));

    clock->start();
    block();
    // The start waits for the next pulse of the running grid (5,200 ticks away), so the transport
    // begins that far before 0:0 and the first pulse after Continue is the one at 0:0.
    EXPECT_EQ(ClockTest::seen(lists.outgoing), (std::vector<Seen>{{0, songPosition}, {0, continueMessage}}));
    EXPECT_TRUE(clock->playing);
    EXPECT_EQ(clock->blockStart, BeatTickTime::fromTicks(-5200));
    block();
    // The block starts 400 ticks before 0:0, which is 40 frames at 10 ticks each.
    EXPECT_EQ(ClockTest::seen(lists.outgoing), (std::vector<Seen>{{40, clockPulse}}));
    EXPECT_EQ(clock->blockStart, BeatTickTime::fromTicks(-400));

    // Then 0:4,400 - 0:9,200 holds no pulse and 0:9,200 - 0:14,000 the one at 0:10,000.
    block();
    EXPECT_TRUE(ClockTest::seen(lists.outgoing).empty());
    block();
    // From 0:9,200 to the pulse at 0:10,000 are 800 ticks, hence frame 80.
    EXPECT_EQ(ClockTest::seen(lists.outgoing), (std::vector<Seen>{{80, clockPulse}}));
}

TEST_F(MidiClockTest, StoppedMasterKeepsPulsingAtItsTempo) {
    clock->setSyncMode(MasterClock::syncMaster);
    int pulses = 0;
    // 50 blocks of 4,800 ticks make 240,000 ticks, exactly one beat and so 24 pulses.
    for (int i = 0; i < 50; ++i) {
        block();
        const size_t inBlock = ClockTest::withStatus(lists.outgoing, clockPulse).size();
        // 4,800 ticks per block against 10,000 per pulse.
        ASSERT_LE(inBlock, 1u) << "block " << i;
        pulses += int(inBlock);
    }
    EXPECT_FALSE(clock->playing);
    EXPECT_EQ(pulses, 24);
}

TEST_F(MidiClockTest, StopThenStartContinuesFromTheStoppedPositionOnASixteenth) {
    clock->setSyncMode(MasterClock::syncMaster);
    clock->start();
    for (int i = 0; i < 30; ++i)
        block();
    clock->stop(false);
    // Read before the block that carries out the stop. Passing false keeps the position, so this
    // is where the next start continues from.
    const BeatTickTime stoppedAt = clock->runningPosition;
    block();
    EXPECT_FALSE(clock->playing);
    EXPECT_EQ(ClockTest::withStatus(lists.outgoing, stopMessage), (std::vector<Seen>{{0, stopMessage}}));
    // The pulses go on while the transport is stopped, so the grid no longer matches the stopped
    // position when the start comes.
    for (int i = 0; i < 10; ++i)
        block();

    clock->start();
    block();
    BeatTickTime expected = stoppedAt;
    expected.roundUpToSixteenth();
    // Makes sure the stop fell between two sixteenths; otherwise the rounding would go untested.
    ASSERT_NE(expected, stoppedAt);
    // A beat holds four sixteenths of 60,000 ticks. The message splits their number into the low
    // seven bits and the rest.
    const uint32_t sixteenths = uint32_t(expected.beat * 4 + expected.tick / 60000);
    const std::vector<Seen> events = ClockTest::seen(lists.outgoing);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], (Seen{0, songPosition, uint8_t(sixteenths & 0x7F), uint8_t(sixteenths >> 7)}));
    EXPECT_EQ(events[1], (Seen{0, continueMessage}));
    // The pulse grid is placed so that a pulse falls exactly on the song position.
    BeatTickTime firstPulse = clock->blockStart;
    firstPulse.roundUpToPulse();
    EXPECT_EQ(firstPulse, expected);
}

TEST_F(MidiClockTest, StartAtZeroSendsStartWhenThatModeIsOn) {
    // Set directly and not as a request. In the master mode test above, which leaves it alone, a
    // start at 0:0 sends song position and Continue instead.
    clock->startAtZeroMode = 1;
    clock->setSyncMode(MasterClock::syncMaster);
    clock->setPosition(BeatTickTime());
    clock->start();
    block();
    EXPECT_EQ(ClockTest::withStatus(lists.outgoing, startMessage), (std::vector<Seen>{{0, startMessage}}));
}

TEST_F(MidiClockTest, StartBeforeBeatZeroWaitsUntilThePositionIsNotNegative) {
    clock->setSyncMode(MasterClock::syncMaster);
    block();
    // Beat -1 plus 230,000 ticks is 10,000 ticks before zero, exactly one pulse.
    clock->setPosition(BeatTickTime(-1, 230000));
    clock->start();
    block();
    EXPECT_TRUE(ClockTest::withStatus(lists.outgoing, continueMessage).empty());
    int blocks = 0;
    // Each short block covers 2,560 ticks, so ten are ample for the 10,000. The bound makes a
    // missing Continue fail the test instead of hanging it.
    while (ClockTest::withStatus(lists.outgoing, continueMessage).empty() && blocks < 10) {
        block(256);
        ++blocks;
    }
    EXPECT_EQ(ClockTest::withStatus(lists.outgoing, continueMessage),
              (std::vector<Seen>{{0, continueMessage}}));
    EXPECT_GE(clock->runningPosition.beat, 0);
}

TEST_F(MidiClockTest, SwitchingToFollowStopsAndRewinds) {
    clock->start();
    for (int i = 0; i < 5; ++i)
        block();
    ASSERT_TRUE(clock->playing);
    // Cleared so that bits left by the start can't pass for those of the mode switch.
    clock->changeBits = 0;
    clock->setSyncMode(MasterClock::syncFollow);
    block();
    EXPECT_FALSE(clock->playing);
    // Rewound to 0:0, less the part of a pulse to the running grid's next pulse.
    EXPECT_LE(clock->blockStart, BeatTickTime());
    EXPECT_GT(clock->blockStart, BeatTickTime::fromTicks(-10000));
    // 20 is 16 + 4, so both bits have to be set.
    EXPECT_EQ(clock->changeBits & (SyncedClock::playStateChanged | SyncedClock::positionJumped), 20u);
    // Without pulses a following clock stands still.
    block();
    block();
    EXPECT_EQ(clock->blockEnd, clock->blockStart);
}

TEST_F(MidiClockTest, SongPositionThenContinueStartsAtThatPositionOnTheNextPulse) {
    clock->setSyncMode(MasterClock::syncFollow);
    // Puts follow mode into force before the first message arrives.
    block(256);
    // Message times are in microseconds, separate from the frame within the block.
    int64_t now = 10000000;
    blockWith(
        {ClockTest::midi(songPosition, 10, now, 10, 0), ClockTest::midi(continueMessage, 20, now + 1000)});
    EXPECT_FALSE(clock->playing);
    // Ten sixteenths are 2.5 beats, or beat 2 plus 120,000 ticks. With six pulses to a sixteenth
    // the counter stands at 60. Continue alone doesn't start the clock; that waits for the next
    // pulse.
    EXPECT_EQ(clock->songPosition(), BeatTickTime(2, 120000));
    EXPECT_EQ(clock->pulseCounter(), 60u);

    blockWith({ClockTest::midi(clockPulse, 100, now + 3000)});
    ASSERT_TRUE(clock->playing);
    // The block starts where the pulse at frame 100 lands on 2:120,000.
    EXPECT_EQ(OV::AB::ticksBetween(BeatTickTime(2, 120000), clock->blockStart), 1000);
    // The block runs 256 frames at 10 ticks each, and 1,000 of these ticks lie before the pulse at
    // frame 100.
    EXPECT_EQ(OV::AB::ticksBetween(clock->blockEnd, clock->blockStart), 2560);
    EXPECT_FALSE(traced("No sync"));
}

TEST_F(MidiClockTest, StartLongAfterTheLastPulseKeepsTheTempo) {
    clock->setSyncMode(MasterClock::syncFollow);
    block(256);
    // A clock at 100 bpm (25,000 us per pulse) plays, then stops.
    int64_t now = 50000000;
    blockWith({ClockTest::midi(startMessage, 0, now)});
    for (int i = 0; i < 30; ++i) {
        now += 25000;
        blockWith({ClockTest::midi(clockPulse, 5, now)});
    }
    ASSERT_TRUE(clock->playing);
    EXPECT_FLOAT_EQ(clock->tempo, 100.0f);
    blockWith({ClockTest::midi(stopMessage, 0, now + 10000)});
    EXPECT_FALSE(clock->playing);

    // A second later a Start arrives with no pulse before it.
    now += 1000000;
    blockWith({ClockTest::midi(startMessage, 0, now)});
    EXPECT_TRUE(traced("No sync on start/continue, using Tempo of 100.000000!"));
    EXPECT_FLOAT_EQ(clock->tempo, 100.0f);
    // The old pulse must be forgotten. Measured against it, the next one would come 1,020,000
    // microseconds later and give about 2.45 bpm.
    EXPECT_FALSE(clock->estimator().holdsPulse());
    // The pulse comes 20,000 microseconds after Start, which would be 125 bpm if that gap were
    // taken for a pulse interval. The tempo has to stay at 100.
    blockWith({ClockTest::midi(clockPulse, 0, now + 20000)});
    EXPECT_TRUE(clock->playing);
    EXPECT_FLOAT_EQ(clock->tempo, 100.0f);
    EXPECT_EQ(clock->blockStart, BeatTickTime());
}

// A sender's MIDI clock: Start, then pulses with arrival jitter; its tempo changes from 120 to
// 140 bpm at pulse 200. The clock is stepped in blocks of 256 frames at 48 kHz and must follow the
// sender's tempo and position.
TEST_F(MidiClockTest, FollowsAJitteryPulseTrainThroughATempoChange) {
    clock->setSyncMode(MasterClock::syncFollow);
    block(256);

    constexpr int pulseCount = 400;
    constexpr int changeAt = 200;
    // 60,000,000 microseconds divided by bpm * 24 gives about 20,833 per pulse at 120 bpm and
    // 17,857 at 140.
    const double slowInterval = 60e6 / (120.0 * 24.0);
    const double fastInterval = 60e6 / (140.0 * 24.0);
    const double firstPulse = 1.0e6;
    // Nominal time of pulse k.
    auto nominal = [&](int k) {
        return k <= changeAt ? firstPulse + k * slowInterval
                             : firstPulse + changeAt * slowInterval + (k - changeAt) * fastInterval;
    };
    // The sender's position in ticks at time t.
    auto senderTicks = [&](double t) {
        // Inverse of nominal, at 10,000 ticks per pulse. Both branches give pulse 200 at the
        // change, so the position has no jump there.
        const double changeTime = nominal(changeAt);
        const double pulses =
            t <= changeTime ? (t - firstPulse) / slowInterval : changeAt + (t - changeTime) / fastInterval;
        return pulses * 10000.0;
    };
    // A fixed seed repeats the same jitter from run to run.
    std::minstd_rand random(20240101);
    // Up to 300 microseconds either way is under 2 % of the shortest interval, so the arrivals
    // stay in order.
    std::uniform_int_distribution<int> jitter(-300, 300);
    std::vector<double> arrivals;
    for (int k = 0; k < pulseCount; ++k)
        arrivals.push_back(nominal(k) + jitter(random));

    const double blockMicroseconds = 256.0 * 1e6 / 48000.0;
    // Begins three blocks early, so that Start arrives ahead of the first pulse even if jitter
    // brings that pulse forward.
    double blockTime = firstPulse - 3 * blockMicroseconds;
    size_t next = 0;
    bool startSent = false;
    double worstBefore = 0.0;
    double worstAfter = 0.0;
    float tempoBefore = 0.0f;
    while (next < arrivals.size()) {
        std::vector<MidiEvent> events;
        const double blockEnd = blockTime + blockMicroseconds;
        if (!startSent) {
            events.push_back(ClockTest::midi(startMessage, 0, int64_t(blockTime)));
            startSent = true;
        }
        bool pulsed = false;
        while (next < arrivals.size() && arrivals[next] < blockEnd) {
            // 0.048 frames pass per microsecond at 48 kHz. As the arrival lies before the block's
            // end, the frame stays below 256.
            const uint32_t frame = uint32_t((arrivals[next] - blockTime) * 0.048);
            events.push_back(ClockTest::midi(clockPulse, frame, int64_t(arrivals[next])));
            ++next;
            pulsed = true;
        }
        blockWith(events);
        // Errors are taken in blocks that received a pulse, and not until more than ten have
        // arrived, which gives the estimate time to settle.
        if (pulsed && next > 10) {
            const double error = double(clock->blockEnd.totalTicks()) - senderTicks(blockEnd);
            // next counts the pulses delivered. Counts from 200 to 224 go into neither maximum,
            // which leaves the clock one beat to find the new tempo.
            if (next < size_t(changeAt))
                worstBefore = std::max(worstBefore, std::abs(error));
            else if (next > size_t(changeAt + 24))
                worstAfter = std::max(worstAfter, std::abs(error));
        }
        // Pulses 0 to 199 are delivered here, so this is the tempo found from the slow part alone.
        if (next == size_t(changeAt)) tempoBefore = clock->tempo;
        blockTime = blockEnd;
    }

    EXPECT_TRUE(clock->playing);
    EXPECT_NEAR(tempoBefore, 120.0f, 1.0f);
    EXPECT_NEAR(clock->tempo, 140.0f, 1.0f);
    EXPECT_EQ(clock->tempo, clock->estimator().tempoEstimate());
    EXPECT_TRUE(traced("Tempo change to "));
    // Within a tenth of a pulse of the sender, before the change and once the new tempo is found.
    EXPECT_LT(worstBefore, 1000.0);
    EXPECT_LT(worstAfter, 1000.0);
    // The first pulse after Start is number 0, so 400 pulses leave the counter at 399.
    EXPECT_EQ(clock->pulseCounter(), uint32_t(pulseCount - 1));
}

TEST_F(MidiClockTest, TakesOverAnotherClocksState) {
    MasterClockMidi other(&host, 95.0f);
    other.setTimeSignature(3, 4);
    other.setPosition(BeatTickTime(8, 0));
    other.setLoopStart(BeatTickTime(8, 0));
    other.setLoopEnd(BeatTickTime(12, 0));
    other.setLoopEnabled(true);
    other.start();
    ClockTest::Lists otherLists;
    // The other clock's requests must be applied by a block before there is a state to copy.
    otherLists.process(other, 256);

    clock->copyStateFrom(other);
    // The getters show the copied values at once, the fields after the next block.
    EXPECT_EQ(clock->getTempo(), 95.0f);
    EXPECT_EQ(clock->getTimeSignatureNumerator(), 3);
    block(256);
    EXPECT_EQ(clock->tempo, 95.0f);
    EXPECT_EQ(clock->numerator, 3);
    EXPECT_TRUE(clock->playing);
    EXPECT_TRUE(clock->loopEnabled);
    EXPECT_EQ(clock->loopEnd, BeatTickTime(12, 0));
    // The copy repeats the block the other clock last played, starting where that one started and
    // not where it ended.
    EXPECT_EQ(clock->blockStart, other.blockStart);
}

} // namespace
