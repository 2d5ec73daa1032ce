// An internal attack/decay envelope (sources 8-12): per voice a linear rise to 1 at the attack rate,
// then a linear fall to 0 at the decay rate (or a hold at 1). Sources 8-11 belong to motion slots
// 0-3 and move only while their slot's LFO runs; source 12 is ticked by the engine itself.
// Threads: setAttack and setDecay on the user-interface thread (plain stores); startVoice, tick and
// copyVoice on the audio thread.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class InternalADMotion : public SaturnModulator {
public:
    static constexpr uint32_t recordVersion = 2;

    InternalADMotion(EngineContext* owner, int32_t envelopeIndex) : engine(owner), index(envelopeIndex) {}

    bool init() override;
    void setSampleRate() override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;
    void copyVoice(int32_t dst, int32_t src) override;

    // Normalised 0-1 ("Iatk", "Idcy").
    void setAttack(float x, int32_t origin = originAnyThread);
    void setDecay(float x, int32_t origin = originAnyThread);

    void startVoice(int32_t voice);
    // The control tick.
    void tick();

    // Level change per second of a normalised time x: (1 - x)^4 * 27.9 + 0.1.
    static float ratePerSecond(float x);

    EngineContext* engine;
    int32_t index;
    float tickTime = 0.0f;
    OV::GP::Shared<float> attack = 0.5f;
    OV::GP::Shared<float> decay = 0.5f;
    OV::GP::Shared<float> startLevel = 0.0f;
    OV::GP::Shared<float> attackStep = 0.0f;
    OV::GP::Shared<float> decayStep = 0.0f;
    alignas(16) float step[voiceLanes] = {};
    alignas(16) float level[voiceLanes] = {};

private:
    void refresh(int32_t origin) const;
};

} // namespace OV::HALVION
