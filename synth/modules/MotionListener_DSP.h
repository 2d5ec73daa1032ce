// The shape behind a motion slot: an LFO, a performer or a stepper attached to a MotionBase. The
// listener keeps the per-voice positions and writes its result into the motion slot's output, so
// Saturn slots only ever see the motion slot. Audio thread, except the setters of the derived
// classes and construction; a listener runs only while attached. The bodies that read the attached
// slot (and the construction and attachment they go with) are in MotionBase_DSP.cpp, beside the
// slot's data: the slot drives the listener, so this declaration needs nothing of it.
#pragma once

#include "gp/Aligner_GP.h"

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class EngineContext;
class MotionBase;

class MotionListener : public OV::GP::SIMD::Aligner {
public:
    static constexpr int32_t voiceLanes = 64;
    static constexpr float cyclePoints = 512.0f;

    // Values of `kind`.
    static constexpr int32_t kindLfo = 0;
    static constexpr int32_t kindPerformer = 1;
    static constexpr int32_t kindStepper = 2;

    MotionListener(EngineContext* owner, int32_t listenerKind);
    MotionListener(const MotionListener&) = delete;
    MotionListener& operator=(const MotionListener&) = delete;
    virtual ~MotionListener() = default;

    // Records of the engine state and the preset files; readers answer false for a record they
    // cannot take (a newer version, a short stream).
    virtual bool writeState(OV::GP::Stream& stream) = 0;
    virtual bool readState(OV::GP::Stream& stream, int32_t origin) = 0;
    virtual void attach(MotionBase* owner, int32_t slotIndex);
    virtual void detach();
    // Moves every voice's position on by `beats` of song position.
    virtual void advanceBy(double beats);
    virtual void startVoice(int32_t voice);
    virtual void resetAll();
    virtual void clearPositions();
    // One control tick: writes the motion slot's output.
    virtual void process() = 0;
    virtual void copyVoice(int32_t dst, int32_t src);
    virtual void stepRangeChanged() {}
    virtual void resetVoice(int32_t voice);

    // Per voice: position in shape points, 0-512.
    alignas(16) float phase[voiceLanes] = {};
    // Per voice: position in 512ths of a cycle, or in steps for the step sequencers.
    double cyclePosition[voiceLanes] = {};
    EngineContext* engine;
    // Null while detached.
    MotionBase* motion = nullptr;
    int32_t slot = 0;
    int32_t kind;
    uint32_t randomSeed;

protected:
    // The motion slot's sync and position sync are both on.
    bool positionSynced() const;
    bool monoMotion() const;
    bool restartOn() const;
    int32_t voiceCount() const;
    void refresh(int32_t origin) const;
};

// x - floor(x): the fraction of a cycle, in [0, 1) also for negative x.
double cycleFraction(double x);
// fmod into [0, 512) for a phase outside it.
float wrapPointsOutside(float x);
// fmod into [0, 512). Inline: the listeners wrap every voice's phases at every tick, and a phase
// already inside the cycle is the common case.
inline float wrapPoints(float x) {
    if (x >= 0.0f && x < MotionListener::cyclePoints) return x;
    return wrapPointsOutside(x);
}

} // namespace OV::HALVION
