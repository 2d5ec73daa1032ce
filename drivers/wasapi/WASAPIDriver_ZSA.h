// A WASAPI driver, shared ("WASAPI (Shared Mode)") or exclusive ("WASAPI (Exclusive Mode)"): enumerates
// its provider's endpoints, groups them by adapter into WASAPIDevices and lists the usable ones.
// Threads: initialize and shutdown on the main thread; addEndpoint, createDevices, containsEndpoint,
// addDevice and reportDefaultDevice also from the endpoint-notification sink. The device-list lock guards
// the list and stays held while the engine hears of a device.
#pragma once

#include "drivers/BaseDriver_ZSA.h"
#include "drivers/wasapi/WASAPIDevice_ZSA.h"
#include "platform/audio/AudioEndpoints.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::ZSA {

class WASAPIDriver : public AudioDriver<std::u16string> {
public:
    class IMMNotificationCatcher;
    using ProviderFactory = std::function<std::shared_ptr<PLATFORM::AudioEndpointProvider>(bool exclusive)>;

    // Without a factory the driver enumerates the system's (ALSA's) endpoints of its mode.
    WASAPIDriver(AudioEngine* engine, bool exclusive, ProviderFactory factory = {});
    ~WASAPIDriver() override;

    std::string getName() override;
    // False when no provider can be made; no device is created then.
    bool initialize() override;
    void shutdown() override;

    // Appends the endpoint's record to `main` or `notPresent`, or skips it (names, direction or id
    // missing; a not-present endpoint without a device interface when `presenceCheck` is on).
    void addEndpoint(std::shared_ptr<PLATFORM::AudioEndpoint> device, uint32_t state,
                     std::vector<WASAPIEndpoint>& main, std::vector<WASAPIEndpoint>& notPresent,
                     bool presenceCheck);
    // Consumes `records`: one device per adapter name, endpoints in name order; usable ones are listed,
    // every one is recorded with the sink.
    void createDevices(std::vector<WASAPIEndpoint>& records);
    bool containsEndpoint(const std::u16string& endpointId);
    bool containsDevice(const WASAPIDevice* device);
    void addDevice(WASAPIDevice* device);
    // Takes the device off the list (the engine told); it is not deleted, the sink keeps it.
    void unlistDevice(WASAPIDevice* device);
    // The first listed device holding the endpoint becomes the engine's default; nothing when none does.
    void reportDefaultDevice(const std::u16string& endpointId);

    // Adapter names the exclusive driver leaves to the maker's own driver: none on this system.
    static const std::vector<std::string>& makerHardwareAdapters();

    std::shared_ptr<PLATFORM::AudioEndpointProvider> enumerator;
    bool exclusive = false;

private:
    ProviderFactory factory;
};

} // namespace OV::ZSA
