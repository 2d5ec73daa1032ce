// Framework key codes: one 32-bit number per key press (the layout's key part, the keypad bit and the
// modifier bits of Modifier::*) and the layout-independent position code; the tables that produce them, the
// names of keys and modifiers and the accelerator texts. The "virtual key" of a key press is its X keysym.
// Main thread; the name tables are built on first use, the key tables by Init_UIA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {
class LocalizedStrings;
}
namespace OV::PLATFORM {
class KeyMap;
}

namespace OV::UIA {

namespace KeyCode {
inline constexpr uint32_t keyPartMask = 0x1FFFF;
inline constexpr uint32_t functionKey = 0x10000;
inline constexpr uint32_t escape = 1;
inline constexpr uint32_t backspace = 2;
inline constexpr uint32_t tab = 3;
inline constexpr uint32_t capsLock = 4;
inline constexpr uint32_t enter = 5;
inline constexpr uint32_t shift = 6;
inline constexpr uint32_t ctrl = 7;
inline constexpr uint32_t insert = 8;
inline constexpr uint32_t del = 9;
inline constexpr uint32_t home = 10;
inline constexpr uint32_t end = 11;
inline constexpr uint32_t pageUp = 12;
inline constexpr uint32_t pageDown = 13;
inline constexpr uint32_t up = 14;
inline constexpr uint32_t down = 15;
inline constexpr uint32_t left = 16;
inline constexpr uint32_t right = 17;
inline constexpr uint32_t numLock = 18;
inline constexpr uint32_t space = 32;
inline constexpr uint32_t f1 = 0x10001; // F1 to F12: 0x10001 to 0x1000C
} // namespace KeyCode

// One entry of the key-name or modifier-prefix table: the code, its English text and the text shown.
struct KeyNameEntry {
    uint32_t code = 0;
    const char* english = "";
    std::string text;
};

// The key names in table order, ending with an entry of code 0; translated through the "keys" table of
// the current language on first use (a text the table lacks stays English).
const std::vector<KeyNameEntry>& keyName();
// "Ctrl+", "Alt+", "Shift+", "Win+", "Num " in that order, then an entry of code 0.
const std::vector<KeyNameEntry>& modifierPrefixTable();

// The modifier prefixes, then the key's name or, for a key part without one, its low byte as a character.
// Empty when the code has no key part.
std::string acceleratorText(uint32_t keyCode);

// Builds the position-code table and both keysym tables, then fills the current table from the layout
// (from the system's layout when null). Once per process: a second call does nothing.
void buildKeyTables(const PLATFORM::KeyMap* layout);
bool keyTablesBuilt();
// Refills the current table from the default table and the layout's unmodified characters (upper case).
void rebuildKeyCharacterCache(const PLATFORM::KeyMap& layout);

// The position code of a scan code (0x80 added for keypad keys); -1 for codes outside the table.
int32_t positionCode(int32_t scanCode);
// The key part (with the keypad bit) of a keysym in the default and current tables; -1 when neither has it.
int32_t defaultKeyCode(uint32_t keysym);
int32_t currentKeyCode(uint32_t keysym);

// The modifier bits of a key press or mouse event. The Windows-key bit only comes with another modifier.
uint32_t modifierBits(bool shift, bool ctrl, bool alt, bool windowsKey, bool capsLockOn);

// The key part (with the keypad bit, no modifiers) and the position code of one key press.
struct KeyPress {
    uint32_t keyCode = 0;
    int32_t positionCode = -1;
};
// From the X keycode (0 when unknown), the keysym and Qt's key of the event, and whether Qt marks the key
// as a keypad key. Modifier keys (Shift, Ctrl, Alt, Win, Caps Lock) have neither part nor position.
KeyPress keyPressCodes(uint32_t xKeycode, uint32_t keysym, uint32_t qtKey, bool keypad);
// Qt's keys that only change modifiers.
bool isModifierKey(uint32_t qtKey);

namespace DETAIL {
// The two name tables translated through the given strings (the shared tables use the "keys" table).
std::vector<KeyNameEntry> makeKeyNameTable(const GP::LocalizedStrings* strings);
std::vector<KeyNameEntry> makeModifierPrefixTable(const GP::LocalizedStrings* strings);
} // namespace DETAIL

} // namespace OV::UIA
