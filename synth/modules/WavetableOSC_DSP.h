// The synth's three wavetable oscillators as one module: per oscillator the selected wavetable (or a
// built-in special kind), the mode, the pitch, position and intensity slots, and the voices' lanes
// the engine's oscillator kernels play, which the module works on in the engine's lane store through
// a view (start and random phases, the phase range of the analog shapes, drift, the lanes started
// since the last coefficient step, voice moves). Everything here is decided at control rate; the
// per-sample reading of the wavetable levels is the engine's.
//
// Threads: setMode, setWavetable, setStartPhase and section reads with an origin other than 2 run on
// editing or loading threads and touch only the stored selections, the changed word and the
// hand-over's producer side. Everything else runs on the audio thread (or while it is stopped) and
// neither locks nor allocates.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/LaneView_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/OscillatorKernels_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

struct WavetableHeader;

class WavetableOSC : public OV::DSP::OldEffectBase {
public:
    static constexpr int32_t oscillatorCount = 3;
    static constexpr int32_t laneGroups = EngineContext::laneGroups;
    static constexpr int32_t voiceLanes = EngineContext::voiceLanes;

    // Values of the mode menu (OSCn-MODE).
    static constexpr int32_t modeFormant = 1;
    static constexpr int32_t modeBendUp = 2;
    static constexpr int32_t modeBendBoth = 3; // "Bend -/+"
    static constexpr int32_t modeBendDown = 4;
    static constexpr int32_t modeSpectrum = 5;

    // Kernel kinds; each is one bit, naming the group of kernel values the kind uses.
    static constexpr int32_t kernelFormant = 1;
    static constexpr int32_t kernelBend = 2;
    static constexpr int32_t kernelSpectrum = 4;

    // Wavetable ids: 0 and up a loaded wavetable, -1 none, -2 to -8 the special kinds.
    static constexpr int32_t noWavetable = -1;
    static constexpr int32_t firstSpecialKind = -2;
    static constexpr int32_t lastSpecialKind = -8;
    // Parameter values from here on name the special kinds (85 becomes -2).
    static constexpr int32_t firstSpecialParameterValue = 85;

    // Bits of `changed`.
    static constexpr uint32_t applyNow = 1u;
    static constexpr uint32_t modeChanged(int32_t oscillator) { return 2u << oscillator; }
    static constexpr uint32_t idChanged(int32_t oscillator) { return 16u << oscillator; }

    // Hand-over block: pitch 1-3, position 1-3, intensity 1-3.
    using ReadData = SaturnReadData<9>;

    using Range = SaturnRange;

    struct Oscillator {
        Saturn pitch;
        Saturn position;
        Saturn intensity;
        // Stored by the editing side.
        OV::GP::Shared<int32_t> mode = modeBendUp;
        OV::GP::Shared<int32_t> kernelKind = kernelBend;
        OV::GP::Shared<int32_t> wavetableId = 0;
        OV::GP::Shared<float> startPhase = 0.0f;
        // Audio side.
        int32_t appliedMode = modeBendUp;
        int32_t appliedKernelKind = kernelBend;
        int32_t appliedWavetableId = noWavetable;
        // 0 wavetable or none, 1 kind -2, 2 kinds -3 to -8.
        int32_t specialClass = 0;
        int32_t modeOffset = -32;
        int32_t modeOffsetPosition = 0;
        // While non-zero the oscillator's tuning vector stays 0 whatever the table's coarse tune.
        int32_t ignoreCoarseTune = 0;
        // Set while the modulation oscillator's position target points at this oscillator
        // (setPositionModulated).
        uint8_t positionModulated = 0;
        // Set while the lanes' phases lie in [-0.5, 0.5), the range of the analog shapes (the special
        // kinds); clear while they lie in [0, 1).
        uint8_t specialPhase = 0;
        // The synced shapes' fixed threshold in every lane: the constant of special kinds -8 to -4, 0
        // for -3.
        OV::DSP::Float4 kindThreshold;
        const WavetableHeader* table = nullptr;
        // The voices' lanes in the engine's lane store.
        LaneView<OscillatorLanes> store;
        // What the kernels read of this oscillator (the engine's voice chain holds it): written here
        // whenever the table, the kernel kind, the special class or the position modulation changes.
        OscillatorShape* shape = nullptr;
    };

    // The seed comes from the counter of the engine the oscillators are built for.
    explicit WavetableOSC(RandomSeeds& seeds);
    ~WavetableOSC() override = default;

    // The lanes oscillator `oscillator` works on: group g's record `stride` bytes after group g-1's.
    void attachLanes(int32_t oscillator, LaneView<OscillatorLanes> lanes);
    // The shape oscillator `oscillator` writes for the kernels; written at once.
    void attachShape(int32_t oscillator, OscillatorShape* shape);
    // Stores the engine, then init.
    void attach(EngineContext* owner);
    // Starts every lane afresh and draws the random start phases and drift offsets.
    bool init() override;
    // Empties the started-lane range and clears the lanes' signal memories; the phases stay, so a
    // voice started later plays on from its lane's phase.
    void reset() override;
    // Restarts the drift countdown: the generators next step at the second coefficient step after it.
    void setSampleRate() override;

    // Editing side. Each answers whether something was stored for the audio thread.
    bool setMode(int32_t oscillator, int32_t value, bool deferred);
    bool setWavetable(int32_t oscillator, int32_t value, bool deferred, bool fromParameter);
    // A phase that is not finite is ignored (the oscillator keeps its start phase); one beyond a
    // cycle either way is wrapped (startPhaseOf).
    void setStartPhase(int32_t oscillator, float x);

    // Audio side.
    // zeroPhases: restart mode (voices start at the start phases; every lane's drift offsets are
    // cleared and stand still, so every voice plays in tune); otherwise, once after restart mode,
    // random start phases, drift generator states and drift offsets for the lanes no voice sounds in
    // (the engine's voice count and up): a sounding voice never jumps, a voice started later takes its
    // lane's phase and drift.
    void restartPhases(bool zeroPhases);
    // At the end of a voice start; `stolen`: the lane was taken from a sounding voice. In restart
    // mode the lane takes the start phases; a lane not stolen (or any in restart mode) restarts its
    // analog state at the next coefficient step.
    void startVoice(int32_t lane, bool stolen);
    // Adds a lane to the started-lane range.
    void requestRestart(int32_t lane);
    // Whether the lane restarts its analog state at the next coefficient step.
    bool restartRequested(int32_t lane) const {
        return lane >= 0 && lane < voiceLanes && lastStartedLane >= 0 && laneStarted[lane] != 0;
    }
    // Voice `from` moves into lane `to` (the voices' lanes exchange phases and drift generators).
    void copyVoice(int32_t to, int32_t from);
    // The first lane of a group comes into use: the group's signal memories start afresh (the
    // phases stay: they carry the start phases).
    void startGroup(int32_t group);
    // Moves oscillator i's phases into the range of its kernel mode (analog: [-0.5, 0.5)), when they
    // are not there yet.
    void setPhaseRange(int32_t i, bool analog);
    // The modulation oscillator's position target starts or stops pointing at oscillator i.
    void setPositionModulated(int32_t i, bool on);
    // Writes oscillator i's shape from its applied selection (the module does so whenever that
    // changes; a caller that sets the applied fields itself calls it after). A change of kernel mode
    // moves the phases between the two ranges ([0, 1) and [-0.5, 0.5)); into an analog shape the
    // lanes in use restart their analog state (output, slave phase) from their phases.
    void writeShape(int32_t i);
    // The control tick's update; answers whether anything changed.
    bool controlUpdate();
    // Coefficient stage: every driftPeriod + 1 steps (outside restart mode) the drift generators of
    // the oscillators that are on draw new targets, and the analog restart of the lanes started
    // since the previous step. (The tests of whether there is anything to do are inline: the render
    // runs them every step.)
    void refreshDrift() {
        if (countDrift()) stepDrift();
    }
    // refreshDrift in two halves, for a render that runs the coefficient steps group by group: the
    // count of one step (whether its drift draws), and the draw for one lane group.
    bool countDrift() {
        if (randomizePending) return false;
        if (driftCountdown != 0) {
            --driftCountdown;
            return false;
        }
        driftCountdown = driftPeriod;
        return true;
    }
    void stepDrift(int32_t group);
    void prepareStartedLanes() {
        if (lastStartedLane >= 0) restartStartedLanes();
    }

    // The oscillator section of the engine-state stream: for each oscillator its three slot
    // records, the record of its amplitude slot (the engine's, passed in), mode and wavetable id.
    bool writeOscillatorSection(OV::GP::Stream& stream, Saturn* const amplitude[oscillatorCount]);
    // Origin 2 applies everything at once and discards pending blocks; any other origin publishes a
    // hand-over block. True only when every slot record was read whole and every mode and id is one
    // the oscillators know (validMode, validWavetableId); an unknown one is stored nowhere.
    bool readOscillatorSection(OV::GP::Stream& stream, int32_t origin,
                               Saturn* const amplitude[oscillatorCount]);

    static int32_t kernelKindForMode(int32_t mode);
    static bool validMode(int32_t mode) { return mode >= modeFormant && mode <= modeSpectrum; }
    // A wavetable id the oscillators can hold: a loaded table's index, none or a special kind.
    static bool validWavetableId(int32_t id) { return id >= lastSpecialKind; }
    // The start phase a finite x stands for: x itself within one cycle either way (the stored
    // phases lie in -0.5 .. 1), else its fraction of a cycle in [0, 1).
    static float startPhaseOf(float x);
    static int32_t modeOffsetForKind(int32_t kind);
    static int32_t specialClassFor(int32_t id);
    static Range pitchRange();
    static Range positionRange(int32_t id);
    static Range intensityRange(int32_t id, int32_t mode);
    // The threshold constant of special kinds -8 to -4, else 0.
    static float kindThresholdFor(int32_t id);

    EngineContext* engine = nullptr;
    Oscillator oscillators[oscillatorCount];
    // Coefficient steps still to wait before the next drift step, and the count it reloads (the
    // engine's, from its rate): the generators step once every driftPeriod + 1 coefficient steps.
    int32_t driftCountdown = 1;
    int32_t driftPeriod = 0;
    uint8_t randomizePending = 0;
    std::atomic<uint32_t> changed{0};
    uint32_t seed = 0;
    AtomicReader<WavetableOSC> reader;

private:
    // Voice lanes started since the last coefficient step; empty while lastStartedLane is negative.
    int32_t firstStartedLane = 0;
    int32_t lastStartedLane = -1;
    uint8_t laneStarted[voiceLanes] = {};

    bool validOscillator(int32_t i) const { return i >= 0 && i < oscillatorCount; }
    bool applyWavetable(int32_t i);
    void applyMode(int32_t i);
    void applyRanges(int32_t i);
    // The random draw into lanes `sounding` and up (restartPhases).
    void drawPhases(int32_t sounding);
    void stepDrift();
    void restartStartedLanes();
    // Stores a mode and an id read from a stream; answers the changed bits they need.
    uint32_t storeSelection(int32_t i, int32_t mode, int32_t id);
    void fillFromLive(ReadData& data) const;
    void markForRefresh(uint32_t bits, int32_t origin) const;
    // After an id change: the modulation oscillator binds its position target again (kind -3 has no
    // position). Defined beside the modulation oscillator's bindings, in ModulationOscillator_DSP.cpp:
    // the oscillators need nothing else of it.
    void rebindModulationTarget() const;
};

} // namespace OV::HALVION
