// The microsecond clock with which the driver layer stamps audio blocks and MIDI events.
// CLOCK_MONOTONIC, the same base as JACK's frame times. Any thread, audio thread included.
#pragma once

#include <cstdint>

namespace OV::ZSA {

// Monotonic time in microseconds; never decreases on a thread.
uint64_t getTimeMicroseconds();

} // namespace OV::ZSA
