// A motion slot (modulation sources 4-7, MOD5-MOD8): its rate, amount, crossfade and level Saturn
// slots, the tempo clock with the sync settings, the step range of the step sequencers, and the
// attached listener (LFO, performer or stepper) that writes this slot's output.
//
// Threads: the setters run on the user-interface thread or in the engine's parameter dispatch and
// store plain values; the two request words and the clock request are taken by atomic exchange at
// the audio thread's next tick. tick(), startVoice(), copyVoice(), advanceByTransport() and
// setListener() run on the audio thread (or while it is stopped). No allocation anywhere.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionClock_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::AB {
class InterfaceBase;
}

namespace OV::HALVION {

class MotionListener;

class MotionBase : public SaturnModulator, public MotionClock {
public:
    static constexpr uint32_t recordVersion = 4;
    static constexpr int32_t denominatorCount = 8;
    static constexpr int32_t defaultDenominatorIndex = 2;
    // The rate range in semitones of noteFrequency: about 0.016 Hz to 65.4 Hz.
    static constexpr float rateOffset = -108.0f;
    static constexpr float rateScale = 144.0f;
    static constexpr float rateLower = -108.0f;
    static constexpr float rateUpper = 36.0f;

    MotionBase(EngineContext* owner, int32_t slotIndex, OV::AB::InterfaceBase* clockHost = nullptr);
    ~MotionBase() override = default;

    bool init() override;
    // Marks the listener for resetAll and restarts the clock at 0:0, both at the next tick.
    void reset() override;
    // Stops the clock at the next tick.
    void suspend() override;
    void setSampleRate() override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;
    void copyVoice(int32_t dst, int32_t src) override;
    virtual void setMono(bool on);

    void setListener(MotionListener* newListener);
    void startVoice(int32_t voice, int32_t leader);
    void advanceByTransport(double position);
    void setStepRange(int32_t first, int32_t last);
    void setSync(bool on);
    void setPositionSync(bool on);
    void setRestart(bool on);
    void setNumerator(int32_t k);
    void setDenominatorIndex(int32_t i);
    static int32_t syncDenominator(int32_t i);

    // The control tick: rates, the listener's pending requests, the listener's process.
    void tick();

    // sync and positionSync both on.
    bool positionSynced() const { return sync.load() && positionSync.load(); }
    // Sync rate in cycles per beat: denominator / numerator / 4.
    float syncRate() const { return cyclesPerBeat.load(); }
    // Shape points per tick at the synced rate and the clock's tempo.
    float syncedPointsPerTick() const { return cyclesPerBeat.load() * tempo / 60.0f * pointsPerTick; }

    EngineContext* engine;
    float controlRate = 1.0f;
    float pointsPerTick = 1.0f;
    float radiansPerTick = 1.0f;
    // Per voice: Hz, or cycles per beat when synced (only element 0 then).
    alignas(16) float rate[voiceLanes] = {};
    Saturn rateSaturn;
    Saturn ampSaturn;
    OrSaturn crossfadeSaturn;
    OrSaturn levelSaturn;
    MotionListener* listener = nullptr;
    OV::GP::Shared<int32_t> firstStep = 0;
    OV::GP::Shared<int32_t> lastStep = 15;
    OV::GP::Shared<int32_t> denominatorIndex = 0;
    OV::GP::Shared<float> cyclesPerBeat = 1.0f;
    int32_t leaderVoice[voiceLanes] = {};
    std::atomic<int32_t> stepRangeChanged{0};
    std::atomic<int32_t> resetPending{0};
    OV::GP::Shared<uint8_t> sync = 0;
    OV::GP::Shared<uint8_t> positionSync = 1;
    OV::GP::Shared<uint8_t> restart = 0;
    OV::GP::Shared<uint8_t> mono = 0;
    int32_t slot;
    int32_t maxStep = 15;

private:
    // Clock requests of reset and suspend, applied by the audio thread: the last one wins.
    static constexpr int32_t clockStop = 1;
    static constexpr int32_t clockRestart = 2;

    void applyClockRequest();
    void computeRates();
    void recomputeCyclesPerBeat();
    void refresh(int32_t origin = originAnyThread) const;
    void convertLegacyRate(int32_t origin);

    std::atomic<int32_t> clockRequest{0};
    // The rate slot's value that computeRates last turned into one rate for every group, and the
    // groups it wrote (0: none stand). startVoice and copyVoice, which write rates too, clear it.
    alignas(16) float keptRateValue[4] = {};
    int32_t keptRateGroups = 0;
};

} // namespace OV::HALVION
