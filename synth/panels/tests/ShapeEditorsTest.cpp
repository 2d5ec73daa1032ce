// The internal envelope, key-tracking, envelope and LFO curve panels without a window: each panel's controls
// as its set-up finds them, over a fixed picture of the editor's views that records the edits the panel
// makes.
#include "synth/panels/ADShapeSelect_HALVION.h"
#include "synth/panels/ADShapeSubform_HALVION.h"
#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/LFOShapeSelect_HALVION.h"
#include "synth/panels/LFOShapeSubform_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OV::HALVION {
namespace {

using Edit = FixedEditorViews::Edit;

// Fixture for the internal envelope page. A test moves a slider, then passes the panel the changed
// notice itself, and the views record the edit that results. No envelope is bound here: tests that
// need one call setADIndex, and the unbound test relies on its absence.
class InternalEnvelopePage : public ::testing::Test {
protected:
    InternalEnvelopePage() {
        // Sliders of a hundred steps, so that the tests' values are positions of theirs.
        attack.setFrameCount(100);
        decay.setFrameCount(100);
        panel.attackSelector = &attack;
        panel.decaySelector = &decay;
        panel.graph = &graph;
        panel.showViewsOf(&views);
    }

    FixedEditorViews views;
    ZGL::SelectorControl attack;
    ZGL::SelectorControl decay;
    ADShapeSelect graph;
    ADShapeSubform panel;
};

TEST_F(InternalEnvelopePage, EachSliderEditsItsTimeOfTheBoundEnvelopeAndTheGraphFollows) {
    panel.setADIndex(3);
    attack.setValue(0.25f);
    panel.onControlEvent(ADShapeSubform::attackId, ZGL::ControlEvent::changed, nullptr);
    decay.setValue(0.95f);
    panel.onControlEvent(ADShapeSubform::decayId, ZGL::ControlEvent::changed, nullptr);
    // The fields are the kind, the envelope's index, an integer argument that stays 0 for times,
    // and the value. The two edits must also come in the order of the notices.
    const std::vector<Edit> expected{{Edit::internalAttack, 3, 0, 0.25f}, {Edit::internalDecay, 3, 0, 0.95f}};
    EXPECT_EQ(views.edits, expected);
    // The graph is compared through the panel's own display conversions, so this checks that it
    // follows the sliders, not the conversions themselves.
    EXPECT_FLOAT_EQ(graph.attackDisplay(), ADShapeSubform::attackDisplayOf(0.25f));
    EXPECT_FLOAT_EQ(graph.decayDisplay(), ADShapeSubform::decayDisplayOf(0.95f));
}

TEST_F(InternalEnvelopePage, ASettingsRefreshShowsTheTimesAsSetAndOtherRefreshesLeaveThem) {
    panel.setADIndex(1);
    // The times are set after the binding, so that binding cannot have shown them already. A
    // slider still at 0.5 after the first refresh then proves that the other bits leave it alone.
    views.internalTimes[1] = {0.0f, 1.0f};
    panel.refresh(refreshEverything & ~static_cast<uint32_t>(refreshSettings));
    EXPECT_FLOAT_EQ(attack.value(), 0.5f);
    panel.refresh(refreshSettings);
    EXPECT_FLOAT_EQ(attack.value(), 0.0f);
    EXPECT_FLOAT_EQ(decay.value(), 1.0f);
    EXPECT_FLOAT_EQ(graph.decayDisplay(), ADShapeSelect::infiniteDecay) << "a full decay never ends";
    EXPECT_TRUE(views.edits.empty()) << "showing a time must not write it back";
}

// The slider really moves to 0.75, but with no envelope bound the notice must be dropped rather
// than sent on with a meaningless index.
TEST_F(InternalEnvelopePage, AnUnboundPageEditsNothing) {
    attack.setValue(0.75f);
    panel.onControlEvent(ADShapeSubform::attackId, ZGL::ControlEvent::changed, nullptr);
    EXPECT_TRUE(views.edits.empty());
}

// The key-tracking page with two rows whose source switches the test owns.
class KeyTrackingPage : public ::testing::Test {
protected:
    // The links go both ways: a row reaches the page through its owner pointer when clicked, and
    // the page reaches its rows through its table when refreshed. Both need the views.
    KeyTrackingPage() {
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t s = 0; s < 3; ++s)
                rows[r].switches[s] = &switches[r][s];
            rows[r].owner = &page;
            rows[r].showViewsOf(&views);
            page.rows[r] = &rows[r];
        }
        page.showViewsOf(&views);
    }
    // A click on row r's switch of source s, as the switch reports it.
    void click(size_t r, int32_t s) {
        // Sets just the clicked switch, and before the notice goes out. The row's other switches
        // are left as they are.
        switches[r][size_t(s)].setValue(1);
        rows[r].onControlEvent(uint32_t(KTRSourceSubform::switchIds[s]), ZGL::ControlEvent::changed, nullptr);
    }

    FixedEditorViews views;
    std::array<std::array<ZGL::SwitchControl, 3>, 2> switches;
    std::array<KTRSourceSubform, 2> rows;
    KTRSubform page;
};

TEST_F(KeyTrackingPage, ARowsSwitchChoosesTheModeOfThatRowsTrackerInTheShownView) {
    struct Case {
        int32_t view;
        size_t row;
        int32_t source;
        Edit::Kind kind;
    };
    // The two cases differ in view, row and source, so a mix-up of these shows. The second also
    // takes the page's shown set from 2 back to 0, which a page that kept its first choice would
    // fail.
    for (const Case& c : {Case{KTRSubform::pitchView, 1, 2, Edit::pitchTrackerMode},
                          Case{KTRSubform::filterView, 0, 0, Edit::filterTrackerMode}}) {
        views.edits.clear();
        // The mode is changed without a refresh, so the click must use the view in force at that
        // moment.
        page.mode = c.view;
        click(c.row, c.source);
        const std::vector<Edit> expected{{c.kind, int32_t(c.row), c.source, 0.0f}};
        EXPECT_EQ(views.edits, expected) << "view " << c.view;
        EXPECT_EQ(rows[c.row].shownSource(), c.source);
        EXPECT_EQ(page.shownSet, c.source) << "the page shows the set chosen last";
    }
}

TEST_F(KeyTrackingPage, ASettingsRefreshShowsEachRowsModeAsTheViewsGiveIt) {
    page.mode = KTRSubform::filterView;
    views.filterTrackerModes = {2, 0};
    page.refresh(refreshSettings);
    EXPECT_EQ(rows[0].shownSource(), 2);
    EXPECT_EQ(rows[1].shownSource(), 0);
    // A mode of -1 means that the row has no tracker. Row 1 goes from 0 to 1 in the same refresh,
    // which proves that the refresh ran while row 0 kept its 2.
    views.filterTrackerModes = {-1, 1};
    page.refresh(refreshSettings);
    EXPECT_EQ(rows[0].shownSource(), 2) << "a row without a tracker keeps what it showed";
    EXPECT_EQ(rows[1].shownSource(), 1);
    EXPECT_TRUE(views.edits.empty());
}

// The notice names no curve, so index, argument and value are all 0 in the recorded edit.
TEST_F(KeyTrackingPage, EditedCurvesAreHandedOn) {
    page.curvesChanged();
    const std::vector<Edit> expected{{Edit::keyCurves, 0, 0, 0.0f}};
    EXPECT_EQ(views.edits, expected);
}

// The envelope page's own settings: the loop's gate switches, the trigger-from-zero and linear switches.
class EnvelopePage : public ::testing::Test {
protected:
    // Envelope 2 is bound rather than 0, so that an edit sent with a default index would not pass
    // for the right one.
    EnvelopePage() {
        for (size_t g = 0; g < 3; ++g)
            panel.gateSwitches[g] = &gates[g];
        panel.fromZeroSwitch = &fromZero;
        panel.linearSwitch = &linear;
        panel.showViewsOf(&views);
        panel.bind(2);
    }
    std::array<uint32_t, 3> gatesShown() const { return {gates[0].value, gates[1].value, gates[2].value}; }

    FixedEditorViews views;
    std::array<ZGL::SwitchControl, 3> gates;
    ZGL::SwitchControl fromZero;
    ZGL::SwitchControl linear;
    EnvelopeSubform panel;
};

TEST_F(EnvelopePage, EachSwitchEditsTheBoundEnvelope) {
    // No gate switch is set beforehand: the panel takes the choice from the control's id and sets
    // the group itself. The other two switches are different, as their state is set first and read
    // at the notice.
    panel.onControlEvent(uint32_t(EnvelopeSubform::gateIds[1]), ZGL::ControlEvent::changed, nullptr);
    EXPECT_EQ(gatesShown(), (std::array<uint32_t, 3>{0, 1, 0})) << "the gate switches are a radio group";
    fromZero.setValue(1);
    panel.onControlEvent(EnvelopeSubform::fromZeroId, ZGL::ControlEvent::changed, nullptr);
    linear.setValue(0);
    panel.onControlEvent(EnvelopeSubform::linearId, ZGL::ControlEvent::changed, nullptr);
    const std::vector<Edit> expected{
        {Edit::gateMode, 2, 1, 0.0f}, {Edit::fromZero, 2, 1, 0.0f}, {Edit::linear, 2, 0, 0.0f}};
    EXPECT_EQ(views.edits, expected);
}

TEST_F(EnvelopePage, ASettingsRefreshShowsTheBoundEnvelopesSwitches) {
    views.envelopes[2].gateMode = 2;
    views.envelopes[2].fromZero = true;
    views.envelopes[2].linear = true;
    // A decoy: had the page read envelope 1, the second gate would light instead of the third.
    views.envelopes[1].gateMode = 1;
    panel.refresh(refreshSettings);
    EXPECT_EQ(gatesShown(), (std::array<uint32_t, 3>{0, 0, 1}));
    EXPECT_EQ(fromZero.value, 1u);
    EXPECT_EQ(linear.value, 1u);
    views.envelopes[2].linear = false;
    panel.refresh(refreshSettings);
    EXPECT_EQ(linear.value, 0u) << "a change in the views shows at the next refresh";
    EXPECT_TRUE(views.edits.empty());
}

// Uses no fixture, because the one above binds an envelope in its constructor. Besides making no
// edit, the page must return false for the notice.
TEST(EnvelopePageUnbound, EditsNothingWithoutAnEnvelope) {
    FixedEditorViews views;
    ZGL::SwitchControl linear;
    EnvelopeSubform panel;
    panel.linearSwitch = &linear;
    panel.showViewsOf(&views);
    linear.setValue(1);
    EXPECT_FALSE(panel.onControlEvent(EnvelopeSubform::linearId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_TRUE(views.edits.empty());
}

// An LFO page's curve panel bound to motion slot 1, with the displays and quick switches the test owns.
class LfoCurvePanel : public ::testing::Test {
protected:
    LfoCurvePanel() {
        for (size_t c = 0; c < 2; ++c) {
            // The display's range and steps as the panel's set-up gives them.
            displays[c].setMinimum(-5.0f);
            displays[c].setMaximum(5.0f);
            // A range of 10 in 8192 steps gives steps of about 0.0012. The value 0.75 falls
            // between two of them (5.75 / 10 * 8192 = 4710.4), which is why the tests allow it
            // 1e-3.
            displays[c].setFrameCount(8192);
            panel.displays[c] = &displays[c];
            for (size_t j = 0; j < 4; ++j)
                panel.quickSwitches[c][j] = &quick[c][j];
        }
        panel.slot = 1;
        panel.showViewsOf(&views);
    }
    std::array<uint32_t, 4> quickShown(size_t c) const {
        return {quick[c][0].value, quick[c][1].value, quick[c][2].value, quick[c][3].value};
    }

    FixedEditorViews views;
    std::array<LFOShapeSelect, 2> displays;
    std::array<std::array<ZGL::SwitchControl, 4>, 2> quick;
    LFOShapeSubform panel;
};

TEST_F(LfoCurvePanel, ASettingsRefreshShowsEachCurvesShapeAndPhaseOfTheBoundSlot) {
    views.lfos[1].shape[0] = 2;
    views.lfos[1].shape[1] = 0;
    views.lfos[1].phaseOffset[0] = 0.25f;
    // Slot 0 gets another shape as a decoy, so that a panel ignoring its slot would show 3 instead
    // of 2.
    views.lfos[0].shape[0] = 3;
    panel.refresh(refreshSettings);
    EXPECT_EQ(displays[0].shape(), 2);
    EXPECT_EQ(displays[1].shape(), 0);
    EXPECT_NEAR(displays[0].value(), 0.75f, 1e-3f) << "the display shows one minus the phase offset";
    // The shape number is the index of the lit quick switch: shape 2 lights the third, and shape 0
    // in the other curve lights the first.
    EXPECT_EQ(quickShown(0), (std::array<uint32_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(quickShown(1), (std::array<uint32_t, 4>{1, 0, 0, 0}));
    EXPECT_TRUE(views.edits.empty());
}

TEST_F(LfoCurvePanel, AQuickSwitchSetsThatCurvesShapeAndADragItsPhase) {
    panel.onControlEvent(uint32_t(LFOShapeSubform::quickIds[1][3]), ZGL::ControlEvent::changed, nullptr);
    EXPECT_EQ(quickShown(1), (std::array<uint32_t, 4>{0, 0, 0, 1}));
    displays[0].setValue(0.75f);
    panel.onControlEvent(uint32_t(LFOShapeSubform::displayIds[0]), ZGL::ControlEvent::changed, nullptr);
    // Stops the test here if an edit is missing, since the lines below index into the list.
    ASSERT_EQ(views.edits.size(), 2u);
    // The index carries both slot and curve: 11 is curve 1 of slot 1, and 10 below is its curve 0.
    // The 3 is the shape, taken from the quick switch's place in its row.
    EXPECT_EQ(views.edits[0], (Edit{Edit::lfoShape, 11, 3, 0.0f}));
    EXPECT_EQ(views.edits[1].kind, Edit::lfoPhase);
    EXPECT_EQ(views.edits[1].index, 10);
    // The tight check compares with the position the display really took. The loose one below pins
    // the conversion itself: 1 - 0.75 = 0.25, give or take a display step.
    EXPECT_NEAR(views.edits[1].value, LFOShapeSelect::phaseOfValue(displays[0].value()), 1e-6f);
    EXPECT_NEAR(views.edits[1].value, 0.25f, 1e-3f);
}

TEST_F(LfoCurvePanel, AnUnboundPanelEditsNothing) {
    // A slot of -1 means unbound. Neither the click nor the refresh may go through with it, so the
    // display keeps the -1 it has before any shape is shown.
    panel.slot = -1;
    panel.onControlEvent(uint32_t(LFOShapeSubform::quickIds[0][1]), ZGL::ControlEvent::changed, nullptr);
    panel.refresh(refreshSettings);
    EXPECT_TRUE(views.edits.empty());
    EXPECT_EQ(displays[0].shape(), -1);
}

} // namespace
} // namespace OV::HALVION
