// The JACK driver ("Jack"): loads the client library, opens the one client "Orvalis" and offers its
// devices: always the plain one, and the two transport-clock devices when the host has a clock. It follows
// its server: when the server goes away the devices are unlisted (a host playing through one lets go of
// it) and the dead client is closed; while there is no server the driver looks for one every second, and
// when one answers the devices are listed again (a host whose device went away with the server opens it
// again on its own).
// Main thread.
#pragma once

#include "drivers/BaseDriver_ZSA.h"
#include "drivers/jack/JackAudioDevice_ZSA.h"
#include "drivers/jack/JackLibrary_ZSA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"

#include <memory>
#include <string>

namespace OV::ZSA {

class JackDriver : public AudioDriver<int>, public OV::UIA::EventTarget {
public:
    // The period of the driver's look at its server.
    static constexpr int32_t serverCheckPeriodMs = 250;
    // Periods between two attempts to reach a server while there is none.
    static constexpr int serverSearchPeriods = 4;

    explicit JackDriver(AudioEngine* engine) : AudioDriver<int>(engine) {}
    ~JackDriver() override;

    std::string getName() override { return "Jack"; }
    // False without the library, with a library that lacks a function, or when no server runs (none is
    // started); no device is listed then, and with the library bound the driver keeps looking.
    bool initialize() override;
    void shutdown() override;
    // Without a client: one attempt to reach a server, listing the devices when it answers.
    void rescan() override;
    // The timer: a server that went away is let go, and a missing one looked for.
    bool onEvent(uint32_t id, OV::UIA::EventData* data) override;

    JackModule module = nullptr;
    std::unique_ptr<JackLibrary> library;
    JackAudioDevice* plainDevice = nullptr;
    JackAudioDevice* slaveDevice = nullptr;
    JackAudioDevice* masterDevice = nullptr;

private:
    void releaseLibrary();
    bool connectToServer(int attempts);
    void listDevices();
    void unlistDevices();
    // The server went away: devices unlisted, the dead client closed, a line in the trace.
    void dropServer();

    OV::UIA::EventTimerManager::Node* timer = nullptr;
    int periodsWithoutServer = 0;
};

} // namespace OV::ZSA
