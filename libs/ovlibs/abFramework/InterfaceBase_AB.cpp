// Host side of the instrument interface (see header): set-up, teardown, channel masks, port
// descriptions, notifications and the dispatch records. Block processing and the sample-rate
// negotiation are in InterfaceBaseProcess_AB.cpp.
#include "abFramework/InterfaceBase_AB.h"

#include "abFramework/MasterClock_AB.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace OV::AB {

namespace {

// Pool sizes: nodes of the current block's events, first count and growth.
constexpr std::size_t midiPoolNodes = 1000;
constexpr std::size_t secondPoolNodes = 10;

// The main thread may store a mask word while the audio thread reads it, so the word is loaded
// atomically. A port without a word reads as 0, meaning no channel is disabled.
uint32_t loadMask(const std::vector<uint32_t>& masks, std::size_t i) {
    if (i >= masks.size()) return 0;
    return std::atomic_ref<const uint32_t>(masks[i]).load(std::memory_order_relaxed);
}

} // namespace

// Each event list draws its nodes from the pool named beside it. The header declares each pool
// before its list, so the pool is built first and destroyed last.
InterfaceBase::InterfaceBase(int32_t inputs, int32_t outputs)
    : outputCount(outputs), inputCount(inputs),
      midiEventPool(MidiEventList::nodeSize, midiPoolNodes, midiPoolNodes, 0), midiEvents(midiEventPool),
      secondEventPool(MidiEventList::nodeSize, secondPoolNodes, secondPoolNodes, 0),
      secondEvents(secondEventPool) {}

InterfaceBase::~InterfaceBase() {
    running = false;
    // Waits for a negotiation in progress.
    { std::lock_guard<std::recursive_mutex> lock(mutex); }
    // An instrument still attached would otherwise be lost with its blocks.
    if (instrument) InterfaceBase::exit();
    // exit returns early when there is no instrument, so events posted without one, or after exit,
    // are still waiting here. Taking them into the list first lets one clear release posted and
    // merged nodes alike, while the pools still exist.
    midiEvents.takeAll(postedMidiEvents);
    midiEvents.clear();
    secondEvents.takeAll(secondPostedEvents);
    secondEvents.clear();
}

void InterfaceBase::spare1() {}

// The order matters: blocks are allocated from the port answers, masks are sized from the own
// blocks, and binding then applies those masks. A negotiation made beforehand has already set the
// rates and `resampling`; without one both rates are 44100 and the lists are bound directly. On
// failure `active` and `running` are left as they were.
bool InterfaceBase::init() {
    if (!instrument) return false;
    if (!instrument->init()) return false;
    engineInputs = &instrument->inputBlocks;
    engineOutputs = &instrument->outputBlocks;
    refreshPortInfos();
    allocateInputBlocks(ownInputBlocks);
    allocateOutputBlocks(ownOutputBlocks);
    allocateInputBlocks(*engineInputs);
    allocateOutputBlocks(*engineOutputs);
    refreshPortInfos();
    resetChannelMasks();
    bindBlockLists();
    if (resampling) setupResamplers();
    if (clock) clock->updateSampleRateDependents();
    instrument->setSampleRate(engineRate);
    instrument->activate();
    active = true;
    // Set last, because isProcessingActive lets blocks through from here on and by then lists,
    // masks, resamplers and rate must all be in place.
    running = true;
    return true;
}

void InterfaceBase::exit() {
    running = false;
    if (!instrument) return;
    instrument->exit();
    midiEvents.takeAll(postedMidiEvents);
    midiEvents.clear();
    // The cursor points at a node of midiEvents, which the clear has just released.
    eventCursor = nullptr;
    secondEvents.takeAll(secondPostedEvents);
    secondEvents.clear();
    // The instrument's lists go with it: nothing may point at them afterwards.
    if (deviceInputs == engineInputs) deviceInputs = nullptr;
    // These comparisons need the engine pointers, so they come before those are nulled. Device
    // pointers to the own lists stay, as those lists outlive the instrument.
    if (deviceOutputs == engineOutputs) deviceOutputs = nullptr;
    engineInputs = engineOutputs = nullptr;
    delete instrument;
    instrument = nullptr;
    active = false;
}

// The two conditions are independent: resuming does not start an engine that has no usable rate,
// and a successful negotiation does not lift a suspension.
bool InterfaceBase::isProcessingActive() {
    return running.load() && suspendCount.load() == 0;
}

bool InterfaceBase::queueMidiEvent(const MidiEvent&) {
    return false;
}
void InterfaceBase::beginParameterEdit(uint32_t, int32_t) {}
void InterfaceBase::parameterChanged(uint32_t, float, int32_t) {}
void InterfaceBase::endParameterEdit(uint32_t, int32_t) {}
void InterfaceBase::spare9() {}
int32_t InterfaceBase::spare10() {
    return 0;
}
bool InterfaceBase::spare11() {
    return false;
}
bool InterfaceBase::spare12() {
    return false;
}
bool InterfaceBase::spare13() {
    return false;
}
void InterfaceBase::resetInstrument() {
    if (instrument) instrument->resetFromHost();
}
void InterfaceBase::programChanged() {}
void InterfaceBase::programListChanged(int32_t) {}
void InterfaceBase::spare17() {}
void InterfaceBase::parameterInfoChanged(int32_t, int32_t) {}
void InterfaceBase::latencyChanged() {}
bool InterfaceBase::spare20() {
    return false;
}
bool InterfaceBase::spare21() {
    return false;
}
// Forwards through the virtual call, so overriding spare20 changes this answer too; spare23
// follows spare21 in the same way.
bool InterfaceBase::spare22() {
    return spare20();
}
bool InterfaceBase::spare23() {
    return spare21();
}
bool InterfaceBase::spare24() {
    return false;
}

// Ports are asked in order until their channels reach the requested count. With two-channel ports,
// 4 channels give 2 blocks, and 5 channels give 3 blocks holding 6. A count of zero or less leaves
// the list empty.
void InterfaceBase::allocateBlocks(PortBlockList& list, int32_t channels, bool outputs) {
    list.clear();
    if (!instrument) return;
    int32_t sum = 0;
    for (uint32_t port = 0; sum < channels; ++port) {
        PortInfo info;
        info.maxNameLength = 0;
        const bool answered =
            outputs ? instrument->getOutputPortInfo(port, info) : instrument->getInputPortInfo(port, info);
        const uint32_t count = answered ? channelCountForLayout(info.channelLayout) : 0;
        // A refused port or one without channels ends the list; going on would leave the sum
        // unchanged and the loop might not end.
        if (count == 0) break;
        auto block = std::make_unique<AudioBlock>();
        block->allocateChannels(count, 0);
        block->setChannelLayout(info.channelLayout);
        list.add(std::move(block));
        sum += int32_t(count);
    }
}

void InterfaceBase::allocateInputBlocks(PortBlockList& list) {
    allocateBlocks(list, inputCount, false);
}

void InterfaceBase::allocateOutputBlocks(PortBlockList& list) {
    allocateBlocks(list, outputCount, true);
}

// Earlier channel choices are dropped, since the port behind an index may have changed. The sizes
// come from the own lists, so those must be filled first.
void InterfaceBase::resetChannelMasks() {
    baseInputMasks.assign(ownInputBlocks.size(), 0);
    userInputMasks.assign(ownInputBlocks.size(), 0);
    baseOutputMasks.assign(ownOutputBlocks.size(), 0);
    userOutputMasks.assign(ownOutputBlocks.size(), 0);
}

void InterfaceBase::getTransportInfo(TransportInfo&) {}

bool InterfaceBase::getInfo(int32_t kind, uint64_t& size, uint8_t& flag) {
    switch (kind) {
    case kindNone:
        size = 0;
        break;
    case kindHandshake:
        // Two 32-bit integers and two 64-bit pointers, the layout of HandshakeRecord.
        size = 24;
        break;
    case kindValueText:
        size = 280;
        break;
    default:
        // An unknown kind leaves `size` and `flag` untouched.
        return false;
    }
    flag = 0;
    return true;
}

bool InterfaceBase::dispatch(int32_t kind, void* record) {
    switch (kind) {
    case kindNone:
        return true;
    case kindHandshake: {
        auto* r = static_cast<HandshakeRecord*>(record);
        if (!r || r->subCode != 1 || r->length < 0) return false;
        // Length 0 is accepted without pointers and transforms nothing. As an example of the loop
        // below, at i = 2 a buffer byte 0xFF with challenge byte 0x01 gives 0xFE + 2 = 0x100,
        // stored as 0x00.
        if (r->length > 0 && (!r->challenge || !r->buffer)) return false;
        for (int32_t i = 0; i < r->length; ++i)
            r->buffer[i] = uint8_t((r->buffer[i] ^ r->challenge[i]) + uint32_t(i));
        return true;
    }
    case kindValueText: {
        auto* r = static_cast<ValueTextRecord*>(record);
        if (!r || r->length == 0 || !r->buffer || !instrument) return false;
        std::string text;
        if (!instrument->getParameterValueText(uint32_t(r->index), r->value, text)) return false;
        // One byte is kept for the terminator: "12.5" with length 4 is written as "12." and a
        // zero. Length 0 was refused above because length - 1 would wrap to a huge value.
        const std::size_t n = std::min<uint64_t>(text.size(), r->length - 1);
        std::memcpy(r->buffer, text.data(), n);
        r->buffer[n] = '\0';
        return true;
    }
    default:
        return false;
    }
}

bool InterfaceBase::dispatchHandshake(int32_t kind, void* record, int32_t flags) {
    if (kind != kindHandshake || flags != 0 || !record) return false;
    if (static_cast<HandshakeRecord*>(record)->subCode != 1) return false;
    // dispatch is virtual, so a derived class's handling of the handshake is reached from here as
    // well.
    return dispatch(kind, record);
}

void InterfaceBase::setProcessingSuspended(bool suspend) {
    // The audio callback holds this mutex during a block, so once a suspend returns no block is
    // under way, and the next callback finds the count above 0.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // A surplus resume would take the count to -1, and isProcessingActive, which wants exactly 0,
    // would then stay false.
    if (suspendCount.load() == 0 && !suspend) return;
    suspendCount += suspend ? 1 : -1;
}

void InterfaceBase::setChannelEnabled(std::vector<uint32_t>& masks, std::atomic<int32_t>& changes,
                                      uint32_t port, int32_t channel, bool enabled) {
    // Ports beyond the current lists are outside the contract; they have no mask to change.
    if (port < masks.size()) {
        std::atomic_ref<uint32_t> mask(masks[port]);
        const uint32_t now = mask.load(std::memory_order_relaxed);
        if (channel >= 0) {
            const uint32_t bit = 1u << (uint32_t(channel) % 32);
            const bool disabled = (now & bit) != 0;
            // `enabled` equal to `disabled` means the channel is not yet in the requested state;
            // repeating a setting therefore counts no change.
            if (enabled == disabled) {
                mask.store(enabled ? now & ~bit : now | bit, std::memory_order_relaxed);
                // Counted after the mask is stored. processBlock clears the counter before it
                // reads the masks, so a change landing in between is applied again in the next
                // block, not lost.
                changes.fetch_add(1);
            }
        } else {
            const uint32_t target = enabled ? 0u : ~0u;
            if (now != target) {
                mask.store(target, std::memory_order_relaxed);
                changes.fetch_add(1);
            }
        }
    }
    // Tests the pending count, not this call's result: the instrument is also told when an earlier
    // change still waits for a block to apply it.
    if (active && instrument && changes.load() != 0) instrument->channelEnablesChanged();
}

void InterfaceBase::setInputChannelEnabled(uint32_t port, int32_t channel, bool enabled) {
    setChannelEnabled(userInputMasks, inputMaskChanges, port, channel, enabled);
}

void InterfaceBase::setOutputChannelEnabled(uint32_t port, int32_t channel, bool enabled) {
    setChannelEnabled(userOutputMasks, outputMaskChanges, port, channel, enabled);
}

void InterfaceBase::applyMasks(PortBlockList& list, const std::vector<uint32_t>& base,
                               const std::vector<uint32_t>& user) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        AudioBlock& block = list.block(i);
        const uint32_t count = block.channelCount();
        // Bits above the port's channels are padding; a port of 32 channels or more has none, or every
        // bit would be set and the whole port marked silent.
        const uint32_t padding = count >= 32 ? 0u : ~0u << count;
        // For a two-channel port the padding is 0xFFFFFFFC. Disabling channel 0 gives 0xFFFFFFFD,
        // so the port stays audible with one channel off; disabling both gives all ones and the
        // block is marked silent. A port with no channels is silent too.
        const uint32_t mask = padding | loadMask(base, i) | loadMask(user, i);
        if (mask == ~0u) {
            block.setSilent(true);
        } else {
            block.setSilent(false);
            block.setDisabledChannels(std::bitset<maxBlockChannels>(mask));
        }
    }
}

void InterfaceBase::applyInputMasks() {
    if (engineInputs) applyMasks(*engineInputs, baseInputMasks, userInputMasks);
    // Without resampling both pointers name the same list, which needs the masks only once.
    if (deviceInputs && deviceInputs != engineInputs)
        applyMasks(*deviceInputs, baseInputMasks, userInputMasks);
}

void InterfaceBase::applyOutputMasks() {
    if (engineOutputs) applyMasks(*engineOutputs, baseOutputMasks, userOutputMasks);
    if (deviceOutputs && deviceOutputs != engineOutputs)
        applyMasks(*deviceOutputs, baseOutputMasks, userOutputMasks);
}

// The two resamplers run in opposite directions: inputs from device to engine rate, outputs back.
// Both rates must be final before this is called. A negative channel count is taken as 0.
void InterfaceBase::setupResamplers() {
    inputResampler.configure(deviceRate, engineRate, uint32_t(std::max(inputCount, 0)), resamplerQuality);
    outputResampler.configure(engineRate, deviceRate, uint32_t(std::max(outputCount, 0)), resamplerQuality);
    resamplerInputChannels = inputCount;
    resamplerOutputChannels = outputCount;
    resamplersReady = true;
}

// Called from init and from each successful negotiation. Before init there are no engine lists, so
// it only turns event scaling off, and init binds later.
void InterfaceBase::bindBlockLists() {
    eventTimeScaling = false;
    if (!engineInputs || !engineOutputs) return;
    if (resampling) {
        deviceInputs = &ownInputBlocks;
        deviceOutputs = &ownOutputBlocks;
        // One second of room at the engine rate.
        engineInputs->setFrames(engineRate);
        engineOutputs->setFrames(engineRate);
        for (std::size_t i = 0; i < engineInputs->size(); ++i) {
            AudioBlock& block = engineInputs->block(i);
            block.setFrameCount(0);
            if (block.frameOffset() != 0) block.rewind();
        }
        // processBlock sets the blocks' frame counts only when this value differs from the length
        // it needs, so 0 makes the first block with frames set them.
        engineInputs->setCurrentFrames(0);
        for (std::size_t i = 0; i < engineOutputs->size(); ++i) {
            AudioBlock& block = engineOutputs->block(i);
            if (block.frameOffset() != 0 && engineOutputs->flag()) block.rewind();
        }
        engineOutputs->setFlag(false);
        eventTimeScaling = true;
    } else {
        deviceInputs = engineInputs;
        deviceOutputs = engineOutputs;
    }
    // Cleared before the masks are read, so a change made meanwhile is counted anew and reaches
    // the next block.
    inputMaskChanges.exchange(0);
    applyInputMasks();
    outputMaskChanges.exchange(0);
    applyOutputMasks();
}

// Collects fresh answers and replaces the cache only if something differs. Ports whose channels do
// not add up to exactly `channels` report a difference on every call, such as two-channel ports
// for 5 channels.
bool InterfaceBase::refreshCache(boost::container::small_vector<PortInfo, 16>& cache, int32_t channels,
                                 bool outputs) {
    boost::container::small_vector<PortInfo, 16> answers;
    bool differs = false;
    int32_t sum = 0;
    for (uint32_t port = 0; sum < channels; ++port) {
        PortInfo info;
        const bool answered =
            outputs ? instrument->getOutputPortInfo(port, info) : instrument->getInputPortInfo(port, info);
        if (!answered) break;
        if (port >= cache.size() || cache[port].channelLayout != info.channelLayout ||
            cache[port].name != info.name || cache[port].maxNameLength != info.maxNameLength)
            differs = true;
        const uint32_t count = channelCountForLayout(info.channelLayout);
        answers.push_back(std::move(info));
        // A port without channels ends the scan but stays in the cache, although allocateBlocks
        // makes no block for it.
        if (count == 0) break;
        sum += int32_t(count);
    }
    if (answers.size() != cache.size() || sum != channels) differs = true;
    if (differs) cache = std::move(answers);
    return differs;
}

bool InterfaceBase::refreshPortInfos() {
    if (!instrument) return false;
    // Both results are stored before they are combined; calling inside the `||` would skip the
    // outputs whenever the inputs had changed.
    const bool inputs = refreshCache(inputPortInfos, inputCount, false);
    const bool outputs = refreshCache(outputPortInfos, outputCount, true);
    return inputs || outputs;
}

bool InterfaceBase::postMidiEvent(const MidiEvent& event) {
    // The node comes from the list's pool but is not linked into the list, which belongs to the
    // audio thread. It waits on the posted stack until mergePostedEvents takes it.
    MidiEventList::Node* node = midiEvents.allocateNode(event);
    if (!node) return false;
    postedMidiEvents.push(node);
    return true;
}

void InterfaceBase::mergePostedEvents() {
    // Posted times count in device frames, the instrument's in engine frames. A 96000 device with
    // a 48000 engine gives a scale of 0.5. The scale may be left over from an earlier negotiation,
    // hence the check of the flag.
    midiEvents.takeAll(postedMidiEvents, eventTimeScaling ? eventTimeScale : 1.0);
}

} // namespace OV::AB
