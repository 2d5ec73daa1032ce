// Microsecond time stamps from the process's monotonic clock. No locks, no allocation: callable on the
// audio thread.
#include "abFramework/TimeMicroseconds_AB.h"

#include "platform/folders/MonotonicClock.h"

namespace OV::ZSA {

uint64_t getTimeMicroseconds() {
    static_assert(PLATFORM::kMonotonicFrequency == 1'000'000);
    return uint64_t(PLATFORM::monotonicMicroseconds());
}

} // namespace OV::ZSA
