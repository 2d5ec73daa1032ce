// An endpoint provider whose endpoints follow a script that a test sets: formats, device and engine
// periods, padding, capture packets and the answer of every call. Every call is counted; the last
// initialisation's arguments and, when asked, every rendered byte are recorded.
// Threads: the script is plain data, set by the test while no stream call runs. The buffer calls
// allocate only when a buffer must grow (the first period), so a warmed-up stream runs without
// allocating.
#pragma once

#include "platform/audio/AudioEndpoints.h"

#include <array>
#include <deque>

namespace OV::PLATFORM {

enum class ScriptedCall : uint32_t {
    activate,
    deviceFormat,
    getMixFormat,
    isFormatSupported,
    getDevicePeriod,
    initialize,
    getBufferSize,
    getCurrentPadding,
    setEventHandle,
    start,
    stop,
    reset,
    getService,
    renderGetBuffer,
    renderReleaseBuffer,
    getNextPacketSize,
    captureGetBuffer,
    captureReleaseBuffer,
    setClientProperties,
    getCurrentSharedModeEnginePeriod,
    getSharedModeEnginePeriod,
    initializeSharedAudioStream,
    count
};

struct ScriptedPacket {
    uint32_t frames = 0;
    uint32_t flags = 0;
    uint64_t devicePosition = 0;
    std::vector<uint8_t> bytes; // frames x block align; shorter reads as zeros
};

struct ScriptedEndpointScript {
    std::u16string id;
    std::string adapterName;
    std::string endpointName;
    AudioFlow flow = AudioFlow::render;
    uint32_t state = DEVICE_STATE_ACTIVE;

    WaveFormatExtensible deviceFormat;
    WaveFormatExtensible mixFormat;
    // Formats an exclusive stream takes, compared whole; a shared stream takes the mix format only.
    std::vector<WaveFormatExtensible> supportedFormats;
    bool offersEngineClient = false;
    // What activating the engine-period client answers when it fails (the plain activation still works).
    AudioResult engineActivation = S_OK;

    ReferenceTime defaultPeriod = 100000;
    ReferenceTime minimumPeriod = 30000;
    // The shared engine's periods in frames.
    uint32_t engineDefault = 480;
    uint32_t engineFundamental = 0;
    uint32_t engineMinimum = 480;
    uint32_t engineMaximum = 480;
    uint32_t engineCurrent = 480;

    // A shared stream's buffer; exclusive buffers hold their duration at the format's rate.
    uint32_t sharedBufferFrames = 1440;
    // What getBufferSize answers after an initialisation that was refused as not aligned.
    uint32_t alignedBufferFrames = 0;
    uint32_t padding = 0;

    // Packets in order; `waiting` of them, from `nextPacket` on (wrapping), can be read now.
    std::vector<ScriptedPacket> packets;
    std::size_t nextPacket = 0;
    uint32_t waiting = 0;

    // Every call answers this when it is a failure (S_OK: the call runs).
    std::array<AudioResult, std::size_t(ScriptedCall::count)> results{};
    // Answers of the next initialisations, one each, before `results`.
    std::deque<AudioResult> initializeAnswers;

    bool keepRendered = false;

    AudioResult& result(ScriptedCall call) { return results[std::size_t(call)]; }
};

struct ScriptedEndpointRecord {
    std::array<uint32_t, std::size_t(ScriptedCall::count)> counts{};
    AudioShareMode initializeMode = AUDCLNT_SHAREMODE_SHARED;
    uint32_t initializeFlags = 0;
    ReferenceTime initializeDuration = 0;
    ReferenceTime initializePeriodicity = 0;
    WaveFormatExtensible initializeFormat;
    uint32_t sharedStreamPeriod = 0;
    AudioClientProperties clientProperties;
    Event* event = nullptr;
    bool started = false;
    // Render: every queued byte (silent periods as zeros) and each release's frames and flags.
    std::vector<uint8_t> rendered;
    std::vector<std::pair<uint32_t, uint32_t>> releases;

    uint32_t count(ScriptedCall call) const { return counts[std::size_t(call)]; }
};

class ScriptedAudioEndpoint : public AudioEndpoint,
                              public std::enable_shared_from_this<ScriptedAudioEndpoint> {
public:
    explicit ScriptedAudioEndpoint(ScriptedEndpointScript script) : script(std::move(script)) {}

    std::u16string id() const override { return script.id; }
    std::string adapterName() const override { return script.adapterName; }
    std::string endpointName() const override { return script.endpointName; }
    AudioFlow flow() const override { return script.flow; }
    uint32_t state() const override { return script.state; }
    AudioResult deviceFormat(WaveFormatExtensible& format) override;
    AudioResult activate(AudioClientKind kind, std::shared_ptr<AudioClient>& client) override;

    ScriptedEndpointScript script;
    ScriptedEndpointRecord record;
};

class ScriptedAudioEndpoints : public AudioEndpointProvider {
public:
    std::shared_ptr<ScriptedAudioEndpoint> add(ScriptedEndpointScript script);

    std::vector<std::shared_ptr<AudioEndpoint>> endpoints(uint32_t stateMask) override;
    AudioResult defaultEndpointId(AudioFlow flow, std::u16string& id) override;
    // The scripted interface lists when `scriptInterfaces` is set, else the endpoints present.
    std::vector<std::u16string> interfaceIds(AudioFlow flow) override;
    bool scriptInterfaces = false;
    std::vector<std::u16string> renderInterfaces;
    std::vector<std::u16string> captureInterfaces;

    std::vector<std::shared_ptr<ScriptedAudioEndpoint>> all;
    std::u16string defaultRender;
    std::u16string defaultCapture;
};

} // namespace OV::PLATFORM
