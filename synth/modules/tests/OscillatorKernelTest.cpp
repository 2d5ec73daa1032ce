// Oscillator kernels: the increment and the level choice of the wavetable mode at both ends of the
// pitch range, the played frequency and level, the formant ratio at shape 0, the analog saw and pulse
// (frequency, no DC, duty cycle), the synced mode at sync 0, and the drift generator's range and
// continuity; the level and frame look-ups kept between steps against fresh ones; the eight-lane
// kernel against the four-lane one on each of its groups.
#include "synth/modules/OscillatorKernels_DSP.h"

#include "platform/vector/WideFloat.h"
#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;
using OV::DSP::Int4;

constexpr float rateHz = 44100.0f;

// Octaves above 8.1758 Hz of a frequency.
float pitchOf(double hz) {
    return static_cast<float>(std::log2(hz / 8.175798915643707));
}

class OscillatorKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rate.setRate(static_cast<int32_t>(rateHz));
        std::vector<std::vector<float>> frames(1, std::vector<float>(2048));
        for (size_t i = 0; i < 2048; ++i)
            frames[0][i] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 2048.0));
        ASSERT_TRUE(table.buildFromFrames(frames, -1e10, 2048, 4, 2, -1, 0));
        shape.table = table.header();
    }

    // Rising zero crossings per second and the peak of `seconds` of lane 0.
    void play(double seconds, double& hz, float& peak, double& mean) {
        const int n = static_cast<int>(seconds * rateHz);
        int crossings = 0;
        float last = 0.0f;
        peak = 0.0f;
        mean = 0.0;
        int first = -1, lastCrossing = -1;
        for (int i = 0; i < n; ++i) {
            if (i % 2 == 0) OscillatorKernel::updateControl(lanes, shape, rate);
            const float y = OscillatorKernel::renderSample(lanes, shape).lane(0);
            if (i > 0 && last < 0.0f && y >= 0.0f) {
                if (first < 0) first = i;
                lastCrossing = i;
                ++crossings;
            }
            last = y;
            peak = std::max(peak, std::fabs(y));
            mean += y;
        }
        mean /= n;
        hz = crossings > 1 ? (crossings - 1) * rateHz / static_cast<double>(lastCrossing - first) : 0.0;
    }

    SampleRateConstants rate;
    Wavetable table;
    OscillatorShape shape;
    OscillatorLanes lanes;
};

TEST_F(OscillatorKernelTest, WavetableIncrementAndLevelAtBothEnds) {
    lanes.pitch = Float4(pitchOf(440.0), 20.0f, -5.0f, pitchOf(55.0));
    OscillatorKernel::updateControl(lanes, shape, rate);
    EXPECT_NEAR(lanes.increment.lane(0), 440.0f / rateHz, 1e-6f);
    // Far above the reference pitch: level 0 alone; far below: level 13 alone.
    EXPECT_EQ(lanes.levelLength[0].lane(1), table.header()->level(0).length);
    EXPECT_EQ(lanes.levelFade.lane(1), 0.0f);
    EXPECT_EQ(lanes.levelLength[0].lane(2), table.header()->level(13).length);
    EXPECT_EQ(lanes.levelLength[1].lane(2), table.header()->level(14).length);
    EXPECT_EQ(lanes.levelFade.lane(2), 0.0f);
    // Lower notes read longer levels.
    EXPECT_GE(lanes.levelLength[0].lane(3), lanes.levelLength[0].lane(0));
}

TEST_F(OscillatorKernelTest, WavetablePlaysItsPitchAtFullLevel) {
    for (double hz : {110.0, 440.0, 1234.5}) {
        lanes = OscillatorLanes{};
        lanes.pitch = pitchOf(hz);
        double measured, mean;
        float peak;
        play(1.0, measured, peak, mean);
        EXPECT_NEAR(measured, hz, hz * 1e-3) << hz;
        EXPECT_NEAR(peak, 1.0f, 0.02f) << hz;
        EXPECT_NEAR(mean, 0.0, 1e-3) << hz;
    }
}

TEST_F(OscillatorKernelTest, FormantAtShapeZeroKeepsTheCycleAndWindowsIt) {
    shape.flags = OscillatorShape::formantFlag;
    lanes.pitch = pitchOf(440.0);
    OscillatorKernel::updateControl(lanes, shape, rate);
    EXPECT_NEAR(lanes.secondIncrement.lane(0), 1.0f, 1e-5f);
    double measured, mean;
    float peak;
    play(1.0, measured, peak, mean);
    EXPECT_GT(peak, 0.3f);
    EXPECT_LT(peak, 1.0f);
}

TEST_F(OscillatorKernelTest, PulseSawShapes) {
    shape.mode = OscillatorShape::modePulseSaw;
    struct Case {
        float morph;
        float threshold;
        double dutyCycle; // of the positive half, for the pulse
    };
    for (const Case& c : {Case{1.0f, 0.0f, -1.0}, Case{0.0f, 0.0f, 0.5}, Case{0.0f, 0.25f, 0.25}}) {
        lanes = OscillatorLanes{};
        lanes.pitch = pitchOf(220.0);
        lanes.position = c.morph;
        lanes.intensity = c.threshold;
        double measured, mean;
        float peak;
        play(1.0, measured, peak, mean);
        EXPECT_NEAR(measured, 220.0, 0.5) << c.morph << " " << c.threshold;
        EXPECT_NEAR(mean, 0.0, 5e-3) << c.morph << " " << c.threshold;
        EXPECT_GT(peak, 0.9f);
        if (c.dutyCycle > 0.0) {
            // With the DC offset the pulse sits at 2t + 1 above its threshold and 2t - 1 below.
            int high = 0;
            const int n = 44100;
            for (int i = 0; i < n; ++i) {
                if (i % 2 == 0) OscillatorKernel::updateControl(lanes, shape, rate);
                high += OscillatorKernel::renderSample(lanes, shape).lane(0) > 2.0f * c.threshold ? 1 : 0;
            }
            EXPECT_NEAR(high / static_cast<double>(n), c.dutyCycle, 0.01) << c.threshold;
        }
    }
}

TEST_F(OscillatorKernelTest, SyncedAtSyncZeroSoundsLikeThePlainShape) {
    OscillatorLanes plain, synced;
    for (OscillatorLanes* o : {&plain, &synced}) {
        o->pitch = pitchOf(330.0);
        o->position = 0.6f;
        o->intensity = 0.1f;
    }
    OscillatorShape plainShape{nullptr, 0, 0, OscillatorShape::modePulseSaw};
    OscillatorShape syncedShape{nullptr, 0, 0, OscillatorShape::modeSynced};
    OscillatorKernel::updateControl(synced, syncedShape, rate);
    EXPECT_NEAR(synced.secondIncrement.lane(0), 1.0f, 1e-5f);
    for (int i = 0; i < 4000; ++i) {
        OscillatorKernel::updateControl(plain, plainShape, rate);
        OscillatorKernel::updateControl(synced, syncedShape, rate);
        const float a = OscillatorKernel::renderSample(plain, plainShape).lane(0);
        const float b = OscillatorKernel::renderSample(synced, syncedShape).lane(0);
        ASSERT_NEAR(a, b, 2e-3f) << i;
    }
}

TEST_F(OscillatorKernelTest, SyncRaisesTheSlaveButKeepsTheMasterPeriod) {
    shape.mode = OscillatorShape::modeSynced;
    lanes.pitch = pitchOf(210.0);
    lanes.position = 1.0f;
    lanes.shape = 0.25f; // 1.5 octaves
    OscillatorKernel::updateControl(lanes, shape, rate);
    EXPECT_NEAR(lanes.secondIncrement.lane(0), std::exp2(1.5f), 1e-4f);
    // The waveform repeats with the master's period.
    std::vector<float> y(44100);
    for (size_t i = 0; i < y.size(); ++i) {
        if (i % 2 == 0) OscillatorKernel::updateControl(lanes, shape, rate);
        y[i] = OscillatorKernel::renderSample(lanes, shape).lane(0);
    }
    const size_t period = 44100 / 210;
    double error = 0.0, energy = 0.0;
    for (size_t i = 1000; i < 20000; ++i) {
        error += std::fabs(y[i] - y[i + period]);
        energy += std::fabs(y[i]);
    }
    EXPECT_LT(error / energy, 0.05);
}

TEST(OscillatorKernelDrift, SmallContinuousAndDifferentPerLane) {
    OscillatorLanes o;
    o.drift[0] = OV::DSP::Int4(1, 2, 3, 4);
    o.drift[1] = OV::DSP::Int4(5, 6, 7, 8);
    for (int step = 0; step < 1000; ++step) {
        const Float4 before = o.driftA + o.driftB;
        OscillatorKernel::advanceDrift(o);
        const Float4 after = o.driftA + o.driftB;
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_LE(std::fabs(o.driftA.lane(lane)), 0.0051f);
            ASSERT_NEAR(after.lane(lane), before.lane(lane), 1e-6f);
        }
    }
    EXPECT_NE(o.driftA.lane(0), o.driftA.lane(1));
}

// The look-ups a lane record keeps (level records and frame pointers) equal those of a record that
// looks everything up afresh.
void expectLookUpsEqual(const OscillatorLanes& kept, const OscillatorLanes& fresh, const char* step) {
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(kept.levelOffset[k].lane(lane), fresh.levelOffset[k].lane(lane)) << step << " " << lane;
            EXPECT_EQ(kept.levelLength[k].lane(lane), fresh.levelLength[k].lane(lane)) << step << " " << lane;
            EXPECT_EQ(kept.levelEnd[k].lane(lane), fresh.levelEnd[k].lane(lane)) << step << " " << lane;
        }
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t lane = 0; lane < 4; ++lane)
            EXPECT_EQ(kept.frameOffsets[k].lane(lane), fresh.frameOffsets[k].lane(lane))
                << step << " " << k << " " << lane;
}

// One coefficient step of `o` and of a copy that has forgotten its look-ups.
void stepAndCompare(OscillatorLanes& o, const OscillatorShape& shape, const SampleRateConstants& rate,
                    const char* step) {
    OscillatorLanes fresh = o;
    fresh.lookupTable = nullptr;
    OscillatorKernel::updateControl(o, shape, rate);
    OscillatorKernel::updateControl(fresh, shape, rate);
    expectLookUpsEqual(o, fresh, step);
}

// The morphing read (frame k + 1 the table's frameFloats past frame k) gives, bit for bit, the morph
// of two plain reads of frames k and k + 1 through the frame table, at every level, at the first, a
// middle and the last read positions (the guards), in every frame including the last, whose k + 1 is
// the copy behind it.
TEST(OscillatorLookUps, MorphingReadEqualsTwoFrameReads) {
    SampleRateConstants rate;
    rate.setRate(44100);
    std::vector<std::vector<float>> frames(3, std::vector<float>(256));
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t i = 0; i < 256; ++i)
            frames[f][i] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * (f + 1) * i / 256.0) +
                                   0.3 * std::sin(2.0 * std::numbers::pi * (3 * f + 2) * i / 256.0));
    Wavetable table;
    ASSERT_TRUE(table.buildFromFrames(frames, -1e10, 256, 4, 2, -1, 0));
    OscillatorShape shape;
    shape.table = table.header();
    const ptrdiff_t stride = table.header()->frameFloats;
    // Positions that put the lanes on frames 0, 1, 2 (the last) and 1.
    OscillatorLanes o;
    o.position = Float4(0.2f, 0.7f, 1.0f, 0.55f);
    const Float4 frac(0.0f, 0.25f, 0.5f, 0.999f);
    for (const double hz : {30.0, 440.0, 5000.0}) {
        o.pitch = Float4(pitchOf(hz), pitchOf(hz * 1.5), pitchOf(hz * 0.7), pitchOf(hz * 2.1));
        OscillatorKernel::updateControl(o, shape, rate);
        const float* const base = OscillatorKernel::DETAIL::tableBase(*shape.table);
        for (int32_t m = 0; m < 2; ++m) {
            // The lanes' offsets lead to their frame's level m; the plain read of frame k + 1 goes
            // through the frame table.
            alignas(16) int32_t next[4];
            for (int32_t lane = 0; lane < 4; ++lane) {
                const int32_t k = o.lookupFrame.lane(lane);
                const int32_t level = o.levelOffset[m].lane(lane);
                EXPECT_EQ(base + o.frameOffsets[m].lane(lane), table.header()->frames()[k] + level);
                next[lane] = static_cast<int32_t>(table.header()->frames()[k + 1] + level - base);
            }
            const Int4 nextOffsets = Int4::load(next);
            const int32_t end = o.levelEnd[m].lane(0);
            for (const int32_t at : {0, 1, end / 2, end - 1, end}) {
                alignas(16) int32_t index[4] = {at, std::max(at - 1, 0), at, end - at};
                for (int32_t lane = 0; lane < 4; ++lane)
                    index[lane] = std::min(index[lane], o.levelEnd[m].lane(lane));
                const Int4 j = Int4::load(index);
                const Float4 morphed = OscillatorKernel::DETAIL::readMorphedLevel(
                    base, base + stride, o.frameOffsets[m] + j, frac, o.morphLow, o.morphHigh);
                const Float4 plain =
                    OscillatorKernel::DETAIL::readLevel(base, o.frameOffsets[m] + j, frac) * o.morphLow +
                    OscillatorKernel::DETAIL::readLevel(base, nextOffsets + j, frac) * o.morphHigh;
                for (int32_t lane = 0; lane < 4; ++lane) {
                    const float a = morphed.lane(lane), b = plain.lane(lane);
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                        << hz << " Hz level " << m << " at " << index[lane] << " lane " << lane << ": " << a
                        << " against " << b;
                }
            }
        }
    }
}

TEST(OscillatorLookUps, KeptLookUpsFollowPitchPositionAndLaneMoves) {
    SampleRateConstants rate;
    rate.setRate(44100);
    std::vector<std::vector<float>> frames(4, std::vector<float>(1024));
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t i = 0; i < 1024; ++i)
            frames[f][i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * (f + 1) * i / 1024.0));
    Wavetable table;
    ASSERT_TRUE(table.buildFromFrames(frames, -1e10, 1024, 4, 2, -1, 0));
    OscillatorShape shape;
    shape.table = table.header();

    OscillatorLanes o, other;
    o.pitch = Float4(pitchOf(55.0), pitchOf(440.0), pitchOf(1760.0), pitchOf(7040.0));
    o.position = Float4(0.0f, 0.3f, 0.6f, 1.0f);
    other.pitch = Float4(pitchOf(110.0), pitchOf(3000.0), pitchOf(30.0), pitchOf(900.0));
    other.position = Float4(0.9f, 0.1f, 0.5f, 0.2f);
    OscillatorKernel::updateControl(other, shape, rate);
    stepAndCompare(o, shape, rate, "first");
    stepAndCompare(o, shape, rate, "unchanged");
    struct Step {
        const char* name;
        Float4 pitch;
        Float4 position;
    };
    for (const Step& step : {
             Step{"one lane an octave up",
                  Float4(pitchOf(110.0), pitchOf(440.0), pitchOf(1760.0), pitchOf(7040.0)),
                  Float4(0.0f, 0.3f, 0.6f, 1.0f)},
             Step{"within the level",
                  Float4(pitchOf(111.0), pitchOf(441.0), pitchOf(1761.0), pitchOf(7041.0)),
                  Float4(0.0f, 0.3f, 0.6f, 1.0f)},
             Step{"one lane's frame",
                  Float4(pitchOf(111.0), pitchOf(441.0), pitchOf(1761.0), pitchOf(7041.0)),
                  Float4(0.0f, 0.7f, 0.6f, 1.0f)},
             Step{"every lane both", Float4(pitchOf(20.0), pitchOf(5000.0), pitchOf(300.0), pitchOf(60.0)),
                  Float4(1.0f, 0.0f, 0.35f, 0.8f)},
         }) {
        o.pitch = step.pitch;
        o.position = step.position;
        stepAndCompare(o, shape, rate, step.name);
    }
    // A voice from another record moves in (its look-ups come along), then both play on.
    OscillatorLanes before = o;
    moveOscillatorLane(o, 2, other, 1);
    stepAndCompare(o, shape, rate, "moved in");
    stepAndCompare(other, shape, rate, "moved out");
    // A voice moves in and, before the next step, the lane's inputs return to those of the voice
    // that played there before: its level and frame are the ones the lane last looked up, but its
    // look-ups are the moved voice's.
    const Float4 pitch = before.pitch, position = before.position;
    moveOscillatorLane(before, 2, other, 3);
    before.pitch = pitch;
    before.position = position;
    stepAndCompare(before, shape, rate, "moved in and back");
}

TEST(OscillatorLookUps, ATableRebuiltAtTheSameAddressIsLookedUpAgain) {
    SampleRateConstants rate;
    rate.setRate(44100);
    // Two layouts of different level lengths and frame counts; each header and frame table is copied in
    // turn into one place, as a rebuild in place that lands at the same address leaves it.
    auto build = [](int32_t size, int32_t frameCount) {
        auto t = std::make_unique<Wavetable>();
        std::vector<std::vector<float>> frames(frameCount, std::vector<float>(size, 0.0f));
        for (auto& f : frames)
            f[1] = 1.0f;
        EXPECT_TRUE(t->buildFromFrames(frames, -1e10, size, 4, 1, -1, 0));
        return t;
    };
    const std::unique_ptr<Wavetable> tables[2] = {build(2048, 1), build(256, 3)};
    EXPECT_NE(tables[0]->header()->generation, tables[1]->header()->generation);
    auto headerBytes = [](const Wavetable& t) {
        return sizeof(WavetableHeader) + (static_cast<size_t>(t.frameCount()) + 1) * sizeof(float*);
    };
    alignas(WavetableHeader) static unsigned char place[sizeof(WavetableHeader) + 8 * sizeof(float*)];
    OscillatorShape shape;
    shape.table = reinterpret_cast<const WavetableHeader*>(place);
    OscillatorLanes o;
    o.pitch = Float4(pitchOf(50.0), pitchOf(200.0), pitchOf(800.0), pitchOf(3200.0));
    for (int32_t round = 0; round < 3; ++round) {
        const Wavetable& t = *tables[round % 2];
        std::memcpy(place, t.header(), headerBytes(t));
        OscillatorKernel::updateControl(o, shape, rate);
        // What this layout holds for the levels the step chose.
        for (int32_t lane = 0; lane < 4; ++lane) {
            const int32_t level = o.lookupLevel.lane(lane);
            for (int32_t k = 0; k < 2; ++k) {
                EXPECT_EQ(o.levelLength[k].lane(lane), t.header()->level(level + k).length) << round;
                EXPECT_EQ(OscillatorKernel::DETAIL::tableBase(*shape.table) + o.frameOffsets[k].lane(lane),
                          t.header()->frames()[0] + t.header()->level(level + k).offset)
                    << round;
            }
        }
    }
}

// The eight-lane kernel's vectors go by value inside the AVX2 function (the warning comes at the end
// of the file, so it stays off from here on).
#pragma GCC diagnostic ignored "-Wpsabi"

// The eight-lane kernel on two records called from code compiled without AVX (debug builds).
template <int32_t variant>
__attribute__((noinline)) void renderPairPlain(OscillatorLanes& first, OscillatorLanes& second,
                                               const OscillatorShape& shape, float* out) {
    const OV::DSP::Float8 x = OscillatorKernel::renderVariantPair<variant>(first, second, shape);
    for (int32_t lane = 0; lane < 8; ++lane)
        out[lane] = x.v[lane];
}

// The eight-lane kernel on two records, compiled as the AVX2 pass compiles it.
template <int32_t variant>
__attribute__((target("avx2"), flatten, noinline)) void
renderPairWithAvx2(OscillatorLanes& first, OscillatorLanes& second, const OscillatorShape& shape,
                   float* out) {
    // In the pass the kernel is inlined into the AVX2 entry; a debug build calls it, compiled without
    // AVX, whose 256-bit results come back by another convention: the call is then made from here.
#ifdef __OPTIMIZE__
    const OV::DSP::Float8 x = OscillatorKernel::renderVariantPair<variant>(first, second, shape);
    OV::DSP::WIDE::storeParts(out, out + 4, x.v);
#else
    renderPairPlain<variant>(first, second, shape, out);
#endif
}

bool sameBits(Float4 a, Float4 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(Int4 a, Int4 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What the kernel writes of a record, bit for bit.
bool sameKernelState(const OscillatorLanes& x, const OscillatorLanes& y) {
    for (Float4 OscillatorLanes::*field :
         {&OscillatorLanes::phase, &OscillatorLanes::previousOutput,
          &OscillatorLanes::previousPhaseModulation, &OscillatorLanes::slavePhase, &OscillatorLanes::morphLow,
          &OscillatorLanes::morphHigh})
        if (!sameBits(x.*field, y.*field)) return false;
    bool same = sameBits(x.lookupFrame, y.lookupFrame);
    for (int32_t k = 0; k < 2; ++k)
        same = same && sameBits(x.frameOffsets[k], y.frameOffsets[k]);
    return same;
}

// Two groups whose lanes need different corrections: the eight-lane kernel must give each group what
// the four-lane kernel gives it alone, also where only one group has a wrap or threshold jump, morphs,
// crossfades or bends, and where a group without a jump holds an output of -0 (which a correction by 0
// would turn into +0).
TEST(OscillatorKernelEightLanes, GivesEachGroupsFourLaneSamplesAndStateBitForBit) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
    SampleRateConstants rate;
    rate.setRate(44100);
    std::vector<std::vector<float>> frames(4, std::vector<float>(256));
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t i = 0; i < 256; ++i)
            frames[f][i] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * (f + 1) * i / 256.0) +
                                   0.25 * std::sin(2.0 * std::numbers::pi * (2 * f + 3) * i / 256.0));
    Wavetable table;
    ASSERT_TRUE(table.buildFromFrames(frames, -1e10, 256, 4, 2, -1, 0));

    struct Variant {
        const char* name;
        int32_t mode;
        int32_t flags;
        uint8_t audioRatePosition;
    };
    const Variant variants[] = {
        {"pulse-saw", OscillatorShape::modePulseSaw, 0, 0},
        {"synced", OscillatorShape::modeSynced, 0, 0},
        {"wavetable", OscillatorShape::modeWavetable, 0, 0},
        {"wavetable, audio-rate position", OscillatorShape::modeWavetable, 0, 1},
        {"formant", OscillatorShape::modeWavetable, OscillatorShape::formantFlag, 0},
        {"formant, audio-rate position", OscillatorShape::modeWavetable, OscillatorShape::formantFlag, 1},
        {"bend", OscillatorShape::modeWavetable, OscillatorShape::bendFlag, 0},
        {"bend, audio-rate position", OscillatorShape::modeWavetable, OscillatorShape::bendFlag, 1},
    };
    // Per group: pitch, position (morph or analog shape), intensity (bend or threshold), shape (formant
    // or sync); `still`: the group's phases stand still, with its output held at -0 (analog modes).
    struct Group {
        Float4 pitch, position, intensity, shape;
        bool still;
    };
    const Group busy{Float4(pitchOf(2500.0), pitchOf(3100.0), pitchOf(4400.0), pitchOf(1900.0)),
                     Float4(0.3f, 0.55f, 0.8f, 0.1f), Float4(0.4f, -0.3f, 0.2f, 0.45f),
                     Float4(0.1f, 0.3f, 0.2f, 0.05f), false};
    const Group other{Float4(pitchOf(110.0), pitchOf(330.0), pitchOf(60.0), pitchOf(800.0)),
                      Float4(0.7f, 0.2f, 0.45f, 0.9f), Float4(-0.2f, 0.35f, 0.1f, 0.3f),
                      Float4(0.25f, 0.1f, 0.15f, 0.3f), false};
    // No morph (position 0), no crossfade (far above the table's levels), no bend; in the analog modes
    // rare wraps.
    const Group plain{Float4(20.0f, 19.0f, 21.0f, 20.5f), Float4(0.0f), Float4(0.0f), Float4(0.0f), false};
    const Group still{Float4(pitchOf(40.0)), Float4(0.5f), Float4(0.1f), Float4(0.0f), true};
    // Crossfades without a morph (position 0, as in a table of one frame).
    const Group fading{busy.pitch, Float4(0.0f), busy.intensity, busy.shape, false};
    const Group fadingLow{other.pitch, Float4(0.0f), other.intensity, other.shape, false};
    struct Scene {
        const char* name;
        Group first, second;
    };
    const Scene scenes[] = {
        {"both busy", busy, other},
        {"second plain", busy, plain},
        {"first plain", plain, other},
        {"second still at -0", busy, still},
        {"first still at -0", still, other},
        {"both fade, neither morphs", fading, fadingLow},
        {"one fades without a morph, one morphs", fading, other},
    };

    for (const Variant& variant : variants)
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(std::string(variant.name) + ", " + scene.name);
            OscillatorShape shape{table.header(), variant.flags, variant.audioRatePosition, variant.mode};
            OscillatorLanes four[2], eight[2];
            const Group* groups[2] = {&scene.first, &scene.second};
            for (int32_t g = 0; g < 2; ++g) {
                four[g].pitch = groups[g]->pitch;
                four[g].position = groups[g]->position;
                four[g].intensity = groups[g]->intensity;
                four[g].shape = groups[g]->shape;
                four[g].phaseModInput = 2.0f;
                four[g].previousPhaseModulation = 2.0f;
                four[g].phase = Float4(0.1f, 0.35f, 0.6f, 0.85f) - (variant.mode == 0 ? 0.0f : 0.5f);
                four[g].slavePhase = four[g].phase;
                eight[g] = four[g];
            }
            for (int32_t i = 0; i < 2000; ++i) {
                if (i % 2 == 0)
                    for (int32_t g = 0; g < 2; ++g) {
                        OscillatorKernel::updateControl(four[g], shape, rate);
                        OscillatorKernel::lookUpReads(four[g]);
                        OscillatorKernel::updateControl(eight[g], shape, rate);
                    }
                for (int32_t g = 0; g < 2; ++g) {
                    const float t = 0.37f * static_cast<float>(i) + 1.7f * static_cast<float>(g);
                    for (OscillatorLanes* o : {&four[g], &eight[g]}) {
                        if (groups[g]->still) {
                            o->increment = 0.0f;
                            o->previousOutput = -0.0f;
                            continue;
                        }
                        o->phaseModInput = Float4(2.0f) + Float4(std::sin(t), std::sin(t + 1.0f),
                                                                 std::sin(t + 2.0f), std::sin(t + 3.0f)) *
                                                              0.05f;
                        o->positionModInput = Float4(std::cos(t), std::cos(t + 0.5f), 0.3f, -0.6f) * 0.5f;
                        o->ringModInput = Float4(1.0f) + Float4(std::sin(0.5f * t)) * 0.25f;
                    }
                }
                alignas(16) float wide[8];
                Float4 narrow[2];
                OscillatorKernel::withVariant(shape, [&](auto v) {
                    renderPairWithAvx2<decltype(v)::value>(eight[0], eight[1], shape, wide);
                    for (int32_t g = 0; g < 2; ++g)
                        narrow[g] = OscillatorKernel::renderVariant<decltype(v)::value>(four[g], shape);
                });
                for (int32_t g = 0; g < 2; ++g) {
                    const Float4 w = Float4::load(wide + 4 * g);
                    if (!sameBits(w, narrow[g]) || !sameKernelState(eight[g], four[g])) {
                        ADD_FAILURE()
                            << "sample " << i << " group " << g << ": " << w.lane(0) << " " << w.lane(1)
                            << " " << w.lane(2) << " " << w.lane(3) << " against " << narrow[g].lane(0) << " "
                            << narrow[g].lane(1) << " " << narrow[g].lane(2) << " " << narrow[g].lane(3);
                        return;
                    }
                }
            }
        }
}

} // namespace
} // namespace OV::HALVION
