// The contract of every module of the synth (oscillators, filters, inserts, effects, glides and the
// modulation sources) and of the engine itself. The engine owns its modules as members and drives
// this life cycle: construction, init (through the module's attach), setSampleRate after every
// change of rate, block size or quality mode, reset, suspend, readState/writeState, exit.
#pragma once

#include "gp/Aligner_GP.h"

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::DSP {

class OldEffectBase : public OV::GP::SIMD::Aligner {
public:
    OldEffectBase() = default;
    OldEffectBase(const OldEffectBase&) = delete;
    OldEffectBase& operator=(const OldEffectBase&) = delete;
    virtual ~OldEffectBase() = default;

    // Binds the module to the engine and prepares its state.
    virtual bool init() { return true; }
    virtual void exit() {}
    // Clears per-voice signal state (delay lines, filter memories, phases), never settings.
    virtual void reset() {}
    virtual void suspend() {}
    // origin 2: the audio thread itself, between two blocks; any other value: another thread while
    // the audio thread may be rendering.
    virtual bool readState(OV::GP::Stream& stream, int32_t origin) {
        (void)stream;
        (void)origin;
        return true;
    }
    virtual bool writeState(OV::GP::Stream& stream) {
        (void)stream;
        return true;
    }
    // Called after the owner stored sampleRate and blockSize: recompute every rate-dependent
    // coefficient and buffer here.
    virtual void setSampleRate() = 0;

    // 1.0 until the engine sets the module's rate.
    float sampleRate = 1.0f;
    // Samples per control tick.
    int32_t blockSize = 0;
};

} // namespace OV::DSP
