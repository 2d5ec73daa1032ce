// The wide types' min, max, clamp and mask bits give, lane by lane, what the four-lane ones give for
// every group, NaNs and zeros of either sign included (which operand a NaN or a zero comes from), both
// out of line and inlined into code compiled for the wide instructions with constant bounds.
#include "platform/vector/WideFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace OV::DSP {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Lanes with NaNs, infinities and zeros of both signs on either side of each bound.
alignas(64) const float xs[16] = {nan,  -nan,  -inf, inf,   0.0f,   -0.0f,   1.0f,  -1.0f,
                                  0.5f, -0.5f, 2.0f, -2.0f, 1e-40f, -1e-40f, 0.25f, -3.0f};
alignas(64) const float ys[16] = {0.0f, nan,  -0.0f, nan,  -0.0f, 0.0f,  -1.0f, 1.0f,
                                  nan,  -nan, 2.0f,  -inf, 0.0f,  -0.0f, 0.25f, inf};

template <int N> struct Results {
    float min[N], max[N], clamp[N], clampConstant[N];
    int bits;
};

template <int N> void compute(Results<N>& r, const float* x, const float* y) {
    FloatN<N> a, b;
    std::memcpy(&a.v, x, sizeof a.v);
    std::memcpy(&b.v, y, sizeof b.v);
    const FloatN<N> mn = min(a, b), mx = max(a, b), c = clamp(a, b, 1.0f), k = clamp(a, -1.0f, 1.0f);
    std::memcpy(r.min, &mn.v, sizeof r.min);
    std::memcpy(r.max, &mx.v, sizeof r.max);
    std::memcpy(r.clamp, &c.v, sizeof r.clamp);
    std::memcpy(r.clampConstant, &k.v, sizeof r.clampConstant);
    r.bits = (a < b).bits();
}

__attribute__((target("avx2"), flatten, noinline)) void computeAvx2(Results<8>& r, const float* x,
                                                                    const float* y) {
    compute<8>(r, x, y);
}

template <int N> void expectAsFourLanes(const Results<N>& r, const float* x, const float* y) {
    int bits = 0;
    for (int h = 0; h < N / 4; ++h) {
        const Float4 a = Float4::load(x + 4 * h), b = Float4::load(y + 4 * h);
        alignas(16) float mn[4], mx[4], c[4], k[4];
        min(a, b).store(mn);
        max(a, b).store(mx);
        clamp(a, b, Float4(1.0f)).store(c);
        clamp(a, Float4(-1.0f), Float4(1.0f)).store(k);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(4 * h + i);
            // The bits, so that a NaN's sign and a zero's sign count.
            EXPECT_EQ(std::memcmp(&r.min[4 * h + i], &mn[i], 4), 0);
            EXPECT_EQ(std::memcmp(&r.max[4 * h + i], &mx[i], 4), 0);
            EXPECT_EQ(std::memcmp(&r.clamp[4 * h + i], &c[i], 4), 0);
            EXPECT_EQ(std::memcmp(&r.clampConstant[4 * h + i], &k[i], 4), 0);
        }
        bits |= (a < b).bits() << (4 * h);
    }
    EXPECT_EQ(r.bits, bits);
}

TEST(WideFloat, MinMaxClampAndBitsMatchTheFourLaneTypes) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "operands swapped" : "operands in order");
        const float* x = swapped ? ys : xs;
        const float* y = swapped ? xs : ys;
        Results<8> out8, avx2;
        compute<8>(out8, x, y);
        expectAsFourLanes<8>(out8, x, y);
        computeAvx2(avx2, x, y);
        expectAsFourLanes<8>(avx2, x, y);
        Results<16> out16;
        compute<16>(out16, x, y);
        expectAsFourLanes<16>(out16, x, y);
    }
}

} // namespace
} // namespace OV::DSP
