// The server's key state through Qt's own connection.
#include "platform/ui/KeyState.h"

#include "platform/ui/XConnection.h"

#include <cstdlib>

namespace OV::PLATFORM {

bool keyHeldDown(uint32_t keycode) {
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

} // namespace OV::PLATFORM
