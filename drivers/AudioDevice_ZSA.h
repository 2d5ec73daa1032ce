// The audio device every driver hands out: the two blocks through which samples reach the engine, the
// channel buffers behind them, the channel-enable masks and the base behaviour of the operations that
// concrete devices do not replace. In every paired operation the even slot concerns outputs and the odd
// slot inputs.
// Threads: the client opens, starts, stops and closes a device on the main thread; deliverBlock runs on
// the device's audio thread and takes no lock.
#pragma once

#include "abFramework/AudioBlock_AB.h"
#include "drivers/BaseDriver_ZSA.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OV::ZSA {

class AudioDevice {
public:
    explicit AudioDevice(BaseDriver* owner);
    // 0: frees both buffer arrays, then the blocks.
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // 1-7
    virtual std::string getName() = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isOpen() = 0;
    virtual bool isRunning() = 0;
    // 8, 9: n = 0 when closed.
    virtual bool getNumOutputChannels(unsigned& n) = 0;
    virtual bool getNumInputChannels(unsigned& n) = 0;
    // 10-13
    virtual bool isOutputChannelEnabled(unsigned index, bool& enabled);
    virtual bool isInputChannelEnabled(unsigned index, bool& enabled);
    virtual bool setOutputChannelEnabled(unsigned index, bool enabled);
    virtual bool setInputChannelEnabled(unsigned index, bool enabled);
    // 14, 15: the device name, then " L"/" R" for two channels or " Out N"/" In N" for more.
    virtual bool getOutputChannelName(unsigned index, std::string& name);
    virtual bool getInputChannelName(unsigned index, std::string& name);
    // 16-26
    virtual bool getSupportedSampleRates(std::vector<unsigned>& rates) = 0;
    virtual bool getSampleRate(unsigned& rate) = 0;
    virtual bool setSampleRate(unsigned rate) = 0;
    virtual bool getClockSourceNames(std::vector<std::string>& names) = 0;
    virtual bool getClockSource(int& index) = 0;
    virtual bool setClockSource(int index) = 0;
    virtual bool hasClockSources() = 0;
    virtual bool getBlockSize(unsigned& frames) = 0;
    virtual bool setBlockSize(unsigned& frames) = 0;
    virtual bool isBlockSizeAdjustable() = 0;
    virtual bool getBlockSizeRange(unsigned& minimum, unsigned& maximum) = 0;
    // 27-30
    virtual bool reserved27() { return false; }
    virtual bool reserved28() { return false; }
    virtual bool reserved29() { return false; }
    virtual bool reserved30() { return false; }
    // 31, 32: frames.
    virtual bool getLatencies(unsigned& input, unsigned& output) = 0;
    virtual bool getOutputLatency(unsigned& output) = 0;
    // 33-35
    virtual bool hasControlPanel() { return false; }
    virtual bool showControlPanel() { return false; }
    virtual bool openControlPanel() { return false; }
    // 36, 37
    virtual bool reserved36() { return false; }
    virtual std::pair<int32_t, bool> reserved37() { return {0, true}; }
    // 38, 39
    virtual bool hasDefaultOutputEndpoint() { return false; }
    virtual bool hasDefaultInputEndpoint() { return false; }
    // 40: audio thread. An input time of 0 dates the input one block before now.
    virtual void deliverBlock(int64_t inputTimeUs, int64_t outputTimeUs);
    // 41
    virtual void reserved41() {}
    // 42: tells the engine about the current rate unless notifications are suppressed.
    virtual void notifySampleRateChanged();
    // 43: open and not running: sizes the buffers to the block size and binds and clears both blocks.
    virtual bool prepareBuffers();
    // 44, 45: buffers only grow.
    virtual void allocateInputBuffers(unsigned channels, unsigned frames);
    virtual void allocateOutputBuffers(unsigned channels, unsigned frames);
    // 46, 47: the count stays.
    virtual void freeInputBuffers();
    virtual void freeOutputBuffers();
    // 48
    virtual void setOptionFlag(bool flag) { optionFlag = flag; }

    BaseDriver* getDriver() const { return driver; }

    bool notificationSuppressed = false;
    BaseDriver* driver;
    OV::AB::AudioBlock inputBlock;
    OV::AB::AudioBlock outputBlock;
    float** inputBuffers = nullptr;
    float** outputBuffers = nullptr;
    uint32_t inputBufferFrames = 0;
    uint32_t outputBufferFrames = 0;
    uint32_t inputBufferCount = 0;
    uint32_t outputBufferCount = 0;
    bool optionFlag = true;
    // 1 after a failed open or start step of a concrete device.
    int32_t errorFlag = 0;

private:
    static void allocateBuffers(float**& buffers, uint32_t& count, uint32_t& bufferFrames, unsigned channels,
                                unsigned frames);
    static void freeBuffers(float**& buffers, uint32_t count);
    bool bindAndClear(OV::AB::AudioBlock& block, float** buffers, unsigned channels, unsigned frames);
    bool isChannelEnabled(const OV::AB::AudioBlock& block, unsigned index, bool& enabled);
    bool setChannelEnabled(OV::AB::AudioBlock& block, unsigned index, bool enabled);
    bool defaultChannelName(unsigned index, bool output, std::string& name);
};

// A device with the list item of its driver; the item sits after every AudioDevice member.
template <class Key> class AudioDeviceOS : public AudioDevice, public DeviceListItem<AudioDevice, Key> {
public:
    using AudioDevice::AudioDevice;
    AudioDevice* device() override { return this; }
};

// Only a type that the host tests for; nothing creates one.
class AggregatedDevice : public AudioDevice {
public:
    using AudioDevice::AudioDevice;
};

} // namespace OV::ZSA
