// Master-effect and equalizer kernels. Every kind mixes its wet signal v with the dry input x by
// mixLaw; the tube stages evaluate their expensive curves for two frames at once on every second
// call and so run one frame late.
#include "synth/modules/MasterEffectKernels_DSP.h"

#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/LaneDelayKernels_DSP.h"

#include <cmath>

namespace OV::HALVION {

using OV::DSP::abs;
using OV::DSP::clamp;
using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;
using OV::DSP::max;
using OV::DSP::min;
using OV::DSP::select;

namespace {

// 0.9059 - 0.5345 (1 - (1 - t)^1.4) over t = i / 255: a plate curve that bends most near its top
// and passes 0.58 at the resting position 124.95, where the stored output 116 - 200 c is about 0.
struct TubeCurveTable {
    // The extra last entry lets the interpolation at position 255 read entry i + 1 = 256 without
    // leaving the table.
    float values[257];
    TubeCurveTable() {
        for (int i = 0; i < 256; ++i)
            values[i] = static_cast<float>(0.3714 + 0.5345 * std::pow(1.0 - i / 255.0, 1.4));
        values[256] = values[255];
    }
};
const TubeCurveTable curveTable;

// Lanes (1, 0, 3, 2): left and right exchanged.
Float4 swapChannels(Float4 a) {
    alignas(16) float v[4];
    a.store(v);
    return Float4(v[1], v[0], v[3], v[2]);
}

// A bilinear one-pole: w = (u - (T - 1) s) / (T + 1); returns w, low-pass T (w + s_old) in `low`.
Float4 bilinear(Float4 u, const OnePoleCoefficients& k, Float4& state, Float4& low) {
    // The two outputs add up to the input: low + high = (T + 1) w + (T - 1) s = u, so a shelf can
    // be built as y + (gain - 1) * low. Both outputs need the old state, so it is overwritten
    // last. With T = 1, s = 0 and u = 1, w, low and high are all 0.5; a second u = 1 gives low 1
    // and high 0.
    const Float4 w = (u - k.tMinusOne * state) * k.inverse;
    low = k.t * (w + state);
    const Float4 high = w - state;
    state = w;
    return high;
}
Float4 bilinear(Float4 u, Float4 t, Float4& state, Float4& low) {
    // Works the coefficients out again on each call, reciprocal included. A corner that stays put
    // is cheaper through the overload above with stored coefficients, as the reverb tone and the
    // equalizer shelves do.
    return bilinear(u, OnePoleCoefficients(t), state, low);
}

// The module's one-pole high-pass: w = (u - a s) b, output w - s_old.
Float4 highpass(Float4 u, const MasterEffectParameters& p, Float4& state) {
    const Float4 w = (u - p.highpassA * state) * p.highpassB;
    const Float4 y = w - state;
    state = w;
    return y;
}

// The line read `seconds` back (+3 for the four-point read), within the line's limits.
Float4 readSeconds(const LaneDelayGroup& line, Float4 seconds, const SampleRateConstants& rate) {
    return LaneDelay::readAt(line, seconds * rate.rate + 3.0f);
}

// Keeps left and right; the upper lanes of a stereo frame are zero.
Float4 stereoOnly(Float4 x) {
    return x * Float4(1.0f, 1.0f, 0.0f, 0.0f);
}

} // namespace

const float* tubeCurve() {
    return curveTable.values;
}

Float4 readTubeCurve(Float4 position) {
    // The clamp must come before the truncation: it keeps i within 0 to 255 and the second lookup
    // within 256. Position 124.95 gives i = 124 and f = 0.95, so the result lies 95 % of the way
    // from entry 124 to entry 125.
    const Float4 p = clamp(position, 0.0f, 255.0f);
    const Int4 i = OV::DSP::truncateToInt(p);
    const Float4 f = p - OV::DSP::toFloat(i);
    const Float4 a = gatherLanes(curveTable.values, i);
    const Float4 b = gatherLanes(curveTable.values, i + Int4(1));
    return a + (b - a) * f;
}

// Mix, the oversampling flag and the filter coefficients are set for any kind; the rest only where
// the kind's case names them. Other fields keep what they held, so a change from delay to chorus
// leaves the old feedback in place, which the chorus does not read.
void MasterEffectParameters::setDefaults(int32_t newKind, float r) {
    kind = (newKind >= 0 && newKind < MasterEffectKind::count) ? newKind : MasterEffectKind::none;
    const float rate_ = r > 0.0f ? r : 44100.0f;
    mix = 0.5f;
    // Relies on the three tube kinds being numbered consecutively. The dimension kind shares their
    // case below but is not flagged.
    oversampled = kind >= MasterEffectKind::curveTube && kind <= MasterEffectKind::foldTube;
    lowpass = tanApprox(Float4(3.14159265f * 6000.0f / rate_));
    // 20 Hz high-pass: a = T - 1, b = 1 / (T + 1).
    const Float4 t = tanApprox(Float4(3.14159265f * 20.0f / rate_));
    highpassA = t - 1.0f;
    highpassB = OV::DSP::reciprocal(t + 1.0f);
    switch (kind) {
    case MasterEffectKind::delay:
    case MasterEffectKind::delaySynced:
        time = Float4(0.3f, 0.45f, 0.0f, 0.0f);
        feedback = Float4(0.4f, 0.4f, 0.0f, 0.0f);
        break;
    case MasterEffectKind::chorus:
    case MasterEffectKind::chorus1:
    case MasterEffectKind::chorusEnsemble:
        rate = 0.6f;
        depth = 0.002f;
        time = 0.25f;
        sign = 0.5f;
        stereo = Float4(0.0f, 0.25f, 0.5f, 0.75f);
        break;
    case MasterEffectKind::flangerPlus:
    case MasterEffectKind::flangerPlus1:
    case MasterEffectKind::flangerMinus:
    case MasterEffectKind::flangerMinus1:
        rate = 0.2f;
        depth = 4.0f;
        time = 0.0005f;
        feedback = 0.5f;
        // Relies on the order of the constants: kinds 2 and 3 feed back with +1, kinds 4 and 5
        // with -1.
        sign = kind <= MasterEffectKind::flangerPlus1 ? 1.0f : -1.0f;
        stereo = 0.8f;
        break;
    case MasterEffectKind::phaser:
    case MasterEffectKind::phaser1:
        phaserFactor = 1.0f - 2.0f / rate_;
        depth = 3.0f;
        centre = 8.0f;
        feedback = 0.5f;
        stereo = 0.9f;
        damping = 0.7f;
        break;
    case MasterEffectKind::reverb:
    case MasterEffectKind::reverbSmall: {
        // Scales the bank delays only, so the first line of the small reverb is 0.0297 * 0.45 =
        // 0.0134 s long; the pre-delay is the same for both sizes.
        const float size = kind == MasterEffectKind::reverb ? 1.0f : 0.45f;
        rate = 0.3f;
        // Whole samples, cut towards zero: at 44100 Hz the left tap is 485 and the right 573.
        preDelay = Int4(static_cast<int32_t>(0.011f * rate_), static_cast<int32_t>(0.013f * rate_),
                        static_cast<int32_t>(0.011f * rate_), static_cast<int32_t>(0.013f * rate_));
        usePreDelayed = Mask4::fromBits(0x3);
        bankFeedback[0] = 0.72f;
        bankFeedback[1] = 0.72f;
        lattice = 0.35f;
        bankDelay[0] = Float4(0.0297f, 0.0371f, 0.0411f, 0.0437f) * size;
        bankDelay[1] = Float4(0.0313f, 0.0353f, 0.0389f, 0.0453f) * size;
        tone = Float4(3.14159265f * 200.0f / rate_, 0.8f, 3.14159265f * 5000.0f / rate_, 0.6f);
        break;
    }
    case MasterEffectKind::dimension:
    case MasterEffectKind::curveTube:
    case MasterEffectKind::pairTube:
    case MasterEffectKind::foldTube:
        rate = 0.35f;
        depth = 0.004f;
        drive = 0.3f;
        biasSmoothing = 200.0f / rate_;
        break;
    default:
        break;
    }
}

bool MasterEffectState::prepare(float r, float seconds) {
    const int32_t samples = static_cast<int32_t>(r * seconds) + 8;
    const DelayLineSize size = DelayLineSize::forSamples(samples);
    // The lanes are detached before the buffer is replaced, so that after a refusal no lane still
    // points into storage that has been released.
    for (LaneDelayGroup& line : lines)
        line.detach();
    if (!size.valid || !buffer.allocate(static_cast<size_t>(12) * static_cast<size_t>(size.footprint())))
        return false;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t lane = 0; lane < 4; ++lane)
            lines[i].setLane(lane, size, buffer.data() + static_cast<size_t>(4 * i + lane) * size.footprint(),
                             4.0f);
    clear();
    return true;
}

// The samples in the buffer are not zeroed; restarting the lines is enough, because history not
// yet written since then reads as 0. The cached tone coefficients stay as well, since they depend
// on the corners and not on the signal. Zeroing the call counter makes the next tube call the one
// that holds a frame, which matches the emptied pair.
void MasterEffectState::clear() {
    for (LaneDelayGroup& line : lines)
        line.restart();
    phase = lfo = previousWet = pending = pendingWet = Float4::zero();
    for (Float4& state : s)
        state = Float4::zero();
    phaserValue = 0.0f;
    phaserTarget = 1.0f;
    calls = 0;
}

namespace MasterEffectKernel {

// The kernels that read their lines are flattened, so that the line reads (inline, but above GCC's
// inlining limits at -O2) cost no call per sample.
[[gnu::flatten]] Float4 processDelay(const MasterEffectParameters& p, MasterEffectState& s, Float4 x,
                                     const SampleRateConstants& rate) {
    LaneDelayGroup& line = s.lines[0];
    // The frame is written before the line is read, and the wet signal fed back is that of the
    // previous call. As that signal has already passed the low-pass and the high-pass, each
    // further repeat is filtered once more.
    LaneDelay::write(line, stereoOnly(x + p.feedback * s.previousWet));
    const Float4 delayed = readSeconds(line, p.time, rate);
    Float4 low;
    bilinear(delayed, p.lowpass, s.s[0], low);
    const Float4 v = highpass(low, p, s.s[1]);
    s.previousWet = v;
    return mixLaw(x, v, p.mix);
}

[[gnu::flatten]] Float4 processChorus(const MasterEffectParameters& p, MasterEffectState& s, Float4 x,
                                      const SampleRateConstants& rate) {
    const Float4 tapRate = p.rate * Float4(1.0f, 1.1f, 0.87f, 0.78f);
    const Float4 increment = tapRate * rate.inverseRate;
    s.phase = wrapHalf(s.phase + increment);
    // The triangle |phase|, smoothed by 4 pi per cycle.
    s.lfo += increment * 12.5664f * (abs(s.phase) - s.lfo);
    Float4 m = s.lfo;
    const bool ensemble = p.kind == MasterEffectKind::chorusEnsemble;
    // Crosses the channels' LFOs and then offsets them. With sign 0.5, lanes 0 and 1 both become
    // the average of the two, and only the offsets in stereo (0 and 0.25 by default) set them
    // apart. The ensemble kind ignores both parameters and relies on its four different tap rates.
    if (!ensemble) m = m * (Float4(1.0f) - p.sign) + swapChannels(m) * p.sign + p.stereo;
    const Float4 base = p.time * Float4(0.06f, 0.0726f, 0.07986f, 0.066f);
    // Dividing by the tap rate makes a faster LFO sweep a shorter distance, so the pitch deviation
    // stays about the same. At 0.6 Hz and depth 0.002 lane 0 gets 0.00333 s. The floor of 1e-3
    // keeps a rate of zero from dividing by zero.
    const Float4 depth = p.depth * OV::DSP::reciprocal(max(tapRate, 1e-3f));
    Float4 low;
    bilinear(OV::DSP::lowHalves(x, x), p.lowpass, s.s[0], low);
    LaneDelayGroup& line = s.lines[0];
    LaneDelay::write(line, low);
    // With the defaults and m = 0.25 in lane 0: (0.6442 - 0.1415) * 0.00333 + 0.015 is about
    // 0.0167 s, or some 800 samples at 48 kHz.
    const Float4 taps = readSeconds(line, (m * 2.5768f - 0.1415f) * depth + base, rate);
    // The ensemble folds four taps into two channels, 0 + 2 to the left and 1 + 3 to the right.
    // The other kinds drop lanes 2 and 3, although those lines are written and read too.
    Float4 v;
    if (ensemble)
        v = stereoOnly(taps + Float4(taps.lane(2), taps.lane(3), 0.0f, 0.0f)) * 0.7f;
    else
        v = stereoOnly(taps);
    return mixLaw(x, v, p.mix);
}

[[gnu::flatten]] Float4 processFlanger(const MasterEffectParameters& p, MasterEffectState& s, Float4 x,
                                       const SampleRateConstants& rate) {
    s.phase = wrapHalf(s.phase + p.rate * rate.inverseRate);
    const Float4 m = Float4(0.25f) - abs(s.phase);
    const Float4 m2 = m * m;
    // Rounds the triangle m, which runs from -0.25 to 0.25, into roughly half a sine: m = 0.25
    // gives 0.497 and m = 0 gives 0. Thus lfo + 0.5 below stays between about 0 and 1.
    const Float4 shaped = ((m2 * 40.6189f - 20.7775f) * m2 + 3.12744f) * m;
    const Float4 lfo = select(Mask4::fromBits(0x2), shaped * p.stereo, shaped);
    // The sweep is exponential, in octaves. The subtracted term is the value at lfo + 0.5 = 1, so
    // there the sweep shrinks to nothing and p.time is the shortest delay. With depth 4 and time
    // 0.0005 the longest is about 0.0144 s.
    const Float4 seconds =
        exp2Pitch(-(lfo + 0.5f) * p.depth, 0.014960274f) - exp2Pitch(-p.depth, 0.014960274f) + p.time;
    const Float4 c = p.feedback;
    const Float4 gain = OV::DSP::broadcastLane<0>(p.feedbackSection);
    const Float4 w = (s.previousWet - OV::DSP::broadcastLane<1>(p.feedbackSection) * s.s[0]) *
                     OV::DSP::broadcastLane<2>(p.feedbackSection);
    // Must use the section's state from before this frame, so s[0] is replaced by w only
    // afterwards. With the default section the gain is 0 and the fed signal is simply the previous
    // wet frame.
    const Float4 fed = s.previousWet + gain * (w + s.s[0]);
    s.s[0] = w;
    LaneDelayGroup& line = s.lines[0];
    // Maps the feedback amount to a loop gain that is never zero and stays below 1: c = 0 gives
    // 0.1, c = 0.5 gives 0.76 and c = 1 gives 0.98. With the pass-through section the loop
    // therefore decays even at full feedback.
    LaneDelay::write(line, stereoOnly(x + ((Float4(2.0f) - c) * c * 0.88f + 0.1f) * p.sign * fed));
    const Float4 v = readSeconds(line, seconds, rate);
    s.previousWet = v;
    // Lowers the wet level as the feedback raises the resonance: the factor is 0.9 at c = 0, 0.78
    // at 0.5 and 0.42 at 1.
    return mixLaw(x, v * (Float4(0.9f) - c * c * 0.48f), p.mix);
}

Float4 processPhaser(const MasterEffectParameters& p, MasterEffectState& s, Float4 x,
                     const SampleRateConstants& rate) {
    if (std::fabs(s.phaserValue) > 1.0f) {
        const float old = s.phaserTarget;
        s.phaserTarget = -old;
        s.phaserValue = old / 3.0f;
    }
    s.phaserValue = s.phaserTarget + (s.phaserValue - s.phaserTarget) * p.phaserFactor;
    const float g = s.phaserValue;
    const Float4 lfo = select(Mask4::fromBits(0x2), Float4(g) * p.stereo, Float4(g));
    // Kept below a quarter cycle so the tangent stays finite.
    const Float4 w = tanApprox(min(exp2Pitch(p.centre + p.depth * (lfo + 1.0f), rate.piOverRate), 1.4f));
    const Float4 w2 = w * w;
    const Float4 zeta = p.damping * w * 2.0f;
    // The coefficients of two second-order all-pass sections. The output below uses them in
    // reverse order (a2, a1, a0), which leaves the magnitude at 1 and turns only the phase; the
    // notches come from mixing with the dry signal.
    const Float4 a0 = w2 + zeta + 1.0f;
    const Float4 a1 = w2 * 2.0f - 2.0f;
    const Float4 a2 = w2 + 1.0f - zeta;
    const Float4 inverse = OV::DSP::reciprocal(a0);
    // The sections pass with gain 1 and the high-pass adds none, so the factor 0.9 is what keeps
    // the loop below 1 at feedback 1.
    Float4 u = highpass(x + p.feedback * s.previousWet * 0.9f, p, s.s[0]);
    for (int32_t section = 0; section < 2; ++section) {
        Float4& v1 = s.s[1 + 2 * section];
        Float4& v2 = s.s[2 + 2 * section];
        const Float4 v = (u - a1 * v1 - a2 * v2) * inverse;
        u = (a2 * v + a1 * v1 + a0 * v2) * inverse;
        v2 = v1;
        v1 = v;
    }
    const Float4 out = stereoOnly(u);
    s.previousWet = out;
    return mixLaw(x, out, p.mix);
}

[[gnu::flatten]] Float4 processReverb(const MasterEffectParameters& p, MasterEffectState& s, Float4 x,
                                      const SampleRateConstants& rate) {
    const Float4 stereo = OV::DSP::lowHalves(x, x);
    LaneDelayGroup& pre = s.lines[0];
    LaneDelay::write(pre, stereo);
    const Float4 delayed = LaneDelay::readWhole(pre, p.preDelay);
    // Where the mask is set, the network hears the pre-delayed channel and the dry path the
    // immediate one; where it is clear, the two change places. Only lanes 0 and 1 are used further
    // on.
    const Float4 network = select(p.usePreDelayed, delayed, stereo);
    const Float4 dry = select(p.usePreDelayed, stereo, delayed);

    s.phase = wrapHalf(s.phase + p.rate * rate.inverseRate);
    const Float4 phases = wrapHalf(s.phase + Float4(0.5f, 0.375f, 0.25f, 0.125f));
    // A parabola close to a sine, zero at phase 0 and ±0.5 with peaks at ±0.25: (8 - 4) * 0.25 *
    // 0.0005 = 0.5 ms, or 24 samples at 48 kHz. The lanes run an eighth of a cycle apart.
    const Float4 t = (Float4(8.0f) - abs(phases) * 16.0f) * phases * 0.0005f;

    // s[0], s[1]: the banks' reads of the last frame; s[2], s[3]: their tone outputs; s[4..7] the
    // tone stages' states.
    // The two banks' last reads, interleaved: A0 B0 A1 B1 feed bank A, A2 B2 A3 B3 bank B.
    const Float4 feedbackA(s.s[0].lane(0), s.s[1].lane(0), s.s[0].lane(1), s.s[1].lane(1));
    // Both feedback vectors have to be gathered before the bank loop: bank A overwrites s[0]
    // there, and bank B would otherwise mix reads of two different frames.
    const Float4 feedbackB(s.s[0].lane(2), s.s[1].lane(2), s.s[0].lane(3), s.s[1].lane(3));
    const Float4 inputs[2] = {OV::DSP::broadcastLane<0>(network), OV::DSP::broadcastLane<1>(network)};
    const Float4 feedbacks[2] = {feedbackA, feedbackB};
    const Float4 offsets(0.0f, 3.0f, 3.0f, 3.0f);
    // Tone: a low shelf and a high shelf from one bilinear one-pole each, whose corners stay put.
    const OV::DSP::Int4 corners = OV::DSP::bitsAsInt(p.tone);
    // The test mask 0x5 looks at lanes 0 and 2, the corners; a change of the gains in lanes 1 and
    // 3 takes effect without new tangents.
    if (!s.toneReady || ((corners == s.toneCorners).bits() & 0x5) != 0x5) {
        s.toneLow = OnePoleCoefficients(
            tanApprox(clamp(OV::DSP::broadcastLane<0>(p.tone), 0.00012783163f, 1.4783953f)));
        s.toneHigh = OnePoleCoefficients(
            tanApprox(clamp(OV::DSP::broadcastLane<2>(p.tone), 0.00012783163f, 1.4783953f)));
        s.toneCorners = corners;
        s.toneReady = true;
    }
    const OnePoleCoefficients toneLow = s.toneLow;
    const OnePoleCoefficients toneHigh = s.toneHigh;
    const Float4 lowGain = OV::DSP::broadcastLane<1>(p.tone) - 1.0f;
    const Float4 highGain = OV::DSP::broadcastLane<3>(p.tone) - 1.0f;
    Float4 wet[2];
    // Unrolled, so that the banks' inputs and coefficients stay in registers.
#pragma GCC unroll 2
    for (int32_t bank = 0; bank < 2; ++bank) {
        Float4 f = inputs[bank] + p.bankFeedback[bank] * feedbacks[bank];
        // Puts part of the bank's last tone output back into the line. Written out, the line
        // receives (1 - k^2) f + k z, with k the lattice coefficient and z that output: for k =
        // 0.35 this is 0.8775 f + 0.35 z. The old s[2 + bank] is needed here, before the tone
        // stage replaces it.
        Float4 d = s.s[2 + bank] - p.lattice * f;
        f = f + p.lattice * d;
        LaneDelayGroup& line = s.lines[1 + bank];
        LaneDelay::write(line, f);
        // The banks are modulated in opposite directions: while a line of bank A grows longer, its
        // counterpart in bank B grows shorter.
        const Float4 modulation = bank == 0 ? t : -t;
        const Float4 reads = LaneDelay::readAt(line, (p.bankDelay[bank] + modulation) * rate.rate + offsets);
        s.s[bank] = reads;
        Float4 low;
        bilinear(reads, toneLow, s.s[4 + bank], low);
        // Low content is scaled by the gain and the rest passes: gain 0.8 gives lowGain -0.2, so a
        // constant 1 comes out as 0.8. The high shelf below does the same with the high-pass
        // output.
        Float4 y = reads + lowGain * low;
        Float4 unused;
        const Float4 high = bilinear(y, toneHigh, s.s[6 + bank], unused);
        y = y + highGain * high;
        s.s[2 + bank] = y;
        wet[bank] = y;
    }
    // Left is heard from the first line of bank A and right from the first line of bank B. The
    // other six lines reach the output through the crossed feedback.
    const Float4 v(wet[0].first(), wet[1].first(), 0.0f, 0.0f);
    return mixLaw(stereoOnly(dry), v, p.mix);
}

[[gnu::flatten]] Float4 processDimension(const MasterEffectParameters& p, MasterEffectState& s, Float4 x,
                                         const SampleRateConstants& rate) {
    LaneDelayGroup& line = s.lines[0];
    LaneDelay::write(line, Float4((x.lane(0) + x.lane(1)) * 0.5f));
    s.phase = wrapHalf(s.phase + p.rate * rate.inverseRate);
    const Float4 phase = OV::DSP::broadcastLane<0>(s.phase);
    const Float4 q0 = abs(phase);
    // The same triangle a quarter cycle ahead, with the wrap done by hand: at phase 0.4 the
    // shifted phase is 0.65, which wraps to -0.35 and gives |0.4 - 0.75| = 0.35.
    const Float4 q1 = select(phase > Float4(0.25f), abs(phase - 0.75f), abs(phase + 0.25f));
    const Float4 samples = clamp(p.depth * rate.rate * Float4(1.0f, 1.18f, 1.3924f, 1.64303f) + 1.0f,
                                 line.minDelay, line.maxDelay);
    const Float4 taps = LaneDelay::readWhole(line, OV::DSP::roundToInt(samples));
    // The sum is q0 (tap 0 - tap 2) + q1 (tap 1 - tap 3), two tap differences faded against each
    // other by the LFO.
    const Float4 weighted = taps * Float4(q0.first(), q1.first(), -q0.first(), -q1.first());
    const float m = OV::DSP::horizontalSum(weighted);
    // The modulation goes to the two sides with opposite signs, so it cancels in the mono sum of
    // the wet signal: (L + m) + (R - m) = L + R.
    return mixLaw(x, stereoOnly(x + Float4(m, -m, 0.0f, 0.0f)), p.mix);
}

Float4 processCurveTube(const MasterEffectParameters& p, MasterEffectState& s, Float4 x) {
    const Float4 g = p.drive;
    // Drive raises the input gain with its cube while k2 lowers the output gain: at g = 0.3, u is
    // 41.5, k1 about -28.4 and k2 about 0.035.
    const Float4 u = g * g * g * 1500.0f + 1.0f;
    const Float4 k1 = u * -0.684932f;
    const Float4 k2 = (Float4(0.045f) - abs(g) * 0.03f) * g + OV::DSP::reciprocal(u);
    // s[0] bias, s[1] stored curve output, s[2] high-pass state, s[3] low-pass state, s[4] the
    // high-passed value waiting one frame, pending the dry frame waiting one frame.
    s.s[0] += p.biasSmoothing * (s.s[1] - s.s[0]);
    const Float4 c = readTubeCurve((k1 * x - s.s[0]) * 1.275f + 124.95f) * 200.0f;
    s.s[1] = Float4(116.0f) - c;
    const Float4 high = highpass(c, p, s.s[2]);
    Float4 low;
    // The low-pass takes the value stored on the last call, so s[4] may be replaced only after it.
    // This makes the wet signal one frame late, and the dry frame goes through pending to stay
    // aligned with it.
    bilinear(s.s[4], p.lowpass, s.s[3], low);
    s.s[4] = high;
    const Float4 v = stereoOnly(k2 * low);
    const Float4 dry = s.pending;
    s.pending = x;
    return mixLaw(dry, v, p.mix);
}

namespace {

// (E - F) / (E + 1) for one driven value, all 2^ by the shared exp2.
Float4 tubePairCurve(Float4 t) {
    // With these factors e is about exp(2 t) and the curve is uneven: t = 0 gives 0 and t = 1
    // about 0.81, levelling off at 1, while the negative side dips to about -4 near t = -10 before
    // it returns to -1.
    const Float4 e = exp2Ratio(max(t * 2.8854f, -20.0f));
    // The square root of |t|, as the reciprocal of the reciprocal root. Adding 1e-36 keeps t = 0
    // from giving an infinite root, and subtracting its own root, 1e-18, brings the result back to
    // 0.
    const Float4 root = OV::DSP::reciprocal(OV::DSP::reciprocalSqrt(abs(t) + 1e-36f)) - 1e-18f;
    const Float4 f = exp2Ratio(-(t * 1.4427f) * exp2Ratio(root * -0.89639f));
    return (e - f) * OV::DSP::reciprocal(e + 1.0f);
}

Float4 foldCurve(Float4 u) {
    const Float4 a = min(abs(u), 1.0f);
    const Float4 b = a - 0.334f;
    const Float4 c = (a - 1.0f) * (a - 1.0f);
    const Float4 bp = max(b, 0.0f);
    // Up to 0.334 bp is 0 and the curve is the input itself. Above that it rises to a little over
    // 0.5 and folds back: 0.6 gives about 0.518, and 1 or more gives 0.334. The divisor cannot be
    // zero, as c vanishes only at a = 1, where bp is 0.666.
    const Float4 shaped = c * b * OV::DSP::reciprocal(bp * bp + c) + 0.334f;
    return select(u < Float4(0.0f), -shaped, shaped);
}

} // namespace

Float4 processTubePair(const MasterEffectParameters& p, MasterEffectState& s, Float4 x) {
    const Float4 g = p.drive;
    const Float4 d = g * g * 19.0f + 0.25f;
    const Float4 w = p.mix;
    Float4 wet;
    // Even calls store a frame and odd calls shape it together with their own. Call 0 stores x0,
    // call 1 computes both and puts out the result of x0, and call 2 puts out that of x1 while
    // storing x2.
    if ((s.calls++ & 1u) == 0) {
        // Hold this frame; put out the second of the last pair.
        wet = s.pendingWet;
        s.pending = x;
    } else {
        const Float4 pair = tubePairCurve(clamp(d * OV::DSP::lowHalves(s.pending, x), -1000.0f, 10.0f));
        wet = OV::DSP::lowHalves(pair, Float4::zero());
        s.pendingWet = OV::DSP::lowHalves(Float4(pair.lane(2), pair.lane(3), 0.0f, 0.0f), Float4::zero());
    }
    // The mix law written out with a make-up gain: at w = 0 the wet factor is 0 and the dry factor
    // 1, at w = 1 the dry part is gone. For g = 0.3, d is 1.96 and the bracket about 0.70.
    const Float4 gain =
        (Float4(2.0f) - w) * w * (OV::DSP::reciprocal(d + 0.1f) + (Float4(1.5f) - g) * g * 0.6f);
    return gain * wet + (Float4(1.0f) - w * w) * x;
}

Float4 processFoldTube(const MasterEffectParameters& p, MasterEffectState& s, Float4 x) {
    const Float4 g = p.drive;
    // At g = 0.3 the fold is driven by h = 0.79 and made up by o, about 1.27 + 0.94 = 2.2.
    const Float4 h = g * g * 6.0f + 0.25f;
    const Float4 o = OV::DSP::reciprocal(h) + (Float4(1.5f) - g) * g * 2.6f;
    const Float4 w = p.mix;
    Float4 wet;
    if ((s.calls++ & 1u) == 0) {
        wet = s.pendingWet;
        s.pending = x;
    } else {
        const Float4 pair = foldCurve(h * OV::DSP::lowHalves(s.pending, x));
        wet = OV::DSP::lowHalves(pair, Float4::zero());
        s.pendingWet = OV::DSP::lowHalves(Float4(pair.lane(2), pair.lane(3), 0.0f, 0.0f), Float4::zero());
    }
    return (Float4(2.0f) - w) * w * o * wet + (Float4(1.0f) - w * w) * x;
}

// The kinds share one state but use its slots differently: s[0] is a filter state in the delay and
// bank A's last reads in the reverb. Going to another kind without clear() hands it values with
// the old meaning.
Float4 process(const MasterEffectParameters& p, MasterEffectState& s, Float4 x,
               const SampleRateConstants& rate) {
    switch (p.kind) {
    case MasterEffectKind::reverb:
    case MasterEffectKind::reverbSmall:
        return processReverb(p, s, x, rate);
    case MasterEffectKind::flangerPlus:
    case MasterEffectKind::flangerPlus1:
    case MasterEffectKind::flangerMinus:
    case MasterEffectKind::flangerMinus1:
        return processFlanger(p, s, x, rate);
    case MasterEffectKind::chorus:
    case MasterEffectKind::chorus1:
    case MasterEffectKind::chorusEnsemble:
        return processChorus(p, s, x, rate);
    case MasterEffectKind::phaser:
    case MasterEffectKind::phaser1:
        return processPhaser(p, s, x, rate);
    case MasterEffectKind::delay:
    case MasterEffectKind::delaySynced:
        return processDelay(p, s, x, rate);
    case MasterEffectKind::dimension:
    case MasterEffectKind::curveTube:
    case MasterEffectKind::pairTube:
    case MasterEffectKind::foldTube:
        return processDimension(p, s, x, rate);
    default:
        return x;
    }
}

Float4 processOversampled(const MasterEffectParameters& p, MasterEffectState& s, Float4 x) {
    if (p.kind == MasterEffectKind::pairTube) return processTubePair(p, s, x);
    if (p.kind == MasterEffectKind::foldTube) return processFoldTube(p, s, x);
    return processCurveTube(p, s, x);
}

} // namespace MasterEffectKernel

// Leaves the settings and the cached bands alone; the bands follow from the settings and hold no
// signal.
void MasterEQState::clear() {
    lowShelf = peak[0] = peak[1] = held = highShelf = dc = Float4::zero();
}

namespace MasterEQKernel {

namespace {

// The bands' factors for the equalizer's values and coefficients now, worked out when they changed.
const MasterEQBands& bandsFor(MasterEQState& eq) {
    MasterEQBands& b = eq.bands;
    const OV::DSP::Int4 values = OV::DSP::Int4::loadBytes(eq.values);
    const OV::DSP::Int4 coefficients = OV::DSP::Int4::loadBytes(eq.coefficients);
    if (b.ready && ((values == b.values) & (coefficients == b.coefficients)).allSet()) return b;
    const float peakGain = eq.values[0], lowGain = eq.values[1], highGain = eq.values[2];
    const float o3 = eq.values[3];
    // The shelf's full gain is the square of the stored value, so 1 leaves the signal untouched
    // and 2 boosts by 4. Dividing the corner by the gain here, and multiplying it for the high
    // shelf, keeps the middle of the slope near the base frequency whatever the gain.
    b.lowShelf = OnePoleCoefficients(tanApprox(Float4(std::fmin(eq.coefficients[1] / lowGain, 3.14159f))));
    b.lowGain = Float4(lowGain * lowGain - 1.0f);
    // The width follows the gain, so that within the limits a cut by 1 / g undoes a boost by g.
    // The gain at the centre is peakGain squared: a value of 2 gives 4.
    const float q = std::fmin(std::fmax(1.4142f * peakGain, 0.01f), 100.0f);
    const float oq = o3 / q;
    const float a = o3 * o3 + oq;
    b.peakFeedback[0] = Float4(2.0f * o3 * o3 - 2.0f);
    b.peakFeedback[1] = Float4(o3 * o3 + 1.0f - oq);
    b.peakScale = Float4(1.0f / (a + 1.0f));
    b.peakGain = Float4(oq * (peakGain * peakGain - 1.0f));
    b.highShelf = OnePoleCoefficients(tanApprox(Float4(std::fmin(eq.coefficients[2] * highGain, 3.14159f))));
    b.highGain = Float4(highGain * highGain - 1.0f);
    b.values = values;
    b.coefficients = coefficients;
    b.ready = true;
    return b;
}

} // namespace

Float4 process(MasterEQState& eq, Float4 x) {
    Float4 y = x;
    if (eq.on) {
        const MasterEQBands& b = bandsFor(eq);
        // Low shelf.
        Float4 low;
        bilinear(y, b.lowShelf, eq.lowShelf, low);
        const Float4 shelved = y + b.lowGain * low;
        // Peak.
        const Float4 v =
            (shelved - b.peakFeedback[0] * eq.peak[0] - b.peakFeedback[1] * eq.peak[1]) * b.peakScale;
        // The band output needs the state from two samples ago, which the shift below overwrites,
        // so it is saved first.
        const Float4 oldV2 = eq.peak[1];
        eq.peak[1] = eq.peak[0];
        eq.peak[0] = v;
        const Float4 peaked = shelved + b.peakGain * (v - oldV2);
        // The peak's result is held one sample; the high shelf works on the held value.
        const Float4 held = eq.held;
        eq.held = peaked;
        Float4 unused;
        const Float4 high = bilinear(held, b.highShelf, eq.highShelf, unused);
        y = held + b.highGain * high;
    }
    y = blockDc(y, eq.dc, Float4(eq.coefficients[0]));
    // Below 1.2e-38 / k the state's step k y flushes to zero in the audio floating-point mode, so on
    // a silent input the state would stop near 1e-35 and the output hold -state for ever; a state
    // that small is put on zero.
    eq.dc = OV::DSP::onlyWhere(OV::DSP::abs(eq.dc) >= Float4(1.0e-30f), eq.dc);
    return y;
}

} // namespace MasterEQKernel

} // namespace OV::HALVION
