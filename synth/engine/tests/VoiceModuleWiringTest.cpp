// The engine's voice modules: attached at init, cross-linked for the modulation oscillator, given
// the module rate and block, the filter rate of the applied quality mode and the voice capacity; the
// kernels' voice lanes cleared and moved one at a time, and the start phases the phase-reset switch
// gives new voices.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <set>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

class EngineModules : public ::testing::Test {
protected:
    EngineModules() {
        instrument.onRebuild = [this](bool begin) {
            if (begin)
                engine->suspend();
            else
                engine->reset();
        };
    }
    void rate(float hz, int32_t block) {
        engine->sampleRate = hz;
        engine->blockSize = block;
        engine->setSampleRate();
    }

    FakeInstrument instrument;
    std::unique_ptr<HalvionAudio> engine = std::make_unique<HalvionAudio>(&instrument);
};

TEST_F(EngineModules, InitAttachesEveryVoiceModule) {
    EXPECT_EQ(engine->oscillators, &engine->wavetableOscillators());
    EXPECT_EQ(engine->filterPack, &engine->filters());
    EXPECT_EQ(engine->modulationOscillator, &engine->modOscillator());
    rate(44100.0f, 16);
    ASSERT_TRUE(engine->init());
    EXPECT_EQ(engine->wavetableOscillators().engine, engine.get());
    EXPECT_EQ(engine->noise().engine, engine.get());
    EXPECT_EQ(engine->filters().engine, engine.get());
    EXPECT_EQ(engine->saturator().engine, engine.get());
    EXPECT_EQ(engine->modOscillator().engine, engine.get());
    EXPECT_EQ(engine->wavetableOscillators().oscillators[1].pitch.parameterId.load(), 13);
    EXPECT_EQ(engine->filters().filters[1].cutoff.parameterId.load(), 36);
    // The modulation oscillator's lanes are the voice chain's, every destination unbound.
    EXPECT_EQ(engine->modOscillator().store[3].destination[2],
              &HalvionAudioTestProbe::chain(*engine).groups[3].modulation.dummyTarget[2]);
    EXPECT_EQ(&engine->wavetableOscillators().oscillators[2].store[5],
              &HalvionAudioTestProbe::chain(*engine).groups[5].oscillators[2]);
    // The key-tracking sources know the scales of the slots they feed.
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_FLOAT_EQ(engine->keyTrackingSource(n).targetScale, 127.0f / 12.0f) << n;
    EXPECT_FLOAT_EQ(engine->keyTrackingSource(5).targetScale, 10.0f);
    EXPECT_FLOAT_EQ(engine->keyTrackingSource(6).targetScale, 10.0f);
    EXPECT_FLOAT_EQ(engine->keyTrackingSource(8).targetScale, 127.0f / 12.0f);
    EXPECT_EQ(engine->filters().filters[1].cutoff.offsetInput, engine->sourceOutput(31));
}

TEST_F(EngineModules, RatesBlocksAndTheFilterRate) {
    rate(44100.0f, 16);
    ASSERT_TRUE(engine->init());
    for (const OV::DSP::OldEffectBase* module :
         {static_cast<const OV::DSP::OldEffectBase*>(&engine->wavetableOscillators()),
          static_cast<const OV::DSP::OldEffectBase*>(&engine->noise()),
          static_cast<const OV::DSP::OldEffectBase*>(&engine->filters())}) {
        EXPECT_EQ(module->sampleRate, 22050.0f);
        EXPECT_EQ(module->blockSize, 64);
    }
    EXPECT_EQ(engine->saturator().sampleRate, 22050.0f);
    EXPECT_EQ(engine->saturator().blockSize, 32);
    // round(44100 / 2 x 0.00066666666) - 1 coefficient steps.
    EXPECT_EQ(engine->wavetableOscillators().driftPeriod, 14);

    // The sound's quality mode 2 at 44100 Hz runs the filters at 3 x 44100.
    EXPECT_EQ(engine->appliedQuality(), 2);
    EXPECT_EQ(engine->filters().filters[1].rate, 132300.0f);
    EXPECT_EQ(engine->filters().filters[1].setup.dcCoefficient.lane(2),
              FilterSetup::dcBlockCoefficient(132300.0f));
    // The comb lines of the lane store hold an eighth of a second at the fastest voice rate.
    EXPECT_GE(engine->filters().filters[1].store[15].comb.maxDelay.lane(3), 132300.0f / 8.0f);
    const double w = 16568.746 / 132300.0;
    EXPECT_NEAR(engine->saturator().coefficients.lane(0), w + w * w * w / 3 + 2 * std::pow(w, 5) / 15, 1e-6);
    engine->wavetableOscillators().driftCountdown = 7;
    engine->applyQualityMode(0);
    EXPECT_EQ(engine->filters().filters[1].rate, 44100.0f);
    EXPECT_EQ(engine->filters().filters[1].setup.dcCoefficient.lane(0),
              FilterSetup::dcBlockCoefficient(44100.0f));
    EXPECT_EQ(engine->wavetableOscillators().driftCountdown, 1);
}

TEST_F(EngineModules, TheVoiceCapacitySizesTheFilterLanes) {
    instrument.maxNumVoices = 10;
    rate(48000.0f, 16);
    ASSERT_TRUE(engine->init());
    EXPECT_EQ(engine->filters().lanes, 12);
    EXPECT_EQ(engine->saturator().lanes, 12);
    engine->setMaxVoices(64);
    EXPECT_EQ(engine->filters().lanes, 64);
    EXPECT_NE(engine->filters().filters[1].store[15].comb.lanes[3], nullptr);
}

// Voice lanes of the kernels' state ------------------------------------------------------------------

using OV::DSP::Float4;

// What a voice-lane clear does to a field: keeps it, zeroes it (or sets 1.0) in the cleared lane,
// or zeroes it in the whole group when the group comes into use. A voice move copies the field into
// the target lane, or exchanges it with the source lane.
enum class Clear { keep, zero, one, group };
enum class Move { copy, exchange };
struct LaneField {
    const char* name;
    Float4& (*at)(VoiceGroup&);
    Clear clear;
    Move move;
};

const LaneField laneFields[] = {
    {"filter 1 cutoff", [](VoiceGroup& g) -> Float4& { return g.filters[0].cutoff; }, Clear::keep,
     Move::copy},
    {"filter 2 c4", [](VoiceGroup& g) -> Float4& { return g.filters[1].c[3]; }, Clear::keep, Move::copy},
    {"filter 1 fm", [](VoiceGroup& g) -> Float4& { return g.filters[0].fm; }, Clear::keep, Move::copy},
    {"filter 1 s1", [](VoiceGroup& g) -> Float4& { return g.filters[0].s[0]; }, Clear::zero, Move::copy},
    {"filter 2 s8", [](VoiceGroup& g) -> Float4& { return g.filters[1].s[7]; }, Clear::zero, Move::copy},
    {"filter 1 last", [](VoiceGroup& g) -> Float4& { return g.filters[0].last; }, Clear::zero, Move::copy},
    {"filter 2 previous input", [](VoiceGroup& g) -> Float4& { return g.filters[1].previousInput; },
     Clear::zero, Move::copy},
    {"filter 2 dc", [](VoiceGroup& g) -> Float4& { return g.filters[1].dc; }, Clear::zero, Move::copy},
    {"insert 1 amount", [](VoiceGroup& g) -> Float4& { return g.inserts[0].amount; }, Clear::keep,
     Move::copy},
    {"insert 2 reference pitch", [](VoiceGroup& g) -> Float4& { return g.inserts[1].referencePitch; },
     Clear::keep, Move::copy},
    {"insert 2 c5", [](VoiceGroup& g) -> Float4& { return g.inserts[1].c[4]; }, Clear::keep, Move::copy},
    {"insert 1 phase", [](VoiceGroup& g) -> Float4& { return g.inserts[0].phase; }, Clear::zero, Move::copy},
    {"insert 2 held", [](VoiceGroup& g) -> Float4& { return g.inserts[1].held; }, Clear::zero, Move::copy},
    {"insert 1 s2", [](VoiceGroup& g) -> Float4& { return g.inserts[0].s2; }, Clear::zero, Move::copy},
    {"insert 2 chain A 1", [](VoiceGroup& g) -> Float4& { return g.inserts[1].chainA[0]; }, Clear::zero,
     Move::copy},
    {"insert 1 chain B 6", [](VoiceGroup& g) -> Float4& { return g.inserts[0].chainB[5]; }, Clear::zero,
     Move::copy},
    {"insert 1 cosine", [](VoiceGroup& g) -> Float4& { return g.inserts[0].cosine; }, Clear::one, Move::copy},
    {"insert 2 sine", [](VoiceGroup& g) -> Float4& { return g.inserts[1].sine; }, Clear::zero, Move::copy},
    {"oscillator 1 phase", [](VoiceGroup& g) -> Float4& { return g.oscillators[0].phase; }, Clear::keep,
     Move::exchange},
    {"oscillator 3 phase", [](VoiceGroup& g) -> Float4& { return g.oscillators[2].phase; }, Clear::keep,
     Move::exchange},
    {"oscillator 2 pitch", [](VoiceGroup& g) -> Float4& { return g.oscillators[1].pitch; }, Clear::keep,
     Move::copy},
    {"oscillator 1 increment", [](VoiceGroup& g) -> Float4& { return g.oscillators[0].increment; },
     Clear::keep, Move::copy},
    {"oscillator 3 level fade", [](VoiceGroup& g) -> Float4& { return g.oscillators[2].levelFade; },
     Clear::keep, Move::copy},
    {"oscillator 2 previous output", [](VoiceGroup& g) -> Float4& { return g.oscillators[1].previousOutput; },
     Clear::group, Move::copy},
    {"oscillator 3 slave phase", [](VoiceGroup& g) -> Float4& { return g.oscillators[2].slavePhase; },
     Clear::group, Move::copy},
    {"oscillator 1 driftB", [](VoiceGroup& g) -> Float4& { return g.oscillators[0].driftB; }, Clear::group,
     Move::copy},
    {"modulation phase", [](VoiceGroup& g) -> Float4& { return g.modulation.phase; }, Clear::keep,
     Move::exchange},
    {"modulation increment", [](VoiceGroup& g) -> Float4& { return g.modulation.increment; }, Clear::keep,
     Move::copy},
};

class VoiceLanes : public EngineModules {
protected:
    void SetUp() override {
        rate(44100.0f, 16);
        ASSERT_TRUE(engine->init());
        // Every lane of every group holds a value of its own: 1000 x group + 10 x field + lane + 1.
        for (int32_t g = 0; g < VoiceChain::groupCount; ++g) {
            const auto base = static_cast<float>(1000 * g + 1);
            for (size_t f = 0; f < std::size(laneFields); ++f) {
                const float b = base + 10.0f * static_cast<float>(f);
                laneFields[f].at(HalvionAudioTestProbe::chain(*engine).groups[g]) =
                    Float4(b, b + 1.0f, b + 2.0f, b + 3.0f);
            }
            engine->saturator().memory[g] = Float4(base, base + 1.0f, base + 2.0f, base + 3.0f);
            for (LaneDelayGroup* line : {&HalvionAudioTestProbe::chain(*engine).groups[g].filters[0].comb,
                                         &HalvionAudioTestProbe::chain(*engine).groups[g].inserts[1].line}) {
                line->writeIndex = OV::DSP::Int4(5 + 4 * g, 6 + 4 * g, 7 + 4 * g, 8 + 4 * g);
                line->wrapped = OV::DSP::Mask4::all();
            }
            HalvionAudioTestProbe::chain(*engine).groups[g].oscillators[1].drift[0] =
                OV::DSP::Int4(10 * g, 10 * g + 1, 10 * g + 2, 10 * g + 3);
        }
        before = std::make_unique<VoiceChain>();
        for (int32_t g = 0; g < VoiceChain::groupCount; ++g)
            before->groups[g] = HalvionAudioTestProbe::chain(*engine).groups[g];
    }
    float was(int32_t voice, const LaneField& f) const {
        return f.at(before->groups[voice / 4]).lane(voice % 4);
    }
    float now(int32_t voice, const LaneField& f) const {
        return f.at(HalvionAudioTestProbe::chain(*engine).groups[voice / 4]).lane(voice % 4);
    }
    // What a clear leaves in voice lane v: `cleared` tells whether the filters and inserts of the lane
    // start afresh, `groupStarts` whether the oscillators of its group do.
    float expectedAfterClear(int32_t v, const LaneField& f, bool cleared, bool groupStarts) const {
        switch (f.clear) {
        case Clear::zero:
            return cleared ? 0.0f : was(v, f);
        case Clear::one:
            return cleared ? 1.0f : was(v, f);
        case Clear::group:
            return groupStarts ? 0.0f : was(v, f);
        default:
            return was(v, f);
        }
    }

    std::unique_ptr<VoiceChain> before;
};

TEST_F(VoiceLanes, ClearingAVoiceLeavesTheOtherLanesOfItsGroup) {
    engine->setVoiceCount(6, false);
    engine->clearVoice(5);
    for (const LaneField& f : laneFields)
        for (int32_t v = 0; v < 12; ++v)
            EXPECT_EQ(now(v, f), expectedAfterClear(v, f, v == 5, false)) << f.name << ", voice " << v;
    const Float4 memory = engine->saturator().memory[1];
    EXPECT_EQ(memory.lane(0), 1001.0f);
    EXPECT_EQ(memory.lane(1), 0.0f);
    EXPECT_EQ(memory.lane(2), 1003.0f);
    // The cleared lane's lines forget their history; the others keep writing where they were.
    for (const LaneDelayGroup* line : {&HalvionAudioTestProbe::chain(*engine).groups[1].filters[0].comb,
                                       &HalvionAudioTestProbe::chain(*engine).groups[1].inserts[1].line}) {
        EXPECT_EQ(line->writeIndex.lane(0), 9);
        EXPECT_EQ(line->writeIndex.lane(1), 0);
        EXPECT_EQ(line->writeIndex.lane(3), 12);
        EXPECT_EQ(line->wrapped.bits(), 0b1101);
    }
    EXPECT_TRUE(engine->coefficientRefreshPending());
}

TEST_F(VoiceLanes, AGroupComingIntoUseStartsAllItsLanes) {
    engine->setVoiceCount(9, false);
    engine->clearVoice(8);
    for (const LaneField& f : laneFields)
        for (int32_t v = 4; v < 16; ++v)
            EXPECT_EQ(now(v, f), expectedAfterClear(v, f, v >= 8 && v < 12, v >= 8 && v < 12))
                << f.name << ", voice " << v;
    // Only the new voice's feedback memory: the saturator reads no unused lane.
    EXPECT_EQ(engine->saturator().memory[2].lane(0), 0.0f);
    EXPECT_EQ(engine->saturator().memory[2].lane(1), 2002.0f);
    EXPECT_EQ(HalvionAudioTestProbe::chain(*engine).groups[2].filters[0].comb.wrapped.bits(), 0);
    EXPECT_EQ(HalvionAudioTestProbe::chain(*engine).groups[1].filters[0].comb.wrapped.bits(), 0xF);
}

TEST_F(VoiceLanes, MovingAVoiceCarriesItsLanes) {
    engine->setVoiceCount(6, false);
    VoiceGroup& low = HalvionAudioTestProbe::chain(*engine).groups[0];
    VoiceGroup& high = HalvionAudioTestProbe::chain(*engine).groups[1];
    float* const combFrom = high.filters[0].comb.lanes[1];
    float* const combTo = low.filters[0].comb.lanes[2];
    ASSERT_NE(combFrom, nullptr);
    ASSERT_NE(combFrom, combTo);

    engine->copyVoice(2, 5);
    for (const LaneField& f : laneFields) {
        EXPECT_EQ(now(2, f), was(5, f)) << f.name;
        // The lane left behind keeps a phase of its own, not the moved voice's.
        EXPECT_EQ(now(5, f), f.move == Move::exchange ? was(2, f) : was(5, f)) << f.name;
        for (int32_t v : {0, 1, 3, 4, 6, 7})
            EXPECT_EQ(now(v, f), was(v, f)) << f.name << ", voice " << v;
    }
    EXPECT_EQ(low.oscillators[1].drift[0].lane(2), 11);
    EXPECT_EQ(high.oscillators[1].drift[0].lane(1), 2);
    EXPECT_EQ(engine->saturator().memory[0].lane(2), 1002.0f);
    // The delayed signal goes with the voice; the freed lane keeps a line of its own.
    EXPECT_EQ(low.filters[0].comb.lanes[2], combFrom);
    EXPECT_EQ(high.filters[0].comb.lanes[1], combTo);
    EXPECT_EQ(low.inserts[1].line.writeIndex.lane(2), 10);
    EXPECT_EQ(high.inserts[1].line.writeIndex.lane(1), 7);
    EXPECT_EQ(low.filters[0].comb.length.lane(2), high.filters[0].comb.length.lane(1));
}

// Phase reset ---------------------------------------------------------------------------------------

class PhaseReset : public EngineModules {
protected:
    void SetUp() override {
        instrument.maxNumVoices = 8;
        ASSERT_TRUE(engine->init());
        rate(44100.0f, 16);
    }
    void setPhaseReset(bool on) {
        engine->setPhaseReset(on);
        engine->slowUpdate();
    }
    float phase(int32_t oscillator, int32_t voice) const {
        const VoiceGroup& g = HalvionAudioTestProbe::chain(*engine).groups[voice / 4];
        return (oscillator < 3 ? g.oscillators[oscillator].phase : g.modulation.phase).lane(voice % 4);
    }
    void start(int32_t voice, bool stolen = false) { engine->startVoice(voice, 60, 100, 0, stolen, false); }
};

TEST_F(PhaseReset, OnStartsEveryNewVoiceAtTheStartPhases) {
    struct Case {
        float startPhases[4];
        float expected[4];
    };
    // The modulation oscillator keeps a start phase above one half as the phase one cycle earlier.
    const Case cases[] = {{{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
                          {{0.25f, 0.0f, 0.5f, 0.75f}, {0.25f, 0.0f, 0.5f, -0.25f}}};
    for (const Case& c : cases) {
        for (int32_t n = 0; n < 4; ++n)
            engine->setOscillatorPhase(n, c.startPhases[n]);
        setPhaseReset(true);
        engine->reset();
        // Lanes that ran before: a new voice does not continue from there.
        for (VoiceGroup& g : HalvionAudioTestProbe::chain(*engine).groups) {
            for (OscillatorLanes& o : g.oscillators)
                o.phase = Float4(0.9f, 0.8f, 0.7f, 0.6f);
            g.modulation.phase = Float4(0.3f);
        }
        for (int32_t v = 0; v < 6; ++v)
            start(v);
        // A stolen lane restarts as well.
        for (OscillatorLanes& o : HalvionAudioTestProbe::chain(*engine).groups[0].oscillators)
            setLane(o.phase, 2, 0.9f);
        setLane(HalvionAudioTestProbe::chain(*engine).groups[0].modulation.phase, 2, 0.9f);
        start(2, true);
        for (int32_t v = 0; v < 6; ++v)
            for (int32_t n = 0; n < 4; ++n)
                EXPECT_EQ(phase(n, v), c.expected[n]) << "voice " << v << ", oscillator " << n;
        // Unused lanes are left alone.
        EXPECT_EQ(phase(0, 6), 0.7f);
        EXPECT_EQ(phase(3, 7), 0.3f);
        // Every started lane restarts its analog state at the next coefficient stage.
        for (int32_t v = 0; v < 8; ++v)
            EXPECT_EQ(engine->wavetableOscillators().restartRequested(v), v < 6) << v;
        setPhaseReset(false);
    }
}

TEST_F(PhaseReset, OffStartsVoicesAtDifferingRandomPhases) {
    setPhaseReset(true);
    start(0);
    start(1);
    setPhaseReset(false);
    // Sounding voices go on from where they are; the free lanes drew random phases.
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(phase(n, 0), 0.0f) << n;
        EXPECT_EQ(phase(n, 1), 0.0f) << n;
    }
    for (int32_t v = 2; v < 8; ++v)
        start(v);
    std::set<float> seen;
    for (int32_t v = 2; v < 8; ++v) {
        for (int32_t n = 0; n < 4; ++n) {
            const float p = phase(n, v);
            EXPECT_GE(p, n < 3 ? 0.0f : -0.5f) << v << " " << n;
            EXPECT_LT(p, 1.0f) << v << " " << n;
            seen.insert(p);
        }
    }
    EXPECT_EQ(seen.size(), 24u) << "every lane and oscillator starts at a phase of its own";

    // A voice that starts again in a lane takes up the lane's running phase.
    for (OscillatorLanes& o : HalvionAudioTestProbe::chain(*engine).groups[0].oscillators)
        o.phase = Float4(0.125f);
    start(0, true);
    EXPECT_EQ(phase(1, 0), 0.125f);
}

TEST_F(PhaseReset, AResetKeepsTheRandomDraw) {
    start(0);
    start(1);
    const float first = phase(0, 0), second = phase(0, 1);
    EXPECT_NE(first, second);
    engine->reset();
    EXPECT_EQ(phase(0, 0), first);
    EXPECT_EQ(phase(0, 1), second);
}

TEST_F(PhaseReset, AVoiceStartedAfterAResetOrARateChangePlaysOnFromItsLanesPhase) {
    // Leaving restart mode with voices sounding draws only above them; nothing copies a draw into
    // a lane later.
    setPhaseReset(true);
    start(0);
    start(1);
    setPhaseReset(false);
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(phase(n, 0), 0.0f) << "the sounding voice did not jump";
    // The lanes run on as the kernels play them.
    for (VoiceGroup& g : HalvionAudioTestProbe::chain(*engine).groups) {
        for (OscillatorLanes& o : g.oscillators)
            o.phase = Float4(0.3f, 0.2f, 0.1f, 0.4f);
        g.modulation.phase = Float4(-0.125f);
    }
    engine->reset();
    rate(48000.0f, 16);
    for (int32_t v = 0; v < 6; ++v)
        start(v);
    for (int32_t v = 0; v < 6; ++v) {
        EXPECT_EQ(phase(1, v), (Float4(0.3f, 0.2f, 0.1f, 0.4f)).lane(v % 4)) << v;
        EXPECT_EQ(phase(3, v), -0.125f) << v;
    }
}

TEST_F(PhaseReset, ASpecialKindStartsEveryNewVoiceAtTheStartPhaseInItsRange) {
    // A start phase above one half plays as the same phase one cycle earlier in the analog shapes,
    // also in lane groups no voice sounded in when the kind was selected: the lanes' state after the
    // first output sample (the shape's restart and its first steps) is the same for 0.75 and -0.25.
    auto playFrom = [&](float startPhase) {
        auto e = std::make_unique<HalvionAudio>(&instrument);
        e->sampleRate = 44100.0f;
        e->blockSize = 16;
        EXPECT_TRUE(e->init());
        e->setSampleRate();
        e->setPhaseReset(true);
        e->setOscillatorOff(0, false);
        e->setOscillatorPhase(0, startPhase);
        e->wavetableOscillators().setWavetable(0, WavetableOSC::firstSpecialKind, false, false);
        e->render(nullptr, nullptr, 64);
        EXPECT_EQ(HalvionAudioTestProbe::chain(*e).oscillators[0].mode, OscillatorShape::modePulseSaw);
        e->startVoice(0, 60, 100, 0, false, false);
        e->startVoice(1, 60, 100, 0, false, false);
        for (int32_t v = 2; v < 6; ++v)
            e->startVoice(v, 64, 100, 0, false, false);
        e->render(nullptr, nullptr, 1);
        return e;
    };
    const auto above = playFrom(0.75f);
    const auto within = playFrom(-0.25f);
    for (int32_t v : {0, 5}) {
        const OscillatorLanes& a = HalvionAudioTestProbe::chain(*above).groups[v / 4].oscillators[0];
        const OscillatorLanes& b = HalvionAudioTestProbe::chain(*within).groups[v / 4].oscillators[0];
        EXPECT_EQ(a.phase.lane(v % 4), b.phase.lane(v % 4)) << v;
        EXPECT_EQ(a.previousOutput.lane(v % 4), b.previousOutput.lane(v % 4)) << v;
        EXPECT_EQ(a.slavePhase.lane(v % 4), b.slavePhase.lane(v % 4)) << v;
        EXPECT_NE(a.increment.lane(v % 4), 0.0f) << "the voice plays";
    }
}

} // namespace
} // namespace OV::HALVION
