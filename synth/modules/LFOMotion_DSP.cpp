// LFO listener: phases, the crossfaded curve output and its record.
#include "synth/modules/LFOMotion_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionMath_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// NaN needs its own test because std::clamp returns it unchanged.
float clampUnit(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}

const float* lfoShape(uint32_t index) {
    return MotionShapeSource::pointsOf(MotionShapeSource::List::lfo, static_cast<int32_t>(index));
}

} // namespace

void LFOMotion::attach(MotionBase* owner, int32_t slotIndex) {
    MotionListener::attach(owner, slotIndex);
    if (motion)
        motion->rateSaturn.setRange(MotionBase::rateOffset, MotionBase::rateScale, MotionBase::rateLower,
                                    MotionBase::rateUpper);
    resetAll();
}

// Slots 0 up to motionSlots pair with consecutive sources from firstInternalEnvelope on. The cast
// is unchecked and relies on the engine keeping InternalADMotion objects at those places.
InternalADMotion* LFOMotion::internalEnvelope() const {
    if (!motion || !engine || slot < 0 || slot >= EngineContext::motionSlots) return nullptr;
    return static_cast<InternalADMotion*>(engine->sources[Source::firstInternalEnvelope + slot]);
}

void LFOMotion::advanceBy(double beats) {
    if (!motion) return;
    // Cycles covered by the given beats, at the rate of lane 0 for every voice: rate 2 over 1.25
    // beats is 2.5 cycles, so half a cycle is added to the offsets.
    const double x = static_cast<double>(motion->rate[0]) * beats;
    const float points = static_cast<float>(cycleFraction(x) * cyclePoints);
    const int32_t n = voiceCount();
    for (int32_t v = 0; v < n; ++v)
        syncOffset[v] = std::fmod(syncOffset[v] + points, cyclePoints);
    MotionListener::advanceBy(beats);
}

void LFOMotion::startVoice(int32_t voice) {
    if (!motion || voice < 0 || voice >= voiceLanes) return;
    // Without restart the voice carries on from the phases its lane already has.
    if (motion->restart.load()) {
        // The monophonic tick reads lane 0 only, so the lead voice restarts that lane. The base
        // call at the end then gets voice 0 too.
        if (motion->mono.load() && engine && voice == engine->leadVoice.load()) voice = 0;
        phase[voice] = phaseOffset[0].load() * cyclePoints;
        phaseB[voice] = phaseOffset[1].load() * cyclePoints;
        // Remembers where the song stands within the cycle at the start. The tick subtracts it
        // again, so the voice begins at its phase offset wherever the song is.
        if (positionSynced())
            syncOffset[voice] = static_cast<float>(
                cycleFraction(static_cast<double>(motion->rate[0]) * motion->songPosition()) * cyclePoints);
    }
    MotionListener::startVoice(voice);
}

void LFOMotion::clearPositions() {
    MotionListener::clearPositions();
    std::fill(std::begin(syncOffset), std::end(syncOffset), 0.0f);
}

void LFOMotion::resetVoice(int32_t voice) {
    MotionListener::resetVoice(voice);
    // Under position sync the tick computes the phases from the song position, so the starting
    // point chosen here would be overwritten.
    if (positionSynced()) return;
    // Both curves start from the same random point plus their offsets.
    const float x = phase[voice];
    phaseB[voice] = x;
    // A point half a cycle in with an offset of 0.75 lands at 1.25 cycles and wraps to a quarter.
    phase[voice] = std::fmod(phaseOffset[0].load() * cyclePoints + x, cyclePoints);
    phaseB[voice] = std::fmod(phaseOffset[1].load() * cyclePoints + x, cyclePoints);
}

void LFOMotion::copyVoice(int32_t dst, int32_t src) {
    // In mono the motion runs on lane 0 for all voices, and copying onto it would make the shared
    // phase jump.
    if (monoMotion()) return;
    phase[dst] = phase[src];
    phaseB[dst] = phaseB[src];
    syncOffset[dst] = syncOffset[src];
    cyclePosition[dst] = cyclePosition[src];
}

void LFOMotion::setPhase(int32_t k, float x, int32_t origin) {
    if (k < 0 || k > 1) return;
    // Under position sync the next tick uses the new offset; otherwise it counts from the next
    // restart or reset of a voice.
    phaseOffset[k].store(clampUnit(x));
    refresh(origin);
}

void LFOMotion::setCurveShape(int32_t k, int32_t shapeIndex, int32_t origin) {
    // An index outside the list is ignored, not clamped, because the tick uses the stored index to
    // look up its table without a further check.
    if (k < 0 || k > 1 || shapeIndex < 0) return;
    if (shapeIndex >= MotionShapeSource::countOf(MotionShapeSource::List::lfo)) return;
    const uint32_t value = static_cast<uint32_t>(shapeIndex);
    if (value == curveShape[k].load()) return;
    curveShape[k].store(value);
    refresh(origin);
}

// Control tick ---------------------------------------------------------------------------------------

void LFOMotion::process() {
    if (!motion) return;
    // The slot's envelope is ticked before the crossfade and amount are evaluated for this tick.
    if (InternalADMotion* envelope = internalEnvelope()) envelope->tick();
    if (motion->mono.load())
        processMonophonic();
    else
        processPolyphonic();
}

// For each group of four voices: wrap the phases, read both curves, advance the phases, then write
// the mixed output. Reading comes before advancing, so a restarted voice's first value is the one
// at its start phase.
void LFOMotion::processPolyphonic() {
    MotionBase& m = *motion;
    const int32_t n = voiceCount();
    const float* curveA = lfoShape(curveShape[0].load());
    const float* curveB = lfoShape(curveShape[1].load());
    const float offsetA = phaseOffset[0].load() * cyclePoints;
    const float offsetB = phaseOffset[1].load() * cyclePoints;
    const bool synced = m.sync.load() != 0;
    const bool positioned = m.positionSynced();
    // Under position sync every voice follows the song position; h is the same for all of them.
    const float h =
        positioned ? static_cast<float>(cycleFraction(static_cast<double>(m.rate[0]) * m.songPosition()) *
                                        cyclePoints) +
                         cyclePoints
                   : 0.0f;
    const float syncedStep = m.syncedPointsPerTick();

    const Float4 stepPerRate(m.pointsPerTick);
    // h carries one extra cycle because each voice's offset, less than a cycle, is subtracted
    // below and the phase must not go negative. In cycles: offset 0.25, song at 0.1 and voice
    // offset 0.6 give 0.25 + 1.1 - 0.6 = 0.75. Results beyond one cycle are wrapped at the next
    // tick.
    const Float4 positionedA(offsetA + h);
    const Float4 positionedB(offsetB + h);
    // With no voices the Saturn slots are not evaluated and the outputs keep their last values.
    if (n <= 0) return;
    const SaturnTickValues crossfade(m.crossfadeSaturn);
    const SaturnTickValues amounts(m.ampSaturn);
    // Crossfade and amount alike in every group: the amount's square and the crossfade's complement
    // once for the tick.
    const bool levelsAlike = crossfade.sameForEveryGroup() && amounts.sameForEveryGroup();
    Float4 sharedFade = Float4::zero();
    Float4 sharedRest = Float4::zero();
    Float4 sharedSquare = Float4::zero();
    if (levelsAlike) {
        sharedFade = crossfade.sharedValue();
        sharedRest = Float4(1.0f) - sharedFade;
        sharedSquare = amounts.sharedValue() * amounts.sharedValue();
    }
    for (int32_t g = 0; 4 * g < n; ++g) {
        // With 6 voices the second group has 2 active lanes, so the bits are (1 << 2) - 1 = 3.
        const int32_t lane = 4 * g;
        // Lanes of the last group beyond the voice count keep their phases and yield 0.
        const int32_t activeBits = (1 << std::min(n - lane, 4)) - 1;
        const OV::DSP::Mask4 active = OV::DSP::Mask4::fromBits(activeBits);
        Float4 pa = Float4::load(phase + lane);
        Float4 pb = Float4::load(phaseB + lane);
        const Float4 cycle(cyclePoints);
        const int32_t inside =
            ((pa >= Float4(0.0f)) & (pa < cycle) & (pb >= Float4(0.0f)) & (pb < cycle)).bits();
        // Wrapping goes lane by lane and is done only when an active lane has left the cycle. A
        // NaN phase fails the comparisons too and so also takes this path.
        if ((inside & activeBits) != activeBits) {
            for (int32_t i = 0; i < 4 && lane + i < n; ++i) {
                const int32_t v = lane + i;
                phase[v] = wrapPoints(phase[v]);
                phaseB[v] = wrapPoints(phaseB[v]);
            }
            // The wrap worked on the arrays, so the vectors loaded before it are out of date.
            pa = Float4::load(phase + lane);
            pb = Float4::load(phaseB + lane);
        }
        const Float4 readA = onlyWhere(active, readShapeLanes(curveA, pa, true));
        // Both curves alike at the same phases (the usual case while curve B is not set apart):
        // one read gives both.
        const bool alike = curveA == curveB && (OV::DSP::bitsAsInt(pa) == OV::DSP::bitsAsInt(pb)).allSet();
        const Float4 readB = alike ? readA : onlyWhere(active, readShapeLanes(curveB, pb, true));

        if (!synced) {
            // Free running: each voice moves at its own modulated rate.
            const Float4 step = Float4::load(m.rate + lane) * stepPerRate;
            select(active, pa + step, pa).store(phase + lane);
            select(active, pb + step, pb).store(phaseB + lane);
        } else if (positioned) {
            // The phase is set anew from the song position instead of being stepped, so it cannot
            // drift from the song.
            const Float4 offset = Float4::load(syncOffset + lane);
            select(active, positionedA - offset, pa).store(phase + lane);
            select(active, positionedB - offset, pb).store(phaseB + lane);
        } else {
            // Synced to tempo but not to position: one step serves all voices, and their phases
            // stay apart as they started.
            select(active, pa + Float4(syncedStep), pa).store(phase + lane);
            select(active, pb + Float4(syncedStep), pb).store(phaseB + lane);
        }

        if (levelsAlike) {
            (sharedSquare * (readA * sharedRest + readB * sharedFade)).store(m.output + lane);
            continue;
        }
        const Float4 c = crossfade(g);
        const Float4 amount = amounts(g);
        // Crossfade 0 is curve A alone, 1 is curve B alone. With A = 0.8, B = -0.4, c = 0.25 and
        // amount 0.5 the mix is 0.5, and the squared amount brings it to 0.125.
        const Float4 value = amount * amount * (readA * (Float4(1.0f) - c) + readB * c);
        value.store(m.output + lane);
    }
}

// The same steps as the polyphonic tick, done once on lane 0; its value then goes to all voices.
void LFOMotion::processMonophonic() {
    MotionBase& m = *motion;
    const float* curveA = lfoShape(curveShape[0].load());
    const float* curveB = lfoShape(curveShape[1].load());
    phase[0] = wrapPoints(phase[0]);
    phaseB[0] = wrapPoints(phaseB[0]);
    const float a = readShapeLanes(curveA, Float4(phase[0]), true).first();
    const float b = readShapeLanes(curveB, Float4(phaseB[0]), true).first();

    if (!m.sync.load()) {
        const float step = m.rate[0] * m.pointsPerTick;
        phase[0] += step;
        phaseB[0] += step;
    } else if (m.positionSynced()) {
        // Under position sync the phases stand still while no voice sounds, unlike in the two
        // stepping modes, which run on.
        if (voiceCount() > 0) {
            const float h =
                static_cast<float>(cycleFraction(static_cast<double>(m.rate[0]) * m.songPosition()) *
                                   cyclePoints) +
                cyclePoints;
            phase[0] = phaseOffset[0].load() * cyclePoints + h - syncOffset[0];
            phaseB[0] = phaseOffset[1].load() * cyclePoints + h - syncOffset[0];
        }
    } else {
        const float step = m.syncedPointsPerTick();
        phase[0] += step;
        phaseB[0] += step;
    }

    const float c = m.crossfadeSaturn.evaluateVoice(0);
    const float amount = m.ampSaturn.evaluateVoice(0);
    const Float4 value(amount * amount * (a * (1.0f - c) + b * c));
    // Fills all lane groups, not just those in use, so a voice that starts before the next tick
    // already has the current value in its lane.
    for (int32_t g = 0; g < EngineContext::laneGroups; ++g)
        value.store(m.output + 4 * g);
}

// Record ---------------------------------------------------------------------------------------------

bool LFOMotion::writeState(OV::GP::Stream& stream) {
    // readState depends on this order: version, both phases, both shapes.
    stream.writeUInt32(recordVersion);
    stream.writeFloat(phaseOffset[0].load());
    stream.writeFloat(phaseOffset[1].load());
    stream.writeUInt32(curveShape[0].load());
    stream.writeUInt32(curveShape[1].load());
    return !stream.hasFailed();
}

bool LFOMotion::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    const float first = clampUnit(stream.readFloat());
    // Version 1 holds a single phase that applies to both curves. Reading a second one there would
    // swallow the first shape index.
    const float second = version > 1 ? clampUnit(stream.readFloat()) : first;
    const uint32_t shapeA = stream.readUInt32();
    const uint32_t shapeB = stream.readUInt32();
    // Checked before anything is stored, so a record cut short changes nothing.
    if (stream.hasFailed()) return false;
    bool changed = false;
    if (first != phaseOffset[0].load() || second != phaseOffset[1].load()) {
        phaseOffset[0].store(first);
        phaseOffset[1].store(second);
        changed = true;
    }
    // A negative count turned into an unsigned number would be huge and let every index pass,
    // hence the floor of 0.
    const uint32_t shapes =
        static_cast<uint32_t>(std::max(MotionShapeSource::countOf(MotionShapeSource::List::lfo), 0));
    const uint32_t read[2] = {shapeA, shapeB};
    for (int32_t k = 0; k < 2; ++k) {
        // A shape this list does not have is skipped and the curve keeps its present one; the rest
        // of the record still applies.
        if (read[k] < shapes && read[k] != curveShape[k].load()) {
            curveShape[k].store(read[k]);
            changed = true;
        }
    }
    // One refresh at most for the whole record, and none when it matches the current settings.
    if (changed) refresh(origin);
    return true;
}

} // namespace OV::HALVION
