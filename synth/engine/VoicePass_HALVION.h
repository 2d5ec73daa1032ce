// The voice pass of the block render: the lane groups' frames of one run of outputs at the
// oversampled rate, stage by stage in the order of the voice chain: modulation oscillator,
// oscillators, noise, mix and feedback, filters and insert chain, output gains into the run's sums.
//
// - RunPlan: the frames of the outputs up to the next control tick (or the run's limits) and the
//   ramp steps that fall inside them, with the gains r0 .. r2 after each.
// - VoiceBlock: what the render sets up once per block (rate, noise table, saturator, switches),
//   and the coefficient stage of a group.
// - VoiceRun: what stays put over a run (the chain's records, switches, taps, the insert chain's
//   slots and set-ups) in locals: the kernels' vector stores may alias any memory, so values read
//   through the engine would be read again after each of them.
// - VoicePass<width, groups>: a few lane groups through all the frames of the run. Their lane
//   records stay in the first-level cache across the frames (the records of all groups do not
//   fit), and the long dependency chains of one group's oscillators and filters overlap with the
//   next group's. The groups are independent; the sums across groups follow per frame, summed in
//   group order. `width` is the vector path (4, 8 or 16 lanes: the wide paths run the filters and
//   delay inserts of the pass's groups side by side in wide records), `groups` the pass's groups,
//   a compile-time count for a full pass (partialPass: fewer, counted at run time).
// - renderVoicePasses: the run's passes over the groups in use, on the chain's vector path.
//
// Audio thread only, included by the render alone: everything here is inline, so that the vector
// path entries (runWithAvx2, runWithAvx512) compile the kernels for their instructions.
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/modules/ConstantTable_DSP.h"

#include <algorithm>
#include <array>
#include <new>
#include <type_traits>
#include <utility>

namespace OV::HALVION {

using OV::DSP::broadcastLane;
using OV::DSP::Float4;
using OV::DSP::Int4;

// Oversampled frames per output at most (the largest factor the engine uses), and the frames and
// outputs one run of outputs may cover (a run also ends before the next control tick, so engine blocks
// of up to 64 outputs render their voices in one run per tick).
constexpr int32_t maxFramesPerOutput = 4;
constexpr int32_t maxRunFrames = 256;
constexpr int32_t maxRunOutputs = 64;

// An array left unset when made (its values' constructors do not run): for the arrays the render
// writes before it reads, so that making them once per block or per pass stores nothing.
template <class T, int32_t n> struct UnsetArray {
    union {
        T values[n];
    };
    UnsetArray() {}
    operator T*() { return values; }
    operator const T*() const { return values; }
};

// Lane groups that go through the frames of a pass together.
constexpr int32_t groupsPerPass = 4;
// On AVX-512 two passes' groups go through the frames together where there are enough of them: the
// filters then run on two sixteen-lane records, whose serial chains through the frame are independent
// (one record would wait out its chain every frame), and the other kernels have twice the groups'
// independent work to overlap.
constexpr int32_t maxGroupsPerPass = 2 * groupsPerPass;
// The group count of a pass with fewer than groupsPerPass groups, counted at run time.
constexpr int32_t partialPass = 0;

// The vector width a pass runs at (VoiceChain::vectorPath).
template <int width> struct PathWidth { static constexpr int value = width; };

// The filters of a full pass on the wide paths: the pass's groups side by side in wide records (group
// h of a record in its lanes 4h .. 4h + 3), loaded at the pass's start, their inputs again after each
// ramp step's coefficient stage and their filter FM per frame, and their states stored back at the
// pass's end. The comb (per-group delay lines) stays on the group records.
template <int width, int32_t groups = groupsPerPass> struct WideFilters {
    using W = OV::DSP::FloatN<width>;
    static constexpr int32_t perRecord = width / 4;
    static constexpr int32_t records = groups / perRecord;

    FilterLanesOf<W> lanes[2][records];
    FilterSetupOf<W> setups[2];
    bool on[2] = {false, false};

    static constexpr auto join = [](auto& wide, const auto&... group) {
        wide = std::remove_reference_t<decltype(wide)>::fromGroups(group...);
    };
    static constexpr auto split = [](const auto& wide, auto&... group) {
        int h = 0;
        ((group = wide.group(h++)), ...);
    };

    void start(VoiceGroup* pass, const FilterSetup* const setup[2]) {
        for (int32_t n = 0; n < 2; ++n) {
            on[n] = setup[n]->kind != FilterKind::none && setup[n]->kind != FilterKind::comb;
            if (!on[n]) continue;
            FilterSetupOf<W>& s = setups[n];
            const FilterSetupOf<Float4>& four = *setup[n];
            s.kind = four.kind;
            auto widen = [](W& wide, Float4 x) {
                for (int32_t h = 0; h < perRecord; ++h)
                    wide.setGroup(h, x);
            };
            for (int32_t k = 0; k < 5; ++k)
                widen(s.weights[k], four.weights[k]);
            widen(s.feedbackHighpass, four.feedbackHighpass);
            widen(s.acidA, four.acidA);
            widen(s.acidB, four.acidB);
            widen(s.dcCoefficient, four.dcCoefficient);
            widen(s.combPole, four.combPole);
            for (int32_t r = 0; r < records; ++r)
                each(r, pass, n, [](auto& wide, auto&... group) {
                    FilterLanesOf<W>::eachInput(join, wide, group...);
                    FilterLanesOf<W>::eachState(join, wide, group...);
                });
        }
    }
    // After a coefficient stage: the filters whose coefficients it computed in some group (bit n for
    // filter n); the others' inputs are those already loaded.
    void loadInputs(VoiceGroup* pass, uint32_t computed) {
        for (int32_t n = 0; n < 2; ++n)
            if (on[n] && (computed >> n & 1u) != 0)
                for (int32_t r = 0; r < records; ++r)
                    each(r, pass, n, [](auto& wide, auto&... group) {
                        FilterLanesOf<W>::eachInput(join, wide, group...);
                    });
    }
    // The modulation oscillator writes filter FM into the group records every frame.
    void loadFm(const VoiceGroup* pass) {
        for (int32_t n = 0; n < 2; ++n)
            if (on[n])
                for (int32_t r = 0; r < records; ++r)
                    [&]<size_t... h>(std::index_sequence<h...>) {
                        lanes[n][r].fm = W::fromGroups(pass[r * perRecord + h].filters[n].fm...);
                    }
        (std::make_index_sequence<perRecord>{});
    }
    void finish(VoiceGroup* pass) {
        for (int32_t n = 0; n < 2; ++n)
            if (on[n])
                for (int32_t r = 0; r < records; ++r)
                    each(r, pass, n, [](auto& wide, auto&... group) {
                        FilterLanesOf<W>::eachState(split, wide, group...);
                    });
    }

private:
    // visit(record r of filter n, the filter's records of the record's groups ...).
    template <class Visit> void each(int32_t r, VoiceGroup* pass, int32_t n, Visit visit) {
        [&]<size_t... h>(std::index_sequence<h...>) {
            visit(lanes[n][r], static_cast<FilterLanesOf<Float4>&>(pass[r * perRecord + h].filters[n])...);
        }
        (std::make_index_sequence<perRecord>{});
    }
};
template <int32_t groups> struct WideFilters<4, groups> {};

// The delay inserts of a pass: the lines of the pass's groups side by side in wide records (group h of
// a record in its lanes 4h .. 4h + 3; one group a record on the four-lane path), taken with their write
// states at the pass's start and the write states put back at its end, and the delays and dry/wet
// amounts of the coefficient stage, loaded then and after each ramp step's stage. An insert at two
// chain positions, or in the feedback path as well, writes through its one record, so its lines in
// chain order. `records`: the pass's records (fewer than `groups` in a partial four-lane pass).
template <int width, int32_t groups = groupsPerPass> struct WideDelays {
    static constexpr int lanes = width;
    using W = OV::DSP::FloatN<width>;
    using I = OV::DSP::IntN<width>;
    static constexpr int32_t perRecord = width / 4;
    static constexpr int32_t records = groups / perRecord;

    // What the kernel reads of a record, together (one address per record in the frame's loop).
    struct Record {
        LaneDelay::LaneDelayGroups<width> lines;
        I delay;
        W fraction, amount;
    };
    // Set by `start` for the inserts that are on (left unset when made: a pass makes them every time).
    UnsetArray<Record, records> record[2];
    bool on[2] = {false, false};

    template <class Count> void start(VoiceGroup* pass, const InsertSetup* const setup[2], Count records) {
        for (int32_t n = 0; n < 2; ++n) {
            on[n] = setup[n]->kind == InsertKind::delay;
            if (!on[n]) continue;
            for (int32_t r = 0; r < records; ++r)
                [&]<size_t... h>(std::index_sequence<h...>) {
                    record[n][r].lines.take(pass[r * perRecord + h].inserts[n].line...);
                }
            (std::make_index_sequence<perRecord>{});
        }
        loadInputs(pass, records);
    }
    template <class Count> void finish(Count records) {
        for (int32_t n = 0; n < 2; ++n)
            if (on[n])
                for (int32_t r = 0; r < records; ++r)
                    record[n][r].lines.putBack();
    }
    // After a coefficient stage.
    template <class Count> void loadInputs(const VoiceGroup* pass, Count records) {
        for (int32_t n = 0; n < 2; ++n)
            if (on[n])
                for (int32_t r = 0; r < records; ++r)
                    [&]<size_t... h>(std::index_sequence<h...>) {
                        const InsertLanes* const group[perRecord] = {&pass[r * perRecord + h].inserts[n]...};
                        Record& d = record[n][r];
                        d.delay = LaneDelay::heldDelay(
                            d.lines, LaneDelay::joinGroups<width>(OV::DSP::truncateToInt(group[h]->c[0])...));
                        d.fraction = LaneDelay::joinGroups<width>(group[h]->c[1]...);
                        d.amount = LaneDelay::joinGroups<width>(group[h]->amount...);
                    }
        (std::make_index_sequence<perRecord>{});
    }
};
// The lanes of a delay record on a path: eight on AVX-512 too. Sixteen-lane records measured slower
// there than the four-lane kernel (putting four groups' rows and write states together and apart
// again costs more than the arithmetic the record shares); records of eight are not.
template <int width> constexpr int delayRecordLanes = width > 8 ? 8 : width;

// What the wide paths keep per pair of lane groups over a pass's frames: the frame's sources
// (oscillators 1-3, noise; source n of groups 2p and 2p + 1 side by side, group 2p in lanes 0 .. 3), so
// that the eight-lane kernels store a pair's samples and the mix reads them back as one vector each,
// not as two halves and a join, and the oscillators' states (OscillatorPairState). The four-lane
// path keeps none: its frame would have to be aligned for them.
template <int width, int32_t groups> struct PairRecords {
    struct alignas(32) Sources {
        float lanes[4][8];
    };
    UnsetArray<Sources, groups / 2> sources;
    UnsetArray<OscillatorPairState, groups / 2> oscillators[3];
};
template <int32_t groups> struct PairRecords<4, groups> {};

// The voice part of a ramp step inside a run of outputs: the first frame it comes before, whether the
// drift draws at it, and the gains r0 .. r2 after it.
struct RunRampStep {
    int32_t frame;
    bool drift;
    Float4 gains[3];
};

// The routing gains the voice pass mixes with, from the gain ramps r0 .. r2.
struct MixGains {
    Float4 toFilter1[4], toFilter2[4];
    Float4 feedbackTo1, feedbackTo2, mix1, mix2;

    MixGains(const Float4& r0, const Float4& r1, const Float4& r2)
        : toFilter1{broadcastLane<0>(r0), broadcastLane<2>(r0), broadcastLane<0>(r1), broadcastLane<2>(r1)},
          toFilter2{broadcastLane<1>(r0), broadcastLane<3>(r0), broadcastLane<1>(r1), broadcastLane<3>(r1)},
          feedbackTo1(broadcastLane<0>(r2)), feedbackTo2(broadcastLane<1>(r2)), mix1(broadcastLane<2>(r2)),
          mix2(broadcastLane<3>(r2)) {}
};

// The outputs of a run: their oversampled frames and the ramp steps inside them. A ramp step falls
// `untilRamp` outputs on and every `rampPeriod` after; the drift draws at the steps it counts.
struct RunPlan {
    int32_t outputs = 1;
    int32_t frames = 0;
    int32_t stepCount = 0;
    UnsetArray<RunRampStep, maxRunOutputs> steps;

    // `limit` outputs at most from one of `firstFrames` frames; the ring tells the frames before
    // each further output.
    void plan(HalvionAudio& engine, int32_t limit, int32_t firstFrames, int32_t untilRamp,
              int32_t rampPeriod) {
        const Decimator& ring = engine.voiceChain().ring;
        const GainSmoother& gains = engine.gains();
        Float4 r0 = gains.gains(0), r1 = gains.gains(1), r2 = gains.gains(2);
        int32_t nextRamp = untilRamp;
        stepCount = 0;
        outputs = 1;
        frames = firstFrames;
        while (outputs < limit) {
            const int32_t next = std::min(ring.framesBeforeOutput(outputs), maxFramesPerOutput);
            if (frames + next > maxRunFrames) break;
            if (outputs == nextRamp) {
                RunRampStep& step = steps[stepCount++];
                step.frame = frames;
                step.drift = engine.wavetableOscillators().countDrift();
                r0 += gains.increments(0);
                r1 += gains.increments(1);
                r2 += gains.increments(2);
                step.gains[0] = r0;
                step.gains[1] = r1;
                step.gains[2] = r2;
                nextRamp += rampPeriod;
            }
            frames += next;
            ++outputs;
        }
    }
};

// The summed voice frames of a run, rendered ahead of the outputs' ring writes.
struct RunSums {
    UnsetArray<Float4, maxRunFrames> left, right, bypass;
};

// The noise table read at the group's increment: the whole part of the position advances the index,
// which wraps at the table length; linear interpolation to the next sample (the table's guard after
// its end makes the wrap seamless).
inline Float4 noiseSample(NoiseOsc::LaneGroup& lanes, Float4 increment,
                          const NoiseOsc::TableDescriptor& table) {
    lanes.readFraction += increment;
    const Float4 whole = OV::DSP::floor(lanes.readFraction);
    lanes.readFraction -= whole;
    const Int4 length = table.length;
    Int4 index = lanes.readIndex + OV::DSP::truncateToInt(whole);
    // A step is far below the table length, so one subtraction wraps it.
    index = index - (OV::DSP::bitsAsInt(index > length - Int4(1)) & length);
    index = OV::DSP::max(index, Int4(0));
    lanes.readIndex = index;
    const Float4 a = gatherLanes(table.samples, index);
    const Float4 b = gatherLanes(table.samples, index + Int4(1));
    return a + (b - a) * lanes.readFraction;
}

// Copies the section smoothers' current values of group g into the kernels' lane records.
inline void HalvionAudio::loadSectionInputs(int32_t g) {
    VoiceGroup& group = chain.groups[g];
    auto value = [g](const auto& smoother, int32_t k) { return smoother.output(g, k).currentValue(); };
    for (int32_t n = 0; n < 3; ++n) {
        OscillatorLanes& o = group.oscillators[n];
        o.pitch = value(oscSmoother, n) + pitchOffset;
        o.position = value(oscSmoother, 3 + n);
        // The third parameter is the bend amount, the formant amount and the pulse threshold; the
        // synced shapes take it as the sync amount and their kind's fixed threshold.
        o.shape = value(oscSmoother, 6 + n);
        o.intensity = chain.oscillators[n].mode == OscillatorShape::modeSynced
                          ? wavetableOsc.oscillators[n].kindThreshold
                          : o.shape;
    }
    for (int32_t n = 0; n < 4; ++n)
        group.amplitude[n] = value(ampSmoother, n);
    group.feedbackAmount = value(ampSmoother, 4);
    group.ampGain = value(ampSmoother, 5);
    for (int32_t n = 0; n < 2; ++n) {
        FilterLanes& f = group.filters[n];
        f.cutoff = value(filterSmoother, n);
        f.second = value(filterSmoother, 2 + n);
        f.resonance = value(filterSmoother, 4 + n);
        group.inserts[n].amount = value(insertSmoother, n);
        group.inserts[n].drive = value(insertSmoother, 2 + n);
    }
    ModulationOscillatorLanes& m = group.modulation;
    m.pitch = value(modSmoother, 0);
    m.ringAmount = value(modSmoother, 1);
    m.phaseAmount = value(modSmoother, 2);
    m.positionAmount = value(modSmoother, 3);
    m.fmAmount = value(modSmoother, 4);
    group.noisePitch = value(noiseXFadesSmoother, 0);
    group.serialGain = value(noiseXFadesSmoother, 1);
    group.parallelGain = value(noiseXFadesSmoother, 2);
    group.mixGain[0] = value(noiseXFadesSmoother, 3);
    group.mixGain[1] = value(noiseXFadesSmoother, 4);
    group.bypassGain = value(masterSmoother, 0);
    group.panLeft = value(masterSmoother, 1);
    group.panRight = value(masterSmoother, 2);
}

// What the render sets up once per block, and the coefficient stage of one lane group.
struct VoiceBlock {
    HalvionAudio& engine;
    VoiceChain& c;
    const SampleRateConstants& rate;
    const NoiseOsc::TableDescriptor& noiseTable;
    const bool noiseOn;
    const FBSaturatorKernel saturator;
    const Float4 feedbackDc, feedbackRelease;
    const bool modulationOn;

    explicit VoiceBlock(HalvionAudio& e)
        : engine(e), c(e.voiceChain()), rate(*e.activeRate), noiseTable(e.noise().tableDescriptor),
          noiseOn(!e.sourceOff[3] && noiseTable.samples != nullptr && noiseTable.length.lane(0) > 0),
          saturator(e.saturator().coefficients), feedbackDc(e.saturator().dcCoefficient),
          feedbackRelease(e.saturator().levelRelease), modulationOn(!e.modOscillatorOff()) {}

    // Bit n of the answer: filter n's coefficients were computed (they changed or may have); bit 2: the
    // inserts' were. The inputs from the section smoothers are taken (and what follows from them
    // alone computed) only when they may have moved. The filters' coefficients follow from their
    // inputs, kind and rate alone (the kinds are among the settings that make every group take its
    // inputs), but the comb's also from its lines' delay limits, so it takes them at every step, as
    // the oscillators take their control values (their pitch drifts).
    // `inputsMoved`: the group's inputs may have moved (HalvionAudio::takeCoefficientInputs).
    // `width`: the lanes of the pass that runs it (the wide passes' ramp steps are compiled for their
    // instructions).
    // The oscillators' control update is not part of it: a caller runs oscillatorControl over its
    // groups after their coefficient stages.
    template <int width = 4> uint32_t coefficients(int32_t g, bool inputsMoved) const {
        VoiceGroup& group = c.groups[g];
        if (inputsMoved) engine.loadSectionInputs(g);
        uint32_t computed = 0;
        for (int32_t n = 0; n < 2; ++n) {
            const FilterSetup& setup = engine.filters().filters[n].setup;
            if (setup.kind != FilterKind::none && (inputsMoved || setup.kind == FilterKind::comb) &&
                FilterKernel::updateCoefficients(group.filters[n], setup, rate))
                computed |= 1u << n;
        }
        if (!inputsMoved) return computed;
        // The noise table is read at its own 44.1 kHz rate, transposed by the noise pitch.
        if (noiseOn) group.noiseIncrement = exp2Ratio(group.noisePitch) * rate.ratio44100;
        if (modulationOn) {
            ModulationOscillatorLanes& m = group.modulation;
            m.increment = exp2Pitch(m.pitch, rate.inverseRate);
            m.fmDepth = m.fmAmount * m.fmAmount * rate.twoPiOverRate * 7500.0f;
        }
        for (int32_t n = 0; n < 2; ++n)
            if (engine.insert(n).setup.kind != InsertKind::none)
                InsertKernel::updateCoefficients(group.inserts[n], engine.insert(n).setup, rate);
        return computed | 4u;
    }
    // coefficients for `count` groups from g0, group g0 + k's inputs moved if bit k of `moved` is set;
    // the answer is the union of theirs. A group whose inputs rest computes nothing there but a comb
    // filter's coefficients, so without a comb filter only the groups whose inputs moved are looked at.
    template <int width = 4> uint32_t sectionCoefficients(int32_t g0, int32_t count, uint32_t moved) const {
        const bool comb = engine.filters().filters[0].setup.kind == FilterKind::comb ||
                          engine.filters().filters[1].setup.kind == FilterKind::comb;
        if (moved == 0 && !comb) return 0;
        uint32_t computed = 0;
        for (int32_t k = 0; k < count; ++k)
            computed |= coefficients<width>(g0 + k, (moved >> k & 1u) != 0);
        return computed;
    }
    // The oscillators' control update of `count` groups from g0, group g0 + k's inputs moved if bit k
    // of `moved` is set: oscillator by oscillator, so that each shape is looked at once. The records
    // are addressed from a copy of the groups' address (a store to a record could otherwise be taken
    // to change the chain's, and the address be computed again for each group).
    template <int width = 4> void oscillatorControl(int32_t g0, int32_t count, uint32_t moved) const {
        VoiceGroup* const groups = c.groups + g0;
        for (int32_t n = 0; n < 3; ++n)
            if (!engine.sourceOff[n])
                OscillatorKernel::updateControlGroups<width>(
                    c.oscillators[n], rate, count, moved,
                    [groups, n](int32_t k) -> OscillatorLanes& { return groups[k].oscillators[n]; });
    }
    // sectionCoefficients and oscillatorControl of the first `count` groups, as the run start takes
    // them; on the wide paths compiled for AVX2, as their ramp steps are (the same arithmetic).
    void runStartCoefficients(int32_t count, uint32_t moved) const {
        if (c.vectorPath() == VectorPath::fourLanes)
            runStartCoefficientsOf<4>(count, moved);
        else
            runStartCoefficientsAvx2(count, moved);
    }
    __attribute__((noinline, target("avx2"), flatten)) void runStartCoefficientsAvx2(int32_t count,
                                                                                     uint32_t moved) const {
        runStartCoefficientsOf<8>(count, moved);
    }
    template <int width> void runStartCoefficientsOf(int32_t count, uint32_t moved) const {
        sectionCoefficients<width>(0, count, moved);
        oscillatorControl<width>(0, count, moved);
    }
};

// What stays put over a run of outputs.
struct VoiceRun {
    const VoiceBlock& block;
    const RunPlan& plan;
    RunSums& sums;
    VoiceGroup* const groups;
    const bool oscillatorOn[3];
    // The oscillators' kernel variants (their shapes stay put over the run).
    const int32_t oscillatorVariant[3];
    const int32_t bypassIndex;
    const float* const feedbackTap;
    float* const taps[4];
    // The insert at each chain position (-1 for none or an insert of kind "None") and the inserts'
    // and filters' set-ups.
    int32_t insertAt[HalvionAudio::insertChainLength];
    const InsertSetup* const insertSetups[2];
    const FilterSetup* const filterSetups[2];
    // The insert in the feedback path, if there is one.
    int32_t feedbackInsert;
    const InsertSetup* feedbackSetup;

    VoiceRun(const VoiceBlock& b, const RunPlan& p, RunSums& s)
        : block(b), plan(p), sums(s),
          groups(b.c.groups), oscillatorOn{!b.engine.sourceOff[0], !b.engine.sourceOff[1],
                                           !b.engine.sourceOff[2]},
          oscillatorVariant{OscillatorKernel::variantOf(b.c.oscillators[0]),
                            OscillatorKernel::variantOf(b.c.oscillators[1]),
                            OscillatorKernel::variantOf(b.c.oscillators[2])},
          bypassIndex(b.engine.bypassSourceSelected() & 3),
          feedbackTap(b.engine.feedbackTapSelected()), taps{b.engine.feedbackTap(0), b.engine.feedbackTap(1),
                                                            b.engine.feedbackTap(2), b.engine.feedbackTap(3)},
          insertSetups{&b.engine.insert(0).setup, &b.engine.insert(1).setup},
          filterSetups{&b.engine.filters().filters[0].setup, &b.engine.filters().filters[1].setup} {
        for (int32_t k = 0; k < HalvionAudio::insertChainLength; ++k) {
            const int32_t n = b.engine.insertAt(k);
            insertAt[k] = n >= 0 && insertSetups[n]->kind != InsertKind::none ? n : -1;
        }
        feedbackInsert = b.engine.insertAt(positionIndex(ChainPosition::feedbackLoop));
        feedbackSetup = insertAt[positionIndex(ChainPosition::feedbackLoop)] >= 0
                            ? insertSetups[feedbackInsert]
                            : nullptr;
    }
};

// A few lane groups of the run through all its frames, stage by stage over those groups. The ramp
// steps inside the run go with the groups: before the step's first frame each group of the pass
// takes its voice part of the step and its coefficient stage, so the records stay where the frames
// use them.
template <int width, int32_t groups> class VoicePass {
public:
    // The pass's group count: a compile-time constant for a full pass, so that the loops over its
    // groups have a fixed length.
    using Count = std::conditional_t<groups == partialPass, int32_t, std::integral_constant<int32_t, groups>>;
    static constexpr int32_t maxGroups = groups == partialPass ? groupsPerPass : groups;
    static_assert(width == 4 || groups != partialPass, "the wide paths take full passes only");
    // The stages from the mix to the output run on records of V: on the four-lane path a record is a
    // group (its own record, read in place), on the wide paths the values of `perRecord` groups side
    // by side (group h of record r in its lanes 4h .. 4h + 3, the pass's group r * perRecord + h), with
    // the groups' gains, saturator memories and the states of the inserts that run on states
    // (InsertKernel::runsOnState) joined into pass-local records.
    using V = OV::DSP::FloatN<width>;
    static constexpr int32_t perRecord = width / 4;
    static constexpr int32_t maxRecords = maxGroups / perRecord;
    // The records the wide paths join (the four-lane path keeps none: its records are the groups').
    static constexpr int32_t joinedRecords = width > 4 ? maxRecords : 1;
    // The feedback of all records before their mix on the wide paths (the mix's loop then holds fewer
    // records' values at once); on the four-lane path each group's as it is mixed, unless an insert
    // in the feedback path takes them all first.
    static constexpr bool feedbackFirst = width > 4;

    VoicePass(const VoiceRun& r, int32_t firstGroup, Count groupCount)
        : run(r), block(r.block), g0(firstGroup), count(groupCount), pass(r.groups + firstGroup),
          gains(block.engine.gains().gains(0), block.engine.gains().gains(1), block.engine.gains().gains(2)),
          feedbackAt(r.feedbackTap ? r.feedbackTap + 4 * firstGroup : nullptr),
          tapAt{r.taps[0] + 4 * firstGroup, r.taps[1] + 4 * firstGroup, r.taps[2] + 4 * firstGroup,
                r.taps[3] + 4 * firstGroup},
          insertSetups{r.insertSetups[0], r.insertSetups[1]},
          bypassIndex(r.bypassIndex), oscillatorOn{r.oscillatorOn[0], r.oscillatorOn[1], r.oscillatorOn[2]},
          oscillatorVariant{r.oscillatorVariant[0], r.oscillatorVariant[1], r.oscillatorVariant[2]},
          shapes(block.c.oscillators), modulationOn(block.modulationOn), noiseOn(block.noiseOn),
          feedbackSetup(r.feedbackSetup), feedbackInsert(r.feedbackInsert), sums(r.sums) {
        std::copy(std::begin(r.insertAt), std::end(r.insertAt), insertAt);
    }

    void render() {
        if constexpr (width > 4) wide.start(pass, run.filterSetups);
        delays.start(pass, run.insertSetups, delayRecords());
        if constexpr (width > 4) {
            eachOscillatorPair(
                [](OscillatorPairState& state, OscillatorLanes& first, OscillatorLanes& second) {
                    OscillatorKernel::joinPairState(state, first, second);
                });
            if (block.modulationOn) findModulatedInputs();
        }
        startRecords();
        lookUpWavetableReads();
        // The sources that are off give 0 in every frame: their values are set once, and the frames
        // neither write them nor mix them in (a 0 added to a filter path's sum, which starts at +0
        // and so is never -0, leaves it as it is).
        uint32_t sourcesOn = 0;
        for (int32_t n = 0; n < 4; ++n) {
            if (n < 3 ? run.oscillatorOn[n] : block.noiseOn) {
                sourcesOn |= 1u << n;
                continue;
            }
            for (int32_t k = 0; k < count; ++k)
                setSource(k, n, Float4::zero());
        }
        uint32_t selectedTap = 0;
        for (int32_t t = 0; t < 4; ++t)
            if (run.taps[t] == run.feedbackTap) selectedTap = 1u << t;
        // The run's frames and the frame of its next ramp step (its frame count after the last step),
        // in locals: the run's plan would be reached through the run in every frame.
        const int32_t frames = run.plan.frames;
        int32_t nextStep = 0;
        auto frameOfStep = [&](int32_t b) {
            return b < run.plan.stepCount ? run.plan.steps[b].frame : frames;
        };
        int32_t stepFrame = frameOfStep(0);
        for (int32_t f = 0; f < frames; ++f) {
            while (stepFrame == f) {
                rampStep(run.plan.steps[nextStep++]);
                stepFrame = frameOfStep(nextStep);
            }
            modulation();
            wavetableOscillators();
            noise();
            const uint32_t taps = f + 1 == frames ? 15u : selectedTap;
            withSources(sourcesOn, [&](auto on) {
                if (feedbackAt)
                    mixAndFeedback<decltype(on)::value, true>(f);
                else
                    mixAndFeedback<decltype(on)::value, false>(f);
            });
            filtersAndInserts(taps);
            output(f, taps);
        }
        if constexpr (width > 4) wide.finish(pass);
        delays.finish(delayRecords());
        if constexpr (width > 4) {
            eachOscillatorPair(
                [](OscillatorPairState& state, OscillatorLanes& first, OscillatorLanes& second) {
                    OscillatorKernel::splitPairState(state, first, second);
                });
        }
        finishRecords();
    }

    // visit(the pair's state, its first group's record, its second's) for the oscillators that are on.
    template <class Visit> void eachOscillatorPair(Visit visit) {
        for (int32_t n = 0; n < 3; ++n)
            if (run.oscillatorOn[n])
                for (int32_t k = 0; k < count; k += 2)
                    visit(pairs.oscillators[n][k / 2], pass[k].oscillators[n], pass[k + 1].oscillators[n]);
    }

    // The voice part of a ramp step and the coefficient stage of the pass's groups, and the gains
    // after the step. Out of line: inlined into the frame loop it costs the loop registers (spills in
    // every frame) for a body that runs once in several frames. On the wide paths the step is
    // compiled for the pass's instructions with the coefficient stage inlined into it (three-operand
    // forms and broadcasts from memory: fewer instructions, the same arithmetic, no fused
    // multiply-add).
    void rampStep(const RunRampStep& step) {
        if constexpr (width == 16)
            rampStepAvx512(step);
        else if constexpr (width == 8)
            rampStepAvx2(step);
        else
            rampStepHere(step);
    }
    __attribute__((noinline, target("avx2"), flatten)) void rampStepAvx2(const RunRampStep& step) {
        rampStepBody(step);
    }
    __attribute__((noinline, target("avx512f,avx512bw"), flatten)) void
    rampStepAvx512(const RunRampStep& step) {
        rampStepBody(step);
    }
    __attribute__((noinline, flatten)) void rampStepHere(const RunRampStep& step) { rampStepBody(step); }
    void rampStepBody(const RunRampStep& step) {
        const uint32_t passGroups = ((1u << count) - 1u) << g0;
        block.engine.stepVoiceRamps(passGroups);
        if (step.drift)
            for (int32_t k = 0; k < count; ++k)
                block.engine.wavetableOscillators().stepDrift(g0 + k);
        const uint32_t moved = block.engine.takeCoefficientInputs(passGroups) >> g0;
        const uint32_t computed = block.sectionCoefficients<width>(g0, count, moved);
        block.oscillatorControl<width>(g0, count, moved);
        lookUpWavetableReads();
        if constexpr (width > 4) wide.loadInputs(pass, computed);
        if ((computed & 4u) != 0) {
            delays.loadInputs(pass, delayRecords());
            if constexpr (width > 4) loadRecordInputs();
        }
        if constexpr (width > 4)
            loadRecordMixGains(MixGains(step.gains[0], step.gains[1], step.gains[2]));
        else
            gains = MixGains(step.gains[0], step.gains[1], step.gains[2]);
    }

    // The modulation oscillator writes phase, position, ring and filter FM modulation into the
    // lanes it is routed to.
    void modulation() {
        if (!modulationOn) return;
        for (int32_t k = 0; k < count; ++k) {
            ModulationOscillatorLanes& m = pass[k].modulation;
            m.phase = wrapHalf(m.phase + m.increment);
            const Float4 s = polySine(m.phase);
            *m.destination[0] = s * m.phaseAmount + 2.0f;
            *m.destination[1] = s * m.positionAmount;
            *m.destination[2] = (s - 1.0f) * m.ringAmount + 1.0f;
            *m.destination[3] = s * m.fmDepth;
        }
        if constexpr (width > 4) {
            wide.loadFm(pass);
            joinModulatedInputs();
        }
    }
    // The oscillators' modulation inputs the modulation stage writes in some group of the pass (bit 0
    // the phase input, 1 the position input, 2 the ring input), and their pairs' state joined again
    // after its writes on the wide paths.
    void findModulatedInputs() {
        for (int32_t n = 0; n < 3; ++n) {
            modulatedInputs[n] = 0;
            if (!run.oscillatorOn[n]) continue;
            for (int32_t k = 0; k < count; ++k) {
                const OscillatorLanes& o = pass[k].oscillators[n];
                const OV::DSP::Float4* const inputs[3] = {&o.phaseModInput, &o.positionModInput,
                                                          &o.ringModInput};
                for (int32_t d = 0; d < 3; ++d)
                    if (pass[k].modulation.destination[d] == inputs[d]) modulatedInputs[n] |= 1u << d;
            }
        }
    }
    void joinModulatedInputs() {
        using OV::DSP::Float8;
        for (int32_t n = 0; n < 3; ++n) {
            const uint32_t which = modulatedInputs[n];
            if (which == 0) continue;
            for (int32_t p = 0; p < count / 2; ++p) {
                OscillatorPairState& state = pairs.oscillators[n][p];
                const OscillatorLanes& first = pass[2 * p].oscillators[n];
                const OscillatorLanes& second = pass[2 * p + 1].oscillators[n];
                if ((which & 1u) != 0)
                    state.phaseModInput = Float8::fromGroups(first.phaseModInput, second.phaseModInput);
                if ((which & 2u) != 0)
                    state.positionModInput =
                        Float8::fromGroups(first.positionModInput, second.positionModInput);
                if ((which & 4u) != 0)
                    state.ringModInput = Float8::fromGroups(first.ringModInput, second.ringModInput);
            }
        }
    }

    // The wavetable kernels' reads from their groups' morphs and level fades, which only
    // the pass's own ramp steps change while it runs (each looks them up again), and per oscillator
    // the reads all the pass's groups share, if they do (wavetableReads).
    void lookUpWavetableReads() {
        for (int32_t n = 0; n < 3; ++n) {
            if (!run.oscillatorOn[n] || run.oscillatorVariant[n] < OscillatorKernel::variantWavetable)
                continue;
            if constexpr (width > 4) {
                // Pair by pair on both groups' lanes at once (the wide kernels test the lanes where
                // the reads differ, not the records' reads).
                auto pairReads = [&](int32_t p) {
                    return OscillatorKernel::lookUpPairReads(pass[2 * p].oscillators[n],
                                                             pass[2 * p + 1].oscillators[n]);
                };
                wavetableReads[n] = pairReads(0);
                for (int32_t p = 1; p < count / 2; ++p)
                    if (pairReads(p) != wavetableReads[n])
                        wavetableReads[n] = OscillatorKernel::readsOfRecord;
                continue;
            }
            for (int32_t k = 0; k < count; ++k)
                OscillatorKernel::lookUpReads(pass[k].oscillators[n]);
            wavetableReads[n] = pass[0].oscillators[n].reads;
            for (int32_t k = 1; k < count; ++k)
                if (pass[k].oscillators[n].reads != wavetableReads[n])
                    wavetableReads[n] = OscillatorKernel::readsOfRecord;
        }
    }

    void wavetableOscillators() {
        for (int32_t n = 0; n < 3; ++n) {
            if (!oscillatorOn[n]) continue;
            const OscillatorShape& shape = shapes[n];
            OscillatorKernel::withVariant(oscillatorVariant[n], [&](auto variant) {
                constexpr int32_t v = decltype(variant)::value;
                if constexpr (width > 4) {
                    // Two groups per call, in eight lanes.
                    static_assert(groups % 2 == 0, "the wide paths' passes hold pairs of groups");
                    // Counted by pairs: the pair's state and sources then lie at the pair's index,
                    // which the loop steps, not one computed again from the group's in every call.
                    auto eachPair = [&](auto reads) {
                        for (int32_t p = 0; p < count / 2; ++p) {
                            OscillatorKernel::renderVariantPair<v, decltype(reads)::value>(
                                pass[2 * p].oscillators[n], pass[2 * p + 1].oscillators[n],
                                pairs.oscillators[n][p], shape)
                                .store(pairs.sources[p].lanes[n]);
                        }
                    };
                    // The reads the pairs share chosen once for all of them; the kernel tests its
                    // lanes where the groups' differ, and where the position moves at audio rate (the
                    // odd wavetable variants), which moves the morph in every frame.
                    using RecordReads = std::integral_constant<int32_t, OscillatorKernel::readsOfRecord>;
                    constexpr bool sharedReads = v >= OscillatorKernel::variantWavetable &&
                                                 ((v - OscillatorKernel::variantWavetable) & 1) == 0;
                    if constexpr (!sharedReads)
                        eachPair(RecordReads{});
                    else if (wavetableReads[n] == OscillatorKernel::readsOfRecord)
                        eachPair(RecordReads{});
                    else
                        OscillatorKernel::withReads(wavetableReads[n], eachPair);
                } else {
                    // The table's addresses taken once for the groups (the kernels' stores could alias
                    // the shape and the table's header, which each group would read again).
                    OscillatorKernel::TableAddresses table;
                    if constexpr (v >= OscillatorKernel::variantWavetable)
                        table = OscillatorKernel::tableAddresses(*shape.table);
                    // Each group's record through a laundered pointer: GCC otherwise steps two pointers
                    // to it, one for the fields the kernel names by member pointers and one for the rest.
                    auto eachGroup = [&](auto reads) {
                        for (int32_t k = 0; k < count; ++k)
                            source[k][n] = OscillatorKernel::renderVariant<v, decltype(reads)::value>(
                                *std::launder(&pass[k].oscillators[n]), shape, table);
                    };
                    // The reads the groups share chosen once for all of them; each group's own where
                    // they differ.
                    using RecordReads = std::integral_constant<int32_t, OscillatorKernel::readsOfRecord>;
                    if constexpr (v < OscillatorKernel::variantWavetable)
                        eachGroup(RecordReads{});
                    else if (wavetableReads[n] == OscillatorKernel::readsOfRecord)
                        eachGroup(RecordReads{});
                    else
                        OscillatorKernel::withReads(wavetableReads[n], eachGroup);
                }
            });
        }
    }

    void noise() {
        if (!noiseOn) return;
        if constexpr (width > 4) {
            // A pair's samples joined and stored as one vector, as the mix reads them (two halves
            // stored and read back whole would wait for both stores to reach the cache).
            for (int32_t k = 0; k < count; k += 2) {
                const Float4 a = noiseSample(pass[k].noise, pass[k].noiseIncrement, block.noiseTable);
                const Float4 b = noiseSample(pass[k + 1].noise, pass[k + 1].noiseIncrement, block.noiseTable);
                OV::DSP::Float8::fromGroups(a, b).store(sourceOf(k, 3));
            }
        } else {
            for (int32_t k = 0; k < count; ++k)
                source[k][3] = noiseSample(pass[k].noise, pass[k].noiseIncrement, block.noiseTable);
        }
    }

    // The sources and the saturated feedback (through the feedback path's insert) into the two
    // filter paths; the bypass path's sum, added group by group. The feedback's share of each path is
    // held within the saturator's own range of +-2: the routing's gain of up to 4 would otherwise drive
    // the filters with +-8 and a chord's voices, ringing together at the loop's pitch, far past full
    // scale. The loop's gain falls with the tap's level (FBSaturatorLevel), so a filter's gain in the
    // loop does not take the tap past that range either.
    // `on`: bit n for each source that is on; `feedback`: the feedback path reads a tap.
    template <uint32_t on, bool feedback> void mixAndFeedback(int32_t f) {
        if constexpr (feedback) {
            if (feedbackFirst || feedbackSetup) {
                UnsetArray<V, maxRecords> fb;
                for (int32_t r = 0; r < records(); ++r)
                    fb[r] = saturatedFeedback(r);
                // The feedback path's insert on all records at once, its kind chosen once for them.
                if (feedbackSetup) insert(feedbackInsert, fb);
                // (A new vector of the record's: a copy of the wide record goes through the stack in halves.)
                mix<on, true>(f, [&](int32_t r) { return V(fb[r].v); });
            } else {
                mix<on, true>(f, [&](int32_t r) { return saturatedFeedback(r); });
            }
        } else {
            mix<on, false>(f, [](int32_t) { return V(); });
        }
    }
    // The feedback tap of record r through the DC blocker and the saturator, at the loop's level gain.
    V saturatedFeedback(int32_t r) {
        const V tap = V::load(feedbackAt + 4 * r * perRecord);
        const V v = blockDc(tap * recordGainsOf(r).feedbackAmount, feedbackDcOf(r), feedbackDcCoefficient());
        return saturate(saturatorMemoryOf(r), v) *
               FBSaturatorLevel::gain(feedbackLevelOf(r), tap, feedbackRelease());
    }
    // mixAndFeedback with record r's feedback from feedbackOf(r).
    template <uint32_t on, bool feedback, class FeedbackOf> void mix(int32_t f, FeedbackOf feedbackOf) {
        const auto& routing = recordMixGains();
        // Copies in registers where each record's feedback is made in the loop (its stores could alias
        // the gains' records); read where they are when the feedback went first.
        using Held = std::conditional_t<feedbackFirst, const V&, const V>;
        Held feedbackTo1 = routing.feedbackTo1, feedbackTo2 = routing.feedbackTo2;
        Float4 bypass = sums.bypass[f];
        for (int32_t r = 0; r < records(); ++r) {
            const auto& q = recordGainsOf(r);
            addGroups(bypass, q.bypassGain * sourceRecord(r, bypassIndex));
            V a, b;
            for (int32_t n = 0; n < 4; ++n) {
                if ((on >> n & 1u) == 0) continue;
                const V s = sourceRecord(r, n) * q.amplitude[n];
                a += routing.toFilter1[n] * s;
                b += routing.toFilter2[n] * s;
            }
            if constexpr (feedback) {
                const V fb = feedbackOf(r);
                a += OV::DSP::clamp(feedbackTo1 * fb, -2.0f, 2.0f);
                b += OV::DSP::clamp(feedbackTo2 * fb, -2.0f, 2.0f);
            }
            x1[r] = a;
            x2[r] = b;
        }
        sums.bypass[f] = bypass;
    }

    // Filter 1 with the inserts before and after it, the serial and parallel paths into filter 2
    // with its inserts, the feedback taps after each filter, and the mix of the two.
    // The taps are written where they are read: the selected one in every frame, all of them in the
    // run's last frame (`taps`, bit t for tap t), so that a tap selected for the next run holds the
    // last frame's values there, as when every frame wrote them.
    void filtersAndInserts(uint32_t taps) {
        chain(
            taps, static_cast<V*>(x1), static_cast<V*>(x2), records(),
            [&](int32_t r) -> decltype(auto) { return recordGainsOf(r); }, recordMixGains().mix1,
            recordMixGains().mix2, [&](ChainPosition p, V* x) { insert(p, x); },
            [&](int32_t n, V* x) { filter(n, x); },
            [&](uint32_t t, int32_t k, const V* x) { storeTap(t, k, x); });
    }
    // The chain of filtersAndInserts over `count` values in x1 and x2 (the pass's records), with their
    // gains gainsOf(i) (serialGain, parallelGain, mixGain) and the stages on such values.
    template <class Value, class Count_, class GainsOf, class Insert, class Filter, class StoreTap>
    static void chain(uint32_t taps, Value* x1, Value* x2, Count_ count, GainsOf gainsOf, const Value mix1,
                      const Value mix2, Insert insert, Filter filter, StoreTap storeTap) {
        insert(ChainPosition::preFilter2, x2);
        insert(ChainPosition::preFilter1, x1);
        filter(0, x1);
        insert(ChainPosition::postFilter1, x1);
        storeTap(taps, 0, x1);
        insert(ChainPosition::serial, x1);
        for (int32_t k = 0; k < count; ++k)
            x2[k] = x1[k] * gainsOf(k).serialGain + x2[k] * gainsOf(k).parallelGain;
        filter(1, x2);
        insert(ChainPosition::postFilter2, x2);
        storeTap(taps, 1, x2);
        for (int32_t k = 0; k < count; ++k)
            x1[k] = mix1 * x1[k] * gainsOf(k).mixGain[0] + mix2 * x2[k] * gainsOf(k).mixGain[1];
        storeTap(taps, 2, x1);
        insert(ChainPosition::preAmp, x1);
    }

    // The amplifier and the pan into the run's sums (the mix is in x1): the products on the records,
    // the sums added to in registers, group by group as in memory (the tap stores between the
    // additions could alias them).
    void output(int32_t f, uint32_t taps) {
        Float4 left = sums.left[f], right = sums.right[f];
        for (int32_t r = 0; r < records(); ++r) {
            const auto& q = recordGainsOf(r);
            const V y = x1[r] * q.ampGain;
            x1[r].v = y.v; // the vector: the record copied from a constant goes through the stack in halves
            addGroups(left, y * q.panLeft);
            addGroups(right, y * q.panRight);
        }
        sums.left[f] = left;
        sums.right[f] = right;
        storeTap(taps, 3, x1);
    }

private:
    // The pass's record count: its groups' on the four-lane path (counted at run time in a partial
    // pass), a compile-time constant on the wide paths.
    using RecordCount = std::conditional_t<width == 4, Count, std::integral_constant<int32_t, maxRecords>>;
    RecordCount records() const {
        if constexpr (width == 4)
            return count;
        else
            return RecordCount{};
    }
    // The pass's delay records: one per group on the four-lane path (counted at run time in a partial
    // pass).
    auto delayRecords() const {
        if constexpr (width == 4)
            return count;
        else
            return std::integral_constant<int32_t, Delays::records>{};
    }

    // The groups' gains on the wide records' lanes, taken at the pass's start and after each
    // coefficient stage that took the section inputs (bit 2 of its answer; those inputs are the only
    // writers). The fields are the group record's own.
    struct RecordGains {
        V amplitude[4];
        V feedbackAmount, bypassGain, serialGain, parallelGain, mixGain[2], ampGain, panLeft, panRight;
    };
    // MixGains on the records' lanes (each of its vectors holds one value in every lane).
    struct RecordMixGains {
        V toFilter1[4], toFilter2[4];
        V feedbackTo1, feedbackTo2, mix1, mix2;
    };

    // What the stages read and write of record r.
    const auto& recordGainsOf(int32_t r) const {
        if constexpr (width == 4)
            return static_cast<const VoiceGroup&>(pass[r]);
        else
            return static_cast<const RecordGains&>(recordGains[r]);
    }
    const auto& recordMixGains() const {
        if constexpr (width == 4)
            return gains;
        else
            return mixGains;
    }
    V& saturatorMemoryOf(int32_t r) {
        if constexpr (width == 4)
            return pass[r].saturatorMemory;
        else
            return saturatorMemory[r];
    }
    V& feedbackDcOf(int32_t r) {
        if constexpr (width == 4)
            return pass[r].feedbackDc;
        else
            return feedbackDcMemory[r];
    }
    V& feedbackLevelOf(int32_t r) {
        if constexpr (width == 4)
            return pass[r].feedbackLevel;
        else
            return feedbackLevelMemory[r];
    }
    // The saturator and the feedback path's DC blocker with their coefficients: the block's own on the
    // four-lane path, on the records' lanes on the wide ones.
    const V& feedbackDcCoefficient() const {
        if constexpr (width == 4)
            return block.feedbackDc;
        else
            return feedbackDcOnRecords;
    }
    const V& feedbackRelease() const {
        if constexpr (width == 4)
            return block.feedbackRelease;
        else
            return feedbackReleaseOnRecords;
    }
    V saturate(V& state, V v) const {
        if constexpr (width == 4)
            return block.saturator.process(state, v);
        else
            return FBSaturatorKernel::process(state, v, saturatorDrive, saturatorFeedback, saturatorGain);
    }
    auto& insertStateOf(int32_t n, int32_t r) {
        if constexpr (width == 4)
            return pass[r].inserts[n];
        else
            return insertState[n][r];
    }
    // The set-up's fixed[0] on the records' lanes.
    V insertFixedOf(int32_t n, const InsertSetup& setup) const {
        if constexpr (width == 4)
            return setup.fixed[0];
        else
            return insertFixed[n];
    }
    // The frame's source n of record r.
    V sourceRecord(int32_t r, int32_t n) const {
        if constexpr (width == 4) {
            return source[r][n];
        } else if constexpr (width == 8) {
            return V::load(pairs.sources[r].lanes[n]);
        } else {
            return OV::DSP::joinSlices<width>(OV::DSP::Float8::load(pairs.sources[2 * r].lanes[n]),
                                              OV::DSP::Float8::load(pairs.sources[2 * r + 1].lanes[n]));
        }
    }
    // Where group k's four lanes of source n lie on the wide paths.
    float* sourceOf(int32_t k, int32_t n) { return pairs.sources[k >> 1].lanes[n] + 4 * (k & 1); }
    void setSource(int32_t k, int32_t n, Float4 x) {
        if constexpr (width == 4)
            source[k][n] = x;
        else
            x.store(sourceOf(k, n));
    }
    // A value on the records' lanes of one that holds it in every lane.
    static V onRecords(const Float4& x) {
        if constexpr (width == 4)
            return x;
        else
            return V(x.first());
    }
    // sum += each group's four lanes of x, in group order.
    static void addGroups(Float4& sum, const V& x) {
        if constexpr (width == 4) {
            sum += x;
        } else {
            [&]<size_t... h>(std::index_sequence<h...>) {
                ((sum += Float4(OV::DSP::WIDE::part<h>(x.v))), ...);
            }
            (std::make_index_sequence<perRecord>{});
        }
    }
    // process(group, its four lanes of x) for the groups of record r, side by side.
    template <class Process> V eachGroup(int32_t r, const V& x, Process process) {
        if constexpr (width == 4) {
            return process(pass[r], x);
        } else {
            return [&]<size_t... h>(std::index_sequence<h...>) {
                return V::fromGroups(
                    process(pass[r * perRecord + h], Float4(OV::DSP::WIDE::part<h>(x.v)))...);
            }
            (std::make_index_sequence<perRecord>{});
        }
    }

    // get(group) of the groups of wide record r, side by side.
    template <class Get> V joinGroups(int32_t r, Get get) const {
        return [&]<size_t... h>(std::index_sequence<h...>) {
            return V::fromGroups(Float4(get(pass[r * perRecord + h]))...);
        }
        (std::make_index_sequence<perRecord>{});
    }
    // put(group, its four lanes) for the groups of wide record r.
    template <class Put> void splitGroups(int32_t r, const V& x, Put put) {
        [&]<size_t... h>(std::index_sequence<h...>) {
            (put(pass[r * perRecord + h], Float4(OV::DSP::WIDE::part<h>(x.v))), ...);
        }
        (std::make_index_sequence<perRecord>{});
    }

    void startRecords() {
        if constexpr (width > 4) {
            saturatorDrive = onRecords(block.saturator.drive);
            saturatorFeedback = onRecords(block.saturator.feedback);
            saturatorGain = onRecords(block.saturator.gain);
            feedbackDcOnRecords = onRecords(block.feedbackDc);
            feedbackReleaseOnRecords = onRecords(block.feedbackRelease);
            for (int32_t n = 0; n < 2; ++n)
                insertFixed[n] = onRecords(run.insertSetups[n]->fixed[0]);
            for (int32_t n = 0; n < 2; ++n)
                onState[n] = InsertKernel::runsOnState(run.insertSetups[n]->kind);
            for (int32_t r = 0; r < maxRecords; ++r) {
                saturatorMemory[r] = joinGroups(r, [](const VoiceGroup& g) { return g.saturatorMemory; });
                feedbackDcMemory[r] = joinGroups(r, [](const VoiceGroup& g) { return g.feedbackDc; });
                feedbackLevelMemory[r] = joinGroups(r, [](const VoiceGroup& g) { return g.feedbackLevel; });
                for (int32_t n = 0; n < 2; ++n) {
                    if (!onState[n]) continue;
                    InsertStateOf<V>& state = insertState[n][r];
                    state.phase = joinGroups(r, [n](const VoiceGroup& g) { return g.inserts[n].phase; });
                    state.held = joinGroups(r, [n](const VoiceGroup& g) { return g.inserts[n].held; });
                    state.s1 = joinGroups(r, [n](const VoiceGroup& g) { return g.inserts[n].s1; });
                    state.s2 = joinGroups(r, [n](const VoiceGroup& g) { return g.inserts[n].s2; });
                }
            }
            loadRecordInputs();
            loadRecordMixGains(gains);
        }
    }
    void loadRecordInputs() {
        for (int32_t r = 0; r < maxRecords; ++r) {
            RecordGains& q = recordGains[r];
            for (int32_t n = 0; n < 4; ++n)
                q.amplitude[n] = joinGroups(r, [n](const VoiceGroup& g) { return g.amplitude[n]; });
            q.feedbackAmount = joinGroups(r, [](const VoiceGroup& g) { return g.feedbackAmount; });
            q.bypassGain = joinGroups(r, [](const VoiceGroup& g) { return g.bypassGain; });
            q.serialGain = joinGroups(r, [](const VoiceGroup& g) { return g.serialGain; });
            q.parallelGain = joinGroups(r, [](const VoiceGroup& g) { return g.parallelGain; });
            q.mixGain[0] = joinGroups(r, [](const VoiceGroup& g) { return g.mixGain[0]; });
            q.mixGain[1] = joinGroups(r, [](const VoiceGroup& g) { return g.mixGain[1]; });
            q.ampGain = joinGroups(r, [](const VoiceGroup& g) { return g.ampGain; });
            q.panLeft = joinGroups(r, [](const VoiceGroup& g) { return g.panLeft; });
            q.panRight = joinGroups(r, [](const VoiceGroup& g) { return g.panRight; });
            for (int32_t n = 0; n < 2; ++n) {
                if (!onState[n]) continue;
                InsertStateOf<V>& state = insertState[n][r];
                state.amount = joinGroups(r, [n](const VoiceGroup& g) { return g.inserts[n].amount; });
                for (int32_t k = 0; k < 5; ++k)
                    state.c[k] = joinGroups(r, [n, k](const VoiceGroup& g) { return g.inserts[n].c[k]; });
            }
        }
    }
    void loadRecordMixGains(const MixGains& from) {
        for (int32_t n = 0; n < 4; ++n) {
            mixGains.toFilter1[n] = onRecords(from.toFilter1[n]);
            mixGains.toFilter2[n] = onRecords(from.toFilter2[n]);
        }
        mixGains.feedbackTo1 = onRecords(from.feedbackTo1);
        mixGains.feedbackTo2 = onRecords(from.feedbackTo2);
        mixGains.mix1 = onRecords(from.mix1);
        mixGains.mix2 = onRecords(from.mix2);
    }
    void finishRecords() {
        if constexpr (width > 4) {
            for (int32_t r = 0; r < maxRecords; ++r) {
                splitGroups(r, saturatorMemory[r], [](VoiceGroup& g, Float4 x) { g.saturatorMemory = x; });
                splitGroups(r, feedbackDcMemory[r], [](VoiceGroup& g, Float4 x) { g.feedbackDc = x; });
                splitGroups(r, feedbackLevelMemory[r], [](VoiceGroup& g, Float4 x) { g.feedbackLevel = x; });
                for (int32_t n = 0; n < 2; ++n) {
                    if (!onState[n]) continue;
                    const InsertStateOf<V>& state = insertState[n][r];
                    splitGroups(r, state.phase, [n](VoiceGroup& g, Float4 x) { g.inserts[n].phase = x; });
                    splitGroups(r, state.held, [n](VoiceGroup& g, Float4 x) { g.inserts[n].held = x; });
                    splitGroups(r, state.s1, [n](VoiceGroup& g, Float4 x) { g.inserts[n].s1 = x; });
                    splitGroups(r, state.s2, [n](VoiceGroup& g, Float4 x) { g.inserts[n].s2 = x; });
                }
            }
        }
    }

    void storeTap(uint32_t taps, int32_t t, const V* x) {
        if ((taps >> t & 1u) == 0) return;
        for (int32_t r = 0; r < records(); ++r)
            x[r].store(tapAt[t] + 4 * r * perRecord);
    }

    // The insert at chain position `position`, if one is there.
    void insert(ChainPosition position, V* x) {
        const int32_t n = insertAt[positionIndex(position)];
        if (n >= 0) insert(n, x);
    }
    // Insert n on the records, its kind chosen once for all of them.
    void insert(int32_t n, V* x) {
        const InsertSetup& setup = *insertSetups[n];
        InsertKernel::withKind(setup.kind, [&](auto kind) {
            for (int32_t r = 0; r < records(); ++r)
                x[r] = insertOn<decltype(kind)::value>(n, setup, r, x[r]);
        });
    }
    // Insert n of kind k on record r: the kinds that run on states on the record's insert state, the
    // delay on the pass's delay records, the others group by group on the group records.
    template <int32_t k> V insertOn(int32_t n, const InsertSetup& setup, int32_t r, const V& x) {
        if constexpr (k == InsertKind::delay) {
            using D = typename Delays::W;
            constexpr int32_t slices = width / Delays::lanes;
            auto delay = [&](int32_t d, const D& in) {
                typename Delays::Record& record = delays.record[n][d];
                return InsertKernel::processDelayGroups(record.lines, record.delay, record.fraction,
                                                        record.amount, in);
            };
            if constexpr (slices == 1) {
                return delay(r, x);
            } else {
                static_assert(slices == 2);
                const D a = delay(2 * r, OV::DSP::slice<Delays::lanes, 0>(x));
                const D b = delay(2 * r + 1, OV::DSP::slice<Delays::lanes, 1>(x));
                return OV::DSP::joinSlices<width>(a, b);
            }
        } else if constexpr (InsertKernel::runsOnState(k)) {
            return InsertKernel::processState<k>(insertStateOf(n, r), insertFixedOf(n, setup), x);
        } else if constexpr (k != InsertKind::none) {
            return eachGroup(r, x, [&](VoiceGroup& group, Float4 in) {
                return InsertKernel::processKind<k>(group.inserts[n], setup, in);
            });
        } else {
            return x;
        }
    }
    // Filter n on the records: the wide paths' filter records, or group by group on the group records
    // (the four-lane path, and the kinds that have no wide record: the comb).
    void filter(int32_t n, V* x) {
        if constexpr (width > 4) {
            if (wide.on[n]) {
                FilterKernel::withKind(wide.setups[n].kind, [&](auto kind) {
                    constexpr int32_t k = decltype(kind)::value;
                    if constexpr (k != FilterKind::comb && k != FilterKind::none)
                        for (int32_t r = 0; r < records(); ++r)
                            x[r] = FilterKernel::processKind<k>(wide.lanes[n][r], wide.setups[n], x[r]);
                });
                return;
            }
        }
        // The kind's one test: none (and any kind outside the list) leaves the values as they are.
        const FilterSetup& setup = *run.filterSetups[n];
        FilterKernel::withKind(setup.kind, [&](auto kind) {
            constexpr int32_t k = decltype(kind)::value;
            if constexpr (k != FilterKind::none)
                for (int32_t r = 0; r < records(); ++r)
                    x[r] = eachGroup(r, x[r], [&](VoiceGroup& group, Float4 in) {
                        return FilterKernel::processKind<k>(group.filters[n], setup, in);
                    });
        });
    }

    // body(std::integral_constant<uint32_t, on>{}) for a set of sources `on` (bit n for source n).
    template <class Body> static void withSources(uint32_t on, Body&& body) {
        using std::integral_constant;
        switch (on & 15u) {
        case 0:
            return body(integral_constant<uint32_t, 0>{});
        case 1:
            return body(integral_constant<uint32_t, 1>{});
        case 2:
            return body(integral_constant<uint32_t, 2>{});
        case 3:
            return body(integral_constant<uint32_t, 3>{});
        case 4:
            return body(integral_constant<uint32_t, 4>{});
        case 5:
            return body(integral_constant<uint32_t, 5>{});
        case 6:
            return body(integral_constant<uint32_t, 6>{});
        case 7:
            return body(integral_constant<uint32_t, 7>{});
        case 8:
            return body(integral_constant<uint32_t, 8>{});
        case 9:
            return body(integral_constant<uint32_t, 9>{});
        case 10:
            return body(integral_constant<uint32_t, 10>{});
        case 11:
            return body(integral_constant<uint32_t, 11>{});
        case 12:
            return body(integral_constant<uint32_t, 12>{});
        case 13:
            return body(integral_constant<uint32_t, 13>{});
        case 14:
            return body(integral_constant<uint32_t, 14>{});
        default:
            return body(integral_constant<uint32_t, 15>{});
        }
    }

    using Wide = WideFilters<width, maxGroups>;
    using Delays = WideDelays<delayRecordLanes<width>, maxGroups>;

    const VoiceRun& run;
    const VoiceBlock& block;
    const int32_t g0;
    const Count count;
    VoiceGroup* const pass;
    // The gains the four-lane frames mix with; on the wide paths only the pass's start reads them (its
    // ramp steps load the records' mixGains from their own gains).
    MixGains gains;
    // The run's feedback tap and taps at the pass's first group, its inserts at the chain's positions
    // (VoiceRun::insertAt), their set-ups and the bypass path's source, read here in every frame (one
    // load each: the run's would be reached through the run again).
    const float* const feedbackAt;
    float* const tapAt[4];
    int32_t insertAt[HalvionAudio::insertChainLength];
    const InsertSetup* const insertSetups[2];
    const int32_t bypassIndex;
    // The sources' switches and the oscillators' variants and shapes, for the frames' stages likewise.
    const bool oscillatorOn[3];
    const int32_t oscillatorVariant[3];
    const OscillatorShape* const shapes;
    const bool modulationOn, noiseOn;
    // The feedback path's insert and the run's sums, for the mix and the output.
    const InsertSetup* const feedbackSetup;
    const int32_t feedbackInsert;
    RunSums& sums;
    Wide wide;
    Delays delays;
    // The frame's sources (oscillators 1-3, noise) per group on the four-lane path (the wide paths'
    // are in `pairs`).
    UnsetArray<std::array<Float4, 4>, (width == 4 ? maxGroups : 1)> source;
    [[no_unique_address]] PairRecords<width, maxGroups> pairs;
    // The reads every group of the pass takes per wavetable oscillator (OscillatorLanes::reads), or
    // OscillatorKernel::readsOfRecord where the groups' differ.
    int32_t wavetableReads[3] = {OscillatorKernel::readsOfRecord, OscillatorKernel::readsOfRecord,
                                 OscillatorKernel::readsOfRecord};
    // The modulated inputs per oscillator (findModulatedInputs), on the wide paths.
    uint32_t modulatedInputs[3] = {0, 0, 0};
    // The two filter paths' values per record.
    UnsetArray<V, maxRecords> x1, x2;
    // The wide paths' joined records.
    UnsetArray<V, joinedRecords> saturatorMemory, feedbackDcMemory, feedbackLevelMemory;
    UnsetArray<RecordGains, joinedRecords> recordGains;
    RecordMixGains mixGains;
    UnsetArray<InsertStateOf<V>, joinedRecords> insertState[2];
    // The inserts' fixed[0] and the saturator's coefficients on the records' lanes.
    V insertFixed[2];
    V saturatorDrive, saturatorFeedback, saturatorGain, feedbackDcOnRecords, feedbackReleaseOnRecords;
    bool onState[2] = {false, false};
};

// Runs body() compiled for AVX2 or AVX-512: everything it calls whose definition is in view is inlined
// into the entry (flatten), so the kernels become wide instructions here and nowhere else. No fused
// multiply-add: the render is built with -ffp-contract=off, as AVX-512 would allow it.
template <class Body> __attribute__((target("avx2"), flatten)) void runWithAvx2(const Body& body) {
    body();
}
template <class Body>
__attribute__((target("avx512f,avx512bw"), flatten)) void runWithAvx512(const Body& body) {
    body();
}
// The four-lane path's entry: its kernels inlined into the pass the same way.
template <class Body> __attribute__((flatten)) void runWithSse(const Body& body) {
    body();
}

// The run's frames of the first `groupsInUse` lane groups into its sums, pass by pass on the chain's
// vector path; the groups no pass renders still take the run's ramp steps.
inline void renderVoicePasses(const VoiceRun& run, int32_t groupsInUse) {
    for (int32_t f = 0; f < run.plan.frames; ++f)
        run.sums.left[f] = run.sums.right[f] = run.sums.bypass[f] = Float4::zero();
    for (int32_t g0 = 0; g0 < groupsInUse; g0 += groupsPerPass) {
        const int32_t count = std::min(g0 + groupsPerPass, groupsInUse) - g0;
        if (count < groupsPerPass) {
            runWithSse([&] { VoicePass<4, partialPass>(run, g0, count).render(); });
            continue;
        }
        switch (run.block.c.vectorPath()) {
        case VectorPath::sixteenLanes:
            if (groupsInUse - g0 >= maxGroupsPerPass) {
                runWithAvx512([&] { VoicePass<16, maxGroupsPerPass>(run, g0, {}).render(); });
                g0 += maxGroupsPerPass - groupsPerPass;
                break;
            }
            runWithAvx512([&] { VoicePass<16, groupsPerPass>(run, g0, {}).render(); });
            break;
        case VectorPath::eightLanes:
            if (groupsInUse - g0 >= maxGroupsPerPass) {
                runWithAvx2([&] { VoicePass<8, maxGroupsPerPass>(run, g0, {}).render(); });
                g0 += maxGroupsPerPass - groupsPerPass;
                break;
            }
            runWithAvx2([&] { VoicePass<8, groupsPerPass>(run, g0, {}).render(); });
            break;
        default:
            // Eight groups a pass where they are there: what a frame's stages set up once (their
            // constants, the kernels' choice, the loops) then serves twice the voices.
            if (groupsInUse - g0 >= maxGroupsPerPass) {
                runWithSse([&] { VoicePass<4, maxGroupsPerPass>(run, g0, {}).render(); });
                g0 += maxGroupsPerPass - groupsPerPass;
                break;
            }
            runWithSse([&] { VoicePass<4, groupsPerPass>(run, g0, {}).render(); });
            break;
        }
    }
    HalvionAudio& engine = run.block.engine;
    const uint32_t idle = ((1u << EngineContext::laneGroups) - 1u) & ~((1u << groupsInUse) - 1u);
    for (int32_t b = 0; b < run.plan.stepCount; ++b) {
        if (idle == 0) break;
        engine.stepVoiceRamps(idle);
        if (run.plan.steps[b].drift)
            for (int32_t g = groupsInUse; g < EngineContext::laneGroups; ++g)
                engine.wavetableOscillators().stepDrift(g);
    }
}

} // namespace OV::HALVION
