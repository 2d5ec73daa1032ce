// Qt's connection, the root window and atoms.
#include "platform/ui/XConnection.h"

#include <QGuiApplication>

#include <cstdlib>

namespace OV::PLATFORM::DETAIL {

// Hands out the X connection that Qt owns, which callers must not close, with lookups of the root
// window and of atoms. Off X11 or before the application exists the connection is null.
xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    if (connection == nullptr) return 0;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Only the first screen's root is used.
    return screens.rem > 0 ? screens.data->root : 0;
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request gets no reply.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

} // namespace OV::PLATFORM::DETAIL
