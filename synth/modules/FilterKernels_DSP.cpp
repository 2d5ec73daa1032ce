// Filter kernels. The coefficient stage turns pitches into per-sample coefficients with the shared
// exp2 and tangent approximations; the per-sample stages use clamps and parabolic soft clips in place
// of saturation functions, and refined reciprocals in place of divisions.
#include "synth/modules/FilterKernels_DSP.h"

#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/LaneDelayKernels_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"

namespace OV::HALVION {

using OV::DSP::clamp;
using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::max;
using OV::DSP::min;

namespace {

// Ladder weights of kinds 0 to 5: W0 (input after the feedback), W1..W4 (the stages).
constexpr float ladderWeights[6][5] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 2.0f},  {0.0f, 0.0f, 1.5f, 0.0f, 0.0f},    {1.52f, -6.08f, 9.12f, -6.08f, 1.52f},
    {1.0f, -2.0f, 1.0f, 0.0f, 0.0f}, {0.58f, -1.16f, 0.0f, 0.0f, 0.0f}, {0.6f, -2.4f, 7.2f, -9.6f, 4.8f},
};

// The Acid ladder's fixed corners in radians per second: input high-pass, feedback shelf, output
// high-pass.
constexpr float acidCorners[3] = {13350.753f, 1972.9186f, 376.9908f};

// The ladder's resonance compensation P(g), with g the normalised cutoff.
Float4 ladderCompensation(Float4 g) {
    const Float4 t = g - 0.5089f;
    return ((t * -0.6669f + 1.30092f) * t - 2.01992f) * t + 2.6458f;
}

// One linear one-pole stage of the ladders: v = h u + s, s <- h u + (1 - g) v.
Float4 onePole(Float4 u, Float4 h, Float4 oneMinusG, Float4& s) {
    const Float4 v = h * u + s;
    s = h * u + oneMinusG * v;
    return v;
}

// A clipped state-variable stage on the already averaged input: returns the band state v and the
// low-pass sum of the integrator's two states.
Float4 clippedStage(Float4 in, Float4 g, Float4 k, Float4& s1, Float4& s2, Float4 limit, Float4 shape,
                    Float4& low) {
    Float4 v = clamp((in - (k * s1 + s2)) * g + s1, -limit, limit);
    v = v * (Float4(1.0f) - OV::DSP::abs(v) * shape);
    s1 = v;
    const Float4 s2New = g * v + s2;
    low = s2 + s2New;
    s2 = s2New;
    return v;
}

// The two normalised coefficients of a state-variable stage at pitch p: 2 n g and n k with
// g = tan(exp2(p) pi / r) and n = 1 / sqrt(g^2 + k g + 1).
void stageCoefficients(Float4 pitch, Float4 k, const SampleRateConstants& rate, Float4& gOut, Float4& kOut) {
    const Float4 g = tanApprox(exp2Pitch(pitch, rate.piOverRate));
    const Float4 n = OV::DSP::reciprocalSqrt(g * g + k * g + 1.0f);
    gOut = n * g * 2.0f;
    kOut = n * k;
}

Float4 processLadder(FilterLanes& f, const FilterSetup& setup, Float4 x) {
    const Float4 g = clamp(f.c[0] + f.fm, 0.0f, 1.0f);
    const Float4 h = g * 0.5f;
    const Float4 oneMinusG = Float4(1.0f) - g;
    const Float4 p = ladderCompensation(g);
    const Float4 limit = max(p * p * 0.672643f, 2e-12f) * 2.0f;
    const Float4 inverseTwoL = OV::DSP::reciprocal(limit * 2.0f);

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
    switch (setup.kind) {
    case FilterKind::lowpass4:
        out = w[4] * y[4];
        break;
    case FilterKind::lowpass2:
        out = w[2] * y[2];
        break;
    case FilterKind::highpass2:
        out = w[0] * y[0] + w[1] * y[1] + w[2] * y[2];
        break;
    case FilterKind::allpass:
        out = w[0] * y[0] + w[1] * y[1];
        break;
    default:
        out = w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3] + w[4] * y[4];
        break;
    }
    return out * f.c[1];
}

Float4 processBandpass(FilterLanes& f, Float4 x) {
    Float4 low;
    clippedStage((f.previousInput + x) * 0.25f, f.c[0], f.c[1], f.s[0], f.s[1], 120.0f, 0.008333334f, low);
    f.previousInput = x;
    Float4 low2;
    const Float4 v2 =
        clippedStage((f.s[4] + low) * 0.25f, f.c[2], f.c[3], f.s[2], f.s[3], 180.0f, 0.0027777778f, low2);
    f.s[4] = low;
    return (low - (f.c[3] * v2 + low2)) * f.c[4];
}

Float4 processBandreject(FilterLanes& f, Float4 x) {
    const Float4 average = (f.previousInput + x) * 0.25f;
    f.previousInput = x;
    Float4 low1, low2;
    const Float4 v1 = clippedStage(average, f.c[0], f.c[1], f.s[0], f.s[1], 180.0f, 0.0027777778f, low1);
    const Float4 v2 = clippedStage(average, f.c[2], f.c[3], f.s[2], f.s[3], 100.0f, 0.005f, low2);
    const Float4 high2 = x - (f.c[3] * v2 + low2);
    return (high2 + low1 + f.c[4] * (v1 + v2)) * 0.7f;
}

Float4 processAcid(FilterLanes& f, const FilterSetup& setup, Float4 x) {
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

Float4 processScream(FilterLanes& f, Float4 x) {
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

Float4 processDaft(FilterLanes& f, Float4 x) {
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

} // namespace

void FilterSetup::configure(int32_t newKind, float rate) {
    kind = (newKind >= 0 && newKind < FilterKind::count) ? newKind : FilterKind::none;
    const float r = rate > 0.0f ? rate : 44100.0f;
    for (int32_t i = 0; i < 5; ++i)
        weights[i] = kind <= FilterKind::doubleNotch ? ladderWeights[kind][i] : 0.0f;
    feedbackHighpass = 6.28318f * 3.0f / r;

    float tangent[3], inverse[3];
    for (int32_t i = 0; i < 3; ++i) {
        tangent[i] = tanApprox(Float4(acidCorners[i] / r)).first();
        inverse[i] = OV::DSP::reciprocal(Float4(tangent[i] + 1.0f)).first();
    }
    acidA = Float4(tangent[0] - 1.0f, inverse[0], -0.0232457f * tangent[0], tangent[1] - 1.0f);
    acidB = Float4(inverse[1], 0.124678f * tangent[1], tangent[2] - 1.0f, inverse[2]);

    // A 5 Hz blocker keeps the lowest notes intact.
    dcCoefficient = 31.415927f / r;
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

void updateCoefficients(FilterLanes& f, const FilterSetup& setup, const SampleRateConstants& rate) {
    const Float4 d = f.cutoff, e = f.second, r = f.resonance;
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

Float4 processComb(FilterLanes& f, const FilterSetup& setup, Float4 x) {
    const Float4 feedback = clamp(f.s[4], -16.0f, 16.0f);
    const Float4 m = (Float4(1.0f) - OV::DSP::abs(feedback) * 0.03125f) * feedback * f.c[2] + x;
    f.s[0] += setup.combPole * (m - f.s[0]);
    const Float4 out = m - f.s[0];
    LaneDelay::write(f.comb, m);
    const Float4 delayed = LaneDelay::read(f.comb, OV::DSP::truncateToInt(f.c[3]), f.c[4]);
    const Float4 v = ((f.previousInput + delayed) * 0.25f - (f.c[0] * f.s[1] + f.s[2])) * f.c[1] + f.s[1];
    f.previousInput = delayed;
    f.s[1] = v;
    const Float4 s2 = f.c[1] * v + f.s[2];
    const Float4 y = s2 + f.s[2];
    f.s[2] = s2;
    f.s[3] += setup.combPole * (y - f.s[3]);
    f.s[4] = y - f.s[3];
    return out;
}

Float4 process(FilterLanes& f, const FilterSetup& setup, Float4 x) {
    Float4 y;
    switch (setup.kind) {
    case FilterKind::lowpass4:
    case FilterKind::lowpass2:
    case FilterKind::highpass4:
    case FilterKind::highpass2:
    case FilterKind::allpass:
    case FilterKind::doubleNotch:
        y = processLadder(f, setup, x);
        break;
    case FilterKind::bandpass:
        y = processBandpass(f, x);
        break;
    case FilterKind::bandreject:
        y = processBandreject(f, x);
        break;
    case FilterKind::acid:
        y = processAcid(f, setup, x);
        break;
    case FilterKind::scream:
        y = processScream(f, x);
        break;
    case FilterKind::daft:
        y = processDaft(f, x);
        break;
    case FilterKind::comb:
        y = processComb(f, setup, x);
        break;
    default:
        return x;
    }
    return blockDc(y, f.dc, setup.dcCoefficient);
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
}

} // namespace OV::HALVION
