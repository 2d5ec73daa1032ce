// The ALSA sequencer provider.
#include "platform/midi/AlsaSequencerPorts.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace OV::PLATFORM {

namespace {

// Lists the ALSA sequencer's MIDI ports and opens them as inputs, scheduled output streams and
// direct outputs, all through one sequencer handle. portCount() takes a snapshot of the foreign
// ports, and the names, identities and open calls index into it, so it has to run first. An opened
// port gets a local port subscribed to its peer, and the object returned to the caller deletes
// that local port when destroyed. A reader thread waits for incoming events and passes them to the
// registered sinks, or calls the changed handler for announcements. seqMutex_ guards the handle
// and the snapshots, deliverMutex_ the sinks and handlerMutex_ the handler.
constexpr const char* sequencerDevice = "/dev/snd/seq";
// These are the capabilities a foreign port must have: to be an input for us it must be readable
// and open to read subscriptions. Our own local port gets the opposite direction in
// createConnectedPort().
constexpr unsigned inputCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned outputCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// Index into snapshot_. openInput() uses 0 and openStream() and openPort() use 1 directly, so the
// numbers must stay in step.
std::size_t side(MidiDirection direction) {
    return direction == MidiDirection::input ? 0 : 1;
}

class AlsaInput : public MidiInputPort {
public:
    AlsaInput(AlsaSequencerPorts& owner, int localPort) : owner_(owner), localPort_(localPort) {}
    ~AlsaInput() override {
        // The sink goes first: removeInput() waits for a delivery in progress, so the sink gets no
        // call after this line. For the same reason an input must not be destroyed from inside its
        // own sink's callback.
        owner_.removeInput(localPort_);
        owner_.deletePort(localPort_);
    }
    // Subscribed while open; the device decides what it passes on while not started.
    bool start() override { return true; }
    void stop() override {}

private:
    AlsaSequencerPorts& owner_;
    int localPort_;
};

// Encodes short messages into sequencer events.
class Encoder {
public:
    // A failed allocation leaves encoder_ null, and encode() then refuses every word.
    Encoder() { snd_midi_event_new(16, &encoder_); }
    ~Encoder() {
        if (encoder_) snd_midi_event_free(encoder_);
    }
    // A copy would free the same encoder twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // False when the word is no complete message.
    bool encode(uint32_t word, snd_seq_event_t& event) {
        if (!encoder_) return false;
        // Drops any half message or running status from an earlier call, so each word is judged
        // alone.
        snd_midi_event_reset_encode(encoder_);
        const uint8_t status = word & 0xFF;
        // The status is the lowest byte and the data bytes follow upwards: 0x00403C90 becomes 90
        // 3C 40, a note on for key 60 with velocity 64. Masking with 0x7F keeps a data byte from
        // being read as a status.
        uint8_t bytes[3] = {status, uint8_t((word >> 8) & 0x7F), uint8_t((word >> 16) & 0x7F)};
        long length = 3;
        if (status >= 0xF8 || status == 0xF6)
            length = 1;
        else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 || status == 0xF1 || status == 0xF3)
            length = 2;
        snd_seq_ev_clear(&event);
        // Every byte must be used and an event must result. A word starting with 0xF0, for
        // instance, has its three bytes taken as the start of a system exclusive message, yields
        // no event and is refused.
        return snd_midi_event_encode(encoder_, bytes, length, &event) == length &&
               event.type != SND_SEQ_EVENT_NONE;
    }

private:
    snd_midi_event_t* encoder_ = nullptr;
};

// Plays buffers of timed events on a sequencer queue of its own, where one tick is one
// millisecond. tick_ and encoder_ are used only under the owner's lock.
class AlsaStream : public MidiOutputStream {
public:
    AlsaStream(AlsaSequencerPorts& owner, int localPort, int queue, MidiStreamSink* sink)
        : owner_(owner), localPort_(localPort), queue_(queue), sink_(sink) {}
    ~AlsaStream() override {
        // Has to come before the lock below, since stop() takes the same mutex and it is not
        // recursive.
        stop();
        std::lock_guard<std::mutex> hold(owner_.lock());
        snd_seq_free_queue(owner_.sequencer(), queue_);
        snd_seq_delete_simple_port(owner_.sequencer(), localPort_);
    }

    bool restart() override {
        std::lock_guard<std::mutex> hold(owner_.lock());
        snd_seq_t* seq = owner_.sequencer();
        snd_seq_stop_queue(seq, queue_, nullptr);
        // Stopping the queue is itself a buffered event; draining makes it reach the sequencer
        // before the tempo is set.
        snd_seq_drain_output(seq);
        snd_seq_queue_tempo_t* tempo;
        snd_seq_queue_tempo_alloca(&tempo);
        // 1000 microseconds per quarter note at one tick per quarter note makes a tick one
        // millisecond, so a delta of 500 is half a second.
        snd_seq_queue_tempo_set_tempo(tempo, 1000);
        snd_seq_queue_tempo_set_ppq(tempo, 1);
        if (snd_seq_set_queue_tempo(seq, queue_, tempo) < 0) return false;
        snd_seq_control_queue(seq, queue_, SND_SEQ_EVENT_SETPOS_TICK, 0, nullptr);
        if (snd_seq_start_queue(seq, queue_, nullptr) < 0) return false;
        snd_seq_drain_output(seq);
        // The queue starts again at tick 0, so the deltas of the next buffer must count from there
        // too.
        tick_ = 0;
        return true;
    }

    void stop() override {
        {
            std::lock_guard<std::mutex> hold(owner_.lock());
            snd_seq_t* seq = owner_.sequencer();
            snd_seq_drop_output(seq);
            snd_seq_remove_events_t* remove;
            snd_seq_remove_events_alloca(&remove);
            snd_seq_remove_events_set_queue(remove, queue_);
            // Both what waits in our output buffer and what the sequencer has scheduled: after a restart
            // at tick 0 an old event would otherwise play at its old tick.
            snd_seq_remove_events_set_condition(remove, SND_SEQ_REMOVE_OUTPUT | SND_SEQ_REMOVE_INPUT);
            snd_seq_remove_events(seq, remove);
            snd_seq_stop_queue(seq, queue_, nullptr);
            snd_seq_drain_output(seq);
        }
    }

    bool position(uint32_t& milliseconds) override {
        std::lock_guard<std::mutex> hold(owner_.lock());
        snd_seq_queue_status_t* status;
        snd_seq_queue_status_alloca(&status);
        if (snd_seq_get_queue_status(owner_.sequencer(), queue_, status) < 0) return false;
        // Ticks are milliseconds here, counted from the last restart().
        milliseconds = uint32_t(snd_seq_queue_status_get_tick_time(status));
        return true;
    }

    // The events are copied into the sequencer's queue at once, so the buffer is handed back before
    // this returns.
    bool queue(MidiStreamBuffer* buffer) override {
        {
            std::lock_guard<std::mutex> hold(owner_.lock());
            snd_seq_t* seq = owner_.sequencer();
            uint32_t at = 0;
            // Counts on a local copy; tick_ takes the new value only once the whole buffer has
            // been sent.
            uint32_t tick = tick_;
            bool sent = true;
            // Each record starts with three 32-bit words: the delta in ticks, a word not used
            // here, and the event. A rest shorter than 12 bytes ends the loop.
            while (at + 12 <= buffer->length) {
                uint32_t words[3];
                std::memcpy(words, buffer->data + at, 12);
                at += 12;
                // Added before the event is looked at, so a record that is then skipped still
                // moves the later ones on in time.
                tick += words[0];
                snd_seq_event_t event;
                bool ok;
                if (words[2] & midiLongEventFlag) {
                    const uint32_t length = words[2] & ~midiLongEventFlag;
                    // A long event claiming more bytes than the buffer holds ends the parsing; the
                    // events before it are still sent.
                    if (at + length > buffer->length) break;
                    snd_seq_ev_clear(&event);
                    snd_seq_ev_set_sysex(&event, length, const_cast<uint8_t*>(buffer->data + at));
                    // Long data is padded to a multiple of four: 5 bytes advance by 8, and 8 bytes
                    // by 8.
                    at += (length + 3) & ~3u;
                    ok = true;
                } else {
                    ok = encoder_.encode(words[2], event);
                }
                if (!ok) continue;
                snd_seq_ev_set_source(&event, localPort_);
                // Addressed to the subscribers of the local port, which is the peer connected when
                // the stream was opened.
                snd_seq_ev_set_subs(&event);
                snd_seq_ev_schedule_tick(&event, queue_, 0, tick);
                if (snd_seq_event_output(seq, &event) < 0) sent = false;
            }
            if (snd_seq_drain_output(seq) < 0) sent = false;
            // On failure tick_ keeps its old value and bufferDone() is not called, so the sink
            // never hears of this buffer.
            if (!sent) {
                snd_seq_drop_output(seq);
                return false;
            }
            tick_ = tick;
        }
        // Called after the lock is released, so the sink may queue the next buffer from within the
        // callback.
        sink_->bufferDone(buffer);
        return true;
    }

private:
    AlsaSequencerPorts& owner_;
    int localPort_;
    int queue_;
    MidiStreamSink* sink_;
    uint32_t tick_ = 0; // the tick of the last event queued since the restart
    Encoder encoder_;
};

class AlsaOutput : public MidiOutputPort {
public:
    AlsaOutput(AlsaSequencerPorts& owner, int localPort) : owner_(owner), localPort_(localPort) {}
    ~AlsaOutput() override { owner_.deletePort(localPort_); }

    bool sendShort(uint32_t word) override {
        std::lock_guard<std::mutex> hold(owner_.lock());
        snd_seq_event_t event;
        if (!encoder_.encode(word, event)) return false;
        return send(event);
    }
    bool sendLong(const uint8_t* bytes, std::size_t count) override {
        std::lock_guard<std::mutex> hold(owner_.lock());
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // The event only points at the caller's bytes. That is enough because send() passes it on
        // before returning.
        snd_seq_ev_set_sysex(&event, unsigned(count), const_cast<uint8_t*>(bytes));
        return send(event);
    }

private:
    // The caller must hold the owner's lock. The event bypasses both queue and output buffer, so
    // it needs no drain.
    bool send(snd_seq_event_t& event) {
        snd_seq_ev_set_source(&event, localPort_);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(owner_.sequencer(), &event) >= 0;
    }

    AlsaSequencerPorts& owner_;
    int localPort_;
    Encoder encoder_;
};

} // namespace

AlsaSequencerPorts::AlsaSequencerPorts() {
    // Without access seq_ stays unopened: no reader starts, portCount() gives 0 and the open calls
    // return null.
    if (::access(sequencerDevice, R_OK | W_OK) != 0) return;
    // Nonblocking matters to readEvents(): it fetches events under seqMutex_ until none is left,
    // and a blocking fetch would keep that mutex while waiting.
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        seq_ = nullptr;
        return;
    }
    snd_seq_set_client_name(seq_, clientName);
    clientId_ = snd_seq_client_id(seq_);
    announcePort_ =
        snd_seq_create_simple_port(seq_, "Announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                   SND_SEQ_PORT_TYPE_APPLICATION);
    if (announcePort_ >= 0)
        snd_seq_connect_from(seq_, announcePort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    snd_midi_event_new(midiLongDataChunk, &decoder_);
    // Turns running status off, so each decoded message begins with its status byte, as
    // readEvents() expects.
    if (decoder_) snd_midi_event_no_status(decoder_, 1);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, because the thread reads announcePort_, decoder_ and wakeFd_ without a lock.
    reader_ = std::thread([this] { readEvents(); });
}

// Opened inputs, streams and outputs refer to this object in their destructors, so they must be
// destroyed before it. The reader is joined before anything it uses is released.
AlsaSequencerPorts::~AlsaSequencerPorts() {
    if (reader_.joinable()) {
        quit_ = true;
        const uint64_t one = 1;
        if (::write(wakeFd_, &one, sizeof one) < 0) {
        }
        reader_.join();
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (decoder_) snd_midi_event_free(decoder_);
    if (seq_) snd_seq_close(seq_);
}

// Rebuilds the list for one direction, so indexes from an earlier call may then mean other ports.
uint32_t AlsaSequencerPorts::portCount(MidiDirection direction) {
    std::lock_guard<std::mutex> hold(seqMutex_);
    auto& list = snapshot_[side(direction)];
    list.clear();
    if (!seq_) return 0;
    const unsigned wanted = direction == MidiDirection::input ? inputCaps : outputCaps;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // Our own client is skipped, or the local ports made for open connections could be
        // considered as devices.
        if (id == SND_SEQ_CLIENT_SYSTEM || id == clientId_) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq_, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // Both wanted bits are required: a port that can be read but not subscribed to is left
            // out.
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            list.push_back({id, snd_seq_port_info_get_port(port), snd_seq_port_info_get_name(port)});
        }
    }
    return uint32_t(list.size());
}

bool AlsaSequencerPorts::portName(MidiDirection direction, uint32_t index, std::string& name) {
    std::lock_guard<std::mutex> hold(seqMutex_);
    const auto& list = snapshot_[side(direction)];
    if (index >= list.size()) return false;
    name = list[index].name;
    return true;
}

uint64_t AlsaSequencerPorts::portIdentity(MidiDirection direction, uint32_t index) {
    std::lock_guard<std::mutex> hold(seqMutex_);
    const auto& list = snapshot_[side(direction)];
    if (index >= list.size()) return 0;
    // Adding 1 to the client keeps a real port from ever yielding 0, the answer for a bad index.
    // Client 20, port 1 gives 21 * 65536 + 1 = 1376257, wherever the port stands in the list.
    return uint64_t(list[index].client + 1) << 16 | uint64_t(list[index].port);
}

int AlsaSequencerPorts::createConnectedPort(const Address& peer, bool fromPeer) {
    std::lock_guard<std::mutex> hold(seqMutex_);
    // Seen from our side: a peer that sends needs a local port it can write to.
    const unsigned caps = fromPeer ? SND_SEQ_PORT_CAP_WRITE : SND_SEQ_PORT_CAP_READ;
    const int port =
        snd_seq_create_simple_port(seq_, peer.name.c_str(), caps | SND_SEQ_PORT_CAP_NO_EXPORT,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) return -1;
    const int connected = fromPeer ? snd_seq_connect_from(seq_, port, peer.client, peer.port)
                                   : snd_seq_connect_to(seq_, port, peer.client, peer.port);
    if (connected < 0) {
        // Deleted directly rather than with deletePort(), which would lock seqMutex_ a second
        // time.
        snd_seq_delete_simple_port(seq_, port);
        return -1;
    }
    return port;
}

void AlsaSequencerPorts::deletePort(int port) {
    std::lock_guard<std::mutex> hold(seqMutex_);
    if (seq_) snd_seq_delete_simple_port(seq_, port);
}

void AlsaSequencerPorts::removeInput(int localPort) {
    std::lock_guard<std::mutex> hold(deliverMutex_);
    inputs_.erase(localPort);
}

std::unique_ptr<MidiInputPort> AlsaSequencerPorts::openInput(uint32_t index, MidiInputSink* sink) {
    if (!seq_ || !sink) return nullptr;
    Address peer;
    {
        std::lock_guard<std::mutex> hold(seqMutex_);
        if (index >= snapshot_[0].size()) return nullptr;
        // Copied under the lock, as portCount() may rebuild the list; the lock is then released
        // because createConnectedPort() takes it itself.
        peer = snapshot_[0][index];
    }
    const int port = createConnectedPort(peer, true);
    if (port < 0) return nullptr;
    {
        std::lock_guard<std::mutex> hold(deliverMutex_);
        // Events arriving between the connection and this line find no sink and are dropped. The
        // sink is not owned and must outlive the input.
        inputs_[port] = sink;
    }
    return std::make_unique<AlsaInput>(*this, port);
}

std::unique_ptr<MidiOutputStream> AlsaSequencerPorts::openStream(uint32_t index, MidiStreamSink* sink) {
    if (!seq_ || !sink) return nullptr;
    Address peer;
    {
        std::lock_guard<std::mutex> hold(seqMutex_);
        if (index >= snapshot_[1].size()) return nullptr;
        peer = snapshot_[1][index];
    }
    const int port = createConnectedPort(peer, false);
    if (port < 0) return nullptr;
    int queue;
    {
        std::lock_guard<std::mutex> hold(seqMutex_);
        // The queue gets its millisecond tempo and is started in restart(), not here.
        queue = snd_seq_alloc_named_queue(seq_, clientName);
    }
    if (queue < 0) {
        deletePort(port);
        return nullptr;
    }
    return std::make_unique<AlsaStream>(*this, port, queue, sink);
}

std::unique_ptr<MidiOutputPort> AlsaSequencerPorts::openPort(uint32_t index) {
    if (!seq_) return nullptr;
    Address peer;
    {
        std::lock_guard<std::mutex> hold(seqMutex_);
        if (index >= snapshot_[1].size()) return nullptr;
        peer = snapshot_[1][index];
    }
    const int port = createConnectedPort(peer, false);
    if (port < 0) return nullptr;
    return std::make_unique<AlsaOutput>(*this, port);
}

void AlsaSequencerPorts::setPortsChangedHandler(std::function<void()> handler) {
    // The reader holds this mutex while calling the handler, so once this returns the old handler
    // is no longer running. A handler must not call this function itself.
    std::lock_guard<std::mutex> hold(handlerMutex_);
    changed_ = std::move(handler);
}

void AlsaSequencerPorts::readEvents() {
    std::vector<pollfd> fds(std::size_t(snd_seq_poll_descriptors_count(seq_, POLLIN)) + 1);
    // Slot 0 is the wake descriptor, written by the destructor to end the endless poll; the
    // sequencer's own descriptors follow.
    fds[0] = {wakeFd_, POLLIN, 0};
    snd_seq_poll_descriptors(seq_, fds.data() + 1, unsigned(fds.size() - 1), POLLIN);
    uint8_t bytes[midiLongDataChunk];
    while (!quit_) {
        if (::poll(fds.data(), fds.size(), -1) <= 0) continue;
        if (fds[0].revents) break;
        // Empties the input completely: one read can bring several events into the library's
        // buffer, and poll() does not report those already there.
        for (;;) {
            snd_seq_event_t* event = nullptr;
            int got;
            {
                // Held for the fetch alone. The event lies in the handle's input buffer and stays
                // usable afterwards, since only this thread fetches the next one.
                std::lock_guard<std::mutex> hold(seqMutex_);
                got = snd_seq_event_input(seq_, &event);
            }
            if (got < 0 || !event) break;
            if (event->dest.port == announcePort_) {
                switch (event->type) {
                case SND_SEQ_EVENT_CLIENT_START:
                case SND_SEQ_EVENT_CLIENT_EXIT:
                case SND_SEQ_EVENT_CLIENT_CHANGE:
                case SND_SEQ_EVENT_PORT_START:
                case SND_SEQ_EVENT_PORT_EXIT:
                case SND_SEQ_EVENT_PORT_CHANGE: {
                    std::lock_guard<std::mutex> hold(handlerMutex_);
                    if (changed_) changed_();
                    break;
                }
                default:
                    break;
                }
                continue;
            }
            // Held throughout the sink's call, which is what lets removeInput() wait for it.
            // seqMutex_ is free by now, so a sink may send on an output.
            std::lock_guard<std::mutex> deliver(deliverMutex_);
            auto sink = inputs_.find(event->dest.port);
            if (sink == inputs_.end()) continue;
            if (event->type == SND_SEQ_EVENT_SYSEX) {
                const auto* data = static_cast<const uint8_t*>(event->data.ext.ptr);
                // A message one chunk and 10 bytes long arrives as two calls, the second with 10
                // bytes. Nothing marks the last piece.
                for (std::size_t at = 0; at < event->data.ext.len; at += midiLongDataChunk)
                    sink->second->longData(
                        data + at, std::min<std::size_t>(midiLongDataChunk, event->data.ext.len - at));
                continue;
            }
            if (!decoder_) continue;
            snd_midi_event_reset_decode(decoder_);
            const long n = snd_midi_event_decode(decoder_, bytes, 3, event);
            // Skips events that have no MIDI form or do not fit in three bytes.
            if (n <= 0 || bytes[0] < 0x80) continue;
            // Packs the bytes the way Encoder::encode() unpacks them: 90 3C 40 becomes 0x00403C90,
            // and bytes a shorter message lacks stay 0.
            uint32_t word = bytes[0];
            if (n > 1) word |= uint32_t(bytes[1]) << 8;
            if (n > 2) word |= uint32_t(bytes[2]) << 16;
            sink->second->shortMessage(word);
        }
    }
}

} // namespace OV::PLATFORM
