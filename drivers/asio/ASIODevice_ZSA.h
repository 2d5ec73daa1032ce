// The audio device of one installed ASIO driver: creates the driver object when opened, asks it for
// channels, names, rates, clock sources, block size and latencies, makes the driver's double buffers when
// started and moves samples between them and the device's float blocks in the buffer switch.
// Threads: everything runs on the main thread except the callbacks. The buffer switch runs on the
// driver's audio thread: it only tries the device lock and allocates nothing. The message callback may
// come on any thread; what it asks of the device is posted to the main thread.
#pragma once

#include "abFramework/SampleConverter_AB.h"
#include "drivers/AudioDevice_ZSA.h"
#include "drivers/asio/ASIODriverInterface_ZSA.h"
#include "drivers/asio/ASIORegistryList_ZSA.h"
#include "framework/AsyncEventTarget_UIA.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::ZSA {

class ASIODevice : public AudioDeviceOS<int>, public UIA::AsyncEventTarget<UIA::EventTarget> {
public:
    // Drivers call back through plain functions without context, so an open device holds one of a fixed
    // number of slots; a device beyond them cannot be opened.
    static constexpr int32_t kCallbackSlots = 16;
    static constexpr unsigned kMaxChannels = 512;
    static constexpr unsigned kDefaultRate = 48000;
    // Posted to the device's own target by the driver's messages; handled on the main thread.
    static constexpr uint32_t kEventBufferSizeChanged = 10997;
    static constexpr uint32_t kEventLatenciesChanged = 10998;
    static constexpr uint32_t kEventResetRequest = 10999;

    ASIODevice(BaseDriver* owner, ASIORegistryList* list, int32_t driverIndex);
    ~ASIODevice() override;

    bool matchesKey(const int& key) override { return key == driverIndex; }

    std::string getName() override;
    bool open() override;
    void close() override;
    // Fails unless the driver's buffers can be made and both directions' sample types are ones the
    // converters read: 16-, 24- or 32-bit integers or 32-bit floats, least significant byte first.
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
    // The four callbacks of a slot, which forward to the device holding it; null beyond the slots.
    static const ASIOCallbacks* callbackTable(int32_t slot);

    // Driver's audio thread. Both answer no time record (null).
    ASIOTimeInfo* onBufferSwitch(const ASIOTimeInfo* time, int32_t halfIndex);
    void onPlainBufferSwitch(int32_t halfIndex);
    // Any thread.
    int32_t onAsioMessage(int32_t selector, int32_t value);
    void onSampleRateDidChange(ASIOSampleRate rate);
    // Main thread: the events the messages posted.
    bool onEvent(uint32_t id, UIA::EventData* data) override;

    // The driver's sample format of a type code, with its bytes per sample; false for a type that is
    // not read or written as it is.
    static bool sampleFormatOf(ASIOSampleType type, OV::AB::SampleFormat& format, uint32_t& bytes);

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
    std::unique_ptr<OV::AB::SampleConverter> inputConverter;
    std::unique_ptr<OV::AB::SampleConverter> outputConverter;

private:
    bool createDriverBuffers(uint32_t frames);
    std::unique_ptr<OV::AB::SampleConverter> createConverter(bool input, uint32_t& bytes);
    void clearOutputBuffers(uint32_t frames, uint32_t bytes);
    void disposeDriverBuffers();
    bool channelCounts(int32_t& inputs, int32_t& outputs);
    bool channelName(unsigned index, bool input, std::string& name);
    bool clockSources(std::array<ASIOClockSource, 32>& table, int32_t& count);
    void freeSlot();
    // Stops, closes and opens the device again, and starts it when it ran.
    bool reopen();
};

} // namespace OV::ZSA
