// The MIDI port every MIDI driver hands out: direction, the port id that the host assigns and that input
// events carry, and the operations the host calls through its guarded records.
// Threads: the host opens, starts, stops and closes ports on the main thread; sendEvents and setBlockTime
// come from the audio thread; an input delivers its events on the driver's callback thread.
#pragma once

#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/MidiEvent_AB.h"
#include "drivers/BaseDriver_ZSA.h"
#include "drivers/MidiByteParser_ZSA.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace OV::ZSA {

class MidiDevice {
public:
    using EventList = OV::AB::BeatTickTimeEventList<OV::AB::MidiEvent>;
    enum Direction : uint32_t { input = 0, output = 1 };

    MidiDevice(BaseDriver* owner, uint32_t direction) : driver(owner), direction(direction) {}
    // 0
    virtual ~MidiDevice();
    MidiDevice(const MidiDevice&) = delete;
    MidiDevice& operator=(const MidiDevice&) = delete;

    // 1: the port name.
    virtual std::string getName() = 0;
    // 2: a name unique across drivers; the host stores it as the port's identity.
    virtual std::string getDisplayName() = 0;
    // 3-8
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isOpen() = 0;
    virtual bool isStarted() = 0;
    // 9: a property the host caches when it wraps the device.
    virtual bool getDeviceFlag() { return false; }
    // 10: the kind-1 events of one block at their microsecond times.
    virtual bool sendEvents(const EventList& events) = 0;
    // 11
    virtual bool sendSysEx(const OV::AB::MidiSysExEventPtr& message) = 0;
    // 12: the output time of the current audio block.
    virtual void setBlockTime(uint64_t microseconds) { (void)microseconds; }

    BaseDriver* driver;
    uint32_t direction;
    int32_t portId = -1;
    // Connected to the engine only for inputs.
    MidiByteParser parser;

protected:
    // Short messages go to the engine's midiEventReceived, complete system-exclusive messages to its
    // sysExReceived while the engine forwards them.
    void connectParserToEngine();
    // The event a short message becomes, stamped with this port's id.
    OV::AB::MidiEvent shortEvent(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) const;
};

// A port with the list item of its driver (after every MidiDevice member), its open and started flags
// and the system port number by which it is opened.
template <class Key> class MidiDeviceOS : public MidiDevice, public DeviceListItem<MidiDevice, Key> {
public:
    MidiDeviceOS(BaseDriver* owner, uint32_t direction, Key port)
        : MidiDevice(owner, direction), systemPort(port) {
        if (direction == input) connectParserToEngine();
    }

    bool matchesKey(const Key& key) override { return key == systemPort; }
    MidiDevice* device() override { return this; }
    bool isOpen() override { return openFlag; }
    bool isStarted() override { return startedFlag; }

    bool openFlag = false;
    // An input's callback thread reads it without a lock.
    std::atomic<bool> startedFlag{false};
    Key systemPort;
};

} // namespace OV::ZSA
