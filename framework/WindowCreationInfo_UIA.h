// The record that describes a window to create, its flag bits, and the point and size types of the
// window operations.
#pragma once

#include "gp/Rect_GP.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace OV::UIA {

class Window;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

namespace ContentFlag {
inline constexpr uint32_t size = 0x1;        // rect width and height are given
inline constexpr uint32_t position = 0x2;    // rect left and top are given
inline constexpr uint32_t clientSize = 0x4;  // the size is the client area's (the frame is added)
inline constexpr uint32_t title = 0x10;      // title given
inline constexpr uint32_t background = 0x20; // background colour given
inline constexpr uint32_t owner = 0x40;      // owner given
inline constexpr uint32_t physicalPosition = 0x80;
inline constexpr uint32_t physicalSize = 0x100;
} // namespace ContentFlag

namespace StyleFlag {
inline constexpr uint32_t fixedSize = 0x1; // standalone main window
inline constexpr uint32_t resizable = 0x2; // normal windows and dialogs
inline constexpr uint32_t noCaption = 0x8;
inline constexpr uint32_t systemMenu = 0x10;   // dialogs only
inline constexpr uint32_t noSystemMenu = 0x20; // normal windows
inline constexpr uint32_t frameless = 0x80;
inline constexpr uint32_t topMost = 0x100;
inline constexpr uint32_t noActivate = 0x200; // replaces every other extended style
inline constexpr uint32_t acceptsDrops = 0x400;
inline constexpr uint32_t layered = 0x1000;
inline constexpr uint32_t topMostToo = 0x2000;
inline constexpr uint32_t deferErase = 0x4000;
inline constexpr uint32_t notToolWindow = 0x8000;
inline constexpr uint32_t zoomWindowItem = 0x20000;
inline constexpr uint32_t showToolbarItem = 0x40000;
} // namespace StyleFlag

// The window option word (Window::setWindowOption), kept by the window and its implementation: one bit per
// input choice of the implementation, in the order of its fields. The word a window starts with is 1.
namespace WindowOption {
inline constexpr uint32_t bringToTopOnRightClick = 0x1; // a right-button press raises the window first
inline constexpr uint32_t reportNonClientClicks = 0x2;
inline constexpr uint32_t altKeyAccelerators = 0x4; // characters typed with Alt also match accelerators
inline constexpr uint32_t initial = bringToTopOnRightClick;
} // namespace WindowOption

struct WindowCreationInfo {
    uint32_t contentFlags = 0;
    uint32_t styleFlags = 0;
    bool hiDpi = false;
    bool mixedHosting = false;
    bool dpiFromOwner = false;
    bool wholeScale = false;
    bool useProcessDpiContext = false;
    GP::Rect rect;
    // UTF-8 with its terminating zero.
    std::vector<char> title;
    uint32_t backgroundColour = 0; // 0x00RRGGBB; 0 is the system window colour
    Window* owner = nullptr;

    // Copies the text with its terminator and sets content flag 0x10.
    void setTitle(const char* text) {
        const char* t = text != nullptr ? text : "";
        title.assign(t, t + std::strlen(t) + 1);
        contentFlags |= ContentFlag::title;
    }
    const char* titleText() const { return title.empty() ? "" : title.data(); }
};

} // namespace OV::UIA
