// The master section's meters, the amplifier's switch and the routing page, each panel alone in a window
// over the editor fixture's instrument: the meters against the engine's squared peaks and the decoded
// meter strip, the amp switch against the rendered output, the routing page's switches, indicators and
// lines against the engine's routing and the screen.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/PanelAloneFixture.h"

#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/panels/AmpSubform_HALVION.h"
#include "synth/panels/BypassSubform_HALVION.h"
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/MasterSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

// Summing in double keeps small squares from being lost beside a large running sum. No samples
// give 0.0 instead of a division by zero.
double rms(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

using MasterMetersXcb = PanelAloneFixture<MasterSubform>;

// Channel 0 is checked against positions worked out here, channel 1 against the panel's own
// meterPosition. Each case publishes its peaks, forces one tick refresh, then compares the
// controls and the screen.
TEST_F(MasterMetersXcb, TheMetersShowThirtyDecibelsOfTheSquaredPeakWithAFloorAndACutOff) {
    ASSERT_TRUE(page->meters[0] != nullptr && page->meters[1] != nullptr);
    const uint32_t steps = page->meters[0]->range;
    // The literal positions below depend on this count, so another range ends the test here
    // instead of failing case by case.
    ASSERT_EQ(steps, 61u);
    ASSERT_GT(page->meters[0]->levelFrames, 60u) << "the meter strip did not load";
    struct Case {
        const char* what;
        float squaredPeak;
        uint32_t position;
    };
    // With 61 steps this is 61 * 0.05 = 3.05, cut to 3. The logarithm alone would reach about 0 at
    // 0.001, so the floor is what keeps a quiet signal visible down to the cut-off.
    const uint32_t floor = uint32_t(float(steps) * 0.05f);
    // Peaks are squared, so decibels are 10 * log10(value): 0.5 is -3 dB and 1.0e-4 is -40 dB. For
    // 0.5 the position is 61 * (1 + 0.14476 * -0.6931) = 54.9, cut to 54. The last two cases
    // around -40 dB fix the cut-off itself: 1.2589e-4 still shows 3 steps, 1.0e-4 shows none.
    const Case cases[] = {
        {"0 dB: every step", 1.0f, steps},
        {"-3 dB", 0.5f, uint32_t(float(steps) * (1.0f + 0.14476f * std::log(0.5f)))},
        {"-30 dB: the floor", 0.001f, floor},
        {"-39 dB: still the floor", 1.2589e-4f, floor},
        {"-40 dB: nothing", 1.0e-4f, 0},
        {"silence", 0.0f, 0},
    };
    HalvionAudio& e = engine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HalvionAudioTestProbe::snapshot(e).publishPeak(0, c.squaredPeak);
        // A quarter of the squared peak is 6 dB less, so in most cases the two meters must differ
        // and swapped channels would show. At -39 dB the second channel falls under the cut-off
        // while the first stays on the floor.
        HalvionAudioTestProbe::snapshot(e).publishPeak(1, c.squaredPeak * 0.25f);
        // Cleared before the refresh, so that the 1 expected afterwards can only have been set
        // since then.
        HalvionAudioTestProbe::meterFlag(e).store(0);
        refreshShown(refreshTick);
        EXPECT_EQ(page->meters[0]->level, c.position);
        EXPECT_EQ(page->meters[0]->peak, c.position);
        EXPECT_EQ(page->meters[1]->level, MasterSubform::meterPosition(c.squaredPeak * 0.25f, steps));
        EXPECT_EQ(HalvionAudioTestProbe::meterFlag(e).load(), 1) << "the read restarts the engine's peak";
        // The screen shows the strip's frame of each level.
        const QImage shot = grabForm();
        TESTING::keep(shot, std::string("master-meters/") + c.what);
        for (const std::string& fault : lookFaults(shot, *page))
            ADD_FAILURE() << fault;
    }
}

using AmplifierXcb = PanelAloneFixture<AmpSubform>;

TEST_F(AmplifierXcb, TheAmpSwitchSilencesTheOutputAndSwitchesBackOn) {
    ASSERT_NE(page->onOffSwitch, nullptr);
    // The oscillator has to be on for the note to have a source; the level measured below is the
    // reference for both later comparisons.
    instrument->setParameterFromEditor(idNumber(ParameterId::osc1On), 1.0f);
    refreshShown();
    noteOn(60);
    // These blocks are rendered and dropped so that the start of the note stays out of the
    // measured level. The replayed note further down is given the same 8 blocks, which keeps the
    // two levels comparable.
    render(8);
    const double playing = rms(render(4));
    // A silent note would make the checks relative to this level meaningless, so the test stops
    // here.
    ASSERT_GT(playing, 1e-3) << "the note does not sound";

    click(centreOf(page->onOffSwitch->rect));
    // The click travels through the window system, so the parameter is polled for up to two
    // seconds instead of being read at once.
    ASSERT_TRUE(
        waitUntil([&] { return instrument->parameterValue(idNumber(ParameterId::ampOn)) == 0.0f; }, 2000));
    // What the output section still holds dies away within a few blocks.
    render(32);
    EXPECT_LT(rms(render(4)), playing * 1e-3) << "the amplifier off still sounds (above -60 dB of the note)";
    refreshShown();
    // The switch works inverted: ampOn at 0 shows as value 1.
    EXPECT_EQ(page->onOffSwitch->value, 1) << "the switch does not show the engine's off flag";

    click(centreOf(page->onOffSwitch->rect));
    ASSERT_TRUE(
        waitUntil([&] { return instrument->parameterValue(idNumber(ParameterId::ampOn)) == 1.0f; }, 2000));
    // A note played anew sounds as loud as before.
    noteOff(60);
    // The released note gets time to die away, so that only the new one is measured.
    render(32);
    noteOn(60);
    render(8);
    // The factor 0.7 allows the replayed note to be about 3 dB quieter than the first.
    EXPECT_GT(rms(render(4)), playing * 0.7);
    noteOff(60);
}

class RoutingPageXcb : public PanelAloneFixture<FlowSubform> {
protected:
    // The order matters: the engine renders a block with the new parameters first, then the panel
    // is refreshed from the result. Tests that set parameters directly call this before they look
    // at the chain or the controls.
    void apply() {
        render(1);
        refreshShown();
    }
    // Clicks the switch on the screen, gives the event time to arrive, then applies it. A null
    // switch ends only this helper, not the test that called it.
    void press(ZGL::SwitchControl* s) {
        ASSERT_NE(s, nullptr);
        click(centreOf(s->rect));
        settle(60);
        apply();
    }
    float value(ParameterId id) { return instrument->parameterValue(idNumber(id)); }
    void expectLooksRight(const std::string& name) {
        const QImage shot = grabForm();
        TESTING::keep(shot, "routing-page/" + name);
        for (const std::string& fault : lookFaults(shot, *page))
            ADD_FAILURE() << fault;
    }
};

TEST_F(RoutingPageXcb, AnInsertNeverTakesThePositionTheOtherHolds) {
    // Parameter positions count from 1 and 0 means out of the chain, while chain entries and
    // switch rows count from 0. Position 3 is therefore chainEntry(2) and insertSwitches[2]. An
    // entry holds the index of the insert, 0 or 1, or -1 when it is empty.
    instrument->setParameterFromEditor(idNumber(ParameterId::insert1Position), indexToNormalized(3, 7));
    instrument->setParameterFromEditor(idNumber(ParameterId::insert2Position), 0.0f);
    apply();
    ASSERT_EQ(engine().chainEntry(2), 0);
    EXPECT_EQ(page->insertSwitches[2][0]->value, 1u);

    // "Ins 2" at position 3: nothing changes, and the switch stays dark.
    press(page->insertSwitches[2][1]);
    EXPECT_EQ(value(ParameterId::insert2Position), 0.0f);
    EXPECT_EQ(engine().chainEntry(2), 0);
    EXPECT_EQ(page->insertSwitches[2][1]->value, 0u);
    EXPECT_EQ(page->insertSwitches[2][0]->value, 1u);

    // At position 4 it is placed.
    press(page->insertSwitches[3][1]);
    EXPECT_FLOAT_EQ(value(ParameterId::insert2Position), indexToNormalized(4, 7));
    EXPECT_EQ(engine().chainEntry(3), 1);
    EXPECT_EQ(page->insertSwitches[3][1]->value, 1u);
    // Placing the second insert must leave the first where it was.
    EXPECT_EQ(engine().chainEntry(2), 0);

    // Out of the chain again with a second press; both may be out.
    press(page->insertSwitches[3][1]);
    EXPECT_EQ(value(ParameterId::insert2Position), 0.0f);
    EXPECT_EQ(engine().chainEntry(3), -1);
    expectLooksRight("inserts");
}

TEST_F(RoutingPageXcb, SwitchingOffTheLitTapHidesEveryFeedbackLine) {
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackOn), 1.0f);
    // Position 0 is no tap, so the taps run from 1 to 4 and their pattern rows and switches from 0
    // to 3: tap 2 uses row 1 and lights switch 1.
    for (int32_t tap = 1; tap <= 4; ++tap) {
        SCOPED_TRACE("tap " + std::to_string(tap));
        instrument->setParameterFromEditor(idNumber(ParameterId::feedbackPosition),
                                           indexToNormalized(tap, 4));
        apply();
        for (size_t k = 0; k < FlowSubform::feedbackLineIds.size(); ++k)
            EXPECT_EQ(page->feedbackLines[k]->visible,
                      FlowSubform::feedbackLinePattern[size_t(tap - 1)][k] == 1)
                << "line " << FlowSubform::feedbackLineIds[k];
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(page->feedbackSwitches[size_t(i)]->value, i == tap - 1 ? 1u : 0u);
    }
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackPosition), indexToNormalized(2, 4));
    apply();
    expectLooksRight("feedback-tap-2");
    // Switch 1 belongs to tap 2, which is lit, so this press takes the tap away and writes
    // position 0.
    press(page->feedbackSwitches[1]);
    EXPECT_EQ(value(ParameterId::feedbackPosition), 0.0f);
    for (size_t k = 0; k < FlowSubform::feedbackLineIds.size(); ++k)
        EXPECT_FALSE(page->feedbackLines[k]->visible) << "line " << FlowSubform::feedbackLineIds[k];
    EXPECT_EQ(page->feedbackSwitches[1]->value, 0u);

    // A tap with the feedback path off shows no line either.
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackPosition), indexToNormalized(1, 4));
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackOn), 0.0f);
    apply();
    for (size_t k = 0; k < FlowSubform::feedbackLineIds.size(); ++k)
        EXPECT_FALSE(page->feedbackLines[k]->visible) << "line " << FlowSubform::feedbackLineIds[k];
}

TEST_F(RoutingPageXcb, TheIndicatorsAndBranchLinesFollowTheBypassSource) {
    instrument->setParameterFromEditor(idNumber(ParameterId::bypassOn), 1.0f);
    press(page->sourceSwitches[2]);
    EXPECT_FLOAT_EQ(value(ParameterId::bypassSource), indexToNormalized(2, 3));
    ASSERT_EQ(engine().bypassSourceSelected(), 2);
    // For source index 2, the indicators before it stay at 0, its own shows 1 and the one after it
    // shows 2.
    const uint32_t expected[] = {0, 0, 1, 2};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(page->indicators[i]->value, expected[i]) << "indicator " << i;
    EXPECT_FALSE(page->branchLines[0]->visible);
    EXPECT_FALSE(page->branchLines[1]->visible);
    EXPECT_TRUE(page->branchLines[2]->visible);
    for (ZGL::LabelControl* line : page->bypassLines)
        EXPECT_TRUE(line->visible);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(page->sourceSwitches[i]->value, i == 2 ? 1u : 0u);
    // The screen shows each indicator's frame (the look check compares them with the decoded strip).
    expectLooksRight("source-3");
    // The three states look different on the screen.
    const QImage shot = grabForm();
    // The control's rectangle is used directly as pixels of the grab, with right and bottom
    // exclusive.
    auto pixelsOf = [&](size_t i) {
        const GP::Rect& r = page->indicators[i]->rect;
        return shot.copy(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    };
    // Indicators 1, 2 and 3 hold the states 0, 1 and 2, so these two comparisons set each state
    // against the next.
    EXPECT_GT(TESTING::differing(pixelsOf(1), pixelsOf(2)), 20);
    EXPECT_GT(TESTING::differing(pixelsOf(2), pixelsOf(3)), 20);

    // The bypass off: every indicator dark and every bypass line hidden.
    instrument->setParameterFromEditor(idNumber(ParameterId::bypassOn), 0.0f);
    apply();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(page->indicators[i]->value, 0u) << "indicator " << i;
    for (ZGL::LabelControl* line : page->bypassLines)
        EXPECT_FALSE(line->visible);
    for (ZGL::LabelControl* line : page->branchLines)
        EXPECT_FALSE(line->visible);

    // A target switch writes its index.
    press(page->targetSwitches[1]);
    EXPECT_FLOAT_EQ(value(ParameterId::bypassTarget), indexToNormalized(1, 2));
    EXPECT_EQ(page->targetSwitches[1]->value, 1u);
    EXPECT_EQ(page->targetSwitches[0]->value, 0u);
}

// Builds and tears down its panels itself, which lets one test show several panel types in turn on
// the same instrument.
class OutputPanelsLookXcb : public EditorFixture {
protected:
    // The panel alone, refreshed fully, through the look check; its grab kept at 100 % and 200 %.
    template <typename Panel> void checkLook(int32_t formId, const std::string& name) {
        SCOPED_TRACE(name);
        // The panel goes before the window it is shown in (its child panels close through the window).
        auto owned = std::make_unique<Panel>();
        Panel& panel = *owned;
        panel.setResourceManager(&resources);
        // The resource manager has to be set before this load. A failed load leaves only this
        // helper, so the caller goes on to its next panel.
        ASSERT_TRUE(panel.loadFromResource(formId));
        panel.open();
        panel.setInstrument(instrument.get());
        render(1);
        panel.refresh(refreshEverything);
        TESTING::FormWindow* shown = showForm(panel);
        ASSERT_NE(shown, nullptr);
        shown->tick();
        const QImage shot =
            TESTING::settledGrab(shown->windowId(), QRect(0, 0, panel.size.width, panel.size.height));
        TESTING::keep(shot, "output-panels/" + name + "-100");
        TESTING::keep(TESTING::doubled(shot), "output-panels/" + name + "-200");
        for (const std::string& fault : lookFaults(shot, panel))
            ADD_FAILURE() << fault;
        // The window's list of forms is emptied while the panel still exists, so that it keeps no
        // entry for a destroyed one. Then the panel is closed and freed, and the window goes last.
        shown->forms.clear();
        panel.close();
        owned.reset();
        closeFormWindow();
    }
};

TEST_F(OutputPanelsLookXcb, TheMasterAmplifierBypassAndRoutingFormsShowTheirArt) {
    // These settings are made once and hold for all five looks below: tap 3, source index 1, and
    // the inserts at positions 2 and 6, which do not collide.
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackOn), 1.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackPosition), indexToNormalized(3, 4));
    instrument->setParameterFromEditor(idNumber(ParameterId::bypassSource), indexToNormalized(1, 3));
    instrument->setParameterFromEditor(idNumber(ParameterId::insert1Position), indexToNormalized(2, 7));
    instrument->setParameterFromEditor(idNumber(ParameterId::insert2Position), indexToNormalized(6, 7));
    // Squared peaks of 0.5 and 0.01 are -3 dB and -20 dB. On a 61-step meter the formula of the
    // meter test gives positions 54 and 20.
    HalvionAudioTestProbe::snapshot(HalvionInstrumentTestProbe::engine(*instrument)).publishPeak(0, 0.5f);
    HalvionAudioTestProbe::snapshot(HalvionInstrumentTestProbe::engine(*instrument)).publishPeak(1, 0.01f);
    checkLook<MasterSubform>(MasterSubform::formId, "master-61");
    // The same panel class is loaded from a second form, so its controls have to match both
    // layouts.
    checkLook<MasterSubform>(MasterSubform::compactFormId, "master-10");
    checkLook<AmpSubform>(AmpSubform::formId, "amplifier-7");
    checkLook<BypassSubform>(BypassSubform::formId, "bypass-9");
    checkLook<FlowSubform>(FlowSubform::formId, "routing-1");
}

} // namespace
} // namespace OV::HALVION::TESTS
