// The engine-state codec: writes and reads the engine-state stream of a sound (the part of its 'prst'
// chunk after the parameter block) and derives parameters 137-201 from the engine after a read.
// Each read first takes a snapshot of the engine so that a read failing part-way puts everything
// back: a sound is either loaded whole or not at all.
//
// Threads: the user-interface thread (or a loading thread) with the instrument's state mutex held,
// or the audio thread itself with origin 2. The snapshot's room is taken at construction, so a read
// on the audio thread does not allocate.
#pragma once

#include "synth/engine/EngineStateSnapshot_HALVION.h"

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class EngineStateHost;
class Saturn;

class EngineStateCodec {
public:
    // The version this build writes; it reads every version from 0 up to it.
    static constexpr uint32_t currentVersion = 24;

    explicit EngineStateCodec(EngineStateHost& owner) : engine(owner) {}
    EngineStateCodec(const EngineStateCodec&) = delete;
    EngineStateCodec& operator=(const EngineStateCodec&) = delete;

    // Writes the current version. True when every record was written and the stream is still good.
    bool write(OV::GP::Stream& stream);
    // Reads a stream of version 0 to currentVersion. `readVersion` holds the stream's version while
    // the read runs (the Saturn slots' record conversions ask the instrument for it) and is -1 again
    // on every return. A read that fails at any point leaves the engine and the instrument's
    // parameters as they were before it. Origin 2 only from the audio thread itself; any other origin
    // with the instrument's state mutex held, so that no block renders meanwhile.
    bool read(int32_t& readVersion, OV::GP::Stream& stream, int32_t origin);
    // Parameters 137-201 (the switches, types and settings the engine holds) as normalised values,
    // into values[137] .. values[201].
    void deriveParameters(float* values) const;

private:
    // The items after the version of a stream of `version`; false at the first record that could
    // not be read.
    bool readItems(uint32_t version, OV::GP::Stream& stream, int32_t origin);

    // One section of the stream: the readers below, in stream order, each false at the first record
    // of its section that could not be read.
    struct SectionRead {
        uint32_t version;
        OV::GP::Stream& stream;
        int32_t origin;
    };
    static bool readSlot(const SectionRead& in, Saturn& slot);
    bool readSettings(const SectionRead& in);
    bool readOscillatorsAndFilters(const SectionRead& in);
    bool readModOscillator(const SectionRead& in);
    bool readFeedbackAndNoise(const SectionRead& in);
    bool readSourceSwitches(const SectionRead& in);
    bool readMixSlots(const SectionRead& in);
    bool readBypassSwitches(const SectionRead& in);
    bool readUnisonSlots(const SectionRead& in);
    bool readVibratoAndGlide(const SectionRead& in);
    bool readPhases(const SectionRead& in);
    bool readMotionSlots(const SectionRead& in);
    bool readSourcesAndMasterEffects(const SectionRead& in);
    bool readQualityAndTempo(const SectionRead& in);
    bool readFilterSwitches(const SectionRead& in);

    EngineStateHost& engine;
    // The engine as it was before a read, to go back to when the read fails.
    EngineStateSnapshot snapshot;
};

} // namespace OV::HALVION
