// The JACK MIDI input as a port provider: while the JACK driver has a client it registers one MIDI input
// port there and attaches it here, and this provider offers it as one more input beside the ALSA
// sequencer's ports. The driver's process cycle hands the port's short messages to the input, each with
// its time on the event clock from its JACK frame; the input passes them to whoever opened it.
// Threads: attach, detach, listing and opening on the main thread; deliver on JACK's process thread (no
// lock, no allocation); the ports-changed handler is called from attach and detach, on the main thread.
#pragma once

#include "platform/midi/MidiPorts.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace OV::PLATFORM {

// The one JACK MIDI input of the process, between the JACK driver and the provider.
class JackMidiInput {
public:
    // The name the port is offered under.
    static constexpr const char* portName = "JACK MIDI In";

    static JackMidiInput& instance();

    // The driver registered its port (or let it go); the provider's listeners hear of it.
    void attach();
    void detach();
    bool attached() const { return attached_.load(std::memory_order_acquire); }
    // Changes each time a port is attached, so a port attached again is another port.
    uint64_t identity() const { return identity_.load(std::memory_order_acquire); }

    // JACK's process thread: one short message (status | data 1 << 8 | data 2 << 16) and its time.
    void deliver(uint32_t word, uint64_t timeMicroseconds);

    // The provider's side.
    bool open(MidiInputSink* sink);
    // Returns once no delivery to the sink is under way.
    void close(MidiInputSink* sink);
    void setStarted(bool started) { started_.store(started, std::memory_order_release); }
    void setPortsChangedHandler(std::function<void()> handler);

private:
    void notify();

    std::atomic<bool> attached_{false};
    std::atomic<uint64_t> identity_{0};
    std::atomic<MidiInputSink*> sink_{nullptr};
    std::atomic<bool> started_{false};
    std::atomic<int> delivering_{0};
    std::mutex handlerMutex_;
    std::function<void()> handler_;
};

// Offers the JACK MIDI input, while it is attached, as the one input; no outputs.
class JackMidiPorts : public MidiPortProvider {
public:
    ~JackMidiPorts() override;
    uint32_t portCount(MidiDirection direction) override;
    bool portName(MidiDirection direction, uint32_t index, std::string& name) override;
    uint64_t portIdentity(MidiDirection direction, uint32_t index) override;
    std::unique_ptr<MidiInputPort> openInput(uint32_t index, MidiInputSink* sink) override;
    std::unique_ptr<MidiOutputStream> openStream(uint32_t, MidiStreamSink*) override { return nullptr; }
    std::unique_ptr<MidiOutputPort> openPort(uint32_t) override { return nullptr; }
    void setPortsChangedHandler(std::function<void()> handler) override;

private:
    // The snapshot of the last portCount.
    bool listed_ = false;
    uint64_t listedIdentity_ = 0;
};

// Two providers as one: the first one's ports, then the second one's, in each direction. A port's
// identity is its provider's, marked with the provider it came from.
class JoinedMidiPorts : public MidiPortProvider {
public:
    JoinedMidiPorts(std::unique_ptr<MidiPortProvider> first, std::unique_ptr<MidiPortProvider> second);
    uint32_t portCount(MidiDirection direction) override;
    bool portName(MidiDirection direction, uint32_t index, std::string& name) override;
    uint64_t portIdentity(MidiDirection direction, uint32_t index) override;
    std::unique_ptr<MidiInputPort> openInput(uint32_t index, MidiInputSink* sink) override;
    std::unique_ptr<MidiOutputStream> openStream(uint32_t index, MidiStreamSink* sink) override;
    std::unique_ptr<MidiOutputPort> openPort(uint32_t index) override;
    void setPortsChangedHandler(std::function<void()> handler) override;

private:
    // The provider of the snapshot's port at `index` and its index there; null past the end.
    MidiPortProvider* locate(MidiDirection direction, uint32_t& index) const;

    std::unique_ptr<MidiPortProvider> first_;
    std::unique_ptr<MidiPortProvider> second_;
    uint32_t firstCount_[2] = {0, 0};
    uint32_t secondCount_[2] = {0, 0};
};

} // namespace OV::PLATFORM
