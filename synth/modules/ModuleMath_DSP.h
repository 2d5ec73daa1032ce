// Small helpers of the voice modules: single-lane access to the four-lane values of a lane group
// (a voice is lane n % 4 of group n / 4), the generator of the oscillators' random phases and the
// series tangent behind the one-pole coefficients.
#pragma once

#include "platform/vector/Float4.h"

#include <cstdint>

namespace OV::HALVION {

// Voice lane n lives in lane n % 4 of lane group n / 4.
constexpr int32_t laneGroupOf(int32_t voice) {
    return voice >> 2;
}
constexpr int32_t laneIndexOf(int32_t voice) {
    return voice & 3;
}

inline void setLane(OV::DSP::Float4& x, int32_t lane, float value) {
    x = OV::DSP::select(OV::DSP::Mask4::fromBits(1 << (lane & 3)), OV::DSP::Float4(value), x);
}
inline void setLane(OV::DSP::Int4& x, int32_t lane, int32_t value) {
    x = OV::DSP::select(OV::DSP::Mask4::fromBits(1 << (lane & 3)), OV::DSP::Int4(value), x);
}

// Copies lane `fromLane` of `from` into lane `toLane` of `to`.
template <class V> inline void copyLane(V& to, int32_t toLane, const V& from, int32_t fromLane) {
    setLane(to, toLane, from.lane(fromLane));
}

// Exchanges lane `la` of `a` with lane `lb` of `b` (a and b may be the same value).
template <class V> inline void exchangeLanes(V& a, int32_t la, V& b, int32_t lb) {
    const auto va = a.lane(la);
    const auto vb = b.lane(lb);
    setLane(a, la, vb);
    setLane(b, lb, va);
}

// The ANSI C linear congruential generator x <- 1103515245 x + 12345 (mod 2^32). Unsigned
// arithmetic: the wrap-around is the generator, never an overflow.
namespace Lcg {
constexpr uint32_t multiplier = 1103515245u;
constexpr uint32_t increment = 12345u;

constexpr uint32_t step(uint32_t x) {
    return multiplier * x + increment;
}

// The state `steps` generator steps after x, in O(log steps).
constexpr uint32_t advance(uint32_t x, uint64_t steps) {
    uint32_t a = multiplier, c = increment; // the map of 2^k steps: x -> a x + c
    uint32_t accA = 1, accC = 0;            // the map of the steps taken so far
    while (steps != 0) {
        if (steps & 1) {
            accA = a * accA;
            accC = a * accC + c;
        }
        c = a * c + c;
        a = a * a;
        steps >>= 1;
    }
    return accA * x + accC;
}

// A state as a value in [0, 1): the top 24 bits, so that the float never rounds up to 1.
inline float unit(uint32_t x) {
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

// A state read as a signed 32-bit value (two's complement), as a float.
inline float asSigned(uint32_t x) {
    return static_cast<float>(static_cast<int32_t>(x));
}

// Four lanes of states one step on.
inline OV::DSP::Int4 step(OV::DSP::Int4 x) {
    return x * OV::DSP::Int4(static_cast<int32_t>(multiplier)) +
           OV::DSP::Int4(static_cast<int32_t>(increment));
}
} // namespace Lcg

// A rate to compute coefficients from: at least 1 Hz, and 1 Hz for a rate that is not a number.
inline float usableRate(float rate) {
    return rate >= 1.0f ? rate : 1.0f;
}

// tan w for the small w of the one-pole sections, from its fifth-order series w + w^3/3 + 2w^5/15.
inline OV::DSP::Float4 tanSeries(OV::DSP::Float4 w) {
    const OV::DSP::Float4 w2 = w * w;
    return w + w * w2 * (1.0f / 3.0f) + w * w2 * w2 * (2.0f / 15.0f);
}

} // namespace OV::HALVION
