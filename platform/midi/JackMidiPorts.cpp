// The JACK MIDI input between the JACK driver and the MIDI driver, and the provider that joins it to the
// system's ports.
#include "platform/midi/JackMidiPorts.h"

#include <thread>
#include <utility>

namespace OV::PLATFORM {

namespace {

// An open JACK input, holding its sink's claim on the one JackMidiInput. Start and stop flip that
// input's shared flag, which deliver checks before it looks for a sink.
class JackMidiInputPort : public MidiInputPort {
public:
    explicit JackMidiInputPort(MidiInputSink* sink) : sink_(sink) {}
    ~JackMidiInputPort() override {
        // The flag goes down first, so later messages are dropped at once; close then gives up the
        // claim and waits out a delivery already counted.
        JackMidiInput::instance().setStarted(false);
        JackMidiInput::instance().close(sink_);
    }
    bool start() override {
        JackMidiInput::instance().setStarted(true);
        return true;
    }
    void stop() override { JackMidiInput::instance().setStarted(false); }

private:
    MidiInputSink* sink_;
};

// Identities of the joined providers' ports: the second provider's carry this bit.
constexpr uint64_t secondProviderBit = uint64_t(1) << 63;

std::size_t slot(MidiDirection direction) {
    return direction == MidiDirection::input ? 0 : 1;
}

} // namespace

JackMidiInput& JackMidiInput::instance() {
    static JackMidiInput input;
    return input;
}

void JackMidiInput::attach() {
    // The number moves before the flag is set: portCount reads the flag first, so when it sees the
    // flag of this attachment it also gets its number. The first attachment is 1, which leaves 0
    // to mean unknown.
    identity_.fetch_add(1, std::memory_order_acq_rel);
    attached_.store(true, std::memory_order_release);
    notify();
}

void JackMidiInput::detach() {
    // The exchange lets one call through per attachment, so detaching twice or with nothing
    // attached notifies nobody. An open sink keeps its claim until its port object is destroyed.
    if (!attached_.exchange(false, std::memory_order_acq_rel)) return;
    notify();
}

void JackMidiInput::deliver(uint32_t word, uint64_t timeMicroseconds) {
    // Messages that come before start or after stop are dropped, not kept for later.
    if (!started_.load(std::memory_order_acquire)) return;
    // Counted before the sink is read, so close sees a delivery that has the sink in hand.
    delivering_.fetch_add(1, std::memory_order_acq_rel);
    if (MidiInputSink* sink = sink_.load(std::memory_order_acquire))
        sink->shortMessageAt(word, timeMicroseconds);
    delivering_.fetch_sub(1, std::memory_order_acq_rel);
}

bool JackMidiInput::open(MidiInputSink* sink) {
    MidiInputSink* none = nullptr;
    // The swap succeeds from null alone, so one sink holds the input at a time; a second open,
    // even with the same sink, fails until close.
    return sink && sink_.compare_exchange_strong(none, sink, std::memory_order_acq_rel);
}

void JackMidiInput::close(MidiInputSink* sink) {
    MidiInputSink* expected = sink;
    // A sink that does not hold the claim leaves the holder's alone. Not to be called from inside
    // the sink's own call: the count could not reach zero while that call waits for itself.
    if (!sink_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) return;
    // A delivery lasts one call into the sink: the wait is that short.
    while (delivering_.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

void JackMidiInput::setPortsChangedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> hold(handlerMutex_);
    handler_ = std::move(handler);
}

void JackMidiInput::notify() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> hold(handlerMutex_);
        // Copied so that the handler runs without the lock and may itself set another handler
        // without deadlock.
        handler = handler_;
    }
    if (handler) handler();
}

JackMidiPorts::~JackMidiPorts() {
    // The input is a process-wide static that outlives this provider, so a later attach or detach
    // must not reach a handler belonging to its listeners.
    JackMidiInput::instance().setPortsChangedHandler({});
}

uint32_t JackMidiPorts::portCount(MidiDirection direction) {
    if (direction != MidiDirection::input) return 0;
    listed_ = JackMidiInput::instance().attached();
    listedIdentity_ = JackMidiInput::instance().identity();
    return listed_ ? 1 : 0;
}

bool JackMidiPorts::portName(MidiDirection direction, uint32_t index, std::string& name) {
    if (direction != MidiDirection::input || index != 0 || !listed_) return false;
    name = JackMidiInput::portName;
    return true;
}

uint64_t JackMidiPorts::portIdentity(MidiDirection direction, uint32_t index) {
    return direction == MidiDirection::input && index == 0 && listed_ ? listedIdentity_ : 0;
}

std::unique_ptr<MidiInputPort> JackMidiPorts::openInput(uint32_t index, MidiInputSink* sink) {
    // The snapshot may be older than a detach, so the port must be both listed and still attached.
    if (index != 0 || !listed_ || !JackMidiInput::instance().attached()) return nullptr;
    if (!JackMidiInput::instance().open(sink)) return nullptr;
    return std::make_unique<JackMidiInputPort>(sink);
}

void JackMidiPorts::setPortsChangedHandler(std::function<void()> handler) {
    JackMidiInput::instance().setPortsChangedHandler(std::move(handler));
}

JoinedMidiPorts::JoinedMidiPorts(std::unique_ptr<MidiPortProvider> first,
                                 std::unique_ptr<MidiPortProvider> second)
    : first_(std::move(first)), second_(std::move(second)) {}

uint32_t JoinedMidiPorts::portCount(MidiDirection direction) {
    const std::size_t s = slot(direction);
    // The counts are kept because locate splits indexes by them; asking a provider again would
    // replace its snapshot. A null provider counts as no ports.
    firstCount_[s] = first_ ? first_->portCount(direction) : 0;
    secondCount_[s] = second_ ? second_->portCount(direction) : 0;
    return firstCount_[s] + secondCount_[s];
}

MidiPortProvider* JoinedMidiPorts::locate(MidiDirection direction, uint32_t& index) const {
    const std::size_t s = slot(direction);
    // With 3 ports in the first and 1 in the second, index 2 stays with the first, 3 becomes index
    // 0 of the second, and 4 gives null. Before the first portCount both counts are 0, so no index
    // is found.
    if (index < firstCount_[s]) return first_.get();
    index -= firstCount_[s];
    return index < secondCount_[s] ? second_.get() : nullptr;
}

bool JoinedMidiPorts::portName(MidiDirection direction, uint32_t index, std::string& name) {
    MidiPortProvider* provider = locate(direction, index);
    return provider && provider->portName(direction, index, name);
}

uint64_t JoinedMidiPorts::portIdentity(MidiDirection direction, uint32_t index) {
    MidiPortProvider* provider = locate(direction, index);
    if (!provider) return 0;
    const uint64_t identity = provider->portIdentity(direction, index);
    // Unknown must stay 0, so it is answered before the mark is added. Identity 5 stays 5 from the
    // first provider and becomes 0x8000000000000005 from the second.
    if (identity == 0) return 0;
    return provider == second_.get() ? identity | secondProviderBit : identity & ~secondProviderBit;
}

std::unique_ptr<MidiInputPort> JoinedMidiPorts::openInput(uint32_t index, MidiInputSink* sink) {
    MidiPortProvider* provider = locate(MidiDirection::input, index);
    return provider ? provider->openInput(index, sink) : nullptr;
}

std::unique_ptr<MidiOutputStream> JoinedMidiPorts::openStream(uint32_t index, MidiStreamSink* sink) {
    MidiPortProvider* provider = locate(MidiDirection::output, index);
    return provider ? provider->openStream(index, sink) : nullptr;
}

std::unique_ptr<MidiOutputPort> JoinedMidiPorts::openPort(uint32_t index) {
    MidiPortProvider* provider = locate(MidiDirection::output, index);
    return provider ? provider->openPort(index) : nullptr;
}

void JoinedMidiPorts::setPortsChangedHandler(std::function<void()> handler) {
    if (first_) first_->setPortsChangedHandler(handler);
    if (second_) second_->setPortsChangedHandler(std::move(handler));
}

} // namespace OV::PLATFORM
