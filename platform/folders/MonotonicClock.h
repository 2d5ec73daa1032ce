// The monotonic clock of the process: CLOCK_MONOTONIC in microseconds. It is not the audio device's clock:
// JACK's times follow the server's clock (CLOCK_MONOTONIC_RAW with Debian's jackd), which stands apart
// from this one by an amount that differs on every machine; the JACK device moves its block times onto
// this clock before events are placed by them. Audio thread: no locks, no allocation.
#pragma once

#include <cstdint>

namespace OV::PLATFORM {

// Ticks per second of monotonicMicroseconds.
constexpr int64_t kMonotonicFrequency = 1'000'000;

int64_t monotonicMicroseconds();

} // namespace OV::PLATFORM
