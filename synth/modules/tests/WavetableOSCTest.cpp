// Wavetable oscillators: the mode and kind maps, the ranges each selection gives, the phase range of
// the special kinds, the restart of started lanes, restart and random phases, drift and voice moves
// on the lane store, and the section records.
#include "synth/modules/WavetableOSC_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/ModuleMath_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace OV::HALVION {

namespace {

using Range = WavetableOSC::Range;

Range rangeOf(const SaturnData& slot) {
    return {slot.offset.load(), slot.scale.load(), slot.lower.load(), slot.upper.load()};
}

TEST(WavetableOscillatorMaps, ModesGiveKernelKindsAndOffsets) {
    struct Case {
        int32_t mode, kind, offset;
    };
    // Modes 0 and 9 lie outside 1 to 5 and must fall back to the same kind and offset as mode 2.
    // Modes 3 and 4 also share kind 2; they differ from mode 2 in the intensity range, not in the
    // kernel.
    for (const Case& c : {Case{1, 1, -16}, Case{2, 2, -32}, Case{3, 2, -32}, Case{4, 2, -32}, Case{5, 4, 0},
                          Case{0, 2, -32}, Case{9, 2, -32}}) {
        EXPECT_EQ(WavetableOSC::kernelKindForMode(c.mode), c.kind) << c.mode;
        // The offset is looked up from the expected kind, not from the result of the call above,
        // so a mistake in the mode map does not also show up as one in the offset map.
        EXPECT_EQ(WavetableOSC::modeOffsetForKind(c.kind), c.offset) << c.mode;
    }
}

TEST(WavetableOscillatorMaps, IdsGiveClassesAndThresholds) {
    struct Case {
        int32_t id, specialClass;
        float threshold;
    };
    TEST::FakeTables::clear();
    // Read against the cases below, an id from -8 to -4 takes the entry at id + 8: -5 gives entry
    // 3, -0.16666667, and -8 gives entry 0, -0.45. The order of this array therefore matters.
    const float thresholds[5] = {-0.45f, -0.4f, -0.25f, -0.16666667f, 0.0f};
    for (int k = 0; k < 5; ++k)
        for (float& lane : specialKindConstants[k])
            lane = thresholds[k];
    // Class 0 covers wavetable ids and -1, class 1 belongs to -2 alone, and class 2 runs from -3
    // to -8. Ids -2 to -4 all expect a threshold of 0.
    for (const Case& c :
         {Case{84, 0, 0}, Case{0, 0, 0}, Case{-1, 0, 0}, Case{-2, 1, 0}, Case{-3, 2, 0}, Case{-4, 2, 0},
          Case{-5, 2, -1.0f / 6.0f}, Case{-6, 2, -0.25f}, Case{-7, 2, -0.4f}, Case{-8, 2, -0.45f}}) {
        EXPECT_EQ(WavetableOSC::specialClassFor(c.id), c.specialClass) << c.id;
        EXPECT_FLOAT_EQ(WavetableOSC::kindThresholdFor(c.id), c.threshold) << c.id;
    }
}

// Fixture with one attached module and a lane store the tests can read and write directly. The
// module advances only when a test calls it, so a test decides when a selection, a restart request
// or a drift step takes effect.
class Oscillators : public TEST::VoiceModuleTest {
protected:
    Oscillators() {
        store.attachTo(*osc);
        osc->attach(&engine);
        // Drops whatever refresh bits the setup raised, so that a test sees those of its own
        // edits.
        instrument.clearRefresh();
    }

    WavetableOSC::Oscillator& o(int32_t i) { return osc->oscillators[i]; }
    // Lanes are stored in groups of four: lane 9 is lane 1 of group 2. This returns the whole
    // group, so the caller still has to pick lane % 4, and assigning a plain float to a field sets
    // all four lanes.
    OscillatorLanes& group(int32_t i, int32_t lane) { return store.lanes(i, lane); }
    float phase(int32_t i, int32_t lane) { return group(i, lane).phase.lane(lane % 4); }
    void setPhase(int32_t i, int32_t lane, float x) { setLane(group(i, lane).phase, lane % 4, x); }
    // The generator state sits in a signed integer lane; the cast gives the unsigned value that
    // Lcg::step works on.
    uint32_t generator(int32_t i, int32_t lane, int32_t k) {
        return static_cast<uint32_t>(group(i, lane).drift[k].lane(lane % 4));
    }
    // A drift offset in octaves from one generator state.
    static float signedDraw(uint32_t state) {
        // The state is read as signed, so draws fall on both sides of zero. The largest magnitude
        // is 2^31 * 1.164e-12, about 0.0024997, which is where the 0.0025 bound in the tests comes
        // from.
        return static_cast<float>(static_cast<int32_t>(state)) * 1.164e-12f;
    }
    // A lane's drift is the sum of two parts. A drift step changes both parts but must leave this
    // sum where it was, so continuity is checked here and not on either part alone.
    float driftOf(int32_t i, int32_t lane) {
        return group(i, lane).driftA.lane(lane % 4) + group(i, lane).driftB.lane(lane % 4);
    }
    // Selects through the parameter path and lets the audio side apply it.
    void select(int32_t i, int32_t value) {
        osc->setWavetable(i, value, false, true);
        osc->controlUpdate();
    }

    // The store is declared before the module, so it is destroyed after it and the lanes outlive
    // the module that works on them.
    TEST::OscillatorLaneStore store;
    std::unique_ptr<WavetableOSC> osc = std::make_unique<WavetableOSC>(engine.randomSeeds);
};

TEST_F(Oscillators, SelectionsSetThePositionAndIntensityRanges) {
    const Range unit{0, 1, 0, 1};
    struct Case {
        int32_t parameter, mode, id;
        Range position, intensity;
    };
    // Wavetables and -1 take the intensity range of the mode: mode 3 spans -1 to 1, and mode 4
    // runs downwards from 0 to -1 through its negative scale. Special kinds override the mode: -2
    // narrows intensity to half a unit either side of zero, -3 does the same to position, and -4
    // and -8 use unit ranges even in modes 4 and 3.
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
        auto fresh = std::make_unique<WavetableOSC>(engine.randomSeeds);
        fresh->attach(&engine);
        // A wavetable is applied first because a mode set while none is selected is merely stored.
        // The case with parameter -1 depends on this: its expected intensity range is that of mode
        // 3.
        fresh->setWavetable(1, 1, false, true);
        fresh->controlUpdate();
        // Mode and selection are both left pending and applied by the one controlUpdate below, so
        // the result also depends on the order in which that call handles them.
        fresh->setMode(1, c.mode, false);
        fresh->setWavetable(1, c.parameter, false, true);
        fresh->controlUpdate();
        const WavetableOSC::Oscillator& x = fresh->oscillators[1];
        EXPECT_EQ(x.appliedWavetableId, c.id) << c.parameter;
        EXPECT_EQ(rangeOf(x.position), c.position) << c.parameter << " mode " << c.mode;
        EXPECT_EQ(rangeOf(x.intensity), c.intensity) << c.parameter << " mode " << c.mode;
        // The pitch range is the same for every case; neither the mode nor the kind may touch it.
        EXPECT_EQ(rangeOf(x.pitch), (Range{0, 127.0f / 12.0f, -4, 142.0f / 12.0f}));
    }
}

TEST_F(Oscillators, ReturningToAWavetableRestoresTheModeRanges) {
    osc->setMode(0, 3, false);
    // Parameter 86 is kind -3, which widens position below zero and replaces the intensity range
    // of mode 3 with the unit range.
    select(0, 86);
    EXPECT_EQ(rangeOf(o(0).position), (Range{-0.5f, 1, -0.5f, 0.5f}));
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{0, 1, 0, 1}));
    // The mode is not set again here. Selecting a wavetable has to derive the ranges from the
    // stored mode, or the half range of the special kind would stay on position.
    select(0, 3);
    EXPECT_EQ(rangeOf(o(0).position), (Range{0, 1, 0, 1}));
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{-1, 2, -1, 1}));
}

TEST_F(Oscillators, AModeChangeWithoutAWavetableIsOnlyStored) {
    select(0, -1);
    // The selection itself may raise refresh bits, so they are cleared to leave just the effect of
    // setMode.
    instrument.clearRefresh();
    // False here means that there is nothing to apply, not that the value was refused: the mode is
    // stored all the same, as the load below shows.
    EXPECT_FALSE(osc->setMode(0, 3, false));
    EXPECT_EQ(osc->changed.load(), 0u);
    EXPECT_EQ(o(0).mode.load(), 3);
    EXPECT_EQ(o(0).kernelKind.load(), 2);
    EXPECT_EQ(instrument.refreshBits(), 0u);
    select(0, 2);
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{-1, 2, -1, 1})) << "applies with the next wavetable";
    EXPECT_FALSE(osc->setMode(0, 3, false)) << "unchanged";
}

TEST_F(Oscillators, EditsSetTheirChangedBits) {
    select(0, 2);
    EXPECT_TRUE(osc->setMode(2, 5, true));
    // Compared for equality, not as a mask: a mode edit sets its own bit and nothing else, while
    // the selection below adds applyNow to its id bit.
    EXPECT_EQ(osc->changed.load(), WavetableOSC::modeChanged(2));
    EXPECT_TRUE(osc->setWavetable(1, 3, false, false));
    EXPECT_EQ(osc->changed.load(),
              WavetableOSC::modeChanged(2) | WavetableOSC::idChanged(1) | WavetableOSC::applyNow);
    EXPECT_EQ(instrument.refreshBits(), refreshSettings);
    EXPECT_FALSE(osc->setWavetable(1, 92, false, true)) << "83 - 92 is below the last special kind";
    // Oscillator indices run from 0 to 2, so 5 is refused before it can reach the array.
    EXPECT_FALSE(osc->setWavetable(5, 1, false, false));
    // The first update consumes every pending bit and reports that it did work; the second finds
    // none and returns false.
    EXPECT_TRUE(osc->controlUpdate());
    EXPECT_EQ(osc->changed.load(), 0u);
    EXPECT_FALSE(osc->controlUpdate()) << "nothing changed since";
}

// Mode 3 asks for an intensity range of -1 to 1 and kind -2 for -0.5 to 0.5. With both pending in
// one tick the range of the kind must be what remains, so applying the mode last would break this.
TEST_F(Oscillators, AModeChangeAndASpecialKindInOneTickKeepTheKindsRange) {
    select(0, 2);
    osc->setMode(0, 3, false);
    osc->setWavetable(0, 85, false, true);
    osc->controlUpdate();
    EXPECT_EQ(rangeOf(o(0).intensity), (Range{-0.5f, 1, -0.5f, 0.5f}));
}

// Constructing a module takes a seed from the counter, which is why two modules on one counter
// differ. The sequence belongs to the counter and not to the process, so the first module on a new
// counter repeats the first seed.
TEST_F(Oscillators, ObjectsBuiltFromOneCounterGetDifferentSeedsAndFromAFreshOneTheSame) {
    RandomSeeds seeds;
    WavetableOSC a(seeds), b(seeds);
    EXPECT_NE(a.seed, b.seed);
    RandomSeeds fresh;
    WavetableOSC c(fresh);
    EXPECT_EQ(c.seed, a.seed) << "another engine's oscillators draw what this one's did";
}

TEST_F(Oscillators, InitGivesEveryLaneItsStartingState) {
    for (int32_t i = 0; i < 3; ++i) {
        // The table already points at wavetable 0 although the applied id is still -1, so the
        // kernels have something to read before the first selection.
        EXPECT_EQ(o(i).table, TEST::FakeTables::wavetables[0]->header());
        EXPECT_EQ(o(i).appliedWavetableId, -1);
        EXPECT_EQ(o(i).specialClass, 0);
        EXPECT_EQ(o(i).specialPhase, 0);
        for (int32_t lane = 0; lane < 64; ++lane) {
            const OscillatorLanes& g = group(i, lane);
            const int32_t k = lane % 4;
            EXPECT_GE(g.phase.lane(k), 0.0f);
            EXPECT_LT(g.phase.lane(k), 1.0f);
            EXPECT_EQ(g.phaseModInput.lane(k), 0.0f);
            EXPECT_EQ(g.ringModInput.lane(k), 1.0f);
            EXPECT_EQ(g.positionModInput.lane(k), 0.0f);
            // The lane's first drift offsets are its two generator states read as signed draws.
            EXPECT_EQ(g.driftA.lane(k), signedDraw(generator(i, lane, 0))) << lane;
            EXPECT_EQ(g.driftB.lane(k), signedDraw(generator(i, lane, 1))) << lane;
            EXPECT_LE(std::fabs(g.driftA.lane(k)), 0.0025f);
            EXPECT_LE(std::fabs(g.driftB.lane(k)), 0.0025f);
        }
    }
    // Every lane took the draw, also those below the engine's voice count.
    EXPECT_NE(phase(0, 0), phase(0, 1));
    EXPECT_NE(generator(1, 2, 0), generator(1, 2, 1));
    EXPECT_EQ(osc->randomizePending, 0);
    for (int32_t lane = 0; lane < 64; ++lane)
        EXPECT_FALSE(osc->restartRequested(lane)) << lane;
    EXPECT_EQ(store.groups[7].other.lane(0), 0.0f) << "only the oscillators' records are written";
}

TEST_F(Oscillators, TheAnalogShapesPlayEveryLanesPhaseAroundZero) {
    setPhase(0, 0, 0.75f);
    setPhase(0, 1, 0.25f);
    setPhase(0, 60, 0.75f); // a group no voice sounds in
    // No shape is attached in this test, so the selection sets the threshold and leaves the phases
    // alone; the test moves them itself with setPhaseRange.
    select(0, 90);          // -7
    EXPECT_FLOAT_EQ(o(0).kindThreshold.lane(3), -0.4f);
    EXPECT_FLOAT_EQ(phase(0, 0), 0.75f) << "the phases move with the kernels' mode";
    // The special range runs from -0.5 to 0.5 and a phase in the upper half drops by one whole
    // cycle: 0.75 becomes -0.25, while 0.25 stays. Lane 60 must move too, or a voice starting
    // there later would play from a phase outside the range.
    osc->setPhaseRange(0, true);
    EXPECT_FLOAT_EQ(phase(0, 0), -0.25f);
    EXPECT_FLOAT_EQ(phase(0, 1), 0.25f);
    EXPECT_FLOAT_EQ(phase(0, 60), -0.25f);
    EXPECT_GE(phase(1, 0), 0.0f) << "another oscillator's phases stay";
    // The module remembers which range it is in, so a repeated call has no effect.
    osc->setPhaseRange(0, true);
    EXPECT_FLOAT_EQ(phase(0, 0), -0.25f) << "already there";
    select(0, 85); // -2: no threshold of its own
    EXPECT_EQ(o(0).kindThreshold.lane(0), 0.0f);
    select(0, 88); // -5
    EXPECT_FLOAT_EQ(o(0).kindThreshold.lane(1), -1.0f / 6.0f);
    select(0, 2);
    EXPECT_FLOAT_EQ(o(0).kindThreshold.lane(2), -1.0f / 6.0f) << "a wavetable has no threshold to set";
    // The way back adds a cycle to negative phases, so -0.25 becomes 0.75 again and 0.25 is
    // unchanged.
    osc->setPhaseRange(0, false);
    EXPECT_FLOAT_EQ(phase(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(phase(0, 1), 0.25f);
    EXPECT_FLOAT_EQ(phase(0, 60), 0.75f);
    EXPECT_EQ(o(0).specialPhase, 0);
}

// A started voice is first just flagged. prepareStartedLanes then derives the analog state from
// the phase the lane has at that moment and clears the flag, so phases must be in place before
// that call.
TEST_F(Oscillators, VoicesStartedInOneStepRestartTheirAnalogShapesAtTheNext) {
    select(0, 87); // -4
    osc->setPhaseRange(0, true);
    osc->prepareStartedLanes(); // the selection's own look at the lanes in use
    for (int32_t lane = 0; lane < 16; ++lane)
        for (int32_t i = 0; i < 3; ++i) {
            OscillatorLanes& g = group(i, lane);
            // A saw (shape morph 1) without offset: the shape's value at phase p is 2p.
            g.position = 1.0f;
            g.intensity = 0.0f;
            g.dcOffset = 0.0f;
            // 7 is a marker no shape here would give: a lane that still holds it afterwards was
            // not restarted.
            g.previousOutput = 7.0f;
            g.slavePhase = 7.0f;
        }
    setPhase(0, 9, -0.3f);
    setPhase(0, 2, 0.25f);
    // Voices start in descending lane order and in different groups, so the requests have to be
    // kept per lane and not as a single range or as the latest lane.
    osc->startVoice(9, false);
    osc->startVoice(2, false);
    EXPECT_TRUE(osc->restartRequested(2));
    EXPECT_TRUE(osc->restartRequested(9));
    EXPECT_FALSE(osc->restartRequested(5)) << "a lane between them that did not start";
    osc->prepareStartedLanes();
    // Lane 9 holds phase -0.3, so its previous output must be 2 * -0.3 = -0.6 and its slave phase
    // the phase itself. Lane 2 gives 0.5 and 0.25 in the same way.
    EXPECT_FLOAT_EQ(group(0, 9).previousOutput.lane(1), -0.6f);
    EXPECT_FLOAT_EQ(group(0, 9).slavePhase.lane(1), -0.3f);
    EXPECT_FLOAT_EQ(group(0, 2).previousOutput.lane(2), 0.5f);
    EXPECT_FLOAT_EQ(group(0, 2).slavePhase.lane(2), 0.25f);
    EXPECT_EQ(group(0, 3).previousOutput.lane(3), 7.0f) << "a lane that did not start";
    EXPECT_EQ(group(0, 9).previousOutput.lane(0), 7.0f) << "the group's other lanes";
    EXPECT_EQ(group(1, 2).previousOutput.lane(2), 7.0f) << "oscillator 2 plays a wavetable";
    EXPECT_FALSE(osc->restartRequested(9));
    EXPECT_FALSE(osc->restartRequested(2));
}

TEST_F(Oscillators, AStolenLaneOutsideRestartModeKeepsRunning) {
    setPhase(0, 5, 0.4f);
    // The second argument marks a lane taken from a voice that is still sounding. Resetting its
    // phase or analog state there would make the output jump, so outside restart mode nothing is
    // touched.
    osc->startVoice(5, true);
    EXPECT_FALSE(osc->restartRequested(5));
    EXPECT_FLOAT_EQ(phase(0, 5), 0.4f);
}

TEST_F(Oscillators, RestartModeStartsVoicesAtTheStartPhase) {
    select(0, 85);
    osc->setPhaseRange(0, true);
    select(1, 2);
    osc->restartPhases(true);
    // Entering restart mode notes that a random draw is owed; it is made when the mode is left.
    EXPECT_EQ(osc->randomizePending, 1);
    for (int32_t i = 0; i < 3; ++i)
        osc->setStartPhase(i, 0.75f);
    // Lane 62 lies in a group no voice sounded in when the kind was selected.
    for (int32_t lane : {6, 62}) {
        // The start phase 0.75 is given in the 0 to 1 range and converted for each oscillator:
        // oscillator 0 plays a special kind and starts at -0.25, oscillator 1 plays a wavetable
        // and starts at 0.75.
        osc->startVoice(lane, true);
        EXPECT_FLOAT_EQ(phase(0, lane), -0.25f) << lane;
        EXPECT_FLOAT_EQ(phase(1, lane), 0.75f) << lane;
        EXPECT_TRUE(osc->restartRequested(lane)) << "restart mode takes stolen lanes too";
    }
}

TEST_F(Oscillators, RandomPhasesAreDrawnOnceAfterRestartModeIntoTheLanesAboveTheSoundingVoices) {
    select(0, 85);
    osc->setPhaseRange(0, true);
    osc->restartPhases(false);
    const float before = phase(1, 3);
    EXPECT_FLOAT_EQ(phase(1, 3), before) << "nothing pending: nothing drawn";
    // Two modules with one seed, five voices sounding in one of them.
    auto twin = std::make_unique<WavetableOSC>(engine.randomSeeds);
    TEST::OscillatorLaneStore twinStore;
    twinStore.attachTo(*twin);
    twin->attach(&engine);
    twin->setWavetable(0, 85, false, true);
    twin->controlUpdate();
    twin->setPhaseRange(0, true);
    for (WavetableOSC* m : {osc.get(), twin.get()}) {
        m->restartPhases(true);
        // The seed is set after restart mode is entered, immediately before the values are
        // recorded, so that both draws begin from the same state.
        m->seed = 12345;
    }
    float held[3][5];
    uint32_t heldGenerator[5];
    // Lanes 0 to 4 are recorded because they count as sounding below. Their phases and generators
    // must come through the draw unchanged.
    for (int32_t lane = 0; lane < 5; ++lane) {
        for (int32_t i = 0; i < 3; ++i)
            held[i][lane] = phase(i, lane);
        heldGenerator[lane] = generator(2, lane, 1);
    }
    engine.voiceCount.store(5);
    osc->restartPhases(false);
    // With no voice sounding the twin writes its draw to all 64 lanes. For lanes 5 and up to
    // match, the first module must use up random values for the lanes it skips as well.
    engine.voiceCount.store(0);
    twin->restartPhases(false);
    EXPECT_NE(osc->seed, 12345u) << "the seed moves on";
    EXPECT_EQ(osc->randomizePending, 0);
    bool anyDifferent = false;
    for (int32_t lane = 0; lane < 64; ++lane) {
        for (int32_t i = 0; i < 3; ++i) {
            const float drawn = twinStore.lanes(i, lane).phase.lane(lane % 4);
            if (lane < 5) {
                EXPECT_EQ(phase(i, lane), held[i][lane]) << "a sounding voice does not jump: " << lane;
            } else {
                EXPECT_EQ(phase(i, lane), drawn) << "the draw does not depend on the voice count: " << lane;
            }
        }
        if (lane < 5) {
            EXPECT_EQ(generator(2, lane, 1), heldGenerator[lane]);
        }
        // Guards against a draw that gives all lanes one value, which the range checks below would
        // accept.
        anyDifferent = anyDifferent || phase(2, lane) != phase(2, (lane + 1) % 64);
        EXPECT_GE(phase(1, lane), 0.0f);
        EXPECT_LT(phase(1, lane), 1.0f);
        // Oscillator 0 plays a special kind, so its draw must land in the range around zero;
        // oscillator 1 keeps 0 to 1.
        EXPECT_GE(phase(0, lane), -0.5f);
        EXPECT_LE(phase(0, lane), 0.5f);
    }
    EXPECT_TRUE(anyDifferent);
}

TEST_F(Oscillators, DriftStepsTheGeneratorsOfTheOnOscillatorsInUse) {
    osc->driftPeriod = 3;
    engine.sourceOff[1] = 1;
    osc->setSampleRate();
    // This is a copy, not a reference, because the next steps overwrite the group and the old
    // states are needed to work out the expected ones.
    const OscillatorLanes before = group(0, 5);
    const uint32_t inactive = generator(0, 40, 0);
    const uint32_t off = generator(1, 0, 0);
    const float sum = before.driftA.lane(1) + before.driftB.lane(1);
    // A rate change sets a short wait: the first call passes without a step and the second steps,
    // whatever the period is.
    osc->refreshDrift();
    EXPECT_EQ(generator(0, 5, 0), static_cast<uint32_t>(before.drift[0].lane(1)))
        << "not at the first step after a rate change";
    osc->refreshDrift();
    const uint32_t a = Lcg::step(static_cast<uint32_t>(before.drift[0].lane(1)));
    const uint32_t b = Lcg::step(static_cast<uint32_t>(before.drift[1].lane(1)));
    EXPECT_EQ(generator(0, 5, 0), a) << "the second step after a rate change";
    EXPECT_EQ(generator(0, 5, 1), b);
    // The first part becomes the sum of both new draws, and the second part takes up the
    // difference to the old total. With an old total of 0.001 and a new first part of 0.003 the
    // second part is -0.002, so the pitch does not jump.
    EXPECT_FLOAT_EQ(group(0, 5).driftA.lane(1), (static_cast<float>(static_cast<int32_t>(a)) +
                                                 static_cast<float>(static_cast<int32_t>(b))) *
                                                    1.164e-12f);
    EXPECT_NEAR(driftOf(0, 5), sum, 1e-9f) << "the pitch is continuous at the step";
    EXPECT_EQ(generator(0, 40, 0), inactive) << "a group no voice sounds in";
    EXPECT_EQ(generator(1, 0, 0), off) << "an oscillator that is off";
    // The countdown is reloaded with the period at each step, so period 3 means three calls that
    // wait and a fourth that steps.
    EXPECT_EQ(osc->driftCountdown, 3);
    for (int step = 0; step < 3; ++step)
        osc->refreshDrift();
    EXPECT_EQ(generator(0, 5, 0), a) << "the period's steps wait";
    osc->refreshDrift();
    EXPECT_EQ(generator(0, 5, 0), Lcg::step(a)) << "a period later";
    osc->driftPeriod = 0;
    osc->setSampleRate();
    for (int step = 0; step < 3; ++step)
        osc->refreshDrift();
    // Of the three calls after the rate change the first waits and two step, which takes the state
    // from one step past a to three.
    EXPECT_EQ(generator(0, 5, 0), Lcg::step(Lcg::step(Lcg::step(a)))) << "period 0: every step";
}

TEST_F(Oscillators, RestartModeClearsEveryLanesDriftAndHoldsIt) {
    osc->driftPeriod = 0;
    osc->setSampleRate();
    float anyOffset = 0.0f;
    for (int32_t lane = 0; lane < 64; ++lane)
        anyOffset = std::max(anyOffset, std::fabs(driftOf(2, lane)));
    EXPECT_GT(anyOffset, 0.0f) << "outside restart mode every lane drifts";
    // Entering restart mode zeroes the drift of every lane at once, sounding or not, so voices
    // started from one phase stay together.
    osc->restartPhases(true);
    const uint32_t state = generator(2, 7, 0);
    // With period 0 these calls would step the generators outside restart mode, so an unchanged
    // state shows that the drift is held.
    for (int step = 0; step < 4; ++step)
        osc->refreshDrift();
    EXPECT_EQ(generator(2, 7, 0), state) << "the generators stand still";
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t lane = 0; lane < 64; ++lane) {
            EXPECT_EQ(group(i, lane).driftA.lane(lane % 4), 0.0f) << i << " " << lane;
            EXPECT_EQ(group(i, lane).driftB.lane(lane % 4), 0.0f) << i << " " << lane;
        }
    // Leaving restart mode with three voices sounding: they stay in tune, the lanes above them take
    // the draw's offsets.
    engine.voiceCount.store(3);
    // The sounding lanes 0 to 2 keep zero drift, since a new offset would shift their pitch in the
    // middle of a note.
    osc->restartPhases(false);
    for (int32_t lane = 0; lane < 64; ++lane) {
        if (lane < 3) {
            EXPECT_EQ(driftOf(1, lane), 0.0f) << lane;
        } else {
            EXPECT_EQ(group(1, lane).driftA.lane(lane % 4), signedDraw(generator(1, lane, 0))) << lane;
            EXPECT_EQ(group(1, lane).driftB.lane(lane % 4), signedDraw(generator(1, lane, 1))) << lane;
        }
    }
    osc->refreshDrift();
    osc->refreshDrift();
    EXPECT_NE(generator(2, 7, 0), state) << "and the drift runs again";
}

TEST_F(Oscillators, MovingAVoiceTakesItsLaneAlong) {
    for (int32_t i = 0; i < 3; ++i) {
        // Adding i gives each oscillator values of its own, so mixing up oscillators in the move
        // would show.
        setPhase(i, 2, 0.2f + i);
        setPhase(i, 5, 0.5f + i);
        setLane(group(i, 2).phaseModInput, 2, 7.0f);
        setLane(group(i, 5).phaseModInput, 1, 9.0f);
        setLane(group(i, 5).ringModInput, 1, 0.5f);
        setLane(group(i, 5).previousOutput, 1, 0.125f);
    }
    const uint32_t stateOf2 = generator(0, 2, 0);
    const uint32_t stateOf5 = generator(0, 5, 0);
    // The target lane comes first: voice 5 moves to lane 2. Phases and generators are exchanged
    // while the other fields are copied over. A plain copy would leave both lanes with one
    // generator state and so with the same drift from then on.
    osc->copyVoice(2, 5);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(phase(i, 2), 0.5f + i);
        EXPECT_FLOAT_EQ(phase(i, 5), 0.2f + i) << "the lane left behind keeps a phase of its own";
        EXPECT_EQ(group(i, 2).phaseModInput.lane(2), 9.0f);
        EXPECT_EQ(group(i, 2).ringModInput.lane(2), 0.5f);
        EXPECT_EQ(group(i, 2).previousOutput.lane(2), 0.125f);
        EXPECT_EQ(group(i, 5).phaseModInput.lane(1), 9.0f) << "the moved-from lane keeps its inputs";
    }
    EXPECT_EQ(generator(0, 2, 0), stateOf5);
    EXPECT_EQ(generator(0, 5, 0), stateOf2);
}

TEST_F(Oscillators, AGroupComingIntoUseAndAResetClearTheSignalMemoriesButKeepThePhases) {
    for (int32_t lane : {8, 12, 40})
        for (int32_t i = 0; i < 3; ++i) {
            setPhase(i, lane, 0.375f);
            group(i, lane).previousOutput = 0.5f;
            group(i, lane).slavePhase = 0.25f;
            group(i, lane).previousPhaseModulation = 2.5f;
            group(i, lane).driftB = 0.001f;
        }
    // Group 2 holds lanes 8 to 11. Signal memories and the second drift part are cleared so that
    // nothing of an earlier voice is heard, while the phase stays, as it may be a random draw.
    osc->startGroup(2);
    EXPECT_EQ(group(1, 8).previousOutput.lane(3), 0.0f);
    EXPECT_EQ(group(1, 8).slavePhase.lane(0), 0.0f);
    EXPECT_EQ(group(2, 8).previousPhaseModulation.lane(1), 0.0f);
    EXPECT_EQ(group(0, 8).driftB.lane(2), 0.0f);
    EXPECT_EQ(phase(0, 8), 0.375f);
    EXPECT_EQ(group(0, 12).previousOutput.lane(0), 0.5f) << "another group";
    // A reset also drops restart requests that have not been carried out yet, and it clears groups
    // in which no voice sounds, such as the one with lane 40.
    osc->requestRestart(13);
    osc->reset();
    EXPECT_FALSE(osc->restartRequested(13));
    for (int32_t lane : {12, 40}) {
        EXPECT_EQ(group(2, lane).previousOutput.lane(0), 0.0f) << lane;
        EXPECT_EQ(group(2, lane).slavePhase.lane(0), 0.0f) << lane;
        EXPECT_EQ(phase(2, lane), 0.375f) << lane;
    }
}

TEST_F(Oscillators, AWavetableSetsTheTableAndTheTuning) {
    select(0, 3);
    EXPECT_EQ(o(0).table, TEST::FakeTables::wavetables[3]->header());
    EXPECT_EQ(engine.oscillatorTuning[0].lane(2), 3.0f / 8.0f);
    // A selection whose table is not loaded keeps the previous table, so the kernels never lose
    // the one they read.
    select(0, 40); // not loaded: the table stays
    EXPECT_EQ(o(0).table, TEST::FakeTables::wavetables[3]->header());
    // Set before the selection, because the tuning is written when the wavetable is applied. With
    // the flag set the tuning stays 0 although the table itself changes.
    o(1).ignoreCoarseTune = 1;
    select(1, 2);
    EXPECT_EQ(o(1).table, TEST::FakeTables::wavetables[2]->header());
    EXPECT_EQ(engine.oscillatorTuning[1].lane(0), 0.0f);
}

// The shape the kernels read is written by the module whenever what it stands for changes: the
// table, the kernel kind's flags, the position modulation and the kernel mode, whose change moves the
// phases into its range and restarts the analog state of the lanes in use.
TEST_F(Oscillators, TheShapeFollowsEveryChangeOfItsInputs) {
    OscillatorShape shapes[3];
    for (int32_t i = 0; i < 3; ++i)
        osc->attachShape(i, &shapes[i]);
    // Attaching fills the shape at once, without waiting for the next change.
    EXPECT_EQ(shapes[0].table, o(0).table);
    select(0, 3);
    EXPECT_EQ(shapes[0].table, TEST::FakeTables::wavetables[3]->header());
    osc->setMode(0, WavetableOSC::modeFormant, false);
    osc->controlUpdate();
    EXPECT_EQ(shapes[0].flags, OscillatorShape::formantFlag);
    osc->setPositionModulated(0, true);
    EXPECT_EQ(shapes[0].audioRatePosition, 1);
    osc->setPositionModulated(0, false);
    EXPECT_EQ(shapes[0].audioRatePosition, 0);

    engine.voiceCount.store(5);
    // Clears requests left by the earlier selections, so that those checked below come from the
    // change of kind.
    osc->prepareStartedLanes();
    setPhase(0, 0, 0.75f);
    select(0, 85); // -2
    EXPECT_EQ(shapes[0].mode, OscillatorShape::modePulseSaw);
    // With a shape attached the selection moves the phases itself; no call to setPhaseRange is
    // needed.
    EXPECT_FLOAT_EQ(phase(0, 0), -0.25f);
    // Five voices sound, so lanes 0 to 4 are asked to restart. Lane 5 shares a group with lane 4
    // and still gets no request: the limit is the voice count, not the group.
    EXPECT_TRUE(osc->restartRequested(4));
    EXPECT_FALSE(osc->restartRequested(5)) << "no voice in this lane";
    osc->prepareStartedLanes();
    select(0, 90); // -7: another analog shape, the phases stay in range
    EXPECT_EQ(shapes[0].mode, OscillatorShape::modeSynced);
    EXPECT_FLOAT_EQ(phase(0, 0), -0.25f);
    EXPECT_TRUE(osc->restartRequested(0)) << "another analog shape restarts the lanes in use too";
    osc->prepareStartedLanes();
    select(0, 2);
    EXPECT_EQ(shapes[0].mode, OscillatorShape::modeWavetable);
    EXPECT_EQ(shapes[0].table, TEST::FakeTables::wavetables[2]->header());
    EXPECT_FLOAT_EQ(phase(0, 0), 0.75f);
    EXPECT_EQ(shapes[1].table, o(1).table) << "the other oscillators' shapes stay theirs";
    EXPECT_EQ(shapes[1].mode, OscillatorShape::modeWavetable);
}

TEST_F(Oscillators, AModeChangeSetsTheKernelKindAndItsOffsets) {
    select(0, 2);
    struct Case {
        int32_t mode, kind, offset;
    };
    for (const Case& c : {Case{1, 1, -16}, Case{5, 4, 0}, Case{2, 2, -32}, Case{3, 2, -32}}) {
        // 9 is a marker that has to be cleared. The last case goes from mode 2 to 3 with the kind
        // still 2, so the position must be reset on a change of mode and not just on a change of
        // kind.
        o(0).modeOffsetPosition = 9;
        osc->setMode(0, c.mode, false);
        osc->controlUpdate();
        EXPECT_EQ(o(0).appliedKernelKind, c.kind);
        EXPECT_EQ(o(0).modeOffset, c.offset);
        EXPECT_EQ(o(0).modeOffsetPosition, 0);
    }
}

TEST_F(Oscillators, PositionAndIntensityReReadTheirBaseValues) {
    // The values are written straight into the instrument without notifying the module, so they
    // can reach the slots only if the selection reads them again.
    instrument.values[9] = 0.625f;
    instrument.values[10] = 0.25f;
    select(0, 2);
    EXPECT_EQ(o(0).position.base[0].load(), 0.625f);
    EXPECT_EQ(o(0).intensity.base[0].load(), 0.25f);
}

// Section records ---------------------------------------------------------------------------------------

class OscillatorSection : public Oscillators {
protected:
    OscillatorSection() {
        for (int32_t i = 0; i < 3; ++i) {
            // The amp slots belong to the fixture and not to the oscillator module; the section
            // calls receive them as pointers. Every module in a test therefore reads and writes
            // the same three.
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
    // This comparison fixes the byte order: pitch, position, intensity, amp, then mode and id. The
    // id is stored in its converted form, -3 for parameter 86, so a reader must not convert it
    // again.
    for (int32_t i = 0; i < 3; ++i) {
        o(i).pitch.writeState(expected.stream);
        o(i).position.writeState(expected.stream);
        o(i).intensity.writeState(expected.stream);
        amp[i].writeState(expected.stream);
        expected.stream.writeInt32(o(i).mode.load());
        expected.stream.writeInt32(o(i).wavetableId.load());
    }
    EXPECT_EQ(written(*osc), expected.bytes());
}

TEST_F(OscillatorSection, ReadOnTheAudioThreadAppliesAtOnce) {
    configure(*osc);
    const std::vector<uint8_t> bytes = written(*osc);
    auto other = std::make_unique<WavetableOSC>(engine.randomSeeds);
    other->attach(&engine);
    // The amp slot is shared, so it is set back first; finding 4 in it afterwards shows that the
    // read restored it.
    amp[1].setSlotSource(0, -1);
    TEST::ReadStream in(bytes);
    // With the audio origin no controlUpdate follows: slots, ranges, kernel kind and applied ids
    // must be in place when the call returns.
    ASSERT_TRUE(other->readOscillatorSection(in.stream, originAudio, ampSlots));
    EXPECT_EQ(written(*other), bytes);
    EXPECT_EQ(other->oscillators[1].appliedWavetableId, -3);
    EXPECT_EQ(rangeOf(other->oscillators[1].position), (Range{-0.5f, 1, -0.5f, 0.5f}));
    EXPECT_EQ(rangeOf(other->oscillators[0].intensity), (Range{-1, 2, -1, 1}));
    EXPECT_EQ(other->oscillators[2].appliedKernelKind, 4);
    EXPECT_EQ(amp[1].slotSource[0].load(), 4);
    EXPECT_TRUE(instrument.refreshBits() & refreshModulation);
}

TEST_F(OscillatorSection, ReadFromAnotherThreadCrossesInABlock) {
    configure(*osc);
    const std::vector<uint8_t> bytes = written(*osc);
    auto other = std::make_unique<WavetableOSC>(engine.randomSeeds);
    other->attach(&engine);
    // Taken before the read to show that a new module writes different bytes; otherwise the later
    // comparisons would hold without anything having been read.
    const std::vector<uint8_t> before = written(*other);
    TEST::ReadStream in(bytes);
    ASSERT_TRUE(other->readOscillatorSection(in.stream, originUserInterface, ampSlots));
    EXPECT_EQ(other->oscillators[0].pitch.slotSource[0].load(), -1) << "live slots wait for the audio thread";
    // Until the block is taken over, a write must store the pending state and not the live slots,
    // or saving right after loading would bring back the old settings.
    EXPECT_EQ(written(*other), bytes) << "a pending block is what a write stores";
    EXPECT_TRUE(other->changed.load() & WavetableOSC::applyNow);
    EXPECT_TRUE(other->controlUpdate());
    EXPECT_EQ(other->oscillators[0].pitch.slotSource[0].load(), 2);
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
    // Taking over the block replaces the slot state, so the ranges of kind -3 have to be put back
    // afterwards even though the selection itself did not change.
    osc->controlUpdate();
    EXPECT_EQ(rangeOf(o(0).position), (Range{-0.5f, 1, -0.5f, 0.5f}));
}

TEST_F(OscillatorSection, AnAudioThreadReadDiscardsPendingBlocks) {
    configure(*osc);
    const std::vector<uint8_t> loaded = written(*osc);
    auto other = std::make_unique<WavetableOSC>(engine.randomSeeds);
    other->attach(&engine);
    other->oscillators[0].pitch.setSlotSource(1, 7);
    const std::vector<uint8_t> edited = written(*other);
    TEST::ReadStream first(edited);
    // Leaves a pending block in which slot 1 of the pitch has source 7. If the audio read below
    // did not discard it, the next controlUpdate would put it over the loaded section.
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
    // The section ends with the mode and the id of the last oscillator, four bytes each, so
    // cutting six removes the whole id and half of the mode.
    bytes.resize(bytes.size() - 6);
    auto other = std::make_unique<WavetableOSC>(engine.randomSeeds);
    other->attach(&engine);
    TEST::ReadStream audio(bytes);
    EXPECT_FALSE(other->readOscillatorSection(audio.stream, originAudio, ampSlots));
    EXPECT_EQ(other->oscillators[2].wavetableId.load(), 0) << "a cut-off id is not taken";
    TEST::ReadStream producer(bytes);
    // The producer path must report the cut as well, and it gets a stream of its own because the
    // first one has already been read.
    EXPECT_FALSE(other->readOscillatorSection(producer.stream, originUserInterface, ampSlots));
}

} // namespace
} // namespace OV::HALVION
