// Qt's own connection to the X server, for the few requests Qt has no call for. Main thread.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace OV::PLATFORM::DETAIL {

// Null off X11 (the offscreen platform, no application yet).
xcb_connection_t* qtConnection();
// The first screen's root window; 0 without a connection.
xcb_window_t rootWindow(xcb_connection_t* connection);
// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name);

} // namespace OV::PLATFORM::DETAIL
