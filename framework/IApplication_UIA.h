// The interface through which other code reaches the application object. Main thread, except
// executeAsync, which any thread may call.
#pragma once

#include <cstdint>
#include <functional>

namespace OV::UIA {

class AppModule;

// The id of an executeAfter timer.
struct TimerHandle {
    int64_t id = -1;
};

class IApplication {
public:
    virtual ~IApplication() = default;
    virtual void setAppModule(AppModule* module) = 0;
    // The main loop; returns the program's exit code.
    virtual int run() = 0;
    virtual bool init() = 0;
    virtual void exit(bool initSucceeded) = 0;
    // Asks the application to end; the application may refuse (event 10002).
    virtual void quit() = 0;
    // Runs the callable on the main thread, after the callables queued before it.
    virtual void executeAsync(std::function<void()> callable) = 0;
    virtual void setTimerResolution(int milliseconds) = 0;
    virtual int timerResolution() = 0;
    // Runs the callable once on the main thread after delayMicroseconds / 1000 whole milliseconds.
    virtual TimerHandle executeAfter(int64_t delayMicroseconds, std::function<void()> callable) = 0;
    // Drops an armed executeAfter callable without calling it; a fired or unknown handle changes nothing.
    virtual void cancel(TimerHandle handle) = 0;
};

} // namespace OV::UIA
