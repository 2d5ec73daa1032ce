// Modulation oscillator: routing of its four targets onto the lane store, start phases, voices and
// its record.
#include "synth/modules/ModulationOscillator_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/OscillatorKernels_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// Each draw of start phases begins this many generator steps past the seed.
constexpr uint64_t randomJump = 65536;

// The phase input takes `value` without the analog shapes seeing a jump: they follow only its change
// from one sample to the next. (The modulation arrives with an offset of +2, so 2 is no modulation.)
void setPhaseInput(OscillatorLanes& o, float value) {
    // The step in the input is added to the previous value as well, so the difference between the
    // two stays what it was. With an input of 2.3 and a previous value of 2.25, taking 2 moves the
    // previous value to 1.95 and the difference is still 0.05. It must run before the input is
    // overwritten, since it reads the old one.
    o.previousPhaseModulation += Float4(value) - o.phaseModInput;
    o.phaseModInput = value;
}

bool isOscillator(int32_t n) {
    return n >= 0 && n < WavetableOSC::oscillatorCount;
}

bool isFilter(int32_t n) {
    return n >= 0 && n < FilterPack::filterCount;
}

// Any kind other than filterModulation gets the oscillator limit, even one that does not exist, so
// a caller has to check the kind itself: setSelection does it first, targetInput in its switch.
int32_t selectionLimit(int32_t kind) {
    return kind == ModulationOscillator::filterModulation ? FilterPack::filterCount
                                                          : WavetableOSC::oscillatorCount;
}

} // namespace

ModulationOscillator::ModulationOscillator(RandomSeeds& seeds) : seed(seeds.next()) {}

void ModulationOscillator::markForRefresh(uint32_t bits, int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(bits, origin);
}

void ModulationOscillator::attachLanes(LaneView<ModulationOscillatorLanes> lanes) {
    store = lanes;
    store.forEach([](ModulationOscillatorLanes& m) {
        for (int32_t d = 0; d < 4; ++d)
            m.destination[d] = &m.dummyTarget[d];
    });
    // The lanes now point at their dummies, and this says so. If the old routing stayed here and
    // `bound` still matched it, routeLanes would see no change and leave the lanes on the dummies.
    routed = ModulationRouting{};
}

bool ModulationOscillator::init(EngineContext* owner) {
    engine = owner;
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        bound[kind] = -1;
    // Every lane starts afresh: all of them take the draw.
    restartPending = 1;
    // A count of 0 lets each lane in the store take its draw, so the lanes have to be attached
    // before init. The draw also clears restartPending again.
    drawPhases(0);
    return true;
}

void ModulationOscillator::setPhase(float x) {
    // A voice starts at this phase: one that is not a number would stay one for the voice's life.
    if (!std::isfinite(x)) return;
    // Inputs from 0 to 1 end up within half a turn of zero: 0.75 becomes -0.25, while 0.5 stays
    // 0.5.
    phaseOffset.store(x > 0.5f ? x - 1.0f : x);
}

void ModulationOscillator::restartPhases(bool arm) {
    if (arm) {
        // Arming draws nothing: it only makes startVoice put voices at phaseOffset until the next
        // disarming call.
        restartPending = 1;
        return;
    }
    // Only the first call after arming draws; repeated calls leave the phases alone.
    if (!restartPending) return;
    // The count is clamped to the lane range. Without an engine no voice counts as sounding and
    // all lanes of the store are drawn.
    drawPhases(engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0);
}

void ModulationOscillator::drawPhases(int32_t sounding) {
    uint32_t x = Lcg::advance(seed, randomJump);
    // Every lane's draw is taken in turn, so a lane's phase does not depend on the voice count.
    for (int32_t lane = 0; lane < voiceLanes; ++lane) {
        // Two generator steps go to each lane, sounding or not: lane 0 takes step 65538 after the
        // seed, lane 3 step 65544. The stepping must stay outside the test below.
        x = Lcg::step(Lcg::step(x));
        if (lane >= sounding && laneGroupOf(lane) < store.groups())
            setLane(store[laneGroupOf(lane)].phase, laneIndexOf(lane), Lcg::unit(x));
    }
    // The next draw continues from the last lane's value instead of repeating this one.
    seed = x;
    restartPending = 0;
}

// Targets ---------------------------------------------------------------------------------------------

Float4* ModulationOscillator::targetInput(int32_t kind, int32_t source, int32_t group) const {
    // The range checks come before any indexing. A selection of -1 ends here as null, which
    // callers read as "no target".
    if (!engine || source < 0 || source >= selectionLimit(kind) || group < 0 || group >= laneGroups)
        return nullptr;
    if (kind == filterModulation) {
        if (!engine->filterPack) return nullptr;
        const LaneView<FilterLanes>& lanes = engine->filterPack->filters[source].store;
        return group < lanes.groups() ? &lanes[group].fm : nullptr;
    }
    if (!engine->oscillators) return nullptr;
    const LaneView<OscillatorLanes>& lanes = engine->oscillators->oscillators[source].store;
    if (group >= lanes.groups()) return nullptr;
    OscillatorLanes& o = lanes[group];
    switch (kind) {
    case ringModulation:
        return &o.ringModInput;
    case phaseModulation:
        return &o.phaseModInput;
    case positionModulation:
        return &o.positionModInput;
    default:
        return nullptr;
    }
}

// Only `bound` changes here. The lanes still point at the old input until routeLanes notices the
// difference and pointLanes puts that input back to its unmodulated value.
void ModulationOscillator::releaseTarget(int32_t kind, int32_t source) {
    if (kind == positionModulation && engine && engine->oscillators && isOscillator(source))
        engine->oscillators->setPositionModulated(source, false);
    bound[kind] = -1;
}

void ModulationOscillator::attachTarget(int32_t kind, int32_t source) {
    // An oscillator playing special kind -3 has no position to modulate.
    if (kind == positionModulation && engine && engine->oscillators && isOscillator(source) &&
        engine->oscillators->oscillators[source].appliedWavetableId == -3)
        source = -1;
    // Group 0 serves as the probe for whether the target exists at all. A refused target leaves
    // `bound` at -1, while bind still records the choice in `applied`.
    if (!targetInput(kind, source, 0)) {
        bound[kind] = -1;
        return;
    }
    bound[kind] = source;
    // No null test is needed: targetInput answered non-null for an oscillator kind, so the engine
    // and its oscillators are there.
    if (kind == positionModulation) engine->oscillators->setPositionModulated(source, true);
}

void ModulationOscillator::pointLanes() {
    const ModulationRouting want = routing();
    // This is a reference to `routed`, which therefore may only be overwritten after the loop.
    // Assigned earlier, it would make the later groups see no change and keep their old inputs
    // unreset.
    const ModulationRouting& old = routed;
    const auto oscillatorLanes = [this](int32_t n, int32_t g) -> OscillatorLanes* {
        if (!isOscillator(n) || !engine || !engine->oscillators) return nullptr;
        const LaneView<OscillatorLanes>& lanes = engine->oscillators->oscillators[n].store;
        return g < lanes.groups() ? &lanes[g] : nullptr;
    };
    for (int32_t g = 0; g < store.groups(); ++g) {
        ModulationOscillatorLanes& m = store[g];
        if (want.phaseSource != old.phaseSource) {
            // Both the oscillator that loses the phase target and the one that gains it start from
            // "no modulation"; for the other three kinds only the one losing it is reset.
            if (OscillatorLanes* o = oscillatorLanes(old.phaseSource, g)) setPhaseInput(*o, 2.0f);
            if (OscillatorLanes* o = oscillatorLanes(want.phaseSource, g)) setPhaseInput(*o, 2.0f);
        }
        if (want.positionSource != old.positionSource)
            if (OscillatorLanes* o = oscillatorLanes(old.positionSource, g))
                o->positionModInput = Float4::zero();
        if (want.ringModSource != old.ringModSource)
            if (OscillatorLanes* o = oscillatorLanes(old.ringModSource, g)) o->ringModInput = 1.0f;
        if (want.filterFmTarget != old.filterFmTarget && isFilter(old.filterFmTarget))
            if (Float4* fm = targetInput(filterModulation, old.filterFmTarget, g)) *fm = Float4::zero();

        const auto point = [&](int32_t d, int32_t kind, int32_t source) {
            Float4* input = targetInput(kind, source, g);
            m.destination[d] = input ? input : &m.dummyTarget[d];
        };
        // Destination order differs from kind order: phase is destination 0 but kind 1, position 1
        // but kind 2, ring modulation 2 but kind 0.
        point(0, phaseModulation, want.phaseSource);
        point(1, positionModulation, want.positionSource);
        point(2, ringModulation, want.ringModSource);
        point(3, filterModulation, want.filterFmTarget);
    }
    routed = want;
}

void ModulationOscillator::bind(int32_t kind) {
    // Read once, so that the target attached and the value kept in `applied` agree even if the
    // editing thread stores another selection meanwhile.
    const int32_t chosen = selection[kind].load();
    if (!off) {
        // Released even when the choice is the same: refreshPositionTarget binds an unchanged
        // selection again so that attachTarget can test the oscillator's new wavetable.
        if (applied[kind] != -1) releaseTarget(kind, applied[kind]);
        attachTarget(kind, chosen);
    }
    // While off this is all that happens; controlUpdate attaches the applied choice when it
    // switches on.
    applied[kind] = chosen;
}

void ModulationOscillator::refreshPositionTarget() {
    bind(positionModulation);
}

void WavetableOSC::rebindModulationTarget() const {
    if (engine && engine->modulationOscillator) engine->modulationOscillator->refreshPositionTarget();
}

// Editing side ----------------------------------------------------------------------------------------

bool ModulationOscillator::setSelection(int32_t kind, int32_t value) {
    if (kind < 0 || kind >= targetKinds) return false;
    if (value < -1 || value >= selectionLimit(kind)) value = -1;
    // Compared after the range check, so an out-of-range value counts as no change when the
    // selection is already -1.
    if (value == selection[kind].load()) return false;
    selection[kind].store(value);
    // The selection is stored before its bit is set with release order; the acquiring exchange in
    // controlUpdate then sees the new value. Swapped, a tick could clear the bit and bind the old
    // selection.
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
    if (v == offRequested.load()) return;
    offRequested.store(v);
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
    // All bits are taken in one step. A bit set after this waits for the next tick and is not
    // lost.
    const uint32_t flags = pendingFlags.exchange(0, std::memory_order_acq_rel);
    if (flags == 0) return false;
    // Targets go first, under the old on/off state. If a new target and switching on arrive
    // together, bind only records the target and the loop below attaches it.
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        if (flags & targetChanged(kind)) bind(kind);
    if ((flags & onOffChanged) == 0) return false;
    off = offRequested.load();
    if (!off) {
        for (int32_t kind = 0; kind < targetKinds; ++kind)
            if (applied[kind] != -1) attachTarget(kind, applied[kind]);
        return true;
    }
    // `applied` is kept, so switching on again brings the same targets back.
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        if (applied[kind] != -1) releaseTarget(kind, applied[kind]);
    return false;
}

void ModulationOscillator::startVoice(int32_t lane) {
    if (lane < 0 || lane >= voiceLanes || !restartPending || laneGroupOf(lane) >= store.groups()) return;
    setLane(store[laneGroupOf(lane)].phase, laneIndexOf(lane), phaseOffset.load());
}

void ModulationOscillator::copyVoice(int32_t to, int32_t from) {
    if (to < 0 || to >= voiceLanes || from < 0 || from >= voiceLanes || to == from) return;
    if (laneGroupOf(to) >= store.groups() || laneGroupOf(from) >= store.groups()) return;
    ModulationOscillatorLanes& m = store[laneGroupOf(to)];
    ModulationOscillatorLanes& s = store[laneGroupOf(from)];
    const int32_t kt = laneIndexOf(to), kf = laneIndexOf(from);
    // Exchanged, not copied: with 0.1 in `to` and 0.4 in `from`, they end as 0.4 and 0.1. The
    // destination pointers stay put, since they belong to the lane group and not to a voice.
    exchangeLanes(m.phase, kt, s.phase, kf);
    for (Float4 ModulationOscillatorLanes::*field :
         {&ModulationOscillatorLanes::increment, &ModulationOscillatorLanes::pitch,
          &ModulationOscillatorLanes::phaseAmount, &ModulationOscillatorLanes::positionAmount,
          &ModulationOscillatorLanes::ringAmount, &ModulationOscillatorLanes::fmAmount,
          &ModulationOscillatorLanes::fmDepth})
        copyLane(m.*field, kt, s.*field, kf);
}

// Record ----------------------------------------------------------------------------------------------

bool ModulationOscillator::writeState(OV::GP::Stream& stream) const {
    stream.writeUInt32(recordVersion);
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        stream.writeInt32(selection[kind].load());
    return !stream.hasFailed();
}

bool ModulationOscillator::readState(OV::GP::Stream& stream) {
    (void)stream.readUInt32();
    // All four values are read before any is applied, so a stream that ends early changes no
    // selection.
    int32_t values[targetKinds];
    for (int32_t& value : values)
        value = stream.readInt32();
    if (stream.hasFailed()) return false;
    for (int32_t kind = 0; kind < targetKinds; ++kind)
        setSelection(kind, values[kind]);
    return true;
}

} // namespace OV::HALVION
