// The test program's entry: a QApplication on the offscreen platform unless the caller chose another,
// as the framework needs the Qt application object that the program's main makes. Qt Quick draws with
// its software renderer, so no GPU is needed.
#include <QApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// boost.lockfree's free list reads and writes the link word of a node while another thread may hold a
// stale reference to it; the tagged compare-and-swap that follows throws such a value away (boostorg/
// lockfree issue 78). Only races inside the free list are excused.
extern "C" const char* __tsan_default_suppressions() {
    return "race:boost/lockfree/detail/freelist.hpp\n";
}
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
