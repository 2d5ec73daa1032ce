// The WASAPI drivers' enumeration, grouping and shutdown. Main thread, and the notification sink's
// worker for the operations it calls.
#include "drivers/wasapi/WASAPIDriver_ZSA.h"

#include "drivers/AudioEngine_ZSA.h"
#include "drivers/wasapi/WASAPINotificationCatcher_ZSA.h"

#include <algorithm>

namespace OV::ZSA {

using namespace OV::PLATFORM;

WASAPIDriver::WASAPIDriver(AudioEngine* engine, bool exclusive, ProviderFactory factory)
    : AudioDriver<std::u16string>(engine), exclusive(exclusive), factory(std::move(factory)) {}

WASAPIDriver::~WASAPIDriver() {
    enumerator.reset();
}

std::string WASAPIDriver::getName() {
    return exclusive ? "WASAPI (Exclusive Mode)" : "WASAPI (Shared Mode)";
}

const std::vector<std::string>& WASAPIDriver::makerHardwareAdapters() {
    static const std::vector<std::string> adapters;
    return adapters;
}

// An empty system still counts as success: false is returned just for a missing provider. The old
// provider is dropped first, so after a failed call enumerator is null, which is what shutdown
// tests.
bool WASAPIDriver::initialize() {
    enumerator.reset();
    std::shared_ptr<AudioEndpointProvider> provider =
        factory ? factory(exclusive)
                : std::shared_ptr<AudioEndpointProvider>(createAudioEndpointProvider(exclusive));
    if (!provider) return false;
    enumerator = std::move(provider);
    IMMNotificationCatcher& sink = IMMNotificationCatcher::instance();
    // The sink's interface ids must be current before the endpoint loop below, because addEndpoint
    // asks isInterfacePresent about every not-present endpoint it is given here.
    sink.refreshInterfaceIds(*enumerator);
    // Attached even without a device, so an adapter plugged in later is still seen.
    sink.attach(this);
    std::vector<WASAPIEndpoint> main;
    std::vector<WASAPIEndpoint> notPresent;
    for (uint32_t state : {DEVICE_STATE_ACTIVE, DEVICE_STATE_UNPLUGGED, DEVICE_STATE_NOTPRESENT})
        for (std::shared_ptr<AudioEndpoint>& endpoint : enumerator->endpoints(state))
            addEndpoint(std::move(endpoint), state, main, notPresent, true);
    // The two lists are grouped separately, so a not-present record never joins the active and
    // unplugged ones of the same adapter. One such record would make the whole device unusable by
    // the rule of isUsable, and its working endpoints would not be listed.
    createDevices(main);
    createDevices(notPresent);
    return true;
}

void WASAPIDriver::addEndpoint(std::shared_ptr<AudioEndpoint> device, uint32_t state,
                               std::vector<WASAPIEndpoint>& main, std::vector<WASAPIEndpoint>& notPresent,
                               bool presenceCheck) {
    if (!device) return;
    std::string adapterName = device->adapterName();
    if (adapterName.empty()) return;
    // An adapter is skipped when its name ends with an entry. For the entry "Card" (4 characters)
    // the name "My Card" (7) is compared from position 3. The size test comes first because the
    // unsigned subtraction would wrap for a name shorter than the entry.
    if (exclusive)
        for (const std::string& entry : makerHardwareAdapters())
            if (adapterName.size() >= entry.size() &&
                adapterName.compare(adapterName.size() - entry.size(), entry.size(), entry) == 0)
                return;
    std::string endpointName = device->endpointName();
    if (endpointName.empty()) return;
    const AudioFlow flow = device->flow();
    std::u16string id = device->id();
    if (id.empty()) return;
    std::vector<WASAPIEndpoint>* target = &main;
    if (state == DEVICE_STATE_NOTPRESENT) {
        if (presenceCheck && !IMMNotificationCatcher::instance().isInterfacePresent(flow, id)) return;
        target = &notPresent;
    }
    // The names, flow and id were read into locals beforehand because the device pointer is moved
    // into the record here.
    target->emplace_back(std::move(device), std::move(adapterName), std::move(endpointName), exclusive,
                         flow == AudioFlow::capture, std::move(id), int(state));
}

// Each round takes the adapter name of the first record and splits the list into that adapter's
// group and the rest. Records of adapters A, B, A give a device with both A records, then one with
// B. The first record matches its own name, so the list shrinks every round and the loop ends.
void WASAPIDriver::createDevices(std::vector<WASAPIEndpoint>& records) {
    IMMNotificationCatcher& sink = IMMNotificationCatcher::instance();
    while (!records.empty()) {
        // This has to be a copy: the loop below moves the front record away while the name is
        // still being compared.
        const std::string adapter = records.front().adapterName;
        std::vector<WASAPIEndpoint> group;
        std::vector<WASAPIEndpoint> rest;
        for (WASAPIEndpoint& record : records)
            (record.adapterName == adapter ? group : rest).push_back(std::move(record));
        records = std::move(rest);
        // The order fixes the device's channel numbering, since the endpoints are laid end to end.
        // A stable sort keeps endpoints of equal name in the order the provider gave them.
        std::stable_sort(group.begin(), group.end(), [](const WASAPIEndpoint& a, const WASAPIEndpoint& b) {
            return a.endpointName < b.endpointName;
        });
        auto* device = new WASAPIDevice(this, std::move(group), enumerator);
        if (device->isUsable()) addDevice(device);
        {
            std::lock_guard<std::recursive_mutex> hold(sink.mutex);
            // The provider's notifications are followed by the sink itself (the /dev/snd watch), so the
            // registration cannot fail here.
            sink.registered = true;
        }
        sink.recordDevice(this, device);
    }
}

bool WASAPIDriver::containsEndpoint(const std::u16string& endpointId) {
    return findDevice(endpointId) != nullptr;
}

// Compares addresses and does not read through the argument, so it can be asked about a pointer
// whose device may no longer exist.
bool WASAPIDriver::containsDevice(const WASAPIDevice* device) {
    std::lock_guard<std::recursive_mutex> hold(deviceListLock);
    return std::any_of(devices.begin(), devices.end(),
                       [device](Item* item) { return item->device() == device; });
}

void WASAPIDriver::addDevice(WASAPIDevice* device) {
    listDevice(device);
}

void WASAPIDriver::unlistDevice(WASAPIDevice* device) {
    std::lock_guard<std::recursive_mutex> hold(deviceListLock);
    for (auto item = devices.begin(); item != devices.end(); ++item)
        if ((*item)->device() == device) {
            // The item leaves the list before the engine is told, so a search of the list during
            // that call no longer finds the device. The erase invalidates the iterator, hence the
            // return straight after.
            devices.erase(item);
            if (engine()) engine()->audioDeviceRemoved(device);
            return;
        }
}

void WASAPIDriver::reportDefaultDevice(const std::u16string& endpointId) {
    // Held from the lookup to the engine call, so unlistDevice on another thread cannot take the
    // device off the list in between.
    std::lock_guard<std::recursive_mutex> hold(deviceListLock);
    AudioDevice* device = findDevice(endpointId);
    if (device && engine()) engine()->defaultDeviceChanged(device);
}

void WASAPIDriver::shutdown() {
    // A null enumerator means that initialize did not get as far as attaching this driver to the
    // sink.
    if (enumerator) IMMNotificationCatcher::instance().cleanUp();
    AudioDriver<std::u16string>::shutdown();
}

} // namespace OV::ZSA
