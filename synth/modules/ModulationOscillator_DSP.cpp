// Modulation oscillator: routing of its four targets, start phases, voices and its record.
#include "synth/modules/ModulationOscillator_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/Relaxed_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;
using OV::DSP::relaxedLoad;
using OV::DSP::relaxedStore;

namespace {

// Each draw of start phases begins this many generator steps past the seed.
constexpr uint64_t randomJump = 65536;

// The per-lane value a released target input returns to.
float neutralValue(int32_t kind) {
    return kind == ModulationOscillator::ringModulation ? 1.0f : 0.0f;
}

int32_t selectionLimit(int32_t kind) {
    return kind == ModulationOscillator::filterModulation ? FilterPack::filterCount
                                                          : WavetableOSC::oscillatorCount;
}

} // namespace

ModulationOscillator::ModulationOscillator() : seed(nextRandomSeed()) {}

void ModulationOscillator::markForRefresh(uint32_t bits, int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(bits, origin);
}

bool ModulationOscillator::init(EngineContext* owner) {
    engine = owner;
    for (LaneGroup& g : lanes)
        g = LaneGroup{};
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        pointAtDummy(kind);
    restartPending = 1;
    restartPhases(false);
    return true;
}

void ModulationOscillator::setPhase(float x) {
    // A voice starts at this phase: one that is not a number would stay one for the voice's life.
    if (!std::isfinite(x)) return;
    relaxedStore(phaseOffset, x > 0.5f ? x - 1.0f : x);
}

void ModulationOscillator::restartPhases(bool arm) {
    if (arm) {
        restartPending = 1;
        return;
    }
    if (!restartPending) return;
    uint32_t x = Lcg::advance(seed, randomJump);
    for (LaneGroup& g : lanes) {
        for (int32_t k = 0; k < 4; ++k) {
            x = Lcg::step(Lcg::step(x));
            setLane(g.phase, k, Lcg::unit(x));
        }
    }
    seed = x;
    restartPending = 0;
}

// Targets ---------------------------------------------------------------------------------------------

Float4* ModulationOscillator::targetInput(int32_t kind, int32_t source, int32_t group) const {
    if (!engine || source < 0 || source >= selectionLimit(kind) || group < 0 || group >= laneGroups)
        return nullptr;
    if (kind == filterModulation) {
        if (!engine->filterPack) return nullptr;
        const LaneView<FilterLanes>& store = engine->filterPack->filters[source].store;
        return group < store.groups() ? &store[group].fm : nullptr;
    }
    if (!engine->oscillators) return nullptr;
    WavetableOSC::LaneGroup& lane = engine->oscillators->oscillators[source].lanes[group];
    switch (kind) {
    case ringModulation:
        return &lane.ringModInput;
    case phaseModulation:
        return &lane.phaseModInput;
    case positionModulation:
        return &lane.positionModInput;
    default:
        return nullptr;
    }
}

Float4*& ModulationOscillator::targetPointer(int32_t kind, int32_t group) {
    LaneGroup& g = lanes[group];
    switch (kind) {
    case ringModulation:
        return g.ringModTarget;
    case phaseModulation:
        return g.phaseTarget;
    case positionModulation:
        return g.positionTarget;
    default:
        return g.filterFmTarget;
    }
}

void ModulationOscillator::pointAtDummy(int32_t kind) {
    for (int32_t g = 0; g < laneGroups; ++g)
        targetPointer(kind, g) = &dummyTarget;
    bound[kind] = -1;
}

void ModulationOscillator::releaseTarget(int32_t kind, int32_t source) {
    for (int32_t g = 0; g < laneGroups; ++g)
        if (Float4* input = targetInput(kind, source, g)) *input = neutralValue(kind);
    if (kind == positionModulation && engine && engine->oscillators && source >= 0 &&
        source < WavetableOSC::oscillatorCount)
        engine->oscillators->oscillators[source].positionModulated = 0;
}

void ModulationOscillator::attachTarget(int32_t kind, int32_t source) {
    // An oscillator playing special kind -3 has no position to modulate.
    if (kind == positionModulation && engine && engine->oscillators && source >= 0 &&
        source < WavetableOSC::oscillatorCount &&
        engine->oscillators->oscillators[source].appliedWavetableId == -3)
        source = -1;
    if (!targetInput(kind, source, 0)) {
        pointAtDummy(kind);
        return;
    }
    for (int32_t g = 0; g < laneGroups; ++g)
        targetPointer(kind, g) = targetInput(kind, source, g);
    bound[kind] = source;
    if (kind == positionModulation) engine->oscillators->oscillators[source].positionModulated = 1;
}

void ModulationOscillator::bind(int32_t kind) {
    const int32_t chosen = relaxedLoad(selection[kind]);
    if (!off) {
        if (applied[kind] != -1) releaseTarget(kind, applied[kind]);
        attachTarget(kind, chosen);
    }
    applied[kind] = chosen;
}

void ModulationOscillator::refreshPositionTarget() {
    bind(positionModulation);
}

// Editing side ----------------------------------------------------------------------------------------

bool ModulationOscillator::setSelection(int32_t kind, int32_t value) {
    if (kind < 0 || kind >= targetKinds) return false;
    if (value < -1 || value >= selectionLimit(kind)) value = -1;
    if (value == relaxedLoad(selection[kind])) return false;
    relaxedStore(selection[kind], value);
    pendingFlags.fetch_or(targetChanged(kind), std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
    return true;
}

bool ModulationOscillator::setRingModSource(int32_t value) {
    return setSelection(ringModulation, value);
}
bool ModulationOscillator::setPhaseSource(int32_t value) {
    return setSelection(phaseModulation, value);
}
bool ModulationOscillator::setPositionSource(int32_t value) {
    return setSelection(positionModulation, value);
}
bool ModulationOscillator::setFilterFmTarget(int32_t value) {
    return setSelection(filterModulation, value);
}

void ModulationOscillator::setOffRequest(bool value) {
    const uint8_t v = value ? 1 : 0;
    if (v == relaxedLoad(offRequested)) return;
    relaxedStore(offRequested, v);
    pendingFlags.fetch_or(onOffChanged, std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

void ModulationOscillator::setEditorPage(int32_t value) {
    if (value == editorPage) return;
    editorPage = value;
    markForRefresh(refreshEditorPage, originUserInterface);
}

// Audio side ------------------------------------------------------------------------------------------

bool ModulationOscillator::controlUpdate() {
    if (pendingFlags.load(std::memory_order_relaxed) == 0) return false;
    const uint32_t flags = pendingFlags.exchange(0, std::memory_order_acq_rel);
    if (flags == 0) return false;
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        if (flags & targetChanged(kind)) bind(kind);
    if ((flags & onOffChanged) == 0) return false;
    off = relaxedLoad(offRequested);
    if (!off) {
        for (int32_t kind = 0; kind < targetKinds; ++kind)
            if (applied[kind] != -1) attachTarget(kind, applied[kind]);
        return true;
    }
    for (int32_t kind = 0; kind < targetKinds; ++kind) {
        if (applied[kind] == -1) continue;
        releaseTarget(kind, applied[kind]);
        pointAtDummy(kind);
    }
    return false;
}

void ModulationOscillator::startVoice(int32_t lane) {
    if (lane < 0 || lane >= voiceLanes || !restartPending) return;
    setLane(lanes[laneGroupOf(lane)].phase, laneIndexOf(lane), relaxedLoad(phaseOffset));
}

void ModulationOscillator::copyVoice(int32_t to, int32_t from) {
    if (to < 0 || to >= voiceLanes || from < 0 || from >= voiceLanes || to == from) return;
    exchangeLanes(lanes[laneGroupOf(to)].phase, laneIndexOf(to), lanes[laneGroupOf(from)].phase,
                  laneIndexOf(from));
}

// Record ----------------------------------------------------------------------------------------------

bool ModulationOscillator::writeState(OV::GP::Stream& stream) const {
    stream.writeUInt32(recordVersion);
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        stream.writeInt32(relaxedLoad(selection[kind]));
    return !stream.hasFailed();
}

bool ModulationOscillator::readState(OV::GP::Stream& stream) {
    (void)stream.readUInt32();
    int32_t values[targetKinds];
    for (int32_t& value : values)
        value = stream.readInt32();
    if (stream.hasFailed()) return false;
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        setSelection(kind, values[kind]);
    return true;
}

} // namespace OV::HALVION
