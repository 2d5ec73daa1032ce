// The step editors' lit header without a window: a frame of sixteen elements over a fixed picture of the
// engine (play range, the step a sequencer plays), refreshed as the editor's tick refreshes them.
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OV::HALVION {
namespace {

using Kind = EditorViews::StepSequencer;

// These names shorten the header states that the form declares, so the expected rows below read as
// words and follow the form if its numbers change.
constexpr uint32_t outside = PerformerStepperElementBaseSubform::outsideRange;
constexpr uint32_t in = PerformerStepperElementBaseSubform::inRange;
constexpr uint32_t lit = PerformerStepperElementBaseSubform::playing;

// A frame of one kind with its sixteen elements wired as the frame's set-up wires them, each with a header.
template <typename Frame, typename Element> class StepRow {
public:
    // The elements point into this object's own frame and headers, so a row must stay where it was
    // built: after a copy or a move they would still point at the old one. The views are used
    // through their address at every tick and must outlive the row, so they are declared before
    // it.
    StepRow(FixedEditorViews& views, int32_t slot) {
        frame.slot = slot;
        for (int32_t s = 0; s < PerformerStepperFrameBaseSubform::stepCount; ++s) {
            Element& e = elements[size_t(s)];
            e.step = s;
            e.slot = slot;
            e.frame = &frame;
            e.header = &headers[size_t(s)];
            e.showViewsOf(&views);
        }
    }

    // The headers' states after an editor tick.
    std::vector<uint32_t> tick() {
        std::vector<uint32_t> states;
        for (Element& e : elements) {
            // Refreshing an element writes its state into its own header, so the value is read
            // straight afterwards; array order makes the result step order.
            e.refresh(refreshTick);
            states.push_back(e.header->value);
        }
        return states;
    }

    Frame frame;
    std::array<Element, PerformerStepperFrameBaseSubform::stepCount> elements;
    std::array<ZGL::SwitchControl, PerformerStepperFrameBaseSubform::stepCount> headers;
};

using PerformerRow = StepRow<PerformerShapeSubform, PerformerElementSubform>;
using StepperRow = StepRow<StepperShapeSubform, StepperElementSubform>;

// The states of steps 0-15: `lit` at `playing`, `in` within first..last, `outside` elsewhere.
std::vector<uint32_t> expected(int32_t first, int32_t last, int32_t playing) {
    std::vector<uint32_t> states;
    // The range is tested before the playing step, so a step beyond first..last stays `outside`
    // even while it plays. A `playing` of -1 matches no step and lights none. expected(4, 11, 6)
    // gives four outside, two in, one lit, five in and four outside.
    for (int32_t s = 0; s < 16; ++s)
        states.push_back(s < first || s > last ? outside : s == playing ? lit : in);
    return states;
}

TEST(StepHeader, TheLitStepFollowsThePlayingStepAndNoneIsLitWhenNothingPlays) {
    FixedEditorViews views;
    PerformerRow row(views, 2);
    views.playingSlot = 2;
    EXPECT_EQ(row.tick(), expected(0, 15, -1)) << "nothing plays";
    for (int32_t step : {0, 1, 7, 15}) {
        views.playing = step;
        EXPECT_EQ(row.tick(), expected(0, 15, step)) << "step " << step << " plays";
    }
    // The same row object is used throughout, so this also checks that a header lit by an earlier
    // tick (step 15) goes back to `in`.
    views.playing = -1;
    EXPECT_EQ(row.tick(), expected(0, 15, -1)) << "the voice has ended";
}

TEST(StepHeader, OnlyTheSequencerTheSlotPlaysLightsAStepAndOnlyInItsOwnSlot) {
    FixedEditorViews views;
    PerformerRow performer(views, 1);
    StepperRow stepper(views, 1);
    PerformerRow otherSlot(views, 3);
    views.playingSlot = 1;
    views.playing = 4;
    // Both rows have slot 1 and share the views, so changing the kind alone must move the light
    // from one row to the other at the next tick.
    views.playingKind = Kind::stepper;
    EXPECT_EQ(stepper.tick(), expected(0, 15, 4));
    EXPECT_EQ(performer.tick(), expected(0, 15, -1)) << "the slot plays a stepper";
    views.playingKind = Kind::performer;
    EXPECT_EQ(performer.tick(), expected(0, 15, 4));
    EXPECT_EQ(stepper.tick(), expected(0, 15, -1)) << "the slot plays a performer";
    EXPECT_EQ(otherSlot.tick(), expected(0, 15, -1)) << "another slot plays";
}

TEST(StepHeader, StepsOutsideThePlayRangeShowAsOutsideEvenWhileTheirStepPlays) {
    struct Case {
        std::pair<int32_t, int32_t> range;
        int32_t playing;
    };
    // Range 4-11 is tried inside (6), on both inclusive ends (4 and 11) and just beyond (2 and
    // 12); 7-7 is a range of one step, and 0-0 with step 9 leaves step 0 in range but unlit.
    const Case cases[] = {{{4, 11}, 6},  {{4, 11}, 4}, {{4, 11}, 11}, {{4, 11}, 2},
                          {{4, 11}, 12}, {{7, 7}, 7},  {{0, 0}, 9}};
    for (const Case& c : cases) {
        FixedEditorViews views;
        PerformerRow row(views, 0);
        views.ranges[0] = c.range;
        views.playing = c.playing;
        const bool shown = c.playing >= c.range.first && c.playing <= c.range.second;
        EXPECT_EQ(row.tick(), expected(c.range.first, c.range.second, shown ? c.playing : -1))
            << "range " << c.range.first << "-" << c.range.second << ", step " << c.playing << " playing";
    }
}

// Step 3 is chosen outside the range 5-9, so `in` can only come from the fallback until both
// pointers are set.
TEST(StepHeader, AnElementWithoutEngineViewsOrFrameShowsItsStepInRange) {
    PerformerShapeSubform frame;
    PerformerElementSubform element;
    ZGL::SwitchControl header;
    element.header = &header;
    element.step = 3;
    element.slot = 0;
    element.refresh(refreshTick);
    EXPECT_EQ(header.value, in) << "no views";
    FixedEditorViews views;
    views.ranges[0] = {5, 9};
    element.showViewsOf(&views);
    element.refresh(refreshTick);
    EXPECT_EQ(header.value, in) << "no frame";
    element.frame = &frame;
    element.refresh(refreshTick);
    EXPECT_EQ(header.value, outside) << "with both, step 3 lies outside 5-9";
}

} // namespace
} // namespace OV::HALVION
