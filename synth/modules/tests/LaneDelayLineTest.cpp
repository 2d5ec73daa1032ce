// Lane delay line sizes for the comb, insert and master lines, refused histories, aligned delay
// buffers and four-lane line groups.
#include "synth/modules/LaneDelayLine_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace OV::HALVION {
namespace {

// Follows delay memory from its sizing to its use by four-lane groups. A rate with a time, or a
// plain sample count, becomes a DelayLineSize, whose valid flag tells whether the request was
// accepted. DelayBuffer holds the floats, and LaneDelayGroup takes a size and a start pointer into
// them, one lane at a time. The buffer has to be allocated before lanes are set, and a refused
// size gives a lane no line.
TEST(DelayLineSize, ForRatesAndTimes) {
    struct Case {
        const char* what;
        float rate;
        float seconds;
        int32_t samples;
        int32_t length;
        int32_t footprint;
    };
    // The sample count is rate times seconds cut to a whole number, plus one: 44100 * 0.125 =
    // 5512.5 gives 5513. The length is that count plus 4, rounded up to a multiple of 4, so 5517
    // becomes 5520; the footprint adds 8 more.
    const Case cases[] = {
        {"comb, an eighth of a second", 44100.0f, 0.125f, 5513, 5520, 5528},
        {"insert, a quarter of a second", 44100.0f, 0.25f, 11026, 11032, 11040},
        {"insert at the engine's module rate", 22050.0f, 0.25f, 5513, 5520, 5528},
        {"comb at 48 kHz", 48000.0f, 0.125f, 6001, 6008, 6016},
        {"master delay, left", 44100.0f, 1.5f, 66151, 66156, 66164},
        {"master delay, right", 44100.0f, 1.5008f, 66186, 66192, 66200},
        {"modulated short line", 44100.0f, 0.014f, 618, 624, 632},
        {"no time at all", 44100.0f, 0.0f, 1, 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DelayLineSize size = DelayLineSize::forSeconds(c.rate, c.seconds);
        ASSERT_TRUE(size.valid);
        EXPECT_EQ(size.samples, c.samples);
        EXPECT_EQ(size.delayLength, c.length);
        EXPECT_EQ(size.footprint(), c.footprint);
        EXPECT_EQ(size.readLimit, c.length - 4);
        EXPECT_EQ(size.maxDelay, static_cast<float>(c.samples + 3));
        EXPECT_EQ(size.delayLength % 4, 0);
    }
}

TEST(DelayLineSize, RefusesHistoriesNoLineShouldHold) {
    // The last rate is finite, but 1e12 * 0.25 samples is far beyond what an int32_t can hold.
    for (float rate : {-44100.0f, std::nanf(""), INFINITY, 1.0e12f}) {
        SCOPED_TRACE(rate);
        const DelayLineSize size = DelayLineSize::forSeconds(rate, 0.25f);
        EXPECT_FALSE(size.valid);
        EXPECT_EQ(size.delayLength, 0);
    }
    EXPECT_FALSE(DelayLineSize::forSamples(0).valid);
    EXPECT_FALSE(DelayLineSize::forSamples(DelayLineSize::maxSamples + 1).valid);
    EXPECT_TRUE(DelayLineSize::forSamples(DelayLineSize::maxSamples).valid);
}

TEST(DelayBuffer, AlignedZeroedAndBounded) {
    DelayBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    ASSERT_TRUE(buffer.allocate(1001));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 16, 0u);
    EXPECT_EQ(buffer.size(), 1001u);
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer.data()[i], 0.0f) << i;
    buffer.data()[500] = 3.0f;
    buffer.clear();
    EXPECT_EQ(buffer.data()[500], 0.0f);

    // The buffer still holds 1001 floats here, so a failed allocate must also drop the earlier
    // block.
    EXPECT_FALSE(buffer.allocate(DelayBuffer::maxFloats + 1));
    EXPECT_TRUE(buffer.empty()) << "a refused size leaves no buffer behind";
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_FALSE(buffer.allocate(0));
    // Clearing and releasing must both cope with a buffer that holds nothing.
    buffer.clear();
    buffer.release();
}

TEST(LaneDelayGroup, LanesAndRestart) {
    DelayBuffer buffer;
    ASSERT_TRUE(buffer.allocate(4096));
    LaneDelayGroup group;
    const DelayLineSize size = DelayLineSize::forSamples(100);
    group.setLane(2, size, buffer.data() + 4, 4.0f);
    // Lane 5 is outside 0 to 3 and must be ignored. Wrapped to four lanes it would land on lane 1,
    // whose length is checked below to be 0.
    group.setLane(5, size, buffer.data(), 4.0f);
    EXPECT_EQ(group.lanes[2], buffer.data() + 4);
    EXPECT_EQ(group.length.lane(2), 104);
    EXPECT_EQ(group.readLimit.lane(2), 100);
    EXPECT_EQ(group.maxDelay.lane(2), 103.0f);
    EXPECT_EQ(group.minDelay.lane(2), 4.0f);
    EXPECT_EQ(group.length.lane(1), 0) << "the other lanes have no line";
    group.setLane(1, DelayLineSize{}, buffer.data(), 4.0f);
    EXPECT_EQ(group.lanes[1], nullptr) << "a refused size gives no line";

    group.writeIndex = OV::DSP::Int4(1, 2, 3, 4);
    group.wrapped = OV::DSP::Mask4::all();
    group.restart();
    EXPECT_EQ(group.writeIndex.lane(3), 0);
    EXPECT_FALSE(group.wrapped.any());
    group.detach();
    EXPECT_EQ(group.lanes[2], nullptr);
    EXPECT_EQ(group.maxDelay.lane(2), 0.0f);
}

} // namespace
} // namespace OV::HALVION
