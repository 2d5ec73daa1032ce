// The entry of the dialog tests, which need a real X server: the GUI test harness picks the display (an
// Xvfb of its own unless OV_TEST_DISPLAY names one) and runs the tests on Qt's xcb platform there.
#include "testing/GuiTestHarness.h"

int main(int argc, char** argv) {
    return OV::TESTING::runGuiTests(argc, argv);
}
