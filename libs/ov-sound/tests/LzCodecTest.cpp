/*
 * Exercises an LZ byte codec with two block formats, comparing exact encodings, round trips and
 * the answers to damaged blocks. Generators build inputs from fixed seeds, compressed() turns them
 * into blocks, and expandInto() decodes these through the dispatching lzDecompress. A control byte
 * holds a code in its top three bits: 0 starts a literal run of the low five bits plus one, other
 * values start a match. The first control byte of a block is a literal run, and its top bits carry
 * the level instead.
 */
#include "ov-sound/LzCodec_SOUND.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using OV::SOUND::lzCompress;
using OV::SOUND::lzCompressBound;
using OV::SOUND::lzCompressLevel1;
using OV::SOUND::lzCompressLevel2;
using OV::SOUND::lzDecompress;
using OV::SOUND::lzDecompressLevel1;
using OV::SOUND::lzDecompressLevel2;

namespace {

using Bytes = std::vector<uint8_t>;
using Compressor = uint32_t (*)(const uint8_t*, uint32_t, uint8_t*);

// The buffer gets the worst-case size from lzCompressBound before the call and is trimmed to the
// returned length afterwards, so block.size() in the tests is the real encoded length.
Bytes compressed(const Bytes& input, Compressor compressor = lzCompress) {
    Bytes out(lzCompressBound(static_cast<uint32_t>(input.size())));
    const uint32_t n = compressor(input.data(), static_cast<uint32_t>(input.size()), out.data());
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

// The output buffer is exactly capacity bytes, so a write past it is caught by the address sanitizer.
uint32_t expandInto(const Bytes& block, uint32_t capacity, Bytes& out) {
    // After this call out.size() is the capacity, not the decoded length; only the return value
    // tells how many bytes were produced.
    out.assign(capacity, 0);
    Bytes exact(block); // exactly sized: a read past the block is caught too
    return lzDecompress(exact.data(), static_cast<uint32_t>(exact.size()), out.data(), capacity);
}

Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

Bytes repetitive(size_t n) {
    Bytes b(n);
    // The word has nine letters, so i % 9 runs from 0 to 8 and the literal's closing zero is not
    // used.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>("wavetable"[i % 9]);
    return b;
}

// Runs of repeated words broken by noise, the way engine state looks: mostly small floats and zeros.
Bytes mixed(size_t n, uint32_t seed) {
    // Each run draws a kind and a length of 1 to 40, and noise draws once more per byte. The draws
    // do not depend on n, so a shorter result with the same seed is a prefix of a longer one.
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const uint32_t kind = rng() % 3;
        const size_t len = 1 + rng() % 40;
        for (size_t j = 0; j < len && b.size() < n; ++j) {
            if (kind == 0)
                b.push_back(0);
            else if (kind == 1)
                b.push_back(static_cast<uint8_t>(rng()));
            else
                b.push_back(static_cast<uint8_t>(0x3F + (j & 3)));
        }
    }
    return b;
}

bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

} // namespace

TEST(LzCodec, ShortInputsAreOneLiteralRun) {
    // The fill value shows that an empty input writes nothing, not even a control byte.
    Bytes out(66, 0xEE);
    EXPECT_EQ(lzCompress(nullptr, 0, out.data()), 0u);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(compressed({'a', 'b', 'c'}), (Bytes{2, 'a', 'b', 'c'}));
    EXPECT_EQ(compressed({'z'}), (Bytes{0, 'z'}));
    Bytes back;
    EXPECT_EQ(expandInto({2, 'a', 'b', 'c'}, 3, back), 3u);
    EXPECT_EQ(back, (Bytes{'a', 'b', 'c'}));
}

TEST(LzCodec, DistinctBytesAreLiteralRunsOf32) {
    // 70 bytes without a repeat split into runs of 32, 32 and 6. Each run costs one control byte
    // holding its length minus one, which gives 73 bytes with controls 31, 31 and 5 at offsets 0,
    // 33 and 66.
    Bytes input(70);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<uint8_t>(i);
    const Bytes block = compressed(input);
    ASSERT_EQ(block.size(), 73u);
    EXPECT_EQ(block[0], 31);
    EXPECT_EQ(block[33], 31);
    EXPECT_EQ(block[66], 5);
    Bytes back;
    EXPECT_EQ(expandInto(block, 70, back), 70u);
    EXPECT_EQ(back, input);
}

TEST(LzCodec, EqualBytesChainLevelOneMatches) {
    const uint8_t x = 'x';
    const Bytes input(1000, x);
    // Two literals come first. Each 224, 253, 1 is a match of 2 + 7 + 253 = 262 bytes at distance
    // 2, as the distance is stored less one. 224, 200, 1 adds 209 and the last run adds 3: 2 + 3 *
    // 262 + 209 + 3 = 1000.
    const Bytes expected{1, x, x, 224, 253, 1, 224, 253, 1, 224, 253, 1, 224, 200, 1, 2, x, x, x};
    EXPECT_EQ(compressed(input), expected);
    Bytes back;
    EXPECT_EQ(expandInto(expected, 1000, back), 1000u);
    EXPECT_EQ(back, input);
}

TEST(LzCodec, LevelFollowsInputLength) {
    // Level 2 begins at 65536 bytes. The 65535-byte input below is this one without its last byte,
    // so only the length can explain the different mark.
    const Bytes atLevel2 = compressed(mixed(65536, 1));
    EXPECT_EQ(atLevel2[0] >> 5, 1);
    const Bytes atLevel1 = compressed(mixed(65535, 1));
    EXPECT_EQ(atLevel1[0] >> 5, 0);
    Bytes back;
    EXPECT_EQ(expandInto(atLevel2, 65536, back), 65536u);
    EXPECT_EQ(back, mixed(65536, 1));
    EXPECT_EQ(expandInto(atLevel1, 65535, back), 65535u);
}

// A repeat exactly 8192 bytes back is beyond the near form and is written far, with the distance
// 8192 stored as 0.
TEST(LzCodec, LevelTwoDistance8192IsFar) {
    // The two lengths cover both ways to write a match length: 40 needs an extra length byte, 5
    // fits in the control byte.
    for (const uint32_t repeat : {40u, 5u}) {
        SCOPED_TRACE(repeat);
        Bytes input;
        // Random bytes whose positions never share the hash bucket of position 2, so the table
        // still names position 2 when the repeat comes.
        for (uint32_t seed = 1;; ++seed) {
            input = randomBytes(8194, seed);
            // This must hash three bytes the way the compressor does; with another hash the chosen
            // seed would no longer keep position 2 in the table. Some 8200 positions over 8192
            // buckets leave position 2 alone for roughly one seed in three, so the search ends
            // after a few tries.
            const auto bucket = [&](size_t p) {
                const uint32_t v = input[p] | input[p + 1] << 8, w = input[p + 1] | input[p + 2] << 8;
                return (v ^ (v >> 3) ^ w) & 8191;
            };
            bool clear = true;
            for (size_t p = 3; p + 2 < input.size() && clear; ++p)
                clear = bucket(p) != bucket(2);
            if (clear) break;
        }
        // The copy starts at position 8194 and its source at 2, which makes the distance exactly
        // 8192.
        for (uint32_t j = 0; j < repeat; ++j)
            input.push_back(input[2 + j]);
        // A byte that differs from the one after the source stops the match at exactly repeat
        // bytes. The 20 bytes that follow keep the match away from the end of the input, where the
        // encoder finishes with literals.
        input.push_back(static_cast<uint8_t>(input[2 + repeat] ^ 0x55));
        for (int j = 0; j < 20; ++j)
            input.push_back(static_cast<uint8_t>(j * 37));

        const Bytes block = compressed(input, lzCompressLevel2);
        // The length is stored less two. For 5, k is 3 and the control byte is 96 + 31 = 127. For
        // 40, k is 38, so the control byte is 255 and 38 - 7 = 31 follows. Low bits 31 together
        // with a 255 byte announce the far form, and the two zeros are its distance.
        const uint32_t k = repeat - 2;
        const Bytes far = k < 7 ? Bytes{static_cast<uint8_t>((k << 5) + 31), 255, 0, 0}
                                : Bytes{255, static_cast<uint8_t>(k - 7), 255, 0, 0};
        EXPECT_TRUE(contains(block, far));
        Bytes back;
        EXPECT_EQ(expandInto(block, static_cast<uint32_t>(input.size()), back), input.size());
        EXPECT_EQ(back, input);
    }
}

TEST(LzCodec, RoundTripsAtBothLevels) {
    struct Level {
        const char* name;
        Compressor compress;
        uint32_t (*expand)(const uint8_t*, uint32_t, uint8_t*, uint32_t);
    };
    const Level levels[] = {{"level 1", lzCompressLevel1, lzDecompressLevel1},
                            {"level 2", lzCompressLevel2, lzDecompressLevel2}};
    for (const Level& level : levels) {
        // The lengths lie around limits such as the 32-byte literal run, the 8192 distance and the
        // level switch at 65536. Base 3 runs from 1 to 4, the others from base - 1 to base + 1.
        for (size_t base : {3u, 32u, 264u, 8192u, 65536u}) {
            for (size_t n = base > 3 ? base - 1 : 1; n <= base + 1; ++n) {
                for (const Bytes& input : {randomBytes(n, static_cast<uint32_t>(n)), repetitive(n),
                                           mixed(n, static_cast<uint32_t>(n)), Bytes(n, 0)}) {
                    SCOPED_TRACE(std::string(level.name) + " length " + std::to_string(n));
                    // The compressor is called directly, so both levels also meet lengths for
                    // which lzCompress would choose the other one.
                    const Bytes block = compressed(input, level.compress);
                    Bytes back(n);
                    EXPECT_EQ(level.expand(block.data(), static_cast<uint32_t>(block.size()), back.data(),
                                           static_cast<uint32_t>(n)),
                              n);
                    EXPECT_EQ(back, input);
                    // Through the dispatch as well, which reads the level mark.
                    EXPECT_EQ(expandInto(block, static_cast<uint32_t>(n), back), n);
                }
            }
        }
    }
}

TEST(LzCodec, TooLittleRoomOrUnknownLevelGivesZero) {
    // The first two inputs give level 1 blocks and the 70000-byte one a level 2 block.
    for (const Bytes& input : {repetitive(1000), randomBytes(1000, 3), mixed(70000, 4)}) {
        const uint32_t n = static_cast<uint32_t>(input.size());
        Bytes block = compressed(input);
        Bytes back;
        // One byte too little gives 0 rather than a partial length, while spare room still gives n
        // and not the capacity.
        EXPECT_EQ(expandInto(block, n - 1, back), 0u);
        EXPECT_EQ(expandInto(block, n, back), n);
        EXPECT_EQ(expandInto(block, n + 100, back), n);
        for (uint8_t mark : {2, 3, 7}) {
            Bytes marked = block;
            // Only the level mark changes; the length of the first literal run in the low five
            // bits stays. A first byte of 31 with mark 2 becomes 95.
            marked[0] = static_cast<uint8_t>((marked[0] & 31) | mark << 5);
            EXPECT_EQ(expandInto(marked, n, back), 0u);
        }
    }
}

TEST(LzCodec, MalformedBlocksGiveZero) {
    struct Case {
        const char* what;
        Bytes block;
        uint32_t level;
    };
    // Each block breaks one rule. 4 promises five literals where two follow; 0x20, 0x05 reaches
    // back six bytes with one written; the level 2 far match reaches back 8192 with two written.
    // 0x21 is the level 2 mark with a run of two literals. In a level 2 length chain a 255 means
    // that another length byte follows, so ending on 255 leaves it open.
    const Case cases[] = {
        {"empty block", {}, 1},
        {"literal run longer than the input", {4, 'a', 'b'}, 1},
        {"match before the output start", {0, 'a', 0x20, 0x05}, 1},
        {"match without its distance", {1, 'a', 'b', 0x20}, 1},
        {"long match without its length", {1, 'a', 'b', 0xE0}, 1},
        {"level 2 length chain cut short", {0x21, 'a', 'b', 0xE0, 255, 255}, 2},
        {"level 2 far match without its distance", {0x21, 'a', 'b', 0x3F, 255, 0}, 2},
        {"level 2 far match before the output start", {0x21, 'a', 'b', 0x3F, 255, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes back;
        EXPECT_EQ(expandInto(c.block, 64, back), 0u);
    }
    Bytes back;
    // The same instructions, well formed: d = 1 repeats the last byte.
    EXPECT_EQ(expandInto({1, 'a', 'b', 0x20, 0x00}, 64, back), 5u);
    // Two literals and a match of three make 5. The buffer holds 64 bytes, so only the first five
    // are compared.
    EXPECT_EQ(std::string(back.begin(), back.begin() + 5), "abbbb");
}

// Every prefix and many corruptions of valid blocks: the answer is 0 or a length within capacity,
// and the sanitizer build sees no access outside the exactly sized buffers.
TEST(LzCodec, PrefixesAndCorruptionsStayInBounds) {
    std::mt19937 rng(7);
    for (const Bytes& input : {mixed(3000, 5), repetitive(2000), mixed(70000, 6)}) {
        const uint32_t n = static_cast<uint32_t>(input.size());
        const Bytes block = compressed(input);
        Bytes back;
        // Small blocks are cut at every length from 0 up to one byte short; blocks above 4000
        // bytes only at every 97th, to keep the run short.
        const size_t step = block.size() > 4000 ? 97 : 1;
        for (size_t len = 0; len < block.size(); len += step) {
            const Bytes prefix(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(len));
            EXPECT_LE(expandInto(prefix, n, back), n);
        }
        for (int round = 0; round < 300; ++round) {
            Bytes bad = block;
            // One to four random positions get a random byte. The same position can be hit twice,
            // or get its old value back, so some blocks may remain valid, which the check allows.
            for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
                bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
            // About half the rounds offer the full output size and the rest something from 1 to n,
            // so damaged lengths also meet a buffer that is too small.
            const uint32_t capacity = rng() % 2 ? n : 1 + rng() % n;
            EXPECT_LE(expandInto(bad, capacity, back), capacity);
        }
    }
}
