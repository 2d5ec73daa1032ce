// The audio callback: the device's buffers become the host's port blocks, MIDI input reaches its sample
// offsets, the clock steps, the instrument renders and the block's MIDI output leaves with time stamps.
// Audio thread: the engine mutex is only tried, the MIDI port records are only try-read, the channel
// pointer arrays live on the stack and event nodes come from the pools, so nothing here waits or
// allocates while the pools have nodes.
#include "abFramework/MasterClock_AB.h"
#include "abFramework/host/InterfaceZSA_AB.h"

#include <cstring>

namespace OV::AB {

void InterfaceZSA::playSilence(AudioBlock& output) {
    // Every channel with a buffer, disabled ones too: a device may play a disabled channel's buffer, and
    // whatever was left there must not be heard.
    const uint32_t frames = output.frameCount();
    float* const* channels = output.channels();
    if (!channels) return;
    for (uint32_t c = 0; c < output.channelCount(); ++c) {
        if (!channels[c]) continue;
        std::memset(channels[c], 0, std::size_t(frames) * sizeof(float));
        if (output.frameCount() == frames)
            output.setCachedPeak(c, 0.0f);
        else
            output.invalidatePeak(c);
    }
}

void InterfaceZSA::bindDeviceList(PortBlockList* list, int32_t hostChannels, float* const* pointers,
                                  bool fromDriver, uint64_t timeNanoseconds) {
    if (!list) return;
    uint32_t at = 0;
    for (std::size_t b = 0; b < list->size(); ++b) {
        AudioBlock& block = list->block(b);
        const uint32_t count = block.channelCount();
        // A block reaching past the host's channels (never in a consistent set-up) keeps no pointers.
        const bool fits = at + count <= uint32_t(hostChannels) && at + count <= maxBlockChannels;
        block.borrowChannels(count, uint32_t(blockFrames), fits ? pointers + at : nullptr, fromDriver);
        at += count;
    }
    list->setFrameCounts(uint32_t(blockFrames));
    list->setFlag(false);
    list->setBlockTimeNanoseconds(timeNanoseconds);
}

void InterfaceZSA::processAudio(ZSA::AudioDevice*, const AudioBlock& input, int64_t inputTimeUs,
                                AudioBlock& output, int64_t outputTimeUs) {
    // The mutex first, then the state under it: suspension and exit change that state under the same
    // mutex, so no block renders while they run.
    std::unique_lock<std::recursive_mutex> engine(mutex, std::try_to_lock);
    if (!engine.owns_lock() || !initialised.load(std::memory_order_acquire) || !running.load() ||
        suspendCount.load() > 0) {
        if (engine.owns_lock()) engine.unlock();
        playSilence(output);
        return;
    }

    blockTime = uint64_t(inputTimeUs);
    blockFrames = int32_t(output.frameCount());

    // Events deferred by an earlier block come before newer input.
    deferredMidiStack.consumeAll([this](const MidiEvent& event) { placeMidiInputEvent(event); });
    midiInputStack.consumeAll([this](const MidiEvent& event) { placeMidiInputEvent(event); });

    MasterClock* stepped = currentClock.get();
    if (stepped)
        stepped->processBlock(clockEventsView, midiOutputView, instrumentEventsView, uint32_t(hostFlags),
                              blockFrames, uint64_t(outputTimeUs) * 1000u);

    for (LockedMidiDevice* port = firstMidiPort(); port; port = port->next.load(std::memory_order_acquire))
        if (port->isStarted()) port->setBlockTime(uint64_t(outputTimeUs));

    mergePostedEvents();

    const uint32_t inputChannels = input.channelCount();
    const uint32_t outputChannels = output.channelCount();
    if (inputCount > 0) {
        float* pointers[maxBlockChannels] = {};
        const int32_t hostInputs = std::min<int32_t>(inputCount, int32_t(maxBlockChannels));
        for (uint32_t d = 0; d < inputChannels; ++d)
            for (int32_t j = 0; j < hostInputs; ++j)
                if (inputChannelMap[std::size_t(j)] == int(d))
                    // The device's input buffers are the device's to fill; the host only reads them.
                    pointers[j] = const_cast<float*>(input.channel(d));
        bindDeviceList(deviceInputs, hostInputs, pointers, true, uint64_t(inputTimeUs) * 1000u);
    }

    const int32_t hostOutputs = std::min<int32_t>(outputCount, int32_t(maxBlockChannels));
    {
        float* pointers[maxBlockChannels] = {};
        for (uint32_t d = 0; d < outputChannels; ++d)
            for (int32_t j = 0; j < hostOutputs; ++j)
                if (outputChannelMap[std::size_t(j)] == int(d)) {
                    pointers[j] = output.channel(d);
                    output.beginWrite(d);
                }
        bindDeviceList(deviceOutputs, hostOutputs, pointers, false, uint64_t(outputTimeUs) * 1000u);
    }

    processBlock();
    output.silenceDisabledChannels();
    clockEvents.clear();

    midiOutputStack.consumeAll(
        [this](const MidiEvent& event) { midiOutputEvents.insertCopy(event.time, event); });
    routeMidiOutput(outputTimeUs);

    for (uint32_t d = 0; d < outputChannels; ++d)
        for (int32_t j = 0; j < hostOutputs; ++j)
            if (outputChannelMap[std::size_t(j)] == int(d)) {
                output.endWrite(d);
                output.invalidatePeak(d);
            }
}

void InterfaceZSA::routeMidiOutput(int64_t outputTimeUs) {
    if (midiOutputEvents.empty()) return;
    const uint64_t rate = deviceRate > 0 ? deviceRate : defaultRate;
    for (LockedMidiDevice* port = firstMidiPort(); port; port = port->next.load(std::memory_order_acquire)) {
        if (port->type != LockedMidiDevice::typeOutput || !port->isStarted()) continue;
        const int32_t id = port->getPortId();
        for (auto* node = midiOutputEvents.first(); node; node = node->next) {
            const MidiEvent& event = node->event;
            if (event.port != id && event.port >= 0) continue;
            if (auto* copy = portOutputEvents.insertCopy(event.time, event))
                copy->event.timeMicroseconds =
                    int64_t(uint64_t(outputTimeUs) + uint64_t(event.time) * 1000000u / rate);
        }
        if (!portOutputEvents.empty()) {
            port->sendEvents(portOutputEvents);
            portOutputEvents.clear();
        }
    }
    midiOutputEvents.clear();
}

void InterfaceZSA::placeMidiInputEvent(const MidiEvent& event) {
    if (!(hostFlags & hostAcceptsMidiInput)) return;
    const uint64_t stamp = uint64_t(event.timeMicroseconds);
    const uint64_t since = stamp > blockTime ? stamp - blockTime : 0;
    const uint32_t offset = uint32_t(since * uint64_t(deviceRate) / 1000000u);
    if (offset >= uint32_t(blockFrames)) {
        deferredMidiStack.push(event);
        return;
    }
    const uint32_t at =
        eventTimeScaling && deviceRate > 0 ? uint32_t(uint64_t(offset) * engineRate / deviceRate) : offset;
    const uint8_t status = event.status();
    if (status >= 0xF0) {
        if (externalSync.load(std::memory_order_relaxed)) clockEvents.insertCopy(at, event);
        const bool transport =
            status == 0xF2 || status == 0xF3 || status == 0xFA || status == 0xFB || status == 0xFC;
        if (!transport || !(hostFlags & hostPassesSystemMessages)) return;
    }
    midiEvents.insertCopy(at, event);
}

} // namespace OV::AB
