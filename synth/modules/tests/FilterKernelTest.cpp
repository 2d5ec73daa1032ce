// Filter kernels: the response shape of every kind around its cutoff, measured with sines at the
// oversampled rate; kind none passing its input; the comb's delay within its line whatever the
// cutoff; a loud input staying finite in every kind; the four lanes filtering independently; and the
// coefficients a step keeps against fresh ones.
#include "synth/modules/FilterKernels_DSP.h"

#include "synth/modules/ModuleMath_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// The coefficients kept from an earlier step equal, bit for bit, those of a record that computes them
// afresh: after input changes in one lane or all, a change of sign of a zero input, a kind change, a
// rate record rewritten in place and a lane move.
TEST(FilterCoefficients, KeptCoefficientsEqualFreshOnes) {
    SampleRateConstants rate;
    rate.setRate(88200);
    FilterLanes lanes, other;
    auto compare = [](const FilterLanes& kept, const FilterLanes& fresh, const char* step) {
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(std::memcmp(&kept.c[k], &fresh.c[k], sizeof(Float4)), 0) << step << " c" << k;
    };
    auto stepBoth = [&](FilterLanes& f, const FilterSetup& setup, const char* step) {
        FilterLanes fresh = f;
        fresh.coefficientKind = -1;
        FilterKernel::updateCoefficients(f, setup, rate);
        FilterKernel::updateCoefficients(fresh, setup, rate);
        compare(f, fresh, step);
    };
    struct Step {
        const char* name;
        int32_t kind;
        Float4 cutoff, second, resonance;
        int32_t rateHz;
    };
    const Float4 c0(5.0f, 7.0f, 9.0f, 11.0f), s0(0.5f, 1.0f, 2.0f, 3.0f), r0(0.0f, 0.3f, 0.6f, 0.9f);
    for (const Step& step : {
             Step{"first", FilterKind::scream, c0, s0, r0, 88200},
             Step{"unchanged", FilterKind::scream, c0, s0, r0, 88200},
             Step{"one lane's cutoff", FilterKind::scream, Float4(5.0f, 7.25f, 9.0f, 11.0f), s0, r0, 88200},
             Step{"a zero turned negative", FilterKind::scream, Float4(5.0f, 7.25f, 9.0f, 11.0f), s0,
                  Float4(-0.0f, 0.3f, 0.6f, 0.9f), 88200},
             Step{"another kind", FilterKind::bandpass, c0, s0, r0, 88200},
             Step{"every input", FilterKind::bandpass, Float4(6.5f), Float4(1.5f), Float4(0.5f), 88200},
             Step{"the rate record rewritten", FilterKind::bandpass, Float4(6.5f), Float4(1.5f), Float4(0.5f),
                  132300},
             Step{"a ladder", FilterKind::lowpass4, c0, s0, r0, 132300},
         }) {
        if (rate.rate.first() != static_cast<float>(step.rateHz)) rate.setRate(step.rateHz);
        FilterSetup setup;
        setup.configure(step.kind, static_cast<float>(step.rateHz));
        lanes.cutoff = step.cutoff;
        lanes.second = step.second;
        lanes.resonance = step.resonance;
        stepBoth(lanes, setup, step.name);
    }
    // A voice moves in and the lane's inputs return to those of the voice that played there before:
    // the coefficients must be the inputs', not the moved voice's.
    FilterSetup setup;
    setup.configure(FilterKind::lowpass4, 132300.0f);
    other.cutoff = Float4(3.0f);
    other.second = Float4(2.5f);
    other.resonance = Float4(0.95f);
    FilterKernel::updateCoefficients(other, setup, rate);
    const Float4 cutoff = lanes.cutoff, second = lanes.second, resonance = lanes.resonance;
    moveFilterLane(lanes, 1, other, 2);
    lanes.cutoff = cutoff;
    lanes.second = second;
    lanes.resonance = resonance;
    stepBoth(lanes, setup, "moved in and back");
}

// A ladder's per-sample values kept while c1 + fm holds its bits: the output equals, bit for bit, that
// of a ladder that computes them every sample, while the filter FM moves single lanes now and then and
// a coefficient step moves c1.
TEST(FilterCoefficients, LadderValuesKeptWhileItsInputHolds) {
    SampleRateConstants rate;
    rate.setRate(88200);
    for (int32_t kind : {FilterKind::lowpass4, FilterKind::highpass2, FilterKind::doubleNotch}) {
        FilterSetup setup;
        setup.configure(kind, 88200.0f);
        FilterLanes kept;
        kept.cutoff = Float4(6.0f, 7.0f, 8.0f, 9.0f);
        kept.resonance = Float4(0.9f);
        FilterKernel::updateCoefficients(kept, setup, rate);
        FilterLanes fresh = kept;
        for (int32_t i = 0; i < 400; ++i) {
            if (i % 37 == 0) {
                Float4 fm = kept.fm;
                setLane(fm, (i / 37) % 4, 0.001f * static_cast<float>(i % 5));
                kept.fm = fresh.fm = fm;
            }
            if (i == 200) {
                kept.cutoff = fresh.cutoff = Float4(9.0f, 6.5f, 8.0f, 7.0f);
                FilterKernel::updateCoefficients(kept, setup, rate);
                FilterKernel::updateCoefficients(fresh, setup, rate);
            }
            fresh.ladderInput = OV::DSP::Int4(-1);
            const Float4 x(std::sin(0.05f * static_cast<float>(i)));
            const Float4 a = FilterKernel::process(kept, setup, x);
            const Float4 b = FilterKernel::process(fresh, setup, x);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof(Float4)), 0) << kind << " sample " << i;
        }
    }
}

} // namespace
} // namespace OV::HALVION
