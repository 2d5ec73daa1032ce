// A note played the way a host plays it: the initial sound, one oscillator switched on and routed
// through parameters, a note-on in the host's event list and blocks rendered. Nothing writes into
// the section smoothers, so the pitch the oscillators play is the one the control tick derives from
// the oscillators' Saturn slots and the key tracking that feeds them.
#include "synth/engine/tests/EngineInstrument.h"
#include "synth/engine/tests/RenderPatch.h"
#include "synth/engine/tests/SpectrumMeasure.h"

#include "gp/AtomicRegularAllocator_GP.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::AB::MidiEvent;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        buildOversamplingTables();
        table = TEST::makeSawTable();
        ASSERT_TRUE(table);
        instrument.engine = &engine;
        TEST::startEngine(engine, rate, 2);
        engine.initEffectDefaults();
        engine.initRoutingDefaults();
        engine.initMotionDefaults();
        engine.initSourceDefaults();
        engine.bindEvents(&list, &cursor);

        // The wavetable as a loaded sound would hand it to oscillator 1.
        engine.wavetableOscillators().oscillators[0].table = table->header();
        engine.wavetableOscillators().writeShape(0);

        // Oscillator 1 alone, at full amplitude into filter 1, and the filter path at full volume.
        const std::pair<int32_t, float> settings[] = {
            {158, 1.0f}, {161, 0.0f}, {164, 0.0f}, {167, 0.0f}, {172, 0.0f}, {174, 0.0f},
            {8, 0.5f},   {11, 1.0f},  {12, 1.0f},  {24, 0.0f},  {26, 0.0f},  {52, 1.0f},
            {53, 0.0f},  {54, 1.0f},  {56, 0.5f},  {57, 1.0f},  {149, 1.0f}, {151, 0.0f}};
        for (const auto& [id, value] : settings)
            instrument.setParameter(id, value, originUserInterface);
    }
    void TearDown() override {
        engine.bindEvents(nullptr, nullptr);
        list.clear();
    }
    std::vector<float> render(uint32_t frames, uint32_t block) {
        std::vector<float> left(frames), right(frames);
        for (uint32_t at = 0; at < frames; at += block)
            engine.render(left.data() + at, right.data() + at, std::min(block, frames - at));
        return left;
    }

    static constexpr float rate = 44100.0f;
    std::unique_ptr<Wavetable> table;
    OV::GP::Atomic::RegularAllocator pool{HalvionAudio::MidiEventList::nodeSize, 64, 64, 0};
    HalvionAudio::MidiEventList list{pool};
    HalvionAudio::MidiEventList::Node* cursor = nullptr;
    TEST::EngineInstrument instrument;
    HalvionAudio engine{&instrument};
};

TEST_F(EndToEnd, ANoteOnPlaysTheKeysFrequency) {
    // Before the note nothing sounds.
    const std::vector<float> before = render(1024, 256);
    for (float v : before)
        ASSERT_EQ(v, 0.0f);

    // The host's list holds the events of one block only.
    ASSERT_NE(list.insertCopy(0, MidiEvent::midiMessage(0x90, 69, 100)), nullptr);
    render(256, 256);
    list.clear();
    cursor = nullptr;
    EXPECT_EQ(engine.voiceCount.load(), 1);
    render(4096, 256);

    const std::vector<float> block = render(32768, 256);
    float peak = 0.0f;
    for (float v : block) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.05f);
    const double expected = noteFrequency(69.0f);
    EXPECT_NEAR(expected, 440.0, 0.01);
    EXPECT_NEAR(TEST::fundamentalOf(block, rate), expected, expected * 1e-3);
}

// The bypass path: oscillator 1 straight to the output after the master effects, its level the
// square of the bypass amp slot's value times the bypass gain (parameter 55). With the amp path off,
// what sounds is the bypass path alone.
TEST_F(EndToEnd, TheBypassPathPlaysAtTheSquareOfItsGain) {
    const std::pair<int32_t, float> bypass[] = {{149, 0.0f}, {151, 1.0f}, {152, 0.0f}, {153, 1.0f},
                                                {154, 0.0f}, {156, 0.0f}, {150, 0.0f}};
    for (const auto& [id, value] : bypass)
        instrument.setParameter(id, value, originUserInterface);
    // Envelope 4 ends both paths, so that each note's voice is gone before the next.
    engine.ampGainSlot().setSlotSource(0, Source::firstEnvelope + 3);
    engine.bypassGainSlot().setSlotSource(0, Source::firstEnvelope + 3);

    struct Case {
        float gain;
        double level; // relative to gain 1
    };
    const Case cases[] = {{1.0f, 1.0}, {0.5f, 0.25}, {0.25f, 0.0625}, {0.0f, 0.0}};
    double full = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        instrument.setParameter(55, c.gain, originUserInterface);
        ASSERT_NE(list.insertCopy(0, MidiEvent::midiMessage(0x90, 69, 100)), nullptr);
        render(256, 256);
        list.clear();
        cursor = nullptr;
        render(8192, 256);
        const std::vector<float> block = render(16384, 256);
        double sum = 0.0;
        for (float v : block) {
            ASSERT_TRUE(std::isfinite(v));
            sum += double(v) * v;
        }
        const double rms = std::sqrt(sum / static_cast<double>(block.size()));
        if (c.gain == 1.0f) {
            full = rms;
            ASSERT_GT(full, 0.05);
            EXPECT_NEAR(TEST::fundamentalOf(block, rate), noteFrequency(69.0f), noteFrequency(69.0f) * 1e-3);
        }
        EXPECT_NEAR(rms / full, c.level, 0.01 * c.level + 1e-9);

        ASSERT_NE(list.insertCopy(0, MidiEvent::midiMessage(0x80, 69, 0)), nullptr);
        render(256, 256);
        list.clear();
        cursor = nullptr;
        render(44100, 256);
        ASSERT_EQ(engine.voiceCount.load(), 0);
    }

    // Bypass off too: nothing sounds, not even the last sample of the send the bypass left.
    instrument.setParameter(55, 1.0f, originUserInterface);
    instrument.setParameter(151, 0.0f, originUserInterface);
    // (The switch applies at the first slow tick of the block the note starts in.)
    ASSERT_NE(list.insertCopy(0, MidiEvent::midiMessage(0x90, 69, 100)), nullptr);
    render(256, 256);
    list.clear();
    cursor = nullptr;
    EXPECT_EQ(engine.voiceCount.load(), 1);
    const std::vector<float> off = render(8192, 256);
    EXPECT_LT(std::abs(TEST::toneAt(off, noteFrequency(69.0f), rate, 40)), 1e-4 * full);
    for (size_t i = off.size() - 1024; i < off.size(); ++i)
        ASSERT_LT(std::fabs(off[i]), 1e-4f) << i;
}

} // namespace
} // namespace OV::HALVION
