// The note state of the synth: which MIDI channel and key each of the engine's 64 voice lanes plays,
// which keys are held with their velocities and press order, and the sustain pedal. Audio thread
// only, except construction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::HALVION {

class HalvionAudio;

struct VoiceRecord {
    uint8_t channel = 0xFF;
    uint8_t key = 0xFF;
    int16_t unisonIndex = -1;
    // 0 when the record is assigned; every later assignment makes every record one older.
    int16_t age = 0;
    uint8_t active = 0;
    uint8_t sustained = 0;
    uint8_t sostenutoHeld = 0;
    uint8_t spare = 0;
};

static_assert(sizeof(VoiceRecord) == 10, "a voice record is ten bytes");

struct HeldKey {
    uint8_t channel = 0;
    uint8_t key = 0;
};

class VoiceManager {
public:
    static constexpr int32_t voiceCount = 64;
    static constexpr int32_t channelCount = 16;
    static constexpr int32_t keyCount = 128;
    static constexpr int32_t heldKeyCapacity = 2048;

    explicit VoiceManager(HalvionAudio* owner);
    VoiceManager(const VoiceManager&) = delete;
    VoiceManager& operator=(const VoiceManager&) = delete;

    // Puts every voice record, both key tables, the held keys and the sustain pedal back to their
    // construction values; the held-key list keeps its reserved room. The voices' sound is the
    // caller's to silence.
    void allVoicesOff();

    HalvionAudio* engine;
    std::unique_ptr<VoiceRecord[]> voices;
    // The last note-on velocity per channel and key.
    uint8_t velocities[channelCount][keyCount] = {};
    // For held keys: 0 for the key pressed last, one more for each key pressed after it.
    int32_t heldOrder[channelCount][keyCount] = {};
    // Held keys in the order pressed.
    std::vector<HeldKey> heldKeys;
    // 1 while controller 64 is at 64 or above.
    uint8_t sustainPedal = 0;
};

} // namespace OV::HALVION
