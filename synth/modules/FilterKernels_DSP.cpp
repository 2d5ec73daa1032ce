// Filter kernels. The coefficient stage turns pitches into per-sample coefficients with the shared
// exp2 and tangent approximations; the per-sample stages use clamps and parabolic soft clips in place
// of saturation functions, and refined reciprocals in place of divisions. The per-sample stages are
// inline in the header; here are the set-ups and the coefficient stage.
#include "synth/modules/FilterKernels_DSP.h"

#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/LaneDelayKernels_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"

#include <algorithm>

namespace OV::HALVION {

using OV::DSP::clamp;
using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::max;
using OV::DSP::min;

namespace {

constexpr float twoPi = 6.28318531f;

// Input mix and the weights of stages 1-4 of the ladder family.
constexpr float ladder[6][5] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 2.0f},  {0.0f, 0.0f, 1.5f, 0.0f, 0.0f},    {1.52f, -6.08f, 9.12f, -6.08f, 1.52f},
    {1.0f, -2.0f, 1.0f, 0.0f, 0.0f}, {0.58f, -1.16f, 0.0f, 0.0f, 0.0f}, {0.6f, -2.4f, 7.2f, -9.6f, 4.8f},
};

// The two normalised coefficients of a state-variable stage at pitch p: 2 n g and n k with
// g = tan(exp2(p) pi / r) and n = 1 / sqrt(g^2 + k g + 1).
void stageCoefficients(Float4 pitch, Float4 k, const SampleRateConstants& rate, Float4& gOut, Float4& kOut) {
    const Float4 g = tanApprox(exp2Pitch(pitch, rate.piOverRate));
    const Float4 n = OV::DSP::reciprocalSqrt(g * g + k * g + 1.0f);
    gOut = n * g * 2.0f;
    kOut = n * k;
}

} // namespace

const float (&FilterSetup::ladderWeights(int32_t type))[5] {
    return ladder[std::clamp(type, 0, 5)];
}

void FilterSetup::acidCoefficients(float rate, Float4& first, Float4& second) {
    // The fourth section (5 Hz) rides along in the spare lane and is not used.
    const Float4 w = Float4(2125.0f, 314.0f, 60.0f, 5.0f) * (twoPi / rate);
    const Float4 t = tanSeries(w);
    const Float4 g = OV::DSP::reciprocal(t + 1.0f);
    first = Float4(t.lane(0) - 1.0f, g.lane(0), t.lane(0) * -0.0232457f, t.lane(1) - 1.0f);
    second = Float4(g.lane(1), t.lane(1) * 0.124678f, t.lane(2) - 1.0f, g.lane(2));
}

float FilterSetup::dcBlockCoefficient(float rate) {
    return twoPi * 6.5f / rate;
}

void FilterSetup::configure(int32_t newKind, float rate) {
    kind = (newKind >= 0 && newKind < FilterKind::count) ? newKind : FilterKind::none;
    const float r = rate > 0.0f ? rate : 44100.0f;
    for (int32_t i = 0; i < 5; ++i)
        weights[i] = kind <= FilterKind::doubleNotch ? ladderWeights(kind)[i] : 0.0f;
    feedbackHighpass = 6.28318f * 3.0f / r;

    acidCoefficients(r, acidA, acidB);
    dcCoefficient = dcBlockCoefficient(r);
    combPole = 62.831898f / r;
}

void FilterLanes::clear() {
    for (Float4& state : s)
        state = Float4::zero();
    last = Float4::zero();
    previousInput = Float4::zero();
    dc = Float4::zero();
    comb.restart();
}

namespace FilterKernel {

namespace {

// The coefficient stage proper and the record of what it computed c from. Out of line, so that the
// test in updateCoefficients, which most steps end at, runs without its stack frame.
[[gnu::noinline]] void computeCoefficients(FilterLanes& f, const FilterSetup& setup,
                                           const SampleRateConstants& rate) {
    const Float4 d = f.cutoff, e = f.second, r = f.resonance;
    const OV::DSP::Int4 inputs[3] = {OV::DSP::bitsAsInt(d), OV::DSP::bitsAsInt(e), OV::DSP::bitsAsInt(r)};
    const float rateValue = rate.rate.first();
    f.coefficientKind = setup.kind;
    f.coefficientRate = &rate;
    f.coefficientRateValue = rateValue;
    for (int32_t k = 0; k < 3; ++k)
        f.coefficientInputs[k] = inputs[k];
    switch (setup.kind) {
    case FilterKind::lowpass4:
    case FilterKind::lowpass2:
    case FilterKind::highpass4:
    case FilterKind::highpass2:
    case FilterKind::allpass:
    case FilterKind::doubleNotch:
        f.c[0] = exp2Pitch(d, rate.twoPiOverRate);
        f.c[1] = (Float4(0.74f) - r * 0.82677f) * r * 1.92f + 0.682f;
        break;
    case FilterKind::acid:
        f.c[0] = exp2Pitch(d, rate.twoPiOverRate);
        f.c[1] = (Float4(0.6f) + r * 0.4f) * r * 0.43f + 0.57f;
        break;
    case FilterKind::bandpass: {
        const Float4 lo = max(d - e * 0.5f, 0.0f);
        const Float4 b = clamp(e * 0.5f + d - lo, 0.16666667f, 0.5833333f) * 1.7142857f;
        const Float4 q = Float4(1.02f) - b * 0.02f - r * 0.998f;
        const Float4 gain =
            (Float4(1.0f) - (Float4(0.64285713f) - b * 0.64285713f) * r) * (q * 0.36f + 0.64f);
        const Float4 k = q * 2.0f;
        stageCoefficients(d + e * 0.5f, k, rate, f.c[0], f.c[1]);
        stageCoefficients(lo, k, rate, f.c[2], f.c[3]);
        f.c[4] = gain * gain;
        break;
    }
    case FilterKind::bandreject: {
        const Float4 lo = max(d - e * 0.5f, 0.0f);
        const Float4 mix =
            (Float4(1.0f) - clamp(e * 0.5f + d - lo, 0.041666668f, 0.25f) * 4.0f) * 0.64285713f * r;
        const Float4 k = (Float4(1.0f) - r * 0.998f) * 2.0f;
        stageCoefficients(d + e * 0.5f, k, rate, f.c[0], f.c[1]);
        stageCoefficients(lo, k, rate, f.c[2], f.c[3]);
        f.c[4] = mix;
        break;
    }
    case FilterKind::scream: {
        const Float4 g = clamp(exp2Pitch(d, rate.twoPiOverRate), 0.0f, 1.9f);
        const Float4 k = max((Float4(1.0f) - r * 0.7f) * 2.0f, 0.02f);
        f.c[0] = g;
        f.c[1] = clamp(exp2Pitch(e, rate.twoPiOverRate), 0.0f, 1.0f);
        f.c[2] = Float4(2.0f) - e * 0.005f;
        f.c[3] = r * 0.7f;
        f.c[4] = (Float4(4.0f) - g * g) * k * OV::DSP::reciprocal((k * g + 2.0f - g) * 2.0f);
        f.c[5] = Float4(1.0f) - r * 0.5f;
        break;
    }
    case FilterKind::daft:
        f.c[0] = clamp(exp2Pitch(d, rate.twoPiOverRate), 0.0f, 1.6f);
        f.c[1] = Float4(1.5f) - r;
        f.c[2] = r * 3.2f;
        f.c[3] = max((Float4(1.0f) - r * 0.8f) * 2.0f, 0.02f);
        break;
    case FilterKind::comb: {
        const Float4 secondHz = min(exp2Pitch(e, 1.0f), rate.rate * 0.25f);
        const Float4 g = secondHz * rate.twoPiOverRate;
        const Float4 cutoffHz = exp2Pitch(d, 1.0f);
        // The damping stage delays by a quarter period of its own frequency; +3 matches the read.
        const Float4 delay =
            clamp((OV::DSP::reciprocal(cutoffHz) - OV::DSP::reciprocal(secondHz) * 0.25f) * rate.rate + 2.5f,
                  f.comb.minDelay, f.comb.maxDelay);
        const Float4 whole = OV::DSP::floor(delay);
        f.c[0] = Float4(2.0f) - g;
        f.c[1] = g;
        f.c[2] = r * 1.01f;
        f.c[3] = whole;
        f.c[4] = delay - whole;
        break;
    }
    default:
        break;
    }
}

} // namespace

bool updateCoefficients(FilterLanes& f, const FilterSetup& setup, const SampleRateConstants& rate) {
    // The coefficients are a function of the inputs, the kind and the rate alone (the comb's also of
    // its lines' delay limits, which it is never kept for): unchanged bits give unchanged coefficients.
    using OV::DSP::bitsAsInt;
    if (setup.kind != FilterKind::comb && f.coefficientKind == setup.kind && f.coefficientRate == &rate &&
        f.coefficientRateValue == rate.rate.first() &&
        ((bitsAsInt(f.cutoff) == f.coefficientInputs[0]) & (bitsAsInt(f.second) == f.coefficientInputs[1]) &
         (bitsAsInt(f.resonance) == f.coefficientInputs[2]))
            .allSet())
        return false;
    computeCoefficients(f, setup, rate);
    return true;
}

} // namespace FilterKernel

// One voice lane ---------------------------------------------------------------------------------------

void clearFilterLane(FilterLanes& f, int32_t lane) {
    if (lane < 0 || lane > 3) return;
    for (Float4& state : f.s)
        setLane(state, lane, 0.0f);
    setLane(f.last, lane, 0.0f);
    setLane(f.previousInput, lane, 0.0f);
    setLane(f.dc, lane, 0.0f);
    restartDelayLane(f.comb, lane);
}

void moveFilterLane(FilterLanes& target, int32_t to, FilterLanes& source, int32_t from) {
    if (to < 0 || to > 3 || from < 0 || from > 3 || (&target == &source && to == from)) return;
    const auto move = [&](Float4& t, const Float4& s) { copyLane(t, to, s, from); };
    move(target.cutoff, source.cutoff);
    move(target.second, source.second);
    move(target.resonance, source.resonance);
    for (int32_t k = 0; k < 6; ++k)
        move(target.c[k], source.c[k]);
    move(target.fm, source.fm);
    for (int32_t k = 0; k < 8; ++k)
        move(target.s[k], source.s[k]);
    move(target.last, source.last);
    move(target.previousInput, source.previousInput);
    move(target.dc, source.dc);
    exchangeDelayLanes(target.comb, to, source.comb, from);
    // The target's lane holds coefficients of the source's inputs: it computes all lanes afresh.
    target.coefficientKind = -1;
}

} // namespace OV::HALVION
