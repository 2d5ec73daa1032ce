/*
 * Checks SampleConverter byte for byte against a plain reference written here, over combinations
 * of sample format and channel layout. Random samples are written into Buffers, converted once by
 * the reference functions and once by the table entry under test, and the two destinations are
 * compared whole. convertRef covers one channel into one, and meanRef covers two channels joined
 * into one, where the order of rounding differs from pair to pair. Further tests pin known values,
 * unsupported requests and selection by number, and compare integer to float with sox where it is
 * installed.
 */
#include "abFramework/SampleConverter_AB.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using OV::AB::SampleConverter;

namespace {

// The test's own description of the formats, written apart from the converters.
enum Format { i8, i16, i24, i32, f32 };
// The order of both enums matters: the arrays below are indexed by them, and the loops run from
// the first enumerator to the last.
enum Layout { one, twoBuffers, interleaved };

const char* formatName[] = {"int8", "int16", "int24", "int32", "float32"};
const char* layoutName[] = {"one", "two buffers", "interleaved"};
constexpr std::size_t bytesOf[] = {1, 2, 3, 4, 4};
// The last two formats both have 32 bits, so the converter also needs the separate float flag to
// tell them apart.
constexpr int bitsOf[] = {8, 16, 24, 32, 32};

// The converter describes a layout by two numbers. Two buffers and interleaved share kind 2 and
// are told apart by subKind, 0 for the former and 1 for the latter.
int32_t layoutKind(Layout l) {
    return l == one ? 1 : 2;
}
uint8_t subKind(Layout l) {
    return l == interleaved ? 1 : 0;
}

// Tells whether the converter should offer a combination. Fourteen format pairs exist for all nine
// layout pairs, which is 126; int24 to int24 and float32 to int24 add three each, which gives the
// 132 rows counted below.
bool rowExists(Format s, Layout sl, Format d, Layout dl) {
    // Rows without a layout restriction exist for all nine layout pairs.
    switch (s) {
    case i8:
        return d == i8 || d == i16 || d == f32;
    case i16:
        return d == i16 || d == i32 || d == f32;
    case i24:
        // An int24 copy needs the same layout on both sides.
        if (d == i24) return sl == dl;
        return d == i16 || d == f32;
    case i32:
        return d == i16 || d == i32 || d == f32;
    case f32:
        if (d == i24)
            return (sl == one && dl == one) || (sl == one && dl == twoBuffers) ||
                   (sl == twoBuffers && dl == one);
        return d == i16 || d == i32 || d == f32;
    }
    return false;
}

// A sample as the reference sees it: an integer value or a float.
struct Sample {
    int64_t i = 0;
    float f = 0.0f;
};

// Builds the value from single bytes, least significant first, so `p` needs no alignment.
Sample readSample(Format fmt, const uint8_t* p) {
    Sample s;
    switch (fmt) {
    case i8:
        s.i = int8_t(p[0]);
        break;
    case i16:
        s.i = int16_t(p[0] + 256 * p[1]);
        break;
    case i24: {
        const int64_t u = p[0] + 256 * p[1] + 65536 * p[2];
        // The sign is restored by hand for 24 bits: bytes 00 00 80 make 8388608, and less 16777216
        // that is -8388608.
        s.i = u >= 0x800000 ? u - 0x1000000 : u;
        break;
    }
    case i32:
        s.i = int32_t(uint32_t(p[0]) + 256u * p[1] + 65536u * p[2] + 16777216u * p[3]);
        break;
    case f32:
        std::memcpy(&s.f, p, 4);
        break;
    }
    return s;
}

void writeSample(Format fmt, uint8_t* p, Sample s) {
    if (fmt == f32) {
        std::memcpy(p, &s.f, 4);
        return;
    }
    // Two's complement, least significant byte first, wrapped to the width.
    uint64_t u = uint64_t(s.i);
    // Higher bytes are simply dropped, so -1 becomes FF FF FF in int24.
    for (std::size_t k = 0; k < bytesOf[fmt]; ++k)
        p[k] = uint8_t(u >> (8 * k));
}

int64_t truncated(double x) {
    return int64_t(std::trunc(x));
}
// Rounds down where truncated rounds toward zero: -1 / 256 gives -1 here and 0 there. The
// references below depend on that difference for negative samples.
int64_t floorDiv256(int64_t x) {
    return int64_t(std::floor(double(x) / 256.0));
}
// Keeps the low 16 bits as a signed value, so 32768 would come back as -32768.
int64_t wrap16(int64_t x) {
    return int16_t(uint16_t(uint64_t(x)));
}
// The product is taken in float and then cut toward zero: 0.99999 gives 32766, and -1.0 gives
// -32767, not -32768.
int64_t floatToInt16(float x) {
    return wrap16(truncated(x * 32767.0f));
}
// The scale is 2^31 - 256, which a float holds exactly, so 1.0 stays within int32. The value 2^31
// - 1 would round up to 2^31 as a float and overflow.
int64_t floatToInt32(float x) {
    return truncated(x * 2147483392.0f);
}

// Converts one sample without mixing. Pairs without a rule fall through and return zero, so
// callers check rowExists first.
Sample convertRef(Format s, Format d, Sample x) {
    Sample r;
    if (s == d) return x;
    if (s == i8 && d == i16) r.i = x.i * 256;
    if (s == i8 && d == f32) r.f = float(x.i) / 128.0f;
    if (s == i16 && d == i32) r.i = x.i * 65536;
    if (s == i16 && d == f32) r.f = float(x.i) / 32768.0f;
    // This rounds down while int32 to int16 below cuts toward zero: -1 in int24 stays -1, but
    // -65535 in int32 becomes 0.
    if (s == i24 && d == i16) r.i = floorDiv256(x.i);
    if (s == i24 && d == f32) r.f = float(double(x.i * 256) / 2147483648.0);
    if (s == i32 && d == i16) r.i = truncated(double(x.i) / 65536.0);
    if (s == i32 && d == f32) r.f = float(double(x.i) / 2147483648.0);
    if (s == f32 && d == i16) r.i = floatToInt16(x.f);
    // Goes through the int32 value: 1.0 gives 2147483392, and divided by 256 that is 8388607, the
    // int24 maximum.
    if (s == f32 && d == i24) r.i = floorDiv256(floatToInt32(x.f));
    if (s == f32 && d == i32) r.i = floatToInt32(x.f);
    return r;
}

// Joins two channels into one. Where the halving and rounding happen changes the result, so each
// pair has its own formula and they must not be merged into one general mean.
Sample meanRef(Format s, Format d, Sample a, Sample b) {
    Sample r;
    if (s == d && s != f32) r.i = truncated(double(a.i + b.i) / 2.0);
    if (s == f32 && d == f32) r.f = (a.f + b.f) * 0.5f;
    // Scaled before halving, so the half survives: 127 and 126 give 253 x 256 / 2 = 32384, not 126
    // x 256 = 32256.
    if (s == i8 && d == i16) r.i = truncated(double(a.i + b.i) * 256.0 / 2.0);
    if (s == i8 && d == f32) r.f = float(a.i + b.i) / 256.0f;
    if (s == i16 && d == i32) r.i = (a.i + b.i) * 32768;
    if (s == i16 && d == f32) r.f = float(a.i + b.i) / 65536.0f;
    // Each side is halved and cut before the sum. Samples 768 and 1280 become 3 and 5, then 1 and
    // 2, so the result is 3 rather than the mean 4.
    if (s == i24 && d == i16) r.i = truncated(floorDiv256(a.i) / 2.0) + truncated(floorDiv256(b.i) / 2.0);
    if (s == i24 && d == f32) r.f = float(double(a.i * 256 + b.i * 256) / 4294967296.0);
    // Here both samples are first cut to 16 bits and the sum is halved once, so high parts 3 and 5
    // do give 4.
    if (s == i32 && d == i16) r.i = truncated((truncated(a.i / 65536.0) + truncated(b.i / 65536.0)) / 2.0);
    // Both values are rounded to float before they are added, and the sum is rounded again; adding
    // the integers first could give another last bit.
    if (s == i32 && d == f32) r.f = (float(a.i) + float(b.i)) * 0x1p-32f;
    if (s == f32 && d == i16) r.i = truncated(double(floatToInt16(a.f) + floatToInt16(b.f)) / 2.0);
    // The scale is half of 2147483392, so this halves and scales in one step, unlike the int16 and
    // int32 rows, which convert first and then take the mean.
    if (s == f32 && d == i24) r.i = floorDiv256(truncated((a.f + b.f) * 1073741696.0f));
    if (s == f32 && d == i32) r.i = truncated(double(floatToInt32(a.f) + floatToInt32(b.f)) / 2.0);
    return r;
}

// Channel buffers of one side: two for two buffers, one otherwise.
struct Buffers {
    Format format;
    Layout layout;
    std::vector<std::vector<uint8_t>> data;

    Buffers(Format f, Layout l, std::size_t frames, uint8_t fill) : format(f), layout(l) {
        // An interleaved frame holds both channels in the one buffer, so it takes twice the bytes.
        const std::size_t perFrame = bytesOf[f] * (l == interleaved ? 2 : 1);
        data.assign(l == twoBuffers ? 2 : 1, std::vector<uint8_t>(frames * perFrame, fill));
    }
    // Finds a sample's bytes. Interleaved channel 1 of frame 3 in int16 starts at (2 x 3 + 1) x 2
    // = byte 14. With layout `one` the channel is ignored.
    uint8_t* at(int channel, std::size_t frame) {
        if (layout == twoBuffers) return data[channel].data() + frame * bytesOf[format];
        if (layout == interleaved) return data[0].data() + (2 * frame + channel) * bytesOf[format];
        return data[0].data() + frame * bytesOf[format];
    }
    // The pointers lead into `data`, so they hold as long as this object lives and its vectors are
    // not resized. Interleaved data yields a single pointer.
    std::vector<void*> pointers() {
        std::vector<void*> p;
        for (auto& d : data)
            p.push_back(d.data());
        return p;
    }
};

Sample randomSample(Format fmt, std::mt19937& random) {
    Sample s;
    if (fmt == f32) {
        static const float specials[] = {-1.0f, 1.0f, 0.0f, -0.0f, 0.99999f, -0.99999f, 0.5f, 1e-30f, -1e-9f};
        // Nine of the 32 picks take a special value: the ends of the range, both zeros and numbers
        // close to an end or to zero. Floats stay within -1 to 1, so floatToInt32 cannot overflow.
        const uint32_t pick = random() % 32;
        s.f = pick < std::size(specials) ? specials[pick]
                                         : std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
        return s;
    }
    const int bits = bitsOf[fmt];
    const int64_t lowest = -(int64_t(1) << (bits - 1));
    const int64_t highest = (int64_t(1) << (bits - 1)) - 1;
    // The picks 0 to 3 force the two extremes, 0 and -1, which a uniform draw over 32 bits would
    // hardly ever hit.
    const uint32_t pick = random() % 16;
    if (pick == 0)
        s.i = lowest;
    else if (pick == 1)
        s.i = highest;
    else if (pick == 2)
        s.i = 0;
    else if (pick == 3)
        s.i = -1;
    else
        s.i = std::uniform_int_distribution<int64_t>(lowest, highest)(random);
    return s;
}

void fillRandom(Buffers& b, std::size_t frames, std::mt19937& random) {
    // Samples are drawn frame by frame and channel by channel, so the two channels get different
    // data and a swap shows.
    const int channels = b.layout == one ? 1 : 2;
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            writeSample(b.format, b.at(c, f), randomSample(b.format, random));
}

struct ConversionRun {
    uint32_t sourceOffset, destinationOffset, frames;
};

TEST(SampleConverterTest, EveryRowMatchesTheReference) {
    std::mt19937 random(20240611);
    // The runs mix zero and nonzero offsets with odd lengths, a single frame and an empty run,
    // which must leave the destination untouched.
    const ConversionRun runs[] = {{0, 0, 64}, {3, 5, 37}, {1, 0, 1}, {0, 2, 7}, {0, 0, 0}, {5, 1, 203}};
    std::set<uint32_t> numbers;
    int rows = 0;
    for (int s = i8; s <= f32; ++s)
        for (int d = i8; d <= f32; ++d)
            for (int sl = one; sl <= interleaved; ++sl)
                for (int dl = one; dl <= interleaved; ++dl) {
                    const auto sf = Format(s), df = Format(d);
                    const auto sL = Layout(sl), dL = Layout(dl);
                    SCOPED_TRACE(testing::Message() << formatName[s] << " " << layoutName[sl] << " -> "
                                                    << formatName[d] << " " << layoutName[dl]);
                    SampleConverter converter;
                    // The converter is built for every combination, including those without a row,
                    // where its number has to be 0.
                    OV::AB::buildSampleConverterTable(converter, layoutKind(sL), subKind(sL), sf == f32,
                                                      bitsOf[sf], layoutKind(dL), subKind(dL), df == f32,
                                                      bitsOf[df]);
                    const bool exists = rowExists(sf, sL, df, dL);
                    ASSERT_EQ(converter.number != 0, exists);
                    if (exists) {
                        ++rows;
                        numbers.insert(converter.number);
                    }
                    for (const ConversionRun& run : runs) {
                        SCOPED_TRACE(testing::Message() << "offsets " << run.sourceOffset << "/"
                                                        << run.destinationOffset << " frames " << run.frames);
                        const std::size_t spare = 3;
                        // The frames around the run are filled with random samples too, so reading
                        // from a wrong offset gives wrong values and not silent zeros.
                        Buffers source(sf, sL, run.sourceOffset + run.frames + spare, 0);
                        fillRandom(source, run.sourceOffset + run.frames + spare, random);
                        // The destination starts as 0xA5 with three spare frames behind the run.
                        // `expected` is a copy of it, so bytes outside the run must still be 0xA5
                        // afterwards.
                        Buffers actual(df, dL, run.destinationOffset + run.frames + spare, 0xA5);
                        Buffers expected = actual;
                        // Without a row, `expected` keeps its fill, which makes the comparison
                        // below check that the call writes nothing.
                        if (exists) {
                            for (uint32_t f = 0; f < run.frames; ++f) {
                                const std::size_t from = run.sourceOffset + f, to = run.destinationOffset + f;
                                // One source channel is written to both destination channels, two
                                // into one take meanRef, and two into two convert channel by
                                // channel.
                                if (sL == one) {
                                    const Sample y = convertRef(sf, df, readSample(sf, source.at(0, from)));
                                    for (int c = 0; c < (dL == one ? 1 : 2); ++c)
                                        writeSample(df, expected.at(c, to), y);
                                } else if (dL == one) {
                                    writeSample(df, expected.at(0, to),
                                                meanRef(sf, df, readSample(sf, source.at(0, from)),
                                                        readSample(sf, source.at(1, from))));
                                } else {
                                    for (int c = 0; c < 2; ++c)
                                        writeSample(df, expected.at(c, to),
                                                    convertRef(sf, df, readSample(sf, source.at(c, from))));
                                }
                            }
                        }
                        std::vector<void*> in = source.pointers();
                        std::vector<void*> out = actual.pointers();
                        converter(in.data(), run.sourceOffset, out.data(), run.destinationOffset, run.frames);
                        // Whole buffers are compared as bytes, so a lost sign on -0.0 or a write
                        // outside the run counts as a failure.
                        for (std::size_t b = 0; b < actual.data.size(); ++b)
                            for (std::size_t k = 0; k < actual.data[b].size(); ++k)
                                ASSERT_EQ(int(actual.data[b][k]), int(expected.data[b][k]))
                                    << "buffer " << b << " byte " << k;
                    }
                }
    EXPECT_EQ(rows, 132);
    // 132 different numbers with smallest 1 and largest 132 mean that the numbering has neither
    // gaps nor duplicates.
    EXPECT_EQ(numbers.size(), 132u);
    EXPECT_EQ(*numbers.begin(), 1u);
    EXPECT_EQ(*numbers.rbegin(), 132u);
}

// Converts one channel of samples given as integers (or floats) and returns the destination bytes.
template <class In> std::vector<uint8_t> convertOne(Format s, Format d, const std::vector<In>& samples) {
    Buffers source(s, one, samples.size(), 0);
    for (std::size_t f = 0; f < samples.size(); ++f) {
        Sample x;
        if constexpr (std::is_floating_point_v<In>)
            x.f = float(samples[f]);
        else
            x.i = samples[f];
        writeSample(s, source.at(0, f), x);
    }
    Buffers out(d, one, samples.size(), 0);
    SampleConverter converter;
    // Both sides use layout `one`, so this shows the format conversion alone, without mixing or
    // spreading of channels.
    OV::AB::buildSampleConverterTable(converter, 1, 0, s == f32, bitsOf[s], 1, 0, d == f32, bitsOf[d]);
    std::vector<void*> in = source.pointers(), to = out.pointers();
    converter(in.data(), 0, to.data(), 0, uint32_t(samples.size()));
    return out.data[0];
}

std::vector<float> asFloats(const std::vector<uint8_t>& bytes) {
    std::vector<float> v(bytes.size() / 4);
    // All bytes are copied, so their number has to be a multiple of four to fit the vector.
    std::memcpy(v.data(), bytes.data(), bytes.size());
    return v;
}

std::vector<int64_t> asInts(Format fmt, std::vector<uint8_t> bytes) {
    std::vector<int64_t> v;
    // Steps by whole samples; the byte count must be a multiple of the format's width, or the last
    // read would pass the end.
    for (std::size_t k = 0; k < bytes.size(); k += bytesOf[fmt])
        v.push_back(readSample(fmt, bytes.data() + k).i);
    return v;
}

TEST(SampleConverterTest, KnownValues) {
    EXPECT_EQ(asFloats(convertOne<int64_t>(i16, f32, {-32768, 16384})), (std::vector<float>{-1.0f, 0.5f}));
    EXPECT_EQ(asInts(i16, convertOne<float>(f32, i16, {1.0f, -1.0f, 0.99999f})),
              (std::vector<int64_t>{32767, -32767, 32766}));
    EXPECT_EQ(asInts(i32, convertOne<float>(f32, i32, {1.0f, -1.0f, 0.0f})),
              (std::vector<int64_t>{2147483392, -2147483392, 0}));
    // 1.0 gives 8388607, bytes FF FF 7F, and -1.0 gives -8388607, bytes 01 00 80. Negative full
    // scale, 00 00 80, is not reached from -1.0.
    EXPECT_EQ(convertOne<float>(f32, i24, {1.0f, -1.0f}),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80}));
    EXPECT_EQ(asFloats(convertOne<int64_t>(i24, f32, {-8388608, 8388607})),
              (std::vector<float>{-1.0f, 8388607.0f / 8388608.0f}));
    // Rounding down keeps -1 at -1, and 0x123456 simply loses its low byte.
    EXPECT_EQ(asInts(i16, convertOne<int64_t>(i24, i16, {-8388608, -1, 0x123456})),
              (std::vector<int64_t>{-32768, -1, 0x1234}));
    // Cutting toward zero sends both 65535 and -65535 to 0, while -65536 is exactly -1.
    EXPECT_EQ(asInts(i16, convertOne<int64_t>(i32, i16, {-65535, -65536, 65535, -2147483647 - 1})),
              (std::vector<int64_t>{0, -1, 0, -32768}));
    // The scale is 256, so the int8 maximum reaches 127 x 256 = 32512 and not 32767.
    EXPECT_EQ(asInts(i16, convertOne<int64_t>(i8, i16, {-128, 127})), (std::vector<int64_t>{-32768, 32512}));
}

TEST(SampleConverterTest, Int24BytesOfMinusFullScaleReadAsMinusOne) {
    // The bytes are spelled out rather than written by writeSample, so this check does not rest on
    // the test's own byte order.
    const uint8_t bytes[] = {0x00, 0x00, 0x80};
    float out = 0.0f;
    const void* in[] = {bytes};
    void* to[] = {&out};
    SampleConverter converter;
    OV::AB::buildSampleConverterTable(converter, 1, 0, false, 24, 1, 0, true, 32);
    converter(in, 0, to, 0, 1);
    EXPECT_EQ(out, -1.0f);
}

TEST(SampleConverterTest, TwoChannelsIntoOneTakeTheMean) {
    struct Case {
        Format format;
        int64_t a, b, mean;
    };
    // Odd sums are cut toward zero: 201 / 2 gives 100 and -201 / 2 gives -100. The int32 pairs sum
    // to about 4 billion in size, beyond int32, so the sum has to be formed in a wider type.
    const Case cases[] = {
        {i16, 101, 100, 100},
        {i16, -101, -100, -100},
        {i32, 2000000000, 2000000000, 2000000000},
        {i32, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
        {i8, 127, 126, 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << formatName[c.format] << " " << c.a << " " << c.b);
        Buffers source(c.format, twoBuffers, 1, 0);
        writeSample(c.format, source.at(0, 0), Sample{c.a});
        writeSample(c.format, source.at(1, 0), Sample{c.b});
        Buffers out(c.format, one, 1, 0);
        SampleConverter converter;
        OV::AB::buildSampleConverterTable(converter, 2, 0, false, bitsOf[c.format], 1, 0, false,
                                          bitsOf[c.format]);
        std::vector<void*> in = source.pointers(), to = out.pointers();
        converter(in.data(), 0, to.data(), 0, 1);
        EXPECT_EQ(readSample(c.format, out.at(0, 0)).i, c.mean);
    }
}

TEST(SampleConverterTest, UnsupportedRequestsDoNothing) {
    using OV::AB::SampleFormat;
    // The fields are kind, sub kind, float flag and bits. The cases mix values outside the known
    // ranges, such as kind 3 or 12 bits, with known formats whose pairing has no row, such as int8
    // to int24.
    const struct {
        SampleFormat source, destination;
    } cases[] = {
        {{1, 0, true, 64}, {1, 0, true, 32}},   {{1, 0, true, 32}, {1, 0, true, 64}},
        {{3, 0, false, 16}, {1, 0, true, 32}},  {{1, 0, false, 16}, {3, 0, true, 32}},
        {{2, 2, false, 16}, {1, 0, true, 32}},  {{1, 0, false, 8}, {1, 0, false, 24}},
        {{1, 0, false, 16}, {1, 0, false, 24}}, {{1, 0, false, 24}, {1, 0, false, 32}},
        {{1, 0, true, 32}, {1, 0, false, 8}},   {{2, 1, true, 32}, {1, 0, false, 24}},
        {{1, 0, false, 12}, {1, 0, true, 32}},
    };
    for (const auto& c : cases) {
        SampleConverter converter;
        // A working row is selected first, so the failed build has to reset the converter; keeping
        // the old row would show in the number and in the destination.
        OV::AB::selectSampleConverter(converter, 5);
        OV::AB::buildSampleConverterTable(converter, c.source, c.destination);
        EXPECT_EQ(converter.number, 0u);
        uint8_t source[64] = {1, 2, 3};
        uint8_t destination[64];
        std::memset(destination, 0x5A, sizeof destination);
        // Two pointers are given on each side, so that a two-buffer layout also finds a valid one.
        const void* in[] = {source, source};
        void* out[] = {destination, destination};
        converter(in, 0, out, 0, 4);
        for (uint8_t byte : destination)
            ASSERT_EQ(byte, 0x5A);
    }
}

TEST(SampleConverterTest, SelectingByNumber) {
    SampleConverter converter;
    EXPECT_EQ(converter.number, 0u);
    OV::AB::buildSampleConverterTable(converter, 1, 0, false, 16, 1, 0, true, 32);
    const uint32_t number = converter.number;
    SampleConverter chosen;
    OV::AB::selectSampleConverter(chosen, number);
    EXPECT_EQ(chosen.number, number);
    // The same number must lead to the same function, not merely to an equal number.
    EXPECT_EQ(chosen.convert, converter.convert);
    // One past the last row, 132, has to select nothing, even though `chosen` held a working row
    // before.
    OV::AB::selectSampleConverter(chosen, 133);
    EXPECT_EQ(chosen.number, 0u);
    int16_t in = 1000;
    float out = 7.0f;
    const void* from[] = {&in};
    void* to[] = {&out};
    chosen(from, 0, to, 0, 1);
    // The starting value 7.0 shows that the call wrote nothing; a conversion of 1000 would have
    // given about 0.03.
    EXPECT_EQ(out, 7.0f);
}

// sox reads signed integer samples into float the same way: a power-of-two scale of the full-scale
// range, no dither.
class SoxCrossCheck : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without sox reports a
        // skip and not a failure.
        if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    }
    OV::TESTING::TempFolder temp{"ab-sox"};
    // Refers to the path inside `temp`, so `temp` has to be declared first and thereby be
    // constructed first.
    const std::filesystem::path& dir = temp.path();
};

TEST_F(SoxCrossCheck, IntegerToFloatAgreesWithSox) {
    std::mt19937 random(7);
    for (Format fmt : {i8, i16, i24, i32}) {
        SCOPED_TRACE(formatName[fmt]);
        const std::size_t frames = 4096;
        Buffers source(fmt, one, frames, 0);
        fillRandom(source, frames, random);
        const auto in = dir / "in.raw";
        const auto out = dir / "out.raw";
        // The stream is a temporary that closes at the end of this statement, so the data is on
        // disk before sox opens the file.
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(source.data[0].data()),
                   std::streamsize(source.data[0].size()));
        // -D turns dither off, which would otherwise add noise, and -L asks for the least
        // significant byte first, the order in which writeSample stores integers.
        const std::string command = "sox -D -t raw -r 48000 -e signed-integer -b " +
                                    std::to_string(bitsOf[fmt]) + " -c 1 -L '" + in.string() +
                                    "' -t raw -e floating-point -b 32 -L '" + out.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream file(out, std::ios::binary);
        std::vector<float> reference(frames);
        file.read(reinterpret_cast<char*>(reference.data()), std::streamsize(frames * 4));
        // A short file would leave zeros in `reference`, so the byte count is checked before any
        // sample is compared.
        ASSERT_EQ(std::size_t(file.gcount()), frames * 4);

        std::vector<float> ours(frames);
        SampleConverter converter;
        OV::AB::buildSampleConverterTable(converter, 1, 0, false, bitsOf[fmt], 1, 0, true, 32);
        std::vector<void*> from = source.pointers();
        void* to[] = {ours.data()};
        converter(from.data(), 0, to, 0, uint32_t(frames));
        // sox rounds 32-bit samples to a multiple of 128 before scaling; the narrower formats are exact.
        const float tolerance = fmt == i32 ? 0x1p-24f : 0.0f;
        for (std::size_t f = 0; f < frames; ++f)
            ASSERT_NEAR(ours[f], reference[f], tolerance) << "frame " << f;
    }
}

} // namespace
