// What the editor reads of the running engine's published readout: one reader's copy of the voices
// sounding, the voice maximum, the meters' displayed peaks and the quality modes. A plain value, so that
// the editor's side names it without the engine that publishes it.
#pragma once

#include <cstdint>

namespace OV::HALVION {

struct PublishedValues {
    int32_t voiceCount = 0;
    int32_t maxVoices = 0;
    // The largest squared sample of each channel the meter holds (left, right).
    float peaks[2] = {};
    // The sound's quality mode 0-2 and the global mode 0-2 (3: follow the sound).
    int32_t soundQuality = 2;
    int32_t globalQuality = 3;
};

} // namespace OV::HALVION
