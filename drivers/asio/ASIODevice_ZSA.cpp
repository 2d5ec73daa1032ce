// The ASIO device: the driver object's life from open to close, the device's queries and settings, its
// driver buffers from start to stop, and the callbacks through which the driver reaches it.
#include "drivers/asio/ASIODevice_ZSA.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/AudioEngine_ZSA.h"
#include "gp/RealtimeSection_GP.h"
#include "gp/TextConversion_GP.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::ZSA {

namespace {

// Runs one ASIO driver object per open device and moves audio between its buffers and the engine.
// open claims a slot here, through which the driver's plain callbacks find their device; start
// creates the driver buffers and converters, and each buffer switch then converts input, delivers
// a block and converts output. stop undoes start, and close gives up the driver and the slot.
// deviceLock keeps stop and a buffer switch apart, and the switch only tries it, so the audio
// callback never waits. Requests from the driver are posted as events and handled outside its
// callback.
std::array<std::atomic<ASIODevice*>, ASIODevice::kCallbackSlots> callbackSlots{};

// Only these rates are offered to the driver, so getSupportedSampleRates does not report any other
// rate it may accept.
constexpr unsigned kProbedRates[] = {11025, 12000, 22050, 24000, 44100, 48000, 88200, 96000, 176400, 192000};

// A driver's 32-byte name field: the text up to its terminator, at most 31 bytes.
std::string fieldText(const char (&field)[32]) {
    return std::string(field, strnlen(field, sizeof field - 1));
}

// A driver rate as a whole number of hertz; 0 for one that is missing, not a number or out of range.
unsigned wholeRate(double rate) {
    // Written as a negated range so that a NaN, which fails every comparison, is refused too. The
    // upper bound keeps the cast within 32 bits: 44100.7 gives 44100, and 0.5 gives 0.
    if (!(rate >= 1.0 && rate < 4294967296.0)) return 0;
    return static_cast<unsigned>(rate);
}

// A driver calls back through plain functions, so each slot has its own four that know their slot.
// A slot without a device (a driver calling after close) does nothing and answers 0 or null.
struct RealtimeSection {
    RealtimeSection() { GP::enterRealtimeSection(); }
    ~RealtimeSection() { GP::leaveRealtimeSection(); }
};

// The slot number is part of the type, so each instance compiles to separate functions that need
// no user pointer. Both buffer switch entries hold a realtime section for the whole call.
template <int32_t Slot> struct SlotCallbacks {
    static void bufferSwitch(int32_t halfIndex, ASIOBool) {
        RealtimeSection section;
        if (ASIODevice* device = ASIODevice::slotDevice(Slot)) device->onPlainBufferSwitch(halfIndex);
    }
    static void sampleRateDidChange(ASIOSampleRate rate) {
        if (ASIODevice* device = ASIODevice::slotDevice(Slot)) device->onSampleRateDidChange(rate);
    }
    static int32_t asioMessage(int32_t selector, int32_t value, void*, double*) {
        ASIODevice* device = ASIODevice::slotDevice(Slot);
        return device ? device->onAsioMessage(selector, value) : 0;
    }
    static ASIOTimeInfo* bufferSwitchTimeInfo(ASIOTimeInfo* time, int32_t halfIndex, ASIOBool) {
        RealtimeSection section;
        if (ASIODevice* device = ASIODevice::slotDevice(Slot)) device->onBufferSwitch(time, halfIndex);
        return nullptr;
    }
    static constexpr ASIOCallbacks table{&bufferSwitch, &sampleRateDidChange, &asioMessage,
                                         &bufferSwitchTimeInfo};
};

template <int32_t... Slots>
constexpr std::array<ASIOCallbacks, sizeof...(Slots)>
makeCallbackTables(std::integer_sequence<int32_t, Slots...>) {
    // Expanded in order, so table k calls back into slot k.
    return {SlotCallbacks<Slots>::table...};
}

constexpr std::array<ASIOCallbacks, ASIODevice::kCallbackSlots> callbackTables =
    makeCallbackTables(std::make_integer_sequence<int32_t, ASIODevice::kCallbackSlots>{});

// The selectors the message callback answers 1 to when asked whether they are supported: reset, buffer
// size and latency changes, resynchronisation, time information, input monitoring and overload notices.
bool isSupportedSelector(int32_t selector) {
    switch (selector) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 15:
        return true;
    default:
        return false;
    }
}

} // namespace

ASIODevice::ASIODevice(BaseDriver* owner, ASIORegistryList* list, int32_t index)
    : AudioDeviceOS<int>(owner), driverIndex(index), driverList(list) {}

ASIODevice::~ASIODevice() {
    // A delivery of one of this device's events in progress ends before the members it uses go.
    UIA::unregisterAsyncEventTarget(asyncId());
    // The owner closes a device before deleting it; one deleted while open must still not stay in its
    // slot, where a late callback of its driver would reach freed memory and no other device could open.
    freeSlot();
}

// The tables are constants that last as long as the program, so a driver may keep the pointer it
// is given.
const ASIOCallbacks* ASIODevice::callbackTable(int32_t slot) {
    if (slot < 0 || slot >= kCallbackSlots) return nullptr;
    return &callbackTables[static_cast<size_t>(slot)];
}

// The acquire load pairs with the release store in freeSlot and the exchange in open. Null means
// that the slot is free or the number out of range.
ASIODevice* ASIODevice::slotDevice(int32_t slot) {
    if (slot < 0 || slot >= kCallbackSlots) return nullptr;
    return callbackSlots[static_cast<size_t>(slot)].load(std::memory_order_acquire);
}

std::string ASIODevice::getName() {
    char buffer[128] = {};
    if (driverList->getDriverName(driverIndex, buffer, sizeof buffer) != 0) return {};
    return buffer;
}

// Does nothing but reset the number when no slot is held, so it can follow a failed open, a close
// or both.
void ASIODevice::freeSlot() {
    if (callbackSlot >= 0)
        callbackSlots[static_cast<size_t>(callbackSlot)].store(nullptr, std::memory_order_release);
    callbackSlot = -1;
}

// Claims a slot, creates the driver object and initialises it, undoing the earlier steps when a
// later one fails. An already open device returns false and is left as it is.
bool ASIODevice::open() {
    if (driver) return false;
    for (int32_t k = 0; k < kCallbackSlots && callbackSlot < 0; ++k) {
        ASIODevice* expected = nullptr;
        // The exchange claims a slot only if it is still empty, so two devices opening at once
        // cannot get the same one. When all kCallbackSlots are taken, open fails.
        if (callbackSlots[static_cast<size_t>(k)].compare_exchange_strong(expected, this)) callbackSlot = k;
    }
    if (callbackSlot < 0) return false;
    ASIODriverInterface* created = nullptr;
    if (driverList->createDriver(driverIndex, &created) != 0 || !created) {
        freeSlot();
        return false;
    }
    driver = created;
    // init answers 1 for success, unlike the other driver calls here, which are compared with
    // kASIOOk.
    if (driver->init(nullptr) == 1) return true;
    driverList->releaseDriver(driverIndex);
    driver = nullptr;
    freeSlot();
    return false;
}

// A running device is left open, since its callbacks still use the driver; stop comes first.
void ASIODevice::close() {
    if (running || !driver) return;
    driverList->releaseDriver(driverIndex);
    driver = nullptr;
    freeSlot();
}

bool ASIODevice::sampleFormatOf(ASIOSampleType type, OV::AB::SampleFormat& format, uint32_t& bytes) {
    // The converters read and write integers and floats least significant byte first, and whole-width
    // integers only. Big-endian types (0-4, 8-11), 32-bit containers of 16-24-bit samples (24-27) and
    // 64-bit floats (20) would play as byte-swapped noise, at the wrong level or as silence: refused.
    format = OV::AB::SampleFormat{};
    format.layoutKind = 1;
    format.subKind = 0;
    switch (type) {
    // Types 16 to 18 are little-endian integers of 2, 3 and 4 bytes, and 19 is a 32-bit float. The
    // 24-bit samples are packed, so 512 frames take 1536 bytes.
    case 16:
        format.bits = 16, bytes = 2;
        return true;
    case 17:
        format.bits = 24, bytes = 3;
        return true;
    case 18:
        format.bits = 32, bytes = 4;
        return true;
    case 19:
        format.isFloat = true, format.bits = 32, bytes = 4;
        return true;
    default:
        bytes = 0;
        return false;
    }
}

// Builds the converter between the driver's sample type and the engine's 32-bit floats, in the
// direction asked for. The type of channel 0 stands for all channels of that direction. bytes
// stays 0 on every failure.
std::unique_ptr<OV::AB::SampleConverter> ASIODevice::createConverter(bool input, uint32_t& bytes) {
    bytes = 0;
    if (!driver) return nullptr;
    ASIOChannelInfo info;
    info.channel = 0;
    info.isInput = input ? 1 : 0;
    OV::AB::SampleFormat format;
    uint32_t size = 0;
    if (driver->getChannelInfo(&info) != kASIOOk || !sampleFormatOf(info.type, format, size)) return nullptr;
    OV::AB::SampleFormat samples;
    samples.layoutKind = 1;
    samples.isFloat = true;
    samples.bits = 32;
    auto converter = std::make_unique<OV::AB::SampleConverter>();
    if (input)
        OV::AB::buildSampleConverterTable(*converter, format, samples);
    else
        OV::AB::buildSampleConverterTable(*converter, samples, format);
    if (converter->number == 0) return nullptr;
    bytes = size;
    return converter;
}

// Silences both halves of every output channel. The size must not exceed what the buffers were
// created with: 512 frames of 3 bytes clear 1536 bytes per half.
void ASIODevice::clearOutputBuffers(uint32_t frames, uint32_t bytes) {
    const size_t size = static_cast<size_t>(frames) * bytes;
    for (const ASIOBufferInfo& info : bufferInfos)
        if (!info.isInput)
            for (void* half : info.buffers)
                if (half) std::memset(half, 0, size);
}

// Forgets everything that belongs to one run. With blockSize back at 0, getBlockSize asks the
// driver again instead of repeating the old size.
void ASIODevice::disposeDriverBuffers() {
    driver->disposeBuffers();
    inputConverter.reset();
    outputConverter.reset();
    bufferInfos.clear();
    blockSize = 0;
    sampleBytes = 0;
}

// Lists the enabled channels, outputs before inputs, and has the driver fill in two buffer halves
// for each. On failure nothing stays allocated; on success blockSize, sampleBytes and the
// converters describe the new buffers.
bool ASIODevice::createDriverBuffers(uint32_t frames) {
    bufferInfos.clear();
    for (unsigned c = 0; c < outputBlock.channelCount(); ++c)
        if (!outputBlock.isChannelDisabled(c))
            bufferInfos.push_back({0, static_cast<int32_t>(c), {nullptr, nullptr}});
    for (unsigned c = 0; c < inputBlock.channelCount(); ++c)
        if (!inputBlock.isChannelDisabled(c))
            bufferInfos.push_back({1, static_cast<int32_t>(c), {nullptr, nullptr}});
    if (bufferInfos.empty() ||
        driver->createBuffers(bufferInfos.data(), static_cast<int32_t>(bufferInfos.size()),
                              static_cast<int32_t>(frames), callbackTable(callbackSlot)) != kASIOOk) {
        // The driver created nothing, so there is nothing to dispose of.
        bufferInfos.clear();
        return false;
    }
    // A driver may report success and still leave a half null. No output converter is built then,
    // so the check below disposes of the buffers and fails.
    const bool complete = std::all_of(bufferInfos.begin(), bufferInfos.end(), [](const ASIOBufferInfo& info) {
        return info.buffers[0] != nullptr && info.buffers[1] != nullptr;
    });
    uint32_t bytes = 0;
    if (complete) outputConverter = createConverter(false, bytes);
    if (!outputConverter) {
        disposeDriverBuffers();
        return false;
    }
    const bool anyInput = std::any_of(bufferInfos.begin(), bufferInfos.end(),
                                      [](const ASIOBufferInfo& info) { return info.isInput != 0; });
    if (anyInput) {
        uint32_t inputBytes = 0;
        inputConverter = createConverter(true, inputBytes);
        // An input type the converters cannot read would hand the engine noise; the device then fails
        // to start rather than play it.
        if (!inputConverter) {
            disposeDriverBuffers();
            return false;
        }
    }
    // The first switches play whatever the halves hold, so they start out silent.
    clearOutputBuffers(frames, bytes);
    blockSize = frames;
    sampleBytes = bytes;
    return true;
}

// Needs an open, stopped device, at least one channel and a usable block size. The size comes from
// the driver's preferred value here, as blockSize is 0 between runs.
bool ASIODevice::start() {
    if (!driver || running) return false;
    unsigned inputs = 0, outputs = 0, frames = 0;
    if (!prepareBuffers() || !getNumInputChannels(inputs) || !getNumOutputChannels(outputs) ||
        (inputs == 0 && outputs == 0) || !getBlockSize(frames) || frames == 0)
        return false;
    if (!createDriverBuffers(frames)) return false;
    // Set before the driver starts, because its first buffer switch may arrive before start
    // returns.
    processingEnabled = true;
    if (driver->start() == kASIOOk) {
        running = true;
        return true;
    }
    processingEnabled = false;
    disposeDriverBuffers();
    return false;
}

// Silences the output, shuts the callback out, stops the driver and only then frees its buffers,
// since the driver may use the halves until it has stopped.
void ASIODevice::stop() {
    if (!running) return;
    {
        // Waits for a buffer switch in progress; the next one sees processing disabled. The halves are
        // cleared only here: a switch in progress is writing them until it lets the lock go.
        std::lock_guard<std::recursive_mutex> hold(deviceLock);
        clearOutputBuffers(blockSize, sampleBytes);
        processingEnabled = false;
    }
    // Runs without deviceLock. A switch that arrives meanwhile finds processing disabled and only
    // reports that the output is ready.
    driver->stop();
    disposeDriverBuffers();
    running = false;
}

// Processes one half of the double buffer: enabled inputs are converted to floats, deliverBlock
// runs the engine, and the results are converted into the same half of the outputs.
ASIOTimeInfo* ASIODevice::onBufferSwitch(const ASIOTimeInfo* time, int32_t halfIndex) {
    const int64_t now = static_cast<int64_t>(getTimeMicroseconds());
    // The audio thread must not wait for another thread. If the lock is taken, this block is
    // skipped and the half keeps its contents.
    std::unique_lock<std::recursive_mutex> hold(deviceLock, std::try_to_lock);
    ASIODriverInterface* const object = driver;
    // A half index other than 0 or 1 would read past the two pointers of each channel. The driver
    // is still told that the output is ready.
    if (!hold.owns_lock() || !processingEnabled.load() || (halfIndex != 0 && halfIndex != 1)) {
        if (object) object->outputReady();
        return nullptr;
    }
    const uint32_t frames = blockSize;
    const size_t half = static_cast<size_t>(halfIndex);
    if (inputConverter)
        for (const ASIOBufferInfo& info : bufferInfos)
            if (info.isInput && static_cast<uint32_t>(info.channelNum) < inputBufferCount) {
                // Buffers are found by channel number, not by position in bufferInfos, because
                // disabled channels leave gaps there.
                const void* source = info.buffers[half];
                void* destination = inputBuffers[info.channelNum];
                (*inputConverter)(&source, 0, &destination, 0, frames);
            }
    // The rate comes from the time info when marked valid, else from the driver, else
    // kDefaultRate. It can never be 0, as the span below divides by it.
    unsigned rate = 0;
    if (time && (time->flags & ASIOTimeInfo::kSampleRateValid) != 0) rate = wholeRate(time->sampleRate);
    if (rate == 0 && (!getSampleRate(rate) || rate == 0)) rate = kDefaultRate;
    // The length of the block in microseconds: 512 frames at 48000 Hz give 10666. The product is
    // formed in 64 bits, since 8192 frames times 1000000 already exceeds 32. Input is stamped one
    // block before now and output one block after.
    const int64_t span = static_cast<int64_t>(frames) * 1000000 / static_cast<int64_t>(rate);
    deliverBlock(now - span, now + span);
    if (outputConverter) {
        for (const ASIOBufferInfo& info : bufferInfos)
            if (!info.isInput && static_cast<uint32_t>(info.channelNum) < outputBufferCount) {
                const void* source = outputBuffers[info.channelNum];
                void* destination = info.buffers[half];
                (*outputConverter)(&source, 0, &destination, 0, frames);
            }
    } else {
        // Nothing to convert into: the engine's output is dropped as the buffer preparation clears it.
        for (uint32_t c = 0; c < outputBufferCount; ++c)
            if (outputBuffers[c])
                std::memset(outputBuffers[c], 0, static_cast<size_t>(frames) * sizeof(float));
    }
    // Comes last, once the output half is completely written.
    object->outputReady();
    return nullptr;
}

// The older callback carries no time, so a default one is passed on. onBufferSwitch takes the lock
// a second time on this thread, which works because the mutex is recursive.
void ASIODevice::onPlainBufferSwitch(int32_t halfIndex) {
    std::unique_lock<std::recursive_mutex> hold(deviceLock, std::try_to_lock);
    if (hold.owns_lock() && processingEnabled.load()) {
        const ASIOTimeInfo time{};
        onBufferSwitch(&time, halfIndex);
    } else if (driver) {
        driver->outputReady();
    }
}

void ASIODevice::onSampleRateDidChange(ASIOSampleRate rate) {
    // While the control panel is open, showControlPanel compares the rates itself and reports a
    // change once at the end.
    if (controlPanelOpen.load()) return;
    const unsigned whole = wholeRate(rate);
    if (whole == 0) return;
    if (getDriver() && getDriver()->engine()) getDriver()->engine()->sampleRateChanged(this, whole);
}

// Answers 1 for what is accepted and 0 for what is not known. Selector 1 asks whether the selector
// in value is supported, and 2 asks for the ASIO version, which is 2.
int32_t ASIODevice::onAsioMessage(int32_t selector, int32_t value) {
    switch (selector) {
    case 1:
        return isSupportedSelector(value) ? 1 : 0;
    case 2:
        return 2;
    case 3:
        // A reset reopens the device and so releases the driver object, which must not happen
        // inside that driver's own callback; the event defers it. With the panel open nothing is
        // posted, because showControlPanel reopens anyway.
        if (!controlPanelOpen.load()) UIA::postAsyncEvent(asyncId(), kEventResetRequest);
        return 1;
    case 4:
        UIA::postAsyncEvent(asyncId(), kEventBufferSizeChanged);
        return 1;
    case 5:
        return 1;
    case 6:
        UIA::postAsyncEvent(asyncId(), kEventLatenciesChanged);
        return 1;
    case 7:
        return 1;
    case 10:
        return 1;
    case 15:
        return 1;
    default:
        return 0;
    }
}

// Handles the events posted by onAsioMessage and passes other ids to the base.
bool ASIODevice::onEvent(uint32_t id, UIA::EventData* data) {
    if (id != kEventBufferSizeChanged && id != kEventLatenciesChanged && id != kEventResetRequest)
        return UIA::AsyncEventTarget<UIA::EventTarget>::onEvent(id, data);
    // The device may have been closed between the post and the delivery; the event is then used up
    // without effect.
    if (!isOpen()) return true;
    if (id == kEventResetRequest) {
        reopen();
        return true;
    }
    // A latency change is reported to the engine the same way as a new buffer size.
    unsigned frames = 0;
    if (getBlockSize(frames) && getDriver() && getDriver()->engine())
        getDriver()->engine()->blockSizeChanged(this, frames);
    return true;
}

bool ASIODevice::channelCounts(int32_t& inputs, int32_t& outputs) {
    inputs = outputs = 0;
    return driver && driver->getChannels(&inputs, &outputs) == kASIOOk;
}

bool ASIODevice::getNumOutputChannels(unsigned& n) {
    n = 0;
    int32_t inputs, outputs;
    // A negative count would turn into a huge unsigned number in the cast, so it is refused before
    // the clamp to kMaxChannels.
    if (!channelCounts(inputs, outputs) || outputs < 0) return false;
    n = std::min(static_cast<unsigned>(outputs), kMaxChannels);
    return true;
}

bool ASIODevice::getNumInputChannels(unsigned& n) {
    n = 0;
    int32_t inputs, outputs;
    if (!channelCounts(inputs, outputs) || inputs < 0) return false;
    n = std::min(static_cast<unsigned>(inputs), kMaxChannels);
    return true;
}

bool ASIODevice::setOutputChannelEnabled(unsigned index, bool enabled) {
    const bool wasRunning = running;
    // The driver's buffers were created for the enabled channels of this run, so a change needs a
    // stop and a start that builds them anew.
    if (wasRunning) stop();
    if (!AudioDevice::setOutputChannelEnabled(index, enabled)) return false;
    return wasRunning ? start() : true;
}

bool ASIODevice::setInputChannelEnabled(unsigned index, bool enabled) {
    const bool wasRunning = running;
    if (wasRunning) stop();
    if (!AudioDevice::setInputChannelEnabled(index, enabled)) return false;
    return wasRunning ? start() : true;
}

// Asks the driver first; without an open driver, or when it refuses, the base's name is used.
bool ASIODevice::channelName(unsigned index, bool input, std::string& name) {
    ASIOChannelInfo info;
    info.channel = static_cast<int32_t>(index);
    info.isInput = input ? 1 : 0;
    if (driver && index <= kMaxChannels && driver->getChannelInfo(&info) == kASIOOk) {
        // Both directions are converted, so the program's text stays valid whatever the driver sends.
        name = OV::GP::multiByteToWide(fieldText(info.name), OV::GP::kEncodingAnsi);
        return true;
    }
    return input ? AudioDevice::getInputChannelName(index, name)
                 : AudioDevice::getOutputChannelName(index, name);
}

bool ASIODevice::getOutputChannelName(unsigned index, std::string& name) {
    return channelName(index, false, name);
}

bool ASIODevice::getInputChannelName(unsigned index, std::string& name) {
    return channelName(index, true, name);
}

bool ASIODevice::getSupportedSampleRates(std::vector<unsigned>& rates) {
    rates.clear();
    if (!driver) return false;
    for (unsigned rate : kProbedRates)
        if (driver->canSampleRate(rate) == kASIOOk) rates.push_back(rate);
    return true;
}

// The rate is usable even on failure, when it holds kDefaultRate. A driver rate below 1 counts as
// success with 0, which is why onBufferSwitch tests for 0 as well. A NaN fails the range test.
bool ASIODevice::getSampleRate(unsigned& rate) {
    ASIOSampleRate driverRate = 0;
    if (driver && driver->getSampleRate(&driverRate) == kASIOOk && driverRate >= 0 &&
        driverRate < 4294967296.0) {
        rate = static_cast<unsigned>(driverRate);
        return true;
    }
    rate = kDefaultRate;
    return false;
}

// Refused while running, because the rate belongs to the run in progress; the driver is asked
// whether it can do the rate before it is set.
bool ASIODevice::setSampleRate(unsigned rate) {
    if (!driver || running || rate == 0) return false;
    if (driver->canSampleRate(rate) != kASIOOk) return false;
    return driver->setSampleRate(rate) == kASIOOk;
}

bool ASIODevice::clockSources(std::array<ASIOClockSource, 32>& table, int32_t& count) {
    // The count goes in as the room in the table and comes back as the number of entries. It is
    // clamped afterwards so that a driver reporting more than 32 cannot send the callers past the
    // end.
    count = static_cast<int32_t>(table.size());
    if (!driver || driver->getClockSources(table.data(), &count) != kASIOOk) return false;
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(table.size()));
    return true;
}

// An open driver without clock sources gives true and an empty list; false means that no driver is
// open.
bool ASIODevice::getClockSourceNames(std::vector<std::string>& names) {
    names.clear();
    if (!driver) return false;
    std::array<ASIOClockSource, 32> table{};
    int32_t count = 0;
    if (clockSources(table, count))
        for (int32_t i = 0; i < count; ++i)
            names.push_back(OV::GP::multiByteToWide(fieldText(table[static_cast<size_t>(i)].name),
                                                    OV::GP::kEncodingAnsi));
    return true;
}

bool ASIODevice::getClockSource(int& index) {
    std::array<ASIOClockSource, 32> table{};
    int32_t count = 0;
    if (!clockSources(table, count)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (table[static_cast<size_t>(i)].isCurrentSource) {
            index = i;
            return true;
        }
    return false;
}

bool ASIODevice::setClockSource(int index) {
    if (!driver || running) return false;
    return driver->setClockSource(index) == kASIOOk;
}

// With fewer than two sources there is nothing to choose between.
bool ASIODevice::hasClockSources() {
    std::vector<std::string> names;
    return getClockSourceNames(names) && names.size() >= 2;
}

// During a run this is the size the buffers were made with, even if the driver's preference has
// changed since; otherwise it is the driver's preferred size.
bool ASIODevice::getBlockSize(unsigned& frames) {
    frames = 0;
    if (!driver) return false;
    if (blockSize != 0) {
        frames = blockSize;
        return true;
    }
    int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    if (driver->getBufferSize(&minimum, &maximum, &preferred, &granularity) != kASIOOk || preferred <= 0)
        return false;
    frames = static_cast<unsigned>(preferred);
    return true;
}

// No range is offered; the block size is the one the driver prefers.
bool ASIODevice::getBlockSizeRange(unsigned& minimum, unsigned& maximum) {
    minimum = maximum = 0;
    return false;
}

// Reports the output latency without one block and not below 0: 700 frames with blocks of 512 give
// 188, and 400 give 0. getOutputLatency returns the driver's full figure.
bool ASIODevice::getLatencies(unsigned& input, unsigned& output) {
    input = output = 0;
    int32_t in = 0, out = 0;
    unsigned block = 0;
    if (!driver || driver->getLatencies(&in, &out) != kASIOOk || !getBlockSize(block)) return false;
    input = static_cast<unsigned>(std::max(in, 0));
    const int64_t o = std::max(out, 0);
    output = static_cast<unsigned>(std::max<int64_t>(o - static_cast<int64_t>(block), 0));
    return true;
}

bool ASIODevice::getOutputLatency(unsigned& output) {
    output = 0;
    int32_t in = 0, out = 0;
    if (!driver || driver->getLatencies(&in, &out) != kASIOOk) return false;
    output = static_cast<unsigned>(std::max(out, 0));
    return true;
}

// Replaces the driver object and restores the running state. close ignores a running device, so
// stop has to come first; if open fails, the device stays closed.
bool ASIODevice::reopen() {
    const bool wasRunning = running;
    if (wasRunning) stop();
    close();
    if (!open()) return false;
    return wasRunning ? start() : true;
}

// Shows the driver's own panel, then reopens the device so that changed settings take effect, and
// reports a changed rate to the engine.
bool ASIODevice::showControlPanel() {
    if (!driver) return false;
    unsigned before = 0;
    getSampleRate(before);
    // While this is set, reset requests and rate notices from the driver are acknowledged or
    // dropped, so the panel cannot cause a second reopen or report.
    controlPanelOpen = true;
    driver->controlPanel();
    controlPanelOpen = false;
    // The panel's own answer counts for nothing: the device is whatever the reopen made of it.
    reopen();
    unsigned after = 0;
    if (getSampleRate(after) && after != before && getDriver() && getDriver()->engine())
        getDriver()->engine()->sampleRateChanged(this, after);
    return true;
}

} // namespace OV::ZSA
