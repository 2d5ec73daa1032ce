// The keyboard layout as libxkbcommon compiles it, from the X server's own keymap or from layout names:
// which keysym and character each key gives without modifiers, and the key's position as a PC scan code.
// Main thread; one object per layout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct xkb_context;
struct xkb_keymap;

namespace OV::PLATFORM {

class KeyMap {
public:
    KeyMap();
    ~KeyMap();
    KeyMap(const KeyMap&) = delete;
    KeyMap& operator=(const KeyMap&) = delete;

    // Compiles the layout (and variant) with the evdev rules. An empty layout takes the XKB_DEFAULT_*
    // variables, else the system keyboard of /etc/default/keyboard, else the library's default ("us").
    // False (and no map) when the names cannot be compiled.
    bool load(const std::string& layout = {}, const std::string& variant = {});
    // The keymap the X server holds now for the core keyboard (the live layout, with every option and
    // change made since the session began), read through Qt's connection. False (and no map) off X11 or
    // without the server's keyboard extension.
    bool loadFromServer();
    // The server's keymap where there is one, else the system's layout (load with no names).
    bool loadLive() { return loadFromServer() || load(); }
    bool isLoaded() const { return keymap_ != nullptr; }

    // For an X keycode (evdev code + 8): the keysym of the first group's first level, 0 when none.
    uint32_t baseKeysym(uint32_t keycode) const;
    // The character (UTF-32) that keysym types, 0 for keys that type none.
    uint32_t baseCharacter(uint32_t keycode) const;
    // Every key of the map, in keycode order.
    void
    forEachKey(const std::function<void(uint32_t keycode, uint32_t keysym, uint32_t character)>& visit) const;

    // The PC (set 1) scan code of an X keycode, with 0x80 added for keypad keys; -1 for keys outside
    // that set.
    static int32_t scanCode(uint32_t keycode);

private:
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};

} // namespace OV::PLATFORM
