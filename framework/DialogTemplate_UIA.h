// The in-memory description of a modal dialog as the window system's dialog manager takes it: a template
// with the dialog's style, its position and size in dialog units and its title, and no controls (the
// framework draws the whole content). Dialog units follow from the dialog font's average character size:
// a horizontal unit is a quarter of the average character width, a vertical one an eighth of the character
// height. Main thread.
#pragma once

#include "framework/WindowCreationInfo_UIA.h"

#include <cstdint>
#include <string>
#include <vector>

class QFont;

namespace OV::UIA {

// The template's style bits.
namespace DialogStyle {
inline constexpr uint32_t popup = 0x80000000;      // no caption (style flag 0x8)
inline constexpr uint32_t caption = 0x00C00000;    // title bar with border
inline constexpr uint32_t systemMenu = 0x00080000; // close box (style flag 0x10)
inline constexpr uint32_t thickFrame = 0x00040000; // resizable (style flag 0x2 without 0x80)
inline constexpr uint32_t modalFrame = 0x00000080; // a fixed dialog frame
inline constexpr uint32_t centre = 0x00000800;     // centred, as no position is given
} // namespace DialogStyle

// The dialog base units in pixels: the dialog font's average character width and its height.
struct DialogBaseUnits {
    int32_t width = 8;
    int32_t height = 16;
};
// Of the application's font, which framework dialogs show their texts in.
DialogBaseUnits dialogBaseUnits();
// The average width is half of the 52 Latin letters' advance over 26, rounded up ((advance / 26 + 1) / 2).
DialogBaseUnits dialogBaseUnits(const QFont& font);

struct DialogTemplate {
    // A title is cut at this many UTF-16 units (not inside a surrogate pair).
    static constexpr size_t maxTitle = 256;

    uint32_t style = 0;
    uint32_t extendedStyle = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 100;
    int16_t cy = 100;
    std::u16string title;

    // The template's bytes, little-endian: style, extended style, control count 0, x, y, cx, cy, an empty
    // menu and an empty class entry, the title with its terminating zero.
    std::vector<uint8_t> bytes() const;
    std::string titleUtf8() const;
};

// From the record a dialog is made of: the owner's client-area origin (logical) places a position given with
// an owner; frame is what the window frame adds around a client area (left, top, right, bottom), for a size
// that is not a client size.
DialogTemplate buildDialogTemplate(const WindowCreationInfo& copy, DialogBaseUnits units,
                                   Point ownerClientOrigin, const GP::Rect& frame);

} // namespace OV::UIA
