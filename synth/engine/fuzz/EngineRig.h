// The engine the engine fuzz entries read into: one per process, started once the way the
// instrument starts it, with an instrument double that answers the version of the read under way
// and user-interface timers that the entries tick after each input, as the editor's timer frees
// the blocks the audio side has done with.
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/EngineInstrument.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <memory>

namespace OV::FUZZ {

class FuzzInstrument : public OV::HALVION::TEST::EngineInstrument {
public:
    int32_t currentStateTag() const override { return readVersion; }
    int32_t readVersion = -1;
};

struct EngineRig {
    EngineRig() {
        instrument.engine = engine.get();
        engine->sampleRate = 44100.0f;
        engine->blockSize = 16;
        engine->setSampleRate();
        engine->init();
    }
    ~EngineRig() { engine->exit(); }

    // What was read taken over at the slow tick, then a note through the paths a note-on takes at
    // the start of a voice (key tracking, envelopes, oscillators' start phases). With `render`, one
    // short block too; rendering costs far more than reading under the sanitizers, so the entries
    // render only for some inputs.
    void playNote(bool render) {
        engine->slowUpdate();
        engine->startVoice(0, 60, 100, 0, false, false);
        if (render) {
            float left[16] = {}, right[16] = {};
            engine->render(left, right, 16);
        }
        engine->clearVoice(0);
        timers.tick();
    }

    OV::HALVION::TEST::ManualTimerService timers;
    FuzzInstrument instrument;
    std::unique_ptr<OV::HALVION::HalvionAudio> engine =
        std::make_unique<OV::HALVION::HalvionAudio>(&instrument);
};

inline EngineRig& engineRig() {
    static EngineRig rig;
    return rig;
}

} // namespace OV::FUZZ
