// The framework's application object: the event target that receives what no window handled, the owner
// of the main-thread dispatcher and the event timers, and the home of the main loop (Qt's loop, run by
// `run`). The product's application class derives from it. Main thread only, except executeAsync.
#pragma once

#include "framework/AcceleratorManager_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/HMenu_UIA.h"
#include "framework/IApplication_UIA.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::UIA {

class MainWindow;
class WindowBase;

namespace DETAIL {
class ImplApplication;
}

// Where an event given to the application came from.
struct EventSource {
    WindowBase* window = nullptr;
};

class Application : public EventTarget, public IApplication {
public:
    Application();
    // Timers of this manager still registered are dropped; queued and delayed callables are destroyed
    // without being called.
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application attached to the application module, or null.
    static Application* instance();

    // EventTarget
    bool handleEvent(uint32_t id, EventData* data, int64_t extra) override;
    bool onEvent(uint32_t id, EventData* data) override;

    virtual std::string hostName() { return "Standalone"; }
    virtual intptr_t hostValue() { return 0; }
    virtual std::string hostVersion() { return {}; }
    virtual std::function<void(WindowBase*, void*)> timerResponseDelegate() { return {}; }
    virtual bool dispatchEvent(uint32_t id, EventData* data, EventSource* source);
    virtual void onSuspend() {}
    virtual void onResume() {}

    // IApplication
    void setAppModule(AppModule* module) override { appModule_ = module; }
    int run() override;
    // Builds the screen list once for the process.
    bool init() override;
    // Forgets the screen list when one was built.
    void exit(bool initSucceeded) override;
    void quit() override;
    void executeAsync(std::function<void()> callable) override;
    void setTimerResolution(int milliseconds) override;
    int timerResolution() override { return timers_.basePeriod(); }
    TimerHandle executeAfter(int64_t delayMicroseconds, std::function<void()> callable) override;
    void cancel(TimerHandle handle) override;

    void captureTimerDpiContext() { timers_.captureThreadDpiContext(); }

    AppModule* appModule() const { return appModule_; }
    MainWindow* mainWindow() const { return mainWindow_; }
    // The standalone main window stores itself here when its native window is made.
    void setMainWindow(MainWindow* window) { mainWindow_ = window; }
    bool quitRequested() const { return quitRequested_; }
    // The main window's native window is gone: the program ends without asking again (its close query
    // asked already).
    void mainWindowDestroyed(MainWindow* window);
    EventTimerManager& timers() { return timers_; }

    // Makes the bar the application's menu bar and rebuilds the accelerator map from its items: every plain
    // item (no flags but disabled, checked or default) with an accelerator code, in every submenu.
    void setMenuBar(const HMenuBar& bar);
    const HMenuBar& menuBar() const { return menuBar_; }
    AcceleratorManagerImplMap& accelerators() { return accelerators_; }

private:
    void runQuitCommand();
    void requestQuit();

    AppModule* appModule_ = nullptr;
    std::string text_;
    MainWindow* mainWindow_ = nullptr;
    bool quitRequested_ = false;
    EventTimerManager timers_;
    HMenuBar menuBar_;
    AcceleratorManagerImplMap accelerators_;
    // Made last, destroyed first: its callables may reach the fields above.
    std::unique_ptr<DETAIL::ImplApplication> impl_;
};

} // namespace OV::UIA
