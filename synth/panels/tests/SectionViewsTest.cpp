// The master meters and the routing diagram without a window: each panel's controls as its set-up finds
// them, over a fixed picture of the engine, refreshed as the editor's tick refreshes them.
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/MasterSubform_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OV::HALVION {
namespace {

// Fixture for the meter panel: two real meter controls and a fixed set of views are wired straight
// into the panel's own pointers. The panel is declared last, so it is destroyed first, before the
// meters and views it points to.
class MasterMeters : public ::testing::Test {
protected:
    MasterMeters() {
        for (size_t k = 0; k < 2; ++k) {
            // The range must match the 100 that the tests pass to meterPosition, or the expected
            // positions would be on another scale than the meters'.
            meters[k].range = 100;
            panel.meters[k] = &meters[k];
        }
        panel.showViewsOf(&views);
    }

    FixedEditorViews views;
    std::array<ZGL::LevelMonitorControl, 2> meters;
    MasterSubform panel;
};

// Both expected positions come from the panel's own meterPosition, so the equality checks prove
// the wiring of channel to meter. The later less-than check is what proves that 0.25 and 1.0 land
// on different positions.
TEST_F(MasterMeters, ATickShowsEachChannelsPublishedPeakAsLevelAndPeakAndHandsThePeaksBack) {
    views.readout.peaks[0] = 0.25f;
    views.readout.peaks[1] = 1.0f;
    panel.refresh(refreshTick);
    for (size_t k = 0; k < 2; ++k) {
        const uint32_t expected = MasterSubform::meterPosition(views.readout.peaks[k], 100);
        EXPECT_EQ(meters[k].level, expected) << "channel " << k;
        EXPECT_EQ(meters[k].peak, expected) << "channel " << k;
    }
    EXPECT_LT(meters[0].level, meters[1].level) << "the quieter channel shows lower";
    // The count goes up by one for the whole refresh, not by one per channel.
    EXPECT_EQ(views.peaksShown, 1);
    // On silence the level must fall back to the position of 0. The peak mark is not checked here,
    // so the test leaves its behaviour open.
    views.readout.peaks[0] = views.readout.peaks[1] = 0.0f;
    panel.refresh(refreshTick);
    EXPECT_EQ(meters[0].level, MasterSubform::meterPosition(0.0f, 100));
    EXPECT_EQ(views.peaksShown, 2) << "every tick hands the peaks back";
}

TEST_F(MasterMeters, ARefreshWithoutTheTickBitLeavesTheMetersAndThePeaks) {
    views.readout.peaks[0] = views.readout.peaks[1] = 1.0f;
    // Clears just the tick bit from the full mask, so that a panel reacting to another bit would
    // show the full peaks of 1.0 and fail.
    panel.refresh(refreshEverything & ~static_cast<uint32_t>(refreshTick));
    EXPECT_EQ(meters[0].level, 0u);
    EXPECT_EQ(views.peaksShown, 0) << "peaks handed back that no meter showed";
}

// The diagram's switches and lines, owned by the test and handed to the panel as its set-up would.
class RoutingDiagram : public ::testing::Test {
protected:
    // Fills the panel's pointer tables before the views are handed over, so the panel has its
    // controls by the first refresh.
    RoutingDiagram() {
        for (size_t i = 0; i < 4; ++i) {
            panel.sourceSwitches[i] = &sources[i];
            panel.feedbackSwitches[i] = &feedbacks[i];
            panel.indicators[i] = &indicators[i];
        }
        for (size_t j = 0; j < 3; ++j) {
            panel.targetSwitches[j] = &targets[j];
            panel.branchLines[j] = &branches[j];
        }
        // The test's array sets the count of this loop, so it must not be longer than the panel's
        // own table.
        for (size_t k = 0; k < bypass.size(); ++k)
            panel.bypassLines[k] = &bypass[k];
        for (size_t k = 0; k < feedback.size(); ++k)
            panel.feedbackLines[k] = &feedback[k];
        for (size_t p = 0; p < FlowSubform::chainPositions; ++p)
            for (size_t k = 0; k < 2; ++k)
                panel.insertSwitches[p][k] = &inserts[p][k];
        panel.showViewsOf(&views);
    }

    // Copies the values of a row of switches into a vector, so that a single comparison covers the
    // whole row, its length included, and a failure prints it.
    template <typename Controls> static std::vector<uint32_t> values(const Controls& controls) {
        std::vector<uint32_t> v;
        for (const ZGL::SwitchControl& c : controls)
            v.push_back(c.value);
        return v;
    }
    template <typename Controls> static std::vector<bool> shown(const Controls& controls) {
        std::vector<bool> v;
        for (const ZGL::LabelControl& c : controls)
            v.push_back(c.visible);
        return v;
    }

    FixedEditorViews views;
    std::array<ZGL::SwitchControl, 4> sources, feedbacks, indicators;
    std::array<ZGL::SwitchControl, 3> targets;
    std::array<ZGL::LabelControl, 3> branches;
    std::array<ZGL::LabelControl, 5> bypass;
    std::array<ZGL::LabelControl, 11> feedback;
    std::array<std::array<ZGL::SwitchControl, 2>, FlowSubform::chainPositions> inserts;
    FlowSubform panel;
};

// Source 2 lights the third switch and target 1 the second. The branch expected is the third line
// although the target is 1, so the branch lines must not be read as parallel to the target
// switches.
TEST_F(RoutingDiagram, TheSwitchesAndLinesFollowTheBypassFeedbackAndChainRoutings) {
    views.sections.bypassSource = 2;
    views.sections.bypassTarget = 1;
    views.sections.feedbackPosition = 2;
    views.sections.chainEntry[0] = 1;
    views.sections.chainEntry[4] = 0;
    panel.refresh(refreshSettings);
    EXPECT_EQ(values(sources), (std::vector<uint32_t>{0, 0, 1, 0}));
    EXPECT_EQ(values(targets), (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(values(feedbacks), (std::vector<uint32_t>{0, 0, 1, 0}));
    // Before the source the path is unused (0), at it taken (1), after it bypassed (2).
    EXPECT_EQ(values(indicators), (std::vector<uint32_t>{0, 0, 1, 2}));
    EXPECT_EQ(shown(branches), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(shown(bypass), std::vector<bool>(5, true));
    // The expected lines are taken from row 2 of the panel's own table. This proves that the
    // feedback position picks the row, not that the row's pattern is right.
    std::vector<bool> tap2;
    for (uint8_t on : FlowSubform::feedbackLinePattern[2])
        tap2.push_back(on == 1);
    EXPECT_EQ(shown(feedback), tap2);
    for (size_t p = 0; p < FlowSubform::chainPositions; ++p) {
        // The entry is read back from the views, so positions the test did not set are checked
        // too. An entry other than 0 or 1 expects both switches off.
        const int32_t entry = views.sections.chainEntry[p];
        EXPECT_EQ(inserts[p][0].value, entry == 0 ? 1u : 0u) << "position " << p;
        EXPECT_EQ(inserts[p][1].value, entry == 1 ? 1u : 0u) << "position " << p;
    }
}

TEST_F(RoutingDiagram, TheBypassSwitchedOffHidesItsPathAndTheFeedbackOffOrNoTapHidesItsLines) {
    // With the bypass on, source 0 would give the indicators 1, 2, 2, 2 by the rule of the test
    // above, so four zeros show that the off flag wins over the source.
    views.sections.bypassSource = 0;
    views.sections.bypassOff = true;
    views.sections.feedbackPosition = 1;
    views.sections.feedbackOff = true;
    panel.refresh(refreshSettings);
    EXPECT_EQ(values(indicators), std::vector<uint32_t>(4, 0));
    EXPECT_EQ(shown(branches), std::vector<bool>(3, false));
    EXPECT_EQ(shown(bypass), std::vector<bool>(5, false));
    EXPECT_EQ(shown(feedback), std::vector<bool>(11, false)) << "feedback off";
    views.sections.feedbackOff = false;
    // The flag is cleared first, so that the position of -1 alone must hide the lines.
    views.sections.feedbackPosition = -1;
    panel.refresh(refreshSettings);
    EXPECT_EQ(shown(feedback), std::vector<bool>(11, false)) << "no tap";
    EXPECT_EQ(values(feedbacks), std::vector<uint32_t>(4, 0));
}

// The second refresh shows that the state was there to be drawn. Without it, a panel that never
// draws would pass the first check.
TEST_F(RoutingDiagram, OnlyTheSettingsBitRedrawsTheDiagram) {
    views.sections.bypassSource = 3;
    panel.refresh(refreshTick | refreshParameters);
    EXPECT_EQ(values(sources), std::vector<uint32_t>(4, 0));
    panel.refresh(refreshSettings);
    EXPECT_EQ(values(sources), (std::vector<uint32_t>{0, 0, 0, 1}));
}

} // namespace
} // namespace OV::HALVION
