// The step editors and their pages without a window: what each element and frame shows of a fixed picture
// of the slot's sequencer, and the edits its controls send, over a double of the editor views that records
// them.
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OV::HALVION {
namespace {

using Kind = EditorViews::StepSequencer;
using StepRecord = FixedEditorViews::StepEditRecord;
using EditKind = StepEdit::Kind;

// The slot the tests bind to. It is not 0, so an edit sent with a default slot shows up. It
// indexes the load shapes and ranges of the views, but not their step snapshots, which are kept
// per sequencer.
constexpr int32_t boundSlot = 2;
// The positions of the value controls: fine enough for the values the tests set.
constexpr uint32_t fineFrames = 1000;

// A control's changed notice, as its listener gets it from program code (no mouse record).
void notify(FormBase& form, int32_t controlId) {
    // The tests set the control first and notify afterwards, because the forms read the new state
    // from the control and not from the notice.
    form.onControlEvent(static_cast<uint32_t>(controlId), ZGL::ControlEvent::changed, nullptr);
}

// A changed notice caused by a mouse event with these modifiers.
void notifyWithMouse(FormBase& form, int32_t controlId, UIA::MouseEventData mouse) {
    // The mouse record is a by-value parameter and the note points to it, so both are good just
    // until this function returns. A form must not keep the pointer.
    ZGL::ControlEventData note(static_cast<int32_t>(UIA::EventId::mouseButton), &mouse);
    form.onControlEvent(static_cast<uint32_t>(controlId), ZGL::ControlEvent::changed, &note);
}

// Starts from an all-zero record, so fields not set here are 0. With no argument it is a plain
// press without modifier keys.
UIA::MouseEventData leftPress(uint32_t modifiers = 0) {
    UIA::MouseEventData m{};
    m.buttonOrDelta = FormBase::leftButton;
    m.actionOrVertical = FormBase::pressAction;
    m.modifiers = modifiers;
    return m;
}

// A stepper element of step 5 in a frame bound to the slot, with its controls as its set-up finds them.
class StepperElement : public ::testing::Test {
protected:
    // Slot and views go to both the frame and the element, since an element works only when both
    // are bound. The amount runs from 0 to 1 in a thousand steps, so 0.3 is step 300.
    StepperElement() {
        frame.slot = boundSlot;
        frame.showViewsOf(&views);
        element.frame = &frame;
        element.step = 5;
        element.slot = boundSlot;
        element.showViewsOf(&views);
        element.ampSwitch = &amp;
        element.glideSwitch = &glide;
        element.amount = &amount;
        amount.setMinimum(0.0f);
        amount.setMaximum(1.0f);
        amount.setFrameCount(fineFrames);
    }

    FixedEditorViews views;
    StepperShapeSubform frame;
    StepperElementSubform element;
    ZGL::SwitchControl amp, glide;
    StepAmountControl amount;
};

TEST_F(StepperElement, ItsControlsSendTheirStepsEditsToTheFramesSlotAndSequencer) {
    amp.value = 1;
    notify(element, StepperElementSubform::ampSwitchId);
    glide.value = 1;
    notify(element, StepperElementSubform::glideSwitchId);
    // The glide switch is turned off again to show that the edit carries the switch's state and is
    // not a toggle.
    glide.value = 0;
    notify(element, StepperElementSubform::glideSwitchId);
    amount.setValue(0.3f);
    notify(element, StepperElementSubform::valueId);
    const std::vector<StepRecord> expected = {
        {boundSlot, Kind::stepper, StepEdit::switchOf(EditKind::amp, 5, true)},
        {boundSlot, Kind::stepper, StepEdit::switchOf(EditKind::glide, 5, true)},
        {boundSlot, Kind::stepper, StepEdit::switchOf(EditKind::glide, 5, false)},
        {boundSlot, Kind::stepper, StepEdit::valueOf(5, 0.3f)},
    };
    EXPECT_EQ(views.stepEdits, expected);
    // The readout counts in twelfths without rounding: 12 * 0.3 = 3.6.
    EXPECT_FLOAT_EQ(frame.readout(), 12.0f * 0.3f) << "the value's readout in twelfths";
}

TEST_F(StepperElement, AValueSnapsToTwelfthsWithAltOrSnapToGridOnly) {
    struct Case {
        bool grid;
        uint32_t modifiers;
        float expected;
    };
    // 0.3 is 3.6 twelfths, which snaps to the nearest, 4/12, where cutting off would give 3/12.
    // The Shift case shows that snapping asks for Alt and not just for some modifier.
    const Case cases[] = {
        {false, 0, 0.3f},
        {false, UIA::Modifier::alt, 4.0f / 12.0f},
        {true, 0, 4.0f / 12.0f},
        {false, UIA::Modifier::shift, 0.3f},
    };
    for (const Case& c : cases) {
        views.stepEdits.clear();
        frame.snapToGrid = c.grid;
        // The value is set anew for each case, so that none starts from what an earlier one left
        // in the control.
        amount.setValue(0.3f);
        notifyWithMouse(element, StepperElementSubform::valueId, leftPress(c.modifiers));
        // The next check reads the first record, so a missing one must stop the test here. That
        // also skips the remaining cases.
        ASSERT_EQ(views.stepEdits.size(), 1u);
        EXPECT_FLOAT_EQ(views.stepEdits[0].edit.value, c.expected)
            << "grid " << c.grid << ", modifiers " << c.modifiers;
    }
}

TEST_F(StepperElement, ARefreshShowsItsStepOfTheSnapshotAndOnlyOnTheSettingsBit) {
    // The stepper's snapshot is at index 1 and the performer's at index 0. This index is the
    // sequencer, not the bound slot, which is 2.
    StepSequencerState::Step& shown = views.steps[1].steps[5];
    shown.amp = true;
    shown.glide = true;
    shown.value = 0.75f;
    views.steps[1].steps[4].value = 0.25f;
    element.refresh(refreshTick);
    EXPECT_EQ(amp.value, 0u) << "a tick alone leaves the controls";
    element.refresh(refreshSettings);
    EXPECT_EQ(amp.value, 1u);
    EXPECT_EQ(glide.value, 1u);
    EXPECT_FLOAT_EQ(amount.value(), 0.75f) << "step 5's value, not another step's";
    EXPECT_TRUE(views.stepEdits.empty()) << "a refresh edits nothing";
}

TEST_F(StepperElement, UnboundOrWithoutViewsItNeitherEditsNorShows) {
    views.steps[1].steps[5].value = 0.75f;
    // First the element alone is unbound. The snapshot holds 0.75 and the control 0.5, so a
    // refresh that got through would be seen.
    element.slot = -1;
    amount.setValue(0.5f);
    notify(element, StepperElementSubform::valueId);
    element.refresh(refreshSettings);
    EXPECT_FLOAT_EQ(amount.value(), 0.5f);
    element.slot = boundSlot;
    // Now the element is bound again and its frame is not. That alone must also stop both the edit
    // and the refresh.
    frame.slot = -1;
    notify(element, StepperElementSubform::valueId);
    element.refresh(refreshSettings);
    EXPECT_FLOAT_EQ(amount.value(), 0.5f);
    EXPECT_TRUE(views.stepEdits.empty());
}

// A performer element of step 9 in a frame bound to the slot, with both rows, their overlays and the flag.
class PerformerElement : public ::testing::Test {
protected:
    // As for the stepper element, but with two value rows. Row r and overlay r belong together and
    // share an index in the element's tables.
    PerformerElement() {
        frame.slot = boundSlot;
        frame.showViewsOf(&views);
        element.frame = &frame;
        element.step = 9;
        element.slot = boundSlot;
        element.showViewsOf(&views);
        element.ampSwitch = &amp;
        element.flagSwitch = &flag;
        for (size_t r = 0; r < 2; ++r) {
            rows[r].setMinimum(0.0f);
            rows[r].setMaximum(1.0f);
            rows[r].setFrameCount(fineFrames);
            element.rows[r] = &rows[r];
            element.overlays[r] = &overlays[r];
        }
    }

    FixedEditorViews views;
    PerformerShapeSubform frame;
    PerformerElementSubform element;
    ZGL::SwitchControl amp, flag;
    std::array<ShapeControl, 2> rows;
    std::array<ZGL::SwitchControl, 2> overlays;
};

TEST_F(PerformerElement, ItsRowsAndSwitchesSendLevelsAndFlagsOfItsStep) {
    rows[1].setValue(0.625f);
    notify(element, PerformerElementSubform::rowIds[1]);
    // In the performer the flag switch sends a crossfade edit, where the stepper element's second
    // switch sends glide.
    flag.value = 1;
    notify(element, PerformerElementSubform::flagSwitchId);
    amp.value = 1;
    notify(element, PerformerElementSubform::ampSwitchId);
    const std::vector<StepRecord> expected = {
        {boundSlot, Kind::performer, StepEdit::levelOf(9, 1, 0.625f)},
        {boundSlot, Kind::performer, StepEdit::switchOf(EditKind::crossfade, 9, true)},
        {boundSlot, Kind::performer, StepEdit::switchOf(EditKind::amp, 9, true)},
    };
    EXPECT_EQ(views.stepEdits, expected);
}

TEST_F(PerformerElement, APressOnAnOverlayLoadsTheSelectedShapeAndUsesTheSelectionUpUnlessShiftKeepsIt) {
    views.loadShapes[boundSlot] = 5;
    notifyWithMouse(element, PerformerElementSubform::overlayIds[0], leftPress());
    // One press makes two edits, and their order counts: the shape is loaded into the step first,
    // then the selection is cleared with -1.
    const std::vector<StepRecord> usedUp = {
        {boundSlot, Kind::performer, StepEdit::shapeOf(9, 0, 5)},
        {boundSlot, Kind::performer, StepEdit::loadShapeOf(-1)},
    };
    EXPECT_EQ(views.stepEdits, usedUp);
    views.stepEdits.clear();
    // The views still hold shape 5, because the double records the clearing edit without applying
    // it. So this press loads 5 again, into row 1.
    notifyWithMouse(element, PerformerElementSubform::overlayIds[1], leftPress(UIA::Modifier::shift));
    const std::vector<StepRecord> kept = {{boundSlot, Kind::performer, StepEdit::shapeOf(9, 1, 5)}};
    EXPECT_EQ(views.stepEdits, kept) << "Shift keeps the selection";
    views.stepEdits.clear();
    // A painting drag goes on with the shape its first press painted, the selection already used up.
    views.loadShapes[boundSlot] = -1;
    // The frame's remembered shape is 7, unlike the 5 used before, so the edit shows where it came
    // from. There is no second edit, as no selection is left to clear.
    frame.paintedLoadShape = 7;
    notifyWithMouse(element, PerformerElementSubform::overlayIds[0], leftPress());
    const std::vector<StepRecord> painted = {{boundSlot, Kind::performer, StepEdit::shapeOf(9, 0, 7)}};
    EXPECT_EQ(views.stepEdits, painted);
}

TEST_F(PerformerElement, ARefreshShowsItsStepsShapesLevelsAndFlagsAndTheOverlaysWhileAShapeIsSelected) {
    // Index 0 is the performer's snapshot, and step 9 is the one the element stands for.
    StepSequencerState::Step& shown = views.steps[0].steps[9];
    shown.amp = true;
    shown.crossfade = true;
    shown.shape[0] = 3;
    shown.shape[1] = 11;
    shown.level[0] = 0.2f;
    shown.level[1] = 0.9f;
    element.refresh(refreshSettings);
    EXPECT_EQ(amp.value, 1u);
    EXPECT_EQ(flag.value, 1u);
    EXPECT_EQ(rows[0].shapeIndex(), 3);
    EXPECT_EQ(rows[1].shapeIndex(), 11);
    EXPECT_FLOAT_EQ(rows[0].value(), 0.2f);
    EXPECT_FLOAT_EQ(rows[1].value(), 0.9f);
    EXPECT_TRUE(element.rowRedrawn[0] && element.rowRedrawn[1]) << "both rows changed";
    EXPECT_FALSE(overlays[0].enabled) << "no load shape selected";
    // Selecting a load shape enables the overlays but changes nothing in the rows. The redraw
    // marks describe the latest refresh alone, so this one must set them back to false.
    views.loadShapes[boundSlot] = 4;
    element.refresh(refreshSettings);
    EXPECT_TRUE(overlays[0].enabled && overlays[1].enabled);
    EXPECT_FALSE(element.rowRedrawn[0] || element.rowRedrawn[1]) << "nothing changed";
}

// A stepper frame bound to the slot with its position selector.
class StepFrame : public ::testing::Test {
protected:
    StepFrame() {
        frame.slot = boundSlot;
        frame.showViewsOf(&views);
        frame.positionSelector = &position;
        position.setMinimum(0.0f);
        position.setMaximum(16.0f);
        // Sixteen positions over a range of 16 make steps of exactly 1, so the positions are 0 to
        // 15 and the upper end 16 is not reached.
        position.setFrameCount(16);
    }

    // The one edit the last drag to step t made.
    StepEdit dragTo(int32_t mode, int32_t t) {
        // Clears the record first, so that the edit returned is this drag's. A fatal assertion
        // cannot be used in a function that returns a value, so an empty list is reported and
        // answered with a default edit instead of being indexed.
        views.stepEdits.clear();
        frame.rangeMode = mode;
        frame.applyRangeDrag(t);
        EXPECT_EQ(views.stepEdits.size(), 1u);
        return views.stepEdits.empty() ? StepEdit{} : views.stepEdits[0].edit;
    }

    FixedEditorViews views;
    StepperShapeSubform frame;
    ZGL::SelectorControl position;
};

TEST_F(StepFrame, TheRangeDragEditsTheSlotsRangeWithinItsOtherEndAndTheSteps) {
    // The drags are recorded but not applied, so each case starts from the range 4 to 10 again.
    views.ranges[boundSlot] = {4, 10};
    struct Case {
        int32_t mode, t;
        StepEdit expected;
    };
    // An end stops at the other end: the last step dragged to 2 gives 4, and the first dragged to
    // 13 gives 10. In a move the mode is the grab offset, added to the step: 7 - 2 = 5, 1 - 2 is
    // held at 0, and 14 is held at 9, where 9 + 6 reaches 15.
    const Case cases[] = {
        {PerformerStepperFrameBaseSubform::dragLast, 12, StepEdit::stepOf(EditKind::rangeLast, 12)},
        {PerformerStepperFrameBaseSubform::dragLast, 2, StepEdit::stepOf(EditKind::rangeLast, 4)},
        {PerformerStepperFrameBaseSubform::dragLast, 16, StepEdit::stepOf(EditKind::rangeLast, 15)},
        {PerformerStepperFrameBaseSubform::dragFirst, 1, StepEdit::stepOf(EditKind::rangeFirst, 1)},
        {PerformerStepperFrameBaseSubform::dragFirst, 13, StepEdit::stepOf(EditKind::rangeFirst, 10)},
        // A move by the grab offset keeps the length (6) inside 0-15.
        {-2, 7, StepEdit::stepOf(EditKind::rangeMove, 5)},
        {-2, 1, StepEdit::stepOf(EditKind::rangeMove, 0)},
        {0, 14, StepEdit::stepOf(EditKind::rangeMove, 9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dragTo(c.mode, c.t), c.expected) << "mode " << c.mode << ", step " << c.t;
    // The list still holds the final case's edit, because dragTo clears it on entry and not on
    // return. Slot and sequencer are therefore checked for that one.
    EXPECT_EQ(views.stepEdits[0].slot, boundSlot);
    EXPECT_EQ(views.stepEdits[0].kind, Kind::stepper);
}

TEST_F(StepFrame, ThePositionSelectorMovesTheStartStepAndARefreshShowsTheSnapshotsStart) {
    // With steps of 1, the selector's value is the step number itself, here 7.
    position.setValue(7.0f);
    notify(frame, frame.positionId);
    const std::vector<StepRecord> expected = {
        {boundSlot, Kind::stepper, StepEdit::stepOf(EditKind::startStep, 7)}};
    EXPECT_EQ(views.stepEdits, expected);
    views.steps[1].startStep = 3;
    frame.refresh(refreshSettings);
    EXPECT_FLOAT_EQ(position.value(), 3.0f);
    // The snapshot may hold a start beyond the last step: 40 must show as 15, the selector's last
    // position.
    views.steps[1].startStep = 40;
    frame.refresh(refreshSettings);
    EXPECT_FLOAT_EQ(position.value(), 15.0f) << "a start outside the steps shows at the last";
}

TEST(StepPages, TheRepeatSwitchRandomisesTheBoundSlotsSequencerByTheChosenCommand) {
    FixedEditorViews views;
    StepperSubform stepper;
    PerformerSubform performer;
    // The casts give both pointers one type, without which the braced list could not be looped
    // over. Both pages are set up through their common base.
    for (StepPageBase* page :
         {static_cast<StepPageBase*>(&stepper), static_cast<StepPageBase*>(&performer)}) {
        page->showViewsOf(&views);
        page->slot = boundSlot;
    }
    notify(stepper, StepperSubform::repeatId);
    notify(performer, PerformerSubform::repeatId);
    // Unbinding comes after both pages have sent their edit, so the third notice must leave the
    // list at two.
    stepper.slot = -1;
    notify(stepper, StepperSubform::repeatId);
    // Without a menu the command is "Randomize all".
    const std::vector<StepRecord> expected = {
        {boundSlot, Kind::stepper, StepEdit::randomiseOf(StepperSubform::randomiseAll)},
        {boundSlot, Kind::performer, StepEdit::randomiseOf(PerformerSubform::randomiseAll)},
    };
    EXPECT_EQ(views.stepEdits, expected) << "an unbound page randomises nothing";
}

TEST(StepPages, LoadCurveSwitchedOffClearsTheSlotsLoadShapeAndOnKeepsIt) {
    FixedEditorViews views;
    PerformerSubform page;
    ZGL::SwitchControl loadCurve;
    page.showViewsOf(&views);
    page.slot = boundSlot;
    page.loadCurveSwitch = &loadCurve;
    // Switched on, the page must send nothing, so the empty list is checked before the switch goes
    // off. Otherwise a stray edit could not be told from the clearing one.
    loadCurve.value = 1;
    notify(page, PerformerSubform::loadCurveId);
    EXPECT_TRUE(views.stepEdits.empty());
    loadCurve.value = 0;
    notify(page, PerformerSubform::loadCurveId);
    const std::vector<StepRecord> expected = {{boundSlot, Kind::performer, StepEdit::loadShapeOf(-1)}};
    EXPECT_EQ(views.stepEdits, expected);
}

} // namespace
} // namespace OV::HALVION
