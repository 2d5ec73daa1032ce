// Enumeration and refresh of the WinMidi driver. Main thread, except onDevicesChanged.
#include "drivers/WinMidiDriver_ZSA.h"

#include "app/common/ScopedNestingCount.h"
#include "drivers/AudioEngine_ZSA.h"

#include <algorithm>
#include <map>

namespace OV::ZSA {

using OV::PLATFORM::MidiDirection;

// Keeps the device lists in step with the provider's ports. Change notices from either source only
// restart a countdown; timer ticks run it down and then enumerate, so a burst of notices ends in
// one scan. A scan matches ports to known devices by name and duplicate index, so a device object
// survives a change of port number, and devices left unmatched are announced as removed and
// deleted. The input and output lists only point at devices; the base's devices list is what
// deletion goes through.
WinMidiDriver::WinMidiDriver(AudioEngine* engine, std::shared_ptr<OV::PLATFORM::MidiPortProvider> provider)
    : MidiDriver<unsigned>(engine), provider_(std::move(provider)) {}

WinMidiDriver::~WinMidiDriver() {
    // The handler holds a plain pointer to this driver, so it goes before anything else is torn
    // down.
    if (provider_) provider_->setPortsChangedHandler({});
    if (listening_) OV::GP::removeDeviceNotificationListener(this);
    if (timer) OV::UIA::EventTimerManager::removeTimer(this, timer);
    // Devices left by a driver that never shut down hold ports of the provider, which goes before the
    // base would free them.
    for (Item* item : devices)
        delete item->device();
    devices.clear();
}

bool WinMidiDriver::initialize() {
    // A negative countdown means no refresh is pending, so the ticks do nothing.
    refreshCountdown.store(-1);
    timer = OV::UIA::EventTimerManager::addTimer(this, refreshPeriodMs, 0);
    enumerateDevices();
    OV::GP::addDeviceNotificationListener(this);
    listening_ = true;
    if (provider_) provider_->setPortsChangedHandler([this] { onDevicesChanged(); });
    return true;
}

// Notices and the timer stop before the devices go, so no refresh can start halfway. Clearing
// listening_ and timer keeps the destructor from removing them a second time.
void WinMidiDriver::shutdown() {
    if (provider_) provider_->setPortsChangedHandler({});
    if (listening_) OV::GP::removeDeviceNotificationListener(this);
    listening_ = false;
    if (timer) {
        OV::UIA::EventTimerManager::removeTimer(this, timer);
        timer = nullptr;
    }
    MidiDriver<unsigned>::shutdown();
    inputDevices.clear();
    outputDevices.clear();
}

void WinMidiDriver::onDeviceChange(bool removed) {
    (void)removed;
    onDevicesChanged();
}

// Each notice sets the full count again, so the scan waits until notices have paused.
void WinMidiDriver::onDevicesChanged() {
    refreshCountdown.exchange(refreshTicks);
}

// From 3, the ticks see 3, 2, 1 and 0, and the fourth one enumerates, 480 to 640 ms after the last
// notice. The count is then -1 and idle, unless a scan was already running, in which case the wait
// starts over.
bool WinMidiDriver::onEvent(uint32_t id, OV::UIA::EventData* data) {
    (void)data;
    if (id != OV::UIA::EventId::timer) return false;
    if (refreshCountdown.load() < 0) return false;
    if (refreshCountdown.fetch_sub(1) == 0 && !enumerateDevices()) refreshCountdown.store(refreshTicks);
    return false;
}

bool WinMidiDriver::enumerateDevices() {
    // A nested scan would change the lists the outer one is walking, so it is refused and the
    // caller can retry.
    if (enumerationNesting > 0) return false;
    OV::ScopedNestingCount nesting(enumerationNesting);
    enumerateDirection(MidiDirection::input, inputDevices);
    enumerateDirection(MidiDirection::output, outputDevices);
    return true;
}

// The engine hears of the removal while the device still exists; only then is it unlisted and
// deleted. A device not in the list is left untouched.
void WinMidiDriver::removeDevice(MidiDevice* device) {
    std::lock_guard<std::recursive_mutex> hold(deviceListLock);
    auto item = std::find_if(devices.begin(), devices.end(), [&](Item* i) { return i->device() == device; });
    if (item == devices.end()) return;
    DETAIL::announceRemoved(engine(), device);
    devices.erase(item);
    delete device;
}

// Rebuilds one direction's list in port order. Matched devices move from current to found, so what
// remains in current after the loop has lost its port.
template <class Device>
void WinMidiDriver::enumerateDirection(MidiDirection direction, std::vector<Device*>& current) {
    if (!provider_) return;
    const uint32_t count = provider_->portCount(direction);
    std::map<std::string, uint32_t> seen;
    std::vector<Device*> found;
    // Devices whose port moved while open: their handles belong to the old port.
    std::vector<Device*> moved;
    for (uint32_t id = 0; id < count; ++id) {
        std::string name;
        if (!provider_->portName(direction, id, name)) continue;
        // Counts equal names in port order: two ports called "Synth" get 0 and 1.
        const uint32_t duplicate = seen[name]++;
        auto same = std::find_if(current.begin(), current.end(), [&](Device* d) {
            return d->portName.name == name && d->portName.duplicateIndex == duplicate;
        });
        const uint64_t identity = provider_->portIdentity(direction, id);
        if (same != current.end()) {
            Device* device = *same;
            device->systemPort = id;
            device->portName.identity = identity;
            // If port 0 goes away, the device on port 1 becomes port 0. Its number alone proves
            // nothing, so the identity decides whether its open handle still belongs to the same
            // port.
            if (device->isOpen() && device->portName.openedIdentity != identity) moved.push_back(device);
            found.push_back(device);
            current.erase(same);
            continue;
        }
        Device* device;
        if constexpr (std::is_same_v<Device, WinMidiInputDevice>) {
            device = new WinMidiInputDevice(this, id, name, duplicate);
        } else if (portOutputSwitch) {
            device = new WinMidiPortOutputDevice(this, id, name, duplicate);
        } else {
            device = new WinMidiStreamOutputDevice(this, id, name, duplicate);
        }
        device->portName.identity = identity;
        found.push_back(device);
        listDevice(device);
    }
    // These ports are released before any moved device opens, so a moved device does not find its
    // new port still held by one of them.
    for (Device* gone : current)
        removeDevice(gone);
    current = std::move(found);
    // Reopened at their new port once the ports that went away are released, keeping their started state.
    for (Device* device : moved) {
        // Read before stop clears it. close ignores a started device, so stop has to run first.
        const bool wasStarted = device->isStarted();
        device->stop();
        device->close();
        if (device->open() && wasStarted) device->start();
    }
}

} // namespace OV::ZSA
