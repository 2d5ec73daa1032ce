// The ASIO device: the driver object's life from open to close and the device's queries and settings.
#include "drivers/asio/ASIODevice_ZSA.h"

#include "gp/TextConversion_GP.h"

#include <algorithm>
#include <cstring>

namespace OV::ZSA {

namespace {

std::array<std::atomic<ASIODevice*>, ASIODevice::kCallbackSlots> callbackSlots{};

constexpr unsigned kProbedRates[] = {11025, 12000, 22050, 24000, 44100, 48000, 88200, 96000, 176400, 192000};

// A driver's 32-byte name field: the text up to its terminator, at most 31 bytes.
std::string fieldText(const char (&field)[32]) {
    return std::string(field, strnlen(field, sizeof field - 1));
}

} // namespace

ASIODevice::ASIODevice(BaseDriver* owner, ASIORegistryList* list, int32_t index)
    : AudioDeviceOS<int>(owner), driverIndex(index), driverList(list) {}

ASIODevice::~ASIODevice() = default;

ASIODevice* ASIODevice::slotDevice(int32_t slot) {
    if (slot < 0 || slot >= kCallbackSlots) return nullptr;
    return callbackSlots[static_cast<size_t>(slot)].load(std::memory_order_acquire);
}

std::string ASIODevice::getName() {
    char buffer[128] = {};
    if (driverList->getDriverName(driverIndex, buffer, sizeof buffer) != 0) return {};
    return buffer;
}

void ASIODevice::freeSlot() {
    if (callbackSlot >= 0)
        callbackSlots[static_cast<size_t>(callbackSlot)].store(nullptr, std::memory_order_release);
    callbackSlot = -1;
}

bool ASIODevice::open() {
    if (driver) return false;
    for (int32_t k = 0; k < kCallbackSlots && callbackSlot < 0; ++k) {
        ASIODevice* expected = nullptr;
        if (callbackSlots[static_cast<size_t>(k)].compare_exchange_strong(expected, this)) callbackSlot = k;
    }
    if (callbackSlot < 0) return false;
    ASIODriverInterface* created = nullptr;
    if (driverList->createDriver(driverIndex, &created) != 0 || !created) {
        freeSlot();
        return false;
    }
    driver = created;
    if (driver->init(nullptr) == 1) return true;
    driverList->releaseDriver(driverIndex);
    driver = nullptr;
    freeSlot();
    return false;
}

void ASIODevice::close() {
    if (running || !driver) return;
    driverList->releaseDriver(driverIndex);
    driver = nullptr;
    freeSlot();
}

bool ASIODevice::start() {
    return false;
}

void ASIODevice::stop() {
    if (!running) return;
    {
        std::lock_guard<std::recursive_mutex> hold(deviceLock);
        processingEnabled = false;
    }
    driver->stop();
    driver->disposeBuffers();
    bufferInfos.clear();
    blockSize = 0;
    sampleBytes = 0;
    running = false;
}

bool ASIODevice::channelCounts(int32_t& inputs, int32_t& outputs) {
    inputs = outputs = 0;
    return driver && driver->getChannels(&inputs, &outputs) == kASIOOk;
}

bool ASIODevice::getNumOutputChannels(unsigned& n) {
    n = 0;
    int32_t inputs, outputs;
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

bool ASIODevice::setSampleRate(unsigned rate) {
    if (!driver || running || rate == 0) return false;
    if (driver->canSampleRate(rate) != kASIOOk) return false;
    return driver->setSampleRate(rate) == kASIOOk;
}

bool ASIODevice::clockSources(std::array<ASIOClockSource, 32>& table, int32_t& count) {
    count = static_cast<int32_t>(table.size());
    if (!driver || driver->getClockSources(table.data(), &count) != kASIOOk) return false;
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(table.size()));
    return true;
}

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

bool ASIODevice::hasClockSources() {
    std::vector<std::string> names;
    return getClockSourceNames(names) && names.size() >= 2;
}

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

bool ASIODevice::getBlockSizeRange(unsigned& minimum, unsigned& maximum) {
    minimum = maximum = 0;
    return false;
}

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

bool ASIODevice::reopen() {
    const bool wasRunning = running;
    if (wasRunning) stop();
    close();
    if (!open()) return false;
    return wasRunning ? start() : true;
}

bool ASIODevice::showControlPanel() {
    if (!driver) return false;
    unsigned rate = 0;
    getSampleRate(rate);
    controlPanelOpen = true;
    driver->controlPanel();
    controlPanelOpen = false;
    return reopen();
}

} // namespace OV::ZSA
