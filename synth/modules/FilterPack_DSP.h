// The synth's two voice filters: per filter the selected type, the cutoff, bandwidth and resonance
// slots and the kind's set-up the engine's filter kernels play (`FilterSetup`). The per-voice filter
// lanes (memories, coefficients and comb lines) live in the engine's lane store, the voice chain; the
// module sees them through a view and clears, moves and restarts them there. The routing and the
// per-sample filtering are the engine's; this module computes what changes with a type or a rate.
//
// Threads: setType deferred, setOff and readState with an origin other than 2 run on editing or
// loading threads and only store selections, set bits of `changed` and fill hand-over blocks. The
// control update, readState with origin 2, reset, the lane operations, setSampleRate and refreshRate
// run on the audio thread (or while it is stopped) and never allocate.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/FilterKernels_DSP.h"
#include "synth/modules/LaneView_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class FilterPack : public OV::DSP::OldEffectBase {
public:
    static constexpr int32_t filterCount = 2;
    static constexpr int32_t laneGroups = EngineContext::laneGroups;
    static constexpr int32_t voiceLanes = EngineContext::voiceLanes;
    static constexpr uint32_t recordVersion = 1;

    // Internal types as the kernels number them.
    static constexpr int32_t typeAcid = 8;
    static constexpr int32_t typeScream = 9;
    static constexpr int32_t typeDaft = 10;
    static constexpr int32_t typeComb = 11;
    static constexpr int32_t typeNone = 12;
    static constexpr int32_t menuEntries = 13;
    static constexpr int32_t menuNone = 11;

    // Hand-over block: cutoff 1, cutoff 2, bandwidth 1, bandwidth 2, resonance 1, resonance 2.
    using ReadData = SaturnReadData<6>;

    // `changed`: bits 0-15 filter 1 needs its type applied, bits 16-31 filter 2.
    static constexpr uint32_t typeChanged(int32_t filter) { return 1u << (16 * filter); }
    static constexpr uint32_t filterBits(int32_t filter) { return 0xFFFFu << (16 * filter); }

    using Range = SaturnRange;

    struct Filter {
        Saturn cutoff;
        Saturn bandwidth;
        Saturn resonance;
        OV::GP::Shared<int32_t> menuType = menuNone;
        OV::GP::Shared<int32_t> type = typeNone;
        // Set by the engine from the filter's on/off parameter: the kernels then see type 12.
        OV::GP::Shared<uint8_t> off = 0;
        // What the kernels play: the effective kind's set-up at the voice chain's rate, and the
        // kind's damping (handed to the engine).
        FilterSetup setup;
        float rate = 1.0f;
        float damping = 1.0f;
        // The filter's lanes in the engine's lane store; empty until the engine attaches them.
        LaneView<FilterLanes> store;
    };

    FilterPack() = default;
    ~FilterPack() override = default;

    // The internal type of a menu index, -1 for an index the menu does not have.
    static int32_t typeForMenuIndex(int32_t menuIndex);
    // The menu's name of an index, or null.
    static const char* menuName(int32_t menuIndex);
    static Range cutoffRange();
    static Range bandwidthRange(int32_t type);

    // Stores the engine, then init.
    void attach(EngineContext* owner);
    bool init() override;
    // The lanes of filter 0 or 1 in the engine's lane store.
    void attachLanes(int32_t filter, LaneView<FilterLanes> lanes);
    // Every lane of both filters starts afresh (memories zeroed, comb lines restarted).
    void reset() override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;
    // The set-ups at the rate the voices run at (the engine's filter rate, else `sampleRate`).
    void setSampleRate() override;
    // Lanes = n rounded up to a multiple of 4 (4-64).
    void setLaneCount(int32_t n);

    // deferred: any thread but the audio thread (the type applies at the next control tick);
    // immediate: the audio thread. Answers false for an unchanged or unknown menu index.
    bool setType(int32_t filter, int32_t menuIndex, bool deferred);
    // The filter's on/off switch; the change applies at the next control tick.
    void setOff(int32_t filter, bool value);
    // None while switched off, and for a comb without delay lines in the lane store.
    int32_t effectiveType(int32_t filter) const;

    // A voice starts in `lane`: its memories of both filters are zeroed and its comb lines restart.
    void resetLane(int32_t lane);
    // The voice in lane `from` moves to lane `to`: inputs, coefficients and memories are copied and
    // the comb lines exchanged, so the delayed signal moves with the voice.
    void copyVoice(int32_t to, int32_t from);
    // The engine's filter rate changed: coefficients at that rate, types applied again.
    void refreshRate();
    // The control tick's update; answers whether something changed.
    bool controlUpdate();

    EngineContext* engine = nullptr;
    Filter filters[filterCount];
    int32_t lanes = voiceLanes;
    std::atomic<uint32_t> changed{0};
    AtomicReader<FilterPack> reader;

private:
    bool validFilter(int32_t i) const { return i >= 0 && i < filterCount; }
    void applyType(int32_t i);
    void applyBandwidthRange(int32_t i);
    float voiceRate() const;
    void fillFromLive(ReadData& data) const;
    void markForRefresh(uint32_t bits, int32_t origin) const;
};

} // namespace OV::HALVION
