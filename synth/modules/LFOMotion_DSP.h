// The LFO type of a motion slot: two drawn shapes (curves A and B) from the LFO-shape list read at a
// per-voice phase, crossfaded by the slot's crossfade value and scaled by the square of its amount.
// Each tick it also advances the slot's internal attack/decay envelope (source 8 + slot).
// Threads: setPhase and setCurveShape store plain values on the user-interface thread; everything
// else runs on the audio thread.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/MotionListener_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class InternalADMotion;

class LFOMotion : public MotionListener {
public:
    static constexpr uint32_t recordVersion = 2;

    explicit LFOMotion(EngineContext* owner) : MotionListener(owner, kindLfo) {}

    bool writeState(OV::GP::Stream& stream) override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    void attach(MotionBase* owner, int32_t slotIndex) override;
    void advanceBy(double beats) override;
    void startVoice(int32_t voice) override;
    void clearPositions() override;
    void resetVoice(int32_t voice) override;
    void copyVoice(int32_t dst, int32_t src) override;
    void process() override;

    // k 0 (curve A) or 1 (curve B); x is a fraction of a cycle, clamped to [0, 1].
    void setPhase(int32_t k, float x, int32_t origin = 0);
    // Ignored for k > 1 or an index that is not a loaded LFO shape.
    void setCurveShape(int32_t k, int32_t shapeIndex, int32_t origin = 0);
    // The internal attack/decay envelope of the attached slot; null while detached.
    InternalADMotion* internalEnvelope() const;

    // Per voice: curve B's phase and the phase offset taken under position sync, in shape points.
    alignas(16) float phaseB[voiceLanes] = {};
    alignas(16) float syncOffset[voiceLanes] = {};
    OV::GP::Shared<uint32_t> curveShape[2] = {0, 0};
    OV::GP::Shared<float> phaseOffset[2] = {0.0f, 0.0f};

private:
    void processPolyphonic();
    void processMonophonic();
};

} // namespace OV::HALVION
