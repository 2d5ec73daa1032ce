// The process's start and end. Main thread.
#include "app/main/AppModuleStartup_HALVION.h"

#include "app/common/ShowErrorText.h"
#include "framework/AppModule_UIA.h"
#include "framework/DpiAwareness_UIA.h"
#include "framework/IApplication_UIA.h"

#include <QApplication>
#include <QEvent>

#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>

std::unique_ptr<QApplication> AppModuleStartup::qtApplication;

namespace {

void flushDeferredDeletes() {
    // The null receiver means every object with a pending deleteLater(), not just one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool moduleEnded = false;

} // namespace

void AppModuleStartup::init(int& argc, char** argv) {
    // Qt sets the numeric locale from the environment; number texts here are always the C locale's.
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale() call may overwrite the buffer that the returned pointer
    // refers to.
    const std::string savedNumeric = numeric != nullptr ? numeric : "C";
    // An application object that already exists is used but not owned: qtApplication stays empty,
    // so end() does not delete it.
    if (QCoreApplication::instance() == nullptr) qtApplication = std::make_unique<QApplication>(argc, argv);
    OV::UIA::initProcessDpiContext();
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    // Gives null also when the existing instance is a plain QCoreApplication.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr) throw std::runtime_error("Cannot create QApplication singleton");
    QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                     &QApplication::closeAllWindows);
    QCoreApplication::setApplicationName("Halvion");
    // Rearms end(), so that a start after an earlier end gets its own exitInstance().
    moduleEnded = false;
    if (!OV::UIA::AppModule::startup()) throw std::runtime_error("AppModuleStartup::init failed");
}

void AppModuleStartup::end() {
    if (!moduleEnded) {
        // Set before the call, so an end() reached from within exitInstance() does not enter it
        // again.
        moduleEnded = true;
        OV::UIA::AppModule::exitInstance();
    }
    // Must come before the reset, while the Qt application still exists.
    flushDeferredDeletes();
    qtApplication.reset();
}

int AppModuleStartup::run(int& argc, char** argv) {
    try {
        init(argc, argv);
    } catch (const std::exception& error) {
        // Shown before end(), which destroys the owned Qt application.
        OV::showErrorText(error.what());
        end();
        return 1;
    }
    int result = -1;
    OV::UIA::AppModule* module = OV::UIA::AppModule::instance();
    if (module != nullptr && module->application() != nullptr) {
        try {
            result = module->application()->run();
        } catch (...) {
            // The module is ended first, then the exception goes on to the caller instead of
            // becoming a result.
            end();
            throw;
        }
    }
    end();
    return result;
}
