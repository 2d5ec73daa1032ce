// The four-lane kernels of the voice inserts: delay, sample and hold, bit crusher, frequency shifter,
// high/low-pass filter, sine shaper, parabolic shaper and clipper, and none. The same per-sample
// code runs at whichever of the seven chain positions the insert occupies. InsertLanes is one
// insert's state for one group of four voices; InsertSetup is what all lanes share.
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

#pragma GCC diagnostic push
// The wide records are passed by value; their kernels are compiled for the matching instructions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace OV::HALVION {

namespace InsertKind {
constexpr int32_t delay = 0;
constexpr int32_t sampleAndHold = 1;
constexpr int32_t bitcrush = 2;
constexpr int32_t frequencyShift = 3;
constexpr int32_t filter = 4;
constexpr int32_t sineShaper = 5;
constexpr int32_t parabolicShaper = 6;
constexpr int32_t clip = 7;
constexpr int32_t none = 8;
constexpr int32_t count = 9;
} // namespace InsertKind

// Per insert, all lanes; set when the kind or the rate changes.
struct InsertSetup {
    int32_t kind = InsertKind::none;
    // Kinds 1 and 5: the 10 Hz DC blocker in fixed[0]; kind 3: the twelve all-pass coefficients,
    // four per vector.
    OV::DSP::Float4 fixed[3];
    // The vectors of `kind` at `rate`.
    void configure(int32_t kind, float rate);
};

// One insert's state for one group of four voices.
struct InsertLanes {
    // The smoothed values: m (amount, or the high-pass pitch of the filter kind) and d (drive 0 to 1,
    // or a pitch in octaves), and the frequency shifter's reference pitch.
    OV::DSP::Float4 amount;
    OV::DSP::Float4 drive;
    OV::DSP::Float4 referencePitch;
    // Written by the coefficient stage.
    OV::DSP::Float4 c[5];

    OV::DSP::Float4 phase;
    OV::DSP::Float4 held;
    OV::DSP::Float4 s1;
    OV::DSP::Float4 s2;
    OV::DSP::Float4 previousInput;
    // The frequency shifter's two all-pass chains and its quadrature oscillator (cosine, sine).
    OV::DSP::Float4 chainA[6];
    OV::DSP::Float4 chainB[6];
    OV::DSP::Float4 cosine = 1.0f;
    OV::DSP::Float4 sine;
    // The delay kind's lines; their limits bound the delay.
    LaneDelayGroup line;

    // Zeros every signal state, restarts the line and the oscillator at (1, 0).
    void clear();
};

// The values, coefficients and signal states of one insert on the lanes of V, for the kinds that
// keep no line and no oscillator: the fields of InsertLanes their kernels read and write, so that
// several groups' inserts can run side by side in wide records.
template <class V> struct InsertStateOf {
    V amount;
    V c[5];
    V phase, held, s1, s2;
};

namespace InsertKernel {

// Coefficients c1..c5 from the smoothed values; nothing for kind none.
void updateCoefficients(InsertLanes& lanes, const InsertSetup& setup, const SampleRateConstants& rate);
// One sample at the insert's position; kind none returns x unchanged.
inline OV::DSP::Float4 process(InsertLanes& lanes, const InsertSetup& setup, OV::DSP::Float4 x);
// process() for a kind fixed at compile time (setup.kind must be that kind).
template <int32_t kind>
OV::DSP::Float4 processKind(InsertLanes& lanes, const InsertSetup& setup, OV::DSP::Float4 x);
// The delay kind on the lines of N / 4 groups side by side, as processKind<InsertKind::delay> on each
// group: `delay` and `fraction` are the groups' c[0] (as integers, held to the lines' limits:
// LaneDelay::heldDelay) and c[1], `amount` their m.
template <int N>
OV::DSP::FloatN<N> processDelayGroups(LaneDelay::LaneDelayGroups<N>& lines, OV::DSP::IntN<N> delay,
                                      OV::DSP::FloatN<N> fraction, OV::DSP::FloatN<N> amount,
                                      OV::DSP::FloatN<N> x);
// The kinds processState runs: sample and hold, bit crusher, filter, parabolic shaper and clip.
constexpr bool runsOnState(int32_t kind) {
    return kind == InsertKind::sampleAndHold || kind == InsertKind::bitcrush || kind == InsertKind::filter ||
           kind == InsertKind::parabolicShaper || kind == InsertKind::clip;
}
// processKind for a kind that runsOnState, on any lane record with InsertLanes' fields of those kinds
// (InsertLanes, InsertStateOf<V>): `fixed` is the set-up's fixed[0] on the record's lanes.
template <int32_t kind, class Lanes, class V>
requires(runsOnState(kind)) V processState(Lanes& lanes, std::type_identity_t<V> fixed, V x);
// Calls body(std::integral_constant<int32_t, k>{}) with k the kind (any kind outside the list as none),
// so that a loop over lane groups can run one kind's kernel with the test of the kind outside it.
template <class Body> decltype(auto) withKind(int32_t kind, Body&& body);

// The per-sample kernel is defined here so that the render loop can inline it.

namespace DETAIL {

using OV::DSP::clamp;
using OV::DSP::Float4;
using OV::DSP::min;

template <class V> inline V dryWet(V x, std::type_identity_t<V> v, std::type_identity_t<V> m) {
    return x + (v - x) * m;
}

// First-order all-pass sections in a chain: y = a (u - y1) + u1, with u1 the section's previous input,
// which is the previous output of the section before it.
inline Float4 allpassChain(Float4 x, Float4 previousX, const Float4* a, Float4* y) {
    Float4 u = x, previousU = previousX;
    for (int32_t k = 0; k < 6; ++k) {
        const Float4 out = a[k] * (u - y[k]) + previousU;
        previousU = y[k];
        y[k] = out;
        u = out;
    }
    return u;
}

template <int32_t kind, class Lanes, class V> V processState(Lanes& lanes, V fixed, V x) {
    const V m = lanes.amount;
    const V* c = lanes.c;
    if constexpr (kind == InsertKind::sampleAndHold) {
        lanes.phase += c[0];
        const V whole = OV::DSP::floor(lanes.phase);
        lanes.phase -= whole;
        lanes.held += OV::DSP::min(whole, 1.0f) * (x - lanes.held);
        lanes.s1 += fixed * (lanes.held - lanes.s1);
        return dryWet(x, lanes.held - lanes.s1, m);
    } else if constexpr (kind == InsertKind::bitcrush) {
        const V stepped = OV::DSP::toFloat(OV::DSP::roundToInt(x * c[0])) * c[1];
        return x + (stepped - x) * c[2];
    } else if constexpr (kind == InsertKind::filter) {
        const V w1 = (x - c[0] * lanes.s1) * c[1];
        const V high = w1 - lanes.s1;
        lanes.s1 = w1;
        const V w2 = (high - c[2] * lanes.s2) * c[3];
        const V y = (lanes.s2 + w2) * c[4];
        lanes.s2 = w2;
        return y;
    } else if constexpr (kind == InsertKind::parabolicShaper) {
        const V u = OV::DSP::clamp(x * c[0], -4.0f, 4.0f);
        return dryWet(x, u * (V(1.0f) - OV::DSP::abs(u) * 0.125f) * c[1], m);
    } else {
        static_assert(kind == InsertKind::clip);
        const V w = (x - c[0] * lanes.s1) * c[1];
        const V low = (lanes.s1 + w) * c[2];
        lanes.s1 = w;
        return dryWet(x, OV::DSP::clamp(low * c[3], -1.0f, 1.0f) * c[4], m);
    }
}

template <int32_t kind> Float4 processKind(InsertLanes& lanes, const InsertSetup& setup, Float4 x) {
    const Float4 m = lanes.amount;
    const Float4* c = lanes.c;
    if constexpr (kind == InsertKind::delay) {
        LaneDelay::write(lanes.line, x);
        return dryWet(x, LaneDelay::read(lanes.line, OV::DSP::truncateToInt(c[0]), c[1]), m);
    } else if constexpr (InsertKernel::runsOnState(kind)) {
        return processState<kind, InsertLanes, Float4>(lanes, setup.fixed[0], x);
    } else if constexpr (kind == InsertKind::frequencyShift) {
        const Float4 a[6] = {
            OV::DSP::broadcastLane<0>(setup.fixed[0]), OV::DSP::broadcastLane<1>(setup.fixed[0]),
            OV::DSP::broadcastLane<2>(setup.fixed[0]), OV::DSP::broadcastLane<3>(setup.fixed[0]),
            OV::DSP::broadcastLane<0>(setup.fixed[1]), OV::DSP::broadcastLane<1>(setup.fixed[1])};
        const Float4 b[6] = {
            OV::DSP::broadcastLane<2>(setup.fixed[1]), OV::DSP::broadcastLane<3>(setup.fixed[1]),
            OV::DSP::broadcastLane<0>(setup.fixed[2]), OV::DSP::broadcastLane<1>(setup.fixed[2]),
            OV::DSP::broadcastLane<2>(setup.fixed[2]), OV::DSP::broadcastLane<3>(setup.fixed[2])};
        const Float4 chainA = allpassChain(x, lanes.previousInput, a, lanes.chainA);
        const Float4 chainB = allpassChain(x, lanes.previousInput, b, lanes.chainB);
        lanes.previousInput = x;
        Float4 cosine = c[0] * lanes.cosine - c[1] * lanes.sine;
        Float4 sine = c[0] * lanes.sine + c[1] * lanes.cosine;
        // Renormalised every sample so the rotation neither grows nor decays.
        const Float4 norm = Float4(1.5f) - (cosine * cosine + sine * sine) * 0.5f;
        lanes.cosine = cosine * norm;
        lanes.sine = sine * norm;
        return dryWet(x, lanes.cosine * chainB - lanes.sine * chainA, m);
    } else if constexpr (kind == InsertKind::sineShaper) {
        const Float4 v = polySine(wrapHalf(x * c[0]));
        lanes.s1 += setup.fixed[0] * (v - lanes.s1);
        return dryWet(x, v - lanes.s1, m);
    } else {
        return x;
    }
}

} // namespace DETAIL

template <int N>
OV::DSP::FloatN<N> processDelayGroups(LaneDelay::LaneDelayGroups<N>& lines, OV::DSP::IntN<N> delay,
                                      OV::DSP::FloatN<N> fraction, OV::DSP::FloatN<N> amount,
                                      OV::DSP::FloatN<N> x) {
    return DETAIL::dryWet(x, LaneDelay::writeAndReadHeld(lines, x, delay, fraction), amount);
}

template <int32_t kind, class Lanes, class V>
requires(runsOnState(kind)) V processState(Lanes& lanes, std::type_identity_t<V> fixed, V x) {
    return DETAIL::processState<kind, Lanes, V>(lanes, fixed, x);
}

template <int32_t kind>
OV::DSP::Float4 processKind(InsertLanes& lanes, const InsertSetup& setup, OV::DSP::Float4 x) {
    assert(setup.kind == kind ||
           (kind == InsertKind::none && (setup.kind < 0 || setup.kind >= InsertKind::count)));
    return DETAIL::processKind<kind>(lanes, setup, x);
}

template <class Body> decltype(auto) withKind(int32_t kind, Body&& body) {
    switch (kind) {
    case InsertKind::delay:
        return body(std::integral_constant<int32_t, InsertKind::delay>{});
    case InsertKind::sampleAndHold:
        return body(std::integral_constant<int32_t, InsertKind::sampleAndHold>{});
    case InsertKind::bitcrush:
        return body(std::integral_constant<int32_t, InsertKind::bitcrush>{});
    case InsertKind::frequencyShift:
        return body(std::integral_constant<int32_t, InsertKind::frequencyShift>{});
    case InsertKind::filter:
        return body(std::integral_constant<int32_t, InsertKind::filter>{});
    case InsertKind::sineShaper:
        return body(std::integral_constant<int32_t, InsertKind::sineShaper>{});
    case InsertKind::parabolicShaper:
        return body(std::integral_constant<int32_t, InsertKind::parabolicShaper>{});
    case InsertKind::clip:
        return body(std::integral_constant<int32_t, InsertKind::clip>{});
    default:
        return body(std::integral_constant<int32_t, InsertKind::none>{});
    }
}

inline OV::DSP::Float4 process(InsertLanes& lanes, const InsertSetup& setup, OV::DSP::Float4 x) {
    return withKind(setup.kind,
                    [&](auto kind) { return processKind<decltype(kind)::value>(lanes, setup, x); });
}

} // namespace InsertKernel

// One voice lane of an insert, the group's other lanes left as they are: a voice starts in `lane`
// (its signal states zeroed, its line restarted and its oscillator at (1, 0), as `InsertLanes::clear`
// does for all four), or a voice moves from lane `from` of `source` into lane `to` of `target`
// (values, coefficients and states copied; the delay lines exchanged, so that the delayed signal
// moves with the voice).
void clearInsertLane(InsertLanes& lanes, int32_t lane);
void moveInsertLane(InsertLanes& target, int32_t to, InsertLanes& source, int32_t from);

} // namespace OV::HALVION

#pragma GCC diagnostic pop
