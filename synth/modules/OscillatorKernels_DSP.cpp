// Oscillator kernels. Wavetable mode reads two frames of two adjacent mip levels per lane and
// crossfades them; the analog modes build a saw/pulse shape from the phase and band-limit every jump
// inside a sample with the two-sample polynomial step, one sample late.
#include "synth/modules/OscillatorKernels_DSP.h"

#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <initializer_list>

namespace OV::HALVION::OscillatorKernel {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;

namespace {

// The frames of a table are read at k and k + 1; the table keeps a copy of its last frame behind it.
void storeFramePointers(OscillatorLanes& o, const WavetableHeader& table, Int4 frame) {
    alignas(16) int32_t k[4], offsetLow[4], offsetHigh[4];
    frame.store(k);
    o.levelOffset[0].store(offsetLow);
    o.levelOffset[1].store(offsetHigh);
    float* const* frames = table.frames();
    for (int32_t lane = 0; lane < 4; ++lane) {
        const float* a = frames[k[lane]];
        const float* b = frames[k[lane] + 1];
        o.frames[0][lane] = a + offsetLow[lane];
        o.frames[1][lane] = b + offsetLow[lane];
        o.frames[2][lane] = a + offsetHigh[lane];
        o.frames[3][lane] = b + offsetHigh[lane];
    }
}

// q = position x the table's last frame index, split into the frame and the morph weights.
Int4 morph(OscillatorLanes& o, const WavetableHeader& table, Float4 position) {
    const Float4 q = OV::DSP::clamp(position, 0.0f, 1.0f) * table.lastFrame;
    const Int4 k = OV::DSP::truncateToInt(q);
    o.morphHigh = q - OV::DSP::toFloat(k);
    o.morphLow = Float4(1.0f) - o.morphHigh;
    return k;
}

// w(j) + (w(j + 1) - w(j)) x frac x amount, per lane from its own level data.
inline Float4 readLevel(const float* const* lanes, const int32_t* j, Float4 frac) {
    Float4 w0, w1;
    OV::DSP::gatherPairs(lanes[0] + j[0], lanes[1] + j[1], lanes[2] + j[2], lanes[3] + j[3], w0, w1);
    return w0 + (w1 - w0) * frac;
}

Float4 renderWavetable(OscillatorLanes& o, const OscillatorShape& shape) {
    o.phase = fraction(o.phase + o.increment);
    Float4 phi = fraction(o.phase + o.phaseModulation);

    Float4 gain = 1.0f;
    if (shape.flags & OscillatorShape::formantFlag) {
        // A smooth window, 0 at the cycle ends and 1 in the middle, over a faster inner cycle.
        const Float4 a = OV::DSP::abs(phi - 0.5f) - 0.25f;
        gain = a * (OV::DSP::abs(a) - 0.5f) * 8.0f + 0.5f;
        phi = fraction(phi * o.secondIncrement + 0.5f);
    } else if ((shape.flags & OscillatorShape::bendFlag) && (o.intensity != Float4::zero()).any()) {
        // (A bend of 0 in every lane leaves the phase as it is.)
        const Float4 b = o.intensity;
        Float4 d = phi - 0.5f;
        d = ((b + 1.0f) - b * OV::DSP::abs(d) * 2.0f) * d;
        d = ((b + 1.0f) - b * OV::DSP::abs(d) * 2.0f) * d;
        phi = d + 0.5f;
    }

    if (shape.audioRatePosition) {
        const Int4 k = morph(o, *shape.table, o.positionModulation * 0.5f + o.position);
        storeFramePointers(o, *shape.table, k);
    }

    // Reads that carry no weight in any lane (no morph to the next frame, no crossfade to the next
    // level) are left out: one test of all four lanes each.
    const bool morphs = (o.morphHigh != Float4::zero()).any();
    const int32_t levels = (o.levelFade != Float4::zero()).any() ? 2 : 1;
    Float4 level[2];
    for (int32_t m = 0; m < levels; ++m) {
        const Float4 x = phi * o.levelLength[m];
        const Int4 j = OV::DSP::truncateToInt(x);
        const Float4 frac = (x - OV::DSP::toFloat(j)) * o.linearAmount;
        alignas(16) int32_t index[4];
        j.store(index);
        level[m] = readLevel(o.frames[2 * m], index, frac);
        if (morphs)
            level[m] = level[m] * o.morphLow + readLevel(o.frames[2 * m + 1], index, frac) * o.morphHigh;
    }
    if (levels == 1) return level[0] * gain * o.amplitude;
    return (level[0] + (level[1] - level[0]) * o.levelFade) * gain * o.amplitude;
}

// The pulse threshold is kept inside the cycle so that a wrap and a threshold crossing never
// coincide.
Float4 threshold(const OscillatorLanes& o) {
    return OV::DSP::clamp(o.intensity, -0.495f, 0.495f);
}

// The raw analog shape at phase p: 2 p N plus (N - 1) below the threshold and (1 - N) above it, so
// N = 1 is a saw and N = 0 a pulse.
Float4 analogValue(Float4 p, Float4 n, Float4 t) {
    const Float4 pulse = Float4(1.0f) - n;
    return p * n * 2.0f + OV::DSP::select(p < t, -pulse, pulse);
}

// Band-limits a jump inside the last sample: `after` is the fraction of the sample since the jump.
// The sample before it gets half the jump times after^2, the sample after it loses half the jump
// times (1 - after)^2.
void smoothJump(Mask4 where, Float4 jump, Float4 after, Float4& previous, Float4& current) {
    const Float4 v = OV::DSP::clamp(after, 0.0f, 1.0f);
    const Float4 half = OV::DSP::onlyWhere(where, jump * 0.5f);
    const Float4 rest = Float4(1.0f) - v;
    previous += half * v * v;
    current -= half * rest * rest;
}

// Advances a phase p by `step` (the unwrapped end is p + step), band-limiting the shape's own jumps
// (the cycle wrap and the threshold crossings) into previous and current, which the caller has set to
// the last output and the new raw value. Lanes outside `active` are left alone. Returns the wrapped
// phase.
Float4 advanceShape(Float4 p, Float4 step, Float4 n, Float4 t, Float4 inverseStep, Mask4 active,
                    Float4& previous, Float4& current) {
    const Float4 u = p + step;
    const Float4 half = 0.5f;
    // Most samples hold no jump in any lane: one test of all four lanes skips the corrections.
    const Mask4 events = (u >= half) | (u < -half) | ((p < t) ^ (u < t));
    if (!(active & events).any()) return wrapHalf(u);
    const Float4 pulseJump = (Float4(1.0f) - n) * 2.0f;
    // The cycle wrap: from the value just below +0.5 to the value at -0.5.
    const Float4 top = analogValue(Float4(0.4999999f), n, t);
    const Float4 bottom = analogValue(-half, n, t);
    const Mask4 wrapUp = active & (u >= half);
    const Mask4 wrapDown = active & (u < -half);
    smoothJump(wrapUp, bottom - top, (u - half) * inverseStep, previous, current);
    smoothJump(wrapDown, top - bottom, (-half - u) * inverseStep, previous, current);
    // Threshold crossings at t and, past a wrap, at t + 1 or t - 1.
    smoothJump(active & (p < t) & (u >= t), pulseJump, (u - t) * inverseStep, previous, current);
    smoothJump(wrapUp & (u >= t + 1.0f), pulseJump, (u - t - 1.0f) * inverseStep, previous, current);
    smoothJump(active & (p >= t) & (u < t), -pulseJump, (t - u) * inverseStep, previous, current);
    smoothJump(wrapDown & (u < t - 1.0f), -pulseJump, (t - 1.0f - u) * inverseStep, previous, current);
    return wrapHalf(u);
}

Float4 renderAnalog(OscillatorLanes& o, const OscillatorShape& shape) {
    const Float4 n = OV::DSP::clamp(o.positionModulation * 0.5f + o.position, 0.0f, 1.0f);
    const Float4 t = threshold(o);
    const Float4 advance = o.increment + (o.phaseModulation - o.previousPhaseModulation);
    o.previousPhaseModulation = o.phaseModulation;
    const Float4 inverseAdvance = OV::DSP::reciprocal(OV::DSP::max(OV::DSP::abs(advance), 1e-18f));

    Float4 previous = o.previousOutput;
    Float4 current;
    if (shape.mode != OscillatorShape::modeSynced) {
        const Float4 u = o.phase + advance;
        current = analogValue(wrapHalf(u), n, t);
        o.phase = advanceShape(o.phase, advance, n, t, inverseAdvance, Mask4::all(), previous, current);
    } else {
        const Float4 half = 0.5f;
        const Float4 ratio = o.secondIncrement;
        const Float4 u = o.phase + advance;
        const Mask4 wrapUp = u >= half;
        const Mask4 wrapDown = u < -half;
        const Mask4 restart = wrapUp | wrapDown;
        o.phase = wrapHalf(u);
        // How far the master ran past its wrap, in cycles of the master.
        const Float4 overshoot = OV::DSP::select(wrapUp, u - half, -half - u);

        // Lanes without a master wrap: the slave runs on by ratio x the master's advance.
        const Float4 slaveStep = ratio * advance;
        const Float4 slaveEnd = wrapHalf(o.slavePhase + slaveStep);
        current = analogValue(slaveEnd, n, t);
        const Float4 free = advanceShape(o.slavePhase, slaveStep, n, t,
                                         OV::DSP::reciprocal(OV::DSP::max(OV::DSP::abs(slaveStep), 1e-18f)),
                                         ~restart, previous, current);

        // Lanes with a master wrap: the slave restarts at the start of its cycle (the end, when the
        // master runs backwards), already advanced by the overshoot x ratio.
        // The slave's phase at the master's wrap, taken from below the top of the cycle when the master
        // runs forwards (so that a phase that reaches +0.5 there counts as the cycle's end).
        const Float4 reached =
            o.slavePhase + ratio * (advance - OV::DSP::select(wrapUp, overshoot, -overshoot));
        const Float4 atWrap =
            OV::DSP::select(wrapUp, reached - OV::DSP::ceil(reached - half), wrapHalf(reached));
        const Float4 restartPhase = OV::DSP::select(wrapUp, -half, Float4(0.4999999f));
        const Float4 restarted =
            wrapHalf(restartPhase + OV::DSP::select(wrapUp, overshoot, -overshoot) * ratio);
        const Float4 restartValue = analogValue(restarted, n, t);
        current = OV::DSP::select(restart, restartValue, current);
        const Float4 before = analogValue(OV::DSP::min(atWrap, Float4(0.4999999f)), n, t);
        smoothJump(restart, analogValue(restartPhase, n, t) - before, overshoot * inverseAdvance, previous,
                   current);
        o.slavePhase = OV::DSP::select(restart, restarted, free);
    }
    o.previousOutput = current + o.dcOffset;
    return previous * o.pitchGain * o.amplitude;
}

} // namespace

void updateControl(OscillatorLanes& o, const OscillatorShape& shape, const SampleRateConstants& rate) {
    o.driftGlide *= rate.poleCoefficient;
    Float4 x = o.pitch + o.driftTarget + o.driftGlide;
    o.increment = exp2Pitch(x, rate.inverseRate);

    if (shape.mode == OscillatorShape::modeWavetable) {
        if (shape.table == nullptr) return;
        const WavetableHeader& table = *shape.table;
        if (shape.flags & OscillatorShape::formantFlag) {
            const Float4 s = o.shape * 4.0f;
            o.secondIncrement = exp2Ratio(s);
            x += s;
        }
        const Float4 below = Float4::load(table.referencePitch) - x;
        const Float4 e = below * o.levelSlope;
        o.linearAmount = OV::DSP::clamp(e * table.linSlope + table.linOffset, 0.0f, 1.0f);

        const Float4 levelOffset = table.singleSource ? rate.log2RateOver132300 : rate.reserved;
        const Float4 w = OV::DSP::clamp(OV::DSP::min(e, below + levelOffset), 0.0f, 13.0f);
        const Int4 m = OV::DSP::truncateToInt(w);
        o.levelFade = w - OV::DSP::toFloat(m);
        alignas(16) int32_t level[4];
        m.store(level);
        alignas(16) int32_t offset[2][4];
        alignas(16) float length[2][4];
        for (int32_t lane = 0; lane < 4; ++lane) {
            for (int32_t k = 0; k < 2; ++k) {
                const WavetableLevel& record = table.level(level[lane] + k);
                offset[k][lane] = record.offset;
                length[k][lane] = record.length;
            }
        }
        for (int32_t k = 0; k < 2; ++k) {
            o.levelOffset[k] = Int4::load(offset[k]);
            o.levelLength[k] = Float4::load(length[k]);
        }
        if (!shape.audioRatePosition) storeFramePointers(o, table, morph(o, table, o.position));
        return;
    }

    const Float4 t = threshold(o);
    o.dcOffset = t * 2.0f * (Float4(1.0f) - OV::DSP::clamp(o.position, 0.0f, 1.0f));
    if (shape.mode == OscillatorShape::modeSynced) {
        // The slave never runs above 2^12 x 8.1758 Hz.
        const Float4 s = OV::DSP::min(o.shape * 6.0f, Float4(12.0f) - o.pitch);
        o.secondIncrement = exp2Ratio(s);
        x += s;
    }
    o.pitchGain = OV::DSP::clamp(Float4(2.07f) - x * 0.15444f, 0.6f, 1.0f);
}

Float4 renderSample(OscillatorLanes& o, const OscillatorShape& shape) {
    if (shape.mode == OscillatorShape::modeWavetable) {
        if (shape.table == nullptr) return Float4::zero();
        return renderWavetable(o, shape);
    }
    return renderAnalog(o, shape);
}

void advanceDrift(OscillatorLanes& o) {
    for (Int4& s : o.drift)
        s = s * Int4(1103515245) + Int4(12345);
    // Two signed 32-bit draws per lane, scaled to about +-0.005 octave in all.
    const Float4 target = (OV::DSP::toFloat(o.drift[0]) + OV::DSP::toFloat(o.drift[1])) * 1.164e-12f;
    o.driftGlide = o.driftTarget + o.driftGlide - target;
    o.driftTarget = target;
}

void restartLane(OscillatorLanes& o, const OscillatorShape& shape, int32_t lane) {
    if (shape.mode == OscillatorShape::modeWavetable || lane < 0 || lane > 3) return;
    alignas(16) float phase[4], slave[4], output[4], lastInput[4], input[4];
    o.phase.store(phase);
    o.slavePhase.store(slave);
    o.previousOutput.store(output);
    o.previousPhaseModulation.store(lastInput);
    o.phaseModulation.store(input);
    const Float4 value =
        analogValue(o.phase, OV::DSP::clamp(o.position, 0.0f, 1.0f), threshold(o)) + o.dcOffset;
    slave[lane] = phase[lane];
    output[lane] = value.lane(lane);
    lastInput[lane] = input[lane];
    o.slavePhase = Float4::load(slave);
    o.previousOutput = Float4::load(output);
    o.previousPhaseModulation = Float4::load(lastInput);
}

} // namespace OV::HALVION::OscillatorKernel

namespace OV::HALVION {

void moveOscillatorLane(OscillatorLanes& target, int32_t to, OscillatorLanes& source, int32_t from) {
    if (to < 0 || to > 3 || from < 0 || from > 3 || (&target == &source && to == from)) return;
    exchangeLanes(target.phase, to, source.phase, from);
    for (int32_t k = 0; k < 2; ++k)
        exchangeLanes(target.drift[k], to, source.drift[k], from);
    for (OV::DSP::Float4 OscillatorLanes::*field :
         {&OscillatorLanes::phaseModulation, &OscillatorLanes::pitch,
          &OscillatorLanes::driftTarget,     &OscillatorLanes::driftGlide,
          &OscillatorLanes::position,        &OscillatorLanes::intensity,
          &OscillatorLanes::shape,           &OscillatorLanes::levelSlope,
          &OscillatorLanes::amplitude,       &OscillatorLanes::positionModulation,
          &OscillatorLanes::previousOutput,  &OscillatorLanes::previousPhaseModulation,
          &OscillatorLanes::slavePhase,      &OscillatorLanes::dcOffset,
          &OscillatorLanes::pitchGain,       &OscillatorLanes::increment,
          &OscillatorLanes::secondIncrement, &OscillatorLanes::morphLow,
          &OscillatorLanes::morphHigh,       &OscillatorLanes::linearAmount,
          &OscillatorLanes::levelFade})
        copyLane(target.*field, to, source.*field, from);
    for (int32_t k = 0; k < 2; ++k) {
        copyLane(target.levelLength[k], to, source.levelLength[k], from);
        copyLane(target.levelOffset[k], to, source.levelOffset[k], from);
    }
    for (int32_t k = 0; k < 4; ++k)
        target.frames[k][to] = source.frames[k][from];
}

} // namespace OV::HALVION
