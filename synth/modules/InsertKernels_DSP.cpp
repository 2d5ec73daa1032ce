// Insert kernels. Dry/wet kinds mix as y = x + (v - x) m; the shapers use polynomial and parabolic
// curves in place of library functions and the frequency shifter's oscillator is a renormalised
// rotation, so nothing evaluates a sine per sample. The per-sample kernel is inline in the header;
// here are the set-ups and the coefficient stage.
#include "synth/modules/InsertKernels_DSP.h"

#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/LaneDelayKernels_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"

#include <initializer_list>

namespace OV::HALVION {

using OV::DSP::clamp;
using OV::DSP::Float4;
using OV::DSP::min;

namespace {

// Pole frequencies of the shifter's two all-pass chains (90 degrees apart across the audio band),
// as multiples of 47.12385 / rate.
constexpr float allpassPoles[12] = {0.3609f, 2.7412f, 11.1573f, 44.7581f, 179.624f, 798.458f,
                                    1.2524f, 5.5671f, 22.3423f, 89.6271f, 364.791f, 2770.11f};

// One-pole low-pass coefficients from a pitch: (t - 1, 1 / (t + 1), t) with t = tan(exp2(p) pi / r).
void lowpassCoefficients(Float4 pitch, const SampleRateConstants& rate, Float4& a, Float4& b, Float4& t) {
    t = tanApprox(exp2Pitch(pitch, rate.piOverRate));
    a = t - 1.0f;
    b = OV::DSP::reciprocal(t + 1.0f);
}

} // namespace

void InsertSetup::configure(int32_t newKind, float rate) {
    kind = (newKind >= 0 && newKind < InsertKind::count) ? newKind : InsertKind::none;
    const float r = rate > 0.0f ? rate : 44100.0f;
    for (Float4& v : fixed)
        v = Float4::zero();
    if (kind == InsertKind::sampleAndHold || kind == InsertKind::sineShaper) fixed[0] = 62.831898f / r;
    if (kind == InsertKind::frequencyShift) {
        const float c = 47.12385f / r;
        float a[12];
        for (int32_t i = 0; i < 12; ++i)
            a[i] = (c * allpassPoles[i] - 1.0f) / (c * allpassPoles[i] + 1.0f);
        for (int32_t v = 0; v < 3; ++v)
            fixed[v] = Float4(a[4 * v], a[4 * v + 1], a[4 * v + 2], a[4 * v + 3]);
    }
}

void InsertLanes::clear() {
    phase = held = s1 = s2 = previousInput = Float4::zero();
    for (int32_t k = 0; k < 6; ++k)
        chainA[k] = chainB[k] = Float4::zero();
    cosine = 1.0f;
    sine = Float4::zero();
    line.restart();
}

namespace InsertKernel {

void updateCoefficients(InsertLanes& lanes, const InsertSetup& setup, const SampleRateConstants& rate) {
    const Float4 m = lanes.amount, d = lanes.drive;
    Float4* c = lanes.c;
    switch (setup.kind) {
    case InsertKind::delay: {
        // d^2 seconds; +3 matches the four-point read.
        const Float4 delay = clamp(d * d * rate.rate + 3.0f, lanes.line.minDelay, lanes.line.maxDelay);
        c[0] = OV::DSP::floor(delay);
        c[1] = delay - c[0];
        break;
    }
    case InsertKind::sampleAndHold:
        c[0] = exp2Pitch(d, rate.inverseRate);
        break;
    case InsertKind::bitcrush: {
        // q = (1 - d)^4; 2^(16 q) steps per unit. d = 0 keeps the signal (mix 0), d = 1 crushes to
        // one step per unit at the full mix m.
        const Float4 q2 = (Float4(1.0f) - d) * (Float4(1.0f) - d);
        const Float4 q = q2 * q2;
        c[0] = exp2Ratio(q * 16.0f);
        c[1] = OV::DSP::reciprocal(c[0]);
        c[2] = min(Float4(16.0f) - q * 16.0f, 1.0f) * m;
        break;
    }
    case InsertKind::frequencyShift: {
        const Float4 delta =
            min((exp2Pitch(d, 1.0f) - exp2Pitch(lanes.referencePitch, 1.0f)) * rate.twoPiOverRate, 3.0f);
        const Float4 d2 = delta * delta;
        c[0] = Float4(1.0f) +
               d2 * (Float4(-0.499923f) +
                     d2 * (Float4(0.041666668f) +
                           d2 * (Float4(-0.00138884f) + d2 * (Float4(2.47609e-5f) - d2 * 2.605e-7f))));
        c[1] =
            delta * (Float4(1.0f) +
                     d2 * (Float4(-0.16666667f) +
                           d2 * (Float4(0.008333334f) +
                                 d2 * (Float4(-1.98409e-4f) + d2 * (Float4(2.7526e-6f) - d2 * 2.39e-8f)))));
        break;
    }
    case InsertKind::filter: {
        Float4 t;
        lowpassCoefficients(m, rate, c[0], c[1], t);
        lowpassCoefficients(d, rate, c[2], c[3], c[4]);
        break;
    }
    case InsertKind::sineShaper:
        c[0] = d * d * 1.87007117f + 0.0397887491f;
        break;
    case InsertKind::parabolicShaper: {
        const Float4 k = d * d * 40.0f + 0.25f;
        const Float4 limited = min(k, 4.0f);
        c[0] = k;
        c[1] = OV::DSP::reciprocal(limited * (Float4(1.0f) - limited * 0.125f));
        break;
    }
    case InsertKind::clip: {
        const Float4 d3 = d * d * d;
        const Float4 k = d3 * 40.0f + 0.33f;
        const Float4 limited = clamp(k, 0.33f, 1.0f);
        c[3] = k;
        c[4] = OV::DSP::reciprocal(limited * (Float4(1.33f) - limited * 0.33f));
        lowpassCoefficients(Float4(11.666666f) - d3 * 3.0f, rate, c[0], c[1], c[2]);
        break;
    }
    default:
        break;
    }
}

} // namespace InsertKernel

// One voice lane ---------------------------------------------------------------------------------------

void clearInsertLane(InsertLanes& lanes, int32_t lane) {
    if (lane < 0 || lane > 3) return;
    for (Float4* state : {&lanes.phase, &lanes.held, &lanes.s1, &lanes.s2, &lanes.previousInput, &lanes.sine})
        setLane(*state, lane, 0.0f);
    for (int32_t k = 0; k < 6; ++k) {
        setLane(lanes.chainA[k], lane, 0.0f);
        setLane(lanes.chainB[k], lane, 0.0f);
    }
    setLane(lanes.cosine, lane, 1.0f);
    restartDelayLane(lanes.line, lane);
}

void moveInsertLane(InsertLanes& target, int32_t to, InsertLanes& source, int32_t from) {
    if (to < 0 || to > 3 || from < 0 || from > 3 || (&target == &source && to == from)) return;
    const auto move = [&](Float4& t, const Float4& s) { copyLane(t, to, s, from); };
    move(target.amount, source.amount);
    move(target.drive, source.drive);
    move(target.referencePitch, source.referencePitch);
    for (int32_t k = 0; k < 5; ++k)
        move(target.c[k], source.c[k]);
    move(target.phase, source.phase);
    move(target.held, source.held);
    move(target.s1, source.s1);
    move(target.s2, source.s2);
    move(target.previousInput, source.previousInput);
    for (int32_t k = 0; k < 6; ++k) {
        move(target.chainA[k], source.chainA[k]);
        move(target.chainB[k], source.chainB[k]);
    }
    move(target.cosine, source.cosine);
    move(target.sine, source.sine);
    exchangeDelayLanes(target.line, to, source.line, from);
}

} // namespace OV::HALVION
