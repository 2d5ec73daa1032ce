// The JACK driver ("Jack"): loads the client library, opens the one client "Orvalis" and offers its
// devices: always the plain one, and the two transport-clock devices when the host has a clock.
// Main thread.
#pragma once

#include "drivers/BaseDriver_ZSA.h"
#include "drivers/jack/JackAudioDevice_ZSA.h"
#include "drivers/jack/JackLibrary_ZSA.h"

#include <memory>
#include <string>

namespace OV::ZSA {

class JackDriver : public AudioDriver<int> {
public:
    explicit JackDriver(AudioEngine* engine) : AudioDriver<int>(engine) {}
    ~JackDriver() override;

    std::string getName() override { return "Jack"; }
    // False without the library, with a library that lacks a function, or when no server runs (none is
    // started); no device is listed then.
    bool initialize() override;
    void shutdown() override;

    JackModule module = nullptr;
    std::unique_ptr<JackLibrary> library;
    JackAudioDevice* plainDevice = nullptr;
    JackAudioDevice* slaveDevice = nullptr;
    JackAudioDevice* masterDevice = nullptr;

private:
    void releaseLibrary();
};

} // namespace OV::ZSA
