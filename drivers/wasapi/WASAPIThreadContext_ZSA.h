// What a WASAPI device keeps for its audio thread. So far what the per-endpoint transfer steps use:
// the discontinuity count and the device's input and output blocks.
// Audio thread: the steps read and write it without a lock; the device sets the block pointers once.
#pragma once

#include "abFramework/AudioBlock_AB.h"

#include <cstdint>

namespace OV::ZSA {

struct WASAPIThreadContext {
    // Data discontinuities the capture buffers reported since the thread started.
    int32_t discontinuityCount = 0;
    int32_t reserved = 0;
    AB::AudioBlock* inputBlock = nullptr;
    AB::AudioBlock* outputBlock = nullptr;
};

} // namespace OV::ZSA
