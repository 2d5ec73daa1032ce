// Host side of the instrument interface. So far only what the transport clocks read of their host:
// the channel counts and the two sample rates. The rates change on the main thread only while
// processing is suspended, so the audio thread reads them as plain values.
#pragma once

#include <cstdint>

namespace OV::AB {

class InterfaceBase {
public:
    InterfaceBase(int32_t inputCount, int32_t outputCount);
    virtual ~InterfaceBase();
    InterfaceBase(const InterfaceBase&) = delete;
    InterfaceBase& operator=(const InterfaceBase&) = delete;

    int32_t outputCount;
    int32_t inputCount;
    // Rate the instrument runs at.
    uint32_t engineRate = 44100;
    // Rate of the audio device.
    uint32_t deviceRate = 44100;
};

} // namespace OV::AB
