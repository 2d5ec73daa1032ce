// Step sequencer base: step arithmetic, advancing, position sync and the shared record part.
#include "synth/modules/StepperBaseMotion_DSP.h"

#include "gp/Stream_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/Random_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

// The engine is dereferenced here for the seed, so `owner` must not be null, although later
// methods do test `engine`.
StepperBaseMotion::StepperBaseMotion(EngineContext* owner, int32_t listenerKind)
    : MotionListener(owner, listenerKind), stepSeed(owner->randomSeeds.next()) {}

int32_t StepperBaseMotion::firstStep() const {
    return motion ? std::clamp(motion->firstStep.load(), 0, stepCount - 1) : 0;
}

int32_t StepperBaseMotion::lastStep() const {
    // A stored last step below the first is raised to it: first 5 and last 2 give the range 5..5.
    // wrapStep relies on a range of at least one step for its divisor.
    return motion ? std::clamp(motion->lastStep.load(), firstStep(), stepCount - 1) : stepCount - 1;
}

int32_t StepperBaseMotion::wrapStep(int64_t k) const {
    const int64_t f = firstStep();
    const uint64_t n = static_cast<uint64_t>(lastStep() - f + 1);
    // With the range 4..7, k = 9 gives 4 + 5 mod 4 = 5. A k below the range does not wrap
    // backwards but lands on the first step, so 2 gives 4.
    return static_cast<int32_t>(f + static_cast<int64_t>(static_cast<uint64_t>(std::max(k, f) - f) % n));
}

void StepperBaseMotion::attach(MotionBase* owner, int32_t slotIndex) {
    MotionListener::attach(owner, slotIndex);
    if (motion)
        motion->rateSaturn.setRange(MotionBase::rateOffset, MotionBase::rateScale, MotionBase::rateLower,
                                    MotionBase::rateUpper);
    // Runs without a slot as well; the range is then 0..15.
    resetAll();
}

// With restart on, the voice begins at the start step. Without it, a position-synced voice counts
// from song position 0, and a free-running one keeps its phase and at most takes over its leader's
// step.
void StepperBaseMotion::startVoice(int32_t voice) {
    if (!motion || voice < 0 || voice >= voiceLanes) return;
    if (motion->restart.load()) {
        // In mono, advance moves lane 0 alone, so the lead voice has to restart that lane.
        if (motion->mono.load() && engine && voice == engine->leadVoice.load()) voice = 0;
        phase[voice] = 0.0f;
        step[voice].store(firstStep());
        MotionListener::startVoice(voice);
        // A position-synced slot gets its step from stepFromPosition in the next advance instead.
        if (!positionSynced()) step[voice].store(wrapStep(startStep.load()));
        return;
    }
    if (positionSynced()) {
        cyclePosition[voice] = 0.0;
        return;
    }
    // A unison voice follows the step of the voice it belongs to.
    const int32_t leader = motion->leaderVoice[voice];
    if (leader != voice && leader >= 0 && leader < voiceLanes) step[voice].store(step[leader].load());
}

// Shifts the origin that stepFromPosition subtracts from the song position. If the position moves
// by the same number of beats, the difference, and with it the step, is unchanged. Both places use
// the rate of lane 0 and must agree on it.
void StepperBaseMotion::advanceBy(double beats) {
    if (!motion) return;
    const double steps = static_cast<double>(motion->rate[0]) * beats;
    const int32_t n = voiceCount();
    for (int32_t v = 0; v < n; ++v)
        cyclePosition[v] += steps;
}

void StepperBaseMotion::resetAll() {
    MotionListener::resetAll();
    // A start step read from a record waits in `pendingStartStep` until this point. Storing the
    // limited value in both fields keeps the next reset from applying it again.
    const int32_t pending = pendingStartStep.load();
    if (pending != startStep.load()) {
        const int32_t k = std::min(lastStep(), std::max(pending, firstStep()));
        startStep.store(k);
        pendingStartStep.store(k);
        refresh(originAnyThread);
    }
    // Must follow the block above: stepRangeChanged overwrites the pending value with the current
    // start step, which would lose a start step just read.
    stepRangeChanged();
}

void StepperBaseMotion::resetVoice(int32_t voice) {
    MotionListener::resetVoice(voice);
    if (positionSynced()) {
        cyclePosition[voice] = -2.0 * startStep.load();
        // Only the step is derived here; the phase is left as MotionListener::resetVoice had it.
        stepFromPosition(voice, false);
    } else {
        // Drawn over all 16 steps, not just the slot's range: a draw of 0.5 gives step 8. wrapStep
        // brings it into the range when the counter next moves on.
        step[voice].store(static_cast<int32_t>(randomDraw(stepSeed) * static_cast<float>(stepCount)));
    }
}

// A start step of 12 becomes 7 when the range shrinks to 0..7, and widening the range again does
// not bring 12 back.
void StepperBaseMotion::stepRangeChanged() {
    const int32_t k = std::min(lastStep(), std::max(startStep.load(), firstStep()));
    startStep.store(k);
    pendingStartStep.store(k);
    refresh(originAnyThread);
}

void StepperBaseMotion::copyVoice(int32_t dst, int32_t src) {
    // In mono all voices follow lane 0, so there is nothing to copy per voice. Otherwise both
    // indexes must be valid lanes, as they are not tested.
    if (monoMotion()) return;
    phase[dst] = phase[src];
    cyclePosition[dst] = cyclePosition[src];
    step[dst].store(step[src].load());
}

void StepperBaseMotion::setStepAmp(int32_t s, bool on, int32_t origin) {
    if (s < 0 || s >= stepCount) return;
    const uint8_t value = on ? 1 : 0;
    if (value == stepAmp[s].load()) return;
    stepAmp[s].store(value);
    refresh(origin);
}

void StepperBaseMotion::setStartStep(int32_t k, int32_t origin) {
    // Compares the request before limiting it, so a value outside the range still stores and
    // refreshes even if the limited result is the current start step.
    if (k == startStep.load()) return;
    const int32_t value = std::min(lastStep(), std::max(k, firstStep()));
    startStep.store(value);
    pendingStartStep.store(value);
    refresh(origin);
}

void StepperBaseMotion::stepFromPosition(int32_t voice, bool setPhase) {
    const double n = static_cast<double>(lastStep() - firstStep() + 1);
    const double c = static_cast<double>(motion->rate[0]) * motion->songPosition();
    double b = cyclePosition[voice];
    // An origin ahead of the song position, as after a jump back, is moved back by whole ranges so
    // that the step stays the same. With 4 steps, b = 10 and c = 1, fmod gives 2, which is still
    // ahead, so b becomes -2. The count is then 3, equal to the former -9 modulo 4.
    if (b > c) {
        b = std::fmod(b, n);
        if (b > c) b -= n;
        cyclePosition[voice] = b;
    }
    // Narrowing to float can round a fraction just below one up to the full cycle; the fmod turns
    // that into 0.
    if (setPhase)
        phase[voice] = std::fmod(static_cast<float>(cycleFraction(c - b) * cyclePoints), cyclePoints);
    // Far beyond any song the step count only matters modulo the range.
    const double steps = std::clamp(std::trunc(c - b), -9.0e15, 9.0e15);
    // With the range 4..7 and start step 6, counts 0 to 3 play 6, 7, 4, 5. The limit above also
    // keeps the conversion to int64_t defined.
    step[voice].store(wrapStep(static_cast<int64_t>(steps) + startStep.load()));
}

// Position-synced lanes are recomputed from the song position every tick and so gather no rounding
// error. The others add to their phase and move on a step when it passes the end of the cycle.
void StepperBaseMotion::advance() {
    if (!motion) return;
    MotionBase& m = *motion;
    const float p = m.pointsPerTick;
    const bool synced = m.sync.load() != 0;
    const bool positioned = m.positionSynced();
    auto wrapLane = [&](int32_t v) {
        if (phase[v] < cyclePoints) return;
        // A fast rate can pass several cycles in one tick: a phase of 2.25 cycles moves on two
        // steps and keeps a quarter cycle.
        const float w = std::trunc(phase[v] / cyclePoints);
        phase[v] = std::fmod(phase[v], cyclePoints);
        step[v].store(wrapStep(static_cast<int64_t>(w) + step[v].load()));
    };

    if (m.mono.load()) {
        if (positioned) {
            if (voiceCount() > 0) stepFromPosition(0, true);
            return;
        }
        phase[0] += synced ? m.syncedPointsPerTick() : m.rate[0] * p;
        wrapLane(0);
        return;
    }
    if (positioned) {
        const int32_t n = voiceCount();
        for (int32_t v = 0; v < n; ++v)
            stepFromPosition(v, true);
        return;
    }
    // Free-running sequences keep moving for idle voices, so that a new voice joins them in step.
    const int32_t voices =
        m.restart.load()
            ? voiceCount()
            : (engine
                   ? std::clamp(std::max(engine->maxVoices.load(), engine->voiceCount.load()), 0, voiceLanes)
                   : 0);
    // Rounded up to whole groups of four, so 5 voices move 8 lanes.
    const int32_t lanes = std::min(4 * ((voices + 3) / 4), static_cast<int32_t>(voiceLanes));
    const OV::DSP::Float4 syncedStep(m.syncedPointsPerTick());
    const OV::DSP::Float4 pointsPerRate(p);
    const OV::DSP::Float4 cycle(cyclePoints);
    for (int32_t lane = 0; lane < lanes; lane += 4) {
        const OV::DSP::Float4 step =
            synced ? syncedStep : OV::DSP::Float4::load(m.rate + lane) * pointsPerRate;
        // The local `step` hides the member of that name inside the loop; wrapLane is defined
        // outside it and still reaches the step counters.
        const OV::DSP::Float4 moved = OV::DSP::Float4::load(phase + lane) + step;
        // Stored before the wrap test because wrapLane reads the phase from the array.
        moved.store(phase + lane);
        // Only a lane that reached the end of the cycle wraps (and moves on a step).
        if ((moved < cycle).allSet()) continue;
        for (int32_t v = lane; v < lane + 4; ++v)
            wrapLane(v);
    }
}

// Record part ----------------------------------------------------------------------------------------

bool StepperBaseMotion::writeBaseState(OV::GP::Stream& stream) {
    // The order is the record format: version, three flags for each step, then the start step.
    // readBaseState must read it the same way.
    stream.writeUInt32(baseRecordVersion);
    for (int32_t s = 0; s < stepCount; ++s) {
        stream.writeUInt8(stepAmp[s].load());
        stream.writeUInt8(stepActive[s].load());
        stream.writeUInt8(stepMuted[s].load());
    }
    stream.writeInt32(startStep.load());
    return !stream.hasFailed();
}

bool StepperBaseMotion::readBaseState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version > 2) return false;
    for (int32_t s = 0; s < stepCount; ++s) {
        // Reducing each byte to 0 or 1 keeps the comparisons with stored flags valid, here and in
        // setStepAmp.
        const uint8_t amp = stream.readUInt8() != 0 ? 1 : 0;
        const uint8_t active = stream.readUInt8() != 0 ? 1 : 0;
        const uint8_t muted = stream.readUInt8() != 0 ? 1 : 0;
        // Steps are stored as they are read, so those before the point of failure keep their new
        // flags.
        if (stream.hasFailed()) return false;
        stepAmp[s].store(amp);
        if (active != stepActive[s].load() || muted != stepMuted[s].load()) {
            stepActive[s].store(active);
            stepMuted[s].store(muted);
            // Called after both flags are stored, so an override sees the new pair.
            updateStepLevels(s);
        }
    }
    // Records before version 2 have no start step field and begin at step 0.
    const int32_t start = version < 2 ? 0 : stream.readInt32();
    if (stream.hasFailed()) return false;
    // Applied at the next resetAll, limited to the range then.
    pendingStartStep.store(std::clamp(start, 0, stepCount - 1));
    refresh(origin);
    return true;
}

} // namespace OV::HALVION
