// The process's start and end around the application module: the Qt application object, the module's
// start, the main loop and the reverse-order end. A start that fails is shown to the user (box and
// stderr), what had started is ended, and the process ends with 1. Main thread.
#pragma once

#include <memory>

class QApplication;

class AppModuleStartup {
public:
    // Creates the Qt application object and starts the module. Throws std::runtime_error
    // "Cannot create QApplication singleton" or "AppModuleStartup::init failed".
    static void init(int& argc, char** argv);
    // The whole life of the program: start, main loop, end. Answers the loop's result, -1 without an
    // application, 1 when the start failed.
    static int run(int& argc, char** argv);
    // Ends the module (once) and flushes Qt's deferred deletions, then removes the Qt application.
    static void end();

private:
    static std::unique_ptr<QApplication> qtApplication;
};
