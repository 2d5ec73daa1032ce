// Base of every modulation source: one output value per voice lane, which the Saturn slots read at
// the control tick four voices at a time. The engine's macros and performance sources are plain
// SaturnModulators whose outputs the engine writes itself. Audio thread, except construction.
#pragma once

#include "synth/modules/OldEffectBase_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class SaturnModulator : public OV::DSP::OldEffectBase {
public:
    static constexpr int32_t voiceLanes = 64;

    void setSampleRate() override {}
    // Voice 0-63.
    virtual void clearVoice(int32_t voice) { output[voice] = 0.0f; }
    // Sources that keep more per-voice state than their output copy that too.
    virtual void copyVoice(int32_t dst, int32_t src) { output[dst] = output[src]; }
    // The scale of the Saturn slot whose additive input this source feeds: the key-tracking sources
    // divide their output by it, so that the tracked value keeps its units; the others ignore it.
    virtual void setTargetScale(float scale) { (void)scale; }

    // Lane group g is output[4g .. 4g+3].
    alignas(16) float output[voiceLanes] = {};
};

} // namespace OV::HALVION
