// The entry of the form tests that need a real X server: the GUI test harness picks the display (an Xvfb of
// its own unless OV_TEST_DISPLAY names one) and runs the tests on Qt's xcb platform there.
#include "testing/GuiTestHarness.h"

// Leak checker settings (read only under LeakSanitizer). Qt's xcb platform talks to the session bus, and
// libdbus keeps a buffer of that until the process ends.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    return OV::TESTING::runGuiTests(argc, argv);
}
