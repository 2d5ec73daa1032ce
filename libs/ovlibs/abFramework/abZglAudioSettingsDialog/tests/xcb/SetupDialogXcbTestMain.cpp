// The settings dialog's tests on a real X server: the harness picks the display and runs them; no JACK
// server but the tests' own.
#include "testing/GuiTestHarness.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    // Every host finds no JACK server unless its test starts one and makes it the default, whatever
    // server the environment names.
    setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1);
    return OV::TESTING::runGuiTests(argc, argv);
}
