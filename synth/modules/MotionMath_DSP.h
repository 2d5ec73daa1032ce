// Four-lane helpers of the modulation sources, written over the vector types: a power of two good
// to float precision and the shape-point gathers. Audio thread: no locks, no allocation.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/modules/MotionShapeSource_DSP.h"

#include <cstdint>

namespace OV::HALVION {

// 2^x for |x| up to 126: the nearest integer n goes into the exponent, 2^(x - n) with |x - n| <=
// 0.5 comes from its Taylor series to the sixth power (error below 2e-7 relative).
inline OV::DSP::Float4 exp2Lanes(OV::DSP::Float4 x) {
    using OV::DSP::Float4;
    using OV::DSP::Int4;
    const Float4 limited = OV::DSP::clamp(x, Float4(-126.0f), Float4(126.0f));
    const Float4 n = OV::DSP::floor(limited + Float4(0.5f));
    const Float4 f = limited - n;
    Float4 p = Float4(1.5252734e-05f);
    p = p * f + Float4(1.5403530e-04f);
    p = p * f + Float4(1.3333558e-03f);
    p = p * f + Float4(9.6181291e-03f);
    p = p * f + Float4(5.5504109e-02f);
    p = p * f + Float4(2.4022651e-01f);
    p = p * f + Float4(6.9314718e-01f);
    p = p * f + Float4(1.0f);
    const Int4 exponent = (OV::DSP::truncateToInt(n) + Int4(127)) << 23;
    return p * OV::DSP::bitsAsFloat(exponent);
}

// base^x for a positive constant base, given as log2(base).
inline OV::DSP::Float4 powLanes(float log2Base, OV::DSP::Float4 x) {
    return exp2Lanes(OV::DSP::Float4(log2Base) * x);
}

// The lanes of `v` as an array, and back.
struct Lanes {
    alignas(16) float x[4];
    explicit Lanes(OV::DSP::Float4 v) { v.store(x); }
    OV::DSP::Float4 vector() const { return OV::DSP::Float4::load(x); }
};

// Per lane: shape point trunc(p) read with linear interpolation towards the next point, where the
// next point of 511 is point 0 (`wrap`) or point 511 itself. p is a position in [0, 512); anything
// else (a NaN included) reads point 0. A missing shape reads 0 everywhere.
inline OV::DSP::Float4 readShapeLanes(const float* points, OV::DSP::Float4 p, bool wrap) {
    using OV::DSP::Float4;
    using OV::DSP::Int4;
    constexpr int32_t last = MotionShapeSource::shapePoints - 1;
    // Every point of a missing shape is 0, and so is 0 + (0 - 0) * f for f in [0, 1).
    if (!points) return Float4::zero();
    const Float4 x =
        onlyWhere((p >= Float4(0.0f)) & (p < Float4(static_cast<float>(MotionShapeSource::shapePoints))), p);
    const Int4 i = OV::DSP::truncateToInt(x);
    const Float4 f = x - OV::DSP::toFloat(i);
    const Int4 next = wrap ? (i + Int4(1)) & Int4(last) : OV::DSP::min(i + Int4(1), Int4(last));
    alignas(16) int32_t at[4];
    alignas(16) int32_t after[4];
    i.store(at);
    next.store(after);
    const Float4 a(points[at[0]], points[at[1]], points[at[2]], points[at[3]]);
    const Float4 b(points[after[0]], points[after[1]], points[after[2]], points[after[3]]);
    return a + (b - a) * f;
}

} // namespace OV::HALVION
