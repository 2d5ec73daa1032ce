// Master effects: the type menu and the second slot's exclusions, the kernel parameters by type, the
// parameter mapping with its 20 ms ramps, tempo sync of the synced delay and its parameters, the
// kernels' parameters and memories the module writes (and kernels without delay lines), the slot
// hand-over and the record.
#include "synth/modules/SingleMasterEffect_DSP.h"

#include "FakeInstrument.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::ManualTimerService;
using TEST::ReadStream;
using TEST::RecordBytes;
using TEST::recordOf;

constexpr double pi = 3.14159265358979;

// The tangent's series cut after three terms, as the module computes its pre-warps. At 6250 Hz and
// a rate of 44100 Hz the next term is already about 1.9e-4, so an expectation built on std::tan
// would fail the chorus low-pass's tolerance of 1e-5.
double tanSeriesOf(double w) {
    return w + w * w * w / 3.0 + 2.0 * std::pow(w, 5) / 15.0;
}

class MasterEffect : public ::testing::Test {
protected:
    // The order matters: the delay lines are prepared and the kernel attached before prepare()
    // runs its control update, since a type that needs delay lines is applied as None when its
    // kernel state has none. The filter rate is three times the master rate, which lets the tests
    // tell apart which of the two a coefficient uses.
    void SetUp() override {
        engine.masterRate = 44100.0f;
        engine.masterFrequencyFactor = 3.14159265f / 44100.0f;
        engine.filterRate = 132300.0f;
        engine.tempo = 120.0f;
        // The kernels' memories as the engine's master section prepares them.
        ASSERT_TRUE(kernelState.prepare(44100.0f, SingleMasterEffect::delayLineSeconds[1]));
        effect.attachKernel(&kernel, &kernelState);
        prepare(effect, 0);
    }
    // Brings a module to the point where it can be tested: bound to its engine and slots, given
    // its rate and block size, then updated once. The index tells the first master effect from the
    // second, which answers to other sync parameter ids and refuses some types.
    void prepare(SingleMasterEffect& module, int32_t index) {
        module.attach(&engine, index);
        module.bindSlots();
        module.sampleRate = 44100.0f;
        module.blockSize = 64;
        module.setSampleRate();
        module.controlUpdate();
    }
    // setType() records the menu choice, and the control update after it turns the choice into
    // state.type and the kernel's parameters. Without the update the tests would still see the
    // previous type.
    void select(int32_t menu) {
        effect.setType(menu, true);
        effect.controlUpdate();
    }
    // Sets slot k's base value, as the parameter dispatch does.
    void parameter(int32_t k, float value) {
        // The first effect's four mapping parameters have the ids 44 to 47, so slot k belongs to
        // id 44 + k.
        instrument.values[44 + k] = value;
        effect.slots[k].setBaseValue(value);
    }
    using Float4Lanes = std::vector<float>;
    static Float4Lanes lanes(const float* x) { return {x[0], x[1], x[2], x[3]}; }
    // Copies the lanes into a vector so that a test can compare four of them with one ==, which
    // demands exact equality.
    Float4Lanes current(int32_t ramp) const { return lanes(effect.state.ramps.vectors[ramp].current); }
    std::vector<uint8_t> recordOfEffect(SingleMasterEffect& module) {
        return recordOf([&](OV::GP::Stream& s) { return module.writeState(s); });
    }

    ManualTimerService timers;
    FakeInstrument instrument;
    EngineContext engine{&instrument};
    // The effect keeps pointers to these two, so they are declared ahead of it and are destroyed
    // after it.
    MasterEffectParameters kernel;
    MasterEffectState kernelState;
    SingleMasterEffect effect;
};

TEST_F(MasterEffect, MenuMapsToInternalTypes) {
    struct Case {
        int32_t menu;
        const char* shortName;
        const char* longName;
        int32_t internal;
    };
    // Menu and internal numbers agree except at 13 and 14, which are swapped: the Classic Tube is
    // menu 13 but internal 14. That puts the three tubes next to each other as internal 14 to 16,
    // the range that the tube flag is checked against.
    const Case cases[] = {
        {0, "Reverb", "Reverb", 0},
        {1, "Reverb Sm", "Small Reverb", 1},
        {2, "Flanger +", "Flanger Positive", 2},
        {3, "Flanger +1", "Flanger Pos Mono", 3},
        {4, "Flanger -", "Flanger Negative", 4},
        {5, "Flanger -1", "Flanger Negative Mono", 5},
        {6, "Chorus", "Chorus", 6},
        {7, "Chorus 1", "Chorus Mono", 7},
        {8, "Chorus E", "Chorus Ensemble", 8},
        {9, "Phaser", "Phaser", 9},
        {10, "Phaser 1", "Phaser Mono", 10},
        {11, "Delay", "Delay", 11},
        {12, "Delay S", "Delay Synced", 12},
        {13, "C Tube", "Classic Tube", 14},
        {14, "Dim Exp", "Dimension Expander", 13},
        {15, "T Tube", "Tele Tube", 15},
        {16, "B Tube", "Brauner Tube", 16},
        {17, "None", "None", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        EXPECT_STREQ(SingleMasterEffect::menuTypes[c.menu].shortName, c.shortName);
        EXPECT_STREQ(SingleMasterEffect::menuTypes[c.menu].longName, c.longName);
        EXPECT_EQ(SingleMasterEffect::internalTypeFor(c.menu), c.internal);
        select(c.menu);
        EXPECT_EQ(effect.state.type, c.internal);
        EXPECT_EQ(effect.state.tube, c.internal >= 14 && c.internal <= 16 ? 1 : 0);
    }
    // One past the last menu entry has no internal type and gives -1, and setType() answers false
    // to a negative menu number.
    EXPECT_EQ(SingleMasterEffect::internalTypeFor(18), -1);
    EXPECT_FALSE(effect.setType(-1, true));
}

TEST_F(MasterEffect, OffShowsNoneAndKeepsTheSelection) {
    select(9);
    // The switch works on the applied type and leaves menuType alone. Switching on again can
    // therefore bring the phaser back without another setType().
    effect.setOff(true);
    effect.controlUpdate();
    EXPECT_EQ(effect.state.type, SingleMasterEffect::none);
    EXPECT_EQ(effect.menuType.load(), 9);
    effect.setOff(false);
    effect.controlUpdate();
    EXPECT_EQ(effect.state.type, SingleMasterEffect::phaser);
}

TEST_F(MasterEffect, EachTypeWritesItsFixedKernelParameters) {
    const double r = 44100.0;
    // Checks the four lanes against their own expected values. A tolerance of 0.0 asks for exact
    // equality, which suits constants such as signs that are written without arithmetic.
    auto expectLanes = [](OV::DSP::Float4 v, std::vector<double> expected, double tolerance,
                          const char* what) {
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_NEAR(v.lane(j), expected[j], tolerance) << what << " lane " << j;
    };
    auto all = [](double x) { return std::vector<double>{x, x, x, x}; };
    select(12);
    // Each fixed section is pre-warped at its corner: tan(pi f / r).
    const double t28 = tanSeriesOf(pi * 28.0 / r);
    expectLanes(kernel.highpassA, all(t28 - 1.0), 1e-6, "delay high-pass a");
    expectLanes(kernel.highpassB, all(1.0 / (t28 + 1.0)), 1e-6, "delay high-pass b");
    EXPECT_NEAR(t28, std::tan(pi * 28.0 / r), 1e-6) << "the series is the 28 Hz pre-warp";

    select(4); // flanger negative
    // 396.5778 is an angular frequency in radians per second, about 63.1 Hz. Half of it over the
    // rate is pi f / r, the same angle as in the other pre-warps.
    const double t63 = tanSeriesOf(396.5778 / 2.0 / r);
    expectLanes(kernel.sign, all(-1.0), 0.0, "sign");
    expectLanes(kernel.stereo, all(-1.0), 0.0, "stereo");
    expectLanes(kernel.time, all(0.0002), 1e-7, "base delay");
    expectLanes(kernel.feedbackSection, {t63 * -0.3724588, t63 - 1.0, 1.0 / (t63 + 1.0), 0.0}, 1e-6,
                "feedback section");
    select(3); // flanger positive mono
    expectLanes(kernel.sign, all(1.0), 0.0, "sign");
    expectLanes(kernel.stereo, all(1.0), 0.0, "stereo");
    expectLanes(kernel.time, all(0.0), 0.0, "base delay");

    select(6);
    // Again an angular frequency: 39269.875 / (2 pi) is 6250 Hz.
    const double t6250 = tanSeriesOf(39269.875 / 2.0 / r);
    expectLanes(kernel.lowpass, all(t6250), 1e-5, "chorus low-pass");
    expectLanes(kernel.sign, {0, -1, 0, 0}, 0.0, "sign");
    expectLanes(kernel.stereo, {0, 0.5, 0, 0}, 0.0, "stereo");
    select(8);
    expectLanes(kernel.sign, {0, 1, 0, 0}, 0.0, "sign");
    expectLanes(kernel.stereo, {0, 0, 0, 0}, 0.0, "stereo");

    select(10); // phaser mono
    // 1681 radians per second is a corner of about 267.5 Hz.
    const double tp = tanSeriesOf(1681.0 * 0.5 / r);
    expectLanes(kernel.stereo, all(1.0), 0.0, "stereo");
    expectLanes(kernel.highpassA, all(tp - 1.0), 1e-6, "phaser high-pass a");
    expectLanes(kernel.highpassB, all(1.0 / (tp + 1.0)), 1e-6, "phaser high-pass b");

    select(14); // dimension expander: 0.455 cycles per second
    expectLanes(kernel.rate, all(0.455), 1e-6, "dimension rate");

    select(13); // classic tube, at the voice chain's rate
    // The tube's coefficients follow engine.filterRate, not the master rate, so c turns a
    // frequency in Hz into radians per sample at 132300 Hz. Using 44100 Hz here would make every
    // expected angle three times too large.
    const double c = 2.0 * pi / 132300.0;
    const double high = tanSeriesOf(0.5 * 16.3543 * c);
    expectLanes(kernel.biasSmoothing, all(14.57 * c), 1e-7, "bias smoothing");
    expectLanes(kernel.highpassA, all(high - 1.0), 1e-6, "tube high-pass a");
    expectLanes(kernel.highpassB, all(1.0 / (high + 1.0)), 1e-6, "tube high-pass b");
    // The low-pass angle is capped at 1 before it is halved and pre-warped. At 132300 Hz it is
    // 13289.4 * c = 0.631 and the cap has no effect; at 44100 Hz the same corner would give 1.893
    // and reach it.
    expectLanes(kernel.lowpass, all(tanSeriesOf(0.5 * std::min(13289.4 * c, 1.0))), 1e-6, "tube low-pass");
    engine.filterRate = 44100.0f;
    // refreshRate() rewrites the coefficients from the changed filter rate with the type left as
    // it is, so no new selection and no control update are needed here.
    effect.refreshRate();
    expectLanes(kernel.biasSmoothing, all(14.57 * 2.0 * pi / 44100.0), 1e-6,
                "bias smoothing after a new rate");

    select(0);
    expectLanes(kernel.rate, all(0.5), 1e-6, "reverb rate");
    // The tone values are the plain angle pi f / r without the tangent series, unlike the section
    // coefficients above.
    EXPECT_NEAR(kernel.tone.lane(0), pi * 130.81 / r, 1e-8);
    EXPECT_NEAR(kernel.tone.lane(2), pi * 3520.0 / r, 1e-8);
    EXPECT_TRUE(kernel.usePreDelayed.allSet());
    EXPECT_EQ(kernel.preDelay.lane(0), 894);
    EXPECT_EQ(kernel.preDelay.lane(1), 876);
    select(1);
    EXPECT_NEAR(kernel.tone.lane(2), pi * 1174.7 / r, 1e-8);
    // The two reverbs are opposites in this mask: the large one sets all four lanes and the small
    // one sets none. any() is the stricter check here, since a mask with a single lane set would
    // also fail allSet().
    EXPECT_FALSE(kernel.usePreDelayed.any());
    EXPECT_EQ(kernel.preDelay.lane(0), 2);
    EXPECT_EQ(kernel.preDelay.lane(1), 2);
}

TEST_F(MasterEffect, RampTiming) {
    struct Case {
        float rate;
        int32_t block;
        int32_t ticks;
    };
    // The tick count is rate * 0.02 / block, rounded and at least 1: 48000 gives 15, 22050 gives
    // 6.89 and so 7, and 100 gives 0.03 and so 1. A block of 0 counts as one sample, hence 44100 *
    // 0.02 = 882. A rate of zero or NaN ends at one tick as well.
    const Case cases[] = {
        {44100.0f, 64, 14}, {22050.0f, 64, 7}, {48000.0f, 64, 15},
        {96000.0f, 64, 30}, {100.0f, 64, 1}, // a ramp of zero ticks counts as one
        {44100.0f, 0, 882}, {0.0f, 64, 1},     {std::nanf(""), 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << "/" << c.block);
        effect.sampleRate = c.rate;
        effect.blockSize = c.block;
        effect.setSampleRate();
        EXPECT_EQ(effect.rampTicks(), c.ticks);
        const float block = static_cast<float>(std::max(c.block, 1));
        EXPECT_FLOAT_EQ(effect.state.ramps.stepFactor.lane(2), 1.0f / (block * static_cast<float>(c.ticks)));
    }
}

TEST_F(MasterEffect, ParametersRampToTheirTargets) {
    select(14); // dimension expander: (0.1 P2 + 0.015, 0, 0, dry/wet)
    EXPECT_EQ(current(0), (Float4Lanes{0.015f, 0.0f, 0.0f, 0.5f})) << "a type switch jumps to the targets";

    parameter(0, 1.0f);
    parameter(1, 0.5f);
    effect.controlUpdate();
    const float stepFactor = 1.0f / (64.0f * 14.0f);
    // The dry/wet has 1 - 0.5 to go, and lane 0 moves from 0.015 to 0.1 * 0.5 + 0.015 = 0.065, a
    // distance of 0.05. Each distance is divided by 64 * 14 = 896 samples.
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[0].step[3], 0.5f * stepFactor);
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[0].step[0], 0.05f * stepFactor);
    EXPECT_EQ(effect.state.ramps.vectors[0].step[1], 0.0f);
    // The update that finds new targets already counts as one of the 14 ticks, which leaves 13.
    EXPECT_EQ(effect.state.ramps.countdown, 13);

    // Each tick the kernels' sample loop adds the steps; then the tick recomputes them from what is
    // left, so every tick covers 1/14 of the remaining distance until the last lane snaps.
    int32_t ticks = 0;
    float afterTwentyMilliseconds = 0.0f;
    // The bound on ticks ends the loop if the ramp should never reach its target; EXPECT_LT below
    // then reports it.
    while (effect.state.ramps.vectors[0].current[3] != 1.0f && ticks < 1000) {
        for (int32_t i = 0; i < 64; ++i)
            effect.stepRamps();
        effect.controlUpdate();
        if (++ticks == 14) afterTwentyMilliseconds = effect.state.ramps.vectors[0].current[3];
    }
    // Because each tick recomputes its step from the remaining distance, the ramp is a decay and
    // not a straight line. After 14 ticks (13/14)^14 = 0.354 of the distance is left, so the value
    // is 1 - 0.5 * 0.354 = 0.823 and not yet 1.
    EXPECT_NEAR(afterTwentyMilliseconds, 1.0f - 0.5f * std::pow(13.0f / 14.0f, 14.0f), 1e-3f);
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(current(0), (Float4Lanes{0.065f, 0.0f, 0.0f, 1.0f})) << "settled exactly on the targets";
    EXPECT_EQ(effect.state.ramps.vectors[0].step[3], 0.0f);
    EXPECT_EQ(effect.dryWet, 1.0f);
    // Far more updates than a ramp has ticks: the countdown has to stay at -1 instead of running
    // further down with each one.
    for (int32_t i = 0; i < 1000; ++i)
        effect.controlUpdate();
    EXPECT_EQ(effect.state.ramps.countdown, -1) << "an idle countdown rests";
}

TEST_F(MasterEffect, SyncRatios) {
    EXPECT_EQ(effect.sync.ratio[0].load(), 0.25f);
    EXPECT_EQ(effect.sync.ratio[1].load(), 0.25f);
    // The denominator is set by its index in a table and not by its value: index 4 is 12. The
    // result equals the default 1/4, so the two settings are compared by their quotient.
    effect.setSyncNumerator(SingleMasterEffect::left, 3);
    effect.setSyncDenominator(SingleMasterEffect::left, 4);
    EXPECT_EQ(effect.sync.ratio[0].load(), 0.25f) << "3 / 12";
    struct Case {
        int32_t numerator;
        int32_t denominatorIndex;
        int32_t storedNumerator;
        int32_t storedIndex;
        float ratio;
    };
    // Numerators are held to 1..32 and indices to 0..7, so 0 and -3 become 1 and 0, and 40 and 9
    // become 32 and 7. The last two rows read the table in between: index 6 is 24 and index 3 is
    // 8.
    const Case cases[] = {
        {1, 0, 1, 0, 1.0f},   {32, 7, 32, 7, 1.0f},    {0, -3, 1, 0, 1.0f},
        {40, 9, 32, 7, 1.0f}, {5, 6, 5, 6, 5.0f / 24}, {7, 3, 7, 3, 7.0f / 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominatorIndex);
        effect.setSyncNumerator(SingleMasterEffect::right, c.numerator);
        effect.setSyncDenominator(SingleMasterEffect::right, c.denominatorIndex);
        EXPECT_EQ(effect.sync.numerator[1].load(), c.storedNumerator);
        EXPECT_EQ(effect.sync.denominatorIndex[1].load(), c.storedIndex);
        EXPECT_FLOAT_EQ(effect.sync.ratio[1].load(), c.ratio);
    }
}

TEST_F(MasterEffect, SyncedDelayAt120Bpm) {
    select(12);
    // Ratios of a quarter bar; no feedback.
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[1].current[0], 0.4992f);
    // A bar of four beats at 120 bpm lasts 2 s, so a quarter of it is 0.5 s. The left side plays
    // 0.8 ms before that and the right side 0.8 ms after it.
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[1].current[1], 0.5008f);
    // Without feedback the echoes decay at -60000 dB/s: silent.
    EXPECT_LE(effect.state.ramps.vectors[1].current[2], 1.0e-15f);
    EXPECT_LE(effect.state.ramps.vectors[1].current[3], 1.0e-15f);

    parameter(2, 1.0f); // full feedback: -6 dB per second
    effect.controlUpdate();
    // The feedback is a decay per second, so the gain of one pass depends on the delay time: the
    // left side loses 6 * 0.4992 = 3.0 dB per echo, a gain of 0.708. Two sides with different
    // times thus fade at the same speed.
    EXPECT_NEAR(effect.state.ramps.vectors[1].target[2], std::pow(10.0, -6.0 * 0.4992 / 20.0), 1e-5);
    EXPECT_NEAR(effect.state.ramps.vectors[1].target[3], std::pow(10.0, -6.0 * 0.5008 / 20.0), 1e-5);

    // Damping: the pre-warp of Hz(P2 * 10 + 1).
    const double hz = 8.175799 * std::pow(2.0, 1.0);
    EXPECT_NEAR(effect.state.ramps.vectors[0].target[0], tanSeriesOf(hz * pi / 44100.0), 1e-7);

    // A tempo change takes effect at the next tick, ramped.
    engine.tempo = 60.0f;
    // The tempo is read from the engine at the control update, so no setter has to be called. At
    // 60 bpm the quarter bar doubles to 1 s while the 0.8 ms offsets stay as they are.
    effect.controlUpdate();
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[1].target[0], 0.9992f);
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[1].target[1], 1.0008f);
}

TEST_F(MasterEffect, ASyncedDelayLongerThanItsLineIsHeldAtTheLine) {
    for (int32_t side : {SingleMasterEffect::left, SingleMasterEffect::right}) {
        effect.setSyncNumerator(side, 32);
        effect.setSyncDenominator(side, 0);
    }
    float leftSeconds = 0.0f;
    float rightSeconds = 0.0f;
    // 32 bars at 20 bpm would be 384 seconds.
    effect.syncedDelayTimes(20.0f, leftSeconds, rightSeconds);
    // At the limit the sides still differ, but by 0.8 ms in total: the left is held at 1.5 s and
    // the right at 1.5008 s.
    EXPECT_EQ(leftSeconds, 1.5f);
    EXPECT_EQ(rightSeconds, 1.5008f);
    // The kernel's line can be read that far back.
    EXPECT_GE(kernelState.lines[0].maxDelay.lane(0), leftSeconds * 44100.0f + 3.0f);
    // The right side needs the longer reach: 1.5008 * 44100 + 3 = 66188.3 samples. The lanes of
    // the line are checked separately because each side has its own.
    EXPECT_GE(kernelState.lines[0].maxDelay.lane(1), 1.5008f * 44100.0f + 3.0f);
    effect.syncedDelayTimes(0.0f, leftSeconds, rightSeconds);
    EXPECT_EQ(leftSeconds, 1.5f) << "a tempo below 1 bpm counts as 1";
    // A NaN tempo must not come out as a NaN delay time; it ends at the same held value as a very
    // slow tempo.
    effect.syncedDelayTimes(std::nanf(""), leftSeconds, rightSeconds);
    EXPECT_EQ(leftSeconds, 1.5f);
}

TEST_F(MasterEffect, SyncParameterIds) {
    SingleMasterEffect second;
    prepare(second, 1);
    struct Case {
        int32_t id;
        bool first;
        bool secondTakes;
    };
    // The first effect takes ids 194 to 197 and the second 198 to 201. For any other id the setter
    // returns false, so a caller can offer an id to both effects in turn.
    for (const Case& c : {Case{193, false, false}, Case{194, true, false}, Case{197, true, false},
                          Case{198, false, true}, Case{201, false, true}, Case{202, false, false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(effect.setSyncParameter(c.id, 0.5f), c.first);
        EXPECT_EQ(second.setSyncParameter(c.id, 0.5f), c.secondTakes);
    }
    // Left numerator, left denominator, right numerator, right denominator.
    effect.setSyncParameter(194, 0.0f);
    effect.setSyncParameter(195, 0.5f);
    effect.setSyncParameter(196, 1.0f);
    effect.setSyncParameter(197, 0.99f);
    // The ends of the range reach the ends of the settings: 0 gives numerator 1 and 1 gives 32.
    // For the denominators 0.5 gives index 4, which is 12, and 0.99 already gives the last index,
    // 7.
    EXPECT_EQ(effect.sync.numerator[0].load(), 1);
    EXPECT_EQ(effect.sync.denominatorIndex[0].load(), 4);
    EXPECT_EQ(effect.sync.numerator[1].load(), 32);
    EXPECT_EQ(effect.sync.denominatorIndex[1].load(), 7);
    EXPECT_FLOAT_EQ(effect.sync.ratio[0].load(), 1.0f / 12.0f);
    EXPECT_EQ(effect.syncParameterValue(194), 0.0f);
    // Reading back gives the stored step and not the value that was set: index 4 of 7 reads as 4/7
    // although 0.5 went in, and 0.99 above reads as 1.
    EXPECT_FLOAT_EQ(effect.syncParameterValue(195), 4.0f / 7.0f);
    EXPECT_EQ(effect.syncParameterValue(196), 1.0f);
    EXPECT_EQ(effect.syncParameterValue(197), 1.0f);
    // An id that belongs to the other effect reads as -1, which lies outside the range of real
    // values.
    EXPECT_EQ(effect.syncParameterValue(198), -1.0f);
    second.setSyncParameter(200, 3.0f / 32.0f);
    EXPECT_EQ(second.sync.numerator[1].load(), 4);
    // 3/32 is stored as numerator 4 and reads back as (4 - 1) / 31, slightly more than was set.
    EXPECT_FLOAT_EQ(second.syncParameterValue(200), 3.0f / 31.0f);
}

TEST_F(MasterEffect, KernelsWithoutDelayLinesPlayNone) {
    select(12);
    MasterEffectState refused;
    // 1.5 s at a rate of 2e7 would need 30 million samples per line, which prepare() turns down.
    // That leaves a kernel state without delay lines.
    EXPECT_FALSE(refused.prepare(2.0e7f, 1.5f));
    effect.attachKernel(&kernel, &refused);
    effect.setOff(false);
    // The menu choice is the same as before, so the flag is raised by hand to make the next
    // control update apply the type again, now against the kernel state without lines.
    effect.changed.store(1);
    effect.controlUpdate();
    EXPECT_EQ(effect.state.type, SingleMasterEffect::none);
    EXPECT_EQ(effect.menuType.load(), 12);
    EXPECT_EQ(kernel.kind, MasterEffectKind::none);
    // reset() also has to get through with a kernel state that was refused its lines.
    effect.reset();

    // The menu choice survived, so attaching a prepared state and raising the flag is enough to
    // bring the synced delay back without another setType().
    effect.attachKernel(&kernel, &kernelState);
    effect.changed.store(1);
    effect.controlUpdate();
    EXPECT_EQ(effect.state.type, SingleMasterEffect::syncedDelay);
}

TEST_F(MasterEffect, TheModuleWritesTheKernelsParametersAndStartsTheirMemoriesWithANewType) {
    select(11); // delay
    parameter(0, 0.75f);
    effect.controlUpdate();
    EXPECT_EQ(kernel.kind, MasterEffectKind::delay);
    const float r = 44100.0f;
    const double t28 = tanSeriesOf(pi * 28.0 / r);
    EXPECT_NEAR(kernel.highpassA.lane(0), t28 - 1.0, 1e-6);
    EXPECT_NEAR(kernel.highpassB.lane(1), 1.0 / (t28 + 1.0), 1e-6);
    // The ramped values go over at each ramp step.
    const float mixBefore = kernel.mix.lane(0);
    for (int32_t n = 0; n < 8; ++n) {
        // Each ramp step has to pass its values on to the kernel. If they went over only at the
        // control update, mix would stay constant for a whole tick and the equality would break at
        // the first step.
        effect.stepRamps();
        EXPECT_EQ(kernel.mix.lane(0), current(0)[3]) << "step " << n;
    }
    EXPECT_NE(kernel.mix.lane(0), mixBefore) << "the dry/wet ramps towards 0.75";

    // A slot edit keeps the kernels' memories; a new type or a reset starts them afresh.
    kernelState.previousWet = OV::DSP::Float4(0.5f);
    effect.editSlots([](SingleMasterEffect::ReadData& data) { data.slots[1].setSlotAmount(0, 0.25f); });
    effect.controlUpdate();
    EXPECT_EQ(kernelState.previousWet.lane(0), 0.5f);
    select(6); // chorus
    EXPECT_EQ(kernel.kind, MasterEffectKind::chorus);
    EXPECT_EQ(kernelState.previousWet.lane(0), 0.0f);
    EXPECT_EQ(kernel.mix.lane(0), current(0)[3]) << "the new type's mapping reaches the kernels at once";
    kernelState.previousWet = OV::DSP::Float4(0.5f);
    effect.reset();
    EXPECT_EQ(kernelState.previousWet.lane(0), 0.0f);

    // A new master rate starts the kernels at it: a fresh memory and the rate's coefficients.
    kernelState.previousWet = OV::DSP::Float4(0.5f);
    // The kernel's coefficients follow engine.masterRate, and effect.sampleRate stays at 44100
    // here. setSampleRate() alone has to renew them, since no control update follows.
    engine.masterRate = 96000.0f;
    effect.setSampleRate();
    EXPECT_EQ(kernel.kind, MasterEffectKind::chorus);
    EXPECT_EQ(kernelState.previousWet.lane(0), 0.0f);
    EXPECT_NEAR(kernel.lowpass.lane(0), tanSeriesOf(pi * 6250.0 / 96000.0), 1e-5);
}

TEST_F(MasterEffect, ReverbMapping) {
    select(0);
    parameter(1, 1.0f); // the largest size
    parameter(2, 0.0f);
    parameter(3, 1.0f);
    effect.controlUpdate();
    const RampVector* ramps = effect.state.ramps.vectors;
    for (int32_t j = 0; j < 4; ++j) {
        // The bank reads at its base time plus at most 0.5 ms of modulation, within the kernel's lines.
        const float time = ramps[0].target[j];
        // Each lane is a quarter octave shorter than the one before it: lane 0 is 0.1255 s and
        // lane 3 is 0.0746 s.
        EXPECT_NEAR(time, 0.122312196 * std::pow(2.0, 0.0375 - j / 4.0), 1e-5) << j;
        EXPECT_LE((time + 0.0005f) * 44100.0f + 3.0f, kernelState.lines[1].maxDelay.lane(j)) << j;
        // The second bank is longer by 2^0.0917, a factor of about 1.066, and reads from a line of
        // its own, so it needs its own bound.
        EXPECT_LE((time * std::exp2(0.091666668f) + 0.0005f) * 44100.0f + 3.0f,
                  kernelState.lines[2].maxDelay.lane(j));
        EXPECT_GT(ramps[1].target[j], 0.0f);
        EXPECT_LE(ramps[1].target[j], 1.0f);
        // For the same decay per second a longer delay passes the feedback less often, so each
        // pass has to lose more.
        EXPECT_LT(ramps[2].target[j], ramps[1].target[j]) << "the longer bank loses more per pass";
    }
    // Diffusion (min(P2, 0.5) c + d) (P3 + 1) / 2; damping 2^C1 and 2^C2 with P4 = 1: 2^0.
    EXPECT_FLOAT_EQ(ramps[3].target[0], (0.5f * 0.92f + 0.2f) * 0.5f);
    EXPECT_FLOAT_EQ(ramps[3].target[1], 1.0f);
    EXPECT_FLOAT_EQ(ramps[3].target[2], 1.0f);
    EXPECT_EQ(ramps[3].target[3], 0.5f);

    parameter(1, 0.0f); // the smallest size decays at once
    effect.controlUpdate();
    EXPECT_LE(effect.state.ramps.vectors[1].target[0], 1.0e-15f);
}

TEST_F(MasterEffect, OtherMappings) {
    parameter(0, 0.8f);
    parameter(1, 0.6f);
    parameter(2, -0.5f); // a slot's own range keeps it at 0
    parameter(3, 0.5f);
    const double k = pi / 44100.0;
    // With P2 = 0.6 the exponent is -2.67, which gives a modulation rate of about 1.29 Hz. The
    // flanger, the chorus and the phaser below share this value.
    const double hz = 8.175799 * std::pow(2.0, (0.6 - 1.0) * 6.6666665);

    select(2);
    // The angle hz * k is capped at 0.5 and then multiplied by the rate again, so below the cap
    // the result is pi * hz, about 4.05, whatever the rate is.
    EXPECT_NEAR(kernel.rate.lane(0), std::min(0.5, hz * k) * 44100.0, 1e-5);
    EXPECT_NEAR(effect.state.ramps.vectors[0].target[0], 0.25 * 0.165 + 0.00125, 1e-7);
    EXPECT_EQ(effect.state.ramps.vectors[0].target[1], 0.0f);
    // The lane that carries P1 depends on the type: lane 2 for the flanger, lane 3 for the chorus
    // and the tube.
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[0].target[2], 0.8f);

    select(6);
    EXPECT_NEAR(effect.state.ramps.vectors[0].target[0], hz, 1e-4);
    EXPECT_NEAR(effect.state.ramps.vectors[0].target[1], 0.25 * 0.02 + 0.001, 1e-7);
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[0].target[3], 0.8f);

    select(9);
    // A factor per sample just under 1: 2^(-2 * 9.17e-5) is about 0.99987.
    EXPECT_NEAR(kernel.phaserFactor, std::pow(2.0, hz * k * -2.0), 1e-6);
    // With P3 at 0 the target is a tiny positive number and not zero, so the tolerance is scaled
    // to its size.
    EXPECT_NEAR(effect.state.ramps.vectors[0].target[0], 1e-20, 1e-21);
    EXPECT_NEAR(effect.state.ramps.vectors[0].target[1], 0.5 * 2.7916667, 1e-6);
    EXPECT_NEAR(effect.state.ramps.vectors[0].target[2], 5.725, 1e-6);

    select(11); // plain delay: times from P3 and P4, silent echoes
    // Both times start at 0.5 ms: P3 = 0 adds nothing to it on the left, and P4 = 0.5 adds 0.1 s
    // on the right.
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[1].target[0], 0.0005f);
    EXPECT_FLOAT_EQ(effect.state.ramps.vectors[1].target[1], 0.1005f);
    EXPECT_LE(effect.state.ramps.vectors[1].target[3], 1.0e-15f);

    select(16);
    EXPECT_EQ(lanes(effect.state.ramps.vectors[0].target), (Float4Lanes{0.6f, 0.0f, 0.0f, 0.8f}));

    select(17);
    effect.controlUpdate();
    EXPECT_EQ(lanes(effect.state.ramps.vectors[0].target), (Float4Lanes{0.0f, 0.0f, 0.0f, 0.0f}))
        << "nothing is mapped for None";
}

// A control update whose mapping reads what the last one read keeps its targets and kernel values,
// and resting ramps leave their steps out; whatever input moves after a still stretch reaches them at
// the next update. Each case runs the effect beside one that maps in full at every update and steps
// its ramps at every step, and holds the two equal bit for bit.
TEST_F(MasterEffect, AMappingFollowsAnInputMovedAfterAStillStretch) {
    MasterEffectParameters fullKernel;
    MasterEffectState fullState;
    ASSERT_TRUE(fullState.prepare(44100.0f, SingleMasterEffect::delayLineSeconds[1]));
    // The reference module has its own kernel and memories but shares the engine and the
    // instrument, so that both modules see the same inputs.
    SingleMasterEffect full;
    full.attachKernel(&fullKernel, &fullState);
    prepare(full, 0);
    auto both = [&](auto&& f) {
        f(effect);
        f(full);
    };
    auto update = [&] {
        effect.controlUpdate();
        // Clearing the flag before the update makes the reference map in full, whereas the tested
        // module may keep what it has.
        full.mappingHeld = false;
        full.controlUpdate();
    };
    // The ramp steps of a tick of 64 samples.
    auto steps = [&] {
        for (int32_t step = 0; step < 32; ++step) {
            effect.stepRamps();
            // Cleared before every single step and not once per tick, so that no step of the
            // reference is left out even if the flag is raised again in between.
            full.rampsResting = false;
            full.stepRamps();
        }
    };
    // Comparing bit patterns is stricter than comparing floats: 0 and -0 count as different, and
    // two NaNs with the same bits count as equal instead of failing.
    auto bits = [](const float* x, int32_t n) {
        std::vector<uint32_t> b;
        for (int32_t i = 0; i < n; ++i)
            b.push_back(std::bit_cast<uint32_t>(x[i]));
        return b;
    };
    auto lanesOf = [&](const OV::DSP::Float4& x) {
        alignas(16) float l[4];
        x.store(l);
        return bits(l, 4);
    };
    // The targets, values and mapped kernel parameters of a module.
    auto mapped = [&](const SingleMasterEffect& m, const MasterEffectParameters& k) {
        std::vector<uint32_t> all;
        for (const RampVector& r : m.state.ramps.vectors)
            for (const float* x : {r.target, r.current}) {
                const std::vector<uint32_t> b = bits(x, 4);
                all.insert(all.end(), b.begin(), b.end());
            }
        for (const OV::DSP::Float4* x : {&k.mix, &k.rate, &k.depth, &k.time, &k.feedback, &k.lattice,
                                         &k.bankDelay[0], &k.bankFeedback[0], &k.tone}) {
            const std::vector<uint32_t> b = lanesOf(*x);
            all.insert(all.end(), b.begin(), b.end());
        }
        all.push_back(std::bit_cast<uint32_t>(k.phaserFactor));
        return all;
    };

    struct Case {
        const char* name;
        int32_t menu;
        std::function<void()> move;
    };
    // Each case moves one input that the mapping reads. Moves of a module's own settings go
    // through both(); the tempo and the frequency factor belong to the shared engine and are set
    // once for the two.
    const Case cases[] = {
        {"the reverb's size", 0, [&] { both([](SingleMasterEffect& m) { m.slots[1].setBaseValue(0.2f); }); }},
        {"the dry/wet", 6, [&] { both([](SingleMasterEffect& m) { m.slots[0].setBaseValue(0.9f); }); }},
        {"a slot's range", 9,
         [&] { both([](SingleMasterEffect& m) { m.slots[1].setRange(0.1f, 1.0f, 0.0f, 1.0f); }); }},
        {"the frequency factor", 2, [&] { engine.masterFrequencyFactor = 3.14159265f / 22050.0f; }},
        {"the tempo", 12, [&] { engine.tempo = 90.0f; }},
        {"a sync ratio", 12, [&] { both([](SingleMasterEffect& m) { m.setSyncNumerator(1, 3); }); }},
        {"the type", 0, [&] { both([](SingleMasterEffect& m) { m.setType(1, false); }); }},
    };
    bool rested = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case moved, so that each case starts from the same inputs and
        // the order of the table doesn't matter.
        engine.masterFrequencyFactor = 3.14159265f / 44100.0f;
        engine.tempo = 120.0f;
        both([&](SingleMasterEffect& m) {
            m.setType(c.menu, false);
            for (int32_t k = 0; k < SingleMasterEffect::slotCount; ++k) {
                m.slots[k].setRange(0.0f, 1.0f, 0.0f, 1.0f);
                m.slots[k].setBaseValue(0.5f);
            }
            m.setSyncNumerator(1, 1);
        });
        // Long enough for the ramps to rest.
        for (int32_t t = 0; t < 40; ++t) {
            update();
            steps();
        }
        const std::vector<uint32_t> before = mapped(effect, kernel);
        // The case would prove nothing if the mapping weren't held at this point, because the
        // tested module would then simply map in full like the reference.
        EXPECT_TRUE(effect.mappingHeld);
        // Collected over the cases and checked once at the end, so it is enough for the ramps to
        // rest in one of them.
        rested |= effect.rampsResting;
        c.move();
        update();
        // Guards the comparison that follows: a move without effect would leave the two modules
        // equal for the wrong reason.
        EXPECT_NE(mapped(effect, kernel), before) << "the move reaches the mapping";
        // Three rounds cover the update that sees the move, the ramps it sets going, and later
        // updates in which the input is still again.
        for (int32_t t = 0; t < 3; ++t) {
            EXPECT_EQ(mapped(effect, kernel), mapped(full, fullKernel)) << "update " << t;
            steps();
            EXPECT_EQ(mapped(effect, kernel), mapped(full, fullKernel)) << "after the steps of update " << t;
            update();
        }
    }
    EXPECT_TRUE(rested) << "still stretches where the ramps rest and their steps are left out";
}

TEST_F(MasterEffect, SlotEditsArriveAtTheControlUpdate) {
    select(14);
    // The edit goes to a copy of the slots and not to the live ones, which is why the source still
    // reads -1 until the control update hands the copy over. The slot's parameter id, 44 + 1, has
    // to survive the exchange.
    ASSERT_TRUE(effect.editSlots(
        [](SingleMasterEffect::ReadData& block) { block.slots[1].slotSource[0].store(13); }));
    EXPECT_EQ(effect.slots[1].slotSource[0].load(), -1);
    effect.controlUpdate();
    EXPECT_EQ(effect.slots[1].slotSource[0].load(), 13);
    EXPECT_EQ(effect.slots[1].parameterId.load(), 45);
}

TEST_F(MasterEffect, RecordRoundTrip) {
    select(12);
    effect.setOff(true);
    effect.setSyncNumerator(SingleMasterEffect::left, 3);
    effect.setSyncDenominator(SingleMasterEffect::right, 6);
    effect.slots[2].setSlotSource(1, 5);
    const std::vector<uint8_t> bytes = recordOfEffect(effect);
    // Numbers are stored with the low byte first: byte 0 belongs to the version, 3, and byte 4 to
    // the menu number.
    EXPECT_EQ(bytes[0], 3u);
    EXPECT_EQ(bytes[4], 12u);
    // The record ends with the off switch in one byte and four 32-bit sync settings, 17 bytes in
    // all: left numerator and index, then right numerator and index. The 2 and the 1 are defaults
    // that the test didn't touch.
    const std::vector<uint8_t> tail(bytes.end() - 17, bytes.end());
    EXPECT_EQ(tail, RecordBytes().u8(1).s32(3).s32(2).s32(1).s32(6).data);

    for (int32_t origin : {originAudio, originUserInterface, originAnyThread}) {
        SCOPED_TRACE(origin);
        SingleMasterEffect other;
        prepare(other, 0);
        ReadStream in(bytes);
        EXPECT_TRUE(other.readState(in.stream, origin));
        if (origin != originAudio) {
            EXPECT_EQ(other.state.type, SingleMasterEffect::none) << "only the audio thread applies the type";
            // Before any control update the record already returns what was loaded, so saving
            // straight after loading loses nothing.
            EXPECT_EQ(recordOfEffect(other), bytes);
            other.controlUpdate();
        }
        EXPECT_EQ(other.menuType.load(), 12);
        EXPECT_EQ(other.off.load(), 1);
        // The loaded switch is off, so the type stays None even after the update, while the menu
        // number keeps the selection.
        EXPECT_EQ(other.state.type, SingleMasterEffect::none);
        EXPECT_EQ(other.slots[2].slotSource[1].load(), 5);
        EXPECT_EQ(other.sync.ratio[0].load(), 0.75f);
        // Ratios aren't stored but worked out again from the settings: 3 / 4 on the left, and
        // index 6 gives 1 / 24 on the right.
        EXPECT_FLOAT_EQ(other.sync.ratio[1].load(), 1.0f / 24.0f);
        EXPECT_EQ(recordOfEffect(other), bytes);
    }
}

TEST_F(MasterEffect, StoredSyncSettingsAreHeldToTheirRanges) {
    const std::vector<uint8_t> bytes = RecordBytes()
                                           .u32(3)
                                           .s32(12)
                                           .saturn(0, -1, 44)
                                           .saturn(0, -1, 45)
                                           .saturn(0, -1, 46)
                                           .saturn(0, -1, 47)
                                           .u8(0)
                                           .s32(0)
                                           .s32(12)
                                           .s32(99)
                                           .s32(-5)
                                           .data;
    ReadStream in(bytes);
    EXPECT_TRUE(effect.readState(in.stream, originAudio));
    // The stored 0, 12, 99 and -5 are pulled to the nearest end of their ranges: numerator 1,
    // index 7, numerator 32 and index 0. The ratios follow from the held values, 1 / 32 and 32 /
    // 1.
    EXPECT_EQ(effect.sync.numerator[0].load(), 1);
    EXPECT_EQ(effect.sync.denominatorIndex[0].load(), 7);
    EXPECT_EQ(effect.sync.numerator[1].load(), 32);
    EXPECT_EQ(effect.sync.denominatorIndex[1].load(), 0);
    EXPECT_FLOAT_EQ(effect.sync.ratio[0].load(), 1.0f / 32.0f);
    EXPECT_EQ(effect.sync.ratio[1].load(), 32.0f);
}

TEST_F(MasterEffect, OlderRecordsAndTheSecondSlot) {
    struct Case {
        int32_t index;
        uint32_t version;
        int32_t stored;
        uint8_t slotOff;
        int32_t menu;
        uint8_t off;
    };
    // In a version 1 record 15 loads as None, menu 17. The second effect replaces the tubes, 13,
    // 15 and 16, with None but accepts 14. In version 2 the effect's off switch comes from the
    // first slot's flag.
    const Case cases[] = {
        {0, 1, 15, 0, 17, 0}, {1, 1, 15, 0, 17, 0}, {0, 1, 14, 0, 14, 0}, {0, 3, 13, 0, 13, 0},
        {1, 3, 13, 0, 17, 0}, {1, 3, 16, 0, 17, 0}, {1, 3, 15, 0, 17, 0}, {1, 3, 14, 0, 14, 0},
        {0, 2, 6, 1, 6, 1},   {0, 2, 6, 0, 6, 0},
    };
    for (int32_t origin : {originAudio, originUserInterface}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "origin " << origin << " slot " << c.index << " version "
                                            << c.version << " menu " << c.stored);
            SingleMasterEffect other;
            prepare(other, c.index);
            // A value that is in none of the records, so a load that left the old sync settings in
            // place would show up below.
            other.setSyncNumerator(SingleMasterEffect::left, 9);
            RecordBytes record;
            record.u32(c.version).s32(c.stored).saturn(0.5f, 2, 44, c.slotOff);
            for (int32_t k = 1; k < 4; ++k)
                record.saturn(0, -1, 44 + k);
            // The layout grows with the version: the effect's own off byte exists from 3 on, and
            // the sync settings from 2 on.
            if (c.version >= 3) record.u8(c.slotOff);
            if (c.version >= 2) record.s32(2).s32(3).s32(4).s32(5);
            ReadStream in(record.data);
            EXPECT_TRUE(other.readState(in.stream, origin));
            other.controlUpdate();
            EXPECT_EQ(other.menuType.load(), c.menu);
            EXPECT_EQ(other.off.load(), c.off);
            // The first slot's stored off flag ends up in the effect's switch, and the slot itself
            // has to come out switched on.
            EXPECT_EQ(other.slots[0].off.load(), 0u);
            EXPECT_EQ(other.slots[0].slotSource[0].load(), 2);
            if (c.version < 2) {
                EXPECT_EQ(other.sync.numerator[0].load(), 1) << "the defaults come back";
                EXPECT_EQ(other.sync.denominatorIndex[0].load(), 2);
                EXPECT_EQ(other.sync.ratio[0].load(), 0.25f);
            } else {
                EXPECT_EQ(other.sync.numerator[0].load(), 2);
                EXPECT_EQ(other.sync.denominatorIndex[1].load(), 5);
            }
        }
    }
}

TEST_F(MasterEffect, CutRecordsFailAndLeaveTheEffectAsItWas) {
    // A record whose every field differs from the effect's own: type, switch, slots and sync.
    SingleMasterEffect source;
    prepare(source, 0);
    source.setType(12, true);
    source.controlUpdate();
    source.setOff(true);
    source.setSyncNumerator(SingleMasterEffect::left, 3);
    source.setSyncDenominator(SingleMasterEffect::right, 6);
    source.slots[2].setSlotSource(1, 5);
    const std::vector<uint8_t> full = recordOfEffect(source);

    select(3);
    const std::vector<uint8_t> before = recordOfEffect(effect);
    const int32_t menuBefore = effect.menuType.load();
    const int32_t typeBefore = effect.state.type;
    // The ratios aren't part of the record, so comparing records alone wouldn't notice a changed
    // one.
    const float ratioBefore[2] = {effect.sync.ratio[0].load(), effect.sync.ratio[1].load()};
    ASSERT_NE(menuBefore, 12);
    // Cuts the record at every length from empty to one byte short, so the end of the data falls
    // inside and between the fields.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        for (int32_t origin : {originAudio, originUserInterface}) {
            ReadStream in(
                std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_FALSE(effect.readState(in.stream, origin));
            // Runs the update after the failed read as well: if a half-read block had been handed
            // over, this is where it would reach the live slots or the type.
            effect.controlUpdate();
            EXPECT_EQ(effect.menuType.load(), menuBefore);
            EXPECT_EQ(effect.state.type, typeBefore);
            EXPECT_EQ(effect.off.load(), 0);
            EXPECT_EQ(effect.slots[2].slotSource[1].load(), -1);
            EXPECT_EQ(effect.sync.ratio[0].load(), ratioBefore[0]);
            EXPECT_EQ(effect.sync.ratio[1].load(), ratioBefore[1]);
            EXPECT_EQ(recordOfEffect(effect), before);
        }
    }
    // After the many failed reads a complete record still has to load, which shows that they left
    // nothing behind to block it.
    ReadStream in(full);
    EXPECT_TRUE(effect.readState(in.stream, originAudio)) << "the whole record reads";
    EXPECT_EQ(effect.menuType.load(), 12);
    EXPECT_EQ(recordOfEffect(effect), full);
}

} // namespace
} // namespace OV::HALVION
