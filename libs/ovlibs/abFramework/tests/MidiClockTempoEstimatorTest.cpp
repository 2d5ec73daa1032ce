/*
 * Drives a MIDI clock tempo estimator with made-up pulse times and checks the tempo, interval
 * statistics, phase offset and trace lines it gives back. The fixture keeps a running microsecond
 * clock, which a pulse moves forward by its interval before the time and frame go to the
 * estimator. Trace lines return through a sink into a list, where tests count them by their
 * opening words. At 24 pulses per beat the tempo is 2,500,000 divided by the interval, so 20,833
 * us is about 120 bpm.
 */
#include "abFramework/ClockTrace_AB.h"
#include "abFramework/MidiClockTempoEstimator_AB.h"
#include "abFramework/MidiEvent_AB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using OV::AB::ClockTrace;
using OV::AB::MidiClockTempoEstimator;

namespace {

// Members are built in this order, so the trace exists before the estimator takes its address and
// is destroyed after it.
struct EstimatorTest : ::testing::Test {
    std::vector<std::string> lines;
    ClockTrace trace;
    MidiClockTempoEstimator estimator{&trace};
    uint64_t now = 1000000;
    int32_t frame = 0;

    EstimatorTest() {
        trace.setSink(
            [](void* context, const char* channel, std::string_view line) {
                EXPECT_STREQ(channel, "-ZSA.MIDI.Clock");
                // The lambda captures nothing, so the fixture arrives as the context pointer; the
                // line is only a view and is copied to outlast the call.
                static_cast<EstimatorTest*>(context)->lines.emplace_back(line);
            },
            this);
        estimator.reset(120.0f);
    }

    // An interval of 0 repeats the previous time stamp, which is how most tests place their first
    // pulse.
    void pulse(uint32_t interval) {
        now += interval;
        estimator.estimateTempo(now, frame);
    }
    void pulses(int count, uint32_t interval) {
        for (int i = 0; i < count; ++i)
            pulse(interval);
    }
    int tracesStartingWith(const std::string& prefix) const {
        int count = 0;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        for (const std::string& line : lines)
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
};

TEST_F(EstimatorTest, SteadyClockGivesItsTempoFromTheSecondPulse) {
    pulse(0);
    // One pulse gives no interval yet, so the tempo is still the one passed to reset.
    EXPECT_EQ(estimator.tempoEstimate(), 120.0f);
    for (int i = 0; i < 200; ++i) {
        pulse(20833);
        ASSERT_FLOAT_EQ(estimator.tempoEstimate(), float(2500000.0 / 20833.0)) << "pulse " << i;
        ASSERT_LT(estimator.jitter(), 1e-3);
        ASSERT_FALSE(std::isnan(estimator.jitter()));
    }
    EXPECT_EQ(tracesStartingWith("Tempo change"), 0);
}

TEST_F(EstimatorTest, MeanDividesByTheIntervalsInTheWindowUntilItIsFull) {
    pulse(0);
    pulse(20000);
    pulse(22000);
    EXPECT_DOUBLE_EQ(estimator.meanInterval(), 21000.0);
    EXPECT_DOUBLE_EQ(estimator.jitter(), 1000.0);
    EXPECT_EQ(estimator.minimumInterval(), 20000u);
    EXPECT_EQ(estimator.maximumInterval(), 22000u);

    // 96 intervals fill the ring; from then on the oldest leaves as each new one comes.
    pulses(94, 20000);
    EXPECT_DOUBLE_EQ(estimator.meanInterval(), (95.0 * 20000.0 + 22000.0) / 96.0);
    // The interval leaving here is the first 20,000, so the sum does not change; the 22,000 came
    // second and leaves one pulse later.
    pulse(20000);
    EXPECT_DOUBLE_EQ(estimator.meanInterval(), 20000.0 + 2000.0 / 96.0);
    pulse(20000);
    // The 22,000 interval has left, and with it the maximum.
    EXPECT_DOUBLE_EQ(estimator.meanInterval(), 20000.0);
    EXPECT_EQ(estimator.maximumInterval(), 20000u);
}

TEST_F(EstimatorTest, SixEarlyPulsesRestartTheWindowAtTheNewTempo) {
    pulse(0);
    pulses(100, 20833);
    EXPECT_EQ(tracesStartingWith("Tempo change to "), 0);
    // Five intervals that are 2,833 us short must not count as a new tempo yet; the sixth one
    // does.
    pulses(5, 18000);
    EXPECT_EQ(tracesStartingWith("Tempo change to "), 0);
    pulse(18000);
    ASSERT_EQ(tracesStartingWith("Tempo change to "), 1);
    // The mean restarts from the last six intervals, all of the new tempo.
    EXPECT_DOUBLE_EQ(estimator.meanInterval(), 18000.0);
    EXPECT_FLOAT_EQ(estimator.tempoEstimate(), float(2500000.0 / 18000.0));
    char expected[64];
    std::snprintf(expected, sizeof expected, "Tempo change to %f detected!",
                  double(estimator.tempoEstimate()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    // The window start lies six slots behind the newest index; adding 96 first keeps the
    // difference from going below zero.
    EXPECT_EQ(estimator.windowStart(), (estimator.previousIndex() + 96 - 6) % 96);
}

// Each pair of intervals adds up to 21,133 + 20,533 = 2 x 20,833, so the average stays at the old
// tempo.
TEST_F(EstimatorTest, LateArrivalsBelowTheThresholdAreJitterNotTempo) {
    pulse(0);
    pulses(50, 20833);
    // Alternating early and late pulses leave the tempo alone.
    for (int i = 0; i < 40; ++i)
        pulse(i % 2 ? 20533 : 21133);
    EXPECT_EQ(tracesStartingWith("Tempo change"), 0);
    EXPECT_NEAR(estimator.tempoEstimate(), 120.0f, 0.2f);
    EXPECT_GT(estimator.jitter(), 100.0);
}

TEST_F(EstimatorTest, PersistentPhaseOffsetIsCorrected) {
    pulse(0);
    pulses(120, 20000);
    // One late pulse moves every later pulse 1,000 us behind the prediction.
    pulse(21000);
    pulses(5, 20000);
    // One long interval shifts the phase for good, so the offset is still near 1,000 here; twenty
    // more pulses must halve it without reporting a tempo change.
    EXPECT_GT(estimator.newestRecord().offset, 900);
    pulses(20, 20000);
    EXPECT_LT(std::abs(estimator.newestRecord().offset), 500);
    EXPECT_EQ(tracesStartingWith("Tempo change"), 0);
}

TEST_F(EstimatorTest, JitterTraceOncePerRing) {
    pulse(0);
    // With the first pulse this makes 300, enough to go round the 96 slots three times (288) but
    // not four (384).
    pulses(299, 20833);
    ASSERT_EQ(tracesStartingWith("Midi Clock Jitter "), 3);
    char expected[128];
    // The tempo goes through float before printing, since the estimator's own value has that
    // precision and the digits must match.
    std::snprintf(expected, sizeof expected, "Midi Clock Jitter %f ms [%d - %d - %d] +/- %d @ %f bpm", 0.0,
                  20833, 20833, 20833, 0, double(float(2500000.0 / 20833.0)));
    EXPECT_EQ(lines.back(), expected);
}

TEST_F(EstimatorTest, PulsesWithOneTimeStampKeepTheTempoFinite) {
    pulse(0);
    pulse(0);
    EXPECT_TRUE(std::isfinite(estimator.tempoEstimate()));
    // A zero interval would mean dividing by zero, so the tempo from reset has to stand.
    EXPECT_EQ(estimator.tempoEstimate(), 120.0f);
    pulses(10, 25000);
    EXPECT_TRUE(std::isfinite(estimator.tempoEstimate()));
    pulse(0);
    EXPECT_TRUE(std::isfinite(estimator.tempoEstimate()));
    EXPECT_GT(estimator.tempoEstimate(), 0.0f);
}

TEST_F(EstimatorTest, ResetForgetsEverything) {
    pulse(0);
    pulses(10, 25000);
    frame = 17;
    pulse(25000);
    EXPECT_EQ(estimator.newestRecord().frameOffset, 17);
    EXPECT_TRUE(estimator.holdsPulse());
    estimator.reset(133.0f);
    EXPECT_FALSE(estimator.holdsPulse());
    EXPECT_EQ(estimator.tempoEstimate(), 133.0f);
    EXPECT_EQ(estimator.nextIndex(), 0u);
    EXPECT_EQ(estimator.meanInterval(), 0.0);
}

TEST_F(EstimatorTest, TakesTimeAndFrameFromTheEvent) {
    OV::AB::MidiEvent event = OV::AB::MidiEvent::midiMessage(0xF8, 0, 0);
    event.time = 33;
    event.timeMicroseconds = 5000000;
    estimator.estimateTempo(event);
    EXPECT_EQ(estimator.newestRecord().time, 5000000u);
    EXPECT_EQ(estimator.newestRecord().frameOffset, 33);
}

} // namespace
