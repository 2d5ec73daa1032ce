// The process-wide constant table of the four-lane kernels: the pitch-to-frequency table and the
// broadcast kernel constants, and the evaluation rules built on them (exp2 of a pitch, the
// polynomial sine, the tangent approximation, lane gathers and phase wraps).
//
// Threads: initConstantTable runs once before any engine exists; afterwards the table is read-only
// and every function here is safe on the audio thread (no locks, no allocation, no branches per lane).
#pragma once

#include "platform/vector/Float4.h"

#include <cstdint>
#include <type_traits>

namespace OV::HALVION {

struct ConstantTable {
    // 1022 steps of one octave (i / 1021 - 0.5) plus the guards T[1022] = T[1021] and
    // T[1023] = T[1024] = T[0]; the array is padded to whole vectors.
    static constexpr int32_t pitchEntries = 1025;
    static constexpr int32_t pitchSteps = 1021;
    static constexpr int32_t constantCount = 106;
    // Frequency of MIDI note 0 (8.1757989... Hz), the base of every pitch in octaves.
    static constexpr double noteZeroHz = 8.175798915643707;

    alignas(16) float pitch[1028] = {};
    // The four-lane constants in their stored order; integer and mask constants are stored as bits.
    alignas(16) uint32_t constants[constantCount][4] = {};
    // Four zero words then four all-ones words: the four words from word k are a mask whose last k
    // lanes are set (k = 0 to 3).
    alignas(16) int32_t laneMasks[8] = {};

    void buildExp2();
    void build();

    OV::DSP::Float4 constant(int32_t index) const;
    OV::DSP::Int4 integerConstant(int32_t index) const;
    // The mask whose last k lanes (k = 0 to 3) are set.
    OV::DSP::Mask4 lastLanesMask(int32_t k) const;
};

// The table, built by initConstantTable.
extern ConstantTable constantTable;

// Builds the table; idempotent. Called at start-up before any engine exists.
void initConstantTable();

// Gathers table[index] per lane. The caller guarantees every index is inside the table.
inline OV::DSP::Float4 gatherLanes(const float* table, OV::DSP::Int4 index) {
    alignas(16) int32_t i[4];
    index.store(i);
    return OV::DSP::Float4(table[i[0]], table[i[1]], table[i[2]], table[i[3]]);
}
// table[index] into `first` and table[index + 1] into `second` per lane, one pair load per lane. The
// caller guarantees both are inside the table (so an index is never negative, and is taken unsigned:
// its address needs no sign extension).
inline void gatherLanePairs(const float* table, OV::DSP::Int4 index, OV::DSP::Float4& first,
                            OV::DSP::Float4& second) {
    alignas(16) uint32_t i[4];
    index.storeBytes(i);
    OV::DSP::gatherPairs(table + i[0], table + i[1], table + i[2], table + i[3], first, second);
}

// 8.1758 Hz x 2^x x multiplier for a pitch x in octaves above MIDI note 0. The multiplier picks the
// unit: the sample period gives cycles per sample, 2 pi / r radians per sample, 0.122312196 (the
// inverse of 8.1758) the pure ratio 2^x. Pitches are held to +-100 octaves, which also turns a NaN
// into a finite value, so the table is never read outside its guards.
// `readPairs` reads the table's pairs as gatherLanePairs does (a caller compiled for wider
// instructions may name a gather there): the same entries, so the same bits.
template <auto readPairs = &gatherLanePairs>
inline OV::DSP::Float4 exp2Pitch(OV::DSP::Float4 x, OV::DSP::Float4 multiplier) {
    using namespace OV::DSP;
    x = clamp(x, Float4(-100.0f), Float4(100.0f));
    const Int4 n = roundToInt(x);
    const Float4 p = (x - toFloat(n)) * 1021.0f + 510.5f;
    const Int4 i = truncateToInt(p);
    const Float4 f = p - toFloat(i);
    Float4 t0, t1;
    readPairs(constantTable.pitch, i, t0, t1);
    const Float4 octaves = bitsAsFloat((n + Int4(127)) << 23);
    return (t0 + (t1 - t0) * f) * octaves * multiplier;
}

// 2^x as a pure ratio.
inline OV::DSP::Float4 exp2Ratio(OV::DSP::Float4 x) {
    return exp2Pitch(x, OV::DSP::Float4(0.122312196f));
}

// sin(2 pi d) for a phase d in [-0.5, 0.5]: a product of the polynomial's roots, odd in d.
inline OV::DSP::Float4 polySine(OV::DSP::Float4 d) {
    using namespace OV::DSP;
    const Float4 k = abs(d);
    return ((k - 2.05802f) * k + 1.21551f) * ((k + 1.05802f) * k + 0.436501f) * (k - 0.924933f) * (k - 0.5f) *
           (k + 0.424933f) * 60.2522f * d;
}

// tan(x) ~ x + x^3 / 3 + 2 x^5 / 15, for the prewarped filter coefficients.
inline OV::DSP::Float4 tanApprox(OV::DSP::Float4 x) {
    const OV::DSP::Float4 x2 = x * x;
    return x * (OV::DSP::Float4(1.0f) + x2 * (OV::DSP::Float4(0.33333334f) + x2 * 0.13333334f));
}

// The fractional part x - floor(x), in [0, 1).
inline OV::DSP::Float4 fraction(OV::DSP::Float4 x) {
    return x - OV::DSP::floor(x);
}

// x minus the nearest integer, in [-0.5, 0.5).
inline OV::DSP::Float4 wrapHalf(OV::DSP::Float4 x) {
    return x - OV::DSP::floor(x + OV::DSP::Float4(0.5f));
}

// The parabolic soft clip v (1 - |v| / (2L)) after clamping v to +-L; `inverseTwoL` is 1 / (2L).
template <class V>
inline V softClip(V v, std::type_identity_t<V> limit, std::type_identity_t<V> inverseTwoL) {
    using namespace OV::DSP;
    v = clamp(v, -limit, limit);
    return v * (V(1.0f) - abs(v) * inverseTwoL);
}

// The equal-power-like dry/wet law of the master effects: (2 - w) w v + (1 - w^2) x, 0.75 each at
// w = 0.5.
inline OV::DSP::Float4 mixLaw(OV::DSP::Float4 dry, OV::DSP::Float4 wet, OV::DSP::Float4 w) {
    using namespace OV::DSP;
    return (Float4(2.0f) - w) * w * wet + (Float4(1.0f) - w * w) * dry;
}

// One-pole DC blocker: y = x - s; s <- s + k y.
template <class V> inline V blockDc(std::type_identity_t<V> x, V& state, std::type_identity_t<V> k) {
    const V y = x - state;
    state += k * y;
    return y;
}

} // namespace OV::HALVION
