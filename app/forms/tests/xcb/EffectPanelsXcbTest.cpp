// The insert and master effect panels on the main form, as a user meets them: the type menus write
// their parameters and caption the knobs by family, "Delay Synced" puts the note-value fields in the
// fourth knob's place, the equalizer's tab disables both menus, the denominator fields show the
// denominator their index chooses; the forms' looks at 100 % and 200 %; and what is heard: a reverb's
// tail after the note ends, a bitcrusher's highs on a sine.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "gp/Registry_GP.h"
#include "platform/vector/RealDft.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/DelaySyncSubform_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/FXDelayStackSubform_HALVION.h"
#include "synth/panels/FXSubform_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/InsertSubform_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

class EffectPanelsXcb : public EditorFixture {
protected:
    // The wavetable catalogue, as the program's start builds it.
    static void SetUpTestSuite() {
        EditorFixture::SetUpTestSuite();
        buildWavetableOrder();
    }
    FXSubform* effects() {
        return dynamic_cast<FXSubform*>(forms().mainForm.children[HalvionMainForm::effects]);
    }
    InsertSubform* insert(int32_t n) {
        return dynamic_cast<InsertSubform*>(forms().mainForm.children[HalvionMainForm::insert1 + n]);
    }
    // The editor's timer refreshes the panels; the window repaints.
    void refreshShown() {
        render(1);
        settle(80);
    }
    QPoint centreOfControl(ZGL::Form& form, const ZGL::Control& c) {
        const GP::Rect f = inFrame(form, c.rect);
        return toScreen({(f.left + f.right) / 2, (f.top + f.bottom) / 2});
    }
    // Opens the menu with a click on its button and chooses the row as the open menu reports a choice
    // (the menu's rows are measured in the editor's menu font).
    void chooseRow(ZGL::Form& form, ZGL::ButtonMenuControl& button, int32_t row) {
        click(centreOfControl(form, button));
        ZGL::PopupMenu& menu = button.menu();
        ASSERT_TRUE(waitUntil([&] { return menu.isOpen(); }, 2000)) << "the menu did not open";
        menu.chooseEntry(&menu, row, UIA::EventId::mouseButton, nullptr);
        refreshShown();
    }
    std::vector<std::string> captionsOf(const FXSubform& fx) {
        std::vector<std::string> out;
        for (ZGL::LabelControl* c : fx.captions)
            out.push_back(c != nullptr ? c->item.text : "(none)");
        return out;
    }
    // The face of each caption: the form's caption font, or the disabled face for an unused knob.
    std::vector<uint32_t> captionFaces(const FXSubform& fx) {
        std::vector<uint32_t> out;
        for (ZGL::LabelControl* c : fx.captions)
            out.push_back(c != nullptr ? c->item.font.id : 0u);
        return out;
    }
    // Which of the four knobs (the three panels and the stack's knob page) are veiled as without a function.
    std::vector<bool> veiledKnobs(FXSubform& fx) {
        std::vector<bool> out;
        for (const Saturn2Subform* knob : fx.knobs)
            out.push_back(knob != nullptr && knob->showsWithoutFunction());
        out.push_back(fx.stack != nullptr && fx.stack->knobPage.showsWithoutFunction());
        return out;
    }
};

TEST_F(EffectPanelsXcb, TypeMenusWriteTheirTypesAndCaptionTheKnobs) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    settle(300);
    FXSubform* fx = effects();
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->shownTab(), 0) << "the main form opens the section on effect 1";
    ASSERT_TRUE(fx->typeMenus[0] != nullptr && fx->typeMenus[1] != nullptr && fx->stack != nullptr);
    EXPECT_EQ(fx->typeMenus[0]->menu().itemCount(), 18);
    EXPECT_EQ(fx->typeMenus[1]->menu().itemCount(), 15);

    // "Classic Tube" (row 15) on effect 1.
    chooseRow(*fx, *fx->typeMenus[0], 15);
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::masterFx1Type)), 15.0f / 17.0f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).masterEffect(0).menuType.load(), 13);
    EXPECT_EQ(captionsOf(*fx), (std::vector<std::string>{"Dry/Wet", "Drive", "n.a.", "n.a."}));
    EXPECT_EQ(captionFaces(*fx),
              (std::vector<uint32_t>{knobCaptionFont, knobCaptionFont, disabledTextFont, disabledTextFont}));
    EXPECT_EQ(veiledKnobs(*fx), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(fx->typeMenus[0]->text(), EditorLabels::effectTypeNames[15].shortName);
    TESTING::keep(grab(), "effect-panels/classic-tube");

    // "Delay Synced" (row 13): the fourth knob gives way to the note-value fields.
    EXPECT_FALSE(fx->stack->showsDelayPage());
    chooseRow(*fx, *fx->typeMenus[0], 13);
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::masterFx1Type)), 13.0f / 17.0f);
    EXPECT_TRUE(fx->stack->showsDelayPage());
    EXPECT_EQ(captionsOf(*fx), (std::vector<std::string>{"Dry/Wet", "Damp", "Feedback", "Left"}));
    EXPECT_EQ(captionFaces(*fx), std::vector<uint32_t>(4, knobCaptionFont))
        << "a used knob gets its face back";
    EXPECT_EQ(veiledKnobs(*fx), std::vector<bool>(4, false));
    // A left denominator index of 4 reads as 12; the numerators as they are.
    instrument->setParameter(idNumber(ParameterId::masterFx1SyncLeftDenominator), 4.0f / 7.0f, 2);
    instrument->setParameter(idNumber(ParameterId::masterFx1SyncRightNumerator), 2.0f / 31.0f, 2);
    refreshShown();
    DelaySyncSubform& delay = fx->stack->delayPage;
    ASSERT_TRUE(delay.fields[1] != nullptr && delay.fields[2] != nullptr);
    EXPECT_EQ(delay.fields[1]->value.toInt(), 4);
    EXPECT_EQ(delay.fields[1]->text(), "12");
    EXPECT_EQ(delay.fields[2]->text(), "3");
    // Values entered in the fields: a numerator n writes (n - 1) / 31, a denominator index n / 7, and the
    // field shows the denominator again.
    delay.fields[0]->setValue(ZGL::Value(5, ZGL::Value::IntType), true, 0, nullptr, true);
    delay.fields[3]->setValue(ZGL::Value(6, ZGL::Value::IntType), true, 0, nullptr, true);
    refreshShown();
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::masterFx1SyncLeftNumerator)),
                    4.0f / 31.0f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::masterFx1SyncRightDenominator)),
                    6.0f / 7.0f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).masterEffect(0).sync.numerator[0].load(), 5);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).masterEffect(0).sync.denominatorIndex[1].load(),
              6);
    EXPECT_EQ(delay.fields[3]->text(), "24");
    const QImage withFields = grab();
    TESTING::keep(withFields, "effect-panels/delay-synced");

    // Effect 2's tab (no effect): the knob is back, and only effect 2's menu is enabled.
    ASSERT_NE(fx->tabSwitches[1], nullptr);
    click(centreOfControl(*fx, *fx->tabSwitches[1]));
    refreshShown();
    EXPECT_EQ(fx->shownTab(), 1);
    EXPECT_FALSE(fx->stack->showsDelayPage());
    EXPECT_FALSE(fx->typeMenus[0]->enabled);
    EXPECT_TRUE(fx->typeMenus[1]->enabled);
    EXPECT_EQ(captionsOf(*fx), (std::vector<std::string>{"n.a.", "n.a.", "n.a.", "n.a."}));
    EXPECT_EQ(captionFaces(*fx), std::vector<uint32_t>(4, disabledTextFont));
    EXPECT_EQ(veiledKnobs(*fx), std::vector<bool>(4, true));

    // The equalizer's tab: both menus disabled, the equalizer's captions.
    click(centreOfControl(*fx, *fx->tabSwitches[2]));
    refreshShown();
    EXPECT_EQ(fx->shownTab(), FXSubform::equalizerTab);
    EXPECT_FALSE(fx->typeMenus[0]->enabled);
    EXPECT_FALSE(fx->typeMenus[1]->enabled);
    EXPECT_EQ(captionsOf(*fx), (std::vector<std::string>{"Low Shelf", "Boost", "Frequency", "High Shelf"}));
    EXPECT_EQ(fx->tabSwitches[2]->value, 1u);
    EXPECT_EQ(fx->tabSwitches[0]->value, 0u);

    // Insert 1, row 5 ("HP LP Filter").
    InsertSubform* first = insert(0);
    ASSERT_TRUE(first != nullptr && first->typeMenu != nullptr);
    EXPECT_EQ(first->insertIndex(), 0);
    chooseRow(*first, *first->typeMenu, 5);
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::insert1Type)), 5.0f / 8.0f);
    ASSERT_TRUE(first->captions[0] != nullptr && first->captions[1] != nullptr);
    EXPECT_EQ(first->captions[0]->item.text, "Hp");
    EXPECT_EQ(first->captions[1]->item.text, "Lp");

    // Insert 2's lit switch clicked: off, as one edit the host hears.
    InsertSubform* second = insert(1);
    ASSERT_TRUE(second != nullptr && second->onOffSwitch != nullptr);
    EXPECT_EQ(second->insertIndex(), 1);
    instrument->setParameter(idNumber(ParameterId::insert2On), 1.0f, 2);
    refreshShown();
    EXPECT_EQ(second->onOffSwitch->value, 0u);
    parameterHost.clear();
    click(centreOfControl(*second, *second->onOffSwitch));
    refreshShown();
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::insert2On)), 0.0f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).insertOff(1), 1);
    const auto& edits = parameterHost.edits;
    const auto begin = std::find(edits.begin(), edits.end(),
                                 EditRecordingHost::Edit{true, uint32_t(idNumber(ParameterId::insert2On))});
    const auto end = std::find(edits.begin(), edits.end(),
                               EditRecordingHost::Edit{false, uint32_t(idNumber(ParameterId::insert2On))});
    EXPECT_TRUE(begin != edits.end() && end != edits.end() && begin < end);
}

TEST_F(EffectPanelsXcb, EachFormLooksAsItsRecordSays) {
    struct Case {
        std::string name;
        std::function<std::unique_ptr<ZGL::Form>()> make;
        // After the form is open and has the instrument.
        std::function<void(ZGL::Form&)> prepare;
    };
    const auto load = [this](ZGL::Form* form, int32_t id) {
        std::unique_ptr<ZGL::Form> made(form);
        made->setResourceManager(&resources);
        if (!made->loadFromResource(id)) return std::unique_ptr<ZGL::Form>();
        made->open();
        return made;
    };
    std::vector<Case> cases;
    for (int32_t n = 0; n < 2; ++n)
        cases.push_back({"insert-" + std::to_string(n + 1),
                         [=] { return load(new InsertSubform, InsertSubform::formId); },
                         [n](ZGL::Form& f) { static_cast<InsertSubform&>(f).setInsertIndex(n); }});
    for (int32_t tab = 0; tab < 3; ++tab)
        cases.push_back({"fx-tab-" + std::to_string(tab + 1),
                         [=] { return load(new FXSubform, FXSubform::formId); },
                         [tab](ZGL::Form& f) { static_cast<FXSubform&>(f).selectPage(tab); }});
    cases.push_back(
        {"fx-stack", [=] { return load(new FXDelayStackSubform, FXDelayStackSubform::formId); }, {}});
    cases.push_back({"delay-sync", [=] { return load(new DelaySyncSubform, DelaySyncSubform::formId); },
                     [](ZGL::Form& f) { static_cast<DelaySyncSubform&>(f).setTab(0); }});
    // Effect 1 plays a reverb, so that its captions have words.
    instrument->setParameter(idNumber(ParameterId::masterFx1Type), 1.0f / 17.0f, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZGL::Form> form = c.make();
        ASSERT_NE(form, nullptr);
        if (auto* panel = dynamic_cast<FormBase*>(form.get())) panel->setInstrument(instrument.get());
        if (auto* stack = dynamic_cast<FXDelayStackSubform*>(form.get()))
            stack->setInstrument(instrument.get());
        if (c.prepare) c.prepare(*form);
        if (auto* panel = dynamic_cast<FormBase*>(form.get())) panel->refresh(refreshEverything);
        TESTING::FormWindow* shown = showForm(*form);
        ASSERT_NE(shown, nullptr);
        const QImage shot =
            TESTING::settledGrab(shown->windowId(), QRect(0, 0, form->size.width, form->size.height));
        TESTING::keep(shot, "effect-panels/" + c.name + "-100");
        TESTING::keep(TESTING::doubled(shot), "effect-panels/" + c.name + "-200");
        for (const std::string& fault : lookFaults(shot, *form))
            ADD_FAILURE() << fault;
        shown->forms.clear();
        form->close();
        form.reset();
        closeFormWindow();
    }
}

// The RMS of a stretch.
double rmsOf(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The share of a Hann-windowed stretch's energy (its last 4096 samples) above `hz`, at `rate`.
double shareAbove(const std::vector<float>& samples, double hz, double rate) {
    const size_t n = 4096;
    if (samples.size() < n) return 0.0;
    std::vector<float> block(samples.end() - static_cast<std::ptrdiff_t>(n), samples.end());
    for (size_t i = 0; i < n; ++i)
        block[i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(n);
    if (dft == nullptr || !dft->forward(block.data())) return 0.0;
    double all = 0.0, high = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double e = static_cast<double>(block[2 * k]) * block[2 * k] +
                         static_cast<double>(block[2 * k + 1]) * block[2 * k + 1];
        all += e;
        if (static_cast<double>(k) * rate / static_cast<double>(n) > hz) high += e;
    }
    return all > 0.0 ? high / all : 0.0;
}

TEST_F(EffectPanelsXcb, AReverbChosenInTheMenuLeavesATailAfterTheNote) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    settle(300);
    FXSubform* fx = effects();
    ASSERT_TRUE(fx != nullptr && fx->typeMenus[0] != nullptr);
    const auto tailAfterNote = [&] {
        instrument->setParameter(idNumber(ParameterId::masterFx1DryWet), 1.0f, 2);
        instrument->setParameter(idNumber(ParameterId::masterFx1On), 1.0f, 2);
        render(20);
        noteOn(60);
        render(60);
        noteOff(60);
        // The amplifier's release is past after this.
        render(60);
        return rmsOf(render(20));
    };
    chooseRow(*fx, *fx->typeMenus[0], 0);
    const double dry = tailAfterNote();
    chooseRow(*fx, *fx->typeMenus[0], 1);
    ASSERT_EQ(HalvionInstrumentTestProbe::engine(*instrument).masterEffect(0).menuType.load(), 0) << "Reverb";
    const double wet = tailAfterNote();
    EXPECT_GT(wet, 1e-4) << "no tail";
    EXPECT_GT(wet, 10.0 * dry + 1e-6) << "dry " << dry << ", reverb " << wet;
}

TEST_F(EffectPanelsXcb, ABitcrusherInsertRaisesTheHighsOfASine) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    settle(300);
    InsertSubform* first = insert(0);
    ASSERT_TRUE(first != nullptr && first->typeMenu != nullptr);
    // A sine: oscillator 1 alone on "Sin-Square" (table 1) at its first position, the sine, no filters.
    instrument->setParameter(idNumber(ParameterId::osc1Wavetable), WTOscSubform::wavetableValue(1), 2);
    instrument->setParameter(idNumber(ParameterId::osc1Position), 0.0f, 2);
    for (ParameterId off : {ParameterId::filter1On, ParameterId::filter2On, ParameterId::osc2On,
                            ParameterId::osc3On, ParameterId::noiseOn})
        instrument->setParameter(idNumber(off), 0.0f, 2);
    instrument->setParameter(idNumber(ParameterId::insert1On), 1.0f, 2);
    const auto highsOfNote = [&] {
        noteOn(57);
        render(60);
        const double share = shareAbove(render(20), 8000.0, static_cast<double>(sampleRate));
        noteOff(57);
        render(60);
        return share;
    };
    chooseRow(*first, *first->typeMenu, 0);
    const double plain = highsOfNote();
    chooseRow(*first, *first->typeMenu, 3);
    ASSERT_EQ(HalvionInstrumentTestProbe::engine(*instrument).insert(0).menuType.load(), 3) << "Bitcrusher";
    instrument->setParameter(idNumber(ParameterId::insert1DryWet), 1.0f, 2);
    instrument->setParameter(idNumber(ParameterId::insert1Param2), 0.5f, 2);
    const double crushed = highsOfNote();
    EXPECT_GT(crushed, 3.0 * plain + 1e-6) << "plain " << plain << ", crushed " << crushed;
}

} // namespace
} // namespace OV::HALVION::TESTS
