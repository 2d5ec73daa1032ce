// The entry of the browser control tests that need a real X server: the GUI test harness picks the display
// (an Xvfb of its own unless OV_TEST_DISPLAY names one) and runs the tests on Qt's xcb platform there.
#include "testing/GuiTestHarness.h"

#include <cstdlib>

// Leak checker settings (read only under LeakSanitizer). Qt's xcb platform talks to the session bus, and
// libdbus keeps a buffer of that until the process ends.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    // The editor's Qt Quick scene on Qt's software renderer, as on machines without a GPU: its pixels
    // are the same on every test machine.
    ::setenv("QT_QUICK_BACKEND", "software", 0);
    return OV::TESTING::runGuiTests(argc, argv);
}
