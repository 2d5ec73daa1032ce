// A MIDI port provider whose ports, input data and output answers are set by a script (tests, and the
// FIFO named by OV_MIDI_SCRIPT): what outputs are sent is recorded, buffers queued on a stream stay in
// flight until handed back.
// Threads: the script's calls from any thread; input data and handed-back buffers on the provider's own
// callback thread; the ports-changed handler on the thread that calls notifyPortsChanged.
#pragma once

#include "platform/midi/MidiPorts.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace OV::PLATFORM {

class ScriptedMidiPorts : public MidiPortProvider {
public:
    // What one scripted port was sent.
    struct Sent {
        std::vector<uint32_t> shortWords;                // port form
        std::vector<std::vector<uint8_t>> longMessages;  // port form
        std::vector<std::vector<uint8_t>> streamBuffers; // stream form: each queued buffer's bytes
        uint32_t restarts = 0;
    };

    ScriptedMidiPorts();
    ~ScriptedMidiPorts() override;

    // Ports are appended; an index is the port's place in its direction now (the script's calls) or at
    // the last snapshot (listing and opening, as the driver sees them).
    void addPort(MidiDirection direction, std::string name);
    void removePort(MidiDirection direction, uint32_t index);
    // A failing port answers no name; a refusing one cannot be opened.
    void setFailing(MidiDirection direction, uint32_t index, bool failing);
    void setRefusing(MidiDirection direction, uint32_t index, bool refusing);
    // Calls the ports-changed handler on this thread.
    void notifyPortsChanged();

    // Input data for the port at `index` (current order), delivered on the callback thread while the
    // port is open; long data in chunks of at most midiLongDataChunk bytes.
    void sendShort(uint32_t index, uint32_t word);
    void sendLong(uint32_t index, const std::vector<uint8_t>& bytes);
    // Waits until the callback thread has done everything asked before.
    void flush();

    // Output answers: the stream position (false: the stream cannot tell), queuing refused.
    void setStreamPosition(uint32_t index, uint32_t milliseconds, bool known = true);
    void setQueueRefused(uint32_t index, bool refused);
    // Hands every buffer queued on the output's stream back, on the callback thread.
    void returnBuffers(uint32_t index);
    std::size_t buffersInFlight(uint32_t index);
    Sent sent(uint32_t index);
    bool isOpen(MidiDirection direction, uint32_t index);

    uint32_t portCount(MidiDirection direction) override;
    bool portName(MidiDirection direction, uint32_t index, std::string& name) override;
    uint64_t portIdentity(MidiDirection direction, uint32_t index) override;
    std::unique_ptr<MidiInputPort> openInput(uint32_t index, MidiInputSink* sink) override;
    std::unique_ptr<MidiOutputStream> openStream(uint32_t index, MidiStreamSink* sink) override;
    std::unique_ptr<MidiOutputPort> openPort(uint32_t index) override;
    void setPortsChangedHandler(std::function<void()> handler) override;

    // Offers the FIFO at `path` as one input port named "Script" taking raw MIDI bytes, read on a thread
    // of its own and delivered as long data (the input's byte parser splits the messages).
    void serveFifo(const std::string& path);

    struct PortState;
    struct Open;

private:
    std::shared_ptr<PortState> find(MidiDirection direction, uint32_t index);
    std::shared_ptr<PortState> snapshotPort(MidiDirection direction, uint32_t index);
    void post(std::function<void()> job);
    void runCallbacks();
    void readFifo(std::string path);

    std::mutex mutex_;
    std::vector<std::shared_ptr<PortState>> ports_[2];
    std::vector<std::shared_ptr<PortState>> snapshot_[2];
    std::function<void()> changed_;
    std::mutex handlerMutex_;
    uint64_t nextIdentity_ = 1;

    std::mutex jobMutex_;
    std::condition_variable jobSignal_;
    std::deque<std::function<void()>> jobs_;
    bool quit_ = false;
    uint64_t queued_ = 0;
    uint64_t done_ = 0;
    std::condition_variable doneSignal_;
    std::thread callbackThread_;

    std::atomic<bool> fifoQuit_{false};
    std::thread fifoThread_;
};

} // namespace OV::PLATFORM
