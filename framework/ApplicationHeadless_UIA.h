// The application object of a program without windows: Qt's core loop as the main loop, callables run
// on the main thread through it. It builds no screen list and owns no window. Main thread only, except
// executeAsync, which any thread may call.
#pragma once

#include "framework/IApplication_UIA.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QObject;

namespace OV::UIA {

class ApplicationHeadless : public IApplication {
public:
    ApplicationHeadless();
    // Delayed callables still armed are destroyed without being called.
    ~ApplicationHeadless() override;
    ApplicationHeadless(const ApplicationHeadless&) = delete;
    ApplicationHeadless& operator=(const ApplicationHeadless&) = delete;

    void setAppModule(AppModule* module) override { appModule_ = module; }
    AppModule* appModule() const { return appModule_; }
    // Qt's loop until quit; -1 without a Qt application object.
    int run() override;
    bool init() override { return true; }
    void exit(bool) override {}
    void quit() override;
    void executeAsync(std::function<void()> callable) override;
    void setTimerResolution(int milliseconds) override { resolution_ = milliseconds > 0 ? milliseconds : 1; }
    int timerResolution() override { return resolution_; }
    TimerHandle executeAfter(int64_t delayMicroseconds, std::function<void()> callable) override;
    void cancel(TimerHandle handle) override;

private:
    AppModule* appModule_ = nullptr;
    int resolution_ = 1;
    // Lives on the main thread; queued callables are delivered through it and die with it.
    std::unique_ptr<QObject> context_;
    int64_t nextTimer_ = 0;
    std::map<int64_t, std::unique_ptr<QObject>> timers_;
};

} // namespace OV::UIA
