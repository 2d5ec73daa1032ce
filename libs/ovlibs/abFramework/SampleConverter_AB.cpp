// The sample-converter table and its conversion functions. Audio thread: every function is one pass
// over the frames without branches per sample, no locks, no allocation. Contiguous runs of the float
// conversions go four or eight samples at a time in the four-lane types; the scalar forms use the same
// instruction for truncation, so a sample converts to the same value on either path.
#include "abFramework/SampleConverter_AB.h"

#include "platform/vector/Float4.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace OV::AB {
namespace {

using namespace OV::DSP;

// The encodings a buffer can hold; I24 is packed into three bytes with no padding byte. The value
// none is what formatOf returns for a format it doesn't support. No table row carries it, so a
// search with it ends at converter 0.
enum class Fmt { I8, I16, I24, I32, F32, none };
// How one or two channels lie in memory: One is a single buffer, Two is a separate buffer per
// channel, and Inter is one buffer in which the two channels alternate sample by sample. As with
// Fmt, none matches no table row.
enum class Lay { One, Two, Inter, none };

// Declared but not defined for the general case, so using a format without a specialisation,
// Fmt::none included, stops the build. Each specialisation gives the in-memory size, the type the
// arithmetic works in, and a load and store that put no alignment demand on the pointer.
template <Fmt F> struct Traits;

template <> struct Traits<Fmt::I8> {
    using Value = int32_t;
    static constexpr std::size_t bytes = 1;
    static Value load(const uint8_t* p) { return int8_t(p[0]); }
    static void store(uint8_t* p, Value v) { p[0] = uint8_t(v); }
};

template <> struct Traits<Fmt::I16> {
    using Value = int32_t;
    static constexpr std::size_t bytes = 2;
    // Assembled from bytes, low byte first; the cast to int16_t brings the sign back before
    // widening. Bytes FF FF give 65535, which becomes -1.
    static Value load(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
    static void store(uint8_t* p, Value v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
};

// Values are the sign-extended 24-bit sample.
template <> struct Traits<Fmt::I24> {
    using Value = int32_t;
    static constexpr std::size_t bytes = 3;
    static Value load(const uint8_t* p) {
        // The three bytes go to the top of the word, so that the arithmetic shift back down copies
        // the sign bit. Bytes 00 00 80 give 0x80000000, and shifting right by 8 gives -8388608.
        return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
    }
    // The top byte of the value is dropped, so only values from -8388608 to 8388607 read back
    // unchanged.
    static void store(uint8_t* p, Value v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
};

template <> struct Traits<Fmt::I32> {
    using Value = int32_t;
    static constexpr std::size_t bytes = 4;
    static Value load(const uint8_t* p) {
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    static void store(uint8_t* p, Value v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }
};

template <> struct Traits<Fmt::F32> {
    using Value = float;
    static constexpr std::size_t bytes = 4;
    static Value load(const uint8_t* p) {
        float v;
        // Copying the bytes avoids both an alignment requirement and reading the buffer through a
        // float pointer.
        std::memcpy(&v, p, 4);
        return v;
    }
    static void store(uint8_t* p, Value v) { std::memcpy(p, &v, 4); }
};

template <Fmt F> using ValueOf = typename Traits<F>::Value;

// Truncation toward zero with the SSE conversion: a value beyond int32 gives 0x80000000 instead of
// undefined behaviour, the same answer the vector path gives.
inline int32_t truncToInt(float x) {
    return truncateToInt(Float4(x)).first();
}

// 2^31 - 256: the largest float below 2^31, so full scale stays within int32.
constexpr float int32Scale = 2147483392.0f;
// Maps 1.0 to 32767 and -1.0 to -32767, so -32768 isn't produced from input within full scale.
constexpr float int16Scale = 32767.0f;

template <Fmt S, Fmt D> ValueOf<D> convertSample(ValueOf<S> x) {
    // The branch is chosen at compile time, and a pair not listed fails the static_assert.
    // Rounding differs by source: I24 to I16 shifts and so rounds down (-1 gives -1), while I32 to
    // I16 divides and so rounds toward zero (-1 gives 0). The vector loops in convertContiguous
    // must reproduce these results exactly, because the tail of the same run comes through here.
    if constexpr (S == D)
        return x;
    else if constexpr (S == Fmt::I8 && D == Fmt::I16)
        return x * 256;
    else if constexpr (S == Fmt::I8 && D == Fmt::F32)
        return float(x) * 0x1p-7f;
    else if constexpr (S == Fmt::I16 && D == Fmt::I32)
        return x * 65536;
    else if constexpr (S == Fmt::I16 && D == Fmt::F32)
        return float(x) * 0x1p-15f;
    // The two most significant bytes.
    else if constexpr (S == Fmt::I24 && D == Fmt::I16)
        return x >> 8;
    // The sample in the top three bytes of an int32 times 2^-31, which is exactly x * 2^-23.
    else if constexpr (S == Fmt::I24 && D == Fmt::F32)
        return float(x) * 0x1p-23f;
    else if constexpr (S == Fmt::I32 && D == Fmt::I16)
        return x / 65536;
    else if constexpr (S == Fmt::I32 && D == Fmt::F32)
        return float(x) * 0x1p-31f;
    else if constexpr (S == Fmt::F32 && D == Fmt::I16)
        return int16_t(truncToInt(x * int16Scale));
    // The three bytes above the lowest byte of the int32 form.
    else if constexpr (S == Fmt::F32 && D == Fmt::I24)
        return truncToInt(x * int32Scale) >> 8;
    else if constexpr (S == Fmt::F32 && D == Fmt::I32)
        return truncToInt(x * int32Scale);
    else
        static_assert(S == D, "no conversion between these formats");
}

// Two channels into one: the mean, formed so that no intermediate overflows.
template <Fmt S, Fmt D> ValueOf<D> meanSample(ValueOf<S> a, ValueOf<S> b) {
    // The float case has to come before the general S == D case, whose integer arithmetic would
    // cut off the fraction. Where the products stay in int32 the limits just fit: two I16 samples
    // of -32768 give -65536 * 32768 = -2^31. Two I32 samples can exceed int32 when added, hence
    // the int64_t sum. The constant in the F32 to I24 case is half of int32Scale, which puts the
    // halving into the scale.
    if constexpr (S == Fmt::F32 && D == Fmt::F32)
        return (a + b) * 0.5f;
    else if constexpr (S == D)
        return int32_t((int64_t(a) + b) / 2);
    else if constexpr (S == Fmt::I8 && D == Fmt::I16)
        return (a + b) * 128;
    else if constexpr (S == Fmt::I8 && D == Fmt::F32)
        return float(a + b) * 0x1p-8f;
    else if constexpr (S == Fmt::I16 && D == Fmt::I32)
        return (a + b) * 32768;
    else if constexpr (S == Fmt::I16 && D == Fmt::F32)
        return float(a + b) * 0x1p-16f;
    else if constexpr (S == Fmt::I24 && D == Fmt::I16)
        return (a >> 8) / 2 + (b >> 8) / 2;
    // (A + B) * 2^-32 of the int32 forms A = a * 256: both forms are exact floats, so scaling commutes
    // with the one rounding of the sum.
    else if constexpr (S == Fmt::I24 && D == Fmt::F32)
        return (float(a) + float(b)) * 0x1p-24f;
    else if constexpr (S == Fmt::I32 && D == Fmt::I16)
        return (a / 65536 + b / 65536) / 2;
    else if constexpr (S == Fmt::I32 && D == Fmt::F32)
        return (float(a) + float(b)) * 0x1p-32f;
    else if constexpr (S == Fmt::F32 && D == Fmt::I16)
        return (convertSample<S, D>(a) + convertSample<S, D>(b)) / 2;
    else if constexpr (S == Fmt::F32 && D == Fmt::I24)
        return truncToInt((a + b) * 1073741696.0f) >> 8;
    else if constexpr (S == Fmt::F32 && D == Fmt::I32)
        return int32_t((int64_t(convertSample<S, D>(a)) + convertSample<S, D>(b)) / 2);
    else
        static_assert(S == D, "no two-to-one conversion between these formats");
}

// n consecutive samples of one format into n consecutive samples of another.
template <Fmt S, Fmt D> void convertContiguous(const uint8_t* s, uint8_t* d, std::size_t n) {
    using Src = Traits<S>;
    using Dst = Traits<D>;
    // Equal formats need no decoding, so the bytes are moved as they are, and memmove allows the
    // two runs to overlap. The test on n keeps an empty run from handing memmove pointers that may
    // not be valid.
    if constexpr (S == D) {
        if (n > 0) std::memmove(d, s, n * Src::bytes);
        return;
    } else {
        // Shared by the vector loop and the scalar loop at the end. The vector loops advance in
        // whole groups and the scalar loop finishes the rest: with groups of eight and n = 11,
        // samples 0 to 7 go as vectors and 8 to 10 singly. I8 to I16 and I24 to I16 have no vector
        // branch and run entirely in the scalar loop. The bounds are written i + 4 <= n because n
        // is unsigned and n - 4 would wrap for short runs.
        std::size_t i = 0;
        if constexpr (S == Fmt::F32 && D == Fmt::I32) {
            const Float4 scale(int32Scale);
            for (; i + 4 <= n; i += 4)
                truncateToInt(Float4::loadBytes(s + 4 * i) * scale).storeBytes(d + 4 * i);
        } else if constexpr (S == Fmt::F32 && D == Fmt::I16) {
            const Float4 scale(int16Scale);
            // Keep the low 16 bits of each int32 (sign-extended), so the pack never saturates.
            auto low16 = [](Int4 v) { return (v << 16) >> 16; };
            for (; i + 8 <= n; i += 8) {
                // Gives the same wrapped value as the int16_t cast in convertSample for input
                // beyond full scale: 1.5 scales to 49150, whose low 16 bits read as -16386 on both
                // paths.
                const Int4 v0 = low16(truncateToInt(Float4::loadBytes(s + 4 * i) * scale));
                const Int4 v1 = low16(truncateToInt(Float4::loadBytes(s + 4 * i + 16) * scale));
                packInt16Saturated(v0, v1).storeBytes(d + 2 * i);
            }
        } else if constexpr (S == Fmt::F32 && D == Fmt::I24) {
            const Float4 scale(int32Scale);
            for (; i + 4 <= n; i += 4) {
                const Int4 v = truncateToInt(Float4::loadBytes(s + 4 * i) * scale) >> 8;
                // Four-byte stores that the next sample overwrites; the last sample of the group is
                // stored in three bytes so nothing is written beyond it.
                uint8_t* out = d + 3 * i;
                // The order must stay ascending. The stores cover bytes 0-3, 3-6 and 6-9, each one
                // replacing the surplus byte of the one before, and the final three-byte store
                // fills 9-11. The low three bytes of a lane come first in memory only on a
                // little-endian host.
                for (int k = 0; k < 3; ++k) {
                    const int32_t lane = v.lane(k);
                    std::memcpy(out + 3 * k, &lane, 4);
                }
                Dst::store(out + 9, v.lane(3));
            }
        } else if constexpr (S == Fmt::I16 && D == Fmt::F32) {
            const Float4 scale(0x1p-15f);
            for (; i + 4 <= n; i += 4)
                (toFloat(loadInt16Widened(s + 2 * i)) * scale).storeBytes(d + 4 * i);
        } else if constexpr (S == Fmt::I32 && D == Fmt::F32) {
            const Float4 scale(0x1p-31f);
            for (; i + 4 <= n; i += 4)
                (toFloat(Int4::loadBytes(s + 4 * i)) * scale).storeBytes(d + 4 * i);
        } else if constexpr (S == Fmt::I24 && D == Fmt::F32) {
            // The scale is 2^-31 rather than the scalar form's 2^-23 because the samples sit 8
            // bits higher here: a sample of 1 becomes 256, and 256 * 2^-31 = 2^-23. Both forms
            // convert exactly, since 24 bits fit a float's precision.
            const Float4 scale(0x1p-31f);
            // Each sample is read as four bytes and shifted into the top three bytes of an int32; the
            // last sample of a group is read in three bytes so nothing beyond the run is touched.
            auto high = [](const uint8_t* p) {
                // The fourth byte belongs to the next sample and is shifted out. The furthest such
                // read, from in + 6, ends at byte 9, still inside the 12 bytes of the group.
                uint32_t word;
                std::memcpy(&word, p, 4);
                return int32_t(word << 8);
            };
            for (; i + 4 <= n; i += 4) {
                const uint8_t* in = s + 3 * i;
                const int32_t last =
                    int32_t(uint32_t(in[9]) << 8 | uint32_t(in[10]) << 16 | uint32_t(in[11]) << 24);
                const Int4 x(high(in), high(in + 3), high(in + 6), last);
                (toFloat(x) * scale).storeBytes(d + 4 * i);
            }
        } else if constexpr (S == Fmt::I8 && D == Fmt::F32) {
            const Float4 scale(0x1p-31f);
            // Each byte moves to the top of an int32, which is x * 2^24.
            for (; i + 4 <= n; i += 4)
                (toFloat(loadInt8Widened(s + i) << 24) * scale).storeBytes(d + 4 * i);
        } else if constexpr (S == Fmt::I16 && D == Fmt::I32) {
            // The multiplication by 65536.
            for (; i + 4 <= n; i += 4)
                (loadInt16Widened(s + 2 * i) << 16).storeBytes(d + 4 * i);
        } else if constexpr (S == Fmt::I32 && D == Fmt::I16) {
            // An arithmetic shift alone would round down. For a negative v, v >> 31 is all ones
            // and lets the bias through: -1 + 65535 = 65534 shifts to 0, and -65536 + 65535 = -1
            // shifts to -1, as the division in convertSample gives. Every quotient lies within
            // -32768 to 32767, so the saturating pack changes nothing.
            const Int4 bias(0xFFFF);
            // Division by 65536 toward zero: negative values are biased by 65535 before the shift.
            auto divide = [&](Int4 v) { return (v + ((v >> 31) & bias)) >> 16; };
            for (; i + 8 <= n; i += 8) {
                const Int4 x0 = Int4::loadBytes(s + 4 * i);
                const Int4 x1 = Int4::loadBytes(s + 4 * i + 16);
                packInt16Saturated(divide(x0), divide(x1)).storeBytes(d + 2 * i);
            }
        }
        // Finishes what the vector loop left, or does the whole run for pairs without one.
        for (; i < n; ++i)
            Dst::store(d + Dst::bytes * i, convertSample<S, D>(Src::load(s + Src::bytes * i)));
    }
}

// Turns a layout pair into byte positions and strides, then runs convertContiguous or a loop per
// frame. Offsets and lengths count frames, so an interleaved buffer advances two samples for each.
// Entry 1 of a pointer array is read only for the layout Two; One and Inter use entry 0 alone. All
// instantiations have the same signature, which lets a Row hold any of them.
template <Fmt S, Fmt D, Lay SL, Lay DL>
void convertRun(const void* const* source, uint32_t sourceOffset, void* const* destination,
                uint32_t destinationOffset, uint32_t frames) {
    using Src = Traits<S>;
    using Dst = Traits<D>;
    constexpr std::size_t sb = Src::bytes;
    constexpr std::size_t db = Dst::bytes;
    // Widened before any multiplication, so that with a 64-bit size_t an expression such as 2 * so
    // * sb can't wrap as it could in uint32_t.
    const std::size_t so = sourceOffset;
    const std::size_t dof = destinationOffset;
    const std::size_t n = frames;
    auto src = [&](int channel) { return static_cast<const uint8_t*>(source[channel]); };
    auto dst = [&](int channel) { return static_cast<uint8_t*>(destination[channel]); };

    if constexpr (SL == Lay::One && DL == Lay::One) {
        convertContiguous<S, D>(src(0) + so * sb, dst(0) + dof * db, n);
    } else if constexpr (SL == Lay::Two && DL == Lay::Two) {
        convertContiguous<S, D>(src(0) + so * sb, dst(0) + dof * db, n);
        convertContiguous<S, D>(src(1) + so * sb, dst(1) + dof * db, n);
    } else if constexpr (SL == Lay::Inter && DL == Lay::Inter) {
        // Matching interleaved layouts need no separation of channels: n frames are simply 2 * n
        // consecutive samples, which keeps the vector path available. A frame offset of 10 in I16
        // is 2 * 10 * 2 = 40 bytes.
        convertContiguous<S, D>(src(0) + 2 * so * sb, dst(0) + 2 * dof * db, 2 * n);
    } else if constexpr (SL == Lay::One && DL == Lay::Two) {
        uint8_t* first = dst(0) + dof * db;
        uint8_t* second = dst(1) + dof * db;
        convertContiguous<S, D>(src(0) + so * sb, first, n);
        // The second channel is a byte copy of the converted first, which saves converting twice.
        // The copy is skipped when both channels point at the same place.
        if (n > 0 && first != second) std::memmove(second, first, n * db);
    } else if constexpr (SL == Lay::One && DL == Lay::Inter) {
        const uint8_t* s = src(0) + so * sb;
        uint8_t* d = dst(0) + 2 * dof * db;
        // Each mono sample is converted once and stored in both slots of its frame.
        for (std::size_t f = 0; f < n; ++f) {
            const ValueOf<D> v = convertSample<S, D>(Src::load(s + f * sb));
            Dst::store(d + 2 * f * db, v);
            Dst::store(d + (2 * f + 1) * db, v);
        }
    } else {
        // Two channels in: from two buffers or from one interleaved buffer.
        const uint8_t* a = SL == Lay::Two ? src(0) + so * sb : src(0) + 2 * so * sb;
        // For interleaved input the second channel starts one sample after the first, and the
        // stride steps over the other channel. With I24 and a frame offset of 5, a starts at byte
        // 30, b at byte 33, and both advance by 6.
        const uint8_t* b = SL == Lay::Two ? src(1) + so * sb : src(0) + (2 * so + 1) * sb;
        constexpr std::size_t stride = SL == Lay::Two ? sb : 2 * sb;
        // Two channels into one are averaged frame by frame rather than one of them being dropped.
        if constexpr (DL == Lay::One) {
            uint8_t* d = dst(0) + dof * db;
            for (std::size_t f = 0; f < n; ++f)
                Dst::store(d + f * db,
                           meanSample<S, D>(Src::load(a + f * stride), Src::load(b + f * stride)));
        } else {
            // Only Two to Inter and Inter to Two arrive here, as equal layouts were handled above.
            // The first channel goes to x and the second to y.
            uint8_t* x = DL == Lay::Two ? dst(0) + dof * db : dst(0) + 2 * dof * db;
            uint8_t* y = DL == Lay::Two ? dst(1) + dof * db : dst(0) + (2 * dof + 1) * db;
            constexpr std::size_t outStride = DL == Lay::Two ? db : 2 * db;
            // Within a frame the first channel is stored before the second is loaded, so the
            // destination must not cover source samples that are still to be read.
            for (std::size_t f = 0; f < n; ++f) {
                Dst::store(x + f * outStride, convertSample<S, D>(Src::load(a + f * stride)));
                Dst::store(y + f * outStride, convertSample<S, D>(Src::load(b + f * stride)));
            }
        }
    }
}

// Stands in when no conversion applies, so that the function pointer can be called without a null
// check. The destination keeps its old contents; it isn't filled with silence.
void convertNothing(const void* const*, uint32_t, void* const*, uint32_t, uint32_t) {}

// The four key fields that buildSampleConverterTable compares, and the function instantiated for
// exactly that combination.
struct Row {
    Fmt sourceFormat;
    Lay sourceLayout;
    Fmt destinationFormat;
    Lay destinationLayout;
    SampleConvertFunction convert;
};

template <Fmt S, Fmt D, Lay SL, Lay DL> constexpr Row row() {
    return {S, SL, D, DL, &convertRun<S, D, SL, DL>};
}

// Every combination of source and destination layout, source layout major.
template <Fmt S, Fmt D> constexpr std::array<Row, 9> allLayouts() {
    // The position within the nine is 3 * source + destination, counting One, Two, Inter as 0, 1,
    // 2: Two to Inter is 3 * 1 + 2 = 5. Converter numbers follow from this order.
    return {row<S, D, Lay::One, Lay::One>(),    row<S, D, Lay::One, Lay::Two>(),
            row<S, D, Lay::One, Lay::Inter>(),  row<S, D, Lay::Two, Lay::One>(),
            row<S, D, Lay::Two, Lay::Two>(),    row<S, D, Lay::Two, Lay::Inter>(),
            row<S, D, Lay::Inter, Lay::One>(),  row<S, D, Lay::Inter, Lay::Two>(),
            row<S, D, Lay::Inter, Lay::Inter>()};
}

// Joins blocks of different lengths into one array at compile time. The result's size is the sum
// of the lengths, and the comma fold runs left to right, so at is the start of each block when its
// turn comes.
template <std::size_t... N> constexpr auto join(const std::array<Row, N>&... parts) {
    std::array<Row, (N + ...)> rows{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), rows.begin() + at), at += N), ...);
    return rows;
}

// A row's index plus one is its converter number, so inserting or moving a block renumbers
// everything after it. I8 to I8 holds 1 to 9, I8 to I16 holds 10 to 18, and the last three rows,
// F32 to I24, are 130 to 132. The two short blocks offer only the layouts listed. A pair with no
// block, such as I16 to I24, resolves to converter 0.
constexpr auto table =
    join(allLayouts<Fmt::I8, Fmt::I8>(), allLayouts<Fmt::I8, Fmt::I16>(), allLayouts<Fmt::I8, Fmt::F32>(),
         allLayouts<Fmt::I16, Fmt::I16>(), allLayouts<Fmt::I16, Fmt::I32>(), allLayouts<Fmt::I16, Fmt::F32>(),
         allLayouts<Fmt::I24, Fmt::I16>(), allLayouts<Fmt::I24, Fmt::F32>(),
         std::array<Row, 3>{row<Fmt::I24, Fmt::I24, Lay::One, Lay::One>(),
                            row<Fmt::I24, Fmt::I24, Lay::Two, Lay::Two>(),
                            row<Fmt::I24, Fmt::I24, Lay::Inter, Lay::Inter>()},
         allLayouts<Fmt::I32, Fmt::I16>(), allLayouts<Fmt::I32, Fmt::I32>(), allLayouts<Fmt::I32, Fmt::F32>(),
         allLayouts<Fmt::F32, Fmt::I16>(), allLayouts<Fmt::F32, Fmt::I32>(), allLayouts<Fmt::F32, Fmt::F32>(),
         std::array<Row, 3>{row<Fmt::F32, Fmt::I24, Lay::One, Lay::One>(),
                            row<Fmt::F32, Fmt::I24, Lay::One, Lay::Two>(),
                            row<Fmt::F32, Fmt::I24, Lay::Two, Lay::One>()});

// Stops the build when rows are added or removed without updating the declared count. It doesn't
// notice a change of order.
static_assert(table.size() == sampleConverterCount);

// The sub-kind matters only for kind 2, where 0 means separate buffers and 1 interleaved; for kind
// 1 it is ignored. Anything else, including other channel counts, gives none.
Lay layoutOf(int32_t kind, uint8_t subKind) {
    if (kind == 1) return Lay::One;
    if (kind == 2 && subKind == 0) return Lay::Two;
    if (kind == 2 && subKind == 1) return Lay::Inter;
    return Lay::none;
}

Fmt formatOf(bool isFloat, int32_t bits) {
    // Only 32-bit floats are supported, so a 64-bit float format gives none instead of falling
    // through to the integer widths.
    if (isFloat) return bits == 32 ? Fmt::F32 : Fmt::none;
    switch (bits) {
    case 8:
        return Fmt::I8;
    case 16:
        return Fmt::I16;
    case 24:
        return Fmt::I24;
    case 32:
        return Fmt::I32;
    default:
        return Fmt::none;
    }
}

} // namespace

// The function pointer is callable from construction on, before any converter has been selected.
SampleConverter::SampleConverter() : convert(&convertNothing) {}

// Translates both descriptions to the table's keys and searches the rows in order. No key occurs
// twice, so the first match is the only one. Unsupported input needs no check of its own: none
// matches no row and the search runs through to converter 0.
void buildSampleConverterTable(SampleConverter& converter, int32_t sourceLayoutKind, uint8_t sourceSubKind,
                               bool sourceFloat, int32_t sourceBits, int32_t destinationLayoutKind,
                               uint8_t destinationSubKind, bool destinationFloat, int32_t destinationBits) {
    const Lay sourceLayout = layoutOf(sourceLayoutKind, sourceSubKind);
    const Lay destinationLayout = layoutOf(destinationLayoutKind, destinationSubKind);
    const Fmt sourceFormat = formatOf(sourceFloat, sourceBits);
    const Fmt destinationFormat = formatOf(destinationFloat, destinationBits);
    for (uint32_t i = 0; i < table.size(); ++i) {
        const Row& r = table[i];
        if (r.sourceLayout == sourceLayout && r.sourceFormat == sourceFormat &&
            r.destinationLayout == destinationLayout && r.destinationFormat == destinationFormat) {
            // Rows count from 0 and converter numbers from 1, since 0 is kept for no conversion.
            selectSampleConverter(converter, i + 1);
            return;
        }
    }
    selectSampleConverter(converter, 0);
}

void buildSampleConverterTable(SampleConverter& converter, const SampleFormat& source,
                               const SampleFormat& destination) {
    buildSampleConverterTable(converter, source.layoutKind, source.subKind, source.isFloat, source.bits,
                              destination.layoutKind, destination.subKind, destination.isFloat,
                              destination.bits);
}

// Sets number and function together so that they always describe the same row. A number past the
// end is treated like 0 and stored as 0: with 132 rows, 133 selects convertNothing, and a caller
// can tell from the number that nothing was selected.
void selectSampleConverter(SampleConverter& converter, uint32_t number) {
    if (number == 0 || number > table.size()) {
        converter.number = 0;
        converter.convert = &convertNothing;
        return;
    }
    converter.number = number;
    converter.convert = table[number - 1].convert;
}

} // namespace OV::AB
