// One instrument started as the program starts it, with its settings, documents and database in a
// temporary folder (removed at the end), for writing the factory sounds and for rendering them.
#pragma once

#include "synth/instrument/HalvionInstrument_HALVION.h"
// The tool drives the engine the instrument owns.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "abFramework/InterfaceBase_AB.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace OV::UIA {
class EventTimerManager;
}

namespace OV::SOUNDGEN {

inline constexpr double renderRate = 44100.0;

class RenderRig {
public:
    RenderRig();
    ~RenderRig();
    RenderRig(const RenderRig&) = delete;
    RenderRig& operator=(const RenderRig&) = delete;

    // Settings and folders, the static tables, the instrument's init. False when any of it fails.
    bool start();
    OV::HALVION::HalvionInstrument& instrument() { return *synth; }
    // The sound file through the sound document, as the program opens it.
    bool load(const std::filesystem::path& sound);

    // Interleaved stereo at 44.1 kHz: the note held for `holdSeconds`, then released for `tailSeconds`.
    std::vector<float> renderHeldNote(int note, double holdSeconds, double tailSeconds);
    // Interleaved stereo of the next `seconds`, no note sent.
    std::vector<float> renderSeconds(double seconds);
    // A short phrase: eight notes of an eighth at 120 BPM, a held chord, and two seconds of release.
    std::vector<float> renderPhrase();

private:
    struct Host : OV::AB::InterfaceBase {
        Host() : InterfaceBase(2, 2) {}
    };
    void renderFrames(std::vector<float>& out, size_t frames);
    void send(uint8_t status, uint8_t note, uint8_t velocity);

    std::filesystem::path folder;
    Host host;
    std::unique_ptr<OV::UIA::EventTimerManager> timers;
    std::unique_ptr<OV::HALVION::HalvionInstrument> synth;
    bool started = false;
};

// RIFF/WAVE, 32-bit float, stereo, 44.1 kHz.
bool writeWaveFile(const std::filesystem::path& file, const std::vector<float>& interleaved);

} // namespace OV::SOUNDGEN
