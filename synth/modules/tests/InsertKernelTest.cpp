// Insert kernels: none is bit-identical, a dry/wet amount of 0 passes every mixing kind, the bit
// crusher's mix runs from 0 at drive 0 to the full amount at drive 1, the frequency shifter moves a
// tone by its shift (and stands still at its reference), the delay delays, the filter kind cuts both
// ends and the shapers stay bounded.
#include "synth/modules/InsertKernels_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;

constexpr float rateHz = 44100.0f;
constexpr int32_t lineLength = 8192;

class InsertKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rate.setRate(static_cast<int32_t>(rateHz));
        size = DelayLineSize::forSamples(lineLength);
        ASSERT_TRUE(buffer.allocate(4 * static_cast<size_t>(size.footprint())));
    }
    void start(int32_t kind, float amount, float drive, float reference = 0.0f) {
        setup.configure(kind, rateHz);
        lanes = InsertLanes{};
        for (int32_t lane = 0; lane < 4; ++lane)
            lanes.line.setLane(lane, size, buffer.data() + lane * size.footprint(), 4.0f);
        lanes.amount = amount;
        lanes.drive = drive;
        lanes.referencePitch = reference;
        InsertKernel::updateCoefficients(lanes, setup, rate);
    }
    float step(float x) { return InsertKernel::process(lanes, setup, Float4(x)).lane(0); }

    SampleRateConstants rate;
    InsertSetup setup;
    InsertLanes lanes;
    DelayLineSize size;
    DelayBuffer buffer;
};

float signal(int i) {
    return 0.6f * std::sin(0.05f * static_cast<float>(i)) + 0.3f * std::sin(0.31f * static_cast<float>(i));
}

TEST_F(InsertKernelTest, NoneAndDryAmountsPassTheSignal) {
    start(InsertKind::none, 1.0f, 1.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(step(signal(i)), signal(i));
    for (int32_t kind :
         {InsertKind::delay, InsertKind::sampleAndHold, InsertKind::bitcrush, InsertKind::frequencyShift,
          InsertKind::sineShaper, InsertKind::parabolicShaper, InsertKind::clip}) {
        start(kind, 0.0f, 0.7f, 5.0f);
        for (int i = 0; i < 500; ++i)
            ASSERT_FLOAT_EQ(step(signal(i)), signal(i)) << kind << " " << i;
    }
}

TEST_F(InsertKernelTest, BitcrushMixRunsFromZeroAtDriveZeroToTheAmountAtDriveOne) {
    start(InsertKind::bitcrush, 0.8f, 0.0f);
    EXPECT_EQ(lanes.c[2].lane(0), 0.0f);
    EXPECT_FLOAT_EQ(step(0.3f), 0.3f);
    start(InsertKind::bitcrush, 0.8f, 1.0f);
    EXPECT_NEAR(lanes.c[0].lane(0), 1.0f, 1e-5f); // one step per unit
    EXPECT_FLOAT_EQ(lanes.c[2].lane(0), 0.8f);
    // 0.3 rounds to 0: y = 0.3 + (0 - 0.3) x 0.8.
    EXPECT_NEAR(step(0.3f), 0.06f, 1e-6f);
    EXPECT_NEAR(step(0.7f), 0.7f + 0.3f * 0.8f, 1e-5f);
}

TEST_F(InsertKernelTest, DelayDelaysByItsTime) {
    // d^2 = 0.01 s: 441 samples.
    start(InsertKind::delay, 1.0f, 0.1f);
    std::vector<float> out;
    for (int i = 0; i < 1000; ++i)
        out.push_back(step(i == 10 ? 1.0f : 0.0f));
    int peak = 0;
    for (int i = 0; i < 1000; ++i)
        if (out[static_cast<size_t>(i)] > out[static_cast<size_t>(peak)]) peak = i;
    EXPECT_EQ(peak, 10 + 441);
    EXPECT_NEAR(out[static_cast<size_t>(peak)], 1.0f, 1e-3f);
}

TEST_F(InsertKernelTest, FrequencyShifterMovesAToneByItsShift) {
    // Reference 1000 Hz, shift to 1300 Hz: a 2000 Hz tone comes out at 2300 Hz.
    const float reference = static_cast<float>(std::log2(1000.0 / 8.175798915643707));
    const float target = static_cast<float>(std::log2(1300.0 / 8.175798915643707));
    start(InsertKind::frequencyShift, 1.0f, target, reference);
    const int n = 44100;
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i)
        y[static_cast<size_t>(i)] =
            step(static_cast<float>(std::sin(2.0 * std::numbers::pi * 2000.0 * i / rateHz)));
    auto power = [&](double hz) {
        std::complex<double> sum = 0.0;
        for (int i = n / 2; i < n; ++i)
            sum += static_cast<double>(y[static_cast<size_t>(i)]) *
                   std::exp(std::complex<double>(0.0, -2.0 * std::numbers::pi * hz * i / rateHz));
        return std::abs(sum) / (n / 2);
    };
    EXPECT_GT(power(2300.0), 0.4);
    EXPECT_LT(power(2000.0), 0.05);
    EXPECT_LT(power(1700.0), 0.05);

    // At the reference pitch the oscillator stands still at (1, 0).
    start(InsertKind::frequencyShift, 1.0f, reference, reference);
    for (int i = 0; i < 100; ++i)
        step(signal(i));
    EXPECT_NEAR(lanes.cosine.lane(0), 1.0f, 1e-6f);
    EXPECT_NEAR(lanes.sine.lane(0), 0.0f, 1e-6f);
}

TEST_F(InsertKernelTest, FilterCutsBothEndsAndShapersStayBounded) {
    const float low = static_cast<float>(std::log2(200.0 / 8.175798915643707));
    const float high = static_cast<float>(std::log2(4000.0 / 8.175798915643707));
    auto gainAt = [&](double hz) {
        start(InsertKind::filter, low, high);
        double out = 0.0, in = 0.0;
        for (int i = 0; i < 20000; ++i) {
            const float x = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rateHz));
            const float v = step(x);
            if (i > 10000) {
                out += v * v;
                in += x * x;
            }
        }
        return std::sqrt(out / in);
    };
    EXPECT_NEAR(gainAt(900.0), 1.0, 0.1);
    EXPECT_LT(gainAt(20.0), 0.15);
    EXPECT_LT(gainAt(18000.0), 0.3);

    for (int32_t kind : {InsertKind::sineShaper, InsertKind::parabolicShaper, InsertKind::clip}) {
        start(kind, 1.0f, 1.0f);
        for (int i = 0; i < 2000; ++i) {
            const float y = step(30.0f * signal(i));
            ASSERT_TRUE(std::isfinite(y));
            ASSERT_LT(std::fabs(y), 3.0f) << kind;
        }
    }
}

} // namespace
} // namespace OV::HALVION
