// The computer keyboard's note keys. Main thread.
#include "app/main/KeyboardNotes_HALVION.h"

#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"

#include <cstring>

namespace OV::HALVION {

int32_t KeyboardNotes::semitone(uint32_t character) {
    // The lower row from "Z" plays the first octave, the upper row from "Q" the second, with the keys of
    // the row above each as the black keys.
    static constexpr const char* lower = "ZSXDCVGBHNJM";
    static constexpr const char* upper = "Q2W3ERT6Y7UI9O0P[=]";
    static constexpr const char* lowerTail = ",L.;/";
    if (character == 0 || character > 127) return notNoteKey;
    const char c = static_cast<char>(character);
    if (const char* at = std::strchr(lower, c)) return int32_t(at - lower);
    if (const char* at = std::strchr(lowerTail, c)) return 12 + int32_t(at - lowerTail);
    if (c == '5') return 18;
    if (const char* at = std::strchr(upper, c)) {
        // "Q" to "E" share 12 to 16 with the lower row's tail; "5" sits between "R" and "T".
        const int32_t index = int32_t(at - upper);
        return index < 6 ? 12 + index : 13 + index;
    }
    if (std::strchr("148AFK", c)) return swallowedKey;
    return notNoteKey;
}

int32_t KeyboardNotes::baseNote(uint32_t modifiers) {
    const bool shift = (modifiers & UIA::Modifier::shift) != 0;
    if ((modifiers & UIA::Modifier::ctrl) == 0) return shift ? 72 : 48;
    return shift ? 24 : -1;
}

AB::MidiEvent KeyboardNotes::noteEvent(uint8_t note, uint8_t velocity) {
    AB::MidiEvent event;
    event.setMidiMessage(0x90, note & 0x7F, velocity);
    event.port = -1;
    event.time = 0;
    return event;
}

bool KeyboardNotes::play(uint32_t keyCode, Action action) {
    const uint32_t character = keyCode & UIA::KeyCode::keyPartMask;
    const int32_t step = semitone(character);
    if (step == notNoteKey) return false;
    if (step == swallowedKey) return true;
    int16_t& held = held_[character];
    if (action == Action::up) {
        // The note this key started, whatever Shift did since; nothing when it started none.
        if (held >= 0) {
            sink_(noteEvent(uint8_t(held), 0));
            held = -1;
        }
        return true;
    }
    const int32_t base = baseNote(keyCode);
    if (base < 0) return false;
    if (action == Action::repeat || held >= 0) return true;
    held = int16_t((base + step) & 0x7F);
    sink_(noteEvent(uint8_t(held), velocity));
    return true;
}

void KeyboardNotes::releaseAll() {
    for (int16_t& held : held_) {
        if (held < 0) continue;
        sink_(noteEvent(uint8_t(held), 0));
        held = -1;
    }
}

int32_t KeyboardNotes::heldNote(uint32_t character) const {
    return character < held_.size() ? held_[character] : -1;
}

} // namespace OV::HALVION
