// The test program's entry: the Qt application object and the framework's cross-thread event queue,
// which the host posts its device events to; the tests drain the queue themselves.
#include "framework/AsyncEventTarget_UIA.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// boost.lockfree's free list reads and writes the link word of a node while another thread may hold a
// stale reference to it; the tagged compare-and-swap that follows throws such a value away (boostorg/
// lockfree issue 78). Only races inside the free list are excused.
extern "C" const char* __tsan_default_suppressions() {
    return "race:boost/lockfree/detail/freelist.hpp\n";
}
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every host finds no JACK server unless its test starts one and makes it the default, whatever
    // server the environment names.
    setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1);
    QCoreApplication app(argc, argv);
    if (!OV::UIA::createAsyncEventWindow(false)) return 2;
    const int result = RUN_ALL_TESTS();
    OV::UIA::destroyAsyncEventWindow();
    return result;
}
