// The WASAPI device's operations. Endpoint failures never fail the device: they become endpoint statuses,
// show in front of the channel names, and the audio thread skips those endpoints.
#include "drivers/wasapi/WASAPIDevice_ZSA.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace OV::ZSA {

using namespace OV::PLATFORM;

namespace {

bool isUnplugged(const WASAPIEndpoint& e) {
    return e.state == int(DEVICE_STATE_UNPLUGGED);
}

std::set<uint32_t> ratesOf(const WASAPIEndpoint& e) {
    std::set<uint32_t> rates;
    for (const WaveFormatExtensible& f : e.candidateFormats)
        rates.insert(f.samplesPerSec);
    return rates;
}

// The candidate at `rate` of the first endpoint that has one.
const WaveFormatExtensible* formatAt(const std::vector<WASAPIEndpoint>& endpoints, uint32_t rate) {
    for (const WASAPIEndpoint& e : endpoints)
        for (const WaveFormatExtensible& f : e.candidateFormats)
            if (f.samplesPerSec == rate) return &f;
    return nullptr;
}

bool isFloatFormat(const WaveFormatExtensible& f) {
    return f.formatTag == WAVE_FORMAT_EXTENSIBLE && f.subFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
}

bool isPacked24(const WaveFormatExtensible& f) {
    return f.formatTag == WAVE_FORMAT_EXTENSIBLE && f.validBitsPerSample == 24 && f.bitsPerSample == 24;
}

} // namespace

// Holds the device mutex; the outermost hold also carries out a stop the audio thread asked for while
// the mutex was taken.
class WASAPIDevice::Hold {
public:
    explicit Hold(WASAPIDevice& device) : device_(device) {
        device_.deviceMutex.lock();
        ++device_.holdDepth;
    }
    ~Hold() { device_.releaseHold(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    WASAPIDevice& device_;
};

// Keeps the audio thread out of its passes while endpoint records change; afterwards every endpoint is
// signalled, so the waits the thread completed meanwhile (and skipped) cannot leave it waiting for an
// idle endpoint.
class WASAPIDevice::PassFence {
public:
    explicit PassFence(WASAPIDevice& device) : device_(device) { device_.threadContext.pausePasses(); }
    ~PassFence() {
        device_.threadContext.resumePasses();
        for (std::vector<WASAPIEndpoint>* endpoints : {&device_.captureEndpoints, &device_.renderEndpoints})
            for (WASAPIEndpoint& e : *endpoints)
                e.signalEvent();
    }
    PassFence(const PassFence&) = delete;
    PassFence& operator=(const PassFence&) = delete;

private:
    WASAPIDevice& device_;
};

void WASAPIDevice::releaseHold() {
    if (holdDepth > 1) {
        --holdDepth;
        deviceMutex.unlock();
        return;
    }
    for (;;) {
        if (selfStopRequested.exchange(false)) stopLocked();
        --holdDepth;
        deviceMutex.unlock();
        // A request made after the look above: whoever holds the mutex now sees it in turn.
        if (!selfStopRequested.load() || !deviceMutex.try_lock()) return;
        ++holdDepth;
    }
}

WASAPIDevice::WASAPIDevice(BaseDriver* driver, std::vector<WASAPIEndpoint> group,
                           std::shared_ptr<AudioEndpointProvider> provider)
    : AudioDeviceOS<std::u16string>(driver), provider(std::move(provider)) {
    threadContext.selfStopFn = [this] { selfStop(); };
    threadContext.isRunningFn = [this] { return isRunning(); };
    threadContext.deliverFn = [this](int64_t input, int64_t output) { deliverBlock(input, output); };
    threadContext.inputBlock = &inputBlock;
    threadContext.outputBlock = &outputBlock;
    threadContext.captureEndpoints = &captureEndpoints;
    threadContext.renderEndpoints = &renderEndpoints;
    if (!group.empty()) {
        exclusive = group.front().exclusive != 0;
        primaryEndpoint = group.front().device;
        name = group.front().adapterName;
    }
    threadContext.threadName = "WASAPI " + name;
    for (WASAPIEndpoint& e : group)
        (e.isCapture ? captureEndpoints : renderEndpoints).push_back(std::move(e));
}

WASAPIDevice::~WASAPIDevice() {
    stop();
    threadContext.joinEndedThread();
    renderEndpoints.clear();
    captureEndpoints.clear();
}

uint32_t WASAPIDevice::layoutChannels(const WASAPIEndpoint& e) {
    const uint32_t count = e.channelCount();
    return count == 0 && isUnplugged(e) ? 2u : count;
}

bool WASAPIDevice::isUsable() const {
    for (const std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (const WASAPIEndpoint& e : *endpoints)
            if (e.state != int(DEVICE_STATE_ACTIVE) && !isUnplugged(e)) return false;
    return true;
}

bool WASAPIDevice::matchesKey(const std::u16string& endpointId) {
    for (const std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (const WASAPIEndpoint& e : *endpoints)
            if (e.id == endpointId) return true;
    return false;
}

bool WASAPIDevice::prepareEndpoints() {
    bool any = false;
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints) {
            e.status = WASAPIEndpoint::statusRunning;
            e.activated = false;
            e.useClient3 = false;
            if (e.state == int(DEVICE_STATE_ACTIVE)) {
                const int r = e.activate();
                if (r == 1) e.activated = true;
                if (r == 2) e.useClient3 = e.activated = true;
            }
            if (e.activated && e.queryFormat()) any = true;
            e.releaseStream();
        }
    return any;
}

void WASAPIDevice::closeEvents() {
    threadContext.deviceEvent.reset();
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints)
            e.event.reset();
}

bool WASAPIDevice::open() {
    if (isDeviceOpen || running) return false;
    if (!prepareEndpoints()) {
        errorFlag = 1;
        return false;
    }
    threadContext.deviceEvent = std::make_shared<Event>(true, true);
    bool made = threadContext.deviceEvent->valid();
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints) {
            if (!e.event) e.event = std::make_shared<Event>(false, true);
            made = made && e.event->valid();
        }
    if (!made) {
        closeEvents();
        return false;
    }
    isDeviceOpen = true;
    std::vector<unsigned> rates;
    if (getSupportedSampleRates(rates) && !rates.empty()) (void)setSampleRate(rates.back());
    alignSampleFormats();
    return true;
}

void WASAPIDevice::alignSampleFormats() {
    if (!exclusive) return;
    const WaveFormatExtensible* captureFound = formatAt(captureEndpoints, sampleRate);
    const WaveFormatExtensible* renderFound = formatAt(renderEndpoints, sampleRate);
    if (!captureFound || !renderFound || captureFound->bitsPerSample == renderFound->bitsPerSample) return;
    const WaveFormatExtensible capture = *captureFound;
    const WaveFormatExtensible render = *renderFound;

    // Each endpoint tested with its own direction's layout and the other direction's sample format.
    auto test = [this](std::vector<WASAPIEndpoint>& endpoints, const WaveFormatExtensible& own,
                       const WaveFormatExtensible& other, std::vector<WaveFormatExtensible>& tested) {
        tested.assign(endpoints.size(), WaveFormatExtensible{});
        bool any = false;
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            WASAPIEndpoint& e = endpoints[i];
            if (isUnplugged(e)) continue;
            bool accepted = true;
            if (e.activateIfActive()) {
                accepted = e.testFormat(sampleRate, own.channels, own.channelMask, isFloatFormat(other),
                                        other.bitsPerSample, isPacked24(other), tested[i]);
                any = any || accepted;
            }
            e.releaseStream();
            if (!accepted) return false;
        }
        return any;
    };
    auto adopt = [](std::vector<WASAPIEndpoint>& endpoints, const std::vector<WaveFormatExtensible>& tested) {
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            WASAPIEndpoint& e = endpoints[i];
            if (isUnplugged(e) || tested[i].formatTag == 0 || !e.activateIfActive()) continue;
            e.format = tested[i];
            e.buildCandidateFormats();
            e.releaseStream();
        }
    };
    std::vector<WaveFormatExtensible> captureTested, renderTested;
    const bool captureAccepts = test(captureEndpoints, capture, render, captureTested);
    const bool renderAccepts = test(renderEndpoints, render, capture, renderTested);
    if (renderAccepts)
        adopt(renderEndpoints, renderTested);
    else if (captureAccepts)
        adopt(captureEndpoints, captureTested);
}

bool WASAPIDevice::channelCount(const std::vector<WASAPIEndpoint>& endpoints, unsigned& n) const {
    n = 0;
    if (!isDeviceOpen) return false;
    for (const WASAPIEndpoint& e : endpoints)
        n += layoutChannels(e);
    return true;
}

bool WASAPIDevice::getNumOutputChannels(unsigned& n) {
    return channelCount(renderEndpoints, n);
}

bool WASAPIDevice::getNumInputChannels(unsigned& n) {
    return channelCount(captureEndpoints, n);
}

WASAPIEndpoint* WASAPIDevice::endpointOfChannel(std::vector<WASAPIEndpoint>& endpoints, unsigned index,
                                                uint32_t& local) {
    uint32_t before = 0;
    for (WASAPIEndpoint& e : endpoints) {
        const uint32_t count = layoutChannels(e);
        if (index < before + count) {
            local = index - before;
            return &e;
        }
        before += count;
    }
    return nullptr;
}

bool WASAPIDevice::getSupportedSampleRates(std::vector<unsigned>& rates) {
    rates.clear();
    if (!isDeviceOpen) return false;
    std::set<uint32_t> all;
    // Each direction's rates are those every one of its streaming endpoints offers.
    auto common = [&all](const std::vector<WASAPIEndpoint>& endpoints, std::set<uint32_t>& result,
                         const std::set<uint32_t>* other, bool& shared) {
        bool first = true;
        for (const WASAPIEndpoint& e : endpoints) {
            if (e.status != WASAPIEndpoint::statusRunning) continue;
            const std::set<uint32_t> offered = ratesOf(e);
            all.insert(offered.begin(), offered.end());
            if (other)
                for (uint32_t r : offered)
                    if (other->count(r)) shared = true;
            if (first) {
                if (offered.empty()) continue;
                result = offered;
                first = false;
            } else {
                std::set<uint32_t> both;
                std::set_intersection(result.begin(), result.end(), offered.begin(), offered.end(),
                                      std::inserter(both, both.end()));
                result.swap(both);
            }
        }
    };
    std::set<uint32_t> capture, render;
    bool unused = false, shared = false;
    common(captureEndpoints, capture, nullptr, unused);
    common(renderEndpoints, render, &capture, shared);
    std::set<uint32_t> result;
    if (!render.empty() && !shared)
        result = render;
    else if (render.empty())
        result = capture;
    else
        std::set_intersection(capture.begin(), capture.end(), render.begin(), render.end(),
                              std::inserter(result, result.end()));
    if (result.empty() && !all.empty()) result.insert(*all.rbegin());
    rates.assign(result.begin(), result.end());
    return true;
}

bool WASAPIDevice::getSampleRate(unsigned& rate) {
    if (!isDeviceOpen) {
        rate = 48000;
        return false;
    }
    rate = sampleRate;
    return true;
}

bool WASAPIDevice::setSampleRate(unsigned rate) {
    if (!isDeviceOpen || running || rate == 0) return false;
    std::vector<unsigned> rates;
    if (!getSupportedSampleRates(rates) || std::find(rates.begin(), rates.end(), rate) == rates.end())
        return false;
    sampleRate = rate;
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints)
            e.requestedRate = rate;
    if (isBlockSizeAdjustable()) {
        unsigned minimum = 0, maximum = 0;
        (void)getBlockSizeRange(minimum, maximum);
        unsigned frames = blockSize;
        if (frames < minimum) frames = minimum;
        if (frames > maximum) frames = maximum;
        if (frames != blockSize) (void)setBlockSize(frames);
    }
    return true;
}

bool WASAPIDevice::getClockSourceNames(std::vector<std::string>& names) {
    names.clear();
    return false;
}

bool WASAPIDevice::getClockSource(int& index) {
    index = 0;
    return false;
}

bool WASAPIDevice::setClockSource(int) {
    return false;
}

bool WASAPIDevice::getBlockSize(unsigned& frames) {
    frames = isDeviceOpen ? blockSize : 0;
    return isDeviceOpen;
}

bool WASAPIDevice::setBlockSize(unsigned& frames) {
    if (!isDeviceOpen || running || frames == 0) return false;
    if (isBlockSizeAdjustable()) {
        unsigned minimum = 0, maximum = 0;
        (void)getBlockSizeRange(minimum, maximum);
        if (frames < minimum || frames > maximum) return false;
    }
    blockSize = frames;
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints)
            e.requestedBlock = frames;
    return true;
}

bool WASAPIDevice::getBlockSizeRange(unsigned& minimum, unsigned& maximum) {
    minimum = 32;
    maximum = 2048;
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints) {
            // A failed query still counts, with the defaults it leaves.
            uint32_t low = 32, high = 2048;
            (void)e.blockSizeRange(low, high);
            minimum = std::max<unsigned>(minimum, low);
            maximum = std::min<unsigned>(maximum, high);
        }
    return true;
}

bool WASAPIDevice::getLatencies(unsigned& input, unsigned& output) {
    input = output = 0;
    unsigned inputs = 0, outputs = 0;
    if (!getNumInputChannels(inputs) || !getNumOutputChannels(outputs)) return false;
    input = inputs > 0 ? blockSize : 0;
    output = outputs > 0 ? blockSize : 0;
    return true;
}

bool WASAPIDevice::getOutputLatency(unsigned& output) {
    unsigned input = 0;
    return getLatencies(input, output);
}

bool WASAPIDevice::hasDefaultEndpoint(bool render) {
    std::u16string id;
    if (!provider || failed(provider->defaultEndpointId(render ? AudioFlow::render : AudioFlow::capture, id)))
        id.clear();
    if (id.empty()) return false;
    for (const WASAPIEndpoint& e : render ? renderEndpoints : captureEndpoints)
        if (!e.exclusive && e.id == id) return true;
    return false;
}

bool WASAPIDevice::hasDefaultOutputEndpoint() {
    return hasDefaultEndpoint(true);
}

bool WASAPIDevice::hasDefaultInputEndpoint() {
    return hasDefaultEndpoint(false);
}

void WASAPIDevice::adoptStreamValues() {
    uint32_t period = 0, renderRate = 0, captureRate = 0;
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (const WASAPIEndpoint& e : *endpoints) {
            if (!e.activeForStreaming() || !e.started) continue;
            period = std::max(period, e.periodFrames);
            uint32_t& rate = e.isCapture ? captureRate : renderRate;
            rate = std::max(rate, e.actualRate);
        }
    if (period != 0) {
        unsigned frames = period;
        (void)setBlockSize(frames);
    }
    if (const uint32_t rate = renderRate != 0 ? renderRate : captureRate; rate != 0)
        (void)setSampleRate(rate);
}

bool WASAPIDevice::reconfigureEndpoints(uint32_t rate, uint32_t block) {
    if (running) return false;
    bool mismatch = false;
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (const WASAPIEndpoint& e : *endpoints)
            if (e.activeForStreaming() && e.started && (e.actualRate != rate || e.periodFrames != block))
                mismatch = true;
    if (mismatch)
        for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
            for (WASAPIEndpoint& e : *endpoints) {
                if (!e.started) continue;
                e.stopStream(true);
                e.activateIfActive();
            }
    initEndpoints(captureEndpoints, rate, block);
    initEndpoints(renderEndpoints, rate, block);
    return true;
}

void WASAPIDevice::initEndpoints(std::vector<WASAPIEndpoint>& endpoints, uint32_t rate, uint32_t block) {
    std::set<uint32_t> mismatching;
    for (WASAPIEndpoint& e : endpoints) {
        if (!e.activeForStreaming() || e.started || isUnplugged(e)) continue;
        uint32_t r = rate, b = block;
        if (!e.initStream(r, b)) continue;
        if (exclusive && b != block) {
            mismatching.insert(b);
            if (mismatching.size() > 1) {
                e.status = WASAPIEndpoint::statusPeriodMismatch;
                e.signalEvent();
                continue;
            }
        }
        if (r != rate) {
            e.status = WASAPIEndpoint::statusRateUnavailable;
            e.signalEvent();
        }
    }
}

bool WASAPIDevice::start() {
    Hold hold(*this);
    if (!isDeviceOpen || running) return false;
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints) {
            e.status = WASAPIEndpoint::statusRunning;
            if (e.enabledChannels.empty() || e.started || isUnplugged(e)) continue;
            // A client left from a failed set-up would make the activation a no-op.
            e.releaseStream();
            if (!e.activateIfActive()) {
                errorFlag = 1;
                return false;
            }
        }
    if (!exclusive) adoptStreamValues();
    unsigned rate = 0, block = 0;
    (void)getSampleRate(rate);
    (void)getBlockSize(block);
    if (reconfigureEndpoints(rate, block)) {
        sampleRate = rate;
        blockSize = block;
    }
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints) {
            if (!e.activeForStreaming() || isUnplugged(e) || e.started) continue;
            // A stream that would not start must not look like one the audio thread waits for.
            if (!e.startStream()) {
                e.status = WASAPIEndpoint::statusDisabled;
                e.releaseStream();
                e.signalEvent();
            }
        }
    adoptStreamValues();
    (void)prepareBuffers();
    running = true;
    if (threadContext.deviceEvent) threadContext.deviceEvent->set();
    threadContext.joinEndedThread();
    // A request of a thread that has ended is done with.
    selfStopRequested = false;
    if (!threadContext.startThread(blockSize, sampleRate)) {
        stopLocked();
        errorFlag = 1;
        return false;
    }
    return true;
}

void WASAPIDevice::stop() {
    Hold hold(*this);
    stopLocked();
}

void WASAPIDevice::stopLocked() {
    if (!running) return;
    running = false;
    if (!(inSelfStop.load() && threadContext.onAudioThread())) (void)threadContext.join();
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints) {
            if (e.started)
                e.stopStream(true);
            else
                e.releaseStream();
        }
}

void WASAPIDevice::selfStop() {
    inSelfStop.exchange(true);
    // Never waits: when another thread holds the device, its hold carries the stop out.
    selfStopRequested = true;
    if (deviceMutex.try_lock()) {
        ++holdDepth;
        releaseHold();
    }
    inSelfStop.exchange(false);
}

void WASAPIDevice::close() {
    Hold hold(*this);
    if (!isDeviceOpen || running) return;
    threadContext.joinEndedThread();
    for (std::vector<WASAPIEndpoint>* endpoints : {&captureEndpoints, &renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints)
            e.releaseStream();
    closeEvents();
    isDeviceOpen = false;
}

bool WASAPIDevice::setChannelEnabled(bool output, unsigned index, bool enabled) {
    if (!isDeviceOpen) return false;
    PassFence fence(*this);
    uint32_t local = 0;
    WASAPIEndpoint* e = endpointOfChannel(output ? renderEndpoints : captureEndpoints, index, local);
    if (!e) return false;
    if (!e->setChannelEnabled(local, enabled) && !output) inputBlock.silenceDisabledChannels();
    if (!(output ? AudioDevice::setOutputChannelEnabled(index, enabled)
                 : AudioDevice::setInputChannelEnabled(index, enabled)))
        return false;
    if (running && !exclusive && enabled && e->periodFrames != blockSize) {
        stop();
        if (!start()) return false;
    }
    return true;
}

bool WASAPIDevice::setOutputChannelEnabled(unsigned index, bool enabled) {
    return setChannelEnabled(true, index, enabled);
}

bool WASAPIDevice::setInputChannelEnabled(unsigned index, bool enabled) {
    return setChannelEnabled(false, index, enabled);
}

bool WASAPIDevice::nameChannel(bool output, unsigned index, std::string& channelName) {
    channelName.clear();
    if (!isDeviceOpen) return false;
    const std::vector<WASAPIEndpoint>& endpoints = output ? renderEndpoints : captureEndpoints;
    const char* direction = output ? " Out " : " In ";
    // No adapter here is one of the maker's own controllers, so none gets fixed channel names.
    unsigned count = 0;
    (void)channelCount(endpoints, count);
    if (index >= count || endpoints.empty()) {
        channelName = name + direction + std::to_string(index);
        return false;
    }
    if (count == 1) {
        channelName = endpoints.back().label();
        return true;
    }
    const bool allStereo = std::all_of(endpoints.begin(), endpoints.end(),
                                       [](const WASAPIEndpoint& e) { return layoutChannels(e) == 2; });
    if (allStereo)
        channelName = endpoints[index / 2].label() + (index % 2 == 0 ? " L" : " R");
    else
        channelName = endpoints.front().label() + direction + std::to_string(index);
    return true;
}

bool WASAPIDevice::getOutputChannelName(unsigned index, std::string& channelName) {
    return nameChannel(true, index, channelName);
}

bool WASAPIDevice::getInputChannelName(unsigned index, std::string& channelName) {
    return nameChannel(false, index, channelName);
}

void WASAPIDevice::silenceInputBlock() {
    float* const* channels = inputBlock.channels();
    if (!channels) return;
    for (uint32_t c = 0; c < inputBlock.channelCount(); ++c) {
        if (!channels[c]) continue;
        std::memset(channels[c], 0, std::size_t(inputBlock.frameCount()) * sizeof(float));
        inputBlock.setCachedPeak(c, 0.0f);
    }
}

void WASAPIDevice::onEndpointStateChanged(const std::u16string& endpointId, int newState) {
    if (newState != int(DEVICE_STATE_ACTIVE) && newState != int(DEVICE_STATE_DISABLED) &&
        newState != int(DEVICE_STATE_NOTPRESENT) && newState != int(DEVICE_STATE_UNPLUGGED))
        return;
    Hold hold(*this);
    WASAPIEndpoint* e = nullptr;
    for (std::vector<WASAPIEndpoint>* endpoints : {&renderEndpoints, &captureEndpoints}) {
        for (WASAPIEndpoint& candidate : *endpoints)
            if (candidate.id == endpointId) {
                e = &candidate;
                break;
            }
        if (e) break;
    }
    if (!e) return;
    PassFence fence(*this);
    if (!isDeviceOpen) {
        e->setState(newState);
        return;
    }
    if (newState != int(DEVICE_STATE_ACTIVE)) {
        const bool streaming = e->activeForStreaming();
        e->setState(newState);
        if (streaming) e->haltStream();
        if (e->isCapture) silenceInputBlock();
        return;
    }
    e->setState(newState);
    if (!e->activated) {
        e->activateIfActive();
        e->queryFormat();
        if (!e->activated) return;
    }
    // Every channel is enabled again, whichever were before: the stream restarts whole.
    const uint32_t count = e->channelCount();
    for (uint32_t i = 0; i < count; ++i)
        (void)e->setChannelEnabled(i, false);
    for (uint32_t i = 0; i < count; ++i)
        if (!e->setChannelEnabled(i, true)) return;
    if (!e->started) {
        uint32_t rate = sampleRate, block = blockSize;
        if (e->initStream(rate, block) && rate == sampleRate && block == blockSize) {
            (void)e->startStream();
        } else {
            e->status = WASAPIEndpoint::statusRateUnavailable;
            e->signalEvent();
        }
    }
    if (!e->started) return;
    if (!e->renderClient && !e->captureClient) return;
    if (running && blockSize == e->periodFrames) return;
    if (running) stop();
    (void)start();
}

} // namespace OV::ZSA
