// Four-lane SIMD value types shared by the synth's kernels, the sample converters and the audio
// blocks: Float4 (four floats, one lane per voice of a group of four), Mask4 (the per-lane result of
// a comparison) and Int4 (four 32-bit integers). SSE intrinsics appear only in this header; kernels
// are written with the operators and the few functions below so that they read like the formulas
// they implement. Per-lane choices are made with masks and select(), never with per-lane branches.
// The types keep the DSP namespace of the kernels that were their first users. The lane count is the
// types' template parameter: FloatN<4>, MaskN<4> and IntN<4> are the SSE types here, the wider ones
// (for code compiled with AVX2 or AVX-512 target attributes) are in WideFloat.h, so that a kernel
// written over its vector type runs at any width. Any thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <smmintrin.h>

// Each operation here is one instruction or a few: inlined wherever it is used, also where the caller is
// compiled without inlining (the sanitizer trees compile the block render so, to keep its compile time
// sane), since a call and its argument spills cost many times the instruction itself.
#define OV_SIMD __attribute__((always_inline))

namespace OV::DSP {

template <int N> struct FloatN;
template <int N> struct MaskN;
template <int N> struct IntN;
using Float4 = FloatN<4>;
using Mask4 = MaskN<4>;
using Int4 = IntN<4>;

template <> struct MaskN<4> {
    __m128 v;

    OV_SIMD MaskN() : v(_mm_setzero_ps()) {}
    OV_SIMD explicit MaskN(__m128 m) : v(m) {}

    OV_SIMD static Mask4 none() { return Mask4(_mm_setzero_ps()); }
    OV_SIMD static Mask4 all() { return Mask4(_mm_castsi128_ps(_mm_set1_epi32(-1))); }
    // Lane i is set when bit i of `bits` is set.
    OV_SIMD static Mask4 fromBits(int bits) {
        const __m128i lanes = _mm_setr_epi32(1, 2, 4, 8);
        const __m128i b = _mm_and_si128(_mm_set1_epi32(bits), lanes);
        return Mask4(_mm_castsi128_ps(_mm_cmpeq_epi32(b, lanes)));
    }

    // Bit i is set when lane i is set.
    OV_SIMD int bits() const { return _mm_movemask_ps(v); }
    OV_SIMD bool any() const { return bits() != 0; }
    OV_SIMD bool allSet() const { return bits() == 0xF; }
    OV_SIMD bool lane(int i) const { return ((bits() >> i) & 1) != 0; }

    OV_SIMD friend Mask4 operator&(Mask4 a, Mask4 b) { return Mask4(_mm_and_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator|(Mask4 a, Mask4 b) { return Mask4(_mm_or_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator^(Mask4 a, Mask4 b) { return Mask4(_mm_xor_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator~(Mask4 a) { return a ^ all(); }
    // a & ~b in one instruction.
    OV_SIMD friend Mask4 andNot(Mask4 a, Mask4 b) { return Mask4(_mm_andnot_ps(b.v, a.v)); }
};

template <> struct FloatN<4> {
    static constexpr int lanes = 4;
    using Int = Int4;
    using Mask = Mask4;
    __m128 v;

    OV_SIMD FloatN() : v(_mm_setzero_ps()) {}
    OV_SIMD explicit FloatN(__m128 x) : v(x) {}
    OV_SIMD FloatN(float x) : v(_mm_set1_ps(x)) {} // broadcasts, so formulas can mix scalars in
    OV_SIMD FloatN(float a, float b, float c, float d) : v(_mm_setr_ps(a, b, c, d)) {}

    OV_SIMD static Float4 zero() { return Float4(_mm_setzero_ps()); }
    // `p` must be 16-byte aligned.
    OV_SIMD static Float4 load(const float* p) { return Float4(_mm_load_ps(p)); }
    OV_SIMD static Float4 loadUnaligned(const float* p) { return Float4(_mm_loadu_ps(p)); }
    // `p` must be 16-byte aligned.
    OV_SIMD void store(float* p) const { _mm_store_ps(p, v); }
    OV_SIMD void storeUnaligned(float* p) const { _mm_storeu_ps(p, v); }
    // Four floats at any byte address (sample buffers of mixed formats).
    OV_SIMD static Float4 loadBytes(const void* p) {
        return Float4(_mm_loadu_ps(static_cast<const float*>(p)));
    }
    OV_SIMD void storeBytes(void* p) const { _mm_storeu_ps(static_cast<float*>(p), v); }

    OV_SIMD float lane(int i) const {
        alignas(16) float x[4];
        store(x);
        return x[i & 3];
    }
    OV_SIMD float first() const { return _mm_cvtss_f32(v); }

    OV_SIMD Float4& operator+=(Float4 b) {
        v = _mm_add_ps(v, b.v);
        return *this;
    }
    OV_SIMD Float4& operator-=(Float4 b) {
        v = _mm_sub_ps(v, b.v);
        return *this;
    }
    OV_SIMD Float4& operator*=(Float4 b) {
        v = _mm_mul_ps(v, b.v);
        return *this;
    }
    OV_SIMD Float4& operator/=(Float4 b) {
        v = _mm_div_ps(v, b.v);
        return *this;
    }

    OV_SIMD friend Float4 operator+(Float4 a, Float4 b) { return Float4(_mm_add_ps(a.v, b.v)); }
    OV_SIMD friend Float4 operator-(Float4 a, Float4 b) { return Float4(_mm_sub_ps(a.v, b.v)); }
    OV_SIMD friend Float4 operator*(Float4 a, Float4 b) { return Float4(_mm_mul_ps(a.v, b.v)); }
    OV_SIMD friend Float4 operator/(Float4 a, Float4 b) { return Float4(_mm_div_ps(a.v, b.v)); }
    OV_SIMD friend Float4 operator-(Float4 a) { return Float4(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))); }

    OV_SIMD friend Mask4 operator<(Float4 a, Float4 b) { return Mask4(_mm_cmplt_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator<=(Float4 a, Float4 b) { return Mask4(_mm_cmple_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator>(Float4 a, Float4 b) { return Mask4(_mm_cmpgt_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator>=(Float4 a, Float4 b) { return Mask4(_mm_cmpge_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator==(Float4 a, Float4 b) { return Mask4(_mm_cmpeq_ps(a.v, b.v)); }
    OV_SIMD friend Mask4 operator!=(Float4 a, Float4 b) { return Mask4(_mm_cmpneq_ps(a.v, b.v)); }
};

// The smaller of a and b per lane; a NaN in `a` yields b.
OV_SIMD inline Float4 min(Float4 a, Float4 b) {
    return Float4(_mm_min_ps(a.v, b.v));
}
// The larger of a and b per lane; a NaN in `a` yields b.
OV_SIMD inline Float4 max(Float4 a, Float4 b) {
    return Float4(_mm_max_ps(a.v, b.v));
}
// min(upper, max(lower, x)); a NaN lane yields `lower`, so no NaN leaves a range mapping.
OV_SIMD inline Float4 clamp(Float4 x, Float4 lower, Float4 upper) {
    return min(max(x, lower), upper);
}
// Per lane: m set gives a, else b.
OV_SIMD inline Float4 select(Mask4 m, Float4 a, Float4 b) {
    return Float4(_mm_blendv_ps(b.v, a.v, m.v));
}
// Per lane: a where m is set, else 0.
OV_SIMD inline Float4 onlyWhere(Mask4 m, Float4 a) {
    return Float4(_mm_and_ps(m.v, a.v));
}
OV_SIMD inline Float4 abs(Float4 a) {
    return Float4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v));
}
OV_SIMD inline Float4 sqrt(Float4 a) {
    return Float4(_mm_sqrt_ps(a.v));
}
OV_SIMD inline Float4 floor(Float4 a) {
    return Float4(_mm_floor_ps(a.v));
}
OV_SIMD inline Float4 ceil(Float4 a) {
    return Float4(_mm_ceil_ps(a.v));
}
// a * b + c (two roundings: the kernels are specified without fused multiply-add).
OV_SIMD inline Float4 mulAdd(Float4 a, Float4 b, Float4 c) {
    return a * b + c;
}
// 1 / a from the hardware estimate refined by one Newton step (about 23 bits).
OV_SIMD inline Float4 reciprocal(Float4 a) {
    const Float4 e(_mm_rcp_ps(a.v));
    return e * (Float4(2.0f) - a * e);
}
// 1 / sqrt(a) from the hardware estimate refined by one Newton step, n = (3 - a n^2) n / 2.
OV_SIMD inline Float4 reciprocalSqrt(Float4 a) {
    const Float4 n(_mm_rsqrt_ps(a.v));
    return (Float4(3.0f) - a * n * n) * n * Float4(0.5f);
}
// Lanes (a0, a1, b0, b1): the low halves of two vectors side by side.
OV_SIMD inline Float4 lowHalves(Float4 a, Float4 b) {
    return Float4(_mm_movelh_ps(a.v, b.v));
}
// Lane i of `a` in all four lanes.
template <int i> OV_SIMD inline Float4 broadcastLane(Float4 a) {
    return Float4(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(i, i, i, i)));
}
// Rows become columns: afterwards a holds the first lanes of the four inputs, b the second, and so on.
OV_SIMD inline void transpose(Float4& a, Float4& b, Float4& c, Float4& d) {
    _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v);
}
// From four pairs of consecutive floats: first = (a[0], b[0], c[0], d[0]), second = (a[1], b[1], c[1],
// d[1]). No alignment needed.
OV_SIMD inline void gatherPairs(const float* a, const float* b, const float* c, const float* d, Float4& first,
                                Float4& second) {
    const __m128 ab = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a)),
                                   reinterpret_cast<const __m64*>(b));
    const __m128 cd = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(c)),
                                   reinterpret_cast<const __m64*>(d));
    first = Float4(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float4(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 1, 3, 1)));
}
// b / a through reciprocal(): the kernels' division.
OV_SIMD inline Float4 divideFast(Float4 b, Float4 a) {
    return b * reciprocal(a);
}
// The sum of the four lanes.
OV_SIMD inline float horizontalSum(Float4 a) {
    const __m128 s = _mm_add_ps(a.v, _mm_movehl_ps(a.v, a.v));
    return _mm_cvtss_f32(_mm_add_ss(s, _mm_shuffle_ps(s, s, 1)));
}

template <> struct IntN<4> {
    __m128i v;

    OV_SIMD IntN() : v(_mm_setzero_si128()) {}
    OV_SIMD explicit IntN(__m128i x) : v(x) {}
    OV_SIMD IntN(int32_t x) : v(_mm_set1_epi32(x)) {} // broadcasts
    OV_SIMD IntN(int32_t a, int32_t b, int32_t c, int32_t d) : v(_mm_setr_epi32(a, b, c, d)) {}

    OV_SIMD static Int4 load(const int32_t* p) {
        return Int4(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    OV_SIMD static Int4 loadUnaligned(const int32_t* p) {
        return Int4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    OV_SIMD void store(int32_t* p) const { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    OV_SIMD void storeUnaligned(int32_t* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // Four 32-bit integers (or eight 16-bit ones) at any byte address.
    OV_SIMD static Int4 loadBytes(const void* p) {
        return Int4(_mm_loadu_si128(static_cast<const __m128i*>(p)));
    }
    OV_SIMD void storeBytes(void* p) const { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

    OV_SIMD int32_t lane(int i) const {
        alignas(16) int32_t x[4];
        store(x);
        return x[i & 3];
    }
    OV_SIMD int32_t first() const { return _mm_cvtsi128_si32(v); }

    OV_SIMD friend Int4 operator+(Int4 a, Int4 b) { return Int4(_mm_add_epi32(a.v, b.v)); }
    OV_SIMD friend Int4 operator-(Int4 a, Int4 b) { return Int4(_mm_sub_epi32(a.v, b.v)); }
    // Low 32 bits of the product, as unsigned wrap-around arithmetic gives it.
    OV_SIMD friend Int4 operator*(Int4 a, Int4 b) { return Int4(_mm_mullo_epi32(a.v, b.v)); }
    OV_SIMD friend Int4 operator&(Int4 a, Int4 b) { return Int4(_mm_and_si128(a.v, b.v)); }
    OV_SIMD friend Int4 operator|(Int4 a, Int4 b) { return Int4(_mm_or_si128(a.v, b.v)); }
    OV_SIMD friend Int4 operator^(Int4 a, Int4 b) { return Int4(_mm_xor_si128(a.v, b.v)); }
    OV_SIMD friend Int4 operator<<(Int4 a, int n) { return Int4(_mm_slli_epi32(a.v, n)); }
    // Arithmetic shift (the sign is kept).
    OV_SIMD friend Int4 operator>>(Int4 a, int n) { return Int4(_mm_srai_epi32(a.v, n)); }
    OV_SIMD Int4& operator+=(Int4 b) {
        v = _mm_add_epi32(v, b.v);
        return *this;
    }
    OV_SIMD Int4& operator-=(Int4 b) {
        v = _mm_sub_epi32(v, b.v);
        return *this;
    }

    OV_SIMD friend Mask4 operator==(Int4 a, Int4 b) {
        return Mask4(_mm_castsi128_ps(_mm_cmpeq_epi32(a.v, b.v)));
    }
    OV_SIMD friend Mask4 operator>(Int4 a, Int4 b) {
        return Mask4(_mm_castsi128_ps(_mm_cmpgt_epi32(a.v, b.v)));
    }
    OV_SIMD friend Mask4 operator<(Int4 a, Int4 b) {
        return Mask4(_mm_castsi128_ps(_mm_cmplt_epi32(a.v, b.v)));
    }
};

// Shift right filling with zeros (random-generator states are unsigned).
OV_SIMD inline Int4 shiftRightLogical(Int4 a, int n) {
    return Int4(_mm_srli_epi32(a.v, n));
}
OV_SIMD inline Int4 min(Int4 a, Int4 b) {
    return Int4(_mm_min_epi32(a.v, b.v));
}
OV_SIMD inline Int4 max(Int4 a, Int4 b) {
    return Int4(_mm_max_epi32(a.v, b.v));
}
// The smaller of a and b per lane, both read as unsigned: a negative `a` yields b, so one
// instruction keeps an index within 0 .. b.
OV_SIMD inline Int4 minUnsigned(Int4 a, Int4 b) {
    return Int4(_mm_min_epu32(a.v, b.v));
}
OV_SIMD inline Int4 select(Mask4 m, Int4 a, Int4 b) {
    return Int4(_mm_castps_si128(_mm_blendv_ps(_mm_castsi128_ps(b.v), _mm_castsi128_ps(a.v), m.v)));
}
// Float to integer, rounding toward zero.
OV_SIMD inline Int4 truncateToInt(Float4 a) {
    return Int4(_mm_cvttps_epi32(a.v));
}
// Float to integer, rounding to the nearest (ties to even).
OV_SIMD inline Int4 roundToInt(Float4 a) {
    return Int4(_mm_cvtps_epi32(a.v));
}
OV_SIMD inline Float4 toFloat(Int4 a) {
    return Float4(_mm_cvtepi32_ps(a.v));
}
// Reinterpretations of the same 128 bits.
OV_SIMD inline Float4 bitsAsFloat(Int4 a) {
    return Float4(_mm_castsi128_ps(a.v));
}
OV_SIMD inline Int4 bitsAsInt(Float4 a) {
    return Int4(_mm_castps_si128(a.v));
}
OV_SIMD inline Int4 bitsAsInt(Mask4 m) {
    return Int4(_mm_castps_si128(m.v));
}

// Four consecutive 16-bit integers at `p` (no alignment needed), each sign-extended to 32 bits.
OV_SIMD inline Int4 loadInt16Widened(const void* p) {
    return Int4(_mm_cvtepi16_epi32(_mm_loadl_epi64(static_cast<const __m128i*>(p))));
}
// Four consecutive 8-bit integers at `p` (no alignment needed), each sign-extended to 32 bits.
OV_SIMD inline Int4 loadInt8Widened(const void* p) {
    int32_t bytes;
    std::memcpy(&bytes, p, 4);
    return Int4(_mm_cvtepi8_epi32(_mm_cvtsi32_si128(bytes)));
}
// The eight signed 16-bit values that `x` holds, widened: the first four into `low`, the last four
// into `high`.
OV_SIMD inline void widenInt16(Int4 x, Int4& low, Int4& high) {
    low = Int4(_mm_unpacklo_epi16(x.v, x.v)) >> 16;
    high = Int4(_mm_unpackhi_epi16(x.v, x.v)) >> 16;
}
// Eight 16-bit values: the lanes of `a`, then those of `b`, each saturated to -32768 .. 32767.
OV_SIMD inline Int4 packInt16Saturated(Int4 a, Int4 b) {
    return Int4(_mm_packs_epi32(a.v, b.v));
}
// Eight 16-bit values alternating x0 y0 x1 y1 x2 y2 x3 y3, each saturated.
OV_SIMD inline Int4 packInt16Interleaved(Int4 x, Int4 y) {
    return Int4(_mm_unpacklo_epi16(_mm_packs_epi32(x.v, x.v), _mm_packs_epi32(y.v, y.v)));
}
// Interleaved pairs a = (x0 y0 x1 y1), b = (x2 y2 x3 y3) split into x and y.
OV_SIMD inline void deinterleavePairs(Float4 a, Float4 b, Float4& x, Float4& y) {
    x = Float4(_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0)));
    y = Float4(_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1)));
}
// x and y merged into pairs: low = (x0 y0 x1 y1), high = (x2 y2 x3 y3).
OV_SIMD inline void interleavePairs(Float4 x, Float4 y, Float4& low, Float4& high) {
    low = Float4(_mm_unpacklo_ps(x.v, y.v));
    high = Float4(_mm_unpackhi_ps(x.v, y.v));
}
// A store that bypasses the caches; `p` must be 16-byte aligned. storeFence() makes such stores
// visible before any later store.
OV_SIMD inline void storeNonTemporal(float* p, Float4 a) {
    _mm_stream_ps(p, a.v);
}
OV_SIMD inline void storeFence() {
    _mm_sfence();
}

} // namespace OV::DSP
