// Held sounds that come to rest: the section ramps of a played chord settle and stop asking for
// coefficients, a reset clears whatever state a broken edit left behind, and a voice without an
// amplitude envelope ends after its release with the output at zero.
#include "synth/engine/tests/EnginePlayer.h"

#include "synth/engine/bench/RenderSetup.h"

#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace OV::HALVION::TEST {
namespace {

using OV::DSP::Float4;
using TEST::FakeInstrument;

// A held note's loudest sample in `blocks` blocks of 256 frames; NaN when a sample is not finite.
float renderPeak(HalvionAudio& engine, int32_t blocks) {
    std::vector<float> left(256), right(256);
    float peak = 0.0f;
    for (int32_t b = 0; b < blocks; ++b) {
        engine.render(left.data(), right.data(), 256);
        for (size_t i = 0; i < left.size(); ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return std::numeric_limits<float>::quiet_NaN();
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
    }
    return peak;
}

// The groups any section smoother would mark changed at its next ramp step or tick.
uint32_t sectionMovingGroups(HalvionAudio& engine) {
    return HalvionAudioTestProbe::ampSmoother(engine).movingGroups |
           HalvionAudioTestProbe::noiseXFadesSmoother(engine).movingGroups |
           HalvionAudioTestProbe::oscSmoother(engine).movingGroups |
           HalvionAudioTestProbe::modSmoother(engine).movingGroups |
           HalvionAudioTestProbe::filterSmoother(engine).movingGroups |
           HalvionAudioTestProbe::insertSmoother(engine).movingGroups |
           HalvionAudioTestProbe::masterSmoother(engine).movingGroups;
}

class Settling : public ::testing::Test {
protected:
    void SetUp() override {
        // The start-up loader builds the decimation filters before any engine plays.
        buildOversamplingTables();
        table = makeSawTable();
        ASSERT_NE(table, nullptr);
    }

    // The section smoothers take their slots again (the heavy patch rests them), at the patch's voices.
    static void wakeSmoothers(HalvionAudio& engine, int32_t voices) {
        HalvionAudioTestProbe::ampSmoother(engine).setVoiceCount(voices);
        HalvionAudioTestProbe::noiseXFadesSmoother(engine).setVoiceCount(voices);
        HalvionAudioTestProbe::oscSmoother(engine).setVoiceCount(voices);
        HalvionAudioTestProbe::modSmoother(engine).setVoiceCount(voices);
        HalvionAudioTestProbe::filterSmoother(engine).setVoiceCount(voices);
        HalvionAudioTestProbe::insertSmoother(engine).setVoiceCount(voices);
        HalvionAudioTestProbe::masterSmoother(engine).setVoiceCount(voices);
    }
    // The heavy patch as a played chord: its smoothers ramp from the patch's values to what the slots
    // give.
    void playChord(HalvionAudio& engine, int32_t voices) {
        startEngine(engine, 44100.0f, 2);
        PatchOptions options;
        options.heavy = true;
        options.voices = voices;
        applyPatch(engine, *table, options);
        wakeSmoothers(engine, voices);
    }

    FakeInstrument instrument;
    std::unique_ptr<Wavetable> table;
};

// After the ramps' time a held chord's sections are settled: no group moves, so no group takes its
// inputs or recomputes its filter and insert coefficients; and the output is the same, bit for bit,
// as that of an engine made to recompute every group at every step.
TEST_F(Settling, APlayedChordsRampsSettleAndStopRecomputingCoefficients) {
    constexpr int32_t voices = 64;
    HalvionAudio settled{&instrument}, recomputing{&instrument};
    playChord(settled, voices);
    playChord(recomputing, voices);
    std::vector<float> a(2), b(2), c(2), d(2);
    // The cutoff slots (offset -3, scale 10) dragged through the global control vector onto 10 and 10
    // octaves over 200 ms, as a mouse moves them (targets whose last ulps an absolute snap never
    // closes), then 300 ms for the
    // global controls' and the sections' ramps and the snaps after them.
    const uint32_t inUse = (1u << (voices / 4)) - 1u;
    for (int32_t step = 0; step <= 20; ++step) {
        for (HalvionAudio* e : {&settled, &recomputing}) {
            HalvionAudioTestProbe::globalControls(*e).setTarget(GlobalSlot::filterCutoff1,
                                                                1.0f + 0.015f * step);
            HalvionAudioTestProbe::globalControls(*e).setTarget(GlobalSlot::filterCutoff2,
                                                                1.3f - 0.01f * step);
        }
        for (int32_t i = 0; i < 220; ++i) {
            settled.render(a.data(), b.data(), 2);
            recomputing.render(c.data(), d.data(), 2);
        }
    }
    for (int32_t i = 0; i < 6615; ++i) {
        settled.render(a.data(), b.data(), 2);
        recomputing.render(c.data(), d.data(), 2);
    }
    EXPECT_EQ(sectionMovingGroups(settled), 0u) << "a settled section marks nothing changed";
    EXPECT_EQ(HalvionAudioTestProbe::filterSmoother(settled).countdown, -1);
    const RampVector& cutoff = std::as_const(HalvionAudioTestProbe::filterSmoother(settled)).output(0, 0);
    EXPECT_NEAR(cutoff.current[0], 10.0f, 1e-5f);
    EXPECT_EQ(cutoff.current[0], cutoff.target[0]);
    EXPECT_EQ(settled.takeCoefficientInputs(inUse), 0u) << "no group is due for its coefficients";

    int32_t differing = 0;
    for (int32_t i = 0; i < 2000; ++i) {
        settled.render(a.data(), b.data(), 2);
        EXPECT_EQ(settled.takeCoefficientInputs(inUse), 0u) << i;
        HalvionAudioTestProbe::coefficientGroupsDue(recomputing) = ~0u;
        recomputing.render(c.data(), d.data(), 2);
        differing += int32_t(a != c) + int32_t(b != d);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(std::fabs(a[0]) + std::fabs(c[1]), 0.0f) << "the chord sounds";
}

// States that a runaway or a broken edit can leave behind, one table row each: a non-finite or
// absurd value put into the state, after which a reset must give the note back as it was.
TEST_F(Settling, AResetClearsEveryStateAVoiceAFilterAnInsertOrTheMasterCanHold) {
    struct Case {
        const char* state;
        void (*poison)(HalvionAudio&, float);
    };
    const Case cases[] = {
        {"filter memories",
         [](HalvionAudio& e, float x) {
             for (VoiceGroup& g : HalvionAudioTestProbe::chain(e).groups)
                 for (FilterLanes& f : g.filters) {
                     for (Float4& s : f.s)
                         s = Float4(x);
                     f.last = f.dc = Float4(x);
                 }
         }},
        {"feedback saturator and taps",
         [](HalvionAudio& e, float x) {
             for (VoiceGroup& g : HalvionAudioTestProbe::chain(e).groups)
                 g.saturatorMemory = g.feedbackDc = g.feedbackLevel = Float4(x);
             for (float* tap : HalvionAudioTestProbe::feedbackTaps(e))
                 std::fill_n(tap, 64, x);
         }},
        {"insert lanes",
         [](HalvionAudio& e, float x) {
             for (VoiceGroup& g : HalvionAudioTestProbe::chain(e).groups)
                 for (InsertLanes& l : g.inserts)
                     l.s1 = l.s2 = l.held = Float4(x);
         }},
        {"master effect states",
         [](HalvionAudio& e, float x) {
             for (MasterEffectState& s : HalvionAudioTestProbe::chain(e).masterEffectStates) {
                 for (Float4& v : s.s)
                     v = Float4(x);
                 s.previousWet = Float4(x);
             }
         }},
        {"equalizer and DC blocker",
         [](HalvionAudio& e, float x) {
             MasterEQState& eq = HalvionAudioTestProbe::chain(e).equalizer;
             eq.dc = eq.held = eq.lowShelf = eq.highShelf = Float4(x);
         }},
        {"routing gains and master volume",
         [](HalvionAudio& e, float x) {
             GainSmoother& gains = HalvionAudioTestProbe::gainSmoother(e);
             for (int32_t lane = 0; lane < 16; ++lane) {
                 const float target = gains.target(lane);
                 gains.snap(lane, x);
                 gains.setTarget(lane, target);
             }
         }},
        {"section smoothers",
         [](HalvionAudio& e, float x) {
             auto poison = [x](auto& smoother) {
                 for (auto& group : smoother.voices)
                     for (RampVector& r : group)
                         for (int32_t lane = 0; lane < 4; ++lane)
                             r.current[lane] = r.target[lane] = r.step[lane] = x;
             };
             poison(HalvionAudioTestProbe::ampSmoother(e));
             poison(HalvionAudioTestProbe::filterSmoother(e));
             poison(HalvionAudioTestProbe::masterSmoother(e));
             poison(HalvionAudioTestProbe::insertSmoother(e));
         }},
    };
    for (const float x :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f}) {
        for (const Case& c : cases) {
            Player player(*table);
            const float before = player.playNote();
            ASSERT_GT(before, 0.01f);
            c.poison(player.engine, x);
            player.engine.reset();
            const float after = player.playNote();
            EXPECT_NEAR(after, before, 0.1f * before) << c.state << " holding " << x;
        }
    }
}

// A voice whose amplitude names no envelope ends when the voice's envelopes have released; the
// output then reaches zero and stays there.
TEST_F(Settling, AVoiceWithoutAnAmplitudeEnvelopeEndsAfterItsRelease) {
    Player player(*table);
    HalvionAudio& engine = player.engine;
    ASSERT_TRUE(engine.ampGainSlot().setSlotSource(0, -1));
    engine.controlUpdate();
    ASSERT_NE(player.list.insertCopy(0, OV::AB::MidiEvent::midiMessage(0x90, 60, 100)), nullptr);
    EXPECT_GT(renderPeak(engine, 8), 0.01f) << "the note sounds";
    player.list.clear();
    ASSERT_NE(player.list.insertCopy(0, OV::AB::MidiEvent::midiMessage(0x80, 60, 0)), nullptr);
    renderPeak(engine, 1);
    player.list.clear();
    // The envelopes' releases and the DC blocker's tail.
    renderPeak(engine, 2 * 172);
    EXPECT_EQ(static_cast<EngineContext&>(engine).voiceCount.load(), 0);
    std::vector<float> left(256), right(256);
    engine.render(left.data(), right.data(), 256);
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i], 0.0f) << i;
        EXPECT_EQ(right[i], 0.0f) << i;
    }
}

// A played chord renders the same, bit for bit, whether the section smoothers pass over what did not
// move since the last tick or take every group in full at every tick: while the chord's envelopes and
// ramps run, after they rest, through a cutoff move and a release of half the chord.
TEST(SmootherShortcuts, APlayedChordSoundsAsWhenEveryTickTakesEveryGroup) {
    struct Case {
        const char* name;
        bool heavy;
        VectorPath path;
    };
    const Case cases[] = {{"heavy, default path", true, VoiceChain::defaultPath()},
                          {"heavy, four lanes", true, VectorPath::fourLanes},
                          {"light, four lanes", false, VectorPath::fourLanes}};
    constexpr int32_t voices = 64;
    constexpr uint32_t frames = 64;
    // Four phases of half a second: the chord's ramps run and rest, the cutoff moves (its ramps rest
    // again), half the chord is released. The ramps rest 0.22 s after the chord and after the move, and
    // the released voices end within 20 ms, so each phase ends in a rest of a quarter second or more.
    constexpr int32_t phaseBlocks = 44100 / int32_t(frames) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PatchOptions options{c.heavy, voices, 36};
        RenderSetup shortcut(44100.0f, 2, options, c.path, frames, Hold::played);
        RenderSetup full(44100.0f, 2, options, c.path, frames, Hold::played);
        HalvionAudio& e = *full.engine;
        HalvionAudioTestProbe::ampSmoother(e).updateEveryGroup = true;
        HalvionAudioTestProbe::noiseXFadesSmoother(e).updateEveryGroup = true;
        HalvionAudioTestProbe::oscSmoother(e).updateEveryGroup = true;
        HalvionAudioTestProbe::modSmoother(e).updateEveryGroup = true;
        HalvionAudioTestProbe::filterSmoother(e).updateEveryGroup = true;
        HalvionAudioTestProbe::insertSmoother(e).updateEveryGroup = true;
        HalvionAudioTestProbe::masterSmoother(e).updateEveryGroup = true;

        int32_t differing = 0;
        double power = 0.0;
        auto compare = [&](int32_t block) {
            for (uint32_t i = 0; i < frames; ++i) {
                differing += int32_t(std::bit_cast<uint32_t>(shortcut.left[i]) !=
                                     std::bit_cast<uint32_t>(full.left[i])) +
                             int32_t(std::bit_cast<uint32_t>(shortcut.right[i]) !=
                                     std::bit_cast<uint32_t>(full.right[i]));
                power += double(shortcut.left[i]) * shortcut.left[i];
            }
            if (differing != 0) ADD_FAILURE() << "block " << block << " differs";
        };
        for (int32_t block = 0; block < 4 * phaseBlocks && differing == 0; ++block) {
            if (block == 2 * phaseBlocks || block == 3 * phaseBlocks) {
                EXPECT_EQ(sectionMovingGroups(*shortcut.engine), 0u)
                    << "the ramps rest before block " << block << ", so the shortcut is taken";
            }
            if (block == 2 * phaseBlocks)
                for (RenderSetup* s : {&shortcut, &full})
                    s->instrument.setParameter(int32_t(ParameterId::filter1Cutoff), 0.6f,
                                               originUserInterface);
            if (block == 3 * phaseBlocks) {
                for (RenderSetup* s : {&shortcut, &full})
                    s->keys(0x80, options.firstKey, voices / 2, 0);
            } else {
                shortcut.render();
                full.render();
            }
            compare(block);
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(power, 0.0) << "the chord sounds";
    }
}

} // namespace
} // namespace OV::HALVION::TEST
