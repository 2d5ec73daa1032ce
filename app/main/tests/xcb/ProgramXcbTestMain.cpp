// The entry of the out-of-process tests of the built program: the GUI test harness picks the display
// (an Xvfb of its own unless OV_TEST_DISPLAY names one), which the program under test then runs on.
#include "testing/GuiTestHarness.h"

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    return OV::TESTING::runGuiTests(argc, argv);
}
