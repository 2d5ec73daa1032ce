// The JACK audio devices and their process callback.
// Main thread, except process (JACK's process thread: try-locks only, no allocation, no exception).
#include "drivers/jack/JackAudioDevice_ZSA.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/AudioEngine_ZSA.h"
#include "gp/RealtimeSection_GP.h"
#include "gp/Registry_GP.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace OV::ZSA {

namespace {
struct RealtimeSection {
    RealtimeSection() { GP::enterRealtimeSection(); }
    ~RealtimeSection() { GP::leaveRealtimeSection(); }
};

void zero(void* buffer, jack_nframes_t frames) {
    if (buffer) std::memset(buffer, 0, std::size_t(frames) * sizeof(float));
}

// Holds the spin flag for the main thread; the process callback never waits for it.
struct MirrorHold {
    explicit MirrorHold(std::atomic_flag& f) : flag(f) {
        while (flag.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~MirrorHold() { flag.clear(std::memory_order_release); }
    std::atomic_flag& flag;
};
} // namespace

JackAudioDevice::JackAudioDevice(BaseDriver* owner, JackLibrary* holder, int k)
    : AudioDeviceOS<int>(owner), library(holder), key(k) {}

JackAudioDevice::~JackAudioDevice() {
    // A device deleted while open (the driver shut down while it plays) takes its callbacks off the
    // client first: the client outlives its devices, and its next cycle would call into freed memory.
    // A server that went away runs no more cycles.
    if (openFlag && library && client() && !library->serverGone()) {
        stop();
        close();
    }
    // A cycle still running on JACK's thread (the server may just have gone) ends before the device's
    // buffers and ports go with it.
    std::lock_guard<std::recursive_mutex> hold(deviceLock);
}

std::string JackAudioDevice::getName() {
    return "Audio only (no timeline sync)";
}

std::string JackSlaveClockAudioDevice::getName() {
    return "Slave timeline synchronization";
}

std::string JackMasterClockAudioDevice::getName() {
    return "Timebase master (try, fallback: slave)";
}

bool JackAudioDevice::open() {
    if (openFlag || !library || !client()) return false;
    AudioEngine* engine = driver ? driver->engine() : nullptr;
    if (!engine) return false;
    int outputs = 0, inputs = 0;
    if (!engine->getNumOutputChannels(outputs) || outputs < 0) return false;
    if (!engine->getNumInputChannels(inputs) || inputs < 0) return false;
    outputCount = uint32_t(outputs);
    inputCount = uint32_t(inputs);
    outputPorts.assign(outputCount, nullptr);
    inputPorts.assign(inputCount, nullptr);
    blockSize.store(api().getBufferSize(client()));
    {
        std::lock_guard<std::recursive_mutex> hold(deviceLock);
        // No cycle runs before the client is activated, so the mirror may be remade here.
        outputMirror = std::make_unique<std::atomic<jack_port_t*>[]>(outputCount);
        for (uint32_t c = 0; c < outputCount; ++c)
            outputMirror[c].store(nullptr);
        if (api().setProcessCallback(client(), &JackAudioDevice::processCallback, this) == 0 &&
            api().setBufferSizeCallback(client(), &JackAudioDevice::bufferSizeCallback, this) == 0) {
            connectTimeline();
            if (api().activate(client()) == 0) openFlag = true;
        }
    }
    // Connections need an active client.
    if (openFlag) library->restoreMidiRouting();
    return openFlag;
}

void JackAudioDevice::close() {
    if (!openFlag || isRunning()) return;
    {
        std::lock_guard<std::recursive_mutex> hold(deviceLock);
        for (uint32_t c = 0; c < outputCount; ++c)
            storeRouting(c);
        library->storeMidiRouting();
        releaseTimebase();
        api().deactivate(client());
        unregisterPorts(inputPorts);
        {
            MirrorHold mirror(outputMirrorBusy);
            for (uint32_t c = 0; c < outputCount; ++c)
                outputMirror[c].store(nullptr);
            unregisterPorts(outputPorts);
        }
        disconnectTimeline();
    }
    openFlag = false;
}

void JackAudioDevice::unregisterPorts(std::vector<jack_port_t*>& ports) {
    for (jack_port_t*& port : ports) {
        if (!port) continue;
        api().portUnregister(client(), port);
        port = nullptr;
    }
}

bool JackAudioDevice::start() {
    if (!openFlag || isRunning()) return false;
    std::lock_guard<std::recursive_mutex> hold(deviceLock);
    if (!prepareBuffers()) return false;
    running.store(true);
    return true;
}

void JackAudioDevice::stop() {
    if (!isRunning()) return;
    std::lock_guard<std::recursive_mutex> hold(deviceLock);
    running.store(false);
}

bool JackAudioDevice::getNumOutputChannels(unsigned& n) {
    n = 0;
    if (!openFlag) return false;
    n = outputCount;
    return true;
}

bool JackAudioDevice::getNumInputChannels(unsigned& n) {
    n = 0;
    if (!openFlag) return false;
    n = inputCount;
    return true;
}

bool JackAudioDevice::setOutputChannelEnabled(unsigned index, bool enabled) {
    return setChannelEnabled(index, enabled, true);
}

bool JackAudioDevice::setInputChannelEnabled(unsigned index, bool enabled) {
    return setChannelEnabled(index, enabled, false);
}

bool JackAudioDevice::setChannelEnabled(unsigned index, bool enabled, bool output) {
    if (!openFlag) return false;
    std::lock_guard<std::recursive_mutex> hold(deviceLock);
    const bool done = output ? AudioDevice::setOutputChannelEnabled(index, enabled)
                             : AudioDevice::setInputChannelEnabled(index, enabled);
    if (!done) return false;
    std::vector<jack_port_t*>& ports = output ? outputPorts : inputPorts;
    if (index >= ports.size()) return false;
    if (output) storeRouting(index);
    if (ports[index]) {
        if (output) {
            MirrorHold mirror(outputMirrorBusy);
            outputMirror[index].store(nullptr);
            api().portUnregister(client(), ports[index]);
        } else {
            api().portUnregister(client(), ports[index]);
        }
        ports[index] = nullptr;
    }
    if (!enabled) return true;
    AudioEngine* engine = driver ? driver->engine() : nullptr;
    std::string engineName;
    const bool named = engine && (output ? engine->getOutputChannelName(index, engineName)
                                         : engine->getInputChannelName(index, engineName));
    const std::string number = std::to_string(index + 1);
    const std::string name = named ? std::string(output ? "Out " : "In ") + number + " - " + engineName
                                   : std::string(output ? "Output " : "Input ") + number;
    jack_port_t* port =
        api().portRegister(client(), name.c_str(), portType, output ? JackPortIsOutput : JackPortIsInput, 0);
    if (!port) {
        // The channel stays disabled.
        if (output)
            AudioDevice::setOutputChannelEnabled(index, false);
        else
            AudioDevice::setInputChannelEnabled(index, false);
        return false;
    }
    ports[index] = port;
    if (output) {
        MirrorHold mirror(outputMirrorBusy);
        outputMirror[index].store(port);
    }
    if (output) restoreRouting(index);
    return true;
}

std::string JackAudioDevice::routingValueName(unsigned index) {
    return "AB2 JackOutput" + std::to_string(index + 1);
}

std::vector<std::string> JackAudioDevice::connectionsOf(jack_port_t* port) const {
    std::vector<std::string> peers;
    const char** connections = port ? api().portGetConnections(port) : nullptr;
    if (!connections) return peers;
    for (const char** peer = connections; *peer; ++peer)
        peers.emplace_back(*peer);
    // JACK makes the list with malloc (jack_free is free on this system), and jack_free is not bound.
    std::free(connections);
    return peers;
}

void JackAudioDevice::storeRouting(unsigned index) {
    // A client whose server went away has no graph left to read.
    if (index >= outputPorts.size() || !outputPorts[index] || library->serverGone()) return;
    std::string text;
    for (const std::string& peer : connectionsOf(outputPorts[index]))
        text += (text.empty() ? "" : "\n") + peer;
    // Written even when empty: an output the user left unconnected stays so.
    GP::Registry::writeString(routingValueName(index).c_str(), text, routingScope);
}

void JackAudioDevice::restoreRouting(unsigned index) {
    jack_port_t* port = outputPorts[index];
    const char* own = api().portName(port);
    if (!own) return;
    std::string stored;
    if (GP::Registry::readString(routingValueName(index).c_str(), "", stored, routingScope)) {
        // As the user routed it; a peer that is not there now is left out.
        for (std::size_t start = 0; start < stored.size();) {
            std::size_t end = stored.find('\n', start);
            if (end == std::string::npos) end = stored.size();
            if (end > start) api().connect(client(), own, stored.substr(start, end - start).c_str());
            start = end + 1;
        }
        return;
    }
    // Never routed: the output goes to the system's playback port of the same number, so a new user
    // hears the program at once.
    const char** playback = api().getPorts(client(), nullptr, portType, JackPortIsPhysical | JackPortIsInput);
    if (!playback) return;
    unsigned count = 0;
    while (playback[count])
        ++count;
    if (index < count) api().connect(client(), own, playback[index]);
    std::free(playback);
}

bool JackAudioDevice::getOutputChannelName(unsigned index, std::string& name) {
    if (!openFlag) return false;
    std::lock_guard<std::recursive_mutex> hold(deviceLock);
    name = "Output " + std::to_string(index + 1);
    if (index >= outputPorts.size() || !outputPorts[index] || library->serverGone()) return true;
    std::string list;
    for (const std::string& peer : connectionsOf(outputPorts[index])) {
        if (!list.empty()) list += ", ";
        list += peer;
    }
    if (!list.empty()) name += " (" + list + ")";
    return true;
}

bool JackAudioDevice::getInputChannelName(unsigned index, std::string& name) {
    if (!openFlag) return false;
    name = "Port " + std::to_string(index + 1);
    return true;
}

bool JackAudioDevice::getSupportedSampleRates(std::vector<unsigned>& rates) {
    rates.clear();
    unsigned rate = 0;
    if (!openFlag || !getSampleRate(rate)) return false;
    rates.push_back(rate);
    return true;
}

bool JackAudioDevice::getSampleRate(unsigned& rate) {
    rate = 48000;
    if (!openFlag) return false;
    rate = api().getSampleRate(client());
    return true;
}

bool JackAudioDevice::setSampleRate(unsigned rate) {
    unsigned current = 0;
    return openFlag && !isRunning() && rate != 0 && getSampleRate(current) && rate == current;
}

bool JackAudioDevice::getBlockSize(unsigned& frames) {
    frames = 0;
    if (!openFlag) return false;
    frames = blockSize.load();
    return true;
}

bool JackAudioDevice::setBlockSize(unsigned& frames) {
    return openFlag && !isRunning() && frames == blockSize.load();
}

bool JackAudioDevice::getBlockSizeRange(unsigned& minimum, unsigned& maximum) {
    minimum = maximum = 0;
    if (!openFlag) return false;
    minimum = maximum = blockSize.load();
    return true;
}

unsigned JackAudioDevice::largestLatency(const std::vector<jack_port_t*>& ports, bool output) {
    unsigned largest = 0;
    for (jack_port_t* port : ports) {
        if (!port) continue;
        unsigned latency = api().portGetTotalLatency(client(), port);
        // JACK 2 leaves the old total at 0 for a client's own ports; the latency range it propagates
        // from the system's ports holds the real figure.
        if (latency == 0) {
            jack_latency_range_t range{};
            api().portGetLatencyRange(port, output ? JackPlaybackLatency : JackCaptureLatency, &range);
            latency = range.max;
        }
        largest = std::max(largest, latency);
    }
    return largest;
}

bool JackAudioDevice::getLatencies(unsigned& input, unsigned& output) {
    input = output = 0;
    if (!openFlag) return false;
    std::lock_guard<std::recursive_mutex> hold(deviceLock);
    if (library->serverGone()) return true;
    input = largestLatency(inputPorts, false);
    output = largestLatency(outputPorts, true);
    return true;
}

bool JackAudioDevice::getOutputLatency(unsigned& output) {
    unsigned input = 0;
    return getLatencies(input, output);
}

void JackAudioDevice::silenceOutputs(jack_nframes_t frames) {
    for (jack_port_t* port : outputPorts)
        if (port) zero(api().portGetBuffer(port, frames), frames);
    silentCycles.fetch_add(1, std::memory_order_relaxed);
}

int JackAudioDevice::bufferSizeCallback(jack_nframes_t frames, void* arg) {
    static_cast<JackAudioDevice*>(arg)->followBufferSize(frames);
    return 0;
}

void JackAudioDevice::followBufferSize(jack_nframes_t frames) {
    blockSize.store(frames, std::memory_order_relaxed);
    library->setBlockSize(frames);
    // The buffers only change while the device lock is held and the device runs, so a shorter size (or
    // a device that is not running) needs nothing more.
    if (isRunning()) {
        // The main thread may hold the lock while it waits for the server, which waits for this
        // callback: the lock is only tried, for a while. Given up, the longer cycles play silence (see
        // process) until the device starts again. The buffers' sizes are read under it too: a start on
        // the main thread makes them.
        std::unique_lock<std::recursive_mutex> hold(deviceLock, std::defer_lock);
        for (int attempt = 0; attempt < 200 && !hold.try_lock(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (hold.owns_lock() && isRunning() &&
            (frames > inputBlock.capacity() || frames > outputBlock.capacity())) {
            // prepareBuffers takes only a device that is not running; no cycle runs while the lock is held.
            running.store(false);
            running.store(prepareBuffers());
        }
    }
    AudioEngine* engine = driver ? driver->engine() : nullptr;
    if (engine) engine->blockSizeChanged(this, frames);
}

int64_t JackAudioDevice::onEventClock(jack_time_t jackUs) const {
    // The server's clock and the event clock are read side by side, the event clock on both sides of the
    // server's, so the distance between them is known to a few microseconds and follows any drift.
    const int64_t before = int64_t(getTimeMicroseconds());
    const int64_t server = int64_t(api().getTime());
    const int64_t after = int64_t(getTimeMicroseconds());
    const int64_t time = int64_t(jackUs) + (before + (after - before) / 2 - server);
    // 0 would ask deliverBlock for a time of its own.
    return time > 0 ? time : 1;
}

int JackAudioDevice::processCallback(jack_nframes_t frames, void* arg) {
    static_cast<JackAudioDevice*>(arg)->process(frames);
    return 0;
}

int JackAudioDevice::process(jack_nframes_t frames) {
    RealtimeSection realtime;
    std::unique_lock<std::recursive_mutex> hold(deviceLock, std::try_to_lock);
    if (!hold.owns_lock()) {
        // The ports may be changing: only the mirror is read, and only when nobody is changing it.
        if (outputMirror && !outputMirrorBusy.test_and_set(std::memory_order_acquire)) {
            for (uint32_t c = 0; c < outputCount; ++c)
                if (jack_port_t* port = outputMirror[c].load(std::memory_order_relaxed))
                    zero(api().portGetBuffer(port, frames), frames);
            outputMirrorBusy.clear(std::memory_order_release);
        }
        silentCycles.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    blockSize.store(frames, std::memory_order_relaxed);
    library->setBlockSize(frames);
    // The buffers were sized at start and grow with the server's buffer size (followBufferSize); a
    // longer cycle they could not be grown for is not copied beyond them and plays silence.
    if (!isRunning() || frames > inputBlock.capacity() || frames > outputBlock.capacity()) {
        silenceOutputs(frames);
        return 0;
    }
    inputBlock.setFrameCount(frames);
    outputBlock.setFrameCount(frames);

    const uint32_t inputs = std::min<uint32_t>(inputBlock.channelCount(), uint32_t(inputPorts.size()));
    for (uint32_t c = 0; c < inputBlock.channelCount(); ++c)
        inputBlock.beginWrite(c);
    int result = 0;
    for (uint32_t c = 0; c < inputs && result == 0; ++c) {
        if (!inputPorts[c]) continue;
        const void* source = api().portGetBuffer(inputPorts[c], frames);
        float* target = inputBlock.channel(c);
        if (!source)
            result = missingBuffer;
        else if (target)
            std::memcpy(target, source, std::size_t(frames) * sizeof(float));
    }
    for (uint32_t c = 0; c < inputBlock.channelCount(); ++c)
        inputBlock.endWrite(c);
    if (result != 0) {
        silenceOutputs(frames);
        return result;
    }

    jack_nframes_t currentFrames = 0;
    jack_time_t currentUs = 0, nextUs = 0;
    float periodUs = 0.0f;
    int64_t time = 0;
    if (api().getCycleTimes(client(), &currentFrames, &currentUs, &nextUs, &periodUs) == 0) {
        // A cycle that runs behind the server's schedule (a loaded machine) covers the period before now:
        // what came in during it is placed in this block, not held back until the schedule catches up.
        time = std::max(onEventClock(currentUs), int64_t(getTimeMicroseconds()) - int64_t(periodUs));
    }
    // Before the block: the cycle's MIDI is placed in it by the frame JACK gives each message.
    library->deliverMidiInput(frames, time > 0 ? uint64_t(time) : getTimeMicroseconds(),
                              api().getSampleRate(client()));
    deliverBlock(time, time);

    const uint32_t outputs = std::min<uint32_t>(outputBlock.channelCount(), uint32_t(outputPorts.size()));
    for (uint32_t c = 0; c < outputs; ++c) {
        if (!outputPorts[c]) continue;
        if (!api().portGetBuffer(outputPorts[c], frames)) result = missingBuffer;
    }
    if (result != 0) {
        silenceOutputs(frames);
        return result;
    }
    for (uint32_t c = 0; c < outputs; ++c) {
        if (!outputPorts[c]) continue;
        void* target = api().portGetBuffer(outputPorts[c], frames);
        const float* source = outputBlock.channel(c);
        if (source)
            std::memcpy(target, source, std::size_t(frames) * sizeof(float));
        else
            zero(target, frames);
    }
    deliveredCycles.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

int JackSlaveClockAudioDevice::connectTimeline() {
    library->installSlaveClock(driver ? driver->engine() : nullptr);
    return 0;
}

void JackSlaveClockAudioDevice::disconnectTimeline() {
    library->restoreClock(driver ? driver->engine() : nullptr);
}

int JackMasterClockAudioDevice::connectTimeline() {
    AudioEngine* engine = driver ? driver->engine() : nullptr;
    const JackTimebaseCallback callback = JackLibrary::clockHooks().timebaseCallback;
    if (!callback) return -1;
    const int result = api().setTimebaseCallback(client(), 1, callback, library);
    if (result == 0)
        library->installMasterClock(engine);
    else if (result == EBUSY)
        library->installSlaveClock(engine);
    else
        return result;
    return 0;
}

void JackMasterClockAudioDevice::disconnectTimeline() {
    library->restoreClock(driver ? driver->engine() : nullptr);
}

void JackMasterClockAudioDevice::releaseTimebase() {
    api().releaseTimebase(client());
}

} // namespace OV::ZSA
