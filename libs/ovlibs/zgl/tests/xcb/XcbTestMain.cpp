// The control library's tests on a real X server: the harness picks the display and runs them. Qt Quick
// frames are drawn by Qt Quick's software renderer.
#include "testing/GuiTestHarness.h"

#include <QtGlobal>

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    return OV::TESTING::runGuiTests(argc, argv);
}
