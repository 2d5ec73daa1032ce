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

// The unison offsets the key-tracking sources read, as their last tick took them: one comparison a
// tick serves every source.
struct KeyTrackingOffsets {
    alignas(16) float taken[SaturnModulator::voiceLanes] = {};
    bool held = false;
    // Whether `offsets` (64 floats) hold the lanes taken last, bit for bit; they are taken.
    bool take(const float* offsets);
};

class KTRSaturnModulator : public SaturnModulator {
public:
    KTRSaturnModulator(EngineContext* owner, DummyGlide* sharedGlide) : engine(owner), glide(sharedGlide) {}

    // The scale of the Saturn slot this source feeds; its reciprocal scales the output.
    void setTargetScale(float x) override;
    // key: the key tracker's value in semitones; unisonOffset in octaves.
    void startVoice(int32_t voice, float key, float unisonOffset);
    // Per-voice unison offsets (64 floats, or null for none). `offsetsStill`: the offsets hold what
    // they held at the last tick; the outputs then stand when the keys, the tune, the scale and the
    // voice count did not move either.
    void tick(const float* unisonOffsets, bool offsetsStill = false);
    // Glide mode: the glide's current value g (octaves) for every voice.
    void tickGlided(const float* unisonOffsets, float g);
    void copyVoice(int32_t dst, int32_t src) override;
    void clearVoice(int32_t voice) override;

    EngineContext* engine;
    float targetScale = 1.0f;
    OV::DSP::Float4 inverseScale = 1.0f;
    alignas(16) float keyValue[voiceLanes] = {};
    Glide glide;
    // The outputs are those tick wrote from its last inputs (`ticked`): no key, output or scale
    // written since.
    bool outputsStill = false;

private:
    float tune() const { return engine ? engine->globalTune.load() : 0.0f; }
    int32_t groups() const;

    // What the last tick read beside the keys and the scale.
    struct Ticked {
        const float* offsets = nullptr;
        float tune = 0.0f;
        int32_t groups = 0;
    } ticked;
};

} // namespace OV::HALVION
