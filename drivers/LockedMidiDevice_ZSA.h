// The guarded handle of one MIDI port of the driver layer. State changes (open, close, start, stop,
// replacing the port) hold the shared mutex exclusively; the audio thread's calls are try reads that
// answer their defaults while a writer holds or waits, so it never waits.
#pragma once

#include "drivers/MidiDevice_ZSA.h"
#include "drivers/SharedMutex_ZSA.h"

#include <cstdint>

namespace OV::ZSA {

class LockedMidiDevice {
public:
    LockedMidiDevice(SharedMutex* mutex, MidiDevice* device) : mutex(mutex), device(device) {}
    virtual ~LockedMidiDevice();
    LockedMidiDevice(const LockedMidiDevice&) = delete;
    LockedMidiDevice& operator=(const LockedMidiDevice&) = delete;

    bool open();
    void close();
    bool start();
    void stop();
    bool isOpen();
    // Audio thread.
    bool isStarted();
    bool sendEvents(const MidiDevice::EventList& events);
    void setBlockTime(uint64_t microseconds);
    // -1 without a device.
    int32_t getPortId();
    void setPortId(int32_t id);
    void setDevice(MidiDevice* newDevice);
    MidiDevice* getDevice() const { return device; }

    SharedMutex* mutex;
    MidiDevice* device;
};

} // namespace OV::ZSA
