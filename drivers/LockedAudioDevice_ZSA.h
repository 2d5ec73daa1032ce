// The holder of the host's current audio device. It guards the device pointer, not the device's state:
// replacing the device waits until every reader has left; queries are try reads that answer a fixed
// default at once while a writer holds or waits; open, close, start and stop wait for a writer.
// Any thread; the audio thread does not use it.
#pragma once

#include "drivers/SharedMutex_ZSA.h"

#include <string>
#include <vector>

namespace OV::ZSA {

class AudioDevice;
class AggregatedDevice;

class LockedAudioDevice {
public:
    static constexpr unsigned defaultSampleRate = 48000;

    explicit LockedAudioDevice(SharedMutex* mutex) : mutex(mutex) {}
    LockedAudioDevice(const LockedAudioDevice&) = delete;
    LockedAudioDevice& operator=(const LockedAudioDevice&) = delete;

    bool open();
    void close();
    bool start();
    void stop();
    bool isOpen();
    bool isRunning();
    bool getNumOutputChannels(unsigned& count);
    bool getNumInputChannels(unsigned& count);
    bool setOutputChannelEnabled(unsigned channel, bool enabled);
    bool setInputChannelEnabled(unsigned channel, bool enabled);
    bool getOutputChannelName(unsigned channel, std::string& text);
    bool getInputChannelName(unsigned channel, std::string& text);
    bool getSupportedSampleRates(std::vector<unsigned>& rates);
    // 48000 when there is no answer.
    bool getSampleRate(unsigned& rate);
    bool setSampleRate(unsigned rate);
    bool getBlockSize(unsigned& frames);
    bool setBlockSize(unsigned& frames);
    bool isBlockSizeAdjustable();
    bool getBlockSizeRange(unsigned& minimum, unsigned& maximum);
    bool getLatencies(unsigned& input, unsigned& output);
    bool getOutputLatency(unsigned& frames);
    bool hasControlPanel();
    // The hold ends before the device's panel opens, so the panel may reopen the device through here.
    bool showControlPanel();
    AggregatedDevice* asAggregatedDevice();

    // Waits until no reader holds the device; the remembered names stay.
    void setDevice(AudioDevice* newDevice);
    // Remembers the device's name and its driver's name first.
    void setDeviceRemembering(AudioDevice* newDevice);
    AudioDevice* getDevice() const { return device; }

    SharedMutex* mutex;
    AudioDevice* device = nullptr;
    std::string deviceName;
    std::string driverName;

private:
    template <class Fn, class R> R tryRead(R fallback, Fn&& fn);
};

} // namespace OV::ZSA
