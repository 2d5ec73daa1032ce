// Performer: drawn shapes per step at the step's levels, and its record.
#include "synth/modules/PerformerMotion_DSP.h"

#include "gp/Stream_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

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
    for (int32_t s = 0; s < stepCount; ++s) {
        shapes.a[s] = MotionShapeSource::pointsOf(MotionShapeSource::List::performer,
                                                  static_cast<int32_t>(stepShape[s][0].load()));
        shapes.b[s] = MotionShapeSource::pointsOf(MotionShapeSource::List::performer,
                                                  static_cast<int32_t>(stepShape[s][1].load()));
    }
}

float PerformerMotion::pointValue(int32_t t, int32_t j, float c, float w) const {
    StepShapes shapes;
    resolveShapes(shapes);
    return pointValue(shapes, t, j, c, w);
}

float PerformerMotion::pointValue(const StepShapes& shapes, int32_t t, int32_t j, float c, float w) const {
    if (j < 0 || j >= MotionShapeSource::shapePoints) return 0.0f;
    const int32_t s = stepIndex(t);
    const float cx = stepCrossfade[s].load() ? c : 0.0f;
    const float level = stepAmp[s].load() ? w : 1.0f;
    return level * ((1.0f - cx) * effectiveLevel[s][0].load() * shapePoint(shapes.a[s], j) +
                    cx * effectiveLevel[s][1].load() * shapePoint(shapes.b[s], j));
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

void PerformerMotion::process() {
    if (!motion) return;
    MotionBase& m = *motion;
    StepShapes shapes;
    resolveShapes(shapes);
    if (m.mono.load()) {
        const Float4 value(voiceValue(shapes, phase[0], step[0], m.crossfadeSaturn.evaluateVoice(0),
                                      m.levelSaturn.evaluateVoice(0), m.ampSaturn.evaluateVoice(0)));
        for (int32_t g = 0; g < EngineContext::laneGroups; ++g)
            value.store(m.output + 4 * g);
    } else {
        const int32_t n = voiceCount();
        for (int32_t g = 0; 4 * g < n; ++g) {
            const int32_t lane = 4 * g;
            alignas(16) float c[4], level[4], a[4], out[4] = {};
            m.crossfadeSaturn.evaluate(g).store(c);
            m.levelSaturn.evaluate(g).store(level);
            m.ampSaturn.evaluate(g).store(a);
            for (int32_t i = 0; i < 4 && lane + i < n; ++i)
                out[i] = voiceValue(shapes, phase[lane + i], step[lane + i], c[i], level[i], a[i]);
            Float4::load(out).store(m.output + lane);
        }
    }
    advance();
}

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
            if (shape >= 0 && shape < shapes) stepShape[s][k].store(static_cast<uint32_t>(shape));
        }
        const uint8_t crossfade = stream.readUInt8() != 0 ? 1 : 0;
        if (stream.hasFailed()) return false;
        stepCrossfade[s].store(crossfade);
    }
    return readBaseState(stream, origin);
}

} // namespace OV::HALVION
