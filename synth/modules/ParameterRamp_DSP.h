// Linear ramps of four-lane control values: the current value, the step the per-sample ramp adds and
// the target, and the rule every smoothed control of the synth uses at its tick. The step is the
// remaining distance times a factor; a lane that has arrived is put exactly on its target, so
// finished ramps add zero instead of crawling through denormal distances; while any lane still moves
// a countdown is re-armed, and when it runs out every value is snapped onto its target. Audio thread
// only.
//
// A lane has arrived when its squared step falls below 1e-15, when it is within a relative
// tolerance of its target, or when its step is too small to change it. The absolute test alone never
// ends a ramp onto a large target: near 10 a few ulps of distance give a step of 2.4e-7, well above
// the threshold when squared but below half an ulp, so the value never moves and the countdown is
// re-armed for ever.
#pragma once

#include "platform/vector/Float4.h"

#include <cstdint>

namespace OV::HALVION {

struct RampVector {
    alignas(16) float current[4] = {};
    alignas(16) float step[4] = {};
    alignas(16) float target[4] = {};

    // Lanes whose squared step is below this are snapped.
    static constexpr float snapThreshold = 1e-15f;
    // Lanes this close to their target, relative to it, are snapped (2^-20, a few ulps).
    static constexpr float relativeTolerance = 9.53674316e-7f;

    // The lanes of `current` that have arrived at `target` for the step `step`.
    static OV::DSP::Mask4 arrived(OV::DSP::Float4 target, OV::DSP::Float4 current, OV::DSP::Float4 step) {
        using OV::DSP::Float4;
        const Float4 distance = OV::DSP::abs(target - current);
        return (step * step < Float4(snapThreshold)) |
               (distance <= OV::DSP::abs(target) * Float4(relativeTolerance)) | (current + step == current);
    }
    static bool arrived(float target, float current, float step) {
        const float distance = target > current ? target - current : current - target;
        const float magnitude = target < 0.0f ? -target : target;
        return step * step < snapThreshold || distance <= magnitude * relativeTolerance ||
               current + step == current;
    }

    OV::DSP::Float4 currentValue() const { return OV::DSP::Float4::load(current); }
    OV::DSP::Float4 stepValue() const { return OV::DSP::Float4::load(step); }
    OV::DSP::Float4 targetValue() const { return OV::DSP::Float4::load(target); }
    void setTarget(OV::DSP::Float4 value) { value.store(target); }

    // step = (target - current) * factor, with the snap; returns the sum of the squared steps of the
    // lanes that still move (0 when none does).
    float prepareStep(OV::DSP::Float4 factor) {
        using OV::DSP::Float4;
        const Float4 t = targetValue();
        Float4 c = currentValue();
        Float4 s = (t - c) * factor;
        const Float4 squared = s * s;
        const OV::DSP::Mask4 quiet = arrived(t, c, s);
        c = select(quiet, t, c);
        s = select(quiet, Float4::zero(), s);
        c.store(current);
        s.store(step);
        return OV::DSP::horizontalSum(onlyWhere(~quiet, squared));
    }
    // Whether every lane rests: on its target bit for bit, step +0, and a value that neither the step
    // rule nor the per-sample ramp moves (finite, and a normal number or +0). prepareStep with a
    // finite factor and advance leave such a vector as it is, and prepareStep gives 0 for it.
    bool rests() const {
        using OV::DSP::bitsAsInt;
        using OV::DSP::Float4;
        const Float4 c = currentValue();
        const OV::DSP::Int4 bits = bitsAsInt(c);
        const Float4 magnitude = OV::DSP::abs(c);
        const OV::DSP::Mask4 kept =
            ((magnitude >= Float4(1.17549435e-38f)) & (magnitude <= Float4(3.40282347e38f))) |
            (bits == OV::DSP::Int4(0));
        return (kept & (bits == bitsAsInt(targetValue())) & (bitsAsInt(stepValue()) == OV::DSP::Int4(0)))
            .allSet();
    }
    // Whether prepareStep keeps resting vectors resting under `factor`: a finite factor in every lane.
    static bool restsUnderFactor(OV::DSP::Float4 factor) {
        using OV::DSP::Float4;
        return (OV::DSP::abs(factor) <= Float4(3.40282347e38f)).allSet();
    }
    // Every lane on its target, step 0.
    void snap() {
        targetValue().store(current);
        OV::DSP::Float4::zero().store(step);
    }
    // The per-sample ramp.
    void advance() { (currentValue() + stepValue()).store(current); }
    // Whether advance may change a current value's bits: a step that is not +0, or a value that adding
    // +0 changes (-0 becomes +0, a denormal flushes to 0 in the audio floating-point mode).
    bool advanceMoves() const {
        using OV::DSP::Float4;
        const Float4 c = currentValue();
        const OV::DSP::Mask4 tiny = OV::DSP::abs(c) < Float4(1.17549435e-38f);
        return ((stepValue() != Float4::zero()) | (tiny & ~(OV::DSP::bitsAsInt(c) == OV::DSP::Int4(0))))
            .any();
    }

    // Lane `lane` holds `value` as current and target, with step 0.
    void setLane(int32_t lane, float value) {
        current[lane & 3] = value;
        target[lane & 3] = value;
        step[lane & 3] = 0.0f;
    }
    void copyLane(int32_t lane, const RampVector& from, int32_t fromLane) {
        current[lane & 3] = from.current[fromLane & 3];
        step[lane & 3] = from.step[fromLane & 3];
        target[lane & 3] = from.target[fromLane & 3];
    }
};

// The tick rule over several vectors that share one countdown: `restart` jumps every value to its
// target; otherwise the steps are prepared, any movement re-arms the countdown with `holdTicks`, a
// countdown of 0 snaps everything, and the countdown then counts down (it rests at -1 once a ramp
// has settled, so a long idle never overflows it).
template <int N> struct RampSet {
    RampVector vectors[N];
    OV::DSP::Float4 stepFactor;
    int32_t holdTicks = 1;
    int32_t countdown = 0;

    void update(bool restart) {
        if (restart) {
            snap();
            return;
        }
        float moving = 0.0f;
        for (RampVector& v : vectors)
            moving += v.prepareStep(stepFactor);
        if (moving > 0.0f) countdown = holdTicks;
        if (countdown == 0) snap();
        if (countdown >= 0) --countdown;
    }
    void snap() {
        for (RampVector& v : vectors)
            v.snap();
    }
    void advance() {
        for (RampVector& v : vectors)
            v.advance();
    }
};

// Control ticks in the 20 ms ramp of the master section: round(rate * 0.02 / block). A ramp of zero
// ticks (a block longer than 40 ms, or no rate yet) would divide by zero in the step, so it counts as
// one; a block size below one counts as one sample.
int32_t twentyMillisecondTicks(float rate, int32_t blockSize);

// holdTicks from twentyMillisecondTicks and a step of 1 / (block * holdTicks) of the distance per
// sample.
template <int N> void setTwentyMillisecondRamp(RampSet<N>& ramps, float rate, int32_t blockSize) {
    const int32_t block = blockSize > 0 ? blockSize : 1;
    const int32_t holdTicks = twentyMillisecondTicks(rate, blockSize);
    ramps.holdTicks = holdTicks;
    ramps.stepFactor = 1.0f / (static_cast<float>(block) * static_cast<float>(holdTicks));
}

} // namespace OV::HALVION
