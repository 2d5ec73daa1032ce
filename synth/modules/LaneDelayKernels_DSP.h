// The write and the four-point read of a lane delay line (LaneDelayGroup): one four-lane sample
// written at each lane's write index, and a read at a per-lane integer delay plus fraction with the
// Catmull-Rom cubic. The comb filter, the delay insert and the master delays, choruses, flangers,
// reverbs and dimension expander use them.
//
// The index arithmetic and the cubic are written over the vector type, so that the wide render pass
// runs them for several lane groups' lines at once (LaneDelayGroups); the rows are loaded per group,
// as each group has lines of its own. The four-lane render pass runs the same kernel on one group's
// lines (LaneDelayGroups<4>), for the write state and line offsets it keeps over a pass.
//
// Audio thread: no allocation; one test of all lanes decides whether a read straddles a buffer end,
// the only per-lane path. Lanes without a line are never touched and read 0.
#pragma once

#include "platform/vector/Float4.h"
#include "platform/vector/WideFloat.h"
#include "synth/modules/LaneDelayLine_DSP.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#pragma GCC diagnostic push
// The wide records are passed by value; their kernels are compiled for the matching instructions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace OV::HALVION::LaneDelay {

// The Catmull-Rom cubic through y0..y3 (y3 the most recent) between y2 (u = 0) and y1 (u = 1).
template <int N>
inline OV::DSP::FloatN<N> catmullRom(OV::DSP::FloatN<N> y0, OV::DSP::FloatN<N> y1, OV::DSP::FloatN<N> y2,
                                     OV::DSP::FloatN<N> y3, OV::DSP::FloatN<N> u) {
    using V = OV::DSP::FloatN<N>;
    const V c1 = (y1 - y3) * 0.5f;
    const V c3 = (y0 - y2) * 0.5f + (y2 - y1) * 2.0f + c1;
    return (c1 - (y2 - y1 + c1 + c3 - c3 * u) * u) * u + y2;
}
// The four-lane one, which scalars convert to.
inline OV::DSP::Float4 catmullRom(OV::DSP::Float4 y0, OV::DSP::Float4 y1, OV::DSP::Float4 y2,
                                  OV::DSP::Float4 y3, OV::DSP::Float4 u) {
    return catmullRom<4>(y0, y1, y2, y3, u);
}

inline void write(LaneDelayGroup& line, OV::DSP::Float4 x);
// The sample delayed by D - 3 + u from the one written last (D integer, u in [0, 1)); positions
// never written read as 0. D is held to [0, length] so no read leaves a line.
inline OV::DSP::Float4 read(const LaneDelayGroup& line, OV::DSP::Int4 delay, OV::DSP::Float4 u);
// D and u from a delay in samples (the +3 of the read included), clamped to the line's limits.
inline OV::DSP::Float4 readAt(const LaneDelayGroup& line, OV::DSP::Float4 samples);
// The sample written D - 1 writes ago, without interpolation (D in [1, length]); 0 where never
// written.
inline OV::DSP::Float4 readWhole(const LaneDelayGroup& line, OV::DSP::Int4 delay);

// Four-lane parts (one per group, all of one type: Float4, Int4 or Mask4) joined into a vector of N lanes
// of that kind; at four lanes the one part is the vector itself.
template <int N, class G, class... Rest>
requires(1 + sizeof...(Rest) == N / 4 &&
         (std::is_same_v<G, Rest> && ...)) inline auto joinGroups(G first, Rest... rest) {
    if constexpr (N == 4)
        return first;
    else if constexpr (std::is_same_v<G, OV::DSP::Mask4>)
        return OV::DSP::MaskN<N>(
            OV::DSP::IntN<N>::fromGroups(OV::DSP::bitsAsInt(first), OV::DSP::bitsAsInt(rest)...).v);
    else if constexpr (std::is_same_v<G, OV::DSP::Int4>)
        return OV::DSP::IntN<N>::fromGroups(first, rest...);
    else
        return OV::DSP::FloatN<N>::fromGroups(first, rest...);
}

namespace DETAIL {
// Part h of a vector's bits as four floats, in registers (a four-lane vector's one part is itself).
template <int h, class Raw> inline __m128 partBits(const Raw& v) {
    if constexpr (sizeof(Raw) == 16) {
        static_assert(h == 0);
        return (__m128)v;
    } else {
        return OV::DSP::WIDE::part<h>(v);
    }
}
} // namespace DETAIL

// The lines of N / 4 lane groups side by side for a kernel of N lanes (group h in lanes 4h .. 4h + 3;
// one group at four lanes).
// The sizes are taken once (`take`), as lines change only between renders, and so is the write state
// (index, wrapped mask): the writes keep it here, in N lanes, and `putBack` gives it back to the
// groups' records, which no one may write in between.
template <int N> struct LaneDelayGroups {
    static constexpr int32_t count = N / 4;
    LaneDelayGroup* group[count] = {};
    OV::DSP::IntN<N> length;
    OV::DSP::IntN<N> readLimit;
    OV::DSP::IntN<N> writeIndex;
    OV::DSP::MaskN<N> wrapped;
    // The lanes without a line (length 0).
    OV::DSP::MaskN<N> noLine;
    // Every lane of every group has a line.
    bool allLanes = false;
    // With every lane's line at most 2^31 floats past the lowest of them (`base`, as the lines of one
    // buffer are): each lane's line as its offset in floats from there, so that a write or read adds
    // its index to the offsets in the vector and takes each lane's address as base + offset, without
    // loading the lane's line pointer and widening its index.
    float* base = nullptr;
    OV::DSP::IntN<N> offsets;
    bool fromBase = false;

    template <class... G>
    requires(sizeof...(G) == count) void take(G&... groups) {
        int32_t h = 0;
        ((group[h++] = &groups), ...);
        length = joinGroups<N>(groups.length...);
        readLimit = joinGroups<N>(groups.readLimit...);
        writeIndex = joinGroups<N>(groups.writeIndex...);
        wrapped = joinGroups<N>(groups.wrapped...);
        noLine = length == OV::DSP::IntN<N>(0);
        allLanes = (groups.allLanes && ...);
        takeOffsets();
    }
    // The write state back into the groups' records.
    void putBack() const {
        [&]<size_t... h>(std::index_sequence<h...>) {
            ((group[h]->writeIndex = OV::DSP::Int4(_mm_castps_si128(DETAIL::partBits<h>(writeIndex.v)))),
             ...);
            ((group[h]->wrapped = OV::DSP::Mask4(DETAIL::partBits<h>(wrapped.v))), ...);
        }
        (std::make_index_sequence<count>{});
    }

private:
    void takeOffsets() {
        fromBase = false;
        if (!allLanes) return;
        uintptr_t lowest = UINTPTR_MAX, highest = 0;
        for (const LaneDelayGroup* g : group)
            for (float* line : g->lanes) {
                lowest = std::min(lowest, reinterpret_cast<uintptr_t>(line));
                highest = std::max(highest, reinterpret_cast<uintptr_t>(line));
            }
        // The highest index of a lane is below its length, at most 2^26 (DelayLineSize::maxSamples).
        if ((highest - lowest) / sizeof(float) > uintptr_t{INT32_MAX} - (uintptr_t{1} << 26)) return;
        base = reinterpret_cast<float*>(lowest);
        alignas(64) int32_t at[N];
        for (int32_t k = 0; k < N; ++k)
            at[k] = static_cast<int32_t>((reinterpret_cast<uintptr_t>(group[k / 4]->lanes[k % 4]) - lowest) /
                                         sizeof(float));
        std::memcpy(&offsets.v, at, sizeof at);
        fromBase = true;
    }
};

// The write at x and the four-point read after it (as write() then read() on each group), the delay
// D - 3 + u; the write state advances in `lines`.
template <int N>
OV::DSP::FloatN<N> writeAndRead(LaneDelayGroups<N>& lines, OV::DSP::FloatN<N> x, OV::DSP::IntN<N> delay,
                                OV::DSP::FloatN<N> u);
// D held to [0, length] per lane, as the read holds it: taken once for a delay that stays put over
// many frames, and read with writeAndReadHeld.
template <int N> OV::DSP::IntN<N> heldDelay(const LaneDelayGroups<N>& lines, OV::DSP::IntN<N> delay);
template <int N>
OV::DSP::FloatN<N> writeAndReadHeld(LaneDelayGroups<N>& lines, OV::DSP::FloatN<N> x, OV::DSP::IntN<N> held,
                                    OV::DSP::FloatN<N> u);

namespace DETAIL {
// The rows of a read whose four samples straddle the end of some lane's buffer (rare: kept out of line),
// with the line's wrapped lanes from its record or from `wrapped` (a wide record keeps them).
void readAcrossEnd(const LaneDelayGroup& line, const int32_t* start, OV::DSP::Float4* rows);
void readAcrossEnd(const LaneDelayGroup& line, OV::DSP::Mask4 wrapped, const int32_t* start,
                   OV::DSP::Float4* rows);

// Integer minimum, maximum and choice at any width (the four-lane ones are SSE4.1 instructions).
template <int N> inline OV::DSP::IntN<N> lanesMin(OV::DSP::IntN<N> a, OV::DSP::IntN<N> b) {
    if constexpr (N == 4)
        return OV::DSP::min(a, b);
    else
        return OV::DSP::IntN<N>(a.v < b.v ? a.v : b.v);
}
template <int N> inline OV::DSP::IntN<N> lanesMax(OV::DSP::IntN<N> a, OV::DSP::IntN<N> b) {
    if constexpr (N == 4)
        return OV::DSP::max(a, b);
    else
        return OV::DSP::IntN<N>(a.v > b.v ? a.v : b.v);
}
template <int N> inline OV::DSP::IntN<N> maskBits(OV::DSP::MaskN<N> m) {
    if constexpr (N == 4)
        return OV::DSP::bitsAsInt(m);
    else
        return OV::DSP::IntN<N>(m.v);
}
template <int N>
inline OV::DSP::IntN<N> lanesSelect(OV::DSP::MaskN<N> m, OV::DSP::IntN<N> a, OV::DSP::IntN<N> b) {
    if constexpr (N == 4)
        return OV::DSP::select(m, a, b);
    else
        return OV::DSP::IntN<N>(m.v ? a.v : b.v);
}
// a where m is clear, else 0 (m a comparison's mask: all of a lane's bits set or none). At four lanes
// one and-not: a blend would first turn each lane's sign bit into a whole lane's mask.
template <int N> inline OV::DSP::IntN<N> lanesClearWhere(OV::DSP::MaskN<N> m, OV::DSP::IntN<N> a) {
    if constexpr (N == 4)
        return OV::DSP::Int4(_mm_andnot_si128(OV::DSP::bitsAsInt(m).v, a.v));
    else
        return lanesSelect(m, OV::DSP::IntN<N>(0), a);
}
// A read's value with the lanes whose start came before the first write of a line that has not
// wrapped (`negative` and not `wrapped`: samples never written) at 0.
template <int N>
inline OV::DSP::FloatN<N> writtenOnly(OV::DSP::MaskN<N> negative, OV::DSP::MaskN<N> wrapped,
                                      OV::DSP::FloatN<N> value) {
    if constexpr (N == 4)
        return OV::DSP::Float4(_mm_andnot_ps(andNot(negative, wrapped).v, value.v));
    else
        return OV::DSP::onlyWhere(~(negative & ~wrapped), value);
}

// The write index after a write, and the wrapped mask with the lanes that reached their line's end;
// `noLine`: the lanes without a line (length 0), which stay at index 0.
template <int N>
inline void advance(OV::DSP::IntN<N>& writeIndex, OV::DSP::MaskN<N>& wrapped, OV::DSP::IntN<N> length,
                    OV::DSP::MaskN<N> noLine) {
    using I = OV::DSP::IntN<N>;
    const I next = writeIndex + I(1);
    const OV::DSP::MaskN<N> atEnd = next == length;
    wrapped = wrapped | atEnd;
    writeIndex = lanesClearWhere(atEnd | noLine, next);
}
template <int N>
inline void advance(OV::DSP::IntN<N>& writeIndex, OV::DSP::MaskN<N>& wrapped, OV::DSP::IntN<N> length) {
    advance(writeIndex, wrapped, length, length == OV::DSP::IntN<N>(0));
}

// Where a read at integer delay D (held to [0, length]) starts in each lane's line, and the lanes whose
// start came before the buffer's start (`negative`).
template <int N>
inline OV::DSP::IntN<N> readStartHeld(OV::DSP::IntN<N> writeIndex, OV::DSP::IntN<N> held,
                                      OV::DSP::IntN<N> length, OV::DSP::MaskN<N>& negative) {
    using I = OV::DSP::IntN<N>;
    const I start = writeIndex - held;
    negative = start < I(0);
    return start + (maskBits(negative) & length);
}
template <int N>
inline OV::DSP::IntN<N> readStart(OV::DSP::IntN<N> writeIndex, OV::DSP::IntN<N> delay,
                                  OV::DSP::IntN<N> length, OV::DSP::MaskN<N>& negative) {
    using I = OV::DSP::IntN<N>;
    return readStartHeld(writeIndex, lanesMin(lanesMax(delay, I(0)), length), length, negative);
}

// The rows of one group's read starting at s[0..3] (lane k's four samples in row k); `wrapped`: the
// lanes whose lines have wrapped where the line's record does not hold them.
inline void readRows(const LaneDelayGroup& line, const int32_t* s, OV::DSP::Float4& y0, OV::DSP::Float4& y1,
                     OV::DSP::Float4& y2, OV::DSP::Float4& y3, bool acrossEnd,
                     const OV::DSP::Mask4* wrapped = nullptr) {
    using OV::DSP::Float4;
    if (!acrossEnd) {
        if (line.allLanes) {
            y0 = Float4::loadUnaligned(line.lanes[0] + s[0]);
            y1 = Float4::loadUnaligned(line.lanes[1] + s[1]);
            y2 = Float4::loadUnaligned(line.lanes[2] + s[2]);
            y3 = Float4::loadUnaligned(line.lanes[3] + s[3]);
        } else {
            auto row = [&](int32_t lane) {
                return line.lanes[lane] ? Float4::loadUnaligned(line.lanes[lane] + s[lane]) : Float4::zero();
            };
            y0 = row(0);
            y1 = row(1);
            y2 = row(2);
            y3 = row(3);
        }
    } else {
        Float4 rows[4];
        if (wrapped)
            readAcrossEnd(line, *wrapped, s, rows);
        else
            readAcrossEnd(line, s, rows);
        y0 = rows[0];
        y1 = rows[1];
        y2 = rows[2];
        y3 = rows[3];
    }
}

// One group's four samples v[lane] into its lines at w[lane]; with `allLanes` every lane has a line and
// the test of each lane is skipped.
// Unrolled (GCC keeps the loops at -O2), so the lanes go from registers.
inline void storeLanes(float* const* to, const int32_t* w, const float* v, bool allLanes) {
    if (allLanes) {
#pragma GCC unroll 4
        for (int32_t lane = 0; lane < 4; ++lane)
            to[lane][w[lane]] = v[lane];
    } else {
#pragma GCC unroll 4
        for (int32_t lane = 0; lane < 4; ++lane)
            if (to[lane]) to[lane][w[lane]] = v[lane];
    }
}

// Lane l of part h of a wide integer vector, taken unsigned (an offset from a lines' base needs no sign
// extension).
template <int h, int l, class Raw> inline uint32_t laneOf(const Raw& v) {
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_castps_si128(partBits<h>(v)), l));
}

// x's lanes written at base + at (the lanes' offsets plus their write indices), lane by lane from the
// registers.
template <int N> inline void storeFromBase(float* base, OV::DSP::IntN<N> at, OV::DSP::FloatN<N> x) {
    [&]<size_t... h>(std::index_sequence<h...>) {
        auto part = [&]<size_t p>(std::integral_constant<size_t, p>) {
            const __m128 v = partBits<p>(x.v);
            base[laneOf<p, 0>(at.v)] = v[0];
            base[laneOf<p, 1>(at.v)] = v[1];
            base[laneOf<p, 2>(at.v)] = v[2];
            base[laneOf<p, 3>(at.v)] = v[3];
        };
        (part(std::integral_constant<size_t, h>{}), ...);
    }
    (std::make_index_sequence<N / 4>{});
}

// The four-lane parts of a wide vector stored one after the other at `to` (16-byte aligned).
template <int N, class Raw> inline void storeParts(const Raw& v, void* to) {
    [&]<size_t... h>(std::index_sequence<h...>) {
        ((_mm_store_ps(static_cast<float*>(to) + 4 * h, partBits<h>(v))), ...);
    }
    (std::make_index_sequence<N / 4>{});
}

// Rows become columns within each four-lane part of four wide vectors (the four-lane transpose of each
// group side by side).
template <int N>
inline void transposeParts(OV::DSP::FloatN<N>& a, OV::DSP::FloatN<N>& b, OV::DSP::FloatN<N>& c,
                           OV::DSP::FloatN<N>& d) {
    if constexpr (N == 4) {
        OV::DSP::transpose(a, b, c, d);
    } else if constexpr (N == 8) {
        // The steps of the four-lane transpose (unpcklps / unpckhps, then movlhps / movhlps) in every
        // part.
        typename OV::DSP::FloatN<N>::Raw t0, t1, t2, t3;
        t0 = __builtin_shufflevector(a.v, b.v, 0, 8, 1, 9, 4, 12, 5, 13);
        t1 = __builtin_shufflevector(a.v, b.v, 2, 10, 3, 11, 6, 14, 7, 15);
        t2 = __builtin_shufflevector(c.v, d.v, 0, 8, 1, 9, 4, 12, 5, 13);
        t3 = __builtin_shufflevector(c.v, d.v, 2, 10, 3, 11, 6, 14, 7, 15);
        a.v = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
        b.v = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
        c.v = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
        d.v = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    } else {
        typename OV::DSP::FloatN<N>::Raw t0, t1, t2, t3;
        t0 = __builtin_shufflevector(a.v, b.v, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        t1 = __builtin_shufflevector(a.v, b.v, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        t2 = __builtin_shufflevector(c.v, d.v, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        t3 = __builtin_shufflevector(c.v, d.v, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        a.v = __builtin_shufflevector(t0, t2, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        b.v = __builtin_shufflevector(t0, t2, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        c.v = __builtin_shufflevector(t1, t3, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        d.v = __builtin_shufflevector(t1, t3, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    }
}
} // namespace DETAIL

// The write and the reads the kernels run per sample are defined here so that they can be inlined.

inline void write(LaneDelayGroup& line, OV::DSP::Float4 x) {
    alignas(16) int32_t w[4];
    alignas(16) float v[4];
    line.writeIndex.store(w);
    x.store(v);
    DETAIL::storeLanes(line.lanes, w, v, line.allLanes);
    DETAIL::advance(line.writeIndex, line.wrapped, line.length);
}

inline OV::DSP::Float4 read(const LaneDelayGroup& line, OV::DSP::Int4 delay, OV::DSP::Float4 u) {
    using OV::DSP::Float4;
    OV::DSP::Mask4 negative;
    const OV::DSP::Int4 start = DETAIL::readStart(line.writeIndex, delay, line.length, negative);
    alignas(16) int32_t s[4];
    start.store(s);
    // The rows stay in registers on the common path; only the rare read across an end goes through
    // memory.
    Float4 y0, y1, y2, y3;
    DETAIL::readRows(line, s, y0, y1, y2, y3, (start > line.readLimit).any());
    OV::DSP::transpose(y0, y1, y2, y3);
    const Float4 value = catmullRom(y0, y1, y2, y3, u);
    // A start before the first write of a lane that has not wrapped names samples never written.
    return DETAIL::writtenOnly(negative, line.wrapped, value);
}

template <int N> OV::DSP::IntN<N> heldDelay(const LaneDelayGroups<N>& lines, OV::DSP::IntN<N> delay) {
    return DETAIL::lanesMin(DETAIL::lanesMax(delay, OV::DSP::IntN<N>(0)), lines.length);
}

template <int N>
OV::DSP::FloatN<N> writeAndRead(LaneDelayGroups<N>& lines, OV::DSP::FloatN<N> x, OV::DSP::IntN<N> delay,
                                OV::DSP::FloatN<N> u) {
    return writeAndReadHeld(lines, x, heldDelay(lines, delay), u);
}

template <int N>
OV::DSP::FloatN<N> writeAndReadHeld(LaneDelayGroups<N>& lines, OV::DSP::FloatN<N> x, OV::DSP::IntN<N> held,
                                    OV::DSP::FloatN<N> u) {
    using OV::DSP::Float4;
    using F = OV::DSP::FloatN<N>;
    using I = OV::DSP::IntN<N>;
    using M = OV::DSP::MaskN<N>;
    constexpr int32_t count = LaneDelayGroups<N>::count;
    LaneDelayGroup* const* group = lines.group;
    I writeIndex = lines.writeIndex;
    M wrapped = lines.wrapped;

    // The write state's advance and the read's start, after the write (`noLine` the lanes without a
    // line).
    M negative;
    auto advanceAndStart = [&](M noLine) {
        DETAIL::advance(writeIndex, wrapped, lines.length, noLine);
        lines.writeIndex = writeIndex;
        lines.wrapped = wrapped;
        return DETAIL::readStartHeld(writeIndex, held, lines.length, negative);
    };
    // The read of lines from one buffer: row k of every group into one wide vector, each lane's row at
    // base + its offset + start.
    auto readFromBase = [&](I start) {
        const I at = lines.offsets + start;
        const float* const base = lines.base;
        auto rowOf = [&]<int k>(std::integral_constant<int, k>) {
            return [&]<size_t... h>(std::index_sequence<h...>) {
                return joinGroups<N>(Float4::loadUnaligned(base + DETAIL::laneOf<h, k>(at.v))...);
            }
            (std::make_index_sequence<count>{});
        };
        F y0 = rowOf(std::integral_constant<int, 0>{});
        F y1 = rowOf(std::integral_constant<int, 1>{});
        F y2 = rowOf(std::integral_constant<int, 2>{});
        F y3 = rowOf(std::integral_constant<int, 3>{});
        DETAIL::transposeParts(y0, y1, y2, y3);
        return DETAIL::writtenOnly(negative, wrapped, catmullRom(y0, y1, y2, y3, u));
    };
    // At four lanes the write and the read from the base go under one test of the lines; the wide
    // kernels, which keep fewer values in registers around the test, measured fewer instructions with
    // the advance shared by both writes and a second test.
    constexpr bool oneTest = N == 4;
    I start;
    // (Lines from one buffer, the common case, laid out in line.)
    if (lines.fromBase) [[likely]] {
        DETAIL::storeFromBase<N>(lines.base, lines.offsets + writeIndex, x);
        if constexpr (oneTest) {
            // Lines from a base are lines in every lane (allLanes), none of length 0.
            start = advanceAndStart(M::none());
            if ((start > lines.readLimit).bits() == 0) return readFromBase(start);
        }
    } else {
        // The lanes go to memory part by part, each a four-lane store that the lane loads after it can
        // read from directly (a whole wide store would first have to reach the cache).
        alignas(64) int32_t w[N];
        alignas(64) float v[N];
        DETAIL::storeParts<N>(writeIndex.v, w);
        DETAIL::storeParts<N>(x.v, v);
        for (int32_t h = 0; h < count; ++h)
            DETAIL::storeLanes(group[h]->lanes, w + 4 * h, v + 4 * h, lines.allLanes);
        if constexpr (oneTest) start = advanceAndStart(lines.noLine);
    }
    if constexpr (!oneTest) start = advanceAndStart(lines.noLine);
    const int acrossEnd = (start > lines.readLimit).bits();
    if constexpr (!oneTest)
        if (lines.fromBase && acrossEnd == 0) return readFromBase(start);
    F y0, y1, y2, y3;
    alignas(64) int32_t s[N];
    DETAIL::storeParts<N>(start.v, s);
    if (lines.allLanes && acrossEnd == 0) {
        // Row k of every group into one wide vector, then every group's transpose at once.
        auto rowOf = [&](int32_t k) {
            return [&]<size_t... h>(std::index_sequence<h...>) {
                return joinGroups<N>(Float4::loadUnaligned(group[h]->lanes[k] + s[4 * h + k])...);
            }
            (std::make_index_sequence<count>{});
        };
        y0 = rowOf(0);
        y1 = rowOf(1);
        y2 = rowOf(2);
        y3 = rowOf(3);
        DETAIL::transposeParts(y0, y1, y2, y3);
    } else {
        Float4 rows[4][count];
        for (int32_t h = 0; h < count; ++h) {
            const OV::DSP::Mask4 groupWrapped(OV::DSP::WIDE::partOf(wrapped.v, h));
            DETAIL::readRows(*group[h], s + 4 * h, rows[0][h], rows[1][h], rows[2][h], rows[3][h],
                             ((acrossEnd >> (4 * h)) & 0xF) != 0, &groupWrapped);
            OV::DSP::transpose(rows[0][h], rows[1][h], rows[2][h], rows[3][h]);
        }
        auto columns = [&](const Float4* part) {
            return [&]<size_t... h>(std::index_sequence<h...>) {
                return joinGroups<N>(part[h]...);
            }
            (std::make_index_sequence<count>{});
        };
        y0 = columns(rows[0]);
        y1 = columns(rows[1]);
        y2 = columns(rows[2]);
        y3 = columns(rows[3]);
    }
    const F value = catmullRom(y0, y1, y2, y3, u);
    return DETAIL::writtenOnly(negative, wrapped, value);
}

inline OV::DSP::Float4 readWhole(const LaneDelayGroup& line, OV::DSP::Int4 delay) {
    using OV::DSP::Int4;
    Int4 start = line.writeIndex - OV::DSP::min(OV::DSP::max(delay, Int4(1)), line.length);
    const OV::DSP::Mask4 negative = start < Int4(0);
    start = start + (OV::DSP::bitsAsInt(negative) & line.length);
    alignas(16) int32_t s[4];
    start.store(s);
    // The four samples put together in registers.
    const auto sample = [&](int32_t lane) { return line.lanes[lane] ? line.lanes[lane][s[lane]] : 0.0f; };
    const OV::DSP::Float4 y(sample(0), sample(1), sample(2), sample(3));
    return DETAIL::writtenOnly(negative, line.wrapped, y);
}

inline OV::DSP::Float4 readAt(const LaneDelayGroup& line, OV::DSP::Float4 samples) {
    const OV::DSP::Float4 d = OV::DSP::clamp(samples, line.minDelay, line.maxDelay);
    const OV::DSP::Float4 whole = OV::DSP::floor(d);
    return read(line, OV::DSP::truncateToInt(whole), d - whole);
}

} // namespace OV::HALVION::LaneDelay

#pragma GCC diagnostic pop
