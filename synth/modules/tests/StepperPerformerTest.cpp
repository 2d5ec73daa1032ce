// Steppers and performers: the step arithmetic, outputs over all 16 steps in sync, ranges and start
// steps, glide corners, Amp and active flags, shapes inside and across steps, position sync, the
// unison and idle-lane rules, and the records.
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include "ModulationTestSupport.h"
#include "synth/modules/MotionBase_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::FakeShapes;
using TEST::ReadStream;
using TEST::TestEngine;

// 1000 control ticks per second; at 120 bpm with sixteenth-note steps (numerator 1, denominator
// 16) a step lasts 125 ticks.
constexpr int32_t ticksPerStep = 125;

// Shared fixture for both listeners: one MotionBase drives one Listener, and tests write straight
// into the listener's per-voice phase and step, tick, and read motion.output. The constructor
// already runs one tick, so a test that needs a known state has to set step, phase or smoothed
// itself afterwards.
template <class Listener> class StepRig {
public:
    // The push order fixes the shape numbers used throughout the performer tests: 0 is constant 1,
    // 1 is the ramp, 2 is constant -0.5. Inserting a shape before these would shift all the
    // expected values.
    StepRig() {
        auto& performer = shapes.list(MotionShapeSource::List::performer);
        performer.push_back(TEST::constantShape(1.0f));
        performer.push_back(TEST::rampShape());
        performer.push_back(TEST::constantShape(-0.5f));
        engine.setVoices(1, 8);
        // 64000 samples per second in blocks of 64 give 64000 / 64 = 1000 ticks per second, which
        // ticksPerStep is built on. Changing either number alone breaks the tests that count
        // ticks.
        motion.sampleRate = 64000.0f;
        motion.blockSize = 64;
        motion.init();
        motion.setSampleRate();
        motion.ampSaturn.setBaseValue(1.0f);
        motion.crossfadeSaturn.setBaseValue(1.0f); // glide 0 / crossfade 0
        // The listener has to be attached before the tick, since the tick reaches step, phase and
        // output through it.
        motion.setListener(&listener);
        motion.tick();
    }

    // Position sync is switched off so that steps advance by counted ticks and not by the song
    // position. Index 5 selects denominator 16: a beat at 120 bpm is 500 ticks and a quarter of it
    // 125.
    void sixteenthsInSync() {
        motion.setSync(true);
        motion.setPositionSync(false);
        motion.setNumerator(1);
        motion.setDenominatorIndex(5);
    }

    // Declaration order matters: engine takes the address of instrument, and motion and listener
    // take the address of engine, so each must be built after what it points to. Destruction runs
    // in reverse, which keeps those addresses valid until their users are gone.
    FakeShapes shapes;
    FakeInstrument instrument;
    TestEngine engine{&instrument};
    MotionBase motion{&engine, 3};
    Listener listener{&engine};
};

using StepperRig = StepRig<StepperMotion>;
using PerformerRig = StepRig<PerformerMotion>;

// A step k at or above first wraps as first + (k - first) % length, and a k below first gives
// first. For 4..7 and k = 13 that is 4 + 9 % 4 = 5, while k = 2 gives 4 and not 6.
TEST(StepArithmetic, WrapsIntoTheRange) {
    StepperRig rig;
    struct Case {
        int32_t first, last;
        int64_t k;
        int32_t wrapped;
    } cases[] = {{0, 15, 16, 0}, {0, 15, 15, 15}, {4, 7, 8, 4},
                 {4, 7, 2, 4},   {4, 7, 5, 5},    {4, 7, 13, 5},
                 {3, 3, 9, 3},   {0, 15, -3, 0},  {2, 9, 2 + 8 * 1000003, 2}};
    for (const Case& c : cases) {
        // No tick follows the range change, so wrapStep must work from the new range at once.
        rig.motion.setStepRange(c.first, c.last);
        EXPECT_EQ(rig.listener.wrapStep(c.k), c.wrapped) << c.first << ".." << c.last << " " << c.k;
    }
}

// Runs one full round of 16 * 125 = 2000 ticks and samples once in each step. Starting from step
// 5, sample 11 is the first after the wrap: (5 + 11) % 16 = 0, with the value -0.3.
TEST(Stepper, PlaysAllSixteenStepsFromTheStartStep) {
    StepperRig rig;
    rig.sixteenthsInSync();
    rig.motion.setRestart(true);
    for (int32_t s = 0; s < 16; ++s)
        rig.listener.setStepValue(s, 0.05f * static_cast<float>(s) - 0.3f);
    rig.listener.setStartStep(5);
    // The start step and the step values are set before this tick and before startVoice, because
    // with restart on the voice picks up the start step when it starts.
    rig.motion.tick();
    rig.motion.startVoice(0, 0);
    std::vector<int32_t> steps;
    std::vector<float> values;
    for (int32_t t = 1; t <= 16 * ticksPerStep; ++t) {
        rig.motion.tick();
        // 125 / 2 is 62 in integers, so samples fall at ticks 62, 187, 312 and so on. Mid-step the
        // value has settled and a tick of rounding at a boundary cannot change which step is read.
        if (t % ticksPerStep == ticksPerStep / 2) {
            steps.push_back(rig.listener.step[0].load());
            values.push_back(rig.motion.output[0]);
        }
    }
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t expected = (5 + i) % 16;
        EXPECT_EQ(steps[static_cast<size_t>(i)], expected) << i;
        EXPECT_NEAR(values[static_cast<size_t>(i)], 0.05f * static_cast<float>(expected) - 0.3f, 1e-6f) << i;
    }
}

// A step is 512 phase points long, so at 125 ticks per step the phase gains 4.096 points per tick.
// From 511 a single tick reaches 515.096, which crosses the end and advances the step.
TEST(Stepper, ARangeLoopsBetweenItsSteps) {
    StepperRig rig;
    rig.sixteenthsInSync();
    rig.motion.setStepRange(4, 7);
    rig.motion.tick();
    // A voice on step 7 moves to 4; one outside the range moves into it as well.
    rig.engine.setVoices(2, 8);
    rig.listener.step[0].store(7);
    rig.listener.step[1].store(2);
    rig.listener.phase[0] = 511.0f;
    rig.listener.phase[1] = 511.0f;
    rig.motion.tick();
    // Lane 0 goes from 7 to 8, which wraps to 4. Lane 1 goes from 2 to 3, still below the range,
    // and is lifted to the first step, also 4.
    EXPECT_EQ(rig.listener.step[0].load(), 4);
    EXPECT_EQ(rig.listener.step[1].load(), 4);
    std::vector<int32_t> steps;
    for (int32_t t = 0; t < 8 * ticksPerStep; ++t) {
        rig.motion.tick();
        // Both lanes have just entered step 4 with about 3 points of phase, so tick 60 of each 125
        // lies near the middle of a step. Two rounds of the four-step range are recorded.
        if (t % ticksPerStep == 60) steps.push_back(rig.listener.step[0].load());
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{4, 5, 6, 7, 4, 5, 6, 7}));
}

// Reads the smoothing coefficient off a single tick: starting at 0 with a target of 1, the output
// after one tick is the coefficient itself. The corner is 0.5 + 40 * g^4 with g the glide value,
// so g = 0.5 gives 0.5 + 40 / 16 = 3. A step without glide uses 1.0e4.
TEST(Stepper, GlideCornersFollowTheGlideValue) {
    struct Case {
        float crossfadeParameter; // the glide value is 1 - this
        bool glide;
        float corner;
    } cases[] = {
        {1.0f, true, 0.5f}, {0.0f, true, 40.5f}, {0.5f, true, 0.5f + 40.0f / 16.0f}, {0.0f, false, 1.0e4f}};
    for (const Case& c : cases) {
        StepperRig rig;
        rig.motion.setRestart(true);
        // Rate 0 keeps phase and step where they are, so the tick measures smoothing alone.
        rig.motion.rateSaturn.setBaseValue(0.0f);
        rig.listener.setStepValue(0, 1.0f);
        rig.listener.setStepGlide(0, c.glide);
        rig.motion.crossfadeSaturn.setBaseValue(c.crossfadeParameter);
        rig.motion.tick();
        // The tick above ran on whatever step the voice had and moved its smoothed value. Both are
        // set again here so that the measured tick starts from exactly 0 on step 0.
        rig.listener.step[0].store(0);
        rig.listener.smoothed[0] = 0.0f;
        rig.motion.tick();
        // The coefficient is capped at 0.99, so even the fastest corner leaves a small remainder
        // of the distance after one tick.
        const float k = std::min(c.corner * rig.motion.radiansPerTick, 0.99f);
        EXPECT_NEAR(rig.motion.output[0], k, 1e-6f) << c.crossfadeParameter << " " << c.glide;
    }
}

// The amount acts squared, so 0.5 scales a step value of 1 to 0.25. The level multiplies only
// steps with their Amp flag set: step 0 stays at 0.25, and step 1 gives 0.25 * 0.5 = 0.125.
TEST(Stepper, AmountSquaredAndTheIndependentLevel) {
    StepperRig rig;
    rig.motion.setRestart(true);
    rig.motion.rateSaturn.setBaseValue(0.0f);
    rig.motion.ampSaturn.setBaseValue(0.5f);
    rig.listener.setStepValue(0, 1.0f);
    rig.listener.setStepValue(1, 1.0f);
    rig.listener.setStepAmp(1, true);
    rig.motion.levelSaturn.setBaseValue(0.5f);
    rig.motion.tick();
    rig.listener.step[0].store(0);
    // Even without glide the output approaches its target over several ticks. With a coefficient
    // of 0.99 each tick leaves a hundredth of the distance, so 20 ticks are ample for the 1e-6
    // tolerance.
    for (int i = 0; i < 20; ++i)
        rig.motion.tick();
    EXPECT_NEAR(rig.motion.output[0], 0.25f, 1e-6f);
    rig.listener.step[0].store(1);
    for (int i = 0; i < 20; ++i)
        rig.motion.tick();
    EXPECT_NEAR(rig.motion.output[0], 0.125f, 1e-6f);
}

// In mono, voice 0 is computed and its value appears in all 64 outputs. Lane 1 is put on a
// different step so that an output taken from a lane's own step would show.
TEST(Stepper, MonoSharesVoiceZero) {
    StepperRig rig;
    rig.motion.setMono(true);
    rig.motion.rateSaturn.setBaseValue(0.0f);
    rig.listener.setStepValue(9, 0.75f);
    rig.motion.tick();
    rig.listener.step[0].store(9);
    rig.listener.step[1].store(2);
    for (int i = 0; i < 10; ++i)
        rig.motion.tick();
    for (int32_t v = 0; v < 64; ++v)
        EXPECT_NEAR(rig.motion.output[v], 0.75f, 1e-6f) << v;
}

// Each voice of a polyphonic stepper must give the mono stepper's bits for its step, whether its group's
// lanes share the step or not, with and without glide and Amp.
TEST(Stepper, EveryLaneOfAGroupGivesTheOneVoiceValue) {
    // The rig's first tick put the voices on random steps; each lane starts again from 0 on its step.
    auto setUp = [](StepperRig& rig, const int32_t* steps, int32_t lanes) {
        StepperMotion& s = rig.listener;
        for (int32_t v = 0; v < lanes; ++v)
            s.step[v].store(steps[v]);
        std::fill(std::begin(s.smoothed), std::end(s.smoothed), 0.0f);
        // The periods 3 and 4 mix the flags: step 9 has neither, step 1 glide only, step 3 Amp
        // only and step 7 both. A group can thus hold lanes that need different coefficients and
        // levels.
        for (int32_t k = 0; k < 16; ++k) {
            s.setStepValue(k, 0.9f - 0.13f * static_cast<float>(k));
            s.setStepGlide(k, k % 3 == 1);
            s.setStepAmp(k, k % 4 >= 2);
        }
        rig.motion.rateSaturn.setBaseValue(0.0f);
        rig.motion.ampSaturn.setBaseValue(0.8f);
        rig.motion.levelSaturn.setBaseValue(0.6f);
        // Parameter 0.3 means a glide value of 0.7 and a corner of 0.5 + 40 * 0.2401, about 10.1.
        // That is slow enough for the glide to be still under way when the three ticks are over.
        rig.motion.crossfadeSaturn.setBaseValue(0.3f);
    };
    // Eight lanes, seven voices: lanes 0-3 and 4-7 form the groups.
    const int32_t steps[][8] = {{3, 3, 3, 3, 6, 6, 6, 6},     {2, 2, 2, 2, 4, 4, 4, 4},
                                {7, 7, 7, 8, 1, 1, 1, 1},     {17, 15, 15, 15, 0, -2, 0, 0},
                                {9, 9, 9, 9, 10, 10, 10, 11}, {5, 12, 13, 14, 14, 14, 14, 2}};
    for (const auto& row : steps) {
        StepperRig poly;
        poly.engine.setVoices(7, 8);
        setUp(poly, row, 8);
        for (int32_t t = 0; t < 3; ++t)
            poly.motion.tick();
        for (int32_t v = 0; v < 7; ++v) {
            StepperRig mono;
            mono.motion.setMono(true);
            // This tick runs before setUp, which then clears smoothed. From there on both rigs run
            // the same three ticks, which the comparison needs because each tick builds on the one
            // before.
            mono.motion.tick();
            setUp(mono, &row[v], 1);
            for (int32_t t = 0; t < 3; ++t)
                mono.motion.tick();
            // Comparing bit patterns is stricter than comparing floats: it tells -0 from +0 and
            // accepts no rounding difference between the grouped and the single computation.
            EXPECT_EQ(std::bit_cast<uint32_t>(poly.motion.output[v]),
                      std::bit_cast<uint32_t>(mono.motion.output[0]))
                << "step " << row[v] << ": " << poly.motion.output[v] << " against " << mono.motion.output[0];
        }
    }
}

// With four steps per beat the step is the whole part of beats * 4 plus the start step, wrapped to
// 16, and the fraction sets the phase. At 3.9 beats that is 15.6: step (15 + 2) % 16 = 1 and phase
// 0.6 * 512 = 307.2. The test relies on position sync being on by default.
TEST(Stepper, PositionSyncTakesTheStepFromTheSong) {
    StepperRig rig;
    rig.motion.setSync(true);
    rig.motion.setNumerator(1);
    rig.motion.setDenominatorIndex(5); // four steps per beat
    rig.listener.setStartStep(2);
    rig.motion.tick();
    rig.motion.startVoice(0, 0);
    for (double beats : {0.0, 0.3, 1.0, 3.9, 17.0}) {
        rig.motion.currentPosition.setFromBeats(beats);
        rig.motion.tick();
        const int32_t expected = (static_cast<int32_t>(std::trunc(beats * 4.0)) + 2) % 16;
        EXPECT_EQ(rig.listener.step[0].load(), expected) << beats;
        EXPECT_NEAR(rig.listener.phase[0], (beats * 4.0 - std::floor(beats * 4.0)) * 512.0, 1e-3) << beats;
    }
}

TEST(Stepper, UnisonVoicesFollowTheirLeaderAndIdleLanesKeepMoving) {
    StepperRig rig;
    rig.engine.setVoices(2, 8);
    rig.motion.tick();
    rig.listener.step[0].store(6);
    // The second argument is the leading voice. Voice 1 takes over step 6 from voice 0 and does
    // not draw a step of its own.
    rig.motion.startVoice(1, 0);
    EXPECT_EQ(rig.listener.step[1].load(), 6);
    // Free running without restart: lanes up to the maximum voice count move on.
    rig.motion.rateSaturn.setBaseValue(0.9f);
    rig.motion.tick();
    // Two voices sound but the maximum is 8, so lane 7 is idle and must still advance, while lane
    // 8 lies beyond the maximum and must stand still.
    const float before = rig.listener.phase[7];
    rig.motion.tick();
    EXPECT_NE(rig.listener.phase[7], before);
    const float idle = rig.listener.phase[8];
    rig.motion.tick();
    EXPECT_EQ(rig.listener.phase[8], idle);
}

TEST(Stepper, EachLaneWrapsAndMovesOnStepsOfItsOwn) {
    StepperRig rig;
    rig.engine.setVoices(2, 8);
    rig.motion.rateSaturn.setBaseValue(0.5f);
    rig.motion.tick();
    // Lanes 1 and 2 reach the end of the cycle (lane 2 twice over); lane 6 is idle but moves.
    const float start[8] = {10.0f, 511.99f, 1500.0f, 5.0f, 100.0f, 200.0f, 1023.0f, 300.0f};
    for (int32_t v = 0; v < 8; ++v) {
        rig.listener.phase[v] = start[v];
        rig.listener.step[v].store(3);
    }
    rig.motion.tick();
    // The expected steps hold only for an increment d of at least 0.01 and below 1. Lane 1 needs
    // 0.01 to get from 511.99 to 512, and lane 6 at 1023 would cross a second end at 1024 and
    // reach step 5 if d were 1 or more.
    const float d = rig.motion.rate[0] * rig.motion.pointsPerTick;
    // The step advances by the number of whole cycles in the phase: 1500 / 512 contains two, so
    // lane 2 goes from 3 to 5 and keeps a phase of 476 + d.
    const int32_t steps[8] = {3, 4, 5, 3, 3, 3, 4, 3};
    for (int32_t v = 0; v < 8; ++v) {
        EXPECT_EQ(rig.listener.phase[v], std::fmod(start[v] + d, 512.0f)) << "voice " << v;
        EXPECT_EQ(rig.listener.step[v].load(), steps[v]) << "voice " << v;
    }
}

// The start step is clamped to the range, not wrapped: in 3..8 a 12 becomes 8 and a 0 becomes 3.
TEST(Stepper, StartStepsAreKeptInsideTheRange) {
    StepperRig rig;
    rig.motion.setStepRange(3, 8);
    rig.motion.tick();
    rig.listener.setStartStep(12);
    EXPECT_EQ(rig.listener.startStep.load(), 8);
    rig.listener.setStartStep(0);
    EXPECT_EQ(rig.listener.startStep.load(), 3);
    // Stored directly, past the clamping setter, so resetAll itself has to bring the pending value
    // into the range. It then writes the clamped 8 to both the pending and the current start step.
    rig.listener.pendingStartStep.store(14);
    rig.listener.resetAll();
    EXPECT_EQ(rig.listener.startStep.load(), 8);
    EXPECT_EQ(rig.listener.pendingStartStep.load(), 8);
    rig.motion.setStepRange(0, 5);
    // Narrowing the range takes effect on the start step at the next tick: 8 lies outside 0..5 and
    // becomes 5.
    rig.motion.tick();
    EXPECT_EQ(rig.listener.startStep.load(), 5);
}

TEST(Stepper, RandomResetsPutEveryVoiceOnAStep) {
    StepperRig rig;
    rig.listener.resetAll();
    std::vector<int32_t> counts(16, 0);
    for (int32_t v = 0; v < 64; ++v) {
        ASSERT_GE(rig.listener.step[v].load(), 0);
        ASSERT_LT(rig.listener.step[v].load(), 16);
        ++counts[static_cast<size_t>(rig.listener.step[v].load())];
    }
    // 64 even draws over 16 steps hit 16 * (1 - (15/16)^64), about 15.7 of them, on average.
    // Asking for more than 8 leaves wide room for chance and still catches voices that bunch on a
    // few steps.
    EXPECT_GT(std::count_if(counts.begin(), counts.end(), [](int32_t c) { return c > 0; }), 8);
}

TEST(Performer, PlaysEachStepsShapeAtItsLevels) {
    PerformerRig rig;
    rig.sixteenthsInSync();
    rig.motion.setRestart(true);
    for (int32_t s = 0; s < 16; ++s) {
        rig.listener.setStepShape(s, 0, 0); // constant 1
        // With a constant shape of 1 the output equals the step's level, and each step has a level
        // of its own, from 0.0625 on step 0 to 1 on step 15.
        rig.listener.setStepShapeLevel(s, 0, 0.0625f * static_cast<float>(s + 1));
    }
    rig.motion.tick();
    rig.motion.startVoice(0, 0);
    for (int32_t t = 1; t <= 16 * ticksPerStep; ++t) {
        rig.motion.tick();
        if (t % ticksPerStep == 60) {
            // The expected value follows from the step the listener reports, so this checks that
            // step and level belong together, whatever the tick count. Tick 60 stays clear of the
            // end of a step, where the next step's first point is blended in.
            const int32_t s = rig.listener.step[0].load();
            EXPECT_NEAR(rig.motion.output[0], 0.0625f * static_cast<float>(s + 1), 1e-6f) << t;
        }
    }
}

TEST(Performer, InterpolatesInsideAndAcrossSteps) {
    PerformerRig rig;
    rig.motion.setRestart(true);
    rig.motion.rateSaturn.setBaseValue(0.0f);
    rig.listener.setStepShape(0, 0, 1); // ramp
    rig.listener.setStepShapeLevel(0, 0, 1.0f);
    rig.listener.setStepShape(1, 0, 2); // constant -0.5
    rig.listener.setStepShapeLevel(1, 0, 1.0f);
    rig.motion.tick();
    rig.listener.step[0].store(0);
    // Between points 100 and 101 of the ramp, whose point j is j / 512, linear interpolation gives
    // 100.25 / 512, about 0.196.
    rig.listener.phase[0] = 100.25f;
    rig.motion.tick();
    EXPECT_NEAR(rig.motion.output[0], 100.25f / 512.0f, 1e-6f);
    // Past the last point the next step's first point is the target.
    rig.listener.step[0].store(0);
    // Half way between point 511 of step 0, about 0.998, and point 0 of step 1, which is -0.5, the
    // result is about 0.249. Staying inside step 0 would give about 1 or wrap back to 0.
    rig.listener.phase[0] = 511.5f;
    rig.motion.tick();
    EXPECT_NEAR(rig.motion.output[0], (511.0f / 512.0f + -0.5f) / 2.0f, 1e-6f);
}

// Runs of steps share a shape and a shape is looked up once for a run: every step still reads its
// own shape A and B, a missing one (stored as it came, past the setter) as silence.
TEST(Performer, EveryStepReadsItsOwnShapes) {
    PerformerRig rig;
    // Shapes: 0 constant 1, 1 the ramp, 2 constant -0.5; 99 and 0xFFFFFFFF are not loaded.
    constexpr uint32_t missing = 0xFFFFFFFFu;
    // Runs of equal shapes end at different steps in A and in B, with missing ones at the start,
    // inside and at the end of runs. A lookup carried one step too far, or from A to B, therefore
    // gives a wrong value.
    const uint32_t shapeA[16] = {missing, missing, 0, 0, 99, 1, 1, 2, 0, 99, 99, 2, 2, 1, 0, 0};
    const uint32_t shapeB[16] = {missing, 2, 2, 0, 1, 1, 99, 0, 0, 0, 2, 2, 1, missing, 1, 0};
    for (int32_t s = 0; s < 16; ++s) {
        rig.listener.stepShape[s][0].store(shapeA[s]);
        rig.listener.stepShape[s][1].store(shapeB[s]);
        rig.listener.setStepShapeLevel(s, 0, 1.0f);
        rig.listener.setStepShapeLevel(s, 1, 1.0f);
        // Without this flag a step ignores the crossfade and plays shape A alone, so shape B could
        // not be read below.
        rig.listener.setStepCrossfade(s, true);
    }
    const auto expected = [](uint32_t shape, int32_t j) {
        switch (shape) {
        case 0:
            return 1.0f;
        case 1:
            return static_cast<float>(j) / 512.0f;
        case 2:
            return -0.5f;
        default:
            return 0.0f;
        }
    };
    // Point 256 of the ramp is 0.5, so the four possible results 1, 0.5, -0.5 and 0 are all
    // different and a mixed-up shape cannot pass by coincidence.
    for (int32_t s = 0; s < 16; ++s) {
        // Crossfade 0 reads shape A alone, 1 shape B alone.
        EXPECT_EQ(rig.listener.pointValue(s, 256, 0.0f, 1.0f), expected(shapeA[s], 256))
            << "step " << s << " A";
        EXPECT_EQ(rig.listener.pointValue(s, 256, 1.0f, 1.0f), expected(shapeB[s], 256))
            << "step " << s << " B";
    }
}

TEST(Performer, FlagsCrossfadeAndAmp) {
    PerformerRig rig;
    rig.motion.setRestart(true);
    rig.motion.rateSaturn.setBaseValue(0.0f);
    for (int32_t s = 0; s < 16; ++s) {
        rig.listener.setStepShape(s, 0, 0);
        rig.listener.setStepShape(s, 1, 2);
        rig.listener.setStepShapeLevel(s, 0, 0.8f);
        rig.listener.setStepShapeLevel(s, 1, 1.0f);
    }
    rig.motion.tick();
    // Rate is 0, so the step and phase set here hold for the tick. Phase 10 is far from the end of
    // the step and the next step has no share in the result.
    auto valueOnStep = [&](int32_t s) {
        rig.listener.step[0].store(s);
        rig.listener.phase[0] = 10.0f;
        rig.motion.tick();
        return rig.motion.output[0];
    };
    EXPECT_NEAR(valueOnStep(0), 0.8f, 1e-6f);
    // Crossfade half way (parameter 0.5 gives c = 0.5) only where the step allows it.
    rig.motion.crossfadeSaturn.setBaseValue(0.5f);
    EXPECT_NEAR(valueOnStep(0), 0.8f, 1e-6f);
    rig.listener.setStepCrossfade(0, true);
    // Equal parts of shape A, 1 * 0.8, and shape B, -0.5 * 1, give 0.4 - 0.25 = 0.15.
    EXPECT_NEAR(valueOnStep(0), 0.5f * 0.8f + 0.5f * -0.5f, 1e-6f);
    rig.listener.setStepAmp(3, true);
    rig.motion.levelSaturn.setBaseValue(0.25f);
    // Step 3 does not allow the crossfade, so shape A's 0.8 stands alone and its Amp flag brings
    // in the level: 0.8 * 0.25 = 0.2.
    EXPECT_NEAR(valueOnStep(3), 0.2f, 1e-6f);
    // An inactive or muted step is silent whatever its levels.
    rig.listener.stepActive[4].store(0);
    // The flag was stored directly, so the effective levels that playback uses must be refreshed
    // by hand. A direct store to stepActive or stepMuted has no effect on them before this call.
    rig.listener.updateStepLevels(4);
    EXPECT_EQ(valueOnStep(4), 0.0f);
    rig.listener.stepMuted[5].store(1);
    rig.listener.updateStepLevels(5);
    EXPECT_EQ(valueOnStep(5), 0.0f);
    // Points run from 0 to 511. Index 512 reads as 0 although step 6 has a constant shape of 1 at
    // level 0.8.
    EXPECT_EQ(rig.listener.pointValue(6, 512, 0.0f, 1.0f), 0.0f);
}

// The polyphonic form computes four voices at a time; the mono form computes its one voice alone.
// Each voice of a polyphonic performer must give the mono performer's bits for its phase and step,
// over the edges of the shape, the step range and the flags.
TEST(Performer, EveryLaneOfAGroupGivesTheOneVoiceValue) {
    PerformerRig poly;
    PerformerRig mono;
    poly.engine.setVoices(7, 8);
    mono.motion.setMono(true);
    for (PerformerRig* rig : {&poly, &mono}) {
        PerformerMotion& p = rig->listener;
        for (int32_t s = 0; s < 16; ++s) {
            p.setStepShape(s, 0, s % 3);
            p.setStepShape(s, 1, (s + 1) % 3);
            p.setStepShapeLevel(s, 0, 0.9f - 0.05f * static_cast<float>(s));
            p.setStepShapeLevel(s, 1, -0.7f + 0.1f * static_cast<float>(s));
            p.setStepCrossfade(s, s % 2 == 1);
            p.setStepAmp(s, s % 4 >= 2);
        }
        // Shapes that are not loaded read as silence.
        p.stepShape[6][0].store(99);
        p.stepShape[7][1].store(99);
        rig->motion.crossfadeSaturn.setBaseValue(0.3f);
        rig->motion.levelSaturn.setBaseValue(0.6f);
        rig->motion.ampSaturn.setBaseValue(0.8f);
        rig->motion.rateSaturn.setBaseValue(0.0f);
        rig->motion.tick();
    }
    struct Case {
        float phase;
        int32_t step;
    };
    const float nan = std::nanf("");
    // Seven at a time, lanes 0-3 and 4-6 forming the groups. From the fourth seven on, a group's lanes
    // mostly share a step (17 and 15, -2 and 0 are one step), once with a lane on the next step and
    // once with one past the shape's last point.
    const Case cases[] = {
        {100.25f, 0},  {511.5f, 0},  {511.5f, 15},  {-0.0f, 2},    {-3.0f, 3},   {nan, 4},     {600.0f, 5},
        {4096.5f, 6},  {1.0e9f, 7},  {0.0f, 17},    {511.999f, 9}, {255.5f, -2}, {17.75f, 6},  {480.5f, 7},
        {511.25f, 1},  {300.0f, 11}, {511.75f, 14}, {64.0f, 13},   {2.5f, 10},   {1.0f, 12},   {200.0f, 8},
        {100.25f, 13}, {-0.0f, 13},  {510.75f, 13}, {nan, 13},     {17.75f, 15}, {200.5f, 17}, {0.0f, 15},
        {33.5f, 10},   {-3.0f, 10},  {480.5f, 10},  {1.0f, 10},    {64.25f, 7},  {511.5f, 7},  {300.0f, 7},
        {10.5f, 4},    {20.25f, 4},  {30.0f, 4},    {40.5f, 5},    {2.5f, -2},   {5.5f, 0},    {7.25f, 0}};
    for (size_t first = 0; first < std::size(cases); first += 7) {
        for (size_t k = 0; k < 8; ++k) {
            // Lane 7 gets a harmless filler, as only seven voices sound. The size check lets the
            // table have a length that is not a multiple of seven: leftover lanes take the filler
            // and are not compared.
            const Case c = first + k < std::size(cases) && k < 7 ? cases[first + k] : Case{50.0f, 1};
            poly.listener.phase[k] = c.phase;
            poly.listener.step[k].store(c.step);
        }
        // A nonzero value is planted in the idle lane, so the 0 expected after the tick must have
        // been written by that tick.
        poly.motion.output[7] = 0.5f;
        poly.motion.tick();
        for (size_t k = 0; k < 7 && first + k < std::size(cases); ++k) {
            const Case c = cases[first + k];
            mono.listener.phase[0] = c.phase;
            mono.listener.step[0].store(c.step);
            mono.motion.tick();
            // Bits are compared because a NaN is unequal to itself as a float, and because the
            // sign of zero must agree as well.
            EXPECT_EQ(std::bit_cast<uint32_t>(poly.motion.output[k]),
                      std::bit_cast<uint32_t>(mono.motion.output[0]))
                << "phase " << c.phase << ", step " << c.step << ": " << poly.motion.output[k] << " against "
                << mono.motion.output[0];
        }
        // The lane beyond the voice count gives 0.
        EXPECT_EQ(std::bit_cast<uint32_t>(poly.motion.output[7]), 0u);
    }
}

// Shapes 0 to 2 are loaded, so shape 3 is refused and the 2 set just before stays. A step has only
// the slots 0 and 1, and the call for slot 2 must leave slot 1 alone.
TEST(Performer, RefusesShapesThatAreNotLoaded) {
    PerformerRig rig;
    rig.listener.setStepShape(2, 1, 2);
    rig.listener.setStepShape(2, 1, 3);
    rig.listener.setStepShape(2, 2, 0);
    EXPECT_EQ(rig.listener.stepShape[2][1].load(), 2u);
    rig.listener.setSelectedElement(5);
    EXPECT_EQ(rig.listener.selectedElement.load(), 5);
}

TEST(StepperRecords, StepperRoundTripAndOlderVersions) {
    StepperRig rig;
    for (int32_t s = 0; s < 16; ++s)
        rig.listener.setStepValue(s, 0.1f * static_cast<float>(s));
    rig.listener.setStepGlide(3, true);
    rig.listener.setStepAmp(7, true);
    rig.listener.stepMuted[9].store(1);
    rig.listener.startStep.store(6);
    const std::vector<uint8_t> bytes = TEST::recordOf(rig.listener);
    // The record is a version, 16 float values, 16 glide bytes, then the base part: its own
    // version, three flag bytes for each of 16 steps, and the start step. That makes 140 bytes.
    ASSERT_EQ(bytes.size(), 4u + 64u + 16u + 4u + 48u + 4u);

    StepperRig other;
    ReadStream in(bytes);
    ASSERT_TRUE(other.listener.readState(in.stream, originUserInterface));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(other.listener.stepValue[15].load(), 0.1f * 15.0f);
    EXPECT_EQ(other.listener.stepGlide[3].load(), 1);
    EXPECT_EQ(other.listener.stepAmp[7].load(), 1);
    EXPECT_EQ(other.listener.stepMuted[9].load(), 1);
    // Reading puts the start step into the pending value, and resetAll makes it current. Without
    // that reset the record written next would not carry the 6 and the bytes would differ.
    EXPECT_EQ(other.listener.pendingStartStep.load(), 6);
    other.listener.resetAll();
    EXPECT_EQ(TEST::recordOf(other.listener), bytes);

    // Version 1: no glide bytes (all glides cleared), base part of version 1 without start step.
    TEST::Bytes v1;
    v1.u32(1);
    for (int32_t s = 0; s < 16; ++s)
        v1.f32(0.5f);
    // The base part has a version number of its own, separate from the stepper's. In version 1 it
    // ends after the flag bytes, so atEnd below also shows that no start step was looked for.
    v1.u32(1);
    for (int32_t s = 0; s < 16; ++s)
        v1.u8(0).u8(1).u8(0);
    ReadStream old(v1.data);
    ASSERT_TRUE(other.listener.readState(old.stream, originUserInterface));
    EXPECT_TRUE(old.atEnd());
    // The listener still held the glide on step 3 and the start step 6 from the first record.
    // Fields absent from the old form must be reset, not left over.
    EXPECT_EQ(other.listener.stepGlide[3].load(), 0);
    EXPECT_EQ(other.listener.pendingStartStep.load(), 0);

    // Version 3 is refused before any value is taken over: step 0 keeps the 0.5 of the previous
    // record and not the 1.0 that follows the version here.
    ReadStream newer(TEST::Bytes().u32(3).f32(1.0f).data);
    EXPECT_FALSE(other.listener.readState(newer.stream, originUserInterface));
    EXPECT_EQ(other.listener.stepValue[0].load(), 0.5f);
}

TEST(StepperRecords, PerformerRoundTripAndNewerVersions) {
    PerformerRig rig;
    rig.listener.setStepShape(4, 0, 1);
    rig.listener.setStepShape(4, 1, 2);
    rig.listener.setStepShapeLevel(4, 0, 0.3f);
    rig.listener.setStepShapeLevel(4, 1, 0.6f);
    rig.listener.setStepCrossfade(4, true);
    const std::vector<uint8_t> bytes = TEST::recordOf(rig.listener);
    // Each step takes 17 bytes: two 4-byte shape numbers, two 4-byte levels and one crossfade
    // byte. With both versions, the flags and the start step the record has 332 bytes.
    ASSERT_EQ(bytes.size(), 4u + 16u * 17u + 4u + 48u + 4u);

    PerformerRig other;
    ReadStream in(bytes);
    ASSERT_TRUE(other.listener.readState(in.stream, originUserInterface));
    EXPECT_EQ(other.listener.stepShape[4][1].load(), 2u);
    EXPECT_EQ(other.listener.stepLevel[4][1].load(), 0.6f);
    EXPECT_EQ(other.listener.effectiveLevel[4][0].load(), 0.3f);
    EXPECT_EQ(other.listener.stepCrossfade[4].load(), 1);
    EXPECT_EQ(TEST::recordOf(other.listener), bytes);

    // A step that the record marks inactive loses its effective levels.
    std::vector<uint8_t> inactive = bytes;
    // Skips the version (4), the steps (16 * 17), the base version (4) and the three flag bytes of
    // each of steps 0 to 3, then takes the second flag of step 4, the active one: byte 293.
    inactive[4 + 16 * 17 + 4 + 3 * 4 + 1] = 0;
    ReadStream in2(inactive);
    ASSERT_TRUE(other.listener.readState(in2.stream, originUserInterface));
    // Only the effective level drops to 0. The stored level keeps its 0.3, so the step can get its
    // level back when it is made active again.
    EXPECT_EQ(other.listener.effectiveLevel[4][0].load(), 0.0f);
    EXPECT_EQ(other.listener.stepLevel[4][0].load(), 0.3f);

    std::vector<uint8_t> newer = bytes;
    newer[0] = 2;
    ReadStream in3(newer);
    EXPECT_FALSE(other.listener.readState(in3.stream, originUserInterface));
    // A refused record is read no further than its 4-byte version.
    EXPECT_EQ(in3.stream.memoryStorage.getPosition(), 4u);
}

} // namespace
} // namespace OV::HALVION
