// Lane delay write and read: reads before the line filled, reads across the buffer end against a
// linear copy of the history, the D - 3 + u delay of the four-point read, independent lanes, lanes
// without a line, the Catmull-Rom cubic itself, and the write and read of groups side by side.
#include "synth/modules/LaneDelayKernels_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// The wide types are passed by value here in plain SSE code, as their out-of-line copies are.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace OV::HALVION {
namespace {

using LaneDelay::catmullRom;
using OV::DSP::Float4;
using OV::DSP::Int4;

// The four-point read of a linear history h of a 40-sample line, as the ring should give it.
float referenceRead(const std::vector<float>& h, int delay, float u) {
    const int n = static_cast<int>(h.size());
    auto at = [&](int i) { return i >= 0 && i < n ? h[static_cast<size_t>(i)] : 0.0f; };
    const int start = n - delay;
    // Before the line has wrapped, a start before the first write names nothing written.
    if (start < 0 && n < 40) return 0.0f;
    const float y0 = at(start), y1 = at(start + 1), y2 = at(start + 2), y3 = at(start + 3);
    return catmullRom(y0, y1, y2, y3, u).lane(0);
}

class LaneDelayKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 33 samples of history make a line of 40.
        size = DelayLineSize::forSamples(33);
        ASSERT_EQ(size.delayLength, 40);
        ASSERT_TRUE(buffer.allocate(4 * static_cast<size_t>(size.footprint())));
        for (int32_t lane = 0; lane < 4; ++lane)
            line.setLane(lane, size, buffer.data() + lane * size.footprint(), 4.0f);
    }
    DelayLineSize size;
    DelayBuffer buffer;
    LaneDelayGroup line;
};

TEST_F(LaneDelayKernelTest, NothingWrittenReadsZero) {
    EXPECT_EQ(line.readLimit.lane(0), 36);
    LaneDelay::write(line, Float4(1.0f, 2.0f, 3.0f, 4.0f));
    // A delay that reaches before the first write.
    const Float4 v = LaneDelay::read(line, Int4(20), 0.5f);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(v.lane(lane), 0.0f);
    EXPECT_EQ(LaneDelay::readWhole(line, Int4(5)).lane(2), 0.0f);
    EXPECT_EQ(LaneDelay::readWhole(line, Int4(1)).lane(2), 3.0f);
}

TEST_F(LaneDelayKernelTest, ReadsMatchALinearHistoryAcrossTheBufferEnd) {
    std::vector<float> history;
    for (int t = 0; t < 200; ++t) {
        const float x = std::sin(0.37f * t) + 0.01f * t;
        history.push_back(x);
        LaneDelay::write(line, Float4(x, -x, 2.0f * x, 0.0f));
        for (int delay : {4, 5, 17, 35, 39, 40}) {
            for (float u : {0.0f, 0.3f, 0.99f}) {
                const Float4 v = LaneDelay::read(line, Int4(delay), u);
                const float expected = referenceRead(history, delay, u);
                ASSERT_NEAR(v.lane(0), expected, 1e-5f) << t << " " << delay << " " << u;
                ASSERT_NEAR(v.lane(1), -expected, 1e-5f);
                ASSERT_NEAR(v.lane(2), 2.0f * expected, 2e-5f);
            }
        }
    }
}

TEST_F(LaneDelayKernelTest, WholeDelayReturnsTheSampleAndLanesAreIndependent) {
    for (int t = 0; t < 100; ++t)
        LaneDelay::write(line, Float4(static_cast<float>(t), static_cast<float>(-t), 0.0f, 1.0f));
    // u = 0 reads y2: D - 3 samples before the last write (99).
    const Float4 v = LaneDelay::read(line, Int4(3, 5, 10, 4), Float4(0.0f));
    EXPECT_FLOAT_EQ(v.lane(0), 99.0f);
    EXPECT_FLOAT_EQ(v.lane(1), -97.0f);
    EXPECT_FLOAT_EQ(v.lane(3), 1.0f);
    // A ramp is reproduced exactly by the cubic at any fraction.
    EXPECT_NEAR(LaneDelay::read(line, Int4(6), Float4(0.25f)).lane(0), 95.75f, 1e-4f);
    // The delay in samples, clamped to the line's limits.
    EXPECT_NEAR(LaneDelay::readAt(line, Float4(6.25f)).lane(0), 95.75f, 1e-4f);
    EXPECT_FLOAT_EQ(LaneDelay::readAt(line, Float4(-3.0f)).lane(0), 99.0f - 1.0f);
    line.restart();
    EXPECT_EQ(LaneDelay::readWhole(line, Int4(1)).lane(0), 0.0f);
}

TEST_F(LaneDelayKernelTest, LanesWithoutALineReadZero) {
    line.setLane(2, size, nullptr, 4.0f);
    for (int t = 0; t < 100; ++t)
        LaneDelay::write(line, Float4(1.0f, 2.0f, 3.0f, 4.0f));
    const Float4 v = LaneDelay::read(line, Int4(38), Float4(0.5f));
    EXPECT_FLOAT_EQ(v.lane(1), 2.0f);
    EXPECT_EQ(v.lane(2), 0.0f);
    EXPECT_EQ(LaneDelay::readWhole(line, Int4(3)).lane(2), 0.0f);
}

// Lanes that lose or gain a line through an exchange with a group that lacks one, a detach or a
// refused size: the write never stores through a missing line, a missing lane reads 0, and a lane
// that gained a line reads the history the line brought with it.
TEST_F(LaneDelayKernelTest, LanesGainedOrLostKeepWritesAndReadsInTheirLines) {
    DelayBuffer otherBuffer;
    ASSERT_TRUE(otherBuffer.allocate(4 * static_cast<size_t>(size.footprint())));
    LaneDelayGroup other;
    for (int32_t lane : {0, 1, 3})
        other.setLane(lane, size, otherBuffer.data() + lane * size.footprint(), 4.0f);
    for (int t = 0; t < 50; ++t) {
        LaneDelay::write(line, Float4(1.0f, 2.0f, 3.0f, 4.0f));
        LaneDelay::write(other, Float4(5.0f, 6.0f, 7.0f, 8.0f));
    }
    // Lane 1 of the full group trades its line for the missing one of lane 2.
    exchangeDelayLanes(line, 1, other, 2);
    ASSERT_EQ(line.lanes[1], nullptr);
    for (int t = 0; t < 20; ++t) {
        LaneDelay::write(line, Float4(1.0f, 9.0f, 3.0f, 4.0f));
        LaneDelay::write(other, Float4(5.0f, 6.0f, 7.0f, 8.0f));
    }
    Float4 v = LaneDelay::read(line, Int4(38), Float4(0.5f));
    EXPECT_FLOAT_EQ(v.lane(0), 1.0f);
    EXPECT_EQ(v.lane(1), 0.0f) << "the lane without a line";
    EXPECT_FLOAT_EQ(v.lane(3), 4.0f);
    v = LaneDelay::read(other, Int4(5), Float4(0.5f));
    EXPECT_FLOAT_EQ(v.lane(2), 7.0f) << "the gained line holds what its new lane wrote";
    EXPECT_FLOAT_EQ(LaneDelay::readWhole(other, Int4(30)).lane(2), 2.0f) << "and what the old lane wrote";
    EXPECT_FLOAT_EQ(v.lane(0), 5.0f);

    // Every line gone, one by one or all at once: writes and reads touch no buffer.
    LaneDelayGroup refused = other;
    refused.setLane(0, DelayLineSize{}, otherBuffer.data(), 4.0f);
    for (LaneDelayGroup* g : {&other, &refused}) {
        if (g == &other) g->detach();
        for (int t = 0; t < 45; ++t)
            LaneDelay::write(*g, Float4(-1.0f));
        const Float4 r = LaneDelay::read(*g, Int4(38), Float4(0.5f));
        EXPECT_EQ(r.lane(g == &other ? 2 : 0), 0.0f);
    }
    EXPECT_FLOAT_EQ(LaneDelay::readWhole(refused, Int4(1)).lane(1), -1.0f);
    EXPECT_FLOAT_EQ(LaneDelay::readWhole(refused, Int4(1)).lane(2), -1.0f);
}

TEST(LaneDelayCatmullRom, PassesThroughItsPointsWithTheirSlopes) {
    // y0..y3 oldest first; between y2 (u = 0) and y1 (u = 1).
    EXPECT_FLOAT_EQ(catmullRom(4.0f, 3.0f, 2.0f, 1.0f, 0.0f).lane(0), 2.0f);
    EXPECT_FLOAT_EQ(catmullRom(4.0f, 3.0f, 2.0f, 1.0f, 1.0f).lane(0), 3.0f);
    EXPECT_FLOAT_EQ(catmullRom(4.0f, 3.0f, 2.0f, 1.0f, 0.5f).lane(0), 2.5f);
    EXPECT_FLOAT_EQ(catmullRom(0.0f, 1.0f, 1.0f, 0.0f, 0.5f).lane(0), 1.125f);
}

// The lines of one, two or four groups written and read together give each group's own write and read,
// bit for bit, with the same write state afterwards: lines of different lengths per group, delays
// swept past both ends of the lines (so reads straddle the buffer ends, and start before the first
// write while a line has not wrapped), and a group that lacks a line in one lane.
// `reversed`: the lanes' lines lie in the buffer in the reverse order of the lanes, so that the lowest
// line is the last lane's.
template <int N> void expectGroupsReadAsEachGroup(bool missingLane, bool reversed) {
    constexpr int32_t count = N / 4;
    const int64_t histories[4] = {33, 9, 57, 20};
    struct Lines {
        DelayBuffer buffer;
        LaneDelayGroup group[count];
    };
    auto build = [&] {
        auto lines = std::make_unique<Lines>();
        EXPECT_TRUE(lines->buffer.allocate(static_cast<size_t>(4 * count) * 80));
        for (int32_t h = 0; h < count; ++h)
            for (int32_t lane = 0; lane < 4; ++lane) {
                const DelayLineSize size = DelayLineSize::forSamples(histories[(h + lane) % 4]);
                const bool none = missingLane && h == count - 1 && lane == 2;
                const int32_t slot = reversed ? 4 * count - 1 - (4 * h + lane) : 4 * h + lane;
                lines->group[h].setLane(lane, none ? DelayLineSize{} : size,
                                        none ? nullptr : lines->buffer.data() + slot * 80, 4.0f);
            }
        return lines;
    };
    const auto reference = build();
    const auto wide = build();
    LaneDelay::LaneDelayGroups<N> together;
    [&]<size_t... h>(std::index_sequence<h...>) {
        together.take(wide->group[h]...);
    }
    (std::make_index_sequence<count>{});
    ASSERT_EQ(together.allLanes, !missingLane);
    ASSERT_EQ(together.fromBase, !missingLane);

    for (int32_t t = 0; t < 300; ++t) {
        alignas(64) float x[N], u[N], expected[N], got[N];
        alignas(64) int32_t delay[N];
        for (int32_t i = 0; i < N; ++i) {
            x[i] = std::sin(0.37f * static_cast<float>(t) + static_cast<float>(i));
            delay[i] = (t * 7 + i * 5) % 66 - 2;
            u[i] = static_cast<float>((t + 3 * i) % 8) / 8.0f;
        }
        for (int32_t h = 0; h < count; ++h) {
            LaneDelay::write(reference->group[h], Float4::load(x + 4 * h));
            LaneDelay::read(reference->group[h],
                            Int4(_mm_load_si128(reinterpret_cast<const __m128i*>(delay + 4 * h))),
                            Float4::load(u + 4 * h))
                .store(expected + 4 * h);
        }
        OV::DSP::FloatN<N> xs, us;
        OV::DSP::IntN<N> ds;
        std::memcpy(&xs.v, x, sizeof x);
        std::memcpy(&us.v, u, sizeof u);
        std::memcpy(&ds.v, delay, sizeof delay);
        const OV::DSP::FloatN<N> out = LaneDelay::writeAndRead(together, xs, ds, us);
        std::memcpy(got, &out.v, sizeof got);
        ASSERT_EQ(std::memcmp(expected, got, sizeof got), 0) << "sample " << t;
        // The write state stays in the wide record until it is put back; a record taken again (as by
        // the next pass) goes on from the groups' records.
        const bool putBack = t % 100 == 99;
        if (putBack) together.putBack();
        alignas(64) int32_t index[N], wrapped[N];
        std::memcpy(index, &together.writeIndex.v, sizeof index);
        std::memcpy(wrapped, &together.wrapped.v, sizeof wrapped);
        for (int32_t h = 0; h < count; ++h) {
            const LaneDelayGroup& want = reference->group[h];
            for (int32_t lane = 0; lane < 4; ++lane) {
                ASSERT_EQ(index[4 * h + lane], want.writeIndex.lane(lane)) << "sample " << t;
                ASSERT_EQ(wrapped[4 * h + lane] != 0, want.wrapped.lane(lane)) << "sample " << t;
            }
            if (putBack) {
                ASSERT_TRUE((want.writeIndex == wide->group[h].writeIndex).allSet()) << "sample " << t;
                ASSERT_EQ(want.wrapped.bits(), wide->group[h].wrapped.bits()) << "sample " << t;
                // Moved on while the record is out, as a voice start between passes would.
                LaneDelay::write(reference->group[h], Float4(0.25f));
                LaneDelay::write(wide->group[h], Float4(0.25f));
            }
        }
        if (putBack) {
            [&]<size_t... h>(std::index_sequence<h...>) {
                together.take(wide->group[h]...);
            }
            (std::make_index_sequence<count>{});
        }
    }
}

TEST(LaneDelayGroups, SideBySideGroupsWriteAndReadAsEachGroupAlone) {
    for (bool missingLane : {false, true})
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(missingLane ? "one lane without a line" : "every lane with a line");
            SCOPED_TRACE(reversed ? "lines in reverse lane order" : "lines in lane order");
            expectGroupsReadAsEachGroup<4>(missingLane, reversed);
            expectGroupsReadAsEachGroup<8>(missingLane, reversed);
            expectGroupsReadAsEachGroup<16>(missingLane, reversed);
        }
}

// Lines further apart than a 32-bit offset reaches are written and read through their own pointers
// (the addresses are only compared, never used).
TEST(LaneDelayGroups, LinesTooFarApartForOffsetsUseTheirPointers) {
    LaneDelayGroup near, far;
    const DelayLineSize size = DelayLineSize::forSamples(20);
    const uintptr_t start = uintptr_t{1} << 40;
    for (int32_t lane = 0; lane < 4; ++lane) {
        near.setLane(lane, size, reinterpret_cast<float*>(start + 4096 * lane), 4.0f);
        far.setLane(lane, size, reinterpret_cast<float*>(start + (uintptr_t{1} << 33) + 4096 * lane), 4.0f);
    }
    LaneDelay::LaneDelayGroups<8> together;
    together.take(near, near);
    EXPECT_TRUE(together.fromBase);
    together.take(near, far);
    EXPECT_TRUE(together.allLanes);
    EXPECT_FALSE(together.fromBase);
}

} // namespace
} // namespace OV::HALVION
