// The sample-format kinds and conversion kernels against a scalar reference written from the rules:
// the scale constants, clipping, the rounding of each kernel (toward zero, or to nearest in the 24-bit
// groups of four frames), the groups-and-tail split, and every kernel with and without SSE2 on random data,
// bit for bit.
#include "drivers/wasapi/SampleFormat_ZSA.h"

#include "abFramework/AudioBlock_AB.h"
#include "gp/SystemInfo_GP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;
using GP::SystemInfo::kFeatureSSE2;

// Checks sample conversion between interleaved device bytes and per-channel float buffers by
// running the kernels and a plain one-sample-at-a-time model on the same data. formatOf and
// sampleBytes turn a kind into the format and sample size of a call, Channels holds the float
// side, and refRead and refWrite give the expected values. The model has to be told two things the
// dispatch settles by itself: whether float input is clipped, and whether a frame lies in a group
// of four that rounds to nearest. Both are derived from grouped. The feature mask of the kernels
// is shared state, which the fixture saves and puts back around each test.
WaveFormatExtensible formatOf(SampleFormatKind kind, uint16_t channels) {
    switch (kind) {
    case SampleFormatKind::Int16:
        return makeExtensibleFormat(channels, 48000, 16, 16, 0, KSDATAFORMAT_SUBTYPE_PCM);
    case SampleFormatKind::Int24:
        return makeExtensibleFormat(channels, 48000, 24, 24, 0, KSDATAFORMAT_SUBTYPE_PCM);
    case SampleFormatKind::Int24In32:
        return makeExtensibleFormat(channels, 48000, 32, 24, 0, KSDATAFORMAT_SUBTYPE_PCM);
    case SampleFormatKind::Float32:
        return makeExtensibleFormat(channels, 48000, 32, 32, 0, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    default:
        return makeExtensibleFormat(channels, 48000, 32, 32, 0, KSDATAFORMAT_SUBTYPE_PCM);
    }
}

// Size of one interleaved sample in device memory. Int24 is packed into 3 bytes, while Int24In32
// and Float32 take the fallback of 4.
uint32_t sampleBytes(SampleFormatKind kind) {
    return kind == SampleFormatKind::Int16 ? 2 : kind == SampleFormatKind::Int24 ? 3 : 4;
}

// ---- the reference, one sample at a time ----

const float fromInt16 = 0x1.0002p-15f;   // 0x38000100
// The float nearest to 1/8388607, just as the constant above is nearest to 1/32767. The largest
// code therefore reads as exactly 1.0 after rounding, and the most negative code, which has no
// positive counterpart, reads slightly below -1.0.
const float fromInt24 = 0x1.000002p-23f; // 0x34000001

// NaN has to be tested by itself, since each ordered comparison with it is false and it would fall
// through unchanged. It ends at -1.0, the same as anything below the range.
float refClip(float x) {
    if (std::isnan(x) || x < -1.0f) return -1.0f;
    return x > 1.0f ? 1.0f : x;
}

// Expected float for the sample at p. Integer kinds are scaled but not clipped, so the lowest
// Int16 code gives about -1.00003. clipFloat matters only for Float32, where the group kernels
// pass values through and the general one clips.
float refRead(SampleFormatKind kind, const uint8_t* p, bool clipFloat) {
    switch (kind) {
    case SampleFormatKind::Int16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return float(v) * fromInt16;
    }
    case SampleFormatKind::Int24: {
        // Joins three little-endian bytes, then sign-extends by subtracting 2^24 when bit 23 is
        // set: 00 00 80 gives 0x800000, which becomes -8388608.
        int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        if (v & 0x800000) v -= 0x1000000;
        return float(v) * fromInt24;
    }
    case SampleFormatKind::Int24In32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        // Division truncates toward zero, so a negative value with a remainder needs one less to
        // act like an arithmetic shift right by 8. For v = -1 the quotient is 0 and the correction
        // gives -1. The low byte is dropped this way for both signs.
        return float(v / 256 - (v < 0 && v % 256 != 0 ? 1 : 0)) * fromInt24;
    }
    default: {
        float v;
        std::memcpy(&v, p, 4);
        return clipFloat ? refClip(v) : v;
    }
    }
}

// Expected device bytes for one float. Clipping comes first, so NaN and out-of-range input never
// reach the integer casts, and the lowest codes written are -32767 and -8388607. nearest has an
// effect on the two 24-bit kinds alone; Int16 truncates and Float32 stores the clipped value.
void refWrite(SampleFormatKind kind, uint8_t* p, float x, bool nearest) {
    const float c = refClip(x);
    switch (kind) {
    case SampleFormatKind::Int16: {
        const int16_t v = int16_t(std::trunc(c * 32767.0f));
        std::memcpy(p, &v, 2);
        return;
    }
    case SampleFormatKind::Int24:
    case SampleFormatKind::Int24In32: {
        const float scaled = c * 8388607.0f;
        // nearbyint follows the current rounding mode, by default ties to even. 0.5 scales to
        // exactly 4194303.5, which becomes 4194304 to nearest and 4194303 when truncated, so a
        // half-scale sample tells the two kinds of kernel apart.
        const int32_t v = int32_t(nearest ? std::nearbyint(scaled) : std::trunc(scaled));
        if (kind == SampleFormatKind::Int24) {
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        } else {
            // The 24 valid bits sit at the top of the container and the low byte is zero. Shifting
            // as unsigned keeps negative codes well defined: -8388607 becomes 0x80000100.
            const uint32_t w = uint32_t(v) << 8;
            std::memcpy(p, &w, 4);
        }
        return;
    }
    default:
        std::memcpy(p, &c, 4);
        return;
    }
}

// Whether the dispatch uses a group kernel for this channel count.
bool grouped(uint32_t features, uint32_t channels) {
    // Two and four channels are the layouts with a group kernel, and they need SSE2. Other counts
    // take the general kernel whatever the mask says.
    return (features & kFeatureSSE2) != 0 && (channels == 2 || channels == 4);
}

// Channel buffers as the device has them (32-byte aligned), filled with a marker.
struct Channels {
    // At least one frame is allocated, so a zero-frame conversion still gets real channel
    // pointers. The marker 7.0 is a value none of the test inputs convert to, which makes an
    // untouched sample recognizable.
    Channels(uint32_t count, uint32_t frames) {
        block.allocateChannels(count, frames == 0 ? 1 : frames);
        for (uint32_t c = 0; c < count; ++c)
            std::fill_n(block.channel(c), frames == 0 ? 1 : frames, 7.0f);
    }
    float* const* pointers() { return block.channels(); }
    float at(uint32_t c, uint32_t f) { return block.channel(c)[f]; }
    AB::AudioBlock block;
};

// The feature mask outlives a single test, so the value found at the start is restored at the end.
// Without that, a test that turned SSE2 off would leave later tests on the general kernels.
class SampleFormat : public ::testing::Test {
protected:
    void SetUp() override { saved = DETAIL::conversionFeatures(); }
    void TearDown() override { DETAIL::setConversionFeatures(saved); }
    // Replaces the whole mask rather than changing one bit, so the kernels see SSE2 alone or no
    // feature at all, whatever the machine offers.
    static void useSse2(bool on) { DETAIL::setConversionFeatures(on ? kFeatureSSE2 : 0); }
    uint32_t saved = 0;
};

// The kind depends on tag, subtype, container size and valid bits together. PCM needs one of three
// exact size pairs, so 32/32 and 24/20 are refused, while a float subtype is accepted at 64 bits
// as well as 32.
TEST_F(SampleFormat, KindsFromTheFormat) {
    struct Case {
        uint16_t tag;
        AudioGuid sub;
        uint16_t container;
        uint16_t valid;
        SampleFormatKind kind;
    };
    // Shares its tail with the standard PCM and float subtypes and differs in the first field, so
    // a comparison that skipped that field would wrongly accept it.
    const AudioGuid other{0x00000002, 0, 0x10, {0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71}};
    const Case cases[] = {
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_PCM, 16, 16, SampleFormatKind::Int16},
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_PCM, 24, 24, SampleFormatKind::Int24},
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_PCM, 32, 24, SampleFormatKind::Int24In32},
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 32, 32, SampleFormatKind::Float32},
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 64, 64, SampleFormatKind::Float32},
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_PCM, 32, 32, SampleFormatKind::none},
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_PCM, 32, 16, SampleFormatKind::none},
        {WAVE_FORMAT_EXTENSIBLE, KSDATAFORMAT_SUBTYPE_PCM, 24, 20, SampleFormatKind::none},
        {WAVE_FORMAT_EXTENSIBLE, other, 16, 16, SampleFormatKind::none},
        {WAVE_FORMAT_PCM, KSDATAFORMAT_SUBTYPE_PCM, 16, 16, SampleFormatKind::none},
        {WAVE_FORMAT_IEEE_FLOAT, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 32, 32, SampleFormatKind::none},
    };
    for (const Case& c : cases) {
        WaveFormatExtensible f = makeExtensibleFormat(2, 48000, c.container, c.valid, 3, c.sub);
        // Set after the format is built, so that the plain PCM and float tags are paired with a
        // matching subtype and size. Those two cases can then only fail on the tag.
        f.formatTag = c.tag;
        EXPECT_EQ(sampleFormatKind(f), c.kind) << c.tag << " " << c.container << "/" << c.valid;
    }
}

// Known codes with their expected floats, on both kernel families. EXPECT_FLOAT_EQ allows 4 units
// in the last place; the comparison with the reference further down checks exact bits.
TEST_F(SampleFormat, ScaleConstantsOnInput) {
    struct Case {
        SampleFormatKind kind;
        std::vector<uint8_t> bytes;
        float value;
    };
    // Bytes are little-endian. 00 40 is 16384, and 16384/32767 is 0.50001526, not 0.5, because the
    // divisor is the largest positive code. The most negative codes come out below -1.0, which
    // shows that integer input is not clipped.
    const Case cases[] = {
        {SampleFormatKind::Int16, {0x00, 0x40}, 0.50001526f},
        {SampleFormatKind::Int16, {0xFF, 0x7F}, 1.0f},
        {SampleFormatKind::Int16, {0x00, 0x80}, -1.0000305f},
        {SampleFormatKind::Int24, {0xFF, 0xFF, 0x7F}, 1.0f},
        {SampleFormatKind::Int24, {0x00, 0x00, 0x80}, -1.00000012f},
        {SampleFormatKind::Int24In32, {0x00, 0xFF, 0xFF, 0x7F}, 1.0f},
        // The lowest byte is ignored.
        {SampleFormatKind::Int24In32, {0xAB, 0xFF, 0xFF, 0x7F}, 1.0f},
        {SampleFormatKind::Int24In32, {0x00, 0x00, 0x00, 0x80}, -1.00000012f},
    };
    for (bool sse2 : {false, true}) {
        useSse2(sse2);
        for (const Case& c : cases) {
            for (uint16_t channels : {1, 2, 3, 4}) {
                // Five frames: a whole group and a trailing frame, all holding the same sample.
                std::vector<uint8_t> device;
                for (int i = 0; i < 5 * channels; ++i)
                    device.insert(device.end(), c.bytes.begin(), c.bytes.end());
                Channels out(channels, 5);
                convertFromDevice(nullptr, out.pointers(), device.data(), 5, channels,
                                  formatOf(c.kind, channels));
                for (uint32_t ch = 0; ch < channels; ++ch)
                    for (uint32_t f = 0; f < 5; ++f)
                        EXPECT_FLOAT_EQ(out.at(ch, f), c.value)
                            << int(c.kind) << " ch " << channels << " sse2 " << sse2;
            }
        }
    }
}

TEST_F(SampleFormat, FloatInputIsClippedOnlyByTheGeneralKernel) {
    struct Case {
        bool sse2;
        uint16_t channels;
        float value;
    };
    const Case cases[] = {
        {true, 2, 1.25f}, {true, 4, 1.25f}, {true, 3, 1.0f},
        {false, 2, 1.0f}, {false, 4, 1.0f}, {true, 1, 1.0f},
    };
    for (const Case& c : cases) {
        useSse2(c.sse2);
        std::vector<float> device(std::size_t(6) * c.channels, 1.25f);
        Channels out(c.channels, 6);
        convertFromDevice(nullptr, out.pointers(), reinterpret_cast<const uint8_t*>(device.data()), 6,
                          c.channels, formatOf(SampleFormatKind::Float32, c.channels));
        for (uint32_t ch = 0; ch < c.channels; ++ch)
            for (uint32_t f = 0; f < 6; ++f)
                EXPECT_EQ(out.at(ch, f), c.value) << c.channels << " sse2 " << c.sse2;
    }
}

// Output of one value in every frame of every channel, frame by frame as the device gets it.
std::vector<int32_t> writeConstant(SampleFormatKind kind, uint16_t channels, uint32_t frames, float value) {
    Channels in(channels, frames);
    for (uint32_t c = 0; c < channels; ++c)
        std::fill_n(in.block.channel(c), frames, value);
    const uint32_t bytes = sampleBytes(kind);
    // Prefilled with 0xEE so that a byte the kernel skips shows up as a wrong sample instead of a
    // plausible zero.
    std::vector<uint8_t> device(std::size_t(frames) * channels * bytes, 0xEE);
    const AB::AudioBlock& block = in.block;
    renderToDevice(kind, block.channels(), device.data(), frames, channels);
    std::vector<int32_t> samples;
    for (std::size_t i = 0; i < std::size_t(frames) * channels; ++i) {
        const uint8_t* p = device.data() + i * bytes;
        // Each kind is widened to int32 with its sign. Int24 is moved to the top of the word and
        // shifted back arithmetically: 01 00 80 becomes 0x80000100 and then -8388607. The 32-bit
        // kind is returned whole, so a low byte that is not zero is noticed too.
        if (kind == SampleFormatKind::Int16)
            samples.push_back(int16_t(p[0] | (p[1] << 8)));
        else if (kind == SampleFormatKind::Int24)
            samples.push_back(int32_t(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) << 8) >> 8);
        else
            samples.push_back(int32_t(uint32_t(p[0]) | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)));
    }
    return samples;
}

// Pins the rounding rule with constants: truncation everywhere except in the 24-bit groups of
// four. Int16 therefore has the same value in both columns, and 0.5 and -0.5 are the inputs that
// separate the columns for 24 bits.
TEST_F(SampleFormat, OutputScalingAndRounding) {
    struct Case {
        SampleFormatKind kind;
        float value;
        int32_t general;  // general kernels and trailing frames
        int32_t inGroups; // the frames of the groups of four
    };
    const float nan = std::nanf("");
    // Out-of-range values and NaN are clipped before scaling. For Int24In32, -2.0 becomes -1.0,
    // then -8388607, then 0x80000100 once shifted up, so the low byte stays zero for negative
    // samples as well.
    const Case cases[] = {
        {SampleFormatKind::Int16, 0.5f, 16383, 16383},
        {SampleFormatKind::Int16, 1.5f, 32767, 32767},
        {SampleFormatKind::Int16, -1.5f, -32767, -32767},
        {SampleFormatKind::Int16, nan, -32767, -32767},
        {SampleFormatKind::Int24, 0.5f, 4194303, 4194304},
        {SampleFormatKind::Int24, -0.5f, -4194303, -4194304},
        {SampleFormatKind::Int24, 1.0f, 8388607, 8388607},
        {SampleFormatKind::Int24, nan, -8388607, -8388607},
        {SampleFormatKind::Int24In32, 0.5f, 4194303 << 8, 4194304 << 8},
        {SampleFormatKind::Int24In32, 1.0f, 0x7FFFFF00, 0x7FFFFF00},
        {SampleFormatKind::Int24In32, -2.0f, int32_t(0x80000100u), int32_t(0x80000100u)},
    };
    for (const Case& c : cases) {
        for (bool sse2 : {false, true}) {
            useSse2(sse2);
            for (uint16_t channels : {1, 2, 3, 4}) {
                // Seven frames: a group of four and three trailing frames.
                const std::vector<int32_t> samples = writeConstant(c.kind, channels, 7, c.value);
                for (uint32_t f = 0; f < 7; ++f)
                    for (uint32_t ch = 0; ch < channels; ++ch) {
                        // Nearest rounding is expected in frames 0 to 3 when a group kernel runs.
                        // Frames 4 to 6 are its tail and truncate like the general kernel.
                        const bool group = grouped(sse2 ? kFeatureSSE2 : 0, channels) && f < 4;
                        EXPECT_EQ(samples[f * channels + ch], group ? c.inGroups : c.general)
                            << int(c.kind) << " " << c.value << " frame " << f << " of " << channels
                            << " sse2 " << sse2;
                    }
            }
        }
    }
}

// 1.0 scales to 0x7FFFFF, which sits in the container as 0x7FFFFF00 and so in memory as 00 FF FF
// 7F. Four frames are exactly one group, leaving no tail.
TEST_F(SampleFormat, Int24In32FullScaleBytes) {
    const uint8_t full[4] = {0x00, 0xFF, 0xFF, 0x7F};
    for (bool sse2 : {false, true}) {
        useSse2(sse2);
        for (uint16_t channels : {1, 2, 4}) {
            Channels in(channels, 4);
            for (uint32_t c = 0; c < channels; ++c)
                std::fill_n(in.block.channel(c), 4, 1.0f);
            std::vector<uint8_t> device(std::size_t(16) * channels);
            renderToDevice(SampleFormatKind::Int24In32, in.block.channels(), device.data(), 4, channels);
            for (std::size_t i = 0; i < device.size(); i += 4)
                EXPECT_EQ(std::memcmp(device.data() + i, full, 4), 0) << channels << " sse2 " << sse2;
        }
    }
}

TEST_F(SampleFormat, TheNamedKernelsOfAStereoBlockOfSevenFrames) {
    // One group of four frames, then three single frames, in each direction.
    Channels in(2, 7);
    for (uint32_t f = 0; f < 7; ++f) {
        in.block.channel(0)[f] = 0.5f;
        in.block.channel(1)[f] = -0.5f;
    }
    std::vector<uint8_t> device(7 * 2 * 3);
    // Called by name and not through the dispatch, so the feature mask plays no part and the test
    // does not set it.
    interleaveStereoInt24(in.block.channels(), device.data(), 7);
    std::vector<uint8_t> expected(device.size());
    for (uint32_t f = 0; f < 7; ++f) {
        // The flag f < 4 gives the group rounding to frames 0 to 3 and truncation to the last
        // three. The right sample follows the left by 3 bytes in each 6-byte frame.
        refWrite(SampleFormatKind::Int24, &expected[f * 6], 0.5f, f < 4);
        refWrite(SampleFormatKind::Int24, &expected[f * 6 + 3], -0.5f, f < 4);
    }
    EXPECT_EQ(device, expected);

    Channels back(2, 7);
    deinterleaveStereoInt24(back.pointers(), device.data(), 7);
    for (uint32_t f = 0; f < 7; ++f) {
        EXPECT_EQ(back.at(0, f), refRead(SampleFormatKind::Int24, &device[f * 6], false));
        EXPECT_EQ(back.at(1, f), refRead(SampleFormatKind::Int24, &device[f * 6 + 3], false));
    }
    // Literal codes for one group frame and one trailing frame, so the result does not rest on
    // refWrite and refRead agreeing with each other.
    EXPECT_EQ(back.at(0, 0), float(4194304) * fromInt24);
    EXPECT_EQ(back.at(0, 6), float(4194303) * fromInt24);
}

// An unsupported kind must leave the destination alone in both directions: the float buffers keep
// their 7.0 marker and the device bytes their 0x5A fill.
TEST_F(SampleFormat, KindNoneConvertsNothing) {
    // formatOf falls to its default branch here and builds 32-bit PCM with 32 valid bits, one of
    // the combinations KindsFromTheFormat expects to have no kind.
    const WaveFormatExtensible none = formatOf(SampleFormatKind::none, 2);
    for (bool sse2 : {false, true}) {
        useSse2(sse2);
        for (uint16_t channels : {1, 2, 4}) {
            std::vector<uint8_t> device(std::size_t(8) * channels * 4, 0x5A);
            Channels out(channels, 8);
            convertFromDevice(nullptr, out.pointers(), device.data(), 8, channels, none);
            for (uint32_t c = 0; c < channels; ++c)
                EXPECT_EQ(out.at(c, 3), 7.0f);
            renderToDevice(SampleFormatKind::none, out.block.channels(), device.data(), 8, channels);
            convertToDevice(SampleFormatKind::none, out.block.channels(), device.data(), 8, channels);
            EXPECT_EQ(device, std::vector<uint8_t>(device.size(), 0x5A));
        }
    }
    Channels out(2, 8);
    // The source is null, so the kind has to be checked before any sample is read.
    deinterleaveStereo(SampleFormatKind::none, out.pointers(), nullptr, 8);
    EXPECT_EQ(out.at(1, 7), 7.0f);
}

// Random device bytes and random floats with the awkward values mixed in.
std::vector<uint8_t> randomDeviceBytes(std::mt19937& rng, SampleFormatKind kind, std::size_t samples) {
    std::vector<uint8_t> bytes(samples * sampleBytes(kind));
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : bytes)
        b = uint8_t(byte(rng));
    // Raw random bytes would rarely make useful floats, so for this kind they are overwritten with
    // values in and just beyond the clipping range.
    if (kind == SampleFormatKind::Float32) {
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        const float specials[] = {1.0f, -1.0f, 0.0f, -0.0f, 1.25f, std::nanf(""), -INFINITY, INFINITY};
        for (std::size_t i = 0; i < samples; ++i) {
            // One sample in seven is a special value, taken in turn: index 3 gets 1.0, index 10
            // gets -1.0, and after eight of them the list starts again at index 59.
            const float v = i % 7 == 3 ? specials[(i / 7) % 8] : value(rng);
            std::memcpy(&bytes[i * 4], &v, 4);
        }
    }
    return bytes;
}

// The index picks the category: of five consecutive indices one is near a rounding tie, one is a
// special value and three are uniform in a range wide enough to need clipping.
float randomSample(std::mt19937& rng, std::size_t i) {
    std::uniform_real_distribution<float> value(-1.5f, 1.5f);
    std::uniform_int_distribution<int> code(-8388608, 8388607);
    switch (i % 5) {
    case 1:
        // Scaling by 8388607 brings this back close to a code plus one half, where truncation and
        // rounding to nearest differ and a small arithmetic deviation would change the written
        // code.
        return (float(code(rng)) + 0.5f) / 8388607.0f; // near a rounding tie of the 24-bit scale
    case 3: {
        const float specials[] = {1.0f, -1.0f, 0.0f, -0.0f, 1.5f, -1.5f, std::nanf(""), 0.5f, -0.5f};
        return specials[(i / 5) % 9];
    }
    default:
        return value(rng);
    }
}

// Each mask, kind, channel count and frame count is run in both directions. The frame counts lie
// on and beside multiples of four, so there are runs with no frame, a tail alone, groups alone and
// both together.
TEST_F(SampleFormat, EveryKernelMatchesTheReferenceBitForBit) {
    // The fixed seed draws the same data on each run with a given standard library, so a failing
    // combination can be repeated.
    std::mt19937 rng(31);
    const SampleFormatKind kinds[] = {SampleFormatKind::Int16, SampleFormatKind::Int24,
                                      SampleFormatKind::Int24In32, SampleFormatKind::Float32};
    const uint16_t channelCounts[] = {1, 2, 3, 4, 5, 6, 8, 10, 11};
    const uint32_t frameCounts[] = {0, 1, 3, 4, 5, 7, 8, 480, 483};
    for (uint32_t features : {kFeatureSSE2, 0u}) {
        DETAIL::setConversionFeatures(features);
        for (SampleFormatKind kind : kinds) {
            const uint32_t bytes = sampleBytes(kind);
            for (uint16_t channels : channelCounts) {
                const bool group = grouped(features, channels);
                for (uint32_t frames : frameCounts) {
                    const std::string where = "kind " + std::to_string(int(kind)) + ", " +
                                              std::to_string(channels) + " channels, " +
                                              std::to_string(frames) + " frames, sse2 " +
                                              std::to_string(features != 0);
                    // Device to float.
                    const std::vector<uint8_t> device =
                        randomDeviceBytes(rng, kind, std::size_t(frames) * channels);
                    Channels out(channels, frames);
                    convertFromDevice(nullptr, out.pointers(), device.data(), frames, channels,
                                      formatOf(kind, channels));
                    // Mismatches are counted and reported once per combination, which keeps a
                    // broken kernel from printing a failure for each sample.
                    int mismatches = 0;
                    for (uint32_t f = 0; f < frames; ++f)
                        for (uint32_t c = 0; c < channels; ++c) {
                            // Clipping of float input is expected exactly where no group kernel
                            // runs; for the integer kinds the flag changes nothing.
                            const float want =
                                refRead(kind, &device[(std::size_t(f) * channels + c) * bytes], !group);
                            // Comparing bits tells -0.0 from 0.0, which == would not. Two NaNs
                            // count as equal whatever their payload.
                            if (std::bit_cast<uint32_t>(out.at(c, f)) != std::bit_cast<uint32_t>(want) &&
                                !(std::isnan(want) && std::isnan(out.at(c, f))))
                                ++mismatches;
                        }
                    EXPECT_EQ(mismatches, 0) << "from device, " << where;

                    // Float to device.
                    Channels in(channels, frames);
                    // Stepping the index by 13 per frame and 1 per channel moves ties and special
                    // values across channels and across positions within a group.
                    for (uint32_t c = 0; c < channels; ++c)
                        for (uint32_t f = 0; f < frames; ++f)
                            in.block.channel(c)[f] = randomSample(rng, f * 13 + c);
                    std::vector<uint8_t> written(std::size_t(frames) * channels * bytes, 0xEE);
                    renderToDevice(kind, in.block.channels(), written.data(), frames, channels);
                    std::vector<uint8_t> expected(written.size());
                    // Rounds down to whole groups: 483 frames give 480, 7 give 4 and 3 give 0.
                    // Frames from there on are expected to truncate.
                    const uint32_t groupedFrames = group ? frames / 4 * 4 : 0;
                    const bool nearest =
                        kind == SampleFormatKind::Int24 || kind == SampleFormatKind::Int24In32;
                    for (uint32_t f = 0; f < frames; ++f)
                        for (uint32_t c = 0; c < channels; ++c)
                            refWrite(kind, &expected[(std::size_t(f) * channels + c) * bytes], in.at(c, f),
                                     nearest && f < groupedFrames);
                    EXPECT_EQ(written, expected) << "to device, " << where;

                    // The general dispatch for any count.
                    std::vector<uint8_t> general(written.size(), 0xEE);
                    // Called directly, convertToDevice truncates in each frame even with SSE2 on
                    // and 2 or 4 channels, where renderToDevice rounds its groups to nearest. The
                    // two may therefore differ on the same input, and each has its own expected
                    // bytes.
                    convertToDevice(kind, in.block.channels(), general.data(), frames, channels);
                    std::vector<uint8_t> truncated(written.size());
                    for (uint32_t f = 0; f < frames; ++f)
                        for (uint32_t c = 0; c < channels; ++c)
                            refWrite(kind, &truncated[(std::size_t(f) * channels + c) * bytes], in.at(c, f),
                                     false);
                    EXPECT_EQ(general, truncated) << "general, " << where;
                }
            }
        }
    }
}

TEST_F(SampleFormat, UnalignedChannelBuffersAreWrittenToo) {
    // A channel array that starts one float into the buffers: the group kernels still convert it.
    useSse2(true);
    AB::AudioBlock block;
    block.allocateChannels(4, 16);
    // Starting one float in takes the pointers off their 32-byte alignment. Eight frames from
    // index 1 end at index 8, within the 16 allocated.
    float* shifted[4] = {block.channel(0) + 1, block.channel(1) + 1, block.channel(2) + 1,
                         block.channel(3) + 1};
    std::vector<int16_t> device(8 * 4);
    for (std::size_t i = 0; i < device.size(); ++i)
        device[i] = int16_t(i * 100);
    convertFromDevice(nullptr, shifted, reinterpret_cast<const uint8_t*>(device.data()), 8, 4,
                      formatOf(SampleFormatKind::Int16, 4));
    // Each interleaved sample has its own value, 100 times its index, so swapped channels or
    // shifted frames cannot pass unnoticed.
    for (uint32_t f = 0; f < 8; ++f)
        for (uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ(shifted[c][f], float(int16_t((f * 4 + c) * 100)) * fromInt16);
}

} // namespace
} // namespace OV::ZSA
