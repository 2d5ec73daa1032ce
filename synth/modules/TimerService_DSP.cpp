// The process-wide timer service pointer.
#include "synth/modules/TimerService_DSP.h"

#include <atomic>

namespace OV::HALVION {

namespace {
// Holds one pointer for the whole process; the release store pairs with the acquire load, so a
// reader also sees the service's prior set-up.
std::atomic<TimerService*> currentService{nullptr};
}

TimerService* TimerService::current() {
    return currentService.load(std::memory_order_acquire);
}

void TimerService::setCurrent(TimerService* service) {
    currentService.store(service, std::memory_order_release);
}

} // namespace OV::HALVION
