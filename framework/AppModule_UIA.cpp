// The application module's singleton and its attached application.
#include "framework/AppModule_UIA.h"

#include "framework/IApplication_UIA.h"

namespace OV::UIA {

namespace {
AppModule* singleton = nullptr;
}

AppModule::AppModule() {
    if (singleton == nullptr) singleton = this;
}

AppModule::~AppModule() {
    releaseApplication();
    if (singleton == this) singleton = nullptr;
}

AppModule* AppModule::instance() {
    return singleton;
}

bool AppModule::setApplication(IApplication* application) {
    if (application_ != nullptr || application == nullptr) return false;
    application_ = application;
    application->setAppModule(this);
    initResult_ = application->init();
    if (!initResult_) application->exit(false);
    return initResult_;
}

void AppModule::releaseApplication() {
    if (application_ == nullptr) return;
    IApplication* application = application_;
    application->exit(initResult_);
    application->setAppModule(nullptr);
    application_ = nullptr;
    delete application;
}

} // namespace OV::UIA
