// The panels' bases and containers over the real instrument and the program's resources: the default
// listener's edit gestures, panel classes that are not registered yet, set-up once per opening, refresh by
// bits and the compact tool bar's meters.
#include "FormsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "app/compact/MasterVolumeForm_CVX.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

// The host of the fixture's instrument, also recording the begin and end of edits.
class EditRecordingHost : public ParameterHost {
public:
    // Keeps the kind of call and the parameter index in call order and drops the third argument,
    // so a whole gesture on parameter 57 reads {'b', 57}, {'e', 57}. Value changes still go to the
    // base class, which answers lastValue.
    void beginParameterEdit(uint32_t index, int32_t) override { edits.emplace_back('b', index); }
    void endParameterEdit(uint32_t index, int32_t) override { edits.emplace_back('e', index); }
    std::vector<std::pair<char, uint32_t>> edits;
};

// A panel holding one sub-form control, counting its set-ups.
class ProbePanel : public FormBase {
public:
    void refresh(uint32_t) override {}
    // Asks for the panel behind control 1 as a typed FormBase, so a plain form shown there comes
    // back as null.
    FormBase* childPanel() { return findChildPanel<FormBase>(1, "UnregisteredSubform"); }
    int setUps = 0;

protected:
    void setUp() override { ++setUps; }
};

// A panel whose controls menu records what it was asked for.
class MenuProbePanel : public FormBase {
public:
    void refresh(uint32_t) override {}
    // The menu routing gets the event first. A true result stops the || there, and the form's own
    // mouse handling runs just for events the routing turned down.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override {
        return routeControlsMenu(id, data) || Form::handleMouseEvent(id, data);
    }
    std::vector<int32_t> menus;

protected:
    // Records the parameter id in place of opening a menu, and returns true to report the request
    // as served.
    bool popupControlsMenu(int32_t parameterId, ZGL::Point) override {
        menus.push_back(parameterId);
        return true;
    }
};

// Two of the fields carry a double meaning: button and action fill buttonOrDelta and
// actionOrVertical, which is the reading that a button event needs. The move case passes 0 for
// both.
UIA::MouseEventData mouse(int32_t x, int32_t y, int32_t button, int32_t action, uint32_t modifiers = 0) {
    UIA::MouseEventData m;
    m.x = x;
    m.y = y;
    m.buttonOrDelta = button;
    m.actionOrVertical = action;
    m.modifiers = modifiers;
    return m;
}

// Puts a recording host in place of the instrument's own for the length of a test, so that edits
// made through the forms can be read back from edits.
class PanelForms : public FormsFixture {
protected:
    // The base set-up has to come first, because the host pointer it leaves on the instrument is
    // the one kept for TearDown.
    void SetUp() override {
        FormsFixture::SetUp();
        keptHost = instrument->host;
        instrument->host = &edits;
    }
    // The host goes back before the base tears down. The recording host is a member of this class
    // and is destroyed before the base's members, so the instrument must not be left pointing at
    // it.
    void TearDown() override {
        instrument->host = keptHost;
        FormsFixture::TearDown();
    }
    // An ASSERT_ macro returns from a void function and cannot be used here, where a reference is
    // returned, hence EXPECT_NE.
    CVX::MasterVolumeForm& volumeForm() {
        CVX::MasterVolumeForm* volume = manager->compactHeader.masterVolumeForm();
        EXPECT_NE(volume, nullptr);
        return *volume;
    }
    // The mode is written before selectPage is called, and the tick afterwards lets the forms run
    // a refresh pass before a test looks at them.
    void showCompactView() {
        manager->viewMode = HalvionFormManager::compactView;
        manager->selectPage();
        tickForms();
    }

    EditRecordingHost edits;
    // Borrowed from the instrument between SetUp and TearDown; it is put back and not deleted
    // here.
    AB::InterfaceBase* keptHost = nullptr;
};

// Calls the listener directly, without mouse input, so that the answer depends on the control id,
// the event and the control's tab index alone.
TEST_F(PanelForms, TheDefaultListenerFramesAnEditOfAControlWithAParameter) {
    CVX::MasterVolumeForm& volume = volumeForm();
    ASSERT_NE(volume.fader, nullptr);
    // The tab index doubles as the parameter index: the same 57 turns up in the recorded edits
    // below.
    EXPECT_EQ(volume.fader->tabIndex(0), 57);
    ControlListenerBase& listener = manager->compactHeader.volumeListener;
    const uint32_t knob = CVX::MasterVolumeForm::faderId;
    struct Case {
        int32_t tabIndex;
        uint32_t event;
        bool handled;
        std::vector<std::pair<char, uint32_t>> recorded;
    };
    // With a parameter, focusMoved begins an edit and editEnded ends it, and both count as
    // handled. The changed and focus events are left to others and record nothing. A tab index of
    // -1 means no parameter, so even the two framing events are refused.
    const Case cases[] = {
        {57, ZGL::ControlEvent::focusMoved, true, {{'b', 57}}},
        {57, ZGL::ControlEvent::editEnded, true, {{'e', 57}}},
        {57, ZGL::ControlEvent::changed, false, {}},
        {57, ZGL::ControlEvent::focus, false, {}},
        {-1, ZGL::ControlEvent::focusMoved, false, {}},
        {-1, ZGL::ControlEvent::editEnded, false, {}},
    };
    for (const Case& c : cases) {
        // Cleared per case, so that the comparison sees the calls of one event and not those of
        // earlier rows.
        edits.edits.clear();
        volume.fader->setTabIndex(c.tabIndex);
        EXPECT_EQ(listener.onControlEvent(knob, c.event, nullptr), c.handled) << c.tabIndex << " " << c.event;
        EXPECT_EQ(edits.edits, c.recorded) << c.tabIndex << " " << c.event;
    }
    // A control the served form does not hold.
    volume.fader->setTabIndex(57);
    // The last case left the tab index at -1. With 57 back in place, the unknown control id is
    // what remains to cause the refusal.
    edits.edits.clear();
    EXPECT_FALSE(listener.onControlEvent(999, ZGL::ControlEvent::focusMoved, nullptr));
    EXPECT_TRUE(edits.edits.empty());
}

// Plays a full gesture through the form itself: begin, one value, end. The begin and end must
// frame the change exactly once.
TEST_F(PanelForms, TheMasterVolumeKnobSetsItsParameterBetweenBeginAndEnd) {
    CVX::MasterVolumeForm& volume = volumeForm();
    ASSERT_NE(volume.fader, nullptr);
    EXPECT_FLOAT_EQ(volume.fader->minimum, 0.0f);
    EXPECT_FLOAT_EQ(volume.fader->maximum, 100.0f);
    EXPECT_FLOAT_EQ(volume.fader->defaultValue(), 50.0f);
    const uint32_t knob = CVX::MasterVolumeForm::faderId;
    ASSERT_TRUE(volume.onControlEvent(knob, ZGL::ControlEvent::focusMoved, nullptr));
    ZGL::ControlEventData moved;
    // The event carries the knob's value as the bits of a float inside an integer field: 40.0f
    // travels as 0x42200000. A plain conversion to the integer 40 would be read back as a float
    // next to zero.
    moved.column = std::bit_cast<int32_t>(40.0f);
    ASSERT_TRUE(volume.onControlEvent(knob, ZGL::ControlEvent::changed, &moved));
    ASSERT_TRUE(volume.onControlEvent(knob, ZGL::ControlEvent::editEnded, nullptr));
    const std::vector<std::pair<char, uint32_t>> gesture = {{'b', 57}, {'e', 57}};
    EXPECT_EQ(edits.edits, gesture);
    // The knob runs from 0 to 100 and the parameter from 0 to 1, so 40 arrives as 0.4, both in the
    // instrument and at the host.
    EXPECT_NEAR(instrument->parameterValue(57), 0.4f, 1e-6f);
    EXPECT_NEAR(edits.lastValue(57), 0.4f, 1e-6f);
}

TEST_F(PanelForms, AClassNotRegisteredYetShowsItsPlainFormWhichTheContainerSkips) {
    ProbePanel panel;
    panel.setResourceManager(&resources);
    auto* control = new ZGL::SubFormControl;
    control->id = 1;
    // A class name the registry does not know, on a form record that exists.
    control->formClassName = "UnregisteredSubform";
    control->formId = 32;
    control->setRect({0, 0, 619, 195});
    panel.addControl(control);
    panel.open();
    ZGL::Form* shown = control->getForm(0);
    ASSERT_NE(shown, nullptr);
    // typeid compares the exact dynamic type, so a form of a derived panel class would fail here,
    // where a dynamic_cast to Form would accept it.
    EXPECT_EQ(typeid(*shown), typeid(ZGL::Form));
    EXPECT_EQ(shown->formId, 32);
    ::testing::internal::CaptureStderr();
    // The capture encloses this one call, so the newline count below measures what a single failed
    // lookup writes.
    EXPECT_EQ(panel.childPanel(), nullptr);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("control 1 (UnregisteredSubform)"), std::string::npos) << trace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << "one trace line: " << trace;

    // The main form likewise: its registered panels are found, the areas without a class are skipped.
    HalvionMainForm& main = manager->mainForm;
    ASSERT_NE(main.stackSelector, nullptr);
    // The typed pointer and the entry in children are two views of one object and must agree.
    EXPECT_EQ(main.children[HalvionMainForm::tabBar], main.stackSelector);
    // The areas expected to have a panel. An area missing from this list is expected to be null in
    // the loop below, so a newly registered class needs its entry here.
    const HalvionMainForm::Child registered[] = {
        HalvionMainForm::tabBar,      HalvionMainForm::oscillator1, HalvionMainForm::oscillator2,
        HalvionMainForm::oscillator3, HalvionMainForm::filters,     HalvionMainForm::noise,
        HalvionMainForm::feedback,    HalvionMainForm::filterMix,   HalvionMainForm::modulationOscillator,
        HalvionMainForm::centre,      HalvionMainForm::effects,     HalvionMainForm::insert1,
        HalvionMainForm::insert2,     HalvionMainForm::amplifier,   HalvionMainForm::macros};
    // children and childControls share their index, which lets the same c name both the panel and
    // the control it sits in.
    for (int32_t c = 0; c < HalvionMainForm::childCount; ++c) {
        if (std::find(std::begin(registered), std::end(registered), c) != std::end(registered)) {
            EXPECT_NE(main.children[c], nullptr) << HalvionMainForm::childControls[c].className;
            continue;
        }
        EXPECT_EQ(main.children[c], nullptr) << HalvionMainForm::childControls[c].className;
        ZGL::SubFormControl* area = nullptr;
        ASSERT_TRUE(main.findControlOfType(area, HalvionMainForm::childControls[c].controlId));
        // A skipped area is not empty: its sub-form control still shows a plain form with the form
        // id that the control asks for.
        ASSERT_NE(area->getForm(0), nullptr);
        EXPECT_EQ(area->getForm(0)->formId, static_cast<int32_t>(area->formId));
    }
}

TEST_F(PanelForms, SetUpRunsOncePerOpeningAndAgainAfterCloseAndOpen) {
    ProbePanel probe;
    probe.setResourceManager(&resources);
    probe.open();
    probe.open();
    // The second open finds the panel already open and does not set it up again; after the close
    // below, the next open counts as a new opening and brings the total to 2.
    EXPECT_EQ(probe.setUps, 1);
    EXPECT_EQ(probe.rootFormManager(), nullptr) << "not hosted";
    EXPECT_EQ(probe.editorMenus(), nullptr) << "not hosted";
    probe.close();
    probe.open();
    EXPECT_EQ(probe.setUps, 2);

    StackSubform stack;
    stack.setResourceManager(&resources);
    ASSERT_TRUE(stack.loadFromResource(StackSubform::formId));
    // Runs after every opening of the stack, to show that a repeated open neither adds pages nor
    // changes their order. The ASSERT_NE inside leaves the lambda, not the test.
    auto expectPages = [&](const char* when) {
        EXPECT_EQ(stack.count, static_cast<uint32_t>(StackSubform::pageCount)) << when;
        for (int32_t p = 0; p < StackSubform::pageCount; ++p)
            EXPECT_EQ(stack.getForm(static_cast<uint32_t>(p))->formId, StackSubform::pageFormIds[p]) << when;
        ASSERT_NE(stack.currentPage, nullptr) << when;
        EXPECT_EQ(stack.currentPage->formId, 49) << when;
        EXPECT_EQ(stack.getSize(), (ZGL::Size{619, 195})) << when;
    };
    expectPages("first opening");
    stack.open();
    expectPages("opened twice");
    stack.close();
    // Closing drops the pages, so the count after the next open comes from pages built anew rather
    // than added to old ones.
    EXPECT_EQ(stack.count, 0u);
    stack.open();
    expectPages("after close and open");
    // The page is chosen by its form id, not by its position in the stack.
    stack.selectForm(25);
    EXPECT_EQ(stack.currentPage->formId, 25);

    // The tab bar keeps its six tabs and goes without switch 129; the main form finds it again.
    HalvionMainForm& main = manager->mainForm;
    // Round 0 looks at the bar as the fixture opened it, round 1 at the bar after the main form
    // was closed and opened. The pointer is read from the main form in each round, since the
    // earlier one may not outlive the close.
    for (int round = 0; round < 2; ++round) {
        StackSelectorSubform* bar = main.stackSelector;
        ASSERT_NE(bar, nullptr) << round;
        EXPECT_EQ(bar->findControl(StackSelectorSubform::unusedSwitchId), nullptr) << round;
        for (ZGL::SwitchControl* tab : bar->switches)
            EXPECT_NE(tab, nullptr) << round;
        EXPECT_EQ(bar->getInstrument(), instrument.get()) << round;
        EXPECT_EQ(bar->rootFormManager(), static_cast<ZGL::FormContainer*>(manager.get())) << round;
        // The menus a hosted panel opens are the form manager's own, one set for the whole editor.
        ASSERT_EQ(bar->editorMenus(), static_cast<EditorMenus*>(manager.get())) << round;
        EXPECT_NE(bar->editorMenus()->saturnPopupMenu(), nullptr) << round;
        EXPECT_NE(bar->editorMenus()->modulatorPopupMenu(), nullptr) << round;
        EXPECT_NE(bar->editorMenus()->waveTableMenu(), nullptr) << round;
        EXPECT_EQ(bar->editorMenus()->editorViewMode(), EditorMenus::normalView) << round;
        main.close();
        main.open();
    }
}

TEST_F(PanelForms, ATabSelectsItsPageAndOnlyTheSelectedPagesTabIsLit) {
    tickForms();
    StackSelectorSubform* bar = manager->mainForm.stackSelector;
    ASSERT_NE(bar, nullptr);
    // Pages 0 to 5 are reached through a tab; 6, 9 and 13 are set on the instrument and must leave
    // all six tabs dark.
    const int32_t pages[] = {0, 1, 2, 3, 4, 5, 6, 9, 13};
    for (int32_t page : pages) {
        for (int32_t t = 0; t < 6; ++t) {
            if (StackSelectorSubform::tabs[t].page != page) continue;
            // The event comes back as not handled even though it changes the page, so the page
            // itself is checked below.
            EXPECT_FALSE(bar->onControlEvent(static_cast<uint32_t>(StackSelectorSubform::tabs[t].switchId),
                                             ZGL::ControlEvent::changed, nullptr));
        }
        if (page >= 6) instrument->setSelectedModulationPage(page);
        EXPECT_EQ(instrument->modulationPage(), page);
        // The switches are compared after a tick, as they take their state from the instrument's
        // page when the forms refresh.
        tickForms();
        for (int32_t t = 0; t < 6; ++t)
            EXPECT_EQ(bar->switches[t]->value, StackSelectorSubform::tabs[t].page == page ? 1u : 0u)
                << "page " << page << " tab " << StackSelectorSubform::tabs[t].switchId;
    }
}

TEST_F(PanelForms, ATickOfOnlyThePeriodicBitTouchesNoValueControl) {
    // Lets refreshes still pending from the set-up run out, so they cannot dirty the bar during
    // the measured tick.
    tickForms();
    // The main form: the tab bar repaints on a page change, not on a plain tick.
    StackSelectorSubform* bar = manager->mainForm.stackSelector;
    ASSERT_NE(bar, nullptr);
    GP::Region dirty;
    bar->clearDirty();
    tickForms();
    EXPECT_FALSE(bar->getDirtyRegion(dirty));
    // Picks a page other than the current one, 1 from page 0 and 0 from any other, so that there
    // is a real change to repaint.
    instrument->setSelectedModulationPage(instrument->modulationPage() == 0 ? 1 : 0);
    tickForms();
    EXPECT_TRUE(bar->getDirtyRegion(dirty));

    // The compact tool bar: its knob follows the parameter on 0x4 only.
    showCompactView();
    CVX::MasterVolumeForm& volume = volumeForm();
    instrument->setParameter(57, 0.3f, 0);
    // setParameter may leave a refresh request pending. Clearing its bit keeps that request out of
    // the tick-only refresh below.
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) &= ~refreshParameters;
    // Moves the knob away from its parameter on purpose: 80 against 0.3. It must stay at 80 on the
    // periodic bit and jump to 0.3 * 100 = 30 on the parameter bit.
    volume.fader->setValue(80.0f);
    manager->compactHeader.refreshToolBar(refreshTick);
    EXPECT_FLOAT_EQ(volume.fader->value(), 80.0f);
    manager->compactHeader.refreshToolBar(refreshParameters);
    EXPECT_NEAR(volume.fader->value(), 30.0f, 1e-4f);
}

TEST_F(PanelForms, TheMetersShowTheLevelOfTheEnginesSquaredPeaks) {
    showCompactView();
    CVX::MasterVolumeForm& volume = volumeForm();
    ASSERT_NE(volume.meters[0], nullptr);
    const int32_t frames = CVX::MasterVolumeForm::meterFrameCount(volume.meters[0], &volume);
    // Enough frames that levels about 6 dB apart can land on different ones, which the comparisons
    // below rely on.
    ASSERT_GT(frames, 20);
    // Maps a level to the meter frame expected for it: its share of the dB range times the frame
    // count, less half a frame, then cut to an integer. With 40 frames, mid-range gives 19.5 and
    // so frame 19; the bottom gives -0.5, clamped to 0.
    auto frameOf = [&](double db) {
        const double position =
            (db - volume.minimumDb) / (volume.maximumDb - volume.minimumDb) * frames - 0.5;
        return static_cast<uint32_t>(std::clamp(position, 0.0, frames - 1.0));
    };
    HalvionAudio& engine = HalvionInstrumentTestProbe::engine(*instrument);
    // A -6 dBFS sine peaks at 0.5: the engine holds 0.25.
    HalvionAudioTestProbe::snapshot(engine).publishPeak(0, 0.25f);
    HalvionAudioTestProbe::snapshot(engine).publishPeak(1, 0.0625f);
    // Zeroed first, so that the 1 found at the end must come from the meters' own read.
    HalvionAudioTestProbe::meterFlag(engine).store(0);
    manager->compactHeader.refreshToolBar(refreshTick);
    // The root of 0.25 is 0.5, about -6 dB. Taking the stored square as an amplitude would show
    // about -12 dB, which the next line rules out. The second channel holds 0.0625, whose root
    // 0.25 does stand for -12 dB.
    EXPECT_EQ(volume.meters[0]->level, frameOf(20.0 * std::log10(0.5)));
    EXPECT_NE(volume.meters[0]->level, frameOf(20.0 * std::log10(0.25)));
    EXPECT_EQ(volume.meters[1]->level, frameOf(20.0 * std::log10(0.25)));
    EXPECT_EQ(HalvionAudioTestProbe::meterFlag(engine).load(), 1)
        << "the read asks the engine for a fresh peak";
}

TEST_F(PanelForms, TheMainFormEndsADragToAssignUnlessShiftIsHeld) {
    HalvionMainForm& main = manager->mainForm;
    constexpr int32_t left = FormBase::leftButton, right = FormBase::rightButton;
    constexpr int32_t press = FormBase::pressAction, release = FormBase::releaseAction;
    constexpr int32_t doubleClick = FormBase::doubleClickAction;
    constexpr uint32_t shift = UIA::Modifier::shift;
    // A picked or pickedAfter of -1 means that no modulation source is picked.
    struct Case {
        const char* what;
        int32_t picked;
        uint32_t event;
        UIA::MouseEventData data;
        int32_t pickedAfter;
        bool handled;
    };
    // Over the centre area, a plain form that takes no click itself.
    const Case cases[] = {
        {"left press", 3, UIA::EventId::mouseButton, mouse(500, 300, left, press), -1, true},
        {"left double-click", 3, UIA::EventId::mouseButton, mouse(500, 300, left, doubleClick), -1, true},
        {"Shift left press", 3, UIA::EventId::mouseButton, mouse(500, 300, left, press, shift), 3, false},
        {"left release", 3, UIA::EventId::mouseButton, mouse(500, 300, left, release), 3, false},
        {"right press", 3, UIA::EventId::mouseButton, mouse(500, 300, right, press), -1, false},
        {"Shift right press", 3, UIA::EventId::mouseButton, mouse(500, 300, right, press, shift), -1, false},
        {"right release", 3, UIA::EventId::mouseButton, mouse(500, 300, right, release), 3, false},
        {"move", 3, UIA::EventId::mouseMove, mouse(500, 300, 0, 0), 3, false},
        {"left press without a source", -1, UIA::EventId::mouseButton, mouse(500, 300, left, press), -1,
         false},
    };
    // A left press or double-click drops the source and is consumed. A right press drops it too,
    // with or without Shift, but stays unhandled so that others can still use it. Shift protects
    // the source from the left button alone, and releases and moves leave it as it is.
    for (const Case& c : cases) {
        // Set again for each case, because an earlier one may have cleared it.
        instrument->setPickedModulationSource(c.picked);
        // The handler takes a pointer to mutable data and the table is const, so it gets a copy.
        UIA::MouseEventData data = c.data;
        EXPECT_EQ(main.handleMouseEvent(c.event, &data), c.handled) << c.what;
        EXPECT_EQ(instrument->pickedModulationSource(), c.pickedAfter) << c.what;
    }
}

TEST_F(PanelForms, ARightClickOnAParameterControlAsksForItsControlsMenu) {
    MenuProbePanel panel;
    panel.setResourceManager(&resources);
    // Id, tab index and left edge: control 1 has parameter 57 and spans x 0 to 40, control 2 has
    // no parameter and spans 50 to 90. The clicks at x 10, 60 and 200 thus meet the first, the
    // second and neither.
    for (auto [id, tab, left] : {std::tuple{1, 57, 0}, std::tuple{2, -1, 50}}) {
        auto* control = new ZGL::GenericControl;
        control->id = id;
        control->setRect({left, 0, left + 40, 40});
        control->setTabIndex(tab);
        panel.addControl(control);
        control->setVisible(true);
        control->setEnabled(true);
    }
    panel.open();
    constexpr int32_t left = FormBase::leftButton, right = FormBase::rightButton;
    struct Case {
        const char* what;
        UIA::MouseEventData data;
        std::vector<int32_t> menus;
    };
    // A right press and a right double-click both ask for the menu, a release does not, so one
    // click asks once.
    const Case cases[] = {
        {"right press on the knob", mouse(10, 10, right, FormBase::pressAction), {57}},
        {"right double-click on the knob", mouse(10, 10, right, FormBase::doubleClickAction), {57}},
        {"right release on the knob", mouse(10, 10, right, FormBase::releaseAction), {}},
        {"left press on the knob", mouse(10, 10, left, FormBase::pressAction), {}},
        {"right press on a control without a parameter", mouse(60, 10, right, FormBase::pressAction), {}},
        {"right press beside the controls", mouse(200, 100, right, FormBase::pressAction), {}},
    };
    for (const Case& c : cases) {
        panel.menus.clear();
        UIA::MouseEventData data = c.data;
        // The return value is not looked at, as an event without a menu goes on to the form's own
        // handling; the recorded ids are the result.
        panel.handleMouseEvent(UIA::EventId::mouseButton, &data);
        EXPECT_EQ(panel.menus, c.menus) << c.what;
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
