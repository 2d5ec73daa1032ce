// The block render: per output sample the control tick with its event window, the ramp step and the
// coefficient stage, then the voices four lanes at a time at the oversampled rate into the ring,
// decimation to the output rate and the master section (effects, equalizer, volume, meters).
//
// Audio thread only, under the host's engine lock: no allocation, no lock, no system call. The
// floating-point mode of the host (flush-to-zero, denormals as zero) is set for the call and the
// caller's restored afterwards, so no denormal is ever computed or put out.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/MasterSection_HALVION.h"

#include "gp/RealtimeSection_GP.h"
#include "synth/modules/ConstantTable_DSP.h"

#include <algorithm>
#include <cfenv>
#include <type_traits>
#include <utility>

namespace OV::HALVION {

using OV::DSP::broadcastLane;
using OV::DSP::clamp;
using OV::DSP::Float4;
using OV::DSP::Int4;

namespace {

// Oversampled frames per output at most (the largest factor the engine uses), and the frames and
// outputs one run of outputs may cover (a run also ends before the next control tick, so engine blocks
// of up to 64 outputs render their voices in one run per tick).
constexpr int32_t maxFramesPerOutput = 4;
constexpr int32_t maxRunFrames = 256;
constexpr int32_t maxRunOutputs = 64;
// Lane groups that go through the frames of a pass together.
constexpr int32_t groupsPerPass = 4;
// On AVX-512 two passes' groups go through the frames together where there are enough of them: the
// filters then run on two sixteen-lane records, whose serial chains through the frame are independent
// (one record would wait out its chain every frame), and the other kernels have twice the groups'
// independent work to overlap.
constexpr int32_t maxGroupsPerPass = 2 * groupsPerPass;
// The groups of a pass from its `count` (an integral constant for full passes).
template <class Count> constexpr int32_t passGroupsOf = Count::value;
template <> constexpr int32_t passGroupsOf<int32_t> = groupsPerPass;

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
    // After a coefficient stage.
    void loadInputs(VoiceGroup* pass) {
        for (int32_t n = 0; n < 2; ++n)
            if (on[n])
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

// The delay inserts of a full pass on the wide paths: the lines of the pass's groups side by side in
// wide records (group h of a record in its lanes 4h .. 4h + 3), taken at the pass's start, and the
// delays and dry/wet amounts of the coefficient stage, loaded then and after each ramp step's stage.
// The lines' write states stay in the group records, so an insert at two chain positions, or in the
// feedback path as well, writes its lines in chain order.
template <int width, int32_t groups = groupsPerPass> struct WideDelays {
    static constexpr int lanes = width;
    using W = OV::DSP::FloatN<width>;
    using I = OV::DSP::IntN<width>;
    static constexpr int32_t perRecord = width / 4;
    static constexpr int32_t records = groups / perRecord;

    LaneDelay::LaneDelayGroups<width> lines[2][records];
    I delay[2][records];
    W fraction[2][records];
    W amount[2][records];
    bool on[2] = {false, false};

    void start(VoiceGroup* pass, const InsertSetup* const setup[2]) {
        for (int32_t n = 0; n < 2; ++n) {
            on[n] = setup[n]->kind == InsertKind::delay;
            if (!on[n]) continue;
            for (int32_t r = 0; r < records; ++r)
                [&]<size_t... h>(std::index_sequence<h...>) {
                    lines[n][r].take(pass[r * perRecord + h].inserts[n].line...);
                }
            (std::make_index_sequence<perRecord>{});
        }
        loadInputs(pass);
    }
    // After a coefficient stage.
    void loadInputs(const VoiceGroup* pass) {
        for (int32_t n = 0; n < 2; ++n)
            if (on[n])
                for (int32_t r = 0; r < records; ++r)
                    [&]<size_t... h>(std::index_sequence<h...>) {
                        const InsertLanes* const group[perRecord] = {&pass[r * perRecord + h].inserts[n]...};
                        delay[n][r] = I::fromGroups(OV::DSP::truncateToInt(group[h]->c[0])...);
                        fraction[n][r] = W::fromGroups(group[h]->c[1]...);
                        amount[n][r] = W::fromGroups(group[h]->amount...);
                    }
        (std::make_index_sequence<perRecord>{});
    }
};
template <int32_t groups> struct WideDelays<4, groups> { static constexpr int lanes = 4; };
// The lanes of a delay record on a path: eight on AVX-512 too. Sixteen-lane records measured slower
// there than the four-lane kernel (putting four groups' rows and write states together and apart
// again costs more than the arithmetic the record shares); records of eight are not.
template <int width> constexpr int delayRecordLanes = width > 8 ? 8 : width;

// Runs body() compiled for AVX2 or AVX-512: everything it calls whose definition is in view is inlined
// into the entry (flatten), so the kernels become wide instructions here and nowhere else. No fused
// multiply-add: the file is built with -ffp-contract=off, as AVX-512 would allow it.
template <class Body> __attribute__((target("avx2"), flatten)) void runWithAvx2(const Body& body) {
    body();
}
template <class Body>
__attribute__((target("avx512f,avx512bw"), flatten)) void runWithAvx512(const Body& body) {
    body();
}

class FloatingPointScope {
public:
    FloatingPointScope() {
        std::fegetenv(&saved);
        OV::GP::setAudioFloatingPointMode();
    }
    ~FloatingPointScope() { std::fesetenv(&saved); }
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

private:
    std::fenv_t saved;
};

// The noise table read at the group's increment: the whole part of the position advances the index,
// which wraps at the table length; linear interpolation to the next sample (the table's guard after
// its end makes the wrap seamless).
Float4 noiseSample(NoiseOsc::LaneGroup& lanes, Float4 increment, const NoiseOsc::TableDescriptor& table) {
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

// Copies the section smoothers' current values of group g into the kernels' lane records.
void loadSectionInputs(HalvionAudio& engine, int32_t g) {
    VoiceGroup& group = engine.chain.groups[g];
    auto value = [g](const auto& smoother, int32_t k) { return smoother.output(g, k).currentValue(); };
    for (int32_t n = 0; n < 3; ++n) {
        OscillatorLanes& o = group.oscillators[n];
        o.pitch = value(engine.oscSmoother, n) + engine.pitchOffset;
        o.position = value(engine.oscSmoother, 3 + n);
        // The third parameter is the bend amount, the formant amount and the pulse threshold; the
        // synced shapes take it as the sync amount and their kind's fixed threshold.
        o.shape = value(engine.oscSmoother, 6 + n);
        o.intensity = engine.chain.oscillators[n].mode == OscillatorShape::modeSynced
                          ? engine.wavetableOsc.oscillators[n].kindThreshold
                          : o.shape;
    }
    for (int32_t n = 0; n < 4; ++n)
        group.amplitude[n] = value(engine.ampSmoother, n);
    group.feedbackAmount = value(engine.ampSmoother, 4);
    group.ampGain = value(engine.ampSmoother, 5);
    for (int32_t n = 0; n < 2; ++n) {
        FilterLanes& f = group.filters[n];
        f.cutoff = value(engine.filterSmoother, n);
        f.second = value(engine.filterSmoother, 2 + n);
        f.resonance = value(engine.filterSmoother, 4 + n);
        group.inserts[n].amount = value(engine.insertSmoother, n);
        group.inserts[n].drive = value(engine.insertSmoother, 2 + n);
    }
    ModulationOscillatorLanes& m = group.modulation;
    m.pitch = value(engine.modSmoother, 0);
    m.ringAmount = value(engine.modSmoother, 1);
    m.phaseAmount = value(engine.modSmoother, 2);
    m.positionAmount = value(engine.modSmoother, 3);
    m.fmAmount = value(engine.modSmoother, 4);
    group.noisePitch = value(engine.noiseXFadesSmoother, 0);
    group.serialGain = value(engine.noiseXFadesSmoother, 1);
    group.parallelGain = value(engine.noiseXFadesSmoother, 2);
    group.mixGain[0] = value(engine.noiseXFadesSmoother, 3);
    group.mixGain[1] = value(engine.noiseXFadesSmoother, 4);
    group.bypassGain = value(engine.masterSmoother, 0);
    group.panLeft = value(engine.masterSmoother, 1);
    group.panRight = value(engine.masterSmoother, 2);
}

} // namespace

void HalvionAudio::render(float* left, float* right, uint32_t frames) {
    FloatingPointScope floatingPoint;

    runRequestedReset();
    const int32_t period = blockSize > 1 ? blockSize : 1;
    clockTransport.update(frames, followsExternalSync(), sampleRate);

    const int32_t c0 = ticks.samplesToControl();
    if (c0 > 1) checkClockSync();
    int64_t window = static_cast<int64_t>(c0) - 1;
    uint32_t cursor = 0;
    uint32_t lastTick = 0;

    const SampleRateConstants& rate = *activeRate;
    const SampleRateConstants& outputRate = rateRecords[ratePlain];
    VoiceChain& c = chain;
    const NoiseOsc::TableDescriptor& noiseTable = noiseOsc.tableDescriptor;
    const bool noiseOn = !sourceOff[3] && noiseTable.samples != nullptr && noiseTable.length.lane(0) > 0;
    const FBSaturatorKernel saturator(feedbackSaturator.coefficients);
    const bool modulationOn = !modOscOff.load();

    // The coefficient stage of one lane group.
    auto groupCoefficients = [&](int32_t g) {
        VoiceGroup& group = c.groups[g];
        loadSectionInputs(*this, g);
        for (int32_t n = 0; n < 2; ++n)
            if (voiceFilters.filters[n].setup.kind != FilterKind::none)
                FilterKernel::updateCoefficients(group.filters[n], voiceFilters.filters[n].setup, rate);
        // The noise table is read at its own 44.1 kHz rate, transposed by the noise pitch.
        if (noiseOn) group.noiseIncrement = exp2Ratio(group.noisePitch) * rate.ratio44100;
        for (int32_t n = 0; n < 3; ++n)
            if (!sourceOff[n]) OscillatorKernel::updateControl(group.oscillators[n], c.oscillators[n], rate);
        if (modulationOn) {
            ModulationOscillatorLanes& m = group.modulation;
            m.increment = exp2Pitch(m.pitch, rate.inverseRate);
            m.fmDepth = m.fmAmount * m.fmAmount * rate.twoPiOverRate * 7500.0f;
        }
        for (int32_t n = 0; n < 2; ++n)
            if (inserts[n].setup.kind != InsertKind::none)
                InsertKernel::updateCoefficients(group.inserts[n], inserts[n].setup, rate);
    };

    // The summed voice frames of a run of outputs, rendered ahead of the outputs' ring writes, and the
    // ramp steps that fall inside the run.
    Float4 leftSum[maxRunFrames], rightSum[maxRunFrames], bypassSum[maxRunFrames];
    RunRampStep runSteps[maxRunOutputs];
    int32_t runStepCount = 0;
    // `frameCount` oversampled frames of the first `groups` lane groups into the sums. A few lane
    // groups at a time go through all the frames of the run, stage by stage over those groups: their
    // lane records stay in the first-level cache across the frames (the records of all groups do not
    // fit), and the long dependency chains of one group's oscillators and filters overlap with the
    // next group's. The groups are independent; the sums across groups and the master part of a frame
    // follow per frame, summed in group order. The ramp steps inside the run go with the groups: before
    // the step's first frame each group of the pass takes its voice part of the step and its
    // coefficient stage, so the records stay where the frames use them.
    auto renderVoices = [&](int32_t groups, int32_t frameCount) {
        const MixGains startGains(gainSmoother.gains(0), gainSmoother.gains(1), gainSmoother.gains(2));
        for (int32_t f = 0; f < frameCount; ++f)
            leftSum[f] = rightSum[f] = bypassSum[f] = Float4::zero();
        // What the kernels do not change, in locals: the kernels' vector stores may alias any memory,
        // so values read through the engine would be read again after each of them.
        VoiceGroup* const voiceGroups = c.groups;
        const bool oscillatorOn[3] = {!sourceOff[0], !sourceOff[1], !sourceOff[2]};
        const int32_t bypassIndex = bypassSource.load() & 3;
        const float* const feedbackTap = selectedFeedbackTap;
        Float4* const saturatorMemory = feedbackSaturator.memory;
        float* const tap0 = feedbackTaps[0];
        float* const tap1 = feedbackTaps[1];
        float* const tap2 = feedbackTaps[2];
        float* const tap3 = feedbackTaps[3];
        // The insert in the feedback path, if there is one.
        const int32_t feedbackInsert = insertSlots[positionIndex(ChainPosition::feedbackLoop)];
        const InsertSetup* const feedbackSetup =
            feedbackInsert >= 0 && inserts[feedbackInsert].setup.kind != InsertKind::none
                ? &inserts[feedbackInsert].setup
                : nullptr;
        // Runs the insert at chain position `position`, if one is there, on the pass's groups.
        // On the wide paths the delay kind runs on the pass's wide records (`delays`).
        auto insertStage = [&](ChainPosition position, VoiceGroup* pass, auto count, Float4* x,
                               auto& delays) {
            const int32_t n = insertSlots[positionIndex(position)];
            if (n < 0 || inserts[n].setup.kind == InsertKind::none) return;
            const InsertSetup& setup = inserts[n].setup;
            InsertKernel::withKind(setup.kind, [&](auto kind) {
                using Delays = std::remove_reference_t<decltype(delays)>;
                if constexpr (Delays::lanes > 4 && decltype(kind)::value == InsertKind::delay) {
                    using W = typename Delays::W;
                    Delays& d = delays;
                    const int32_t insert = n;
                    Float4* const values = x;
                    for (int32_t r = 0; r < Delays::records; ++r) {
                        const W in = [&]<size_t... h>(std::index_sequence<h...>) {
                            return W::fromGroups(values[r * Delays::perRecord + h]...);
                        }
                        (std::make_index_sequence<Delays::perRecord>{});
                        const W out =
                            InsertKernel::processDelayGroups(d.lines[insert][r], d.delay[insert][r],
                                                             d.fraction[insert][r], d.amount[insert][r], in);
                        [&]<size_t... h>(std::index_sequence<h...>) {
                            ((values[r * Delays::perRecord + h] = Float4(OV::DSP::WIDE::part<h>(out.v))),
                             ...);
                        }
                        (std::make_index_sequence<Delays::perRecord>{});
                    }
                    return;
                }
                VoiceGroup* const first = pass;
                const int32_t groupsHere = count;
                const int32_t insert = n;
                Float4* const values = x;
                for (int32_t k = 0; k < groupsHere; ++k)
                    values[k] = InsertKernel::processKind<decltype(kind)::value>(first[k].inserts[insert],
                                                                                 setup, values[k]);
            });
        };
        auto filterStage = [&](int32_t n, VoiceGroup* pass, auto count, Float4* x) {
            const FilterSetup& setup = voiceFilters.filters[n].setup;
            if (setup.kind == FilterKind::none) return;
            FilterKernel::withKind(setup.kind, [&](auto kind) {
                VoiceGroup* const first = pass;
                const int32_t groupsHere = count;
                const int32_t filter = n;
                Float4* const values = x;
                for (int32_t k = 0; k < groupsHere; ++k)
                    values[k] = FilterKernel::processKind<decltype(kind)::value>(first[k].filters[filter],
                                                                                 setup, values[k]);
            });
        };
        // A filter on the pass's wide records: the groups' values side by side, one kernel call per
        // record, and back.
        auto wideFilterStage = [&](auto& wide, int32_t n, Float4* x) {
            using Wide = std::remove_reference_t<decltype(wide)>;
            using W = typename Wide::W;
            FilterKernel::withKind(wide.setups[n].kind, [&](auto kind) {
                constexpr int32_t k = decltype(kind)::value;
                if constexpr (k != FilterKind::comb && k != FilterKind::none) {
                    Wide& w = wide;
                    Float4* const values = x;
                    const int32_t filter = n;
                    for (int32_t r = 0; r < Wide::records; ++r) {
                        const W in = [&]<size_t... h>(std::index_sequence<h...>) {
                            return W::fromGroups(values[r * Wide::perRecord + h]...);
                        }
                        (std::make_index_sequence<Wide::perRecord>{});
                        const W out = FilterKernel::processKind<k>(w.lanes[filter][r], w.setups[filter], in);
                        for (int32_t h = 0; h < Wide::perRecord; ++h)
                            values[r * Wide::perRecord + h] = out.group(h);
                    }
                }
            });
        };
        const InsertSetup* const insertSetups[2] = {&inserts[0].setup, &inserts[1].setup};
        const FilterSetup* const filterSetups[2] = {&voiceFilters.filters[0].setup,
                                                    &voiceFilters.filters[1].setup};
        // The groups g0 .. g0 + count - 1 through the frames; `count` is a compile-time constant for
        // a full pass, so that the loops over its groups have a fixed length. The wide paths (`path`
        // 8 or 16 lanes) take full passes only.
        auto renderPass = [&](int32_t g0, auto count, auto path) {
            constexpr int width = decltype(path)::value;
            VoiceGroup* const pass = voiceGroups + g0;
            constexpr int32_t passGroups = passGroupsOf<decltype(count)>;
            WideFilters<width, passGroups> wide;
            WideDelays<delayRecordLanes<width>, passGroups> delays;
            if constexpr (width > 4) {
                wide.start(pass, filterSetups);
                delays.start(pass, insertSetups);
            }
            auto filterAt = [&](int32_t n, Float4* x) {
                if constexpr (width > 4) {
                    if (wide.on[n]) {
                        wideFilterStage(wide, n, x);
                        return;
                    }
                }
                filterStage(n, pass, count, x);
            };
            MixGains gains = startGains;
            int32_t nextStep = 0;
            for (int32_t f = 0; f < frameCount; ++f) {
                while (nextStep < runStepCount && runSteps[nextStep].frame == f) {
                    const RunRampStep& step = runSteps[nextStep++];
                    for (int32_t k = 0; k < count; ++k) {
                        stepVoiceRamps(g0 + k);
                        if (step.drift) wavetableOsc.stepDrift(g0 + k);
                        groupCoefficients(g0 + k);
                    }
                    if constexpr (width > 4) {
                        wide.loadInputs(pass);
                        delays.loadInputs(pass);
                    }
                    gains = MixGains(step.gains[0], step.gains[1], step.gains[2]);
                }
                const Float4* const toFilter1 = gains.toFilter1;
                const Float4* const toFilter2 = gains.toFilter2;
                const Float4 feedbackTo1 = gains.feedbackTo1, feedbackTo2 = gains.feedbackTo2;
                const Float4 mix1 = gains.mix1, mix2 = gains.mix2;
                Float4 x1[maxGroupsPerPass], x2[maxGroupsPerPass], source[maxGroupsPerPass][4];
                if (modulationOn) {
                    for (int32_t k = 0; k < count; ++k) {
                        ModulationOscillatorLanes& m = pass[k].modulation;
                        m.phase = wrapHalf(m.phase + m.increment);
                        const Float4 s = polySine(m.phase);
                        *m.destination[0] = s * m.phaseAmount + 2.0f;
                        *m.destination[1] = s * m.positionAmount;
                        *m.destination[2] = (s - 1.0f) * m.ringAmount + 1.0f;
                        *m.destination[3] = s * m.fmDepth;
                    }
                    if constexpr (width > 4) wide.loadFm(pass);
                }
                for (int32_t n = 0; n < 3; ++n) {
                    if (!oscillatorOn[n]) {
                        for (int32_t k = 0; k < count; ++k)
                            source[k][n] = Float4::zero();
                        continue;
                    }
                    const OscillatorShape& shape = c.oscillators[n];
                    OscillatorKernel::withVariant(shape, [&](auto variant) {
                        const int32_t oscillator = n;
                        const int32_t groupsHere = count;
                        VoiceGroup* const first = pass;
                        for (int32_t k = 0; k < groupsHere; ++k)
                            source[k][oscillator] = OscillatorKernel::renderVariant<decltype(variant)::value>(
                                first[k].oscillators[oscillator], shape);
                    });
                }
                for (int32_t k = 0; k < count; ++k)
                    source[k][3] =
                        noiseOn ? noiseSample(noiseOsc.lanes[g0 + k], pass[k].noiseIncrement, noiseTable)
                                : Float4::zero();

                for (int32_t k = 0; k < count; ++k) {
                    VoiceGroup& group = pass[k];
                    const int32_t g = g0 + k;
                    bypassSum[f] += group.bypassGain * source[k][bypassIndex];
                    Float4 a, b;
                    for (int32_t n = 0; n < 4; ++n) {
                        const Float4 s = source[k][n] * group.amplitude[n];
                        a += toFilter1[n] * s;
                        b += toFilter2[n] * s;
                    }
                    if (feedbackTap) {
                        const Float4 v = Float4::load(feedbackTap + 4 * g) * group.feedbackAmount;
                        Float4 fb = saturator.process(saturatorMemory[g], v);
                        if (feedbackSetup)
                            fb = InsertKernel::process(group.inserts[feedbackInsert], *feedbackSetup, fb);
                        a += feedbackTo1 * fb;
                        b += feedbackTo2 * fb;
                    }
                    x1[k] = a;
                    x2[k] = b;
                }

                insertStage(ChainPosition::preFilter2, pass, count, x2, delays);
                insertStage(ChainPosition::preFilter1, pass, count, x1, delays);
                filterAt(0, x1);
                insertStage(ChainPosition::postFilter1, pass, count, x1, delays);
                for (int32_t k = 0; k < count; ++k)
                    x1[k].store(tap0 + 4 * (g0 + k));
                insertStage(ChainPosition::serial, pass, count, x1, delays);
                for (int32_t k = 0; k < count; ++k)
                    x2[k] = x1[k] * pass[k].serialGain + x2[k] * pass[k].parallelGain;
                filterAt(1, x2);
                insertStage(ChainPosition::postFilter2, pass, count, x2, delays);
                Float4* mix = x1;
                for (int32_t k = 0; k < count; ++k) {
                    x2[k].store(tap1 + 4 * (g0 + k));
                    mix[k] = mix1 * x1[k] * pass[k].mixGain[0] + mix2 * x2[k] * pass[k].mixGain[1];
                    mix[k].store(tap2 + 4 * (g0 + k));
                }
                insertStage(ChainPosition::preAmp, pass, count, mix, delays);
                for (int32_t k = 0; k < count; ++k) {
                    const VoiceGroup& group = pass[k];
                    const Float4 m = mix[k] * group.ampGain;
                    m.store(tap3 + 4 * (g0 + k));
                    leftSum[f] += m * group.panLeft;
                    rightSum[f] += m * group.panRight;
                }
            }
            if constexpr (width > 4) wide.finish(pass);
        };
        for (int32_t g0 = 0; g0 < groups; g0 += groupsPerPass) {
            const int32_t count = std::min(g0 + groupsPerPass, groups) - g0;
            if (count < groupsPerPass) {
                renderPass(g0, count, PathWidth<4>{});
                continue;
            }
            const std::integral_constant<int32_t, groupsPerPass> full;
            switch (c.vectorPath()) {
            case VectorPath::sixteenLanes:
                if (groups - g0 >= maxGroupsPerPass) {
                    const std::integral_constant<int32_t, maxGroupsPerPass> two;
                    runWithAvx512([&] { renderPass(g0, two, PathWidth<16>{}); });
                    g0 += maxGroupsPerPass - groupsPerPass;
                    break;
                }
                runWithAvx512([&] { renderPass(g0, full, PathWidth<16>{}); });
                break;
            case VectorPath::eightLanes:
                runWithAvx2([&] { renderPass(g0, full, PathWidth<8>{}); });
                break;
            default:
                renderPass(g0, full, PathWidth<4>{});
                break;
            }
        }
        // Groups the pass does not render still ramp.
        for (int32_t b = 0; b < runStepCount; ++b)
            for (int32_t g = groups; g < EngineContext::laneGroups; ++g) {
                stepVoiceRamps(g);
                if (runSteps[b].drift) wavetableOsc.stepDrift(g);
            }
    };
    // Outputs of the current run still to be written to the ring, and the first of their frames.
    int32_t runOutputs = 0;
    int32_t runFrame = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        // Control tick and the event window that ends here.
        if (ticks.countControl()) {
            checkClockSync();
            const int64_t start = static_cast<int64_t>(i) - window;
            if (start >= 0 && static_cast<uint64_t>(start) >= cursor) {
                processEvents(static_cast<uint32_t>(start), cursor, static_cast<uint32_t>(window));
                lastTick = i;
            }
            window = period;
            ticks.scheduleControl(period);
            controlUpdate();
        }

        // Ramps every ramp period, the master part at its output. The voice part and the coefficients
        // (then, or when a new voice slot asks for them) run here at the start of a run; inside a run
        // the voice pass runs them group by group.
        const bool rampDue = ticks.countRamp();
        if (rampDue) gainSmoother.addIncrements();
        const int32_t groups = std::min(voiceGroupCount, VoiceChain::groupCount);
        const int32_t framesDue = std::min(c.ring.framesPerOutput, maxFramesPerOutput);
        if (runOutputs == 0) {
            const bool refresh = coefficientRefresh != 0;
            coefficientRefresh = 0;
            if (rampDue)
                for (int32_t g = 0; g < EngineContext::laneGroups; ++g)
                    stepVoiceRamps(g);
            if (rampDue || refresh) {
                wavetableOsc.refreshDrift();
                // The oscillators write their shapes themselves; the modulation oscillator's routing
                // of the lanes follows its module here.
                modOsc.routeLanes();
                for (int32_t g = 0; g < groups; ++g)
                    groupCoefficients(g);
                // The lanes started since the last step restart their analog shapes from their phases.
                wavetableOsc.prepareStartedLanes();
            }

            // The voices at the oversampled rate, into the ring. Nothing between two outputs changes
            // what the voices compute but the control tick, the ramp step and a coefficient refresh
            // (the master section neither reads nor writes voice state), so the outputs up to the next
            // control tick are rendered in one run, their ramp steps inside it; their frames go into
            // the ring output by output, as the decimator and the oversampled master effect expect.
            // (The decimator's modes take at most four frames per output.) The tick comes when the
            // counter, read before its decrement, is 1.
            int32_t limit = static_cast<int32_t>(std::min<uint32_t>(frames - i, maxRunOutputs));
            const int32_t untilTick = ticks.samplesToControl();
            if (untilTick >= 1) limit = std::min(limit, untilTick);
            if (coefficientRefresh != 0) limit = 1;
            // Ramp steps fall `untilRamp` outputs on and every ramp period after.
            int32_t nextRamp = ticks.samplesToRamp();
            const int32_t rampPeriod = std::max(ticks.rampPeriod(), 1);
            Float4 r0 = gainSmoother.gains(0), r1 = gainSmoother.gains(1), r2 = gainSmoother.gains(2);
            runStepCount = 0;
            int32_t outputs = 1;
            int32_t runFrames = framesDue;
            while (outputs < limit) {
                const int32_t next = std::min(c.ring.framesBeforeOutput(outputs), maxFramesPerOutput);
                if (runFrames + next > maxRunFrames) break;
                if (outputs == nextRamp) {
                    RunRampStep& step = runSteps[runStepCount++];
                    step.frame = runFrames;
                    step.drift = wavetableOsc.countDrift();
                    r0 += gainSmoother.increments(0);
                    r1 += gainSmoother.increments(1);
                    r2 += gainSmoother.increments(2);
                    step.gains[0] = r0;
                    step.gains[1] = r1;
                    step.gains[2] = r2;
                    nextRamp += rampPeriod;
                }
                runFrames += next;
                ++outputs;
            }
            renderVoices(groups, runFrames);
            runOutputs = outputs;
            runFrame = 0;
        }
        const bool effect1Oversampled = c.effect1Oversampled;
        const MasterEffectParameters& effect1 = c.masterEffects[0];
        for (int32_t f = runFrame; f < runFrame + framesDue; ++f) {
            const float bypass = OV::DSP::horizontalSum(bypassSum[f]);
            Float4 frame(OV::DSP::horizontalSum(leftSum[f]), OV::DSP::horizontalSum(rightSum[f]), 0.0f, 0.0f);
            if (effect1Oversampled) {
                frame = MasterEffectKernel::processOversampled(effect1, c.masterEffectStates[0],
                                                               frame + bypassGate * bypass);
            }
            float* slot = c.ring.frames[c.ring.writeIndex];
            slot[0] = frame.lane(0);
            slot[1] = frame.lane(1);
            slot[2] = bypass;
            slot[3] = 0.0f;
            c.ring.writeIndex = (c.ring.writeIndex + 1) & c.ring.mask;
        }
        runFrame += framesDue;
        --runOutputs;
        alignas(16) float decimated[4];
        decimate(decimated, c.ring);
        if (selectedBypassTarget) *selectedBypassTarget = Float4(decimated[2]);

        // The master section at the output rate.
        if (rampDue) stepMasterSectionRamps();
        MasterSection::follow(masterEQ, c);
        const Float4 out =
            MasterSection::process(c, Float4(decimated[0], decimated[1], 0.0f, 0.0f), bypassTargets,
                                   effect1Oversampled, outputRate, broadcastLane<0>(gainSmoother.gains(3)));
        c.effect1Oversampled = effect1.oversampled && effect1.kind != MasterEffectKind::none;
        MasterSection::meter(peakMeter[0].runningPeak, peakMeter[1].runningPeak, out);
        if (left) left[i] = out.lane(0);
        if (right) right[i] = out.lane(1);
    }

    if (frames >= cursor) processEvents(lastTick, cursor, frames - lastTick);
}

} // namespace OV::HALVION
