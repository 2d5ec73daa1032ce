// The microsecond clock with which the driver layer stamps audio blocks and MIDI events: CLOCK_MONOTONIC.
// Every device hands its block times to the host on this clock; JACK, whose own times follow another
// clock, converts them (JackAudioDevice::onEventClock). Any thread, audio thread included.
#pragma once

#include <cstdint>

namespace OV::ZSA {

// Monotonic time in microseconds; never decreases on a thread.
uint64_t getTimeMicroseconds();

} // namespace OV::ZSA
