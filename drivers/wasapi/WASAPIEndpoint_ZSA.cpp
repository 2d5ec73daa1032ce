// The endpoint record's operations. Every audio-client failure ends in a status code and a signalled
// event, so the audio thread, which waits for all endpoint events at once, is never held up by an
// endpoint that does not stream.
#include "drivers/wasapi/WASAPIEndpoint_ZSA.h"

#include "drivers/wasapi/SampleFormat_ZSA.h"

#include <fmt/printf.h>

namespace OV::ZSA {

using namespace OV::PLATFORM;

namespace {

// The rates an exclusive endpoint is tested at, ascending, so the candidate list stays in rate order.
constexpr uint32_t candidateRates[] = {11025, 12000, 22050, 24000,  44100,
                                       48000, 88200, 96000, 176400, 192000};

// The first 16 bytes always; the extension only from an extensible record, of any other only its size.
void copyFormat(WaveFormatExtensible& to, const WaveFormatExtensible& from) {
    to.formatTag = from.formatTag;
    to.channels = from.channels;
    to.samplesPerSec = from.samplesPerSec;
    to.avgBytesPerSec = from.avgBytesPerSec;
    to.blockAlign = from.blockAlign;
    to.bitsPerSample = from.bitsPerSample;
    to.extensionSize = from.extensionSize;
    // For any other tag the extension fields of the target keep what they held before. Readers
    // must check formatTag first, as buildCandidateFormats does for the valid bits and the
    // subformat.
    if (from.formatTag == WAVE_FORMAT_EXTENSIBLE) {
        to.validBitsPerSample = from.validBitsPerSample;
        to.channelMask = from.channelMask;
        to.subFormat = from.subFormat;
    }
}

} // namespace

WASAPIEndpoint::WASAPIEndpoint(std::shared_ptr<AudioEndpoint> device, std::string adapterName,
                               std::string endpointName, bool exclusive, bool isCapture, std::u16string id,
                               int state)
    : exclusive(exclusive ? 1 : 0), isCapture(isCapture), adapterName(std::move(adapterName)),
      endpointName(std::move(endpointName)), id(std::move(id)), device(std::move(device)), state(state) {}

WASAPIEndpoint::~WASAPIEndpoint() {
    releaseStream();
}

// Returns 1 for a plain client, 2 for an engine client (AudioClient3) and 0 for no new client. The
// 0 also covers a client that is already held, so a caller that wants a fresh one must drop the
// old one first.
int WASAPIEndpoint::activate() {
    if (audioClient) return 0;
    if (!device) return 0;
    std::shared_ptr<AudioClient> client;
    if (failed(device->activate(AudioClientKind::plain, client)) || !client) return 0;
    audioClient = std::move(client);
    activated = true;
    if (!audioClient->offersEngineClient()) return 1;
    // The plain client served to ask what the device offers. It is given up before the engine
    // client is requested, and a failure there yields 0 without going back to the plain one.
    audioClient.reset();
    if (failed(device->activate(AudioClientKind::engine, client)) || !client ||
        dynamic_cast<AudioClient3*>(client.get()) == nullptr) {
        // No client is held, so the record must not claim one.
        activated = false;
        return 0;
    }
    audioClient = std::move(client);
    return 2;
}

// Both flags are cleared first, so an endpoint in any state but active ends with neither set.
// While a client is still held, activate returns 0 and the result here is false; initStream
// therefore resets the client before calling this.
bool WASAPIEndpoint::activateIfActive() {
    activated = false;
    useClient3 = false;
    if (state == int(DEVICE_STATE_ACTIVE)) {
        const int r = activate();
        if (r == 1) activated = true;
        if (r == 2) useClient3 = activated = true;
    }
    return activated;
}

// Must run before initStream, which picks from the candidates gathered here. A failure also
// signals the event, so the audio thread's wait does not hang on this endpoint.
bool WASAPIEndpoint::queryFormat() {
    status = statusRunning;
    auto disable = [this] {
        status = statusDisabled;
        signalEvent();
        return false;
    };
    if (!audioClient) return disable();
    WaveFormatExtensible mix;
    if (failed(audioClient->getMixFormat(mix)) || mix.formatTag == 0) return disable();
    if (exclusive) {
        WaveFormatExtensible deviceFormat;
        if (!device || failed(device->deviceFormat(deviceFormat))) return disable();
        copyFormat(format, deviceFormat);
        buildCandidateFormats();
    } else {
        copyFormat(format, mix);
        // In shared mode the mix format is the sole candidate. initStream then takes its rate
        // whatever rate was asked for, and setChannelEnabled compares the two afterwards.
        candidateFormats.assign(1, format);
    }
    if (candidateFormats.empty()) return disable();
    return true;
}

void WASAPIEndpoint::buildCandidateFormats() {
    candidateFormats.clear();
    const bool extensible = format.formatTag == WAVE_FORMAT_EXTENSIBLE;
    // A device format that is not extensible gives 0 here. testFormat refuses that width at every
    // rate, the list stays empty and queryFormat disables the endpoint.
    const uint16_t validBits = extensible ? format.validBitsPerSample : 0;
    const bool isFloat = extensible && format.subFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    // Tells 24-bit samples stored in three bytes from 24 valid bits in a 32-bit container;
    // testFormat has to propose the same container as the device format.
    const bool packed24 = validBits == 24 && format.bitsPerSample == 24;
    for (uint32_t rate : candidateRates) {
        WaveFormatExtensible tested;
        if (testFormat(rate, format.channels, format.channelMask, isFloat, validBits, packed24, tested))
            candidateFormats.push_back(tested);
    }
}

bool WASAPIEndpoint::testFormat(uint32_t rate, uint16_t channels, uint32_t channelMask, bool isFloat,
                                uint16_t validBits, bool packed24, WaveFormatExtensible& out) {
    if (!audioClient) return false;
    uint16_t container = 0;
    switch (validBits) {
    case 16:
        container = 16;
        break;
    case 24:
        container = packed24 ? 24 : 32;
        break;
    case 32:
        container = 32;
        break;
    // Other widths, such as 8 or 20 valid bits, are refused without asking the client.
    default:
        return false;
    }
    out = makeExtensibleFormat(channels, rate, container, validBits, channelMask,
                               isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM);
    if (exclusive) return audioClient->isFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, out, nullptr) == S_OK;
    // A proposed match does not count.
    WaveFormatExtensible closest;
    // The comparison is with S_OK because S_FALSE, the answer that comes with a proposed match, is
    // a success code and would pass a test with failed().
    return audioClient->isFormatSupported(AUDCLNT_SHAREMODE_SHARED, out, &closest) == S_OK;
}

// Every false return leaves the fallback range of 32 to 2048 in the arguments. The period is asked
// of a temporary client, so a stream that this record holds is not touched.
bool WASAPIEndpoint::blockSizeRange(uint32_t& minimum, uint32_t& maximum) {
    minimum = 32;
    maximum = 2048;
    if (state == int(DEVICE_STATE_UNPLUGGED) || !device) return false;
    std::shared_ptr<AudioClient> probe;
    if (failed(device->activate(AudioClientKind::plain, probe)) || !probe) return false;
    ReferenceTime minimumPeriod = 0;
    if (format.blockAlign == 0 || failed(probe->getDevicePeriod(nullptr, &minimumPeriod))) return false;
    // The period is in 100 ns units: 44100 Hz with 30000 units (3 ms) gives 132 frames, which the
    // next line raises to 136 for a blockAlign of 8. The product needs 64 bits, since 192000 times
    // 30000 already exceeds 32.
    uint64_t frames = uint64_t(requestedRate) * uint64_t(minimumPeriod) / uint64_t(referenceTimePerSecond);
    if (frames % format.blockAlign != 0) frames += format.blockAlign - frames % format.blockAlign;
    minimum = frames <= 64 ? 64 : uint32_t(frames);
    maximum = 2048;
    return true;
}

// Common exit for a stream that cannot be set up. The render and capture clients go before the
// audio client they came from, and the status is written before the event is signalled, so a
// thread woken by it finds the reason in place.
void WASAPIEndpoint::failStream(AudioResult code) {
    renderClient.reset();
    captureClient.reset();
    if (audioClient) (void)audioClient->reset();
    audioClient.reset();
    activated = false;
    if (code == AUDCLNT_E_DEVICE_IN_USE)
        status = statusInUse;
    else if (code == AUDCLNT_E_UNSUPPORTED_FORMAT)
        status = statusRateUnavailable;
    else
        status = statusDisabled;
    signalEvent();
}

// Both arguments are in and out: on success they hold the rate and block the stream really got,
// which may differ from the request, and the caller must compare. Without a client it returns
// false with status still at running; setChannelEnabled turns that into disabled.
bool WASAPIEndpoint::initStream(uint32_t& rate, uint32_t& block) {
    status = statusRunning;
    if (!audioClient) return false;
    if (candidateFormats.empty()) {
        status = statusRateUnavailable;
        signalEvent();
        return false;
    }
    // Used when no candidate has the requested rate. Exclusive candidates are in ascending order,
    // so this is the highest supported one: a request for 88200 with 44100, 48000 and 96000 on the
    // list gives 96000.
    const WaveFormatExtensible* chosen = &candidateFormats.back();
    for (const WaveFormatExtensible& f : candidateFormats)
        if (f.samplesPerSec == rate) {
            chosen = &f;
            break;
        }
    const WaveFormatExtensible streamFormat = *chosen;
    actualRate = rate = streamFormat.samplesPerSec;
    // The duration computed below divides by this rate.
    if (actualRate == 0) {
        failStream(AUDCLNT_E_UNSUPPORTED_FORMAT);
        return false;
    }

    // As an example of the duration, 512 frames at 44100 Hz are 11609 whole microseconds, or
    // 116090 units of 100 ns.
    if (exclusive) {
        // The block period in whole microseconds, then in 100 ns units to the nearest unit.
        ReferenceTime duration = ((ReferenceTime(block) * 1'000'000 / actualRate) * 1000 + 50) / 100;
        ReferenceTime minimumPeriod = 0;
        if (succeeded(audioClient->getDevicePeriod(nullptr, &minimumPeriod)) && duration < minimumPeriod) {
            duration = minimumPeriod;
            // Turns the period back into frames: 30000 units become 3000 microseconds, which are
            // 144 frames at 48000 Hz. The buffer size reported by the client replaces this value
            // on success.
            block = uint32_t(((minimumPeriod + 5) * 100 / 1000) * ReferenceTime(actualRate) / 1'000'000);
        }
        // An event-driven exclusive stream needs the buffer duration and the period to be equal,
        // so the same value is passed twice.
        const AudioResult init = audioClient->initialize(
            AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, duration, duration, streamFormat);
        // The alignment error is let through because the client can still report the aligned
        // buffer size after it, and the retry below depends on that size.
        if (init != AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED && failed(init)) {
            failStream(init);
            return false;
        }
        if (AudioResult r = audioClient->getBufferSize(periodFrames); failed(r)) {
            failStream(r);
            return false;
        }
        if (init == AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED) {
            // periodFrames now holds the aligned size: a new client asks for exactly that duration.
            audioClient.reset();
            activated = false;
            useClient3 = false;
            if (!activateIfActive()) {
                failStream(init);
                return false;
            }
            // Adding 0.5 rounds to the nearest unit: 448 frames at 44100 Hz are 101587.3 units,
            // passed as 101587. A truncated duration could miss the aligned size again, and a
            // second alignment error is treated as a failure.
            const ReferenceTime aligned = ReferenceTime(
                double(periodFrames) * double(referenceTimePerSecond) / double(actualRate) + 0.5);
            const AudioResult again =
                audioClient->initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                        aligned, aligned, streamFormat);
            if (failed(again)) {
                failStream(again);
                return false;
            }
            if (AudioResult r = audioClient->getBufferSize(periodFrames); failed(r)) {
                failStream(r);
                return false;
            }
        }
        // The caller gets the size the client really allocated, not the one calculated from the
        // duration.
        block = periodFrames;
        return true;
    }

    if (useClient3) {
        auto* client3 = dynamic_cast<AudioClient3*>(audioClient.get());
        if (client3 == nullptr) {
            failStream(E_NOINTERFACE);
            return false;
        }
        (void)client3->setClientProperties(AudioClientProperties{});
        WaveFormatExtensible engineFormat;
        uint32_t current = 0;
        if (AudioResult r = client3->getCurrentSharedModeEnginePeriod(engineFormat, current); failed(r)) {
            failStream(r);
            return false;
        }
        uint32_t defaultFrames = 0, fundamental = 0, minimum = 0, maximum = 0;
        if (AudioResult r = client3->getSharedModeEnginePeriod(engineFormat, defaultFrames, fundamental,
                                                               minimum, maximum);
            failed(r)) {
            failStream(r);
            return false;
        }
        // A request at or above the engine's maximum gets the minimum period.
        uint32_t period = minimum;
        // The choice starts from the record's requestedBlock; the block argument is just written
        // on this path. With a minimum of 128, a maximum of 480 and a fundamental of 32, a request
        // of 200 is rounded up to 224, while a request of 480 gives 128.
        if (requestedBlock < maximum) period = std::max(minimum, requestedBlock);
        if (fundamental != 0 && period % fundamental != 0) period = (period / fundamental + 1) * fundamental;
        if (AudioResult r =
                client3->initializeSharedAudioStream(AUDCLNT_STREAMFLAGS_EVENTCALLBACK, period, streamFormat);
            failed(r)) {
            failStream(r);
            return false;
        }
        periodFrames = block = period;
        return true;
    }

    // Zero durations leave the buffer size and period to the shared engine, so the block is
    // derived from the default period afterwards.
    if (AudioResult r = audioClient->initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                                0, 0, streamFormat);
        failed(r)) {
        failStream(r);
        return false;
    }
    ReferenceTime defaultPeriod = 0;
    if (AudioResult r = audioClient->getDevicePeriod(&defaultPeriod, nullptr); failed(r)) {
        failStream(r);
        return false;
    }
    // The 5 added rounds the period to the nearest microsecond. A period of 101587 units becomes
    // 10159 microseconds and 448 frames at 44100 Hz; cut to 10158 it would give 447.
    periodFrames = block =
        uint32_t(((defaultPeriod + 5) * 100 / 1000) * ReferenceTime(actualRate) / 1'000'000);
    return true;
}

// Needs a successful initStream, which sets periodFrames and leaves an initialized client. A false
// return may leave the clients held; setChannelEnabled then releases them.
bool WASAPIEndpoint::startStream() {
    if (!audioClient || !event) return false;
    // The kernels' dispatch reads the processor's features here, so the audio thread never asks for them.
    (void)DETAIL::conversionFeatures();
    // After stopStream(false) the render or capture client is still held, so a restart skips this
    // step. On a new client the event handle must be set before start, as the stream was
    // initialized for event callbacks.
    if (isCapture ? !captureClient : !renderClient) {
        if (failed(audioClient->setEventHandle(event.get()))) return false;
        if (isCapture) {
            captureClient.reset();
            if (failed(audioClient->getCaptureClient(captureClient)) || !captureClient) return false;
        } else {
            renderClient.reset();
            if (failed(audioClient->getRenderClient(renderClient)) || !renderClient) return false;
        }
    }
    // Room for one period of captured frames. stopStream empties the buffer, so the next start
    // sizes it for the period then in force.
    if (!exclusive && isCapture && stagingBuffer.empty())
        stagingBuffer.assign(std::size_t(format.blockAlign) * periodFrames, uint8_t(0));
    if (!isCapture) {
        // Every render stream starts with one period of silence queued.
        uint8_t* data = nullptr;
        if (failed(renderClient->getBuffer(periodFrames, &data)) || data == nullptr) return false;
        std::fill_n(data, std::size_t(format.blockAlign) * periodFrames, uint8_t(0));
        if (failed(renderClient->releaseBuffer(periodFrames, AUDCLNT_BUFFERFLAGS_SILENT))) return false;
    }
    if (failed(audioClient->start())) return false;
    started = true;
    return true;
}

// With release false the clients stay for a quick restart by startStream; with true the endpoint
// must be activated and initialized again. The stream is stopped first because a running client
// refuses reset. Returns false just when no client is held.
bool WASAPIEndpoint::stopStream(bool release) {
    if (!audioClient) return false;
    started = false;
    (void)audioClient->stop();
    if (release) {
        renderClient.reset();
        captureClient.reset();
        (void)audioClient->reset();
        audioClient.reset();
        activated = false;
    }
    if (!exclusive && isCapture) {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<uint8_t>().swap(stagingBuffer);
        stagedFrames = 0;
    }
    return true;
}

bool WASAPIEndpoint::haltStream() {
    // The audio thread waits for every endpoint's event: with this one reset it cannot start a period
    // while the stream is taken down.
    if (event) event->reset();
    const bool stopped = stopStream(true);
    // Signalled again once the clients are gone, so the wait for all events can complete although
    // this endpoint delivers nothing more.
    signalEvent();
    return stopped;
}

// Drops the clients but leaves status, started and the staging buffer as they are, so the reason
// for a failure survives. A second call does nothing.
void WASAPIEndpoint::releaseStream() {
    if (!audioClient) return;
    renderClient.reset();
    captureClient.reset();
    (void)audioClient->reset();
    audioClient.reset();
    activated = false;
}

// Enabling the first channel sets up and starts the stream; disabling the one that ends streaming
// halts it. Disabling a channel that was not enabled still returns true.
bool WASAPIEndpoint::setChannelEnabled(uint32_t index, bool enabled) {
    if (index >= channelCount()) return false;
    const bool wasActive = activeForStreaming();
    if (!enabled) {
        const bool erased = enabledChannels.erase(index) > 0;
        if (erased && wasActive && !activeForStreaming() && activated && started) haltStream();
        return true;
    }
    const bool wasEmpty = enabledChannels.empty();
    const bool inserted = enabledChannels.insert(index).second;
    // A status other than running retries the setup even if the channel was already enabled, since
    // a failed attempt leaves its channel in the set. For an unplugged endpoint the channel is
    // just noted and the call succeeds.
    if ((status != statusRunning || (inserted && wasEmpty)) && state != int(DEVICE_STATE_UNPLUGGED) &&
        !started) {
        if (!activated) activateIfActive();
        // Copies, because initStream overwrites its arguments and the checks below compare them
        // with the request.
        uint32_t rate = requestedRate;
        uint32_t block = requestedBlock;
        // A stream that could not be set up must not look like one that runs: the audio thread waits for
        // the event of every endpoint that has status 0 and enabled channels.
        auto giveUp = [this](int code) {
            // A failure that carries no reason, such as initStream finding no client, arrives as
            // running and is stored as disabled. Any other code is stored as it is.
            if (code != statusRunning || status == statusRunning) {
                status = code == statusRunning ? statusDisabled : code;
                signalEvent();
            }
            releaseStream();
            return false;
        };
        if (!initStream(rate, block)) return giveUp(status);
        // An exclusive stream must match in both rate and block: a request for 256 frames that
        // came out as 288 is given up. A shared one may have another block, but not another rate.
        if (exclusive && (rate != requestedRate || block != requestedBlock)) return giveUp(statusDisabled);
        if (!exclusive && rate != requestedRate) return giveUp(statusRateUnavailable);
        if (!startStream()) return giveUp(statusDisabled);
    }
    if (exclusive) signalEvent();
    return true;
}

// Builds the prefix that label puts before the endpoint name. Unplugged wins over any stream
// status, and a running endpoint gets no prefix.
std::string WASAPIEndpoint::statusText() const {
    if (state == int(DEVICE_STATE_UNPLUGGED)) return "Unplugged: ";
    switch (status) {
    case statusRunning:
        return "";
    case statusDisabled:
        return "Disabled: ";
    case statusRateUnavailable:
        if (actualRate % 1000 == 0) return fmt::sprintf("Stopped %dkHz: ", int(actualRate / 1000));
        // Adding 1 Hz keeps a half from being rounded down: 22050 is printed as 22.1, where 22.05
        // held as a float lies just below the half and would print as 22.0. 44100 still gives
        // 44.1.
        return fmt::sprintf("Stopped %.1fkHz: ", double(float(double(actualRate + 1) * 0.001)));
    case statusPeriodMismatch:
        return fmt::sprintf("Stopped %dbit: ", int(format.validBitsPerSample));
    case statusInUse:
        return "In Use: ";
    default:
        return "";
    }
}

std::string WASAPIEndpoint::label() const {
    return statusText() + endpointName;
}

} // namespace OV::ZSA
