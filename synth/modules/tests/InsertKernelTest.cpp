// Insert kernels: none is bit-identical, a dry/wet amount of 0 passes every mixing kind, the bit
// crusher's mix runs from 0 at drive 0 to the full amount at drive 1, the frequency shifter moves a
// tone by its shift (and stands still at its reference), the delay delays, the filter kind cuts both
// ends and the shapers stay bounded.
#include "synth/modules/InsertKernels_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>

// The wide types are passed by value here in plain SSE code, as their out-of-line copies are.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;

// Drives the insert kernels one sample at a time and compares what comes out with values worked
// out by hand, then checks the wide versions against the four-lane one. In the fixture, start()
// prepares a kind with its inputs and cleared state, and step() pushes a sample through that
// state, so start() has to come first. The wide tests feed the same input to four-lane groups and
// to one joined record, change the coefficients halfway, and expect equal bits in the outputs and
// in the filter and hold states.
constexpr float rateHz = 44100.0f;
constexpr int32_t lineLength = 8192;

class InsertKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rate.setRate(static_cast<int32_t>(rateHz));
        size = DelayLineSize::forSamples(lineLength);
        // One allocation serves the four lanes; start() gives each lane its own stretch of
        // footprint() samples.
        ASSERT_TRUE(buffer.allocate(4 * static_cast<size_t>(size.footprint())));
    }
    void start(int32_t kind, float amount, float drive, float reference = 0.0f) {
        setup.configure(kind, rateHz);
        // Clearing the lanes also drops their delay lines, so those are attached afterwards. The
        // coefficients come last because they are derived from the amount, drive and reference set
        // just before.
        lanes = InsertLanes{};
        for (int32_t lane = 0; lane < 4; ++lane)
            lanes.line.setLane(lane, size, buffer.data() + lane * size.footprint(), 4.0f);
        lanes.amount = amount;
        lanes.drive = drive;
        lanes.referencePitch = reference;
        InsertKernel::updateCoefficients(lanes, setup, rate);
    }
    // All four lanes get the same sample and lane 0 stands for them.
    float step(float x) { return InsertKernel::process(lanes, setup, Float4(x)).lane(0); }

    SampleRateConstants rate;
    InsertSetup setup;
    InsertLanes lanes;
    DelayLineSize size;
    DelayBuffer buffer;
};

// The two sines add up to at most 0.9 in magnitude.
float signal(int i) {
    return 0.6f * std::sin(0.05f * static_cast<float>(i)) + 0.3f * std::sin(0.31f * static_cast<float>(i));
}

TEST_F(InsertKernelTest, NoneAndDryAmountsPassTheSignal) {
    // With no insert the output must be exact even at full amount and drive. The mixing kinds
    // below may differ by rounding.
    start(InsertKind::none, 1.0f, 1.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(step(signal(i)), signal(i));
    // The filter is left out because its amount is a cutoff pitch, so 0 does not mean dry.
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
    // 0.7 rounds up to 1, so y = 0.7 + (1 - 0.7) x 0.8 = 0.94.
    EXPECT_NEAR(step(0.7f), 0.7f + 0.3f * 0.8f, 1e-5f);
}

TEST_F(InsertKernelTest, DelayDelaysByItsTime) {
    // d^2 = 0.01 s: 441 samples.
    start(InsertKind::delay, 1.0f, 0.1f);
    std::vector<float> out;
    // A single impulse at sample 10 goes in, fully wet, so the position of the output's maximum
    // gives the delay.
    for (int i = 0; i < 1000; ++i)
        out.push_back(step(i == 10 ? 1.0f : 0.0f));
    int peak = 0;
    for (int i = 0; i < 1000; ++i)
        if (out[static_cast<size_t>(i)] > out[static_cast<size_t>(peak)]) peak = i;
    EXPECT_EQ(peak, 10 + 441);
    // The delay is a whole number of samples, so the impulse arrives in one sample at nearly full
    // height.
    EXPECT_NEAR(out[static_cast<size_t>(peak)], 1.0f, 1e-3f);
}

TEST_F(InsertKernelTest, FrequencyShifterMovesAToneByItsShift) {
    // Reference 1000 Hz, shift to 1300 Hz: a 2000 Hz tone comes out at 2300 Hz.
    const float reference = static_cast<float>(std::log2(1000.0 / 8.175798915643707));
    const float target = static_cast<float>(std::log2(1300.0 / 8.175798915643707));
    // Drive is the target pitch and reference the pitch of no shift, both in octaves above 8.1758
    // Hz: about 7.31 and 6.93 here. The shift is the difference of their frequencies, 300 Hz.
    start(InsertKind::frequencyShift, 1.0f, target, reference);
    const int n = 44100;
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i)
        y[static_cast<size_t>(i)] =
            step(static_cast<float>(std::sin(2.0 * std::numbers::pi * 2000.0 * i / rateHz)));
    // Correlates the second half of the output with one frequency, leaving out the start-up. Over
    // 22050 samples, half a second, the three tested frequencies make whole cycles and don't leak
    // into each other. A sine of amplitude 1 gives 0.5.
    auto power = [&](double hz) {
        std::complex<double> sum = 0.0;
        for (int i = n / 2; i < n; ++i)
            sum += static_cast<double>(y[static_cast<size_t>(i)]) *
                   std::exp(std::complex<double>(0.0, -2.0 * std::numbers::pi * hz * i / rateHz));
        return std::abs(sum) / (n / 2);
    };
    EXPECT_GT(power(2300.0), 0.4);
    EXPECT_LT(power(2000.0), 0.05);
    // 1700 Hz is the mirror image, 2000 - 300, which a plain multiplication by the oscillator
    // would leave in.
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
    // Each frequency starts from cleared state. The first 10001 samples are left out of the RMS
    // ratio so that the filter has settled.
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
    // 900 Hz lies near the geometric middle of the cutoffs, sqrt(200 x 4000) = 894 Hz, where both
    // ends cut least.
    EXPECT_NEAR(gainAt(900.0), 1.0, 0.1);
    EXPECT_LT(gainAt(20.0), 0.15);
    EXPECT_LT(gainAt(18000.0), 0.3);

    for (int32_t kind : {InsertKind::sineShaper, InsertKind::parabolicShaper, InsertKind::clip}) {
        start(kind, 1.0f, 1.0f);
        for (int i = 0; i < 2000; ++i) {
            // The input reaches magnitudes up to 27, far beyond the bound asked of the output.
            const float y = step(30.0f * signal(i));
            ASSERT_TRUE(std::isfinite(y));
            ASSERT_LT(std::fabs(y), 3.0f) << kind;
        }
    }
}

// The kinds that run on wide records: two and four groups side by side give each group's four-lane
// outputs and states bit for bit, out of line and inlined into code compiled for AVX2. The lanes have
// their own amounts, drives and input levels (inside the shapers' and the clipper's limits and far past
// them, the bit crusher's halfway points among them), and the amounts and drives change in the course
// of the run, as after a ramp step.
template <int N> using WideState = InsertStateOf<OV::DSP::FloatN<N>>;
constexpr int32_t wideSamples = 400;

// Samples are interleaved: lane l of sample i is at N x i + l. The range lets a run stop for new
// coefficients and go on with the same state.
template <int32_t kind, int N>
void runWide(WideState<N>& state, const OV::DSP::FloatN<N>& fixed, const float* in, float* out, int32_t from,
             int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        const OV::DSP::FloatN<N> x = OV::DSP::FloatN<N>::load(in + N * i);
        InsertKernel::processState<kind, WideState<N>, OV::DSP::FloatN<N>>(state, fixed, x)
            .store(out + N * i);
    }
}
// flatten inlines the kernel so that it is compiled for AVX2 with the function, and noinline keeps
// the function apart from its SSE callers. Call it after checking that the processor has AVX2.
template <int32_t kind>
__attribute__((target("avx2"), flatten, noinline)) void
runWideAvx2(WideState<8>& state, const OV::DSP::Float8& fixed, const float* in, float* out, int32_t from,
            int32_t to) {
    runWide<kind, 8>(state, fixed, in, out, from, to);
}
// Sixteen lanes as AVX2 pairs (out of line they would be returned in registers SSE code has not).
template <int32_t kind>
__attribute__((target("avx2"), flatten, noinline)) void
runWideAvx2(WideState<16>& state, const OV::DSP::Float16& fixed, const float* in, float* out, int32_t from,
            int32_t to) {
    runWide<kind, 16>(state, fixed, in, out, from, to);
}

float laneInput(int32_t lane, int32_t i) {
    static constexpr float levels[8] = {0.3f, 2.0f, 40.0f, 0.01f, 7.0f, 1.0f, 0.8f, 120.0f};
    if (i % 50 == 7) return static_cast<float>(lane % 5) - 2.5f; // halfway between two steps
    // Levels repeat after eight lanes, but each lane also starts 37 samples further on, so
    // mixed-up lanes would show.
    return levels[lane % 8] * signal(i + 37 * lane);
}

template <int N> void expectGroupsBitForBit(int32_t kind, bool avx2) {
    using W = OV::DSP::FloatN<N>;
    constexpr int32_t groups = N / 4;
    SampleRateConstants rate;
    rate.setRate(48000);
    InsertSetup setup;
    setup.configure(kind, 48000.0f);
    InsertLanes four[groups];
    // Gives every lane its own values and leaves the running state alone. For a mixing kind lane 2
    // gets amount 0.37 and drive 0.29; a shift of 0.07 turns them into 0.30 and 0.36.
    auto setInputs = [&](float shift) {
        for (int32_t h = 0; h < groups; ++h) {
            for (int32_t i = 0; i < 4; ++i) {
                const int32_t lane = 4 * h + i;
                alignas(16) float amount[4], drive[4];
                four[h].amount.store(amount);
                four[h].drive.store(drive);
                amount[i] = kind == InsertKind::filter ? 40.0f + 9.0f * static_cast<float>(lane) + shift
                                                       : 0.15f + 0.11f * static_cast<float>(lane) - shift;
                drive[i] = kind == InsertKind::filter ? 110.0f - 3.0f * static_cast<float>(lane) - shift
                                                      : 0.05f + 0.12f * static_cast<float>(lane) + shift;
                four[h].amount = Float4::load(amount);
                four[h].drive = Float4::load(drive);
            }
            InsertKernel::updateCoefficients(four[h], setup, rate);
        }
    };
    WideState<N> wide{};
    // Copies the amount and the five coefficients but not the state, which the wide record has to
    // carry on by itself through the change.
    auto joinInputs = [&] {
        auto join = [&](auto get) {
            W x;
            for (int32_t h = 0; h < groups; ++h)
                x.setGroup(h, get(four[h]));
            return x;
        };
        wide.amount = join([](const InsertLanes& l) { return l.amount; });
        for (int32_t k = 0; k < 5; ++k)
            wide.c[k] = join([k](const InsertLanes& l) { return l.c[k]; });
    };
    W fixed;
    for (int32_t h = 0; h < groups; ++h)
        fixed.setGroup(h, setup.fixed[0]);

    std::vector<float> in(static_cast<size_t>(N * wideSamples)), out(in.size()), expected(in.size());
    for (int32_t i = 0; i < wideSamples; ++i)
        for (int32_t lane = 0; lane < N; ++lane)
            in[static_cast<size_t>(N * i + lane)] = laneInput(lane, i);
    setInputs(0.0f);
    joinInputs();
    for (int32_t half = 0; half < 2; ++half) {
        const int32_t from = half * wideSamples / 2, to = from + wideSamples / 2;
        // Turns the run-time kind into a compile-time constant. The if constexpr keeps the wide
        // code from being instantiated for kinds that don't run on the state record.
        InsertKernel::withKind(kind, [&](auto k) {
            constexpr int32_t kk = decltype(k)::value;
            if constexpr (InsertKernel::runsOnState(kk)) {
                // Sixteen lanes take the AVX2 path whatever the flag says.
                if (N == 16 || avx2)
                    runWideAvx2<kk>(wide, fixed, in.data(), out.data(), from, to);
                else
                    runWide<kk, N>(wide, fixed, in.data(), out.data(), from, to);
            }
        });
        for (int32_t i = from; i < to; ++i)
            for (int32_t h = 0; h < groups; ++h)
                InsertKernel::process(four[h], setup,
                                      Float4::loadUnaligned(&in[static_cast<size_t>(N * i + 4 * h)]))
                    .storeUnaligned(&expected[static_cast<size_t>(N * i + 4 * h)]);
        setInputs(0.07f);
        joinInputs();
    }
    // Comparing bytes is stricter than comparing floats: it tells 0 from -0 and accepts NaN only
    // with equal bits.
    ASSERT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0);
    bool changes = false;
    // Without this, two paths that both passed the input through would count as agreement.
    for (size_t i = 0; i < in.size(); ++i)
        changes |= out[i] != in[i];
    EXPECT_TRUE(changes) << "the kind changes the signal";
    for (int32_t h = 0; h < groups; ++h) {
        SCOPED_TRACE(h);
        // A state that has drifted may not have reached the output yet, so the states are compared
        // as well.
        auto same = [&](const W& w, const Float4& x) {
            const Float4 g = w.group(h);
            return std::memcmp(&g, &x, sizeof g) == 0;
        };
        EXPECT_TRUE(same(wide.phase, four[h].phase));
        EXPECT_TRUE(same(wide.held, four[h].held));
        EXPECT_TRUE(same(wide.s1, four[h].s1));
        EXPECT_TRUE(same(wide.s2, four[h].s2));
    }
}

TEST(InsertKernelWide, GroupsSideBySideGiveEachGroupsFourLaneBits) {
    for (int32_t kind : {InsertKind::sampleAndHold, InsertKind::bitcrush, InsertKind::filter,
                         InsertKind::parabolicShaper, InsertKind::clip}) {
        SCOPED_TRACE(kind);
        // For a kind outside the state record the wide run would be left out and the outputs would
        // stay 0, so this stops the test with a clearer failure.
        ASSERT_TRUE(InsertKernel::runsOnState(kind));
        expectGroupsBitForBit<8>(kind, false);
        // Without AVX2 the eight-lane run in plain code is still checked.
        if (!__builtin_cpu_supports("avx2")) continue;
        expectGroupsBitForBit<8>(kind, true);
        expectGroupsBitForBit<16>(kind, true);
    }
    for (int32_t kind :
         {InsertKind::delay, InsertKind::frequencyShift, InsertKind::sineShaper, InsertKind::none})
        EXPECT_FALSE(InsertKernel::runsOnState(kind)) << kind;
}

} // namespace
} // namespace OV::HALVION
