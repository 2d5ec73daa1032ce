// Every parameter of the oscillator, noise, feedback, filter and pitch panels, edited as a user edits it:
// the control that carries the parameter is found in the window, pressed, dragged or clicked (a menu's
// entry clicked) through XTEST, and then
// - the host hears of the edit between a begin and an end of that parameter's edit,
// - the instrument holds the new value, and after one rendered block the engine holds what a direct
//   write of the same value gives it,
// - a value written from outside moves the control at the next refresh, and the screen shows the
//   picture frame the new value selects.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "gp/Registry_GP.h"
#include "synth/engine/EngineStateCodec_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/AmpSubform_HALVION.h"
#include "synth/panels/BypassSubform_HALVION.h"
#include "synth/panels/FXDelayStackSubform_HALVION.h"
#include "synth/panels/FXSubform_HALVION.h"
#include "synth/panels/FeedbackSubform_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FiltersSubform_HALVION.h"
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/InsertSubform_HALVION.h"
#include "synth/panels/NoiseSubform_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/VoiceSubform_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

// The parameters these panels carry: the oscillators' knobs, faders and pitch, noise and feedback, the
// filters and their mix, then the switches, wavetables, modes and types.
// The feedback's tap (175) is shown on its panel, not edited there.
constexpr std::array mainFormParameters = {8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,
                                           20,  21,  22,  23,  24,  25,  26,  27,  33,  34,  35,  36,
                                           37,  38,  39,  52,  53,  54,  158, 159, 160, 161, 162, 163,
                                           164, 165, 166, 172, 173, 174, 176, 177, 178, 179};
// The pitch page's: glide time, vibrato rate and depth, vibrato mono.
constexpr std::array pitchPageParameters = {126, 127, 128, 193};
// The amplifier's: bypass gain, pan, master volume, amp on/off, bypass on/off.
constexpr std::array amplifierParameters = {55, 56, 57, 149, 151};
// The routing page's: bypass source and target, feedback tap, the two inserts' chain positions.
constexpr std::array routingParameters = {152, 153, 175, 182, 185};
// The voicing page's: the three unison crossfades, maximum and unison voices, the three spread switches,
// voice mode and trigger mode.
constexpr std::array voicingParameters = {129, 130, 131, 186, 187, 188, 189, 190, 191, 192};

// A control that carries a parameter (its tab index), with the form it lies in.
struct Carrier {
    ZGL::Form* form = nullptr;
    ZGL::Control* control = nullptr;
};

// Every visible control with a parameter in the form and the forms it embeds; the first found holds.
void collectCarriers(ZGL::Form& form, std::map<int32_t, Carrier>& out) {
    for (ZGL::Control* c : form.controls) {
        if (c == nullptr || !c->visible) continue;
        if (auto* sub = dynamic_cast<ZGL::SubFormControl*>(c)) {
            if (sub->embeddedForm() != nullptr) collectCarriers(*sub->embeddedForm(), out);
            continue;
        }
        const int32_t id = c->tabIndex(0);
        if (id >= 0) out.try_emplace(id, Carrier{&form, c});
    }
}

// What a control shows of its value: a menu button its text, a knob or fader its value, a switch its state.
std::string shownState(const ZGL::Control& c) {
    if (const auto* menu = dynamic_cast<const ZGL::ButtonMenuControl*>(&c)) return "menu " + menu->text();
    if (const auto* selector = dynamic_cast<const ZGL::SelectorControl*>(&c))
        return "selector " + std::to_string(selector->value());
    if (const auto* button = dynamic_cast<const ZGL::SwitchControl*>(&c))
        return "switch " + std::to_string(button->value);
    if (const auto* field = dynamic_cast<const ZGL::ValueEditControl*>(&c)) return "field " + field->text();
    return "?";
}

// What the engine holds of a parameter: the switches, types and settings as the engine state derives
// them, otherwise the smoothed control's or gain's target, or the Saturn slot's base.
float engineReading(HalvionAudio& engine, int32_t id) {
    if (id >= 137) {
        std::array<float, 202> derived{};
        engine.engineState().deriveParameters(derived.data());
        return derived[size_t(id)];
    }
    // The bypass gain goes to the master section's smoother.
    if (id == idNumber(ParameterId::bypassGain))
        return HalvionAudioTestProbe::masterSmoother(engine).bypassGain[0].load();
    const ParameterRow& row = parameterRow(id);
    if (row.globalSlot() != GlobalSlot::none)
        return engine.globalControlVector().target(slotNumber(row.globalSlot()));
    if (row.gainLane() != GainLane::none) return engine.gains().target(laneNumber(row.gainLane()));
    if (Saturn* slot = engine.saturnSlotOf(row)) return slot->base[0].load();
    return std::nanf("");
}

bool sameReading(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-6f;
}

class PanelParametersXcb : public EditorFixture {
protected:
    // The wavetable catalogue, as the program's start builds it.
    static void SetUpTestSuite() {
        EditorFixture::SetUpTestSuite();
        buildWavetableOrder();
    }
    HalvionAudio& engine() { return HalvionInstrumentTestProbe::engine(*instrument); }

    // The screen rectangle of a rectangle of a form's own coordinates, in the window the form shows in.
    std::function<QRect(ZGL::Form&, GP::Rect)> onScreen;
    // Refreshes every panel as the editor's timer does, and lets the window repaint.
    std::function<void()> refreshAll;
    // The window's pixels, the form manager's pixel (x, y) at (x, y).
    std::function<QImage()> grabShown;

    QPoint centreOf(const Carrier& c) { return centre(onScreen(*c.form, c.control->rect)); }

    // The gesture a user makes on the control; false when the control is of a kind the table does not know.
    bool edit(const Carrier& c, int32_t id) {
        const QRect r = onScreen(*c.form, c.control->rect);
        if (auto* menu = dynamic_cast<ZGL::ButtonMenuControl*>(c.control)) return chooseOtherEntry(c, *menu);
        if (dynamic_cast<PitchValueControl*>(c.control) != nullptr) {
            // The left half moves in semitones: two up.
            const QPoint from(r.left() + r.width() / 4, r.center().y());
            drag(from, from - QPoint(0, 4), 4);
            return true;
        }
        if (auto* selector = dynamic_cast<ZGL::SelectorControl*>(c.control)) {
            // Up from low values, down from high ones, so that the value moves either way.
            const int dy = instrument->parameterValue(id) < 0.5f ? -40 : 40;
            // A horizontal fader the same way along its length (right is up).
            const QPoint by = selector->vertical ? QPoint(0, dy) : QPoint(-dy, 0);
            drag(centre(r), centre(r) + by, 8);
            return true;
        }
        if (dynamic_cast<ZGL::SwitchControl*>(c.control) != nullptr) {
            click(centre(r));
            return true;
        }
        if (auto* field = dynamic_cast<ZGL::ValueEditControl*>(c.control)) {
            // A double-click selects the text, the typed count replaces it and Return ends the typing:
            // one more than the count shown.
            const std::string typed = std::to_string(field->value.toInt() + 1);
            doubleClick(centre(r));
            settle(60);
            for (char ch : typed)
                key(static_cast<unsigned long>(ch));
            key(XK_Return);
            return true;
        }
        return false;
    }

    // Opens the menu with a click and clicks the entry after the checked one (the first after the end).
    bool chooseOtherEntry(const Carrier& c, ZGL::ButtonMenuControl& button) {
        click(centreOf(c));
        ZGL::PopupMenu& menu = button.menu();
        if (!waitUntil([&] { return menu.isOpen(); }, 2000)) return false;
        const int32_t count = menu.itemCount();
        int32_t chosen = -1;
        for (int32_t step = 1; step <= count && chosen < 0; ++step) {
            const int32_t i = ((menu.selectedIndex < 0 ? -1 : menu.selectedIndex) + step) % count;
            const ZGL::PopupMenuEntry* entry = menu.item(i);
            if (entry != nullptr && !entry->separator && entry->subMenu == nullptr) chosen = i;
        }
        if (chosen < 0) return false;
        GP::Rect row = menu.contentRect;
        row.top += menu.heightAbove(chosen);
        row.bottom = row.top + menu.entryHeight(chosen);
        ZGL::Form* owner = menu.rootOwner();
        if (owner == nullptr) return false;
        click(centre(onScreen(*owner, row)));
        return waitUntil([&] { return !menu.isOpen(); }, 2000);
    }

    // The editor's window at 100 %, with the table's screen, refresh and grab on it; false when it did not
    // open.
    bool openMainWindow() {
        if (!GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0) || openWindow() == nullptr)
            return false;
        onScreen = [this](ZGL::Form& form, GP::Rect r) {
            const GP::Rect f = inFrame(form, r);
            const QPoint topLeft = toScreen({f.left, f.top});
            return QRect(topLeft, QSize(f.right - f.left, f.bottom - f.top));
        };
        refreshAll = [this] {
            render(1);
            settle(60);
        };
        grabShown = [this] { return grab(); };
        return true;
    }

    // One parameter through the table's checks.
    void checkParameter(std::map<int32_t, Carrier>& carriers, int32_t id) {
        SCOPED_TRACE("parameter " + std::to_string(id));
        const auto found = carriers.find(id);
        ASSERT_NE(found, carriers.end()) << "no visible control carries the parameter";
        const Carrier& c = found->second;
        ASSERT_TRUE(c.form != nullptr && c.control != nullptr && c.control->visible && c.control->enabled)
            << "the parameter's control is missing, hidden or disabled";
        const float before = instrument->parameterValue(id);
        const std::string shownBefore = shownState(*c.control);
        render(1);
        const float engineBefore = engineReading(engine(), id);
        parameterHost.clear();

        ASSERT_TRUE(edit(c, id)) << "a control of a kind the test does not drive";
        ASSERT_TRUE(waitUntil([&] { return instrument->parameterValue(id) != before; }, 3000))
            << "the gesture left the value at " << before;
        const float edited = instrument->parameterValue(id);

        // The edit reached the host framed by its begin and end.
        const auto& edits = parameterHost.edits;
        const auto begin = std::find(edits.begin(), edits.end(), EditRecordingHost::Edit{true, uint32_t(id)});
        const auto end = std::find(edits.begin(), edits.end(), EditRecordingHost::Edit{false, uint32_t(id)});
        EXPECT_TRUE(begin != edits.end() && end != edits.end() && begin < end) << "no begin and end of edit";
        EXPECT_FLOAT_EQ(parameterHost.lastValue(uint32_t(id)), edited) << "the host was not told the value";

        // The engine after one block holds what a direct write of the value gives it.
        render(1);
        const float engineEdited = engineReading(engine(), id);
        EXPECT_FALSE(sameReading(engineEdited, engineBefore)) << "the engine did not follow";
        instrument->setParameter(id, before, 2);
        render(1);
        instrument->setParameter(id, edited, 2);
        render(1);
        EXPECT_TRUE(sameReading(engineReading(engine(), id), engineEdited))
            << "the gesture's path left the engine at " << engineEdited << ", a direct write at "
            << engineReading(engine(), id);

        // A value from outside: the control follows at the next refresh, and the screen shows it.
        instrument->setParameter(id, before, 2);
        refreshAll();
        EXPECT_TRUE(waitUntil(
            [&] {
                refreshAll();
                return shownState(*c.control) == shownBefore;
            },
            2000))
            << "the control shows " << shownState(*c.control) << " after the outside write, " << shownBefore
            << " before the edit";
        for (const std::string& fault : lookFaults(grabShown(), *c.form))
            ADD_FAILURE() << fault;
    }

    // A panel alone in a window, refreshed after each block as the editor's timer does; each parameter
    // through the table's checks, with `carry` adding the carriers that have no parameter in their tab
    // index (switches); a held note while `noteHeld`.
    template <typename Panel, typename Ids>
    void checkPanelAlone(const Ids& ids,
                         const std::function<void(Panel&, std::map<int32_t, Carrier>&)>& carry,
                         const char* name, bool noteHeld) {
        // The panel goes before the window it is shown in (its child panels close through the window).
        auto owned = std::make_unique<Panel>();
        Panel& page = *owned;
        page.setResourceManager(&resources);
        ASSERT_TRUE(page.loadFromResource(Panel::formId));
        page.open();
        page.setInstrument(instrument.get());
        page.refresh(refreshEverything);
        TESTING::FormWindow* shown = showForm(page);
        ASSERT_NE(shown, nullptr);
        onScreen = [shown](ZGL::Form& form, GP::Rect r) {
            const GP::Rect f = inFrame(form, r);
            const QPoint topLeft =
                shown->implementation()->nativeHandle()->mapToGlobal(QPoint(f.left, f.top));
            return QRect(topLeft, QSize(f.right - f.left, f.bottom - f.top));
        };
        refreshAll = [&] {
            render(1);
            page.refresh(refreshEverything);
            shown->tick();
        };
        grabShown = [&] {
            return TESTING::settledGrab(shown->windowId(), QRect(0, 0, page.size.width, page.size.height));
        };
        refreshAll();
        std::map<int32_t, Carrier> carriers;
        collectCarriers(page, carriers);
        carry(page, carriers);
        if (noteHeld) noteOn(48);
        for (int32_t id : ids)
            checkParameter(carriers, id);
        if (noteHeld) noteOff(48);
        TESTING::keep(grabShown(), std::string("panel-parameters/") + name + "-after");
        shown->forms.clear();
        page.close();
        owned.reset();
        closeFormWindow();
    }
};

TEST_F(PanelParametersXcb, EveryParameterOfTheMainFormsPanelsEditsTheEngineAndFollowsOutsideWrites) {
    ASSERT_TRUE(openMainWindow());
    // Every oscillator, noise, feedback and both filters play, so that every control is enabled.
    for (ParameterId on :
         {ParameterId::osc1On, ParameterId::osc2On, ParameterId::osc3On, ParameterId::noiseOn,
          ParameterId::feedbackOn, ParameterId::filter1On, ParameterId::filter2On})
        instrument->setParameterFromEditor(idNumber(on), 1.0f);
    // A plain wavetable on each oscillator (the "Basic" column's first), whose mode menu shows.
    for (int32_t n = 0; n < 3; ++n)
        instrument->setParameterFromEditor(idNumber(ParameterId::osc1Wavetable) + 3 * n,
                                           WTOscSubform::wavetableValue(WTOscSubform::wavetableAt(0, 1)));
    render(1);
    settle(300);
    std::map<int32_t, Carrier> carriers;
    HalvionMainForm& main = forms().mainForm;
    collectCarriers(main, carriers);
    // The switches and menus write their parameters through their panels: on/off, the next wavetable's
    // arrow and the mode menu of each oscillator, noise's switch and type, feedback's switch, each
    // filter's switch and type.
    for (int32_t n = 0; n < 3; ++n) {
        auto* osc = dynamic_cast<WTOscSubform*>(main.children[HalvionMainForm::oscillator1 + n]);
        ASSERT_NE(osc, nullptr) << n;
        const int32_t first = idNumber(ParameterId::osc1On) + 3 * n;
        carriers[first] = {osc, osc->onOffSwitch};
        carriers[first + 1] = {osc, osc->findControl(WTOscSubform::nextId)};
        carriers[first + 2] = {osc, osc->modeMenu};
    }
    auto* noise = dynamic_cast<NoiseSubform*>(main.children[HalvionMainForm::noise]);
    auto* feedback = dynamic_cast<FeedbackSubform*>(main.children[HalvionMainForm::feedback]);
    auto* filters = dynamic_cast<FiltersSubform*>(main.children[HalvionMainForm::filters]);
    ASSERT_TRUE(noise != nullptr && feedback != nullptr && filters != nullptr);
    carriers[idNumber(ParameterId::noiseOn)] = {noise, noise->onOffSwitch};
    carriers[idNumber(ParameterId::noiseType)] = {noise, noise->typeMenu};
    carriers[idNumber(ParameterId::feedbackOn)] = {feedback, feedback->onOffSwitch};
    for (int32_t k = 0; k < 2; ++k) {
        FiltermodulSubform* filter = filters->filters[k];
        ASSERT_NE(filter, nullptr);
        carriers[idNumber(ParameterId::filter1On) + 2 * k] = {filter, filter->onOffSwitch};
        carriers[idNumber(ParameterId::filter1Type) + 2 * k] = {filter, filter->typeMenu};
    }
    noteOn(48);
    for (int32_t id : mainFormParameters)
        checkParameter(carriers, id);
    noteOff(48);

    // After all the outside writes the window shows every control at the frame its value selects.
    const QImage shot = grab();
    TESTING::keep(shot, "panel-parameters/main-form-after");
    for (const std::string& fault : lookFaults(shot, forms().mainForm))
        if (fault.find("placeholder") == std::string::npos) ADD_FAILURE() << fault;
}

TEST_F(PanelParametersXcb, EveryParameterOfThePitchPageEditsTheEngineAndFollowsOutsideWrites) {
    checkPanelAlone<PitchSubform>(
        pitchPageParameters,
        [](PitchSubform& page, std::map<int32_t, Carrier>& carriers) {
            carriers[idNumber(ParameterId::vibratoMonoOn)] = {&page, page.monoSwitch};
        },
        "pitch-page", false);
}

TEST_F(PanelParametersXcb, EveryParameterOfTheAmplifierEditsTheEngineAndFollowsOutsideWrites) {
    checkPanelAlone<AmpSubform>(
        amplifierParameters,
        [](AmpSubform& panel, std::map<int32_t, Carrier>& carriers) {
            ASSERT_TRUE(panel.onOffSwitch != nullptr && panel.bypassPanel != nullptr &&
                        panel.bypassPanel->onOffSwitch != nullptr);
            carriers[idNumber(ParameterId::ampOn)] = {&panel, panel.onOffSwitch};
            carriers[idNumber(ParameterId::bypassOn)] = {panel.bypassPanel, panel.bypassPanel->onOffSwitch};
        },
        "amplifier", true);
}

TEST_F(PanelParametersXcb, EveryParameterOfTheRoutingPageEditsTheEngineAndFollowsOutsideWrites) {
    instrument->setParameterFromEditor(idNumber(ParameterId::feedbackOn), 1.0f);
    // Each parameter through a switch that is not lit: source 3, target 2, tap 3, insert 1 at position
    // 2 and insert 2 at position 5.
    checkPanelAlone<FlowSubform>(
        routingParameters,
        [](FlowSubform& page, std::map<int32_t, Carrier>& carriers) {
            carriers[idNumber(ParameterId::bypassSource)] = {&page, page.sourceSwitches[3]};
            carriers[idNumber(ParameterId::bypassTarget)] = {&page, page.targetSwitches[2]};
            carriers[idNumber(ParameterId::feedbackPosition)] = {&page, page.feedbackSwitches[2]};
            carriers[idNumber(ParameterId::insert1Position)] = {&page, page.insertSwitches[1][0]};
            carriers[idNumber(ParameterId::insert2Position)] = {&page, page.insertSwitches[4][1]};
        },
        "routing-page", false);
}

TEST_F(PanelParametersXcb, EveryParameterOfTheEffectPanelsEditsTheEngineAndFollowsOutsideWrites) {
    ASSERT_TRUE(openMainWindow());
    render(1);
    settle(300);
    HalvionMainForm& main = forms().mainForm;
    auto* fx = dynamic_cast<FXSubform*>(main.children[HalvionMainForm::effects]);
    ASSERT_TRUE(fx != nullptr && fx->stack != nullptr);
    // The inserts: both knobs, the switch and the type menu of each.
    std::map<int32_t, Carrier> carriers;
    collectCarriers(main, carriers);
    for (int32_t n = 0; n < 2; ++n) {
        auto* insert = dynamic_cast<InsertSubform*>(main.children[HalvionMainForm::insert1 + n]);
        ASSERT_NE(insert, nullptr) << n;
        carriers[idNumber(ParameterId::insert1On) + 3 * n] = {insert, insert->onOffSwitch};
        carriers[idNumber(ParameterId::insert1Type) + 3 * n] = {insert, insert->typeMenu};
    }
    for (int32_t id : {40, 41, 42, 43, 180, 181, 183, 184})
        checkParameter(carriers, id);
    // Each tab of the master section binds the four knobs to its slots; its switch and menu carry the
    // rest.
    struct Tab {
        std::vector<int32_t> ids;
    };
    const Tab tabs[3] = {
        {{44, 45, 46, 47, 154, 155}}, {{48, 49, 50, 51, 156, 157}}, {{132, 133, 134, 135, 150}}};
    for (int32_t t = 0; t < 3; ++t) {
        SCOPED_TRACE("tab " + std::to_string(t));
        // The tab's caption lies over its switch (the shown effect's menu takes clicks of its own).
        click(onScreen(*fx, fx->tabCaptions[t]->rect).center());
        refreshAll();
        ASSERT_EQ(fx->shownTab(), t);
        std::map<int32_t, Carrier> shown;
        collectCarriers(*fx, shown);
        shown[tabs[t].ids[3]] = {&fx->stack->knobPage, fx->stack->knobPage.mainSelector};
        shown[idNumber(t == 2   ? ParameterId::eqOn
                       : t == 0 ? ParameterId::masterFx1On
                                : ParameterId::masterFx2On)] = {fx, fx->onOffSwitches[t]};
        if (t < 2)
            shown[idNumber(t == 0 ? ParameterId::masterFx1Type : ParameterId::masterFx2Type)] = {
                fx, fx->typeMenus[t]};
        for (int32_t id : tabs[t].ids)
            checkParameter(shown, id);
    }
}

TEST_F(PanelParametersXcb, EveryParameterOfTheVoicingPageEditsTheEngineAndFollowsOutsideWrites) {
    // Eight voices, so that the unison field takes a second voice; each switch one that is not lit.
    instrument->setParameterFromEditor(idNumber(ParameterId::maxVoices), 7.0f / 63.0f);
    checkPanelAlone<VoiceSubform>(
        voicingParameters,
        [](VoiceSubform& page, std::map<int32_t, Carrier>& carriers) {
            carriers[idNumber(ParameterId::maxVoices)] = {&page, page.maxVoicesField};
            carriers[idNumber(ParameterId::unisono)] = {&page, page.unisonVoicesField};
            for (int32_t k = 0; k < 3; ++k)
                carriers[idNumber(ParameterId::unisonoSpreadPitchOn) + k] = {&page,
                                                                             page.spreadSwitches[size_t(k)]};
            carriers[idNumber(ParameterId::voiceMode)] = {&page, page.voiceModeSwitches[1]};
            carriers[idNumber(ParameterId::triggerMode)] = {&page, page.triggerModeSwitches[1]};
        },
        "voicing-page", false);
}

} // namespace
} // namespace OV::HALVION::TESTS
