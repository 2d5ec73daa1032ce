// The normalised values of the 202 synth parameters (ids 0-201), kept by the instrument, and the
// 'prst' chunk of a sound: the parameter block (the values of parameters 0-136) followed by the
// engine-state stream.
//
// Threads: the main thread writes the live values with single stores and the audio thread reads
// them at its control tick. The chunk is written and read under the instrument's state mutex; the
// values of a loaded sound wait in `pendingValues` and reach the audio thread through `pendingFlag`.
// A parked sound (PendingPreset) is applied later by the thread that takes it, the audio thread
// only when the mutex is free.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/params/ParameterId_HALVION.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class HalvionAudio;
class InstrumentServices;
class PendingPreset;

class ParameterValueBlock {
public:
    static constexpr int32_t parameterCount = parameterIdCount;
    // The parameter block: its version and the parameters it stores (the ids before the first sync
    // numerator); the rest are derived from the engine.
    static constexpr uint32_t blockVersion = 24;
    static constexpr int32_t storedParameters = idNumber(ParameterId::mod5Numerator);

    explicit ParameterValueBlock(InstrumentServices* owner) : instrument(owner) {}
    ParameterValueBlock(const ParameterValueBlock&) = delete;
    ParameterValueBlock& operator=(const ParameterValueBlock&) = delete;

    static bool isParameter(int32_t id) { return id >= 0 && id < parameterCount; }

    // The live value of parameter `id`; 0 for any id outside 0-201.
    float value(int32_t id) const { return isParameter(id) ? values[id].load() : 0.0f; }
    // Ignores ids outside 0-201.
    void setValue(int32_t id, float x) {
        if (isParameter(id)) values[id].store(x);
    }

    // The 'prst' payload: the block of `pendingValues` while they wait, else of `values`, then the
    // engine state. Takes the state mutex. Answers the engine-state writer's result.
    bool writePresetChunk(HalvionAudio& engine, OV::GP::Stream& stream);
    // Reads a 'prst' payload into `pendingValues` and the engine (origin 1), taking the state
    // mutex, and sets `pendingFlag`. Only a payload read whole is taken: on failure the pending
    // values, the flag and the engine stay as they were.
    bool readPresetChunk(HalvionAudio& engine, OV::GP::Stream& stream);
    // Audio thread, under a try-lock of the state mutex: when values wait, they become the live
    // values and go through the instrument's parameter setter with origin 2. Answers whether they did.
    bool applyPendingValues();
    // Applies a parked sound: the engine state from its rest, then all 202 parameters through the
    // instrument's setter, with `origin`. Origin 2 (the audio thread) only tries the state mutex and
    // does nothing when it is taken; a call while another preset is being applied does nothing.
    // Nothing is applied when the engine state cannot be read.
    bool applyPendingPreset(PendingPreset& preset, HalvionAudio& engine, int32_t origin);

    // The version the Saturn slots' record conversions see: that of the stream being read, -1 while
    // no read is under way. The instrument answers it as its state tag.
    int32_t currentReadVersion() const;

    // Reads a parameter block of version 1-24 into `out` (202 values; 137-201 become 0.5) with the
    // older versions' conversions, and the two fields that follow versions above 5. `holder` gets
    // the version. Answers the version, 0 when the block cannot be taken (version 0 or above 24, or
    // a short stream).
    static uint32_t readParameterBlock(OV::GP::Stream& stream, float* out, int32_t& holder);

    // Live values, parameter id n at index n, each 0 to 1.
    OV::GP::Shared<float> values[parameterCount] = {};
    // The version of the engine-state stream being read into this block; -1 while no read is
    // under way.
    int32_t readVersion = -1;
    // The owner; not owned.
    InstrumentServices* instrument;
    // 1 while `pendingValues` hold a loaded sound that the audio thread has not applied yet.
    std::atomic<int32_t> pendingFlag{0};
    // Values read from a sound, the same layout as `values`.
    OV::GP::Shared<float> pendingValues[parameterCount] = {};
    // The parked sound being applied, or null.
    PendingPreset* applyingPreset = nullptr;
};

// The engine state of `stream` into `engine` and, when it could be read, parameters 137-201 derived
// from the engine into `target` (202 values). `readVersion` holds the stream version meanwhile.
bool applyEngineState(int32_t& readVersion, HalvionAudio& engine, OV::GP::Stream& stream, float* target,
                      int32_t origin);

} // namespace OV::HALVION
