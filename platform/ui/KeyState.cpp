// The server's key state through Qt's own connection.
#include "platform/ui/KeyState.h"

#include "platform/ui/XConnection.h"

#include <cstdlib>

namespace OV::PLATFORM {

// Asks the X server over Qt's connection which keys are down at this moment, waiting for the reply
// to each query. The answer is a map with one bit per keycode: 38 is bit 6 of byte 4. One function
// tests a given keycode; the other first reads which keycodes serve as Mod1 and then tests those.
bool keyHeldDown(uint32_t keycode) {
    // The map has 32 bytes, so 255 is the last keycode it can hold.
    if (keycode == 0 || keycode > 255) return false;
    xcb_connection_t* connection = DETAIL::qtConnection();
    if (connection == nullptr) return false;
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (reply == nullptr) return false;
    const bool down = (reply->keys[keycode / 8] & (1u << (keycode % 8))) != 0;
    std::free(reply);
    return down;
}

bool altHeldDown() {
    xcb_connection_t* connection = DETAIL::qtConnection();
    if (connection == nullptr) return false;
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (mapping == nullptr) return false;
    xcb_query_keymap_reply_t* keys =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    bool down = false;
    if (keys != nullptr) {
        // The keycodes of the eight modifiers in order (Shift, Lock, Control, Mod1 ...), so many each.
        constexpr int mod1 = 3;
        const int perModifier = mapping->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
        // With four keycodes per modifier, Mod1 owns entries 12 to 15, so the list needs at least
        // 16. A zero entry is an unused slot.
        if (xcb_get_modifier_mapping_keycodes_length(mapping) >= (mod1 + 1) * perModifier)
            for (int i = mod1 * perModifier; i < (mod1 + 1) * perModifier && !down; ++i)
                down = codes[i] != 0 && (keys->keys[codes[i] / 8] & (1u << (codes[i] % 8))) != 0;
        std::free(keys);
    }
    std::free(mapping);
    return down;
}

} // namespace OV::PLATFORM
