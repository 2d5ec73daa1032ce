// Saturn evaluation: kernel choice from the sub-slot modes and activity, every kernel's four-voice and
// one-voice result against a scalar reference of the formulas, the range mapping, the offset input,
// the off value and the product evaluation of ModulationOnlySaturn.
#include "synth/modules/Saturn_DSP.h"

#include "FakeInstrument.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

// Probe class: gives tests the kernel that the audio side chose.
struct ProbeSaturn : Saturn {
    using Saturn::kernel;
};

// Gives every source its own repeatable noise value per voice, so that reading a wrong source or
// voice shows up as a wrong number. The engine only holds pointers into the fixture's own array,
// and a test may overwrite outputs or null a pointer before it evaluates.
class SaturnEvaluation : public ::testing::Test {
protected:
    void SetUp() override {
        uint32_t seed = 12345;
        for (int32_t n = 0; n < Source::count; ++n) {
            engine.sources[n] = &sources[n];
            for (int32_t v = 0; v < SaturnModulator::voiceLanes; ++v) {
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits convert to float exactly; dividing by 2^23 gives [0, 2). For
                // example 12582912 / 8388608 - 1 = 0.5.
                sources[n].output[v] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f; // [-1, 1)
            }
        }
    }

    // The unassigned index -1, and -2 too, read as 0, so their terms drop out of the reference.
    float sourceValue(int32_t source, int32_t voice) const {
        return source >= 0 && source < Source::count ? sources[source].output[voice] : 0.0f;
    }

    // Declared before the engine, which takes its address: members are built in this order and
    // destroyed in reverse.
    FakeInstrument instrument;
    EngineContext engine{&instrument};
    SaturnModulator sources[Source::count];
};

// The arrays hold three entries even when count is smaller; entries at or beyond count must have
// no effect on the result.
struct KernelCase {
    const char* name;
    int32_t count;
    int32_t mode[3];
    int32_t source[3];
    bool mute[3];
    bool off;
    int32_t kernel;
};

// The last counted sub-slot serves as the scaler s once an earlier active sub-slot has mode 1
// (times s) or mode 2 (times 1 - s). With modes {1, 0, 1} and sources {0, 5, 6}, kernel 10 gives b
// + s * a0 * v0 + a1 * v1, with s read from source 6. If no active earlier sub-slot has a mode,
// kernel 0 adds the third sub-slot as a plain term instead; with only the scaler left, the base
// stands alone.
const KernelCase kernelCases[] = {
    {"fresh slot", 3, {0, 0, 0}, {-1, -1, -1}, {false, false, false}, false, 9},
    {"plain sum", 3, {0, 0, 0}, {0, 5, -1}, {false, false, false}, false, 0},
    {"off wins", 3, {0, 0, 0}, {0, 5, 6}, {false, false, false}, true, 14},
    {"scaled first, sum second", 3, {1, 0, 1}, {0, 5, 6}, {false, false, false}, false, 10},
    {"muted scaler gives the sum", 3, {1, 0, 1}, {0, 5, 6}, {false, false, true}, false, 0},
    {"scaler without source gives the sum", 3, {1, 0, 1}, {0, 5, -1}, {false, false, false}, false, 0},
    {"kind 1 without sub-slot 0", 3, {1, 0, 1}, {-1, 5, 6}, {false, false, false}, false, 0},
    {"only the scaler", 3, {1, 0, 1}, {-1, -1, 6}, {false, false, false}, false, 9},
    {"kind 2", 3, {0, 1, 1}, {0, 5, 6}, {false, false, false}, false, 2},
    {"kind 2 without sub-slot 1", 3, {0, 1, 1}, {0, -1, 6}, {false, false, false}, false, 0},
    {"kind 3 both", 3, {1, 1, 1}, {0, 5, 6}, {false, false, false}, false, 3},
    {"kind 3 first only", 3, {1, 1, 1}, {0, 5, 6}, {false, true, false}, false, 10},
    {"kind 3 second only", 3, {1, 1, 1}, {-1, 5, 6}, {false, false, false}, false, 2},
    {"kind 4", 3, {2, 0, 1}, {0, 5, 6}, {false, false, false}, false, 12},
    {"kind 4 without sub-slot 0", 3, {2, 0, 1}, {0, 5, 6}, {true, false, false}, false, 0},
    {"kind 5", 3, {0, 2, 1}, {0, 5, 6}, {false, false, false}, false, 5},
    {"kind 6 both", 3, {1, 2, 1}, {0, 5, 6}, {false, false, false}, false, 6},
    {"kind 6 first only", 3, {1, 2, 1}, {0, -1, 6}, {false, false, false}, false, 10},
    {"kind 6 second only", 3, {1, 2, 1}, {-1, 5, 6}, {false, false, false}, false, 5},
    {"kind 7 both", 3, {2, 1, 1}, {0, 5, 6}, {false, false, false}, false, 7},
    {"kind 7 first only", 3, {2, 1, 1}, {0, -1, 6}, {false, false, false}, false, 12},
    {"kind 7 second only", 3, {2, 1, 1}, {-1, 5, 6}, {false, false, false}, false, 2},
    {"kind 8 both", 3, {2, 2, 1}, {0, 5, 6}, {false, false, false}, false, 8},
    {"kind 8 first only", 3, {2, 2, 1}, {0, -1, 6}, {false, false, false}, false, 12},
    {"kind 8 second only", 3, {2, 2, 1}, {-1, 5, 6}, {false, false, false}, false, 5},
    {"mode above 2 gives kind 0", 3, {3, 0, 1}, {0, 5, 6}, {false, false, false}, false, 0},
    {"two sub-slots scaled", 2, {1, 1, 0}, {0, 5, -1}, {false, false, false}, false, 11},
    {"two sub-slots inverse scaled", 2, {2, 1, 0}, {0, 5, -1}, {false, false, false}, false, 13},
    {"two sub-slots, mode only on the scaler", 2, {0, 1, 0}, {0, 5, -1}, {false, false, false}, false, 0},
    {"one sub-slot with a mode gives the base", 1, {1, 0, 0}, {0, -1, -1}, {false, false, false}, false, 9},
    {"one sub-slot plain", 1, {0, 0, 0}, {22, -1, -1}, {false, false, false}, false, 0},
    {"source -2 counts as assigned", 3, {0, 0, 0}, {-2, -1, -1}, {false, false, false}, false, 0},
    {"sub-slot beyond the count is ignored", 2, {0, 0, 0}, {-1, -1, 6}, {false, false, false}, false, 9},
};

// The formulas written out per kernel, in double precision.
double referenceD(int32_t kernel, double b, const double a[3], const double v[3], const bool active[3],
                  double s) {
    const double t0 = a[0] * v[0], t1 = a[1] * v[1];
    // Masks the unscaled partner term. In "kind 3 first only" sub-slot 1 is muted but source 5
    // still has values, so t1 is not zero by itself and on1 has to remove it.
    const double on0 = active[0] ? 1 : 0, on1 = active[1] ? 1 : 0;
    switch (kernel) {
    case 0:
        return b + (active[0] ? t0 : 0) + (active[1] ? t1 : 0) + (active[2] ? a[2] * v[2] : 0);
    case 2:
        return b + s * t1 + on0 * t0;
    case 3:
        return b + s * t0 + s * t1;
    case 5:
        return b + (1 - s) * t1 + on0 * t0;
    case 6:
        return b + s * t0 + (1 - s) * t1;
    case 7:
        return b + (1 - s) * t0 + s * t1;
    case 8:
        return b + (1 - s) * t0 + (1 - s) * t1;
    case 9:
        return b;
    case 10:
        return b + s * t0 + on1 * t1;
    case 11:
        return b + s * t0;
    case 12:
        return b + (1 - s) * t0 + on1 * t1;
    case 13:
        return b + (1 - s) * t0;
    default:
        // No table case ends here: kernel 14 is answered from the off values before this function
        // is called.
        return 0;
    }
}

TEST_F(SaturnEvaluation, ChoosesTheKernelAndMatchesTheFormulasOnEveryVoice) {
    for (const KernelCase& c : kernelCases) {
        SCOPED_TRACE(c.name);
        ProbeSaturn slot;
        slot.setup(&engine, -1, c.count);
        slot.setBaseValue(0.125f);
        // The limits are wide on purpose. With these amounts the mapped result stays within about
        // 2 of zero, so clamping cannot hide a wrong sum.
        slot.setRange(0.25f, 0.75f, -10.0f, 10.0f);
        // Different sizes and signs, so that swapped sub-slots do not cancel out.
        const float amounts[3] = {0.7f, -0.4f, 0.9f};
        for (int32_t k = 0; k < 3; ++k) {
            slot.setSlotSource(k, c.source[k]);
            slot.setSlotAmount(k, amounts[k]);
            slot.setSlotMode(k, c.mode[k]);
            slot.setSlotMute(k, c.mute[k]);
        }
        // The four lanes differ, and 30 lies above the upper limit of 10, so a match also shows
        // that the off value skips the range mapping.
        slot.offValue[0].store(3.0f);
        slot.offValue[1].store(-3.0f);
        slot.offValue[2].store(30.0f);
        slot.offValue[3].store(0.5f);
        slot.setOff(c.off);

        // Must come before the kernel is read: the setters leave the choice to the next
        // evaluation. The result is kept so that group 0 is checked on the very call that made the
        // choice.
        const OV::DSP::Float4 first = slot.evaluate(0);
        EXPECT_EQ(slot.kernel, c.kernel);

        // Kernels 11 and 13 belong to two sub-slots, where the second one scales; the other
        // scaling kernels read the third. Kernels 0 and 9 do not use s at all.
        const int32_t scalerSource = (c.kernel == 11 || c.kernel == 13) ? c.source[1] : c.source[2];
        // Compares with -1 rather than testing for a negative index, because source -2 counts as
        // assigned: it selects kernel 0 although it adds nothing.
        bool active[3];
        for (int32_t k = 0; k < 3; ++k)
            active[k] = k < c.count && !c.mute[k] && c.source[k] != -1;
        for (int32_t group = 0; group < 16; ++group) {
            const OV::DSP::Float4 four = group == 0 ? first : slot.evaluate(group);
            for (int32_t lane = 0; lane < 4; ++lane) {
                // Voices are packed four to a group: group 3, lane 2 is voice 14.
                const int32_t voice = group * 4 + lane;
                double expected;
                if (c.kernel == 14) {
                    expected = slot.offValue[lane].load();
                } else {
                    const double a[3] = {amounts[0], amounts[1], amounts[2]};
                    const double v[3] = {sourceValue(c.source[0], voice), sourceValue(c.source[1], voice),
                                         sourceValue(c.source[2], voice)};
                    const double d =
                        referenceD(c.kernel, 0.125, a, v, active, sourceValue(scalerSource, voice));
                    // Offset plus scale times the sum, then the limits. The base alone gives 0.25
                    // + 0.75 * 0.125 = 0.34375.
                    expected = std::min(10.0, std::max(-10.0, 0.25 + 0.75 * d));
                }
                EXPECT_NEAR(four.lane(lane), expected, 1e-5) << "voice " << voice;
                const float one = slot.evaluateVoice(voice);
                // The two forms must agree exactly, not just within the tolerance. Off is the
                // exception: the one-voice form returns lane 0's value for any voice, so voice 5
                // gives 3, while lane 1 of its group gives -3.
                EXPECT_EQ(one, c.kernel == 14 ? slot.offValue[0].load() : four.lane(lane))
                    << "voice " << voice;
            }
        }
    }
}

// The values of one tick, taken once for a slot whose groups all read alike, must be every
// group's own evaluation: for every kernel, with and without an offset input, and for products.
TEST_F(SaturnEvaluation, TickValuesAreEveryGroupsEvaluation) {
    // One entry per voice, group g reading entries 4g to 4g + 3, aligned to the size of four
    // floats.
    alignas(16) float offsets[64];
    for (int32_t v = 0; v < 64; ++v)
        offsets[v] = 0.01f * static_cast<float>(v) - 0.2f;
    // Compares bit patterns, which tells -0 from +0 and accepts identical NaNs. A failed ASSERT
    // leaves only this lambda; the test goes on with its next step.
    auto expectEveryGroup = [](Saturn& slot, const char* what) {
        // Built before any evaluate call that follows the edits, so the constructor itself has to
        // take over pending changes.
        const SaturnTickValues values(slot);
        for (int32_t group = 0; group < 16; ++group) {
            const OV::DSP::Float4 once = values(group);
            const OV::DSP::Float4 own = slot.evaluate(group);
            for (int32_t lane = 0; lane < 4; ++lane)
                ASSERT_EQ(std::bit_cast<uint32_t>(once.lane(lane)), std::bit_cast<uint32_t>(own.lane(lane)))
                    << what << ", group " << group << ", lane " << lane;
        }
    };
    for (const KernelCase& c : kernelCases) {
        SCOPED_TRACE(c.name);
        Saturn slot;
        slot.setup(&engine, -1, c.count);
        slot.setBaseValue(0.125f);
        slot.setRange(0.25f, 0.75f, -10.0f, 10.0f);
        for (int32_t k = 0; k < 3; ++k) {
            slot.setSlotSource(k, c.source[k]);
            slot.setSlotAmount(k, 0.3f * static_cast<float>(k + 1));
            slot.setSlotMode(k, c.mode[k]);
            slot.setSlotMute(k, c.mute[k]);
        }
        for (int32_t lane = 0; lane < 4; ++lane)
            slot.offValue[lane].store(static_cast<float>(lane) - 1.5f);
        slot.setOff(c.off);
        expectEveryGroup(slot, "as set");
        // Now even the bare base differs between groups: lane 0 gives 0.25 + 0.75 * (0.125 - 0.2)
        // = 0.19375 in group 0 and 0.22375 in group 1, where the offset is -0.16.
        slot.setOffsetInput(offsets);
        expectEveryGroup(slot, "with an offset input");
        slot.setOffsetInput(nullptr);
        // A change between ticks: the next tick's values follow it.
        slot.setBaseValue(-0.5f);
        // Flipping the switch takes the evaluated cases to the off value and the "off wins" case
        // back to its sum.
        slot.setOff(!c.off);
        expectEveryGroup(slot, "after a change");
    }
    ModulationOnlySaturn gain;
    gain.setup(&engine, -2, 2);
    expectEveryGroup(gain, "a product without sources");
    gain.setSlotSource(0, 3);
    gain.setSlotSource(1, 22);
    expectEveryGroup(gain, "a product of two sources");
}

TEST_F(SaturnEvaluation, RangeMappingOffsetInputAndOffValue) {
    Saturn slot;
    slot.setup(&engine, -1, 2);
    slot.setBaseValue(0.4f);
    // A fresh slot yields min(1, max(0, base)).
    EXPECT_FLOAT_EQ(slot.evaluate(3).lane(2), 0.4f);
    slot.setBaseValue(1.7f);
    EXPECT_FLOAT_EQ(slot.evaluate(3).lane(2), 1.0f);
    slot.setBaseValue(-0.2f);
    EXPECT_FLOAT_EQ(slot.evaluateVoice(5), 0.0f);
    // Comparisons with NaN are false, so the operand order of the clamp decides whether it
    // survives. The lower limit, 0, is expected, and EXPECT_EQ would fail on a NaN.
    slot.setBaseValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slot.evaluate(0).lane(0), 0.0f) << "NaN must not leave the range mapping";
    EXPECT_EQ(slot.evaluateVoice(0), 0.0f);

    // The offset input is added per voice before the mapping (pitch range of the mod oscillator).
    slot.setBaseValue(0.5f);
    slot.setRange(0.0f, 10.583333f, -4.0f, 11.833333f);
    alignas(16) float offsets[64];
    for (int32_t v = 0; v < 64; ++v)
        offsets[v] = 0.01f * static_cast<float>(v);
    slot.setOffsetInput(offsets);
    // Voice 17, for instance, is group 4, lane 1, and gives 10.583333 * (0.5 + 0.17), about 7.09.
    for (int32_t v : {0, 17, 40})
        EXPECT_NEAR(slot.evaluate(v / 4).lane(v % 4), 10.583333f * (0.5f + offsets[v]), 1e-5);
    // Voice 63 would reach 10.583333 * 1.13, about 11.96, so the upper limit holds it.
    EXPECT_FLOAT_EQ(slot.evaluate(15).lane(3), 11.833333f);

    // Off yields the off value as it is, without offset input or range.
    slot.offValue[0].store(42.0f);
    // Both 42 and -7 lie outside the limits of -4 and 11.833333, so a clamped off value would
    // fail.
    slot.offValue[1].store(-7.0f);
    slot.setOff(true);
    EXPECT_EQ(slot.evaluate(2).lane(0), 42.0f);
    EXPECT_EQ(slot.evaluate(2).lane(1), -7.0f);
    // Voice 33 sits in lane 1, yet the one-voice form takes lane 0's off value.
    EXPECT_EQ(slot.evaluateVoice(33), 42.0f);
    slot.setOff(false);
    // Base, range and offset input survive the time spent off; voice 0 has an offset of 0.
    EXPECT_NEAR(slot.evaluate(0).lane(0), 10.583333f * 0.5f, 1e-5);
}

TEST_F(SaturnEvaluation, AmountsAndBaseReachTheAudioSideWithoutChangeFlags) {
    Saturn slot;
    slot.setup(&engine, -1, 1);
    slot.setSlotSource(0, 22);
    slot.setSlotAmount(0, 0.5f);
    slot.setRange(0.0f, 1.0f, -5.0f, 5.0f);
    (void)slot.evaluate(0);
    // The evaluation above has taken over the source edit. With the flags cleared, the new amount
    // and base can only arrive by being read afresh at evaluation.
    slot.changedFlags.store(0);
    slot.setSlotAmount(0, -1.0f);
    slot.setBaseValue(2.0f);
    EXPECT_EQ(slot.changedFlags.load(), 0u);
    // Group 1, lane 1 is voice 5. The result lies between 1 and 3, which the widened limits let
    // through.
    EXPECT_FLOAT_EQ(slot.evaluate(1).lane(1), 2.0f - sources[22].output[5]);
}

TEST_F(SaturnEvaluation, SourceEditsApplyAtTheNextEvaluation) {
    ProbeSaturn slot;
    slot.setup(&engine, -1, 2);
    slot.setSlotAmount(0, 1.0f);
    EXPECT_EQ(slot.evaluate(0).lane(0), 0.0f);
    slot.setSlotSource(0, 21);
    EXPECT_NE(slot.changedFlags.load() & SaturnData::slotChanged(0), 0u);
    // The one-voice form also takes over pending edits and clears their flags, so a caller need
    // not run a group evaluation first.
    const float voice9 = slot.evaluateVoice(9);
    EXPECT_EQ(slot.changedFlags.load(), 0u);
    EXPECT_FLOAT_EQ(voice9, std::min(1.0f, std::max(0.0f, sources[21].output[9])));
    slot.setSlotMute(0, true);
    // Voice 9 again, now through its group: with its only source muted, the slot falls back to a
    // base of 0.
    EXPECT_EQ(slot.evaluate(2).lane(1), 0.0f);
    EXPECT_EQ(slot.kernel, Saturn::baseKernel);
}

TEST_F(SaturnEvaluation, MissingSourcesAndUnboundSlotsAreSilent) {
    // The index stays assignable while its pointer is null; such a source must add 0 and leave the
    // base of 0.25.
    engine.sources[7] = nullptr;
    Saturn slot;
    slot.setup(&engine, -1, 2);
    slot.setRange(0.0f, 1.0f, -1.0f, 1.0f);
    slot.setBaseValue(0.25f);
    slot.setSlotAmount(0, 1.0f);
    slot.setSlotSource(0, 7);
    EXPECT_FLOAT_EQ(slot.evaluate(4).lane(3), 0.25f);

    // Without setup there is no engine to look sources up in, so the assigned source adds nothing
    // and the base still passes.
    Saturn unbound;
    unbound.setSlotSource(0, 3);
    unbound.setSlotAmount(0, 1.0f);
    unbound.setBaseValue(0.5f);
    EXPECT_FLOAT_EQ(unbound.evaluate(0).lane(0), 0.5f);
}

// ModulationOnlySaturn ---------------------------------------------------------------------------------

TEST_F(SaturnEvaluation, ModulationOnlyWithoutSourceIsOne) {
    ModulationOnlySaturn gain;
    gain.setup(&engine, -2, 2);
    EXPECT_FLOAT_EQ(gain.evaluate(0).lane(0), 1.0f);
    EXPECT_FLOAT_EQ(gain.evaluateVoice(40), 1.0f);
    // The empty product of 1 still goes through the range, whose upper limit brings it to 0.5.
    gain.setRange(0.0f, 1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(gain.evaluate(0).lane(1), 0.5f);
}

TEST_F(SaturnEvaluation, ModulationOnlyProducts) {
    // Envelope-like sources in [0, 1].
    for (int32_t v = 0; v < 64; ++v) {
        // Voice 21 gets 1/3 here and 5/6 from source 22, so its product is 5/18, about 0.278. All
        // values lie in [0, 1], where the default limits change nothing.
        sources[3].output[v] = static_cast<float>(v) / 63.0f;
        sources[22].output[v] = 1.0f - static_cast<float>(v) / 126.0f;
    }
    ModulationOnlySaturn gain;
    gain.setup(&engine, -2, 2);
    gain.setSlotSource(0, 3);
    for (int32_t v : {0, 21, 63})
        EXPECT_FLOAT_EQ(gain.evaluate(v / 4).lane(v % 4), sources[3].output[v]);
    gain.setSlotSource(1, 22);
    for (int32_t v : {0, 21, 63}) {
        EXPECT_FLOAT_EQ(gain.evaluate(v / 4).lane(v % 4), sources[3].output[v] * sources[22].output[v]);
        EXPECT_FLOAT_EQ(gain.evaluateVoice(v), sources[3].output[v] * sources[22].output[v]);
    }
    // No bit is set because neither source 3 nor source 22 is a motion slot.
    EXPECT_EQ(gain.productSlots, 0u);
    // Amounts and base of its own are not settable.
    gain.setSlotAmount(0, 0.1f);
    gain.setBaseValue(0.3f);
    EXPECT_FLOAT_EQ(gain.evaluate(5).lane(1), sources[3].output[21] * sources[22].output[21]);
    gain.setSlotMute(0, true);
    // Muting sub-slot 0 gives 1, not the other factor: source 22 is still assigned and holds 5/6
    // for this voice.
    EXPECT_FLOAT_EQ(gain.evaluate(5).lane(1), 1.0f);
}

TEST_F(SaturnEvaluation, ModulationOnlyMakesLfoMotionsUnipolar) {
    struct MotionCase {
        int32_t type;
        bool unipolar;
    };
    for (const MotionCase c : {MotionCase{MotionType::lfo, true}, MotionCase{MotionType::performer, false},
                               MotionCase{MotionType::stepper, false}}) {
        SCOPED_TRACE(c.type);
        // Entry 1 describes the source at firstMotionSlot + 1, whose values are read from
        // sources[5] below.
        engine.motionSlotTypes[1].store(c.type);
        ModulationOnlySaturn gain;
        gain.setup(&engine, -2, 2);
        gain.setSlotSource(0, Source::firstMotionSlot + 1);
        EXPECT_EQ(gain.productSlots, 0u) << "kernel state is taken over at the next evaluation";
        for (int32_t v = 0; v < 64; ++v) {
            const float f = sources[5].output[v];
            // With f = -0.5 an LFO gives 0.25, while the other types are clamped to 0.
            const float expected = c.unipolar ? f * 0.5f + 0.5f : std::max(0.0f, std::min(1.0f, f));
            EXPECT_FLOAT_EQ(gain.evaluate(v / 4).lane(v % 4), expected) << v;
        }
        // One bit per sub-slot fed by a motion slot. It is set for all three types, so it does not
        // by itself say that the value is made unipolar.
        EXPECT_EQ(gain.productSlots, 1u);
        // The one-voice form keeps the plain kernels: sub-slot 0 alone.
        EXPECT_FLOAT_EQ(gain.evaluateVoice(7), std::max(0.0f, std::min(1.0f, sources[5].output[7])));

        // Both motion slots: the product of the unipolar values.
        gain.setSlotSource(1, Source::firstMotionSlot + 1);
        // Both sub-slots read the same motion slot, hence the square. The limits apply to the
        // product and not to its factors: for a type that stays bipolar, f = -0.5 gives 0.25,
        // where clamping first would give 0.
        const float f = c.unipolar ? sources[5].output[9] * 0.5f + 0.5f : sources[5].output[9];
        EXPECT_FLOAT_EQ(gain.evaluate(2).lane(1), std::max(0.0f, std::min(1.0f, f * f)));
        EXPECT_EQ(gain.productSlots, 3u);
    }
    // A motion slot that does not exist counts as no motion.
    engine.motionSlotTypes[2].store(MotionType::lfo);
    engine.sources[6] = nullptr;
    ModulationOnlySaturn gain;
    gain.setup(&engine, -2, 2);
    gain.setSlotSource(0, 6);
    // The expected value is 0, not the 0.5 that the unipolar mapping would make of a zero output,
    // even though the slot's type says LFO.
    EXPECT_EQ(gain.evaluate(0).lane(0), 0.0f);
}

} // namespace
} // namespace OV::HALVION
