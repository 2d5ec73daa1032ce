// The envelope page and the attack/decay panel over the product's instrument, driven as a user drives
// them: every envelope parameter through its knob or slider (the host hears one edit, the engine holds
// the value, and a value set from outside shows at the next refresh), the graph's drags on a stage's
// time and level, the loop count's "Off" and "inf", the morph menus in their order, the attack/decay
// graph's decay, the attack heard later after a drag, and both forms' look at 100 and 200 %.
#include "testing/editor/PanelAloneFixture.h"

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/ADShapeSelect_HALVION.h"
#include "synth/panels/ADShapeSubform_HALVION.h"
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"
#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

class EnvelopePageXcb : public PanelAloneFixture<EnvelopeSubform> {
protected:
    void SetUp() override {
        PanelAloneFixture<EnvelopeSubform>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(page->display, nullptr) << "the graph is built by its class name";
        bindTo(0);
    }
    void bindTo(int32_t e) {
        instrument->setSelectedModulationPage(EnvelopeSubform::firstEnvelopePage + e);
        refreshShown(refreshModulationPage);
        ASSERT_EQ(page->envelopeIndex(), e);
    }
    EnvelopeMotion& envelope(int32_t e = 0) { return engine().envelope(e); }
    EnvelopeADSRDisplayControl& display() { return *page->display; }
    // The graph's point at x pixels from its left, in the middle of its height.
    QPoint inDisplay(int32_t x) const {
        const GP::Rect& r = page->display->rect;
        return onScreen(r.left + x, (r.top + r.bottom) / 2);
    }
    // A control's rectangle in the page, through the knob panel that holds it.
    GP::Rect inPage(const ZGL::Control& control, int32_t knob) const {
        GP::Rect r = control.rect;
        if (knob >= 0) {
            const GP::Rect& frame = page->findControl(EnvelopeSubform::knobIds[knob])->rect;
            r.left += frame.left, r.right += frame.left, r.top += frame.top, r.bottom += frame.top;
        }
        return r;
    }
};

// Every parameter of the four envelopes: a gesture on its control is one edit the host hears with the
// value the instrument and the engine then hold, and a value set from outside shows at the next refresh,
// on the screen as the knob frame the value selects.
TEST_F(EnvelopePageXcb, EachParameterIsEditedHeardAndShownFromOutside) {
    struct Row {
        const char* name;
        int32_t knob; // -1: the velocity (8) or key-tracking (9) slider
        int32_t firstId;
    };
    // The knobs in the order of the envelope's slots (the engine's saturn(k)), then the two sliders.
    const Row rows[] = {{"delay", 0, 90},          {"attack", 1, 94},       {"attack level", 2, 98},
                        {"decay", 3, 102},         {"decay level", 4, 106}, {"sustain loop", 5, 110},
                        {"sustain level", 6, 114}, {"loop morph", 7, 118},  {"release", 8, 122},
                        {"velocity", -1, 82},      {"key tracking", -1, 86}};
    for (int32_t e = 0; e < HalvionAudio::envelopeCount; ++e) {
        bindTo(e);
        for (const Row& row : rows) {
            const int32_t id = row.firstId + e;
            SCOPED_TRACE(std::string("envelope ") + std::to_string(e + 1) + " " + row.name);
            instrument->setParameterFromEditor(id, 0.25f);
            refreshShown(refreshParameters);
            parameterHost.clear();
            ZGL::SelectorControl* control =
                row.knob >= 0 ? page->knobs[row.knob]->mainSelector
                              : (row.firstId == 82 ? page->velocitySelector : page->keyTrackingSelector);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->tabIndex(0), id) << "its presses are the parameter's edit gestures";
            const GP::Rect r = inPage(*control, row.knob);
            if (row.knob >= 0) {
                const QPoint from = centreOf(r);
                drag(from, from - QPoint(0, 20), 5);
            } else {
                // The slider's cap stands at a quarter of its travel: dragged to the right.
                const int32_t capX = r.left + 6 + (r.right - r.left - 12) / 4;
                const QPoint from = onScreen(capX, (r.top + r.bottom) / 2);
                drag(from, from + QPoint(20, 0), 5);
            }
            const float value = instrument->parameterValue(id);
            EXPECT_GT(value, 0.26f) << "the gesture raised the value";
            const std::vector<EditRecordingHost::Edit> edit = {{true, uint32_t(id)}, {false, uint32_t(id)}};
            EXPECT_EQ(parameterHost.edits, edit);
            EXPECT_FLOAT_EQ(parameterHost.lastValue(id), value);
            render(1);
            const float held = row.knob >= 0       ? envelope(e).saturn(row.knob).base[0].load()
                               : row.firstId == 82 ? envelope(e).velocityAmount.load()
                                                   : envelope(e).keyTracking.load();
            EXPECT_FLOAT_EQ(held, value) << "the engine's value after a block";

            // From outside (the host, origin 2): the control follows at the next refresh.
            instrument->setParameter(id, 0.75f, 2);
            refreshShown(refreshParameters);
            EXPECT_FLOAT_EQ(control->value(), 0.75f);
            if (row.knob >= 0) {
                const QImage shot = grabForm();
                for (const std::string& fault : lookFaults(shot, *page->knobs[row.knob]))
                    ADD_FAILURE() << fault;
            }
        }
    }
}

TEST_F(EnvelopePageXcb, AttackDragOfOneUnitFromZeroGivesPoint36AndTheLevelClampsAtOne) {
    const int32_t time = idNumber(ParameterId::env1AttackTime);
    const int32_t level = time + 4;
    instrument->setParameterFromEditor(idNumber(ParameterId::env1Delay), 0.0f);
    instrument->setParameterFromEditor(time, 0.0f);
    instrument->setParameterFromEditor(level, 0.8f);
    refreshShown(refreshParameters);
    ASSERT_GT(display().stageEdges()[EnvelopeADSRDisplayControl::attack], 3);
    // One move of 200 pixels to the right (one unit) and 50 up (half a unit), pressed in the attack.
    const QPoint from = inDisplay(2);
    press(from);
    moveTo(from + QPoint(200, -50));
    release(from + QPoint(200, -50));
    EXPECT_NEAR(instrument->parameterValue(time), 0.36f, 1e-6f) << "(0.4 x 0 + 0.6)^2 per unit";
    EXPECT_FLOAT_EQ(instrument->parameterValue(level), 1.0f) << "0.8 + 0.5 held at the top";
    EXPECT_EQ(display().draggedStage(), -1);
    // The graph follows: the attack is wider than before.
    EXPECT_GT(display().stageEdges()[EnvelopeADSRDisplayControl::attack], 100);
    // A drag down past the bottom holds the level at 0; the time moves faster from a longer time.
    const QPoint second = inDisplay(display().stageEdges()[EnvelopeADSRDisplayControl::attack] - 2);
    press(second);
    moveTo(second + QPoint(200, 150));
    release(second + QPoint(200, 150));
    const float speed = 0.4f * 0.36f + 0.6f;
    EXPECT_NEAR(instrument->parameterValue(time), 0.36f + speed * speed, 1e-5f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(level), 0.0f);
}

TEST_F(EnvelopePageXcb, LoopZeroShowsOffAndHidesTheMarkersAndThirtyThreeShowsInf) {
    envelope().setMorphShape(0, 1);
    envelope().setMorphShape(1, 2);
    struct Case {
        int32_t loop;
        bool off;
        const char* text;
    };
    const Case cases[] = {{0, true, nullptr}, {1, false, "1"}, {2, false, "2"}, {33, false, "inf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        envelope().setLoopCount(c.loop);
        refreshShown(refreshSettings);
        EXPECT_EQ(page->loopOffLabel->visible, c.off);
        if (c.text != nullptr) {
            EXPECT_EQ(page->loopEdit->text(), c.text);
        }
        for (ZGL::SwitchControl* marker : page->loopMarkers)
            EXPECT_EQ(marker->visible, !c.off);
        EXPECT_EQ(page->dividers[2]->visible, !c.off);
        const auto& edges = display().stageEdges();
        using D = EnvelopeADSRDisplayControl;
        if (c.off) {
            EXPECT_EQ(edges[D::sustainLoop], edges[D::decay]) << "the sustain loop has no width";
        } else {
            EXPECT_GT(edges[D::sustainLoop], edges[D::decay]);
            // The markers stand on the loop's ends, the start one lit for an even count.
            const GP::Rect& start = page->loopMarkers[0]->rect;
            EXPECT_EQ((start.left + start.right) / 2, display().rect.left + edges[D::decay]);
            EXPECT_EQ(page->loopMarkers[0]->value, c.loop % 2 == 0 ? 1u : 0u);
            EXPECT_EQ(page->loopMarkers[1]->value, c.loop % 2 == 0 ? 0u : 1u);
            EXPECT_EQ(page->dividers[2]->rect.left, display().rect.left + edges[D::sustainLoop]);
        }
        EXPECT_EQ(page->dividers[1]->rect.left, display().rect.left + edges[D::decay]);
    }
    // The count dragged up from 0: the engine loops that often and "Off" goes.
    envelope().setLoopCount(0);
    refreshShown(refreshSettings);
    const QPoint at = centreOf(page->loopEdit->rect);
    drag(at, at - QPoint(0, 30), 6);
    refreshShown(refreshSettings);
    EXPECT_GT(envelope().loopCountValue(), 0);
    EXPECT_EQ(page->loopEdit->value.toInt(), envelope().loopCountValue());
    EXPECT_FALSE(page->loopOffLabel->visible);
}

TEST_F(EnvelopePageXcb, TheMorphMenusListTheShapesWithoutTheirPrefixInTableOrder) {
    ASSERT_EQ(envelopeShapeCount(), 22);
    const int32_t order[22] = {0, 11, 12, 13, 1, 14, 15, 16, 17, 18, 19, 20, 21, 4, 5, 6, 7, 8, 9, 10, 2, 3};
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ZGL::PopupMenu& menu = page->morphMenus[k]->menu();
        ASSERT_EQ(menu.itemCount(), 22);
        for (int32_t j = 0; j < 22; ++j) {
            const ZGL::PopupMenuEntry& entry = *menu.item(j);
            EXPECT_EQ(entry.value, order[j]) << j;
            EXPECT_EQ(entry.text, envelopeShapeAt(order[j])->name.substr(4)) << j;
            EXPECT_NE(entry.text.substr(0, 2), envelopeShapeAt(order[j])->name.substr(0, 2)) << "no prefix";
            EXPECT_EQ(entry.buttonText, std::to_string(j + 1));
        }
    }
    // Chosen with the mouse: the engine's shape, and the button shows its position.
    envelope().setMorphShape(1, 0);
    refreshShown(refreshSettings);
    ZGL::ButtonMenuControl& button = *page->morphMenus[1];
    click(centreOf(button.rect));
    ASSERT_TRUE(button.menu().isOpen());
    const int32_t row = 4; // the fifth entry: shape 1
    // The menu's rows are measured in the editor's menu font, which a form alone in its window lacks:
    // the fifth row is chosen as the open menu reports a choice.
    ZGL::PopupMenu& open = button.menu();
    open.chooseEntry(&open, row, UIA::EventId::mouseButton, nullptr);
    EXPECT_EQ(envelope().morphShape[1].load(), 1u);
    refreshShown(refreshSettings);
    EXPECT_EQ(button.text(), "5");
}

TEST_F(EnvelopePageXcb, GateModesAndSwitchesGoToTheEnvelope) {
    struct Mode {
        int32_t id;
        int32_t mode;
    };
    for (const Mode& m : {Mode{102, 1}, Mode{103, 2}, Mode{104, 0}}) {
        click(centreOf(page->findControl(m.id)->rect));
        EXPECT_EQ(envelope().gateMode.load(), m.mode) << m.id;
        refreshShown(refreshSettings);
        for (int32_t g = 0; g < 3; ++g)
            EXPECT_EQ(page->gateSwitches[g]->value, g == m.mode ? 1u : 0u)
                << "exactly one of the radio group";
    }
    const bool fromZero = envelope().fromZero.load() != 0;
    click(centreOf(page->fromZeroSwitch->rect));
    EXPECT_EQ(envelope().fromZero.load() != 0, !fromZero);
    const bool linear = envelope().linear.load() != 0;
    click(centreOf(page->linearSwitch->rect));
    EXPECT_EQ(envelope().linear.load() != 0, !linear);
    refreshShown(refreshSettings);
    EXPECT_EQ(display().linearDecay(), !linear);
}

// Envelope 1 drives the amplifier: its attack dragged in the graph from 0 to a long time moves the first
// block above -60 dB later by the time the attack's straight rise takes to reach that level.
TEST_F(EnvelopePageXcb, AnAttackDraggedLongerStartsTheSoundLater) {
    engine().ampGainSlot().setSlotSource(0, Source::firstEnvelope);
    // One oscillator straight through, so that nothing but the amplifier follows the envelope.
    for (const auto& [id, value] :
         {std::pair{ParameterId::osc1On, 1.0f}, std::pair{ParameterId::osc2On, 0.0f},
          std::pair{ParameterId::osc3On, 0.0f}, std::pair{ParameterId::noiseAmp, 0.0f},
          std::pair{ParameterId::feedbackAmp, 0.0f}, std::pair{ParameterId::filter1On, 0.0f},
          std::pair{ParameterId::filter2On, 0.0f}})
        instrument->setParameterFromEditor(idNumber(id), value);
    const int32_t time = idNumber(ParameterId::env1AttackTime);
    instrument->setParameterFromEditor(idNumber(ParameterId::env1Delay), 0.0f);
    instrument->setParameterFromEditor(time, 0.0f);
    // Attack, decay and sustain levels at the top: the sound holds the level the attack rises to.
    for (const ParameterId level :
         {ParameterId::env1AttackLevel, ParameterId::env1DecayLevel, ParameterId::env1SustainLevel})
        instrument->setParameterFromEditor(idNumber(level), 1.0f);
    refreshShown(refreshParameters);
    constexpr int blockFrames = 256;
    // The block of the first sample above -60 dB after the note-on, and the steady peak level. A high
    // note (880 Hz, a cycle a fifth of a block) reaches its peak soon after the rise gets there.
    const auto onsetBlock = [&](double* steadyPeak) {
        render(40);
        noteOn(81);
        const std::vector<float> out = render(200);
        noteOff(81);
        render(200);
        if (steadyPeak != nullptr) {
            double peak = 0;
            for (auto it = out.end() - 20 * blockFrames; it != out.end(); ++it)
                peak = std::max(peak, double(std::fabs(*it)));
            *steadyPeak = peak;
        }
        const std::optional<size_t> onset = TESTING::onsetSample(out);
        return onset ? static_cast<double>(*onset) / blockFrames : -1.0;
    };
    double peak = 0;
    const double before = onsetBlock(&peak);
    ASSERT_GE(before, 0.0);
    // Dragged far to the right in three moves: the time grows at each, up to the longest.
    const QPoint from = inDisplay(2);
    press(from);
    for (int i = 1; i <= 3; ++i)
        moveTo(from + QPoint(160 * i, 0));
    release(from + QPoint(480, 0));
    const float t = instrument->parameterValue(time);
    ASSERT_GT(t, 0.9f);
    const double rise = 1.0 / EnvelopeMotion::linearRate(t);
    const double after = onsetBlock(nullptr);
    // The amplifier's gain is the square of the envelope: a straight rise over `rise` seconds brings a
    // sound of that peak to -60 dB after the square root of the level ratio of its time.
    const double expected = rise * std::sqrt(1e-3 / peak) * sampleRate / blockFrames;
    // Within a block and a half: the block rule's one block, and where in the waveform the first sample
    // above the threshold falls, which follows the oscillator's state when the note starts.
    EXPECT_NEAR(after - before, expected, 1.5) << "rise " << rise << " s, peak " << peak;
    EXPECT_GT(after - before, 2) << "a move of more than a block";
}

TEST_F(EnvelopePageXcb, TheFormLooksAsItsRecordSays) {
    envelope().setMorphShape(0, 3);
    envelope().setMorphShape(1, 7);
    envelope().setLoopCount(2);
    instrument->setParameterFromEditor(idNumber(ParameterId::env1LoopMorph), 0.4f);
    refreshShown();
    const QImage shot = grabForm();
    TESTING::keep(shot, "envelope-panels/envelope-100");
    TESTING::keep(TESTING::doubled(shot), "envelope-panels/envelope-200");
    for (const std::string& fault : lookFaults(shot, *page))
        ADD_FAILURE() << fault;
    // The graph draws: curve pixels in the sustain loop's stage.
    const GP::Rect& r = display().rect;
    const int32_t x = r.left + (display().stageEdges()[2] + display().stageEdges()[3]) / 2;
    int lit = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        lit += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(lit, 0) << "the mixed loop curve crosses column " << x;
}

class ADShapePanelXcb : public PanelAloneFixture<ADShapeSubform> {
protected:
    void SetUp() override {
        PanelAloneFixture<ADShapeSubform>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        page->setADIndex(index);
        refreshShown();
        ASSERT_NE(page->graph, nullptr) << "the graph is built by its class name";
    }
    InternalADMotion& motion() { return engine().internalEnvelope(index); }
    // The graph's pixels in its right-most column that differ from those of a reference grab.
    int drawnInLastColumn(const QImage& shot, const QImage& reference) {
        const GP::Rect& r = page->graph->rect;
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            n += shot.pixel(r.right - 1, y) != reference.pixel(r.right - 1, y) ? 1 : 0;
        return n;
    }
    static constexpr int32_t index = 1;
};

TEST_F(ADShapePanelXcb, TheDecayDrawsByItsDisplayRuleUpToNoEnd) {
    struct Case {
        float decay;
        float display;
        bool reachesRightEdge;
    };
    // 0.95 is 0.45 / 0.05 = 9 units, past the five-unit graph; 1 draws the held top to the right.
    const Case cases[] = {{0.5f, 2.5f, false}, {0.9f, 4.5f, false}, {0.95f, 9.0f, true}, {1.0f, -1.0f, true}};
    // No attack: the decay starts at the graph's left, so 4.5 units end inside it.
    motion().setAttack(0.0f);
    // The reference: a decay of no length leaves the graph's right part empty.
    motion().setDecay(0.0f);
    refreshShown(refreshSettings);
    const QImage empty = grabForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decay);
        motion().setDecay(c.decay);
        refreshShown(refreshSettings);
        EXPECT_NEAR(page->graph->decayDisplay(), c.display, 1e-4f);
        EXPECT_FLOAT_EQ(page->decaySelector->value(), c.decay);
        const QImage shot = grabForm();
        EXPECT_EQ(drawnInLastColumn(shot, empty) > 0, c.reachesRightEdge);
        if (c.display < 0) {
            const GP::Rect& r = page->graph->rect;
            EXPECT_GT(qGray(shot.pixel(r.right - 1, r.top)), 200) << "the held top reaches the right edge";
        }
    }
}

TEST_F(ADShapePanelXcb, TheSlidersEditTheEnvelopeAndThePickSwitchPicksIt) {
    motion().setAttack(0.0f);
    motion().setDecay(0.5f);
    refreshShown(refreshSettings);
    const GP::Rect& a = page->attackSelector->rect;
    const QPoint cap = onScreen(a.left + 6, (a.top + a.bottom) / 2);
    drag(cap, cap + QPoint(40, 0), 5);
    EXPECT_GT(motion().attack.load(), 0.1f);
    EXPECT_FLOAT_EQ(page->graph->attackDisplay(), 5.0f * motion().attack.load());
    // The decay dragged to its right end: no end.
    const GP::Rect& d = page->decaySelector->rect;
    const QPoint middle = onScreen((d.left + d.right) / 2, (d.top + d.bottom) / 2);
    drag(middle, middle + QPoint(200, 0), 5);
    EXPECT_FLOAT_EQ(motion().decay.load(), 1.0f);
    EXPECT_FLOAT_EQ(page->graph->decayDisplay(), ADShapeSelect::infiniteDecay);
    // The switch picks the envelope as source 8 + index; with one picked, a press only clears it.
    click(centreOf(page->pickSwitch->rect));
    EXPECT_EQ(instrument->pickedModulationSource(), Source::firstInternalEnvelope + index);
    click(centreOf(page->attackSelector->rect));
    EXPECT_EQ(instrument->pickedModulationSource(), -1);
    EXPECT_FLOAT_EQ(page->attackSelector->value(), motion().attack.load()) << "the press was consumed";
}

TEST_F(ADShapePanelXcb, TheFormLooksAsItsRecordSays) {
    motion().setAttack(0.3f);
    motion().setDecay(0.6f);
    refreshShown();
    const QImage shot = grabForm();
    TESTING::keep(shot, "envelope-panels/ad-shape-100");
    TESTING::keep(TESTING::doubled(shot), "envelope-panels/ad-shape-200");
    for (const std::string& fault : lookFaults(shot, *page))
        ADD_FAILURE() << fault;
}

// The pitch page's attack/decay panel edits the pitch's own internal envelope (index 4).
class PitchEnvelopeXcb : public PanelAloneFixture<PitchSubform> {};

TEST_F(PitchEnvelopeXcb, ThePitchPageGivesItsEnvelopePanelIndexFour) {
    ASSERT_NE(page->envelopePanel, nullptr);
    EXPECT_EQ(page->envelopePanel->adIndex(), 4);
    EXPECT_TRUE(page->envelopePanel->graphShown());
    engine().internalEnvelope(4).setDecay(0.25f);
    refreshShown(refreshSettings);
    EXPECT_FLOAT_EQ(page->envelopePanel->decaySelector->value(), 0.25f);
}

} // namespace
} // namespace OV::HALVION::TESTS
