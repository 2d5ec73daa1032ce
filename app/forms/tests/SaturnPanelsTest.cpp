// The Saturn slot panels over the engine's own slots (oscillator 1's position and level, the amplifier's
// pan, the glide time and the unison pitch crossfade) and the program's form records: the names they are
// built by, pick mode, the amount knobs' Alt gestures, the mode switches, the peak marks, the fader bars
// and the conditions under which the slot and modulator menus open.
#include "FormsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "synth/modules/Saturn_DSP.h"
#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/FaderSaturnIndicator_HALVION.h"
#include "synth/panels/ModulatorPopupMenu_HALVION.h"
#include "synth/panels/SaturnPopupMenu_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "testing/editor/ModulationSlotKeys.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr int32_t left = FormBase::leftButton, right = FormBase::rightButton;
constexpr int32_t press = FormBase::pressAction, release = FormBase::releaseAction;
constexpr int32_t doubleClick = FormBase::doubleClickAction;
constexpr uint32_t alt = SaturnBaseSubform::altModifier, shift = SaturnBaseSubform::shiftModifier;
constexpr uint32_t everything = refreshEverything;
// The knobs' and the rings' resolution: a thousandth, and half of one of the rings' 127 steps.
constexpr float knobStep = 1e-3f, ringStep = 0.5f / 127.0f;

UIA::MouseEventData mouse(ZGL::Point at, int32_t button, int32_t action, uint32_t modifiers = 0) {
    UIA::MouseEventData m;
    m.x = at.x;
    m.y = at.y;
    m.buttonOrDelta = button;
    m.actionOrVertical = action;
    m.modifiers = modifiers;
    return m;
}

ZGL::Point centreOf(const ZGL::Control& c) {
    return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
}

// A Saturn panel that records which menu it would open instead of opening one.
template <typename Panel> class MenuProbe : public Panel {
public:
    bool openModulatorMenu(int32_t subSlot, ZGL::Point) override {
        opened.push_back("modulator " + std::to_string(subSlot));
        return true;
    }
    bool openSaturnMenu(ZGL::Point) override {
        opened.push_back("saturn");
        return true;
    }
    std::vector<std::string> opened;
};

class SaturnPanels : public FormsFixture {
protected:
    void TearDown() override {
        panels.clear();
        FormsFixture::TearDown();
    }
    HalvionAudio& engine() { return HalvionInstrumentTestProbe::engine(*instrument); }
    Saturn& osc1Position() { return engine().wavetableOscillators().oscillators[0].position; }
    Saturn& osc1Level() { return engine().oscillatorAmpSlot(0); }

    // The panel loaded from its record, opened, given the instrument, attached and refreshed.
    template <typename Panel> Panel& open(Saturn& slot) {
        auto panel = std::make_unique<Panel>();
        panel->setResourceManager(&resources);
        EXPECT_TRUE(panel->loadFromResource(Panel::formId));
        panel->open();
        panel->setInstrument(instrument.get());
        panel->attachSaturn(keyOfSlot(engine(), slot));
        panel->refresh(everything);
        Panel& p = *panel;
        panels.push_back(std::move(panel));
        return p;
    }
    // A click: press and release at the point.
    static void click(ZGL::Form& form, ZGL::Point at, uint32_t modifiers = 0) {
        UIA::MouseEventData down = mouse(at, left, press, modifiers),
                            up = mouse(at, left, release, modifiers);
        form.handleMouseEvent(UIA::EventId::mouseButton, &down);
        form.handleMouseEvent(UIA::EventId::mouseButton, &up);
    }
    template <typename T> static T& control(ZGL::Form& form, int32_t id) {
        T* c = nullptr;
        EXPECT_TRUE(form.findControlOfType(c, id)) << "control " << id;
        return *c;
    }
    // The form painted whole into a picture of its size.
    static std::unique_ptr<UIA::Picture> paint(ZGL::Form& form) {
        auto picture = std::make_unique<UIA::Picture>();
        EXPECT_TRUE(picture->resize(form.size.width, form.size.height, false));
        picture->fill(0xFF000000);
        GP::Region all;
        all.addRect(form.formRect());
        form.paint(*picture, all);
        return picture;
    }

    std::vector<std::unique_ptr<ZGL::Form>> panels;
};

TEST_F(SaturnPanels, EachNameBuildsItsClassAndTheFaderRecordHoldsItsBars) {
    struct Case {
        const char* name;
        const std::type_info& type;
    };
    const Case cases[] = {
        {"Saturn1Subform", typeid(Saturn1Subform)},
        {"Saturn2Subform", typeid(Saturn2Subform)},
        {"SaturnFaderOrSubform", typeid(SaturnFaderOrSubform)},
        {"SaturnFaderSubform", typeid(SaturnFaderSubform)},
        {"SaturnOrSubform", typeid(SaturnOrSubform)},
        {"SaturnSubform", typeid(Saturn3Subform)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ZGL::Form> form(ZGL::createForm(c.name));
        ASSERT_NE(form, nullptr) << c.name;
        EXPECT_EQ(typeid(*form), c.type) << c.name;
    }
    std::unique_ptr<ZGL::Control> control(ZGL::createControl("FaderSaturnIndicator"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(typeid(*control), typeid(FaderSaturnIndicator));

    // In the record a "Generic" control names the class; the panel finds both bars by it, display only.
    SaturnFaderSubform& fader = open<SaturnFaderSubform>(osc1Level());
    ASSERT_NE(fader.indicators[0], nullptr);
    ASSERT_NE(fader.indicators[1], nullptr);
    EXPECT_EQ(fader.indicators[1]->rect, (GP::Rect{27, 11, 30, 132}));
    EXPECT_FALSE(fader.indicators[1]->enabled);
    EXPECT_EQ(fader.indicators[1]->mirrorColour, 0xFFB3B4BDu);
    EXPECT_EQ(fader.size, (ZGL::Size{33, 189}));
    SaturnOrSubform& orPanel = open<SaturnOrSubform>(engine().unisonPitchCrossfadeSlot());
    ASSERT_NE(orPanel.indicators[0], nullptr);
    EXPECT_TRUE(orPanel.indicators[0]->horizontal);
    EXPECT_EQ(orPanel.mainSelector->resetGesture, uint32_t(ZGL::SelectorControl::DoubleClickToDefault));
    // The main control carries the slot's parameter; its default is what a reset to default gives.
    EXPECT_EQ(fader.mainSelector->tabIndex(0), osc1Level().parameterId.load());
    fader.mainSelector->setDefaultValue(1.0f);
    EXPECT_FLOAT_EQ(fader.defaultValue(), 1.0f);
}

TEST_F(SaturnPanels, APickedSourceGoesToTheClickedSourceLabelAndShiftKeepsItPicked) {
    Saturn& slot = osc1Level();
    slot.clearSlots();
    SaturnFaderSubform& panel = open<SaturnFaderSubform>(slot);
    ZGL::SwitchControl& label0 = control<ZGL::SwitchControl>(panel, 19);
    ZGL::SwitchControl& label1 = control<ZGL::SwitchControl>(panel, 20);

    // Macro 2 picked; the pointer over label 20 lights it in the macro frame, leaving lights it off.
    instrument->setPickedModulationSource(14);
    UIA::MouseEventData over = mouse(centreOf(label1), 0, 0);
    panel.handleMouseEvent(UIA::EventId::mouseMove, &over);
    EXPECT_EQ(label1.value, 3u);
    UIA::MouseEventData gone;
    panel.handleMouseEvent(UIA::EventId::mouseLeave, &gone);
    EXPECT_EQ(label1.value, 0u);

    click(panel, centreOf(label1), shift);
    EXPECT_EQ(slot.slotSource[1].load(), 14);
    EXPECT_EQ(slot.slotSource[0].load(), -1);
    EXPECT_EQ(instrument->pickedModulationSource(), 14) << "Shift keeps the source picked";
    click(panel, centreOf(label0));
    EXPECT_EQ(slot.slotSource[0].load(), 14) << "a second click assigns it again";
    EXPECT_EQ(instrument->pickedModulationSource(), -1);

    // Without a pick a click on a label assigns nothing; a picked click beside every label is swallowed.
    slot.setSlotSource(0, -1);
    click(panel, centreOf(label0));
    EXPECT_EQ(slot.slotSource[0].load(), -1);
    instrument->setPickedModulationSource(21);
    UIA::MouseEventData beside = mouse({2, 60}, left, press);
    EXPECT_TRUE(panel.handleMouseEvent(UIA::EventId::mouseButton, &beside));
    EXPECT_EQ(slot.slotSource[0].load(), -1);
    EXPECT_EQ(instrument->pickedModulationSource(), 21);
    instrument->clearPickedModulationSource();

    // The label shows the macro's number in the macro font; the bar at amount 0.5 in the macro colour.
    instrument->setParameterFromEditor(slot.parameterId.load(), 0.25f);
    slot.setSlotAmount(1, 0.5f);
    panel.refresh(everything);
    EXPECT_EQ(label1.text(), "2");
    EXPECT_EQ(label1.item.fontRef().id, 7u);
    const std::unique_ptr<UIA::Picture> picture = paint(panel);
    const FaderSaturnIndicator& bar = *panel.indicators[1];
    // 121 pixels high: the base 30 pixels up (30.25), the bar 60 more (60.5, rounded to even).
    const int32_t baseRow = bar.rect.bottom - 30, topRow = baseRow - 60;
    for (int32_t y = bar.rect.top; y < bar.rect.bottom; ++y)
        for (int32_t x = bar.rect.left; x < bar.rect.right; ++x) {
            const bool inBar = y >= topRow && y < baseRow;
            EXPECT_EQ(*picture->pixelAt(x, y) == 0xFFFFD526u, inBar) << x << ", " << y;
        }
    EXPECT_FALSE(bar.bipolar);
}

TEST_F(SaturnPanels, AltOnAnAmountKnobMutesOrClearsAndWithoutItTheKnobSetsTheAmount) {
    Saturn& slot = osc1Level();
    Saturn2Subform& panel = open<Saturn2Subform>(slot);
    ZGL::SelectorControl& knob0 = control<ZGL::SelectorControl>(panel, 5);
    struct Case {
        const char* what;
        bool mutedBefore;
        UIA::MouseEventData event;
        int32_t sourceAfter;
        bool mutedAfter;
        float amountAfter;
    };
    const ZGL::Point at = centreOf(knob0);
    const Case cases[] = {
        {"Alt double-click on a muted sub-slot", true, mouse(at, left, doubleClick, alt), -1, false, 0.4f},
        {"Alt press mutes", false, mouse(at, left, press, alt), 15, true, 0.4f},
        {"Alt press unmutes", true, mouse(at, left, press, alt), 15, false, 0.4f},
        {"Alt release does nothing", false, mouse(at, left, release, alt), 15, false, 0.4f},
        {"Alt right press does nothing", false, mouse(at, right, press, alt), 15, false, 0.4f},
        {"double-click sets the amount to 0", true, mouse(at, left, doubleClick), 15, true, 0.0f},
    };
    for (const Case& c : cases) {
        slot.setSlotSource(0, 15);
        slot.setSlotAmount(0, 0.4f);
        slot.setSlotMute(0, c.mutedBefore);
        panel.refresh(everything);
        UIA::MouseEventData e = c.event;
        // The knob reports the press and the double-click to the panel itself.
        ZGL::ControlEventData note(int32_t(UIA::EventId::mouseButton), &e);
        if (c.event.actionOrVertical == doubleClick && c.event.buttonOrDelta == left) {
            panel.handleMouseEvent(UIA::EventId::mouseButton, &e);
        } else {
            panel.onControlEvent(5, ZGL::ControlEvent::changed, &note);
        }
        EXPECT_EQ(slot.slotSource[0].load(), c.sourceAfter) << c.what;
        EXPECT_EQ(slot.slotMute[0].load() != 0, c.mutedAfter) << c.what;
        EXPECT_FLOAT_EQ(slot.slotAmount[0].load(), c.amountAfter) << c.what;
    }
    // A drag with Alt held writes neither amount nor mute; without Alt it writes the amount.
    slot.setSlotSource(0, 15);
    slot.setSlotMute(0, false);
    slot.setSlotAmount(0, 0.4f);
    UIA::MouseEventData drag = mouse(at, 0, 0, alt);
    ZGL::ControlEventData moved(int32_t(UIA::EventId::mouseMove), &drag);
    knob0.setValue(-0.3f);
    EXPECT_TRUE(panel.onControlEvent(5, ZGL::ControlEvent::changed, &moved));
    EXPECT_FLOAT_EQ(slot.slotAmount[0].load(), 0.4f);
    EXPECT_EQ(slot.slotMute[0].load(), 0);
    drag.modifiers = 0;
    EXPECT_TRUE(panel.onControlEvent(5, ZGL::ControlEvent::changed, &moved));
    EXPECT_NEAR(slot.slotAmount[0].load(), -0.3f, knobStep);
    // A cleared sub-slot's knob is disabled; an assigned one shows the amount.
    slot.setSlotSource(1, -1);
    panel.refresh(refreshModulation);
    EXPECT_TRUE(knob0.enabled);
    EXPECT_NEAR(knob0.value(), -0.3f, knobStep);
    EXPECT_FALSE(control<ZGL::SelectorControl>(panel, 2).enabled);
}

TEST_F(SaturnPanels, ModeSwitchesStepTheirSubSlotAndTheLastSubSlotKeepsItsAmountAside) {
    Saturn& slot = osc1Position();
    slot.clearSlots();
    for (int32_t k = 0; k < 3; ++k)
        slot.setSlotSource(k, 13 + k);
    slot.setSlotAmount(2, 0.7f);
    Saturn3Subform& panel = open<Saturn3Subform>(slot);
    struct Step {
        int32_t switchId;
        int32_t modes[3];
        float lastAmount;
        uint32_t shown[3];
    };
    // Switches 16, 17 step sub-slots 0 and 1 through modes 0-2; 18 toggles the last between 0 and 1.
    const Step steps[] = {
        {16, {1, 0, 1}, 0.0f, {4, 3, 1}}, // first on: the last goes on, its amount put aside
        {16, {2, 0, 1}, 0.0f, {5, 3, 1}},
        {16, {0, 0, 1}, 0.0f, {3, 3, 1}}, // the first back to 0 leaves the
                                          // last as it was
        {18, {0, 0, 0}, 0.7f, {0, 0, 0}}, // the last off: its amount back
        {17, {0, 1, 1}, 0.0f, {3, 4, 1}},
        {18, {0, 1, 0}, 0.7f, {0, 1, 0}},
        {18, {0, 1, 1}, 0.0f, {3, 4, 1}},
    };
    for (const Step& s : steps) {
        click(panel, centreOf(control<ZGL::SwitchControl>(panel, s.switchId)));
        panel.refresh(refreshModulation);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(slot.slotMode[k].load(), s.modes[k]) << "switch " << s.switchId << " sub-slot " << k;
            EXPECT_EQ(control<ZGL::SwitchControl>(panel, 16 + k).value, s.shown[k])
                << "switch " << s.switchId;
        }
        EXPECT_FLOAT_EQ(slot.slotAmount[2].load(), s.lastAmount) << "switch " << s.switchId;
    }
    // While the last sub-slot is on, its knob changes nothing.
    UIA::MouseEventData drag = mouse({0, 0}, 0, 0);
    ZGL::ControlEventData moved(int32_t(UIA::EventId::mouseMove), &drag);
    control<ZGL::SelectorControl>(panel, 1).setValue(0.9f);
    panel.onControlEvent(1, ZGL::ControlEvent::changed, &moved);
    EXPECT_FLOAT_EQ(slot.slotAmount[2].load(), 0.0f);
    control<ZGL::SelectorControl>(panel, 2).setValue(0.25f);
    panel.onControlEvent(2, ZGL::ControlEvent::changed, &moved);
    EXPECT_FLOAT_EQ(slot.slotAmount[1].load(), 0.25f) << "the other sub-slots' knobs still set theirs";
}

TEST_F(SaturnPanels, APeakMarkLightsOnlyWhereTheModulationLeavesTheRange) {
    Saturn& slot = osc1Position();
    slot.clearSlots();
    Saturn3Subform& knobs = open<Saturn3Subform>(slot);
    struct Case {
        float base, amount;
        bool low, high;
    };
    const Case cases[] = {
        {0.9f, 0.2f, false, true},   {0.1f, -0.2f, true, false},  {0.5f, 0.5f, false, false},
        {0.5f, -0.5f, false, false}, {0.0f, -0.01f, true, false},
    };
    const int32_t id = slot.parameterId.load();
    slot.setSlotSource(1, 15); // macro 3
    for (const Case& c : cases) {
        instrument->setParameterFromEditor(id, c.base);
        slot.setSlotAmount(1, c.amount);
        knobs.refresh(refreshModulation | refreshParameters);
        ZGL::LabelControl& low = control<ZGL::LabelControl>(knobs, 13);
        ZGL::LabelControl& high = control<ZGL::LabelControl>(knobs, 22);
        EXPECT_EQ(low.visible, c.low) << c.base << " " << c.amount;
        EXPECT_EQ(high.visible, c.high) << c.base << " " << c.amount;
        EXPECT_FALSE(control<ZGL::LabelControl>(knobs, 4).visible) << "sub-slot 0 has no source";
        // The lit mark is the macro's picture as decoded, where it is opaque.
        ZGL::LabelControl& lit = c.low ? low : high;
        if (!c.low && !c.high) continue;
        EXPECT_EQ(lit.item.picture.id, 87u);
        const UIA::Picture* mark = lit.picture();
        ASSERT_NE(mark, nullptr);
        // The mark alone: the rings and the knob above it hidden while it is painted.
        std::vector<ZGL::Control*> hidden;
        for (ZGL::Control* other : knobs.controls)
            if (other != &lit && other->visible) hidden.push_back(other);
        for (ZGL::Control* other : hidden)
            other->setVisible(false);
        const std::unique_ptr<UIA::Picture> shown = paint(knobs);
        for (ZGL::Control* other : hidden)
            other->setVisible(true);
        int32_t opaque = 0;
        for (int32_t y = 0; y < mark->frameHeight() && lit.rect.top + y < knobs.size.height; ++y)
            for (int32_t x = 0; x < mark->frameWidth() && lit.rect.left + x < knobs.size.width; ++x) {
                const uint32_t expected = *mark->pixelAt(x, y);
                if ((expected >> 24) != 0xFF) continue;
                ++opaque;
                EXPECT_EQ(*shown->pixelAt(lit.rect.left + x, lit.rect.top + y), expected) << x << ", " << y;
            }
        EXPECT_GT(opaque, 0);
    }
    // A muted source shows the muted mark; the fader panels use their own marks.
    slot.setSlotMute(1, true);
    knobs.refresh(refreshModulation);
    EXPECT_EQ(control<ZGL::LabelControl>(knobs, 22).item.picture.id, 84u);
    slot.setSlotMute(1, false);
    Saturn& level = osc1Level();
    level.clearSlots();
    level.setSlotSource(0, 22);
    level.setSlotAmount(0, 0.5f);
    instrument->setParameterFromEditor(level.parameterId.load(), 0.9f);
    SaturnFaderSubform& fader = open<SaturnFaderSubform>(level);
    EXPECT_TRUE(control<ZGL::LabelControl>(fader, 15).visible);
    EXPECT_EQ(control<ZGL::LabelControl>(fader, 15).item.picture.id, 99u);
    EXPECT_FALSE(control<ZGL::LabelControl>(fader, 9).visible);
}

TEST_F(SaturnPanels, TheRingsFollowBaseAndAmountAndAnLfoShowsBothDirections) {
    Saturn& slot = osc1Position();
    slot.clearSlots();
    instrument->setParameterFromEditor(slot.parameterId.load(), 0.5f);
    Saturn3Subform& panel = open<Saturn3Subform>(slot);
    ZGL::SelectorControl& a = control<ZGL::SelectorControl>(panel, 8);
    ZGL::SelectorControl& b = control<ZGL::SelectorControl>(panel, 11);
    ZGL::SelectorControl& c = control<ZGL::SelectorControl>(panel, 25);
    EXPECT_FALSE(a.enabled);
    struct Case {
        int32_t source;
        float amount;
        uint32_t picture;
        bool bipolar;
        float arcA, arcB, arcC;
    };
    const bool lfo = instrument->isLfoSource(4);
    const Case cases[] = {
        {0, 0.25f, 63, false, 0.75f, 0.5f, 0.0f},
        {13, -0.25f, 65, false, 0.5f, 0.25f, 0.0f},
        {21, 0.75f, 66, false, 1.0f, 0.5f, 0.0f},
        {4, 0.25f, 64, lfo, lfo ? 0.75f : 0.75f, lfo ? 0.25f : 0.5f, 0.5f},
    };
    for (const Case& k : cases) {
        slot.setSlotSource(1, k.source);
        slot.setSlotAmount(1, k.amount);
        panel.refresh(refreshModulation);
        EXPECT_EQ(a.knobPicture.id, k.picture) << k.source;
        EXPECT_EQ(c.visible, k.bipolar) << k.source;
        EXPECT_NEAR(a.value(), k.arcA, ringStep) << k.source;
        EXPECT_NEAR(b.value(), k.arcB, ringStep) << k.source;
        if (k.bipolar) {
            EXPECT_NEAR(c.value(), k.arcC, ringStep) << k.source;
        }
    }
    slot.setSlotMute(1, true);
    panel.refresh(refreshModulation);
    EXPECT_EQ(a.knobPicture.id, 49u);
    slot.setSlotSource(1, -1);
    panel.refresh(refreshModulation);
    EXPECT_FLOAT_EQ(a.value(), 0.0f);
    EXPECT_FLOAT_EQ(b.value(), 0.0f);
}

TEST_F(SaturnPanels, TheMenusOpenOnARightPressOrDoubleClickOutsideTheCompactView) {
    Saturn& slot = osc1Level();
    slot.clearSlots();
    MenuProbe<Saturn2Subform>& panel = open<MenuProbe<Saturn2Subform>>(slot);
    const ZGL::Point knob = centreOf(*panel.mainSelector);
    const ZGL::Point amount1 = centreOf(control<ZGL::SelectorControl>(panel, 2));
    struct Case {
        const char* what;
        UIA::MouseEventData event;
        bool compact;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"right press on the knob", mouse(knob, right, press), false, {"saturn"}},
        {"right double-click on the knob", mouse(knob, right, doubleClick), false, {"saturn"}},
        {"right release on the knob", mouse(knob, right, release), false, {}},
        {"left press on the knob", mouse(knob, left, press), false, {}},
        {"right press on the second amount knob", mouse(amount1, right, press), false, {"modulator 1"}},
        {"right release on the amount knob", mouse(amount1, right, release), false, {}},
        {"right press beside every control", mouse({1, 1}, right, press), false, {}},
        {"right press on the knob in the compact view", mouse(knob, right, press), true, {}},
        {"right press on an amount knob in the compact view", mouse(amount1, right, press), true, {}},
    };
    // Hosted by the editor's form manager, whose view mode decides.
    panel.setHost(manager.get());
    for (const Case& c : cases) {
        panel.opened.clear();
        manager->viewMode = c.compact ? HalvionFormManager::compactView : HalvionFormManager::normalView;
        UIA::MouseEventData e = c.event;
        panel.handleMouseEvent(UIA::EventId::mouseButton, &e);
        EXPECT_EQ(panel.opened, c.opened) << c.what;
        UIA::MouseEventData up = mouse({e.x, e.y}, e.buttonOrDelta, release);
        panel.handleMouseEvent(UIA::EventId::mouseButton, &up);
    }
    manager->viewMode = HalvionFormManager::normalView;
    panel.setHost(nullptr);
    // A panel without a popup anchor opens no slot menu.
    MenuProbe<SaturnFaderOrSubform>& plain = open<MenuProbe<SaturnFaderOrSubform>>(engine().glideTimeSlot());
    UIA::MouseEventData e = mouse(centreOf(*plain.mainSelector), right, press);
    plain.handleMouseEvent(UIA::EventId::mouseButton, &e);
    EXPECT_TRUE(plain.opened.empty());
}

// Without a probe: the right presses open the form manager's own menus, for this panel and sub-slot.
TEST_F(SaturnPanels, ARightPressOpensTheEditorsMenusForThePanel) {
    Saturn& slot = osc1Level();
    slot.clearSlots();
    slot.setSlotSource(1, 14);
    Saturn2Subform& panel = open<Saturn2Subform>(slot);
    panel.setHost(manager.get());
    ModulatorPopupMenu& modulators = *manager->modulatorPopupMenu();
    SaturnPopupMenu& slotMenu = *manager->saturnPopupMenu();

    UIA::MouseEventData e = mouse(centreOf(control<ZGL::SelectorControl>(panel, 2)), right, press);
    panel.handleMouseEvent(UIA::EventId::mouseButton, &e);
    EXPECT_TRUE(modulators.popup.isOpen());
    EXPECT_FALSE(slotMenu.popup.isOpen());
    // The second sub-slot has a source: its menu offers to switch it off.
    const ZGL::DETAIL::MenuEntry* off = modulators.popup.entryAt({ModulatorPopupMenu::offRow});
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->enabled);
    modulators.popup.closeAll();

    e = mouse(centreOf(*panel.mainSelector), right, press);
    panel.handleMouseEvent(UIA::EventId::mouseButton, &e);
    EXPECT_TRUE(slotMenu.popup.isOpen());
    EXPECT_FALSE(modulators.popup.isOpen());
    slotMenu.popup.closeAll();
    panel.setHost(nullptr);
}

TEST_F(SaturnPanels, TheMainControlSetsTheSlotsParameterAndFollowsIt) {
    Saturn& slot = engine().glideTimeSlot();
    Saturn1Subform& panel = open<Saturn1Subform>(slot);
    const int32_t id = slot.parameterId.load();
    ASSERT_GE(id, 0);
    // The control tells its listeners, as a drag does.
    panel.mainSelector->changeValue(0.3f, 0, nullptr);
    EXPECT_NEAR(instrument->parameterValue(id), 0.3f, knobStep);
    instrument->setParameterFromEditor(id, 0.8f);
    panel.refresh(refreshParameters);
    EXPECT_NEAR(panel.mainSelector->value(), 0.8f, knobStep);
    // A left double-click resets it to the knob's default like a drag.
    UIA::MouseEventData dbl = mouse(centreOf(*panel.mainSelector), left, doubleClick);
    panel.handleMouseEvent(UIA::EventId::mouseButton, &dbl);
    EXPECT_FLOAT_EQ(instrument->parameterValue(id), panel.defaultValue());
}

// The tooltip over a knob names its parameter and value, and follows the value; over the panel's parts
// without a parameter the only answer is the form's name, which the form manager never shows.
TEST_F(SaturnPanels, TheMainKnobsHintNamesItsParameterAndValue) {
    Saturn& slot = osc1Position();
    Saturn3Subform& panel = open<Saturn3Subform>(slot);
    const int32_t id = slot.parameterId.load();
    ASSERT_GE(id, 0);
    std::string name;
    instrument->getParameterName(uint32_t(id), FormBase::maxParameterNameLength, name);
    ASSERT_FALSE(name.empty());
    for (const float value : {0.25f, 0.75f}) {
        instrument->setParameterFromEditor(id, value);
        std::string text;
        ASSERT_TRUE(instrument->getParameterValueText(uint32_t(id), instrument->parameterValue(id), text));
        ZGL::HintQueryEventData query;
        query.x = centreOf(*panel.mainSelector).x;
        query.y = centreOf(*panel.mainSelector).y;
        ASSERT_TRUE(panel.onEvent(ZGL::ControlEvent::hintQuery, &query));
        EXPECT_EQ(query.text, name + ": " + text.substr(text.find_first_not_of(' ')));
        EXPECT_TRUE(query.answered);
        EXPECT_FALSE(query.formName);
    }
    ZGL::HintQueryEventData corner;
    corner.x = 1;
    corner.y = 1;
    if (panel.onEvent(ZGL::ControlEvent::hintQuery, &corner)) {
        EXPECT_TRUE(corner.formName) << corner.text;
    }
}

// Each source cell draws its sub-slot's amount along its foot, from the cell's middle in the source's
// colour over a quiet track, and neither while no source is assigned; the bars only show (the amount knob
// above takes the mouse).
TEST_F(SaturnPanels, ACellDrawsItsAmountInTheSourcesColourAndNothingWithoutASource) {
    Saturn& slot = osc1Position();
    slot.clearSlots();
    Saturn3Subform& panel = open<Saturn3Subform>(slot);
    auto& bar = control<FaderSaturnIndicator>(panel, 41);
    const auto& track = control<ZGL::LabelControl>(panel, 45);
    EXPECT_EQ(track.rect, bar.rect);
    const auto& cell = control<ZGL::SwitchControl>(panel, 20);
    EXPECT_FALSE(bar.enabled);
    EXPECT_TRUE(bar.horizontal);
    EXPECT_GT(bar.rect.left, cell.rect.left);
    EXPECT_LT(bar.rect.right, cell.rect.right);
    EXPECT_EQ(bar.rect.bottom, cell.rect.bottom - 1) << "inside the cell's outline";
    struct Case {
        int32_t source;
        float amount, shown;
    };
    const Case cases[] = {{0, 0.5f, 0.25f}, {13, -1.0f, -0.5f}, {21, 1.0f, 0.5f}, {-1, 0.8f, 0.0f}};
    for (const Case& k : cases) {
        slot.setSlotSource(1, k.source);
        slot.setSlotAmount(1, k.amount);
        panel.refresh(refreshModulation);
        EXPECT_NEAR(bar.amount, k.shown, 1e-6f) << k.source;
        EXPECT_EQ(track.visible, k.source != -1) << "the bar's track, " << k.source;
        if (k.source != -1) {
            EXPECT_EQ(bar.colour, slot.slotColor(1)) << k.source;
        }
    }
    // On the screen: a macro at half its amount lights the foot's right half from the middle.
    slot.setSlotSource(1, 13);
    slot.setSlotAmount(1, 0.5f);
    panel.refresh(refreshModulation);
    const auto picture = paint(panel);
    const int32_t middle = (bar.rect.left + bar.rect.right + 1) / 2;
    EXPECT_EQ(*picture->pixelAt(middle + 1, bar.rect.top), slot.slotColor(1));
    EXPECT_EQ(*picture->pixelAt(middle - 2, bar.rect.top), track.item.colour)
        << "the track left of the middle";
    // A drag of the amount knob moves the bar at once.
    ZGL::ControlEventData changed(0, nullptr);
    auto& amount = control<ZGL::SelectorControl>(panel, 2);
    amount.setValue(-0.5f);
    panel.onControlEvent(2, ZGL::ControlEvent::changed, &changed);
    EXPECT_NEAR(bar.amount, -0.25f, 1e-3f);
}

// A knob whose caption reads "n.a." has nothing to edit: knob and rings are veiled (darker on the screen),
// the veil lets the mouse through to the knob, and a caption with a name takes the veil away.
TEST_F(SaturnPanels, AKnobWithoutAFunctionIsVeiledWithItsRings) {
    Saturn& slot = osc1Position();
    slot.clearSlots();
    instrument->setParameterFromEditor(slot.parameterId.load(), 1.0f);
    for (const bool three : {true, false}) {
        SCOPED_TRACE(three ? "three sub-slots" : "two sub-slots");
        SaturnBaseSubform& panel = three ? static_cast<SaturnBaseSubform&>(open<Saturn3Subform>(slot))
                                         : static_cast<SaturnBaseSubform&>(open<Saturn2Subform>(slot));
        auto& veil = control<ZGL::LabelControl>(panel, 43);
        EXPECT_FALSE(veil.visible);
        EXPECT_FALSE(veil.enabled);
        const auto& knob = control<ZGL::SelectorControl>(panel, 3);
        const ZGL::Point at = centreOf(knob);
        const auto lit = paint(panel);
        ZGL::LabelControl caption;
        showKnobCaption(caption, unusedKnobCaption, 4, &panel);
        EXPECT_TRUE(panel.showsWithoutFunction());
        EXPECT_EQ(caption.item.font.id, disabledTextFont);
        const auto veiled = paint(panel);
        // Under the veil every pixel of the knob, its rings and their plate lies nearer the plate's ground
        // (no farther, to rounding), the whole by less than half the contrast, and the lit knob darker.
        const auto level = [](uint32_t argb) {
            return int(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
        };
        const int ground = level(veil.item.colour);
        int64_t before = 0, after = 0;
        int farther = 0;
        for (int32_t y = veil.rect.top; y < veil.rect.bottom; ++y)
            for (int32_t x = veil.rect.left; x < veil.rect.right; ++x) {
                const int a = std::abs(level(*lit->pixelAt(x, y)) - ground),
                          b = std::abs(level(*veiled->pixelAt(x, y)) - ground);
                before += a;
                after += b;
                farther += b > a + 3;
            }
        EXPECT_EQ(farther, 0);
        EXPECT_LT(after * 2, before);
        EXPECT_GT(level(*lit->pixelAt(at.x, at.y)), level(*veiled->pixelAt(at.x, at.y)));
        // The knob under the veil still takes a press.
        EXPECT_EQ(panel.findControlAt(at, true), &knob);
        showKnobCaption(caption, "Cutoff", 4, &panel);
        EXPECT_FALSE(panel.showsWithoutFunction());
        EXPECT_EQ(caption.item.font.id, 4u);
    }
}

// The bar: from the base position, the amount's length, halves rounded to even, mirrored when bipolar.
TEST(FaderSaturnIndicatorDraw, TheBarRunsFromTheBaseOverTheAmountsLength) {
    struct Case {
        const char* what;
        bool horizontal, bipolar;
        float base, amount;
        int32_t from, to;             // the main bar's span along the length (from the start edge)
        int32_t mirrorFrom, mirrorTo; // the mirrored bar's; equal for none
    };
    const Case cases[] = {
        {"up from the middle", false, false, 0.5f, 0.25f, 5, 7, 0, 0},  // 2.5 -> 2
        {"up, 3.5 rounds to 4", false, false, 0.0f, 0.35f, 0, 4, 0, 0}, // 3.5 -> 4
        {"down from the top", false, false, 1.0f, -0.3f, 7, 10, 0, 0},
        {"bipolar", false, true, 0.5f, 0.2f, 5, 7, 3, 5},
        {"too small to show", false, false, 0.5f, 0.04f, 0, 0, 0, 0},
        {"rightwards", true, false, 0.2f, 0.5f, 2, 7, 0, 0},
        {"leftwards, bipolar", true, true, 0.6f, -0.3f, 3, 6, 6, 9},
    };
    constexpr uint32_t colour = 0xFFFFD526, mirror = 0xFFB3B4BD, ground = 0xFF000000;
    for (const Case& c : cases) {
        FaderSaturnIndicator bar;
        bar.rect = c.horizontal ? GP::Rect{0, 0, 10, 2} : GP::Rect{0, 0, 2, 10};
        bar.setHorizontal(c.horizontal);
        bar.setColour(colour);
        bar.setMirrorColour(mirror);
        bar.setBipolar(c.bipolar);
        bar.setBase(c.base);
        bar.setAmount(c.amount);
        UIA::Picture picture;
        ASSERT_TRUE(picture.resize(10, 10, false));
        picture.fill(ground);
        GP::Region region;
        region.addRect(bar.rect);
        bar.paint(picture, region);
        for (int32_t along = 0; along < 10; ++along) {
            const int32_t x = c.horizontal ? along : 0, y = c.horizontal ? 0 : 9 - along;
            uint32_t expected = ground;
            if (along >= c.mirrorFrom && along < c.mirrorTo) expected = mirror;
            if (along >= c.from && along < c.to) expected = colour;
            EXPECT_EQ(*picture.pixelAt(x, y), expected) << c.what << " at " << along;
        }
    }
}

TEST(FaderSaturnIndicatorDraw, ASetterRepaintsOnlyWhereTheLookChanges) {
    FaderSaturnIndicator bar;
    const auto repaints = [&](auto change) {
        bar.clearDirty();
        change();
        return bar.dirtyFlags != 0;
    };
    EXPECT_FALSE(repaints([&] { bar.setAmount(0.0004f); })) << "below the threshold";
    EXPECT_FALSE(repaints([&] { bar.setColour(0xFF00A1FF); })) << "no bar to recolour";
    EXPECT_EQ(bar.colour, 0xFF00A1FFu) << "stored all the same";
    EXPECT_FALSE(repaints([&] { bar.setBase(0.7f); }));
    EXPECT_TRUE(repaints([&] { bar.setAmount(0.3f); }));
    EXPECT_TRUE(repaints([&] { bar.setBase(0.2f); }));
    EXPECT_FALSE(repaints([&] { bar.setBase(0.2005f); }));
    EXPECT_TRUE(repaints([&] { bar.setColour(0xFF14FF00); }));
    EXPECT_FALSE(repaints([&] { bar.setMirrorColour(0xFF112233); })) << "not bipolar";
    EXPECT_TRUE(repaints([&] { bar.setBipolar(true); }));
    EXPECT_TRUE(repaints([&] { bar.setMirrorColour(0xFF445566); }));
    EXPECT_FALSE(repaints([&] { bar.setBipolar(true); }));
    EXPECT_TRUE(repaints([&] { bar.setHorizontal(true); }));
}

} // namespace
} // namespace OV::HALVION::TESTS
