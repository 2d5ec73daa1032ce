// Wavetable oscillators: selections, ranges, the lanes' phases, drift and restarts in the engine's
// lane store, and records.
#include "synth/modules/WavetableOSC_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// Each call of the phase randomisation starts this many generator steps past the seed, so that the
// phases of consecutive calls do not continue one sequence.
constexpr uint64_t randomJump = 65536;

// The nine slots of a hand-over block are grouped by kind, not by oscillator: oscillator 1 has its
// pitch in slot 1, its position in slot 4 and its intensity in slot 7. fillFromLive, controlUpdate
// and both record functions index through these three helpers, so the layout must change in all
// three together.
constexpr int32_t pitchSlotIndex(int32_t i) {
    return i;
}
constexpr int32_t positionSlotIndex(int32_t i) {
    return 3 + i;
}
constexpr int32_t intensitySlotIndex(int32_t i) {
    return 6 + i;
}

} // namespace

// Maps ------------------------------------------------------------------------------------------------

int32_t WavetableOSC::kernelKindForMode(int32_t mode) {
    // The bend kind is the fallthrough: it serves the three bend modes (2, 3 and 4) and would also
    // take an unknown value, so callers check validMode before they store a mode.
    if (mode == modeFormant) return kernelFormant;
    if (mode == modeSpectrum) return kernelSpectrum;
    return kernelBend;
}

int32_t WavetableOSC::modeOffsetForKind(int32_t kind) {
    if (kind == kernelFormant) return -16;
    if (kind == kernelBend) return -32;
    return 0;
}

int32_t WavetableOSC::specialClassFor(int32_t id) {
    // Class 0 covers loaded wavetables and none, so the comparison has to include -1. For example
    // 3 and -1 give 0, -2 gives 1, and -3 or -8 gives 2.
    if (id >= noWavetable) return 0;
    if (id == firstSpecialKind) return 1;
    return 2;
}

WavetableOSC::Range WavetableOSC::pitchRange() {
    return {0.0f, 127.0f / 12.0f, -4.0f, 142.0f / 12.0f};
}

WavetableOSC::Range WavetableOSC::positionRange(int32_t id) {
    // Kind -3 is the one id whose position is centred on zero; loaded tables, none and the other
    // special kinds share the 0 to 1 range.
    if (id == -3) return {-0.5f, 1.0f, -0.5f, 0.5f};
    return {0.0f, 1.0f, 0.0f, 1.0f};
}

WavetableOSC::Range WavetableOSC::intensityRange(int32_t id, int32_t mode) {
    // The special kinds are decided before the mode is looked at, so a mode stored while one of
    // them is selected has no influence on the range.
    if (id == firstSpecialKind) return {-0.5f, 1.0f, -0.5f, 0.5f};
    if (id < noWavetable) return {0.0f, 1.0f, 0.0f, 1.0f};
    if (mode == modeBendBoth) return {-1.0f, 2.0f, -1.0f, 1.0f};
    if (mode == modeBendDown) return {0.0f, -1.0f, -1.0f, 0.0f};
    return {0.0f, 1.0f, 0.0f, 1.0f};
}

float WavetableOSC::kindThresholdFor(int32_t id) {
    // The index runs from 0 for id -8 to 4 for id -4. Kind -3 has no constant and leaves here with
    // 0, as do -2, none and loaded wavetables.
    if (id < lastSpecialKind || id > -4) return 0.0f;
    // The loader sets the constants of kinds -8 .. -4 in this order.
    return specialKindConstants[id - lastSpecialKind][0];
}

// Construction and life cycle ---------------------------------------------------------------------------

WavetableOSC::WavetableOSC(RandomSeeds& seeds) : seed(seeds.next()) {}

void WavetableOSC::attach(EngineContext* owner) {
    // The engine must be stored before init runs, because init binds the slots to it and asks it
    // for wavetable 0.
    engine = owner;
    init();
}

void WavetableOSC::markForRefresh(uint32_t bits, int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(bits, origin);
}

void WavetableOSC::attachLanes(int32_t oscillator, LaneView<OscillatorLanes> lanes) {
    if (validOscillator(oscillator)) oscillators[oscillator].store = lanes;
}

void WavetableOSC::attachShape(int32_t oscillator, OscillatorShape* shape) {
    if (!validOscillator(oscillator)) return;
    // A null shape detaches the oscillator: writeShape then returns at once and the selection
    // lives on in the applied fields alone.
    oscillators[oscillator].shape = shape;
    writeShape(oscillator);
}

void WavetableOSC::writeShape(int32_t i) {
    Oscillator& o = oscillators[i];
    if (!o.shape) return;
    OscillatorShape& shape = *o.shape;
    // Table, flags and position modulation are written on each call, even when the shape's mode
    // stays the same. The spectrum kind sets neither flag.
    shape.table = o.table;
    shape.flags = (o.appliedKernelKind & kernelFormant ? OscillatorShape::formantFlag : 0) |
                  (o.appliedKernelKind & kernelBend ? OscillatorShape::bendFlag : 0);
    shape.audioRatePosition = o.positionModulated;
    // Wavetables (and none) read tables, special kind -2 is the pulse-saw shape and kinds -3 to -8
    // the synced shape.
    const int32_t mode = o.specialClass == 1   ? OscillatorShape::modePulseSaw
                         : o.specialClass == 2 ? OscillatorShape::modeSynced
                                               : OscillatorShape::modeWavetable;
    // The mode kept in the shape itself tells whether the kernel mode changes. Without this
    // return, each table or mode change within the analog shapes would restart the analog state of
    // the sounding lanes.
    if (mode == shape.mode) return;
    const bool analog = mode != OscillatorShape::modeWavetable;
    shape.mode = mode;
    // The phases move before the restarts are served, since restartStartedLanes derives the analog
    // output and slave phase from the phase and handles just the oscillators whose specialPhase is
    // set.
    setPhaseRange(i, analog);
    if (analog && engine) {
        const int32_t voices = std::min(engine->voiceCount.load(), voiceLanes);
        for (int32_t v = 0; v < voices; ++v)
            requestRestart(v);
    }
}

void WavetableOSC::setPositionModulated(int32_t i, bool on) {
    if (!validOscillator(i)) return;
    oscillators[i].positionModulated = on ? 1 : 0;
    writeShape(i);
}

// Gives the hand-over's working block the audio side's current slot values, so that the next edit
// starts from what is playing. init and an audio-side section read use it.
void WavetableOSC::fillFromLive(ReadData& data) const {
    for (int32_t i = 0; i < oscillatorCount; ++i) {
        data.slots[pitchSlotIndex(i)].copyFrom(oscillators[i].pitch);
        data.slots[positionSlotIndex(i)].copyFrom(oscillators[i].position);
        data.slots[intensitySlotIndex(i)].copyFrom(oscillators[i].intensity);
    }
}

bool WavetableOSC::init() {
    // Wavetable 0 supplies a table to point at from the start, if the engine can find it. The
    // applied id still says none until a selection is applied.
    const Wavetable* first = engine && engine->findWavetable ? engine->findWavetable(0) : nullptr;
    for (int32_t i = 0; i < oscillatorCount; ++i) {
        Oscillator& o = oscillators[i];
        o.pitch.bind(engine, SaturnOwner::oscillatorPitch, i);
        o.pitch.setRange(pitchRange());
        o.position.bind(engine, SaturnOwner::oscillatorPosition, i);
        o.intensity.bind(engine, SaturnOwner::oscillatorIntensity, i);
        o.table = first ? first->header() : nullptr;
        o.appliedWavetableId = noWavetable;
        o.specialClass = 0;
        o.ignoreCoarseTune = 0;
        // Cleared directly rather than through setPhaseRange: the lanes are overwritten just
        // below, so there are no phases to convert, and drawPhases reads this flag to choose the
        // range it draws in.
        o.specialPhase = 0;
        o.kindThreshold = OV::DSP::Float4::zero();
        o.store.forEach([](OscillatorLanes& lanes) { lanes = OscillatorLanes{}; });
    }
    std::fill(std::begin(laneStarted), std::end(laneStarted), uint8_t{0});
    firstStartedLane = 0;
    lastStartedLane = -1;
    // Every lane starts afresh: all of them take the draw.
    randomizePending = 1;
    // With 0 sounding voices no lane is spared. The call also clears randomizePending, so the
    // module leaves init in random-phase mode with the drift running.
    drawPhases(0);
    reader.resetWorking([&](ReadData& data) { fillFromLive(data); });
    for (int32_t i = 0; i < oscillatorCount; ++i)
        writeShape(i);
    return true;
}

void WavetableOSC::reset() {
    firstStartedLane = 0;
    lastStartedLane = -1;
    std::fill(std::begin(laneStarted), std::end(laneStarted), uint8_t{0});
    // Phases and drift generator states are left out on purpose of the lanes' clearing here;
    // overwriting whole records, as init does, would lose them.
    for (Oscillator& o : oscillators)
        o.store.forEach([](OscillatorLanes& lanes) {
            lanes.previousOutput = lanes.previousPhaseModulation = lanes.slavePhase = Float4::zero();
            lanes.driftB = Float4::zero();
        });
}

void WavetableOSC::setSampleRate() {
    driftCountdown = 1;
}

// Editing side ----------------------------------------------------------------------------------------

bool WavetableOSC::setMode(int32_t oscillator, int32_t value, bool deferred) {
    if (!validOscillator(oscillator) || !validMode(value)) return false;
    Oscillator& o = oscillators[oscillator];
    if (value == o.mode.load()) return false;
    o.mode.store(value);
    o.kernelKind.store(kernelKindForMode(value));
    // Special kinds and none have no mode ranges: the stored mode applies with the next wavetable.
    if (o.wavetableId.load() < 0) return false;
    // The selection is stored before its bit is released, so the exchange in controlUpdate that
    // sees the bit also sees the value. For oscillator 1 the mode bit is 4, and with applyNow the
    // word gains 5.
    changed.fetch_or(modeChanged(oscillator) | (deferred ? 0u : applyNow), std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
    return true;
}

bool WavetableOSC::setWavetable(int32_t oscillator, int32_t value, bool deferred, bool fromParameter) {
    if (!validOscillator(oscillator)) return false;
    // Parameter value 85 becomes -2 and 91 becomes -8; 92 becomes -9 and is refused by the test
    // below. Values under 85 are wavetable indices and pass unchanged.
    if (fromParameter && value >= firstSpecialParameterValue) value = 83 - value;
    // Below the last special kind there is nothing to select.
    if (value < lastSpecialKind) return false;
    Oscillator& o = oscillators[oscillator];
    if (value == o.wavetableId.load()) return false;
    o.wavetableId.store(value);
    changed.fetch_or(idChanged(oscillator) | (deferred ? 0u : applyNow), std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
    return true;
}

float WavetableOSC::startPhaseOf(float x) {
    // Both ends of the interval pass through, so 1 stays 1. Beyond them the whole cycles go: 1.25
    // becomes 0.25, and -1.25 becomes 0.75 because floor gives -2.
    if (x >= -1.0f && x <= 1.0f) return x;
    return x - std::floor(x);
}

void WavetableOSC::setStartPhase(int32_t oscillator, float x) {
    // A voice starts at this phase, and the kernels turn a phase into a table index.
    if (!validOscillator(oscillator) || !std::isfinite(x)) return;
    oscillators[oscillator].startPhase.store(startPhaseOf(x));
}

// Selection on the audio side ---------------------------------------------------------------------------

void WavetableOSC::setPhaseRange(int32_t i, bool analog) {
    if (!validOscillator(i)) return;
    Oscillator& o = oscillators[i];
    // The flag records which range the phases are in, so a repeated call changes nothing. Flag and
    // phases must change together, as drawPhases and startVoice write new phases by the flag.
    if ((o.specialPhase != 0) == analog) return;
    o.specialPhase = analog ? 1 : 0;
    o.store.forEach([analog](OscillatorLanes& lanes) {
        if (analog) {
            lanes.phase = wrapHalf(lanes.phase);
        } else {
            // Adding 1 first makes the negative half positive: -0.25 becomes 0.75, while 0.25 goes
            // to 1.25 and floor brings it back to 0.25.
            const Float4 x = lanes.phase + 1.0f;
            lanes.phase = x - OV::DSP::floor(x);
        }
    });
}

// Works from the applied id and mode, not the stored ones, so the ranges match what the kernels
// play even if an editing thread has stored a newer selection meanwhile.
void WavetableOSC::applyRanges(int32_t i) {
    Oscillator& o = oscillators[i];
    o.pitch.setRange(pitchRange());
    o.position.setRange(positionRange(o.appliedWavetableId));
    o.intensity.setRange(intensityRange(o.appliedWavetableId, o.appliedMode));
}

bool WavetableOSC::applyWavetable(int32_t i) {
    Oscillator& o = oscillators[i];
    // The shared id is loaded once and the rest of the function uses this copy, so a store from
    // another thread halfway through cannot mix two selections. That store raises its own bit for
    // a later tick.
    o.appliedWavetableId = o.wavetableId.load();
    o.specialClass = specialClassFor(o.appliedWavetableId);
    // (The phases move into the special kinds' range when the kernels change mode, setPhaseRange.)
    if (o.specialClass != 0) o.kindThreshold = OV::DSP::Float4(kindThresholdFor(o.appliedWavetableId));

    // Every lane in use is looked at by the next preparation; lanes past the last one never are.
    const int32_t inUse = engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes - 1) : voiceLanes - 1;
    firstStartedLane = 0;
    // Widening the range sets no lane flags, and restartStartedLanes skips unflagged lanes. The
    // actual restarts are requested by writeShape, when the kernel mode turns analog.
    lastStartedLane = std::max(lastStartedLane, inUse);

    if (o.appliedWavetableId >= 0 && engine && engine->findWavetable) {
        // If the engine does not find the id, the previous table and tuning stay in place, so the
        // shape keeps the pointer it had.
        if (const Wavetable* table = engine->findWavetable(o.appliedWavetableId)) {
            o.table = table->header();
            engine->oscillatorTuning[i] = o.ignoreCoarseTune != 0 ? 0.0f : o.table->coarseTune;
        }
    }
    o.position.setRange(positionRange(o.appliedWavetableId));
    o.intensity.setRange(intensityRange(o.appliedWavetableId, o.appliedMode));
    // Comes after table and special class are settled, because the shape's table and kernel mode
    // are taken from them.
    writeShape(i);
    // Only wavetables and none have mode-dependent ranges.
    return o.specialClass == 0;
}

void WavetableOSC::applyMode(int32_t i) {
    Oscillator& o = oscillators[i];
    o.appliedMode = o.mode.load();
    o.intensity.setRange(intensityRange(o.appliedWavetableId, o.appliedMode));
    // (The kernels keep no state of their own per kind: nothing of the lanes to clear.)
    o.appliedKernelKind = o.kernelKind.load();
    o.modeOffsetPosition = 0;
    o.modeOffset = modeOffsetForKind(o.appliedKernelKind);
    writeShape(i);
}

bool WavetableOSC::controlUpdate() {
    // The plain load keeps the usual tick, where nothing was edited, free of an atomic write. The
    // exchange below then takes all the bits at once; a bit set after it waits for the next tick.
    if (changed.load(std::memory_order_relaxed) == 0) return false;
    const uint32_t old = changed.exchange(0, std::memory_order_acq_rel);
    if (old == 0) return false;

    // May be null: setMode and setWavetable raise bits without publishing a block, and then the
    // slots keep their live values.
    ReadData* block = reader.takeLatest();
    bool anyId = false;
    bool modeNeeded[oscillatorCount] = {};
    for (int32_t i = 0; i < oscillatorCount; ++i) {
        Oscillator& o = oscillators[i];
        if (block) {
            o.pitch.copyFrom(block->slots[pitchSlotIndex(i)]);
            o.position.copyFrom(block->slots[positionSlotIndex(i)]);
            o.intensity.copyFrom(block->slots[intensitySlotIndex(i)]);
            // A block carries the ranges its producer saw; the selection applied here decides them.
            applyRanges(i);
        }
        if (old & idChanged(i)) {
            anyId = true;
            // A newly applied wavetable, or none, needs its mode applied even without a mode bit,
            // since a mode chosen while a special kind was selected was stored without one.
            modeNeeded[i] = applyWavetable(i);
        }
    }
    // Done once, after the ids of all three oscillators are applied, so the binding sees the
    // complete new selection.
    if (anyId) rebindModulationTarget();
    for (int32_t i = 0; i < oscillatorCount; ++i) {
        Oscillator& o = oscillators[i];
        if ((old & modeChanged(i)) || modeNeeded[i]) applyMode(i);
        // The base values are set again under the ranges that the id and mode steps above have
        // settled, which is why this comes last in the loop.
        o.position.setBaseValue(o.position.baseValue());
        o.intensity.setBaseValue(o.intensity.baseValue());
    }
    if (block) {
        // The block goes back only after its slots have been copied out; it must not be touched
        // from here on.
        reader.recycle(block);
        markForRefresh(refreshModulation, originAnyThread);
    }
    return true;
}

// Phases, voices and lanes --------------------------------------------------------------------------------

void WavetableOSC::restartPhases(bool zeroPhases) {
    if (zeroPhases) {
        // The flag means restart mode while it is set: countDrift stops the drift, startVoice
        // applies the start phases, and the next call with zeroPhases false makes the one random
        // draw. Lane phases are not changed here.
        randomizePending = 1;
        for (Oscillator& o : oscillators)
            o.store.forEach([](OscillatorLanes& lanes) { lanes.driftA = lanes.driftB = Float4::zero(); });
        return;
    }
    if (!randomizePending) return;
    // Lanes below the voice count belong to sounding voices and keep their phases. Without an
    // engine the count is 0 and all lanes are redrawn.
    drawPhases(engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0);
}

void WavetableOSC::drawPhases(int32_t sounding) {
    // Every lane's draw is taken in turn, so a lane's phase does not depend on the voice count.
    uint32_t x = Lcg::advance(seed, randomJump);
    for (Oscillator& o : oscillators) {
        // Runs over the fixed number of groups, not those attached, and each group takes 12
        // generator steps: four phases, then four pairs of drift states. Reordering the draws
        // changes the phases that a given seed produces.
        for (int32_t g = 0; g < laneGroups; ++g) {
            float phase[4];
            uint32_t a[4], b[4];
            for (int32_t k = 0; k < 4; ++k) {
                x = Lcg::step(x);
                phase[k] = Lcg::unit(x);
                // For the analog shapes a draw of 0.75 becomes -0.25, while 0.5 and below stay as
                // drawn.
                if (o.specialPhase && phase[k] > 0.5f) phase[k] -= 1.0f;
            }
            for (int32_t k = 0; k < 4; ++k) {
                a[k] = x = Lcg::step(x);
                b[k] = x = Lcg::step(x);
            }
            // The skip stands after the draws so that a missing group still uses up its share of
            // the sequence.
            if (g >= o.store.groups()) continue;
            OscillatorLanes& lanes = o.store[g];
            for (int32_t k = 0; k < 4; ++k) {
                // With 6 voices sounding, group 0 is passed over whole and group 1 takes new
                // values in its last two lanes, 6 and 7.
                if (4 * g + k < sounding) continue;
                setLane(lanes.phase, k, phase[k]);
                setLane(lanes.drift[0], k, static_cast<int32_t>(a[k]));
                setLane(lanes.drift[1], k, static_cast<int32_t>(b[k]));
                // The generator states, each read as a signed draw, are the lane's first two drift
                // offsets (each below 0.0025 octave).
                setLane(lanes.driftA, k,
                        static_cast<float>(static_cast<int32_t>(a[k])) * OscillatorKernel::driftScale);
                setLane(lanes.driftB, k,
                        static_cast<float>(static_cast<int32_t>(b[k])) * OscillatorKernel::driftScale);
            }
        }
    }
    // The end of the sequence is the next call's seed, so successive draws differ. Clearing the
    // flag below ends restart mode, which lets the drift run again.
    seed = x;
    randomizePending = 0;
}

void WavetableOSC::requestRestart(int32_t lane) {
    if (lane < 0 || lane >= voiceLanes) return;
    // A negative last lane marks the empty range, whose first value of 0 must not enter the
    // minimum. Lanes 5 and then 2 give the range 2 to 5 with two flags set, so lanes 3 and 4 are
    // left alone.
    if (lastStartedLane < 0) {
        firstStartedLane = lane;
        lastStartedLane = lane;
    } else {
        firstStartedLane = std::min(firstStartedLane, lane);
        lastStartedLane = std::max(lastStartedLane, lane);
    }
    laneStarted[lane] = 1;
}

void WavetableOSC::startVoice(int32_t lane, bool stolen) {
    if (lane < 0 || lane >= voiceLanes) return;
    // Outside restart mode a stolen lane is not restarted: it plays on from its phase and analog
    // state, without a jump.
    if (!stolen || randomizePending) requestRestart(lane);
    if (randomizePending) {
        const int32_t k = laneIndexOf(lane);
        for (Oscillator& o : oscillators) {
            if (laneGroupOf(lane) >= o.store.groups()) continue;
            float v = o.startPhase.load();
            // The stored start phase is independent of the selected kind, so it is brought into
            // the analog range here: 0.75 is written as -0.25.
            if (o.specialPhase && v > 0.5f) v -= 1.0f;
            setLane(o.store[laneGroupOf(lane)].phase, k, v);
        }
    }
}

void WavetableOSC::restartStartedLanes() {
    const int32_t first = std::max(firstStartedLane, 0);
    const int32_t last = std::min(lastStartedLane, voiceLanes - 1);
    for (int32_t lane = first; lane <= last; ++lane) {
        // The range is just a bound for the search; the flag decides. It is cleared even if no
        // oscillator is in the analog range, so a later switch to an analog shape does not act on
        // an old request.
        if (!laneStarted[lane]) continue;
        laneStarted[lane] = 0;
        // The analog shapes start their output and slave phase from the lane's phase.
        for (Oscillator& o : oscillators)
            if (o.specialPhase && laneGroupOf(lane) < o.store.groups())
                OscillatorKernel::prepareSpecialLane(o.store[laneGroupOf(lane)], laneIndexOf(lane));
    }
    firstStartedLane = 0;
    lastStartedLane = -1;
}

void WavetableOSC::stepDrift() {
    for (int32_t g = 0; g < laneGroups; ++g)
        stepDrift(g);
}

void WavetableOSC::stepDrift(int32_t group) {
    // The engine's group count limits the work to groups in use; without an engine the limit is
    // all groups. The clamp keeps the index inside the lanes.
    const int32_t groups = engine ? std::clamp(engine->voiceGroupCount, 0, laneGroups) : laneGroups;
    if (group < 0 || group >= groups) return;
    for (int32_t i = 0; i < oscillatorCount; ++i) {
        // An oscillator that is switched off keeps its generators where they are and goes on from
        // there once it is on again.
        if (engine && engine->sourceOff[i]) continue;
        Oscillator& o = oscillators[i];
        if (group < o.store.groups()) OscillatorKernel::advanceDrift(o.store[group]);
    }
}

void WavetableOSC::copyVoice(int32_t to, int32_t from) {
    if (to < 0 || to >= voiceLanes || from < 0 || from >= voiceLanes || to == from) return;
    for (Oscillator& o : oscillators) {
        // Source and target may lie in different groups, and both must be attached; otherwise this
        // oscillator's lanes stay as they are.
        if (laneGroupOf(to) >= o.store.groups() || laneGroupOf(from) >= o.store.groups()) continue;
        moveOscillatorLane(o.store[laneGroupOf(to)], laneIndexOf(to), o.store[laneGroupOf(from)],
                           laneIndexOf(from));
    }
}

// Clears the same fields as reset, but for one group, so the voices sounding in other groups are
// not disturbed.
void WavetableOSC::startGroup(int32_t group) {
    if (group < 0 || group >= laneGroups) return;
    for (Oscillator& o : oscillators) {
        if (group >= o.store.groups()) continue;
        OscillatorLanes& lanes = o.store[group];
        lanes.previousOutput = lanes.previousPhaseModulation = lanes.slavePhase = Float4::zero();
        lanes.driftB = Float4::zero();
    }
}

// Records ---------------------------------------------------------------------------------------------

bool WavetableOSC::writeOscillatorSection(OV::GP::Stream& stream, Saturn* const amplitude[oscillatorCount]) {
    ReadData newest;
    const bool pending = reader.hasPending();
    // A block still waiting for the audio thread is newer than the live slots. Copying the working
    // values lets a state saved right after an edit contain that edit.
    if (pending) reader.readWorking([&](const ReadData& working) { newest.copyFrom(working); });
    bool ok = true;
    for (int32_t i = 0; i < oscillatorCount; ++i) {
        Oscillator& o = oscillators[i];
        if (pending) {
            // The ranges the slots will have once the stored selection is applied.
            const int32_t id = o.wavetableId.load();
            // This touches the local copy alone. The live slots get their ranges when
            // controlUpdate applies the selection.
            newest.slots[positionSlotIndex(i)].setRange(positionRange(id));
            newest.slots[intensitySlotIndex(i)].setRange(intensityRange(id, o.mode.load()));
        }
        SaturnData& pitch = pending ? newest.slots[pitchSlotIndex(i)] : o.pitch;
        SaturnData& position = pending ? newest.slots[positionSlotIndex(i)] : o.position;
        SaturnData& intensity = pending ? newest.slots[intensitySlotIndex(i)] : o.intensity;
        // The write stands before the && so that it runs even after an earlier failure; with the
        // operands swapped, later records would be left out of the stream.
        ok = pitch.writeState(stream) && ok;
        ok = position.writeState(stream) && ok;
        ok = intensity.writeState(stream) && ok;
        // Without an amplitude slot a default record is written in its place, so the section has
        // the same sequence of records either way.
        SaturnData placeholder;
        SaturnData& amp = amplitude && amplitude[i] ? static_cast<SaturnData&>(*amplitude[i]) : placeholder;
        ok = amp.writeState(stream) && ok;
        // Mode and id are the stored ones, not the applied ones, so a selection the audio thread
        // has yet to take up is saved too.
        stream.writeInt32(o.mode.load());
        stream.writeInt32(o.wavetableId.load());
    }
    return ok && !stream.hasFailed();
}

uint32_t WavetableOSC::storeSelection(int32_t i, int32_t mode, int32_t id) {
    Oscillator& o = oscillators[i];
    uint32_t bits = 0;
    // The id is stored first because the mode test below depends on it. Going from id 0 and mode 2
    // to id 3 and mode 5 in oscillator 0 gives 16 | 2 = 18; with id -3 instead, mode 5 is stored
    // but only bit 16 is returned.
    if (id >= lastSpecialKind && id != o.wavetableId.load()) {
        o.wavetableId.store(id);
        bits |= idChanged(i);
    }
    if (mode != o.mode.load()) {
        o.mode.store(mode);
        o.kernelKind.store(kernelKindForMode(mode));
        if (o.wavetableId.load() >= 0) bits |= modeChanged(i);
    }
    return bits;
}

bool WavetableOSC::readOscillatorSection(OV::GP::Stream& stream, int32_t origin,
                                         Saturn* const amplitude[oscillatorCount]) {
    bool ok = true;
    // Amplitude slots belong to the caller. When one is not passed in, its record is read into a
    // temporary so that the stream still advances to the mode and id.
    const auto readAmplitude = [&](int32_t i) {
        if (amplitude && amplitude[i]) return amplitude[i]->readState(stream, origin) != 0;
        SaturnData skipped;
        return skipped.readState(stream, origin) != 0;
    };

    if (origin == originAudio) {
        bool anyId = false;
        for (int32_t i = 0; i < oscillatorCount; ++i) {
            Oscillator& o = oscillators[i];
            ok = o.pitch.readState(stream, origin) != 0 && ok;
            ok = o.position.readState(stream, origin) != 0 && ok;
            ok = o.intensity.readState(stream, origin) != 0 && ok;
            ok = readAmplitude(i) && ok;
            const int32_t mode = stream.readInt32();
            const int32_t id = stream.readInt32();
            // Checked before storeSelection, so a bad pair is not stored. Reading stops here, and
            // oscillators handled earlier in the loop keep what they were given.
            if (stream.hasFailed() || !validMode(mode) || !validWavetableId(id)) {
                ok = false;
                break;
            }
            const uint32_t bits = storeSelection(i, mode, id);
            bool modeNeeded = (bits & modeChanged(i)) != 0;
            if (bits & idChanged(i)) {
                anyId = true;
                modeNeeded = applyWavetable(i) || modeNeeded;
            }
            // Under a special kind the mode stays stored only; applyWavetable asks for it when a
            // wavetable or none is applied later.
            if (modeNeeded && o.specialClass == 0) applyMode(i);
            // The slots were read before their id and mode were known, so their ranges are set
            // once more from the selection now applied.
            applyRanges(i);
        }
        if (anyId) rebindModulationTarget();
        // The loaded state supersedes whatever was still pending.
        reader.discardPending();
        // The editing side's working block is refilled from the live slots, so that its next edit
        // does not bring back values from before the load.
        reader.tryResetWorking([&](ReadData& data) { fillFromLive(data); });
        markForRefresh(refreshModulation, originAudio);
        return ok;
    }

    uint32_t bits = 0;
    // Shared by the publish below and by the path without a block. Besides the slots it reads the
    // amplitudes and stores modes and ids, so those take effect even when the slot values are
    // dropped.
    const auto readInto = [&](ReadData& node) {
        for (int32_t i = 0; i < oscillatorCount; ++i) {
            ok = node.slots[pitchSlotIndex(i)].readState(stream, origin) != 0 && ok;
            ok = node.slots[positionSlotIndex(i)].readState(stream, origin) != 0 && ok;
            ok = node.slots[intensitySlotIndex(i)].readState(stream, origin) != 0 && ok;
            ok = readAmplitude(i) && ok;
            const int32_t mode = stream.readInt32();
            const int32_t id = stream.readInt32();
            if (stream.hasFailed() || !validMode(mode) || !validWavetableId(id)) {
                ok = false;
                return;
            }
            bits |= storeSelection(i, mode, id);
        }
    };
    if (!reader.publish(readInto)) {
        // No block to carry the slots: the edit is lost, but the stream must still move past the
        // section so that the records after it are read in their places.
        ReadData scratch;
        readInto(scratch);
        ok = false;
    }
    // applyNow is set even if no mode or id differs: controlUpdate returns early on a zero word
    // and would leave the published slots untaken. The release comes after the publish, so the
    // audio thread finds the block when it sees the bit.
    changed.fetch_or(bits | applyNow, std::memory_order_release);
    markForRefresh(refreshSettings, origin);
    return ok;
}

} // namespace OV::HALVION
