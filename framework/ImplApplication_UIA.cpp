// The dispatcher's queue, its batches and the delayed callables. Batches run on the main thread from one
// queued call; the callables never run under a lock.
#include "framework/ImplApplication_UIA.h"

#include "framework/Application_UIA.h"
#include "gp/DebugTrace_GP.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <exception>
#include <string>

namespace OV::UIA::DETAIL {

namespace {

// An exception must not unwind through Qt's event loop; the rest of the batch still runs.
void callGuarded(const std::function<void()>& callable, const char* what) {
    try {
        callable();
    } catch (const std::exception& e) {
        GP::debugTrace("+uia", std::string(what) + " ended by an exception: " + e.what());
    } catch (...) {
        GP::debugTrace("+uia", std::string(what) + " ended by an exception");
    }
}

} // namespace

ImplApplication::ImplApplication(Application* application) : application_(application) {
    if (QCoreApplication::instance() == nullptr)
        GP::debugTrace("+uia", "no Qt application object: queued and delayed work will not run");
}

ImplApplication::~ImplApplication() {
    // Taken out under the locks and destroyed outside them: a callable's captures may queue or cancel
    // work as they go.
    std::map<int64_t, DelayedCall> delayed;
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard lock(timerMutex_);
        delayed.swap(delayedCalls_);
    }
    {
        std::lock_guard lock(queueMutex_);
        queued.swap(pending_);
    }
    for (auto& [id, call] : delayed)
        delete call.timer;
}

bool ImplApplication::onOwnThread() const {
    return QThread::currentThread() == thread();
}

void ImplApplication::executeAsync(std::function<void()> callable) {
    bool wake = false;
    {
        std::lock_guard lock(queueMutex_);
        wake = pending_.empty();
        pending_.push_back(std::move(callable));
    }
    // One queued call per batch: later callables join the batch that call will run.
    if (wake)
        QMetaObject::invokeMethod(
            this, [this] { runBatch(); }, Qt::QueuedConnection);
}

void ImplApplication::runBatch() {
    if (application_ != nullptr) application_->timers().pump();
    // A callable may run a nested event loop that runs the next batch: that one cannot reuse `running_`,
    // which the outer batch is still walking, and takes a vector of its own.
    if (!running_.empty()) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(queueMutex_);
            batch.swap(pending_);
        }
        for (auto& callable : batch)
            callGuarded(callable, "queued call");
        return;
    }
    {
        std::lock_guard lock(queueMutex_);
        pending_.swap(running_);
    }
    // Indexed: nothing appends to `running_` while the batch runs, but a nested batch reads its size.
    for (size_t i = 0; i < running_.size(); ++i)
        callGuarded(running_[i], "queued call");
    running_.clear();
}

int64_t ImplApplication::executeAfter(int64_t delayMicroseconds, std::function<void()> callable) {
    int64_t id = 0;
    // A negative delay cannot be armed; it fires as soon as the loop comes round, like a zero one.
    const int64_t ms = delayMicroseconds > 0 ? delayMicroseconds / 1000 : 0;
    const int milliseconds = ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
    {
        std::lock_guard lock(timerMutex_);
        id = nextTimerId_++;
        delayedCalls_[id].callable = std::move(callable);
    }
    if (onOwnThread())
        armTimer(id, milliseconds);
    else
        QMetaObject::invokeMethod(
            this, [this, id, milliseconds] { armTimer(id, milliseconds); }, Qt::QueuedConnection);
    return id;
}

void ImplApplication::armTimer(int64_t id, int milliseconds) {
    std::lock_guard lock(timerMutex_);
    auto it = delayedCalls_.find(id);
    if (it == delayedCalls_.end()) return; // cancelled before it was armed
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    timer->start(milliseconds);
    it->second.timer = timer;
}

void ImplApplication::fire(int64_t id) {
    std::function<void()> callable;
    QTimer* timer = nullptr;
    {
        std::lock_guard lock(timerMutex_);
        auto it = delayedCalls_.find(id);
        if (it == delayedCalls_.end()) return;
        // Erased before the call: a cancel from inside the callable, or a second firing while it runs a
        // nested loop, finds nothing.
        callable = std::move(it->second.callable);
        timer = it->second.timer;
        delayedCalls_.erase(it);
    }
    callGuarded(callable, "delayed call");
    // This runs inside the timer's own signal.
    if (timer != nullptr) timer->deleteLater();
}

void ImplApplication::cancel(int64_t id) {
    QTimer* timer = nullptr;
    {
        std::lock_guard lock(timerMutex_);
        auto it = delayedCalls_.find(id);
        if (it == delayedCalls_.end()) return;
        timer = it->second.timer;
        delayedCalls_.erase(it);
    }
    if (timer == nullptr) return;
    if (onOwnThread())
        delete timer;
    else
        QMetaObject::invokeMethod(
            this, [timer] { delete timer; }, Qt::QueuedConnection);
}

} // namespace OV::UIA::DETAIL
