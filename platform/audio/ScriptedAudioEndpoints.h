// An endpoint provider whose endpoints follow a script that a test sets: formats, device and engine
// periods, padding, capture packets and the answer of every call. Every call is counted; the last
// initialisation's arguments and, when asked, every rendered byte are recorded.
// Threads: an endpoint's script is plain data, set before the endpoint is added and changed by the test
// only while no stream call runs. What a notification worker reads while the test plugs and unplugs
// endpoints — the endpoint list, each endpoint's state, the default ids and the interface lists — is
// guarded by the provider's lock (the state is atomic), so the test may change it from its own thread at
// any time. The buffer calls allocate only when a buffer must grow (the first period), so a warmed-up
// stream runs without allocating.
#pragma once

#include "platform/audio/AudioEndpoints.h"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>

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
    // The state the endpoint is added in; `ScriptedAudioEndpoint::setState` changes it later.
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
    explicit ScriptedAudioEndpoint(ScriptedEndpointScript script)
        : script(std::move(script)), currentState(this->script.state) {}

    std::u16string id() const override { return script.id; }
    std::string adapterName() const override { return script.adapterName; }
    std::string endpointName() const override { return script.endpointName; }
    AudioFlow flow() const override { return script.flow; }
    uint32_t state() const override { return currentState.load(); }
    // Any thread: the state a reader sees from now on (a plug, an unplug, a disable).
    void setState(uint32_t state) { currentState.store(state); }
    AudioResult deviceFormat(WaveFormatExtensible& format) override;
    AudioResult activate(AudioClientKind kind, std::shared_ptr<AudioClient>& client) override;

    ScriptedEndpointScript script;
    ScriptedEndpointRecord record;

private:
    std::atomic<uint32_t> currentState;
};

// Every call takes the provider's lock; the lists it answers are copies, so a reader never sees a list
// that the test changes under it.
class ScriptedAudioEndpoints : public AudioEndpointProvider {
public:
    std::shared_ptr<ScriptedAudioEndpoint> add(ScriptedEndpointScript script);
    // The endpoint leaves the list (its hardware went); false when no endpoint has the id.
    bool remove(const std::u16string& id);
    void clear();
    // The endpoints added, in order.
    std::vector<std::shared_ptr<ScriptedAudioEndpoint>> all() const;

    std::vector<std::shared_ptr<AudioEndpoint>> endpoints(uint32_t stateMask) override;
    AudioResult defaultEndpointId(AudioFlow flow, std::u16string& id) override;
    // An empty id: the flow has no default.
    void setDefaultEndpoint(AudioFlow flow, std::u16string id);
    // The scripted interface lists once set here, else the endpoints present.
    std::vector<std::u16string> interfaceIds(AudioFlow flow) override;
    void scriptInterfaces(std::vector<std::u16string> render, std::vector<std::u16string> capture);

private:
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<ScriptedAudioEndpoint>> endpoints_;
    std::u16string defaultRender;
    std::u16string defaultCapture;
    bool interfacesScripted = false;
    std::vector<std::u16string> renderInterfaces;
    std::vector<std::u16string> captureInterfaces;
};

} // namespace OV::PLATFORM
