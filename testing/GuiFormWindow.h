// The form side of the GUI test harness: a window frame (the library's Window<ChildWindow>) covering a
// top-level framework window on the test display, with its form manager. The frame's repaint timer runs
// on a timer manager of the harness's own whose ticks the test steps, so a test decides when dirty areas
// reach the screen. Also picture strips with one solid colour per frame, so that a screenshot tells
// which frame is shown. Test main thread only.
#pragma once

#include "framework/EventTimerManager_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/Window_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Window_ZGL.h"

#include <cstdint>
#include <vector>

namespace OV::TESTING {

class FormWindow : public ZGL::Window<UIA::ChildWindow> {
public:
    FormWindow();
    // The window goes before the manager and the timers it uses.
    ~FormWindow() override;

    // The host window with that client size at that screen place and the frame over all of it, shown
    // and exposed; false when they could not be made.
    bool open(int32_t x, int32_t y, int32_t width, int32_t height);
    // One stepped tick of the frame's timer; when it painted anything, waits until the window has shown
    // it. True when something was painted.
    bool tick();
    // The X window id of the frame, for grabWindow.
    unsigned long windowId() const;

    bool onEvent(uint32_t id, UIA::EventData* data) override;

    UIA::EventTimerManager timers;
    UIA::Window host;
    ZGL::FormManager forms;
    int paints = 0;
};

// Frames stacked top to bottom, frame i filled with colours[i]; opaque.
void makeColourStrip(UIA::Picture& picture, int32_t frameWidth, int32_t frameHeight,
                     const std::vector<uint32_t>& colours);

} // namespace OV::TESTING
