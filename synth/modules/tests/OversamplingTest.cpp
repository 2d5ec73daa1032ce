/*
 * Checks the decimator and its filter tables against closed-form values and whole-signal
 * behaviour. The fixture builds the shared tables, the first tests inspect them directly, and the
 * later ones pass signals through a Decimator. Such a test calls configure() first, then for each
 * host frame writes framesPerOutput internal frames and calls decimate() once. That count is
 * decimator state and can change with each output, so the driver reads it again every time.
 */
#include "synth/modules/Decimator_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using OV::HALVION::Decimator;

// The tables are shared globals, so they are built before each test and any single test can run
// alone.
class Oversampling : public ::testing::Test {
protected:
    void SetUp() override { OV::HALVION::buildOversamplingTables(); }
};

// The prototype has to be 1 at its centre and 0 at the whole offsets 1 to 11. The 1e-15 allows for
// a sine that is not exactly zero at a rounded multiple of pi.
TEST_F(Oversampling, PrototypeAndBesselValues) {
    EXPECT_DOUBLE_EQ(OV::HALVION::kaiserSinc(24, 8, 0.0), 1.0);
    for (int t = 1; t < 12; ++t)
        EXPECT_NEAR(OV::HALVION::kaiserSinc(24, 8, t), 0.0, 1e-15) << t;
    // I0 from its series, sum (x/2)^2k / (k!)^2, on both sides of the 3.75 split.
    for (double x : {0.0, 1.0, 3.7, 3.8, 8.0}) {
        // Each term comes from the one before by the factor (x/2)^2 / k^2, so no factorial is
        // formed. For x = 8 the terms run 1, 16, 64, 113.8 and have died away long before k = 59.
        double term = 1.0, sum = 1.0;
        for (int k = 1; k < 60; ++k) {
            term *= (x / 2) * (x / 2) / (k * k);
            sum += term;
        }
        // The quotient makes the tolerance relative: I0(8) is about 428, where an absolute 2e-7
        // would be finer than a float can hold.
        EXPECT_NEAR(OV::HALVION::besselI0(x) / sum, 1.0, 2e-7) << x;
    }
}

TEST_F(Oversampling, FirstTapsOfFactorTwo) {
    // Unwindowed, a half-band sinc gives 1/pi = 0.318, -0.106 and 0.064 at offsets 1, 3 and 5; the
    // window shrinks the outer taps more.
    EXPECT_NEAR(OV::HALVION::taps2[0], 0.3162484f, 5e-7f);
    EXPECT_NEAR(OV::HALVION::taps2[1], -0.1000577f, 5e-7f);
    EXPECT_NEAR(OV::HALVION::taps2[2], 0.05403062f, 5e-8f);
    // Each centre weight is divisor over factor, 2/3 for the 3/2 ratio, and has to be the exactly
    // rounded float.
    EXPECT_EQ(OV::HALVION::centre2[0], 0.5f);
    EXPECT_EQ(OV::HALVION::centre3[3], 1.0f / 3.0f);
    EXPECT_EQ(OV::HALVION::centre4[1], 0.25f);
    EXPECT_EQ(OV::HALVION::centre32[2], 2.0f / 3.0f);
}

TEST_F(Oversampling, EveryFilterSumsToOne) {
    // The arrays hold one side of a symmetric filter, so each tap counts twice and the centre
    // once. For factor 2 the twelve taps must add up to 0.25, as 0.5 + 2 * 0.25 = 1.
    auto sum = [](const float* taps, int count, double centre) {
        double s = centre;
        for (int i = 0; i < count; ++i)
            s += 2.0 * taps[i];
        return s;
    };
    EXPECT_NEAR(sum(OV::HALVION::taps2, 12, 0.5), 1.0, 4e-5);
    EXPECT_NEAR(sum(OV::HALVION::taps3, 24, 1.0 / 3.0), 1.0, 4e-5);
    EXPECT_NEAR(sum(OV::HALVION::taps4, 36, 0.25), 1.0, 4e-5);
    EXPECT_NEAR(sum(OV::HALVION::taps32Even, 12, 2.0 / 3.0), 1.0, 4e-5);
    // The odd phase has no centre tap, so its side taps alone must carry the whole gain.
    EXPECT_NEAR(sum(OV::HALVION::taps32Odd, 12, 0.0), 1.0, 4e-5);
}

// The first three fields go into configure(), the last three are what it must choose. Tests that
// need only the ratio leave the rest at 0.
struct Ratio {
    int factor, divisor, width;
    int mode, mask, framesPerOutput;
};

TEST_F(Oversampling, ConfigureChoosesModeRingAndFrames) {
    // The mask is the ring length minus one, so 63 means 64 frames. Ratios are not reduced: 4/2
    // gets mode 0, not the mode of 2/1, and so do factor 5 and a width of 0 or 3.
    const Ratio cases[] = {
        {2, 1, 4, 1, 63, 2}, {3, 1, 4, 2, 127, 3}, {4, 1, 4, 3, 127, 4},
        {3, 2, 4, 5, 63, 1}, {1, 1, 4, 0, 15, 1},  {1, 1, 0, 0, 15, 1},
        {2, 1, 3, 0, 15, 1}, {4, 2, 4, 0, 15, 1},  {5, 1, 4, 0, 15, 1},
    };
    for (const Ratio& c : cases) {
        Decimator d;
        // Stale state is planted first, so the zeros below prove that configure() clears the ring
        // and the write position.
        d.frames[3][1] = 9.0f;
        d.writeIndex = 7;
        d.configure(c.factor, c.divisor, c.width);
        EXPECT_EQ(d.mode, c.mode) << c.factor << "/" << c.divisor << " width " << c.width;
        EXPECT_EQ(d.mask, c.mask) << c.factor << "/" << c.divisor;
        EXPECT_EQ(d.framesPerOutput, c.framesPerOutput) << c.factor << "/" << c.divisor;
        EXPECT_EQ(d.writeIndex, 0);
        EXPECT_EQ(d.frames[3][1], 0.0f);
    }
}

// Drives the decimator as the engine does: framesPerOutput writes, then one output.
std::vector<float> run(Decimator& d, int hostFrames, float (*input)(int internalFrame), int lane = 0) {
    std::vector<float> out;
    int internal = 0;
    for (int h = 0; h < hostFrames; ++h) {
        // In the 3/2 modes decimate() changes this count, which runs 1, 2, 1, 2, so 40 host frames
        // consume 60 internal ones.
        const int count = d.framesPerOutput;
        for (int k = 0; k < count; ++k) {
            const float v = input(internal++);
            float frame[4];
            for (int l = 0; l < 4; ++l)
                frame[l] = l == lane ? v : 0.0f;
            d.write(frame);
        }
        float frame[4];
        OV::HALVION::decimate(frame, d);
        out.push_back(frame[lane]);
    }
    return out;
}

TEST_F(Oversampling, ImpulseLeavesElevenHostFramesLaterInEveryMode) {
    const Ratio ratios[] = {
        {1, 1, 4, 0, 0, 0}, {2, 1, 4, 0, 0, 0}, {3, 1, 4, 0, 0, 0}, {4, 1, 4, 0, 0, 0}, {3, 2, 4, 0, 0, 0}};
    for (const Ratio& r : ratios) {
        for (int lane = 0; lane < 4; ++lane) {
            Decimator d;
            d.configure(r.factor, r.divisor, r.width);
            const std::vector<float> out = run(
                d, 40, [](int i) { return i == 0 ? 1.0f : 0.0f; }, lane);
            // Magnitudes are compared so that a negative lobe would count too, and the strict
            // comparison keeps the earliest of equal peaks.
            int peak = 0;
            for (int i = 1; i < 40; ++i)
                if (std::fabs(out[static_cast<size_t>(i)]) > std::fabs(out[static_cast<size_t>(peak)]))
                    peak = i;
            EXPECT_EQ(peak, 11) << r.factor << "/" << r.divisor << " lane " << lane;
        }
    }
    // Mode 0 has to be an exact delay. The ramp's first value, 1, appears at output 11, hence h -
    // 10; earlier outputs still read cleared frames.
    Decimator delay;
    delay.configure(1, 1, 4);
    const std::vector<float> out = run(delay, 20, [](int i) { return static_cast<float>(i + 1); });
    for (int h = 11; h < 20; ++h)
        EXPECT_EQ(out[static_cast<size_t>(h)], static_cast<float>(h - 10)) << h;
}

TEST_F(Oversampling, ConstantComesOutWithUnitGain) {
    const Ratio ratios[] = {
        {1, 1, 4, 0, 0, 0}, {2, 1, 4, 0, 0, 0}, {3, 1, 4, 0, 0, 0}, {4, 1, 4, 0, 0, 0}, {3, 2, 4, 0, 0, 0}};
    for (const Ratio& r : ratios) {
        Decimator d;
        d.configure(r.factor, r.divisor, r.width);
        const std::vector<float> out = run(d, 80, [](int) { return 0.75f; });
        // By output 60 the cleared frames have left the filter and only the constant remains.
        for (int h = 60; h < 80; ++h) {
            const float gain = out[static_cast<size_t>(h)] / 0.75f;
            // The bounds are lopsided: the gain may fall short by the 4e-5 allowed for the tap
            // sums, but may exceed 1 only by rounding.
            EXPECT_GE(gain, 0.99996f) << r.factor << "/" << r.divisor << " frame " << h;
            EXPECT_LE(gain, 1.0f + 1e-6f) << r.factor << "/" << r.divisor << " frame " << h;
        }
    }
}

TEST_F(Oversampling, ThreeHalvesAlternatesAndResetKeepsThePhaseDue) {
    Decimator d;
    d.configure(3, 2, 4);
    const int expected[] = {1, 2, 1, 2, 1};
    for (int want : expected) {
        EXPECT_EQ(d.framesPerOutput, want);
        float frame[4];
        // Only the write position moves here, since the alternation does not depend on the
        // samples.
        for (int k = 0; k < d.framesPerOutput; ++k)
            d.writeIndex = (d.writeIndex + 1) & d.mask;
        OV::HALVION::decimate(frame, d);
    }
    EXPECT_EQ(d.mode, Decimator::modeThreeHalvesBetween);
    // With mask 63 the second entry is frame 69, one ring length after frame 5; reset() has to
    // clear both.
    d.frames[5][0] = 1.0f;
    d.frames[5 + d.mask + 1][0] = 1.0f;
    d.writeIndex = 9;
    // Five outputs leave the in-between phase due with two frames. reset() must keep that, whereas
    // configure() would start again with one frame.
    d.reset();
    EXPECT_EQ(d.mode, Decimator::modeThreeHalvesBetween);
    EXPECT_EQ(d.framesPerOutput, 2);
    EXPECT_EQ(d.writeIndex, 0);
    EXPECT_EQ(d.frames[5][0], 0.0f);
    EXPECT_EQ(d.frames[5 + d.mask + 1][0], 0.0f);
}

TEST_F(Oversampling, DecimatedSineKeepsItsLevelAndLowAliasesAreRemoved) {
    // A 1 kHz tone at 4 x 44.1 kHz passes; a tone at 0.7 of the host rate (above the host Nyquist,
    // which would alias) is cut by the filter's stop band.
    auto level = [](float (*input)(int)) {
        Decimator d;
        d.configure(4, 1, 4);
        const std::vector<float> out = run(d, 600, input);
        float peak = 0;
        // The first 100 outputs are skipped because they hold the filter's start-up. The remaining
        // 500 cover the 441 distinct phases of the 1 kHz tone, so the largest sample lies very
        // close to the true peak.
        for (size_t i = 100; i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    };
    const float pass =
        level([](int i) { return static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 176400.0)); });
    // This is 30870 Hz, which would fold to 44100 - 30870 = 13230 Hz; the limit of 1e-3 asks for
    // at least 60 dB of attenuation.
    const float stop =
        level([](int i) { return static_cast<float>(std::sin(2 * M_PI * 0.7 * 44100.0 * i / 176400.0)); });
    EXPECT_NEAR(pass, 1.0f, 2e-3f);
    EXPECT_LT(stop, 1e-3f);
}

} // namespace
