// The server's key state through Qt's own connection.
#include "platform/ui/KeyState.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace OV::PLATFORM {

bool keyHeldDown(uint32_t keycode) {
    if (keycode == 0 || keycode > 255) return false;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return false;
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (reply == nullptr) return false;
    const bool down = (reply->keys[keycode / 8] & (1u << (keycode % 8))) != 0;
    std::free(reply);
    return down;
}

} // namespace OV::PLATFORM
