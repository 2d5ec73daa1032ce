// The window manager's stacking list and the layer properties of client windows, read from the server.
#include "platform/ui/WindowStack.h"

#include "platform/ui/XConnection.h"

#include <algorithm>
#include <cstdlib>

namespace OV::PLATFORM {

namespace {

// A window manager lists a few hundred windows at most; a longer answer is cut there.
constexpr uint32_t maxWords = 65536;

// The 32-bit items of a property, empty when it is missing or of another type or format.
std::vector<uint32_t> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                 xcb_atom_t type) {
    std::vector<uint32_t> out;
    if (connection == nullptr || window == 0 || name == XCB_ATOM_NONE) return out;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, maxWords), nullptr);
    if (reply == nullptr) return out;
    if (reply->format == 32 && reply->type == type) {
        const int length = xcb_get_property_value_length(reply);
        const auto* words = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        if (length > 0 && words != nullptr) out.assign(words, words + length / 4);
    }
    std::free(reply);
    return out;
}

bool contains(const std::vector<uint32_t>& items, uint32_t item) {
    return item != XCB_ATOM_NONE && std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

std::vector<uint32_t> stackingOrder() {
    xcb_connection_t* connection = DETAIL::qtConnection();
    if (connection == nullptr) return {};
    return property32(connection, DETAIL::rootWindow(connection),
                      DETAIL::atom(connection, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

WindowLayerTraits layerTraits(uint32_t window) {
    WindowLayerTraits traits;
    xcb_connection_t* connection = DETAIL::qtConnection();
    if (connection == nullptr || window == 0) return traits;
    traits.keptAbove =
        contains(property32(connection, window, DETAIL::atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM),
                 DETAIL::atom(connection, "_NET_WM_STATE_ABOVE"));
    traits.utility = contains(
        property32(connection, window, DETAIL::atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM),
        DETAIL::atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY"));
    // WM_HINTS: flags, then the input hint, which counts only with the flag's bit 0.
    const std::vector<uint32_t> hints = property32(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    traits.takesNoFocus = hints.size() >= 2 && (hints[0] & 1u) != 0 && hints[1] == 0;
    return traits;
}

} // namespace OV::PLATFORM
