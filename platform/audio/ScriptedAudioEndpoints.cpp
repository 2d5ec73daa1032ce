// The scripted endpoints' clients: each answer comes from the endpoint's script, each call is counted
// in its record.
#include "platform/audio/ScriptedAudioEndpoints.h"

#include "platform/audio/Event.h"

#include <algorithm>
#include <cstring>

namespace OV::PLATFORM {
namespace {

class ScriptedClient;

class ScriptedRender : public AudioRenderClient {
public:
    explicit ScriptedRender(std::shared_ptr<ScriptedClient> client) : client(std::move(client)) {}
    AudioResult getBuffer(uint32_t frames, uint8_t** data) override;
    AudioResult releaseBuffer(uint32_t frames, uint32_t flags) override;
    std::shared_ptr<ScriptedClient> client;
};

class ScriptedCapture : public AudioCaptureClient {
public:
    explicit ScriptedCapture(std::shared_ptr<ScriptedClient> client) : client(std::move(client)) {}
    AudioResult getNextPacketSize(uint32_t& frames) override;
    AudioResult getBuffer(uint8_t** data, uint32_t& frames, uint32_t& flags, uint64_t* devicePosition,
                          uint64_t* counterPosition) override;
    AudioResult releaseBuffer(uint32_t frames) override;
    std::shared_ptr<ScriptedClient> client;
};

class ScriptedClient : public AudioClient3, public std::enable_shared_from_this<ScriptedClient> {
public:
    ScriptedClient(std::shared_ptr<ScriptedAudioEndpoint> endpoint, bool engine)
        : endpoint(std::move(endpoint)), engine(engine) {}

    ScriptedEndpointScript& script() { return endpoint->script; }
    ScriptedEndpointRecord& record() { return endpoint->record; }
    // Counts the call; its scripted failure, or S_OK.
    AudioResult enter(ScriptedCall call) {
        ++record().counts[std::size_t(call)];
        const AudioResult r = script().results[std::size_t(call)];
        return failed(r) ? r : S_OK;
    }

    AudioResult getMixFormat(WaveFormatExtensible& format) override {
        if (AudioResult r = enter(ScriptedCall::getMixFormat); failed(r)) return r;
        format = script().mixFormat;
        return S_OK;
    }
    AudioResult isFormatSupported(AudioShareMode mode, const WaveFormatExtensible& format,
                                  WaveFormatExtensible* closest) override {
        if (AudioResult r = enter(ScriptedCall::isFormatSupported); failed(r)) return r;
        if (mode == AUDCLNT_SHAREMODE_SHARED) {
            if (format == script().mixFormat) return S_OK;
            if (closest != nullptr) {
                *closest = script().mixFormat;
                return S_FALSE;
            }
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        }
        const auto& list = script().supportedFormats;
        return std::find(list.begin(), list.end(), format) != list.end() ? S_OK
                                                                         : AUDCLNT_E_UNSUPPORTED_FORMAT;
    }
    AudioResult getDevicePeriod(ReferenceTime* defaultPeriod, ReferenceTime* minimumPeriod) override {
        if (AudioResult r = enter(ScriptedCall::getDevicePeriod); failed(r)) return r;
        if (defaultPeriod != nullptr) *defaultPeriod = script().defaultPeriod;
        if (minimumPeriod != nullptr) *minimumPeriod = script().minimumPeriod;
        return S_OK;
    }
    AudioResult initialize(AudioShareMode mode, uint32_t streamFlags, ReferenceTime bufferDuration,
                           ReferenceTime periodicity, const WaveFormatExtensible& format) override {
        ++record().counts[std::size_t(ScriptedCall::initialize)];
        record().initializeMode = mode;
        record().initializeFlags = streamFlags;
        record().initializeDuration = bufferDuration;
        record().initializePeriodicity = periodicity;
        record().initializeFormat = format;
        AudioResult r = script().results[std::size_t(ScriptedCall::initialize)];
        if (!script().initializeAnswers.empty()) {
            r = script().initializeAnswers.front();
            script().initializeAnswers.pop_front();
        }
        if (initialized) return AUDCLNT_E_ALREADY_INITIALIZED;
        if (r == AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED) {
            bufferFrames = script().alignedBufferFrames;
            return r;
        }
        if (failed(r)) return r;
        this->format = format;
        if (mode == AUDCLNT_SHAREMODE_EXCLUSIVE)
            bufferFrames = uint32_t((bufferDuration * format.samplesPerSec + referenceTimePerSecond / 2) /
                                    referenceTimePerSecond);
        else
            bufferFrames = script().sharedBufferFrames;
        initialized = true;
        return S_OK;
    }
    AudioResult getBufferSize(uint32_t& frames) override {
        if (AudioResult r = enter(ScriptedCall::getBufferSize); failed(r)) return r;
        if (!initialized && bufferFrames == 0) return AUDCLNT_E_NOT_INITIALIZED;
        frames = bufferFrames;
        return S_OK;
    }
    AudioResult getCurrentPadding(uint32_t& frames) override {
        if (AudioResult r = enter(ScriptedCall::getCurrentPadding); failed(r)) return r;
        if (!initialized) return AUDCLNT_E_NOT_INITIALIZED;
        frames = script().padding;
        return S_OK;
    }
    AudioResult setEventHandle(Event* event) override {
        if (AudioResult r = enter(ScriptedCall::setEventHandle); failed(r)) return r;
        if (!initialized) return AUDCLNT_E_NOT_INITIALIZED;
        record().event = event;
        return S_OK;
    }
    AudioResult start() override {
        if (AudioResult r = enter(ScriptedCall::start); failed(r)) return r;
        if (!initialized) return AUDCLNT_E_NOT_INITIALIZED;
        if (started) return AUDCLNT_E_NOT_STOPPED;
        started = true;
        record().started = true;
        return S_OK;
    }
    AudioResult stop() override {
        if (AudioResult r = enter(ScriptedCall::stop); failed(r)) return r;
        if (!initialized) return AUDCLNT_E_NOT_INITIALIZED;
        const bool was = started;
        started = false;
        record().started = false;
        return was ? S_OK : S_FALSE;
    }
    AudioResult reset() override {
        if (AudioResult r = enter(ScriptedCall::reset); failed(r)) return r;
        if (!initialized) return AUDCLNT_E_NOT_INITIALIZED;
        if (started) return AUDCLNT_E_NOT_STOPPED;
        return S_OK;
    }
    AudioResult getRenderClient(std::shared_ptr<AudioRenderClient>& client) override {
        if (AudioResult r = enter(ScriptedCall::getService); failed(r)) return r;
        if (!initialized) return AUDCLNT_E_NOT_INITIALIZED;
        if (script().flow != AudioFlow::render) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        client = std::make_shared<ScriptedRender>(shared_from_this());
        return S_OK;
    }
    AudioResult getCaptureClient(std::shared_ptr<AudioCaptureClient>& client) override {
        if (AudioResult r = enter(ScriptedCall::getService); failed(r)) return r;
        if (!initialized) return AUDCLNT_E_NOT_INITIALIZED;
        if (script().flow != AudioFlow::capture) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        client = std::make_shared<ScriptedCapture>(shared_from_this());
        return S_OK;
    }
    bool offersEngineClient() const override { return endpoint->script.offersEngineClient; }

    AudioResult setClientProperties(const AudioClientProperties& properties) override {
        if (AudioResult r = enter(ScriptedCall::setClientProperties); failed(r)) return r;
        record().clientProperties = properties;
        return S_OK;
    }
    AudioResult getCurrentSharedModeEnginePeriod(WaveFormatExtensible& format,
                                                 uint32_t& periodFrames) override {
        if (AudioResult r = enter(ScriptedCall::getCurrentSharedModeEnginePeriod); failed(r)) return r;
        format = script().mixFormat;
        periodFrames = script().engineCurrent;
        return S_OK;
    }
    AudioResult getSharedModeEnginePeriod(const WaveFormatExtensible&, uint32_t& defaultFrames,
                                          uint32_t& fundamentalFrames, uint32_t& minimumFrames,
                                          uint32_t& maximumFrames) override {
        if (AudioResult r = enter(ScriptedCall::getSharedModeEnginePeriod); failed(r)) return r;
        defaultFrames = script().engineDefault;
        fundamentalFrames = script().engineFundamental;
        minimumFrames = script().engineMinimum;
        maximumFrames = script().engineMaximum;
        return S_OK;
    }
    AudioResult initializeSharedAudioStream(uint32_t streamFlags, uint32_t periodFrames,
                                            const WaveFormatExtensible& format) override {
        if (AudioResult r = enter(ScriptedCall::initializeSharedAudioStream); failed(r)) return r;
        if (initialized) return AUDCLNT_E_ALREADY_INITIALIZED;
        record().initializeMode = AUDCLNT_SHAREMODE_SHARED;
        record().initializeFlags = streamFlags;
        record().initializeFormat = format;
        record().sharedStreamPeriod = periodFrames;
        this->format = format;
        bufferFrames = std::max(script().sharedBufferFrames, periodFrames * 2);
        initialized = true;
        return S_OK;
    }

    std::shared_ptr<ScriptedAudioEndpoint> endpoint;
    bool engine = false;
    bool initialized = false;
    bool started = false;
    WaveFormatExtensible format;
    uint32_t bufferFrames = 0;
    std::vector<uint8_t> buffer;
    uint32_t handedOut = 0;
};

AudioResult ScriptedRender::getBuffer(uint32_t frames, uint8_t** data) {
    if (AudioResult r = client->enter(ScriptedCall::renderGetBuffer); failed(r)) return r;
    if (data == nullptr) return E_POINTER;
    if (frames > client->bufferFrames) return AUDCLNT_E_BUFFER_TOO_LARGE;
    const std::size_t bytes = std::size_t(frames) * client->format.blockAlign;
    if (client->buffer.size() < bytes) client->buffer.resize(bytes);
    client->handedOut = frames;
    *data = client->buffer.data();
    return S_OK;
}

AudioResult ScriptedRender::releaseBuffer(uint32_t frames, uint32_t flags) {
    if (AudioResult r = client->enter(ScriptedCall::renderReleaseBuffer); failed(r)) return r;
    if (frames > client->handedOut) return AUDCLNT_E_INVALID_SIZE;
    ScriptedEndpointRecord& rec = client->record();
    if (client->script().keepRendered) {
        const std::size_t bytes = std::size_t(frames) * client->format.blockAlign;
        if ((flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0)
            rec.rendered.insert(rec.rendered.end(), bytes, uint8_t(0));
        else
            rec.rendered.insert(rec.rendered.end(), client->buffer.begin(),
                                client->buffer.begin() + long(bytes));
        rec.releases.emplace_back(frames, flags);
    }
    client->handedOut = 0;
    return S_OK;
}

AudioResult ScriptedCapture::getNextPacketSize(uint32_t& frames) {
    if (AudioResult r = client->enter(ScriptedCall::getNextPacketSize); failed(r)) return r;
    const ScriptedEndpointScript& s = client->script();
    frames = s.waiting > 0 && !s.packets.empty() ? s.packets[s.nextPacket % s.packets.size()].frames : 0;
    return S_OK;
}

AudioResult ScriptedCapture::getBuffer(uint8_t** data, uint32_t& frames, uint32_t& flags,
                                       uint64_t* devicePosition, uint64_t* counterPosition) {
    if (AudioResult r = client->enter(ScriptedCall::captureGetBuffer); failed(r)) return r;
    ScriptedEndpointScript& s = client->script();
    if (s.waiting == 0 || s.packets.empty()) {
        frames = 0;
        flags = 0;
        *data = nullptr;
        return AUDCLNT_S_BUFFER_EMPTY;
    }
    const ScriptedPacket& p = s.packets[s.nextPacket % s.packets.size()];
    const std::size_t bytes = std::size_t(p.frames) * client->format.blockAlign;
    if (client->buffer.size() < bytes) client->buffer.resize(bytes);
    const std::size_t have = std::min(bytes, p.bytes.size());
    if (have > 0) std::memcpy(client->buffer.data(), p.bytes.data(), have);
    if (have < bytes) std::memset(client->buffer.data() + have, 0, bytes - have);
    *data = client->buffer.data();
    frames = p.frames;
    flags = p.flags;
    if (devicePosition != nullptr) *devicePosition = p.devicePosition;
    if (counterPosition != nullptr) *counterPosition = 0;
    client->handedOut = p.frames;
    return S_OK;
}

AudioResult ScriptedCapture::releaseBuffer(uint32_t frames) {
    if (AudioResult r = client->enter(ScriptedCall::captureReleaseBuffer); failed(r)) return r;
    if (frames != 0 && frames != client->handedOut) return AUDCLNT_E_INVALID_SIZE;
    ScriptedEndpointScript& s = client->script();
    if (frames != 0 && s.waiting > 0) {
        --s.waiting;
        ++s.nextPacket;
    }
    client->handedOut = 0;
    return S_OK;
}

} // namespace

AudioResult ScriptedAudioEndpoint::deviceFormat(WaveFormatExtensible& format) {
    ++record.counts[std::size_t(ScriptedCall::deviceFormat)];
    const AudioResult r = script.result(ScriptedCall::deviceFormat);
    if (failed(r)) return r;
    format = script.deviceFormat;
    return S_OK;
}

AudioResult ScriptedAudioEndpoint::activate(AudioClientKind kind, std::shared_ptr<AudioClient>& client) {
    ++record.counts[std::size_t(ScriptedCall::activate)];
    const AudioResult r = script.result(ScriptedCall::activate);
    if (failed(r)) return r;
    if (kind == AudioClientKind::engine && !script.offersEngineClient) return E_NOINTERFACE;
    if (kind == AudioClientKind::engine && failed(script.engineActivation)) return script.engineActivation;
    client = std::make_shared<ScriptedClient>(shared_from_this(), kind == AudioClientKind::engine);
    return S_OK;
}

std::shared_ptr<ScriptedAudioEndpoint> ScriptedAudioEndpoints::add(ScriptedEndpointScript script) {
    auto endpoint = std::make_shared<ScriptedAudioEndpoint>(std::move(script));
    std::lock_guard<std::mutex> hold(mutex);
    endpoints_.push_back(endpoint);
    return endpoint;
}

bool ScriptedAudioEndpoints::remove(const std::u16string& id) {
    std::lock_guard<std::mutex> hold(mutex);
    const auto it =
        std::find_if(endpoints_.begin(), endpoints_.end(), [&](const auto& e) { return e->id() == id; });
    if (it == endpoints_.end()) return false;
    endpoints_.erase(it);
    return true;
}

void ScriptedAudioEndpoints::clear() {
    std::lock_guard<std::mutex> hold(mutex);
    endpoints_.clear();
}

std::vector<std::shared_ptr<ScriptedAudioEndpoint>> ScriptedAudioEndpoints::all() const {
    std::lock_guard<std::mutex> hold(mutex);
    return endpoints_;
}

std::vector<std::shared_ptr<AudioEndpoint>> ScriptedAudioEndpoints::endpoints(uint32_t stateMask) {
    std::vector<std::shared_ptr<AudioEndpoint>> out;
    std::lock_guard<std::mutex> hold(mutex);
    for (const auto& e : endpoints_)
        if ((e->state() & stateMask) != 0) out.push_back(e);
    return out;
}

AudioResult ScriptedAudioEndpoints::defaultEndpointId(AudioFlow flow, std::u16string& id) {
    std::lock_guard<std::mutex> hold(mutex);
    const std::u16string& d = flow == AudioFlow::render ? defaultRender : defaultCapture;
    if (d.empty()) return E_NOTFOUND;
    id = d;
    return S_OK;
}

void ScriptedAudioEndpoints::setDefaultEndpoint(AudioFlow flow, std::u16string id) {
    std::lock_guard<std::mutex> hold(mutex);
    (flow == AudioFlow::render ? defaultRender : defaultCapture) = std::move(id);
}

std::vector<std::u16string> ScriptedAudioEndpoints::interfaceIds(AudioFlow flow) {
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (interfacesScripted) return flow == AudioFlow::capture ? captureInterfaces : renderInterfaces;
    }
    // The base lists the endpoints through endpoints(), which takes the lock itself.
    return AudioEndpointProvider::interfaceIds(flow);
}

void ScriptedAudioEndpoints::scriptInterfaces(std::vector<std::u16string> render,
                                              std::vector<std::u16string> capture) {
    std::lock_guard<std::mutex> hold(mutex);
    interfacesScripted = true;
    renderInterfaces = std::move(render);
    captureInterfaces = std::move(capture);
}

} // namespace OV::PLATFORM
