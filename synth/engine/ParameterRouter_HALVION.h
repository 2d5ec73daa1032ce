// Parameter routing: the instrument's parameter path for ids 0-201. Each id goes to the setter its
// row of the declared parameter table names (ParameterTable_HALVION.h); a structural id that arrives
// on the audio thread waits for the main thread instead, since it rebuilds a module.
//
// Threads: dispatch from any thread that sets parameters; runDeferred on the main thread.
#pragma once

#include "synth/engine/DeferredParameters_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class ParameterHost;

class ParameterRouter {
public:
    explicit ParameterRouter(ParameterHost& owner) : engine(owner) {}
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
    // Each setter takes the row of the id it is given.
    using RowSetter = void (ParameterRouter::*)(const ParameterRow& row, float value, int32_t origin);
    // The member behind a table row's setter.
    static RowSetter rowSetter(ParameterSetter setter);

    void setMacroValue(const ParameterRow& row, float value, int32_t origin);
    void setOscillatorParameter(const ParameterRow& row, float value, int32_t origin);
    void setMotionParameter(const ParameterRow& row, float value, int32_t origin);
    void setEnvelopeParameter(const ParameterRow& row, float value, int32_t origin);
    void setGlobalSlot(const ParameterRow& row, float value, int32_t origin);
    void setClampedGlobalSlot(const ParameterRow& row, float value, int32_t origin);
    void setNoiseRouting(const ParameterRow& row, float value, int32_t origin);
    void setFeedbackRouting(const ParameterRow& row, float value, int32_t origin);
    void setModOscPitchParameter(const ParameterRow& row, float value, int32_t origin);
    void setFilterGain(const ParameterRow& row, float value, int32_t origin);
    void setBypassGainParameter(const ParameterRow& row, float value, int32_t origin);
    void setMasterVolume(const ParameterRow& row, float value, int32_t origin);
    void setSaturnBase(const ParameterRow& row, float value, int32_t origin);
    void setEnvelopeHoldResetParameter(const ParameterRow& row, float value, int32_t origin);
    void setSwitchParameter(const ParameterRow& row, float value, int32_t origin);
    void setChoiceParameter(const ParameterRow& row, float value, int32_t origin);
    void setInsertPositionParameter(const ParameterRow& row, float value, int32_t origin);
    void setMaxVoicesParameter(const ParameterRow& row, float value, int32_t origin);
    void setVoiceParameter(const ParameterRow& row, float value, int32_t origin);
    void setMasterEffectParameter(const ParameterRow& row, float value, int32_t origin);
    void setMasterEqParameter(const ParameterRow& row, float value, int32_t origin);
    void setVibratoParameter(const ParameterRow& row, float value, int32_t origin);
    void setModOscillatorSource(const ParameterRow& row, float value, int32_t origin);
    void setFilterTypeParameter(const ParameterRow& row, float value, int32_t origin);
    void setInsertTypeParameter(const ParameterRow& row, float value, int32_t origin);
    // Wavetables through the display order, modes 1-5.
    void setOscillatorTableParameter(const ParameterRow& row, float value, int32_t origin);

    ParameterHost& engine;
    // Structural changes from the audio thread, waiting for the main thread.
    DeferredParameters deferred;
};

} // namespace OV::HALVION
