// One render or capture endpoint of a WASAPI device: who the endpoint is, the audio client that streams
// it, the format it streams in and could stream in, the values its stream runs at, the channels the host
// enabled, and the status shown in front of its channel names. Every operation on one endpoint lives
// here: activation, format discovery and tests, the block-size range, stream set-up in exclusive or
// shared mode, start, halt, stop and release, channel enables and the status text.
// Threads: the operations run on the thread that drives the device (normally the main thread) and on the
// endpoint-notification worker; the audio thread only reads the stream fields and writes `status`.
#pragma once

#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/Event.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OV::ZSA {

class WASAPIEndpoint {
public:
    // Status codes shown in front of the channel names.
    enum : int {
        statusRunning = 0,
        statusDisabled = 1,
        statusRateUnavailable = 2,
        statusPeriodMismatch = 3,
        statusInUse = 4
    };

    WASAPIEndpoint(std::shared_ptr<PLATFORM::AudioEndpoint> device, std::string adapterName,
                   std::string endpointName, bool exclusive, bool isCapture, std::u16string id, int state);
    // Copies share the client references; they are made while a record has no event or staging buffer.
    WASAPIEndpoint(const WASAPIEndpoint&) = default;
    WASAPIEndpoint& operator=(const WASAPIEndpoint&) = default;
    WASAPIEndpoint(WASAPIEndpoint&&) = default;
    WASAPIEndpoint& operator=(WASAPIEndpoint&&) = default;
    ~WASAPIEndpoint();

    // 0 no client, 1 a plain client, 2 an engine-period client.
    int activate();
    bool activateIfActive();
    bool queryFormat();
    void buildCandidateFormats();
    bool testFormat(uint32_t rate, uint16_t channels, uint32_t channelMask, bool isFloat, uint16_t validBits,
                    bool packed24, PLATFORM::WaveFormatExtensible& out);
    bool blockSizeRange(uint32_t& minimum, uint32_t& maximum);
    bool initStream(uint32_t& rate, uint32_t& block);
    bool startStream();
    bool stopStream(bool release);
    bool haltStream();
    void releaseStream();
    bool setChannelEnabled(uint32_t index, bool enabled);
    std::string statusText() const;
    std::string label() const;
    void setState(int value) { state = value; }

    uint32_t channelCount() const { return format.channels; }
    bool activeForStreaming() const { return status == statusRunning && !enabledChannels.empty(); }
    void signalEvent() const {
        if (event) event->set();
    }

    bool useClient3 = false;
    int status = statusDisabled;
    int exclusive = 0;
    std::shared_ptr<PLATFORM::AudioClient> audioClient;
    std::shared_ptr<PLATFORM::AudioRenderClient> renderClient;
    std::shared_ptr<PLATFORM::AudioCaptureClient> captureClient;
    PLATFORM::WaveFormatExtensible format;
    // Auto reset; made by the device's open, handed to the client as its buffer event.
    std::shared_ptr<PLATFORM::Event> event;
    bool isCapture = false;
    uint32_t periodFrames = 1024;
    uint32_t actualRate = 48000;
    uint32_t requestedBlock = 1024;
    uint32_t requestedRate = 48000;
    std::string adapterName;
    std::string endpointName;
    std::u16string id;
    std::shared_ptr<PLATFORM::AudioEndpoint> device;
    // Shared-mode capture: one period of raw frames kept between wake-ups.
    std::vector<uint8_t> stagingBuffer;
    uint32_t stagedFrames = 0;
    int state = 0;
    bool activated = false;
    bool started = false;
    std::vector<PLATFORM::WaveFormatExtensible> candidateFormats;
    std::set<uint32_t> enabledChannels;

private:
    // Drops the service clients and the audio client after a failed set-up; the status follows the code.
    void failStream(PLATFORM::AudioResult code);
};

} // namespace OV::ZSA
