// The feedback path's saturator: the one-pole filter coefficients and the per-lane filter memory
// the engine's feedback kernel uses (the saturation curve is the kernel's). Audio thread, except
// construction, attach and setSampleRate.
#pragma once

#include "synth/modules/EngineContext_DSP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/OldEffectBase_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class FBSaturator : public OV::DSP::OldEffectBase {
public:
    static constexpr int32_t laneGroups = EngineContext::laneGroups;
    static constexpr int32_t voiceLanes = EngineContext::voiceLanes;
    // 2 pi x 2637 Hz.
    static constexpr float cornerOmega = 16568.746f;

    // (t, t, t - 1, 1 / (t + 1)) with t the series tangent of 16568.746 / rate.
    static OV::DSP::Float4 coefficientsAt(float rate);

    // Stores the engine, then init (the base's).
    void attach(EngineContext* owner);
    void reset() override;
    // Coefficients at the module rate.
    void setSampleRate() override;
    // Coefficients at the engine's filter rate.
    void refreshRate();
    void resetLane(int32_t lane);
    void copyVoice(int32_t to, int32_t from);
    // Lanes = n rounded up to a multiple of 4 (4-64); there is nothing to rebuild.
    void setLaneCount(int32_t n);

    EngineContext* engine = nullptr;
    OV::DSP::Float4 coefficients;
    // One memory per voice lane.
    OV::DSP::Float4 memory[laneGroups];
    int32_t lanes = voiceLanes;
};

} // namespace OV::HALVION
