// The entry of the out-of-process tests of the built program: the GUI test harness picks the display
// (an Xvfb of its own unless OV_TEST_DISPLAY names one), which the program under test then runs on. A
// display with a window manager (OV_TEST_WM_DISPLAY) comes first: the program meets one on a desktop.
#include "testing/GuiTestHarness.h"

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    OV::TESTING::useAllocatedDisplays();
    if (const char* managed = std::getenv("OV_TEST_WM_DISPLAY"); managed != nullptr && *managed != '\0')
        ::setenv("OV_TEST_DISPLAY", managed, 1);
    return OV::TESTING::runGuiTests(argc, argv);
}
