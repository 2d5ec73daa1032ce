// The wide vector types: FloatN<N>, MaskN<N> and IntN<N> for N = 8 and 16, two and four lane groups
// side by side, with the operators and functions of the four-lane types (Float4.h), so that a kernel
// written over its vector type compiles at any width from one source. They are GCC generic vectors
// and carry no target attribute (but for the eight-lane min, max and mask bits, which are AVX
// instructions): inlined into a function compiled for AVX2 or AVX-512 they become its wide
// instructions, and an out-of-line copy is plain SSE code, so nothing here needs AVX to build.
// The operations whose results depend on the instruction (the reciprocal and square-root estimates,
// rounding) run per 128-bit part with the four-lane instructions, so every width gives the four-lane
// types' bits. No operation fuses a multiply with an add. Any thread.
#pragma once

#include "platform/vector/Float4.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <smmintrin.h>
#include <type_traits>
#include <utility>

#pragma GCC diagnostic push
// Passing 32- and 64-byte vectors by value is what these types are for; they are used inside functions
// compiled for the matching instructions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace OV::DSP {

namespace WIDE {

template <int N> struct Raw;
template <> struct Raw<8> {
    typedef float Float __attribute__((vector_size(32)));
    typedef int32_t Int __attribute__((vector_size(32)));
    typedef uint32_t Unsigned __attribute__((vector_size(32)));
};
template <> struct Raw<16> {
    typedef float Float __attribute__((vector_size(64)));
    typedef int32_t Int __attribute__((vector_size(64)));
    typedef uint32_t Unsigned __attribute__((vector_size(64)));
};

// The four lanes of part h of a wide vector, and back, through memory (for set-up work).
template <class V> OV_SIMD inline __m128 partOf(const V& v, int h) {
    __m128 x;
    std::memcpy(&x, reinterpret_cast<const char*>(&v) + 16 * h, 16);
    return x;
}
template <class V> OV_SIMD inline void setPart(V& v, int h, __m128 x) {
    std::memcpy(reinterpret_cast<char*>(&v) + 16 * h, &x, 16);
}
// Part h in registers, and a float vector put together from its parts in registers: a vector written
// as 16-byte parts to memory and read back whole waits for the parts' stores on every use.
template <int h, class V> OV_SIMD inline __m128 part(const V& v) {
    using Float = typename Raw<sizeof(V) / 4>::Float;
    const Float f = Float(v); // the same bits as floats
    return __builtin_shufflevector(f, f, 4 * h, 4 * h + 1, 4 * h + 2, 4 * h + 3);
}
OV_SIMD inline Raw<8>::Float join(__m128 a, __m128 b) {
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}
OV_SIMD inline Raw<16>::Float join(__m128 a, __m128 b, __m128 c, __m128 d) {
    return __builtin_shufflevector(join(a, b), join(c, d), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                   15);
}
// The eight-lane minps, maxps and movmskps. GCC 12 compiles the conditional forms below to a compare
// and a blend when an operand is a constant, and the sign bits of a mask to one movmskps per 128-bit
// part. These carry the target of their instructions: inlined into a function compiled for AVX2 or
// AVX-512 they are one instruction each; a call from plain SSE code runs only where AVX does. Their
// vectors go by reference, as plain SSE code and AVX code pass 32-byte vectors by value differently.
__attribute__((target("avx"))) inline void minOf(Raw<8>::Float& out, const Raw<8>::Float& a,
                                                 const Raw<8>::Float& b) {
    out = __builtin_ia32_minps256(a, b);
}
__attribute__((target("avx"))) inline void maxOf(Raw<8>::Float& out, const Raw<8>::Float& a,
                                                 const Raw<8>::Float& b) {
    out = __builtin_ia32_maxps256(a, b);
}
__attribute__((target("avx"))) inline int signBits(const Raw<8>::Int& m) {
    return __builtin_ia32_movmskps256(Raw<8>::Float(m));
}
// Two groups of four floats (each anywhere) as the parts of an eight-lane vector, and back: a load
// and an insert from memory, or a store and an extract, with the groups in memory (the generic vector
// forms, and GCC 12's for the insert intrinsic, go through an extra register move or shuffle). AVX
// instructions, as minOf.
__attribute__((target("avx"))) inline void loadParts(Raw<8>::Float& out, const float* low,
                                                     const float* high) {
    out = __builtin_ia32_vinsertf128_ps256(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}
__attribute__((target("avx"))) inline void storeParts(float* low, float* high, const Raw<8>::Float& v) {
    _mm_store_ps(low, _mm256_castps256_ps128(v));
    _mm_store_ps(high, _mm256_extractf128_ps(v, 1));
}
// floor and ceil of all eight lanes in one instruction (exact operations: the same bits as per part).
__attribute__((target("avx"))) inline void floorOf(Raw<8>::Float& out, const Raw<8>::Float& a) {
    out = _mm256_floor_ps(a);
}
__attribute__((target("avx"))) inline void ceilOf(Raw<8>::Float& out, const Raw<8>::Float& a) {
    out = _mm256_ceil_ps(a);
}
// op applied to each 128-bit part of a float vector.
template <class V, class Op> OV_SIMD inline V perPart(const V& v, Op op) {
    return [&]<int... h>(std::integer_sequence<int, h...>) {
        return V(join(op(part<h>(v))...));
    }
    (std::make_integer_sequence<int, static_cast<int>(sizeof(V) / 16)>{});
}

} // namespace WIDE

template <int N> struct MaskN {
    using Raw = typename WIDE::Raw<N>::Int;
    Raw v;

    OV_SIMD MaskN() : v{} {}
    OV_SIMD explicit MaskN(Raw m) : v(m) {}

    OV_SIMD static MaskN none() { return MaskN(); }
    OV_SIMD static MaskN all() { return MaskN(Raw{} - 1); }

    // Bit i is set when lane i is set.
    OV_SIMD int bits() const {
        if constexpr (N == 8) return WIDE::signBits(v);
        return [&]<int... h>(std::integer_sequence<int, h...>) {
            return ((_mm_movemask_ps(WIDE::part<h>(v)) << (4 * h)) | ...);
        }
        (std::make_integer_sequence<int, N / 4>{});
    }
    OV_SIMD bool any() const { return bits() != 0; }
    OV_SIMD bool allSet() const { return bits() == (1 << N) - 1; }
    OV_SIMD bool lane(int i) const { return ((bits() >> i) & 1) != 0; }

    OV_SIMD friend MaskN operator&(MaskN a, MaskN b) { return MaskN(a.v & b.v); }
    OV_SIMD friend MaskN operator|(MaskN a, MaskN b) { return MaskN(a.v | b.v); }
    OV_SIMD friend MaskN operator^(MaskN a, MaskN b) { return MaskN(a.v ^ b.v); }
    OV_SIMD friend MaskN operator~(MaskN a) { return MaskN(~a.v); }
    OV_SIMD friend MaskN andNot(MaskN a, MaskN b) { return MaskN(a.v & ~b.v); }
};

template <int N> struct IntN {
    using Raw = typename WIDE::Raw<N>::Int;
    using Unsigned = typename WIDE::Raw<N>::Unsigned;
    Raw v;

    OV_SIMD IntN() : v{} {}
    OV_SIMD explicit IntN(Raw x) : v(x) {}
    OV_SIMD IntN(int32_t x) : v(Raw{} + x) {} // broadcasts

    OV_SIMD int32_t lane(int i) const { return v[i & (N - 1)]; }
    OV_SIMD int32_t first() const { return v[0]; }
    // The lanes of the groups side by side (group h in lanes 4h .. 4h + 3).
    template <class... G>
    requires(sizeof...(G) == N / 4) OV_SIMD static IntN fromGroups(G... group) {
        return IntN(Raw(WIDE::join(_mm_castsi128_ps(group.v)...)));
    }
    // The four lanes of group h (lanes 4h .. 4h + 3), and back.
    OV_SIMD Int4 group(int h) const { return Int4(_mm_castps_si128(WIDE::partOf(v, h))); }
    OV_SIMD void setGroup(int h, Int4 x) { WIDE::setPart(v, h, _mm_castsi128_ps(x.v)); }

    OV_SIMD friend IntN operator+(IntN a, IntN b) { return IntN(Raw(Unsigned(a.v) + Unsigned(b.v))); }
    OV_SIMD friend IntN operator-(IntN a, IntN b) { return IntN(Raw(Unsigned(a.v) - Unsigned(b.v))); }
    OV_SIMD friend IntN operator*(IntN a, IntN b) { return IntN(Raw(Unsigned(a.v) * Unsigned(b.v))); }
    OV_SIMD friend IntN operator&(IntN a, IntN b) { return IntN(a.v & b.v); }
    OV_SIMD friend IntN operator|(IntN a, IntN b) { return IntN(a.v | b.v); }
    OV_SIMD friend IntN operator^(IntN a, IntN b) { return IntN(a.v ^ b.v); }
    OV_SIMD friend IntN operator<<(IntN a, int n) { return IntN(Raw(Unsigned(a.v) << n)); }
    OV_SIMD friend IntN operator>>(IntN a, int n) { return IntN(a.v >> n); }
    OV_SIMD IntN& operator+=(IntN b) { return *this = *this + b; }
    OV_SIMD IntN& operator-=(IntN b) { return *this = *this - b; }

    OV_SIMD friend MaskN<N> operator==(IntN a, IntN b) { return MaskN<N>(a.v == b.v); }
    OV_SIMD friend MaskN<N> operator>(IntN a, IntN b) { return MaskN<N>(a.v > b.v); }
    OV_SIMD friend MaskN<N> operator<(IntN a, IntN b) { return MaskN<N>(a.v < b.v); }
};

template <int N> struct FloatN {
    static constexpr int lanes = N;
    using Int = IntN<N>;
    using Mask = MaskN<N>;
    using Raw = typename WIDE::Raw<N>::Float;
    Raw v;

    OV_SIMD FloatN() : v{} {}
    OV_SIMD explicit FloatN(Raw x) : v(x) {}
    OV_SIMD FloatN(float x) : v(Raw{} + x) {} // broadcasts, so formulas can mix scalars in

    OV_SIMD static FloatN zero() { return FloatN(); }
    // N floats at any float-aligned address, and back (as floats, so that a store is known not to
    // change what is not a float).
    typedef float Unaligned __attribute__((vector_size(sizeof(Raw)), aligned(alignof(float))));
    OV_SIMD static FloatN load(const float* p) { return FloatN(Raw(*reinterpret_cast<const Unaligned*>(p))); }
    OV_SIMD void store(float* p) const { *reinterpret_cast<Unaligned*>(p) = Unaligned(v); }
    OV_SIMD float lane(int i) const { return v[i & (N - 1)]; }
    OV_SIMD float first() const { return v[0]; }
    // The lanes of the groups side by side (group h in lanes 4h .. 4h + 3).
    template <class... G>
    requires(sizeof...(G) == N / 4) OV_SIMD static FloatN fromGroups(G... group) {
        return FloatN(Raw(WIDE::join(group.v...)));
    }
    // The four lanes of group h (lanes 4h .. 4h + 3), and back.
    OV_SIMD Float4 group(int h) const { return Float4(WIDE::partOf(v, h)); }
    OV_SIMD void setGroup(int h, Float4 x) { WIDE::setPart(v, h, x.v); }

    OV_SIMD FloatN& operator+=(FloatN b) { return *this = FloatN(v + b.v); }
    OV_SIMD FloatN& operator-=(FloatN b) { return *this = FloatN(v - b.v); }
    OV_SIMD FloatN& operator*=(FloatN b) { return *this = FloatN(v * b.v); }
    OV_SIMD FloatN& operator/=(FloatN b) { return *this = FloatN(v / b.v); }

    OV_SIMD friend FloatN operator+(FloatN a, FloatN b) { return FloatN(a.v + b.v); }
    OV_SIMD friend FloatN operator-(FloatN a, FloatN b) { return FloatN(a.v - b.v); }
    OV_SIMD friend FloatN operator*(FloatN a, FloatN b) { return FloatN(a.v * b.v); }
    OV_SIMD friend FloatN operator/(FloatN a, FloatN b) { return FloatN(a.v / b.v); }
    OV_SIMD friend FloatN operator-(FloatN a) { return FloatN(Raw(typename IntN<N>::Raw(a.v) ^ (1 << 31))); }

    OV_SIMD friend MaskN<N> operator<(FloatN a, FloatN b) { return MaskN<N>(a.v < b.v); }
    OV_SIMD friend MaskN<N> operator<=(FloatN a, FloatN b) { return MaskN<N>(a.v <= b.v); }
    OV_SIMD friend MaskN<N> operator>(FloatN a, FloatN b) { return MaskN<N>(a.v > b.v); }
    OV_SIMD friend MaskN<N> operator>=(FloatN a, FloatN b) { return MaskN<N>(a.v >= b.v); }
    OV_SIMD friend MaskN<N> operator==(FloatN a, FloatN b) { return MaskN<N>(a.v == b.v); }
    OV_SIMD friend MaskN<N> operator!=(FloatN a, FloatN b) { return MaskN<N>(a.v != b.v); }
};

using Float8 = FloatN<8>;
using Float16 = FloatN<16>;

// The functions of Float4.h at the wide widths. The second operands do not take part in deducing the
// width, so that scalars mix in as they do with Float4.
template <int N> using Same = std::type_identity_t<FloatN<N>>;

// minps and maxps: the second operand when either is a NaN (and of two zeros).
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> min(FloatN<N> a, Same<N> b) {
    FloatN<N> out;
    if constexpr (N == 8)
        WIDE::minOf(out.v, a.v, b.v);
    else
        out.v = a.v < b.v ? a.v : b.v;
    return out;
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> max(FloatN<N> a, Same<N> b) {
    FloatN<N> out;
    if constexpr (N == 8)
        WIDE::maxOf(out.v, a.v, b.v);
    else
        out.v = a.v > b.v ? a.v : b.v;
    return out;
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> clamp(FloatN<N> x, Same<N> lower, Same<N> upper) {
    return min(max(x, lower), upper);
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> select(MaskN<N> m, FloatN<N> a, Same<N> b) {
    return FloatN<N>(m.v ? a.v : b.v);
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> onlyWhere(MaskN<N> m, FloatN<N> a) {
    return FloatN<N>(typename FloatN<N>::Raw(m.v & typename IntN<N>::Raw(a.v)));
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> abs(FloatN<N> a) {
    return FloatN<N>(typename FloatN<N>::Raw(typename IntN<N>::Raw(a.v) & 0x7FFFFFFF));
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> sqrt(FloatN<N> a) {
    return FloatN<N>(WIDE::perPart(a.v, [](__m128 x) { return _mm_sqrt_ps(x); }));
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> floor(FloatN<N> a) {
    return FloatN<N>(WIDE::perPart(a.v, [](__m128 x) { return _mm_floor_ps(x); }));
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> ceil(FloatN<N> a) {
    return FloatN<N>(WIDE::perPart(a.v, [](__m128 x) { return _mm_ceil_ps(x); }));
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> mulAdd(FloatN<N> a, Same<N> b, Same<N> c) {
    return a * b + c;
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> reciprocal(FloatN<N> a) {
    const FloatN<N> e(WIDE::perPart(a.v, [](__m128 x) { return _mm_rcp_ps(x); }));
    return e * (FloatN<N>(2.0f) - a * e);
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> reciprocalSqrt(FloatN<N> a) {
    const FloatN<N> n(WIDE::perPart(a.v, [](__m128 x) { return _mm_rsqrt_ps(x); }));
    return (FloatN<N>(3.0f) - a * n * n) * n * FloatN<N>(0.5f);
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> divideFast(FloatN<N> b, FloatN<N> a) {
    return b * reciprocal(a);
}
// Lane i of `a` in all lanes.
template <int i, int N>
requires(N > 4) OV_SIMD inline FloatN<N> broadcastLane(FloatN<N> a) {
    return FloatN<N>(a.v[i]);
}
// Float to integer, rounding toward zero (cvttps2dq per part: a NaN or a value out of range gives
// INT32_MIN, as in the four-lane types).
template <int N>
requires(N > 4) OV_SIMD inline IntN<N> truncateToInt(FloatN<N> a) {
    return IntN<N>(typename IntN<N>::Raw(
        WIDE::perPart(a.v, [](__m128 x) { return _mm_castsi128_ps(_mm_cvttps_epi32(x)); })));
}
// cvtps2dq and cvtdq2ps per 128-bit part (rounding by the current mode, as the four-lane forms).
template <int N>
requires(N > 4) OV_SIMD inline IntN<N> roundToInt(FloatN<N> a) {
    return IntN<N>(typename IntN<N>::Raw(
        WIDE::perPart(a.v, [](__m128 x) { return _mm_castsi128_ps(_mm_cvtps_epi32(x)); })));
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> toFloat(IntN<N> a) {
    using Raw = typename FloatN<N>::Raw;
    return FloatN<N>(WIDE::perPart(Raw(a.v), [](__m128 x) { return _mm_cvtepi32_ps(_mm_castps_si128(x)); }));
}
// Lanes M h .. M h + M - 1 of a wide vector, and a wide vector put together from such slices.
template <int M, int h, int N>
requires(M <= N && N % M == 0) OV_SIMD inline FloatN<M> slice(const FloatN<N>& a) {
    if constexpr (M == N) {
        return a;
    } else {
        return [&]<int... i>(std::integer_sequence<int, i...>) {
            return FloatN<M>(typename FloatN<M>::Raw(__builtin_shufflevector(a.v, a.v, (M * h + i)...)));
        }
        (std::make_integer_sequence<int, M>{});
    }
}
template <int N, int M>
requires(M < N && N == 2 * M) OV_SIMD inline FloatN<N> joinSlices(const FloatN<M>& a, const FloatN<M>& b) {
    return [&]<int... i>(std::integer_sequence<int, i...>) {
        return FloatN<N>(typename FloatN<N>::Raw(__builtin_shufflevector(a.v, b.v, i...)));
    }
    (std::make_integer_sequence<int, N>{});
}
template <int N>
requires(N > 4) OV_SIMD inline IntN<N> bitsAsInt(FloatN<N> a) {
    return IntN<N>(typename IntN<N>::Raw(a.v));
}
template <int N>
requires(N > 4) OV_SIMD inline FloatN<N> bitsAsFloat(IntN<N> a) {
    return FloatN<N>(typename FloatN<N>::Raw(a.v));
}

} // namespace OV::DSP

#pragma GCC diagnostic pop
