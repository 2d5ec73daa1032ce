// A unison spread modulator (pitch, wavetable position or pan): each unison voice's offset from the
// spread amount, its unison index and the engine's unison count. The engine hands the outputs to
// Saturn slots as their offset input. Audio thread, except the switches at initialisation.
#pragma once

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class UnisonoSaturnModulator : public SaturnModulator {
public:
    UnisonoSaturnModulator(EngineContext* owner, OrSaturn* spread) : engine(owner), spreadSlot(spread) {}

    void setOn(bool value);
    void setCentreEven(bool value) { centreEven = value ? 1 : 0; }
    void setDivideByHalfCount(bool value) { divideByHalfCount = value ? 1 : 0; }
    void setAlternate(bool value) { alternate = value ? 1 : 0; }

    // unisonIndex 0 is the main voice.
    void startVoice(int32_t voice, int32_t unisonIndex);
    // The control tick: every voice's offset again from the current spread.
    void tick();
    void copyVoice(int32_t dst, int32_t src) override;

    // The offset of unison voice i of n at spread a, by this modulator's switches.
    float offsetFor(int32_t i, int32_t n, float a) const;

    EngineContext* engine;
    OrSaturn* spreadSlot;
    alignas(16) int32_t unisonIndex[voiceLanes] = {};
    uint8_t on = 0;
    uint8_t centreEven = 0;
    uint8_t divideByHalfCount = 0;
    uint8_t alternate = 0;

private:
    float spread() const;
    int32_t unisonCount() const { return engine ? engine->unisonCount : 1; }
};

} // namespace OV::HALVION
