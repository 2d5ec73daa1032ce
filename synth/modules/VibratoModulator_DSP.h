// The vibrato: a sine LFO per voice (or one shared by all voices in mono) whose output the pitch
// path's Saturn slots add. Its rate and depth are Saturn slots. Audio thread, except init, the
// state reader and setMono.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class VibratoModulator : public SaturnModulator {
public:
    static constexpr uint32_t recordVersion = 2;

    explicit VibratoModulator(EngineContext* owner);

    bool init() override;
    // Random phases: one for all voices in mono, else one per voice.
    void reset() override;
    void setSampleRate() override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;
    void copyVoice(int32_t dst, int32_t src) override;

    void setMono(bool value) { mono.store(value ? 1 : 0); }
    // The control tick.
    void tick();

    EngineContext* engine;
    Saturn rateSaturn;
    Saturn depthSaturn;
    // Sine points per tick at 1 Hz: block size * 512 / sample rate.
    OV::DSP::Float4 phaseStep;
    alignas(16) float phase[voiceLanes] = {};
    OV::GP::Shared<uint8_t> mono = 0;
    uint32_t randomSeed;
};

} // namespace OV::HALVION
