// What the voice manager needs of the engine that owns it: the voice settings it chooses voices by,
// the voice operations it asks for, and where the channel messages it does not handle itself go.
// The engine implements it; the voice manager knows nothing else of the engine.
//
// Audio thread only (requestReset may come from any thread).
#pragma once

#include <cstdint>

namespace OV::HALVION {

class VoiceHost {
public:
    struct VoiceSettings {
        int32_t voicesInUse = 0;
        int32_t maxVoices = 0;
        int32_t unisonCount = 1;
        // 0 poly, 1 mono, 2 legato; trigger 0 always, 1 and 2 the legato variants.
        int32_t voiceMode = 0;
        int32_t triggerMode = 0;
    };

    virtual VoiceSettings voiceSettings() const = 0;
    // The MIDI channel the instrument receives on, -1 for all.
    virtual int32_t receiveChannel() const = 0;

    virtual void startVoice(int32_t voice, int32_t note, int32_t velocity, int32_t unisonIndex, bool stolen,
                            bool held) = 0;
    virtual void releaseVoice(int32_t voice) = 0;
    virtual void killVoice(int32_t voice) = 0;

    virtual void setChannelPressure(int32_t value) = 0;
    virtual void setPitchBend(float bend) = 0;
    // A controller the voice manager does not handle itself.
    virtual void midiControllerToParameter(int32_t controller, int32_t value) = 0;
    virtual void programChange(int32_t program) = 0;
    virtual void requestReset() = 0;

protected:
    ~VoiceHost() = default;
};

} // namespace OV::HALVION
