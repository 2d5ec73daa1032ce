// The four-lane types: lane order, arithmetic, masks and selection, the clamp that swallows NaN, the
// refined reciprocal and the integer conversions the kernels rely on.
#include "platform/vector/Float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OV::DSP {
namespace {

// The comparison is exact, so the expected values in these tests are numbers a float holds without
// rounding. Zeros of either sign compare equal here, and a NaN in a lane fails the check, since
// NaN equals nothing.
void expectLanes(Float4 x, float a, float b, float c, float d) {
    EXPECT_EQ(x.lane(0), a);
    EXPECT_EQ(x.lane(1), b);
    EXPECT_EQ(x.lane(2), c);
    EXPECT_EQ(x.lane(3), d);
}

TEST(Float4, LanesAndArithmetic) {
    const Float4 a(1.0f, 2.0f, 3.0f, 4.0f);
    const Float4 b(0.5f, -1.0f, 2.0f, 8.0f);
    expectLanes(a + b, 1.5f, 1.0f, 5.0f, 12.0f);
    expectLanes(a - b, 0.5f, 3.0f, 1.0f, -4.0f);
    expectLanes(a * b, 0.5f, -2.0f, 6.0f, 32.0f);
    expectLanes(a / b, 2.0f, -2.0f, 1.5f, 0.5f);
    expectLanes(-a, -1.0f, -2.0f, -3.0f, -4.0f);
    expectLanes(a * 2.0f + 1.0f, 3.0f, 5.0f, 7.0f, 9.0f);
    expectLanes(abs(b), 0.5f, 1.0f, 2.0f, 8.0f);
    // Rounds towards minus infinity, not towards zero: -0.25 gives -1, where truncation would give
    // 0.
    expectLanes(floor(Float4(1.5f, -1.5f, 2.0f, -0.25f)), 1.0f, -2.0f, 2.0f, -1.0f);
    EXPECT_EQ(horizontalSum(a), 10.0f);
    EXPECT_EQ(a.first(), 1.0f);

    alignas(16) float stored[4];
    (a * b).store(stored);
    EXPECT_EQ(stored[3], 32.0f);
    expectLanes(Float4::load(stored), 0.5f, -2.0f, 6.0f, 32.0f);
}

TEST(Float4, MasksSelectPerLane) {
    const Float4 a(1.0f, 5.0f, 3.0f, -2.0f);
    const Float4 b(2.0f, 5.0f, 1.0f, -3.0f);
    // Lane i sets bit i, so lane 0 is the rightmost digit: 1 < 2 holds only there and gives
    // 0b0001. The equal fives in lane 1 tell < from <=.
    EXPECT_EQ((a < b).bits(), 0b0001);
    EXPECT_EQ((a <= b).bits(), 0b0011);
    EXPECT_EQ((a > b).bits(), 0b1100);
    EXPECT_EQ((a == b).bits(), 0b0010);
    EXPECT_EQ((a != b).bits(), 0b1101);
    EXPECT_EQ(((a < b) | (a == b)).bits(), 0b0011);
    EXPECT_EQ((~(a < b)).bits(), 0b1110);
    // The second operand is the one complemented: 0b0011 without 0b0001 leaves 0b0010. With the
    // operands exchanged the result would be 0.
    EXPECT_EQ(andNot(a <= b, a < b).bits(), 0b0010);
    EXPECT_EQ(Mask4::fromBits(0b1010).bits(), 0b1010);
    EXPECT_TRUE(Mask4::all().allSet());
    EXPECT_FALSE(Mask4::none().any());
    expectLanes(select(a < b, a, b), 1.0f, 5.0f, 1.0f, -3.0f);
    expectLanes(onlyWhere(Mask4::fromBits(0b0110), a), 0.0f, 5.0f, 3.0f, 0.0f);
    expectLanes(min(a, b), 1.0f, 5.0f, 1.0f, -3.0f);
    expectLanes(max(a, b), 2.0f, 5.0f, 3.0f, -2.0f);
}

TEST(Float4, ClampKeepsNaNOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The NaN lane has to come out as the lower bound, -1.
    expectLanes(clamp(Float4(nan, -inf, inf, 0.25f), -1.0f, 1.0f), -1.0f, -1.0f, 1.0f, 0.25f);
}

TEST(Float4, ReciprocalIsRefined) {
    for (float x : {0.001f, 0.37f, 1.0f, 3.0f, 44100.0f, 132300.0f}) {
        const float r = reciprocal(Float4(x)).lane(2);
        // The product with x measures relative error, so one tolerance serves 0.001 and 132300
        // alike. The bare SSE estimate, off by up to about 3.7e-4, is too coarse for it.
        EXPECT_NEAR(r * x, 1.0f, 1e-6f) << x;
        // The allowance grows with the quotient: for x = 0.001 it is 2e-6 * 2000 = 0.004.
        EXPECT_NEAR(divideFast(Float4(2.0f), Float4(x)).lane(0), 2.0f / x, 2e-6f * (2.0f / x)) << x;
    }
}

TEST(Int4, ArithmeticShiftsAndConversions) {
    const Int4 a(1, -2, 300, -40000);
    expectLanes(toFloat(a), 1.0f, -2.0f, 300.0f, -40000.0f);
    EXPECT_EQ((a + Int4(1)).lane(1), -1);
    EXPECT_EQ((a * Int4(3)).lane(3), -120000);
    // The right shift copies the sign bit, so -2 becomes -1. The logical shift brings in zeros,
    // which is why -1 shifted by 28 leaves four ones, 15.
    EXPECT_EQ((a >> 1).lane(1), -1);
    EXPECT_EQ(shiftRightLogical(Int4(-1), 28).lane(0), 15);
    EXPECT_EQ((Int4(3) << 4).lane(2), 48);
    EXPECT_EQ((Int4(0b1100) & Int4(0b1010)).lane(0), 0b1000);
    EXPECT_EQ((a > Int4(0)).bits(), 0b0101);
    EXPECT_EQ(select(a > Int4(0), a, Int4(7)).lane(1), 7);
    EXPECT_EQ(min(a, Int4(0)).lane(2), 0);
    // The generators' unsigned wrap-around: 435898247 * 2 + 382842987 modulo 2^32.
    const Int4 seed(2);
    EXPECT_EQ(static_cast<uint32_t>((seed * Int4(435898247) + Int4(382842987)).lane(0)),
              static_cast<uint32_t>(2u * 435898247u + 382842987u));

    const Float4 f(1.5f, -1.5f, 2.5f, -0.7f);
    EXPECT_EQ(truncateToInt(f).lane(0), 1);
    EXPECT_EQ(truncateToInt(f).lane(1), -1);
    EXPECT_EQ(truncateToInt(f).lane(3), 0);
    EXPECT_EQ(roundToInt(f).lane(0), 2);
    EXPECT_EQ(roundToInt(f).lane(2), 2) << "ties to even";
    EXPECT_EQ(bitsAsInt(Float4(1.0f)).lane(0), 0x3F800000);
    EXPECT_EQ(bitsAsFloat(Int4(0x40000000)).lane(3), 2.0f);
}

TEST(Int4, NarrowLoadsWidenWithTheirSignAndPacksSaturate) {
    // The negative words catch a widening that fills with zeros: -1 would then read 65535.
    const int16_t words[5] = {-32768, -1, 1, 32767, 99}; // the fifth is not read
    const Int4 w = loadInt16Widened(words);
    EXPECT_EQ(w.first(), -32768);
    EXPECT_EQ(w.lane(1), -1);
    EXPECT_EQ(w.lane(3), 32767);

    const int8_t bytes[4] = {-128, -1, 0, 127};
    const Int4 b = loadInt8Widened(bytes);
    EXPECT_EQ(b.lane(0), -128);
    EXPECT_EQ(b.lane(1), -1);
    EXPECT_EQ(b.lane(3), 127);

    alignas(16) int16_t out[8];
    // The first argument fills words 0 to 3, the second words 4 to 7. Values beyond 16 bits stop
    // at the limit: 40000 becomes 32767, where dropping the high bits would give -25536.
    const Int4 packed = packInt16Saturated(Int4(40000, -40000, 5, -5), Int4(32767, -32768, 0, 1));
    packed.store(reinterpret_cast<int32_t*>(out));
    const int16_t expected[8] = {32767, -32768, 5, -5, 32767, -32768, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << "word " << i;
    Int4 low, high;
    widenInt16(packed, low, high);
    // Widening does not undo the saturation: the lane that began as -40000 returns as -32768.
    EXPECT_EQ(low.lane(1), -32768);
    EXPECT_EQ(high.lane(0), 32767);
    EXPECT_EQ(high.lane(3), 1);

    // Lane i of the first argument lands in word 2i and lane i of the second in word 2i + 1, with
    // the same saturation, so 99999 ends as 32767.
    packInt16Interleaved(Int4(1, 2, 3, 4), Int4(-1, -2, -3, 99999)).store(reinterpret_cast<int32_t*>(out));
    const int16_t pairs[8] = {1, -1, 2, -2, 3, -3, 4, 32767};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], pairs[i]) << "word " << i;
}

TEST(Float4, PairsSplitAndMergeBackInOrder) {
    Float4 x, y, low, high;
    // The second member of each pair is the first plus ten, so a misplaced lane shows in its
    // value.
    deinterleavePairs(Float4(0, 10, 1, 11), Float4(2, 12, 3, 13), x, y);
    expectLanes(x, 0, 1, 2, 3);
    expectLanes(y, 10, 11, 12, 13);
    interleavePairs(x, y, low, high);
    expectLanes(low, 0, 10, 1, 11);
    expectLanes(high, 2, 12, 3, 13);
}

} // namespace
} // namespace OV::DSP
