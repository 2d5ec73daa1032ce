// Glide (portamento). DummyGlide is the engine's one shared glide: the glide's note and pitches (in
// semitones), its timing (a straight line that eases out quadratically over its last 2 * knee
// seconds) and the list of held MIDI keys in press order. Each key-tracking source holds a Glide,
// which follows the shared progress from its own start value to its own target (in octaves).
// Audio thread, except construction; nothing allocates.
#pragma once

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class GlideBase : public OV::DSP::OldEffectBase {
public:
    void setSampleRate() override {}

    float currentPitch = 60.0f;
    float targetPitch = 60.0f;
    float delta = 0.0f;
};

class DummyGlide : public GlideBase {
public:
    static constexpr int32_t keyCount = 128;
    static constexpr int32_t resetNote = 60;
    static constexpr float shortestGlide = 0.001f;
    static constexpr float longestKnee = 0.2f;

    struct KeyNode {
        KeyNode* previous = nullptr;
        KeyNode* next = nullptr;
        // The key while it is in the held list, else -1.
        int32_t index = -1;
    };

    explicit DummyGlide(EngineContext* owner);
    ~DummyGlide() override;

    // The engine's reset: no held keys, both pitches 60, no glide, and the next start snaps.
    void reset() override;
    void setSampleRate() override;

    // Seconds of a glide-time slot value v: 0.0001223122 * 2^(13.288 * v), about 0.12 ms to 1.22 s.
    static float glideSeconds(float v);

    // A voice start: glides from the current pitch to `note`, or snaps to it after a reset or for a
    // new voice whose note does not glide. Returns the note now current.
    int32_t startGlide(int32_t note, bool glides, bool newVoice);
    // Sets the glide time G (seconds) and re-times the running glide so that its progress stays.
    void retime(float glideTime);
    // One control tick (while the engine has voices): progress and current pitch.
    void tick();

    // The held-key list, oldest first.
    void holdKey(int32_t key);
    void releaseKey(int32_t key);
    bool isHeld(int32_t key) const;
    int32_t heldCount() const;
    // The most recently pressed held key, or -1.
    int32_t newestHeldKey() const;

    EngineContext* engine;
    int32_t lastNote = resetNote;
    float glideTime = 0.0f;
    float remaining = 0.0f;
    float totalTime = 0.0f;
    float knee = 0.0f;
    float progress = 0.0f;
    uint8_t snapFlag = 1;
    // The running glide is a real one (a note that does not glide keeps it clear).
    uint8_t gliding = 0;
    // The glide is on its straight line, before the ease-out.
    uint8_t firstPhase = 1;
    // The engine's constant-time setting: every glide takes G whatever its interval.
    uint8_t constantTime = 0;
    KeyNode keyNodes[keyCount];
    KeyNode* heldHead = nullptr;
    KeyNode* heldTail = nullptr;
    float gains[2] = {1.0f, 1.0f};
    float tickSeconds = 0.0f;

private:
    void computeTiming();
    void unlinkAll();
};

class Glide : public GlideBase {
public:
    explicit Glide(DummyGlide* shared);

    void setPitch(float x);
    // A voice start: from the current value to `target` along the shared progress.
    void start(float target);
    // One control tick, after the shared glide's.
    void tick();

    DummyGlide* dummy;
};

} // namespace OV::HALVION
