// The form side of the GUI test harness: a framework window on the test display whose forms sit in a
// form manager, painted into a back-buffer picture that the window shows; form ticks are stepped by the
// test, so a test decides when dirty areas reach the screen. Also picture strips with one solid colour
// per frame, so that a screenshot tells which frame is shown. Test main thread only.
#pragma once

#include "framework/Picture_UIA.h"
#include "framework/Window_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <cstdint>
#include <vector>

namespace OV::TESTING {

// Forms at their entries' places in the window; the keyboard focus is the last control given it.
class WindowFormManager : public ZGL::FormManager {
public:
    void onControlEnabledChanged(ZGL::Control* control) override;
    void onControlVisibilityChanged(ZGL::Control* control) override;
    void setFocusControl(ZGL::Control* control, ZGL::Form* form, bool focused) override;
    void setPopupControl(ZGL::Control* control, bool shown) override { (void)control, (void)shown; }
    void setPopupControlReleasingFocus(ZGL::Control* control, bool shown) override {
        (void)control, (void)shown;
    }
    void rectToScreen(ZGL::Form* form, GP::Rect& r) override { rectToContainer(form, r); }
    void rectToWindow(ZGL::Form* form, GP::Rect& r) override { rectToContainer(form, r); }
    bool rectToFrame(ZGL::Form* form, GP::Rect& r) override;
    void pointToScreen(ZGL::Form* form, ZGL::Point& p) override { pointToContainer(form, p); }
    void pointToWindow(ZGL::Form* form, ZGL::Point& p) override { pointToContainer(form, p); }
    bool pointToFrame(ZGL::Form* form, ZGL::Point& p) override;
    void pointToOverlay(ZGL::Form* form, ZGL::Point& p) override { pointToContainer(form, p); }
    void rectToOverlay(ZGL::Form* form, GP::Rect& r) override { rectToContainer(form, r); }

    ZGL::Control* focusControl = nullptr;
};

class FormWindow : public UIA::Window {
public:
    FormWindow() = default;
    ~FormWindow() override;

    // A client window of that size at that screen place, shown and exposed; false when it could not be.
    bool open(int32_t x, int32_t y, int32_t width, int32_t height);
    // One form tick: the timer to the shown forms, their dirty areas painted into the back buffer and the
    // window asked to show them; waits until the window has painted.
    void tick();
    // The X window id, for grabWindow.
    unsigned long windowId() const;

    bool onEvent(uint32_t id, UIA::EventData* data) override;

    WindowFormManager forms;
    UIA::Picture backBuffer;
    int paints = 0;
};

// Frames stacked top to bottom, frame i filled with colours[i]; opaque.
void makeColourStrip(UIA::Picture& picture, int32_t frameWidth, int32_t frameHeight,
                     const std::vector<uint32_t>& colours);

} // namespace OV::TESTING
