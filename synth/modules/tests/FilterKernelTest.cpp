// Filter kernels: the response shape of every kind around its cutoff, measured with sines at the
// oversampled rate; kind none passing its input; the comb's delay within its line whatever the
// cutoff; a loud input staying finite in every kind; and the four lanes filtering independently.
#include "synth/modules/FilterKernels_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;

constexpr double rateHz = 132300.0;
constexpr double cutoffHz = 1000.0;
constexpr int32_t combLength = 32768;

class FilterKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rate.setRate(static_cast<int32_t>(rateHz));
        size = DelayLineSize::forSamples(combLength);
        ASSERT_TRUE(buffer.allocate(4 * static_cast<size_t>(size.footprint())));
    }
    void start(int32_t kind, float resonance, float second) {
        setup.configure(kind, static_cast<float>(rateHz));
        lanes = FilterLanes{};
        for (int32_t lane = 0; lane < 4; ++lane)
            lanes.comb.setLane(lane, size, buffer.data() + lane * size.footprint(), 4.0f);
        lanes.cutoff = static_cast<float>(std::log2(cutoffHz / 8.175798915643707));
        lanes.second = second;
        lanes.resonance = resonance;
        FilterKernel::updateCoefficients(lanes, setup, rate);
    }
    // RMS gain for a sine of `ratio` x the cutoff, after the filter settled.
    double gain(int32_t kind, float resonance, float second, double ratio) {
        start(kind, resonance, second);
        const int n = static_cast<int>(rateHz * 0.4);
        double out = 0.0, in = 0.0;
        for (int i = 0; i < n; ++i) {
            const float x =
                0.1f * static_cast<float>(std::sin(2.0 * std::numbers::pi * cutoffHz * ratio * i / rateHz));
            const float y = FilterKernel::process(lanes, setup, Float4(x)).lane(0);
            if (i >= n / 2) {
                out += static_cast<double>(y) * y;
                in += static_cast<double>(x) * x;
            }
        }
        return std::sqrt(out / in);
    }

    SampleRateConstants rate;
    FilterSetup setup;
    FilterLanes lanes;
    DelayLineSize size;
    DelayBuffer buffer;
};

TEST_F(FilterKernelTest, ResponseShapeAtTheCutoff) {
    struct Case {
        const char* name;
        int32_t kind;
        float resonance;
        float second;
        double reference;    // ratio of the passband point
        double atCutoffLow;  // gain at the cutoff / gain at the reference, lower bound
        double atCutoffHigh; // ... upper bound
        double stopband;     // ratio of the stopband point
        double stopbandMax;  // gain there / gain at the reference, upper bound
    };
    const Case cases[] = {
        {"Lowpass 4", FilterKind::lowpass4, 0.0f, 0.0f, 0.125, 0.2, 0.35, 8.0, 1e-3},
        {"Lowpass 2", FilterKind::lowpass2, 0.0f, 0.0f, 0.125, 0.4, 0.6, 8.0, 0.03},
        {"Highpass 4", FilterKind::highpass4, 0.0f, 0.0f, 8.0, 0.2, 0.35, 0.125, 1e-3},
        {"Highpass 2", FilterKind::highpass2, 0.0f, 0.0f, 8.0, 0.4, 0.6, 0.125, 0.03},
        {"Acid", FilterKind::acid, 0.0f, 0.0f, 0.25, 0.5, 2.0, 8.0, 0.02},
        {"Scream", FilterKind::scream, 0.0f, 10.0f, 0.125, 0.4, 0.7, 8.0, 0.03},
        {"Daft", FilterKind::daft, 0.0f, 0.0f, 0.125, 0.4, 0.7, 8.0, 0.03},
        // The band kinds with a one-octave band around the cutoff.
        {"Bandpass", FilterKind::bandpass, 0.5f, 1.0f, 0.125, 10.0, 20.0, 8.0, 1.0},
        {"Bandreject", FilterKind::bandreject, 0.0f, 0.2f, 0.125, 0.4, 0.7, 8.0, 1.1},
    };
    for (const Case& c : cases) {
        const double reference = gain(c.kind, c.resonance, c.second, c.reference);
        const double atCutoff = gain(c.kind, c.resonance, c.second, 1.0) / reference;
        const double stop = gain(c.kind, c.resonance, c.second, c.stopband) / reference;
        EXPECT_GE(atCutoff, c.atCutoffLow) << c.name;
        EXPECT_LE(atCutoff, c.atCutoffHigh) << c.name;
        EXPECT_LE(stop, c.stopbandMax) << c.name;
    }
}

TEST_F(FilterKernelTest, AllpassIsFlatAndDoubleNotchHasTwoNotches) {
    std::vector<double> allpass, notch;
    const double ratios[] = {0.125, 0.25, 0.5, 0.707, 1.0, 1.414, 2.0, 4.0, 8.0};
    for (double r : ratios) {
        allpass.push_back(gain(FilterKind::allpass, 0.0f, 0.0f, r));
        notch.push_back(gain(FilterKind::doubleNotch, 0.0f, 0.0f, r));
    }
    for (double g : allpass)
        EXPECT_NEAR(g / allpass[0], 1.0, 0.01);
    // Dips below the cutoff and above it, with the cutoff itself between them not dipped.
    EXPECT_LT(notch[2], 0.35 * notch[0]);
    EXPECT_LT(notch[6], 0.45 * notch[8]);
    EXPECT_GT(notch[4], 2.0 * notch[2]);
}

TEST_F(FilterKernelTest, CombPeaksAtMultiplesOfItsFrequency) {
    const double onPeak = gain(FilterKind::comb, 0.5f, 14.0f, 2.0);
    const double between = gain(FilterKind::comb, 0.5f, 14.0f, 1.414);
    EXPECT_GT(onPeak, 2.0 * between);
    EXPECT_GT(gain(FilterKind::comb, 0.5f, 14.0f, 4.0), 2.0 * between);
}

TEST_F(FilterKernelTest, CombDelayStaysInsideItsLine) {
    for (float cutoff : {-40.0f, 0.0f, 7.0f, 14.0f, 40.0f}) {
        for (float second : {-40.0f, 0.0f, 14.0f, 40.0f}) {
            start(FilterKind::comb, 1.0f, second);
            lanes.cutoff = cutoff;
            FilterKernel::updateCoefficients(lanes, setup, rate);
            const float delay = lanes.c[3].lane(0) + lanes.c[4].lane(0);
            EXPECT_GE(delay, lanes.comb.minDelay.lane(0)) << cutoff << " " << second;
            EXPECT_LE(delay, lanes.comb.maxDelay.lane(0)) << cutoff << " " << second;
        }
    }
}

// Each lane is its own filter: four lanes with different cutoffs, resonances and inputs give, lane
// for lane, exactly what that lane's settings give when all four lanes carry them.
TEST_F(FilterKernelTest, FourLanesFilterIndependently) {
    const float cutoffs[4] = {6.0f, 7.5f, 9.0f, 10.5f};
    const float resonances[4] = {0.0f, 0.3f, 0.6f, 0.9f};
    const float seconds[4] = {0.5f, 1.0f, 2.0f, 3.0f};
    const double frequencies[4] = {220.0, 1300.0, 3100.0, 7700.0};
    const int frames = 2048;
    const auto input = [&](int lane, int i) {
        return 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequencies[lane] * i / rateHz)) +
               (lane == 2 && i == 100 ? 0.8f : 0.0f);
    };
    // The output of every lane over the frames; `only` >= 0 puts that lane's settings and input on
    // all four lanes.
    const auto run = [&](int32_t kind, int only) {
        start(kind, 0.0f, 0.0f);
        float c[4], r[4], sec[4];
        for (int lane = 0; lane < 4; ++lane) {
            const int from = only >= 0 ? only : lane;
            c[lane] = cutoffs[from];
            r[lane] = resonances[from];
            sec[lane] = seconds[from];
        }
        lanes.cutoff = Float4(c[0], c[1], c[2], c[3]);
        lanes.resonance = Float4(r[0], r[1], r[2], r[3]);
        lanes.second = Float4(sec[0], sec[1], sec[2], sec[3]);
        FilterKernel::updateCoefficients(lanes, setup, rate);
        std::vector<std::vector<float>> out(4);
        for (int i = 0; i < frames; ++i) {
            float x[4];
            for (int lane = 0; lane < 4; ++lane)
                x[lane] = input(only >= 0 ? only : lane, i);
            const Float4 y = FilterKernel::process(lanes, setup, Float4(x[0], x[1], x[2], x[3]));
            for (int lane = 0; lane < 4; ++lane)
                out[lane].push_back(y.lane(lane));
        }
        return out;
    };
    for (int32_t kind = 0; kind < FilterKind::none; ++kind) {
        const auto mixed = run(kind, -1);
        for (int lane = 0; lane < 4; ++lane) {
            const auto alone = run(kind, lane);
            EXPECT_EQ(mixed[lane], alone[0]) << "kind " << kind << " lane " << lane;
            if (lane > 0) {
                EXPECT_NE(mixed[lane], mixed[0]) << "kind " << kind << " lane " << lane;
            }
        }
    }
}

TEST_F(FilterKernelTest, NonePassesAndLoudInputsStayFinite) {
    start(FilterKind::none, 0.0f, 0.0f);
    const Float4 x(0.25f, -3.0f, 1e-3f, 7.0f);
    const Float4 y = FilterKernel::process(lanes, setup, x);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(y.lane(lane), x.lane(lane));
    for (int32_t kind = 0; kind < FilterKind::none; ++kind) {
        start(kind, 1.0f, 3.0f);
        lanes.fm = 5.0f;
        bool finite = true;
        for (int i = 0; i < 20000; ++i) {
            const float in = (i / 50) % 2 ? 40.0f : -40.0f;
            const Float4 out = FilterKernel::process(lanes, setup, Float4(in));
            finite = finite && std::isfinite(out.lane(0)) && std::fabs(out.lane(0)) < 1e6f;
        }
        EXPECT_TRUE(finite) << kind;
    }
}

} // namespace
} // namespace OV::HALVION
