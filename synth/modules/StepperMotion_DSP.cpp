// Stepper: step values with optional glide, and its record.
#include "synth/modules/StepperMotion_DSP.h"

#include "gp/Shared_GP.h"
#include "gp/Stream_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionBase_DSP.h"

#include <algorithm>

namespace OV::HALVION {

using OV::DSP::Float4;

void StepperMotion::attach(MotionBase* owner, int32_t slotIndex) {
    // Goes straight to MotionListener::attach, past the stepper base. The rate range is therefore
    // set here again, and the step counters are zeroed in place of the base's call to resetAll.
    MotionListener::attach(owner, slotIndex);
    if (motion) {
        motion->rateSaturn.setRange(MotionBase::rateOffset, MotionBase::rateScale, MotionBase::rateLower,
                                    MotionBase::rateUpper);
        // The slot's crossfade control carries the glide amount here: process passes its values to
        // glideCorner.
        motion->crossfadeSaturn.setRange(1.0f, -1.0f, 0.0f, 1.0f);
    }
    for (OV::GP::Shared<int32_t>& s : step)
        s.store(0);
}

void StepperMotion::copyVoice(int32_t dst, int32_t src) {
    if (monoMotion()) return;
    StepperBaseMotion::copyVoice(dst, src);
    // Taking over the smoothed value lets the new voice continue from the source's output instead
    // of gliding from whatever its lane held before.
    smoothed[dst] = smoothed[src];
}

// The value is stored as given, without a limit, and listeners are refreshed even if it is
// unchanged.
void StepperMotion::setStepValue(int32_t s, float x, int32_t origin) {
    if (s < 0 || s >= stepCount) return;
    stepValue[s].store(x);
    refresh(origin);
}

void StepperMotion::setStepGlide(int32_t s, bool on, int32_t origin) {
    if (s < 0 || s >= stepCount) return;
    const uint8_t value = on ? 1 : 0;
    if (value == stepGlide[s].load()) return;
    stepGlide[s].store(value);
    refresh(origin);
}

void StepperMotion::process() {
    if (!motion) return;
    MotionBase& m = *motion;
    const float radians = m.radiansPerTick;
    const Float4 limit = Float4::loadUnaligned(maxCoefficient);

    // Per lane: the step's target (before the amount) and its smoothing coefficient.
    auto laneTargets = [&](const int32_t* steps, int32_t lanes, Float4 level, Float4 glide, Float4& target,
                           Float4& coefficient) {
        // Mostly the four lanes play one step without glide: its value and corner serve every lane.
        const int32_t s0 = stepIndex(steps[0]);
        // Testing the glide flag of the first lane is enough, as the other three must play the
        // same step to get here.
        if (!stepGlide[s0].load() && stepIndex(steps[1]) == s0 && stepIndex(steps[2]) == s0 &&
            stepIndex(steps[3]) == s0) {
            const Float4 amp = stepAmp[s0].load() ? level : Float4(1.0f);
            // Lanes without a voice get target 0: three lanes give the mask bits 0111. `lanes` is
            // the number of voices left and can exceed 4, so it is limited before the shift.
            target = onlyWhere(OV::DSP::Mask4::fromBits((1 << std::clamp(lanes, 0, 4)) - 1),
                               Float4(stepValue[s0].load()) * amp);
            coefficient = OV::DSP::min(Float4(jumpCorner) * Float4(radians), limit);
            return;
        }
        // `t` starts at zero, so idle lanes get the same target 0 as in the short path above.
        alignas(16) float levelLanes[4], glideLanes[4], t[4] = {}, f[4];
        level.store(levelLanes);
        glide.store(glideLanes);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t s = stepIndex(steps[i]);
            // The glide amount matters only on steps with glide on; the others use the fixed
            // jumpCorner.
            f[i] = stepGlide[s].load() ? glideCorner(glideLanes[i]) : jumpCorner;
            if (i < lanes) t[i] = stepValue[s].load() * (stepAmp[s].load() ? levelLanes[i] : 1.0f);
        }
        target = Float4::load(t);
        coefficient = OV::DSP::min(Float4::load(f) * Float4(radians), limit);
    };

    // One smoother in lane 0 serves the whole slot. All four lanes are given the same step, so the
    // first lane's result is enough, and it is copied to every output lane.
    if (m.mono.load()) {
        const int32_t first = step[0].load();
        const int32_t steps[4] = {first, first, first, first};
        Float4 target, k;
        laneTargets(steps, 4, Float4(m.levelSaturn.evaluateVoice(0)),
                    Float4(m.crossfadeSaturn.evaluateVoice(0)), target, k);
        const float a = m.ampSaturn.evaluateVoice(0);
        smoothed[0] += k.first() * (a * a * target.first() - smoothed[0]);
        const Float4 value(smoothed[0]);
        for (int32_t g = 0; g < EngineContext::laneGroups; ++g)
            value.store(m.output + 4 * g);
    } else {
        const int32_t n = voiceCount();
        const SaturnTickValues levels(m.levelSaturn);
        const SaturnTickValues glides(m.crossfadeSaturn);
        const SaturnTickValues amounts(m.ampSaturn);
        // Only groups that hold a voice are written. Idle lanes in the last group decay towards
        // zero through their zero target.
        for (int32_t g = 0; 4 * g < n; ++g) {
            const int32_t lane = 4 * g;
            Float4 target, k;
            const int32_t steps[4] = {step[lane].load(), step[lane + 1].load(), step[lane + 2].load(),
                                      step[lane + 3].load()};
            laneTargets(steps, n - lane, levels(g), glides(g), target, k);
            const Float4 a = amounts(g);
            Float4 y = Float4::load(smoothed + lane);
            y += k * (a * a * target - y);
            y.store(smoothed + lane);
            y.store(m.output + lane);
        }
    }
    // Last, so that this tick's output uses the step from before the move.
    advance();
}

bool StepperMotion::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    for (const OV::GP::Shared<float>& value : stepValue)
        stream.writeFloat(value.load());
    for (const OV::GP::Shared<uint8_t>& glide : stepGlide)
        stream.writeUInt8(glide.load());
    // The result can be ignored because a failure stays visible in the stream, which is tested
    // next.
    writeBaseState(stream);
    return !stream.hasFailed();
}

bool StepperMotion::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version > recordVersion) return false;
    // The stepper's own part is read completely before anything is stored, so a record that ends
    // inside it changes nothing. Records before version 2 have no glide flags and load with glide
    // off.
    float values[stepCount];
    uint8_t glides[stepCount] = {};
    for (float& value : values)
        value = stream.readFloat();
    if (version > 1)
        for (uint8_t& glide : glides)
            glide = stream.readUInt8() != 0 ? 1 : 0;
    if (stream.hasFailed()) return false;
    for (int32_t s = 0; s < stepCount; ++s) {
        stepValue[s].store(values[s]);
        stepGlide[s].store(glides[s]);
    }
    // The base part follows in the same stream and can still fail after the values above were
    // stored. On success it also does the refresh, so none is needed here.
    return readBaseState(stream, origin);
}

} // namespace OV::HALVION
