// What a window manager that follows the desktop conventions publishes of the stacking order: the client
// windows it manages, bottom first (the root's _NET_CLIENT_LIST_STACKING), and the properties of a client
// window that tell its layer (kept above, a utility window, one that never takes the keyboard). Main thread
// (Qt's connection to the server).
#pragma once

#include <cstdint>
#include <vector>

namespace OV::PLATFORM {

// Bottom first; empty off X11 or when no window manager publishes the list.
std::vector<uint32_t> stackingOrder();

struct WindowLayerTraits {
    bool keptAbove = false;    // _NET_WM_STATE_ABOVE
    bool utility = false;      // _NET_WM_WINDOW_TYPE_UTILITY
    bool takesNoFocus = false; // WM_HINTS with the input hint off
};
WindowLayerTraits layerTraits(uint32_t window);

} // namespace OV::PLATFORM
