// The audio host's lifecycle, driver-engine callbacks, device events, channel names and clocks.
// Main thread unless a function says otherwise; the audio callback is in InterfaceZSAProcess_AB.cpp.
#include "abFramework/host/InterfaceZSA_AB.h"

#include "abFramework/MasterClockLink_AB.h"
#include "abFramework/MasterClockMidi_AB.h"
#include "abFramework/MasterClock_AB.h"
#include "abFramework/host/JackClocks_AB.h"

#include <algorithm>

namespace OV::AB {

// Sets up the stand-alone host with unbound channel maps and the MIDI clock current, then runs its
// session from init to endSession. Driver callbacks arrive on other threads: MIDI input goes onto
// a stack, while device changes are posted as async events that onEvent turns into a new latency
// and listener calls on the main thread. The initialised flag gates both paths. The engine mutex
// guards that flag's clearing and the swap of the current clock. Channel names come from the
// instrument's ports, and rate, block size and latency queries go to the device holder.
InterfaceZSA::InterfaceZSA(int32_t inputCount, int32_t outputCount)
    : InterfaceBase(inputCount, outputCount),
      currentDevice(std::make_unique<ZSA::LockedAudioDevice>(&deviceHolderMutex)),
      inputChannelMap(std::size_t(std::max(inputCount, 0)), -1),
      outputChannelMap(std::size_t(std::max(outputCount, 0)), -1),
      midiClock(std::make_shared<MasterClockMidi>(this, 120.0f)),
      linkClock(std::make_shared<MasterClockLink>(this, 120.0f)),
      eventPool(MidiEventList::nodeSize, eventPoolNodes, eventPoolGrowth, 0), clockEvents(eventPool),
      midiOutputEvents(eventPool), portOutputEvents(eventPool) {
    currentClock = midiClock;
    clock = currentClock;
    setOutputClipping(true);
    // The JACK driver makes its clocks through these.
    installJackClockHooks();
}

InterfaceZSA::~InterfaceZSA() {
    // No device event may reach onEvent while the members go.
    UIA::unregisterAsyncEventTarget(asyncId());
    // Covers a host destroyed without exit; after exit the flag is already clear and the session
    // is not ended twice.
    if (initialised.load()) endSession();
    deleteMidiPorts();
    destroyDrivers();
    currentDevice.reset();
}

bool InterfaceZSA::init() {
    initDrivers();
    currentDevice->setDevice(nullptr);
    if (!InterfaceBase::init()) {
        destroyDrivers();
        return false;
    }
    // Set last, so MIDI input is dropped and device events are refused until both the drivers and
    // the base are up.
    initialised.store(true);
    return true;
}

void InterfaceZSA::endSession() {
    {
        // Under the engine mutex: a block in progress ends before the flag clears, and none starts after.
        std::lock_guard<std::recursive_mutex> engine(mutex);
        initialised.store(false);
    }
    if (currentDevice->isRunning()) currentDevice->stop();
    if (currentDevice->isOpen()) currentDevice->close();
    // The holder lets go of the device before the drivers go, so it keeps no pointer into a
    // destroyed driver.
    currentDevice->setDevice(nullptr);
    destroyDrivers();
    deleteMidiPorts();
}

void InterfaceZSA::exit() {
    endSession();
    InterfaceBase::exit();
}

void InterfaceZSA::deleteMidiPorts() {
    while (LockedMidiDevice* head = midiPorts.load()) {
        // The head moves on before the record is deleted, because next lives in that record. The
        // loop leaves the list empty, so a second call does nothing.
        midiPorts.store(head->next.load());
        delete head;
    }
}

bool InterfaceZSA::queueMidiEvent(const MidiEvent& event) {
    return midiOutputStack.push(event);
}

void InterfaceZSA::getTransportInfo(TransportInfo& info) {
    const MasterClock* c = currentClock.get();
    // Without a clock the caller's info stays untouched.
    if (!c) return;
    info.flags = TransportInfo::flagsAlways | (c->isPlaying() ? TransportInfo::flagPlaying : 0u) |
                 (c->loopEnabled ? TransportInfo::flagLooping : 0u);
    info.position = c->blockStart;
    info.tempo = c->currentTempo();
    info.loopStart = c->loopStart;
    info.loopEnd = c->loopEnd;
    info.numerator = c->currentNumerator();
    info.denominator = c->currentDenominator();
}

void InterfaceZSA::sysExReceived(ZSA::MidiDevice* device, const MidiSysExEventPtr& message) {
    if (sysExCallback) sysExCallback(device, message);
}

void InterfaceZSA::midiEventReceived(ZSA::MidiDevice*, const MidiEvent& event) {
    // The result of push is not checked: an event the stack refuses is dropped, and the MIDI
    // thread never waits.
    if (initialised.load(std::memory_order_acquire)) midiInputStack.push(event);
}

void InterfaceZSA::postDeviceEvent(uint32_t id) {
    UIA::postAsyncEvent(asyncId(), id);
}

void InterfaceZSA::sampleRateChanged(ZSA::AudioDevice*, unsigned rate) {
    // The rate is negotiated at once on the calling thread; only the notification waits for the
    // main thread.
    negotiateSampleRate(rate);
    postDeviceEvent(eventDeviceChanged);
}

void InterfaceZSA::blockSizeChanged(ZSA::AudioDevice*, unsigned) {
    postDeviceEvent(eventDeviceChanged);
}

void InterfaceZSA::defaultDeviceChanged(ZSA::AudioDevice*) {
    postDeviceEvent(eventDeviceChanged);
}

bool InterfaceZSA::getNumOutputChannels(int& n) {
    n = outputCount;
    return true;
}

bool InterfaceZSA::getNumInputChannels(int& n) {
    n = inputCount;
    return true;
}

// The layout is a code, not a channel count: layout 5 reads L, R, Ls, Rs, layout 6 reads L, R, C,
// Ls, Rs, and layout 8 reads L, R, C, LFE, Ls, Rs, Cs. The position is not checked against the
// layout, so callers must keep it within the port.
const char* InterfaceZSA::speakerLabel(uint32_t layout, uint32_t position) {
    if (layout == 0) return "?";
    switch (position) {
    case 0:
        return layout == 1 ? "C" : "L";
    case 1:
        return "R";
    case 2:
        return layout == 3 ? "Cs" : layout == 5 ? "Ls" : "C";
    case 3:
        return layout == 5 ? "Rs" : layout == 6 ? "Ls" : "LFE";
    case 4:
        return layout == 6 ? "Rs" : "Ls";
    case 5:
        return "Rs";
    case 6:
        return layout == 8 ? "Cs" : "Lc";
    case 7:
        return "Rc";
    default:
        return "?";
    }
}

bool InterfaceZSA::channelName(unsigned index, bool outputs, std::string& name) {
    if (index >= unsigned(outputs ? outputCount : inputCount)) return false;
    PortBlockList* list = outputs ? engineOutputs : engineInputs;
    if (!list || !instrument) return false;
    // Host channels are numbered straight through the ports, and first is the number where port p
    // begins. With ports of 2 and 1 channels, index 2 passes the first port, first becomes 2, and
    // it lands on port 1 at position 0.
    unsigned first = 0;
    for (std::size_t p = 0; p < list->size(); ++p) {
        const unsigned count = list->block(p).channelCount();
        if (index < first + count) {
            PortInfo info;
            info.maxNameLength = channelNameLength;
            const bool ok = outputs ? instrument->getOutputPortInfo(uint32_t(p), info)
                                    : instrument->getInputPortInfo(uint32_t(p), info);
            if (!ok || info.name.empty()) return false;
            name = info.name;
            if (info.channelLayout != 1) {
                name += ' ';
                name += speakerLabel(info.channelLayout, index - first);
            }
            return true;
        }
        first += count;
    }
    return false;
}

bool InterfaceZSA::getOutputChannelName(unsigned index, std::string& name) {
    return channelName(index, true, name);
}

bool InterfaceZSA::getInputChannelName(unsigned index, std::string& name) {
    return channelName(index, false, name);
}

MasterClock* InterfaceZSA::getClock() {
    std::lock_guard<std::recursive_mutex> engine(mutex);
    // The raw pointer carries no reference and outlives the lock, so it is good only while some
    // owner still holds that clock.
    return currentClock.get();
}

std::shared_ptr<MasterClock> InterfaceZSA::replaceClock(std::shared_ptr<MasterClock> newClock) {
    if (!newClock) return {};
    std::shared_ptr<MasterClock> previous;
    {
        std::lock_guard<std::recursive_mutex> engine(mutex);
        previous = currentClock;
        currentClock = newClock;
        clock = newClock;
        // Done before the mutex is released, so the audio callback cannot run the new clock on
        // values from another sample rate.
        newClock->updateSampleRateDependents();
    }
    const bool follow = newClock->getSyncMode() == MasterClock::syncFollow;
    if (follow != externalSync.load()) {
        if (follow) newClock->setSyncMode(MasterClock::syncFollow);
        externalSync.store(follow);
    }
    return previous;
}

void InterfaceZSA::setExternalClockSync(bool follow) {
    if (follow == externalSync.load()) return;
    MasterClock* c = currentClock.get();
    if (follow)
        c->setSyncMode(MasterClock::syncFollow);
    else if (c->getSyncMode() == MasterClock::syncFollow)
        c->setSyncMode(MasterClock::syncInternal);
    externalSync.store(follow);
}

int32_t InterfaceZSA::getDelayCompensation() {
    return currentClock->getLatencyMs();
}

void InterfaceZSA::setDelayCompensation(int32_t ms) {
    // Clamped while still signed: -5 becomes 0 instead of wrapping to a huge unsigned value, and
    // 500 becomes 200.
    currentClock->setLatencyMs(uint32_t(std::clamp(ms, 0, maxDelayCompensationMs)));
}

bool InterfaceZSA::onEvent(uint32_t id, UIA::EventData* data) {
    // The range test relies on the DeviceEvent values staying contiguous from first to last.
    if (!initialised.load() || id < eventAudioDeviceAdded || id > eventDeviceSpare) return false;
    if (id == eventDeviceChanged) {
        // Latency and the link clock's offset are renewed before the listeners run, so they
        // already see the new values.
        outputLatency = getOutputLatencyMicroseconds();
        if (linkClock) linkClock->setHostTimeOffset(outputLatency);
    }
    // The mutex is recursive, so a listener can call removeDeviceListener from inside handleEvent.
    std::lock_guard<std::recursive_mutex> hold(listenerMutex);
    // A listener may remove itself while it is told: walk by index over the list as it stands.
    for (std::size_t i = 0; i < deviceListeners.size(); ++i)
        deviceListeners[i]->handleEvent(id, data, 0);
    return true;
}

void InterfaceZSA::addDeviceListener(UIA::EventTarget* listener) {
    std::lock_guard<std::recursive_mutex> hold(listenerMutex);
    // Stored without ownership or a duplicate check: a listener must be removed before it dies,
    // once for each time it was added.
    deviceListeners.push_back(listener);
}

void InterfaceZSA::removeDeviceListener(UIA::EventTarget* listener) {
    std::lock_guard<std::recursive_mutex> hold(listenerMutex);
    auto at = std::find(deviceListeners.begin(), deviceListeners.end(), listener);
    if (at != deviceListeners.end()) deviceListeners.erase(at);
}

bool InterfaceZSA::getBlockSize(unsigned& frames) {
    return currentDevice->getBlockSize(frames);
}

bool InterfaceZSA::getSampleRate(unsigned& rate) {
    return currentDevice->getSampleRate(rate);
}

int32_t InterfaceZSA::getNumDeviceChannelChoices(bool isInput) {
    unsigned count = 0;
    if (isInput)
        currentDevice->getNumInputChannels(count);
    else
        currentDevice->getNumOutputChannels(count);
    // One more than the device's channels, for the "none" entry at list index 0: 8 channels give 9
    // choices.
    return int32_t(count) + 1;
}

bool InterfaceZSA::getSupportedSampleRates(std::vector<unsigned>& rates) {
    if (!currentDevice->getSupportedSampleRates(rates)) return false;
    rates.erase(
        std::remove_if(rates.begin(), rates.end(), [this](unsigned r) { return !isSampleRateUsable(r); }),
        rates.end());
    return true;
}

int64_t InterfaceZSA::getOutputLatencyMicroseconds() {
    // These defaults stand if a query writes nothing, giving a latency of 0. Otherwise 480 frames
    // at 48000 give 10000 microseconds.
    unsigned rate = 48000, frames = 0;
    currentDevice->getSampleRate(rate);
    currentDevice->getOutputLatency(frames);
    if (rate == 0) return 0;
    return int64_t(double(frames) / double(rate) * 1000000.0);
}

} // namespace OV::AB
