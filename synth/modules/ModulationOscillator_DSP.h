// The modulation oscillator: a plain record inside the engine whose per-voice signal (an engine
// kernel) drives four targets at once: ring modulation, phase and wavetable-position modulation of
// one wavetable oscillator each, and frequency modulation of one filter. The record keeps, per lane
// group, a pointer per target into the target's per-lane input; this module binds and releases
// those pointers when the routing changes and keeps the lanes' phases.
//
// Threads: the selection setters, setPhase, setOffRequest and setEditorPage run on the editing
// thread and only store values and set bits of `pendingFlags`; the control update, the voice
// operations and restartPhases run on the audio thread.
#pragma once

#include "synth/modules/EngineContext_DSP.h"
#include "platform/vector/Float4.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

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

    struct LaneGroup {
        OV::DSP::Float4 phase;
        OV::DSP::Float4 pitch{5.0f};
        OV::DSP::Float4 increment;
        OV::DSP::Float4 output;
        // Where the kernel writes, in four lanes; the dummy target while unbound.
        OV::DSP::Float4* phaseTarget = nullptr;
        OV::DSP::Float4* positionTarget = nullptr;
        OV::DSP::Float4* ringModTarget = nullptr;
        OV::DSP::Float4* filterFmTarget = nullptr;
    };

    ModulationOscillator();
    ModulationOscillator(const ModulationOscillator&) = delete;
    ModulationOscillator& operator=(const ModulationOscillator&) = delete;

    // Binds to the engine (whose oscillators and filter pack the targets point into), clears the
    // lanes, points every target at the dummy and draws the start phases.
    bool init(EngineContext* owner);

    // x > 0.5 is stored as x - 1; a phase that is not finite is ignored.
    void setPhase(float x);
    // arm: voices start at the phase offset from now on; otherwise, once after arming, random
    // start phases for every lane.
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
    void copyVoice(int32_t to, int32_t from);
    // The control tick: applies routing and on/off changes; answers true when it switched on.
    bool controlUpdate();

    // U4 version 1, then the four selections (S4 each).
    bool writeState(OV::GP::Stream& stream) const;
    bool readState(OV::GP::Stream& stream);

    // The per-lane input a target kind's selection points at in lane group g, or null for none.
    OV::DSP::Float4* targetInput(int32_t kind, int32_t selection, int32_t group) const;
    OV::DSP::Float4*& targetPointer(int32_t kind, int32_t group);

    EngineContext* engine = nullptr;
    LaneGroup lanes[laneGroups];
    OV::DSP::Float4 dummyTarget;
    // Stored selections and the ones the pointers were last bound for.
    int32_t selection[targetKinds] = {-1, -1, -1, -1};
    int32_t applied[targetKinds] = {-1, -1, -1, -1};
    // What each target kind's pointers point into now (oscillator 0-2, filter 0-1), -1 for the
    // dummy: the applied selection while on, none while off or where the target takes none.
    int32_t bound[targetKinds] = {-1, -1, -1, -1};
    uint8_t offRequested = 0;
    uint8_t off = 0;
    std::atomic<uint32_t> pendingFlags{0};
    int32_t editorPage = 0;
    uint8_t restartPending = 0;
    uint32_t seed = 0;
    float phaseOffset = 0.0f;

private:
    void bind(int32_t kind);
    void attachTarget(int32_t kind, int32_t source);
    void releaseTarget(int32_t kind, int32_t source);
    void pointAtDummy(int32_t kind);
    void markForRefresh(uint32_t bits, int32_t origin) const;
};

} // namespace OV::HALVION
