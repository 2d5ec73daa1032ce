// The step editors' edits and views through the instrument: each edit reaches the slot's sequencer of its
// kind and no other, the editor's settings refresh follows, the randomise draws keep their order, and
// the views show what was set.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "synth/instrument/tests/InstrumentFixture.h"

#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/params/RefreshFlag_HALVION.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::HALVION::TESTS {
namespace {

using Kind = EditorViews::StepSequencer;
using EditKind = StepEdit::Kind;

// Drives step edits through the instrument and reads the result back from its state snapshots,
// from the refresh flags and, in places, straight from the engine's sequencers. The tests edit
// slot 1 through one helper, which isolates the flags of that single edit, and take snapshots with
// the other. Where an edit must leave something alone, the test records the old value first and
// compares afterwards, so it does not depend on the fixture's defaults. The randomise tests also
// depend on a shared project generator, which has to be seeded immediately before the edit.
class InstrumentStepEdits : public HalvionInstrumentFixture {
protected:
    // The edit of slot 1, the refresh bits it raised on the editor's side.
    uint32_t edit(Kind kind, const StepEdit& change) {
        // Cleared first because the flags accumulate in the instrument; otherwise bits left by an
        // earlier edit would satisfy the caller's check.
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        instrument->editSteps(1, kind, change);
        return HalvionInstrumentTestProbe::uiRefreshFlags(*instrument);
    }
    StepSequencerState shown(Kind kind, int32_t slot = 1) {
        const std::optional<StepSequencerState> state = instrument->stepSequencerState(slot, kind);
        // A missing state records a failure but does not stop the test, so the fallback below
        // returns a default state rather than reading an empty optional.
        EXPECT_TRUE(state.has_value());
        return state.value_or(StepSequencerState{});
    }
};

TEST_F(InstrumentStepEdits, EachStepEditReachesItsSequencerOfTheSlotAndRefreshesTheEditorsSettings) {
    // Slots 0 and 2 lie on either side of slot 1, so an edit landing one slot off in either
    // direction can be noticed.
    const float neighbourValue = shown(Kind::stepper, 0).steps[5].value;
    const bool neighbourCrossfade = shown(Kind::performer, 2).steps[8].crossfade;
    // The performer's step 3 is switched off before the stepper's step 3 is switched on. With
    // opposite values, a stepper edit that also reached the performer would turn its step back on
    // and fail the check below.
    edit(Kind::performer, StepEdit::switchOf(EditKind::amp, 3, false));
    EXPECT_NE(edit(Kind::stepper, StepEdit::switchOf(EditKind::amp, 3, true)) & refreshSettings, 0u);
    EXPECT_NE(edit(Kind::stepper, StepEdit::switchOf(EditKind::glide, 4, true)) & refreshSettings, 0u);
    EXPECT_NE(edit(Kind::stepper, StepEdit::valueOf(5, 0.375f)) & refreshSettings, 0u);
    EXPECT_NE(edit(Kind::performer, StepEdit::levelOf(6, 1, 0.625f)) & refreshSettings, 0u);
    EXPECT_NE(edit(Kind::performer, StepEdit::shapeOf(7, 0, 9)) & refreshSettings, 0u);
    EXPECT_NE(edit(Kind::performer, StepEdit::switchOf(EditKind::crossfade, 8, true)) & refreshSettings, 0u);
    // Loaded last, yet the level, shape and crossfade set above are still expected afterwards, as
    // is the shape number 12 in the slot's state.
    EXPECT_NE(edit(Kind::performer, StepEdit::loadShapeOf(12)) & refreshSettings, 0u);

    const StepSequencerState stepper = shown(Kind::stepper);
    EXPECT_TRUE(stepper.steps[3].amp);
    EXPECT_TRUE(stepper.steps[4].glide);
    EXPECT_FLOAT_EQ(stepper.steps[5].value, 0.375f);
    const StepSequencerState performer = shown(Kind::performer);
    EXPECT_FALSE(performer.steps[3].amp) << "the stepper's amp is not the performer's";
    EXPECT_FLOAT_EQ(performer.steps[6].level[1], 0.625f);
    EXPECT_EQ(performer.steps[7].shape[0], 9);
    EXPECT_TRUE(performer.steps[8].crossfade);
    EXPECT_EQ(instrument->motionSlotState(1).performerShape, 12);

    // The engine's own sequencers hold the edits; the neighbouring slot's are untouched.
    EXPECT_FLOAT_EQ(HalvionInstrumentTestProbe::engine(*instrument).stepperMotion(1).stepValue[5].load(),
                    0.375f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).performerMotion(1).stepShape[7][0].load(), 9u);
    EXPECT_FLOAT_EQ(shown(Kind::stepper, 0).steps[5].value, neighbourValue);
    EXPECT_EQ(shown(Kind::performer, 2).steps[8].crossfade, neighbourCrossfade);
}

TEST_F(InstrumentStepEdits, ThePlayRangeAndTheStartStepFollowTheirEditsWithinTheSteps) {
    // Both ends are set explicitly, so the initial range does not matter. The performer's edit
    // then moves only the first step, giving 4 to 10 from 0 to 10.
    edit(Kind::stepper, StepEdit::stepOf(EditKind::rangeFirst, 0));
    edit(Kind::stepper, StepEdit::stepOf(EditKind::rangeLast, 10));
    edit(Kind::performer, StepEdit::stepOf(EditKind::rangeFirst, 4));
    MotionSlotState slot = instrument->motionSlotState(1);
    EXPECT_EQ(std::pair(slot.firstStep, slot.lastStep), std::pair(4, 10)) << "the range is the slot's";
    // Steps 4 to 10 span seven steps, and 9 to 15 is the last place seven steps fit among sixteen:
    // 9 + 6 = 15.
    edit(Kind::stepper, StepEdit::stepOf(EditKind::rangeMove, 12));
    slot = instrument->motionSlotState(1);
    EXPECT_EQ(std::pair(slot.firstStep, slot.lastStep), std::pair(9, 15)) << "moved with its length kept";
    // The two start steps, 11 and 13, differ and both lie inside the moved range 9 to 15, so a
    // start step shared by the sequencers would show in the last check.
    edit(Kind::stepper, StepEdit::stepOf(EditKind::startStep, 11));
    EXPECT_EQ(shown(Kind::stepper).startStep, 11);
    edit(Kind::performer, StepEdit::stepOf(EditKind::startStep, 13));
    EXPECT_EQ(shown(Kind::performer).startStep, 13);
    EXPECT_EQ(shown(Kind::stepper).startStep, 11) << "each sequencer has its own start step";
}

TEST_F(InstrumentStepEdits, RandomiseDrawsTheValuesThenTheGlidesFromTheProjectGenerator) {
    // The expected results come from making the same calls by hand. Order matters: all sixteen
    // values come before the first glide, so glides[0] comes from the seventeenth call, and
    // drawing value and glide step by step would give different results.
    OV::DSP::ProjectRandom::seed(7);
    float values[16];
    bool glides[16];
    for (float& v : values)
        v = OV::DSP::ProjectRandom::unit();
    for (bool& g : glides)
        g = OV::DSP::ProjectRandom::next() >= 16384;
    // Seeding again rewinds the generator to the sequence just recorded; any other draw between
    // here and the edit would shift every expected value.
    OV::DSP::ProjectRandom::seed(7);
    EXPECT_NE(edit(Kind::stepper, StepEdit::randomiseOf(RandomiseBits::levels | RandomiseBits::glide)) &
                  refreshSettings,
              0u);
    const StepSequencerState stepper = shown(Kind::stepper);
    for (int32_t s = 0; s < 16; ++s) {
        EXPECT_FLOAT_EQ(stepper.steps[s].value, values[s]) << "step " << s;
        EXPECT_EQ(stepper.steps[s].glide, glides[s]) << "step " << s;
    }
}

TEST_F(InstrumentStepEdits, RandomiseOfOneRowsCurvesLeavesTheOtherRowAndTheLevels) {
    const StepSequencerState before = shown(Kind::performer);
    OV::DSP::ProjectRandom::seed(3);
    edit(Kind::performer, StepEdit::randomiseOf(RandomiseBits::curves | RandomiseBits::lower));
    const StepSequencerState performer = shown(Kind::performer);
    int32_t drawn = 0;
    for (int32_t s = 0; s < 16; ++s) {
        // Row 0 must keep its shapes, while row 1, the one chosen by the lower bit, receives new
        // ones in 0 to 15.
        EXPECT_EQ(performer.steps[s].shape[0], before.steps[s].shape[0]) << "step " << s;
        EXPECT_FLOAT_EQ(performer.steps[s].level[1], before.steps[s].level[1]) << "step " << s;
        EXPECT_GE(performer.steps[s].shape[1], 0);
        EXPECT_LT(performer.steps[s].shape[1], 16);
        drawn += performer.steps[s].shape[1] != before.steps[s].shape[1] ? 1 : 0;
    }
    // A draw may repeat the shape a step already had, so the test asks for more than half of the
    // sixteen to change, not all.
    EXPECT_GT(drawn, 8) << "the lower row's shapes were drawn";
}

TEST_F(InstrumentStepEdits, ASlotOutsideTheFourHasNoStepsAndItsEditsChangeNothing) {
    float before[4];
    for (int32_t slot = 0; slot < 4; ++slot)
        before[slot] = shown(Kind::stepper, slot).steps[0].value;
    // These are the nearest invalid indices on each side. Clamping would send -1 to slot 0 and 4
    // to slot 3, where the value 1.0 could overwrite step 0.
    for (const int32_t slot : {-1, 4}) {
        EXPECT_FALSE(instrument->stepSequencerState(slot, Kind::stepper).has_value()) << slot;
        // The edit helper always addresses slot 1, so its clear-and-read sequence is repeated
        // here. The comparison is with zero, since a rejected edit must raise no refresh bit at
        // all.
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        instrument->editSteps(slot, Kind::stepper, StepEdit::valueOf(0, 1.0f));
        EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), 0u) << slot;
    }
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_FLOAT_EQ(shown(Kind::stepper, slot).steps[0].value, before[slot])
            << "clamped onto slot " << slot;
}

} // namespace
} // namespace OV::HALVION::TESTS
