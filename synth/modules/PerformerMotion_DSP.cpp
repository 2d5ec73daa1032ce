// Performer: drawn shapes per step at the step's levels, and its record.
#include "synth/modules/PerformerMotion_DSP.h"

#include "gp/Stream_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// Turns each voice's step and phase into an output value by reading two drawn shapes per step and
// blending them. The setters and readState change per-step fields; process copies those into one
// StepShapes through resolveShapes, so all voices of a call see the same values. It then uses
// voiceValue for mono or groupValue for four voices at once, and calls advance last, so the
// outputs belong to the phase and step the call began with.
alignas(16) const float silentShape[MotionShapeSource::shapePoints] = {};

} // namespace

// The output reads effectiveLevel, not stepLevel, so this has to follow a change of a step's
// level, active or muted state. The drawn level survives a mute: 0.8 on a muted step stays 0.8 in
// stepLevel while its effective level is 0.
void PerformerMotion::updateStepLevels(int32_t s) {
    if (s < 0 || s >= stepCount) return;
    const bool sounding = stepActive[s].load() && !stepMuted[s].load();
    for (int32_t k = 0; k < 2; ++k)
        effectiveLevel[s][k].store(sounding ? stepLevel[s][k].load() : 0.0f);
}

void PerformerMotion::setStepShape(int32_t s, int32_t k, int32_t shapeIndex, int32_t origin) {
    if (s < 0 || s >= stepCount || k < 0 || k > 1 || shapeIndex < 0) return;
    if (shapeIndex >= MotionShapeSource::countOf(MotionShapeSource::List::performer)) return;
    const uint32_t value = static_cast<uint32_t>(shapeIndex);
    if (value == stepShape[s][k].load()) return;
    stepShape[s][k].store(value);
    refresh(origin);
}

void PerformerMotion::setStepShapeLevel(int32_t s, int32_t k, float x, int32_t origin) {
    if (s < 0 || s >= stepCount || k < 0 || k > 1) return;
    stepLevel[s][k].store(x);
    updateStepLevels(s);
    refresh(origin);
}

void PerformerMotion::setStepCrossfade(int32_t s, bool on, int32_t origin) {
    if (s < 0 || s >= stepCount) return;
    const uint8_t value = on ? 1 : 0;
    if (value == stepCrossfade[s].load()) return;
    stepCrossfade[s].store(value);
    refresh(origin);
}

void PerformerMotion::setSelectedElement(int32_t i, int32_t origin) {
    selectedElement.store(i);
    refresh(origin);
}

void PerformerMotion::resolveShapes(StepShapes& shapes) const {
    // The steps mostly share their shapes, and a shape list does not change while engines run: an
    // index looked up once serves every later one like it in this call.
    const MotionShapeSource* source = MotionShapeSource::current();
    // Needed because 0 is a valid index: without it a first lookup of shape 0 would match
    // lastIndex and return the silent shape.
    bool looked = false;
    uint32_t lastIndex = 0;
    const float* lastPoints = silentShape;
    const auto pointsFor = [&](uint32_t index) {
        if (!looked || index != lastIndex) {
            // A missing shape reads as silence: its points are the silent shape's.
            const float* points =
                source->points(MotionShapeSource::List::performer, static_cast<int32_t>(index));
            lastPoints = points ? points : silentShape;
            lastIndex = index;
            looked = true;
        }
        return lastPoints;
    };
    for (int32_t s = 0; s < stepCount; ++s) {
        shapes.a[s] = pointsFor(stepShape[s][0].load());
        shapes.b[s] = pointsFor(stepShape[s][1].load());
        shapes.levelA[s] = effectiveLevel[s][0].load();
        shapes.levelB[s] = effectiveLevel[s][1].load();
        shapes.crossfade[s] = stepCrossfade[s].load();
        shapes.amp[s] = stepAmp[s].load();
        // All ones or all zeros as a bit pattern, for groupValue to use as a lane mask. The set
        // flag is a NaN when read as a number, so it must not enter arithmetic.
        const auto flag = [](uint8_t on) { return std::bit_cast<float>(on ? ~0u : 0u); };
        shapes.row[s][0] = shapes.levelA[s];
        shapes.row[s][1] = shapes.levelB[s];
        shapes.row[s][2] = flag(shapes.crossfade[s]);
        shapes.row[s][3] = flag(shapes.amp[s]);
    }
}

float PerformerMotion::pointValue(int32_t t, int32_t j, float c, float w) const {
    StepShapes shapes;
    resolveShapes(shapes);
    return pointValue(shapes, t, j, c, w);
}

// With the step's crossfade off c is ignored and only shape A sounds; with its Amp flag off w
// counts as 1. Example with both on: c = 0.25, levels 1 and 0.5, points 0.8 and 0.4 give 0.75 *
// 0.8 + 0.25 * 0.5 * 0.4 = 0.65, and w = 0.5 halves that to 0.325.
float PerformerMotion::pointValue(const StepShapes& shapes, int32_t t, int32_t j, float c, float w) const {
    if (j < 0 || j >= MotionShapeSource::shapePoints) return 0.0f;
    const int32_t s = stepIndex(t);
    const float cx = shapes.crossfade[s] ? c : 0.0f;
    const float level = shapes.amp[s] ? w : 1.0f;
    return level * ((1.0f - cx) * shapes.levelA[s] * shapePoint(shapes.a[s], j) +
                    cx * shapes.levelB[s] * shapePoint(shapes.b[s], j));
}

float PerformerMotion::voiceValue(const StepShapes& shapes, float voicePhase, int32_t voiceStep, float c,
                                  float level, float a) const {
    const float p = std::isnan(voicePhase) ? 0.0f : std::clamp(voicePhase, 0.0f, 4096.0f);
    const int32_t i = static_cast<int32_t>(p);
    const float e = p - static_cast<float>(i);
    const float current = pointValue(shapes, voiceStep, i, c, level);
    const float next = i + 1 < MotionShapeSource::shapePoints
                           ? pointValue(shapes, voiceStep, i + 1, c, level)
                           : pointValue(shapes, wrapStep(int64_t{voiceStep} + 1), 0, c, level);
    return (current + (next - current) * e) * a * a;
}

// The four-lane counterpart of voiceValue for the voices from 4 * g on; a change to the formula or
// the limits in one has to be made in the other. Lanes at or above `lanes` come out as 0.
Float4 PerformerMotion::groupValue(const StepShapes& shapes, int32_t g, int32_t lanes, Float4 c, Float4 level,
                                   Float4 a) const {
    using OV::DSP::Int4;
    using OV::DSP::Mask4;
    constexpr int32_t points = MotionShapeSource::shapePoints;
    const int32_t lane = 4 * g;
    // The phase as voiceValue limits it: a NaN reads 0, anything else std::clamp's answer (-0 kept).
    const Float4 raw = Float4::load(phase + lane);
    const Float4 limited =
        select(raw < Float4(0.0f), Float4(0.0f), select(Float4(4096.0f) < raw, Float4(4096.0f), raw));
    const Float4 p = select(raw == raw, limited, Float4(0.0f));
    const Int4 i = OV::DSP::truncateToInt(p);
    const Float4 e = p - OV::DSP::toFloat(i);

    // Per lane, the step's row and points at i and at the point after it, which for the last point
    // is point 0 of the next step. A point of 512 or more is read at 511 and given 0 below.
    alignas(16) int32_t at[4];
    i.store(at);
    alignas(16) float pointA[2][4] = {}, pointB[2][4] = {};
    Float4 value[2];
    // Mostly a group's voices play one step, each inside its shape: every lane then reads the same
    // row, so its columns are the step's values in every lane, and both points come from its shapes.
    const int32_t activeBits = (1 << std::clamp(lanes, 0, 4)) - 1;
    const int32_t s0 = stepIndex(step[lane].load());
    // An index of at most 510 leaves room for the point after it in the same shape. Only active
    // lanes are tested, so a stale phase in an unused lane cannot force the slower path.
    bool oneStep = activeBits != 0 && ((i < Int4(points - 1)).bits() & activeBits) == activeBits;
    for (int32_t k = 1; oneStep && k < 4 && k < lanes; ++k)
        oneStep = stepIndex(step[lane + k].load()) == s0;
    if (oneStep) {
        const float* shapeA = shapes.a[s0];
        const float* shapeB = shapes.b[s0];
        for (int32_t k = 0; k < 4 && k < lanes; ++k) {
            pointA[0][k] = shapeA[at[k]];
            pointB[0][k] = shapeB[at[k]];
            pointA[1][k] = shapeA[at[k] + 1];
            pointB[1][k] = shapeB[at[k] + 1];
        }
        const Float4 cx = shapes.crossfade[s0] ? c : Float4(0.0f);
        const Float4 w = shapes.amp[s0] ? level : Float4(1.0f);
        const Float4 levelA(shapes.levelA[s0]);
        const Float4 levelB(shapes.levelB[s0]);
        for (int32_t n = 0; n < 2; ++n)
            value[n] = w * ((Float4(1.0f) - cx) * levelA * Float4::load(pointA[n]) +
                            cx * levelB * Float4::load(pointB[n]));
        const Float4 out = (value[0] + (value[1] - value[0]) * e) * a * a;
        return onlyWhere(Mask4::fromBits(activeBits), out);
    }
    Float4 rows[2][4];
    for (int32_t k = 0; k < 4 && k < lanes; ++k) {
        const int32_t s = stepIndex(step[lane + k].load());
        const int32_t j = at[k] + 1;
        // At index 511 j is 512, so the second point is point 0 of the following step, with that
        // step's own levels and flags. The sum is taken in 64 bits because the step number may be
        // the largest int32_t.
        const int32_t t = j < points ? s : stepIndex(wrapStep(int64_t{step[lane + k].load()} + 1));
        const int32_t first = std::min(at[k], points - 1);
        const int32_t next = j < points ? j : 0;
        rows[0][k] = Float4::load(shapes.row[s]);
        rows[1][k] = Float4::load(shapes.row[t]);
        pointA[0][k] = shapes.a[s][first];
        pointB[0][k] = shapes.b[s][first];
        pointA[1][k] = shapes.a[t][next];
        pointB[1][k] = shapes.b[t][next];
    }
    for (int32_t n = 0; n < 2; ++n) {
        // Columns: level A, level B, crossfade flag, Amp flag.
        Float4* r = rows[n];
        // Turns one row per voice into one column per setting, so r[0] then holds level A of all
        // four voices.
        OV::DSP::transpose(r[0], r[1], r[2], r[3]);
        const Float4 cx = select(Mask4(r[2].v), c, Float4(0.0f));
        const Float4 w = select(Mask4(r[3].v), level, Float4(1.0f));
        value[n] =
            w * ((Float4(1.0f) - cx) * r[0] * Float4::load(pointA[n]) + cx * r[1] * Float4::load(pointB[n]));
    }
    // A point of 512 or more gives 0.
    const Float4 current = onlyWhere(i < Int4(points), value[0]);
    const Float4 out = (current + (value[1] - current) * e) * a * a;
    return onlyWhere(Mask4::fromBits(activeBits), out);
}

void PerformerMotion::process() {
    if (!motion) return;
    MotionBase& m = *motion;
    StepShapes shapes;
    resolveShapes(shapes);
    // Voice 0 alone is evaluated and its value fills every lane group.
    if (m.mono.load()) {
        const Float4 value(voiceValue(shapes, phase[0], step[0].load(), m.crossfadeSaturn.evaluateVoice(0),
                                      m.levelSaturn.evaluateVoice(0), m.ampSaturn.evaluateVoice(0)));
        for (int32_t g = 0; g < EngineContext::laneGroups; ++g)
            value.store(m.output + 4 * g);
    } else {
        const int32_t n = voiceCount();
        const SaturnTickValues crossfade(m.crossfadeSaturn);
        const SaturnTickValues levels(m.levelSaturn);
        const SaturnTickValues amounts(m.ampSaturn);
        for (int32_t g = 0; 4 * g < n; ++g) {
            const int32_t lane = 4 * g;
            const Float4 c = crossfade(g);
            const Float4 level = levels(g);
            const Float4 a = amounts(g);
            groupValue(shapes, g, n - lane, c, level, a).store(m.output + lane);
        }
    }
    advance();
}

// Writes the drawn levels rather than the effective ones, so a muted step keeps its level in the
// record. readState depends on this exact field order, with the base state last.
bool PerformerMotion::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    for (int32_t s = 0; s < stepCount; ++s) {
        stream.writeFloat(stepLevel[s][0].load());
        stream.writeInt32(static_cast<int32_t>(stepShape[s][0].load()));
        stream.writeFloat(stepLevel[s][1].load());
        stream.writeInt32(static_cast<int32_t>(stepShape[s][1].load()));
        stream.writeUInt8(stepCrossfade[s].load());
    }
    writeBaseState(stream);
    return !stream.hasFailed();
}

// Accepts versions 0 and 1 and reads both with the same layout. Values are stored only after their
// read succeeded, but steps read before a later failure keep their new values.
bool PerformerMotion::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version >= 2) return false;
    const int32_t shapes = MotionShapeSource::countOf(MotionShapeSource::List::performer);
    for (int32_t s = 0; s < stepCount; ++s) {
        for (int32_t k = 0; k < 2; ++k) {
            const float level = stream.readFloat();
            const int32_t shape = stream.readInt32();
            if (stream.hasFailed()) return false;
            stepLevel[s][k].store(level);
            updateStepLevels(s);
            // A shape number outside the current list leaves the step's present shape in place,
            // while the level read with it is still taken.
            if (shape >= 0 && shape < shapes) stepShape[s][k].store(static_cast<uint32_t>(shape));
        }
        const uint8_t crossfade = stream.readUInt8() != 0 ? 1 : 0;
        if (stream.hasFailed()) return false;
        stepCrossfade[s].store(crossfade);
    }
    return readBaseState(stream, origin);
}

} // namespace OV::HALVION
