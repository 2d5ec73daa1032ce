// The stepper type of a motion slot: one value per step, reached at once or, for a gliding step,
// through a one-pole low-pass whose corner follows the slot's glide value.
// Threads: the setters store plain values on the user-interface thread; process on the audio
// thread.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/StepperBaseMotion_DSP.h"

namespace OV::HALVION {

class StepperMotion : public StepperBaseMotion {
public:
    static constexpr uint32_t recordVersion = 2;
    // Corner in Hz of a step without glide: the jump completes within about one tick.
    static constexpr float jumpCorner = 10000.0f;

    explicit StepperMotion(EngineContext* owner) : StepperBaseMotion(owner, kindStepper) {}

    bool writeState(OV::GP::Stream& stream) override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    // The rate range, the crossfade range of the glide and every voice on step 0.
    void attach(MotionBase* owner, int32_t slotIndex) override;
    void copyVoice(int32_t dst, int32_t src) override;
    void process() override;

    void setStepValue(int32_t s, float x, int32_t origin = 0);
    void setStepGlide(int32_t s, bool on, int32_t origin = 0);

    // Corner in Hz of a gliding step at glide value g: 0.5 + 40 * g^4.
    static float glideCorner(float g) { return 0.5f + 40.0f * g * g * g * g; }

    OV::GP::Shared<float> stepValue[stepCount] = {};
    OV::GP::Shared<uint8_t> stepGlide[stepCount] = {};
    alignas(16) float smoothed[voiceLanes] = {};
    float maxCoefficient[4] = {0.99f, 0.99f, 0.99f, 0.99f};
};

} // namespace OV::HALVION
