// The three-band equalizer of the master section: a low shelf, a peak band of variable frequency
// and a high shelf, whose boosts (and the peak's frequency) are Saturn slots. At every control tick
// it turns the slots into band gains and the peak's pre-warped frequency and ramps them over 20 ms;
// the fixed band frequencies are pre-warped once per rate. The filtering is the engine's kernel,
// whose switch, values and coefficients the module writes and whose memories it clears (the engine's
// master section holds them; the module works on them through a pointer).
//
// Threads: the editing side switches it on or off and edits the slots (no hand-over reader: slot
// edits and state reads go straight to the live slots, whose change flags carry them); the control
// update, reset and the kernel's state belong to the audio thread.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MasterEffectKernels_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/ParameterRamp_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::HALVION {

class SingleMasterEQ : public OV::DSP::OldEffectBase {
public:
    static constexpr uint32_t recordVersion = 1;

    // Slots, in record order, and the parameters they are bound to (132-135).
    enum Slot : int32_t { lowShelfBoost = 0, peakBoost = 1, peakFrequency = 2, highShelfBoost = 3 };
    static constexpr int32_t slotCount = 4;

    using SlotRange = SaturnRange;
    // The boosts run from -1 to 1; the peak frequency is a pitch in octaves, 50.37 to 115 semitones.
    static constexpr SlotRange slotRanges[slotCount] = {
        {-1.0f, 2.0f, -1.0f, 1.0f},
        {-1.0f, 2.0f, -1.0f, 1.0f},
        {4.1975f, 5.3858333f, 4.1975f, 115.0f / 12.0f},
        {-1.0f, 2.0f, -1.0f, 1.0f},
    };

    // A boost x in -1 .. 1 as decibels, x (12 - 6x): +6 dB at 1, 0 at 0, -18 dB at -1.
    static float boostDecibels(float x) { return x * (12.0f - 6.0f * x); }
    // The amplitude of a boost.
    static float boostGain(float x);

    SingleMasterEQ() = default;
    ~SingleMasterEQ() override = default;

    // The kernel's state (the engine's master section).
    void attachKernel(MasterEQState* state) { kernel = state; }
    // Stores the engine, then init.
    void attach(EngineContext* owner);
    // Binds the four slots (two sub-slots each) and sets their ranges.
    bool init() override;
    // Clears the kernel's filter memories.
    void reset() override;
    // Ramp timing and the band coefficients.
    void setSampleRate() override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;

    // Parameter 150: stores the switch and raises `changed`.
    void setOn(bool value);

    // Audio side: takes a change of the switch; while on, evaluates the slots at the engine's lane
    // column, sets the ramp targets (peak gain, low-shelf gain, high-shelf gain, peak pre-warp) and
    // runs the ramp rule (`restartRamps`: jump to the targets).
    void controlUpdate(bool restartRamps);
    // The per-sample ramp.
    void stepRamp() { ramp.advance(); }

    bool isActive() const { return active != 0; }
    int32_t rampTicks() const { return ramp.holdTicks; }
    // The smoothed values the kernel reads.
    const RampVector& smoothed() const { return ramp.vectors[0]; }
    // Per output sample, before the kernel runs: the switch, the smoothed values and the band
    // coefficients into the kernel's state `s` (the attached one, which the render passes). Audio
    // thread. (Inline: the render runs it per sample.)
    void followKernel(MasterEQState& s) const {
        s.on = isActive() ? 1 : 0;
        const RampVector& values = smoothed();
        for (int32_t k = 0; k < 4; ++k) {
            s.values[k] = values.current[k];
            s.coefficients[k] = bandCoefficients[k];
        }
    }

    Saturn slots[slotCount];
    OV::GP::Shared<uint8_t> on = 0;
    // Set when `on` changed; the audio side takes it.
    std::atomic<int32_t> changed{0};
    // The switch as the audio side applies it.
    uint8_t active = 0;
    // Pre-warped 13 Hz, 400 Hz and 4 kHz at the master rate, then 0.
    alignas(16) float bandCoefficients[4] = {};
    RampSet<1> ramp;
    EngineContext* engine = nullptr;
    // What the kernel plays, or null before the engine attaches it.
    MasterEQState* kernel = nullptr;

private:
    float masterRate() const;
    float frequencyFactor() const;
};

} // namespace OV::HALVION
