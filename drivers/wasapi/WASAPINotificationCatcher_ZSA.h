// The process-wide endpoint-notification sink of the two WASAPI drivers: the device-interface id lists
// that decide which not-present endpoints count, every device each driver built (listed or not) and the
// clean-up at the first driver shutdown, which deletes the devices no driver lists.
// Threads: the drivers call it on the main thread; its lists are guarded by its own mutex.
#pragma once

#include "drivers/wasapi/WASAPIDriver_ZSA.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace OV::ZSA {

class WASAPIDriver::IMMNotificationCatcher {
public:
    // The one sink of the process, made on first use.
    static IMMNotificationCatcher& instance();

    // Replaces both id lists with the provider's device interfaces. After the clean-up, the first
    // refresh starts a new round (an engine made again in the same process).
    void refreshInterfaceIds(PLATFORM::AudioEndpointProvider& provider);
    bool isInterfacePresent(PLATFORM::AudioFlow flow, const std::u16string& endpointId);
    // Records a device the driver built, usable or not.
    void recordDevice(WASAPIDriver* driver, WASAPIDevice* device);
    // The first driver shutdown: deletes every recorded device that neither driver lists and forgets
    // the drivers. Later calls do nothing.
    void cleanUp();
    bool isShutDown();

    std::vector<std::u16string> renderInterfaceIds;
    std::vector<std::u16string> captureInterfaceIds;
    std::map<std::u16string, std::vector<std::u16string>> siblingIds;
    std::vector<WASAPIDevice*> exclusiveDevices;
    WASAPIDriver* exclusiveDriver = nullptr;
    std::vector<WASAPIDevice*> sharedDevices;
    WASAPIDriver* sharedDriver = nullptr;
    bool shutDown = false;
    // Registered with the provider's endpoint notifications (one registration for the process).
    bool registered = false;
    std::recursive_mutex mutex;

private:
    IMMNotificationCatcher() = default;
};

} // namespace OV::ZSA
