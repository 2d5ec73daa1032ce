// The two compressor levels share one template (level 2 adds the run shortcut, long length chains
// and far distances); so do the two decoders.
#include "ov-sound/LzCodec_SOUND.h"

#include <cstring>

namespace OV::SOUND {

namespace {

// Turns a byte block into literal runs and back-references, and back again. The compressor walks
// the input once, looks up earlier positions through a hash of three bytes, and collects unmatched
// bytes in a run whose control byte is settled when the run closes. The decoder takes one control
// byte at a time: below 32 it announces literals, otherwise a copy from output already produced.
// lzDecompress picks the decoder from the top three bits of the first byte, which the compressor
// can use as a level mark because a block starts with literals.
constexpr uint32_t kHashSize = 8192;
constexpr uint32_t kLiteralRunMax = 32;
constexpr uint32_t kNearDistanceLimit = 8192; // level 1: d below this
constexpr uint32_t kFarDistanceLimit = 73725; // level 2: d below this
constexpr uint32_t kFarEncodedFrom = 8191;    // level 2: D = d - 1 from here is written far
constexpr uint32_t kLevel1ChainStep = 262;

// Reads three bytes, so the caller must have p[2] in range. Different triples can share a slot,
// which is why a table hit is still compared byte by byte.
inline uint32_t hashAt(const uint8_t* p) {
    const uint32_t v = p[0] | static_cast<uint32_t>(p[1]) << 8;
    const uint32_t w = p[1] | static_cast<uint32_t>(p[2]) << 8;
    return (v ^ (v >> 3) ^ w) & (kHashSize - 1);
}

template <int Level> uint32_t compress(const uint8_t* in, uint32_t n, uint8_t* out) {
    if (n == 0) return 0;
    if (n < 4) {
        out[0] = static_cast<uint8_t>(n - 1);
        std::memcpy(out + 1, in, n);
        return n + 1;
    }

    uint32_t table[kHashSize] = {}; // positions from the input start: every entry names in[0]
    uint8_t* op = out;
    uint8_t* runControl = op;
    *op++ = kLiteralRunMax - 1;
    *op++ = in[0];
    *op++ = in[1];
    // Two literals go out unconditionally. They make the first control byte a literal one, leaving
    // its top bits free, and they let the run test below read in[i - 1].
    uint32_t count = 2;
    uint32_t i = 2;

    auto literal = [&](uint32_t p) {
        *op++ = in[p];
        // A full run needs no patch, since its placeholder already says 31, meaning 32 literals.
        if (++count == kLiteralRunMax) {
            runControl = op;
            *op++ = kLiteralRunMax - 1;
            count = 0;
        }
    };
    auto closeRun = [&] {
        if (count > 0)
            *runControl = static_cast<uint8_t>(count - 1);
        else
            --op; // the placeholder is the last byte written
    };
    auto lengthChain = [&](uint32_t rest) {
        for (; rest >= 255; rest -= 255)
            *op++ = 255;
        *op++ = static_cast<uint8_t>(rest);
    };

    // The margin keeps the reads at i + 4 inside the input. Inputs of 4 to 14 bytes never enter
    // this loop and become literals.
    while (i + 12 < n) {
        uint32_t d = 0;
        bool match = false;
        if (Level == 2 && in[i - 1] == in[i] && in[i] == in[i + 1] && in[i + 1] == in[i + 2]) {
            d = 1;
            match = true;
        } else {
            const uint32_t h = hashAt(in + i);
            const uint32_t r = table[h];
            table[h] = i;
            d = i - r;
            const uint32_t limit = Level == 1 ? kNearDistanceLimit : kFarDistanceLimit;
            if (d != 0 && d < limit && in[r] == in[i] && in[r + 1] == in[i + 1] && in[r + 2] == in[i + 2]) {
                // A far match costs at least four bytes, so it must cover five to gain anything.
                match =
                    Level == 1 || d < kFarEncodedFrom || (in[r + 3] == in[i + 3] && in[r + 4] == in[i + 4]);
            }
        }
        if (!match) {
            literal(i++);
            continue;
        }

        // The first three bytes (five for a far match) are known to match; the match never reaches
        // the last three input bytes.
        uint32_t e = i + 3;
        const uint32_t end = n - 3;
        while (e < end && in[e] == in[e - d])
            ++e;
        // k is the match length minus 2, so 3 to 8 bytes give 1 to 6 and fit the three length
        // bits; 7 announces an extended length.
        uint32_t k = e - i - 2;
        const uint32_t D = d - 1;

        closeRun();
        if (Level == 1) {
            // One level 1 token reaches k = 262, a length of 264. Longer matches are split into
            // pieces of 262 bytes (253 + 9): for length 300, k = 298 leaves 36, stored as 29, and
            // the decoder adds 262 and 38.
            for (; k > kLevel1ChainStep; k -= kLevel1ChainStep) {
                *op++ = static_cast<uint8_t>(224 + (D >> 8));
                *op++ = 253;
                *op++ = static_cast<uint8_t>(D & 255);
            }
            if (k < 7) {
                *op++ = static_cast<uint8_t>((k << 5) + (D >> 8));
            } else {
                *op++ = static_cast<uint8_t>(224 + (D >> 8));
                *op++ = static_cast<uint8_t>(k - 7);
            }
            *op++ = static_cast<uint8_t>(D & 255);
        } else if (D < kFarEncodedFrom) {
            if (k < 7) {
                *op++ = static_cast<uint8_t>((k << 5) + (D >> 8));
            } else {
                *op++ = static_cast<uint8_t>(224 + (D >> 8));
                // A length of 600 gives k = 598 and a rest of 591, written as 255, 255, 81. A rest
                // that is a multiple of 255 still ends in a 0 byte, because the decoder stops at
                // the first byte below 255.
                lengthChain(k - 7);
            }
            *op++ = static_cast<uint8_t>(D & 255);
        } else {
            // Near distances stop at D = 8190, so the low bits 31 with a distance byte of 255 are
            // free to announce a far one. For d = 10000, F is 1808, and the decoder adds 8192
            // back.
            const uint32_t F = D - kFarEncodedFrom;
            if (k < 7) {
                *op++ = static_cast<uint8_t>((k << 5) + 31);
            } else {
                *op++ = 255;
                lengthChain(k - 7);
            }
            *op++ = 255;
            *op++ = static_cast<uint8_t>(F >> 8);
            *op++ = static_cast<uint8_t>(F & 255);
        }

        // Of the positions inside a match only the last two enter the table; position e is hashed
        // by the next turn if it searches.
        table[hashAt(in + e - 2)] = e - 2;
        table[hashAt(in + e - 1)] = e - 1;
        i = e;
        runControl = op;
        *op++ = kLiteralRunMax - 1;
        count = 0;
    }

    while (i < n)
        literal(i++);
    closeRun();
    if (Level == 2) out[0] |= 1u << 5;
    return static_cast<uint32_t>(op - out);
}

template <int Level>
uint32_t decompress(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t capacity) {
    if (length == 0 || in == nullptr || (out == nullptr && capacity != 0)) return 0;
    const uint8_t* ip = in;
    const uint8_t* const ipEnd = in + length;
    uint8_t* op = out;
    // Room left and bytes produced are compared as counts, so no pointer is ever formed past
    // either buffer.
    auto room = [&] { return static_cast<uint64_t>(capacity) - static_cast<uint64_t>(op - out); };
    auto inputLeft = [&] { return static_cast<uint64_t>(ipEnd - ip); };

    // The mask drops the level mark, so the first token is read as literals whatever the top bits
    // hold.
    uint32_t c = *ip++ & 31u;
    for (;;) {
        if (c < 32) {
            const uint32_t t = c + 1;
            if (room() < t || inputLeft() < t) return 0;
            std::memcpy(op, ip, t);
            op += t;
            ip += t;
            // The format has no end marker: a block ends where its input ends, after a complete
            // run or match.
            if (ip == ipEnd) break;
            c = *ip++;
            continue;
        }

        uint64_t len = (c >> 5) + 2;
        if ((c >> 5) == 7) {
            if (Level == 1) {
                if (inputLeft() < 1) return 0;
                len = *ip++ + 9u;
            } else {
                // A 64-bit sum cannot wrap, however many 255 bytes the input holds.
                uint64_t s = 0;
                uint8_t b = 0;
                do {
                    if (inputLeft() < 1) return 0;
                    b = *ip++;
                    s += b;
                } while (b == 255);
                len = s + 9;
            }
        }
        if (inputLeft() < 1) return 0;
        const uint32_t b = *ip++;
        uint64_t distance = ((c & 31u) << 8 | b) + 1u;
        if (Level == 2 && b == 255 && (c & 31u) == 31) {
            if (inputLeft() < 2) return 0;
            distance = (static_cast<uint32_t>(ip[0]) << 8 | ip[1]) + 8192u;
            ip += 2;
        }
        // A distance beyond the bytes produced so far would point before the output. A refusal
        // here can leave earlier tokens' bytes in the buffer although the answer is 0.
        if (room() < len || static_cast<uint64_t>(op - out) < distance) return 0;
        const bool last = ip == ipEnd;
        if (!last) c = *ip++;

        const uint8_t* ref = op - distance;
        if (distance >= len) {
            std::memcpy(op, ref, static_cast<size_t>(len));
            op += len;
        } else {
            // Overlapping: byte by byte, so a short distance repeats what it has just written.
            for (uint64_t j = 0; j < len; ++j)
                *op++ = *ref++;
        }
        if (last) break;
    }
    return static_cast<uint32_t>(op - out);
}

} // namespace

// The fraction is dropped: 110 bytes give 115, and lengths up to 62 get the minimum. The
// compressors take no capacity, so the caller must provide this room.
uint32_t lzCompressBound(uint32_t length) {
    const float scaled = static_cast<float>(length) * 1.05f;
    const uint64_t bound = static_cast<uint64_t>(scaled);
    return bound < 66 ? 66u : static_cast<uint32_t>(bound);
}

uint32_t lzCompress(const uint8_t* input, uint32_t length, uint8_t* output) {
    return length < 65536 ? lzCompressLevel1(input, length, output) : lzCompressLevel2(input, length, output);
}

uint32_t lzDecompress(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity) {
    if (length == 0 || input == nullptr) return 0;
    // A first byte of 37 has mark 1 and low bits 5: level 2, starting with six literals.
    switch (input[0] >> 5) {
    case 0:
        return lzDecompressLevel1(input, length, output, capacity);
    case 1:
        return lzDecompressLevel2(input, length, output, capacity);
    default:
        return 0;
    }
}

uint32_t lzCompressLevel1(const uint8_t* input, uint32_t length, uint8_t* output) {
    return compress<1>(input, length, output);
}

uint32_t lzCompressLevel2(const uint8_t* input, uint32_t length, uint8_t* output) {
    return compress<2>(input, length, output);
}

// Called directly, the level decoders ignore the mark, so the caller must know the level.
uint32_t lzDecompressLevel1(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity) {
    return decompress<1>(input, length, output, capacity);
}

uint32_t lzDecompressLevel2(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity) {
    return decompress<2>(input, length, output, capacity);
}

} // namespace OV::SOUND
