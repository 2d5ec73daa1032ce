// The main-thread dispatcher: callables queued from any thread run in batches on the main thread, and
// one-shot delayed callables run from single-shot QTimers. Lives on the thread that made it (the main
// thread); executeAsync is the one entry other threads may use.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class QTimer;

namespace OV::UIA {

class Application;

namespace DETAIL {

class ImplApplication final : public QObject {
public:
    explicit ImplApplication(Application* application);
    ~ImplApplication() override;

    // Any thread.
    void executeAsync(std::function<void()> callable);
    // Main thread (other threads have their timer armed on the main thread).
    int64_t executeAfter(int64_t delayMicroseconds, std::function<void()> callable);
    void cancel(int64_t id);

private:
    struct DelayedCall {
        std::function<void()> callable;
        QTimer* timer = nullptr; // a child of this object; null until armed on the main thread
    };

    void runBatch();
    void armTimer(int64_t id, int milliseconds);
    void fire(int64_t id);
    bool onOwnThread() const;

    Application* application_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
    std::mutex timerMutex_;
    std::map<int64_t, DelayedCall> delayedCalls_;
    int64_t nextTimerId_ = 0;
};

} // namespace DETAIL
} // namespace OV::UIA
