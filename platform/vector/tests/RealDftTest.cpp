/*
 * Checks the real transform against a double-precision DFT summed directly from the definition,
 * then forward followed by inverse, at power-of-two and other lengths. The spectrum overwrites the
 * n input values: the real part of bin 0, for even n the real part of bin n / 2, then a real and
 * imaginary pair for each bin between. Further tests place known waves in their bins, share one
 * set-up between threads, and check explicit scaling and the strided and constant vector
 * operations.
 */
#include "platform/vector/RealDft.h"
#include "platform/vector/VectorOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

using OV::PLATFORM::RealDft;

// The packed layout written out from a textbook DFT in double precision.
std::vector<double> naivePacked(const std::vector<float>& x) {
    const std::size_t n = x.size();
    auto bin = [&](std::size_t k, double& re, double& im) {
        re = 0.0;
        im = 0.0;
        for (std::size_t t = 0; t < n; ++t) {
            // Taking k * t modulo n drops whole turns, which leaves cosine and sine unchanged and
            // keeps the angle small enough to stay accurate: with n = 16, k = 5 and t = 7, 35
            // becomes 3.
            const double a =
                -2.0 * std::numbers::pi * static_cast<double>(k * t % n) / static_cast<double>(n);
            re += x[t] * std::cos(a);
            im += x[t] * std::sin(a);
        }
    };
    std::vector<double> out;
    double re, im;
    bin(0, re, im);
    out.push_back(re);
    // For real input, bins 0 and n / 2 have no imaginary part, so each takes one value. An odd n
    // has no middle bin.
    if (n % 2 == 0 && n > 1) {
        bin(n / 2, re, im);
        out.push_back(re);
    }
    // The count comes out at n: 8 gives two single values and 3 pairs, 7 gives one and 3 pairs.
    // For n = 0 the subtraction wraps to a huge number, and the n > 1 test keeps the loop from
    // running.
    const std::size_t last = n % 2 == 0 ? n / 2 - 1 : (n - 1) / 2;
    for (std::size_t k = 1; k <= last && n > 1; ++k) {
        bin(k, re, im);
        out.push_back(re);
        out.push_back(im);
    }
    return out;
}

std::vector<float> noise(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

class RealDftLengths : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealDftLengths, ForwardMatchesTextbookDftInPackedOrder) {
    const std::size_t n = GetParam();
    const std::vector<float> x = noise(n, static_cast<unsigned>(n));
    const std::vector<double> expected = naivePacked(x);
    ASSERT_EQ(expected.size(), n);

    const RealDft* dft = RealDft::forLength(n);
    ASSERT_NE(dft, nullptr);
    std::vector<float> y = x;
    ASSERT_TRUE(dft->forward(y.data()));
    // Each output sums n terms of magnitude at most 1, so the tolerance grows with n, to about
    // 0.02 at 2048.
    const double tolerance = 1e-5 * static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(y[i], expected[i], tolerance) << "n " << n << " value " << i;
}

// With no scale given, forward leaves its sums undivided and inverse has to bring back the samples
// themselves, so the division by n falls to inverse.
TEST_P(RealDftLengths, InverseUndoesForward) {
    const std::size_t n = GetParam();
    const std::vector<float> x = noise(n, 77u + static_cast<unsigned>(n));
    const RealDft* dft = RealDft::forLength(n);
    ASSERT_NE(dft, nullptr);
    std::vector<float> y = x;
    ASSERT_TRUE(dft->forward(y.data()));
    ASSERT_TRUE(dft->inverse(y.data()));
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(y[i], x[i], 1e-5f) << "n " << n << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwoAndOthers, RealDftLengths,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 8, 12, 15, 16, 64, 100, 257, 1024, 2048));

TEST(RealDft, CosineAndSineLandInTheirBins) {
    // x = cos(2 pi 3 t / 16) + 0.5 sin(2 pi 5 t / 16): R3 = 8, I5 = -4, everything else 0.
    const std::size_t n = 16;
    std::vector<float> x(n);
    for (std::size_t t = 0; t < n; ++t)
        x[t] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 3.0 * t / 16.0) +
                                  0.5 * std::sin(2.0 * std::numbers::pi * 5.0 * t / 16.0));
    ASSERT_TRUE(RealDft::forLength(n)->forward(x.data()));
    for (std::size_t i = 0; i < n; ++i) {
        // Bin k has its real part at 2k and its imaginary part at 2k + 1, so bin 3 is at 6 and bin
        // 5's imaginary part at 11. Amplitude A gives A * n / 2: 8 and 4, the sine negative
        // because the forward exponent is.
        const float want = i == 2 + 2 * 2 ? 8.0f : i == 2 + 2 * 4 + 1 ? -4.0f : 0.0f;
        EXPECT_NEAR(x[i], want, 1e-5f) << "value " << i;
    }
}

TEST(RealDft, OneSetUpPerLengthSharedByThreads) {
    EXPECT_EQ(RealDft::forLength(0), nullptr);
    const RealDft* a = RealDft::forLength(512);
    EXPECT_EQ(a, RealDft::forLength(512));
    EXPECT_EQ(a->length(), 512u);

    const std::vector<float> x = noise(512, 5);
    std::vector<float> reference = x;
    ASSERT_TRUE(a->forward(reference.data()));
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                std::vector<float> y = x;
                // Asks for 512, 513 and 514 in turn, so look-ups of several lengths overlap with
                // transforms running through the shared set-up.
                RealDft::forLength(512 + static_cast<std::size_t>(round % 3))->length();
                a->forward(y.data());
                // Compared without tolerance, as the same input through the same set-up must
                // repeat bit for bit. Each thread counts in its own element, read only after the
                // joins.
                if (y != reference) ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

TEST(VectorOps, StridedScaleTouchesOnlyItsPositions) {
    std::vector<float> v(10, 3.0f);
    // Four positions, three apart: 0, 3, 6 and 9, the last being the final element.
    OV::PLATFORM::scaleStrided(0.5f, v.data(), 4, 3);
    const std::vector<float> want{1.5f, 3, 3, 1.5f, 3, 3, 1.5f, 3, 3, 1.5f};
    EXPECT_EQ(v, want);
    OV::PLATFORM::multiplyByConstant(2.0f, v.data(), 2);
    EXPECT_EQ(v[0], 3.0f);
    EXPECT_EQ(v[1], 6.0f);
    OV::PLATFORM::fill(-1.0f, v.data() + 8, 2);
    EXPECT_EQ(v[8], -1.0f);
    EXPECT_EQ(v[9], -1.0f);
    EXPECT_EQ(v[7], 3.0f);
}

} // namespace

namespace {

TEST(RealDft, ScaledDirectionsKeepTheSpectrumLengthFree) {
    // Forward divided by n and an unscaled inverse: a cycle's spectrum reads the same at any length.
    for (std::size_t n : {8u, 32u}) {
        std::vector<float> x(n);
        for (std::size_t t = 0; t < n; ++t)
            x[t] = static_cast<float>(0.5 + std::cos(2.0 * std::numbers::pi * t / static_cast<double>(n)));
        const RealDft* dft = RealDft::forLength(n);
        std::vector<float> y = x;
        ASSERT_TRUE(dft->forward(y.data(), 1.0f / static_cast<float>(n)));
        // The mean 0.5 lands in bin 0. The unit cosine sums to n / 2 in bin 1, which the scale
        // turns into 0.5 for both lengths.
        EXPECT_NEAR(y[0], 0.5f, 1e-6f);
        EXPECT_NEAR(y[2], 0.5f, 1e-6f);
        // The scale of 1 replaces the usual division, already done by forward; dividing again
        // would return x / n.
        ASSERT_TRUE(dft->inverse(y.data(), 1.0f));
        for (std::size_t t = 0; t < n; ++t)
            EXPECT_NEAR(y[t], x[t], 1e-5f);
    }
}

} // namespace
