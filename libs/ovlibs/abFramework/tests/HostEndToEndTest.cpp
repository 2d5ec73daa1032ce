// The synth engine played through the host base the way a driver plays it: a note posted from
// another thread, device blocks of 256 frames processed one after another, the device output
// measured at the device rate.
#include "abFramework/InterfaceBase_AB.h"

#include "platform/vector/RealDft.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "testing/AllocationCounter.h"
#include "testing/SynthTestInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace OV::AB {
namespace {

using OV::HALVION::TEST::SynthTestInstrument;

// Frequency of the strongest partial of a Hann-windowed stretch, interpolated between bins by a
// parabola through the log magnitudes.
double strongestFrequency(std::vector<float> x, double rate) {
    // x is taken by value because the window and the transform overwrite it. The result is 0.0
    // when there is no transform for this length or when it fails.
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i)
        x[i] *= float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n)));
    const PLATFORM::RealDft* dft = PLATFORM::RealDft::forLength(n);
    if (!dft || !dft->forward(x.data())) return 0.0;
    // Bin 0 keeps this floor, so a constant offset in the signal can't win the search.
    std::vector<double> level(n / 2, -1e300);
    for (size_t k = 1; k < n / 2; ++k)
        level[k] = std::log(std::hypot(x[2 * k], x[2 * k + 1]) + 1e-12);
    // The search stops one bin before the end, so the peak has a neighbour on both sides for the
    // parabola.
    size_t peak = 1;
    for (size_t k = 2; k + 1 < n / 2; ++k)
        if (level[k] > level[peak]) peak = k;
    const double a = level[peak - 1], b = level[peak], c = level[peak + 1];
    // The fraction shifts the peak towards its stronger neighbour: levels 1, 3, 2 give 0.5 * (1 -
    // 2) / (1 - 6 + 2), about +0.17 of a bin.
    return (double(peak) + 0.5 * (a - c) / (a - 2.0 * b + c)) * rate / double(n);
}

class SynthThroughHost : public ::testing::Test {
protected:
    // The accepted rates are set before init and the negotiation, which ask for them. An empty
    // list means no restriction, and the engine then runs at the device rate.
    void start(uint32_t deviceRate, std::vector<uint32_t> onlyRates) {
        synth = new SynthTestInstrument(&host);
        synth->onlyRates = std::move(onlyRates);
        host.instrument = synth;
        ASSERT_TRUE(host.init());
        host.negotiateSampleRate(deviceRate);
        ASSERT_TRUE(host.isProcessingActive());
    }
    // One device block as the driver delivers it: fresh frame counts, then the host's processing.
    std::vector<float> play(uint32_t frames) {
        // Returns the left channel only, in whole blocks: a request for 1000 frames plays 1024.
        std::vector<float> left;
        for (uint32_t at = 0; at < frames; at += 256) {
            host.deviceOutputs->setFrames(256);
            host.mergePostedEvents();
            host.processBlock();
            const float* samples = host.deviceOutputs->block(0).channel(0);
            left.insert(left.end(), samples, samples + 256);
        }
        return left;
    }
    void expectTheNoteAt(double rate) {
        // Before any note the output must be exactly zero, so whatever is heard later comes from
        // the posted note.
        for (float v : play(2048))
            ASSERT_EQ(v, 0.0f);
        ASSERT_TRUE(host.postMidiEvent(MidiEvent::midiMessage(0x90, 69, 100)));
        // Plays past the start of the note, so that the measured stretch holds a settled tone.
        play(4096);
        EXPECT_EQ(synth->engine.voiceCount.load(), 1);
        const std::vector<float> heard = play(32768);
        float peak = 0.0f;
        for (float v : heard) {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_LE(std::fabs(v), 1.0f);
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.05f);
        const double expected = HALVION::noteFrequency(69.0f);
        // At 48000 Hz a bin of 32768 samples is about 1.46 Hz wide, while 0.1 percent of a note
        // near 440 Hz is 0.44 Hz; the check relies on the interpolation between bins.
        EXPECT_NEAR(strongestFrequency(heard, rate), expected, expected * 1e-3);
    }

    InterfaceBase host{0, 2};
    SynthTestInstrument* synth = nullptr;
};

TEST_F(SynthThroughHost, ThePortIsOneStereoPairNamedAfterTheSynth) {
    start(48000, {});
    EXPECT_TRUE(host.clipOutputs);
    const struct {
        int32_t limit;
        const char* name;
    } cases[] = {{32, "Halvion 1"}, {9, "Halvion 1"}, {8, "Hlvn1"}, {5, "Hlvn1"}, {4, "H1"}};
    for (const auto& c : cases) {
        PortInfo info;
        info.maxNameLength = c.limit;
        ASSERT_TRUE(synth->getOutputPortInfo(0, info));
        EXPECT_EQ(info.name, c.name) << c.limit;
        EXPECT_EQ(info.channelLayout, 2);
    }
    ASSERT_EQ(host.ownOutputBlocks.size(), 1u);
    EXPECT_EQ(host.ownOutputBlocks.block(0).channelCount(), 2u);
    EXPECT_EQ(synth->engine.sampleRate, 48000.0f);
}

TEST_F(SynthThroughHost, APostedNotePlaysItsKeyAtTheDeviceRate) {
    start(48000, {});
    EXPECT_FALSE(host.resampling);
    expectTheNoteAt(48000.0);
}

TEST_F(SynthThroughHost, APostedNotePlaysItsKeyBehindAFortyEightKilohertzDevice) {
    start(48000, {44100});
    EXPECT_TRUE(host.resampling);
    EXPECT_EQ(host.engineRate, 44100u);
    EXPECT_EQ(synth->engine.sampleRate, 44100.0f);
    // Measured at the device rate on purpose: engine samples passed on without conversion would
    // sound 48000 / 44100 too high, almost 9 percent, far outside the tolerance.
    expectTheNoteAt(48000.0);
}

// Muted, the engine is not rendered at all: the block's events pass it by.
TEST_F(SynthThroughHost, MutedItPlaysSilence) {
    start(44100, {});
    synth->mute = 1;
    ASSERT_TRUE(host.postMidiEvent(MidiEvent::midiMessage(0x90, 69, 100)));
    for (float v : play(4096))
        ASSERT_EQ(v, 0.0f);
    // No voice means that the note was dropped, not held back, so a new one has to be posted after
    // unmuting.
    EXPECT_EQ(synth->engine.voiceCount.load(), 0);
    synth->mute = 0;
    ASSERT_TRUE(host.postMidiEvent(MidiEvent::midiMessage(0x90, 69, 100)));
    const std::vector<float> heard = play(4096);
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.05f);
}

TEST_F(SynthThroughHost, RatesBelowThirtyKilohertzAreRefused) {
    start(44100, {});
    synth->setSampleRate(22050);
    EXPECT_EQ(synth->refusedRates, 1);
    // A refused rate leaves the engine at the one it had, instead of stopping it or picking the
    // nearest allowed one.
    EXPECT_EQ(synth->engine.sampleRate, 44100.0f);
}

TEST_F(SynthThroughHost, PlayingANoteAllocatesNothing) {
    start(48000, {44100});
    ASSERT_TRUE(host.postMidiEvent(MidiEvent::midiMessage(0x90, 69, 100)));
    // The note starts before counting begins, so the count covers a voice that is already
    // sounding, with the resampler in use.
    play(1024);
    const long before = AllocationCounter::count();
    // The blocks are driven by hand because play collects its samples in a vector, whose
    // allocations would be counted.
    for (int block = 0; block < 16; ++block) {
        host.deviceOutputs->setFrames(256);
        host.mergePostedEvents();
        host.processBlock();
    }
    EXPECT_EQ(AllocationCounter::count(), before);
}

} // namespace
} // namespace OV::AB
