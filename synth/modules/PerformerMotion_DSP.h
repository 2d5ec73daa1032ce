// The performer type of a motion slot: within each step a drawn shape (or a crossfade of two) from
// the performer-shape list, at the step's levels.
// Threads: the setters store plain values on the user-interface thread; process on the audio
// thread.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/StepperBaseMotion_DSP.h"

namespace OV::HALVION {

class PerformerMotion : public StepperBaseMotion {
public:
    static constexpr uint32_t recordVersion = 1;

    explicit PerformerMotion(EngineContext* owner) : StepperBaseMotion(owner, kindPerformer) {}

    bool writeState(OV::GP::Stream& stream) override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    void process() override;
    // Both effective levels of step s: its levels while it is active and not muted, else 0.
    void updateStepLevels(int32_t s) override;

    // k 0 = shape A, 1 = shape B; ignored for an index that is not a loaded performer shape.
    void setStepShape(int32_t s, int32_t k, int32_t shapeIndex, int32_t origin = 0);
    void setStepShapeLevel(int32_t s, int32_t k, float x, int32_t origin = 0);
    void setStepCrossfade(int32_t s, bool on, int32_t origin = 0);
    void setSelectedElement(int32_t i, int32_t origin = 0);

    // The value at point j of step t for crossfade c and level w (w is 1 unless the step's Amp is
    // on); a point of 512 or more gives 0.
    float pointValue(int32_t t, int32_t j, float c, float w) const;

    OV::GP::Shared<uint32_t> stepShape[stepCount][2] = {};
    OV::GP::Shared<float> stepLevel[stepCount][2] = {};
    OV::GP::Shared<uint8_t> stepCrossfade[stepCount] = {};
    OV::GP::Shared<float> effectiveLevel[stepCount][2] = {};
    OV::GP::Shared<int32_t> selectedElement = -1;

private:
    // The points of every step's shapes A and B, its effective levels and its flags, looked up once
    // per tick.
    struct StepShapes {
        const float* a[stepCount];
        const float* b[stepCount];
        float levelA[stepCount];
        float levelB[stepCount];
        uint8_t crossfade[stepCount];
        uint8_t amp[stepCount];
        // Per step, for the four-voice form: levels A and B, then the crossfade and Amp flags as
        // all-ones or all-zero lanes.
        alignas(16) float row[stepCount][4];
    };

    void resolveShapes(StepShapes& shapes) const;
    float pointValue(const StepShapes& shapes, int32_t t, int32_t j, float c, float w) const;
    // Output for a voice's phase and step at crossfade c, independent level `level` and amount a.
    float voiceValue(const StepShapes& shapes, float voicePhase, int32_t voiceStep, float c, float level,
                     float a) const;
    // The same for the four voices of lane group g, 0 in the lanes from `lanes` on.
    OV::DSP::Float4 groupValue(const StepShapes& shapes, int32_t g, int32_t lanes, OV::DSP::Float4 c,
                               OV::DSP::Float4 level, OV::DSP::Float4 a) const;
};

} // namespace OV::HALVION
