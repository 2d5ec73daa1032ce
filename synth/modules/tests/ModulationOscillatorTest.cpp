// Modulation oscillator: routing of its four destinations onto the lane store and their release, the
// on/off switch, the -3 kind without a position, its phases and its record.
#include "synth/modules/ModulationOscillator_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"

#include <gtest/gtest.h>

#include <memory>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;

// Wires a modulation oscillator to three wavetable oscillators and two filters over shared lane
// stores, then checks where its output is sent. A setter only records a selection and a pending
// flag; controlUpdate takes it over into applied, and routeLanes then moves each group's
// destination pointers and updates bound. A destination points either at a target's input or at
// the group's own dummy, and a target that is let go gets its input's resting value back. The
// later tests cover phases, voice copies, the editor page and the saved record.
class ModOsc : public TEST::VoiceModuleTest {
public:
    ModOsc() {
        engine.oscillators = osc.get();
        engine.filterPack = filters.get();
        engine.modulationOscillator = &mod;
        lanes.attachTo(*osc);
        osc->attach(&engine);
        store.attachTo(*filters);
        filters->attach(&engine);
        lanes.attachTo(mod);
        mod.init(&engine);
        // Wiring may itself ask for refreshes; clearing them here lets a test see just the bits
        // its own calls raise.
        instrument.clearRefresh();
    }
    // Applies the pending routing as the control tick does, then points the lanes by it as the
    // coefficient stage does.
    bool tick() {
        // The result is true when this update switches the oscillator back on, and false for a
        // switch to off or a mere change of selection.
        const bool on = mod.controlUpdate();
        mod.routeLanes();
        return on;
    }
    // The render's destination of a kind (phase 0, position 1, ring 2, filter FM 3).
    static int32_t destinationOf(int32_t kind) {
        // Kinds and render slots are numbered differently: ring is kind 0 but slot 2, phase is
        // kind 1 but slot 0, position is kind 2 but slot 1. Only filter FM has 3 in both, so a
        // kind must not index destination directly.
        switch (kind) {
        case ModulationOscillator::phaseModulation:
            return 0;
        case ModulationOscillator::positionModulation:
            return 1;
        case ModulationOscillator::ringModulation:
            return 2;
        default:
            return 3;
        }
    }
    // Every group's destination of a kind, and whether they all point at `want(group)`.
    template <class Want> bool allPointAt(int32_t kind, Want want) {
        // Compares addresses, not values, so a pointer into the wrong group fails even where the
        // contents are equal.
        for (int32_t g = 0; g < 16; ++g)
            if (lanes.groups[g].modulation.destination[destinationOf(kind)] != want(g)) return false;
        return true;
    }
    bool allDummy(int32_t kind) {
        return allPointAt(
            kind, [&](int32_t g) { return &lanes.groups[g].modulation.dummyTarget[destinationOf(kind)]; });
    }
    OscillatorLanes& oscLanes(int32_t i, int32_t g) { return lanes.groups[g].oscillators[i]; }
    ModulationOscillatorLanes& modLanes(int32_t g) { return lanes.groups[g].modulation; }

    // The stores are declared before the modules that hold views into them, so they are destroyed
    // after those modules.
    TEST::OscillatorLaneStore lanes;
    std::unique_ptr<WavetableOSC> osc = std::make_unique<WavetableOSC>(engine.randomSeeds);
    TEST::FilterLaneStore store;
    std::unique_ptr<FilterPack> filters = std::make_unique<FilterPack>();
    ModulationOscillator mod{engine.randomSeeds};
};

TEST_F(ModOsc, InitLeavesEveryDestinationUnboundAndDrawsEveryLanesPhase) {
    for (int32_t kind = 0; kind < 4; ++kind) {
        EXPECT_TRUE(allDummy(kind)) << kind;
        EXPECT_EQ(mod.bound[kind], -1);
    }
    for (int32_t g = 0; g < 16; ++g)
        for (int32_t k = 0; k < 4; ++k) {
            // Drawn phases lie in the half-open range from 0 to 1, unlike a set phase offset,
            // which can be negative.
            EXPECT_GE(modLanes(g).phase.lane(k), 0.0f);
            EXPECT_LT(modLanes(g).phase.lane(k), 1.0f);
        }
    EXPECT_NE(modLanes(0).phase.lane(0), modLanes(0).phase.lane(1)) << "also below the voice count";
    EXPECT_EQ(mod.restartPending, 0);
}

TEST_F(ModOsc, EachKindBindsToItsTargetsInput) {
    struct Case {
        int32_t kind, source;
        Float4* (*input)(ModOsc&, int32_t source, int32_t group);
    };
    // The lambdas capture nothing, so they convert to plain function pointers and get the fixture
    // as an argument. The filter store is addressed by voice, hence 4 * g for the first voice of
    // group g.
    const Case cases[] = {
        {ModulationOscillator::ringModulation, 1,
         [](ModOsc& t, int32_t s, int32_t g) { return &t.oscLanes(s, g).ringModInput; }},
        {ModulationOscillator::phaseModulation, 2,
         [](ModOsc& t, int32_t s, int32_t g) { return &t.oscLanes(s, g).phaseModInput; }},
        {ModulationOscillator::positionModulation, 0,
         [](ModOsc& t, int32_t s, int32_t g) { return &t.oscLanes(s, g).positionModInput; }},
        {ModulationOscillator::filterModulation, 1,
         [](ModOsc& t, int32_t s, int32_t g) { return &t.store.lanes(s, 4 * g).fm; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(mod.setSelection(c.kind, c.source));
        // An exact match holds on each round because controlUpdate has consumed the previous
        // kind's flag.
        EXPECT_EQ(mod.pendingFlags.load(), 1u << c.kind);
        EXPECT_FALSE(mod.controlUpdate()) << "no on/off change";
        EXPECT_TRUE(allDummy(c.kind)) << "the lanes move at the coefficient stage";
        mod.routeLanes();
        EXPECT_TRUE(allPointAt(c.kind, [&](int32_t g) { return c.input(*this, c.source, g); })) << c.kind;
        // applied is the selection taken over by the control update, bound is the target the lanes
        // really point at; they differ while the oscillator is off or the target has no position.
        EXPECT_EQ(mod.applied[c.kind], c.source);
        EXPECT_EQ(mod.bound[c.kind], c.source);
    }
    EXPECT_EQ(osc->oscillators[0].positionModulated, 1);
    EXPECT_EQ(instrument.refreshBits(), refreshSettings);
}

TEST_F(ModOsc, ReleasingARingSourceRestoresItsInput) {
    mod.setRingModSource(2);
    tick();
    // Stands for what rendering leaves behind in the input; the release has to overwrite it in all
    // 16 groups.
    for (int32_t g = 0; g < 16; ++g)
        oscLanes(2, g).ringModInput = 0.25f;
    mod.setRingModSource(-1);
    tick();
    for (int32_t g = 0; g < 16; ++g)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(oscLanes(2, g).ringModInput.lane(k), 1.0f);
    EXPECT_TRUE(allDummy(ModulationOscillator::ringModulation));
}

TEST_F(ModOsc, ReleasingAPhaseSourceLeavesNoJumpForTheAnalogShapes) {
    mod.setPhaseSource(1);
    tick();
    // The shapes follow the input's change: 2.75 -> 2 is a step of -0.75 they must not hear.
    oscLanes(1, 4).phaseModInput = 2.75f;
    // Input minus previous is 2.75 - 2.5 = 0.25. The release moves both down by 0.75, to 2.0 and
    // 1.75, and the difference is still 0.25.
    oscLanes(1, 4).previousPhaseModulation = 2.5f;
    mod.setPhaseSource(-1);
    tick();
    EXPECT_EQ(oscLanes(1, 4).phaseModInput.lane(0), 2.0f);
    EXPECT_EQ(oscLanes(1, 4).previousPhaseModulation.lane(0), 1.75f)
        << "the change since the last sample stays";
}

TEST_F(ModOsc, MovingATargetReleasesTheFormerOne) {
    mod.setPositionSource(1);
    tick();
    oscLanes(1, 3).positionModInput = 0.5f;
    mod.setFilterFmTarget(0);
    tick();
    store.lanes(0, 4 * 2).fm = 0.5f;
    // Both targets move straight from one to another, without a selection of -1 in between, so the
    // release has to come from the rebinding itself.
    mod.setPositionSource(2);
    mod.setFilterFmTarget(1);
    tick();
    EXPECT_EQ(oscLanes(1, 3).positionModInput.lane(2), 0.0f);
    EXPECT_EQ(osc->oscillators[1].positionModulated, 0);
    EXPECT_EQ(osc->oscillators[2].positionModulated, 1);
    EXPECT_EQ(store.lanes(0, 4 * 2).fm.lane(0), 0.0f);
    EXPECT_EQ(modLanes(5).destination[3], &store.lanes(1, 4 * 5).fm);
    EXPECT_EQ(modLanes(5).destination[1], &oscLanes(2, 5).positionModInput);
    // Position target 2 stands second and filter 1 fourth, the same places as in destination; ring
    // and phase have no target.
    EXPECT_EQ(mod.routedLanes(), (ModulationRouting{-1, 2, -1, 1}));
}

TEST_F(ModOsc, SwitchingOffKeepsTheSelectionsAndOnRebindsThem) {
    mod.setRingModSource(0);
    mod.setPhaseSource(1);
    tick();
    mod.setOffRequest(true);
    EXPECT_EQ(mod.pendingFlags.load(), ModulationOscillator::onOffChanged);
    oscLanes(0, 0).ringModInput = 0.0f;
    EXPECT_FALSE(tick());
    EXPECT_EQ(mod.off, 1);
    EXPECT_TRUE(allDummy(ModulationOscillator::ringModulation));
    EXPECT_TRUE(allDummy(ModulationOscillator::phaseModulation));
    EXPECT_EQ(oscLanes(0, 0).ringModInput.lane(3), 1.0f);
    // The applied selection outlives the switch, since it is what the return to on binds again.
    EXPECT_EQ(mod.applied[ModulationOscillator::ringModulation], 0);
    EXPECT_EQ(mod.bound[ModulationOscillator::ringModulation], -1);
    // A selection made while off is only remembered.
    mod.setFilterFmTarget(1);
    tick();
    EXPECT_TRUE(allDummy(ModulationOscillator::filterModulation));
    EXPECT_EQ(mod.applied[ModulationOscillator::filterModulation], 1);
    EXPECT_EQ(mod.bound[ModulationOscillator::filterModulation], -1);
    // No selection is made here, so the three bindings checked below can come only from the
    // remembered ones, including the filter target chosen while off.
    mod.setOffRequest(false);
    EXPECT_TRUE(tick());
    EXPECT_EQ(mod.bound[ModulationOscillator::filterModulation], 1);
    EXPECT_EQ(mod.bound[ModulationOscillator::phaseModulation], 1);
    EXPECT_EQ(modLanes(9).destination[2], &oscLanes(0, 9).ringModInput);
    EXPECT_EQ(modLanes(9).destination[0], &oscLanes(1, 9).phaseModInput);
    EXPECT_EQ(modLanes(9).destination[3], &store.lanes(1, 4 * 9).fm);
}

TEST_F(ModOsc, AKindWithoutPositionTakesNoPositionTarget) {
    mod.setPositionSource(0);
    tick();
    // The selection stays at oscillator 0 throughout; only the target's ability to take a position
    // changes, so the binding has to go and come back without another setPositionSource.
    osc->setWavetable(0, 86, false, true); // -3
    osc->controlUpdate();                  // tells the modulation oscillator
    // The modulation oscillator's own controlUpdate is not called: the oscillators' update has
    // already passed the change on, and only the pointers remain to be moved.
    mod.routeLanes();
    EXPECT_TRUE(allDummy(ModulationOscillator::positionModulation));
    EXPECT_EQ(osc->oscillators[0].positionModulated, 0);
    EXPECT_EQ(mod.applied[ModulationOscillator::positionModulation], 0);
    EXPECT_EQ(mod.bound[ModulationOscillator::positionModulation], -1);
    osc->setWavetable(0, 1, false, true);
    osc->controlUpdate();
    mod.routeLanes();
    EXPECT_EQ(mod.bound[ModulationOscillator::positionModulation], 0);
    EXPECT_EQ(modLanes(0).destination[1], &oscLanes(0, 0).positionModInput);
    EXPECT_EQ(osc->oscillators[0].positionModulated, 1);
}

TEST_F(ModOsc, SelectionsOutsideTheTargetsMeanNone) {
    mod.setRingModSource(1);
    tick();
    // Oscillators are numbered 0 to 2, so 3 is stored as -1. The setter returns true because the
    // selection changed from 1, while the filter call below changes nothing and returns false.
    EXPECT_TRUE(mod.setRingModSource(3));
    EXPECT_EQ(mod.selection[ModulationOscillator::ringModulation].load(), -1);
    EXPECT_FALSE(mod.setFilterFmTarget(2)) << "none already";
    tick();
    EXPECT_TRUE(allDummy(ModulationOscillator::ringModulation));
    // Only kinds 0 to 3 exist, so kind 7 is refused.
    EXPECT_FALSE(mod.setSelection(7, 0));
}

TEST_F(ModOsc, Phases) {
    // Offsets above one half are moved down a whole turn, 0.75 - 1 = -0.25, while exactly 0.5
    // stays as it is.
    mod.setPhase(0.75f);
    EXPECT_FLOAT_EQ(mod.phaseOffset.load(), -0.25f);
    mod.setPhase(0.5f);
    EXPECT_FLOAT_EQ(mod.phaseOffset.load(), 0.5f);
    mod.setPhase(0.75f);

    mod.restartPhases(true);
    // The lanes fall in groups 0, 3, 5 and 15, and two of them lie above the 16 sounding voices.
    for (int32_t lane : {0, 13, 20, 63}) {
        mod.startVoice(lane);
        EXPECT_FLOAT_EQ(modLanes(lane / 4).phase.lane(lane % 4), -0.25f) << lane;
    }
    // The draw goes into the lanes above the sounding voices (16 in the fixture's engine).
    const uint32_t seed = mod.seed;
    mod.restartPhases(false);
    EXPECT_NE(mod.seed, seed);
    EXPECT_EQ(mod.restartPending, 0);
    // Group 3, lane 1 is voice 13, below 16, so it keeps the phase it was started with; group 5,
    // lane 0 is voice 20 and gets a drawn one.
    EXPECT_FLOAT_EQ(modLanes(3).phase.lane(1), -0.25f) << "a sounding voice does not jump";
    const float drawn = modLanes(5).phase.lane(0);
    EXPECT_NE(drawn, -0.25f);
    mod.startVoice(20);
    EXPECT_EQ(modLanes(5).phase.lane(0), drawn) << "a starting voice keeps its lane's phase";

    setLane(modLanes(0).phase, 2, 0.125f);
    setLane(modLanes(1).phase, 1, 0.875f);
    setLane(modLanes(1).ringAmount, 1, 0.5f);
    // The destination comes first: voice 5 (group 1, lane 1) is copied to voice 2 (group 0, lane
    // 2). The two phases are exchanged, while the ring amount is copied.
    mod.copyVoice(2, 5);
    EXPECT_EQ(modLanes(0).phase.lane(2), 0.875f);
    EXPECT_EQ(modLanes(1).phase.lane(1), 0.125f) << "the lane left behind keeps a phase of its own";
    EXPECT_EQ(modLanes(0).ringAmount.lane(2), 0.5f);
}

TEST_F(ModOsc, TheEditorPageRefreshesTheModulationPanel) {
    mod.setEditorPage(2);
    EXPECT_EQ(mod.editorPage, 2);
    EXPECT_EQ(instrument.uiRefresh, ModulationOscillator::refreshEditorPage);
    instrument.clearRefresh();
    // Setting the page already shown must raise no refresh.
    mod.setEditorPage(2);
    EXPECT_EQ(instrument.refreshBits(), 0u);
}

TEST_F(ModOsc, RecordRoundTrip) {
    mod.setRingModSource(2);
    mod.setPositionSource(0);
    mod.setFilterFmTarget(1);
    TEST::WrittenStream out;
    ASSERT_TRUE(mod.writeState(out.stream));
    TEST::WrittenStream expected;
    // The record is a leading 1 followed by the four selections in kind order: ring 2, phase -1,
    // position 0, filter 1. No control update has run, so the selections are written, not the
    // applied values.
    for (int32_t v : {1, 2, -1, 0, 1})
        expected.stream.writeInt32(v);
    EXPECT_EQ(out.bytes(), expected.bytes());

    ModulationOscillator other{engine.randomSeeds};
    other.init(&engine);
    TEST::ReadStream in(out.bytes());
    ASSERT_TRUE(other.readState(in.stream));
    EXPECT_EQ(other.selection[0].load(), 2);
    EXPECT_EQ(other.selection[1].load(), -1);
    EXPECT_EQ(other.selection[2].load(), 0);
    EXPECT_EQ(other.selection[3].load(), 1);
    // Bits 0, 2 and 3 are raised for ring, position and filter. Phase was read as -1, which it
    // already was, so bit 1 stays clear.
    EXPECT_EQ(other.pendingFlags.load(), 0b1101u);

    std::vector<uint8_t> cut = out.bytes();
    // Losing one byte spoils only the last integer. The ring selection was still complete, yet it
    // must stay at -1, so reading has to succeed as a whole before anything is stored.
    cut.pop_back();
    ModulationOscillator third{engine.randomSeeds};
    third.init(&engine);
    TEST::ReadStream short_(cut);
    EXPECT_FALSE(third.readState(short_.stream));
    EXPECT_EQ(third.selection[0].load(), -1) << "a cut-off record changes nothing";
}

} // namespace
} // namespace OV::HALVION
