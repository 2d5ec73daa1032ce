// ALSA PCM endpoints. A client opens its PCM (non-blocking) when the stream is set up and closes it when
// the client goes; probes (mix format, device format, format tests, device period) open the PCM briefly.
// The service thread of a started stream polls the PCM and sets the stream's event once a period of room
// or data is there, then waits until the audio thread has taken that period before it looks again, so a
// PCM that is always ready (a plug-in without a clock) cannot make it spin.
#include "platform/audio/AlsaAudioEndpoints.h"

#include "platform/audio/Event.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace OV::PLATFORM {
namespace {

// 10 ms in 100 ns units: the shared stream's period.
constexpr ReferenceTime sharedPeriod = 100000;
// Starting value for the rate searches: set_rate_near overwrites the variable it is given, so a
// stream's real rate can differ from this.
constexpr uint32_t sharedRate = 48000;
// A shared render buffer holds this many periods.
constexpr uint32_t sharedBufferPeriods = 3;

// The cast to unsigned char in the loop matters: a plain char may be signed, and a byte such as
// 0xE9 would then widen to 0xFFE9 instead of 0x00E9.
std::u16string toU16(const std::string& text) {
    // ALSA names are ASCII in practice; other bytes are kept as Latin-1 code points.
    std::u16string out;
    for (unsigned char c : text)
        out.push_back(char16_t(c));
    return out;
}

// A PCM handle that closes itself.
struct Pcm {
    snd_pcm_t* handle = nullptr;
    int error = 0;
    // Non-blocking mode makes the open fail at once with -EBUSY when another user holds the
    // device, where a blocking open would wait. The constructor cannot return the failure, so
    // callers test handle and pass error to audioResultFromAlsa.
    Pcm(const std::string& name, AudioFlow flow) {
        error = snd_pcm_open(&handle, name.c_str(),
                             flow == AudioFlow::capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                             SND_PCM_NONBLOCK);
        // The destructor closes whatever is not null, so a failed open must leave null here.
        if (error < 0) handle = nullptr;
    }
    ~Pcm() {
        if (handle != nullptr) snd_pcm_close(handle);
    }
    // A copy would close the same handle twice.
    Pcm(const Pcm&) = delete;
    Pcm& operator=(const Pcm&) = delete;
};

// Owns the heap block ALSA needs for a hardware configuration, so that the many early returns in
// the probes and in initialize release it.
struct HwParams {
    snd_pcm_hw_params_t* p = nullptr;
    HwParams() { snd_pcm_hw_params_malloc(&p); }
    ~HwParams() { snd_pcm_hw_params_free(p); }
    HwParams(const HwParams&) = delete;
    HwParams& operator=(const HwParams&) = delete;
};

// Maps a wave format to the ALSA sample format with the same memory layout. On false, out is left
// unset and must not be read. Channels and rate are not looked at here; callers check those
// themselves.
bool alsaFormatOf(const WaveFormatExtensible& f, snd_pcm_format_t& out) {
    if (f.formatTag != WAVE_FORMAT_EXTENSIBLE) return false;
    if (f.subFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) {
        if (f.bitsPerSample != 32) return false;
        out = SND_PCM_FORMAT_FLOAT_LE;
        return true;
    }
    if (f.subFormat != KSDATAFORMAT_SUBTYPE_PCM) return false;
    // Container and valid bits are tested as a pair: 24 in 24 is the packed three-byte layout,
    // while 24 in 32 takes four bytes per sample and falls to the S32 case.
    if (f.bitsPerSample == 16 && f.validBitsPerSample == 16)
        out = SND_PCM_FORMAT_S16_LE;
    else if (f.bitsPerSample == 24 && f.validBitsPerSample == 24)
        out = SND_PCM_FORMAT_S24_3LE;
    // Samples left-justified in 32 bits are ALSA's S32 whatever their valid bits.
    else if (f.bitsPerSample == 32 && (f.validBitsPerSample == 24 || f.validBitsPerSample == 32))
        out = SND_PCM_FORMAT_S32_LE;
    else
        return false;
    return true;
}

// The shared mix format of a PCM: float, stereo where it takes two channels, 48000 Hz or the nearest.
AudioResult mixFormatOf(const std::string& name, AudioFlow flow, WaveFormatExtensible& format) {
    Pcm pcm(name, flow);
    if (pcm.handle == nullptr) return audioResultFromAlsa(pcm.error);
    HwParams hw;
    // Fills hw with everything the PCM can do. Each set call below narrows that set, so a later
    // choice is limited by the earlier ones: the rate found is one that works with float and the
    // chosen channel count.
    int err = snd_pcm_hw_params_any(pcm.handle, hw.p);
    if (err < 0) return audioResultFromAlsa(err);
    if (snd_pcm_hw_params_set_access(pcm.handle, hw.p, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm.handle, hw.p, SND_PCM_FORMAT_FLOAT_LE) < 0)
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    // Only a wish: the near call writes back what the PCM takes, so a mono device leaves 1 here
    // and the format below is built with one channel.
    unsigned channels = 2;
    if (snd_pcm_hw_params_set_channels_near(pcm.handle, hw.p, &channels) < 0)
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    unsigned rate = sharedRate;
    if (snd_pcm_hw_params_set_rate_near(pcm.handle, hw.p, &rate, nullptr) < 0)
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    // Built from the values ALSA wrote back, not from the ones asked for. The caller's format is
    // untouched on the failure paths above.
    format = makeExtensibleFormat(uint16_t(channels), rate, 32, 32, defaultChannelMask(uint16_t(channels)),
                                  KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    return S_OK;
}

// The format a hw: device runs in natively: two channels where it takes them, 48000 Hz or the nearest,
// the first sample format of S32 (as 24 valid bits), packed 24, 16 and float that it takes.
AudioResult deviceFormatOf(const std::string& name, AudioFlow flow, WaveFormatExtensible& format) {
    // The handle lives until return, so this fails with the device-in-use result while another
    // stream holds the hw: device.
    Pcm pcm(name, flow);
    if (pcm.handle == nullptr) return audioResultFromAlsa(pcm.error);
    HwParams hw;
    int err = snd_pcm_hw_params_any(pcm.handle, hw.p);
    if (err < 0) return audioResultFromAlsa(err);
    struct Choice {
        snd_pcm_format_t alsa;
        uint16_t container;
        uint16_t valid;
        bool isFloat;
    };
    // S32 carries our 24-bit-in-32 samples unchanged (the low byte 0), so it is named with 24 valid bits.
    const Choice choices[] = {{SND_PCM_FORMAT_S32_LE, 32, 24, false},
                              {SND_PCM_FORMAT_S24_3LE, 24, 24, false},
                              {SND_PCM_FORMAT_S16_LE, 16, 16, false},
                              {SND_PCM_FORMAT_FLOAT_LE, 32, 32, true}};
    // The table is in order of preference and the first match wins. A device that takes S16 and
    // S32 is reported as 32-bit with 24 valid bits; one that takes S16 alone as 16 in 16. Testing
    // does not narrow hw, so a miss leaves the next candidates open.
    const Choice* chosen = nullptr;
    for (const Choice& c : choices)
        if (snd_pcm_hw_params_test_format(pcm.handle, hw.p, c.alsa) == 0) {
            chosen = &c;
            break;
        }
    // The format is fixed before channels and rate are searched, so the two near calls look only
    // among combinations that this sample format allows.
    if (chosen == nullptr || snd_pcm_hw_params_set_format(pcm.handle, hw.p, chosen->alsa) < 0)
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    unsigned channels = 2;
    unsigned rate = sharedRate;
    if (snd_pcm_hw_params_set_channels_near(pcm.handle, hw.p, &channels) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm.handle, hw.p, &rate, nullptr) < 0)
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    format = makeExtensibleFormat(
        uint16_t(channels), rate, chosen->container, chosen->valid, defaultChannelMask(uint16_t(channels)),
        chosen->isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM);
    return S_OK;
}

// Declared ahead because the two stream classes below hold a pointer to it. Their methods touch
// its members and are therefore defined after the full class.
class AlsaClient;

// Writes through the client's scratch buffer and holds no stream state itself. The shared pointer
// keeps the PCM open for as long as the caller keeps this object, even after the client's own
// reference is dropped.
class AlsaRender : public AudioRenderClient {
public:
    explicit AlsaRender(std::shared_ptr<AlsaClient> client) : client(std::move(client)) {}
    AudioResult getBuffer(uint32_t frames, uint8_t** data) override;
    AudioResult releaseBuffer(uint32_t frames, uint32_t flags) override;
    std::shared_ptr<AlsaClient> client;
};

// Capture counterpart: reads one period at a time from the client's PCM into the client's scratch
// buffer, and shares ownership of the client in the same way.
class AlsaCapture : public AudioCaptureClient {
public:
    explicit AlsaCapture(std::shared_ptr<AlsaClient> client) : client(std::move(client)) {}
    AudioResult getNextPacketSize(uint32_t& frames) override;
    AudioResult getBuffer(uint8_t** data, uint32_t& frames, uint32_t& flags, uint64_t* devicePosition,
                          uint64_t* counterPosition) override;
    AudioResult releaseBuffer(uint32_t frames) override;
    std::shared_ptr<AlsaClient> client;
};

// One stream on one PCM. The expected order is initialize, setEventHandle, start, then buffer
// calls, and stop. A non-null pcm is what marks the client as initialized. While started, the
// service thread and the audio thread both use the PCM; the flags they share are atomic, while the
// plain fields are set up before the thread starts.
class AlsaClient : public AudioClient, public std::enable_shared_from_this<AlsaClient> {
public:
    AlsaClient(std::string name, AudioFlow flow, bool exclusiveDevice)
        : name(std::move(name)), flow(flow), exclusiveDevice(exclusiveDevice) {
        // Non-blocking, so the service thread's reads of it return at once even when there is
        // nothing to read.
        wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~AlsaClient() override {
        // The thread must be joined first: it polls both the PCM and wake, which are closed next.
        stopService();
        if (pcm != nullptr) snd_pcm_close(pcm);
        if (wake >= 0) ::close(wake);
    }

    AudioResult getMixFormat(WaveFormatExtensible& format) override {
        // The first success is cached, so later calls answer without opening the PCM again. A
        // failure is not cached, and the next call probes afresh.
        if (!mixKnown) {
            if (AudioResult r = mixFormatOf(name, flow, mix); failed(r)) return r;
            mixKnown = true;
        }
        format = mix;
        return S_OK;
    }

    AudioResult isFormatSupported(AudioShareMode mode, const WaveFormatExtensible& format,
                                  WaveFormatExtensible* closest) override {
        // A shared stream does no conversion here: nothing but the exact mix format is accepted.
        // Otherwise a caller that passed closest gets the mix format and S_FALSE, and one that
        // passed null gets the error.
        if (mode == AUDCLNT_SHAREMODE_SHARED) {
            WaveFormatExtensible m;
            if (AudioResult r = getMixFormat(m); failed(r)) return r;
            if (format == m) return S_OK;
            if (closest != nullptr) {
                *closest = m;
                return S_FALSE;
            }
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        }
        if (!exclusiveDevice) return AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED;
        snd_pcm_format_t alsa;
        if (!alsaFormatOf(format, alsa) || format.channels == 0) return AUDCLNT_E_UNSUPPORTED_FORMAT;
        // The probe opens the device, so a device in use is reported as such and not as an
        // unsupported format.
        Pcm probe(name, flow);
        if (probe.handle == nullptr) return audioResultFromAlsa(probe.error);
        HwParams hw;
        if (int err = snd_pcm_hw_params_any(probe.handle, hw.p); err < 0) return audioResultFromAlsa(err);
        // Exact setters, not the near ones: a device that runs only at 48000 Hz must refuse 44100
        // here instead of quietly offering its own rate.
        if (snd_pcm_hw_params_set_access(probe.handle, hw.p, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
            snd_pcm_hw_params_set_format(probe.handle, hw.p, alsa) < 0 ||
            snd_pcm_hw_params_set_channels(probe.handle, hw.p, format.channels) < 0 ||
            snd_pcm_hw_params_set_rate(probe.handle, hw.p, format.samplesPerSec, 0) < 0)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        return S_OK;
    }

    AudioResult getDevicePeriod(ReferenceTime* defaultPeriod, ReferenceTime* minimumPeriod) override {
        // Shared streams report the same value for both periods; only an exclusive device is asked
        // for its own minimum.
        ReferenceTime minimum = sharedPeriod;
        if (exclusiveDevice) {
            Pcm probe(name, flow);
            if (probe.handle == nullptr) return audioResultFromAlsa(probe.error);
            HwParams hw;
            if (int err = snd_pcm_hw_params_any(probe.handle, hw.p); err < 0) return audioResultFromAlsa(err);
            unsigned us = 0;
            int dir = 0;
            // ALSA answers in microseconds and a ReferenceTime counts 100 ns, hence the factor 10:
            // 1000 us becomes 10000. If the query fails or gives 0, the shared period stays.
            if (snd_pcm_hw_params_get_period_time_min(hw.p, &us, &dir) == 0 && us > 0)
                minimum = ReferenceTime(us) * 10;
            // Keeps the minimum from exceeding the default: a device whose shortest period is 20
            // ms still reports 10 ms for both.
            if (minimum > sharedPeriod) minimum = sharedPeriod;
        }
        if (defaultPeriod != nullptr) *defaultPeriod = sharedPeriod;
        if (minimumPeriod != nullptr) *minimumPeriod = minimum;
        return S_OK;
    }

    // The stream flags and the separate periodicity are ignored. Members describing the stream are
    // written only after the last step succeeds, so after a failure the caller may call this again
    // on the same client.
    AudioResult initialize(AudioShareMode mode, uint32_t, ReferenceTime bufferDuration, ReferenceTime,
                           const WaveFormatExtensible& format) override {
        if (pcm != nullptr) return AUDCLNT_E_ALREADY_INITIALIZED;
        const bool exclusive = mode == AUDCLNT_SHAREMODE_EXCLUSIVE;
        // An endpoint serves one mode only: a hw: device refuses shared streams and the shared
        // device refuses exclusive ones.
        if (exclusive != exclusiveDevice)
            return exclusive ? AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED : AUDCLNT_E_UNSUPPORTED_FORMAT;
        snd_pcm_format_t alsa;
        if (!alsaFormatOf(format, alsa) || format.channels == 0 || format.samplesPerSec == 0)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        if (!exclusive) {
            WaveFormatExtensible m;
            if (AudioResult r = getMixFormat(m); failed(r)) return r;
            if (!(format == m)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
        }
        const uint32_t rate = format.samplesPerSec;
        // Period length in frames. Exclusive takes it from the duration, rounded to nearest:
        // 101587 units at 44100 Hz is 447.9987 frames and becomes 448, where plain division would
        // give 447. Shared uses a hundredth of the rate, 480 frames at 48000 Hz.
        snd_pcm_uframes_t wanted =
            exclusive ? snd_pcm_uframes_t((bufferDuration * rate + referenceTimePerSecond / 2) /
                                          referenceTimePerSecond)
                      : snd_pcm_uframes_t(rate / 100);
        // A duration too short for half a frame would round to 0, which is no usable period.
        if (wanted == 0) wanted = 1;

        snd_pcm_t* handle = nullptr;
        int err = snd_pcm_open(&handle, name.c_str(),
                               flow == AudioFlow::capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                               SND_PCM_NONBLOCK);
        if (err < 0) return audioResultFromAlsa(err);
        HwParams hw;
        snd_pcm_uframes_t periodSize = wanted;
        // Two periods let an exclusive stream play one while the next is written; a shared
        // 480-frame period asks for 1440 frames.
        snd_pcm_uframes_t bufferSize = wanted * (exclusive ? 2 : sharedBufferPeriods);
        int dir = 0;
        // The exact demands come first, so the period and buffer searches that follow only see
        // sizes possible with this format, channel count and rate.
        if ((err = snd_pcm_hw_params_any(handle, hw.p)) < 0 ||
            (err = snd_pcm_hw_params_set_access(handle, hw.p, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
            (err = snd_pcm_hw_params_set_format(handle, hw.p, alsa)) < 0 ||
            (err = snd_pcm_hw_params_set_channels(handle, hw.p, format.channels)) < 0 ||
            (err = snd_pcm_hw_params_set_rate(handle, hw.p, rate, 0)) < 0) {
            snd_pcm_close(handle);
            // A busy or vanished device keeps its own result; other refusals mean the device
            // cannot run this format.
            return err == -EBUSY || err == -ENODEV ? audioResultFromAlsa(err) : AUDCLNT_E_UNSUPPORTED_FORMAT;
        }
        // The period is settled before the buffer because the exclusive contract below depends on
        // it. snd_pcm_hw_params then installs the configuration and leaves the PCM prepared.
        if ((err = snd_pcm_hw_params_set_period_size_near(handle, hw.p, &periodSize, &dir)) < 0 ||
            (err = snd_pcm_hw_params_set_buffer_size_near(handle, hw.p, &bufferSize)) < 0 ||
            (err = snd_pcm_hw_params(handle, hw.p)) < 0) {
            snd_pcm_close(handle);
            return audioResultFromAlsa(err);
        }
        // Read back what was really installed; the near calls may have moved both sizes.
        snd_pcm_hw_params_get_period_size(hw.p, &periodSize, &dir);
        snd_pcm_hw_params_get_buffer_size(hw.p, &bufferSize);

        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        snd_pcm_sw_params_current(handle, sw);
        // Makes the PCM's descriptors report ready once a whole period is available, which is the
        // amount serve() looks for. The start threshold for capture lies above the buffer size, so
        // a read cannot start the PCM: start() and recover() do that explicitly.
        snd_pcm_sw_params_set_avail_min(handle, sw, periodSize);
        // Playback starts with the first period written, and again by itself after an underrun.
        snd_pcm_sw_params_set_start_threshold(handle, sw,
                                              flow == AudioFlow::render ? periodSize : bufferSize + 1);
        if ((err = snd_pcm_sw_params(handle, sw)) < 0) {
            snd_pcm_close(handle);
            return audioResultFromAlsa(err);
        }
        // pcm is still null on this path, so getBufferSize answers with alignedFrames. Asked for
        // 441 frames, a device that gives 448 makes the caller fetch 448, work out the duration
        // for it and initialize again.
        if (exclusive && periodSize != wanted) {
            // The device takes another period: the caller asks again for exactly this one.
            snd_pcm_close(handle);
            alignedFrames = uint32_t(periodSize);
            return AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED;
        }
        pcm = handle;
        this->format = format;
        period = uint32_t(periodSize);
        bufferFrames = uint32_t(bufferSize);
        // Exclusive streams report one period, as an event-driven exclusive buffer does.
        reportedBufferFrames = exclusive ? period : bufferFrames;
        // Sized for the whole device buffer, since a render caller may ask for that much at once:
        // 1440 frames of stereo float at 8 bytes is 11520 bytes.
        scratch.assign(std::size_t(bufferFrames) * format.blockAlign, uint8_t(0));
        return S_OK;
    }

    AudioResult getBufferSize(uint32_t& frames) override {
        // Before initialization this has an answer only after an attempt that failed on alignment.
        if (pcm == nullptr) {
            if (alignedFrames == 0) return AUDCLNT_E_NOT_INITIALIZED;
            frames = alignedFrames;
            return S_OK;
        }
        frames = reportedBufferFrames;
        return S_OK;
    }

    AudioResult getCurrentPadding(uint32_t& frames) override {
        if (pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
        snd_pcm_sframes_t avail = 0;
        if (AudioResult r = available(avail); failed(r)) return r;
        // For capture the available frames are the padding; for render they are room, so padding
        // is the rest: 960 free of 1440 gives 480. The cap below matters to exclusive streams,
        // whose PCM holds about two periods while the caller was told one: 960 queued is reported
        // as 480.
        if (flow == AudioFlow::capture)
            frames = uint32_t(avail);
        else
            frames = avail >= snd_pcm_sframes_t(bufferFrames) ? 0 : bufferFrames - uint32_t(avail);
        // What a shared client sees is measured against the buffer it was told about.
        if (frames > reportedBufferFrames && flow == AudioFlow::render) frames = reportedBufferFrames;
        return S_OK;
    }

    AudioResult setEventHandle(Event* e) override {
        if (pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
        // Borrowed, not owned. The service thread reads this plain pointer without a lock, so set
        // it before start() and keep the event alive until stop() has joined the thread.
        event = e;
        return S_OK;
    }

    AudioResult start() override {
        if (pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
        if (running) return AUDCLNT_E_NOT_STOPPED;
        // Playback is started by hand only if it is prepared and something is queued; with an
        // empty buffer the first period written starts it through the threshold. Despite its name,
        // queued holds the free room: 1240 of 1440 means 200 frames wait, too few to have reached
        // the threshold.
        if (flow == AudioFlow::capture || snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
            const snd_pcm_sframes_t queued = flow == AudioFlow::render ? snd_pcm_avail_update(pcm) : 0;
            const bool hasData =
                flow == AudioFlow::capture || (queued >= 0 && snd_pcm_uframes_t(queued) < bufferFrames);
            if (hasData) {
                const int err = snd_pcm_start(pcm);
                // -EBADFD here means the PCM is not in the prepared state, for example because it
                // already runs, and is not treated as a failure.
                if (err < 0 && err != -EBADFD) return audioResultFromAlsa(err);
            }
        }
        running = true;
        startService();
        return S_OK;
    }

    AudioResult stop() override {
        if (pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
        // The thread is joined before the PCM is dropped, so it cannot take the stopped PCM for an
        // error. Drop discards what is queued, and prepare makes the PCM ready for another
        // start().
        stopService();
        const bool was = running.exchange(false);
        snd_pcm_drop(pcm);
        snd_pcm_prepare(pcm);
        return was ? S_OK : S_FALSE;
    }

    AudioResult reset() override {
        if (pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
        // Refused while running because dropping the PCM would pull it from under the service
        // thread. Unlike stop(), this also sets the capture position back to 0.
        if (running) return AUDCLNT_E_NOT_STOPPED;
        snd_pcm_drop(pcm);
        snd_pcm_prepare(pcm);
        position = 0;
        return S_OK;
    }

    AudioResult getRenderClient(std::shared_ptr<AudioRenderClient>& client) override {
        if (pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
        if (flow != AudioFlow::render) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        // shared_from_this needs the client to be owned by a shared_ptr already, as it is when
        // made by AlsaEndpoint::activate.
        client = std::make_shared<AlsaRender>(shared_from_this());
        return S_OK;
    }
    AudioResult getCaptureClient(std::shared_ptr<AudioCaptureClient>& client) override {
        if (pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
        if (flow != AudioFlow::capture) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        client = std::make_shared<AlsaCapture>(shared_from_this());
        return S_OK;
    }

    // Frames of room (render) or data (capture); an xrun is recovered here and reported as a
    // discontinuity of the next capture packet.
    AudioResult available(snd_pcm_sframes_t& avail) {
        // Once a loss is recorded the PCM is not touched again from here.
        if (gone.load()) return AUDCLNT_E_DEVICE_INVALIDATED;
        avail = snd_pcm_avail_update(pcm);
        // -EPIPE is an underrun or overrun, -ESTRPIPE a suspended device. After recovery the count
        // is read again, because the first value was an error code and not a frame count.
        if (avail == -EPIPE || avail == -ESTRPIPE) {
            if (AudioResult r = recover(int(avail)); failed(r)) return r;
            avail = snd_pcm_avail_update(pcm);
        }
        if (avail < 0) return markGone(int(avail));
        return S_OK;
    }

    AudioResult recover(int error) {
        // A successful recovery leaves the PCM prepared, not running. Capture has to be started
        // again here; playback restarts by itself when a period has been written. The last
        // argument keeps ALSA from printing a message.
        const int err = snd_pcm_recover(pcm, error, 1);
        if (err < 0) return markGone(err);
        discontinuity = true;
        if (flow == AudioFlow::capture && running) snd_pcm_start(pcm);
        return S_OK;
    }

    AudioResult markGone(int error) {
        const AudioResult r = audioResultFromAlsa(error);
        // Only results that mean the device is lost set gone, and nothing clears it: the client
        // stays invalid and a new one is needed. Other errors, such as a repeated xrun, are just
        // returned, so the stream can go on.
        if (r == AUDCLNT_E_DEVICE_INVALIDATED) {
            gone.store(true);
            // The audio thread waits for this event: it must wake to see the loss.
            if (event != nullptr) event->set();
        }
        return r;
    }

    // The audio thread has taken a period: the service thread may look at the PCM again.
    void rearm() {
        // Writes add up in the eventfd and one read clears them, so two releases before the thread
        // looks cause a single re-arm.
        if (wake >= 0) (void)eventfd_write(wake, 1);
    }

    void startService() {
        // Assigning to a std::thread that is still joinable ends the program, so an earlier thread
        // is joined first, including one that left its loop by itself.
        stopService();
        quit.store(false);
        service = std::thread([this] { serve(); });
    }
    void stopService() {
        // Makes repeated calls harmless: stop(), the destructor and startService() all come
        // through here.
        if (!service.joinable()) return;
        // quit must be set before the wake-up; otherwise the thread could wake, see false and go
        // back to its poll.
        quit.store(true);
        rearm();
        service.join();
    }

    void serve() {
        pthread_setname_np(pthread_self(), "ALSA endpoint");
        // Up to 15 descriptors belong to the PCM and the slot after the last one holds wake, so
        // the array needs 16.
        pollfd fds[16];
        const int count = snd_pcm_poll_descriptors(pcm, fds, 15);
        if (count < 0) return;
        fds[count] = pollfd{wake, POLLIN, 0};
        // armed means the PCM may be polled. It goes false when the event is set and true again on
        // a rearm() or a timeout. The timeout is two periods plus 1 ms: 480 frames at 48000 Hz
        // gives 21 ms.
        bool armed = true;
        // A period the audio thread skipped must not stop the events for good.
        const int rearmMs = int(2 * 1000 * uint64_t(period) / format.samplesPerSec) + 1;
        while (!quit.load()) {
            int r = 0;
            if (armed) {
                for (int i = 0; i < count; ++i)
                    fds[i].revents = 0;
                // Cleared by hand because a poll that fails with EINTR may leave old values, and
                // the POLLIN test below runs in that case too.
                fds[count].revents = 0;
                r = ::poll(fds, nfds_t(count + 1), rearmMs);
            } else {
                fds[count].revents = 0;
                // While disarmed only wake is polled. The PCM's descriptors may still be ready,
                // and including them would make the poll return at once over and over.
                r = ::poll(&fds[count], 1, rearmMs);
                if (r == 0) armed = true;
            }
            if (r < 0 && errno != EINTR) break;
            // Tested again after the wait, since stopService() uses the same wake-up as a normal
            // rearm().
            if (quit.load()) break;
            if ((fds[count].revents & POLLIN) != 0) {
                // The counter must be read, or wake would stay readable and end each later poll
                // immediately.
                eventfd_t value;
                (void)eventfd_read(wake, &value);
                armed = true;
                continue;
            }
            // Nothing to look at: an armed poll timed out or was interrupted, or a disarmed one
            // has just expired and the next pass polls the PCM again.
            if (!armed || r <= 0) continue;
            // Plug-ins that keep state behind their descriptors are told what the poll saw. An xrun shows
            // as POLLERR and is recovered by the look below; a lost card ends the service.
            unsigned short revents = 0;
            snd_pcm_poll_descriptors_revents(pcm, fds, unsigned(count), &revents);
            snd_pcm_sframes_t avail = 0;
            const AudioResult looked = available(avail);
            if (looked == AUDCLNT_E_DEVICE_INVALIDATED) break;
            if (failed(looked)) {
                // Some other failure: the audio thread is woken to meet it in its own calls, and the
                // next look waits for it (or the re-arm time), so a PCM stuck in an error cannot spin.
                armed = false;
                if (event != nullptr) event->set();
                continue;
            }
            // Disarmed before the event is set, and the PCM is left alone until the period has
            // been handled. With a 480-frame period, 479 frames are not enough and take the other
            // branch.
            if (avail >= snd_pcm_sframes_t(period)) {
                armed = false;
                if (event != nullptr) event->set();
            } else {
                // Descriptors that poll ready before a whole period is there must not make this spin.
                fds[count].revents = 0;
                (void)::poll(&fds[count], 1, 1);
                if ((fds[count].revents & POLLIN) != 0) {
                    eventfd_t value;
                    (void)eventfd_read(wake, &value);
                }
            }
        }
    }

    const std::string name;
    const AudioFlow flow;
    const bool exclusiveDevice;
    // True once mix holds a successful probe result.
    bool mixKnown = false;
    WaveFormatExtensible mix;
    WaveFormatExtensible format;
    snd_pcm_t* pcm = nullptr;
    // Frames per period as installed, the unit in which events are set and capture packets are
    // handed out.
    uint32_t period = 0;
    uint32_t bufferFrames = 0;
    // What getBufferSize tells the caller: bufferFrames for shared streams, one period for
    // exclusive ones.
    uint32_t reportedBufferFrames = 0;
    // Period the device offered when an exclusive initialize was refused for its size; 0 if that
    // has not happened.
    uint32_t alignedFrames = 0;
    // The memory both stream classes hand to the caller. Its contents are overwritten by the next
    // capture packet or the next render fill.
    std::vector<uint8_t> scratch;
    // Frames given out by the last getBuffer and not yet released; the release calls check their
    // count against it.
    uint32_t handedOut = 0;
    // Capture frames read since the start or the last reset(); render does not advance it.
    uint64_t position = 0;
    // Set by recover() on whichever thread met the xrun and taken by the next capture packet.
    std::atomic<bool> discontinuity{false};
    std::atomic<bool> running{false};
    std::atomic<bool> gone{false};
    Event* event = nullptr;
    int wake = -1;
    std::atomic<bool> quit{false};
    std::thread service;
};

AudioResult AlsaRender::getBuffer(uint32_t frames, uint8_t** data) {
    AlsaClient& c = *client;
    if (data == nullptr) return E_POINTER;
    if (c.pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
    if (c.gone.load()) return AUDCLNT_E_DEVICE_INVALIDATED;
    // The limit is the device buffer, not the room free right now. The caller is expected to
    // subtract getCurrentPadding first, or releaseBuffer may not be able to write everything.
    if (frames > c.bufferFrames) return AUDCLNT_E_BUFFER_TOO_LARGE;
    c.handedOut = frames;
    *data = c.scratch.data();
    return S_OK;
}

AudioResult AlsaRender::releaseBuffer(uint32_t frames, uint32_t flags) {
    AlsaClient& c = *client;
    if (c.pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
    // Releasing fewer frames than were handed out is allowed, more is not. A second release
    // without a new getBuffer fails for a non-zero count, because handedOut is 0 by then.
    if (frames > c.handedOut) return AUDCLNT_E_INVALID_SIZE;
    c.handedOut = 0;
    // Zero bytes are silence in the formats alsaFormatOf accepts, signed integers and float alike.
    if ((flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0)
        std::memset(c.scratch.data(), 0, std::size_t(frames) * c.format.blockAlign);
    const uint8_t* p = c.scratch.data();
    uint32_t left = frames;
    int retries = 0;
    while (left > 0) {
        // ALSA may take fewer frames than offered, so the loop moves on by what was written: 300
        // of 480 leaves 180 to try again from byte 300 * blockAlign.
        const snd_pcm_sframes_t n = snd_pcm_writei(c.pcm, p, left);
        if (n >= 0) {
            left -= uint32_t(n);
            p += std::size_t(n) * c.format.blockAlign;
            continue;
        }
        // No room (the caller did not look): the rest of the period is dropped.
        if (n == -EAGAIN) break;
        // Two recoveries are allowed for one release, and the same frames are tried again after
        // each. A third xrun falls through to the error return, so a PCM that keeps failing cannot
        // hold the audio thread here.
        if ((n == -EPIPE || n == -ESTRPIPE) && ++retries <= 2) {
            if (AudioResult r = c.recover(int(n)); failed(r)) return r;
            continue;
        }
        c.rearm();
        return c.markGone(int(n));
    }
    // The service thread may look for the next period only now that this one is in the PCM. A
    // release of 0 frames re-arms too.
    c.rearm();
    return S_OK;
}

AudioResult AlsaCapture::getNextPacketSize(uint32_t& frames) {
    AlsaClient& c = *client;
    if (c.pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
    snd_pcm_sframes_t avail = 0;
    if (AudioResult r = c.available(avail); failed(r)) return r;
    // Packets are whole periods: 700 available frames are reported as 480 with a 480-frame period,
    // and 479 as 0.
    frames = avail >= snd_pcm_sframes_t(c.period) ? c.period : 0;
    return S_OK;
}

AudioResult AlsaCapture::getBuffer(uint8_t** data, uint32_t& frames, uint32_t& flags,
                                   uint64_t* devicePosition, uint64_t* counterPosition) {
    AlsaClient& c = *client;
    // The outputs are cleared first so that the empty and error returns leave no stale count,
    // flags or pointer.
    frames = 0;
    flags = 0;
    if (data == nullptr) return E_POINTER;
    *data = nullptr;
    if (c.pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
    snd_pcm_sframes_t avail = 0;
    if (AudioResult r = c.available(avail); failed(r)) return r;
    if (avail < snd_pcm_sframes_t(c.period)) return AUDCLNT_S_BUFFER_EMPTY;
    snd_pcm_sframes_t n = snd_pcm_readi(c.pcm, c.scratch.data(), c.period);
    // The overrun lost data and capture begins afresh, so there is no packet yet. The next one
    // carries the discontinuity flag that recover() set.
    if (n == -EPIPE || n == -ESTRPIPE) {
        if (AudioResult r = c.recover(int(n)); failed(r)) return r;
        return AUDCLNT_S_BUFFER_EMPTY;
    }
    if (n == -EAGAIN) return AUDCLNT_S_BUFFER_EMPTY;
    if (n < 0) return c.markGone(int(n));
    *data = c.scratch.data();
    frames = uint32_t(n);
    // The count really read, which may be below a period; releaseBuffer expects this number back.
    c.handedOut = frames;
    // exchange takes and clears the mark in one step, so one packet reports it and a new xrun seen
    // by the service thread in the meantime is not lost.
    if (c.discontinuity.exchange(false)) flags |= AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY;
    // Position of the packet's first frame, so it is stored before the count is added: successive
    // 480-frame packets give 0, 480, 960.
    if (devicePosition != nullptr) *devicePosition = c.position;
    if (counterPosition != nullptr) *counterPosition = 0;
    c.position += frames;
    return S_OK;
}

AudioResult AlsaCapture::releaseBuffer(uint32_t frames) {
    AlsaClient& c = *client;
    if (c.pcm == nullptr) return AUDCLNT_E_NOT_INITIALIZED;
    // All or nothing: the full count or 0. The frames already left the PCM in getBuffer, so this
    // only ends the hand-out and re-arms the service thread.
    if (frames != 0 && frames != c.handedOut) return AUDCLNT_E_INVALID_SIZE;
    c.handedOut = 0;
    c.rearm();
    return S_OK;
}

// Describes one direction of one PCM and makes clients for it. It holds names and flags but no
// open handle, so keeping an endpoint does not occupy the device.
class AlsaEndpoint : public AudioEndpoint {
public:
    AlsaEndpoint(std::string pcmName, std::u16string id, std::string adapter, std::string endpoint,
                 AudioFlow flow, bool exclusive)
        : pcmName(std::move(pcmName)), id_(std::move(id)), adapter(std::move(adapter)),
          endpoint(std::move(endpoint)), flow_(flow), exclusive(exclusive) {}

    std::u16string id() const override { return id_; }
    std::string adapterName() const override { return adapter; }
    std::string endpointName() const override { return endpoint; }
    AudioFlow flow() const override { return flow_; }
    uint32_t state() const override { return DEVICE_STATE_ACTIVE; }
    AudioResult deviceFormat(WaveFormatExtensible& format) override {
        // An exclusive endpoint reports what the hardware takes, a shared one the float mix
        // format.
        return exclusive ? deviceFormatOf(pcmName, flow_, format) : mixFormatOf(pcmName, flow_, format);
    }
    AudioResult activate(AudioClientKind kind, std::shared_ptr<AudioClient>& client) override {
        if (kind == AudioClientKind::engine) return E_NOINTERFACE;
        // Each call makes a separate client with its own PCM handle; the PCM is not opened until a
        // call needs it.
        client = std::make_shared<AlsaClient>(pcmName, flow_, exclusive);
        return S_OK;
    }

private:
    std::string pcmName;
    std::u16string id_;
    std::string adapter;
    std::string endpoint;
    AudioFlow flow_;
    bool exclusive;
};

// Used for both the endpoint list and the default lookup, so the id from defaultEndpointId matches
// the listed endpoint.
std::u16string sharedId(AudioFlow flow) {
    return flow == AudioFlow::render ? u"alsa:default:render" : u"alsa:default:capture";
}

} // namespace

// Expects ALSA's negative error codes; 0 and positive counts are success. The first group matters
// beyond its name: markGone() takes that result as the loss of the device, so a code added there
// ends streams for good. -EPIPE is not listed and becomes E_FAIL.
AudioResult audioResultFromAlsa(int error) {
    if (error >= 0) return S_OK;
    switch (-error) {
    case ENODEV:
    case ENOENT:
    case ENXIO:
    case EIO:
    case EBADFD:
        return AUDCLNT_E_DEVICE_INVALIDATED;
    case EBUSY:
        return AUDCLNT_E_DEVICE_IN_USE;
    case EINVAL:
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    case ENOMEM:
        return E_OUTOFMEMORY;
    default:
        return E_FAIL;
    }
}

const char* AlsaAudioEndpoints::sharedDevice() {
    return "default";
}

namespace {

// The description the configuration gives `default` (its first line), or "ALSA Default" without one.
std::string sharedAdapterName() {
    std::string name = "ALSA Default";
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr) return name;
    // The hint list ends with a null entry. The strings from get_hint are allocated for the caller
    // and freed one by one, while the list has its own release call.
    for (void** hint = hints; *hint != nullptr; ++hint) {
        char* pcm = snd_device_name_get_hint(*hint, "NAME");
        const bool isDefault = pcm != nullptr && std::string(pcm) == "default";
        std::free(pcm);
        if (!isDefault) continue;
        if (char* description = snd_device_name_get_hint(*hint, "DESC")) {
            std::string text(description);
            std::free(description);
            // Descriptions may span several lines. Without a line break find gives npos and substr
            // keeps the whole text; an empty first line keeps the fallback name.
            text = text.substr(0, text.find('\n'));
            if (!text.empty()) name = text;
        }
        break;
    }
    snd_device_name_free_hint(hints);
    return name;
}

} // namespace

std::vector<std::shared_ptr<AudioEndpoint>> AlsaAudioEndpoints::endpoints(uint32_t stateMask) {
    std::vector<std::shared_ptr<AudioEndpoint>> out;
    // Endpoints here are only ever in the active state, so a mask without that bit matches
    // nothing.
    if ((stateMask & DEVICE_STATE_ACTIVE) == 0) return out;
    if (!exclusive_) {
        const std::string adapter = sharedAdapterName();
        for (AudioFlow flow : {AudioFlow::render, AudioFlow::capture}) {
            // Opened just to see whether this direction works; a machine without a capture device
            // lists the output alone.
            Pcm probe(sharedDevice(), flow);
            if (probe.handle == nullptr) continue;
            out.push_back(std::make_shared<AlsaEndpoint>(sharedDevice(), sharedId(flow), adapter,
                                                         flow == AudioFlow::render ? "Output" : "Input", flow,
                                                         false));
        }
        return out;
    }
    // -1 asks snd_card_next for the first card, and it writes -1 again after the last one, which
    // ends the loop. Device numbers below work the same way.
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        const std::string control = "hw:" + std::to_string(card);
        snd_ctl_t* ctl = nullptr;
        // A card whose control device cannot be opened is skipped and the others are still listed.
        if (snd_ctl_open(&ctl, control.c_str(), 0) < 0) continue;
        snd_ctl_card_info_t* info = nullptr;
        snd_ctl_card_info_alloca(&info);
        std::string cardName = control;
        if (snd_ctl_card_info(ctl, info) == 0) cardName = snd_ctl_card_info_get_name(info);
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            for (AudioFlow flow : {AudioFlow::render, AudioFlow::capture}) {
                snd_pcm_info_t* pcmInfo = nullptr;
                snd_pcm_info_alloca(&pcmInfo);
                snd_pcm_info_set_device(pcmInfo, unsigned(device));
                snd_pcm_info_set_subdevice(pcmInfo, 0);
                snd_pcm_info_set_stream(pcmInfo, flow == AudioFlow::render ? SND_PCM_STREAM_PLAYBACK
                                                                           : SND_PCM_STREAM_CAPTURE);
                // Fails when the device lacks this direction. The question goes through the card's
                // control device and the PCM is not opened, so one in use by another stream is
                // still listed.
                if (snd_ctl_pcm_info(ctl, pcmInfo) < 0) continue;
                // Card 1, device 0 gives the PCM name hw:1,0 and, for capture, the id
                // alsa:hw:1,0:capture.
                const std::string pcmName = control + "," + std::to_string(device);
                const std::string flowName = flow == AudioFlow::render ? "render" : "capture";
                out.push_back(
                    std::make_shared<AlsaEndpoint>(pcmName, toU16("alsa:" + pcmName + ":" + flowName),
                                                   cardName, snd_pcm_info_get_name(pcmInfo), flow, true));
            }
        }
        snd_ctl_close(ctl);
    }
    return out;
}

AudioResult AlsaAudioEndpoints::defaultEndpointId(AudioFlow flow, std::u16string& id) {
    // No default is chosen among hw: devices; an exclusive caller has to pick one from
    // endpoints().
    if (exclusive_) return E_NOTFOUND;
    Pcm probe(sharedDevice(), flow);
    if (probe.handle == nullptr) return E_NOTFOUND;
    id = sharedId(flow);
    return S_OK;
}

// Builds an endpoint for a PCM named by the caller, without checking that it exists; a bad name
// shows up when a probe or initialize opens it.
std::shared_ptr<AudioEndpoint> AlsaAudioEndpoints::endpointOn(const std::string& pcmName, std::u16string id,
                                                              std::string adapterName,
                                                              std::string endpointName, AudioFlow flow,
                                                              bool exclusive) {
    return std::make_shared<AlsaEndpoint>(pcmName, std::move(id), std::move(adapterName),
                                          std::move(endpointName), flow, exclusive);
}

// The flag decides what the provider lists: hw: devices when true, the shared default device when
// false.
std::unique_ptr<AudioEndpointProvider> createAudioEndpointProvider(bool exclusive) {
    return std::make_unique<AlsaAudioEndpoints>(exclusive);
}

} // namespace OV::PLATFORM
