// Guarded calls on one MIDI port.
#include "drivers/LockedMidiDevice_ZSA.h"

namespace OV::ZSA {

// Takes the mutex exclusively for whatever changes the port's state, so an open or close never
// overlaps a send made through here, and tries a shared hold for the rest. A failed try and a
// missing port look alike to the caller.
LockedMidiDevice::~LockedMidiDevice() = default;

bool LockedMidiDevice::open() {
    ExclusiveHold hold(*mutex);
    return device && device->open();
}

void LockedMidiDevice::close() {
    ExclusiveHold hold(*mutex);
    if (device) device->close();
}

bool LockedMidiDevice::start() {
    ExclusiveHold hold(*mutex);
    return device && device->start();
}

void LockedMidiDevice::stop() {
    ExclusiveHold hold(*mutex);
    if (device) device->stop();
}

bool LockedMidiDevice::isOpen() {
    TrySharedHold hold(*mutex);
    return hold && device && device->isOpen();
}

bool LockedMidiDevice::isStarted() {
    TrySharedHold hold(*mutex);
    return hold && device && device->isStarted();
}

bool LockedMidiDevice::sendEvents(const MidiDevice::EventList& events) {
    TrySharedHold hold(*mutex);
    // Events refused by a failed try are not queued here; false is the only sign.
    return hold && device && device->sendEvents(events);
}

void LockedMidiDevice::setBlockTime(uint64_t microseconds) {
    TrySharedHold hold(*mutex);
    if (hold && device) device->setBlockTime(microseconds);
}

int32_t LockedMidiDevice::getPortId() {
    TrySharedHold hold(*mutex);
    // A port that has not been given an id also answers -1, its initial value.
    return hold && device ? device->portId : -1;
}

void LockedMidiDevice::setPortId(int32_t id) {
    TrySharedHold hold(*mutex);
    if (hold && device) device->portId = id;
}

void LockedMidiDevice::setDevice(MidiDevice* newDevice) {
    ExclusiveHold hold(*mutex);
    device = newDevice;
}

} // namespace OV::ZSA
