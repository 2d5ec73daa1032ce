// The host's record of one MIDI port: the guarded handle of the driver's device with the port's
// identity cached, so that the record outlives the device (a placeholder keeps a stored port while its
// device is absent). The host keeps the records in a singly linked list that the audio thread walks
// without a lock; `next` is published with atomic stores.
// Threads: created, replaced and deleted on the main thread; the audio thread reads type, port id and
// the started state (a try read).
#pragma once

#include "drivers/LockedMidiDevice_ZSA.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace OV::AB {

class LockedMidiDevice : public ZSA::LockedMidiDevice {
public:
    enum Type : int32_t { typeInput = 0, typeOutput = 1 };

    // Caches the device's identity and writes its port id back into it.
    LockedMidiDevice(ZSA::SharedMutex* mutex, ZSA::MidiDevice* device);
    // A placeholder without a device; its port counts as started.
    LockedMidiDevice(ZSA::SharedMutex* mutex, std::string name, std::string displayName, int32_t type,
                     int32_t portId);

    virtual std::string getName() const { return name; }
    virtual std::string getDisplayName() const { return displayName; }
    virtual int32_t getType() const { return type; }
    virtual int32_t getPortId() const { return portId.load(std::memory_order_relaxed); }
    // Caches the id and writes it into the device.
    virtual void setPortId(int32_t id);
    // Binds another device (or none) and gives it the cached port id.
    virtual void replaceDevice(ZSA::MidiDevice* newDevice);
    ~LockedMidiDevice() override;

    std::string name;
    std::string displayName;
    int32_t type = typeInput;
    std::atomic<int32_t> portId{-1};
    bool deviceFlag = false;
    bool wasStarted = false;
    std::atomic<LockedMidiDevice*> next{nullptr};
};

} // namespace OV::AB
