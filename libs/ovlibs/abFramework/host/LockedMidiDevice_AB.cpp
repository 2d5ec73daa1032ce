// The host's MIDI port record. Main thread.
#include "abFramework/host/LockedMidiDevice_AB.h"

namespace OV::AB {

// Binds the device only in the body, after its identity is cached; a null device leaves the
// defaults: empty names, typeInput and port id -1.
LockedMidiDevice::LockedMidiDevice(ZSA::SharedMutex* mutex, ZSA::MidiDevice* device)
    : ZSA::LockedMidiDevice(mutex, nullptr) {
    if (device) {
        name = device->getName();
        displayName = device->getDisplayName();
        type = int32_t(device->direction);
        portId.store(device->portId, std::memory_order_relaxed);
        deviceFlag = device->getDeviceFlag();
    }
    setDevice(device);
    // Comes after setDevice so that the id reaches the newly bound device.
    ZSA::LockedMidiDevice::setPortId(getPortId());
}

LockedMidiDevice::LockedMidiDevice(ZSA::SharedMutex* mutex, std::string name, std::string displayName,
                                   int32_t type, int32_t portId)
    : ZSA::LockedMidiDevice(mutex, nullptr), name(std::move(name)), displayName(std::move(displayName)),
      type(type), portId(portId), wasStarted(true) {}

LockedMidiDevice::~LockedMidiDevice() = default;

void LockedMidiDevice::setPortId(int32_t id) {
    portId.store(id, std::memory_order_relaxed);
    ZSA::LockedMidiDevice::setPortId(id);
}

// The cached names, type and flag stay as they were, and the record's id wins: a record holding 3
// gives 3 to a device that arrives with 7.
void LockedMidiDevice::replaceDevice(ZSA::MidiDevice* newDevice) {
    setDevice(newDevice);
    ZSA::LockedMidiDevice::setPortId(getPortId());
}

} // namespace OV::AB
