// Qt's core loop and single-shot timers behind the headless application's main-thread services.
#include "framework/ApplicationHeadless_UIA.h"

#include <QCoreApplication>

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdint>

namespace OV::UIA {

ApplicationHeadless::ApplicationHeadless() : context_(std::make_unique<QObject>()) {}

ApplicationHeadless::~ApplicationHeadless() = default;

int ApplicationHeadless::run() {
    if (QCoreApplication::instance() == nullptr) return -1;
    return QCoreApplication::exec();
}

void ApplicationHeadless::quit() {
    QCoreApplication::quit();
}

void ApplicationHeadless::executeAsync(std::function<void()> callable) {
    if (!callable) return;
    QMetaObject::invokeMethod(context_.get(), std::move(callable), Qt::QueuedConnection);
}

TimerHandle ApplicationHeadless::executeAfter(int64_t delayMicroseconds, std::function<void()> callable) {
    const int64_t id = nextTimer_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the delay is a lower bound.
    timer->setTimerType(Qt::PreciseTimer);
    const int64_t milliseconds = delayMicroseconds > 0 ? delayMicroseconds / 1000 : 0;
    timer->setInterval(static_cast<int>(std::min<int64_t>(milliseconds, INT32_MAX)));
    QObject::connect(timer.get(), &QTimer::timeout, context_.get(), [this, id, call = std::move(callable)] {
        // The entry goes first: the callable may arm or cancel timers itself.
        auto fired = timers_.extract(id);
        if (call) call();
        if (!fired.empty()) fired.mapped().release()->deleteLater();
    });
    timer->start();
    timers_.emplace(id, std::move(timer));
    return TimerHandle{id};
}

void ApplicationHeadless::cancel(TimerHandle handle) {
    timers_.erase(handle.id);
}

} // namespace OV::UIA
