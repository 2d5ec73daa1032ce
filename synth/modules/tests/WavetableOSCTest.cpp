// Wavetable oscillators: the mode and kind maps, the ranges each selection gives, special phases,
// started-lane preparation, restart and random phases, drift, voice moves and the section records.
#include "synth/modules/WavetableOSC_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/ModuleMath_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace OV::HALVION {

namespace {

using Range = WavetableOSC::Range;

Range rangeOf(const SaturnData& slot) {
    return {slot.offset, slot.scale, slot.lower, slot.upper};
}

uint32_t bitsOf(float x) {
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}

TEST(WavetableOscillatorMaps, ModesGiveKernelKindsAndOffsets) {
    struct Case {
        int32_t mode, kind, offset;
    };
    for (const Case& c : {Case{1, 1, -16}, Case{2, 2, -32}, Case{3, 2, -32}, Case{4, 2, -32}, Case{5, 4, 0},
                          Case{0, 2, -32}, Case{9, 2, -32}}) {
        EXPECT_EQ(WavetableOSC::kernelKindForMode(c.mode), c.kind) << c.mode;
        EXPECT_EQ(WavetableOSC::modeOffsetForKind(c.kind), c.offset) << c.mode;
    }
}

TEST(WavetableOscillatorMaps, IdsGiveClassesAndThresholds) {
    struct Case {
        int32_t id, specialClass;
        float threshold;
    };
    TEST::FakeTables::clear();
    const float thresholds[5] = {-0.45f, -0.4f, -0.25f, -0.16666667f, 0.0f};
    for (int k = 0; k < 5; ++k)
        for (float& lane : specialKindConstants[k])
            lane = thresholds[k];
    for (const Case& c :
         {Case{84, 0, 0}, Case{0, 0, 0}, Case{-1, 0, 0}, Case{-2, 1, 0}, Case{-3, 2, 0}, Case{-4, 2, 0},
          Case{-5, 2, -1.0f / 6.0f}, Case{-6, 2, -0.25f}, Case{-7, 2, -0.4f}, Case{-8, 2, -0.45f}}) {
        EXPECT_EQ(WavetableOSC::specialClassFor(c.id), c.specialClass) << c.id;
        EXPECT_FLOAT_EQ(WavetableOSC::kindThresholdFor(c.id), c.threshold) << c.id;
    }
}

class Oscillators : public TEST::VoiceModuleTest {
protected:
    Oscillators() {
        osc->attach(&engine);
        instrument.clearRefresh();
    }

    WavetableOSC::Oscillator& o(int32_t i) { return osc->oscillators[i]; }
    WavetableOSC::LaneGroup& group(int32_t i, int32_t lane) { return o(i).lanes[lane / 4]; }
    float phase(int32_t i, int32_t lane) { return group(i, lane).phase.lane(lane % 4); }
    void setPhase(int32_t i, int32_t lane, float x) { setLane(group(i, lane).phase, lane % 4, x); }
    // Selects through the parameter path and lets the audio side apply it.
    void select(int32_t i, int32_t value) {
        osc->setWavetable(i, value, false, true);
        osc->controlUpdate();
    }

    std::unique_ptr<WavetableOSC> osc = std::make_unique<WavetableOSC>();
};

TEST_F(Oscillators, SelectionsSetThePositionAndIntensityRanges) {
    const Range unit{0, 1, 0, 1};
    struct Case {
        int32_t parameter, mode, id;
        Range position, intensity;
    };
    const Case cases[] = {
        {2, 1, 2, unit, unit},
        {2, 2, 2, unit, unit},
        {2, 3, 2, unit, {-1, 2, -1, 1}},
        {2, 4, 2, unit, {0, -1, -1, 0}},
        {2, 5, 2, unit, unit},
        {-1, 3, -1, unit, {-1, 2, -1, 1}},
        {85, 3, -2, unit, {-0.5f, 1, -0.5f, 0.5f}},
        {86, 3, -3, {-0.5f, 1, -0.5f, 0.5f}, unit},
        {87, 4, -4, unit, unit},
        {91, 3, -8, unit, unit},
    };
    for (const Case& c : cases) {
        auto fresh = std::make_unique<WavetableOSC>();
        fresh->attach(&engine);
        fresh->setWavetable(1, 1, false, true);
        fresh->controlUpdate();
        fresh->setMode(1, c.mode, false);
        fresh->setWavetable(1, c.parameter, false, true);
        fresh->controlUpdate();
        const WavetableOSC::Oscillator& x = fresh->oscillators[1];
        EXPECT_EQ(x.appliedWavetableId, c.id) << c.parameter;
        EXPECT_EQ(rangeOf(x.position), c.position) << c.parameter << " mode " << c.mode;
        EXPECT_EQ(rangeOf(x.intensity), c.intensity) << c.parameter << " mode " << c.mode;
        EXPECT_EQ(rangeOf(x.pitch), (Range{0, 127.0f / 12.0f, -4, 142.0f / 12.0f}));
    }
}

TEST_F(Oscillators, ReturningToAWavetableRestoresTheModeRanges) {
    osc->setMode(0, 3, false);
    select(0, 86);
    EXPECT_EQ(rangeOf(o(0).position), (Range{-0.5f, 1, -0.5f, 0.5f}));
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{0, 1, 0, 1}));
    select(0, 3);
    EXPECT_EQ(rangeOf(o(0).position), (Range{0, 1, 0, 1}));
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{-1, 2, -1, 1}));
}

TEST_F(Oscillators, AModeChangeWithoutAWavetableIsOnlyStored) {
    select(0, -1);
    instrument.clearRefresh();
    EXPECT_FALSE(osc->setMode(0, 3, false));
    EXPECT_EQ(osc->changed.load(), 0u);
    EXPECT_EQ(o(0).mode, 3);
    EXPECT_EQ(o(0).kernelKind, 2);
    EXPECT_EQ(instrument.refreshBits(), 0u);
    select(0, 2);
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{-1, 2, -1, 1})) << "applies with the next wavetable";
    EXPECT_FALSE(osc->setMode(0, 3, false)) << "unchanged";
}

TEST_F(Oscillators, EditsSetTheirChangedBits) {
    select(0, 2);
    EXPECT_TRUE(osc->setMode(2, 5, true));
    EXPECT_EQ(osc->changed.load(), WavetableOSC::modeChanged(2));
    EXPECT_TRUE(osc->setWavetable(1, 3, false, false));
    EXPECT_EQ(osc->changed.load(),
              WavetableOSC::modeChanged(2) | WavetableOSC::idChanged(1) | WavetableOSC::applyNow);
    EXPECT_EQ(instrument.refreshBits(), refreshSettings);
    EXPECT_FALSE(osc->setWavetable(1, 92, false, true)) << "83 - 92 is below the last special kind";
    EXPECT_FALSE(osc->setWavetable(5, 1, false, false));
    EXPECT_TRUE(osc->controlUpdate());
    EXPECT_EQ(osc->changed.load(), 0u);
    EXPECT_FALSE(osc->controlUpdate()) << "nothing changed since";
}

TEST_F(Oscillators, AModeChangeAndASpecialKindInOneTickKeepTheKindsRange) {
    select(0, 2);
    osc->setMode(0, 3, false);
    osc->setWavetable(0, 85, false, true);
    osc->controlUpdate();
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{-0.5f, 1, -0.5f, 0.5f}));
}

TEST_F(Oscillators, ConstructedObjectsGetDifferentSeeds) {
    WavetableOSC a, b;
    EXPECT_NE(a.seed, b.seed);
}

TEST_F(Oscillators, InitGivesEveryLaneItsStartingState) {
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(o(i).table, TEST::FakeTables::wavetables[0]->header());
        EXPECT_EQ(o(i).appliedWavetableId, -1);
        EXPECT_EQ(o(i).specialClass, 0);
        for (int32_t lane = 0; lane < 64; ++lane) {
            const WavetableOSC::LaneGroup& g = group(i, lane);
            const int32_t k = lane % 4;
            EXPECT_GE(g.phase.lane(k), 0.0f);
            EXPECT_LT(g.phase.lane(k), 1.0f);
            EXPECT_EQ(g.phaseModInput.lane(k), 0.0f);
            EXPECT_EQ(g.pitch.lane(k), 5.0f);
            EXPECT_EQ(g.ringModInput.lane(k), 1.0f);
            EXPECT_EQ(g.phaseScale.lane(k), 1.0f);
            EXPECT_EQ(g.positionModInput.lane(k), 0.0f);
            EXPECT_EQ(g.spectrumState[0].lane(k), 1.0f);
            EXPECT_EQ(g.bendState[0].lane(k), 0.0f);
            EXPECT_LT(std::abs(g.driftA.lane(k)), 0.0025f);
            EXPECT_LT(std::abs(g.driftB.lane(k)), 0.0025f);
            EXPECT_EQ(g.driftA.lane(k),
                      Lcg::asSigned(static_cast<uint32_t>(g.generatorA.lane(k))) * 1.164e-12f);
            EXPECT_EQ(g.specialPhase, 0);
        }
    }
    EXPECT_EQ(osc->randomizePending, 0);
    EXPECT_EQ(osc->lastStartedLane, -1);
}

TEST_F(Oscillators, SpecialKindsMoveTheActiveGroupsPhasesAroundZero) {
    setPhase(0, 0, 0.75f);
    setPhase(0, 1, 0.25f);
    setPhase(0, 60, 0.75f); // beyond the active groups
    select(0, 90);          // -7
    EXPECT_FLOAT_EQ(phase(0, 0), -0.25f);
    EXPECT_FLOAT_EQ(phase(0, 1), 0.25f);
    EXPECT_FLOAT_EQ(phase(0, 60), 0.75f);
    EXPECT_EQ(group(0, 0).specialPhase, 1);
    EXPECT_EQ(group(0, 60).specialPhase, 0);
    EXPECT_FLOAT_EQ(group(0, 15).kindThreshold.lane(3), -0.4f);
    EXPECT_EQ(group(0, 15).kindSlope.lane(3), 0.0f);
    select(0, 85); // -2: still special, no threshold
    EXPECT_FLOAT_EQ(phase(0, 0), -0.25f);
    EXPECT_EQ(group(0, 0).kindThreshold.lane(0), 0.0f);
    select(0, 2);
    EXPECT_FLOAT_EQ(phase(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(phase(0, 1), 0.25f);
    EXPECT_EQ(group(0, 0).specialPhase, 0);
    // A voice starting on a group the selection did not reach gets it at its start.
    select(0, 86);
    EXPECT_EQ(group(0, 60).specialPhase, 0);
    osc->resetLane(61);
    EXPECT_EQ(group(0, 60).specialPhase, 1);
    EXPECT_FLOAT_EQ(phase(0, 60), -0.25f);
}

TEST_F(Oscillators, VoicesStartedInOneTickAreAllPreparedAtTheNext) {
    select(0, 87); // -4: threshold 0
    osc->prepareStartedLanes();
    setPhase(0, 9, -0.3f);
    setPhase(0, 2, 0.25f);
    osc->startVoice(9, false);
    osc->startVoice(2, false);
    EXPECT_EQ(osc->firstStartedLane, 2);
    EXPECT_EQ(osc->lastStartedLane, 9);
    osc->prepareStartedLanes();
    EXPECT_FLOAT_EQ(group(0, 9).special[3].lane(1), -0.3f);
    EXPECT_EQ(bitsOf(group(0, 9).special[2].lane(1)), 0xFFFFFFFFu) << "below the threshold";
    EXPECT_FLOAT_EQ(group(0, 2).special[3].lane(2), 0.25f);
    EXPECT_EQ(bitsOf(group(0, 2).special[2].lane(2)), 0u);
    EXPECT_EQ(group(0, 3).special[3].lane(3), 0.0f) << "a lane that did not start";
    EXPECT_EQ(group(1, 2).special[3].lane(2), 0.0f) << "oscillator 2 plays a wavetable";
    EXPECT_EQ(osc->laneStarted[9], 0);
    EXPECT_EQ(osc->laneStarted[2], 0);
    EXPECT_EQ(osc->firstStartedLane, 0);
    EXPECT_EQ(osc->lastStartedLane, -1);
}

TEST_F(Oscillators, AStolenLaneOutsideRestartModeKeepsRunning) {
    setPhase(0, 5, 0.4f);
    osc->startVoice(5, true);
    EXPECT_EQ(osc->lastStartedLane, -1);
    EXPECT_EQ(osc->laneStarted[5], 0);
    EXPECT_FLOAT_EQ(phase(0, 5), 0.4f);
}

TEST_F(Oscillators, RestartModeStartsVoicesAtTheStartPhase) {
    select(0, 85);
    select(1, 2);
    osc->restartPhases(true);
    EXPECT_EQ(osc->randomizePending, 1);
    for (int32_t i = 0; i < 3; ++i)
        osc->setStartPhase(i, 0.75f);
    osc->startVoice(6, true);
    EXPECT_FLOAT_EQ(phase(0, 6), -0.25f);
    EXPECT_FLOAT_EQ(phase(1, 6), 0.75f);
    EXPECT_EQ(osc->laneStarted[6], 1) << "restart mode takes stolen lanes too";
    EXPECT_EQ(group(0, 6).driftA.lane(2), 0.0f);
}

TEST_F(Oscillators, RandomPhasesAreDrawnOnceAfterRestartMode) {
    select(0, 85);
    osc->restartPhases(false);
    const float before = phase(1, 3);
    EXPECT_FLOAT_EQ(phase(1, 3), before) << "nothing pending: nothing drawn";
    osc->restartPhases(true);
    const uint32_t seed = osc->seed;
    osc->restartPhases(false);
    EXPECT_NE(osc->seed, seed) << "the seed moves on";
    EXPECT_EQ(osc->randomizePending, 0);
    bool anyDifferent = false;
    for (int32_t lane = 0; lane < 64; ++lane) {
        anyDifferent = anyDifferent || phase(2, lane) != phase(2, (lane + 1) % 64);
        EXPECT_GE(phase(1, lane), 0.0f);
        EXPECT_LT(phase(1, lane), 1.0f);
        if (group(0, lane).specialPhase) {
            EXPECT_GE(phase(0, lane), -0.5f);
            EXPECT_LE(phase(0, lane), 0.5f);
        }
        const auto& g = group(2, lane);
        EXPECT_LT(std::abs(g.driftA.lane(lane % 4)), 0.0025f);
        EXPECT_EQ(g.driftB.lane(lane % 4), Lcg::asSigned(static_cast<uint32_t>(g.generatorB.lane(lane % 4))) *
                                               WavetableOSC::driftScale);
    }
    EXPECT_TRUE(anyDifferent);
}

TEST_F(Oscillators, DriftRefreshesAtTheSecondTickAfterARateChange) {
    osc->driftPeriod = 3;
    osc->setSampleRate();
    const WavetableOSC::LaneGroup before = group(0, 5);
    const float sum = before.driftA.lane(1) + before.driftB.lane(1);
    osc->refreshDrift();
    EXPECT_EQ(group(0, 5).driftA.lane(1), before.driftA.lane(1)) << "first tick";
    osc->refreshDrift();
    const WavetableOSC::LaneGroup& after = group(0, 5);
    const uint32_t a = Lcg::step(static_cast<uint32_t>(before.generatorA.lane(1)));
    const uint32_t b = Lcg::step(static_cast<uint32_t>(before.generatorB.lane(1)));
    EXPECT_EQ(static_cast<uint32_t>(after.generatorA.lane(1)), a);
    EXPECT_EQ(static_cast<uint32_t>(after.generatorB.lane(1)), b);
    EXPECT_FLOAT_EQ(after.driftA.lane(1), (Lcg::asSigned(a) + Lcg::asSigned(b)) * 1.164e-12f);
    EXPECT_NEAR(after.driftA.lane(1) + after.driftB.lane(1), sum, 1e-9f);
    EXPECT_EQ(osc->driftCountdown, 3);
}

TEST_F(Oscillators, DriftSkipsInactiveGroupsAndSwitchedOffOscillators) {
    osc->driftCountdown = 0;
    engine.oscillatorOff[1] = 1;
    const float inactive = group(0, 40).driftA.lane(0);
    const float off = group(1, 0).driftA.lane(0);
    const uint32_t on = static_cast<uint32_t>(group(2, 15).generatorA.lane(3));
    osc->refreshDrift();
    EXPECT_EQ(group(0, 40).driftA.lane(0), inactive);
    EXPECT_EQ(group(1, 0).driftA.lane(0), off);
    EXPECT_EQ(static_cast<uint32_t>(group(2, 15).generatorA.lane(3)), Lcg::step(on));
}

TEST_F(Oscillators, InRestartModeTheDriftStandsStill) {
    osc->restartPhases(true);
    osc->setSampleRate();
    for (int tick = 0; tick < 5; ++tick)
        osc->refreshDrift();
    EXPECT_EQ(group(2, 7).driftA.lane(3), 0.0f);
    EXPECT_EQ(group(2, 7).driftB.lane(3), 0.0f);
    EXPECT_EQ(osc->driftCountdown, 1);
}

TEST_F(Oscillators, MovingAVoiceExchangesPhasesAndCopiesInputs) {
    for (int32_t i = 0; i < 3; ++i) {
        setPhase(i, 2, 0.2f + i);
        setPhase(i, 5, 0.5f + i);
        setLane(group(i, 2).phaseModInput, 2, 7.0f);
        setLane(group(i, 5).phaseModInput, 1, 9.0f);
        setLane(group(i, 5).ringModInput, 1, 0.5f);
        setLane(group(i, 2).special[3], 2, 0.125f);
    }
    const int32_t stateOf2 = group(0, 2).generatorA.lane(2);
    osc->copyVoice(2, 5);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(phase(i, 5), 0.2f + i);
        EXPECT_FLOAT_EQ(phase(i, 2), 0.5f + i);
        EXPECT_EQ(group(i, 2).phaseModInput.lane(2), 9.0f);
        EXPECT_EQ(group(i, 2).ringModInput.lane(2), 0.5f);
        EXPECT_EQ(group(i, 5).phaseModInput.lane(1), 9.0f) << "the moved-from lane keeps its inputs";
        EXPECT_EQ(group(i, 5).special[3].lane(1), 0.125f);
    }
    EXPECT_EQ(group(0, 5).generatorA.lane(1), stateOf2);
}

TEST_F(Oscillators, PreparingASpecialLane) {
    struct Case {
        float phase, slope, threshold, scale;
    };
    select(0, 85);
    const Case cases[] = {
        {0.25f, 0.0f, 0.0f, 1.0f}, {-0.4f, 0.5f, -0.25f, 1.0f}, {0.3f, 0.2f, 0.1f, 2.0f},
        {0.5f, 0.0f, 0.0f, 1.0f},  {1.0f, 0.3f, 0.2f, 1.0f},    {-0.45f, 1.0f, -0.4f, 3.0f},
    };
    int32_t lane = 0;
    for (const Case& c : cases) {
        WavetableOSC::LaneGroup& g = group(0, lane);
        const int32_t k = lane % 4;
        setLane(g.phase, k, c.phase);
        setLane(g.kindSlope, k, c.slope);
        setLane(g.kindThreshold, k, c.threshold);
        setLane(g.phaseScale, k, c.scale);
        osc->prepareSpecialLane(0, lane);
        float p = (c.phase + 0.5f) * c.scale - 0.5f;
        p -= std::nearbyint(p);
        const bool below = p < c.threshold;
        EXPECT_FLOAT_EQ(g.special[3].lane(k), p) << lane;
        EXPECT_FLOAT_EQ(g.special[0].lane(k), c.slope - 1.0f) << lane;
        EXPECT_EQ(g.special[4].lane(k), 0.0f) << lane;
        EXPECT_EQ(bitsOf(g.special[2].lane(k)), below ? 0xFFFFFFFFu : 0u) << lane;
        EXPECT_FLOAT_EQ(g.special[1].lane(k),
                        below ? 2 * p * c.slope + (c.slope - 1) : 2 * p * c.slope - (c.slope - 1))
            << lane;
        ++lane;
    }
    // The first case as the numbers to expect.
    EXPECT_FLOAT_EQ(group(0, 0).special[3].lane(0), 0.25f);
    EXPECT_FLOAT_EQ(group(0, 0).special[1].lane(0), 1.0f);
    EXPECT_FLOAT_EQ(group(0, 3).special[3].lane(3), 0.5f) << "0.5 rounds to 0, the even neighbour";
    // A wavetable leaves the values alone.
    setLane(group(1, 0).phase, 0, 0.25f);
    osc->prepareSpecialLane(1, 0);
    EXPECT_EQ(group(1, 0).special[0].lane(0), 0.0f);
}

TEST_F(Oscillators, AWavetableSetsTheTableAndTheTuning) {
    select(0, 3);
    EXPECT_EQ(o(0).table, TEST::FakeTables::wavetables[3]->header());
    EXPECT_EQ(engine.oscillatorTuning[0].lane(2), 3.0f / 8.0f);
    select(0, 40); // not loaded: the table stays
    EXPECT_EQ(o(0).table, TEST::FakeTables::wavetables[3]->header());
    o(1).ignoreCoarseTune = 1;
    select(1, 2);
    EXPECT_EQ(o(1).table, TEST::FakeTables::wavetables[2]->header());
    EXPECT_EQ(engine.oscillatorTuning[1].lane(0), 0.0f);
}

TEST_F(Oscillators, AModeChangeResetsTheValuesOfTheKindItLeaves) {
    select(0, 2);
    struct Case {
        int32_t mode, kind, offset;
    };
    for (const Case& c : {Case{1, 1, -16}, Case{5, 4, 0}, Case{2, 2, -32}, Case{3, 2, -32}}) {
        for (WavetableOSC::LaneGroup& g : o(0).lanes)
            for (int32_t v = 0; v < 4; ++v)
                g.formantState[v] = g.bendState[v] = g.spectrumState[v] = 0.5f;
        const int32_t previous = o(0).appliedKernelKind;
        o(0).modeOffsetPosition = 9;
        osc->setMode(0, c.mode, false);
        osc->controlUpdate();
        const WavetableOSC::LaneGroup& g = o(0).lanes[11];
        EXPECT_EQ(g.formantState[3].lane(1), previous == 1 ? 0.0f : 0.5f) << c.mode;
        EXPECT_EQ(g.bendState[0].lane(0), previous == 2 ? 0.0f : 0.5f) << c.mode;
        EXPECT_EQ(g.spectrumState[2].lane(3), previous == 4 ? 1.0f : 0.5f) << c.mode;
        EXPECT_EQ(o(0).appliedKernelKind, c.kind);
        EXPECT_EQ(o(0).modeOffset, c.offset);
        EXPECT_EQ(o(0).modeOffsetPosition, 0);
    }
}

TEST_F(Oscillators, PositionAndIntensityReReadTheirBaseValues) {
    instrument.values[9] = 0.625f;
    instrument.values[10] = 0.25f;
    select(0, 2);
    EXPECT_EQ(o(0).position.base[0], 0.625f);
    EXPECT_EQ(o(0).intensity.base[0], 0.25f);
}

// Section records ---------------------------------------------------------------------------------------

class OscillatorSection : public Oscillators {
protected:
    OscillatorSection() {
        for (int32_t i = 0; i < 3; ++i) {
            amp[i].setup(&engine, 11 + 5 * i, 2);
            ampSlots[i] = &amp[i];
        }
    }

    // A setting worth a round trip on each oscillator.
    void configure(WavetableOSC& m) {
        m.oscillators[0].pitch.setSlotSource(0, 2);
        m.oscillators[0].pitch.setSlotAmount(0, 0.5f);
        m.oscillators[1].position.setSlotSource(2, 13);
        m.oscillators[1].position.setSlotMode(2, 1);
        m.oscillators[2].intensity.setSlotAmount(1, -0.25f);
        m.setMode(0, 3, false);
        m.setWavetable(1, 86, false, true);
        m.setWavetable(2, 3, false, false);
        m.setMode(2, 5, false);
        amp[1].setSlotSource(0, 4);
        m.controlUpdate();
    }

    std::vector<uint8_t> written(WavetableOSC& m) {
        TEST::WrittenStream out;
        EXPECT_TRUE(m.writeOscillatorSection(out.stream, ampSlots));
        return out.bytes();
    }

    Saturn amp[3];
    Saturn* ampSlots[3] = {};
};

TEST_F(OscillatorSection, WritesSlotRecordsModeAndIdPerOscillator) {
    configure(*osc);
    TEST::WrittenStream expected;
    for (int32_t i = 0; i < 3; ++i) {
        o(i).pitch.writeState(expected.stream);
        o(i).position.writeState(expected.stream);
        o(i).intensity.writeState(expected.stream);
        amp[i].writeState(expected.stream);
        expected.stream.writeInt32(o(i).mode);
        expected.stream.writeInt32(o(i).wavetableId);
    }
    EXPECT_EQ(written(*osc), expected.bytes());
}

TEST_F(OscillatorSection, ReadOnTheAudioThreadAppliesAtOnce) {
    configure(*osc);
    const std::vector<uint8_t> bytes = written(*osc);
    auto other = std::make_unique<WavetableOSC>();
    other->attach(&engine);
    amp[1].setSlotSource(0, -1);
    TEST::ReadStream in(bytes);
    ASSERT_TRUE(other->readOscillatorSection(in.stream, originAudio, ampSlots));
    EXPECT_EQ(written(*other), bytes);
    EXPECT_EQ(other->oscillators[1].appliedWavetableId, -3);
    EXPECT_EQ(rangeOf(other->oscillators[1].position), (Range{-0.5f, 1, -0.5f, 0.5f}));
    EXPECT_EQ(rangeOf(other->oscillators[0].intensity), (Range{-1, 2, -1, 1}));
    EXPECT_EQ(other->oscillators[2].appliedKernelKind, 4);
    EXPECT_EQ(amp[1].slotSource[0], 4);
    EXPECT_TRUE(instrument.refreshBits() & refreshModulation);
}

TEST_F(OscillatorSection, ReadFromAnotherThreadCrossesInABlock) {
    configure(*osc);
    const std::vector<uint8_t> bytes = written(*osc);
    auto other = std::make_unique<WavetableOSC>();
    other->attach(&engine);
    const std::vector<uint8_t> before = written(*other);
    TEST::ReadStream in(bytes);
    ASSERT_TRUE(other->readOscillatorSection(in.stream, originUserInterface, ampSlots));
    EXPECT_EQ(other->oscillators[0].pitch.slotSource[0], -1) << "live slots wait for the audio thread";
    EXPECT_EQ(written(*other), bytes) << "a pending block is what a write stores";
    EXPECT_TRUE(other->changed.load() & WavetableOSC::applyNow);
    EXPECT_TRUE(other->controlUpdate());
    EXPECT_EQ(other->oscillators[0].pitch.slotSource[0], 2);
    EXPECT_EQ(other->oscillators[1].appliedWavetableId, -3);
    EXPECT_EQ(rangeOf(other->oscillators[1].position), (Range{-0.5f, 1, -0.5f, 0.5f}));
    EXPECT_EQ(written(*other), bytes);
    EXPECT_NE(before, bytes);
}

TEST_F(OscillatorSection, ALaterBlockDoesNotUndoTheSelectionsRanges) {
    select(0, 86);
    // The block starts from the producer's copy, which never saw the widened range.
    TEST::WrittenStream out;
    osc->writeOscillatorSection(out.stream, ampSlots);
    TEST::ReadStream in(out.bytes());
    osc->readOscillatorSection(in.stream, originUserInterface, ampSlots);
    osc->controlUpdate();
    EXPECT_EQ(rangeOf(o(0).position), (Range{-0.5f, 1, -0.5f, 0.5f}));
}

TEST_F(OscillatorSection, AnAudioThreadReadDiscardsPendingBlocks) {
    configure(*osc);
    const std::vector<uint8_t> loaded = written(*osc);
    auto other = std::make_unique<WavetableOSC>();
    other->attach(&engine);
    other->oscillators[0].pitch.setSlotSource(1, 7);
    const std::vector<uint8_t> edited = written(*other);
    TEST::ReadStream first(edited);
    other->readOscillatorSection(first.stream, originUserInterface, ampSlots);
    TEST::ReadStream second(loaded);
    ASSERT_TRUE(other->readOscillatorSection(second.stream, originAudio, ampSlots));
    other->controlUpdate();
    EXPECT_EQ(written(*other), loaded);
    EXPECT_FALSE(other->reader.hasPending());
}

TEST_F(OscillatorSection, ATruncatedSectionFails) {
    configure(*osc);
    std::vector<uint8_t> bytes = written(*osc);
    bytes.resize(bytes.size() - 6);
    auto other = std::make_unique<WavetableOSC>();
    other->attach(&engine);
    TEST::ReadStream audio(bytes);
    EXPECT_FALSE(other->readOscillatorSection(audio.stream, originAudio, ampSlots));
    EXPECT_EQ(other->oscillators[2].wavetableId, 0) << "a cut-off id is not taken";
    TEST::ReadStream producer(bytes);
    EXPECT_FALSE(other->readOscillatorSection(producer.stream, originUserInterface, ampSlots));
}

} // namespace
} // namespace OV::HALVION
