// Test support: scripted audio and MIDI devices. The audio device's thread waits for a request, delivers
// one block through deliverBlock and reports back.
#include "testing/ScriptedDriver.h"

#include <algorithm>

namespace OV::ZSA::TEST {

// A block passes between the test's thread and the device's thread through flags guarded by one
// mutex and one condition variable: playBlock stores the times and raises requested, threadMain
// takes them, delivers and raises done. Devices go through open, start, stop and close in that
// order, and the rate, block size and latency queries fail until open has succeeded. Both drivers
// hold added devices in pending until initialize passes them to listDevice, and their destructors
// delete what is still pending. MIDI ports run no thread and keep what they are sent under their
// own mutex.
ScriptedAudioDevice::ScriptedAudioDevice(BaseDriver* driver, std::string name, unsigned outputs,
                                         unsigned inputs)
    : AudioDeviceOS<int>(driver), name(std::move(name)), outputs(outputs), inputs(inputs) {}

ScriptedAudioDevice::~ScriptedAudioDevice() {
    // The thread uses the mutex, the flags and the hooks, so it must end before they are
    // destroyed; destroying a joinable std::thread would also terminate the program.
    stop();
}

bool ScriptedAudioDevice::open() {
    // The hook runs before openRefused is read, so it can still decide the outcome of this very
    // attempt.
    if (onOpen) onOpen(*this);
    if (openRefused) return false;
    opened = true;
    return true;
}

void ScriptedAudioDevice::close() {
    // Ignored while running: the device stays open until stop has been called and close is called
    // again.
    if (!running) opened = false;
}

bool ScriptedAudioDevice::start() {
    if (!opened) return false;
    // A repeated start keeps the thread it has; assigning over a joinable std::thread would
    // terminate the program.
    if (running) return true;
    if (!prepareBuffers()) return false;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // After a stop quit is still true, and a restarted thread would return without delivering
        // a block.
        quit = false;
        requested = done = false;
    }
    thread = std::thread([this] { threadMain(); });
    running = true;
    return true;
}

void ScriptedAudioDevice::stop() {
    // Also covers a second stop and the destructor after a stop, where join would throw for want
    // of a thread.
    if (!running) return;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // Set under the mutex, so the change cannot fall between the thread's check of quit and
        // its sleep, which would lose the wake-up and leave join waiting.
        quit = true;
    }
    wake.notify_all();
    // Waits for a block in progress to finish, so stop must not be called from beforeBlock or
    // afterBlock, which run on the thread being joined.
    thread.join();
    running = false;
}

bool ScriptedAudioDevice::playBlock(int64_t inputTimeUs, int64_t outputTimeUs) {
    if (!running) return false;
    std::unique_lock<std::mutex> hold(mutex);
    inputTime = inputTimeUs;
    outputTime = outputTimeUs;
    requested = true;
    // done is still true from the previous block; left so, the wait below would return before this
    // block was delivered.
    done = false;
    wake.notify_all();
    // Waiting releases the mutex, which the device thread needs to take the request.
    wake.wait(hold, [this] { return done; });
    return true;
}

void ScriptedAudioDevice::threadMain() {
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        wake.wait(hold, [this] { return requested || quit; });
        // quit wins over a request that is pending at the same time.
        if (quit) return;
        requested = false;
        // Copied while the mutex is held, since delivery runs without it.
        const int64_t in = inputTime, out = outputTime;
        hold.unlock();
        if (beforeBlock) beforeBlock(*this);
        deliverBlock(in, out);
        if (afterBlock) afterBlock(*this);
        hold.lock();
        // Raised after afterBlock, so whatever the hooks wrote is visible to the test when
        // playBlock returns.
        done = true;
        wake.notify_all();
    }
}

bool ScriptedAudioDevice::getNumOutputChannels(unsigned& n) {
    n = opened ? outputs : 0;
    return opened;
}

bool ScriptedAudioDevice::getNumInputChannels(unsigned& n) {
    n = opened ? inputs : 0;
    return opened;
}

bool ScriptedAudioDevice::getSupportedSampleRates(std::vector<unsigned>& list) {
    if (!opened || !ratesListed) return false;
    list = rates;
    return true;
}

bool ScriptedAudioDevice::getSampleRate(unsigned& value) {
    if (!opened || !rateReadable) return false;
    value = rate;
    return true;
}

bool ScriptedAudioDevice::setSampleRate(unsigned value) {
    // Recorded before the checks, so refused rates and those asked of a closed device count too.
    requestedRates.push_back(value);
    if (!opened || std::find(rates.begin(), rates.end(), value) == rates.end()) return false;
    rate = value;
    return true;
}

bool ScriptedAudioDevice::getBlockSize(unsigned& frames) {
    if (!opened) return false;
    frames = blockSize;
    return true;
}

bool ScriptedAudioDevice::setBlockSize(unsigned& frames) {
    // Any size is taken while stopped; it is not compared with the reported range.
    if (!opened || running) return false;
    blockSize = frames;
    return true;
}

bool ScriptedAudioDevice::getBlockSizeRange(unsigned& minimum, unsigned& maximum) {
    if (!opened || !blockSizeRangeKnown) return false;
    // With blockSize 256, minimum 0 and maximum 1024 the range is 256 to 1024.
    minimum = blockSizeMinimum != 0 ? blockSizeMinimum : blockSize;
    maximum = blockSizeMaximum != 0 ? blockSizeMaximum : blockSize;
    return true;
}

bool ScriptedAudioDevice::getLatencies(unsigned& input, unsigned& output) {
    if (!opened) return false;
    input = 0;
    output = outputLatency;
    return true;
}

bool ScriptedAudioDevice::getOutputLatency(unsigned& output) {
    if (!opened) return false;
    output = outputLatency;
    return true;
}

bool ScriptedAudioDevice::showControlPanel() {
    if (!controlPanel) return false;
    ++controlPanelShown;
    return true;
}

ScriptedAudioDriver::~ScriptedAudioDriver() {
    for (ScriptedAudioDevice* device : pending)
        delete device;
}

bool ScriptedAudioDriver::initialize() {
    initialized = true;
    for (ScriptedAudioDevice* device : pending)
        listDevice(device);
    // Keeps the destructor from deleting devices that have been listed.
    pending.clear();
    return true;
}

ScriptedAudioDevice* ScriptedAudioDriver::addDevice(std::string name, unsigned outputs, unsigned inputs) {
    auto* device = new ScriptedAudioDevice(this, std::move(name), outputs, inputs);
    // The key matchesKey compares; it keeps counting after an unplug, so no two devices of a
    // driver share one.
    device->index = nextIndex++;
    if (initialized)
        listDevice(device);
    else
        pending.push_back(device);
    return device;
}

void ScriptedAudioDriver::unplug(ScriptedAudioDevice* device) {
    std::lock_guard<std::recursive_mutex> hold(deviceListLock);
    auto item = std::find(devices.begin(), devices.end(), static_cast<Item*>(device));
    // A device still pending is not in the list and is left alone.
    if (item == devices.end()) return;
    // Announced while the device still exists; only then is it taken off the list and deleted.
    DETAIL::announceRemoved(engine(), device);
    devices.erase(item);
    delete device;
}

std::string ScriptedMidiDevice::getDisplayName() {
    return "ScriptedMidi " + std::string(direction == input ? "Input " : "Output ") + name;
}

bool ScriptedMidiDevice::open() {
    openFlag = true;
    return true;
}

void ScriptedMidiDevice::close() {
    if (!startedFlag) openFlag = false;
}

bool ScriptedMidiDevice::start() {
    if (!openFlag || startRefused) return false;
    startedFlag = true;
    return true;
}

void ScriptedMidiDevice::stop() {
    startedFlag = false;
}

bool ScriptedMidiDevice::sendEvents(const EventList& events) {
    // Only output ports record; an input port refuses the events.
    if (direction != output) return false;
    std::lock_guard<std::mutex> hold(mutex);
    for (auto* node = events.first(); node; node = node->next)
        sent.push_back(node->event);
    return true;
}

void ScriptedMidiDevice::setBlockTime(uint64_t microseconds) {
    std::lock_guard<std::mutex> hold(mutex);
    blockTime = microseconds;
}

std::vector<OV::AB::MidiEvent> ScriptedMidiDevice::sentEvents() {
    // Returns a copy made under the mutex, so the caller can read it while more events arrive.
    std::lock_guard<std::mutex> hold(mutex);
    return sent;
}

uint64_t ScriptedMidiDevice::lastBlockTime() {
    std::lock_guard<std::mutex> hold(mutex);
    return blockTime;
}

ScriptedMidiDriver::~ScriptedMidiDriver() {
    for (ScriptedMidiDevice* device : pending)
        delete device;
}

bool ScriptedMidiDriver::initialize() {
    for (ScriptedMidiDevice* device : pending)
        listDevice(device);
    pending.clear();
    return true;
}

ScriptedMidiDevice* ScriptedMidiDriver::addDevice(uint32_t direction, std::string name) {
    // Ports are numbered by the pending count, inputs and outputs together: the first added gets
    // 0, the second 1.
    auto* device = new ScriptedMidiDevice(this, direction, unsigned(pending.size()), std::move(name));
    pending.push_back(device);
    return device;
}

} // namespace OV::ZSA::TEST
