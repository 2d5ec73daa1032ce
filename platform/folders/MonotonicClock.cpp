// CLOCK_MONOTONIC read in microseconds.
#include "platform/folders/MonotonicClock.h"

#include <time.h>

namespace OV::PLATFORM {

// Scales whole seconds to microseconds and truncates the nanoseconds, so 2 s plus 1,999 ns gives
// 2,000,001.
int64_t monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kMonotonicFrequency + now.tv_nsec / 1000;
}

} // namespace OV::PLATFORM
