// The modulation oscillator: a sine per voice (an engine kernel) that drives four targets at once:
// ring modulation, phase and wavetable-position modulation of one wavetable oscillator each, and
// frequency modulation of one filter. Its lanes are the engine's (the voice chain's lane store,
// seen through a view): the module keeps their phases (start phases, random draws, voice moves)
// and points each group's four destinations at the routed inputs of the oscillators' and filters'
// lanes in the same store.
//
// Threads: the selection setters, setPhase, setOffRequest and setEditorPage run on the editing
// thread and only store values and set bits of `pendingFlags`; the control update, routeLanes, the
// voice operations and restartPhases run on the audio thread.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/LaneView_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

// The modulation oscillator of one lane group: a sine whose four destinations are the routed
// oscillator's phase, position and ring-modulation inputs and the routed filter's FM input (dummyTarget
// vectors when a destination has no target).
struct ModulationOscillatorLanes {
    OV::DSP::Float4 phase;
    OV::DSP::Float4 increment;
    // Smoothed inputs: pitch (octaves), the three destination amounts and the filter-FM amount.
    OV::DSP::Float4 pitch;
    OV::DSP::Float4 phaseAmount;
    OV::DSP::Float4 positionAmount;
    OV::DSP::Float4 ringAmount;
    OV::DSP::Float4 fmAmount;
    OV::DSP::Float4 fmDepth;
    // Phase, position, ring and filter-FM destination (the render's order).
    OV::DSP::Float4* destination[4] = {};
    OV::DSP::Float4 dummyTarget[4];
};

// Where the destinations point: an oscillator 0-2 for the phase, position and ring-modulation
// destinations, a filter 0-1 for the FM destination; -1 (or anything else) for none.
struct ModulationRouting {
    int32_t phaseSource = -1;
    int32_t positionSource = -1;
    int32_t ringModSource = -1;
    int32_t filterFmTarget = -1;

    bool operator==(const ModulationRouting&) const = default;
};

class ModulationOscillator {
public:
    static constexpr int32_t laneGroups = EngineContext::laneGroups;
    static constexpr int32_t voiceLanes = EngineContext::voiceLanes;
    static constexpr uint32_t recordVersion = 1;

    // Target kinds, in the order of the `pendingFlags` bits and of the stored record.
    static constexpr int32_t ringModulation = 0;
    static constexpr int32_t phaseModulation = 1;
    static constexpr int32_t positionModulation = 2;
    static constexpr int32_t filterModulation = 3;
    static constexpr int32_t targetKinds = 4;

    static constexpr uint32_t targetChanged(int32_t kind) { return 1u << kind; }
    // The on/off switch sets both bits together.
    static constexpr uint32_t onOffChanged = (1u << 5) | (1u << 7);
    // The modulation panel's page of the editor.
    static constexpr uint32_t refreshEditorPage = 8208;

    // The seed comes from the counter of the engine the oscillator is built for.
    explicit ModulationOscillator(RandomSeeds& seeds);
    ModulationOscillator(const ModulationOscillator&) = delete;
    ModulationOscillator& operator=(const ModulationOscillator&) = delete;

    // The lanes this module works on: group g's record `stride` bytes after group g-1's. Every
    // destination points at its group's dummyTarget until routeLanes binds it.
    void attachLanes(LaneView<ModulationOscillatorLanes> lanes);
    // Binds to the engine (whose oscillators and filter pack the targets point into), leaves every
    // target unbound and draws the start phases.
    bool init(EngineContext* owner);

    // x > 0.5 is stored as x - 1; a phase that is not finite is ignored.
    void setPhase(float x);
    // arm: voices start at the phase offset from now on; otherwise, once after arming, random
    // start phases for the lanes no voice sounds in (the engine's voice count and up), so that no
    // sounding voice jumps; a voice started later plays on from its lane's phase.
    void restartPhases(bool arm);
    // Called when an oscillator's wavetable changed: a kind -3 oscillator takes no position target.
    void refreshPositionTarget();

    // Oscillator 0-2 (filter 0-1), or -1 for none; anything else is none as well. Each answers
    // whether the selection changed.
    bool setRingModSource(int32_t value);
    bool setPhaseSource(int32_t value);
    bool setPositionSource(int32_t value);
    bool setFilterFmTarget(int32_t value);
    bool setSelection(int32_t kind, int32_t value);
    // The on/off parameter: stored when it changed and taken over at the next control tick.
    void setOffRequest(bool value);
    void setEditorPage(int32_t value);

    void startVoice(int32_t lane);
    // Voice `from` moves into lane `to`: the phase goes with the voice and the lane left behind keeps
    // one of its own; the smoothed inputs are copied.
    void copyVoice(int32_t to, int32_t from);
    // The control tick: applies routing and on/off changes to `bound`; answers true when it switched
    // on.
    bool controlUpdate();
    // At the coefficient stage, before the voices render: points every group's destinations by
    // `bound` (the group's dummyTarget vectors for none). An input that loses its destination returns to its
    // unmodulated value (the phase input without a jump the analog shapes would hear). No allocation.
    // (The test for a change is inline: the render runs it every step.)
    void routeLanes() {
        if (!(routing() == routed)) pointLanes();
    }

    // U4 version 1, then the four selections (S4 each).
    bool writeState(OV::GP::Stream& stream) const;
    bool readState(OV::GP::Stream& stream);

    // The per-lane input a target kind's selection points at in lane group g, or null for none.
    OV::DSP::Float4* targetInput(int32_t kind, int32_t selection, int32_t group) const;
    // The routing `bound` stands for, and the one the lanes point by now.
    ModulationRouting routing() const {
        return {bound[phaseModulation], bound[positionModulation], bound[ringModulation],
                bound[filterModulation]};
    }
    const ModulationRouting& routedLanes() const { return routed; }

    EngineContext* engine = nullptr;
    LaneView<ModulationOscillatorLanes> store;
    // Stored selections and the ones the pointers were last bound for.
    OV::GP::Shared<int32_t> selection[targetKinds] = {-1, -1, -1, -1};
    int32_t applied[targetKinds] = {-1, -1, -1, -1};
    // What each target kind's pointers point into now (oscillator 0-2, filter 0-1), -1 for the
    // dummy: the applied selection while on, none while off or where the target takes none.
    int32_t bound[targetKinds] = {-1, -1, -1, -1};
    OV::GP::Shared<uint8_t> offRequested = 0;
    uint8_t off = 0;
    std::atomic<uint32_t> pendingFlags{0};
    int32_t editorPage = 0;
    uint8_t restartPending = 0;
    uint32_t seed = 0;
    OV::GP::Shared<float> phaseOffset = 0.0f;

private:
    void bind(int32_t kind);
    void attachTarget(int32_t kind, int32_t source);
    void releaseTarget(int32_t kind, int32_t source);
    void markForRefresh(uint32_t bits, int32_t origin) const;
    // The random draw into lanes `sounding` and up (restartPhases).
    void drawPhases(int32_t sounding);
    void pointLanes();

    ModulationRouting routed;
};

} // namespace OV::HALVION
