// The common part of the two step sequencers of a motion slot (performer and stepper): 16 steps
// with their flags, a per-voice step counter that moves on once per cycle of the slot's rate
// between the slot's first and last step, a start step, and the step arithmetic.
// Threads: the setters store plain values on the user-interface thread; the start step crosses
// through `pendingStartStep`. Everything else runs on the audio thread; the editor reads `step`
// (the lit step) while the audio thread writes it.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/MotionListener_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class StepperBaseMotion : public MotionListener {
public:
    static constexpr int32_t stepCount = 16;
    static constexpr uint32_t baseRecordVersion = 2;

    StepperBaseMotion(EngineContext* owner, int32_t listenerKind);

    // As the LFO: the rate range, then resetAll.
    void attach(MotionBase* owner, int32_t slotIndex) override;
    void startVoice(int32_t voice) override;
    void advanceBy(double beats) override;
    void resetAll() override;
    void resetVoice(int32_t voice) override;
    void stepRangeChanged() override;
    void copyVoice(int32_t dst, int32_t src) override;
    // Recomputes what depends on step s's flags (the performer's effective levels).
    virtual void updateStepLevels(int32_t s) { (void)s; }

    void setStepAmp(int32_t s, bool on, int32_t origin = 0);
    void setStartStep(int32_t k, int32_t origin = 0);

    // F + (max(k, F) - F) mod N over the attached slot's range F..L, N = L - F + 1.
    int32_t wrapStep(int64_t k) const;
    // Step and (with setPhase) phase of voice v from the song position.
    void stepFromPosition(int32_t voice, bool setPhase);
    // The advancing half of the tick, after the output was computed.
    void advance();

    OV::GP::Shared<uint8_t> stepAmp[stepCount] = {};
    OV::GP::Shared<uint8_t> stepActive[stepCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    OV::GP::Shared<uint8_t> stepMuted[stepCount] = {};
    alignas(16) OV::GP::Shared<int32_t> step[voiceLanes] = {};
    OV::GP::Shared<int32_t> startStep = 0;
    OV::GP::Shared<int32_t> pendingStartStep = 0;
    uint32_t stepSeed;

protected:
    bool writeBaseState(OV::GP::Stream& stream);
    // Answers false for a record version the reader does not know.
    bool readBaseState(OV::GP::Stream& stream, int32_t origin);
    int32_t firstStep() const;
    int32_t lastStep() const;
    // The step range limit, also for a step read from a damaged record.
    static int32_t stepIndex(int32_t s) { return s < 0 ? 0 : s >= stepCount ? stepCount - 1 : s; }
    // Lane groups the polyphonic forms compute: those holding the engine's voices.
    int32_t voiceGroups() const { return (voiceCount() + 3) / 4; }
};

} // namespace OV::HALVION
