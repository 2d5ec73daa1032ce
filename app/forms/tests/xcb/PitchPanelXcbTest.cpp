// The oscillator pitch panel over the product's instrument, driven as a user drives it: the step buttons
// move the pitch parameter by a semitone or a cent within its range and the host hears each press as an
// edit; the read-out is dragged in semitones, hundredths and octaves and rounded or reset by a double
// click; the modulation rows show their amounts, bars and peak marks; a semitone step plays a semitone
// higher; and the form looks as its record says.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/PanelAloneFixture.h"

#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/FaderSaturnIndicator_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr int32_t pitchParameter = idNumber(ParameterId::osc1Pitch);

// The strongest frequency between low and high (0.05 Hz apart) of a Hann-windowed DFT of the samples.
double fundamental(const std::vector<float>& x, double low, double high) {
    const size_t n = x.size();
    double best = 0, bestFrequency = low;
    for (double f = low; f <= high; f += 0.05) {
        double re = 0, im = 0;
        const double w = 2 * std::numbers::pi * f / 48000.0;
        for (size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
            re += hann * x[i] * std::cos(w * double(i));
            im -= hann * x[i] * std::sin(w * double(i));
        }
        const double m = re * re + im * im;
        if (m > best) best = m, bestFrequency = f;
    }
    return bestFrequency;
}

class PitchPanelXcb : public EditorFixture {
protected:
    static void SetUpTestSuite() {
        EditorFixture::SetUpTestSuite();
        buildWavetableOrder();
    }
    void SetUp() override {
        EditorFixture::SetUp();
        if (IsSkipped()) return;
        osc = std::make_unique<WTOscSubform>();
        osc->setResourceManager(&resources);
        ASSERT_TRUE(osc->loadFromResource(WTOscSubform::formId));
        osc->open();
        osc->setOscillatorIndex(0);
        osc->setInstrument(instrument.get());
        shown = showForm(*osc);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(osc->pitchPanel, nullptr) << "the pitch panel is registered and found";
        pitch = osc->pitchPanel;
        ASSERT_NE(pitch->readout, nullptr);
        refreshShown();
    }
    void TearDown() override {
        // The panel and its child panels close while the window they were shown in is still there.
        if (shown != nullptr) shown->forms.clear();
        if (osc != nullptr) osc->close();
        osc.reset();
        closeFormWindow();
        EditorFixture::TearDown();
    }
    Saturn& slot() {
        return HalvionInstrumentTestProbe::engine(*instrument).wavetableOscillators().oscillators[0].pitch;
    }
    void refreshShown(uint32_t flags = refreshEverything) {
        osc->refresh(flags);
        shown->tick();
    }
    void setSemitones(float s) {
        instrument->setParameterFromEditor(pitchParameter, 0.5f + s / 128.0f);
        refreshShown();
    }
    float semitones() const { return (instrument->parameterValue(pitchParameter) - 0.5f) * 128.0f; }
    // A point of the pitch panel's own pixels on the screen.
    QPoint onScreen(int32_t x, int32_t y) const {
        const ZGL::Control* frame = osc->findControl(WTOscSubform::pitchPanelId);
        return shown->implementation()->nativeHandle()->mapToGlobal(
            QPoint(frame->rect.left + x, frame->rect.top + y));
    }
    QPoint controlAt(int32_t id) const {
        const ZGL::Control* c = pitch->findControl(id);
        EXPECT_NE(c, nullptr) << id;
        return c == nullptr
                   ? QPoint()
                   : onScreen((c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2);
    }
    // The read-out's middle band, clear of the step buttons: its left and its right half.
    QPoint leftHalf() const { return onScreen(5, 29); }
    QPoint rightHalf() const { return onScreen(53, 29); }
    // A drag with a modifier key held from before the press to after the release.
    void dragWith(unsigned long keysym, QPoint from, QPoint to) {
        const unsigned code = input.keycodeOf(keysym);
        moveTo(from);
        input.key(code, true);
        input.sync();
        settle(60);
        drag(from, to, 8);
        input.key(code, false);
        input.sync();
        settle(60);
    }

    std::unique_ptr<WTOscSubform> osc;
    OscPitchSubform* pitch = nullptr;
    TESTING::FormWindow* shown = nullptr;
};

TEST_F(PitchPanelXcb, StepButtonsMoveBySemitonesAndCentsWithinTheRangeAsOneEditEach) {
    struct Case {
        int32_t button;
        float from, to;
    };
    const Case cases[] = {
        {OscPitchSubform::semitoneUpId, 0.5f, 0.5f + 1.0f / 128.0f},
        {OscPitchSubform::semitoneDownId, 0.5f, 0.5f - 1.0f / 128.0f},
        {OscPitchSubform::centUpId, 0.5f, 0.5f + 1.0f / 12800.0f},
        {OscPitchSubform::centDownId, 0.5f, 0.5f - 1.0f / 12800.0f},
        // At the ends of the range the step keeps the value within it.
        {OscPitchSubform::semitoneUpId, 1.0f, 1.0f},
        {OscPitchSubform::centUpId, 1.0f - 1.0f / 25600.0f, 1.0f},
        {OscPitchSubform::semitoneDownId, 0.0f, 0.0f},
        {OscPitchSubform::centDownId, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " from " + std::to_string(c.from));
        instrument->setParameterFromEditor(pitchParameter, c.from);
        refreshShown();
        parameterHost.clear();
        click(controlAt(c.button));
        EXPECT_NEAR(instrument->parameterValue(pitchParameter), c.to, 1e-7f);
        const std::vector<EditRecordingHost::Edit> edit = {{true, uint32_t(pitchParameter)},
                                                           {false, uint32_t(pitchParameter)}};
        EXPECT_EQ(parameterHost.edits, edit);
        EXPECT_NEAR(parameterHost.lastValue(pitchParameter), c.to, 1e-7f);
    }
    setSemitones(0.0f);
    click(controlAt(OscPitchSubform::semitoneUpId));
    refreshShown(refreshParameters);
    EXPECT_EQ(pitch->readout->text(), "1.00");
}

TEST_F(PitchPanelXcb, ReadOutDragsMoveInSemitonesHundredthsAndOctaves) {
    struct Case {
        const char* name;
        bool rightHalf;
        unsigned long modifier; // 0 for none
        int pixelsUp;
        float semitones;
    };
    // 0.5 a pixel coarse, a hundredth of that fine, four times that with Alt (whole octaves).
    const Case cases[] = {
        {"left half", false, 0, 10, 5.0f},   {"left half down", false, 0, -7, -3.0f},
        {"right half", true, 0, 10, 0.05f},  {"Shift", false, XK_Shift_L, 10, 0.05f},
        {"Alt", false, XK_Alt_L, 10, 12.0f}, {"Alt a little", false, XK_Alt_L, 4, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSemitones(0.0f);
        parameterHost.clear();
        const QPoint from = c.rightHalf ? rightHalf() : leftHalf();
        const QPoint to = from - QPoint(0, c.pixelsUp);
        if (c.modifier == 0)
            drag(from, to, 8);
        else
            dragWith(c.modifier, from, to);
        EXPECT_NEAR(semitones(), c.semitones, 1e-3f);
        EXPECT_EQ(pitch->readout->dragMode, PitchValueControl::noDrag);
        ASSERT_FALSE(parameterHost.edits.empty());
        EXPECT_EQ(parameterHost.edits.front(), (EditRecordingHost::Edit{true, uint32_t(pitchParameter)}));
        EXPECT_EQ(parameterHost.edits.back(), (EditRecordingHost::Edit{false, uint32_t(pitchParameter)}));
    }
}

TEST_F(PitchPanelXcb, ReleasingShiftMidDragGoesOnFromTheValueWithoutAJump) {
    setSemitones(0.0f);
    const unsigned shift = input.keycodeOf(XK_Shift_L);
    const QPoint from = leftHalf();
    moveTo(from);
    input.key(shift, true);
    input.sync();
    press(from);
    for (int i = 1; i <= 10; ++i)
        moveTo(from - QPoint(0, i));
    EXPECT_NEAR(semitones(), 0.05f, 1e-3f);
    input.key(shift, false);
    input.sync();
    settle(60);
    moveTo(from - QPoint(1, 10));
    EXPECT_NEAR(semitones(), 0.05f, 1e-3f) << "no jump where Shift was let go";
    for (int i = 1; i <= 4; ++i)
        moveTo(from - QPoint(1, 10 + i));
    release(from - QPoint(1, 14));
    EXPECT_NEAR(semitones(), 2.05f, 1e-3f) << "whole semitones from there on";
}

TEST_F(PitchPanelXcb, ADoubleClickRoundsOnTheRightHalfAndResetsOnTheLeft) {
    setSemitones(7.43f);
    doubleClick(rightHalf());
    EXPECT_NEAR(semitones(), 7.0f, 1e-4f);
    refreshShown(refreshParameters);
    EXPECT_EQ(pitch->readout->text(), "7.00");
    setSemitones(7.43f);
    doubleClick(leftHalf());
    EXPECT_NEAR(semitones(), 0.0f, 1e-4f);
    refreshShown(refreshParameters);
    EXPECT_EQ(pitch->readout->text(), "0.00");
}

TEST_F(PitchPanelXcb, RowsShowTheirAmountsBarsAndPeakMarksAndDropInternalEnvelopes) {
    Saturn& s = slot();
    s.clearSlots();
    s.setAllMutes(false);
    setSemitones(0.0f);
    refreshShown();
    for (PitchValueControl* amount : pitch->amountReadouts) {
        ASSERT_NE(amount, nullptr);
        EXPECT_FALSE(amount->visible) << "hidden without a source";
    }
    // Row 0: an envelope at +0.25 of the range (32 semitones); row 1: a macro at -0.75.
    s.setSlotSource(0, 1);
    s.setSlotAmount(0, 0.25f);
    s.setSlotSource(1, 14);
    s.setSlotAmount(1, -0.75f);
    refreshShown();
    ASSERT_TRUE(pitch->amountReadouts[0]->visible);
    EXPECT_EQ(pitch->amountReadouts[0]->text(), "32.00");
    ASSERT_TRUE(pitch->amountReadouts[1]->visible);
    EXPECT_EQ(pitch->amountReadouts[1]->text(), "-64.00") << "held within the read-out's range";
    EXPECT_FLOAT_EQ(pitch->indicators[0]->amount, 0.25f);
    EXPECT_FLOAT_EQ(pitch->indicators[0]->base, 0.5f);
    EXPECT_EQ(pitch->indicators[0]->colour, s.slotColor(0));
    // 0.5 - 0.75 leaves the range below: row 1's low mark, in the macro kind's picture.
    EXPECT_FALSE(pitch->lowPeakLabels[0]->visible);
    EXPECT_FALSE(pitch->highPeakLabels[0]->visible);
    EXPECT_TRUE(pitch->lowPeakLabels[1]->visible);
    EXPECT_FALSE(pitch->highPeakLabels[1]->visible);
    EXPECT_EQ(pitch->lowPeakLabels[1]->item.picture.id, 195u);
    // The second row's mode on: its amount is fixed and its read-out goes.
    s.setSlotMode(1, 1);
    refreshShown();
    EXPECT_FALSE(pitch->amountReadouts[1]->visible);
    s.setSlotMode(1, 0);
    // An internal attack/decay envelope (8-12) is no pitch source: gone at the next assignment refresh.
    s.setSlotSource(0, 10);
    refreshShown(refreshModulation);
    EXPECT_EQ(s.slotSource[0].load(), -1);
    EXPECT_FALSE(pitch->amountReadouts[0]->visible);
    s.clearSlots();
}

TEST_F(PitchPanelXcb, ASemitoneStepPlaysASemitoneHigher) {
    instrument->setParameterFromEditor(idNumber(ParameterId::osc1On), 1.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::osc2On), 0.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::osc3On), 0.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::noiseAmp), 0.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackAmp), 0.0f);
    slot().clearSlots();
    setSemitones(0.0f);
    noteOn(57);
    render(40);
    const double before = fundamental(render(40), 180, 260);
    click(controlAt(OscPitchSubform::semitoneUpId));
    render(20);
    const double after = fundamental(render(40), 190, 270);
    noteOff(57);
    EXPECT_NEAR(before, 220.0, 220.0 * 0.005) << "A below middle C";
    EXPECT_NEAR(after / before, std::pow(2.0, 1.0 / 12.0), std::pow(2.0, 1.0 / 12.0) * 0.005);
}

TEST_F(PitchPanelXcb, TheFormLooksAsItsRecordSays) {
    Saturn& s = slot();
    s.setSlotSource(0, 1);
    s.setSlotAmount(0, 0.6f);
    setSemitones(3.0f);
    const QImage shot =
        TESTING::settledGrab(shown->windowId(), QRect(0, 0, osc->size.width, osc->size.height));
    TESTING::keep(shot, "pitch-panel/osc-pitch-100");
    TESTING::keep(TESTING::doubled(shot), "pitch-panel/osc-pitch-200");
    for (const std::string& fault : lookFaults(shot, *pitch))
        ADD_FAILURE() << fault;
    s.clearSlots();
}

} // namespace
} // namespace OV::HALVION::TESTS

namespace OV::HALVION::TESTS {
namespace {

// The pitch page alone in a window.
class PitchPageXcb : public PanelAloneFixture<PitchSubform> {
protected:
    void SetUp() override {
        PanelAloneFixture<PitchSubform>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        refreshShown();
    }
    QPoint centreOf(int32_t id) const {
        const ZGL::Control* c = page->findControl(id);
        EXPECT_NE(c, nullptr) << id;
        return c == nullptr
                   ? QPoint()
                   : onScreen((c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2);
    }
};

TEST_F(PitchPageXcb, PhaseSelectorsMoveOnlyWhileRestartViaGateIsOn) {
    engine().setPhaseReset(false);
    for (int32_t i = 0; i < 4; ++i)
        engine().setOscillatorPhase(i, 0.0f);
    refreshShown();
    ZGL::SelectorControl& first = *page->phases[0];
    const QPoint knob = onScreen(first.rect.left + 6, (first.rect.top + first.rect.bottom) / 2);
    EXPECT_FALSE(first.enabled);
    drag(knob, knob + QPoint(60, 0), 6);
    EXPECT_FLOAT_EQ(engine().pitchPanelValue(0), 0.0f) << "a disabled selector ignores the drag";
    // "Restart via Gate" by a click: the selectors take drags.
    click(centreOf(PitchSubform::restartId));
    EXPECT_TRUE(engine().phaseResetApplied());
    refreshShown();
    EXPECT_TRUE(first.enabled);
    drag(knob, knob + QPoint(60, 0), 6);
    EXPECT_GT(engine().pitchPanelValue(0), 0.2f);
    EXPECT_FLOAT_EQ(engine().pitchPanelValue(1), 0.0f) << "the other oscillators keep theirs";
    click(centreOf(PitchSubform::restartId));
    EXPECT_FALSE(engine().phaseResetApplied());
}

TEST_F(PitchPageXcb, GlideModesBendRangesAndMonoGoToTheEngine) {
    // The traversal pair: one click each, the chosen mode in force from the next slow tick.
    struct Mode {
        int32_t id;
        bool equal;
    };
    for (const Mode& m : {Mode{PitchSubform::equalId, true}, Mode{PitchSubform::rateId, false}}) {
        click(centreOf(m.id));
        engine().slowUpdate();
        EXPECT_EQ(engine().glideTraversalEqual(), m.equal) << m.id;
        refreshShown();
        EXPECT_EQ(page->equalSwitch->value, m.equal ? 1u : 0u);
        EXPECT_EQ(page->rateSwitch->value, m.equal ? 0u : 1u);
    }
    // Bend range up dragged up 6 pixels on its left half: three semitones.
    engine().setBendRangeUp(2.0f);
    refreshShown();
    const ZGL::Control& up = *page->bendUp;
    const QPoint from = onScreen(up.rect.left + 4, (up.rect.top + up.rect.bottom) / 2);
    drag(from, from - QPoint(0, 6), 6);
    EXPECT_FLOAT_EQ(engine().bendRangeUpSet(), 5.0f);
    // Vibrato mono: on, then off.
    click(centreOf(PitchSubform::monoId));
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::vibratoMonoOn)), 1.0f);
    click(centreOf(PitchSubform::monoId));
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::vibratoMonoOn)), 0.0f);
}

TEST_F(PitchPageXcb, ThePageLooksAsItsRecordSays) {
    const QImage shot =
        TESTING::settledGrab(shown->windowId(), QRect(0, 0, page->size.width, page->size.height));
    TESTING::keep(shot, "pitch-panel/pitch-page-100");
    TESTING::keep(TESTING::doubled(shot), "pitch-panel/pitch-page-200");
    for (const std::string& fault : lookFaults(shot, *page))
        ADD_FAILURE() << fault;
}

} // namespace
} // namespace OV::HALVION::TESTS
