// The QTimer behind the framework's timers. Main thread only.
#include "framework/EventTimerManagerQtBridge_UIA.h"

#include <QTimer>

namespace OV::UIA {

EventTimerManagerQtBridge::EventTimerManagerQtBridge(EventTimerManager& manager) : manager_(manager) {}

EventTimerManagerQtBridge::~EventTimerManagerQtBridge() {
    stop();
}

void EventTimerManagerQtBridge::start(int32_t periodMs) {
    if (timer_ != nullptr && timer_->isActive()) return;
    if (timer_ == nullptr) {
        timer_ = std::make_unique<QTimer>();
        // The coarse default may fire up to 5% early or late; the tick counts whole base periods, so it
        // has to come when one has passed.
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { manager_.tickAll(); });
    }
    timer_->start(periodMs);
}

void EventTimerManagerQtBridge::stop() {
    if (timer_ != nullptr) timer_->stop();
}

} // namespace OV::UIA
