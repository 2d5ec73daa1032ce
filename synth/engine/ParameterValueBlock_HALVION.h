// The normalised values of the 202 synth parameters (ids 0-201), kept by the instrument. The main
// thread writes the live values with single stores and the audio thread reads them at its control
// tick; the pending values of a loaded sound are written only under the instrument's state mutex
// and handed to the audio thread through `pendingFlag`.
#pragma once

#include "synth/modules/Relaxed_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::HALVION {

class InstrumentServices;

class ParameterValueBlock {
public:
    static constexpr int32_t parameterCount = 202;

    explicit ParameterValueBlock(InstrumentServices* owner) : instrument(owner) {}
    ParameterValueBlock(const ParameterValueBlock&) = delete;
    ParameterValueBlock& operator=(const ParameterValueBlock&) = delete;

    static bool isParameter(int32_t id) { return id >= 0 && id < parameterCount; }

    // The live value of parameter `id`; 0 for any id outside 0-201.
    float value(int32_t id) const { return isParameter(id) ? OV::DSP::relaxedLoad(values[id]) : 0.0f; }
    // Ignores ids outside 0-201.
    void setValue(int32_t id, float x) {
        if (isParameter(id)) OV::DSP::relaxedStore(values[id], x);
    }

    // Live values, parameter id n at index n, each 0 to 1.
    float values[parameterCount] = {};
    // The version of the engine-state stream being read into this block; -1 while no read is
    // under way.
    int32_t readVersion = -1;
    // The owner; not owned.
    InstrumentServices* instrument;
    // 1 while `pendingValues` hold a loaded sound that the audio thread has not applied yet.
    std::atomic<int32_t> pendingFlag{0};
    // Values read from a sound, the same layout as `values`.
    float pendingValues[parameterCount] = {};
};

} // namespace OV::HALVION
