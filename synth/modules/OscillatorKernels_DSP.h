// The kernels of the wavetable oscillators: the control-rate update (pitch to increment,
// mip level and interpolation, frame pointers, analog-shape gains), the per-sample kernel in
// wavetable, pulse-saw and synced modes, and the drift generator. One OscillatorLanes record holds an
// oscillator's state for one group of four voices; OscillatorShape is what all four lanes share. The
// per-sample kernel is written over its vector type: four lanes on one record, or eight on two records
// side by side for the AVX2 and AVX-512 passes, with the same samples in every group.
//
// Audio thread: no locks, no allocation, no per-lane branches except the gathers of table reads.
#pragma once

#include "platform/vector/Float4.h"
#include "platform/vector/WideFloat.h"
#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <immintrin.h>

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <utility>

#pragma GCC diagnostic push
// The eight-lane kernels pass 32-byte vectors by value; they are inlined into functions compiled for
// the wide instructions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace OV::HALVION {

// What the kernels read of one oscillator, shared by its lane groups.
struct OscillatorShape {
    static constexpr int32_t formantFlag = 1;
    static constexpr int32_t bendFlag = 2;
    static constexpr int32_t modeWavetable = 0;
    static constexpr int32_t modePulseSaw = 1;
    static constexpr int32_t modeSynced = 2;

    // Null: the oscillator has no table and plays silence in wavetable mode.
    const WavetableHeader* table = nullptr;
    int32_t flags = 0;
    // Set while the modulation oscillator moves the position at audio rate.
    uint8_t audioRatePosition = 0;
    int32_t mode = modeWavetable;
};

// One oscillator's state for one group of four voice lanes.
struct OscillatorLanes {
    // Cycles in [0, 1) in wavetable mode, [-0.5, 0.5) in the analog modes.
    OV::DSP::Float4 phase;
    // The modulation oscillator's phase input, arriving with an offset of +2.
    OV::DSP::Float4 phaseModInput;
    // Octaves above 8.1758 Hz.
    OV::DSP::Float4 pitch;
    // The two drift offsets in octaves, added to the pitch: each step of the generators makes their
    // draw driftA and moves the rest of the sum into driftB, which glides to 0, so the pitch is kept.
    OV::DSP::Float4 driftA;
    OV::DSP::Float4 driftB;
    // 0 to 1: the wavetable position, or the shape morph (1 saw, 0 pulse) in the analog modes.
    OV::DSP::Float4 position;
    // The bend amount in wavetable mode, the pulse threshold in the analog modes.
    OV::DSP::Float4 intensity;
    // The formant amount in wavetable mode, the sync amount in the synced mode.
    OV::DSP::Float4 shape;
    // Mip levels per octave of pitch below the table's reference.
    OV::DSP::Float4 levelSlope = 1.0f;
    // The modulation oscillator's ring-modulation multiplier.
    OV::DSP::Float4 ringModInput = 1.0f;
    // The modulation oscillator's position input (audio rate), in units of half the position range.
    OV::DSP::Float4 positionModInput;

    // Analog modes: the output one sample ahead, the last phase input, the slave phase, the offset
    // that cancels the pulse's mean, and the gain that falls with pitch.
    OV::DSP::Float4 previousOutput;
    OV::DSP::Float4 previousPhaseModulation;
    OV::DSP::Float4 slavePhase;
    OV::DSP::Float4 dcOffset;
    OV::DSP::Float4 pitchGain = 1.0f;

    // Derived at control rate.
    OV::DSP::Float4 increment;
    // The formant ratio (wavetable mode) or the slave-to-master ratio (synced mode).
    OV::DSP::Float4 secondIncrement = 1.0f;
    OV::DSP::Float4 morphLow = 1.0f;
    OV::DSP::Float4 morphHigh;
    OV::DSP::Float4 linearAmount;
    OV::DSP::Float4 levelLength[2];
    OV::DSP::Float4 levelFade;
    OV::DSP::Int4 levelOffset[2];
    // The last index a level read may start at: the level's length (guard samples follow it).
    OV::DSP::Int4 levelEnd[2];
    // Where a lane's reads start, as floats past the table's first frame (DETAIL::tableBase; every
    // frame lies past it, in a block far below 2^31 floats), so that a read adds its index in the
    // vector and takes each lane's address as base + offset: [frame k level m, frame k level m + 1].
    // Frame k + 1 lies the table's frameFloats further on (WavetableHeader).
    OV::DSP::Int4 frameOffsets[2];
    // What levelOffset, levelLength, levelEnd and frames were last looked up for: the mip level m and
    // first frame k per lane, in the table at `lookupTable` with its generation. A step that finds
    // them all unchanged leaves the look-ups as they are.
    OV::DSP::Int4 lookupLevel = -1;
    OV::DSP::Int4 lookupFrame = -1;
    const WavetableHeader* lookupTable = nullptr;
    uint32_t lookupGeneration = 0;
    // The reads a frame of the wavetable kernels takes (OscillatorKernel::readsMorph, readsCrossfade),
    // as its morph and level fade last set them: looked up by each pass at its start and at its steps
    // (OscillatorKernel::lookUpReads), so that its frames test one field, or none where the pass's
    // groups share them.
    int32_t reads = 0;

    // The drift generator states: eight linear congruential generators, two per lane.
    OV::DSP::Int4 drift[2];
};

// The fields an oscillator's kernel both reads and writes at every sample, and the modulation
// oscillator's inputs, for two lane groups side by side (the first group in lanes 0 .. 3): the
// eight-lane kernels of a pass keep them here over its frames, so that each is one load (and one
// store) a sample, not two halves joined (and split again). Nothing else writes the kernel's fields
// while a pass runs (the coefficient stage does not read them); the modulation stage writes the
// inputs it is routed to into the groups' records, and a wide pass joins those again after it.
struct OscillatorPairState {
    OV::DSP::Float8 phase;
    OV::DSP::Float8 previousOutput;
    OV::DSP::Float8 previousPhaseModulation;
    OV::DSP::Float8 slavePhase;
    OV::DSP::Float8 phaseModInput;
    OV::DSP::Float8 positionModInput;
    OV::DSP::Float8 ringModInput;
};

namespace OscillatorKernel {

// Every coefficient step for an oscillator that is on: glides driftB, turns the pitch into the
// phase increment and, by mode, picks mip levels, interpolation and frames or the analog gains.
// `inputsMoved`: the lanes' position, intensity, shape or pitch, or the shape's mode or flags, may
// have changed since the last step; without it what follows from those alone (the morph and its
// frames, the formant and sync ratios, the analog shapes' offset) is left as the last step made it.
// Inline, so that the coefficient stage of the render compiles it into its loop over the oscillators.
// `passWidth`: the lanes of the pass whose coefficient stage runs it; the wide passes' stages are
// compiled for AVX2 or AVX-512 and gather the pitch table's pairs (the same entries, so the same bits).
template <int passWidth = 4>
inline void updateControl(OscillatorLanes& o, const OscillatorShape& shape, const SampleRateConstants& rate,
                          bool inputsMoved = true);
// updateControl for `count` lane groups of one oscillator: group k's record is record(k), its
// inputsMoved bit k of `moved`. The shape's mode, flags and table are tested, and the table's and
// rate's values read, once for all the groups (the same arithmetic per group, so the same bits).
template <int passWidth = 4, class Record>
inline void updateControlGroups(const OscillatorShape& shape, const SampleRateConstants& rate, int32_t count,
                                uint32_t moved, Record record);
// One oversampled sample of four voices.
inline OV::DSP::Float4 renderSample(OscillatorLanes& o, const OscillatorShape& shape);
// The kernel variants renderSample chooses between by the shape: silent (wavetable mode without a
// table), the two analog modes, and wavetable mode by phase shaping (none, formant, bend; formant wins
// when both flags are set) and by whether the position moves at audio rate (+1).
constexpr int32_t variantSilent = 0;
constexpr int32_t variantPulseSaw = 1;
constexpr int32_t variantSynced = 2;
constexpr int32_t variantWavetable = 4;
// The variant of the shape's current mode, table and flags.
inline int32_t variantOf(const OscillatorShape& shape);
// renderVariant's reads taken from the record (OscillatorLanes::reads) in every call.
constexpr int32_t readsOfRecord = -1;
// Where the wavetable kernels read a table: its first frame, which the lanes' frame offsets count
// from, and the address frameFloats past it, where a read at frame k finds frame k + 1.
struct TableAddresses {
    const float* base = nullptr;
    const float* next = nullptr;
};
inline TableAddresses tableAddresses(const WavetableHeader& table);
// renderSample for a variant fixed at compile time (it must be variantOf(shape)). In wavetable mode it
// takes the reads that o.reads names: a caller looks them up (lookUpReads) after each updateControl,
// as a four-lane pass does at its start and its ramp steps. A caller that knows them (`reads`, the
// bits of o.reads, fixed at compile time) has them tested where it chooses the call instead.
template <int32_t variant, int32_t reads = readsOfRecord>
OV::DSP::Float4 renderVariant(OscillatorLanes& o, const OscillatorShape& shape);
// The same with the shape's table addresses (tableAddresses(*shape.table), in wavetable mode) taken
// once by a caller that renders many groups of the oscillator.
template <int32_t variant, int32_t reads = readsOfRecord>
OV::DSP::Float4 renderVariant(OscillatorLanes& o, const OscillatorShape& shape, const TableAddresses& table);
// renderVariant for two lane groups at once, in eight lanes (`first` in lanes 0 .. 3, `second` in 4 ..
// 7): each group's samples and state as renderVariant gives them, bit for bit. Only in code compiled
// for AVX2 or AVX-512 (inlined into the wide passes' entries).
template <int32_t variant>
OV::DSP::Float8 renderVariantPair(OscillatorLanes& first, OscillatorLanes& second,
                                  const OscillatorShape& shape);
// The same with the pair's state in `state` (joinPairState of the two records, which it leaves
// behind), for a pass that renders many samples of the pair before splitPairState. `reads`: the bits
// of both records' reads where a caller knows them (as renderVariant's; the position at audio rate
// moves the morph in every frame and tests its lanes there); readsOfRecord tests the lanes' morph and
// level fade in every call.
template <int32_t variant, int32_t reads = readsOfRecord>
OV::DSP::Float8 renderVariantPair(OscillatorLanes& first, OscillatorLanes& second, OscillatorPairState& state,
                                  const OscillatorShape& shape);
inline void joinPairState(OscillatorPairState& state, const OscillatorLanes& first,
                          const OscillatorLanes& second);
inline void splitPairState(const OscillatorPairState& state, OscillatorLanes& first, OscillatorLanes& second);
// Calls body(std::integral_constant<int32_t, v>{}) with v = variantOf(shape), so that a loop over lane
// groups can run one variant with the tests of mode and flags outside it.
template <class Body> decltype(auto) withVariant(const OscillatorShape& shape, Body&& body);
// The same for a variant looked up before (variantOf of the shape, which has not changed since).
template <class Body> decltype(auto) withVariant(int32_t variant, Body&& body);
// The bits of OscillatorLanes::reads: some lane morphs to frame k + 1, some lane fades to level m + 1.
constexpr int32_t readsMorph = 1;
constexpr int32_t readsCrossfade = 2;
// Sets o.reads from the lanes' morph and level fade.
inline void lookUpReads(OscillatorLanes& o);
// The reads that lookUpReads would give both records of a pair, or readsOfRecord where theirs differ:
// the `reads` for renderVariantPair, tested on both groups' lanes at once. Only in code compiled for
// AVX2 or AVX-512.
inline int32_t lookUpPairReads(const OscillatorLanes& first, const OscillatorLanes& second);
// Calls body(std::integral_constant<int32_t, r>{}) with r = reads (the bits of OscillatorLanes::reads).
template <class Body> decltype(auto) withReads(int32_t reads, Body&& body);
// Octaves per unit of a drift generator state read as a signed 32-bit integer: two of them make a
// driftA of about +-0.005 octave.
constexpr float driftScale = 1.164e-12f;
// Draws a new driftA (about +-0.005 octave) and moves the rest into driftB, so the pitch stays
// continuous at the change.
void advanceDrift(OscillatorLanes& o);
// Prepares a lane started in a special kind: its analog state (output one sample ahead, slave phase,
// last phase input) starts from its current phase (for the analog modes only: wavetable mode keeps
// no such state).
void prepareSpecialLane(OscillatorLanes& o, int32_t lane);

// The per-sample kernel is defined here so that the render loop can inline it.

namespace DETAIL {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;

// The address the lanes' read offsets count from: the table's first frame, the lowest of its
// frames.
inline const float* tableBase(const WavetableHeader& table) {
    return table.frames()[0];
}

// The level records of the lanes' mip levels m and m + 1 (the step found a lane's level or the
// table's layout changed); the frame offsets follow at the step's frame look-up.
void lookUpLevels(OscillatorLanes& o, const WavetableHeader& table, Int4 m);

// The frames of a table are read at k and k + 1, k + 1 the table's frameFloats past k (behind the
// last frame lies its copy). The offsets depend on k and the levels' offsets alone: frames already
// at k (with the levels unchanged since) are left as they are.
inline void storeFramePointers(OscillatorLanes& o, const WavetableHeader& table, Int4 frame) {
    if ((frame == o.lookupFrame).allSet()) return;
    o.lookupFrame = frame;
    alignas(16) int32_t k[4], frameAt[4];
    frame.store(k);
    const float* const base = tableBase(table);
    float* const* frames = table.frames();
    for (int32_t lane = 0; lane < 4; ++lane)
        frameAt[lane] = static_cast<int32_t>(frames[k[lane]] - base);
    const Int4 at = Int4::load(frameAt);
    o.frameOffsets[0] = at + o.levelOffset[0];
    o.frameOffsets[1] = at + o.levelOffset[1];
}

// q = position x the table's last frame index, split into the frame and the morph weights.
inline Int4 morph(OscillatorLanes& o, const WavetableHeader& table, Float4 position) {
    const Float4 q = OV::DSP::clamp(position, 0.0f, 1.0f) * table.lastFrame;
    const Int4 k = OV::DSP::truncateToInt(q);
    o.morphHigh = q - OV::DSP::toFloat(k);
    o.morphLow = Float4(1.0f) - o.morphHigh;
    return k;
}

// Lane `lane`'s address of a read: base plus the lane's offset, a non-negative 32-bit count (taken
// unsigned, so the address needs no sign extension).
template <int lane> inline const float* laneAddress(const float* base, Int4 at) {
    return base + static_cast<uint32_t>(_mm_extract_epi32(at.v, lane));
}

// w(j) + (w(j + 1) - w(j)) x frac x amount, per lane from its own level data: `at` is the lanes'
// offsets of their level (OscillatorLanes::frameOffsets) plus j.
inline Float4 readLevel(const float* base, Int4 at, Float4 frac) {
    Float4 w0, w1;
    OV::DSP::gatherPairs(laneAddress<0>(base, at), laneAddress<1>(base, at), laneAddress<2>(base, at),
                         laneAddress<3>(base, at), w0, w1);
    return w0 + (w1 - w0) * frac;
}

// Lane `lane`'s samples j and j + 1 of frame k, with those of frame k + 1: [k j, k j + 1, k + 1 j,
// k + 1 j + 1]. `next` is base plus the table's frameFloats, so that both loads address by the same
// offset.
// (A lane's offset is any float, so the 64-bit loads are unaligned ones.)
template <int lane> inline __m128 loadFramePair(const float* base, const float* next, Int4 at) {
    const uint32_t offset = static_cast<uint32_t>(_mm_extract_epi32(at.v, lane));
    const __m128 k = _mm_castsi128_ps(_mm_loadu_si64(base + offset));
    return _mm_loadh_pi(k, reinterpret_cast<const __m64*>(next + offset));
}

// The morph of frames k and k + 1 at one level: per lane the samples j and j + 1 of both frames
// (`at` is the lanes' frame offsets plus j; frame k + 1 is read from `next`, base plus the table's
// frameFloats), the same arithmetic in the same order as readLevel(frame k) * morphLow +
// readLevel(frame k + 1) * morphHigh. Two lanes share a vector through the interpolation, frame k
// and k + 1 side by side, and one horizontal add makes their sums: two shuffles a lane pair where
// the four vectors readLevel reads would take four.
inline Float4 readMorphedLevel(const float* base, const float* next, Int4 at, Float4 frac, Float4 morphLow,
                               Float4 morphHigh) {
    const __m128 a = loadFramePair<0>(base, next, at);
    const __m128 b = loadFramePair<1>(base, next, at);
    const __m128 c = loadFramePair<2>(base, next, at);
    const __m128 d = loadFramePair<3>(base, next, at);
    // [lane 0 frame k, lane 0 frame k + 1, lane 1 frame k, lane 1 frame k + 1] at j, and at j + 1.
    const Float4 w0ab(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const Float4 w1ab(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    const Float4 w0cd(_mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)));
    const Float4 w1cd(_mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1)));
    const Float4 fracAB(_mm_unpacklo_ps(frac.v, frac.v)), fracCD(_mm_unpackhi_ps(frac.v, frac.v));
    const Float4 weightAB(_mm_unpacklo_ps(morphLow.v, morphHigh.v));
    const Float4 weightCD(_mm_unpackhi_ps(morphLow.v, morphHigh.v));
    // [low 0 x morphLow 0, high 0 x morphHigh 0, ...]: the horizontal add sums each lane's pair.
    const Float4 ab = (w0ab + (w1ab - w0ab) * fracAB) * weightAB;
    const Float4 cd = (w0cd + (w1cd - w0cd) * fracCD) * weightCD;
    return Float4(_mm_hadd_ps(ab.v, cd.v));
}

// Two four-lane vectors as the lower and upper half of one 256-bit vector. AVX2 code only.
__attribute__((target("avx2"))) inline __m256 halves(__m128 low, __m128 high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}
__attribute__((target("avx2"))) inline __m256i halves(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Samples j (in w0) and j + 1 (in w1) of both levels of one frame, level m in half m: lane l of
// level m at base + at[4 m + l] (a non-negative count below 2^31, so the gathers' signed indices
// take it as it is). Two gathers of four float pairs each, lanes 0 and 1 of both levels in the
// first and lanes 2 and 3 in the second, so that one shuffle per sample puts each level's four
// lanes in its half: three instructions a gather where a lane's pair read by its own address costs
// an extract, a load and an insert, four lanes a level.
__attribute__((target("avx2"))) inline void gatherLevels(const float* base, __m256i at, __m256& w0,
                                                         __m256& w1) {
    // [level 0 lanes 0, 1, level 1 lanes 0, 1 | level 0 lanes 2, 3, level 1 lanes 2, 3].
    const __m256i order = _mm256_permute4x64_epi64(at, 0xD8);
    // (The masked form with a zero source: GCC 12's unmasked one warns of its undefined source.)
    const double* const pairs = reinterpret_cast<const double*>(base);
    const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256 first = _mm256_castpd_ps(
        _mm256_mask_i32gather_pd(_mm256_setzero_pd(), pairs, _mm256_castsi256_si128(order), every, 4));
    const __m256 second = _mm256_castpd_ps(
        _mm256_mask_i32gather_pd(_mm256_setzero_pd(), pairs, _mm256_extracti128_si256(order, 1), every, 4));
    w0 = _mm256_shuffle_ps(first, second, 0x88);
    w1 = _mm256_shuffle_ps(first, second, 0xDD);
}

// gatherLanePairs of the pitch table in one gather of the four lanes' pairs, for the wide passes'
// coefficient stages (AVX2 code; its vectors go by reference, as readMorphedLevels's).
__attribute__((target("avx2"))) inline void gatherPitchPairs(const float* table, const Int4& index,
                                                             Float4& first, Float4& second) {
    const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256 pairs = _mm256_castpd_ps(_mm256_mask_i32gather_pd(
        _mm256_setzero_pd(), reinterpret_cast<const double*>(table), index.v, every, 4));
    // [entry i, i + 1 of lanes 0, 1 | of lanes 2, 3] to [entry i of lanes 0 .. 3 | entry i + 1].
    const __m256 split = _mm256_permutevar8x32_ps(pairs, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    first = Float4(_mm256_castps256_ps128(split));
    second = Float4(_mm256_extractf128_ps(split, 1));
}

// Both levels of a crossfade, each a morph of frames k and k + 1, in 256-bit registers: level m in
// the lower or upper half, each lane's reads of level 1 joined to its reads of level 0, so that one
// set of shuffles and arithmetic serves both. `phi` holds the group's phase in both halves.
// Lane for lane the same operations in the same order as readMorphedLevel at each level, so the
// same bits. For the AVX2 and AVX-512 passes only: it is inlined into their entries, never compiled
// for the four-lane path.
// The vectors go by reference: a build that does not inline it (a debug build) calls it from code
// compiled without AVX, which passes 256-bit values by another convention.
__attribute__((target("avx2"))) inline void readMorphedLevels(const float* base, const float* next,
                                                              const OscillatorLanes& o, const __m256& phi,
                                                              __m256& out) {
    // The levels' lengths, ends and frame offsets lie side by side in the record: one load each.
    const __m256 x = _mm256_mul_ps(phi, _mm256_loadu_ps(reinterpret_cast<const float*>(o.levelLength)));
    const __m256i j = _mm256_min_epu32(_mm256_cvttps_epi32(x),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.levelEnd)));
    const __m256 frac =
        _mm256_mul_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(j)), halves(o.linearAmount.v, o.linearAmount.v));
    const __m256i at =
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.frameOffsets)), j);
    // Frame k, and frame k + 1 from `next` (base plus the table's frameFloats).
    __m256 w0, w1, w0next, w1next;
    gatherLevels(base, at, w0, w1);
    gatherLevels(next, at, w0next, w1next);
    const __m256 low = _mm256_add_ps(w0, _mm256_mul_ps(_mm256_sub_ps(w1, w0), frac));
    const __m256 high = _mm256_add_ps(w0next, _mm256_mul_ps(_mm256_sub_ps(w1next, w0next), frac));
    out = _mm256_add_ps(_mm256_mul_ps(low, halves(o.morphLow.v, o.morphLow.v)),
                        _mm256_mul_ps(high, halves(o.morphHigh.v, o.morphHigh.v)));
}

// Both levels of a crossfade of one frame (no morph), in 256-bit registers as readMorphedLevels
// keeps them: level m in half m, each lane's reads of level 1 joined to its reads of level 0. Lane for
// lane the operations of readLevel at each level in the same order, so the same bits.
__attribute__((target("avx2"))) inline void readCrossfadedLevels(const float* base, const OscillatorLanes& o,
                                                                 const __m256& phi, __m256& out) {
    const __m256 x = _mm256_mul_ps(phi, _mm256_loadu_ps(reinterpret_cast<const float*>(o.levelLength)));
    const __m256i j = _mm256_min_epu32(_mm256_cvttps_epi32(x),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.levelEnd)));
    const __m256 frac =
        _mm256_mul_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(j)), halves(o.linearAmount.v, o.linearAmount.v));
    const __m256i at =
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.frameOffsets)), j);
    __m256 w0, w1;
    gatherLevels(base, at, w0, w1);
    out = _mm256_add_ps(w0, _mm256_mul_ps(_mm256_sub_ps(w1, w0), frac));
}

// The records of the lane groups one kernel call runs: one group's for the four-lane kernels, two
// groups' for the eight-lane kernels of the AVX2 and AVX-512 passes, whose vectors hold the first
// group in lanes 0 .. 3 and the second in lanes 4 .. 7. A field is read as one vector of the call's
// width and written back group by group.
template <class V> struct LaneRecords;

template <> struct LaneRecords<Float4> {
    OscillatorLanes& o;
    // The oscillator's table addresses, in wavetable mode.
    TableAddresses table;

    Float4 get(Float4 OscillatorLanes::*field) const { return o.*field; }
    void put(Float4 OscillatorLanes::*field, Float4 x) const { o.*field = x; }
};

template <> struct LaneRecords<OV::DSP::Float8> {
    using Float8 = OV::DSP::Float8;
    OscillatorLanes& low;
    OscillatorLanes& high;
    OscillatorPairState& state;

    // The state's vectors are read and written as vectors, not copied as records: GCC 12 copies a
    // whole 32-byte record in 16-byte halves through the stack (into a named constant, as the kernels
    // keep what they read), which its next use then reads back whole.
    Float8 get(Float4 OscillatorLanes::*field) const {
        if (Float8* joined = inState(field)) return Float8(joined->v);
        Float8 x;
        OV::DSP::WIDE::loadParts(x.v, reinterpret_cast<float*>(&(low.*field)),
                                 reinterpret_cast<float*>(&(high.*field)));
        return x;
    }
    void put(Float4 OscillatorLanes::*field, Float8 x) const {
        if (Float8* joined = inState(field)) {
            joined->v = x.v;
            return;
        }
        OV::DSP::WIDE::storeParts(reinterpret_cast<float*>(&(low.*field)),
                                  reinterpret_cast<float*>(&(high.*field)), x.v);
    }
    // The field's place in the pair's state, for the fields it holds (the kernels name their fields
    // as constants, so the test folds away where they are inlined).
    Float8* inState(Float4 OscillatorLanes::*field) const {
        if (field == &OscillatorLanes::phase) return &state.phase;
        if (field == &OscillatorLanes::previousOutput) return &state.previousOutput;
        if (field == &OscillatorLanes::previousPhaseModulation) return &state.previousPhaseModulation;
        if (field == &OscillatorLanes::slavePhase) return &state.slavePhase;
        if (field == &OscillatorLanes::phaseModInput) return &state.phaseModInput;
        if (field == &OscillatorLanes::positionModInput) return &state.positionModInput;
        if (field == &OscillatorLanes::ringModInput) return &state.ringModInput;
        return nullptr;
    }
};

// floor and ceil, at eight lanes in one instruction each.
template <class V> inline V roundDown(V x) {
    if constexpr (V::lanes == 4) {
        return OV::DSP::floor(x);
    } else {
        V y;
        OV::DSP::WIDE::floorOf(y.v, x.v);
        return y;
    }
}
template <class V> inline V roundUp(V x) {
    if constexpr (V::lanes == 4) {
        return OV::DSP::ceil(x);
    } else {
        V y;
        OV::DSP::WIDE::ceilOf(y.v, x.v);
        return y;
    }
}

// fraction and wrapHalf (ConstantTable_DSP.h) at any width, with the same operations.
template <class V> inline V fraction(V x) {
    return x - roundDown(x);
}
template <class V> inline V wrapHalf(V x) {
    return x - roundDown(x + V(0.5f));
}

// Whether every group of four lanes has some lane of m set.
template <class M> inline bool setInEveryGroup(M m) {
    if constexpr (std::is_same_v<M, Mask4>) {
        return m.any();
    } else {
        const int bits = m.bits();
        for (int group = 0; 4 * group < static_cast<int>(sizeof(m) / 4); ++group)
            if ((bits >> 4 * group & 0xF) == 0) return false;
        return true;
    }
}

// A correction that the four-lane kernel makes to all lanes of a group when some lane of m is set
// (after a test of m.any()), at the call's width: `changed` in the groups with a lane of m set,
// `unchanged` in the others (a correction that leaves a lane's value as it is can still turn a -0
// into +0 or round it, so the groups without one keep their values).
template <class V> inline V inGroupsWithAny(typename V::Mask m, V changed, V unchanged) {
    if constexpr (V::lanes == 4) {
        return changed;
    } else {
        // Each lane of a group set when some lane of the group is: two swaps inside the groups.
        auto g = m.v;
        g |= __builtin_shufflevector(g, g, 1, 0, 3, 2, 5, 4, 7, 6);
        g |= __builtin_shufflevector(g, g, 2, 3, 0, 1, 6, 7, 4, 5);
        return OV::DSP::select(typename V::Mask(g), changed, unchanged);
    }
}

// The crossfade of a group's levels from the frames of its record: reads that carry no weight in
// any of its lanes (no morph to the next frame, no crossfade to the next level) are left out.
inline Float4 readLevels(const OscillatorLanes& o, const TableAddresses& table, Float4 phi, Float4 gain,
                         bool morphs, int32_t levels) {
    Float4 level[2];
    for (int32_t m = 0; m < levels; ++m) {
        const Float4 x = phi * o.levelLength[m];
        // A phase that is not a number, or shaped beyond the cycle, reads the level's end: the
        // oscillator plays wrong, but never reads outside its table.
        const Int4 j = OV::DSP::minUnsigned(OV::DSP::truncateToInt(x), o.levelEnd[m]);
        const Float4 frac = (x - OV::DSP::toFloat(j)) * o.linearAmount;
        level[m] = morphs ? readMorphedLevel(table.base, table.next, o.frameOffsets[m] + j, frac, o.morphLow,
                                             o.morphHigh)
                          : readLevel(table.base, o.frameOffsets[m] + j, frac);
    }
    if (levels == 1) return level[0] * gain * o.ringModInput;
    return (level[0] + (level[1] - level[0]) * o.levelFade) * gain * o.ringModInput;
}

// Wavetable mode with its phase shaping (0 none, OscillatorShape::formantFlag or bendFlag) and
// position source fixed, for one group (Float4) or two (Float8: both groups' crossfades of morphed
// levels read both levels at once, readMorphedLevels).
template <int32_t phaseShaping, bool audioRatePosition, int32_t fixedReads, class V>
V renderWavetable(const LaneRecords<V>& r, const OscillatorShape& shape) {
    using L = OscillatorLanes;
    const V phase = fraction(r.get(&L::phase) + r.get(&L::increment));
    r.put(&L::phase, phase);
    V phi = fraction(phase + r.get(&L::phaseModInput));

    V gain = 1.0f;
    if constexpr (phaseShaping == OscillatorShape::formantFlag) {
        // A smooth window, 0 at the cycle ends and 1 in the middle, over a faster inner cycle.
        const V a = OV::DSP::abs(phi - 0.5f) - 0.25f;
        gain = a * (OV::DSP::abs(a) - 0.5f) * 8.0f + 0.5f;
        phi = fraction(phi * r.get(&L::secondIncrement) + 0.5f);
    } else if constexpr (phaseShaping == OscillatorShape::bendFlag) {
        // (A bend of 0 in every lane of a group leaves its phase as it is.)
        const V b = r.get(&L::intensity);
        const auto bent = b != V::zero();
        if (bent.any()) {
            V d = phi - 0.5f;
            d = ((b + 1.0f) - b * OV::DSP::abs(d) * 2.0f) * d;
            d = ((b + 1.0f) - b * OV::DSP::abs(d) * 2.0f) * d;
            phi = inGroupsWithAny(bent, d + 0.5f, phi);
        }
    }

    if constexpr (V::lanes == 4) {
        if constexpr (audioRatePosition) {
            const Int4 k = morph(r.o, *shape.table, r.o.positionModInput * 0.5f + r.o.position);
            storeFramePointers(r.o, *shape.table, k);
        }
        // The position at audio rate moves the morph in every frame; otherwise the pass looked the
        // reads up.
        const int32_t reads = fixedReads == readsOfRecord ? r.o.reads : fixedReads;
        const bool morphs =
            audioRatePosition ? (r.o.morphHigh != Float4::zero()).any() : (reads & readsMorph) != 0;
        return readLevels(r.o, r.table, phi, gain, morphs, (reads & readsCrossfade) != 0 ? 2 : 1);
    } else {
        using OV::DSP::WIDE::part;
        if constexpr (audioRatePosition) {
            // morph() for both groups.
            const V q = OV::DSP::clamp(r.get(&L::positionModInput) * 0.5f + r.get(&L::position), 0.0f, 1.0f) *
                        shape.table->lastFrame;
            const auto k = OV::DSP::truncateToInt(q);
            const V morphHigh = q - OV::DSP::toFloat(k);
            r.put(&L::morphHigh, morphHigh);
            r.put(&L::morphLow, V(1.0f) - morphHigh);
            storeFramePointers(r.low, *shape.table, Int4(_mm_castps_si128(part<0>(k.v))));
            storeFramePointers(r.high, *shape.table, Int4(_mm_castps_si128(part<1>(k.v))));
        }
        // Both groups' levels in eight lanes each: the crossfades of morphed levels (mostly every lane
        // morphs and crossfades), or a crossfade without a morph (a table of one frame).
        auto bothGroups = [&](auto morphs) {
            const float* const base = tableBase(*shape.table);
            const typename V::Raw phiLow = __builtin_shufflevector(phi.v, phi.v, 0, 1, 2, 3, 0, 1, 2, 3);
            const typename V::Raw phiHigh = __builtin_shufflevector(phi.v, phi.v, 4, 5, 6, 7, 4, 5, 6, 7);
            typename V::Raw low, high;
            if constexpr (decltype(morphs)::value) {
                const float* const next = base + shape.table->frameFloats;
                readMorphedLevels(base, next, r.low, phiLow, low);
                readMorphedLevels(base, next, r.high, phiHigh, high);
            } else {
                readCrossfadedLevels(base, r.low, phiLow, low);
                readCrossfadedLevels(base, r.high, phiHigh, high);
            }
            const V level0(__builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11));
            const V level1(__builtin_shufflevector(low, high, 4, 5, 6, 7, 12, 13, 14, 15));
            return (level0 + (level1 - level0) * r.get(&L::levelFade)) * gain * r.get(&L::ringModInput);
        };
        // Each group by the reads of its own lanes.
        auto eachGroup = [&](bool lowMorphs, int32_t lowLevels, bool highMorphs, int32_t highLevels) {
            const TableAddresses table = tableAddresses(*shape.table);
            return V::fromGroups(readLevels(r.low, table, Float4(part<0>(phi.v)), Float4(part<0>(gain.v)),
                                            lowMorphs, lowLevels),
                                 readLevels(r.high, table, Float4(part<1>(phi.v)), Float4(part<1>(gain.v)),
                                            highMorphs, highLevels));
        };
        using Morphs = std::true_type;
        using Crossfades = std::false_type;
        if constexpr (!audioRatePosition && fixedReads != readsOfRecord) {
            // The reads both groups share, as the pass looked them up: the same choice as the tests
            // below make.
            if constexpr (fixedReads == (readsMorph | readsCrossfade))
                return bothGroups(Morphs{});
            else if constexpr (fixedReads == readsCrossfade)
                return bothGroups(Crossfades{});
            else
                return eachGroup(fixedReads == readsMorph, 1, fixedReads == readsMorph, 1);
        } else {
            const auto morphing = r.get(&L::morphHigh) != V::zero();
            const auto fading = r.get(&L::levelFade) != V::zero();
            // (Mostly every lane morphs and crossfades: one test.)
            const int morphBits = morphing.bits(), fadeBits = fading.bits();
            if ((morphBits & fadeBits) == 0xFF || (setInEveryGroup(morphing) && setInEveryGroup(fading)))
                return bothGroups(Morphs{});
            if (morphBits == 0 && setInEveryGroup(fading)) return bothGroups(Crossfades{});
            return eachGroup((morphBits & 0x0F) != 0, (fadeBits & 0x0F) != 0 ? 2 : 1, (morphBits & 0xF0) != 0,
                             (fadeBits & 0xF0) != 0 ? 2 : 1);
        }
    }
}

// The pulse threshold is kept inside the cycle so that a wrap and a threshold crossing never
// coincide.
template <class V> inline V clampThreshold(V intensity) {
    return OV::DSP::clamp(intensity, -0.495f, 0.495f);
}
inline Float4 threshold(const OscillatorLanes& o) {
    return clampThreshold(o.intensity);
}

// The analog shapes' slope N per lane (1 saw, 0 pulse) from the position alone, without the
// modulation oscillator's position input.
inline Float4 kindSlope(const OscillatorLanes& o) {
    return OV::DSP::clamp(o.position, 0.0f, 1.0f);
}

// The raw analog shape at phase p: 2 p N plus (N - 1) below the threshold and (1 - N) above it, so
// N = 1 is a saw and N = 0 a pulse.
template <class V> inline V analogValue(V p, std::type_identity_t<V> n, std::type_identity_t<V> t) {
    const V pulse = V(1.0f) - n;
    return p * n * 2.0f + OV::DSP::select(p < t, -pulse, pulse);
}

// Band-limits a jump inside the last sample: `after` is the fraction of the sample since the jump.
// The sample before it gets half the jump times after^2, the sample after it loses half the jump
// times (1 - after)^2.
template <class V>
inline void smoothJump(typename V::Mask where, V jump, std::type_identity_t<V> after, V& previous,
                       V& current) {
    const V v = OV::DSP::clamp(after, 0.0f, 1.0f);
    const V half = OV::DSP::onlyWhere(where, jump * 0.5f);
    const V rest = V(1.0f) - v;
    previous += half * v * v;
    current -= half * rest * rest;
}

// The lanes where a phase p advanced to u (unwrapped) passes one of the shape's own jumps (the cycle
// wrap, the threshold t).
template <class V> inline typename V::Mask shapeJumps(V p, V u, V t) {
    const V half = 0.5f;
    return (u >= half) | (u < -half) | ((p < t) ^ (u < t));
}

// Band-limits the jumps of a phase p advanced to u (unwrapped) by a step of 1 / inverseStep into
// previous and current, in the groups with a lane of `events` (shapeJumps).
template <class V>
inline void smoothShapeJumps(V p, V u, V n, V t, V inverseStep, typename V::Mask active,
                             typename V::Mask events, V& previous, V& current) {
    using Mask = typename V::Mask;
    const V half = 0.5f;
    V before = previous, now = current;
    const V pulseJump = (V(1.0f) - n) * 2.0f;
    // The cycle wrap: from the value just below +0.5 to the value at -0.5.
    const V top = analogValue(V(0.4999999f), n, t);
    const V bottom = analogValue(-half, n, t);
    const Mask wrapUp = active & (u >= half);
    const Mask wrapDown = active & (u < -half);
    smoothJump(wrapUp, bottom - top, (u - half) * inverseStep, before, now);
    smoothJump(wrapDown, top - bottom, (-half - u) * inverseStep, before, now);
    // Threshold crossings at t and, past a wrap, at t + 1 or t - 1.
    smoothJump(active & (p < t) & (u >= t), pulseJump, (u - t) * inverseStep, before, now);
    smoothJump(wrapUp & (u >= t + 1.0f), pulseJump, (u - t - 1.0f) * inverseStep, before, now);
    smoothJump(active & (p >= t) & (u < t), -pulseJump, (t - u) * inverseStep, before, now);
    smoothJump(wrapDown & (u < t - 1.0f), -pulseJump, (t - 1.0f - u) * inverseStep, before, now);
    previous = inGroupsWithAny(events, before, previous);
    current = inGroupsWithAny(events, now, current);
}

// Advances a phase p by `step` (the unwrapped end is p + step), band-limiting the shape's own jumps
// (the cycle wrap and the threshold crossings) into previous and current, which the caller has set to
// the last output and the new raw value. Lanes outside `active` are left alone. Returns the wrapped
// phase.
template <class V>
inline V advanceShape(V p, V step, V n, V t, V inverseStep, typename V::Mask active, V& previous,
                      V& current) {
    const V u = p + step;
    // Most samples hold no jump in any lane: one test of all lanes of a group skips its corrections.
    const typename V::Mask events = active & shapeJumps(p, u, t);
    if (events.any()) smoothShapeJumps(p, u, n, t, inverseStep, active, events, previous, current);
    return wrapHalf(u);
}

template <bool synced, class V> V renderAnalog(const LaneRecords<V>& r) {
    using L = OscillatorLanes;
    using Mask = typename V::Mask;
    const V n = OV::DSP::clamp(r.get(&L::positionModInput) * 0.5f + r.get(&L::position), 0.0f, 1.0f);
    const V t = clampThreshold(r.get(&L::intensity));
    const V phaseModInput = r.get(&L::phaseModInput);
    const V advance = r.get(&L::increment) + (phaseModInput - r.get(&L::previousPhaseModulation));
    r.put(&L::previousPhaseModulation, phaseModInput);
    const V inverseAdvance = OV::DSP::reciprocal(OV::DSP::max(OV::DSP::abs(advance), 1e-18f));

    V previous, current;
    if constexpr (!synced) {
        // advanceShape with the phase stored first and the last output corrected in its record: a
        // sample without a jump (most) then holds neither across the test, and reads the output
        // where it is.
        const V phase = r.get(&L::phase);
        const V u = phase + advance;
        const V wrapped = wrapHalf(u);
        current = analogValue(wrapped, n, t);
        r.put(&L::phase, wrapped);
        const Mask events = shapeJumps(phase, u, t);
        if (events.any()) {
            V before = r.get(&L::previousOutput);
            smoothShapeJumps(phase, u, n, t, inverseAdvance, Mask::all(), events, before, current);
            r.put(&L::previousOutput, before);
        }
        previous = r.get(&L::previousOutput);
    } else {
        previous = r.get(&L::previousOutput);
        const V half = 0.5f;
        const V ratio = r.get(&L::secondIncrement);
        const V phase = r.get(&L::phase);
        const V slavePhase = r.get(&L::slavePhase);
        const V u = phase + advance;
        const Mask wrapUp = u >= half;
        const Mask wrapDown = u < -half;
        const Mask restart = wrapUp | wrapDown;
        r.put(&L::phase, wrapHalf(u));
        // How far the master ran past its wrap, in cycles of the master.
        const V overshoot = OV::DSP::select(wrapUp, u - half, -half - u);

        // Lanes without a master wrap: the slave runs on by ratio x the master's advance.
        const V slaveStep = ratio * advance;
        const V slaveEnd = wrapHalf(slavePhase + slaveStep);
        current = analogValue(slaveEnd, n, t);
        const V free = advanceShape(slavePhase, slaveStep, n, t,
                                    OV::DSP::reciprocal(OV::DSP::max(OV::DSP::abs(slaveStep), 1e-18f)),
                                    ~restart, previous, current);

        // Lanes with a master wrap: the slave restarts at the start of its cycle (the end, when the
        // master runs backwards), already advanced by the overshoot x ratio.
        // The slave's phase at the master's wrap, taken from below the top of the cycle when the master
        // runs forwards (so that a phase that reaches +0.5 there counts as the cycle's end).
        const V reached = slavePhase + ratio * (advance - OV::DSP::select(wrapUp, overshoot, -overshoot));
        const V atWrap = OV::DSP::select(wrapUp, reached - roundUp(reached - half), wrapHalf(reached));
        const V restartPhase = OV::DSP::select(wrapUp, -half, V(0.4999999f));
        const V restarted = wrapHalf(restartPhase + OV::DSP::select(wrapUp, overshoot, -overshoot) * ratio);
        const V restartValue = analogValue(restarted, n, t);
        current = OV::DSP::select(restart, restartValue, current);
        const V before = analogValue(OV::DSP::min(atWrap, V(0.4999999f)), n, t);
        smoothJump(restart, analogValue(restartPhase, n, t) - before, overshoot * inverseAdvance, previous,
                   current);
        r.put(&L::slavePhase, OV::DSP::select(restart, restarted, free));
    }
    r.put(&L::previousOutput, current + r.get(&L::dcOffset));
    return previous * r.get(&L::pitchGain) * r.get(&L::ringModInput);
}

// renderVariant at the records' width.
template <int32_t variant, int32_t reads, class V>
V renderVariantOf(const LaneRecords<V>& r, const OscillatorShape& shape) {
    assert(variantOf(shape) == variant);
    if constexpr (variant == variantPulseSaw) {
        return renderAnalog<false>(r);
    } else if constexpr (variant == variantSynced) {
        return renderAnalog<true>(r);
    } else if constexpr (variant >= variantWavetable) {
        constexpr int32_t shaping = (variant - variantWavetable) / 2;
        constexpr int32_t phaseShaping = shaping == 1   ? OscillatorShape::formantFlag
                                         : shaping == 2 ? OscillatorShape::bendFlag
                                                        : 0;
        constexpr bool audioRatePosition = ((variant - variantWavetable) & 1) != 0;
        return renderWavetable<phaseShaping, audioRatePosition, reads>(r, shape);
    } else {
        return V::zero();
    }
}

} // namespace DETAIL

namespace DETAIL {

// What updateControl reads of a shape, its table and the rate, taken into values once for a run of
// lane groups: the records' stores would otherwise make each group read them again.
struct ControlValues {
    static constexpr int32_t silent = 0;
    static constexpr int32_t wavetable = 1;
    static constexpr int32_t formant = 2;
    static constexpr int32_t pulseSaw = 3;
    static constexpr int32_t synced = 4;

    int32_t kind = silent;
    bool framePointers = false;
    const WavetableHeader* table = nullptr;
    uint32_t generation = 0;
    Float4 pole, inverseRate;
    Float4 referencePitch, linSlope, linOffset, levelOffset;

    ControlValues(const OscillatorShape& shape, const SampleRateConstants& rate)
        : pole(rate.poleCoefficient), inverseRate(rate.inverseRate) {
        if (shape.mode != OscillatorShape::modeWavetable) {
            kind = shape.mode == OscillatorShape::modeSynced ? synced : pulseSaw;
            return;
        }
        if (shape.table == nullptr) return;
        table = shape.table;
        kind = shape.flags & OscillatorShape::formantFlag ? formant : wavetable;
        framePointers = !shape.audioRatePosition;
        generation = table->generation;
        referencePitch = Float4::load(table->referencePitch);
        linSlope = table->linSlope;
        linOffset = table->linOffset;
        levelOffset = table->singleSource ? rate.log2RateOver132300 : rate.reserved;
    }
};

template <int passWidth, int32_t kind>
inline void updateControlOf(OscillatorLanes& o, const ControlValues& v, bool inputsMoved) {
    o.driftB *= v.pole;
    Float4 x = o.pitch + o.driftA + o.driftB;
    if constexpr (passWidth > 4)
        o.increment = exp2Pitch<&gatherPitchPairs>(x, v.inverseRate);
    else
        o.increment = exp2Pitch(x, v.inverseRate);

    if constexpr (kind == ControlValues::silent) {
        return;
    } else if constexpr (kind == ControlValues::wavetable || kind == ControlValues::formant) {
        const WavetableHeader& table = *v.table;
        if constexpr (kind == ControlValues::formant) {
            const Float4 s = o.shape * 4.0f;
            if (inputsMoved) o.secondIncrement = exp2Ratio(s);
            x += s;
        }
        const Float4 below = v.referencePitch - x;
        const Float4 e = below * o.levelSlope;
        o.linearAmount = OV::DSP::clamp(e * v.linSlope + v.linOffset, 0.0f, 1.0f);

        const Float4 w = OV::DSP::clamp(OV::DSP::min(e, below + v.levelOffset), 0.0f, 13.0f);
        const Int4 m = OV::DSP::truncateToInt(w);
        o.levelFade = w - OV::DSP::toFloat(m);
        // The level records change only with a lane's level or the table's layout; the morph follows
        // the position and the table's frames, its frame offsets also the levels.
        bool framesMoved = inputsMoved;
        if (o.lookupTable != &table || o.lookupGeneration != v.generation || !(m == o.lookupLevel).allSet()) {
            lookUpLevels(o, table, m);
            framesMoved = true;
        }
        if (v.framePointers && framesMoved) storeFramePointers(o, table, morph(o, table, o.position));
    } else {
        if (inputsMoved) {
            const Float4 t = threshold(o);
            o.dcOffset = t * 2.0f * (Float4(1.0f) - kindSlope(o));
        }
        if constexpr (kind == ControlValues::synced) {
            // The slave never runs above 2^12 x 8.1758 Hz.
            const Float4 s = OV::DSP::min(o.shape * 6.0f, Float4(12.0f) - o.pitch);
            if (inputsMoved) o.secondIncrement = exp2Ratio(s);
            x += s;
        }
        o.pitchGain = OV::DSP::clamp(Float4(2.07f) - x * 0.15444f, 0.6f, 1.0f);
    }
}

// Calls body(std::integral_constant<int32_t, v.kind>{}).
template <class Body> inline void withControlKind(int32_t kind, Body&& body) {
    using K = ControlValues;
    switch (kind) {
    case K::wavetable:
        body(std::integral_constant<int32_t, K::wavetable>{});
        break;
    case K::formant:
        body(std::integral_constant<int32_t, K::formant>{});
        break;
    case K::pulseSaw:
        body(std::integral_constant<int32_t, K::pulseSaw>{});
        break;
    case K::synced:
        body(std::integral_constant<int32_t, K::synced>{});
        break;
    default:
        body(std::integral_constant<int32_t, K::silent>{});
        break;
    }
}

} // namespace DETAIL

template <int passWidth>
inline void updateControl(OscillatorLanes& o, const OscillatorShape& shape, const SampleRateConstants& rate,
                          bool inputsMoved) {
    updateControlGroups<passWidth>(shape, rate, 1, inputsMoved ? 1u : 0u,
                                   [&](int32_t) -> OscillatorLanes& { return o; });
}

template <int passWidth, class Record>
inline void updateControlGroups(const OscillatorShape& shape, const SampleRateConstants& rate, int32_t count,
                                uint32_t moved, Record record) {
    const DETAIL::ControlValues v(shape, rate);
    DETAIL::withControlKind(v.kind, [&](auto kind) {
        for (int32_t k = 0; k < count; ++k)
            DETAIL::updateControlOf<passWidth, kind()>(record(k), v, (moved >> k & 1u) != 0);
    });
}

inline void lookUpReads(OscillatorLanes& o) {
    o.reads = ((o.morphHigh != OV::DSP::Float4::zero()).any() ? readsMorph : 0) |
              ((o.levelFade != OV::DSP::Float4::zero()).any() ? readsCrossfade : 0);
}

inline int32_t lookUpPairReads(const OscillatorLanes& first, const OscillatorLanes& second) {
    using OV::DSP::Float8;
    auto setLanes = [&](OV::DSP::Float4 OscillatorLanes::*field) {
        Float8 x;
        OV::DSP::WIDE::loadParts(x.v, reinterpret_cast<const float*>(&(first.*field)),
                                 reinterpret_cast<const float*>(&(second.*field)));
        return (x != Float8::zero()).bits();
    };
    const int morphBits = setLanes(&OscillatorLanes::morphHigh);
    const int fadeBits = setLanes(&OscillatorLanes::levelFade);
    // Bits 0 .. 3 the first group's lanes, 4 .. 7 the second's: each group's reads as lookUpReads takes
    // them, the same for both where the lanes of both or of neither are set.
    auto both = [](int bits) { return (bits & 0x0F) != 0 && (bits & 0xF0) != 0; };
    const bool morphs = both(morphBits), fades = both(fadeBits);
    if ((morphs || morphBits == 0) && (fades || fadeBits == 0))
        return (morphs ? readsMorph : 0) | (fades ? readsCrossfade : 0);
    return readsOfRecord;
}

inline int32_t variantOf(const OscillatorShape& shape) {
    if (shape.mode != OscillatorShape::modeWavetable)
        return shape.mode == OscillatorShape::modeSynced ? variantSynced : variantPulseSaw;
    if (shape.table == nullptr) return variantSilent;
    const int32_t shaping = shape.flags & OscillatorShape::formantFlag ? 1
                            : shape.flags & OscillatorShape::bendFlag  ? 2
                                                                       : 0;
    return variantWavetable + 2 * shaping + (shape.audioRatePosition ? 1 : 0);
}

inline TableAddresses tableAddresses(const WavetableHeader& table) {
    const float* const base = DETAIL::tableBase(table);
    return {base, base + table.frameFloats};
}

template <int32_t variant, int32_t reads>
OV::DSP::Float4 renderVariant(OscillatorLanes& o, const OscillatorShape& shape) {
    if constexpr (variant >= variantWavetable)
        return renderVariant<variant, reads>(o, shape, tableAddresses(*shape.table));
    else
        return renderVariant<variant, reads>(o, shape, TableAddresses{});
}

template <int32_t variant, int32_t reads>
OV::DSP::Float4 renderVariant(OscillatorLanes& o, const OscillatorShape& shape, const TableAddresses& table) {
    return DETAIL::renderVariantOf<variant, reads>(DETAIL::LaneRecords<OV::DSP::Float4>{o, table}, shape);
}

template <int32_t variant>
OV::DSP::Float8 renderVariantPair(OscillatorLanes& first, OscillatorLanes& second,
                                  const OscillatorShape& shape) {
    OscillatorPairState state;
    joinPairState(state, first, second);
    const OV::DSP::Float8 x = renderVariantPair<variant>(first, second, state, shape);
    splitPairState(state, first, second);
    return x;
}

template <int32_t variant, int32_t reads>
OV::DSP::Float8 renderVariantPair(OscillatorLanes& first, OscillatorLanes& second, OscillatorPairState& state,
                                  const OscillatorShape& shape) {
    return DETAIL::renderVariantOf<variant, reads>(DETAIL::LaneRecords<OV::DSP::Float8>{first, second, state},
                                                   shape);
}

inline void joinPairState(OscillatorPairState& state, const OscillatorLanes& first,
                          const OscillatorLanes& second) {
    using OV::DSP::Float8;
    state.phase = Float8::fromGroups(first.phase, second.phase);
    state.previousOutput = Float8::fromGroups(first.previousOutput, second.previousOutput);
    state.previousPhaseModulation =
        Float8::fromGroups(first.previousPhaseModulation, second.previousPhaseModulation);
    state.slavePhase = Float8::fromGroups(first.slavePhase, second.slavePhase);
    state.phaseModInput = Float8::fromGroups(first.phaseModInput, second.phaseModInput);
    state.positionModInput = Float8::fromGroups(first.positionModInput, second.positionModInput);
    state.ringModInput = Float8::fromGroups(first.ringModInput, second.ringModInput);
}

inline void splitPairState(const OscillatorPairState& state, OscillatorLanes& first,
                           OscillatorLanes& second) {
    first.phase = state.phase.group(0);
    second.phase = state.phase.group(1);
    first.previousOutput = state.previousOutput.group(0);
    second.previousOutput = state.previousOutput.group(1);
    first.previousPhaseModulation = state.previousPhaseModulation.group(0);
    second.previousPhaseModulation = state.previousPhaseModulation.group(1);
    first.slavePhase = state.slavePhase.group(0);
    second.slavePhase = state.slavePhase.group(1);
    first.phaseModInput = state.phaseModInput.group(0);
    second.phaseModInput = state.phaseModInput.group(1);
    first.positionModInput = state.positionModInput.group(0);
    second.positionModInput = state.positionModInput.group(1);
    first.ringModInput = state.ringModInput.group(0);
    second.ringModInput = state.ringModInput.group(1);
}

template <class Body> decltype(auto) withVariant(const OscillatorShape& shape, Body&& body) {
    return withVariant(variantOf(shape), std::forward<Body>(body));
}

template <class Body> decltype(auto) withVariant(int32_t variant, Body&& body) {
    switch (variant) {
    case variantPulseSaw:
        return body(std::integral_constant<int32_t, variantPulseSaw>{});
    case variantSynced:
        return body(std::integral_constant<int32_t, variantSynced>{});
    case variantWavetable:
        return body(std::integral_constant<int32_t, variantWavetable>{});
    case variantWavetable + 1:
        return body(std::integral_constant<int32_t, variantWavetable + 1>{});
    case variantWavetable + 2:
        return body(std::integral_constant<int32_t, variantWavetable + 2>{});
    case variantWavetable + 3:
        return body(std::integral_constant<int32_t, variantWavetable + 3>{});
    case variantWavetable + 4:
        return body(std::integral_constant<int32_t, variantWavetable + 4>{});
    case variantWavetable + 5:
        return body(std::integral_constant<int32_t, variantWavetable + 5>{});
    default:
        return body(std::integral_constant<int32_t, variantSilent>{});
    }
}

template <class Body> decltype(auto) withReads(int32_t reads, Body&& body) {
    switch (reads & (readsMorph | readsCrossfade)) {
    case 0:
        return body(std::integral_constant<int32_t, 0>{});
    case readsMorph:
        return body(std::integral_constant<int32_t, readsMorph>{});
    case readsCrossfade:
        return body(std::integral_constant<int32_t, readsCrossfade>{});
    default:
        return body(std::integral_constant<int32_t, readsMorph | readsCrossfade>{});
    }
}

inline OV::DSP::Float4 renderSample(OscillatorLanes& o, const OscillatorShape& shape) {
    lookUpReads(o);
    return withVariant(shape,
                       [&](auto variant) { return renderVariant<decltype(variant)::value>(o, shape); });
}

} // namespace OscillatorKernel

// A voice moves from lane `from` of `source` into lane `to` of `target` (the group's other lanes left
// as they are): it takes its phase, drift, inputs, analog state and control-rate values along. The
// two lanes exchange their phases and drift generators, so that the lane left behind does not run in
// step with the moved voice when a later voice starts in it.
void moveOscillatorLane(OscillatorLanes& target, int32_t to, OscillatorLanes& source, int32_t from);

} // namespace OV::HALVION

#pragma GCC diagnostic pop
