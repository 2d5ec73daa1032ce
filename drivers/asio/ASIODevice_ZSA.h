// The audio device of one installed ASIO driver: creates the driver object when opened and asks it for
// channels, names, rates, clock sources, block size and latencies. Main thread.
#pragma once

#include "drivers/AudioDevice_ZSA.h"
#include "drivers/asio/ASIODriverInterface_ZSA.h"
#include "drivers/asio/ASIORegistryList_ZSA.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace OV::ZSA {

class ASIODevice : public AudioDeviceOS<int> {
public:
    // Drivers call back through plain functions without context, so an open device holds one of a fixed
    // number of slots; a device beyond them cannot be opened.
    static constexpr int32_t kCallbackSlots = 16;
    static constexpr unsigned kMaxChannels = 512;
    static constexpr unsigned kDefaultRate = 48000;

    ASIODevice(BaseDriver* owner, ASIORegistryList* list, int32_t driverIndex);
    ~ASIODevice() override;

    bool matchesKey(const int& key) override { return key == driverIndex; }

    std::string getName() override;
    bool open() override;
    void close() override;
    // Buffer creation and the buffer switch are not there yet: start fails.
    bool start() override;
    void stop() override;
    bool isOpen() override { return driver != nullptr; }
    bool isRunning() override { return running; }
    bool getNumOutputChannels(unsigned& n) override;
    bool getNumInputChannels(unsigned& n) override;
    bool setOutputChannelEnabled(unsigned index, bool enabled) override;
    bool setInputChannelEnabled(unsigned index, bool enabled) override;
    bool getOutputChannelName(unsigned index, std::string& name) override;
    bool getInputChannelName(unsigned index, std::string& name) override;
    bool getSupportedSampleRates(std::vector<unsigned>& rates) override;
    bool getSampleRate(unsigned& rate) override;
    bool setSampleRate(unsigned rate) override;
    bool getClockSourceNames(std::vector<std::string>& names) override;
    bool getClockSource(int& index) override;
    bool setClockSource(int index) override;
    bool hasClockSources() override;
    bool getBlockSize(unsigned& frames) override;
    bool setBlockSize(unsigned&) override { return false; }
    bool isBlockSizeAdjustable() override { return false; }
    bool getBlockSizeRange(unsigned& minimum, unsigned& maximum) override;
    bool getLatencies(unsigned& input, unsigned& output) override;
    bool getOutputLatency(unsigned& output) override;
    bool hasControlPanel() override { return true; }
    bool showControlPanel() override;
    bool openControlPanel() override { return showControlPanel(); }

    // The device that holds a callback slot, or null.
    static ASIODevice* slotDevice(int32_t slot);

    ASIODriverInterface* driver = nullptr;
    int32_t driverIndex;
    ASIORegistryList* driverList;
    bool running = false;
    std::vector<ASIOBufferInfo> bufferInfos;
    int32_t callbackSlot = -1;
    std::recursive_mutex deviceLock;
    std::atomic<bool> processingEnabled{false};
    std::atomic<bool> controlPanelOpen{false};
    uint32_t blockSize = 0;
    uint32_t sampleBytes = 0;

private:
    bool channelCounts(int32_t& inputs, int32_t& outputs);
    bool channelName(unsigned index, bool input, std::string& name);
    bool clockSources(std::array<ASIOClockSource, 32>& table, int32_t& count);
    void freeSlot();
    // Stops, closes and opens the device again, and starts it when it ran.
    bool reopen();
};

} // namespace OV::ZSA
