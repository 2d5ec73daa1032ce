// The harness of the GUI tests that need a real X server: the display they run on (the one given in
// OV_TEST_DISPLAY, else an Xvfb of its own on a free display number), input through the XTEST extension
// and pixels read back from the server. Test main thread only.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <string>

#include <sys/types.h>

struct _XDisplay;

namespace OV::TESTING {

// An Xvfb on a display number taken from the pid (the next one when that is in use), 24 bits deep so that
// pixels compare exactly; stopped by its pid.
class XvfbServer {
public:
    ~XvfbServer() { stop(); }
    // Displays 200 to 5199, starting from the pid's own.
    bool start();
    bool startOn(int displayNumber);
    void stop();
    const std::string& display() const { return display_; }

    // The screen's size and depth, as Xvfb's -screen takes it; set before start. The size of the test
    // services' screens by default, which hold the editor at 200 %.
    std::string screen = "2048x1536x24";

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The whole run of a GUI test program: picks the display, points Qt's xcb platform at it, makes the
// QApplication and runs the tests. Without a display every test is skipped with the reason.
int runGuiTests(int argc, char** argv);
// Under CTest's resource allocation (the "displays" resource the services' resource file lists) a test gets
// one display slot, say "id:d2,slots:1": OV_TEST_DISPLAY and OV_TEST_WM_DISPLAY then become the
// slot's displays (OV_TEST_DISPLAY_d2, OV_TEST_WM_DISPLAY_d2), so tests on different slots run side by
// side on displays of their own. A slot the environment names no display for leaves both as they are.
// runGuiTests calls it first; a main that reads those variables before calls it itself.
void useAllocatedDisplays();
// Empty while a display is in use, else why the GUI tests are skipped.
const std::string& guiSkipReason();

// Pointer and keys as the X server sees a user's: XTEST fake input on the test display.
class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;
    bool isOpen() const { return display_ != nullptr; }

    // Screen pixels.
    void moveTo(int x, int y);
    // Relative motion, as a mouse reports it.
    void moveBy(int dx, int dy);
    // 1 left, 2 middle, 3 right, 4/5 wheel up/down, 6/7 wheel left/right.
    void button(unsigned button, bool down);
    void click(unsigned button);
    // An X keycode (evdev code + 8).
    void key(unsigned keycode, bool down);
    // The keycode of a keysym in the server's current map, 0 when none.
    unsigned keycodeOf(unsigned long keysym) const;
    // Sends what is queued and waits until the server has it.
    void sync();

private:
    _XDisplay* display_ = nullptr;
};

// The screen's work area as a desktop's panels announce it (the root's _NET_WORKAREA) while the object
// lives; the property goes again after, and Qt is given up to three seconds to see each change. Where a
// window manager keeps the work area itself nothing is set.
class ScreenWorkArea {
public:
    explicit ScreenWorkArea(const QRect& area);
    ~ScreenWorkArea();
    ScreenWorkArea(const ScreenWorkArea&) = delete;
    ScreenWorkArea& operator=(const ScreenWorkArea&) = delete;
    // Empty when Qt's primary screen has the area, else why not (for a skip).
    const std::string& refusal() const { return refusal_; }

private:
    bool set_ = false;
    std::string refusal_;
};

// The pixels of an X window as the server holds them (XGetImage), opaque; null when it cannot be read.
QImage grabWindow(unsigned long windowId);

} // namespace OV::TESTING
