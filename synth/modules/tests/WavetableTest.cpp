/*
 * Checks wavetable building from both ends: the memory layout by comparing lengths, offsets and
 * guard floats, and the sound content by transforming finished levels back to spectra. Source
 * cycles are synthesised with known harmonics, passed through one of the build calls, and read
 * again with harmonicAmplitude. That helper relies on the packing and scaling that the RealFft
 * test establishes, so a failure there puts the amplitude checks of the Wavetable tests in doubt
 * too. Each test makes its own tables and shares no state with the others.
 */
#include "synth/modules/RealFft_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using namespace OV::HALVION;

// Harmonic h has amplitude 1/h: a band-unlimited saw-like cycle.
std::vector<float> additiveCycle(size_t n, int harmonics, double phase = 0.0) {
    std::vector<float> x(n);
    for (size_t t = 0; t < n; ++t) {
        double v = 0.0;
        // The phase is a fraction of a cycle and is multiplied by h together with the time, so it
        // shifts the whole waveform and leaves the harmonic amplitudes alone. With n = 64 and
        // phase 0.25, sample 0 takes the value that sample 16 has without a phase.
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(2.0 * std::numbers::pi * h * (static_cast<double>(t) / n + phase)) / h;
        x[t] = static_cast<float>(v);
    }
    return x;
}

// Sine amplitude of harmonic h in a level, from its packed spectrum.
double harmonicAmplitude(const float* level, int32_t n, int h) {
    // The transform overwrites its buffer, so it runs on a copy and the table's samples stay
    // intact for later checks.
    std::vector<float> copy(level, level + n);
    EXPECT_TRUE(realFftInPlace(copy.data(), static_cast<int32_t>(std::log2(n)), true));
    // Bin h occupies floats 2h and 2h + 1, so the highest harmonic that can be read is n / 2 - 1.
    // With n = 8, harmonic 3 sits at floats 6 and 7, while harmonic 4 would lie past the end and
    // counts as absent.
    if (2 * h + 1 >= n) return 0.0;
    // The magnitude of the cosine and sine parts ignores phase and sign, so the tests need not
    // know how a level's waveform is aligned.
    return std::hypot(copy[static_cast<size_t>(2 * h)], copy[static_cast<size_t>(2 * h + 1)]);
}

TEST(RealFft, SpectrumReadsAsHarmonicAmplitudes) {
    // The signal has one component for each place in the packing: a constant, a cosine at bin 3, a
    // sine at bin 5, and an alternating +1/-1 term at the Nyquist frequency.
    std::vector<float> x(64);
    for (size_t t = 0; t < 64; ++t)
        x[t] = static_cast<float>(0.25 + 0.5 * std::cos(2 * std::numbers::pi * 3 * t / 64.0) +
                                  0.75 * std::sin(2 * std::numbers::pi * 5 * t / 64.0) +
                                  std::cos(std::numbers::pi * static_cast<double>(t)));
    const std::vector<float> original = x;
    ASSERT_TRUE(realFftInPlace(x.data(), 6, true));
    EXPECT_NEAR(x[0], 0.25f, 1e-6f);
    EXPECT_EQ(x[1], 0.0f); // the Nyquist term is dropped
    EXPECT_NEAR(x[6], 0.5f, 1e-6f);
    // A positive sine shows up as a negative odd float: bin 5 has its sine part at index 2 * 5 + 1
    // = 11. The cosine of bin 3 keeps its sign at index 6.
    EXPECT_NEAR(x[11], -0.75f, 1e-6f);
    // The inverse needs no extra scaling after the scaled forward pass. What returns is the input
    // without its alternating term, which was lost when x[1] became zero.
    ASSERT_TRUE(realFftInPlace(x.data(), 6, false));
    for (size_t t = 0; t < 64; ++t)
        EXPECT_NEAR(x[t], original[t] - std::cos(std::numbers::pi * static_cast<double>(t)), 1e-5) << t;
    // The size argument is a base-2 logarithm, so 0 asks for a transform of a single sample, and
    // that is accepted.
    EXPECT_TRUE(realFftInPlace(x.data(), 0, true));
}

// Entry i of lengths belongs to level i - 1, because the list starts at level -1.
struct LevelCase {
    int32_t maxSize, minSize, oversample;
    // Expected lengths of levels -1..14.
    std::vector<int32_t> lengths;
};

TEST(Wavetable, LevelLengthsFollowMaxMinAndOversample) {
    const LevelCase cases[] = {
        // Level L is 2^(log2 Oversample + max(L + 2, log2 Min)): level 9 4096 down to level 4 with 128.
        {2048,
         64,
         2,
         {128, 128, 128, 128, 128, 128, 256, 512, 1024, 2048, 4096, 4096, 4096, 4096, 4096, 4096}},
        {2048, 4, 1, {4, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 2048, 2048, 2048, 2048, 2048}},
        {16, 4, 1, {4, 4, 8, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {4, 4, 4, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {65536, 8, 1, {8, 8, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536}},
    };
    for (const LevelCase& c : cases) {
        // Each case gets three frames, enough to tell the last frame from its neighbours in the
        // checks below.
        Wavetable table;
        ASSERT_TRUE(table.allocate(3, c.maxSize, c.minSize, c.oversample)) << c.maxSize;
        int64_t floats = 0;
        for (int32_t level = -1; level <= 14; ++level)
            EXPECT_EQ(table.levelLength(level), c.lengths[static_cast<size_t>(level + 1)])
                << "Max " << c.maxSize << " Min " << c.minSize << " Oversample " << c.oversample << " level "
                << level;
        // A frame holds the distinct levels, largest first, each with five guard floats.
        const int32_t top = table.log2Max() - 2;
        // Offsets start at 1 because one guard float precedes each level's samples, and the other
        // four follow them. For Max 2048, Min 4 and Oversample 1, level 9 starts at 1 and level 8
        // at 1 + 2048 + 5 = 2054.
        int32_t offset = 1;
        for (int32_t level = top; level >= 0; --level) {
            EXPECT_EQ(table.header()->level(level).offset, offset) << level;
            offset += table.levelLength(level) + 5;
            floats += table.levelLength(level) + 5;
        }
        EXPECT_EQ(table.frameFloats(), floats);
        // Levels outside the stored range share the storage of the nearest real one: -1 reads
        // level 0, and 14 reads the top level.
        EXPECT_EQ(table.header()->level(-1).offset, table.header()->level(0).offset);
        EXPECT_EQ(table.header()->level(14).offset, table.header()->level(top).offset);
        const WavetableHeader* h = table.header();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 16, 0u);
        // This is the index of the last frame as a float, so three frames give 2.
        EXPECT_EQ(h->lastFrame, 2.0f);
        EXPECT_EQ(h->frames()[1] - h->frames()[0], table.frameFloats());
        // The pointer list has one entry more than there are frames, and that entry repeats the
        // last frame, so looking up frame k + 1 stays valid at the end.
        EXPECT_EQ(h->frames()[3], h->frames()[2]);
        EXPECT_EQ(h->frameFloats, table.frameFloats());
        // The samples once each, and the copy of the last frame: no second layout of the frames.
        const size_t samples = (static_cast<size_t>(table.frameCount()) + 1) * sizeof(float) *
                               static_cast<size_t>(table.frameFloats());
        EXPECT_GE(table.blockBytes(), samples);
        // Everything besides the samples, the header included, has to fit in less than 1024 bytes.
        EXPECT_LT(table.blockBytes(), samples + 1024);
        // An offset of 1 with a slope of 0 makes the linear ramp a constant 1 until a range is
        // set.
        EXPECT_EQ(h->linOffset, 1.0f);
        EXPECT_EQ(h->linSlope, 0.0f);
        EXPECT_EQ(h->singleSource, 1);
    }
}

TEST(Wavetable, AllocateRefusesSizesThatDoNotFit) {
    Wavetable table;
    EXPECT_FALSE(table.allocate(0, 2048, 4, 1));
    EXPECT_FALSE(table.allocate(1, 2048, 2, 1));         // log2Min must exceed 1
    EXPECT_FALSE(table.allocate(1, 8, 16, 1));           // Max below Min
    EXPECT_FALSE(table.allocate(1, 131072, 4, 1));       // a top level above 14
    EXPECT_FALSE(table.allocate(1, 2048, 4, 3));         // oversample not a power of two
    EXPECT_FALSE(table.allocate(1, 65536, 4, 1 << 20));  // 2^36 floats per level
    EXPECT_FALSE(table.allocate(1 << 20, 65536, 4, 16)); // beyond the block ceiling
    EXPECT_FALSE(table.allocate(1, 65536, 4, 4));        // a level of 2^18 floats
    EXPECT_FALSE(table.allocate(1, 64, 4, 32));          // oversample above 16
    EXPECT_FALSE(table.allocate(4096, 2048, 4, 16));     // 256 MiB and more
    // None of the refused requests leaves a partly set up table behind.
    EXPECT_TRUE(table.isEmpty());
    // The smallest table has Max equal to Min at 4, which leaves level 0 as its only level.
    EXPECT_TRUE(table.allocate(1, 4, 4, 1));
    // The largest level here has 65536 * 2 = 2^17 floats, one power of two below the size refused
    // above. It also shows that a table already allocated can be allocated again.
    EXPECT_TRUE(table.allocate(1, 65536, 4, 2));
}

TEST(Wavetable, LevelsCarryOnlyTheHarmonicsTheirOctaveAllows) {
    // The first frame has content well into the upper levels, while the second stops at harmonic
    // 3, so the two frames can be told apart.
    std::vector<std::vector<float>> frames{additiveCycle(2048, 600), additiveCycle(2048, 3)};
    Wavetable table;
    ASSERT_TRUE(table.buildFromFrames(frames, -1e10, 2048, 4, 2, -1, 0));
    EXPECT_EQ(table.frameCount(), 2);
    // With the reference argument at -1e10 the header is expected to hold 11.982, where ordinary
    // arguments such as 0.5 give 8 plus the argument.
    EXPECT_EQ(table.header()->referencePitch[0], 11.982f);
    for (int32_t level = 0; level <= 9; ++level) {
        const float* samples = table.levelData(0, level);
        const int32_t n = table.levelLength(level);
        // Level L may carry harmonics up to 2^(L + 1) - 1: one at level 0, 15 at level 3 and 1023
        // at level 9. Oversampling lengthens a level but does not raise this limit.
        const int highest = (2 << level) - 1;
        for (int h : {1, 2, highest, highest + 1, highest + 2}) {
            // The source has no harmonics above 600, so the expected 1 / h would be wrong there.
            // At level 9 this leaves just harmonics 1 and 2 to check.
            if (h > 600) continue;
            const double want = h <= highest ? 1.0 / h : 0.0;
            EXPECT_NEAR(harmonicAmplitude(samples, n, h), want, 2e-4)
                << "level " << level << " harmonic " << h;
        }
        // The guards continue the cycle in both directions: four floats behind the end repeat the
        // start, and the one in front repeats the end.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(samples[n + i], samples[i]) << level;
        EXPECT_EQ(samples[-1], samples[n - 1]) << level;
    }
    // The second frame is band-limited by its own content.
    EXPECT_NEAR(harmonicAmplitude(table.levelData(1, 9), 4096, 3), 1.0 / 3.0, 1e-5);
    EXPECT_NEAR(harmonicAmplitude(table.levelData(1, 0), 8, 1), 1.0, 1e-5);
    // Eight samples could hold harmonic 2, so its absence comes from the limit of level 0 and not
    // from the length.
    EXPECT_NEAR(harmonicAmplitude(table.levelData(1, 0), 8, 2), 0.0, 1e-5);
}

TEST(Wavetable, AttenuationCurvesRollOffTheLowestLevels) {
    // Gains in decibels, indexed by level. At -6 dB the fundamental should measure 10^(-6 / 20),
    // about 0.501.
    const double curve1[] = {-6, -4, -2, -1, -0.5, 0, 0};
    const double curve2[] = {-6, -5, -4, -3, -2, -1, 0};
    for (int curve : {1, 2, 3}) {
        // A pure sine of amplitude 1 makes the measured fundamental equal to the level's gain.
        std::vector<std::vector<float>> frames{additiveCycle(1024, 1)};
        Wavetable table;
        ASSERT_TRUE(table.buildFromFrames(frames, 0.5, 1024, 4, 1, -1, curve));
        EXPECT_FLOAT_EQ(table.header()->referencePitch[2], 8.5f);
        for (int32_t level = 0; level <= 6; ++level) {
            // Curve 3 is expected to leave these levels unattenuated.
            const double db = curve == 1 ? curve1[level] : curve == 2 ? curve2[level] : 0.0;
            EXPECT_NEAR(harmonicAmplitude(table.levelData(0, level), table.levelLength(level), 1),
                        std::pow(10.0, db / 20.0), 1e-5)
                << "curve " << curve << " level " << level;
        }
    }
}

TEST(Wavetable, FrameWavesMustBePowersOfTwo) {
    // Silence is valid content, so the length of 1000 is what gets this frame refused.
    std::vector<std::vector<float>> frames{std::vector<float>(1000, 0.0f)};
    Wavetable table;
    EXPECT_FALSE(table.buildFromFrames(frames, 0, 1024, 4, 1, -1, 0));
    // Two is a power of two but still too short for a frame.
    std::vector<std::vector<float>> tiny{std::vector<float>(2, 0.0f)};
    EXPECT_FALSE(table.buildFromFrames(tiny, 0, 1024, 4, 1, -1, 0));
    std::vector<std::vector<float>> none;
    EXPECT_FALSE(table.buildFromFrames(none, 0, 1024, 4, 1, -1, 0));
}

std::vector<float> cutWave(int frames, size_t frameLength) {
    // Frame j is a sine of j + 1 cycles.
    std::vector<float> wave;
    // Every frame has its own harmonic, so a spectrum tells which frame of the source it came
    // from.
    for (int j = 0; j < frames; ++j) {
        for (size_t t = 0; t < frameLength; ++t)
            wave.push_back(static_cast<float>(std::sin(2 * std::numbers::pi * (j + 1) * t / frameLength)));
    }
    return wave;
}

TEST(Wavetable, SingleWaveCutIntoFramesInEitherOrder) {
    for (bool reverse : {false, true}) {
        std::vector<std::vector<float>> waves{cutWave(16, 256)};
        Wavetable table;
        ASSERT_TRUE(table.buildFromCutWaves(waves, -1e10, 16, 256, 4, 1, -1, 0, reverse));
        EXPECT_EQ(table.frameCount(), 16);
        EXPECT_EQ(table.header()->singleSource, 1);
        // Frame 0 holds 1 cycle in forward order and 16 in reverse. The last frame holds the
        // complement to 17, so both ends confirm the direction.
        const int firstFrameCycles = reverse ? 16 : 1;
        EXPECT_NEAR(harmonicAmplitude(table.levelData(0, 6), 256, firstFrameCycles), 1.0, 1e-5) << reverse;
        EXPECT_NEAR(harmonicAmplitude(table.levelData(15, 6), 256, 17 - firstFrameCycles), 1.0, 1e-5)
            << reverse;
    }
}

TEST(Wavetable, CutWavesAtHalvingResolutionsSupplyTheirLevels) {
    // Wave 0 has 64-sample frames (top level 4), wave 1 32-sample frames (level 3), wave 2 16-sample
    // frames (levels 0 to 2). Each wave carries a different harmonic so the source of a level shows.
    auto waveOf = [](size_t length, int harmonic) {
        // Both frames are identical here, since this test distinguishes waves and not frames.
        std::vector<float> w;
        for (int frame = 0; frame < 2; ++frame)
            for (size_t t = 0; t < length; ++t)
                w.push_back(static_cast<float>(std::sin(2 * std::numbers::pi * harmonic * t / length)));
        return w;
    };
    std::vector<std::vector<float>> waves{waveOf(64, 1), waveOf(32, 2), waveOf(16, 3)};
    Wavetable table;
    ASSERT_TRUE(table.buildFromCutWaves(waves, 0.25, 2, 64, 4, 1, -1, 0, false));
    EXPECT_EQ(table.header()->singleSource, 0);
    EXPECT_FLOAT_EQ(table.header()->referencePitch[0], 8.25f);
    EXPECT_NEAR(harmonicAmplitude(table.levelData(1, 4), 64, 1), 1.0, 1e-5);
    EXPECT_NEAR(harmonicAmplitude(table.levelData(1, 3), 32, 2), 1.0, 1e-5);
    // Harmonic 1 belongs to wave 0, so its absence shows that level 3 was not derived from the
    // longer wave.
    EXPECT_NEAR(harmonicAmplitude(table.levelData(1, 3), 32, 1), 0.0, 1e-5);
    EXPECT_NEAR(harmonicAmplitude(table.levelData(0, 2), 16, 3), 1.0, 1e-5);
    // Level 0 has room for harmonic 1 only, and its source has just harmonic 3. Picking every
    // fourth sample of the 16 would fold harmonic 3 onto harmonic 1, so a zero here shows the
    // level was band-limited first.
    EXPECT_NEAR(harmonicAmplitude(table.levelData(0, 0), 4, 1), 0.0, 1e-5);

    std::vector<std::vector<float>> notHalved{waveOf(64, 1), waveOf(64, 2)};
    EXPECT_FALSE(table.buildFromCutWaves(notHalved, 0, 2, 64, 4, 1, -1, 0, false));
    // A failed build also discards the table built successfully before it.
    EXPECT_TRUE(table.isEmpty());
    // 100 samples cannot be divided into three equal frames.
    std::vector<std::vector<float>> uneven{std::vector<float>(100, 0.0f)};
    EXPECT_FALSE(table.buildFromCutWaves(uneven, 0, 3, 64, 4, 1, -1, 0, false));
}

TEST(Wavetable, CoarseTuneAndLinearRamp) {
    std::vector<std::vector<float>> frames{additiveCycle(64, 2)};
    Wavetable table;
    ASSERT_TRUE(table.buildFromFrames(frames, -1e10, 64, 4, 1, -1, 0));
    table.setCoarseTune(-12.0f / 12.0f);
    EXPECT_EQ(table.header()->coarseTune, -1.0f);
    // The ramp runs over the reference pitch minus the pitch and must be 0 at 2 and 1 at 3. That
    // gives a slope of -1 and an offset of 9.982.
    table.setLinearRange(24.0f / 12.0f, 36.0f / 12.0f);
    const float slope = table.header()->linSlope;
    const float offset = table.header()->linOffset;
    EXPECT_NEAR(slope * (11.982f - 2.0f) + offset, 0.0f, 1e-5f);
    EXPECT_NEAR(slope * (11.982f - 3.0f) + offset, 1.0f, 1e-5f);
}

// Frame k + 1 lies frameFloats past frame k, and behind the last frame lies a copy of it, the guards
// of every level included, however the levels were built: all at once, from waves of halving
// resolutions in either frame order, one frame alone, or a level of one frame built again afterwards.
TEST(Wavetable, EachNextFrameLiesOneFrameOnWithACopyBehindTheLast) {
    // Each frame's harmonic is one above its predecessor's, so reading the wrong neighbour changes
    // the samples.
    auto waveOf = [](size_t length, int harmonic, int frames) {
        std::vector<float> w;
        for (int frame = 0; frame < frames; ++frame)
            for (size_t t = 0; t < length; ++t)
                w.push_back(static_cast<float>(
                    std::sin(2 * std::numbers::pi * (harmonic + frame) * static_cast<double>(t) / length)));
        return w;
    };
    struct Case {
        const char* name;
        std::function<bool(Wavetable&)> build;
    };
    const Case cases[] = {
        {"frames",
         [](Wavetable& t) {
             std::vector<std::vector<float>> frames{additiveCycle(64, 9), additiveCycle(64, 5, 0.25),
                                                    additiveCycle(64, 3, 0.5)};
             return t.buildFromFrames(frames, -1e10, 64, 4, 2, -1, 0);
         }},
        {"one frame",
         [](Wavetable& t) {
             std::vector<std::vector<float>> frames{additiveCycle(32, 7)};
             return t.buildFromFrames(frames, -1e10, 32, 4, 1, -1, 0);
         }},
        {"cut waves",
         [&](Wavetable& t) {
             std::vector<std::vector<float>> waves{waveOf(64, 1, 4), waveOf(32, 2, 4), waveOf(16, 3, 4)};
             return t.buildFromCutWaves(waves, 0.0, 4, 64, 4, 1, -1, 0, false);
         }},
        {"cut waves reversed",
         [&](Wavetable& t) {
             std::vector<std::vector<float>> waves{waveOf(64, 1, 3), waveOf(32, 2, 3)};
             return t.buildFromCutWaves(waves, 0.0, 3, 64, 4, 2, -1, 0, true);
         }},
        {"a level rebuilt",
         [](Wavetable& t) {
             std::vector<std::vector<float>> frames{additiveCycle(64, 9), additiveCycle(64, 5),
                                                    additiveCycle(64, 3)};
             if (!t.buildFromFrames(frames, -1e10, 64, 4, 1, -1, 0)) return false;
             std::vector<float> spectrum(64, 0.0f);
             // Index 3 is the sine part of bin 1, so this spectrum is a lone fundamental of
             // amplitude 0.5, unlike the content it replaces in levels 2 to 3 of the middle frame.
             spectrum[3] = 0.5f;
             return t.buildLevels(1, spectrum, 2, 3, 0);
         }},
    };
    for (const Case& c : cases) {
        Wavetable table;
        ASSERT_TRUE(c.build(table)) << c.name;
        const WavetableHeader& h = *table.header();
        const int32_t last = table.frameCount() - 1;
        for (int32_t k = 0; k <= last; ++k) {
            const float* frame = h.frames()[k];
            // Frame k + 1 as the morphing reads find it: frameFloats on (the copy behind the last).
            const float* next = frame + h.frameFloats;
            // The pointer list supplies the expected frame, with the index held at the last one.
            // For k = last, the copy is therefore compared with the last frame itself.
            const float* second = h.frames()[std::min(k + 1, last)];
            // Levels above the table's own top are included, and they lead to the same storage as
            // the top.
            for (int32_t level = 0; level <= Wavetable::topLevel; ++level) {
                const WavetableLevel& entry = h.level(level);
                const int32_t n = static_cast<int32_t>(entry.length);
                // The range covers the guard in front, the n samples and the four guards behind, n
                // + 5 floats in all.
                for (int32_t i = entry.offset - 1; i < entry.offset + n + 4; ++i)
                    ASSERT_EQ(next[i], second[i])
                        << c.name << " frame " << k << " level " << level << " at " << i;
            }
        }
        // The extra pointer leads to the last frame itself and not to its copy, which is reached
        // only by stepping frameFloats onwards.
        EXPECT_EQ(h.frames()[last + 1], h.frames()[last]) << c.name << ": the last frame's copy";
    }
}

TEST(Wavetable, BuildLevelsRefusesOutOfRangeRequests) {
    Wavetable table;
    std::vector<float> spectrum(16, 0.0f);
    // Before an allocation there is no frame 0 to build.
    EXPECT_FALSE(table.buildLevels(0, spectrum, 0, 0, 0));
    ASSERT_TRUE(table.allocate(2, 16, 4, 1));
    EXPECT_FALSE(table.buildLevels(2, spectrum, 0, 1, 0));
    EXPECT_FALSE(table.buildLevels(-1, spectrum, 0, 1, 0));
    EXPECT_FALSE(table.buildLevels(0, spectrum, -1, 1, 0));
    // The last level is checked against the fixed limit of 14 and not the table's top, which is 2
    // here. That is why 15 fails and 14 succeeds below.
    EXPECT_FALSE(table.buildLevels(0, spectrum, 0, 15, 0));
    EXPECT_FALSE(table.buildLevels(0, spectrum, 3, 2, 0));
    EXPECT_TRUE(table.buildLevels(1, spectrum, 0, 14, 0));
    // The copy behind the last frame does not count as a frame, so index 2 of a two-frame table
    // gives null.
    EXPECT_EQ(table.levelData(2, 0), nullptr);
}

} // namespace
