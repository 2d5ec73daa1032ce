// One audio adapter as a WASAPI device: its render endpoints laid end to end as the outputs, its capture
// endpoints as the inputs, in the mode (exclusive or shared) of the driver that made it. It turns the
// host's calls (open, rates, block sizes, channel enables, start, stop, names) into operations on its
// endpoint records, owns the audio thread's context and applies endpoint state changes.
// Threads: the host calls it through its locked device holder on the main thread; the endpoint
// notification worker calls start, stop and onEndpointStateChanged. A device mutex serialises start,
// stop, close and onEndpointStateChanged. The audio thread reads the endpoint vectors and calls
// isRunning, deliverBlock and selfStop; it never waits for the device mutex.
#pragma once

#include "drivers/AudioDevice_ZSA.h"
#include "drivers/wasapi/WASAPIEndpoint_ZSA.h"
#include "drivers/wasapi/WASAPIThreadContext_ZSA.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace OV::ZSA {

class WASAPIDevice : public AudioDeviceOS<std::u16string> {
public:
    // `group` holds the records of one adapter in the order the device lists them; `provider` answers
    // the default-endpoint queries.
    WASAPIDevice(BaseDriver* driver, std::vector<WASAPIEndpoint> group,
                 std::shared_ptr<PLATFORM::AudioEndpointProvider> provider);
    // Stops a device that still runs: the audio thread reads the endpoints destroyed here.
    ~WASAPIDevice() override;

    std::string getName() override { return name; }
    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    bool isOpen() override { return isDeviceOpen; }
    bool isRunning() override { return running.load(); }
    bool getNumOutputChannels(unsigned& n) override;
    bool getNumInputChannels(unsigned& n) override;
    bool setOutputChannelEnabled(unsigned index, bool enabled) override;
    bool setInputChannelEnabled(unsigned index, bool enabled) override;
    bool getOutputChannelName(unsigned index, std::string& channelName) override;
    bool getInputChannelName(unsigned index, std::string& channelName) override;
    bool getSupportedSampleRates(std::vector<unsigned>& rates) override;
    bool getSampleRate(unsigned& rate) override;
    bool setSampleRate(unsigned rate) override;
    bool getClockSourceNames(std::vector<std::string>& names) override;
    bool getClockSource(int& index) override;
    bool setClockSource(int index) override;
    bool hasClockSources() override { return false; }
    bool getBlockSize(unsigned& frames) override;
    bool setBlockSize(unsigned& frames) override;
    bool isBlockSizeAdjustable() override { return isDeviceOpen && exclusive; }
    bool getBlockSizeRange(unsigned& minimum, unsigned& maximum) override;
    bool getLatencies(unsigned& input, unsigned& output) override;
    bool getOutputLatency(unsigned& output) override;
    bool hasDefaultOutputEndpoint() override;
    bool hasDefaultInputEndpoint() override;

    // The list item's identity: a device matches the id of any of its endpoints exactly.
    bool matchesKey(const std::u16string& endpointId) override;
    // Every endpoint active or unplugged: only such a device is listed.
    bool isUsable() const;
    // A state reported for one endpoint (active, disabled, not present, unplugged; others are ignored).
    void onEndpointStateChanged(const std::u16string& endpointId, int newState);
    // The audio thread's stop after its endpoints were lost.
    void selfStop();

    // The channels an endpoint holds in the device's layout (an unplugged endpoint reporting none holds 2).
    static uint32_t layoutChannels(const WASAPIEndpoint& endpoint);

    WASAPIThreadContext threadContext;
    std::atomic<bool> inSelfStop{false};
    bool isDeviceOpen = false;
    std::atomic<bool> running{false};
    // Read and written by the endpoint notifications.
    bool defaultPending = false;
    bool exclusive = false;
    std::shared_ptr<PLATFORM::AudioEndpoint> primaryEndpoint;
    std::string name;
    uint32_t blockSize = 1024;
    uint32_t sampleRate = 48000;
    std::vector<WASAPIEndpoint> captureEndpoints;
    std::vector<WASAPIEndpoint> renderEndpoints;

private:
    class Hold;
    class PassFence;

    void stopLocked();
    void releaseHold();
    bool prepareEndpoints();
    void alignSampleFormats();
    void adoptStreamValues();
    bool reconfigureEndpoints(uint32_t rate, uint32_t block);
    void initEndpoints(std::vector<WASAPIEndpoint>& endpoints, uint32_t rate, uint32_t block);
    void closeEvents();
    bool channelCount(const std::vector<WASAPIEndpoint>& endpoints, unsigned& n) const;
    // The endpoint holding device channel `index`, and the index within it; null beyond the count.
    WASAPIEndpoint* endpointOfChannel(std::vector<WASAPIEndpoint>& endpoints, unsigned index,
                                      uint32_t& local);
    bool setChannelEnabled(bool output, unsigned index, bool enabled);
    bool nameChannel(bool output, unsigned index, std::string& channelName);
    bool hasDefaultEndpoint(bool render);
    void silenceInputBlock();

    std::shared_ptr<PLATFORM::AudioEndpointProvider> provider;
    std::recursive_mutex deviceMutex;
    // How deep the holder of deviceMutex is nested; only the outermost hold acts on a self-stop request.
    int holdDepth = 0;
    // The audio thread asked to stop while another thread held the device mutex.
    std::atomic<bool> selfStopRequested{false};
};

} // namespace OV::ZSA
