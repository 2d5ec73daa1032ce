// The endpoint-notification sink's lists and its clean-up. Main thread.
#include "drivers/wasapi/WASAPINotificationCatcher_ZSA.h"

#include <algorithm>

namespace OV::ZSA {

using PLATFORM::AudioFlow;

WASAPIDriver::IMMNotificationCatcher& WASAPIDriver::IMMNotificationCatcher::instance() {
    static IMMNotificationCatcher sink;
    return sink;
}

void WASAPIDriver::IMMNotificationCatcher::refreshInterfaceIds(PLATFORM::AudioEndpointProvider& provider) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    if (shutDown) {
        shutDown = false;
        registered = false;
    }
    renderInterfaceIds = provider.interfaceIds(AudioFlow::render);
    captureInterfaceIds = provider.interfaceIds(AudioFlow::capture);
}

bool WASAPIDriver::IMMNotificationCatcher::isInterfacePresent(AudioFlow flow, const std::u16string& endpointId) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    const std::vector<std::u16string>& ids = flow == AudioFlow::capture ? captureInterfaceIds : renderInterfaceIds;
    return std::find(ids.begin(), ids.end(), endpointId) != ids.end();
}

void WASAPIDriver::IMMNotificationCatcher::recordDevice(WASAPIDriver* driver, WASAPIDevice* device) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    if (driver->exclusive) {
        exclusiveDevices.push_back(device);
        exclusiveDriver = driver;
    } else {
        sharedDevices.push_back(device);
        sharedDriver = driver;
    }
}

bool WASAPIDriver::IMMNotificationCatcher::isShutDown() {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    return shutDown;
}

void WASAPIDriver::IMMNotificationCatcher::cleanUp() {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    if (shutDown) return;
    // A listed device belongs to its driver, which deletes it in its own shutdown; a device that became
    // unusable while listed is still its driver's.
    for (auto [list, driver] : {std::pair{&exclusiveDevices, exclusiveDriver}, std::pair{&sharedDevices, sharedDriver}}) {
        for (WASAPIDevice* device : *list)
            if (!(driver && driver->containsDevice(device))) delete device;
        list->clear();
    }
    exclusiveDriver = nullptr;
    sharedDriver = nullptr;
    shutDown = true;
}

} // namespace OV::ZSA
