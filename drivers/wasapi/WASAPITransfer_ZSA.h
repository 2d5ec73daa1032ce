// The per-endpoint transfer steps of the WASAPI audio thread: one period of captured frames into the
// device's input block (shared mode keeps at most one more period staged between calls) and one period of
// the output block into the render buffer.
// Audio thread: no locks, no allocation; every audio-client answer ends up in `result`.
#pragma once

#include "drivers/wasapi/WASAPIEndpoint_ZSA.h"
#include "drivers/wasapi/WASAPIThreadContext_ZSA.h"

namespace OV::ZSA {

// Frames delivered to the input block by this call.
uint32_t captureEndpoint(WASAPIThreadContext& context, WASAPIEndpoint& endpoint, uint32_t firstChannel,
                         uint32_t channelCount, PLATFORM::AudioResult& result);
// Frames written to the device: the endpoint's period, or 0.
uint32_t renderEndpoint(WASAPIThreadContext& context, WASAPIEndpoint& endpoint, uint32_t firstChannel,
                        uint32_t channelCount, PLATFORM::AudioResult& result);

} // namespace OV::ZSA
