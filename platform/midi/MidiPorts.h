// The MIDI port provider in place of the system's multimedia MIDI interface: ports per direction in a
// stable order (a port's index is its system port number), inputs that deliver short messages and long
// data on the provider's callback thread, outputs as a stream of 1 ms ticks or as a port that sends at
// once, and a notification when the ports change.
// Threads: listing and opening on the caller's thread (the main thread); sink calls on the provider's
// callback thread; the ports-changed handler on the provider's notification thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::PLATFORM {

enum class MidiDirection : uint32_t { input = 0, output = 1 };

// The largest long-data chunk an input hands its sink.
inline constexpr std::size_t midiLongDataChunk = 4096;

// What an open input delivers, on the provider's callback thread; never both at once.
class MidiInputSink {
public:
    // A short message packed as status | data 1 << 8 | data 2 << 16.
    virtual void shortMessage(uint32_t word) = 0;
    // Raw bytes of system-exclusive data, 1 to midiLongDataChunk of them.
    virtual void longData(const uint8_t* bytes, std::size_t count) = 0;
    // A short message with the moment it belongs to on the event clock, from a provider that knows it
    // better than the moment of delivery (the frame JACK gives it); by default it counts as arriving now.
    virtual void shortMessageAt(uint32_t word, uint64_t timeMicroseconds) {
        (void)timeMicroseconds;
        shortMessage(word);
    }

protected:
    ~MidiInputSink() = default;
};

// An open input; destroying it closes the port, after which its sink hears nothing more.
class MidiInputPort {
public:
    virtual ~MidiInputPort() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// Stream events, three little-endian words each: delta in ticks, stream id 0, event word. The event word's
// high byte 0 is a short message (the packed word); midiLongEventFlag plus a byte count is a long message
// whose bytes follow, padded to a multiple of 4.
inline constexpr uint32_t midiLongEventFlag = 0x80000000u;

struct MidiStreamBuffer {
    const uint8_t* data = nullptr;
    uint32_t length = 0; // bytes of stream events
    void* user = nullptr;
};

class MidiStreamSink {
public:
    // The stream is done with a queued buffer: on the provider's thread, or inside queue or stop.
    virtual void bufferDone(MidiStreamBuffer* buffer) = 0;

protected:
    ~MidiStreamSink() = default;
};

// An open output stream whose clock counts milliseconds from its last restart. Destroying it stops it
// and hands back every buffer still queued.
class MidiOutputStream {
public:
    virtual ~MidiOutputStream() = default;
    // Tick 0 is now; the clock runs.
    virtual bool restart() = 0;
    // Halts the clock and hands back every queued buffer.
    virtual void stop() = 0;
    // Milliseconds since the last restart; false when the stream cannot tell.
    virtual bool position(uint32_t& milliseconds) = 0;
    // Queues the buffer's events after those queued before; false when refused (the buffer stays the
    // caller's and bufferDone is not called for it).
    virtual bool queue(MidiStreamBuffer* buffer) = 0;
};

// An open output that sends at once.
class MidiOutputPort {
public:
    virtual ~MidiOutputPort() = default;
    virtual bool sendShort(uint32_t word) = 0;
    virtual bool sendLong(const uint8_t* bytes, std::size_t count) = 0;
};

class MidiPortProvider {
public:
    virtual ~MidiPortProvider() = default;

    // Takes a fresh snapshot of the direction's ports and answers their count.
    virtual uint32_t portCount(MidiDirection direction) = 0;
    // The name of the snapshot's port; false when the port cannot be asked (it then has no name).
    virtual bool portName(MidiDirection direction, uint32_t index, std::string& name) = 0;
    // What the snapshot's port is, whatever its index: equal only for the same port; 0 when unknown.
    virtual uint64_t portIdentity(MidiDirection direction, uint32_t index) = 0;

    // The snapshot's port at `index`; none when it cannot be opened.
    virtual std::unique_ptr<MidiInputPort> openInput(uint32_t index, MidiInputSink* sink) = 0;
    virtual std::unique_ptr<MidiOutputStream> openStream(uint32_t index, MidiStreamSink* sink) = 0;
    virtual std::unique_ptr<MidiOutputPort> openPort(uint32_t index) = 0;

    // Called when ports come or go; replaces the previous handler (empty removes it). The handler must
    // only note the change: it runs on the provider's notification thread.
    virtual void setPortsChangedHandler(std::function<void()> handler) = 0;
};

// The process's provider: the scripted one offering the FIFO named by OV_MIDI_SCRIPT as an input when
// that variable is set, else the ALSA sequencer; joined by the JACK MIDI input while the JACK driver runs.
std::unique_ptr<MidiPortProvider> createMidiPortProvider();

} // namespace OV::PLATFORM
