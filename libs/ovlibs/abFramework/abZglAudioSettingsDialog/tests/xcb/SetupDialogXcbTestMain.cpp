// The settings dialog's tests on a real X server: the harness picks the display and runs them.
#include "testing/GuiTestHarness.h"

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    return OV::TESTING::runGuiTests(argc, argv);
}
