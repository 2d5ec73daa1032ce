// A key-tracking source (sources 25-33): a voice's tracked key, tuned and spread by the pitch
// unison, scaled so that the Saturn slot it feeds maps it back to the tracked key. Each source has
// its own glide for the engine's glide mode. Audio thread, except setTargetScale at initialisation.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/Glide_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class KTRSaturnModulator : public SaturnModulator {
public:
    KTRSaturnModulator(EngineContext* owner, DummyGlide* sharedGlide) : engine(owner), glide(sharedGlide) {}

    // The scale of the Saturn slot this source feeds; its reciprocal scales the output.
    void setTargetScale(float x) override;
    // key: the key tracker's value in semitones; unisonOffset in octaves.
    void startVoice(int32_t voice, float key, float unisonOffset);
    // Per-voice unison offsets (64 floats, or null for none).
    void tick(const float* unisonOffsets);
    // Glide mode: the glide's current value g (octaves) for every voice.
    void tickGlided(const float* unisonOffsets, float g);
    void copyVoice(int32_t dst, int32_t src) override;

    EngineContext* engine;
    float targetScale = 1.0f;
    OV::DSP::Float4 inverseScale = 1.0f;
    alignas(16) float keyValue[voiceLanes] = {};
    Glide glide;

private:
    float tune() const { return engine ? engine->globalTune.load() : 0.0f; }
    int32_t groups() const;
};

} // namespace OV::HALVION
