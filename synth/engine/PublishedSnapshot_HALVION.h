// What the editor and the instrument read of the running engine from their own threads: the voices
// sounding, the voice maximum, the meters' displayed peaks and the quality modes. The engine is the
// only writer: the audio thread stores the voice count and the peaks at its control tick, and the
// settings are stored where the engine sets them (with host processing suspended, or on the thread
// that sets them). Every field is one relaxed store and one relaxed load, so a reader on any thread
// takes a copy without a lock and without holding the audio thread up. The fields are independent
// words: a copy may pair one tick's voice count with the previous tick's peaks, which a display
// never minds; nothing else is ordered by them.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/params/PublishedValues_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

// The published fields; read() gives one reader's copy (PublishedValues).
class PublishedSnapshot {
public:
    PublishedValues read() const {
        PublishedValues v;
        v.voiceCount = voices.load();
        v.maxVoices = voiceMaximum.load();
        v.peaks[0] = peaks[0].load();
        v.peaks[1] = peaks[1].load();
        v.soundQuality = soundQuality.load();
        v.globalQuality = globalQuality.load();
        return v;
    }

    // The engine's side.
    void publishVoiceCount(int32_t count) { voices.store(count); }
    void publishMaxVoices(int32_t count) { voiceMaximum.store(count); }
    void publishPeak(int32_t channel, float squared) { peaks[channel & 1].store(squared); }
    void publishQuality(int32_t sound, int32_t global) {
        soundQuality.store(sound);
        globalQuality.store(global);
    }

private:
    OV::GP::Shared<int32_t> voices = 0;
    OV::GP::Shared<int32_t> voiceMaximum = 0;
    OV::GP::Shared<float> peaks[2] = {0.0f, 0.0f};
    OV::GP::Shared<int32_t> soundQuality = 2;
    OV::GP::Shared<int32_t> globalQuality = 3;
};

} // namespace OV::HALVION
