// The editor's form manager: which forms each page and the compact view show, what a tick hands the forms
// and leaves in the instrument, the engine watchdog, the command dispatcher and the hover label.
#include "FormsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "app/compact/MasterVolumeForm_CVX.h"
#include "framework/Window_UIA.h"
#include "synth/instrument/ParameterValueTexts_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

using FormManager = FormsFixture;
using EngineWatchdog = FormsFixture;

TEST_F(FormManager, EachPageAndTheCompactViewShowTheirForms) {
    struct Case {
        int32_t viewMode, page;
        bool header, main, browser, attributes, macro, compact;
    };
    const Case cases[] = {
        {0, 0, true, true, false, false, false, false}, {0, 1, true, false, true, false, true, false},
        {0, 2, true, false, false, true, true, false},  {2, 1, false, false, false, false, false, true},
        {0, 0, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        manager->viewMode = c.viewMode;
        HalvionInstrumentTestProbe::editorPage(*instrument) = c.page;
        manager->updateVisibleForms();
        const std::string at = "view " + std::to_string(c.viewMode) + " page " + std::to_string(c.page);
        EXPECT_EQ(manager->header.shown, c.header) << at;
        EXPECT_EQ(manager->mainForm.shown, c.main) << at;
        EXPECT_EQ(manager->browserForm.shown, c.browser) << at;
        EXPECT_EQ(manager->attributesForm.shown, c.attributes) << at;
        EXPECT_EQ(manager->macroPlusMaster.shown, c.macro) << at;
        for (const ZGL::Form* f : {static_cast<ZGL::Form*>(&manager->compactHeader),
                                   static_cast<ZGL::Form*>(&manager->compactMacro),
                                   static_cast<ZGL::Form*>(&manager->compactMain)})
            EXPECT_EQ(f->shown, c.compact) << at;
    }
    // The shown forms are stacked one below the other: the header on top.
    const ZGL::Size size = manager->getShownFormsSize();
    EXPECT_EQ(size.height, manager->header.getSize().height + manager->mainForm.getSize().height);

    // A page already shown changes nothing, and an unknown page changes nothing either.
    HalvionInstrumentTestProbe::editorPage(*instrument) = 1;
    manager->updateVisibleForms();
    manager->header.shown = false;
    manager->updateVisibleForms();
    EXPECT_FALSE(manager->header.shown);
    HalvionInstrumentTestProbe::editorPage(*instrument) = 7;
    manager->updateVisibleForms();
    EXPECT_TRUE(manager->browserForm.shown);
}

TEST_F(FormManager, TheCompactViewKeepsToAPageWhoseModulatorIsInUse) {
    // Pages 6-13 show modulation sources 0-7; a source is in use while a Saturn sub-slot names it. The
    // three oscillators' amplitude slots give each case up to three assignments of its own.
    // The sound's own assignments first go, so only the cases' count.
    for (Saturn* slot : HalvionInstrumentTestProbe::engine(*instrument).saturnSlots())
        slot->clearSlots();
    Saturn* amps[] = {&HalvionInstrumentTestProbe::engine(*instrument).oscillatorAmpSlot(0),
                      &HalvionInstrumentTestProbe::engine(*instrument).oscillatorAmpSlot(1),
                      &HalvionInstrumentTestProbe::engine(*instrument).oscillatorAmpSlot(2)};
    auto assign = [&](const std::vector<int32_t>& sources) {
        for (size_t i = 0; i < std::size(amps); ++i)
            amps[i]->setSlotSource(0, i < sources.size() ? sources[i] : -1);
    };
    struct Case {
        int32_t page;
        std::vector<int32_t> sources; // assigned to sub-slots
        int32_t kept;
    };
    const Case cases[] = {
        {9, {3}, 9},          // envelope 4 is in use
        {9, {5, 6}, 11},      // the first used page
        {9, {}, 6},           // nothing in use
        {13, {0, 7}, 13},     // motion slot 8
        {4, {1}, 7},          // a tab page is no modulator page
        {10, {13, 21, 2}, 8}, // macros and key tracking have no page
        {12, {6, 6, 6}, 12},  // three uses count as one page
    };
    manager->viewMode = HalvionFormManager::compactView;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        assign(c.sources);
        HalvionInstrumentTestProbe::selectedModulationPage(*instrument) = c.page;
        manager->selectPage();
        EXPECT_EQ(instrument->modulationPage(), c.kept);
        EXPECT_TRUE(manager->compactHeader.shown);
    }

    // A change of the slots reaches the page at the next tick: the shown envelope's last use goes.
    assign({2});
    HalvionInstrumentTestProbe::selectedModulationPage(*instrument) = 8;
    manager->selectPage();
    ASSERT_EQ(instrument->modulationPage(), 8);
    assign({4});
    UIA::EventData tick;
    manager->onTimerTick(&tick);
    EXPECT_EQ(instrument->modulationPage(), 10);

    // In the normal view the page is left alone.
    assign({});
    manager->viewMode = HalvionFormManager::normalView;
    HalvionInstrumentTestProbe::selectedModulationPage(*instrument) = 9;
    manager->ensureCompactPage();
    EXPECT_EQ(instrument->modulationPage(), 9);
}

TEST_F(FormManager, TheBrowserSearchIsFocusedOnlyWhileTheBrowserShows) {
    manager->focusBrowserSearch();
    EXPECT_FALSE(manager->browserForm.isSearchBeingEdited());
    HalvionInstrumentTestProbe::editorPage(*instrument) = 1;
    manager->updateVisibleForms();
    manager->focusBrowserSearch();
    EXPECT_EQ(manager->browserForm.getBrowseMode(), 1);
    EXPECT_TRUE(manager->browserForm.isSearchBeingEdited());
    manager->resetBrowserSearch();
    EXPECT_FALSE(manager->browserForm.isSearchBeingEdited());
    EXPECT_EQ(manager->browserForm.getBrowseMode(), 0);
}

TEST_F(FormManager, ATickHandsTheFormsTheFlagsAndLeavesTheTopFourBits) {
    struct Case {
        uint32_t raised, handed;
    };
    const Case cases[] = {
        {0x0, 0x1},
        {0x40, 0x41},
        {0xF0000040, 0x41},
        {0x4000, HalvionFormManager::afterVisibilityChange},
        {0x14008, HalvionFormManager::afterVisibilityChange},
        {0x0FFFFFFF, 0x0FFFFFFF},
        {0x3FFFFFFF, 0x0FFFFFFF},
    };
    for (const Case& c : cases) {
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = c.raised;
        tickForms();
        EXPECT_EQ(manager->lastFormFlags, c.handed) << std::hex << c.raised;
        EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), c.raised & 0xF0000000u)
            << std::hex << c.raised;
    }
    // setInstrument raised everything for the first tick.
    HalvionFormManager fresh;
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    fresh.setInstrument(instrument.get());
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), HalvionFormManager::allRefreshBits);
    EXPECT_EQ(HalvionInstrumentTestProbe::formManager(*instrument), &fresh);
}

TEST_F(EngineWatchdog, WithAudioStoppedThe51stTickRunsTheControlTick) {
    HalvionAudio& engine = HalvionInstrumentTestProbe::engine(*instrument);
    tickForms(HalvionFormManager::watchdogTicks);
    EXPECT_EQ(engine.uiTicksCounted(), HalvionFormManager::watchdogTicks);
    tickForms();
    EXPECT_EQ(engine.uiTicksCounted(), 0) << "the control tick ran on this thread";
    EXPECT_EQ(parameterHost.suspendCount.load(), 0) << "the host's processing is resumed";
}

// An audio thread that renders now and then, as a device that stops and starts: its control tick runs
// under the engine mutex unless the host is suspended, while the main thread's watchdog runs its own.
TEST_F(EngineWatchdog, AndAnIntermittentAudioThreadDoNotOverlap) {
    HalvionAudio& engine = HalvionInstrumentTestProbe::engine(*instrument);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) {
            {
                std::lock_guard<std::recursive_mutex> lock(parameterHost.mutex);
                if (parameterHost.suspendCount.load() == 0) engine.slowUpdate();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    for (int i = 0; i < 400; ++i)
        tickForms();
    stop = true;
    audio.join();
    EXPECT_EQ(parameterHost.suspendCount.load(), 0);
    // Stopped for good: within 51 more ticks the watchdog runs the control tick.
    bool ran = false;
    for (int i = 0; i <= HalvionFormManager::watchdogTicks && !ran; ++i) {
        tickForms();
        ran = engine.uiTicksCounted() == 0;
    }
    EXPECT_TRUE(ran);
}

TEST_F(FormManager, CommandsDispatch) {
    std::vector<int32_t> sizes;
    struct Case {
        uint32_t command;
        int32_t answer;
        int32_t size; // the view size asked for, 0 for none
    };
    const Case cases[] = {{40029, 0, 75}, {40030, 0, 100}, {40031, 0, 125}, {40032, 0, 150}, {40033, 0, 200},
                          {40022, 0, 0},  {40028, 0, 0},   {12345, 0, 0},   {40025, 1, 0},   {40027, 1, 0},
                          {40011, 1, 0},  {40020, 1, 0},   {40006, 1, 0}};
    // Without a callback nothing happens.
    EXPECT_EQ(manager->onCommand(40031), 0);
    manager->setViewSizeCallback([&](int32_t percent) { sizes.push_back(percent); });
    for (const Case& c : cases) {
        sizes.clear();
        EXPECT_EQ(manager->onCommand(c.command), c.answer) << c.command;
        EXPECT_EQ(sizes, c.size ? std::vector<int32_t>{c.size} : std::vector<int32_t>{}) << c.command;
    }
}

TEST_F(FormManager, HelpCommandsOpenTheMakersPages) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    ::setenv("OV_MAKER_WEB_BASE", "https://maker.test/", 1);
    EXPECT_EQ(manager->onCommand(40008), 1);
    EXPECT_EQ(manager->onCommand(40009), 1);
    EXPECT_EQ(manager->onCommand(40007), 1);
    ::unsetenv("OV_MAKER_WEB_BASE");
    // The configured default is https as well.
    EXPECT_EQ(manager->onCommand(40008), 1);
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(recorder.urls.size(), 4u);
    EXPECT_EQ(recorder.urls[0], "https://maker.test/halvion/");
    EXPECT_EQ(recorder.urls[1], "https://maker.test/knowledge/");
    EXPECT_EQ(recorder.urls[2], "https://maker.test/en/products/omnibund/synths/halvion/downloads/");
    EXPECT_EQ(recorder.urls[3], HalvionFormManager::makerWebBase() + "/halvion/");
    EXPECT_EQ(recorder.urls[3].rfind("https://", 0), 0u);
}

TEST_F(FormManager, TheHoverLabelFollowsTheDraggedSourceAndShowsTheHoverValue) {
    auto move = [&](int32_t x, int32_t y) {
        UIA::MouseEventData mouse;
        mouse.x = x;
        mouse.y = y;
        manager->handleEvent(UIA::EventId::mouseMove, &mouse);
    };
    ZGL::LabelControl& label = *manager->hoverLabel;
    HalvionInstrumentTestProbe::pickedModulationSource(*instrument) = 3;
    move(100, 50);
    std::string text;
    int32_t kind = 0;
    modulationSourceLabel(3, text, kind);
    EXPECT_TRUE(manager->hoverLabelShown);
    EXPECT_EQ(manager->shownOverlayControl, &label);
    EXPECT_EQ(label.item.text, text);
    EXPECT_EQ(label.rect.left, 110);
    EXPECT_EQ(label.rect.top, 58);
    EXPECT_EQ(label.rect.bottom - label.rect.top, 14);
    move(200, 20);
    EXPECT_EQ(label.rect.left, 210);
    EXPECT_EQ(label.rect.top, 28);

    // Released without a hover value: hidden.
    HalvionInstrumentTestProbe::pickedModulationSource(*instrument) = -1;
    move(200, 20);
    EXPECT_FALSE(manager->hoverLabelShown);
    EXPECT_EQ(manager->shownOverlayControl, nullptr);
    EXPECT_FALSE(manager->overlay.shown);

    manager->hoverValue = 0.5f;
    move(40, 30);
    ASSERT_TRUE(manager->hoverLabelShown);
    EXPECT_EQ(label.item.text, "0.50");
    ASSERT_NE(label.textFont(), nullptr);
    EXPECT_EQ(label.rect.right - label.rect.left, label.textFont()->textWidth("0.50", 4) + 3);
    EXPECT_EQ(label.rect.left, 50);
    EXPECT_EQ(label.rect.top, 38);
    manager->hoverValue = -1.0f;
    move(40, 30);
    EXPECT_FALSE(manager->hoverLabelShown);
}

TEST_F(FormManager, TheValueReadoutShowsEachValueAtOnceBesideThePointer) {
    UIA::MouseEventData mouse;
    mouse.x = 60;
    mouse.y = 40;
    manager->handleEvent(UIA::EventId::mouseMove, &mouse);
    ZGL::LabelControl& label = *manager->hoverLabel;
    ASSERT_FALSE(manager->hoverLabelShown);
    struct Case {
        float value;
        const char* shown; // null: hidden
    };
    // 12 x a stepper value of 0.3 snapped to twelfths, 12 x 0.3 unsnapped, values a hundredth apart
    // that read apart, the ends of the range, and -1.
    const Case cases[] = {{12.0f * (4.0f / 12.0f), "4.00"},
                          {3.6f, "3.60"},
                          {3.604f, "3.60"},
                          {3.606f, "3.61"},
                          {-1.0f, nullptr},
                          {0.0f, "0.00"},
                          {12.0f, "12.00"},
                          {-1.0f, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        manager->valueReadout(c.value);
        EXPECT_EQ(manager->hoverLabelShown, c.shown != nullptr);
        EXPECT_EQ(manager->overlay.shown, c.shown != nullptr);
        if (c.shown == nullptr) {
            EXPECT_EQ(manager->shownOverlayControl, nullptr);
            continue;
        }
        EXPECT_EQ(manager->shownOverlayControl, &label);
        EXPECT_EQ(label.item.text, c.shown);
        EXPECT_NE(label.textFont(), nullptr);
        // Beside the pointer last seen, without waiting for it to move.
        EXPECT_EQ(label.rect.left, 70);
        EXPECT_EQ(label.rect.top, 48);
    }
}

TEST_F(FormManager, TheCompactToolBarFollowsAndSetsTheMasterVolume) {
    CVXHeaderSubform& bar = manager->compactHeader;
    CVX::MasterVolumeForm* volume = bar.masterVolumeForm();
    ASSERT_NE(volume, nullptr) << "the tool bar's sub-form shows the master volume strip";
    ASSERT_NE(volume->fader, nullptr);
    EXPECT_EQ(volume->fader->maximum, 100.0f);
    EXPECT_EQ(volume->fader->resetGesture, ZGL::SelectorControl::DoubleClickToDefault);
    instrument->setParameterFromEditor(CVXHeaderSubform::masterVolumeParameter, 0.25f);
    bar.refreshToolBar(refreshParameters);
    EXPECT_FLOAT_EQ(volume->fader->value(), 25.0f);
    volume->fader->changeValue(80.0f, 0, nullptr);
    EXPECT_FLOAT_EQ(instrument->parameterValue(CVXHeaderSubform::masterVolumeParameter), 0.8f);
}

TEST_F(FormManager, TheCloseControlsOfTheBrowserAndTheAttributesHideTheirForm) {
    struct Case {
        int32_t page;
        ZGL::Form* form;
        int32_t control;
    };
    const Case cases[] = {{1, &manager->browserForm, 35}, {2, &manager->attributesForm, 37}};
    for (const Case& c : cases) {
        auto* close = new ZGL::GenericControl;
        close->id = c.control;
        c.form->addControl(close);
        HalvionInstrumentTestProbe::editorPage(*instrument) = c.page;
        manager->updateVisibleForms();
        ASSERT_TRUE(c.form->shown);
        ZGL::ControlEventData note;
        EXPECT_FALSE(
            manager->onControlEvent(static_cast<uint32_t>(c.control), ZGL::ControlEvent::changed, &note))
            << "reported as not handled";
        EXPECT_FALSE(c.form->shown) << c.control;
        EXPECT_TRUE(manager->header.shown);
        HalvionInstrumentTestProbe::editorPage(*instrument) = 0;
        manager->updateVisibleForms();
    }
}

// A window that is never made visible, counting the requests to show it.
class HiddenWindow : public UIA::Window {
public:
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        if (id == UIA::EventId::aboutToShow) ++shows;
        return UIA::Window::onEvent(id, data);
    }
    int32_t shows = 0;
};

class FrameOnWindow : public ZGL::TESTS::TestFrame {
public:
    using TestFrame::TestFrame;
    UIA::WindowBase* window() override { return &hidden; }
    HiddenWindow hidden;
};

int64_t testNow = 0;

TEST_F(FormManager, AWindowStillHiddenFiveSecondsAfterTheFirstHiddenTickIsShown) {
    frame.reset();
    FrameOnWindow onWindow(manager.get());
    onWindow.resourceManager = &resources;
    manager->clock = [] { return testNow; };
    constexpr int64_t s = 1'000'000'000;
    struct Step {
        int64_t at;
        int32_t shows;
    };
    const Step steps[] = {{10 * s, 0}, {12 * s, 0}, {15 * s, 0}, {15 * s + 1, 1}, {16 * s, 2}};
    for (const Step& step : steps) {
        testNow = step.at;
        tickForms();
        EXPECT_EQ(onWindow.hidden.shows, step.shows) << step.at;
    }
    EXPECT_EQ(manager->firstHiddenWindowTime, 10 * s) << "never cleared";
    manager->frame = nullptr;
}

TEST_F(FormManager, TheEditorMakesItsManagerThroughTheInstalledMaker) {
    installFormManagerMaker(&resources);
    {
        HalvionEditor editor(instrument.get());
        auto* made = dynamic_cast<HalvionFormManager*>(&editor.formManager());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->instrument, instrument.get());
        EXPECT_EQ(made->editor, &editor);
        EXPECT_EQ(HalvionInstrumentTestProbe::formManager(*instrument), made);
        EXPECT_EQ(editor.hybridItem()->resourceManager, &resources);
        EXPECT_TRUE(made->formsInitialised);
        EXPECT_TRUE(made->header.isOpen);
        EXPECT_TRUE(made->header.shown);
        // The view-size commands reach the editor, and the header reads its size back.
        EXPECT_EQ(made->onCommand(40032), 0);
        EXPECT_EQ(editor.viewSize(), 150);
        EXPECT_EQ(made->currentViewSize(), 150);
    }
    HalvionEditor::setFormManagerMaker({});
    HalvionEditor plain(instrument.get());
    EXPECT_EQ(dynamic_cast<HalvionFormManager*>(&plain.formManager()), nullptr);
}

// A frame whose window is made later, as the editor's window is made after its forms.
class LateWindowFrame : public ZGL::TESTS::TestFrame {
public:
    using TestFrame::TestFrame;
    UIA::WindowBase* window() override { return made; }
    UIA::WindowBase* made = nullptr;
};

TEST_F(FormManager, TheEditorsWindowIsTheInstrumentsDialogParentUntilTheEditorCloses) {
    UIA::Window editorWindow;
    {
        HalvionFormManager editorForms;
        LateWindowFrame editorFrame(&editorForms);
        editorForms.setInstrument(instrument.get());
        // Opened before its window exists: nothing to keep yet.
        editorForms.prepare();
        EXPECT_EQ(instrument->editorHost(), &editorForms);
        EXPECT_EQ(instrument->getEditorWindow(), nullptr);
        UIA::EventData tick;
        editorForms.onTimerTick(&tick);
        EXPECT_EQ(instrument->getEditorWindow(), nullptr);
        // The editor shows in its window: from the next tick on that window is the file dialogs' parent.
        editorFrame.made = &editorWindow;
        editorForms.onTimerTick(&tick);
        EXPECT_EQ(instrument->getEditorWindow(), &editorWindow);
        // and stays so while the editor lives.
        editorFrame.made = nullptr;
        editorForms.onTimerTick(&tick);
        EXPECT_EQ(instrument->getEditorWindow(), &editorWindow);
    }
    // The editor closed: its window is no dialog parent any more, and the manager no host.
    EXPECT_EQ(instrument->getEditorWindow(), nullptr);
    EXPECT_EQ(instrument->editorHost(), nullptr);
}

} // namespace
} // namespace OV::HALVION::TESTS

#include "FormManagerTest.moc"
