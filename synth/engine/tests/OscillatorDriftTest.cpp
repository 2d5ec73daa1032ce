// Oscillator drift as the render plays it: outside restart mode every voice's pitch wanders by its
// lane's drift (within about +-0.005 octave), so voices of one note differ; in restart mode every
// voice plays exactly in tune. Pitches are measured from the rendered output (the phase advance of
// one DFT bin between two windows), one voice at a time or one voice per channel.
#include "synth/engine/tests/RenderPatch.h"

#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace OV::HALVION {
namespace {

constexpr double rate = 44100.0;
// 441 Hz: a period of exactly 100 samples, so a window of whole cycles has a whole number of samples.
constexpr double nominal = 441.0;
constexpr uint32_t window = 4400;
constexpr int32_t voices = 8;

// The complex amplitude of the nominal tone in samples [first, first + window), its phase referred to
// sample 0 of the block.
std::complex<double> toneFrom(const std::vector<float>& block, size_t first) {
    std::complex<double> sum = 0.0;
    for (size_t i = first; i < first + window; ++i)
        sum += static_cast<double>(block[i]) *
               std::polar(1.0, -2.0 * std::numbers::pi * nominal * static_cast<double>(i) / rate);
    return sum;
}

// The block's pitch in octaves against the nominal tone, from the phase the tone gains from one window
// to the next (unambiguous within +-5 Hz).
double offsetOctaves(const std::vector<float>& block) {
    const double turn = std::arg(toneFrom(block, window) / toneFrom(block, 0)) / (2.0 * std::numbers::pi);
    return std::log2(1.0 + turn / (static_cast<double>(window) / rate) / nominal);
}

class Drift : public ::testing::Test {
protected:
    void SetUp() override {
        buildOversamplingTables();
        table = TEST::makeSawTable();
        ASSERT_TRUE(table);
        engine = std::make_unique<HalvionAudio>(&instrument);
        TEST::startEngine(*engine, static_cast<float>(rate), 0);
        TEST::applyPatch(*engine, *table, {false, voices, 57});
        // Every voice plays the same note.
        TEST::setSectionOutput(HalvionAudioTestProbe::oscSmoother(*engine), 0,
                               static_cast<float>(std::log2(nominal / 8.175798915643707)), voices);
    }

    // Only voice `v` is heard (`v` -1: every voice), on both sides or on one side each for voices 0
    // and 1.
    void hear(int32_t v, bool split = false) {
        for (int32_t lane = 0; lane < EngineContext::voiceLanes; ++lane) {
            const bool on = lane < voices && (v < 0 || lane == v);
            HalvionAudioTestProbe::ampSmoother(*engine)
                .output(lane / 4, 0)
                .setLane(lane % 4, on ? 1.0f : 0.0f);
            HalvionAudioTestProbe::masterSmoother(*engine)
                .output(lane / 4, 1)
                .setLane(lane % 4, split && lane == 1 ? 0.0f : 0.7f);
            HalvionAudioTestProbe::masterSmoother(*engine)
                .output(lane / 4, 2)
                .setLane(lane % 4, split && lane == 0 ? 0.0f : 0.7f);
        }
    }
    double driftOf(int32_t lane) const {
        const OscillatorLanes& o = HalvionAudioTestProbe::chain(*engine).groups[lane / 4].oscillators[0];
        return static_cast<double>(o.driftA.lane(lane % 4)) + o.driftB.lane(lane % 4);
    }
    // Two windows of output after the filter has settled; `meanDrift` gets voice `v`'s drift over
    // them, read from its lane after every 100 samples.
    std::vector<float> capture(int32_t v, double* meanDrift = nullptr, std::vector<float>* right = nullptr) {
        std::vector<float> left(2 * window), r(2 * window), skip(2048);
        engine->render(skip.data(), skip.data(), 2048);
        double sum = 0.0;
        for (uint32_t at = 0; at < 2 * window; at += 100) {
            engine->render(left.data() + at, r.data() + at, 100);
            sum += driftOf(v);
        }
        if (meanDrift) *meanDrift = sum / (2 * window / 100);
        if (right) *right = r;
        return left;
    }

    TEST::FakeInstrument instrument;
    std::unique_ptr<Wavetable> table;
    std::unique_ptr<HalvionAudio> engine;
};

TEST_F(Drift, VoicesOfOneNoteDifferInPitchByTheirLanesDrift) {
    double lowest = 1.0, highest = -1.0;
    for (int32_t v = 0; v < voices; ++v) {
        hear(v);
        double drift = 0.0;
        const double measured = offsetOctaves(capture(v, &drift));
        EXPECT_NEAR(measured, drift, 1e-4) << "voice " << v << " plays its lane's drift";
        EXPECT_LE(std::fabs(measured), 0.005) << v;
        lowest = std::min(lowest, measured);
        highest = std::max(highest, measured);
    }
    EXPECT_GT(highest - lowest, 1e-3) << "the voices of one note are audibly apart";

    // The drift keeps moving: the render draws new targets, and a second later every voice has moved
    // on, still within the range.
    float targets[voices];
    for (int32_t v = 0; v < voices; ++v)
        targets[v] = HalvionAudioTestProbe::chain(*engine).groups[v / 4].oscillators[0].driftA.lane(v % 4);
    std::vector<float> skip(44100);
    engine->render(skip.data(), skip.data(), 44100);
    for (int32_t v = 0; v < voices; ++v) {
        EXPECT_NE(HalvionAudioTestProbe::chain(*engine).groups[v / 4].oscillators[0].driftA.lane(v % 4),
                  targets[v])
            << v;
        hear(v);
        const double before = driftOf(v);
        double drift = 0.0;
        const double measured = offsetOctaves(capture(v, &drift));
        EXPECT_NE(driftOf(v), before) << v;
        EXPECT_NEAR(measured, drift, 1e-4) << v;
        EXPECT_LE(std::fabs(measured), 0.005) << v;
    }
}

TEST_F(Drift, RestartModePlaysEveryVoiceExactlyInTune) {
    engine->setPhaseReset(true);
    engine->controlUpdate();
    for (int32_t v : {0, 3, 7}) {
        hear(v);
        double drift = 1.0;
        const double measured = offsetOctaves(capture(v, &drift));
        EXPECT_EQ(drift, 0.0) << "every lane's drift is cleared and stands still: " << v;
        EXPECT_NEAR(measured, 0.0, 2e-6) << v;
    }
}

TEST_F(Drift, TwoVoicesOfOneNoteAreOneSignalOnlyInRestartMode) {
    // Voice 0 on the left, voice 1 on the right, both from phase 0.
    for (bool restart : {true, false}) {
        SetUp();
        engine->setPhaseReset(restart);
        engine->controlUpdate();
        hear(-1, true);
        std::vector<float> right;
        const std::vector<float> left = capture(0, nullptr, &right);
        size_t differing = 0;
        for (size_t i = 0; i < left.size(); ++i)
            differing += left[i] != right[i];
        if (restart) {
            EXPECT_EQ(differing, 0u) << "sample for sample the same";
        } else {
            EXPECT_GT(differing, left.size() / 2);
            EXPECT_GT(std::fabs(offsetOctaves(left) - offsetOctaves(right)), 1e-4);
        }
    }
}

} // namespace
} // namespace OV::HALVION
