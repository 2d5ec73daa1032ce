// Feedback saturator: coefficients and lane memory.
#include "synth/modules/FBSaturator_DSP.h"

#include "synth/modules/ModuleMath_DSP.h"

#include <algorithm>

namespace OV::HALVION {

using OV::DSP::Float4;

// With state s, the kernel forms y = (v - (t - 1) s) / (t + 1) and drives the curve with t (s +
// y); a constant input v settles at y = v / (2t), so the one-pole passes DC at unity. The kernel
// reads lanes 0, 2 and 3.
Float4 FBSaturator::coefficientsAt(float rate) {
    const Float4 t = tanSeries(cornerOmega / usableRate(rate));
    const float tf = t.first();
    return Float4(tf, tf, tf - 1.0f, OV::DSP::reciprocal(t + 1.0f).first());
}

Float4 FBSaturator::levelReleaseAt(float rate) {
    // At 48000 Hz this is 1 - 1/4800, so a peak falls to about 1/e in 0.1 s; the floor at 0 keeps
    // the factor from going negative at very low rates.
    return Float4(std::max(1.0f - 1.0f / (FBSaturatorLevel::releaseSeconds * usableRate(rate)), 0.0f));
}

void FBSaturator::attach(EngineContext* owner) {
    engine = owner;
    init();
}

// A zero level also returns the loop gain to 1, since the follower is then below the knee.
void FBSaturator::reset() {
    memory.forEach([](Float4& m) { m = Float4::zero(); });
    dcMemory.forEach([](Float4& m) { m = Float4::zero(); });
    levelMemory.forEach([](Float4& m) { m = Float4::zero(); });
}

// This replaces whatever refreshRate set, so the filter rate applies again only after another
// refreshRate.
void FBSaturator::setSampleRate() {
    coefficients = coefficientsAt(sampleRate);
    dcCoefficient = Float4(dcOmega / usableRate(sampleRate));
    levelRelease = levelReleaseAt(sampleRate);
}

void FBSaturator::refreshRate() {
    // Without an engine, or before it has a positive filter rate, the module's own rate stands in.
    const float rate = engine && engine->filterRate > 0.0f ? engine->filterRate : sampleRate;
    coefficients = coefficientsAt(rate);
    dcCoefficient = Float4(dcOmega / usableRate(rate));
    levelRelease = levelReleaseAt(rate);
}

void FBSaturator::resetLane(int32_t lane) {
    if (lane < 0 || lane >= voiceLanes) return;
    const int32_t group = laneGroupOf(lane);
    // Each view is checked on its own, so a lane outside an unattached or shorter view is skipped.
    if (group < memory.groups()) setLane(memory[group], laneIndexOf(lane), 0.0f);
    if (group < dcMemory.groups()) setLane(dcMemory[group], laneIndexOf(lane), 0.0f);
    if (group < levelMemory.groups()) setLane(levelMemory[group], laneIndexOf(lane), 0.0f);
}

void FBSaturator::copyVoice(int32_t to, int32_t from) {
    if (to < 0 || to >= voiceLanes || from < 0 || from >= voiceLanes) return;
    const int32_t a = laneGroupOf(to), b = laneGroupOf(from);
    // Both groups must exist, otherwise the target lane keeps its memory.
    if (a < memory.groups() && b < memory.groups())
        copyLane(memory[a], laneIndexOf(to), memory[b], laneIndexOf(from));
    if (a < dcMemory.groups() && b < dcMemory.groups())
        copyLane(dcMemory[a], laneIndexOf(to), dcMemory[b], laneIndexOf(from));
    if (a < levelMemory.groups() && b < levelMemory.groups())
        copyLane(levelMemory[a], laneIndexOf(to), levelMemory[b], laneIndexOf(from));
}

void FBSaturator::setLaneCount(int32_t n) {
    // 5 gives 8; 0 and negative counts give 4.
    lanes = std::clamp((std::max(n, 0) + 3) / 4 * 4, 4, voiceLanes);
}

} // namespace OV::HALVION
