// The endpoint provider over ALSA PCM devices. Shared mode runs on the `default` PCM: its mix format is
// 32-bit float interleaved, stereo where the PCM takes two channels, 48000 Hz or the nearest rate it
// takes, with a 10 ms period and no engine-period client. Exclusive mode runs on each card's hw: devices,
// whose device format and format tests come from the hardware parameters. A started stream has a service
// thread that sets the stream's event for every period of room (render) or data (capture); underruns and
// overruns are recovered inside, and a card that has gone answers AUDCLNT_E_DEVICE_INVALIDATED.
// Threads: as the endpoint interfaces say; the buffer calls never block (the PCM is non-blocking) and do
// not allocate (the buffer is made when the stream is set up).
#pragma once

#include "platform/audio/AudioEndpoints.h"

namespace OV::PLATFORM {

class AlsaAudioEndpoints : public AudioEndpointProvider {
public:
    explicit AlsaAudioEndpoints(bool exclusive) : exclusive_(exclusive) {}

    std::vector<std::shared_ptr<AudioEndpoint>> endpoints(uint32_t stateMask) override;
    AudioResult defaultEndpointId(AudioFlow flow, std::u16string& id) override;

    // The shared-mode PCM's name, "default".
    static const char* sharedDevice();
    // An endpoint on the named PCM, in the given mode, as the enumeration makes them (`default` for
    // shared mode, a card's hw:C,D for exclusive mode).
    static std::shared_ptr<AudioEndpoint> endpointOn(const std::string& pcmName, std::u16string id,
                                                     std::string adapterName, std::string endpointName,
                                                     AudioFlow flow, bool exclusive);

private:
    bool exclusive_;
};

// An ALSA error as an endpoint result: a device that has gone, one that is busy, a format it refuses.
AudioResult audioResultFromAlsa(int error);

} // namespace OV::PLATFORM
