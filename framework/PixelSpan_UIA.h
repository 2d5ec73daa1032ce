// Span kernels of the picture code over 32-bit pixels 0xAARRGGBB (straight alpha), SSE2 where it pays:
// plain stores, the cheap blends onto opaque pixels (division by 256 through a shift) and the
// straight-alpha source-over composition. Main thread (pure functions, no state).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace OV::UIA::DETAIL {

inline uint32_t alphaOf(uint32_t p) {
    return p >> 24;
}

// Copy blend onto an opaque pixel: alpha 255 stores, alpha 0 keeps, otherwise each colour channel is
// (s·a + d·(255 − a)) >> 8 and the alpha byte takes the source alpha.
inline uint32_t copyBlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = alphaOf(s);
    if (a == 255) return s;
    if (a == 0) return d;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (((s >> shift) & 0xff) * a + ((d >> shift) & 0xff) * (255 - a)) >> 8;
        out |= c << shift;
    }
    return out;
}

// Fill blend onto an opaque pixel (0 < a < 255): (s·a + d·(256 − a)) >> 8, alpha byte 0.
inline uint32_t fillBlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = alphaOf(s);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (((s >> shift) & 0xff) * a + ((d >> shift) & 0xff) * (256 - a)) >> 8;
        out |= c << shift;
    }
    return out;
}

// Straight-alpha source over destination, every division rounded to the nearest:
// A = a + (255 − a)·dA / 255, channel = (s·a + d·dA·(255 − a) / 255) / A; A = 0 gives 0.
inline uint32_t composePixel(uint32_t s, uint32_t d) {
    const uint32_t a = alphaOf(s);
    if (a == 255) return s;
    const uint32_t da = alphaOf(d);
    if (a == 0) return da == 0 ? 0 : d;
    const uint32_t t = ((255 - a) * da * 255 + 127) / 255; // d's weight ×255
    const uint32_t big = a * 255 + t;                      // A ×255
    if (big == 0) return 0;
    uint32_t out = ((big + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t num = ((s >> shift) & 0xff) * a * 255 + ((d >> shift) & 0xff) * t;
        uint32_t c = (num + big / 2) / big;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

inline void storeSpan(uint32_t* dst, std::size_t n, uint32_t colour) {
    std::size_t i = 0;
    const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    for (; i < n; ++i)
        dst[i] = colour;
}

// Copy blend of a span (see copyBlendPixel).
inline void copyBlendSpan(uint32_t* dst, const uint32_t* src, std::size_t n) {
    std::size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i k255 = _mm_set1_epi16(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_and_si128(s, alphaMask);
        const __m128i opaque = _mm_cmpeq_epi32(sa, alphaMask);
        const __m128i clear = _mm_cmpeq_epi32(sa, zero);
        if (_mm_movemask_epi8(opaque) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        if (_mm_movemask_epi8(clear) == 0xffff) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
        __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xff), 0xff);
        __m128i ah = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xff), 0xff);
        __m128i rl = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sl, al), _mm_mullo_epi16(dl, _mm_sub_epi16(k255, al))), 8);
        __m128i rh = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sh, ah), _mm_mullo_epi16(dh, _mm_sub_epi16(k255, ah))), 8);
        __m128i r = _mm_packus_epi16(rl, rh);
        r = _mm_or_si128(_mm_andnot_si128(alphaMask, r), sa);
        r = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, r));
        r = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
    }
    for (; i < n; ++i)
        dst[i] = copyBlendPixel(src[i], dst[i]);
}

// Fill blend of a span with one colour of alpha 1..254 (see fillBlendPixel).
inline void fillBlendSpan(uint32_t* dst, std::size_t n, uint32_t colour) {
    const uint32_t a = alphaOf(colour);
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour & 0xffffff)), zero);
    const __m128i sa = _mm_mullo_epi16(c, _mm_set1_epi16(static_cast<short>(a)));
    const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - a));
    const __m128i colourMask = _mm_set1_epi32(0x00ffffff);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i rl = _mm_srli_epi16(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv)), 8);
        __m128i rh = _mm_srli_epi16(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_and_si128(_mm_packus_epi16(rl, rh), colourMask));
    }
    for (; i < n; ++i)
        dst[i] = fillBlendPixel(colour, dst[i]);
}

// Straight-alpha source over destination of a span, four pixels at a time in single precision
// (agrees with composePixel to one step per channel).
inline void composeSpan(uint32_t* dst, const uint32_t* src, std::size_t n) {
    const __m128i byteMask = _mm_set1_epi32(0xff);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128 k255 = _mm_set1_ps(255.0f);
    const __m128 inv255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128 zerof = _mm_setzero_ps();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sai = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sai, alphaMask)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128 sa = _mm_cvtepi32_ps(_mm_srli_epi32(s, 24));
        const __m128 da = _mm_cvtepi32_ps(_mm_srli_epi32(d, 24));
        const __m128 t = _mm_mul_ps(_mm_mul_ps(da, _mm_sub_ps(k255, sa)), inv255); // d's weight
        const __m128 A = _mm_add_ps(sa, t);
        const __m128 valid = _mm_cmpgt_ps(A, zerof);
        const __m128 rA =
            _mm_and_ps(valid, _mm_div_ps(_mm_set1_ps(1.0f), _mm_or_ps(A, _mm_andnot_ps(valid, k255))));
        __m128i out = _mm_slli_epi32(_mm_cvtps_epi32(A), 24);
        for (int shift = 0; shift < 24; shift += 8) {
            const __m128 sc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(s, shift), byteMask));
            const __m128 dc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(d, shift), byteMask));
            const __m128 c = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(sc, sa), _mm_mul_ps(dc, t)), rA);
            __m128i ci = _mm_cvtps_epi32(_mm_min_ps(c, k255));
            out = _mm_or_si128(out, _mm_slli_epi32(ci, shift));
        }
        // A source of alpha 0 leaves a visible destination exactly as it was.
        const __m128i keep = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_srli_epi32(d, 24), _mm_setzero_si128()),
                                              _mm_cmpeq_epi32(sai, _mm_setzero_si128()));
        out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    for (; i < n; ++i)
        dst[i] = composePixel(src[i], dst[i]);
}

// Composition of one colour over a span, through a buffer of at most 16 pixels.
inline void composeSolidSpan(uint32_t* dst, std::size_t n, uint32_t colour) {
    uint32_t run[16];
    for (uint32_t& p : run)
        p = colour;
    for (std::size_t i = 0; i < n; i += 16)
        composeSpan(dst + i, run, n - i < 16 ? n - i : 16);
}

} // namespace OV::UIA::DETAIL
