// The ALSA sequencer as the MIDI port provider: client "Orvalis"; inputs are the readable, subscribable
// ports and outputs the writable, subscribable ones of every other client but the System client; an
// open input or output is a port of ours connected to it. A stream is a sequencer queue at 1 tick per
// quarter and 1000 µs per quarter (1 ms ticks); the port form sends directly. System Announce events
// are the ports-changed notification. Without /dev/snd/seq there are no ports, never an error.
// Threads: listing, opening and sending on the callers' threads under one lock of the sequencer handle;
// input data and announcements on the provider's reader thread.
#pragma once

#include "platform/midi/MidiPorts.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;

namespace OV::PLATFORM {

class AlsaSequencerPorts : public MidiPortProvider {
public:
    static constexpr const char* clientName = "Orvalis";

    AlsaSequencerPorts();
    ~AlsaSequencerPorts() override;

    // False when this machine has no sequencer or it could not be opened.
    bool available() const { return seq_ != nullptr; }
    // Our client number, -1 without a sequencer.
    int clientId() const { return clientId_; }

    uint32_t portCount(MidiDirection direction) override;
    bool portName(MidiDirection direction, uint32_t index, std::string& name) override;
    uint64_t portIdentity(MidiDirection direction, uint32_t index) override;
    std::unique_ptr<MidiInputPort> openInput(uint32_t index, MidiInputSink* sink) override;
    std::unique_ptr<MidiOutputStream> openStream(uint32_t index, MidiStreamSink* sink) override;
    std::unique_ptr<MidiOutputPort> openPort(uint32_t index) override;
    void setPortsChangedHandler(std::function<void()> handler) override;

    struct Address {
        int client = 0;
        int port = 0;
        std::string name;
    };

    // For the open ports: the sequencer handle and its lock.
    snd_seq_t* sequencer() const { return seq_; }
    std::mutex& lock() { return seqMutex_; }
    // Our own port connected to or from `peer`; -1 on failure.
    int createConnectedPort(const Address& peer, bool fromPeer);
    void deletePort(int port);
    void removeInput(int localPort);

private:
    void readEvents();

    snd_seq_t* seq_ = nullptr;
    int clientId_ = -1;
    int announcePort_ = -1;
    std::mutex seqMutex_;
    std::vector<Address> snapshot_[2];

    std::mutex deliverMutex_;
    std::map<int, MidiInputSink*> inputs_; // by our local port
    snd_midi_event_t* decoder_ = nullptr;  // reader thread only

    std::mutex handlerMutex_;
    std::function<void()> changed_;

    int wakeFd_ = -1;
    std::atomic<bool> quit_{false};
    std::thread reader_;
};

} // namespace OV::PLATFORM
