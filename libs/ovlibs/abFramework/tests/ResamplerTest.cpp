/*
 * Exercises Resampler from its choice of mode to the samples it streams, with a shared table of
 * rate pairs driving many of the loops. A streaming test configures a resampler, makes the
 * destination list's frame count match what outputFramesFor reports for the next input, and then
 * calls process. That order matters, because process moves the phase and the pending count on
 * which the next answer depends. Expected samples come from a formula, from the input itself or
 * from a second resampler fed differently. The kernel functions are checked apart, against the
 * standard library and the conditions for interpolation.
 */
#include "abFramework/Resampler_AB.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace OV::AB {
namespace {

// A pair of rates with the mode and factor that configure should derive from them. The factor is
// the whole ratio of the larger rate to the smaller, as in 176400 / 44100 = 4. The polynomial rows
// carry a 1 that is not compared.
struct RatePair {
    uint32_t source;
    uint32_t destination;
    Resampler::Mode mode;
    int32_t factor;
};

// Every mode, each with its factor.
const RatePair everyMode[] = {
    {44100, 44100, Resampler::modeCopy, 1},         {44100, 88200, Resampler::modeUp2, 2},
    {88200, 44100, Resampler::modeDown2, 2},        {44100, 132300, Resampler::modeUpInteger, 3},
    {176400, 44100, Resampler::modeDownInteger, 4}, {48000, 44100, Resampler::modePolynomial, 1},
    {44100, 48000, Resampler::modePolynomial, 1},
};

// A list of one block of `channels` owned channels with room for `frames`, both counts `frames`.
std::unique_ptr<PortBlockList> makeList(uint32_t channels, uint32_t frames) {
    auto list = std::make_unique<PortBlockList>();
    auto block = std::make_unique<AudioBlock>();
    block->allocateChannels(channels, frames);
    list->add(std::move(block));
    // Tests later change the current count alone with setCurrentFrames, and that count has to stay
    // within the room made here.
    list->setFrames(frames);
    return list;
}

// Streams `input` (one vector per channel) through the resampler in blocks of `block` frames, each
// call asking for the frames its input completes; the outputs of every channel, concatenated.
std::vector<std::vector<float>> stream(Resampler& r, const std::vector<std::vector<float>>& input,
                                       uint32_t block) {
    // The first channel's length drives the loop, so `input` needs at least one channel and the
    // others must be as long as the first.
    const uint32_t channels = uint32_t(input.size());
    std::vector<std::vector<float>> out(channels);
    auto source = makeList(channels, block);
    // The number of outputs per block can vary by one with the phase, as at 48000 to 44100 where
    // 256 inputs span 235.2 outputs. The 8 spare frames leave room for that.
    auto destination = makeList(channels, r.outputFramesFor(block) + 8);
    for (size_t at = 0; at < input[0].size(); at += block) {
        // A remainder makes the last block shorter: 1000 frames in blocks of 300 end with n = 100.
        const uint32_t n = uint32_t(std::min<size_t>(block, input[0].size() - at));
        for (uint32_t c = 0; c < channels; ++c)
            std::copy_n(input[c].begin() + long(at), n, source->block(0).channel(c));
        // Asked before process, since the answer depends on where the previous call left the
        // phase.
        const uint32_t m = r.outputFramesFor(n);
        destination->setCurrentFrames(m);
        // The source list still reports `block` frames, so a short last block has to pass its own
        // count.
        r.process(*source, *destination, int32_t(n));
        for (uint32_t c = 0; c < channels; ++c)
            out[c].insert(out[c].end(), destination->block(0).channel(c),
                          destination->block(0).channel(c) + m);
    }
    return out;
}

// The phase is worked out in double from the frame index and narrowed at the end, so no error
// builds up along the signal.
std::vector<float> sine(double frequency, double rate, size_t frames) {
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
    return x;
}

// The generator is local and seeded, so the same seed and length give the same samples again
// within a run.
std::vector<float> noise(size_t frames, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> x(frames);
    for (float& v : x)
        v = d(generator);
    return x;
}

TEST(ResamplerSetUp, RatesChooseTheirModes) {
    for (const RatePair& p : everyMode) {
        Resampler r;
        r.configure(p.source, p.destination, 2, 2);
        EXPECT_EQ(r.mode(), p.mode) << p.source << " -> " << p.destination;
        // The table's factor has no meaning to compare for the polynomial mode.
        if (p.mode != Resampler::modePolynomial) {
            EXPECT_EQ(r.factor(), p.factor);
        }
        // The ratio is destination over source: 2 for 44100 to 88200, and 0.25 for 176400 to
        // 44100.
        EXPECT_FLOAT_EQ(r.ratio(), float(double(p.destination) / p.source));
    }
}

TEST(ResamplerSetUp, DelaysFollowTheModes) {
    // Delays count input samples. The integer modes expect 8 going up and 8 times the factor going
    // down, so 176400 to 44100 gives 8 x 4 = 32. For 96000 to 44100 the polynomial figure is 4 x
    // 96000 / 44100 = 8.71, which is reported as 9.
    const struct {
        uint32_t source, destination;
        int32_t delay;
    } cases[] = {{44100, 88200, 8},
                 {44100, 132300, 8},
                 {88200, 44100, 16},
                 {176400, 44100, 32},
                 // Polynomial: half the kernel's eight points, stretched by 48000 / 44100 going down.
                 {44100, 48000, 4},
                 {48000, 44100, 4},
                 {96000, 44100, 9}};
    for (const auto& c : cases) {
        Resampler r;
        r.configure(c.source, c.destination, 1, 2);
        EXPECT_EQ(r.delay(), c.delay) << c.source << " -> " << c.destination;
    }
    Resampler down;
    down.configure(48000, 44100, 1, 2);
    // The eight points stretched by 48000 / 44100 span 8.71 input samples, which takes 9 taps.
    EXPECT_EQ(down.tapCount(), 9);
    // The time comes from the unrounded delay: 4.354 samples at 48000 Hz are 0.0907 ms. The
    // rounded 4 samples would give 0.0833 ms and miss the tolerance.
    EXPECT_NEAR(down.delayMilliseconds(), 4.0 * 48000.0 / 44100.0 / 48000.0 * 1000.0, 1e-4);
}

TEST(ResamplerSetUp, OutputFramesForCountsCompletedOutputs) {
    Resampler up;
    up.configure(44100, 88200, 2, 2);
    EXPECT_EQ(up.outputFramesFor(256), 512u);

    // Over many blocks the outputs add up to the frames the input reaches, whatever the block size.
    for (const RatePair& p : everyMode) {
        if (p.mode == Resampler::modeCopy) continue;
        Resampler r;
        r.configure(p.source, p.destination, 1, 2);
        uint64_t inputs = 0, outputs = 0;
        // The sizes are mixed so that blocks end at different phases. At 48000 to 44100 the first
        // 256 inputs reach 235.2 outputs, and counting output 0 at position 0 the total is rounded
        // up to 236.
        for (uint32_t block : {256u, 100u, 1u, 333u, 4096u, 17u}) {
            const uint32_t m = r.outputFramesFor(block);
            // Moves the phase on as a real call would, without buffers, so the next
            // outputFramesFor starts from the right place.
            r.advanceWithoutData(block, m);
            inputs += block;
            outputs += m;
            // Output i sits at input position i x source / destination.
            const uint64_t expected = (inputs * p.destination + p.source - 1) / p.source;
            // The running totals are compared after every block, so a rounding error that a later
            // block would make up for still shows.
            EXPECT_EQ(outputs, expected) << p.source << " -> " << p.destination << " after " << inputs;
        }
    }
}

TEST(ResamplerKernels, BesselI0AgreesWithTheStandardLibrary) {
    for (double x = 0.0; x <= 20.0; x += 0.125) {
        const double reference = std::cyl_bessel_i(0.0, x);
        // The error is taken relative to the reference, because I0 grows from 1 at x = 0 to about
        // 4.4e7 at x = 20 and an absolute bound could not suit both ends.
        EXPECT_NEAR(besselI0(x) / reference, 1.0, 5e-7) << x;
    }
    // I0 is an even function, so the sign of the argument must not matter.
    EXPECT_DOUBLE_EQ(besselI0(-2.0), besselI0(2.0));
}

TEST(ResamplerKernels, KaiserSincAndPolynomialsInterpolate) {
    EXPECT_EQ(kaiserSinc(0.0), 1.0);
    for (int k = 1; k <= 8; ++k) {
        // The comparison is exact. A plain sin(pi k) in floating point leaves a tiny remainder, so
        // whole distances have to yield a true zero.
        EXPECT_EQ(kaiserSinc(k), 0.0);
        EXPECT_EQ(kaiserSinc(-k), 0.0);
    }
    EXPECT_EQ(kaiserSinc(8.5), 0.0);
    // At 0.5 the sinc is sin(pi / 2) / (pi / 2) = 2 / pi. The window is 8 wide on either side, so
    // its argument is (0.5 / 8) squared = 1 / 256.
    EXPECT_NEAR(kaiserSinc(0.5),
                2.0 / std::numbers::pi * besselI0(8.0 * std::sqrt(1.0 - 1.0 / 256.0)) / besselI0(8.0), 1e-12);
    // Each kernel is 1 at its centre, 0 at the other whole distances and continuous at its knots (to
    // the precision of the published coefficients).
    for (int32_t q = 0; q < 3; ++q) {
        const PolynomialKernel& k = PolynomialKernel::forQuality(q);
        EXPECT_NEAR(k(0.0), 1.0, 1e-6) << q;
        // The last distance, points / 2, is the kernel's outer edge, so the fall to zero there is
        // checked for a jump as well.
        for (int32_t d = 1; d <= k.points / 2; ++d) {
            EXPECT_NEAR(k(d), 0.0, 1e-5) << q << " at " << d;
            EXPECT_NEAR(k(d - 1e-9), k(d + 1e-9), 5e-5) << q << " at " << d;
        }
        EXPECT_EQ(k(-1.5), k(1.5));
    }
}

TEST(ResamplerStream, EqualRatesCopyWithPeaks) {
    Resampler r;
    r.configure(48000, 48000, 2, 2);
    auto source = makeList(2, 64);
    auto destination = makeList(2, 64);
    for (uint32_t i = 0; i < 64; ++i) {
        source->block(0).channel(0)[i] = float(i) / 64.0f;
        // The values are negative and reach -63 / 32 = -1.96875, so the peak must be a magnitude
        // and must not be limited to 1.
        source->block(0).channel(1)[i] = -float(i) / 32.0f;
    }
    EXPECT_FLOAT_EQ(source->block(0).peak(1), 63.0f / 32.0f);
    r.process(*source, *destination);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(destination->block(0).channel(c)[i], source->block(0).channel(c)[i]);
    // The destination's record must already hold a valid peak after the copy; the test reads the
    // record directly and does not ask for the peak to be worked out.
    EXPECT_TRUE(destination->block(0).channelRecord(1).peakValid);
    EXPECT_FLOAT_EQ(destination->block(0).channelRecord(1).peak, 63.0f / 32.0f);
}

// A 1 kHz sine comes out as the same sine at the destination rate, late by the mode's delay in input
// samples; one sample more or less is clearly wrong.
TEST(ResamplerStream, SineKeepsItsFrequencyAndTheDelay) {
    const double frequency = 1000.0;
    for (const RatePair& p : everyMode) {
        Resampler r;
        r.configure(p.source, p.destination, 1, 2);
        const std::vector<float> out = stream(r, {sine(frequency, p.source, 16384)}, 256)[0];
        const auto errorWithDelay = [&](double delay) {
            double worst = 0.0;
            // 200 frames are left out at either end. At the start the filter still reads the
            // silence before the signal, which does not fit the sine.
            for (size_t i = 200; i < out.size() - 200; ++i) {
                // Output i stands for input position i x source / destination, less the delay:
                // with 44100 to 88200 and a delay of 8, output 200 shows input position 92.
                const double position = double(i) * p.source / p.destination - delay;
                const double expected = std::sin(2.0 * std::numbers::pi * frequency * position / p.source);
                worst = std::max(worst, std::fabs(double(out[i]) - expected));
            }
            return worst;
        };
        // One input sample late or early is an error of about 2 pi f / source.
        const double oneSample = 2.0 * std::numbers::pi * frequency / p.source;
        const double delay = r.delay();
        // At 44100 Hz one sample is an error of about 0.142, so the right delay has to stay below
        // 0.0142 while a neighbouring one has to exceed 0.128.
        EXPECT_LT(errorWithDelay(delay), 0.1 * oneSample) << p.source << " -> " << p.destination;
        EXPECT_GT(errorWithDelay(delay + 1.0), 0.9 * oneSample) << p.source << " -> " << p.destination;
        EXPECT_GT(errorWithDelay(delay - 1.0), 0.9 * oneSample) << p.source << " -> " << p.destination;
    }
}

TEST(ResamplerStream, OneLongCallEqualsManyShortOnes) {
    // The 4096 frames are one call for `whole` and sixteen calls of 256 for `pieces`, so filter
    // history must carry over fifteen block borders.
    const std::vector<std::vector<float>> input = {noise(4096, 1), noise(4096, 2)};
    for (const RatePair& p : everyMode) {
        Resampler whole, pieces;
        whole.configure(p.source, p.destination, 2, 2);
        pieces.configure(p.source, p.destination, 2, 2);
        const auto a = stream(whole, input, 4096);
        const auto b = stream(pieces, input, 256);
        // The lengths are settled first, and the samples are then compared for exact equality,
        // without a tolerance.
        ASSERT_EQ(a[0].size(), b[0].size()) << p.source << " -> " << p.destination;
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(a[c], b[c]) << p.source << " -> " << p.destination << " channel " << c;
        EXPECT_EQ(whole.pending(), pieces.pending());
        // Equal samples so far are not enough: the state that the next call starts from has to
        // agree too.
        EXPECT_EQ(whole.phase(), pieces.phase());
    }
}

// Channel 1 disabled for a block, then enabled again, plays as if it had been fed silence up to then;
// channel 0 plays on undisturbed.
TEST(ResamplerStream, AReenabledChannelStartsFromSilence) {
    for (const RatePair& p : everyMode) {
        if (p.mode == Resampler::modeCopy) continue;
        Resampler r, reference;
        r.configure(p.source, p.destination, 2, 2);
        reference.configure(p.source, p.destination, 2, 2);
        auto source = makeList(2, 256), quiet = makeList(2, 256);
        // 1200 frames hold the longest output here, 256 x 3 = 768 at 44100 to 132300.
        auto out = makeList(2, 1200), expected = makeList(2, 1200);
        for (int blockIndex = 0; blockIndex < 4; ++blockIndex) {
            const std::vector<float> a = noise(256, 10 + blockIndex), b = noise(256, 20 + blockIndex);
            std::copy(a.begin(), a.end(), source->block(0).channel(0));
            std::copy(b.begin(), b.end(), source->block(0).channel(1));
            std::copy(a.begin(), a.end(), quiet->block(0).channel(0));
            // The reference's channel 1 is silent before the re-enabled block.
            for (uint32_t i = 0; i < 256; ++i)
                quiet->block(0).channel(1)[i] = blockIndex >= 3 ? b[i] : 0.0f;
            // Channel 1 plays noise in blocks 0 and 1, is disabled in block 2 and returns in block
            // 3. Noise kept from the first two blocks would make it differ from the reference,
            // which has had silence up to then.
            source->block(0).setChannelDisabled(1, blockIndex == 2);
            const uint32_t m = r.outputFramesFor(256);
            ASSERT_EQ(m, reference.outputFramesFor(256));
            out->setCurrentFrames(m);
            expected->setCurrentFrames(m);
            r.process(*source, *out);
            reference.process(*quiet, *expected);
            // The earlier blocks differ on channel 1 by design, so they serve to build up state
            // and are not compared.
            if (blockIndex != 3) continue;
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < m; ++i)
                    ASSERT_EQ(out->block(0).channel(c)[i], expected->block(0).channel(c)[i])
                        << p.source << " -> " << p.destination << " channel " << c << " frame " << i;
        }
    }
}

TEST(ResamplerStream, WithEveryChannelDisabledThePhaseStillAdvances) {
    for (const RatePair& p : everyMode) {
        if (p.mode == Resampler::modeCopy) continue;
        Resampler skipped, fed;
        skipped.configure(p.source, p.destination, 1, 2);
        fed.configure(p.source, p.destination, 1, 2);
        auto source = makeList(1, 300);
        auto out = makeList(1, 1400);
        for (uint32_t block : {300u, 257u, 300u}) {
            // Both resamplers must be in the same state here, since the count from `fed` is also
            // used for `skipped`.
            const uint32_t m = fed.outputFramesFor(block);
            out->setCurrentFrames(m);
            fed.process(*source, *out, int32_t(block));
            // The same source serves both calls, so the silent mark is set for the second one and
            // taken off again before the next block.
            source->block(0).setSilent(true);
            skipped.process(*source, *out, int32_t(block));
            source->block(0).setSilent(false);
            EXPECT_EQ(skipped.pending(), fed.pending()) << p.source << " -> " << p.destination;
            EXPECT_EQ(skipped.phase(), fed.phase()) << p.source << " -> " << p.destination;
        }
    }
}

// Calls that bring far more or far fewer input frames than their outputs need stay inside every buffer
// and keep producing finite samples.
TEST(ResamplerStream, MismatchedCountsStayInBounds) {
    for (const RatePair& p : everyMode) {
        Resampler r;
        r.configure(p.source, p.destination, 1, 2);
        auto source = makeList(1, 4096);
        auto out = makeList(1, 4096);
        const std::vector<float> x = noise(4096, 5);
        std::copy(x.begin(), x.end(), source->block(0).channel(0));
        // The resampler is not configured again between the pairs, so a surplus or shortage
        // carries into the next call. The pairs run from 4096 inputs for 3 outputs, through two
        // calls short of input, to 4096 inputs for none.
        for (const auto& [n, m] :
             {std::pair{4096, 3u}, std::pair{0, 4096u}, std::pair{1, 4096u}, std::pair{4096, 0u}}) {
            out->setCurrentFrames(m);
            r.process(*source, *out, n);
            for (uint32_t i = 0; i < m; ++i)
                ASSERT_TRUE(std::isfinite(out->block(0).channel(0)[i]))
                    << p.source << " -> " << p.destination;
        }
        // The pending count is signed and goes below zero when outputs ran ahead of the input. The
        // bound keeps such a debt from growing with the 4096 frames asked for.
        EXPECT_GE(r.pending(), -64);
    }
}

// A channel without a buffer reads the shared silence, in pieces when the block is longer than it.
TEST(ResamplerStream, AMissingChannelLongerThanTheZeroBufferIsSilence) {
    Resampler r;
    r.configure(44100, 88200, 1, 2);
    PortBlockList source;
    auto block = std::make_unique<AudioBlock>();
    // The channel exists but gets room for no frames, while the list below still reports n current
    // frames.
    block->allocateChannels(1, 0);
    source.add(std::move(block));
    // Two full lengths of the zero buffer and 100 frames more, so one pass over that buffer cannot
    // cover the block.
    const uint32_t n = Resampler::zeroBufferFrames * 2 + 100;
    source.setCurrentFrames(n);
    auto out = makeList(1, 2 * n);
    // Filled with ones first, so a frame that process leaves unwritten fails the test instead of
    // passing as silence.
    std::fill_n(out->block(0).channel(0), 2 * n, 1.0f);
    r.process(source, *out, int32_t(n));
    for (uint32_t i = 0; i < 2 * n; ++i)
        ASSERT_EQ(out->block(0).channel(0)[i], 0.0f) << i;
}

TEST(ResamplerStream, MarkersKeepTheirPlaceWithScaledValues) {
    Resampler r;
    r.configure(48000, 96000, 1, 2);
    auto source = makeList(1, 128), out = makeList(1, 256);
    source->block(0).markers().append(10, 100);
    // Position 500 lies beyond the block's 128 frames, so this marker must not reach the
    // destination.
    source->block(0).markers().append(500, 7);
    source->block(0).markers().time = 3.0;
    // An older marker in the destination, which process has to clear away before it adds its own.
    out->block(0).markers().append(1, 1);
    r.process(*source, *out);
    const BlockMarkers& marks = out->block(0).markers();
    ASSERT_EQ(marks.count(), 1u);
    // The position stays at 10 although the rate doubles; the value and the time are what scale by
    // 96000 / 48000 = 2, to 200 and 6.0.
    EXPECT_EQ(marks.entries[0].position, 10);
    EXPECT_EQ(marks.entries[0].value, 200);
    EXPECT_DOUBLE_EQ(marks.time, 6.0);
}

TEST(ResamplerStream, ProcessAllocatesNothing) {
    for (const RatePair& p : everyMode) {
        Resampler r;
        r.configure(p.source, p.destination, 2, 2);
        auto source = makeList(2, 256), out = makeList(2, 1100);
        out->setCurrentFrames(r.outputFramesFor(256));
        // One call runs before the count is taken, so that memory obtained on first use is not
        // held against the repeated calls.
        r.process(*source, *out);
        const long before = AllocationCounter::count();
        for (int i = 0; i < 8; ++i) {
            out->setCurrentFrames(r.outputFramesFor(256));
            r.process(*source, *out);
        }
        EXPECT_EQ(AllocationCounter::count(), before) << p.source << " -> " << p.destination;
    }
}

} // namespace
} // namespace OV::AB
