// The block render: a held note's fundamental at every rate and quality mode (measured with a DFT of
// the rendered block), silence in giving silence out without NaN or denormals, one block of 512
// equal to eight of 64, null channels advancing the state alike, a block of no frames, and the
// oversampling ring's delay of 12 output frames in every mode the engine picks.
#include "synth/engine/tests/RenderPatch.h"

#include "platform/vector/RealDft.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        // The start-up loader builds the decimation filters before any engine plays.
        buildOversamplingTables();
        table = TEST::makeSawTable();
        ASSERT_TRUE(table);
    }
    std::unique_ptr<HalvionAudio> makeEngine(float rate, int32_t quality, const TEST::PatchOptions& options) {
        auto engine = std::make_unique<HalvionAudio>(&instrument);
        TEST::startEngine(*engine, rate, quality);
        TEST::applyPatch(*engine, *table, options);
        return engine;
    }
    static std::vector<float> render(HalvionAudio& engine, uint32_t frames, uint32_t block,
                                     std::vector<float>* right = nullptr) {
        std::vector<float> left(frames);
        if (right) right->assign(frames, 0.0f);
        for (uint32_t at = 0; at < frames; at += block)
            engine.render(left.data() + at, right ? right->data() + at : nullptr,
                          std::min(block, frames - at));
        return left;
    }

    FakeInstrument instrument;
    std::unique_ptr<Wavetable> table;
};

// The strongest bin of the Hann-windowed block's spectrum, refined by a parabola through the log
// magnitudes of its neighbours, in Hz.
double fundamentalOf(std::vector<float> block, double rate) {
    const size_t n = block.size();
    for (size_t i = 0; i < n; ++i)
        block[i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(n);
    if (!dft || !dft->forward(block.data())) return 0.0;
    std::vector<double> magnitude(n / 2, 0.0);
    for (size_t k = 1; k < n / 2; ++k)
        magnitude[k] = std::hypot(block[2 * k], block[2 * k + 1]);
    size_t peak = 1;
    for (size_t k = 2; k < n / 2 - 1; ++k)
        if (magnitude[k] > magnitude[peak]) peak = k;
    const double a = std::log(magnitude[peak - 1] + 1e-12), b = std::log(magnitude[peak] + 1e-12),
                 c = std::log(magnitude[peak + 1] + 1e-12);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(peak) + offset) * rate / static_cast<double>(n);
}

TEST_F(Render, HeldNoteFundamentalIsTheKeysFrequency) {
    struct Case {
        float rate;
        int32_t quality;
        int32_t key;
    };
    const Case cases[] = {{44100.0f, 2, 57}, {44100.0f, 1, 69}, {44100.0f, 0, 45}, {48000.0f, 2, 64},
                          {96000.0f, 2, 52}, {96000.0f, 1, 71}, {32000.0f, 2, 60}};
    for (const Case& c : cases) {
        auto engine = makeEngine(c.rate, c.quality, {false, 1, c.key});
        render(*engine, 2048, 256);
        const std::vector<float> block = render(*engine, 32768, 256);
        const double expected = noteFrequency(static_cast<float>(c.key));
        EXPECT_NEAR(fundamentalOf(block, c.rate), expected, expected * 5e-4)
            << c.rate << " Hz, quality " << c.quality << ", key " << c.key;
        float peak = 0.0f;
        for (float v : block)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(peak, 2.0f);
    }
}

bool cleanSample(float v) {
    return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL;
}

TEST_F(Render, SilenceInGivesSilenceOutWithoutNanOrDenormals) {
    for (int32_t quality : {0, 2}) {
        TEST::PatchOptions heavy{true, 8, 40};
        auto engine = makeEngine(44100.0f, quality, heavy);
        // Every voice muted: the whole chain runs on zeros.
        for (int32_t k = 0; k < 5; ++k)
            TEST::setSectionOutput(engine->ampSmoother, k, 0.0f, 64);
        std::vector<float> right;
        const std::vector<float> left = render(*engine, 20000, 128, &right);
        for (size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(left[i], 0.0f) << quality << " " << i;
            ASSERT_EQ(right[i], 0.0f) << quality << " " << i;
        }

        // A loud note that stops: the tails decay to zero through the flushed floating-point mode.
        auto loud = makeEngine(44100.0f, quality, heavy);
        render(*loud, 8192, 64);
        for (int32_t k = 0; k < 5; ++k)
            TEST::setSectionOutput(loud->ampSmoother, k, 0.0f, 64);
        const std::vector<float> tail = render(*loud, 44100 * 4, 512, &right);
        for (size_t i = 0; i < tail.size(); ++i) {
            ASSERT_TRUE(cleanSample(tail[i])) << quality << " " << i;
            ASSERT_TRUE(cleanSample(right[i])) << quality << " " << i;
        }
    }
}

TEST_F(Render, OneBlockOf512EqualsEightBlocksOf64) {
    for (bool heavy : {false, true}) {
        TEST::PatchOptions options{heavy, heavy ? 6 : 1, 50};
        auto whole = makeEngine(48000.0f, 2, options);
        auto parts = makeEngine(48000.0f, 2, options);
        std::vector<float> wholeRight, partsRight;
        for (int repeat = 0; repeat < 4; ++repeat) {
            const std::vector<float> a = render(*whole, 512, 512, &wholeRight);
            const std::vector<float> b = render(*parts, 512, 64, &partsRight);
            // The kernels follow the modules' selections.
            EXPECT_EQ(whole->chain.filters[0].kind, FilterKind::lowpass4);
            EXPECT_EQ(whole->chain.filters[1].kind, heavy ? FilterKind::bandpass : FilterKind::none);
            EXPECT_EQ(whole->chain.inserts[1].kind, heavy ? InsertKind::delay : InsertKind::none);
            EXPECT_EQ(whole->chain.oscillators[0].table, table->header());
            EXPECT_EQ(whole->chain.masterEffects[0].kind,
                      heavy ? MasterEffectKind::chorus : MasterEffectKind::none);
            EXPECT_EQ(whole->chain.masterEffects[1].kind,
                      heavy ? MasterEffectKind::reverb : MasterEffectKind::none);
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i], b[i]) << heavy << " " << repeat << " " << i;
                ASSERT_EQ(wholeRight[i], partsRight[i]) << heavy << " " << repeat << " " << i;
            }
        }
    }
}

TEST_F(Render, NullChannelsAdvanceTheStateAsWrittenOnes) {
    auto written = makeEngine(44100.0f, 2, {true, 3, 60});
    auto skipped = makeEngine(44100.0f, 2, {true, 3, 60});
    render(*written, 1000, 100);
    for (int i = 0; i < 10; ++i)
        skipped->render(nullptr, nullptr, 100);
    written->render(nullptr, nullptr, 0);
    skipped->render(nullptr, nullptr, 0);
    const std::vector<float> a = render(*written, 300, 100);
    const std::vector<float> b = render(*skipped, 300, 100);
    EXPECT_EQ(a, b);
}

TEST_F(Render, NoisePlaysTheNoiseModulesTableAtItsOwnRate) {
    // A table of 1000 samples holding ten cycles: read at 44.1 kHz with noise pitch 0, a 441 Hz tone.
    std::vector<float> samples(1002);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(
            std::sin(2.0 * std::numbers::pi * 10.0 * (static_cast<double>(i) - 1.0) / 1000.0));
    for (int32_t quality : {0, 2}) {
        auto engine = makeEngine(44100.0f, quality, {false, 1, 60});
        engine->noiseOsc.tableDescriptor.samples = samples.data() + 1;
        engine->noiseOsc.tableDescriptor.length = OV::DSP::Int4(1000);
        engine->sourceOff[0] = 1;
        engine->sourceOff[3] = 0;
        TEST::setSectionOutput(engine->ampSmoother, 3, 1.0f, 1);
        TEST::setSectionOutput(engine->noiseXFadesSmoother, 0, 0.0f, 1);
        TEST::snapGain(*engine, 6, 1.0f); // noise to filter 1
        render(*engine, 4096, 256);
        const std::vector<float> block = render(*engine, 32768, 256);
        EXPECT_NEAR(fundamentalOf(block, 44100.0), 441.0, 0.3) << quality;
    }
}

TEST_F(Render, FlatEqualizerDelaysTheOutputByOneSample) {
    auto plain = makeEngine(48000.0f, 1, {false, 2, 55});
    auto equalized = makeEngine(48000.0f, 1, {false, 2, 55});
    equalized->masterEQ.setOn(true);
    // The three boosts at their middle: 0 dB.
    for (int32_t id : {132, 133, 135})
        equalized->dispatchParameter(id, 0.5f, originUserInterface);
    const std::vector<float> a = render(*plain, 4096, 128);
    const std::vector<float> b = render(*equalized, 4096, 128);
    EXPECT_TRUE(equalized->chain.equalizer.on);
    // Once the bands' values have ramped to unit gain (20 ms), b is a one sample late.
    for (size_t i = 2048; i < a.size(); ++i)
        ASSERT_NEAR(b[i], a[i - 1], 1e-5f) << i;
}

TEST_F(Render, RingDelaysEveryModeByTwelveOutputFrames) {
    struct Case {
        float rate;
        int32_t quality;
        int32_t mode;
    };
    const Case cases[] = {{44100.0f, 0, Decimator::modeDelay},
                          {44100.0f, 1, Decimator::modeFactor2},
                          {44100.0f, 2, Decimator::modeFactor3},
                          {32000.0f, 2, Decimator::modeFactor4},
                          {96000.0f, 2, Decimator::modeThreeHalvesOnFrame}};
    for (const Case& c : cases) {
        auto engine = makeEngine(c.rate, c.quality, {});
        Decimator& ring = engine->chain.ring;
        EXPECT_EQ(ring.mode, c.mode) << c.rate << " " << c.quality;
        // An impulse in the first frame of the first output period; outputs are counted from 1.
        int32_t peakAt = 0;
        float peak = 0.0f;
        for (int32_t output = 1; output <= 40; ++output) {
            const int32_t count = ring.framesPerOutput;
            for (int32_t k = 0; k < count; ++k) {
                for (float& lane : ring.frames[ring.writeIndex])
                    lane = output == 1 && k == 0 ? 1.0f : 0.0f;
                ring.writeIndex = (ring.writeIndex + 1) & ring.mask;
            }
            alignas(16) float frame[4];
            decimate(frame, ring);
            if (std::fabs(frame[0]) > peak) {
                peak = std::fabs(frame[0]);
                peakAt = output;
            }
        }
        EXPECT_EQ(peakAt, 12) << c.rate << " " << c.quality;
    }
}

} // namespace
} // namespace OV::HALVION
