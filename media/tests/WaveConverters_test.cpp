// The WAVE sample converters, sample by sample at the edges of each width.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "abFramework/AudioBlock_AB.h"
#include "media/WaveStreamTools_MEDIA.h"

using OV::AB::AudioBlock;
using OV::MEDIA::DETAIL::SampleConverter;
using OV::MEDIA::DETAIL::WaveStreamTools;

namespace {

// Runs one converter on a single channel and copies the samples out, since the block's memory ends
// with this function.
std::vector<float> convertMono(SampleConverter convert, const std::vector<uint8_t>& bytes, uint32_t frames) {
    AudioBlock block;
    EXPECT_TRUE(block.allocateChannels(1, frames));
    convert(bytes.data(), 1, block, 0, frames);
    return std::vector<float>(block.channel(0), block.channel(0) + frames);
}

} // namespace

// The 8-bit and 16-bit scales divide by 127 and 32767, so 255 lands a little above 1 and -32768 a
// little below -1. The wider integers use powers of two and reach exactly -1. 20-bit samples fill
// three bytes and scale like 24-bit ones. Float samples pass unclipped, as 1.5 shows.
TEST(WaveConverters, EachWidthScalesToFloat) {
    struct Case {
        uint32_t bits, tag;
        std::vector<uint8_t> bytes;
        std::vector<float> samples;
    } cases[] = {
        {8, 1, {0, 127, 255}, {-1.0f, 0.0f, 255.0f * (1.0f / 127.0f) - 1.0f}},
        {16, 1, {0x00, 0x00, 0xFF, 0x7F, 0x01, 0x80, 0x00, 0x80}, {0.0f, 1.0f, -1.0f, -32768.0f / 32767.0f}},
        {24,
         1,
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00},
         {-1.0f, 8388607.0f / 8388608.0f, 0x1p-23f}},
        {20, 1, {0xF0, 0xFF, 0x7F, 0x10, 0x00, 0x00}, {0x7FFFF0p-23f, 0x10p-23f}},
        {32,
         1,
         {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF},
         {-1.0f, 0.5f, -0x1p-31f}},
        {32, 3, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0xBF}, {1.5f, -1.0f}},
    };
    for (const Case& c : cases) {
        SampleConverter convert = WaveStreamTools::converterFor(c.bits, c.tag);
        ASSERT_NE(convert, nullptr) << c.bits;
        const std::vector<float> got = convertMono(convert, c.bytes, uint32_t(c.samples.size()));
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_EQ(got[i], c.samples[i]) << c.bits << "-bit tag " << c.tag << " sample " << i;
    }
}

TEST(WaveConverters, UnsupportedWidthsHaveNoConverter) {
    for (uint32_t bits : {0u, 4u, 12u, 48u, 64u})
        EXPECT_EQ(WaveStreamTools::converterFor(bits, 1), nullptr) << bits;
    EXPECT_EQ(WaveStreamTools::converterFor(64, 3), nullptr);
}

TEST(WaveConverters, ChannelsAreMatchedBetweenFileAndBlock) {
    // Three file channels of 16-bit samples, two frames.
    const std::vector<uint8_t> bytes = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    const float s = 1.0f / 32767.0f;

    // With fewer channels in the block, the first file channel is kept, but the step still covers
    // all three: samples 1 and 4.
    AudioBlock mono;
    ASSERT_TRUE(mono.allocateChannels(1, 2));
    WaveStreamTools::convertInt16(bytes.data(), 3, mono, 0, 2);
    EXPECT_EQ(mono.channel(0)[0], 1 * s);
    EXPECT_EQ(mono.channel(0)[1], 4 * s);

    AudioBlock wide;
    ASSERT_TRUE(wide.allocateChannels(4, 2));
    // Marks the channel the file cannot fill; the converter must leave it as it was.
    wide.channel(3)[0] = wide.channel(3)[1] = 42.0f;
    WaveStreamTools::convertInt16(bytes.data(), 3, wide, 0, 2);
    EXPECT_EQ(wide.channel(2)[1], 6 * s);
    EXPECT_EQ(wide.channel(3)[0], 42.0f);
    EXPECT_EQ(wide.channel(3)[1], 42.0f);
}

TEST(WaveConverters, WritingDropsTheCachedPeak) {
    const std::vector<uint8_t> bytes = {0xFF, 0x7F};
    AudioBlock block;
    ASSERT_TRUE(block.allocateChannels(1, 1));
    block.channel(0)[0] = 0.25f;
    // This call fills the cache and has to come before the conversion. Without the invalidation
    // the last check would still see 0.25.
    EXPECT_EQ(block.peak(0), 0.25f);
    WaveStreamTools::convertInt16(bytes.data(), 1, block, 0, 1);
    EXPECT_FALSE(block.channelRecord(0).peakValid);
    EXPECT_EQ(block.peak(0), 1.0f);
}
