// The LFO and motion panels and the macro panels over the product's instrument, driven as a user drives
// them: the LFO curves' displays, quick shapes and menus, the page tabs and their pick switches, the rate
// and sync block with its stack, the rebinding to the selected motion page, the macros' knobs, names,
// used pictures, controller menus and "SAVE MIDI" (checked with xmllint), and the forms' look at 100 and
// 200 %.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/PanelAloneFixture.h"

#include "gp/Registry_GP.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/ADShapeSubform_HALVION.h"
#include "synth/panels/CVXMainSubform_HALVION.h"
#include "synth/panels/CenterSubform_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/LFOShapeSelect_HALVION.h"
#include "synth/panels/LFOShapeSubform_HALVION.h"
#include "synth/panels/LFOSubform_HALVION.h"
#include "synth/panels/MacroSubforms_HALVION.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/MotionSwitchSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <QProcess>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr uint32_t changed = ZGL::ControlEvent::changed;

// The look check of a shown panel, with its grabs kept at both sizes.
void checkLook(const QImage& shot, ZGL::Form& form, const std::string& name) {
    TESTING::keep(shot, "motion-macro-panels/" + name + "-100");
    TESTING::keep(TESTING::doubled(shot), "motion-macro-panels/" + name + "-200");
    for (const std::string& fault : lookFaults(shot, form))
        ADD_FAILURE() << name << ": " << fault;
}

// One oscillator straight to the output: nothing but the oscillator colours the sound.
void soloOscillatorOne(HalvionInstrument& instrument, bool filterOn) {
    for (const auto& [id, value] :
         {std::pair{ParameterId::osc1On, 1.0f}, std::pair{ParameterId::osc2On, 0.0f},
          std::pair{ParameterId::osc3On, 0.0f}, std::pair{ParameterId::noiseAmp, 0.0f},
          std::pair{ParameterId::feedbackAmp, 0.0f},
          std::pair{ParameterId::filter1On, filterOn ? 1.0f : 0.0f}, std::pair{ParameterId::filter2On, 0.0f}})
        instrument.setParameterFromEditor(idNumber(id), value);
}

// A Saturn slot with one modulation only: source and amount on sub-slot 0, the others off.
void modulateOnly(Saturn& slot, int32_t source, float amount) {
    for (int32_t k = 1; k < 4; ++k)
        slot.setSlotSource(k, Source::none);
    slot.setSlotSource(0, source);
    slot.setSlotAmount(0, amount);
}

// The times (in samples) of the upward zero crossings of the sound smoothed below its harmonics.
std::vector<double> upwardCrossings(const std::vector<float>& out, double cutoffHz, double sampleRate) {
    const double a = std::exp(-2.0 * M_PI * cutoffHz / sampleRate);
    double y1 = 0.0, y2 = 0.0, previous = 0.0;
    std::vector<double> times;
    for (size_t i = 0; i < out.size(); ++i) {
        y1 = (1.0 - a) * out[i] + a * y1;
        y2 = (1.0 - a) * y1 + a * y2;
        if (i > 0 && previous < 0.0 && y2 >= 0.0) times.push_back(double(i) - y2 / (y2 - previous));
        previous = y2;
    }
    return times;
}

// The mean spacing (in samples) of the upward mean crossings of a pitch track given as the periods between
// successive crossings; 0 when the track swings fewer than twice.
double swingPeriod(const std::vector<double>& crossings) {
    std::vector<double> at, frequency;
    for (size_t k = 1; k < crossings.size(); ++k) {
        at.push_back(0.5 * (crossings[k] + crossings[k - 1]));
        frequency.push_back(1.0 / (crossings[k] - crossings[k - 1]));
    }
    if (frequency.size() < 8) return 0.0;
    // The swing's range between the tenth and ninetieth percentiles: the note's first crossings and any
    // stray one stay out of it.
    std::vector<double> sorted = frequency;
    std::sort(sorted.begin(), sorted.end());
    const double low = sorted[sorted.size() / 10], high = sorted[sorted.size() * 9 / 10];
    const double mean = 0.5 * (low + high);
    const double hysteresis = 0.2 * (high - low);
    std::vector<double> ups;
    bool below = frequency[0] < mean;
    for (size_t k = 0; k < frequency.size(); ++k) {
        if (below && frequency[k] > mean + hysteresis) {
            ups.push_back(at[k]);
            below = false;
        } else if (!below && frequency[k] < mean - hysteresis) {
            below = true;
        }
    }
    if (ups.size() < 3) return 0.0;
    return (ups.back() - ups.front()) / double(ups.size() - 1);
}

// The share of the sound's energy in its changes from sample to sample: higher for a brighter sound.
double brightness(const std::vector<float>& out) {
    double all = 0.0, changes = 0.0;
    for (size_t i = 1; i < out.size(); ++i) {
        all += double(out[i]) * out[i];
        changes += double(out[i] - out[i - 1]) * (out[i] - out[i - 1]);
    }
    return all > 0.0 ? changes / all : 0.0;
}

// ---- LFO curves -----------------------------------------------------------------------------------------

class LfoShapePanelXcb : public PanelAloneFixture<LFOShapeSubform> {
protected:
    void SetUp() override {
        PanelAloneFixture<LFOShapeSubform>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        instrument->setSelectedModulationPage(10);
        refreshShown(refreshMotionKind);
        ASSERT_EQ(page->slot, 0);
        for (LFOShapeSelect* display : page->displays)
            ASSERT_NE(display, nullptr) << "the curve displays are built by their class name";
    }
    LFOMotion& lfo() { return engine().lfoMotion(0); }
};

TEST_F(LfoShapePanelXcb, ADisplayValueSetsThePhaseOfItsFractionalPartWithIntegersByParity) {
    struct Case {
        float value;
        float phase;
    };
    const Case cases[] = {{0.25f, 0.75f}, {-1.25f, 0.25f}, {0.0f, 1.0f},
                          {-1.0f, 0.0f},  {2.0f, 1.0f},    {1.0f, 0.0f}};
    for (int32_t curve = 0; curve < 2; ++curve)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(curve) + ": " + std::to_string(c.value));
            EXPECT_FLOAT_EQ(LFOShapeSelect::phaseOfValue(c.value), c.phase);
            // The display holds the nearest of its 8192 steps over -5 to 5; the phase is that value's, a
            // step's width from the exact one around the cycle.
            page->displays[curve]->setValue(c.value);
            page->onControlEvent(static_cast<uint32_t>(LFOShapeSubform::displayIds[curve]), changed, nullptr);
            const float phase = lfo().phaseOffset[curve].load();
            EXPECT_FLOAT_EQ(phase, LFOShapeSelect::phaseOfValue(page->displays[curve]->value()));
            const float apart = std::fabs(phase - c.phase);
            EXPECT_LT(std::min(apart, 1.0f - apart), 10.0f / 8192);
        }
    // Dragged sideways, the display moves the curve's phase; the refresh shows 1 - phase.
    lfo().setPhase(0, 0.5f);
    refreshShown(refreshSettings);
    EXPECT_NEAR(page->displays[0]->value(), 0.5f, 10.0f / 8192);
    const GP::Rect& r = page->displays[0]->rect;
    const QPoint from = centreOf(r);
    drag(from, from + QPoint(0, -30), 6);
    EXPECT_NE(lfo().phaseOffset[0].load(), 0.5f) << "the drag shifted the phase";
    EXPECT_FLOAT_EQ(lfo().phaseOffset[0].load(), LFOShapeSelect::phaseOfValue(page->displays[0]->value()));
}

TEST_F(LfoShapePanelXcb, QuickShapesLightTheirSwitchAndTheMenusFollowTheFixedOrder) {
    ASSERT_EQ(lfoShapeCount(), 35) << "four quick shapes and the 31 of the menus";
    for (int32_t curve = 0; curve < 2; ++curve) {
        ZGL::PopupMenu& menu = page->menus[curve]->menu();
        ASSERT_EQ(menu.itemCount(), 32);
        EXPECT_EQ(menu.item(0)->text, "") << "a separator first";
        for (int32_t k = 0; k < LFOShapeSubform::orderSize; ++k) {
            const int32_t shape = LFOShapeSubform::quickShapeCount + k;
            const ZGL::PopupMenuEntry& entry = *menu.item(LFOShapeSubform::order[static_cast<size_t>(k)] + 1);
            EXPECT_EQ(entry.value, shape) << k;
            EXPECT_EQ(entry.text, lfoShapeAt(shape)->name.substr(lfoShapePrefixLength)) << "no prefix: " << k;
        }
    }
    struct Case {
        int32_t shape;
        int32_t quick;
        int32_t entry;
    };
    // Shape 16 is ORDER[12] = 20: entry 21 behind the separator.
    const Case cases[] = {{2, 2, 0}, {0, 0, 0}, {16, -1, 21}, {4, -1, 13}, {34, -1, 7}};
    for (int32_t curve = 0; curve < 2; ++curve)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(curve) + ": shape " + std::to_string(c.shape));
            lfo().setCurveShape(curve, c.shape);
            refreshShown(refreshSettings);
            for (int32_t j = 0; j < 4; ++j)
                EXPECT_EQ(page->quickSwitches[curve][j]->value, j == c.quick ? 1u : 0u) << j;
            EXPECT_EQ(page->menus[curve]->value, static_cast<uint32_t>(c.entry));
            EXPECT_EQ(page->displays[curve]->shape(), c.shape);
        }
    EXPECT_EQ(page->findControl(LFOShapeSubform::quickIds[0][2])->id, 15u);
    // Clicked: quick shape 2 of curve B (switch 23) plays and lights alone.
    click(centreOf(page->quickSwitches[1][2]->rect));
    EXPECT_EQ(lfo().curveShape[1].load(), 2u);
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_EQ(page->quickSwitches[1][j]->value, j == 2 ? 1u : 0u);
    // Chosen from curve A's menu: the entry's shape plays.
    ZGL::PopupMenu& menu = page->menus[0]->menu();
    menu.chooseEntry(&menu, 21, UIA::EventId::mouseButton, nullptr);
    EXPECT_EQ(lfo().curveShape[0].load(), 16u);
}

TEST_F(LfoShapePanelXcb, TheShapeMenusKeepToTheLoadedShapes) {
    // Fewer shapes than the table: positions without their shape are left out; more follow in order.
    const std::vector<int32_t> fewer = LFOShapeSubform::menuShapes(10);
    // Shapes 4-8 stand at positions 12-16, shape 9 at 26.
    EXPECT_EQ(fewer, (std::vector<int32_t>{4, 5, 6, 7, 8, 9}));
    const std::vector<int32_t> more = LFOShapeSubform::menuShapes(37);
    ASSERT_EQ(more.size(), 33u);
    EXPECT_EQ(more[31], 35);
    EXPECT_EQ(more[32], 36);
    EXPECT_EQ(LFOShapeSubform::menuEntryOf(5, 10), 2);
    EXPECT_EQ(LFOShapeSubform::menuEntryOf(20, 10), -1);
}

TEST_F(LfoShapePanelXcb, TheFormLooksAsItsRecordSays) {
    lfo().setCurveShape(0, 8);
    lfo().setCurveShape(1, 1);
    lfo().setPhase(0, 0.25f);
    refreshShown();
    checkLook(grabForm(), *page, "lfo-shape");
    // The curve draws: bright pixels inside display A.
    const QImage shot = grabForm();
    const GP::Rect& r = page->displays[0]->rect;
    int lit = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; x += 8)
            lit += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(lit, 10);
}

// ---- The LFO page, its rate and sync block --------------------------------------------------------------

class LfoPageXcb : public PanelAloneFixture<LFOSubform> {
protected:
    void SetUp() override {
        PanelAloneFixture<LFOSubform>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(page->speedSync, nullptr);
        ASSERT_NE(page->speedSync->stack, nullptr);
        ASSERT_NE(page->shape, nullptr);
        ASSERT_NE(page->amount, nullptr);
    }
    void bindTo(int32_t slot) {
        instrument->setSelectedModulationPage(10 + slot);
        refreshShown(refreshMotionKind);
        ASSERT_EQ(page->slot, slot);
    }
    MotionStackSubform& stack() { return *page->speedSync->stack; }
    MotionSyncSubform& sync() { return stack().syncPage; }
};

TEST_F(LfoPageXcb, AnUnboundPageChangesNothingAndEachMotionPageRebindsEveryControl) {
    // A page other than 10-13 leaves the page unbound; refreshes change nothing.
    instrument->setSelectedModulationPage(6);
    refreshShown();
    EXPECT_EQ(page->slot, -1);
    EXPECT_EQ(stack().slot, -1);
    for (int32_t slot : {0, 2, 1, 3}) {
        SCOPED_TRACE(slot);
        bindTo(slot);
        EXPECT_EQ(page->amount->mainSelector->tabIndex(0), 62 + slot);
        EXPECT_EQ(page->speedSync->syncSwitch->tabIndex(0), 74 + slot);
        EXPECT_EQ(page->speedSync->restartSwitch->tabIndex(0), 78 + slot);
        EXPECT_EQ(stack().speedPage.rate->mainSelector->tabIndex(0), 58 + slot);
        EXPECT_EQ(page->shape->crossfade->mainSelector->tabIndex(0), 66 + slot);
        EXPECT_EQ(sync().numeratorEdit->tabIndex(0), 137 + slot);
        EXPECT_EQ(sync().denominatorEdit->tabIndex(0), 141 + slot);
        EXPECT_EQ(sync().positionSyncSwitch->tabIndex(0), 145 + slot);
        EXPECT_EQ(page->shape->slot, slot);
        EXPECT_EQ(page->envelope->adIndex(), slot);
        EXPECT_EQ(page->header->index, slot);
        EXPECT_EQ(page->type->slot, slot);
    }
    // Back to a page without a motion slot: the bindings stay on slot 3.
    instrument->setSelectedModulationPage(4);
    refreshShown();
    EXPECT_EQ(page->slot, 3);
    EXPECT_EQ(page->speedSync->syncSwitch->tabIndex(0), 77);
}

TEST_F(LfoPageXcb, TheSyncParameterChoosesTheRateOrTheSyncForm) {
    bindTo(1);
    struct Case {
        float sync;
        bool syncShown;
    };
    for (const Case& c : {Case{0.3f, false}, Case{0.34f, true}, Case{0.3333f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.sync);
        instrument->setParameter(75, c.sync, 2);
        refreshShown(refreshParameters);
        EXPECT_EQ(stack().showsSyncPage(), c.syncShown);
        EXPECT_EQ(page->speedSync->syncSwitch->value, c.sync > 0.5f ? 1u : 0u);
    }
    // The switch clicked off: the parameter is 0 and the rate form shows again.
    parameterHost.clear();
    click(centreOf(page->findControl(MotionSpeedSyncSubform::syncId) != nullptr
                       ? inFrame(*page->speedSync, page->speedSync->syncSwitch->rect)
                       : GP::Rect{}));
    EXPECT_FLOAT_EQ(instrument->parameterValue(75), 0.0f);
    EXPECT_FLOAT_EQ(parameterHost.lastValue(75), 0.0f);
    refreshShown(refreshParameters);
    EXPECT_FALSE(stack().showsSyncPage());
}

TEST_F(LfoPageXcb, NumeratorAndDenominatorAreStoredAndDecodedBack) {
    bindTo(2);
    struct Case {
        int32_t numerator;
        float stored;
        int32_t decoded;
    };
    // 33 stores the top of the range; the engine plays its numbers 1 to 32.
    for (const Case& c : {Case{1, 0.0f, 1}, Case{33, 1.0f, 32}, Case{5, 0.125f, 5}}) {
        SCOPED_TRACE(c.numerator);
        sync().numeratorEdit->setValue(ZGL::Value(c.numerator, ZGL::Value::IntType), false, 0, nullptr, true);
        sync().numeratorEdit->notifyListeners(changed, nullptr, false);
        EXPECT_FLOAT_EQ(instrument->parameterValue(139), c.stored);
        render(1);
        EXPECT_EQ(engine().motionSlot(2).currentNumerator(), c.decoded);
    }
    for (int32_t d : {7, 0, 3}) {
        SCOPED_TRACE(d);
        sync().denominatorEdit->setValue(ZGL::Value(d, ZGL::Value::IntType), false, 0, nullptr, true);
        sync().denominatorEdit->notifyListeners(changed, nullptr, false);
        EXPECT_FLOAT_EQ(instrument->parameterValue(143), d * 0.125f);
        render(1);
        EXPECT_EQ(engine().motionSlot(2).denominatorIndex.load(), d);
        // The sync form shows the index's note value as its text.
        sync().refresh(refreshSettings);
        EXPECT_EQ(sync().denominatorEdit->text(), std::to_string(MotionBase::syncDenominator(d)));
    }
}

TEST_F(LfoPageXcb, SwitchesAndKnobsEditTheirParametersAsOneGesture) {
    bindTo(0);
    instrument->setParameter(74, 1.0f, 2);
    refreshShown();
    ASSERT_TRUE(stack().showsSyncPage());
    struct Row {
        ZGL::Form* form;
        ZGL::Control* control;
        int32_t id;
    };
    const Row rows[] = {{page->speedSync, page->speedSync->restartSwitch, 78},
                        {&sync(), sync().positionSyncSwitch, 145},
                        {page->amount, page->amount->mainSelector, 62},
                        {page->shape->crossfade, page->shape->crossfade->mainSelector, 66},
                        {&sync(), sync().numeratorEdit, 137},
                        {&sync(), sync().denominatorEdit, 141}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(row.control, nullptr);
        const bool isSwitch = dynamic_cast<ZGL::SwitchControl*>(row.control) != nullptr;
        // A knob, the fader or a number field starts in the middle of its range.
        if (!isSwitch) {
            instrument->setParameter(row.id, 0.5f, 2);
            render(1);
            refreshShown(refreshParameters | refreshSettings);
        }
        const float before = instrument->parameterValue(row.id);
        parameterHost.clear();
        const QPoint at = centreOf(inFrame(*row.form, row.control->rect));
        if (!isSwitch)
            // Knobs, the fader and the number fields follow a drag upwards.
            drag(at, at - QPoint(0, 30), 6);
        else
            click(at);
        const float after = instrument->parameterValue(row.id);
        EXPECT_NE(after, before);
        EXPECT_FLOAT_EQ(parameterHost.lastValue(static_cast<uint32_t>(row.id)), after);
        // From outside, the control follows at the next refresh.
        instrument->setParameter(row.id, before, 2);
        refreshShown(refreshParameters);
    }
    EXPECT_FLOAT_EQ(page->amount->mainSelector->value(), instrument->parameterValue(62));
    // The mono switch sets the slot's mono flag.
    click(centreOf(page->monoSwitch->rect));
    EXPECT_EQ(engine().motionSlot(0).mono.load() != 0, page->monoSwitch->value != 0);
}

// The rate knob shows while sync is off: a drag on it is one gesture on the slot's rate, which the slot's
// motion runs at. The sync switch clicked on brings the ratio page up, clicked off the rate page back;
// each click one gesture, heard by the host and by the motion. Set from outside, both follow.
TEST_F(LfoPageXcb, TheRateKnobAndTheSyncSwitchEditTheSlotsRateAndSync) {
    using Edit = EditRecordingHost::Edit;
    for (int32_t slot : {0, 2}) {
        SCOPED_TRACE(slot);
        bindTo(slot);
        const auto rateId = static_cast<uint32_t>(58 + slot), syncId = static_cast<uint32_t>(74 + slot);
        instrument->setParameter(syncId, 0.0f, 2);
        instrument->setParameter(rateId, 0.5f, 2);
        render(1);
        refreshShown(refreshParameters | refreshSettings);
        ASSERT_FALSE(stack().showsSyncPage());
        Saturn1Subform& rate = *stack().speedPage.rate;
        EXPECT_EQ(rate.mainSelector->tabIndex(0), int32_t(rateId));
        // The motions run while a voice plays; the first voice's rate is the knob's value in
        // noteFrequency's semitones.
        const auto hzOf = [](float v) {
            return 440.0 * std::pow(2.0, (MotionBase::rateOffset + MotionBase::rateScale * v - 69.0) / 12.0);
        };
        noteOn(57);
        render(2);
        EXPECT_NEAR(engine().motionSlot(slot).rate[0], hzOf(0.5f), 0.01 * hzOf(0.5f));
        parameterHost.clear();
        const QPoint at = centreOf(inFrame(rate, rate.mainSelector->rect));
        drag(at, at - QPoint(0, 30), 6);
        const float raised = instrument->parameterValue(rateId);
        EXPECT_GT(raised, 0.5f);
        EXPECT_FLOAT_EQ(parameterHost.lastValue(rateId), raised);
        EXPECT_EQ(parameterHost.edits, (std::vector<Edit>{{true, rateId}, {false, rateId}}));
        render(2);
        EXPECT_NEAR(engine().motionSlot(slot).rate[0], hzOf(raised), 0.01 * hzOf(raised));
        noteOff(57);
        render(2);
        instrument->setParameter(rateId, 0.25f, 2);
        refreshShown(refreshParameters);
        EXPECT_NEAR(rate.mainSelector->value(), 0.25f, 1e-3f);

        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "on" : "off");
            parameterHost.clear();
            click(centreOf(inFrame(*page->speedSync, page->speedSync->syncSwitch->rect)));
            EXPECT_FLOAT_EQ(instrument->parameterValue(syncId), on ? 1.0f : 0.0f);
            EXPECT_FLOAT_EQ(parameterHost.lastValue(syncId), on ? 1.0f : 0.0f);
            EXPECT_EQ(parameterHost.edits, (std::vector<Edit>{{true, syncId}, {false, syncId}}));
            render(1);
            EXPECT_EQ(engine().motionSlot(slot).sync.load() != 0, on);
            refreshShown(refreshParameters);
            EXPECT_EQ(stack().showsSyncPage(), on);
        }
        instrument->setParameter(syncId, 1.0f, 2);
        refreshShown(refreshParameters);
        EXPECT_EQ(page->speedSync->syncSwitch->value, 1u);
        EXPECT_TRUE(stack().showsSyncPage());
    }
}

// LFO 5 on oscillator 1's pitch at a rate set with the rate knob: the rendered pitch swings with the
// period of that rate.
TEST_F(LfoPageXcb, AnLfoOnThePitchSwingsItWithThePeriodOfItsRate) {
    bindTo(0);
    engine().setMotionSlotType(0, MotionType::lfo, 1);
    soloOscillatorOne(*instrument, false);
    instrument->setParameterFromEditor(74, 0.0f);
    instrument->setParameterFromEditor(62, 1.0f);
    engine().lfoMotion(0).setCurveShape(0, 0);
    engine().lfoMotion(0).setCurveShape(1, 0);
    modulateOnly(engine().motionRateSaturn(0), Source::none, 0.0f);
    modulateOnly(engine().motionAmpSaturn(0), Source::none, 0.0f);
    modulateOnly(*engine().saturnSlotOf(parameterRow(ParameterId::osc1Pitch)), Source::firstMotionSlot,
                 0.03f);
    refreshShown();
    // A rate of about 1.4 Hz: the rate is the knob's value in noteFrequency's semitones.
    const float v = 0.57f;
    instrument->setParameterFromEditor(58, v);
    refreshShown(refreshParameters);
    EXPECT_NEAR(stack().speedPage.rate->mainSelector->value(), v, 1e-3f);
    const double rateHz =
        440.0 * std::pow(2.0, (MotionBase::rateOffset + MotionBase::rateScale * v - 69.0) / 12.0);
    ASSERT_GT(rateHz, 0.5);
    ASSERT_LT(rateHz, 6.0);
    render(20);
    noteOn(57);
    const std::vector<float> out = render(int(4.0 * sampleRate / 256));
    noteOff(57);
    ASSERT_GT(TESTING::rmsLevel(out), 0.01) << "the note sounds";
    const double period = swingPeriod(upwardCrossings(out, 400.0, sampleRate));
    ASSERT_GT(period, 0.0) << "the pitch swings";
    EXPECT_NEAR(period / sampleRate, 1.0 / rateHz, 0.05 / rateHz) << "rate " << rateHz << " Hz";
}

TEST_F(LfoPageXcb, ThePageLooksAsItsRecordSaysWithTheRateAndTheSyncForm) {
    bindTo(0);
    instrument->setParameter(74, 0.0f, 2);
    refreshShown();
    checkLook(grabForm(), *page, "lfo-page-rate");
    instrument->setParameter(74, 1.0f, 2);
    refreshShown();
    ASSERT_TRUE(stack().showsSyncPage());
    checkLook(grabForm(), *page, "lfo-page-sync");
}

// ---- The page tabs --------------------------------------------------------------------------------------

class MotionSwitchXcb : public PanelAloneFixture<MotionSwitchSubform> {};

TEST_F(MotionSwitchXcb, TabsSelectPagesNameTheSlotTypesAndPickSwitchesPick) {
    engine().setMotionSlotType(0, MotionType::lfo, 1);
    engine().setMotionSlotType(1, MotionType::stepper, 1);
    engine().setMotionSlotType(2, MotionType::performer, 1);
    engine().setMotionSlotType(3, MotionType::lfo, 1);
    refreshShown();
    EXPECT_EQ(page->tabs[4]->text(), "5 LFO");
    EXPECT_EQ(page->tabs[5]->text(), "6 STEP");
    EXPECT_EQ(page->tabs[6]->text(), "7 PERF");
    EXPECT_EQ(page->tabs[7]->text(), "8 LFO");
    for (int32_t i = 0; i < MotionSwitchSubform::tabCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page->tabs[i]->rect.right - page->tabs[i]->rect.left, MotionSwitchSubform::tabWidth(i));
        EXPECT_TRUE(page->picks[i]->visible);
        click(centreOf(page->tabs[i]->rect));
        EXPECT_EQ(instrument->modulationPage(), 6 + i);
        refreshShown(refreshModulationPage);
        for (int32_t j = 0; j < MotionSwitchSubform::tabCount; ++j)
            EXPECT_EQ(page->tabs[j]->value, j == i ? 1u : 0u) << j;
        click(centreOf(page->picks[i]->rect));
        EXPECT_EQ(instrument->pickedModulationSource(), i);
        refreshShown(refreshPickedSource);
        for (int32_t j = 0; j < MotionSwitchSubform::tabCount; ++j)
            EXPECT_EQ(page->picks[j]->value, j == i ? 1u : 0u) << j;
        // With a source picked, a press anywhere only clears it.
        click(centreOf(page->tabs[(i + 1) % 8]->rect));
        EXPECT_EQ(instrument->pickedModulationSource(), -1);
        EXPECT_EQ(instrument->modulationPage(), 6 + i);
    }
    refreshShown();
    checkLook(grabForm(), *page, "motion-switch");
}

// In the compact view the tab row loses its pick switches, the tabs widen, and a modulator used nowhere
// has its tab disabled in font 21.
class CompactTabsXcb : public EditorFixture {};

TEST_F(CompactTabsXcb, AnUnusedModulatorsTabIsDisabledInTheCompactView) {
    ASSERT_NE(openWindow(HalvionFormManager::compactView), nullptr);
    auto* centre = dynamic_cast<CenterSubform*>(forms().compactMain.child);
    ASSERT_NE(centre, nullptr);
    auto* tabs = dynamic_cast<MotionSwitchSubform*>(centre->tabRow);
    ASSERT_NE(tabs, nullptr);
    HalvionAudio& engine = HalvionInstrumentTestProbe::engine(*instrument);
    // Envelope 1 on the amplifier: used; motion slot 8 on nothing.
    engine.ampGainSlot().setSlotSource(0, 0);
    ASSERT_GE(instrument->sourceUseCount(0), 1);
    ASSERT_EQ(instrument->sourceUseCount(7), 0) << "the default sound leaves modulator 8 unused";
    tabs->refresh(refreshModulationPage | refreshModulation);
    for (int32_t i = 0; i < MotionSwitchSubform::tabCount; ++i) {
        SCOPED_TRACE(i);
        ZGL::SwitchControl& tab = *tabs->tabs[i];
        EXPECT_FALSE(tabs->picks[i]->visible);
        EXPECT_EQ(tab.rect.right - tab.rect.left, MotionSwitchSubform::tabWidth(i) + 16);
        const bool used = instrument->sourceUseCount(i) >= 1;
        EXPECT_EQ(tab.enabled, used);
        const uint32_t usedFont =
            i < 4 ? MotionSwitchSubform::envelopeTabFont : MotionSwitchSubform::motionTabFont;
        EXPECT_EQ(tab.item.fontRef().id, used ? usedFont : MotionSwitchSubform::disabledTabFont);
    }
}

// ---- Macros ---------------------------------------------------------------------------------------------

// The compact view's variant, loaded from its own record.
class CompactMacroPanel : public MacroControlWideSubform {
public:
    static constexpr int32_t formId = MacroControlWideSubform::compactFormId;
    CompactMacroPanel() : MacroControlWideSubform(150, 175, true) {}
};

template <typename Panel> class MacroPanelXcb : public PanelAloneFixture<Panel> {
protected:
    using Base = PanelAloneFixture<Panel>;
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        for (MacroSelectorSubform* macro : this->page->macros) {
            ASSERT_NE(macro, nullptr);
            ASSERT_NE(macro->knob, nullptr);
            ASSERT_NE(macro->nameEdit, nullptr);
        }
        this->refreshShown();
    }
    MacroSelectorSubform& macro(int32_t m) { return *this->page->macros[m]; }
    // The knob of macro m on the screen.
    QPoint knobOnScreen(int32_t m) {
        const GP::Rect r = inFrame(macro(m), macro(m).knob->rect);
        return this->centreOf(r);
    }

    // Macro 3 used in a slot shows the used picture at the next 0x10, the free one once cleared; the
    // pictures on the screen are the decoded frames the look check compares.
    void checkUsedPicture(const std::string& name) {
        Saturn& slot = this->engine().ampGainSlot();
        for (int32_t m = 0; m < 8; ++m)
            EXPECT_EQ(macro(m).knob->knobPicture.id, uint32_t(this->page->freePicture)) << m;
        ASSERT_TRUE(slot.setSlotSource(0, Source::firstMacro + 2));
        this->refreshShown(refreshModulation);
        EXPECT_EQ(this->engine().usedMacroMask(), 1u << 2);
        for (int32_t m = 0; m < 8; ++m)
            EXPECT_EQ(macro(m).knob->knobPicture.id,
                      uint32_t(m == 2 ? this->page->usedPicture : this->page->freePicture))
                << m;
        checkLook(this->grabForm(), *this->page, name + "-used");
        checkUsedAndFreeDifferAtZero();
        slot.setSlotSource(0, Source::none);
        this->refreshShown(refreshModulation);
        EXPECT_EQ(macro(2).knob->knobPicture.id, uint32_t(this->page->freePicture));
        checkLook(this->grabForm(), *this->page, name);
    }

    // At value 0 a used knob (macro 3) still stands out from a free one (macro 4): the macro colour rings
    // its sweep on the screen, and the free knob shows none of it.
    void checkUsedAndFreeDifferAtZero() {
        for (int32_t m = 0; m < 8; ++m)
            instrument()->setParameter(m, 0.0f, 2);
        this->refreshShown(refreshParameters);
        ASSERT_EQ(macro(2).knob->value(), 0.0f);
        const QImage shot = this->grabForm();
        // Pixels of the macro colour (#ffd526): bright, yellow, little blue.
        const auto macroColoured = [&](int32_t m) {
            const GP::Rect r = inFrame(macro(m), macro(m).knob->rect);
            const GP::Rect page = inFrame(*this->page, {0, 0, 1, 1});
            int count = 0;
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) {
                    const QColor c = QColor::fromRgb(shot.pixel(x - page.left, y - page.top));
                    count +=
                        c.red() > 150 && c.green() > 120 && c.blue() < 90 && c.red() - c.blue() > 100 ? 1 : 0;
                }
            return count;
        };
        const int used = macroColoured(2), free = macroColoured(3);
        const GP::Rect& r = macro(2).knob->rect;
        // Three quarters of a ring round the knob: more than twice the knob's width in all, less where
        // the edge pixels blend with the track.
        EXPECT_GT(used, (r.right - r.left) * 3 / 2) << "a ring round the sweep";
        EXPECT_EQ(free, 0);
    }

    // Numbers 1-8, the knob on the macro's parameter, its gesture heard by the host; a double-click sets
    // 0 and tells the host; a renamed macro is the host's name, an empty name falls back.
    void checkKnobsAndNames() {
        for (int32_t m = 0; m < 8; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(macro(m).knob->tabIndex(0), m);
            instrument()->setParameter(m, 0.5f, 2);
        }
        this->refreshShown(refreshParameters);
        for (int32_t m : {0, 3, 7}) {
            SCOPED_TRACE(m);
            // The knob's 127 steps hold the nearest step.
            EXPECT_NEAR(macro(m).knob->value(), 0.5f, 1.0f / 127);
            this->parameterHost.clear();
            const QPoint at = knobOnScreen(m);
            this->drag(at, at - QPoint(0, 20), 5);
            const float raised = instrument()->parameterValue(m);
            EXPECT_GT(raised, 0.5f);
            EXPECT_FLOAT_EQ(this->parameterHost.lastValue(uint32_t(m)), raised);
            this->doubleClick(at);
            EXPECT_FLOAT_EQ(instrument()->parameterValue(m), 0.0f);
            EXPECT_FLOAT_EQ(this->parameterHost.lastValue(uint32_t(m)), 0.0f);
        }
        MacroSelectorSubform& fourth = macro(3);
        fourth.nameEdit->setText("Brightness");
        fourth.onControlEvent(MacroSelectorSubform::nameId, changed, nullptr);
        std::string name;
        instrument()->getParameterName(3, 64, name);
        EXPECT_EQ(name, "Brightness");
        EXPECT_EQ(this->engine().macroName(3), "Brightness");
        fourth.nameEdit->setText("");
        fourth.onControlEvent(MacroSelectorSubform::nameId, changed, nullptr);
        instrument()->getParameterName(3, 64, name);
        EXPECT_EQ(name, "MACRO 4");
        // A name set elsewhere shows at 0x40000.
        this->engine().setMacroName(5, "Drive");
        this->refreshShown(refreshParameterInfo);
        EXPECT_EQ(macro(5).nameEdit->text(), "Drive");
    }
    HalvionInstrument* instrument() { return this->Base::instrument.get(); }

public:
    HalvionInstrument* instrumentForTest() { return instrument(); }
    void clickForTest(const GP::Rect& r) { this->click(this->centreOf(r)); }
    QImage grabForTest() {
        this->refreshShown();
        return this->grabForm();
    }
};

using MainMacrosXcb = MacroPanelXcb<MacroControlSubform>;
using MacroRowXcb = MacroPanelXcb<MacroControlWideSubform>;
using CompactMacrosXcb = MacroPanelXcb<CompactMacroPanel>;

TEST_F(MainMacrosXcb, AMacroInUseShowsTheUsedKnob) {
    EXPECT_EQ(page->usedPicture, 100);
    EXPECT_EQ(page->freePicture, 229);
    checkUsedPicture("macros-main");
}
TEST_F(MacroRowXcb, AMacroInUseShowsTheUsedKnob) {
    EXPECT_EQ(page->usedPicture, 248);
    EXPECT_EQ(page->freePicture, 261);
    checkUsedPicture("macros-row");
}
TEST_F(CompactMacrosXcb, AMacroInUseShowsTheUsedKnob) {
    EXPECT_EQ(page->usedPicture, 150);
    EXPECT_EQ(page->freePicture, 175);
    checkUsedPicture("macros-compact");
}

TEST_F(MainMacrosXcb, KnobsDoubleClicksAndNames) {
    checkKnobsAndNames();
}
TEST_F(MacroRowXcb, KnobsDoubleClicksAndNames) {
    checkKnobsAndNames();
}
TEST_F(CompactMacrosXcb, KnobsDoubleClicksAndNames) {
    checkKnobsAndNames();
}

// Macro 1 on filter 1's cutoff: its knob dragged down darkens the sound.
TEST_F(MainMacrosXcb, MacroOneOnTheCutoffDraggedDownDarkensTheSound) {
    instrument()->setParameterFromEditor(idNumber(ParameterId::filter1On), 1.0f);
    instrument()->setParameterFromEditor(idNumber(ParameterId::filter1Type), filterTypeToValue(0));
    const int32_t cutoff = idNumber(ParameterId::filter1Cutoff);
    instrument()->setParameterFromEditor(cutoff, 0.2f);
    modulateOnly(*engine().saturnSlotOf(parameterRow(ParameterId::filter1Cutoff)), Source::firstMacro, 1.0f);
    instrument()->setParameter(0, 1.0f, 2);
    refreshShown();
    const auto measure = [&] {
        render(20);
        noteOn(45);
        const std::vector<float> out = render(120);
        noteOff(45);
        render(100);
        return brightness(std::vector<float>(out.begin() + 40 * 256, out.end()));
    };
    const double bright = measure();
    const QPoint at = knobOnScreen(0);
    drag(at, at + QPoint(0, 200), 8);
    EXPECT_LT(instrument()->parameterValue(0), 0.1f);
    EXPECT_FLOAT_EQ(parameterHost.lastValue(0), instrument()->parameterValue(0));
    const double dark = measure();
    EXPECT_LT(dark, 0.5 * bright) << "bright " << bright << ", dark " << dark;
}

TEST_F(MainMacrosXcb, PickSwitchesPickTheMacrosAndTheKeyGroupSources) {
    // Macro 2's pick switch picks source 14; any press then only clears the pick.
    MacroSelectorSubform& second = macro(1);
    ASSERT_NE(second.pickSwitch, nullptr);
    click(centreOf(inFrame(second, second.pickSwitch->rect)));
    EXPECT_EQ(instrument()->pickedModulationSource(), Source::firstMacro + 1);
    click(knobOnScreen(1));
    EXPECT_EQ(instrument()->pickedModulationSource(), -1);
    // K then V: V replaces K; the refresh lights the picked one alone.
    const int32_t order[] = {0, 1, 3, 2};
    for (int32_t i : order) {
        SCOPED_TRACE(i);
        click(centreOf(page->keyGroupPicks[i]->rect));
        EXPECT_EQ(instrument()->pickedModulationSource(), MacroControlSubform::firstKeyGroupSource + i);
        refreshShown(refreshPickedSource);
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(page->keyGroupPicks[j]->value, j == i ? 1u : 0u) << j;
    }
    EXPECT_EQ(page->keyGroupPicks[0]->id, 19u);
}

// The wide variants: the controller menus assign controllers, one controller to one macro, "N.A." removes
// it, and "SAVE MIDI" writes the map.
template <typename Panel> void checkControllerMenus(MacroPanelXcb<Panel>& f, Panel& page, bool wholeNames) {
    MidiControllerMap& map = *f.instrumentForTest()->midiControllerMap();
    for (int32_t m = 0; m < 8; ++m) {
        ASSERT_NE(page.menus[m], nullptr);
        ZGL::PopupMenu& menu = page.menus[m]->menu();
        ASSERT_EQ(menu.itemCount(), 130);
        EXPECT_EQ(menu.item(0)->text, "N.A.");
        EXPECT_EQ(menu.item(3)->text, "1.Modulation Wheel");
        // The compact row's buttons show the controller's number alone.
        EXPECT_EQ(menu.item(3)->buttonText, wholeNames ? "1.Modn Wheel" : "1");
        EXPECT_EQ(menu.item(129)->buttonText, wholeNames ? "127.Poly Op" : "127");
        EXPECT_EQ(menu.item(3)->value, m);
        EXPECT_EQ(menu.maximumHeight, 400);
    }
    auto choose = [&](int32_t m, int32_t entry) {
        ZGL::PopupMenu& menu = page.menus[m]->menu();
        menu.chooseEntry(&menu, entry, UIA::EventId::mouseButton, nullptr);
        page.refresh(refreshMidiMap);
    };
    choose(1, 3);
    EXPECT_EQ(map.controllerForParameter(1), 1);
    EXPECT_EQ(page.menus[1]->value, 3u);
    EXPECT_EQ(page.menus[1]->text(), wholeNames ? "1.Modn Wheel" : "1");
    // Where the button shows the number alone its hint names the controller.
    if (!wholeNames) {
        EXPECT_EQ(page.menus[1]->hintText, "MIDI controller of macro 2: 1.Modulation Wheel");
    }
    // The chosen controller's short name reads from the button's left: its number, up to "127.", never
    // falls outside the button; in the wide row this one shows whole.
    for (int32_t m = 0; m < 8; ++m) {
        ZGL::ButtonMenuControl& button = *page.menus[m];
        EXPECT_EQ(button.item.hAlign, ZGL::DETAIL::TextItem::AlignStart) << m;
        const ZGL::Font* font = button.item.fontRef().get();
        ASSERT_NE(font, nullptr);
        const int32_t room =
            button.rect.right - button.rect.left - button.item.leftMargin() - button.item.rightMargin();
        for (const std::string_view text :
             {std::string_view("127."), std::string_view(wholeNames ? "1.Modn Wheel" : "")})
            EXPECT_LE(font->textWidth(text.data(), int32_t(text.size())), room) << m << ": " << text;
    }
    // The same controller for macro 5: macro 2 falls back to "N.A.".
    choose(4, 3);
    EXPECT_EQ(map.controllerForParameter(4), 1);
    EXPECT_EQ(map.controllerForParameter(1), -1);
    EXPECT_EQ(page.menus[1]->value, 0u);
    EXPECT_EQ(page.menus[4]->value, 3u);
    if (!wholeNames) {
        EXPECT_EQ(page.menus[1]->hintText, "MIDI controller of macro 2");
    }
    // "N.A." reads in the disabled face, a controller's name in the menu's own.
    EXPECT_EQ(page.menus[1]->item.font.id, disabledTextFont);
    EXPECT_EQ(page.menus[4]->item.font.id, 4u);
    // Controller 74 for macro 8, then "N.A." for macro 5.
    choose(7, 76);
    EXPECT_EQ(map.controllerForParameter(7), 74);
    choose(4, 0);
    EXPECT_EQ(map.controllerForParameter(4), -1);
    EXPECT_EQ(page.menus[4]->value, 0u);
    ASSERT_TRUE(map.isModified());
    // Controller 127 for macro 1, the widest number: the row as a user reads it.
    choose(0, 129);
    TESTING::keep(f.grabForTest(),
                  std::string("motion-macro-panels/controllers-") + (wholeNames ? "wide" : "compact"));

    // "SAVE MIDI" clicked: the map's file holds controller 74 for parameter 7, checked with xmllint.
    ASSERT_NE(page.saveMidiSwitch, nullptr);
    f.clickForTest(page.saveMidiSwitch->rect);
    EXPECT_FALSE(map.isModified());
    const std::filesystem::path file = map.mapPath(map.currentName(), true);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    QProcess xmllint;
    xmllint.start("xmllint",
                  {"--xpath", "string(/MidiCC/MCA[@AId='7']/@CId)", QString::fromStdString(file.string())});
    ASSERT_TRUE(xmllint.waitForFinished(10000));
    EXPECT_EQ(xmllint.exitCode(), 0);
    EXPECT_EQ(xmllint.readAllStandardOutput().trimmed().toStdString(), "74");
    xmllint.start("xmllint",
                  {"--xpath", "count(/MidiCC/MCA[@AId='4'])", QString::fromStdString(file.string())});
    ASSERT_TRUE(xmllint.waitForFinished(10000));
    EXPECT_EQ(xmllint.readAllStandardOutput().trimmed().toStdString(), "0");
}

TEST_F(MacroRowXcb, ControllerMenusAssignOneControllerPerMacroAndSaveMidiWritesTheMap) {
    checkControllerMenus(*this, *page, true);
}
TEST_F(CompactMacrosXcb, ControllerMenusAssignOneControllerPerMacroAndSaveMidiWritesTheMap) {
    checkControllerMenus(*this, *page, false);
}

// In the editor: the LFO page in the centre, a right click on a macro or on the sync ratio opens the
// controls menu of its parameter, and the main form shows its art throughout.
class MotionMacroInTheEditor : public EditorFixture {};

TEST_F(MotionMacroInTheEditor, RightClicksOpenTheControlsMenusAndTheFormsShowTheirArt) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    HalvionInstrumentTestProbe::engine(*instrument).setMotionSlotType(0, MotionType::lfo, 1);
    instrument->setParameterFromEditor(74, 1.0f);
    ASSERT_NE(openWindow(), nullptr);
    HalvionMainForm& main = forms().mainForm;
    auto* centreArea = dynamic_cast<CenterSubform*>(main.children[HalvionMainForm::centre]);
    ASSERT_TRUE(centreArea != nullptr && centreArea->stack != nullptr);
    auto* tabs = dynamic_cast<MotionSwitchSubform*>(centreArea->tabRow);
    ASSERT_NE(tabs, nullptr);
    click(centre(controlOnScreen(*tabs, MotionSwitchSubform::tabIds[4])));
    ASSERT_TRUE(waitUntil([&] {
        return centreArea->stack->currentPage != nullptr &&
               centreArea->stack->currentPage->formId == LFOSubform::formId;
    }));
    auto& lfoPage = static_cast<LFOSubform&>(centreArea->stack->page(StackSubform::lfo));
    ASSERT_TRUE(waitUntil([&] { return lfoPage.slot == 0 && lfoPage.speedSync->stack->showsSyncPage(); }));
    MotionSyncSubform& sync = lfoPage.speedSync->stack->syncPage;
    click(centre(controlOnScreen(sync, MotionSyncSubform::numeratorId)), 3);
    ASSERT_TRUE(waitUntil([&] { return sync.controlsMenu.popup.isOpen(); }, 2000));
    EXPECT_EQ(sync.controlsMenu.currentParameter, 137);
    key(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !sync.controlsMenu.popup.isOpen(); }, 2000));

    auto* macros = dynamic_cast<MacroControlSubform*>(main.children[HalvionMainForm::macros]);
    ASSERT_NE(macros, nullptr);
    ASSERT_NE(macros->macros[2], nullptr);
    click(centre(controlOnScreen(*macros->macros[2], MacroSelectorSubform::knobId)), 3);
    ASSERT_TRUE(waitUntil([&] { return macros->controlsMenu.popup.isOpen(); }, 2000));
    EXPECT_EQ(macros->controlsMenu.currentParameter, 2);
    key(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !macros->controlsMenu.popup.isOpen(); }, 2000));

    const QImage shot = grab();
    TESTING::keep(shot, "motion-macro-panels/main-form-lfo-page");
    for (const std::string& fault : lookFaults(shot, main))
        ADD_FAILURE() << fault;
}

} // namespace
} // namespace OV::HALVION::TESTS
