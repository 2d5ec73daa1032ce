// Scripted MIDI ports: state per port, one callback thread for input data and handed-back buffers.
#include "platform/midi/ScriptedMidiPorts.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace OV::PLATFORM {

// One port's state, shared by the live list, the snapshot, the open port object and the posted
// jobs, so a removed port lives on while one of them still holds it. The deliver lock is taken
// before the provider's mutex_ wherever both are needed.
struct ScriptedMidiPorts::PortState {
    std::string name;
    uint64_t identity = 0;
    bool failing = false;
    bool refusing = false;
    bool open = false;
    // Input: the sink of the open port; held while a delivery runs so that closing waits for it.
    std::mutex deliver;
    MidiInputSink* inputSink = nullptr;
    // Output stream.
    MidiStreamSink* streamSink = nullptr;
    uint32_t position = 0;
    bool positionKnown = true;
    bool refused = false;
    std::vector<MidiStreamBuffer*> inFlight;
    Sent sent;
};

namespace {

// Like the other port objects here, it keeps a reference to the provider's mutex, so the provider
// must outlive it.
class ScriptedInput : public MidiInputPort {
public:
    ScriptedInput(std::mutex& mutex, std::shared_ptr<ScriptedMidiPorts::PortState> state)
        : mutex_(mutex), state_(std::move(state)) {}
    ~ScriptedInput() override {
        // Waits for a running delivery, so the sink hears nothing after this returns. Destroying
        // the input from inside its own sink call would lock this mutex twice on one thread.
        std::lock_guard<std::mutex> deliver(state_->deliver);
        std::lock_guard<std::mutex> hold(mutex_);
        state_->inputSink = nullptr;
        state_->open = false;
    }
    // Delivery depends on the sink being set, not on this call: data sent once the port is open
    // reaches the sink.
    bool start() override { return true; }
    void stop() override {}

private:
    std::mutex& mutex_;
    std::shared_ptr<ScriptedMidiPorts::PortState> state_;
};

// A stream without a clock of its own: the position is whatever setStreamPosition last stored, or
// 0 after a restart, and buffers stay in flight until stop or returnBuffers hands them back.
class ScriptedStream : public MidiOutputStream {
public:
    ScriptedStream(std::mutex& mutex, std::shared_ptr<ScriptedMidiPorts::PortState> state)
        : mutex_(mutex), state_(std::move(state)) {}
    ~ScriptedStream() override {
        stop();
        std::lock_guard<std::mutex> hold(mutex_);
        state_->streamSink = nullptr;
        state_->open = false;
    }
    bool restart() override {
        std::lock_guard<std::mutex> hold(mutex_);
        ++state_->sent.restarts;
        state_->position = 0;
        return true;
    }
    void stop() override {
        std::vector<MidiStreamBuffer*> back;
        MidiStreamSink* sink;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // Taking the whole list under the lock means a buffer is handed back by either stop or
            // returnBuffers, not both. The sink is called after the lock is released, so
            // bufferDone may queue again without deadlock.
            back.swap(state_->inFlight);
            sink = state_->streamSink;
        }
        for (MidiStreamBuffer* buffer : back)
            sink->bufferDone(buffer);
    }
    bool position(uint32_t& milliseconds) override {
        std::lock_guard<std::mutex> hold(mutex_);
        milliseconds = state_->position;
        return state_->positionKnown;
    }
    bool queue(MidiStreamBuffer* buffer) override {
        std::lock_guard<std::mutex> hold(mutex_);
        // A refused buffer is neither recorded nor put in flight, so it stays the caller's and no
        // bufferDone follows.
        if (state_->refused) return false;
        // The bytes are copied for the record, which stays readable after the buffer goes back;
        // the in-flight list keeps just the pointer, so the caller must keep the buffer alive
        // until bufferDone.
        state_->sent.streamBuffers.emplace_back(buffer->data, buffer->data + buffer->length);
        state_->inFlight.push_back(buffer);
        return true;
    }

private:
    std::mutex& mutex_;
    std::shared_ptr<ScriptedMidiPorts::PortState> state_;
};

class ScriptedOutput : public MidiOutputPort {
public:
    ScriptedOutput(std::mutex& mutex, std::shared_ptr<ScriptedMidiPorts::PortState> state)
        : mutex_(mutex), state_(std::move(state)) {}
    ~ScriptedOutput() override {
        std::lock_guard<std::mutex> hold(mutex_);
        state_->open = false;
    }
    bool sendShort(uint32_t word) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (state_->refused) return false;
        state_->sent.shortWords.push_back(word);
        return true;
    }
    bool sendLong(const uint8_t* bytes, std::size_t count) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (state_->refused) return false;
        state_->sent.longMessages.emplace_back(bytes, bytes + count);
        return true;
    }

private:
    std::mutex& mutex_;
    std::shared_ptr<ScriptedMidiPorts::PortState> state_;
};

std::size_t side(MidiDirection direction) {
    return direction == MidiDirection::input ? 0 : 1;
}

} // namespace

// The thread starts at once and uses the job lock, queue and signals, so those members must be
// declared before callbackThread_.
ScriptedMidiPorts::ScriptedMidiPorts() : callbackThread_([this] { runCallbacks(); }) {}

ScriptedMidiPorts::~ScriptedMidiPorts() {
    // The FIFO thread goes first because it posts jobs; the callback thread can then drain what is
    // queued and end.
    fifoQuit_ = true;
    if (fifoThread_.joinable()) fifoThread_.join();
    {
        std::lock_guard<std::mutex> hold(jobMutex_);
        // Set under the job lock, so the callback thread cannot miss it between testing its
        // condition and going to sleep.
        quit_ = true;
    }
    jobSignal_.notify_all();
    callbackThread_.join();
}

void ScriptedMidiPorts::addPort(MidiDirection direction, std::string name) {
    auto state = std::make_shared<PortState>();
    state->name = std::move(name);
    std::lock_guard<std::mutex> hold(mutex_);
    // Numbers are handed out upward and not reused, so a port removed and added again under the
    // same name counts as another port.
    state->identity = nextIdentity_++;
    ports_[side(direction)].push_back(std::move(state));
}

void ScriptedMidiPorts::removePort(MidiDirection direction, uint32_t index) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto& list = ports_[side(direction)];
    // Later ports move down one index in the live list. The last snapshot is unchanged and still
    // holds the removed port until the next portCount.
    if (index < list.size()) list.erase(list.begin() + index);
}

void ScriptedMidiPorts::setFailing(MidiDirection direction, uint32_t index, bool failing) {
    if (auto state = find(direction, index)) {
        std::lock_guard<std::mutex> hold(mutex_);
        state->failing = failing;
    }
}

void ScriptedMidiPorts::setRefusing(MidiDirection direction, uint32_t index, bool refusing) {
    if (auto state = find(direction, index)) {
        std::lock_guard<std::mutex> hold(mutex_);
        state->refusing = refusing;
    }
}

void ScriptedMidiPorts::notifyPortsChanged() {
    // The lock is held through the call: replacing the handler waits for a running one, and the
    // handler must not set a handler itself.
    std::lock_guard<std::mutex> hold(handlerMutex_);
    if (changed_) changed_();
}

void ScriptedMidiPorts::setPortsChangedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> hold(handlerMutex_);
    changed_ = std::move(handler);
}

// Looks in the live list, while snapshotPort looks in the last snapshot. After A and B are listed
// and A is removed, index 0 is B here and still A there. It takes mutex_ itself, so callers must
// not hold it.
std::shared_ptr<ScriptedMidiPorts::PortState> ScriptedMidiPorts::find(MidiDirection direction,
                                                                      uint32_t index) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto& list = ports_[side(direction)];
    return index < list.size() ? list[index] : nullptr;
}

void ScriptedMidiPorts::sendShort(uint32_t index, uint32_t word) {
    auto state = find(MidiDirection::input, index);
    if (!state) return;
    // The sink is looked up when the job runs, not when it is posted: a port closed in between
    // drops the message.
    post([state, word] {
        std::lock_guard<std::mutex> deliver(state->deliver);
        if (state->inputSink) state->inputSink->shortMessage(word);
    });
}

void ScriptedMidiPorts::sendLong(uint32_t index, const std::vector<uint8_t>& bytes) {
    auto state = find(MidiDirection::input, index);
    if (!state) return;
    post([state, bytes] {
        std::lock_guard<std::mutex> deliver(state->deliver);
        // 10000 bytes arrive as chunks of 4096, 4096 and 1808; empty data makes no call. The
        // deliver lock is held across the chunks, so the port cannot close between two of them.
        for (std::size_t at = 0; at < bytes.size() && state->inputSink; at += midiLongDataChunk)
            state->inputSink->longData(bytes.data() + at, std::min(midiLongDataChunk, bytes.size() - at));
    });
}

void ScriptedMidiPorts::flush() {
    std::unique_lock<std::mutex> hold(jobMutex_);
    // Waits for the jobs queued so far, not for later ones: with 7 queued and 5 done it returns
    // after two more. Called from a job it would wait for itself.
    const uint64_t target = queued_;
    doneSignal_.wait(hold, [&] { return done_ >= target; });
}

void ScriptedMidiPorts::setStreamPosition(uint32_t index, uint32_t milliseconds, bool known) {
    if (auto state = find(MidiDirection::output, index)) {
        std::lock_guard<std::mutex> hold(mutex_);
        state->position = milliseconds;
        state->positionKnown = known;
    }
}

void ScriptedMidiPorts::setQueueRefused(uint32_t index, bool refused) {
    if (auto state = find(MidiDirection::output, index)) {
        std::lock_guard<std::mutex> hold(mutex_);
        state->refused = refused;
    }
}

void ScriptedMidiPorts::returnBuffers(uint32_t index) {
    auto state = find(MidiDirection::output, index);
    if (!state) return;
    post([this, state] {
        std::vector<MidiStreamBuffer*> back;
        MidiStreamSink* sink;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            back.swap(state->inFlight);
            sink = state->streamSink;
        }
        for (MidiStreamBuffer* buffer : back)
            sink->bufferDone(buffer);
    });
    // The buffers are back with the sink when this returns, so it must not be called on the
    // callback thread.
    flush();
}

std::size_t ScriptedMidiPorts::buffersInFlight(uint32_t index) {
    auto state = find(MidiDirection::output, index);
    std::lock_guard<std::mutex> hold(mutex_);
    return state ? state->inFlight.size() : 0;
}

ScriptedMidiPorts::Sent ScriptedMidiPorts::sent(uint32_t index) {
    auto state = find(MidiDirection::output, index);
    std::lock_guard<std::mutex> hold(mutex_);
    return state ? state->sent : Sent{};
}

bool ScriptedMidiPorts::isOpen(MidiDirection direction, uint32_t index) {
    auto state = find(direction, index);
    std::lock_guard<std::mutex> hold(mutex_);
    return state && state->open;
}

uint32_t ScriptedMidiPorts::portCount(MidiDirection direction) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Copies the pointers, not the states: indexes stay fixed until the next call, while changes
    // to a port's flags show through at once.
    snapshot_[side(direction)] = ports_[side(direction)];
    return uint32_t(snapshot_[side(direction)].size());
}

bool ScriptedMidiPorts::portName(MidiDirection direction, uint32_t index, std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto& list = snapshot_[side(direction)];
    // A failing port is still counted and keeps its identity; it just has no name to give.
    if (index >= list.size() || list[index]->failing) return false;
    name = list[index]->name;
    return true;
}

std::shared_ptr<ScriptedMidiPorts::PortState> ScriptedMidiPorts::snapshotPort(MidiDirection direction,
                                                                              uint32_t index) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto& list = snapshot_[side(direction)];
    return index < list.size() ? list[index] : nullptr;
}

uint64_t ScriptedMidiPorts::portIdentity(MidiDirection direction, uint32_t index) {
    auto state = snapshotPort(direction, index);
    return state ? state->identity : 0;
}

std::unique_ptr<MidiInputPort> ScriptedMidiPorts::openInput(uint32_t index, MidiInputSink* sink) {
    auto state = snapshotPort(MidiDirection::input, index);
    if (!state || !sink) return nullptr;
    // Same lock order as when a sink, called with the deliver lock held, calls back into the
    // provider; the reverse order could deadlock.
    std::lock_guard<std::mutex> deliver(state->deliver);
    std::lock_guard<std::mutex> hold(mutex_);
    if (state->refusing || state->open) return nullptr;
    state->open = true;
    state->inputSink = sink;
    return std::make_unique<ScriptedInput>(mutex_, state);
}

std::unique_ptr<MidiOutputStream> ScriptedMidiPorts::openStream(uint32_t index, MidiStreamSink* sink) {
    auto state = snapshotPort(MidiDirection::output, index);
    if (!state || !sink) return nullptr;
    std::lock_guard<std::mutex> hold(mutex_);
    if (state->refusing || state->open) return nullptr;
    state->open = true;
    state->streamSink = sink;
    return std::make_unique<ScriptedStream>(mutex_, state);
}

std::unique_ptr<MidiOutputPort> ScriptedMidiPorts::openPort(uint32_t index) {
    auto state = snapshotPort(MidiDirection::output, index);
    if (!state) return nullptr;
    std::lock_guard<std::mutex> hold(mutex_);
    // The open flag is shared with openStream, so an output is open as a stream or as a direct
    // port, not as both.
    if (state->refusing || state->open) return nullptr;
    state->open = true;
    return std::make_unique<ScriptedOutput>(mutex_, state);
}

void ScriptedMidiPorts::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> hold(jobMutex_);
        jobs_.push_back(std::move(job));
        ++queued_;
    }
    jobSignal_.notify_all();
}

void ScriptedMidiPorts::runCallbacks() {
    std::unique_lock<std::mutex> hold(jobMutex_);
    for (;;) {
        jobSignal_.wait(hold, [&] { return quit_ || !jobs_.empty(); });
        // Quitting alone does not end the loop: jobs still queued are run first.
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // A job runs without the job lock, so it may post further jobs and other threads are not
        // held up by a slow sink.
        hold.unlock();
        job();
        hold.lock();
        // Counted after the job has run, so flush returns when the work is finished, not merely
        // taken from the queue.
        ++done_;
        doneSignal_.notify_all();
    }
}

void ScriptedMidiPorts::serveFifo(const std::string& path) {
    // One FIFO per provider: a second call changes nothing, whatever its path.
    if (fifoThread_.joinable()) return;
    addPort(MidiDirection::input, "Script");
    fifoThread_ = std::thread([this, path] { readFifo(path); });
}

void ScriptedMidiPorts::readFifo(std::string path) {
    // Opened for reading and writing (Linux allows it on a FIFO): the port itself then always holds a
    // writer, so the FIFO never reports an end between two writers and a writer never finds it without a
    // reader (closing and reopening on a hang-up raced with a writer that opened in between, which then
    // died of SIGPIPE). Non-blocking, so that the thread sees the quit flag.
    int fd = -1;
    uint8_t bytes[midiLongDataChunk];
    while (!fifoQuit_) {
        if (fd < 0) fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // The path need not exist yet: opening is tried again after 100 ms, until it succeeds or
        // the provider quits.
        if (fd < 0) {
            ::usleep(100000);
            continue;
        }
        pollfd wait{fd, POLLIN, 0};
        // The 100 ms limit bounds how long the destructor waits for this thread to see the quit
        // flag; a timeout and a failed poll both go round again.
        if (::poll(&wait, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0) continue;
        uint32_t index = 0;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            auto& list = ports_[0];
            // Found anew for each read, since removing an earlier port shifts the index. If the
            // port itself is gone, the bytes just read are dropped.
            auto it = std::find_if(list.begin(), list.end(), [](auto& s) { return s->name == "Script"; });
            if (it == list.end()) continue;
            index = uint32_t(it - list.begin());
        }
        // Called after the block has released mutex_, because sendLong takes it again through
        // find. A read is at most one chunk long, so it reaches the sink in a single call.
        sendLong(index, std::vector<uint8_t>(bytes, bytes + n));
    }
    if (fd >= 0) ::close(fd);
}

} // namespace OV::PLATFORM
