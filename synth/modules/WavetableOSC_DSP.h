// The synth's three wavetable oscillators as one module: per oscillator the selected wavetable (or a
// built-in special kind), the mode, the pitch, position and intensity slots, and the per-voice lane
// state the engine's oscillator kernels read and advance. Everything here is decided at control
// rate; the per-sample reading of the wavetable levels is the engine's.
//
// Threads: setMode, setWavetable, setStartPhase and section reads with an origin other than 2 run on
// editing or loading threads and touch only the stored selections, the changed word and the
// hand-over's producer side. Everything else runs on the audio thread (or while it is stopped) and
// neither locks nor allocates.
#pragma once

#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/OldEffectBase_DSP.h"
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

    // The phase offsets of the drift: a signed 32-bit generator state times this stays below 0.0025.
    static constexpr float driftScale = 1.164e-12f;

    // Hand-over block: pitch 1-3, position 1-3, intensity 1-3.
    using ReadData = SaturnReadData<9>;

    using Range = SaturnRange;

    // The per-voice state of one oscillator for one group of four voice lanes. The named fields are
    // what the module prepares and moves; the kernels own the meaning of the rest.
    struct LaneGroup {
        OV::DSP::Float4 phase;
        OV::DSP::Float4 phaseModInput; // written by the modulation oscillator's phase target
        OV::DSP::Float4 pitch{5.0f};
        OV::DSP::Float4 driftA;
        OV::DSP::Float4 driftB;
        OV::DSP::Float4 kindSlope;
        OV::DSP::Float4 kindThreshold;
        OV::DSP::Float4 position;
        OV::DSP::Float4 intensity;
        OV::DSP::Float4 ringModInput{1.0f}; // written by the modulation oscillator's ring target
        // s1-s5, the special kinds' start values of a lane (prepareSpecialLane); s3 is a lane mask.
        OV::DSP::Float4 special[5];
        OV::DSP::Float4 increment;
        OV::DSP::Float4 secondIncrement;
        OV::DSP::Float4 previousOutput;
        OV::DSP::Float4 phaseScale{1.0f};
        // The values only one kernel kind uses; a mode change resets those of the kind it leaves.
        OV::DSP::Float4 formantState[4];
        OV::DSP::Float4 bendState[4];
        OV::DSP::Float4 spectrumState[4]{1.0f, 1.0f, 1.0f, 1.0f};
        OV::DSP::Float4 positionModInput; // written by the modulation oscillator's position target
        // Two random-generator states per lane: the drift and the kernels' own noise.
        OV::DSP::Int4 generatorA;
        OV::DSP::Int4 generatorB;
        // Set while the group's phases lie in [-0.5, 0.5) (a special kind is selected).
        uint8_t specialPhase = 0;
    };

    struct Oscillator {
        Saturn pitch;
        Saturn position;
        Saturn intensity;
        // Stored by the editing side.
        int32_t mode = modeBendUp;
        int32_t kernelKind = kernelBend;
        int32_t wavetableId = 0;
        float startPhase = 0.0f;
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
        // Set while the modulation oscillator's position target points at this oscillator.
        uint8_t positionModulated = 0;
        const WavetableHeader* table = nullptr;
        LaneGroup lanes[laneGroups];
    };

    WavetableOSC();
    ~WavetableOSC() override = default;

    // Stores the engine, then init.
    void attach(EngineContext* owner);
    bool init() override;
    // Empties the started-lane range.
    void reset() override;
    // Restarts the drift countdown, so that the offsets next change at the second control tick.
    void setSampleRate() override;

    // Editing side. Each answers whether something was stored for the audio thread.
    bool setMode(int32_t oscillator, int32_t value, bool deferred);
    bool setWavetable(int32_t oscillator, int32_t value, bool deferred, bool fromParameter);
    // A phase that is not finite is ignored (the oscillator keeps its start phase); one beyond a
    // cycle either way is wrapped (startPhaseOf).
    void setStartPhase(int32_t oscillator, float x);

    // Audio side.
    // zeroPhases: restart mode (voices start at the start phases, the drift stands still);
    // otherwise, once after restart mode, random start phases and drift for every lane.
    void restartPhases(bool zeroPhases);
    // At the end of a voice start; `stolen`: the lane was taken from a sounding voice.
    void startVoice(int32_t lane, bool stolen);
    void prepareSpecialLane(int32_t oscillator, int32_t lane);
    void copyVoice(int32_t to, int32_t from);
    // At a voice start: the special-phase handling of the lane's group for the current selection.
    void resetLane(int32_t lane);
    // The control tick's update; answers whether anything changed.
    bool controlUpdate();
    // The control tick's drift refresh (while not in restart mode) and the preparation of the lanes
    // started since the previous tick.
    void refreshDrift();
    void prepareStartedLanes();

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
    // Control ticks left before the next drift refresh, and the count it reloads (the engine's).
    int32_t driftCountdown = 1;
    int32_t driftPeriod = 0;
    uint8_t randomizePending = 0;
    // Voice lanes started since the last control tick; empty while lastStartedLane is negative.
    int32_t firstStartedLane = 0;
    int32_t lastStartedLane = -1;
    uint8_t laneStarted[voiceLanes] = {};
    std::atomic<uint32_t> changed{0};
    uint32_t seed = 0;
    AtomicReader<WavetableOSC> reader;

private:
    bool validOscillator(int32_t i) const { return i >= 0 && i < oscillatorCount; }
    bool applyWavetable(int32_t i);
    void applyMode(int32_t i);
    void applySpecialPhase(Oscillator& o, int32_t group);
    void applyRanges(int32_t i);
    void clearLanes();
    // Stores a mode and an id read from a stream; answers the changed bits they need.
    uint32_t storeSelection(int32_t i, int32_t mode, int32_t id);
    void fillFromLive(ReadData& data) const;
    void markForRefresh(uint32_t bits, int32_t origin) const;
};

} // namespace OV::HALVION
