// The ASIO driver ("ASIO"): one device per installed driver of the registry list, leaving out the generic
// full-duplex emulation driver. Main thread.
#pragma once

#include "drivers/BaseDriver_ZSA.h"
#include "drivers/asio/ASIORegistryList_ZSA.h"

#include <string>

namespace OV::ZSA {

class ASIODriver : public AudioDriver<int> {
public:
    static constexpr const char* kEmulationDriverName = "ASIO DirectX Full Duplex Driver";

    // The list is read here, before initialize.
    explicit ASIODriver(AudioEngine* engine) : AudioDriver<int>(engine) {}

    std::string getName() override { return "ASIO"; }
    // Lists a device for every entry but the emulation driver; true also without drivers.
    bool initialize() override;

    ASIORegistryList registryList;
};

} // namespace OV::ZSA
