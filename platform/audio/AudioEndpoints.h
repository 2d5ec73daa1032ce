// The audio endpoint provider in place of the system's endpoint and audio-client interfaces: endpoints
// with an id, adapter and endpoint names, a data flow, a state and a device-format property; an audio
// client per activation, with the optional engine-period client; render and capture service clients
// that hand out one device buffer at a time. References are shared pointers: a copy is one more
// reference, and an object lives while anyone holds it.
// Threads: enumeration, activation, format queries, initialisation, start, stop and reset on the thread
// that drives the device (normally the main thread); the service clients' buffer calls, padding, packet
// sizes and the buffer size on the audio thread, where no provider allocates or blocks.
#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioResults.h"

#include <memory>
#include <string>
#include <vector>

namespace OV::PLATFORM {

class Event;

class AudioRenderClient {
public:
    virtual ~AudioRenderClient() = default;
    // A buffer of `frames` frames to fill, valid until releaseBuffer; AUDCLNT_E_BUFFER_TOO_LARGE when
    // fewer frames are free.
    virtual AudioResult getBuffer(uint32_t frames, uint8_t** data) = 0;
    // Queues `frames` frames of the buffer; AUDCLNT_BUFFERFLAGS_SILENT queues silence instead.
    virtual AudioResult releaseBuffer(uint32_t frames, uint32_t flags) = 0;
};

class AudioCaptureClient {
public:
    virtual ~AudioCaptureClient() = default;
    // Frames in the next packet; 0 when none is waiting.
    virtual AudioResult getNextPacketSize(uint32_t& frames) = 0;
    // The next packet: AUDCLNT_S_BUFFER_EMPTY (with 0 frames) when none waits. Either position may be
    // none.
    virtual AudioResult getBuffer(uint8_t** data, uint32_t& frames, uint32_t& flags, uint64_t* devicePosition,
                                  uint64_t* counterPosition) = 0;
    virtual AudioResult releaseBuffer(uint32_t frames) = 0;
};

class AudioClient {
public:
    virtual ~AudioClient() = default;

    // The format the shared-mode engine mixes in.
    virtual AudioResult getMixFormat(WaveFormatExtensible& format) = 0;
    // S_OK when the stream can run in the format; in shared mode S_FALSE with a proposal in `closest`
    // (when given) or AUDCLNT_E_UNSUPPORTED_FORMAT.
    virtual AudioResult isFormatSupported(AudioShareMode mode, const WaveFormatExtensible& format,
                                          WaveFormatExtensible* closest) = 0;
    // Either pointer may be none.
    virtual AudioResult getDevicePeriod(ReferenceTime* defaultPeriod, ReferenceTime* minimumPeriod) = 0;
    virtual AudioResult initialize(AudioShareMode mode, uint32_t streamFlags, ReferenceTime bufferDuration,
                                   ReferenceTime periodicity, const WaveFormatExtensible& format) = 0;
    // The buffer's size in frames once initialised.
    virtual AudioResult getBufferSize(uint32_t& frames) = 0;
    // Frames queued and not yet played (render) or captured and not yet read (capture).
    virtual AudioResult getCurrentPadding(uint32_t& frames) = 0;
    // The event the stream sets for every period of room or data; the caller keeps it alive while the
    // client lives.
    virtual AudioResult setEventHandle(Event* event) = 0;
    virtual AudioResult start() = 0;
    virtual AudioResult stop() = 0;
    // Drops everything queued; only while stopped.
    virtual AudioResult reset() = 0;
    virtual AudioResult getRenderClient(std::shared_ptr<AudioRenderClient>& client) = 0;
    virtual AudioResult getCaptureClient(std::shared_ptr<AudioCaptureClient>& client) = 0;
    // Whether the endpoint also offers an engine-period client (activated with AudioClientKind::engine).
    virtual bool offersEngineClient() const { return false; }
};

// The optional client of the shared engine's periods.
class AudioClient3 : public AudioClient {
public:
    virtual AudioResult setClientProperties(const AudioClientProperties& properties) = 0;
    virtual AudioResult getCurrentSharedModeEnginePeriod(WaveFormatExtensible& format,
                                                         uint32_t& periodFrames) = 0;
    virtual AudioResult getSharedModeEnginePeriod(const WaveFormatExtensible& format, uint32_t& defaultFrames,
                                                  uint32_t& fundamentalFrames, uint32_t& minimumFrames,
                                                  uint32_t& maximumFrames) = 0;
    virtual AudioResult initializeSharedAudioStream(uint32_t streamFlags, uint32_t periodFrames,
                                                    const WaveFormatExtensible& format) = 0;
};

enum class AudioClientKind { plain, engine };

class AudioEndpoint {
public:
    virtual ~AudioEndpoint() = default;

    virtual std::u16string id() const = 0;
    // UTF-8 names: the adapter interface's friendly name and the endpoint's own description.
    virtual std::string adapterName() const = 0;
    virtual std::string endpointName() const = 0;
    virtual AudioFlow flow() const = 0;
    virtual uint32_t state() const = 0;
    // The format the device itself runs in (the device-format property); a failure when it cannot be read.
    virtual AudioResult deviceFormat(WaveFormatExtensible& format) = 0;
    // A new client; an engine-period client (AudioClient3) for AudioClientKind::engine, E_NOINTERFACE when
    // the endpoint offers none.
    virtual AudioResult activate(AudioClientKind kind, std::shared_ptr<AudioClient>& client) = 0;
};

class AudioEndpointProvider {
public:
    virtual ~AudioEndpointProvider() = default;
    // The endpoints whose state is in `stateMask`, render and capture, in a stable order.
    virtual std::vector<std::shared_ptr<AudioEndpoint>> endpoints(uint32_t stateMask) = 0;
    // The id of the default endpoint of the flow; E_NOTFOUND when there is none.
    virtual AudioResult defaultEndpointId(AudioFlow flow, std::u16string& id) = 0;
    // The ids of the device interfaces of the flow that the system knows: the endpoints present (active,
    // disabled or unplugged), whose hardware is there even when the endpoint is not in use.
    virtual std::vector<std::u16string> interfaceIds(AudioFlow flow);
    // The ids of the endpoints of the same hardware as `id` (a card's other endpoints), present or not.
    virtual std::vector<std::u16string> siblingIds(const std::u16string& id);
    // The endpoint of that id in any state, or none.
    virtual std::shared_ptr<AudioEndpoint> endpointById(const std::u16string& id);
};

// The provider for a driver mode: the ALSA PCM provider, shared on `default` or exclusive on the cards'
// hw: devices.
std::unique_ptr<AudioEndpointProvider> createAudioEndpointProvider(bool exclusive);

} // namespace OV::PLATFORM
