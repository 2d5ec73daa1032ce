// The ports of the WinMidi driver over the platform's MIDI port provider: the input, which delivers short
// messages at once and assembles system-exclusive data in its byte parser, and the two output forms, the
// stream that schedules each event at its microsecond time with 1 ms ticks and the port that sends at
// once.
// Threads: open, close, start and stop on the host's thread; input data on the provider's callback thread;
// sendEvents on the audio thread; sendSysEx on any thread; buffers come back on the provider's thread.
#pragma once

#include "drivers/MidiDevice_ZSA.h"
#include "platform/midi/MidiPorts.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace OV::ZSA {

class WinMidiDriver;

// The name and duplicate index every WinMidi port carries, and which provider port it stands for.
struct WinMidiPortName {
    std::string name;
    uint32_t duplicateIndex = 0;
    // The provider's identity of the port at the system port number, as of the last enumeration, and of
    // the port the device has open (0 when closed).
    uint64_t identity = 0;
    uint64_t openedIdentity = 0;

    // The name, plus " #" and the duplicate index + 1 when the index is not 0.
    std::string numbered() const;
};

class WinMidiInputDevice : public MidiDeviceOS<unsigned>, private OV::PLATFORM::MidiInputSink {
public:
    WinMidiInputDevice(WinMidiDriver* driver, unsigned port, std::string name, uint32_t duplicateIndex);
    ~WinMidiInputDevice() override;

    std::string getName() override { return portName.numbered(); }
    std::string getDisplayName() override;
    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    bool sendEvents(const EventList&) override { return false; }
    bool sendSysEx(const OV::AB::MidiSysExEventPtr&) override { return false; }

    // Feeds long data to the byte parser; it handles short and real-time messages too.
    void assembleSysEx(const uint8_t* bytes, std::size_t count, uint64_t time);

    WinMidiPortName portName;

private:
    void shortMessage(uint32_t word) override;
    // Stamped with the provider's time rather than the moment of delivery.
    void shortMessageAt(uint32_t word, uint64_t timeMicroseconds) override;
    void longData(const uint8_t* bytes, std::size_t count) override;

    OV::PLATFORM::MidiPortProvider* provider_;
    std::unique_ptr<OV::PLATFORM::MidiInputPort> port_;
};

class WinMidiOutputDevice : public MidiDeviceOS<unsigned> {
public:
    WinMidiOutputDevice(WinMidiDriver* driver, unsigned port, std::string name, uint32_t duplicateIndex);

    std::string getName() override { return portName.numbered(); }
    std::string getDisplayName() override;

    // The bytes sent for a record: F0, the id, the payload, F7.
    static std::vector<uint8_t> sysExBytes(const OV::AB::MidiSysExEvent& message);
    // status | data 1 << 8 | data 2 << 16; the flag byte is dropped.
    static uint32_t packShortMessage(const OV::AB::MidiEvent& event);

    WinMidiPortName portName;

protected:
    OV::PLATFORM::MidiPortProvider* provider_;
};

class WinMidiStreamOutputDevice : public WinMidiOutputDevice, private OV::PLATFORM::MidiStreamSink {
public:
    static constexpr uint32_t embeddedDataBytes = 1536;
    static constexpr uint32_t embeddedCount = 4;
    static constexpr uint32_t embeddedInUse = 0x100;
    static constexpr uint32_t heapInUse = 0x100100;
    static constexpr uint32_t maxEmbeddedEvents = 128;

    // One block of stream events handed to the provider; `platform.user` points back to it.
    struct MessageBuffer {
        std::atomic<uint32_t> state{0};
        OV::PLATFORM::MidiStreamBuffer platform;
        uint8_t* data = nullptr;
        uint32_t capacity = 0;
    };

    WinMidiStreamOutputDevice(WinMidiDriver* driver, unsigned port, std::string name,
                              uint32_t duplicateIndex);
    ~WinMidiStreamOutputDevice() override;

    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    // False when not started, or when the provider refuses the buffer.
    bool sendEvents(const EventList& events) override;
    bool sendSysEx(const OV::AB::MidiSysExEventPtr& message) override;

    uint32_t lastScheduledTick = 0;
    // The capacity of the heap buffer the last send used, 0 when it used an embedded one (tests).
    uint32_t lastHeapCapacity = 0;
    bool embeddedFree(uint32_t index) const { return embedded_[index].buffer.state.load() == 0; }

private:
    struct Embedded {
        MessageBuffer buffer;
        std::array<uint8_t, embeddedDataBytes> bytes{};
    };

    MessageBuffer* acquire(uint32_t eventCount, bool heapOnly, uint32_t bytesNeeded);
    void release(MessageBuffer* buffer);
    void bufferDone(OV::PLATFORM::MidiStreamBuffer* buffer) override;
    uint32_t streamPosition(uint32_t fallback);

    std::recursive_mutex sendLock_;
    std::array<Embedded, embeddedCount> embedded_;
    std::unique_ptr<OV::PLATFORM::MidiOutputStream> stream_;
};

class WinMidiPortOutputDevice : public WinMidiOutputDevice {
public:
    using WinMidiOutputDevice::WinMidiOutputDevice;
    ~WinMidiPortOutputDevice() override;

    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    bool sendEvents(const EventList& events) override;
    bool sendSysEx(const OV::AB::MidiSysExEventPtr& message) override;

private:
    std::recursive_mutex sendLock_;
    std::unique_ptr<OV::PLATFORM::MidiOutputPort> port_;
};

} // namespace OV::ZSA
