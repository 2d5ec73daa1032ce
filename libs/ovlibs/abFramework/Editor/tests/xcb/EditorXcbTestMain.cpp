// The entry of the editor tests, which need a real X server: the GUI test harness picks the display (an
// Xvfb of its own unless OV_TEST_DISPLAY names one) and runs the tests on Qt's xcb platform there.
#include "testing/GuiTestHarness.h"

#include <QtGlobal>

// Leak checker settings (read only under LeakSanitizer). Once widgets with a menu bar appear, Qt's xcb
// platform talks to the session bus, and libdbus keeps a buffer of that until the process ends.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    // Qt Quick's software renderer: no GPU is needed, and what it draws is exact.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    return OV::TESTING::runGuiTests(argc, argv);
}
