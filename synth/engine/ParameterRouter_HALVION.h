// Parameter routing: the instrument's parameter path for ids 0-201. Each id goes to the setter its
// row of the declared parameter table names (ParameterTable_HALVION.h); a structural id that arrives
// on the audio thread waits for the main thread instead, since it rebuilds a module.
//
// Threads: dispatch from any thread that sets parameters; runDeferred on the main thread.
#pragma once

#include "synth/engine/DeferredParameters_HALVION.h"
#include "synth/engine/ParameterTable_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class HalvionAudio;

class ParameterRouter {
public:
    explicit ParameterRouter(HalvionAudio& owner) : engine(owner) {}
    ParameterRouter(const ParameterRouter&) = delete;
    ParameterRouter& operator=(const ParameterRouter&) = delete;

    // A normalised value (0..1; a value that is not finite is refused) for id. Returns whether a
    // setter took the id (a deferred id counts as taken).
    bool dispatch(int32_t id, float value, int32_t origin);
    // Hands a structural id to the main thread.
    void defer(int32_t id, float value) { deferred.defer(id, value); }
    // Main thread: runs the ids the audio thread handed over, in id order.
    void runDeferred();

private:
    using RowSetter = void (ParameterRouter::*)(int32_t id, float value, int32_t origin);
    // The member behind a table row's setter (the range setters are called by name).
    static RowSetter rowSetter(ParameterSetter setter);

    // Range setters: each takes a run of ids and answers false outside it.
    bool setMacroValue(int32_t id, float value);
    bool setOscillatorParameter(int32_t id, float value);
    bool setMotionParameter(int32_t id, float value, int32_t origin);
    bool setEnvelopeParameter(int32_t id, float value);

    // Per-id setters of the table.
    void setGlobalSlot(int32_t id, float value, int32_t origin);
    void setClampedGlobalSlot(int32_t id, float value, int32_t origin);
    void setNoiseRouting(int32_t id, float value, int32_t origin);
    void setFeedbackRouting(int32_t id, float value, int32_t origin);
    void setModOscPitchParameter(int32_t id, float value, int32_t origin);
    void setFilterGain(int32_t id, float value, int32_t origin);
    void setBypassGainParameter(int32_t id, float value, int32_t origin);
    void setMasterVolume(int32_t id, float value, int32_t origin);
    void setSaturnBase(int32_t id, float value, int32_t origin);
    void setEnvelopeHoldResetParameter(int32_t id, float value, int32_t origin);
    void setSwitchParameter(int32_t id, float value, int32_t origin);
    void setChoiceParameter(int32_t id, float value, int32_t origin);
    void setInsertPositionParameter(int32_t id, float value, int32_t origin);
    void setMaxVoicesParameter(int32_t id, float value, int32_t origin);
    void setVoiceParameter(int32_t id, float value, int32_t origin);
    void setMasterEffectParameter(int32_t id, float value, int32_t origin);
    void setMasterEqParameter(int32_t id, float value, int32_t origin);
    void setVibratoParameter(int32_t id, float value, int32_t origin);
    void setModOscillatorSource(int32_t id, float value, int32_t origin);
    void setFilterTypeParameter(int32_t id, float value, int32_t origin);
    void setInsertTypeParameter(int32_t id, float value, int32_t origin);
    // Wavetables (159, 162, 165) through the display order, modes (160, 163, 166) 1-5.
    void setOscillatorTableParameter(int32_t id, float value, int32_t origin);

    HalvionAudio& engine;
    // Structural changes from the audio thread, waiting for the main thread.
    DeferredParameters deferred;
};

} // namespace OV::HALVION
