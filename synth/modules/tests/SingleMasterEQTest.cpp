// Master equalizer: slot bindings and ranges, the decibel law, band and peak pre-warps, the 20 ms
// ramp, the on switch, the kernel state the module writes and clears, and the record.
#include "synth/modules/SingleMasterEQ_DSP.h"

#include "FakeInstrument.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::ReadStream;
using TEST::RecordBytes;
using TEST::recordOf;

constexpr double pi = 3.14159265358979;

// The first three terms of the tangent's series, which the module's coefficients are held to. At
// 4000 Hz and a rate of 44100 Hz w is 0.285 and the next term, 17 w^7 / 315, is about 8e-6, so
// std::tan would miss the 1e-7 tolerance used below.
double tanSeriesOf(double w) {
    return w + w * w * w / 3.0 + 2.0 * std::pow(w, 5) / 15.0;
}

class MasterEQ : public ::testing::Test {
protected:
    // The rates and the block size are set before setSampleRate(), which derives the band
    // coefficients and the ramp length from them. masterFrequencyFactor is pi / masterRate.
    void SetUp() override {
        engine.masterRate = 44100.0f;
        engine.masterFrequencyFactor = 3.14159265f / 44100.0f;
        eq.attach(&engine);
        eq.sampleRate = 44100.0f;
        eq.blockSize = 64;
        eq.setSampleRate();
    }
    // Takes a normalised value from 0 to 1 and writes it to both the instrument's parameter and
    // the slot's base value, so that the two agree.
    void parameter(int32_t slot, float value) {
        instrument.values[132 + slot] = value;
        eq.slots[slot].setBaseValue(value);
    }
    std::vector<uint8_t> recordOfEQ(SingleMasterEQ& module) {
        return recordOf([&](OV::GP::Stream& s) { return module.writeState(s); });
    }

    FakeInstrument instrument;
    EngineContext engine{&instrument};
    SingleMasterEQ eq;
};

TEST_F(MasterEQ, SlotsAndRanges) {
    struct Case {
        int32_t parameter;
        float offset, scale, lower, upper;
    };
    // The three boosts map 0..1 to -1..1. The peak frequency counts in octaves: 4.1975 + 5.3858333
    // = 9.5833333, which is 115 / 12.
    const Case cases[] = {
        {132, -1, 2, -1, 1},
        {133, -1, 2, -1, 1},
        {134, 4.1975f, 5.3858333f, 4.1975f, 115.0f / 12.0f},
        {135, -1, 2, -1, 1},
    };
    for (int32_t k = 0; k < SingleMasterEQ::slotCount; ++k) {
        SCOPED_TRACE(k);
        const Saturn& slot = eq.slots[k];
        EXPECT_EQ(slot.parameterId.load(), cases[k].parameter);
        EXPECT_EQ(slot.slotCount.load(), 2u);
        EXPECT_EQ(slot.engine, &engine);
        EXPECT_FLOAT_EQ(slot.offset.load(), cases[k].offset);
        EXPECT_FLOAT_EQ(slot.scale.load(), cases[k].scale);
        EXPECT_FLOAT_EQ(slot.lower.load(), cases[k].lower);
        EXPECT_FLOAT_EQ(slot.upper.load(), cases[k].upper);
    }
    // The peak frequency spans 50.37 to 115 semitones.
    parameter(SingleMasterEQ::peakFrequency, 0.0f);
    EXPECT_NEAR(eq.slots[2].evaluateVoice(0) * 12.0f, 50.37f, 1e-3f);
    parameter(SingleMasterEQ::peakFrequency, 1.0f);
    EXPECT_NEAR(eq.slots[2].evaluateVoice(0) * 12.0f, 115.0f, 1e-3f);
}

TEST_F(MasterEQ, DecibelLaw) {
    struct Case {
        float boost;
        float decibels;
    };
    // The five points lie on 12 x - 6 x^2: 6 - 1.5 = 4.5 at 0.5 and -6 - 1.5 = -7.5 at -0.5. A
    // full cut therefore goes three times as far as a full boost.
    for (const Case& c :
         {Case{1.0f, 6.0f}, Case{0.0f, 0.0f}, Case{-1.0f, -18.0f}, Case{0.5f, 4.5f}, Case{-0.5f, -7.5f}}) {
        SCOPED_TRACE(c.boost);
        EXPECT_FLOAT_EQ(SingleMasterEQ::boostDecibels(c.boost), c.decibels);
        EXPECT_NEAR(SingleMasterEQ::boostGain(c.boost), std::pow(10.0, c.decibels / 20.0), 1e-5);
    }
}

TEST_F(MasterEQ, BandCoefficientsAndRampTiming) {
    EXPECT_EQ(eq.rampTicks(), 14) << "13.78 ticks in 20 ms at 44100 Hz and 64 samples";
    EXPECT_FLOAT_EQ(eq.ramp.stepFactor.lane(0), 1.0f / (64.0f * 14.0f));
    const double bands[3] = {13.0, 400.0, 4000.0};
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_NEAR(eq.bandCoefficients[k], tanSeriesOf(pi * bands[k] / 44100.0), 1e-7) << k;
    // The fourth lane holds no fixed band. The peak's coefficient moves with its slot, so it
    // travels with the ramped values as target[3].
    EXPECT_EQ(eq.bandCoefficients[3], 0.0f);
    EXPECT_NEAR(eq.bandCoefficients[2], std::tan(pi * 4000.0 / 44100.0), 1e-4)
        << "close to the true pre-warp";

    // At half the rate 22050 * 0.02 / 64 = 6.89 rounds to 7 ticks. With blocks of 4096 samples the
    // quotient is 0.11, which rounds to zero.
    eq.sampleRate = 22050.0f;
    eq.setSampleRate();
    EXPECT_EQ(eq.rampTicks(), 7);
    eq.blockSize = 4096;
    eq.setSampleRate();
    EXPECT_EQ(eq.rampTicks(), 1) << "a ramp of zero ticks counts as one";
}

TEST_F(MasterEQ, TargetsFollowTheSlotsWhileOn) {
    parameter(SingleMasterEQ::lowShelfBoost, 1.0f); // +6 dB
    parameter(SingleMasterEQ::peakBoost, 0.0f);     // -18 dB
    parameter(SingleMasterEQ::peakFrequency, 0.5f);
    parameter(SingleMasterEQ::highShelfBoost, 0.75f); // x = 0.5: +4.5 dB
    eq.controlUpdate(false);
    EXPECT_EQ(eq.smoothed().target[0], 0.0f) << "off: nothing happens";

    eq.setOn(true);
    eq.controlUpdate(false);
    EXPECT_TRUE(eq.isActive());
    const RampVector& v = eq.smoothed();
    // The ramped lanes are the peak gain, the low shelf gain, the high shelf gain and the peak's
    // pre-warp, in this order.
    EXPECT_NEAR(v.target[0], std::pow(10.0, -18.0 / 20.0), 1e-5);
    EXPECT_NEAR(v.target[1], std::pow(10.0, 6.0 / 20.0), 1e-5);
    EXPECT_NEAR(v.target[2], std::pow(10.0, 4.5 / 20.0), 1e-5);
    // Halfway up its range the slot gives 6.89 octaves above 8.175799 Hz, the pitch of MIDI note
    // 0, which is about 970 Hz.
    const double octaves = 4.1975 + 5.3858333 * 0.5;
    const double hz = 8.175799 * std::pow(2.0, octaves);
    EXPECT_NEAR(v.target[3], tanSeriesOf(hz * pi / 44100.0), 1e-6);
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_EQ(v.current[j], v.target[j]) << "switched on, the bands start at their values";

    parameter(SingleMasterEQ::lowShelfBoost, 0.5f);
    eq.controlUpdate(false);
    // The slot's middle is 0 dB, a gain of 1. The step per sample is (1 - 1.9953) / 896 =
    // -0.00111, with 896 = 64 samples times 14 ticks.
    EXPECT_NEAR(eq.smoothed().step[1], (1.0 - std::pow(10.0, 6.0 / 20.0)) / (64.0 * 14.0), 1e-7);
    eq.controlUpdate(true);
    EXPECT_EQ(eq.smoothed().current[1], 1.0f) << "a restart jumps";
    EXPECT_EQ(eq.smoothed().step[1], 0.0f);

    // While off, the update leaves the targets as they were: the slot now asks for a gain of
    // 1.9953, yet the target stays at 1.
    eq.setOn(false);
    parameter(SingleMasterEQ::lowShelfBoost, 1.0f);
    eq.controlUpdate(false);
    EXPECT_FALSE(eq.isActive());
    EXPECT_EQ(eq.smoothed().target[1], 1.0f);
}

TEST_F(MasterEQ, TheModuleWritesTheKernelsValuesAndClearsItsMemories) {
    MasterEQState kernel;
    eq.attachKernel(&kernel);
    parameter(SingleMasterEQ::peakBoost, 1.0f);
    eq.setOn(true);
    eq.controlUpdate(false);
    // A marker in the filter memory tells the two calls apart: followKernel() writes values and
    // coefficients around it, whereas reset() clears it through the pointer that attachKernel()
    // took.
    kernel.peak[0] = OV::DSP::Float4(0.25f);
    eq.followKernel(kernel);
    EXPECT_EQ(kernel.on, 1);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(kernel.values[k], eq.smoothed().current[k]) << k;
        EXPECT_EQ(kernel.coefficients[k], eq.bandCoefficients[k]) << k;
    }
    EXPECT_NEAR(kernel.values[0], std::pow(10.0, 6.0 / 20.0), 1e-5);
    EXPECT_EQ(kernel.peak[0].lane(0), 0.25f) << "following leaves the memories alone";
    eq.reset();
    EXPECT_EQ(kernel.peak[0].lane(0), 0.0f);
    eq.setOn(false);
    eq.controlUpdate(false);
    eq.followKernel(kernel);
    EXPECT_EQ(kernel.on, 0);
}

TEST_F(MasterEQ, RecordRoundTrip) {
    eq.setOn(true);
    eq.slots[1].setSlotSource(0, 6);
    eq.slots[1].setSlotAmount(0, 0.5f);
    const std::vector<uint8_t> bytes = recordOfEQ(eq);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5), RecordBytes().u32(1).u8(1).data);
    // A fresh module starts with the switch off, so loading a record with it on is a real change
    // and raises the flag for either origin.
    for (int32_t origin : {originAudio, originUserInterface}) {
        SingleMasterEQ other;
        other.attach(&engine);
        ReadStream in(bytes);
        EXPECT_TRUE(other.readState(in.stream, origin));
        EXPECT_EQ(other.on.load(), 1);
        EXPECT_EQ(other.changed.load(), 1);
        EXPECT_EQ(other.slots[1].slotSource[0].load(), 6);
        EXPECT_EQ(recordOfEQ(other), bytes);
    }

    // An unchanged switch leaves the change flag alone.
    eq.changed.store(0);
    ReadStream in(bytes);
    EXPECT_TRUE(eq.readState(in.stream, originUserInterface));
    EXPECT_EQ(eq.changed.load(), 0);

    ReadStream cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20));
    EXPECT_FALSE(eq.readState(cut.stream, originUserInterface));
}

} // namespace
} // namespace OV::HALVION
