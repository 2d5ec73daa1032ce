// Key names, accelerator texts and the key tables.
#include "framework/KeyCode_UIA.h"

#include "framework/EventTarget_UIA.h"
#include "gp/LocalizedStrings_GP.h"
#include "platform/ui/KeyMap.h"

#include <QChar>
#include <QString>
#include <Qt>

#include <array>
#include <unordered_map>
#include <utility>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace OV::UIA {

namespace {

// One row of a name table. The English text is both the fallback label and the key under which the
// translation is looked up.
struct NameRow {
    uint32_t code;
    const char* english;
};

// The closing row with code 0 is copied into the finished table like the others, so whoever
// searches the table has to skip code 0.
constexpr NameRow keyNameRows[] = {
    {1, "Esc"},       {2, "BkSp"},     {3, "Tab"},      {4, "CapsLock"}, {5, "Enter"},     {6, "Shift"},
    {7, "Ctrl"},      {8, "Ins"},      {9, "Del"},      {10, "Home"},    {11, "End"},      {12, "PgUp"},
    {13, "PgDn"},     {14, "Up"},      {15, "Down"},    {16, "Left"},    {17, "Right"},    {18, "NumLock"},
    {32, "Space"},    {0x10001, "F1"}, {0x10002, "F2"}, {0x10003, "F3"}, {0x10004, "F4"},  {0x10005, "F5"},
    {0x10006, "F6"},  {0x10007, "F7"}, {0x10008, "F8"}, {0x10009, "F9"}, {0x1000A, "F10"}, {0x1000B, "F11"},
    {0x1000C, "F12"}, {0, ""},
};

// The row order is the order of the prefixes in an accelerator text: Ctrl and Shift together give
// "Ctrl+Shift+" in English. Caps Lock has no row and so never shows.
constexpr NameRow modifierRows[] = {
    {Modifier::ctrl, "Ctrl+"},      {Modifier::alt, "Alt+"},    {Modifier::shift, "Shift+"},
    {Modifier::windowsKey, "Win+"}, {Modifier::keypad, "Num "}, {0, ""},
};

// Copies the rows in order, the closing one included. Without strings the text is the English
// name; the empty name is never looked up.
template <size_t N>
std::vector<KeyNameEntry> makeTable(const NameRow (&rows)[N], const GP::LocalizedStrings* strings) {
    std::vector<KeyNameEntry> table;
    table.reserve(N);
    for (const NameRow& row : rows) {
        KeyNameEntry entry;
        entry.code = row.code;
        entry.english = row.english;
        entry.text = strings != nullptr && *row.english != '\0' ? std::string(strings->find(row.english))
                                                                : std::string(row.english);
        table.push_back(std::move(entry));
    }
    return table;
}

// The "keys" translations of the current language, loaded once.
const GP::LocalizedStrings& keyStrings() {
    static const GP::LocalizedStrings strings("keys");
    return strings;
}

// A keypad key's code is its character plus the keypad bit, which keeps the keypad's 7 apart from
// the 7 of the top row.
constexpr uint32_t kp(char c) {
    return Modifier::keypad | static_cast<uint32_t>(c);
}

// Keysyms with a code of their own, whatever the layout.
const std::pair<uint32_t, uint32_t> defaultKeysymRows[] = {
    {XKB_KEY_BackSpace, KeyCode::backspace},
    {XKB_KEY_Tab, KeyCode::tab},
    {XKB_KEY_ISO_Left_Tab, KeyCode::tab},
    {XKB_KEY_Return, KeyCode::enter},
    {XKB_KEY_KP_Enter, KeyCode::enter},
    {XKB_KEY_Escape, KeyCode::escape},
    {XKB_KEY_Prior, KeyCode::pageUp},
    {XKB_KEY_Next, KeyCode::pageDown},
    {XKB_KEY_End, KeyCode::end},
    {XKB_KEY_Home, KeyCode::home},
    {XKB_KEY_Left, KeyCode::left},
    {XKB_KEY_Up, KeyCode::up},
    {XKB_KEY_Right, KeyCode::right},
    {XKB_KEY_Down, KeyCode::down},
    {XKB_KEY_Insert, KeyCode::insert},
    {XKB_KEY_Delete, KeyCode::del},
    // The keypad's own navigation keys (Num Lock off) are the navigation keys.
    {XKB_KEY_KP_Prior, KeyCode::pageUp},
    {XKB_KEY_KP_Next, KeyCode::pageDown},
    {XKB_KEY_KP_End, KeyCode::end},
    {XKB_KEY_KP_Home, KeyCode::home},
    {XKB_KEY_KP_Left, KeyCode::left},
    {XKB_KEY_KP_Up, KeyCode::up},
    {XKB_KEY_KP_Right, KeyCode::right},
    {XKB_KEY_KP_Down, KeyCode::down},
    {XKB_KEY_KP_Insert, KeyCode::insert},
    {XKB_KEY_KP_Delete, KeyCode::del},
    {XKB_KEY_KP_0, kp('0')},
    {XKB_KEY_KP_1, kp('1')},
    {XKB_KEY_KP_2, kp('2')},
    {XKB_KEY_KP_3, kp('3')},
    {XKB_KEY_KP_4, kp('4')},
    {XKB_KEY_KP_5, kp('5')},
    {XKB_KEY_KP_6, kp('6')},
    {XKB_KEY_KP_7, kp('7')},
    {XKB_KEY_KP_8, kp('8')},
    {XKB_KEY_KP_9, kp('9')},
    {XKB_KEY_KP_Multiply, kp('*')},
    {XKB_KEY_KP_Add, kp('+')},
    {XKB_KEY_KP_Subtract, kp('-')},
    {XKB_KEY_KP_Decimal, kp(',')},
    {XKB_KEY_KP_Separator, kp(',')},
    {XKB_KEY_KP_Divide, kp('/')},
    {XKB_KEY_F1, 0x10001},
    {XKB_KEY_F2, 0x10002},
    {XKB_KEY_F3, 0x10003},
    {XKB_KEY_F4, 0x10004},
    {XKB_KEY_F5, 0x10005},
    {XKB_KEY_F6, 0x10006},
    {XKB_KEY_F7, 0x10007},
    {XKB_KEY_F8, 0x10008},
    {XKB_KEY_F9, 0x10009},
    {XKB_KEY_F10, 0x1000A},
    {XKB_KEY_F11, 0x1000B},
    {XKB_KEY_F12, 0x1000C},
    {XKB_KEY_Num_Lock, KeyCode::numLock},
};

// Two keysym maps: `defaults` holds the fixed codes that no layout changes, `current` those same
// codes plus the characters of the layout last read. `position` goes by scan code and does not
// depend on the layout.
struct KeyTables {
    bool built = false;
    std::array<int32_t, 256> position{};
    std::unordered_map<uint32_t, int32_t> defaults;
    std::unordered_map<uint32_t, int32_t> current;
    // X keycode -> the upper-cased character its key types without modifiers.
    std::unordered_map<uint32_t, int32_t> characterOfKey;
};

KeyTables& tables() {
    static KeyTables t;
    return t;
}

// Writes the codes to consecutive scan codes: first 71 with {10, 14, 12} sets 71 to Home, 72 to Up
// and 73 to PgDn.
void setPositions(std::array<int32_t, 256>& p, int first, std::initializer_list<int32_t> codes) {
    for (int32_t code : codes)
        p[static_cast<size_t>(first++)] = code;
}

// The code of each scan code by its place on the keyboard, with US letter positions whatever the
// layout. Scan codes that are not set here stay -1, for example 42, between the row that ends at
// 41 and the backslash at 43.
void fillPositionTable(std::array<int32_t, 256>& p) {
    p.fill(-1);
    p[1] = 1;
    setPositions(p, 2, {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 2, 3});
    setPositions(p, 16, {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', 5});
    setPositions(p, 30, {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', '"', '~'});
    p[43] = '\\';
    setPositions(p, 44, {'Z', 'X', 'C', 'V', 'B', 'N', 'M', ',', '.', '/'});
    p[57] = 32;
    // Scan codes 59 to 68 are F1 to F10: i = 9 puts 0x1000A at 68. F11 and F12 do not follow on
    // and are set on their own below.
    for (int i = 0; i < 10; ++i)
        p[static_cast<size_t>(59 + i)] = 0x10001 + i;
    setPositions(p, 71, {10, 14, 12});
    p[75] = 16;
    p[77] = 17;
    setPositions(p, 79, {11, 15, 13, 8, 9});
    p[87] = 0x1000B;
    p[88] = 0x1000C;
    p[181] = static_cast<int32_t>(kp('/'));
    p[183] = static_cast<int32_t>(kp('*'));
    p[197] = 18;
    // Thirteen keys from 199 to 211, so the last one, the keypad's comma, lands on 211.
    setPositions(p, 199,
                 {int32_t(kp('7')), int32_t(kp('8')), int32_t(kp('9')), int32_t(kp('-')), int32_t(kp('4')),
                  int32_t(kp('5')), int32_t(kp('6')), int32_t(kp('+')), int32_t(kp('1')), int32_t(kp('2')),
                  int32_t(kp('3')), int32_t(kp('0')), int32_t(kp(','))});
}

} // namespace

std::vector<KeyNameEntry> DETAIL::makeKeyNameTable(const GP::LocalizedStrings* strings) {
    return makeTable(keyNameRows, strings);
}

std::vector<KeyNameEntry> DETAIL::makeModifierPrefixTable(const GP::LocalizedStrings* strings) {
    return makeTable(modifierRows, strings);
}

const std::vector<KeyNameEntry>& keyName() {
    // Translated at the first call and kept for the rest of the process, so the returned reference
    // stays valid.
    static const std::vector<KeyNameEntry> table = DETAIL::makeKeyNameTable(&keyStrings());
    return table;
}

const std::vector<KeyNameEntry>& modifierPrefixTable() {
    static const std::vector<KeyNameEntry> table = DETAIL::makeModifierPrefixTable(&keyStrings());
    return table;
}

std::string acceleratorText(uint32_t keyCode) {
    // Modifiers alone give an empty text. With a key part, the prefixes come first, then the key's
    // name: Ctrl with code 1 reads "Ctrl+Esc" in English. A code without a name falls through to
    // its character.
    const uint32_t keyPart = keyCode & KeyCode::keyPartMask;
    if (keyPart == 0) return {};
    std::string text;
    for (const KeyNameEntry& prefix : modifierPrefixTable())
        if (prefix.code != 0 && (keyCode & prefix.code) != 0) text += prefix.text;
    for (const KeyNameEntry& name : keyName()) {
        if (name.code != 0 && name.code == keyPart) {
            text += name.text;
            return text;
        }
    }
    // The low byte as one character (Latin-1, as UTF-8).
    text += QString(QChar(static_cast<char16_t>(keyCode & 0xFF))).toStdString();
    return text;
}

// Only the first call has an effect; a later one returns even when it brings another layout.
// rebuildKeyCharacterCache is the way to take over a new layout.
void buildKeyTables(const PLATFORM::KeyMap* layout) {
    KeyTables& t = tables();
    if (t.built) return;
    fillPositionTable(t.position);
    t.defaults.clear();
    for (const auto& [keysym, code] : defaultKeysymRows)
        t.defaults[keysym] = static_cast<int32_t>(code);
    t.built = true;
    if (layout != nullptr) {
        rebuildKeyCharacterCache(*layout);
    } else {
        // Without a layout from the caller, the live one of the system is read.
        PLATFORM::KeyMap system;
        system.loadLive();
        rebuildKeyCharacterCache(system);
    }
}

bool keyTablesBuilt() {
    return tables().built;
}

void rebuildKeyCharacterCache(const PLATFORM::KeyMap& layout) {
    KeyTables& t = tables();
    // Starting over from the defaults drops the characters of the previous layout.
    t.current = t.defaults;
    t.characterOfKey.clear();
    layout.forEachKey([&t](uint32_t keycode, uint32_t keysym, uint32_t character) {
        // Control characters come from keys of the default table (Enter, Tab, Esc, ...).
        if (character < 0x20 || character == 0x7F || character > 0xFFFF) return;
        // Letters are kept in upper case, as in the position table: a key that types 'a' (0x61)
        // gets code 0x41.
        const auto upper = static_cast<int32_t>(QChar::toUpper(character));
        // emplace leaves an existing entry alone, so a default code wins over the layout's
        // character, and the first key reported for a keysym wins over later ones.
        t.current.emplace(keysym, upper);
        t.characterOfKey.emplace(keycode, upper);
    });
}

uint32_t modifierBits(bool shift, bool ctrl, bool alt, bool windowsKey, bool capsLockOn) {
    uint32_t bits = 0;
    if (shift) bits |= Modifier::shift;
    if (ctrl) bits |= Modifier::ctrl;
    if (alt) bits |= Modifier::alt;
    if (capsLockOn) bits |= Modifier::capsLock;
    // The Windows key counts only together with another modifier, Caps Lock included; alone it
    // gives 0. This test must therefore stay after the others.
    if (windowsKey && bits != 0) bits |= Modifier::windowsKey;
    return bits;
}

namespace {

// Latin-1 keysyms are their characters; others of the Unicode range carry 0x01000000.
uint32_t lowerCaseKeysym(uint32_t keysym) {
    // The range covers A to Z and the accented Latin-1 capitals: 0x41 becomes 0x61, 0xC4 becomes
    // 0xE4. Characters in it without a lower case come back unchanged.
    if (keysym >= 0x41 && keysym <= 0xDE) return QChar::toLower(keysym);
    if ((keysym & 0xFF000000u) == 0x01000000u) {
        const char32_t cp = keysym & 0x00FFFFFFu;
        // The prefix is put back after the change: 0x01000416 becomes 0x01000436. Characters above
        // 0xFFFF stay as they are, since the tables hold none.
        if (cp <= 0xFFFF) return 0x01000000u | QChar::toLower(cp);
    }
    return keysym;
}

} // namespace

// Finds the key code through a chain of lookups, from the exact keysym down to Qt's key, and the
// position code from the X keycode alone. A modifier key pressed by itself gets neither.
KeyPress keyPressCodes(uint32_t xKeycode, uint32_t keysym, uint32_t qtKey, bool keypad) {
    KeyPress out;
    if (isModifierKey(qtKey)) return out;
    const KeyTables& t = tables();
    int32_t part = -1;
    // Keys with a code of their own follow the keysym (the keypad's digits depend on Num Lock); the others
    // take the character of the unmodified key, so that Shift+1 is still '1'.
    // The server's layout may differ from the one the tables were built from: its keysym, in lower case
    // when Shift or Caps Lock made it upper case, names the character first.
    const uint32_t lower = lowerCaseKeysym(keysym);
    if (const auto special = t.defaults.find(keysym); special != t.defaults.end()) {
        part = special->second;
    } else if (const auto current = t.current.find(keysym); current != t.current.end()) {
        part = current->second;
    } else if (const auto lowered = t.current.find(lower); lowered != t.current.end()) {
        // Shift+A arrives as keysym 0x41, while a layout whose key types 'a' is listed under 0x61;
        // the lower-case keysym finds it and gives 'A'.
        part = lowered->second;
    } else if (const auto key = t.characterOfKey.find(xKeycode); key != t.characterOfKey.end()) {
        // Shift+1 on a US layout arrives as '!', which no key types unmodified, so the keycode
        // leads back to '1'.
        part = key->second;
    } else if (qtKey >= 0x20 && qtKey <= 0xFFFF && qtKey != 0x7F) {
        // Keys without X keycode (synthesised input): Qt's key is the character for printable keys.
        part = static_cast<int32_t>(QChar::toUpper(static_cast<char32_t>(qtKey)));
    }
    // No match leaves -1, which becomes 0, the code for no key.
    out.keyCode = part > 0 ? static_cast<uint32_t>(part) : 0;
    // Keypad digits have the bit already; this adds it to keys such as the keypad's Enter, whose
    // table code is the plain one. A code of 0 stays 0, so that an unknown key does not look like
    // a known one.
    if (keypad && out.keyCode != 0) out.keyCode |= Modifier::keypad;
    out.positionCode = positionCode(PLATFORM::KeyMap::scanCode(xKeycode));
    return out;
}

// Num Lock is not among them, because it has a key code of its own.
bool isModifierKey(uint32_t qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

int32_t positionCode(int32_t scanCode) {
    // Before the tables are built the array holds zeros, not -1, so the built flag has to be
    // checked as well as the range.
    if (scanCode < 0 || scanCode > 255 || !tables().built) return -1;
    return tables().position[static_cast<size_t>(scanCode)];
}

int32_t defaultKeyCode(uint32_t keysym) {
    const auto& d = tables().defaults;
    const auto found = d.find(keysym);
    return found != d.end() ? found->second : -1;
}

// Looks up the exact keysym without the lower-casing of keyPressCodes, so a keysym changed by
// Shift can give -1 here although the key press itself has a code.
int32_t currentKeyCode(uint32_t keysym) {
    const auto& c = tables().current;
    const auto found = c.find(keysym);
    return found != c.end() ? found->second : -1;
}

} // namespace OV::UIA
