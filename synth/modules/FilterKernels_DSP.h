// The four-lane kernels of the voice filters: thirteen kinds (six ladder responses, two clipped
// state-variable pairs, the Acid ladder, the Scream and Daft feedback shapers, the comb and none),
// each with a coefficient stage run every second output sample and a per-sample stage, followed by
// the filter's DC blocker. FilterLanes is one filter's state for one group of four voices;
// FilterSetup is what all lanes of a filter share and what changes only with its kind or rate. The
// per-sample stages are written over the lane vector of their records (FilterLanesOf, FilterSetupOf),
// so that the render's wide paths run them on two or four groups at once (all kinds but the comb,
// whose delay lines are per group).
//
// Audio thread: no locks, no allocation, no per-lane branches.
#pragma once

#include "platform/vector/Float4.h"
#include "platform/vector/WideFloat.h"
#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/LaneDelayKernels_DSP.h"
#include "synth/modules/LaneDelayLine_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <utility>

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
template <class V> struct FilterSetupOf {
    int32_t kind = FilterKind::none;
    // Ladder output weights: the input after the feedback subtraction, then the four stages.
    V weights[5];
    // The ladder's feedback high-pass (3 Hz).
    V feedbackHighpass;
    // Acid: (F0 - 1, G0, -0.0232457 F0, F1 - 1) and (G1, 0.124678 F1, F2 - 1, G2), in every group.
    V acidA;
    V acidB;
    V dcCoefficient;
    // The comb's 10 Hz one-pole.
    V combPole;
};

struct FilterSetup : FilterSetupOf<OV::DSP::Float4> {
    // The ladder family's input mix and four stage weights of types 0-5.
    static const float (&ladderWeights(int32_t type))[5];
    // The first eight record floats of type 8 at a rate: t1 - 1, 1/(t1 + 1), -0.0232457 t1,
    // t2 - 1, 1/(t2 + 1), 0.124678 t2, t3 - 1, 1/(t3 + 1) for one-pole sections at 2125, 314 and 60 Hz.
    static void acidCoefficients(float rate, OV::DSP::Float4& first, OV::DSP::Float4& second);
    // The DC blocker behind every kind: a one-pole high-pass at 6.5 Hz.
    static float dcBlockCoefficient(float rate);

    // The vectors of `kind` at `rate` (the rate the filter runs at).
    void configure(int32_t kind, float rate);
};

// What the per-sample stages read and write of one filter, for the lanes of V.
template <class V> struct FilterLanesOf {
    using Vector = V;
    // The smoothed inputs: cutoff (octaves above 8.1758 Hz), the second value (bandwidth or a second
    // frequency in octaves) and the resonance 0 to 1.
    V cutoff;
    V second;
    V resonance;
    // Written by the coefficient stage.
    V c[6];
    // The modulation oscillator's filter-FM destination.
    V fm;
    // The states of the kind, the last output (the feedback source) and the previous input of the
    // two-sample averages.
    V s[8];
    V last;
    V previousInput;
    V dc;
    // The ladders' per-sample values of g = clamp(c1 + fm) (g / 2, 1 - g, the compensation, the clip
    // limit and 1 / (2 limit)) and the bits of the c1 + fm they were computed from: they change only
    // with it, at the coefficient steps or, under filter FM, per sample.
    V ladder[5];
    typename V::Int ladderInput = -1;

    // fn(field of each record ...) for the fields the coefficient stage and the filter FM write
    // (inputs) and for those only the per-sample stage changes (states).
    template <class Fn, class... R> static void eachInput(Fn&& fn, R&... r) {
        fn(r.cutoff...);
        fn(r.second...);
        fn(r.resonance...);
        for (int32_t k = 0; k < 6; ++k)
            fn(r.c[k]...);
        fn(r.fm...);
    }
    template <class Fn, class... R> static void eachState(Fn&& fn, R&... r) {
        for (int32_t k = 0; k < 8; ++k)
            fn(r.s[k]...);
        fn(r.last...);
        fn(r.previousInput...);
        fn(r.dc...);
        for (int32_t k = 0; k < 5; ++k)
            fn(r.ladder[k]...);
        fn(r.ladderInput...);
    }
};

// One filter's state for one group of four voices.
struct FilterLanes : FilterLanesOf<OV::DSP::Float4> {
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

// Coefficients c1..c6 from the smoothed inputs; nothing for kind none. True when they were
// computed; false when the inputs, the kind and the rate are those they were last computed from, and
// the coefficients stand.
bool updateCoefficients(FilterLanes& f, const FilterSetup& setup, const SampleRateConstants& rate);
// One sample of the filter followed by its DC blocker; kind none passes x.
inline OV::DSP::Float4 process(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x);
// process() for a kind fixed at compile time (setup.kind must be that kind), on four lanes
// (FilterLanes) or on a wide record of several groups (any kind but the comb).
template <int32_t kind, class Lanes>
typename Lanes::Vector processKind(Lanes& f, const FilterSetupOf<typename Lanes::Vector>& setup,
                                   typename Lanes::Vector x);
// Calls body(std::integral_constant<int32_t, k>{}) with k the kind (any kind outside the list as none),
// so that a loop over lane groups can run one kind's kernel with the test of the kind outside it.
template <class Body> decltype(auto) withKind(int32_t kind, Body&& body);
// The comb kind alone (without the DC blocker).
inline OV::DSP::Float4 processComb(FilterLanes& f, const FilterSetupOf<OV::DSP::Float4>& setup,
                                   OV::DSP::Float4 x);

// The per-sample kernels are defined here so that the render loop can inline them.

namespace DETAIL {

using OV::DSP::clamp;
using OV::DSP::max;
using OV::DSP::min;

// The ladder's resonance compensation P(g), with g the normalised cutoff.
template <class V> inline V ladderCompensation(V g) {
    const V t = g - 0.5089f;
    return ((t * -0.6669f + 1.30092f) * t - 2.01992f) * t + 2.6458f;
}

// One linear one-pole stage of the ladders: v = h u + s, s <- h u + (1 - g) v.
template <class V> inline V onePole(V u, V h, V oneMinusG, V& s) {
    const V v = h * u + s;
    s = h * u + oneMinusG * v;
    return v;
}

// A clipped state-variable stage on the already averaged input: returns the band state v and the
// low-pass sum of the integrator's two states.
template <class V>
inline V clippedStage(V in, V g, V k, V& s1, V& s2, std::type_identity_t<V> limit,
                      std::type_identity_t<V> shape, V& low) {
    // The new states are written straight into the record and read back from it: named copies of
    // them had GCC store the record's fields in halves through the stack on the wide paths.
    const V v = clamp((in - (k * s1 + s2)) * g + s1, -limit, limit);
    s1 = v * (V(1.0f) - OV::DSP::abs(v) * shape);
    const V s2Old = s2;
    s2 = g * s1 + s2Old;
    low = s2Old + s2;
    return s1;
}

template <int32_t kind, class V> V processLadder(FilterLanesOf<V>& f, const FilterSetupOf<V>& setup, V x) {
    const V input = f.c[0] + f.fm;
    if (!(OV::DSP::bitsAsInt(input) == f.ladderInput).allSet()) {
        f.ladderInput = OV::DSP::bitsAsInt(input);
        const V g = clamp(input, 0.0f, 1.0f);
        f.ladder[0] = g * 0.5f;
        f.ladder[1] = V(1.0f) - g;
        // Each value is written straight into the record and read back from it (see clippedStage).
        f.ladder[2] = ladderCompensation(g);
        f.ladder[3] = max(f.ladder[2] * f.ladder[2] * 0.672643f, 2e-12f) * 2.0f;
        f.ladder[4] = OV::DSP::reciprocal(f.ladder[3] * 2.0f);
    }
    const V h = f.ladder[0];
    const V oneMinusG = f.ladder[1];
    const V p = f.ladder[2];
    const V limit = f.ladder[3];
    const V inverseTwoL = f.ladder[4];

    const V u0 = x - p * f.resonance * f.last * 1.04f;
    V y[5];
    y[0] = u0;
    for (int32_t stage = 1; stage <= 4; ++stage)
        y[stage] = softClip(onePole(y[stage - 1], h, oneMinusG, f.s[stage - 1]), limit, inverseTwoL);
    f.s[4] += setup.feedbackHighpass * (y[4] - f.s[4]);
    f.last = y[4] - f.s[4];
    // Only the weights a kind can have non-zero are summed.
    const V* w = setup.weights;
    V out;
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

template <class V> inline V processBandpass(FilterLanesOf<V>& f, V x) {
    V low;
    clippedStage((f.previousInput + x) * 0.25f, f.c[0], f.c[1], f.s[0], f.s[1], 120.0f, 0.008333334f, low);
    f.previousInput = x;
    V low2;
    const V v2 =
        clippedStage((f.s[4] + low) * 0.25f, f.c[2], f.c[3], f.s[2], f.s[3], 180.0f, 0.0027777778f, low2);
    f.s[4] = low;
    return (low - (f.c[3] * v2 + low2)) * f.c[4];
}

template <class V> inline V processBandreject(FilterLanesOf<V>& f, V x) {
    const V average = (f.previousInput + x) * 0.25f;
    f.previousInput = x;
    V low1, low2;
    const V v1 = clippedStage(average, f.c[0], f.c[1], f.s[0], f.s[1], 180.0f, 0.0027777778f, low1);
    const V v2 = clippedStage(average, f.c[2], f.c[3], f.s[2], f.s[3], 100.0f, 0.005f, low2);
    const V high2 = x - (f.c[3] * v2 + low2);
    return (high2 + low1 + f.c[4] * (v1 + v2)) * 0.7f;
}

template <class V> inline V processAcid(FilterLanesOf<V>& f, const FilterSetupOf<V>& setup, V x) {
    const V a0 = OV::DSP::broadcastLane<0>(setup.acidA), a1 = OV::DSP::broadcastLane<1>(setup.acidA);
    const V a2 = OV::DSP::broadcastLane<2>(setup.acidA), a3 = OV::DSP::broadcastLane<3>(setup.acidA);
    const V b0 = OV::DSP::broadcastLane<0>(setup.acidB), b1 = OV::DSP::broadcastLane<1>(setup.acidB);
    const V b2 = OV::DSP::broadcastLane<2>(setup.acidB), b3 = OV::DSP::broadcastLane<3>(setup.acidB);
    V& sn = f.s[0];
    V& si = f.s[1];
    V& sq = f.s[2];
    V& sw = f.s[7];
    const V y = f.last;

    // The new states are written straight into the record and read back from it (see clippedStage).
    const V snOld = sn;
    sn = (y - a0 * snOld) * a1;
    const V z = a2 * (snOld + sn) + y;
    const V siOld = si;
    si = (x - b2 * siOld) * b3;
    const V input = z * 0.15f + (si - siOld);
    const V sqOld = sq;
    sq = (input - a3 * sqOld) * b0;
    const V shelf = b1 * (sqOld + sq);

    const V g = clamp(f.c[0] + f.fm, 0.0f, 1.0f);
    const V h = g * 0.5f;
    const V v = (shelf + input - z * ladderCompensation(g) * f.c[1]) * h;
    const V first = clamp(v + f.s[3], -1.0f, 1.0f);
    f.s[3] = v - (v + f.s[3]) * (g - 1.0f);
    const V oneMinusG = V(1.0f) - g;
    V out = first;
    for (int32_t stage = 4; stage < 7; ++stage)
        out = onePole(out, h, oneMinusG, f.s[stage]);
    const V swOld = sw;
    sw = (out - b2 * swOld) * b3;
    f.last = sw - swOld;
    return f.last * 2.1f;
}

template <class V> inline V processScream(FilterLanesOf<V>& f, V x) {
    const V g = f.c[0], p = f.c[1], limit = f.c[2], feedback = f.c[3], damping = f.c[4];
    V& sa = f.s[0];
    const V e1 = f.last * feedback - sa;
    sa = e1 * p + sa;
    const V u = clamp(clamp(sa * 0.27f, -limit, 2.0f) + clamp(e1 * 2.5f, -2.0f, limit) + x, -4.0f, 4.0f);
    // The new states are written straight into the record and read back from it (see clippedStage).
    const V previousInput = f.previousInput;
    f.previousInput = u * (V(1.0f) - OV::DSP::abs(u) * 0.125f);
    f.s[1] = ((previousInput + f.previousInput) * 0.25f - (damping * f.s[1] + f.s[2])) * g + f.s[1];
    const V s2Old = f.s[2];
    f.s[2] = g * f.s[1] + s2Old;
    f.last = f.s[2] + s2Old;
    return f.last * f.c[5];
}

template <class V> inline V processDaft(FilterLanesOf<V>& f, V x) {
    const V k = f.c[3];
    V g = max(f.c[0] + f.fm, 0.0f);
    V& sa = f.s[0];
    const V e1 = f.last * f.c[2] - sa;
    sa = min(g * 0.5f, 1.0f) * e1 + sa;
    auto shape = [](V u) { return u * (V(1.0f) - OV::DSP::abs(u) * 0.125f); };
    V u = clamp(e1, -4.0f, 4.0f);
    u = clamp(shape(u) * 0.4f + x, -4.0f, 4.0f);
    g = min(g, 1.6f);
    const V q = k * g + 2.0f - g;
    const V damping = (V(4.0f) - g * g) * k * OV::DSP::reciprocal(q * 2.0f);
    // The new states are written straight into the record and read back from it (see clippedStage).
    const V previousInput = f.previousInput;
    f.previousInput = shape(u);
    f.s[1] = ((previousInput + f.previousInput) * 0.25f - damping * f.s[1] - f.s[2]) * g + f.s[1];
    f.last = g * f.s[1] + f.s[2] * 2.0f;
    f.s[2] = g * f.s[1] + f.s[2];
    return f.last * f.c[1];
}

} // namespace DETAIL

inline OV::DSP::Float4 processComb(FilterLanes& f, const FilterSetupOf<OV::DSP::Float4>& setup,
                                   OV::DSP::Float4 x) {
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

template <int32_t kind, class Lanes>
typename Lanes::Vector processKind(Lanes& f, const FilterSetupOf<typename Lanes::Vector>& setup,
                                   typename Lanes::Vector x) {
    assert(setup.kind == kind ||
           (kind == FilterKind::none && (setup.kind < 0 || setup.kind >= FilterKind::count)));
    typename Lanes::Vector y;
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
