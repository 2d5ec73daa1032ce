// The WinMidi input and the two output forms over the platform's MIDI port provider.
#include "drivers/WinMidiDevices_ZSA.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/AudioEngine_ZSA.h"
#include "drivers/WinMidiDriver_ZSA.h"

#include <cstring>
#include <new>

namespace OV::ZSA {

namespace {
// Carries MIDI between the platform's port provider and the engine. Incoming short messages are
// unpacked and passed to the engine, while long data goes to the byte parser. Both output forms
// build their bytes with sysExBytes and packShortMessage; the stream form wraps them in timed
// blocks of three-word events, the port form sends them directly. A stream block belongs to the
// provider from a successful queue until bufferDone; before that the sender must release it.
// Devices go through open, start, stop and close in that order, and close does nothing while a
// device is started.
void storeWord(uint8_t* at, uint32_t word) {
    std::memcpy(at, &word, 4);
}
// Stream blocks are laid out in 4-byte words, so a length is raised to the next multiple of 4: 6
// becomes 8, and 8 stays 8.
uint32_t roundUp4(uint32_t n) {
    return (n + 3) & ~3u;
}
} // namespace

// The first port of a name stays plain, and the second, with index 1, reads "name #2".
std::string WinMidiPortName::numbered() const {
    if (duplicateIndex == 0) return name;
    return name + " #" + std::to_string(duplicateIndex + 1);
}

// ---------------------------------------------------------------------------------------------- input

WinMidiInputDevice::WinMidiInputDevice(WinMidiDriver* driver, unsigned port, std::string name,
                                       uint32_t duplicateIndex)
    : MidiDeviceOS<unsigned>(driver, input, port), portName{std::move(name), duplicateIndex},
      provider_(driver ? driver->provider() : nullptr) {}

WinMidiInputDevice::~WinMidiInputDevice() {
    // No delivery runs once the port is gone, so the parser and handlers may go after it.
    port_.reset();
}

std::string WinMidiInputDevice::getDisplayName() {
    return (driver ? driver->getName() : std::string()) + " Input " + getName();
}

// The device registers itself as the sink, so callbacks may come through port_ from here on;
// shortMessageAt drops them until startedFlag is set. openedIdentity records which physical port
// the handle belongs to, and the driver compares it later to notice that the port number now means
// another port.
bool WinMidiInputDevice::open() {
    if (openFlag || !provider_) return false;
    port_ = provider_->openInput(systemPort, this);
    if (!port_) return false;
    portName.openedIdentity = portName.identity;
    openFlag = true;
    return true;
}

// A started port is left alone, so stop has to come first.
void WinMidiInputDevice::close() {
    if (!openFlag || startedFlag) return;
    port_.reset();
    openFlag = false;
}

bool WinMidiInputDevice::start() {
    if (!openFlag || startedFlag) return false;
    if (!port_->start()) return false;
    startedFlag = true;
    return true;
}

void WinMidiInputDevice::stop() {
    if (!startedFlag) return;
    // Cleared before the port stops, so short messages delivered during the stop are dropped
    // rather than passed to the engine.
    startedFlag = false;
    port_->stop();
}

void WinMidiInputDevice::assembleSysEx(const uint8_t* bytes, std::size_t count, uint64_t time) {
    parser.parse(bytes, count, time);
}

// The provider gave no time with this message, so the moment of delivery stands in for it.
void WinMidiInputDevice::shortMessage(uint32_t word) {
    shortMessageAt(word, OV::ZSA::getTimeMicroseconds());
}

void WinMidiInputDevice::shortMessageAt(uint32_t word, uint64_t timeMicroseconds) {
    if (!startedFlag) return;
    // The status sits in the low byte and the two data bytes above it, the reverse of
    // packShortMessage: 0x00643C90 gives status 0x90, data 0x3C and 0x64.
    const uint8_t status = word & 0xFF;
    // 0xFE is MIDI active sensing, a keep-alive that carries no musical data, so it never reaches
    // the engine.
    if (status == 0xFE) return;
    AudioEngine* engine = driver ? driver->engine() : nullptr;
    if (engine)
        engine->midiEventReceived(
            this, shortEvent(status, (word >> 8) & 0x7F, (word >> 16) & 0x7F, timeMicroseconds));
}

void WinMidiInputDevice::longData(const uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    assembleSysEx(bytes, count, OV::ZSA::getTimeMicroseconds());
}

// --------------------------------------------------------------------------------------------- output

WinMidiOutputDevice::WinMidiOutputDevice(WinMidiDriver* driver, unsigned port, std::string name,
                                         uint32_t duplicateIndex)
    : MidiDeviceOS<unsigned>(driver, output, port), portName{std::move(name), duplicateIndex},
      provider_(driver ? driver->provider() : nullptr) {}

std::string WinMidiOutputDevice::getDisplayName() {
    return (driver ? driver->getName() : std::string()) + " Output " + getName();
}

// Rebuilds the wire form of a record. An id whose first byte is 0 is the three-byte form, so two
// more id bytes follow it: a 4-byte payload gives 7 bytes with a short id and 9 with a long one.
std::vector<uint8_t> WinMidiOutputDevice::sysExBytes(const OV::AB::MidiSysExEvent& message) {
    // The record's own count is held between 0 and its capacity, so a bad count cannot make the
    // copy below read past the data.
    const uint32_t payload =
        uint32_t(std::max(0, std::min<int32_t>(message.dataCount(), message.capacity())));
    std::vector<uint8_t> bytes;
    // Five bytes is the most the frame adds: F0, three id bytes and F7.
    bytes.reserve(payload + 5);
    bytes.push_back(0xF0);
    bytes.push_back(message.message[1] & 0x7F);
    if (message.message[1] == 0) {
        bytes.push_back(message.message[2] & 0x7F);
        bytes.push_back(message.message[3] & 0x7F);
    }
    bytes.insert(bytes.end(), message.data(), message.data() + payload);
    bytes.push_back(0xF7);
    return bytes;
}

// Note on 0x90 with data 60 and 100 packs to 0x00643C90. The masks keep a data byte above 127 from
// being sent with its top bit set, which MIDI reserves for status bytes.
uint32_t WinMidiOutputDevice::packShortMessage(const OV::AB::MidiEvent& event) {
    return uint32_t(event.status()) | uint32_t(event.data1() & 0x7F) << 8 |
           uint32_t(event.data2() & 0x7F) << 16;
}

// ------------------------------------------------------------------------------------------ stream form

WinMidiStreamOutputDevice::WinMidiStreamOutputDevice(WinMidiDriver* driver, unsigned port, std::string name,
                                                     uint32_t duplicateIndex)
    : WinMidiOutputDevice(driver, port, std::move(name), duplicateIndex) {
    // Each embedded buffer points into its own array for the life of the device; release only
    // resets its state and never frees this memory.
    for (Embedded& e : embedded_) {
        e.buffer.data = e.bytes.data();
        e.buffer.capacity = embeddedDataBytes;
    }
}

WinMidiStreamOutputDevice::~WinMidiStreamOutputDevice() {
    // The stream hands back every buffer it still holds before it goes.
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    stream_.reset();
}

bool WinMidiStreamOutputDevice::open() {
    if (openFlag || !provider_) return false;
    // The stream is opened before sendLock_ is taken, so a slow open does not hold up a sender;
    // only the handover of the pointer is locked.
    auto stream = provider_->openStream(systemPort, this);
    if (!stream) return false;
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    stream_ = std::move(stream);
    portName.openedIdentity = portName.identity;
    openFlag = true;
    return true;
}

void WinMidiStreamOutputDevice::close() {
    if (!openFlag || startedFlag) return;
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    // Senders test stream_ again once they hold the lock, because a close may have come between
    // their startedFlag test and the lock.
    stream_.reset();
    openFlag = false;
}

bool WinMidiStreamOutputDevice::start() {
    if (!openFlag || startedFlag) return false;
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    // A new run schedules from tick 0 with all embedded buffers free and zeroed. A tick left from
    // the last run would make early events look late and give them a delta of 0.
    lastScheduledTick = 0;
    for (Embedded& e : embedded_) {
        e.buffer.state.exchange(0);
        e.buffer.platform = {};
        e.bytes.fill(0);
    }
    startedFlag = stream_->restart();
    return startedFlag;
}

void WinMidiStreamOutputDevice::stop() {
    if (!startedFlag) return;
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    stream_->stop();
    startedFlag = false;
}

// Hands out a buffer owned by the caller until it is queued or released. The compare-exchange
// claims an embedded slot in one step, because senders call this before taking sendLock_ and the
// provider's thread may free slots meanwhile. Blocks of more than 128 events, system-exclusive
// messages and sends that find all four slots taken use the heap; null means out of memory.
WinMidiStreamOutputDevice::MessageBuffer*
WinMidiStreamOutputDevice::acquire(uint32_t eventCount, bool heapOnly, uint32_t bytesNeeded) {
    lastHeapCapacity = 0;
    // 128 events of 12 bytes fill the 1536 embedded bytes exactly.
    if (!heapOnly && eventCount <= maxEmbeddedEvents) {
        for (Embedded& e : embedded_) {
            uint32_t expected = 0;
            if (e.buffer.state.compare_exchange_strong(expected, embeddedInUse)) {
                e.buffer.platform = {};
                return &e.buffer;
            }
        }
    }
    const uint32_t capacity = std::max(embeddedDataBytes, bytesNeeded);
    auto* buffer = new (std::nothrow) MessageBuffer;
    if (!buffer) return nullptr;
    // The block starts zeroed, so the padding bytes behind a system-exclusive message go out as 0.
    buffer->data = new (std::nothrow) uint8_t[capacity]();
    if (!buffer->data) {
        delete buffer;
        return nullptr;
    }
    buffer->capacity = capacity;
    buffer->state.store(heapInUse);
    lastHeapCapacity = capacity;
    return buffer;
}

// The state tells the two kinds of buffer apart: a heap buffer is deleted, an embedded one goes
// back to 0 and can be claimed again at once. The caller must not touch the buffer afterwards.
void WinMidiStreamOutputDevice::release(MessageBuffer* buffer) {
    if (buffer->state.load() == heapInUse) {
        delete[] buffer->data;
        delete buffer;
        return;
    }
    buffer->state.exchange(0);
}

// The provider is finished with the block. No lock is taken here, so a buffer that comes back
// while another thread holds sendLock_, such as during a reset of the stream, does not wait for
// it.
void WinMidiStreamOutputDevice::bufferDone(OV::PLATFORM::MidiStreamBuffer* buffer) {
    release(static_cast<MessageBuffer*>(buffer->user));
}

// The fallback serves when there is no stream or its position cannot be read.
uint32_t WinMidiStreamOutputDevice::streamPosition(uint32_t fallback) {
    uint32_t milliseconds = 0;
    return stream_ && stream_->position(milliseconds) ? milliseconds : fallback;
}

// Turns one block of events into a single stream buffer. Each event takes three words: the ticks
// since the previous event, a zero word and the packed message. An empty list, or one with no
// plain MIDI events, counts as sent.
bool WinMidiStreamOutputDevice::sendEvents(const EventList& events) {
    if (!startedFlag) return false;
    const uint32_t count = uint32_t(std::max(events.count(), 0));
    MessageBuffer* buffer = acquire(count, false, 12 * count);
    if (!buffer) return false; // out of memory on the audio thread: this block's events are dropped
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    if (!stream_) {
        release(buffer);
        return false;
    }
    // Position and clock are read once for the whole block, so all its events are placed against
    // the same pair.
    const uint32_t p = streamPosition(0);
    const int64_t now = int64_t(OV::ZSA::getTimeMicroseconds());
    uint32_t written = 0;
    for (auto* node = events.first(); node; node = node->next) {
        const OV::AB::MidiEvent& event = node->event;
        if (event.kind != OV::AB::MidiEvent::kindMidi || 12 * (written + 1) > buffer->capacity) continue;
        const int64_t at = event.timeMicroseconds;
        // Rounds to the nearest millisecond; an event already due gets the current position. With
        // p at 1000, an event 2600 microseconds ahead gets 1000 + 3100 / 1000 = 1003.
        const uint32_t tick = at < now ? p : p + uint32_t((at - now + 500) / 1000);
        // Stream times are relative, so lastScheduledTick carries the previous event's tick across
        // blocks. After 1001, tick 1003 gives delta 2; a tick before 1001 gives delta 0 and leaves
        // the schedule where it was, since an unsigned difference would wrap to a huge wait.
        uint32_t delta = 0;
        if (tick >= lastScheduledTick) {
            delta = tick - lastScheduledTick;
            lastScheduledTick = tick;
        }
        uint8_t* out = buffer->data + 12 * written;
        storeWord(out, delta);
        storeWord(out + 4, 0);
        storeWord(out + 8, packShortMessage(event));
        ++written;
    }
    if (written == 0) {
        release(buffer);
        return true;
    }
    buffer->platform.data = buffer->data;
    buffer->platform.length = 12 * written;
    buffer->platform.user = buffer;
    // A refused block never reaches bufferDone, so it is released here.
    if (!stream_->queue(&buffer->platform)) {
        release(buffer);
        return false;
    }
    return true;
}

// Sends one message as a single long event in its own heap buffer. Unlike sendEvents, running out
// of memory throws.
bool WinMidiStreamOutputDevice::sendSysEx(const OV::AB::MidiSysExEventPtr& message) {
    if (!startedFlag || !message) return false;
    const std::vector<uint8_t> bytes = sysExBytes(*message);
    const uint32_t length = uint32_t(bytes.size());
    MessageBuffer* buffer = acquire(1, true, roundUp4(length) + 12);
    if (!buffer) throw std::bad_alloc();
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    if (!stream_) {
        release(buffer);
        return false;
    }
    // A message goes out now; it never moves the schedule of the events before it back.
    const uint32_t p = streamPosition(lastScheduledTick);
    uint32_t delta = 0;
    if (p >= lastScheduledTick) {
        delta = p - lastScheduledTick;
        lastScheduledTick = p;
    }
    storeWord(buffer->data, delta);
    storeWord(buffer->data + 4, 0);
    // The event word holds the exact byte count, while the block length below is padded to whole
    // words: 6 message bytes give a count of 6 and a block of 8 + 12 = 20.
    storeWord(buffer->data + 8, OV::PLATFORM::midiLongEventFlag + length);
    std::memcpy(buffer->data + 12, bytes.data(), length);
    buffer->platform.data = buffer->data;
    buffer->platform.length = roundUp4(length) + 12;
    buffer->platform.user = buffer;
    if (!stream_->queue(&buffer->platform)) {
        release(buffer);
        return false;
    }
    return true;
}

// -------------------------------------------------------------------------------------------- port form

WinMidiPortOutputDevice::~WinMidiPortOutputDevice() {
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    port_.reset();
}

bool WinMidiPortOutputDevice::open() {
    if (openFlag || !provider_) return false;
    auto port = provider_->openPort(systemPort);
    if (!port) return false;
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    port_ = std::move(port);
    portName.openedIdentity = portName.identity;
    openFlag = true;
    return true;
}

void WinMidiPortOutputDevice::close() {
    if (!openFlag || startedFlag) return;
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    port_.reset();
    openFlag = false;
}

bool WinMidiPortOutputDevice::start() {
    if (!openFlag || startedFlag) return false;
    startedFlag = true;
    return true;
}

void WinMidiPortOutputDevice::stop() {
    startedFlag = false;
}

// Sends the events in list order without looking at their times. One that is not plain MIDI or
// that the port refuses makes the result false, but the rest still go out.
bool WinMidiPortOutputDevice::sendEvents(const EventList& events) {
    if (!openFlag) return false;
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    if (!port_) return false;
    bool all = true;
    for (auto* node = events.first(); node; node = node->next) {
        if (node->event.kind != OV::AB::MidiEvent::kindMidi) {
            all = false;
            continue;
        }
        if (!port_->sendShort(packShortMessage(node->event))) all = false;
    }
    return all;
}

bool WinMidiPortOutputDevice::sendSysEx(const OV::AB::MidiSysExEventPtr& message) {
    if (!startedFlag || !message) return false;
    const std::vector<uint8_t> bytes = sysExBytes(*message);
    std::lock_guard<std::recursive_mutex> hold(sendLock_);
    return port_ && port_->sendLong(bytes.data(), bytes.size());
}

} // namespace OV::ZSA
