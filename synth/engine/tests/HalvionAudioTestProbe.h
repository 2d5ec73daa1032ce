// The tests' one way into the engine's private state. Each accessor names what a test needs to see
// or arrange; the engine grants this class alone its friendship.
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"

namespace OV::HALVION {

class HalvionAudioTestProbe {
public:
    // The engine's published snapshot, writable: a test stands in for the audio thread's stores.
    static PublishedSnapshot& snapshot(HalvionAudio& engine) { return engine.snapshot; }
};

} // namespace OV::HALVION
