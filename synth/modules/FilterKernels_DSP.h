// The four-lane kernels of the voice filters: thirteen kinds (six ladder responses, two clipped
// state-variable pairs, the Acid ladder, the Scream and Daft feedback shapers, the comb and none),
// each with a coefficient stage run every second output sample and a per-sample stage, followed by
// the filter's DC blocker. FilterLanes is one filter's state for one group of four voices;
// FilterSetup is what all lanes of a filter share and what changes only with its kind or rate.
//
// Audio thread: no locks, no allocation, no per-lane branches.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/LaneDelayKernels_DSP.h"
#include "synth/modules/LaneDelayLine_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace OV::HALVION {

namespace FilterKind {
constexpr int32_t lowpass4 = 0;
constexpr int32_t lowpass2 = 1;
constexpr int32_t highpass4 = 2;
constexpr int32_t highpass2 = 3;
constexpr int32_t allpass = 4;
constexpr int32_t doubleNotch = 5;
constexpr int32_t bandpass = 6;
constexpr int32_t bandreject = 7;
constexpr int32_t acid = 8;
constexpr int32_t scream = 9;
constexpr int32_t daft = 10;
constexpr int32_t comb = 11;
constexpr int32_t none = 12;
constexpr int32_t count = 13;
} // namespace FilterKind

// Per filter, all lanes; set when the kind or the rate changes.
struct FilterSetup {
    int32_t kind = FilterKind::none;
    // Ladder output weights: the input after the feedback subtraction, then the four stages.
    OV::DSP::Float4 weights[5];
    // The ladder's feedback high-pass (3 Hz).
    OV::DSP::Float4 feedbackHighpass;
    // Acid: (F0 - 1, G0, -0.0232457 F0, F1 - 1) and (G1, 0.124678 F1, F2 - 1, G2).
    OV::DSP::Float4 acidA;
    OV::DSP::Float4 acidB;
    OV::DSP::Float4 dcCoefficient;
    // The comb's 10 Hz one-pole.
    OV::DSP::Float4 combPole;

    // The vectors of `kind` at `rate` (the rate the filter runs at).
    void configure(int32_t kind, float rate);
};

// One filter's state for one group of four voices.
struct FilterLanes {
    // The smoothed inputs: cutoff (octaves above 8.1758 Hz), the second value (bandwidth or a second
    // frequency in octaves) and the resonance 0 to 1.
    OV::DSP::Float4 cutoff;
    OV::DSP::Float4 second;
    OV::DSP::Float4 resonance;
    // Written by the coefficient stage.
    OV::DSP::Float4 c[6];
    // The modulation oscillator's filter-FM destination.
    OV::DSP::Float4 fm;
    // The states of the kind, the last output (the feedback source) and the previous input of the
    // two-sample averages.
    OV::DSP::Float4 s[8];
    OV::DSP::Float4 last;
    OV::DSP::Float4 previousInput;
    OV::DSP::Float4 dc;
    // The ladders' per-sample values of g = clamp(c1 + fm) (g / 2, 1 - g, the compensation, the clip
    // limit and 1 / (2 limit)) and the bits of the c1 + fm they were computed from: they change only
    // with it, at the coefficient steps or, under filter FM, per sample.
    OV::DSP::Float4 ladder[5];
    OV::DSP::Int4 ladderInput = -1;
    // The comb's lines; their limits bound the comb's delay.
    LaneDelayGroup comb;
    // What c was last computed from: the bit patterns of the three inputs, and the kind and rate
    // record (with the rate it held). A step that finds them all unchanged keeps c.
    OV::DSP::Int4 coefficientInputs[3];
    int32_t coefficientKind = -1;
    const void* coefficientRate = nullptr;
    float coefficientRateValue = 0.0f;

    // Zeros every signal state and restarts the comb line; inputs and coefficients stay.
    void clear();
};

namespace FilterKernel {

// Coefficients c1..c6 from the smoothed inputs; nothing for kind none.
void updateCoefficients(FilterLanes& f, const FilterSetup& setup, const SampleRateConstants& rate);
// One sample of the filter followed by its DC blocker; kind none passes x.
inline OV::DSP::Float4 process(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x);
// process() for a kind fixed at compile time (setup.kind must be that kind).
template <int32_t kind>
OV::DSP::Float4 processKind(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x);
// Calls body(std::integral_constant<int32_t, k>{}) with k the kind (any kind outside the list as none),
// so that a loop over lane groups can run one kind's kernel with the test of the kind outside it.
template <class Body> decltype(auto) withKind(int32_t kind, Body&& body);
// The comb kind alone (without the DC blocker).
inline OV::DSP::Float4 processComb(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x);

// The per-sample kernels are defined here so that the render loop can inline them.

namespace DETAIL {

using OV::DSP::clamp;
using OV::DSP::Float4;
using OV::DSP::max;
using OV::DSP::min;

// The ladder's resonance compensation P(g), with g the normalised cutoff.
inline Float4 ladderCompensation(Float4 g) {
    const Float4 t = g - 0.5089f;
    return ((t * -0.6669f + 1.30092f) * t - 2.01992f) * t + 2.6458f;
}

// One linear one-pole stage of the ladders: v = h u + s, s <- h u + (1 - g) v.
inline Float4 onePole(Float4 u, Float4 h, Float4 oneMinusG, Float4& s) {
    const Float4 v = h * u + s;
    s = h * u + oneMinusG * v;
    return v;
}

// A clipped state-variable stage on the already averaged input: returns the band state v and the
// low-pass sum of the integrator's two states.
inline Float4 clippedStage(Float4 in, Float4 g, Float4 k, Float4& s1, Float4& s2, Float4 limit, Float4 shape,
                           Float4& low) {
    Float4 v = clamp((in - (k * s1 + s2)) * g + s1, -limit, limit);
    v = v * (Float4(1.0f) - OV::DSP::abs(v) * shape);
    s1 = v;
    const Float4 s2New = g * v + s2;
    low = s2 + s2New;
    s2 = s2New;
    return v;
}

template <int32_t kind> Float4 processLadder(FilterLanes& f, const FilterSetup& setup, Float4 x) {
    const Float4 input = f.c[0] + f.fm;
    if (!(OV::DSP::bitsAsInt(input) == f.ladderInput).allSet()) {
        f.ladderInput = OV::DSP::bitsAsInt(input);
        const Float4 g = clamp(input, 0.0f, 1.0f);
        f.ladder[0] = g * 0.5f;
        f.ladder[1] = Float4(1.0f) - g;
        const Float4 p = ladderCompensation(g);
        f.ladder[2] = p;
        f.ladder[3] = max(p * p * 0.672643f, 2e-12f) * 2.0f;
        f.ladder[4] = OV::DSP::reciprocal(f.ladder[3] * 2.0f);
    }
    const Float4 h = f.ladder[0];
    const Float4 oneMinusG = f.ladder[1];
    const Float4 p = f.ladder[2];
    const Float4 limit = f.ladder[3];
    const Float4 inverseTwoL = f.ladder[4];

    const Float4 u0 = x - p * f.resonance * f.last * 1.04f;
    Float4 y[5];
    y[0] = u0;
    for (int32_t stage = 1; stage <= 4; ++stage)
        y[stage] = softClip(onePole(y[stage - 1], h, oneMinusG, f.s[stage - 1]), limit, inverseTwoL);
    f.s[4] += setup.feedbackHighpass * (y[4] - f.s[4]);
    f.last = y[4] - f.s[4];
    // Only the weights a kind can have non-zero are summed.
    const Float4* w = setup.weights;
    Float4 out;
    if constexpr (kind == FilterKind::lowpass4)
        out = w[4] * y[4];
    else if constexpr (kind == FilterKind::lowpass2)
        out = w[2] * y[2];
    else if constexpr (kind == FilterKind::highpass2)
        out = w[0] * y[0] + w[1] * y[1] + w[2] * y[2];
    else if constexpr (kind == FilterKind::allpass)
        out = w[0] * y[0] + w[1] * y[1];
    else
        out = w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3] + w[4] * y[4];
    return out * f.c[1];
}

inline Float4 processBandpass(FilterLanes& f, Float4 x) {
    Float4 low;
    clippedStage((f.previousInput + x) * 0.25f, f.c[0], f.c[1], f.s[0], f.s[1], 120.0f, 0.008333334f, low);
    f.previousInput = x;
    Float4 low2;
    const Float4 v2 =
        clippedStage((f.s[4] + low) * 0.25f, f.c[2], f.c[3], f.s[2], f.s[3], 180.0f, 0.0027777778f, low2);
    f.s[4] = low;
    return (low - (f.c[3] * v2 + low2)) * f.c[4];
}

inline Float4 processBandreject(FilterLanes& f, Float4 x) {
    const Float4 average = (f.previousInput + x) * 0.25f;
    f.previousInput = x;
    Float4 low1, low2;
    const Float4 v1 = clippedStage(average, f.c[0], f.c[1], f.s[0], f.s[1], 180.0f, 0.0027777778f, low1);
    const Float4 v2 = clippedStage(average, f.c[2], f.c[3], f.s[2], f.s[3], 100.0f, 0.005f, low2);
    const Float4 high2 = x - (f.c[3] * v2 + low2);
    return (high2 + low1 + f.c[4] * (v1 + v2)) * 0.7f;
}

inline Float4 processAcid(FilterLanes& f, const FilterSetup& setup, Float4 x) {
    const Float4 a0 = OV::DSP::broadcastLane<0>(setup.acidA), a1 = OV::DSP::broadcastLane<1>(setup.acidA);
    const Float4 a2 = OV::DSP::broadcastLane<2>(setup.acidA), a3 = OV::DSP::broadcastLane<3>(setup.acidA);
    const Float4 b0 = OV::DSP::broadcastLane<0>(setup.acidB), b1 = OV::DSP::broadcastLane<1>(setup.acidB);
    const Float4 b2 = OV::DSP::broadcastLane<2>(setup.acidB), b3 = OV::DSP::broadcastLane<3>(setup.acidB);
    Float4& sn = f.s[0];
    Float4& si = f.s[1];
    Float4& sq = f.s[2];
    Float4& sw = f.s[7];
    const Float4 y = f.last;

    const Float4 n = (y - a0 * sn) * a1;
    const Float4 z = a2 * (sn + n) + y;
    sn = n;
    const Float4 i = (x - b2 * si) * b3;
    const Float4 input = z * 0.15f + (i - si);
    si = i;
    const Float4 q = (input - a3 * sq) * b0;
    const Float4 shelf = b1 * (sq + q);
    sq = q;

    const Float4 g = clamp(f.c[0] + f.fm, 0.0f, 1.0f);
    const Float4 h = g * 0.5f;
    const Float4 v = (shelf + input - z * ladderCompensation(g) * f.c[1]) * h;
    const Float4 first = clamp(v + f.s[3], -1.0f, 1.0f);
    f.s[3] = v - (v + f.s[3]) * (g - 1.0f);
    const Float4 oneMinusG = Float4(1.0f) - g;
    Float4 out = first;
    for (int32_t stage = 4; stage < 7; ++stage)
        out = onePole(out, h, oneMinusG, f.s[stage]);
    const Float4 w = (out - b2 * sw) * b3;
    f.last = w - sw;
    sw = w;
    return f.last * 2.1f;
}

inline Float4 processScream(FilterLanes& f, Float4 x) {
    const Float4 g = f.c[0], p = f.c[1], limit = f.c[2], feedback = f.c[3], damping = f.c[4];
    Float4& sa = f.s[0];
    const Float4 e1 = f.last * feedback - sa;
    sa = e1 * p + sa;
    Float4 u = clamp(clamp(sa * 0.27f, -limit, 2.0f) + clamp(e1 * 2.5f, -2.0f, limit) + x, -4.0f, 4.0f);
    u = u * (Float4(1.0f) - OV::DSP::abs(u) * 0.125f);
    const Float4 v = ((f.previousInput + u) * 0.25f - (damping * f.s[1] + f.s[2])) * g + f.s[1];
    f.previousInput = u;
    f.s[1] = v;
    const Float4 s2 = g * v + f.s[2];
    const Float4 y = s2 + f.s[2];
    f.s[2] = s2;
    f.last = y;
    return y * f.c[5];
}

inline Float4 processDaft(FilterLanes& f, Float4 x) {
    const Float4 k = f.c[3];
    Float4 g = max(f.c[0] + f.fm, 0.0f);
    Float4& sa = f.s[0];
    const Float4 e1 = f.last * f.c[2] - sa;
    sa = min(g * 0.5f, 1.0f) * e1 + sa;
    auto shape = [](Float4 u) { return u * (Float4(1.0f) - OV::DSP::abs(u) * 0.125f); };
    Float4 u = clamp(e1, -4.0f, 4.0f);
    u = clamp(shape(u) * 0.4f + x, -4.0f, 4.0f);
    u = shape(u);
    g = min(g, 1.6f);
    const Float4 q = k * g + 2.0f - g;
    const Float4 damping = (Float4(4.0f) - g * g) * k * OV::DSP::reciprocal(q * 2.0f);
    const Float4 v = ((f.previousInput + u) * 0.25f - damping * f.s[1] - f.s[2]) * g + f.s[1];
    f.previousInput = u;
    f.s[1] = v;
    const Float4 y = g * v + f.s[2] * 2.0f;
    f.s[2] = g * v + f.s[2];
    f.last = y;
    return y * f.c[1];
}

} // namespace DETAIL

inline OV::DSP::Float4 processComb(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x) {
    const OV::DSP::Float4 feedback = OV::DSP::clamp(f.s[4], -16.0f, 16.0f);
    const OV::DSP::Float4 m =
        (OV::DSP::Float4(1.0f) - OV::DSP::abs(feedback) * 0.03125f) * feedback * f.c[2] + x;
    f.s[0] += setup.combPole * (m - f.s[0]);
    const OV::DSP::Float4 out = m - f.s[0];
    LaneDelay::write(f.comb, m);
    const OV::DSP::Float4 delayed = LaneDelay::read(f.comb, OV::DSP::truncateToInt(f.c[3]), f.c[4]);
    const OV::DSP::Float4 v =
        ((f.previousInput + delayed) * 0.25f - (f.c[0] * f.s[1] + f.s[2])) * f.c[1] + f.s[1];
    f.previousInput = delayed;
    f.s[1] = v;
    const OV::DSP::Float4 s2 = f.c[1] * v + f.s[2];
    const OV::DSP::Float4 y = s2 + f.s[2];
    f.s[2] = s2;
    f.s[3] += setup.combPole * (y - f.s[3]);
    f.s[4] = y - f.s[3];
    return out;
}

template <int32_t kind>
OV::DSP::Float4 processKind(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x) {
    assert(setup.kind == kind ||
           (kind == FilterKind::none && (setup.kind < 0 || setup.kind >= FilterKind::count)));
    OV::DSP::Float4 y;
    if constexpr (kind >= FilterKind::lowpass4 && kind <= FilterKind::doubleNotch)
        y = DETAIL::processLadder<kind>(f, setup, x);
    else if constexpr (kind == FilterKind::bandpass)
        y = DETAIL::processBandpass(f, x);
    else if constexpr (kind == FilterKind::bandreject)
        y = DETAIL::processBandreject(f, x);
    else if constexpr (kind == FilterKind::acid)
        y = DETAIL::processAcid(f, setup, x);
    else if constexpr (kind == FilterKind::scream)
        y = DETAIL::processScream(f, x);
    else if constexpr (kind == FilterKind::daft)
        y = DETAIL::processDaft(f, x);
    else if constexpr (kind == FilterKind::comb)
        y = processComb(f, setup, x);
    else
        return x;
    return blockDc(y, f.dc, setup.dcCoefficient);
}

template <class Body> decltype(auto) withKind(int32_t kind, Body&& body) {
    switch (kind) {
    case FilterKind::lowpass4:
        return body(std::integral_constant<int32_t, FilterKind::lowpass4>{});
    case FilterKind::lowpass2:
        return body(std::integral_constant<int32_t, FilterKind::lowpass2>{});
    case FilterKind::highpass4:
        return body(std::integral_constant<int32_t, FilterKind::highpass4>{});
    case FilterKind::highpass2:
        return body(std::integral_constant<int32_t, FilterKind::highpass2>{});
    case FilterKind::allpass:
        return body(std::integral_constant<int32_t, FilterKind::allpass>{});
    case FilterKind::doubleNotch:
        return body(std::integral_constant<int32_t, FilterKind::doubleNotch>{});
    case FilterKind::bandpass:
        return body(std::integral_constant<int32_t, FilterKind::bandpass>{});
    case FilterKind::bandreject:
        return body(std::integral_constant<int32_t, FilterKind::bandreject>{});
    case FilterKind::acid:
        return body(std::integral_constant<int32_t, FilterKind::acid>{});
    case FilterKind::scream:
        return body(std::integral_constant<int32_t, FilterKind::scream>{});
    case FilterKind::daft:
        return body(std::integral_constant<int32_t, FilterKind::daft>{});
    case FilterKind::comb:
        return body(std::integral_constant<int32_t, FilterKind::comb>{});
    default:
        return body(std::integral_constant<int32_t, FilterKind::none>{});
    }
}

inline OV::DSP::Float4 process(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x) {
    return withKind(setup.kind, [&](auto kind) { return processKind<decltype(kind)::value>(f, setup, x); });
}

} // namespace FilterKernel

// One voice lane of a filter, the group's other lanes left as they are: a voice starts in `lane`
// (its signal states zeroed and its comb line restarted, as `FilterLanes::clear` does for all four),
// or a voice moves from lane `from` of `source` into lane `to` of `target` (inputs, coefficients and
// states copied; the comb lines exchanged, so that the delayed signal moves with the voice).
void clearFilterLane(FilterLanes& f, int32_t lane);
void moveFilterLane(FilterLanes& target, int32_t to, FilterLanes& source, int32_t from);

} // namespace OV::HALVION
