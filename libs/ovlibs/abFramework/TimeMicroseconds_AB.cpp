// Microsecond time stamps from CLOCK_MONOTONIC. No locks, no allocation: callable on the audio thread.
#include "abFramework/TimeMicroseconds_AB.h"

#include <time.h>

namespace OV::ZSA {

uint64_t getTimeMicroseconds() {
    timespec now{};
    // CLOCK_MONOTONIC cannot fail for a valid timespec pointer; the zero stays if it ever did.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

} // namespace OV::ZSA
