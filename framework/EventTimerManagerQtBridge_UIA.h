// The timers' native side on Qt: one precise QTimer at the base period on the main thread, running while
// the manager has timers. Main thread only.
#pragma once

#include "framework/EventTimerManager_UIA.h"

#include <memory>

class QTimer;

namespace OV::UIA {

class EventTimerManagerQtBridge final : public AbstractEventTimerManagerOsBridge {
public:
    explicit EventTimerManagerQtBridge(EventTimerManager& manager);
    ~EventTimerManagerQtBridge() override;

    void start(int32_t periodMs) override;
    void stop() override;
    void* captureThreadDpiContext() override { return nullptr; }

private:
    EventTimerManager& manager_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace OV::UIA
