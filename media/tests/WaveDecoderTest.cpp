// The WAVE decoder against files written by sox and against hand-built files
// for the damaged and unusual cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "abFramework/AudioBlock_AB.h"
#include "gp/FileStorage_GP.h"
#include "gp/MemoryStorage_GP.h"
#include "media/CodecRegistry_MEDIA.h"
#include "media/Init_MEDIA.h"
#include "media/WaveDecoderStream_MEDIA.h"

using media_test::putLE;
using OV::AB::AudioBlock;
using OV::GP::IStorage;
using OV::MEDIA::WaveDecoderStream;

namespace {

struct Chunk {
    std::string id;
    std::string payload;
    bool pad = true;           // a zero byte after an odd payload
    int64_t sizeOverride = -1; // the size field when it lies
};

// The outer size counts the form type and the chunks, not the eight bytes before them. The
// overrides change only the size fields, never the bytes that follow.
std::string buildWave(const std::vector<Chunk>& chunks, int64_t riffSizeOverride = -1,
                      const char* riff = "RIFF", const char* form = "WAVE") {
    std::string body = form;
    for (const Chunk& c : chunks) {
        body += c.id;
        putLE(body, c.sizeOverride >= 0 ? uint64_t(c.sizeOverride) : c.payload.size(), 4);
        body += c.payload;
        // The pad byte is not included in the chunk's size field, so a reader has to allow for it.
        if (c.pad && (c.payload.size() & 1)) body.push_back('\0');
    }
    std::string out = riff;
    putLE(out, riffSizeOverride >= 0 ? uint64_t(riffSizeOverride) : body.size(), 4);
    return out + body;
}

// Builds the 16-byte fmt payload, with extra more bytes if asked: two for the size of the
// extension, the rest filler. An extra of 2 gives 18 bytes with an empty extension, so extra is 0
// or at least 2.
std::string fmtPayload(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int extra = 0,
                       int32_t blockAlignOverride = -1) {
    std::string p;
    // Sample widths round up to whole bytes: 20 bits take three and 12 bits take two.
    const uint16_t align =
        blockAlignOverride >= 0 ? uint16_t(blockAlignOverride) : channels * ((bits + 7) / 8);
    putLE(p, tag, 2);
    putLE(p, channels, 2);
    putLE(p, rate, 4);
    putLE(p, uint64_t(rate) * align, 4);
    putLE(p, align, 2);
    putLE(p, bits, 2);
    if (extra) {
        putLE(p, extra - 2, 2);
        p.append(size_t(extra - 2), '\x55');
    }
    return p;
}

std::string pcm16(const std::vector<int16_t>& samples) {
    std::string p;
    // The cast keeps the two's complement bits, so -1 is written as FF FF.
    for (int16_t s : samples)
        putLE(p, uint16_t(s), 2);
    return p;
}

// A decoder over a memory copy of the bytes.
struct OpenedWave {
    // The parameter hides the member of the same name. this-> makes the storage use the member
    // copy, which lives as long as the decoder, and not an argument that may be a temporary.
    explicit OpenedWave(const std::string& bytes) : bytes(bytes) {
        storage.openBuffer(IStorage::ModeRead, this->bytes.data(), this->bytes.size());
        // The last argument leaves ownership with this struct; the storage is a member and must
        // not be deleted by the decoder.
        decoder.attachStorage(&storage, 1, false);
        opened = decoder.open();
    }
    ~OpenedWave() { decoder.detachStorage(); }

    // Reads block by block until a read returns zero frames. Only the returned count is taken from
    // each block, because a short read may leave other samples behind it. The channel count may
    // differ from the file's.
    std::vector<std::vector<float>> readAll(uint32_t channels, uint32_t blockFrames = 1000) {
        std::vector<std::vector<float>> out(channels);
        AudioBlock block;
        EXPECT_TRUE(block.allocateChannels(channels, blockFrames));
        for (;;) {
            const uint32_t n = decoder.readFrames(block);
            for (uint32_t c = 0; c < channels; ++c)
                out[c].insert(out[c].end(), block.channel(c), block.channel(c) + n);
            if (n == 0) break;
        }
        return out;
    }

    // The order matters: members are destroyed in reverse, so the bytes outlast the storage and
    // the storage outlasts the decoder.
    std::string bytes;
    OV::GP::MemoryStorage storage;
    WaveDecoderStream decoder;
    bool opened = false;
};

const float k16 = 1.0f / 32767.0f;

} // namespace

// Compares each sample for exact equality. The expected values are calculated from sox's raw dump
// with the scale of each width, so no tolerance is needed.
TEST(WaveDecoder, FilesWrittenBySoxDecodeToTheirSamples) {
    struct Format {
        int bits;
        const char* encoding;
        int rawBits; // width sox dumps the raw samples in
        uint32_t tag;
    } formats[] = {
        {8, "unsigned-integer", 8, 1}, {16, "signed-integer", 16, 1}, {24, "signed-integer", 24, 1},
        {32, "signed-integer", 32, 1}, {32, "floating-point", 32, 3},
    };
    media_test::TempFolder tmp;
    for (const Format& f : formats) {
        const std::string label = std::to_string(f.bits) + " " + f.encoding;
        const auto wav = tmp / "t.wav";
        const auto raw = tmp / "t.raw";
        // -D turns dithering off, which keeps the samples reproducible from one call to the next.
        // The quotes allow for spaces in the temporary path.
        ASSERT_EQ(media_test::run("sox -D -n -r 44100 -c 2 -b " + std::to_string(f.bits) + " -e " +
                                  f.encoding + " -t wavpcm '" + wav.string() +
                                  "' synth 0.1 sine 441 sine 1234 gain -1"),
                  0)
            << label;
        // The samples as sox itself reads them back, in the file's own encoding.
        ASSERT_EQ(media_test::run("sox -D '" + wav.string() + "' -t raw -b " + std::to_string(f.rawBits) +
                                  " -e " + f.encoding + " '" + raw.string() + "'"),
                  0);
        const std::string rawBytes = media_test::readFile(raw);
        const size_t width = size_t(f.rawBits / 8);
        // Bytes divided by the sample width and by two channels; 0.1 s at 44100 Hz makes the 4410
        // frames checked below.
        const size_t frames = rawBytes.size() / width / 2;
        ASSERT_EQ(frames, 4410u) << label;

        OV::GP::FileStorage file;
        ASSERT_TRUE(file.open(wav, IStorage::ModeRead));
        WaveDecoderStream decoder;
        decoder.attachStorage(&file, 1, false);
        ASSERT_TRUE(decoder.open()) << label;
        EXPECT_EQ(decoder.audioFormat().frameCount, frames);
        EXPECT_EQ(decoder.audioFormat().channels, 2u);
        EXPECT_EQ(decoder.audioFormat().sampleRate, 44100u);
        EXPECT_EQ(decoder.audioFormat().formatTag, f.tag);
        std::vector<float> left(frames), right(frames);
        float* channels[2] = {left.data(), right.data()};
        // This block works on the two vectors directly, so the decoded samples end up in left and
        // right without a copy.
        AudioBlock block(2, uint32_t(frames), channels);
        EXPECT_EQ(decoder.readFrames(block), frames) << label;
        decoder.detachStorage();

        for (size_t i = 0; i < frames * 2; ++i) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(rawBytes.data()) + i * width;
            float want = 0.0f;
            switch (f.bits) {
            case 8:
                want = float(p[0]) * (1.0f / 127.0f) - 1.0f;
                break;
            case 16:
                // The narrowing to int16_t restores the sign: FF FF becomes 65535 as an int and
                // then -1.
                want = float(int16_t(p[0] | p[1] << 8)) * k16;
                break;
            case 24:
                // The three bytes go to the top of a 32-bit word so that their sign bit becomes
                // its sign bit. The value is then 256 times too large, which the factor 2^-31 in
                // place of 2^-23 makes up for.
                want = float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24)) *
                       0x1p-31f;
                break;
            default: {
                uint32_t v;
                // Copied bytewise, as the dump gives no alignment for a 32-bit read.
                std::memcpy(&v, p, 4);
                if (f.tag == 3)
                    std::memcpy(&want, &v, 4);
                else
                    want = float(int32_t(v)) * 0x1p-31f;
            }
            }
            // The raw dump is interleaved: even positions are left, odd ones right, and half the
            // index is the frame.
            const float got = (i % 2 == 0 ? left : right)[i / 2];
            ASSERT_EQ(got, want) << label << " sample " << i;
        }
    }
}

// Here sox does the conversion to float itself, so the check does not depend on formulas repeated
// in the test; the price is a tolerance for each width.
TEST(WaveDecoder, SoxFloatRenderingAgreesWithinTheScaleOfEachWidth) {
    struct Format {
        int bits;
        const char* encoding;
        float tolerance; // the decoder's scale differs from sox's by at most one step
    } formats[] = {
        {8, "unsigned-integer", 0.02f}, {16, "signed-integer", 1e-4f}, {24, "signed-integer", 1e-6f}};
    media_test::TempFolder tmp;
    for (const Format& f : formats) {
        const auto wav = tmp / "t.wav";
        const auto raw = tmp / "t.f32";
        ASSERT_EQ(media_test::run("sox -D -n -r 22050 -c 1 -b " + std::to_string(f.bits) + " -e " +
                                  f.encoding + " -t wavpcm '" + wav.string() + "' synth 0.05 sine 300"),
                  0);
        ASSERT_EQ(media_test::run("sox -D '" + wav.string() + "' -t f32 '" + raw.string() + "'"), 0);
        const std::string floats = media_test::readFile(raw);
        OpenedWave w(media_test::readFile(wav));
        ASSERT_TRUE(w.opened);
        // About 1100 frames read 333 at a time take several full blocks and a short one, so joins
        // between blocks are tested too.
        const auto got = w.readAll(1, 333);
        // sox writes four bytes per float, so this compares the number of samples.
        ASSERT_EQ(got[0].size() * 4, floats.size());
        for (size_t i = 0; i < got[0].size(); ++i) {
            float sox;
            std::memcpy(&sox, floats.data() + 4 * i, 4);
            ASSERT_NEAR(got[0][i], sox, f.tolerance) << f.bits << "-bit sample " << i;
        }
    }
}

TEST(WaveDecoder, TwentyBitSamplesReadLikeTwentyFour) {
    media_test::TempFolder tmp;
    const auto wav = tmp / "t.wav";
    ASSERT_EQ(
        media_test::run("sox -D -n -r 8000 -c 1 -b 24 -t wavpcm '" + wav.string() + "' synth 0.01 sine 500"),
        0);
    std::string bytes = media_test::readFile(wav);
    // OpenedWave keeps its own copy, so the change to bytes further down does not reach this
    // decoder.
    OpenedWave as24(bytes);
    ASSERT_TRUE(as24.opened);
    // Offset 34 is the bit depth only if fmt is the first chunk: 12 bytes of file header, 8 of
    // chunk header, then 14 into the payload.
    ASSERT_EQ(bytes.substr(12, 4), "fmt ");
    // Changing the low byte is enough, as both 24 and 20 fit in it. The block align stays at three
    // bytes, so the data layout is the same.
    bytes[34] = 20; // bits per sample of the fmt chunk
    OpenedWave as20(bytes);
    ASSERT_TRUE(as20.opened);
    EXPECT_EQ(as20.decoder.audioFormat().bitsPerSample, 20u);
    EXPECT_EQ(as20.readAll(1), as24.readAll(1));
}

TEST(WaveDecoder, StereoIntoMonoKeepsTheLeftChannel) {
    OpenedWave w(buildWave({{"fmt ", fmtPayload(1, 2, 44100, 16)}, {"data", pcm16({1, -1, 2, -2, 3, -3})}}));
    ASSERT_TRUE(w.opened);
    // The block has one channel for a stereo file; the frames must still advance by both samples,
    // giving 1, 2, 3 and not 1, -1, 2.
    const auto got = w.readAll(1);
    EXPECT_EQ(got[0], (std::vector<float>{1 * k16, 2 * k16, 3 * k16}));
}

TEST(WaveDecoder, ReadingPastTheEndGivesTheRemainingFramesThenZero) {
    OpenedWave w(
        buildWave({{"fmt ", fmtPayload(1, 1, 8000, 8)}, {"data", std::string("\x7f\xff\x00\x7f\x7f", 5)}}));
    ASSERT_TRUE(w.opened);
    EXPECT_EQ(w.decoder.audioFormat().frameCount, 5u);
    AudioBlock block;
    ASSERT_TRUE(block.allocateChannels(1, 3));
    EXPECT_EQ(w.decoder.readFrames(block), 3u);
    // Only two frames are left, yet the whole block is written. Callers must go by the returned
    // count, not by the block size.
    EXPECT_EQ(w.decoder.readFrames(block), 2u);
    // Frames beyond the data come from zero bytes: -1 in 8-bit.
    EXPECT_EQ(block.channel(0)[0], 0.0f);
    EXPECT_EQ(block.channel(0)[2], -1.0f);
    EXPECT_EQ(w.decoder.readFrames(block), 0u);
    // Positions count frames. Seeking works again after the end was reached, and the next read
    // starts at the second byte, 0xFF.
    ASSERT_TRUE(w.decoder.setPosition(1));
    EXPECT_EQ(w.decoder.readFrames(block), 3u);
    EXPECT_EQ(block.channel(0)[0], 255.0f / 127.0f - 1.0f);
}

// Each layout must lead to the same three samples. The chunk after an odd one is found with or
// without the pad byte, the data may come before its format, the first data chunk wins, and an
// unknown chunk with an impossible size must not hide the data behind it.
TEST(WaveDecoder, ChunkLayouts) {
    const std::string data = pcm16({100, 200, 300});
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
    } cases[] = {
        {"plain", {{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"data", data}}},
        {"fmt of 18 bytes", {{"fmt ", fmtPayload(1, 1, 8000, 16, 2)}, {"data", data}}},
        {"fmt of 40 bytes", {{"fmt ", fmtPayload(1, 1, 8000, 16, 24)}, {"data", data}}},
        {"odd chunk with pad", {{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"LIST", "abc"}, {"data", data}}},
        {"odd chunk without pad",
         {{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"LIST", "abc", false}, {"data", data}}},
        {"data first", {{"data", data}, {"junk", "0123"}, {"fmt ", fmtPayload(1, 1, 8000, 16)}}},
        {"second data ignored", {{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"data", data}, {"data", pcm16({9})}}},
        {"unknown chunk overrunning the file",
         {{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"bext", "", true, 0x7FFFFF00}, {"data", data}}},
    };
    for (const Case& c : cases) {
        OpenedWave w(buildWave(c.chunks));
        ASSERT_TRUE(w.opened) << c.what;
        EXPECT_EQ(w.readAll(1)[0], (std::vector<float>{100 * k16, 200 * k16, 300 * k16})) << c.what;
    }
}

// Each case breaks one condition that open checks. The formats refused include 12-bit PCM and
// 64-bit float, and an extensible header is turned down by its tag.
TEST(WaveDecoder, RefusedFiles) {
    const std::string fmt = fmtPayload(1, 1, 8000, 16);
    const std::string data = pcm16({1, 2});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"big-endian RIFX", buildWave({{"fmt ", fmt}, {"data", data}}, -1, "RIFX")},
        {"not WAVE", buildWave({{"fmt ", fmt}, {"data", data}}, -1, "RIFF", "AVI ")},
        {"no data", buildWave({{"fmt ", fmt}})},
        {"no fmt", buildWave({{"data", data}})},
        {"extensible", buildWave({{"fmt ", fmtPayload(0xFFFE, 1, 8000, 16, 22)}, {"data", data}})},
        {"ADPCM", buildWave({{"fmt ", fmtPayload(2, 1, 8000, 4)}, {"data", data}})},
        {"rate 0", buildWave({{"fmt ", fmtPayload(1, 1, 0, 16)}, {"data", data}})},
        {"64-bit float", buildWave({{"fmt ", fmtPayload(3, 1, 8000, 64)}, {"data", data}})},
        {"12-bit", buildWave({{"fmt ", fmtPayload(1, 1, 8000, 12)}, {"data", data}})},
        {"zero channels", buildWave({{"fmt ", fmtPayload(1, 0, 8000, 16)}, {"data", data}})},
        {"zero block align", buildWave({{"fmt ", fmtPayload(1, 1, 8000, 16, 0, 0)}, {"data", data}})},
        {"short fmt", buildWave({{"fmt ", fmt.substr(0, 14)}, {"data", data}})},
        {"truncated header", std::string("RIFF\x10\x00\x00\x00WAV", 11)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        OpenedWave w(c.bytes);
        EXPECT_FALSE(w.opened) << c.what;
        AudioBlock block;
        ASSERT_TRUE(block.allocateChannels(1, 4));
        // After a failed open the decoder must still answer a read, with zero frames.
        EXPECT_EQ(w.decoder.readFrames(block), 0u) << c.what;
    }
    // With no storage attached, open reports failure.
    WaveDecoderStream unattached;
    EXPECT_FALSE(unattached.open());
}

// The frame count has to come from the bytes present when the size field claims more. Five stereo
// frames take 20 bytes. Cutting them to 14 leaves three whole frames and two bytes, and the
// partial frame is dropped. A data chunk with nothing in it still opens, with zero frames.
TEST(WaveDecoder, AFileCutShortPlaysTheFramesPresentThenEnds) {
    // Stereo 16-bit frames of (left, right) = (10n, -10n).
    std::string frames;
    for (int16_t n = 1; n <= 5; ++n)
        frames += pcm16({int16_t(10 * n), int16_t(-10 * n)});
    const std::string fmt = fmtPayload(1, 2, 8000, 16);
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t framesPresent;
    } cases[] = {
        {"size claims 2 GiB", buildWave({{"fmt ", fmt}, {"data", frames, true, 0x7FFFFFF0}}), 5},
        {"size claims one frame more", buildWave({{"fmt ", fmt}, {"data", frames, true, 24}}), 5},
        {"size claims 4 GiB", buildWave({{"fmt ", fmt}, {"data", frames, true, 0xFFFFFFFF}}), 5},
        {"cut inside the fourth frame", buildWave({{"fmt ", fmt}, {"data", frames.substr(0, 14), true, 20}}),
         3},
        {"cut right after the size field", buildWave({{"fmt ", fmt}, {"data", "", true, 20}}), 0},
    };
    for (const Case& c : cases) {
        OpenedWave w(c.bytes);
        ASSERT_TRUE(w.opened) << c.what;
        EXPECT_EQ(w.decoder.audioFormat().frameCount, c.framesPresent) << c.what;
        // Blocks of two frames split the five into reads of 2, 2 and 1, then 0.
        const auto got = w.readAll(2, 2);
        std::vector<float> left, right;
        for (uint32_t n = 1; n <= c.framesPresent; ++n) {
            left.push_back(float(10 * n) * k16);
            right.push_back(-float(10 * n) * k16);
        }
        EXPECT_EQ(got[0], left) << c.what;
        EXPECT_EQ(got[1], right) << c.what;
        // Ended: another read gives nothing.
        AudioBlock block;
        ASSERT_TRUE(block.allocateChannels(2, 4));
        EXPECT_EQ(w.decoder.readFrames(block), 0u) << c.what;
    }
}

// The outer size is far larger than the file, so it cannot be relied on to tell where the chunks
// end.
TEST(WaveDecoder, RiffSizeBeyondTheFileStillFindsTheChunks) {
    OpenedWave w(buildWave({{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"data", pcm16({7, 8})}}, 0xFFFFFFF0));
    ASSERT_TRUE(w.opened);
    EXPECT_EQ(w.readAll(1)[0], (std::vector<float>{7 * k16, 8 * k16}));
}

// Nothing of the first file may survive a detach. The second differs in channel count and length,
// so a leftover format would show in the checks.
TEST(WaveDecoder, ReattachedStorageOpensAfresh) {
    const std::string first = buildWave({{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"data", pcm16({1})}});
    const std::string second =
        buildWave({{"fmt ", fmtPayload(1, 2, 8000, 16)}, {"data", pcm16({5, 6, 7, 8})}});
    OV::GP::MemoryStorage a, b;
    a.openBuffer(IStorage::ModeRead, first.data(), first.size());
    b.openBuffer(IStorage::ModeRead, second.data(), second.size());
    WaveDecoderStream decoder;
    decoder.attachStorage(&a, 1, false);
    ASSERT_TRUE(decoder.open());
    decoder.detachStorage();
    EXPECT_EQ(decoder.attachedStorage(), nullptr);
    decoder.attachStorage(&b, 1, false);
    ASSERT_TRUE(decoder.open());
    EXPECT_EQ(decoder.audioFormat().channels, 2u);
    AudioBlock block;
    ASSERT_TRUE(block.allocateChannels(2, 2));
    EXPECT_EQ(decoder.readFrames(block), 2u);
    // Second frame of the right channel: the interleaved values 5, 6, 7, 8 put 8 there.
    EXPECT_EQ(block.channel(1)[1], 8 * k16);
    decoder.detachStorage();
}

TEST(WaveDecoder, OwnedStorageIsDeletedOnDetach) {
    const std::string bytes = buildWave({{"fmt ", fmtPayload(1, 1, 8000, 16)}, {"data", pcm16({1})}});
    auto* storage = new OV::GP::MemoryStorage;
    storage->openBuffer(IStorage::ModeRead, bytes.data(), bytes.size());
    auto decoder = std::unique_ptr<OV::MEDIA::AudioDecoderStream>(OV::MEDIA::createWaveDecoderStream());
    // Passing true hands the storage to the decoder. The test must not delete it or use it after
    // the detach.
    decoder->attachStorage(storage, 1, true);
    ASSERT_TRUE(decoder->open());
    EXPECT_FALSE(decoder->hasExtendedInfo());
    decoder->detachStorage();
    // The ownership flag keeps its value after the detach; it does not mean that a storage is
    // still attached.
    EXPECT_TRUE(decoder->ownsAttachedStorage());
}

TEST(WaveDecoder, FormatRecordOfAnOpenedFile) {
    // Two 32-bit channels make frames of 8 bytes, so 80 bytes of data are 10 frames.
    OpenedWave w(buildWave({{"fmt ", fmtPayload(3, 2, 48000, 32)}, {"data", std::string(8 * 10, '\0')}}));
    ASSERT_TRUE(w.opened);
    const OV::MEDIA::AudioFormat& f = w.decoder.audioFormat();
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.frameCount, 10u);
    // Frames per second, times 8 bytes per frame, times 8 bits per byte.
    EXPECT_EQ(f.bitRate, 48000u * 8 * 8);
    EXPECT_EQ(f.blockSize, 16u);
    EXPECT_EQ(f.blockCount, 0u);
    EXPECT_FALSE(f.flagA);
    EXPECT_TRUE(f.flagB);
    // A new record already holds a non-zero bit rate, so valid is what tells whether a file was
    // read.
    const OV::MEDIA::AudioFormat fresh;
    EXPECT_FALSE(fresh.valid);
    EXPECT_EQ(fresh.bitRate, 705600u);
}

TEST(CodecRegistry, InitialisationRegistersTheWaveDecoder) {
    OV::MEDIA::initialize();
    const auto& decoders = OV::MEDIA::decoderCodecs();
    ASSERT_FALSE(decoders.empty());
    // Looks at the last entry, so the test requires the WAVE decoder to be the most recently
    // registered one.
    const OV::MEDIA::CodecInfo& wav = decoders.back();
    EXPECT_EQ(wav.description, "Wave Audio File");
    EXPECT_EQ(wav.extension, "WAV");
    EXPECT_EQ(wav.attributes, 128u);
    ASSERT_NE(wav.factory, nullptr);
    // The factory returns a plain pointer that the caller owns. The cast then proves that the
    // entry creates this decoder and not just some other stream type.
    std::unique_ptr<OV::MEDIA::AudioDecoderStream> decoder(wav.factory());
    EXPECT_NE(dynamic_cast<WaveDecoderStream*>(decoder.get()), nullptr);
    EXPECT_TRUE(OV::MEDIA::encoderCodecs().empty());
}
