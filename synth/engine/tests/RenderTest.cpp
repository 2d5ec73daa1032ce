// The block render: a held note's fundamental at every rate and quality mode (measured with a DFT of
// the rendered block), silence in giving silence out without NaN or denormals, one block of 512
// equal to eight of 64, null channels advancing the state alike, a block of no frames, and the
// oversampling ring's delay of 12 output frames in every mode the engine picks. The kernels follow
// the modules: the oscillators' shapes by their selected kinds, the modulation oscillator's routing,
// the master effects' mapped parameters and the inserts' vibrato following. Every vector path the
// processor runs gives the four-lane path's samples bit for bit.
#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/engine/tests/RenderPatch.h"

#include "platform/vector/RealDft.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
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

// The magnitudes of the Hann-windowed block's spectrum, bin k at k x rate / size.
std::vector<double> spectrumOf(std::vector<float> block) {
    const size_t n = block.size();
    for (size_t i = 0; i < n; ++i)
        block[i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(n);
    std::vector<double> magnitude(n / 2, 0.0);
    if (!dft || !dft->forward(block.data())) return magnitude;
    for (size_t k = 1; k < n / 2; ++k)
        magnitude[k] = std::hypot(block[2 * k], block[2 * k + 1]);
    return magnitude;
}

// The strongest bin of the Hann-windowed block's spectrum, refined by a parabola through the log
// magnitudes of its neighbours, in Hz.
double fundamentalOf(const std::vector<float>& block, double rate) {
    const size_t n = block.size();
    const std::vector<double> magnitude = spectrumOf(block);
    size_t peak = 1;
    for (size_t k = 2; k < n / 2 - 1; ++k)
        if (magnitude[k] > magnitude[peak]) peak = k;
    const double a = std::log(magnitude[peak - 1] + 1e-12), b = std::log(magnitude[peak] + 1e-12),
                 c = std::log(magnitude[peak + 1] + 1e-12);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(peak) + offset) * rate / static_cast<double>(n);
}

// The level of the component at `frequency`: the strongest bin within three of it.
double levelAt(const std::vector<double>& magnitude, size_t size, double rate, double frequency) {
    const auto centre = static_cast<size_t>(std::lround(frequency * static_cast<double>(size) / rate));
    double level = 0.0;
    for (size_t k = centre - 3; k <= centre + 3 && k < magnitude.size(); ++k)
        level = std::max(level, magnitude[k]);
    return level;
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
        // The voice drifts (a few thousandths of an octave): its mean offset over the block.
        std::vector<float> block;
        double drift = 0.0;
        for (int32_t part = 0; part < 128; ++part) {
            const std::vector<float> samples = render(*engine, 256, 256);
            block.insert(block.end(), samples.begin(), samples.end());
            const OscillatorLanes& lanes = HalvionAudioTestProbe::chain(*engine).groups[0].oscillators[0];
            drift += (lanes.driftA.lane(0) + lanes.driftB.lane(0)) / 128.0;
        }
        EXPECT_NE(drift, 0.0);
        EXPECT_LT(std::fabs(drift), 0.005);
        const double expected = noteFrequency(static_cast<float>(c.key)) * std::exp2(drift);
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
            TEST::setSectionOutput(HalvionAudioTestProbe::ampSmoother(*engine), k, 0.0f, 64);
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
            TEST::setSectionOutput(HalvionAudioTestProbe::ampSmoother(*loud), k, 0.0f, 64);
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
            EXPECT_EQ(whole->filters().filters[0].setup.kind, FilterKind::lowpass4);
            EXPECT_EQ(whole->filters().filters[1].setup.kind,
                      heavy ? FilterKind::bandpass : FilterKind::none);
            EXPECT_EQ(whole->insert(1).setup.kind, heavy ? InsertKind::delay : InsertKind::none);
            EXPECT_EQ(HalvionAudioTestProbe::chain(*whole).oscillators[0].table, table->header());
            EXPECT_EQ(HalvionAudioTestProbe::chain(*whole).masterEffects[0].kind,
                      heavy ? MasterEffectKind::chorus : MasterEffectKind::none);
            EXPECT_EQ(HalvionAudioTestProbe::chain(*whole).masterEffects[1].kind,
                      heavy ? MasterEffectKind::reverb : MasterEffectKind::none);
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i], b[i]) << heavy << " " << repeat << " " << i;
                ASSERT_EQ(wholeRight[i], partsRight[i]) << heavy << " " << repeat << " " << i;
            }
        }
    }
}

// The voices of one control tick are rendered in runs that end at the host block's end, so odd host
// blocks start runs between ramp steps and at any phase of the oversampling: every split gives the
// samples of one block of 1024, at each quality (2x, 3/2x, 3x), while routing gains ramp.
TEST_F(Render, HostBlockSplitsDoNotChangeTheOutput) {
    // Oscillator 1 to filter 1 and 2, oscillator 2 to filter 1, feedback to filter 1, filter 2 to the
    // mix: each moves to a new target over the render.
    auto startGainRamps = [](HalvionAudio& engine) {
        for (auto [lane, target] : {std::pair{0, 0.3f}, {1, 0.8f}, {2, 0.6f}, {8, 0.5f}, {11, 0.2f}})
            HalvionAudioTestProbe::gainSmoother(engine).setTarget(lane, target);
    };
    for (int32_t quality : {0, 1, 2})
        for (bool heavy : {false, true}) {
            const TEST::PatchOptions options{heavy, heavy ? 9 : 2, 48};
            auto whole = makeEngine(44100.0f, quality, options);
            startGainRamps(*whole);
            std::vector<float> wholeRight;
            const std::vector<float> a = render(*whole, 1024, 1024, &wholeRight);
            for (uint32_t block : {1u, 37u, 100u}) {
                auto parts = makeEngine(44100.0f, quality, options);
                startGainRamps(*parts);
                std::vector<float> partsRight;
                const std::vector<float> b = render(*parts, 1024, block, &partsRight);
                for (size_t i = 0; i < a.size(); ++i) {
                    ASSERT_EQ(a[i], b[i]) << quality << " " << heavy << " " << block << " " << i;
                    ASSERT_EQ(wholeRight[i], partsRight[i])
                        << quality << " " << heavy << " " << block << " " << i;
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
        engine->noise().tableDescriptor.samples = samples.data() + 1;
        engine->noise().tableDescriptor.length = OV::DSP::Int4(1000);
        engine->sourceOff[0] = 1;
        engine->sourceOff[3] = 0;
        TEST::setSectionOutput(HalvionAudioTestProbe::ampSmoother(*engine), 3, 1.0f, 1);
        TEST::setSectionOutput(HalvionAudioTestProbe::noiseXFadesSmoother(*engine), 0, 0.0f, 1);
        TEST::snapGain(*engine, 6, 1.0f); // noise to filter 1
        render(*engine, 4096, 256);
        const std::vector<float> block = render(*engine, 32768, 256);
        EXPECT_NEAR(fundamentalOf(block, 44100.0), 441.0, 0.3) << quality;
    }
}

TEST_F(Render, FlatEqualizerDelaysTheOutputByOneSample) {
    auto plain = makeEngine(48000.0f, 1, {false, 2, 55});
    auto equalized = makeEngine(48000.0f, 1, {false, 2, 55});
    equalized->masterEqualizer().setOn(true);
    // The three boosts at their middle: 0 dB.
    for (int32_t id : {132, 133, 135})
        equalized->dispatchParameter(id, 0.5f, originUserInterface);
    const std::vector<float> a = render(*plain, 4096, 128);
    const std::vector<float> b = render(*equalized, 4096, 128);
    EXPECT_TRUE(HalvionAudioTestProbe::chain(*equalized).equalizer.on);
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
        Decimator& ring = HalvionAudioTestProbe::chain(*engine).ring;
        EXPECT_EQ(ring.mode, c.mode) << c.rate << " " << c.quality;
        // An impulse in the first frame of the first output period; outputs are counted from 1.
        int32_t peakAt = 0;
        float peak = 0.0f;
        for (int32_t output = 1; output <= 40; ++output) {
            const int32_t count = ring.framesPerOutput;
            for (int32_t k = 0; k < count; ++k) {
                const float v = output == 1 && k == 0 ? 1.0f : 0.0f;
                const float lanes[4] = {v, v, v, v};
                ring.write(lanes);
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

TEST_F(Render, OscillatorsPlayTheShapeOfTheirSelectedKind) {
    // The thresholds the table loader gives special kinds -8 .. -4.
    const float thresholds[5] = {-0.45f, -0.4f, -0.25f, -0.16666667f, 0.0f};
    for (int32_t k = 0; k < 5; ++k)
        for (float& lane : specialKindConstants[k])
            lane = thresholds[k];
    // At position 0 the table plays its saw frame (second harmonic half the fundamental) and the
    // analog shapes their pulse: a square for threshold 0 (no even harmonics), a pulse of 5 % for
    // kind -8 (second harmonic about as strong as the fundamental). The patch's intensity is 0, so
    // the synced kinds run without sync.
    struct Case {
        int32_t value; // the table parameter's value: 85 and up are the special kinds -2, -3, ...
        int32_t mode;
        float threshold;
        double lowestRatio;
        double highestRatio;
    };
    const Case cases[] = {
        {0, OscillatorShape::modeWavetable, 0.0f, 0.4, 0.6},
        {85, OscillatorShape::modePulseSaw, 0.0f, 0.0, 0.02},
        {87, OscillatorShape::modeSynced, 0.0f, 0.0, 0.02},
        {91, OscillatorShape::modeSynced, -0.45f, 0.8, 1.3},
        {86, OscillatorShape::modeSynced, 0.0f, 0.0, 0.02},
        {0, OscillatorShape::modeWavetable, 0.0f, 0.4, 0.6},
    };
    auto engine = makeEngine(44100.0f, 2, {false, 1, 57});
    TEST::setSectionOutput(HalvionAudioTestProbe::oscSmoother(*engine), 3, 0.0f, 1);
    const double f = noteFrequency(57.0f);
    for (const Case& c : cases) {
        engine->wavetableOscillators().setWavetable(0, c.value, true, true);
        render(*engine, 4096, 256);
        ASSERT_EQ(HalvionAudioTestProbe::chain(*engine).oscillators[0].mode, c.mode) << c.value;
        const OscillatorLanes& lanes = HalvionAudioTestProbe::chain(*engine).groups[0].oscillators[0];
        if (c.mode != OscillatorShape::modeWavetable) {
            EXPECT_EQ(lanes.intensity.lane(0), c.threshold) << c.value;
        } else {
            // Back from the analog shapes the phases are cycles in [0, 1) again.
            for (int32_t lane = 0; lane < 4; ++lane) {
                EXPECT_GE(lanes.phase.lane(lane), 0.0f) << c.value;
                EXPECT_LT(lanes.phase.lane(lane), 1.0f) << c.value;
            }
        }
        const std::vector<float> block = render(*engine, 32768, 256);
        const std::vector<double> spectrum = spectrumOf(block);
        const double ratio =
            levelAt(spectrum, block.size(), 44100.0, 2.0 * f) / levelAt(spectrum, block.size(), 44100.0, f);
        EXPECT_GE(ratio, c.lowestRatio) << c.value;
        EXPECT_LE(ratio, c.highestRatio) << c.value;
    }
}

TEST_F(Render, TheModulationOscillatorReachesTheTargetsItIsRoutedTo) {
    auto engine = makeEngine(44100.0f, 2, {false, 1, 57});
    HalvionAudioTestProbe::modOscOff(*engine).store(0);
    // A sine of 8.1758 x 2^7 = 1046.5 Hz, fully ring-modulating whatever it is routed to.
    TEST::setSectionOutput(HalvionAudioTestProbe::modSmoother(*engine), 0, 7.0f, 1);
    TEST::setSectionOutput(HalvionAudioTestProbe::modSmoother(*engine), 1, 1.0f, 1);
    const double carrier = noteFrequency(57.0f);
    const double modulator = 8.175799 * 128.0;
    auto levels = [&](double frequency) {
        const std::vector<float> block = render(*engine, 32768, 256);
        return levelAt(spectrumOf(block), block.size(), 44100.0, frequency);
    };
    VoiceChain& c = HalvionAudioTestProbe::chain(*engine);
    const double plain = levels(carrier);

    // Ring modulation of oscillator 1: the carrier gives way to the sidebands at 1046.5 -+ 220 Hz.
    engine->modOscillator().setRingModSource(0);
    render(*engine, 256, 256);
    EXPECT_EQ(engine->modOscillator().routedLanes().ringModSource, 0);
    for (const VoiceGroup& group : c.groups)
        EXPECT_EQ(group.modulation.destination[2], &group.oscillators[0].ringModInput);
    EXPECT_LT(levels(carrier), 0.05 * plain);
    EXPECT_GT(levels(modulator - carrier), 0.3 * plain);
    EXPECT_GT(levels(modulator + carrier), 0.3 * plain);

    // The other destinations, each at its own target.
    engine->modOscillator().setPhaseSource(1);
    engine->modOscillator().setPositionSource(2);
    engine->modOscillator().setFilterFmTarget(1);
    render(*engine, 256, 256);
    EXPECT_EQ(engine->modOscillator().routedLanes(), (ModulationRouting{1, 2, 0, 1}));
    for (const VoiceGroup& group : c.groups) {
        EXPECT_EQ(group.modulation.destination[0], &group.oscillators[1].phaseModInput);
        EXPECT_EQ(group.modulation.destination[1], &group.oscillators[2].positionModInput);
        EXPECT_EQ(group.modulation.destination[3], &group.filters[1].fm);
    }
    EXPECT_EQ(c.oscillators[2].audioRatePosition, 1);
    EXPECT_EQ(c.oscillators[0].audioRatePosition, 0);

    // Switched off, every destination lets go and its input is unmodulated again.
    engine->setModOscillatorOff(true);
    render(*engine, 256, 256);
    EXPECT_EQ(engine->modOscillator().routedLanes(), ModulationRouting{});
    EXPECT_EQ(c.oscillators[2].audioRatePosition, 0);
    for (VoiceGroup& group : c.groups) {
        for (int32_t d = 0; d < 4; ++d)
            EXPECT_EQ(group.modulation.destination[d], &group.modulation.dummyTarget[d]);
        EXPECT_TRUE((group.oscillators[0].ringModInput == OV::DSP::Float4(1.0f)).allSet());
        EXPECT_TRUE((group.oscillators[1].phaseModInput == OV::DSP::Float4(2.0f)).allSet());
        EXPECT_TRUE((group.oscillators[2].positionModInput == OV::DSP::Float4::zero()).allSet());
        EXPECT_TRUE((group.filters[1].fm == OV::DSP::Float4::zero()).allSet());
    }
    EXPECT_NEAR(levels(carrier), plain, 0.05 * plain);
}

TEST_F(Render, MasterEffectKernelsTakeTheModulesMappedParameters) {
    using Check = void (*)(const MasterEffectParameters&);
    struct Case {
        int32_t type;
        float values[4]; // dry/wet and parameters 2, 3, 4
        Check check;
    };
    constexpr double pi = std::numbers::pi;
    static constexpr double rate = 44100.0;
    const Case cases[] = {
        {MasterEffectKind::delay,
         {0.3f, 0.0f, 0.5f, 0.25f},
         [](const MasterEffectParameters& p) {
             EXPECT_NEAR(p.mix.lane(0), 0.3f, 1e-6f);
             EXPECT_NEAR(p.time.lane(0), 0.1005f, 1e-6f);
             EXPECT_NEAR(p.time.lane(1), 0.0505f, 1e-6f);
             // The plain delay has no echoes.
             EXPECT_LT(p.feedback.lane(0), 1e-10f);
             // Damping at 8.1758 x 2 Hz.
             EXPECT_NEAR(p.lowpass.lane(0), std::tan(pi * 16.351598 / rate), 1e-6);
         }},
        {MasterEffectKind::delaySynced,
         {0.5f, 0.0f, 0.5f, 0.0f},
         [](const MasterEffectParameters& p) {
             // A quarter bar at 120 beats per minute, the sides 1.6 ms apart; -24 dB per second.
             EXPECT_NEAR(p.time.lane(0), 0.4992f, 1e-5f);
             EXPECT_NEAR(p.time.lane(1), 0.5008f, 1e-5f);
             EXPECT_NEAR(p.feedback.lane(0), std::pow(10.0, -24.0 * 0.4992 / 20.0), 1e-4);
             EXPECT_NEAR(p.feedback.lane(1), std::pow(10.0, -24.0 * 0.5008 / 20.0), 1e-4);
         }},
        {MasterEffectKind::chorus,
         {0.6f, 1.0f, 0.5f, 0.5f},
         [](const MasterEffectParameters& p) {
             EXPECT_NEAR(p.mix.lane(0), 0.6f, 1e-6f);
             EXPECT_NEAR(p.rate.lane(0), 8.175799f, 1e-4f);
             EXPECT_NEAR(p.time.lane(0), 0.25f, 1e-6f);
             EXPECT_NEAR(p.depth.lane(0), 0.006f, 1e-6f);
             EXPECT_EQ(p.sign.lane(1), -1.0f);
             EXPECT_EQ(p.stereo.lane(1), 0.5f);
             // The module's section t(w) = w + w^3/3 + 2w^5/15 at the pre-warp w = pi 6250 / rate.
             const double w = pi * 6250.0 / rate;
             EXPECT_NEAR(p.lowpass.lane(0), w + w * w * w / 3.0 + 2.0 * std::pow(w, 5.0) / 15.0, 1e-5);
         }},
        {MasterEffectKind::flangerMinus,
         {0.5f, 1.0f, 0.4f, 0.5f},
         [](const MasterEffectParameters& p) {
             EXPECT_NEAR(p.rate.lane(0), 8.175799 * pi, 1e-3);
             EXPECT_NEAR(p.feedback.lane(0), 0.4f, 1e-6f);
             EXPECT_NEAR(p.depth.lane(0), 0.25f * 0.165f + 0.00125f, 1e-6f);
             EXPECT_EQ(p.sign.lane(0), -1.0f);
             EXPECT_EQ(p.stereo.lane(1), -1.0f);
             EXPECT_NEAR(p.time.lane(0), 0.0002f, 1e-9f);
         }},
        {MasterEffectKind::phaser,
         {0.5f, 0.5f, 0.5f, 0.5f},
         [](const MasterEffectParameters& p) {
             const double hz = 8.175799 * std::exp2(-0.5 * 6.6666665);
             EXPECT_NEAR(p.phaserFactor, std::exp2(hz * pi / rate * -2.0), 1e-6);
             EXPECT_NEAR(p.feedback.lane(0), 0.75f, 1e-5f);
             EXPECT_NEAR(p.depth.lane(0), 0.5f * 2.7916667f, 1e-5f);
             EXPECT_NEAR(p.centre.lane(0), 5.725f - 0.75f * 1.708333f, 1e-5f);
             EXPECT_EQ(p.stereo.lane(1), -1.0f);
         }},
        {MasterEffectKind::reverb,
         {0.4f, 0.5f, 0.5f, 0.5f},
         [](const MasterEffectParameters& p) {
             EXPECT_NEAR(p.mix.lane(0), 0.4f, 1e-6f);
             EXPECT_NEAR(p.rate.lane(0), 0.5f, 1e-5f);
             EXPECT_EQ(p.preDelay.lane(0), 894);
             EXPECT_EQ(p.preDelay.lane(1), 876);
             EXPECT_TRUE(p.usePreDelayed.allSet());
             EXPECT_NEAR(p.tone.lane(0), pi * 130.81 / rate, 1e-7);
             EXPECT_NEAR(p.tone.lane(2), pi * 3520.0 / rate, 1e-6);
             // Color 0.5: the damping gains 2^(-1/12) and 2^(-1/4).
             EXPECT_NEAR(p.tone.lane(1), std::exp2(-1.0 / 12.0), 1e-5);
             EXPECT_NEAR(p.tone.lane(3), std::exp2(-0.25), 1e-5);
             for (int32_t j = 0; j < 4; ++j) {
                 EXPECT_GT(p.bankDelay[0].lane(j), 0.0f);
                 EXPECT_NEAR(p.bankDelay[1].lane(j), p.bankDelay[0].lane(j) * std::exp2(0.091666668), 1e-6);
                 EXPECT_GT(p.bankFeedback[0].lane(j), 0.0f);
                 EXPECT_LT(p.bankFeedback[1].lane(j), 1.0f);
             }
             // Diffusion (0.5 x 0.92 + 0.2) x 0.75.
             EXPECT_NEAR(p.lattice.lane(0), 0.495f, 1e-5f);
         }},
        {MasterEffectKind::dimension,
         {0.5f, 0.5f, 0.0f, 0.0f},
         [](const MasterEffectParameters& p) {
             EXPECT_NEAR(p.depth.lane(0), 0.065f, 1e-6f);
             EXPECT_NEAR(p.rate.lane(0), 0.455f, 1e-5f);
         }},
        {MasterEffectKind::curveTube,
         {0.8f, 0.7f, 0.0f, 0.0f},
         [](const MasterEffectParameters& p) {
             EXPECT_EQ(p.oversampled, 1);
             EXPECT_NEAR(p.drive.lane(0), 0.7f, 1e-6f);
             EXPECT_NEAR(p.mix.lane(0), 0.8f, 1e-6f);
             // Quality mode 2: the tube runs at 3 x 44100.
             EXPECT_NEAR(p.biasSmoothing.lane(0), 14.57 * 2.0 * pi / (3.0 * rate), 1e-7);
         }},
    };
    for (const Case& c : cases) {
        auto engine = makeEngine(44100.0f, 2, {false, 1, 57});
        engine->masterEffect(0).setType(TEST::masterEffectMenuIndex(c.type), false);
        for (int32_t k = 0; k < 4; ++k)
            engine->dispatchParameter(44 + k, c.values[k], originUserInterface);
        // The 20 ms ramps reach their targets.
        render(*engine, 4096, 256);
        SCOPED_TRACE(c.type);
        ASSERT_EQ(HalvionAudioTestProbe::chain(*engine).masterEffects[0].kind, c.type);
        c.check(HalvionAudioTestProbe::chain(*engine).masterEffects[0]);
    }

    // A parameter change moves the kernel's value over the ramp, not at once.
    auto engine = makeEngine(44100.0f, 2, {false, 1, 57});
    engine->masterEffect(1).setType(TEST::masterEffectMenuIndex(MasterEffectKind::delay), false);
    engine->dispatchParameter(50, 0.5f, originUserInterface);
    render(*engine, 4096, 256);
    const MasterEffectParameters& p = HalvionAudioTestProbe::chain(*engine).masterEffects[1];
    EXPECT_NEAR(p.time.lane(0), 0.1005f, 1e-6f);
    engine->dispatchParameter(50, 1.0f, originUserInterface);
    render(*engine, 256, 256);
    EXPECT_GT(p.time.lane(0), 0.1006f);
    EXPECT_LT(p.time.lane(0), 0.2f);
    render(*engine, 16384, 256);
    EXPECT_NEAR(p.time.lane(0), 0.2005f, 1e-6f);
}

// The wide paths compile full passes (four groups, or eight on AVX-512 where there are eight) for
// their instructions and run the filters on records of two or four groups, loaded back and forth at
// the pass's ends, the ramp steps and (filter FM) every frame, and the delay inserts on such records
// too: each path the processor runs renders the samples of the four-lane path bit for bit, for the
// render tests' patches at every rate and quality with voice counts that give partial and full passes,
// for every filter kind in both filters under resonance and filter FM, for the oscillators' table and
// analog kinds under phase, position and ring modulation, and for delay inserts at two chain positions
// each (one in the feedback path) whose delay times glide.
// The coefficient stage of a lane group takes its section inputs only when a smoother wrote one of the
// group's values: an engine whose every stage takes them (every group marked as written before each
// output) plays the same samples, through held values, gliding ones, values written between blocks and
// filter kinds changed between blocks (the filters' coefficients follow their kind with nothing
// written).
TEST_F(Render, ACoefficientStageLeftOutPlaysAsOneTakingItsInputs) {
    for (const int32_t voices : {20, 64}) {
        SCOPED_TRACE(voices);
        auto lazy = makeEngine(44100.0f, 2, {true, voices, 36});
        auto eager = makeEngine(44100.0f, 2, {true, voices, 36});
        auto markAll = [](HalvionAudio& engine) {
            for (int32_t g = 0; g < EngineContext::laneGroups; ++g) {
                HalvionAudioTestProbe::ampSmoother(engine).output(g, 0);
                HalvionAudioTestProbe::noiseXFadesSmoother(engine).output(g, 0);
                HalvionAudioTestProbe::oscSmoother(engine).output(g, 0);
                HalvionAudioTestProbe::modSmoother(engine).output(g, 0);
                HalvionAudioTestProbe::filterSmoother(engine).output(g, 0);
                HalvionAudioTestProbe::insertSmoother(engine).output(g, 0);
                HalvionAudioTestProbe::masterSmoother(engine).output(g, 0);
            }
        };
        auto play = [&](int32_t outputs) {
            std::vector<float> a(outputs), b(outputs);
            for (int32_t i = 0; i < outputs; ++i) {
                lazy->render(&a[i], nullptr, 1);
                markAll(*eager);
                eager->render(&b[i], nullptr, 1);
            }
            for (int32_t i = 0; i < outputs; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i])) << i;
        };
        play(300);
        // Values written between blocks: the filter's cutoff, an insert's drive, the pan.
        for (HalvionAudio* engine : {lazy.get(), eager.get()}) {
            TEST::setSectionOutput(HalvionAudioTestProbe::filterSmoother(*engine), 0, 9.5f, voices, 0.01f);
            TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 2, 0.6f, voices);
            TEST::setSectionOutput(HalvionAudioTestProbe::masterSmoother(*engine), 1, 0.4f, voices);
        }
        play(300);
        for (HalvionAudio* engine : {lazy.get(), eager.get()}) {
            engine->filters().setType(0, TEST::filterMenuIndex(FilterKind::acid), false);
            engine->filters().setType(1, TEST::filterMenuIndex(FilterKind::comb), false);
        }
        play(300);
        for (HalvionAudio* engine : {lazy.get(), eager.get()})
            engine->filters().setType(1, TEST::filterMenuIndex(FilterKind::highpass2), false);
        play(300);
        // The oscillators: a position and a formant amount written between blocks, then settings alone
        // (no input moves): oscillator 1 to formant shaping, oscillator 3's position to audio rate
        // (moved by the modulation oscillator) and back, oscillator 2 to a synced shape.
        for (HalvionAudio* engine : {lazy.get(), eager.get()}) {
            TEST::setSectionOutput(HalvionAudioTestProbe::oscSmoother(*engine), 3, 0.55f, voices, 0.01f);
            TEST::setSectionOutput(HalvionAudioTestProbe::oscSmoother(*engine), 6, 0.3f, voices);
            engine->setModOscillatorOff(false);
            TEST::setSectionOutput(HalvionAudioTestProbe::modSmoother(*engine), 0, 7.0f, voices);
            TEST::setSectionOutput(HalvionAudioTestProbe::modSmoother(*engine), 3, 0.4f, voices);
            engine->modOscillator().setPositionSource(2);
        }
        play(300);
        const std::function<void(HalvionAudio&)> settings[] = {
            [](HalvionAudio& engine) {
                engine.wavetableOscillators().oscillators[0].appliedKernelKind = WavetableOSC::kernelFormant;
                engine.wavetableOscillators().writeShape(0);
            },
            [](HalvionAudio& engine) { engine.wavetableOscillators().setPositionModulated(2, true); },
            [](HalvionAudio& engine) { engine.wavetableOscillators().setPositionModulated(2, false); },
            [](HalvionAudio& engine) { engine.wavetableOscillators().setWavetable(1, 87, true, true); },
        };
        for (const auto& change : settings) {
            change(*lazy);
            change(*eager);
            play(200);
        }
        // The insert smoother's ticks walk the groups again: its values glide to the slots' ones.
        for (HalvionAudio* engine : {lazy.get(), eager.get()})
            HalvionAudioTestProbe::insertSmoother(*engine).groupCount = (voices + 3) / 4;
        play(600);
    }
}

// The chain's four feedback taps after every block hold the block's last frame, whichever tap the
// feedback reads (that one is written in every frame): a tap selected at the next control tick
// starts from there. The feedback amount is 0, so the engines play alike whichever tap they read.
TEST_F(Render, EveryFeedbackTapHoldsTheLastFrameWhicheverTapIsSelected) {
    struct Case {
        int32_t quality;
        bool heavy;
        VectorPath path;
    };
    for (const Case& c : {Case{0, false, VectorPath::fourLanes}, Case{2, true, VectorPath::fourLanes},
                          Case{2, true, VectorPath::eightLanes}, Case{1, false, VectorPath::eightLanes}}) {
        if (!VoiceChain::supports(c.path)) continue;
        for (int32_t t = 0; t < 4; ++t) {
            // The engine reading tap t writes it in every frame; the other reads tap t + 1, or none.
            for (const int32_t other : {(t + 1) % 4, -1}) {
                std::unique_ptr<HalvionAudio> engines[2];
                for (int32_t e = 0; e < 2; ++e) {
                    engines[e] = makeEngine(44100.0f, c.quality, {c.heavy, 24, 40});
                    ASSERT_TRUE(HalvionAudioTestProbe::chain(*engines[e]).setVectorPath(c.path));
                    TEST::setSectionOutput(HalvionAudioTestProbe::ampSmoother(*engines[e]), 4, 0.0f, 24);
                    const int32_t tap = e == 0 ? t : other;
                    HalvionAudioTestProbe::selectedFeedbackTap(*engines[e]) =
                        tap >= 0 ? HalvionAudioTestProbe::feedbackTaps(*engines[e])[tap] : nullptr;
                }
                for (int32_t block = 0; block < 6; ++block) {
                    const std::vector<float> a = render(*engines[0], 64, 64), b = render(*engines[1], 64, 64);
                    ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)))
                        << "quality " << c.quality << " tap " << t << " against " << other;
                    for (int32_t k = 0; k < 4; ++k)
                        ASSERT_EQ(0, std::memcmp(HalvionAudioTestProbe::feedbackTaps(*engines[0])[k],
                                                 HalvionAudioTestProbe::feedbackTaps(*engines[1])[k],
                                                 sizeof HalvionAudioTestProbe::feedbackTaps(*engines[0])[k]))
                            << "quality " << c.quality << " tap " << k << " (reading " << t << " against "
                            << other << ") block " << block;
                }
                // The taps after filter 1 and after the amplifier hold the sounding voices' values, not
                // the zeros they started from.
                for (const int32_t k : {0, 3})
                    EXPECT_NE(HalvionAudioTestProbe::feedbackTaps(*engines[0])[k][0], 0.0f) << k;
            }
        }
    }
}

TEST_F(Render, EveryVectorPathGivesTheFourLanePathsSamples) {
    struct Case {
        float rate;
        int32_t quality;
        TEST::PatchOptions patch;
        int32_t kind1 = -1; // filter kinds replacing the patch's; -1 keeps them
        int32_t kind2 = -1;
        int32_t fmTarget = -1;   // filter FM from the modulation oscillator into filter 0 or 1
        int32_t oscillator = -1; // the oscillator given table parameter value `table`, modulated
        int32_t table = 0;
        bool delays = false; // both inserts delays, at two chain positions each, delay times gliding
        int32_t insertKind = -1;
        int32_t layout = 0;
        bool hotFeedback =
            false;            // feedback amount 1 and routing 4 into both filters: the loop's level gain acts
        bool formant = false; // `oscillator` in formant shaping, its shape gliding
        bool mixedReads = false; // the wavetable oscillators' table reads differ between a pass's groups
    };
    std::vector<Case> cases;
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (int32_t quality : {0, 1, 2})
            for (bool heavy : {false, true})
                for (int32_t voices : {1, 20, 64})
                    cases.push_back({rate, quality, {heavy, voices, 36}});
    for (int32_t kind = 0; kind < FilterKind::count; ++kind)
        for (int32_t fm : {0, 1})
            cases.push_back({44100.0f, 2, {true, 32, 40}, kind, (kind + 5) % FilterKind::count, fm});
    // Table values 85 and up are the special kinds -2 (pulse-saw), -3, ... (synced shapes).
    for (int32_t oscillator = 0; oscillator < 3; ++oscillator)
        for (int32_t table : {0, 85, 87, 91})
            cases.push_back({48000.0f, 1, {true, 64, 30}, -1, -1, 0, oscillator, table});
    for (float rate : {44100.0f, 96000.0f})
        for (int32_t voices : {20, 64})
            cases.push_back({rate, 2, {true, voices, 33}, -1, -1, -1, -1, 0, true});
    for (int32_t oscillator : {0, 2})
        for (int32_t voices : {20, 64}) {
            Case c{44100.0f, 2, {true, voices, 36}, -1, -1, 0, oscillator, 0};
            c.formant = true;
            cases.push_back(c);
        }

    for (int32_t kind = 0; kind < 8; ++kind)
        for (int32_t layout : {0, 1})
            for (float rate : {44100.0f, 96000.0f}) {
                Case c{rate, 2, {true, 64, 33}};
                c.insertKind = kind;
                c.layout = layout;
                cases.push_back(c);
            }
    for (int32_t kind : {FilterKind::comb, FilterKind::bandpass})
        for (int32_t voices : {20, 64}) {
            Case c{44100.0f, 2, {true, voices, 36}, kind};
            c.hotFeedback = true;
            cases.push_back(c);
        }
    for (int32_t voices : {20, 64}) {
        Case c{44100.0f, 2, {true, voices, 36}};
        c.mixedReads = true;
        cases.push_back(c);
    }
    auto renderPath = [&](const Case& c, VectorPath path, std::vector<float>& right) {
        auto engine = makeEngine(c.rate, c.quality, c.patch);
        EXPECT_TRUE(HalvionAudioTestProbe::chain(*engine).setVectorPath(path));
        const int32_t kinds[2] = {c.kind1, c.kind2};
        for (int32_t n = 0; n < 2; ++n) {
            if (kinds[n] < 0) continue;
            engine->filters().setType(n, TEST::filterMenuIndex(kinds[n]), false);
            TEST::setSectionOutput(HalvionAudioTestProbe::filterSmoother(*engine), 4 + n, 0.85f,
                                   c.patch.voices, 0.01f);
        }
        if (c.fmTarget >= 0) {
            engine->setModOscillatorOff(false);
            TEST::setSectionOutput(HalvionAudioTestProbe::modSmoother(*engine), 0, 7.0f, c.patch.voices,
                                   0.05f);
            TEST::setSectionOutput(HalvionAudioTestProbe::modSmoother(*engine), 4, 0.4f, c.patch.voices);
            engine->modOscillator().setFilterFmTarget(c.fmTarget);
        }
        if (c.oscillator >= 0) {
            engine->wavetableOscillators().setWavetable(c.oscillator, c.table, true, true);
            for (int32_t k = 1; k <= 3; ++k)
                TEST::setSectionOutput(HalvionAudioTestProbe::modSmoother(*engine), k, 0.3f, c.patch.voices,
                                       0.002f);
            engine->modOscillator().setPhaseSource(c.oscillator);
            engine->modOscillator().setPositionSource(c.oscillator);
            engine->modOscillator().setRingModSource((c.oscillator + 1) % 3);
            TEST::setSectionOutput(HalvionAudioTestProbe::oscSmoother(*engine), 3 + c.oscillator, 0.4f,
                                   c.patch.voices, 0.005f);
            TEST::setSectionOutput(HalvionAudioTestProbe::oscSmoother(*engine), 6 + c.oscillator, 0.3f,
                                   c.patch.voices, 0.004f);
            if (c.formant) {
                engine->wavetableOscillators().oscillators[c.oscillator].appliedKernelKind =
                    WavetableOSC::kernelFormant;
                engine->wavetableOscillators().writeShape(c.oscillator);
            }
        }
        if (c.delays) {
            // Insert 0 before filter 1 and in the feedback path, insert 1 after filter 1 and last: each
            // line is written twice per frame, once of them by the feedback path's four-lane kernel.
            // The delay times differ per voice; later they glide (below), so the delays change at every
            // ramp step inside a run.
            for (int32_t n = 0; n < 2; ++n)
                engine->insert(n).setType(TEST::insertMenuIndex(InsertKind::delay), false);
            const int32_t slots[7] = {-1, 0, -1, 1, -1, 0, 1};
            std::copy(std::begin(slots), std::end(slots), HalvionAudioTestProbe::insertSlots(*engine));
            TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 2, 0.02f, c.patch.voices,
                                   0.0007f);
            TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 3, 0.011f, c.patch.voices,
                                   0.0013f);
        }
        if (c.insertKind >= 0) {
            engine->insert(0).setType(TEST::insertMenuIndex(c.insertKind), false);
            engine->insert(1).setType(TEST::insertMenuIndex((c.insertKind + 5) % 8), false);
            const int32_t a[7] = {0, -1, 1, -1, -1, 0, 1};
            const int32_t b[7] = {-1, 0, -1, 0, 1, 1, -1};
            std::copy(std::begin(a), std::end(a), HalvionAudioTestProbe::insertSlots(*engine));
            if (c.layout == 1)
                std::copy(std::begin(b), std::end(b), HalvionAudioTestProbe::insertSlots(*engine));
            TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 0, 0.7f, c.patch.voices,
                                   0.003f);
            TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 1, 0.6f, c.patch.voices,
                                   -0.004f);
            TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 2, 0.4f, c.patch.voices,
                                   0.005f);
            TEST::setSectionOutput(HalvionAudioTestProbe::insertSmoother(*engine), 3, 0.5f, c.patch.voices,
                                   0.006f);
        }
        if (c.mixedReads) {
            // Oscillator 1 neither morphs to the next frame nor crossfades to the next level in the
            // first group of each eight (position 0, pitched above the top level) and does both in the
            // others; oscillator 3 crossfades without a morph in every group.
            auto& oscillators = HalvionAudioTestProbe::oscSmoother(*engine);
            for (int32_t g = 0; g < EngineContext::laneGroups; g += 8)
                for (int32_t lane = 0; lane < 4; ++lane) {
                    oscillators.output(g, 0).setLane(lane, 12.5f);
                    oscillators.output(g, 3).setLane(lane, 0.0f);
                }
            TEST::setSectionOutput(oscillators, 5, 0.0f, c.patch.voices);
        }
        if (c.hotFeedback) {
            TEST::setSectionOutput(HalvionAudioTestProbe::ampSmoother(*engine), 4, 1.0f, c.patch.voices);
            TEST::snapGain(*engine, 8, 4.0f);
            TEST::snapGain(*engine, 9, 4.0f);
        }
        std::vector<float> firstRight;
        std::vector<float> left = render(*engine, 256, 256, &firstRight);
        if (c.insertKind >= 0)
            HalvionAudioTestProbe::insertSmoother(*engine).groupCount = (c.patch.voices + 3) / 4;
        if (c.delays) HalvionAudioTestProbe::insertSmoother(*engine).groupCount = (c.patch.voices + 3) / 4;
        // Then the filter smoother's ticks walk the groups again: the filter inputs glide from the
        // patch's values to the slots' ones, and the coefficients with them at every ramp step.
        if (c.kind1 >= 0)
            HalvionAudioTestProbe::filterSmoother(*engine).groupCount = (c.patch.voices + 3) / 4;
        const std::vector<float> rest = render(*engine, 1024, 256, &right);
        left.insert(left.end(), rest.begin(), rest.end());
        right.insert(right.begin(), firstRight.begin(), firstRight.end());
        if (c.mixedReads && path == VectorPath::fourLanes) {
            // The reads the four-lane pass looked up show the fixture as meant.
            const VoiceGroup* groups = HalvionAudioTestProbe::chain(*engine).groups;
            using namespace OscillatorKernel;
            EXPECT_EQ(groups[0].oscillators[0].reads, 0);
            EXPECT_EQ(groups[1].oscillators[0].reads, readsMorph | readsCrossfade);
            EXPECT_EQ(groups[1].oscillators[2].reads, readsCrossfade);
        }
        if (c.hotFeedback) {
            float level = 0.0f;
            for (const VoiceGroup& g : HalvionAudioTestProbe::chain(*engine).groups)
                level = std::max(level, g.feedbackLevel.lane(0));
            EXPECT_GT(level, FBSaturatorLevel::kneeLevel) << "the loop's level gain took part";
        }
        return left;
    };
    const VectorPath wide[] = {VectorPath::eightLanes, VectorPath::sixteenLanes};
    int32_t pathsRun = 0;
    for (VectorPath path : wide) {
        if (!VoiceChain::supports(path)) continue;
        ++pathsRun;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "path " << static_cast<int>(path) << ", " << c.rate << " Hz, q" << c.quality
                         << (c.patch.heavy ? " heavy " : " light ") << c.patch.voices << " voices, kinds "
                         << c.kind1 << "/" << c.kind2 << ", fm " << c.fmTarget << ", oscillator "
                         << c.oscillator << " table " << c.table << (c.delays ? ", delays" : "") << " insert "
                         << c.insertKind << " layout " << c.layout << (c.hotFeedback ? ", hot feedback" : "")
                         << (c.mixedReads ? ", mixed reads" : ""));
            std::vector<float> fourRight, wideRight;
            const std::vector<float> four = renderPath(c, VectorPath::fourLanes, fourRight);
            const std::vector<float> other = renderPath(c, path, wideRight);
            ASSERT_EQ(std::memcmp(four.data(), other.data(), four.size() * sizeof(float)), 0);
            ASSERT_EQ(std::memcmp(fourRight.data(), wideRight.data(), fourRight.size() * sizeof(float)), 0);
            double energy = 0.0;
            for (float x : four)
                energy += double(x) * x;
            EXPECT_GT(energy, 0.0);
        }
    }
    if (pathsRun == 0) GTEST_SKIP() << "the processor runs the four-lane path only";
}

} // namespace
} // namespace OV::HALVION
