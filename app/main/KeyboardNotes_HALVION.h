// The computer keyboard as a small MIDI keyboard: two rows of note keys over two octaves, Shift one
// octave up. Each held key remembers the note it started, so its release ends that note whatever the
// modifiers did meanwhile, and every held note can be released at once (when the program loses the
// keyboard). Main thread.
#pragma once

#include "abFramework/MidiEvent_AB.h"

#include <array>
#include <cstdint>
#include <functional>

namespace OV::HALVION {

class KeyboardNotes {
public:
    enum class Action { down, up, repeat };
    static constexpr int32_t notNoteKey = -1;
    static constexpr int32_t swallowedKey = -2;
    static constexpr uint8_t velocity = 80;

    using Sink = std::function<void(const AB::MidiEvent&)>;
    explicit KeyboardNotes(Sink sink) : sink_(std::move(sink)) {}

    // The semitone above the base note of a key's character (upper case), swallowedKey for the keys
    // between the rows that play nothing, notNoteKey for any other character.
    static int32_t semitone(uint32_t character);
    // The base note for the modifier bits: 48, 72 with Shift, 24 with Ctrl and Shift; -1 for Ctrl alone.
    static int32_t baseNote(uint32_t modifiers);
    // The note-on (velocity 0 ends the note) as a hardware input would deliver it: channel 1, no port.
    static AB::MidiEvent noteEvent(uint8_t note, uint8_t velocity);

    // The key code carries the character in its low 17 bits and the modifier bits above. True when the
    // key belongs to the keyboard (a swallowed key too); a repeat or a press of a key already sounding
    // sends nothing, a release of a key that sounds nothing sends nothing.
    bool play(uint32_t keyCode, Action action);
    // Ends every note still held.
    void releaseAll();
    // The note the key of that character holds, -1 when none.
    int32_t heldNote(uint32_t character) const;

private:
    Sink sink_;
    // Indexed by character (the note keys are all below 128).
    std::array<int16_t, 128> held_ = filledWithNone();
    static std::array<int16_t, 128> filledWithNone() {
        std::array<int16_t, 128> a{};
        a.fill(-1);
        return a;
    }
};

} // namespace OV::HALVION
