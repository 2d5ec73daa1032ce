// The note state of the synth: which MIDI channel and key each of the engine's 64 voice lanes plays,
// which keys are held with their velocities and press order, and the pedals. It turns the channel
// messages of the receive channel into voice starts and releases, chooses a voice for every note
// and unison copy (a free voice first, else a steal by age and unison index), and hands other
// controllers to the controller map, program changes to the instrument and pressure and pitch bend
// to the engine.
//
// Audio thread only, except construction. Fixed-size tables and a held list with its room
// reserved: note handling never allocates.
#pragma once

#include "synth/engine/VoiceHost_HALVION.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::AB {
struct MidiEvent;
}

namespace OV::HALVION {

struct VoiceRecord {
    uint8_t channel = 0xFF;
    uint8_t key = 0xFF;
    int16_t unisonIndex = -1;
    // 0 when the record is assigned; every later assignment and release makes the records older.
    // Ages stop at the largest int16 instead of wrapping, so an old voice never looks new.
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
    // Every (channel, key) pair fits: the held list never grows beyond its reserved room.
    static constexpr int32_t heldKeyCapacity = channelCount * keyCount;

    // `host` may be null (a manager without voices to start).
    explicit VoiceManager(VoiceHost* host);
    VoiceManager(const VoiceManager&) = delete;
    VoiceManager& operator=(const VoiceManager&) = delete;

    // One channel message as the host's event list packs it.
    void onMidiEvent(const OV::AB::MidiEvent& event);
    void noteOn(int32_t channel, int32_t key, int32_t velocity);
    void noteOff(int32_t channel, int32_t key);
    // The voice for one unison copy of a note, or -1; assigns its record. `stolen` tells whether
    // the voice still played another note.
    int32_t findVoice(int32_t channel, int32_t key, int32_t unisonIndex, int32_t voiceMode, bool legatoSteal,
                      bool& stolen);

    // Puts every voice record, both key tables, the held keys and the sustain pedal back to their
    // construction values; the held-key list keeps its reserved room. The voices' sound is the
    // caller's to silence.
    void allVoicesOff();
    // Controllers 123-127: releases every active voice and forgets the held keys, pedals aside.
    void allNotesOff();
    void sustainOn();
    void sustainOff();
    void sostenutoOn();
    void sostenutoOff();
    // Leaving poly mode: only the most recently assigned active voice keeps sounding.
    void keepNewestVoice();
    void freeVoiceRecord(int32_t voice);
    // The engine's voice compaction moved voice b into slot a.
    void moveVoiceRecord(int32_t a, int32_t b);
    // The first active voice playing `key` as unison copy 0, or -1.
    int32_t voiceForNote(int32_t key) const;

    VoiceHost* host;
    std::unique_ptr<VoiceRecord[]> voices;
    // Velocity of each held (channel, key), 0 when not held.
    uint8_t velocities[channelCount][keyCount] = {};
    // For held keys: 0 for the key pressed last, one more for each key pressed after it.
    int32_t heldOrder[channelCount][keyCount] = {};
    // Held keys in the order pressed.
    std::vector<HeldKey> heldKeys;
    // 1 while controller 64 is at 64 or above.
    uint8_t sustainPedal = 0;

private:
    int32_t voicesInUse() const;
    // Every record of voices [0, count) one older.
    void ageRecords(int32_t count);
    void assign(int32_t voice, int32_t channel, int32_t key, int32_t unisonIndex);
    void removeHeld(int32_t channel, int32_t key);
    void releaseAndFree(int32_t voice);
};

} // namespace OV::HALVION
