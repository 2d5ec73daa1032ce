// The monotonic clock of the process: CLOCK_MONOTONIC in microseconds, the time base JACK uses for its own
// times, so stamps from both compare directly. Audio thread: no locks, no allocation.
#pragma once

#include <cstdint>

namespace OV::PLATFORM {

// Ticks per second of monotonicMicroseconds.
constexpr int64_t kMonotonicFrequency = 1'000'000;

int64_t monotonicMicroseconds();

} // namespace OV::PLATFORM
