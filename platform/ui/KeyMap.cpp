// Keyboard layouts through libxkbcommon.
#include "platform/ui/KeyMap.h"

#include "platform/ui/XConnection.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <fstream>

namespace OV::PLATFORM {

namespace {

// evdev key codes of the keys whose set-1 scan codes differ (extended keys) or that sit on the keypad.
constexpr uint32_t evdevKeypadFirst = 71; // KEY_KP7 .. KEY_KPDOT (83)
// The range from evdevKeypadFirst is inclusive at both ends and also holds the keypad's minus and
// plus. The asterisk, Num Lock, Enter and slash lie outside it and need constants of their own.
constexpr uint32_t evdevKeypadLast = 83;
constexpr uint32_t evdevKeypadAsterisk = 55;
constexpr uint32_t evdevNumLock = 69;
constexpr uint32_t evdevKeypadEnter = 96;
constexpr uint32_t evdevKeypadSlash = 98;
// The ten codes from here to evdevDelete index navigationScanCodes directly, so the range and the
// table must keep the same length and order.
constexpr uint32_t evdevHome = 102; // KEY_HOME .. KEY_DELETE (111)
constexpr uint32_t evdevDelete = 111;

// KEY_HOME, UP, PAGEUP, LEFT, RIGHT, END, DOWN, PAGEDOWN, INSERT, DELETE as their set-1 codes.
constexpr int32_t navigationScanCodes[] = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83};

// The value of NAME="value" in the Debian keyboard configuration.
std::string systemKeyboardValue(const char* name) {
    // The file is read afresh on each call. If it cannot be opened the loop never runs, and the
    // result is empty just as for a missing name.
    std::ifstream in("/etc/default/keyboard");
    const std::string prefix = std::string(name) + "=";
    for (std::string line; std::getline(in, line);) {
        // The name has to begin the line, which passes over commented-out settings. The first
        // match ends the search.
        if (line.rfind(prefix, 0) != 0) continue;
        std::string value = line.substr(prefix.size());
        // Quotes come off only as a pair: "de" in quotes gives de, while a value that is one lone
        // quote is kept as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

KeyMap::KeyMap() = default;

KeyMap::~KeyMap() {
    // Either pointer may still be null here, since a load can fail before it makes one.
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    if (context_ != nullptr) xkb_context_unref(context_);
}

bool KeyMap::load(const std::string& layout, const std::string& variant) {
    // The old map is dropped before anything can fail, so a failed load leaves no map instead of
    // the previous layout.
    if (keymap_ != nullptr) {
        xkb_keymap_unref(keymap_);
        keymap_ = nullptr;
    }
    // The context outlives the maps: the first load of either kind makes it and later ones use it
    // again.
    if (context_ == nullptr) context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context_ == nullptr) return false;
    std::string chosenLayout = layout;
    std::string chosenVariant = variant;
    std::string model;
    const char* fromEnvironment = std::getenv("XKB_DEFAULT_LAYOUT");
    // The system file is read only if neither the caller nor the environment names a layout. It
    // then replaces the caller's variant too. With the variable set, the names stay null and the
    // library reads the environment itself.
    if (chosenLayout.empty() && (fromEnvironment == nullptr || *fromEnvironment == '\0')) {
        chosenLayout = systemKeyboardValue("XKBLAYOUT");
        chosenVariant = systemKeyboardValue("XKBVARIANT");
        model = systemKeyboardValue("XKBMODEL");
    }
    xkb_rule_names names{};
    names.rules = "evdev";
    // These pointers lead into the local strings, which must stay unchanged until the keymap is
    // compiled. Null asks the library for its own default.
    names.model = model.empty() ? nullptr : model.c_str();
    names.layout = chosenLayout.empty() ? nullptr : chosenLayout.c_str();
    names.variant = chosenLayout.empty() || chosenVariant.empty() ? nullptr : chosenVariant.c_str();
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap_ != nullptr;
}

bool KeyMap::loadFromServer() {
    if (keymap_ != nullptr) {
        xkb_keymap_unref(keymap_);
        keymap_ = nullptr;
    }
    xcb_connection_t* connection = DETAIL::qtConnection();
    if (connection == nullptr) return false;
    if (context_ == nullptr) context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context_ == nullptr) return false;
    // The extension has to be set up on the connection before the keyboard's device id and keymap
    // can be asked for. Zero means failure here, whereas the device id below signals it with a
    // negative number.
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                    nullptr) == 0)
        return false;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return false;
    keymap_ = xkb_x11_keymap_new_from_device(context_, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap_ != nullptr;
}

uint32_t KeyMap::baseKeysym(uint32_t keycode) const {
    if (keymap_ == nullptr) return 0;
    const xkb_keysym_t* symbols = nullptr;
    // Group 0 and level 0 are the key without modifiers. A level may hold several keysyms, of
    // which the first is taken; the array belongs to the keymap and must not be freed.
    const int count = xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, 0, &symbols);
    return count >= 1 && symbols != nullptr ? symbols[0] : 0;
}

uint32_t KeyMap::baseCharacter(uint32_t keycode) const {
    const uint32_t keysym = baseKeysym(keycode);
    return keysym != 0 ? xkb_keysym_to_utf32(keysym) : 0;
}

// Keycodes without a base keysym are skipped. Keys that type nothing, such as Shift, are still
// visited, with character 0.
void KeyMap::forEachKey(const std::function<void(uint32_t, uint32_t, uint32_t)>& visit) const {
    if (keymap_ == nullptr) return;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t keycode = first; keycode <= last && keycode != 0; ++keycode) {
        const uint32_t keysym = baseKeysym(keycode);
        if (keysym != 0) visit(keycode, keysym, xkb_keysym_to_utf32(keysym));
        // Leaving before the increment keeps the counter from wrapping to 0 if the last keycode is
        // the largest 32-bit value.
        if (keycode == last) break;
    }
}

int32_t KeyMap::scanCode(uint32_t keycode) {
    // X keycodes are evdev codes plus 8, so a smaller one would wrap around in the unsigned
    // subtraction.
    if (keycode < 8) return -1;
    const uint32_t evdev = keycode - 8;
    // The added 0x80 keeps keypad keys apart from the navigation keys that share their codes.
    // Keypad 7 is keycode 79, evdev 71, and gives 199; Home is keycode 110, evdev 102, and gives
    // 71.
    if ((evdev >= evdevKeypadFirst && evdev <= evdevKeypadLast) || evdev == evdevKeypadAsterisk ||
        evdev == evdevNumLock)
        return static_cast<int32_t>(evdev) + 0x80;
    // Slash and Enter on the keypad take the codes of their main-block twins, 53 and 28, plus
    // 0x80. Both tests must precede the plain return below, which would otherwise pass 98 and 96
    // through.
    if (evdev == evdevKeypadSlash) return 53 + 0x80;
    if (evdev == evdevKeypadEnter) return 28 + 0x80;
    if (evdev >= evdevHome && evdev <= evdevDelete) return navigationScanCodes[evdev - evdevHome];
    // What is left below 0x80 passes unchanged: keycode 38 is evdev 30 and gives 30.
    if (evdev < 0x80) return static_cast<int32_t>(evdev);
    return -1;
}

} // namespace OV::PLATFORM
