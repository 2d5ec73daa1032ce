// The compact view's resource set, its two forms as the form library reads them, and the master volume
// strip's levels, clip lamps, fader and callbacks inside the tool bar in a form manager.
#include "app/compact/CompactViewResources_CVX.h"
#include "app/compact/MainToolBarForm_CVX.h"
#include "app/compact/MasterVolumeForm_CVX.h"
#include "framework/EventTarget_UIA.h"
#include "gp/EmbeddedResource_GP.h"
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/tests/FormTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace CVX {
namespace {

using OV::ZGL::Control;

// Each test gets a fresh tool bar, loaded from the set and opened, with the volume form embedded
// in it. Control types, resources and form classes are registered once and stay for the rest of
// the process.
class CompactView : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerCompactViewResources();
        // Another suite in the same program may have registered the control types already, so the
        // call is made only when they are missing.
        if (!OV::ZGL::controlTypesRegistered()) {
            ASSERT_TRUE(OV::ZGL::registerControlTypes());
        }
        // The suite set-up can run more than once in a process, for instance under gtest's repeat
        // option; the static keeps both form classes from being registered again. Without a
        // factory argument they get their own create functions, which is what lets
        // masterVolumeForm() find the class it casts to.
        static const bool classes = [] {
            registerMainToolBarForm();
            registerMasterVolumeForm();
            return true;
        }();
        (void)classes;
    }
    void SetUp() override {
        ASSERT_TRUE(resources.open(compactViewTableId, compactViewTableId));
        // The frame tied to the manager gets the opened resources before a form is loaded by id
        // through that manager.
        frame.resourceManager = &resources;
        ASSERT_TRUE(manager.loadAndAddFormBelow(&toolBar, MainToolBarForm::formId, true));
        // open() fills subFormControl, so masterVolumeForm() would return null if it were asked
        // earlier. The tests dereference volume unchecked, which is why the set-up asserts it.
        toolBar.open();
        volume = toolBar.masterVolumeForm();
        ASSERT_NE(volume, nullptr);
    }
    // The reverse of the set-up: the form leaves the manager and closes while the resources it was
    // loaded from are still open.
    void TearDown() override {
        manager.removeForm(&toolBar);
        toolBar.close();
        resources.close();
    }
    bool lit(int c) const { return volume->clipLabels[c]->visible; }
    uint32_t frame0() const { return volume->meters[0]->levelFrame; }

    // Declaration order matters: frame takes the manager's address, so the manager comes first.
    // Destruction runs backwards, with the tool bar going before the manager and the resources.
    OV::ZGL::ResourceManager resources;
    OV::ZGL::FormManager manager;
    OV::ZGL::TESTS::TestFrame frame{&manager};
    MainToolBarForm toolBar;
    // Borrowed from the tool bar's sub-form control and fetched anew for each test; the fixture
    // does not delete it.
    MasterVolumeForm* volume = nullptr;
};

TEST_F(CompactView, TheSetsTablesHoldItsFourPictures) {
    // A table is its version and count, then 37 bytes a picture; the font table has no entry.
    EXPECT_EQ(OV::GP::findResourceById(OV::GP::internName("PM"), 20000).size, 156u);
    // Version and count alone take 8 bytes; the picture table adds 4 times 37, or 148, to reach
    // 156.
    EXPECT_EQ(OV::GP::findResourceById(OV::GP::internName("FM"), 20000).size, 8u);
    // Equal pointers, not just equal bytes: the name and the id must lead to the same embedded
    // block.
    EXPECT_EQ(OV::GP::findResourceByName(OV::GP::internName("THE_CVX_PICTURE_MANAGER")).data,
              OV::GP::findResourceById(OV::GP::internName("PM"), 20000).data);
    struct Case {
        uint32_t id;
        bool alpha;
        uint32_t frames;
        int32_t width, height;
    };
    // Width and height are those of one frame, not of the whole picture. The 45 frames of 20007
    // return below as the meters' range.
    const Case cases[] = {{20006, false, 1, 633, 37},
                          {20007, true, 45, 133, 8},
                          {20008, true, 1, 8, 8},
                          {20010, true, 123, 139, 23}};
    for (const Case& c : cases) {
        const OV::UIA::Picture* p = resources.pictureManager()->acquire(c.id, 0);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->hasAlpha, c.alpha) << c.id;
        EXPECT_EQ(p->frames(), c.frames) << c.id;
        EXPECT_EQ(p->frameWidth(), c.width) << c.id;
        EXPECT_EQ(p->frameHeight(), c.height) << c.id;
        EXPECT_EQ(p->insetLeft + p->insetTop + p->insetRight + p->insetBottom, 0) << c.id;
        resources.pictureManager()->release(c.id);
    }
    // A second registration does nothing.
    EXPECT_NO_THROW(registerCompactViewResources());
}

TEST_F(CompactView, BothFormsReadBackAsTabled) {
    struct Row {
        OV::ZGL::Form* form;
        int32_t id;
        const char* type;
        OV::GP::Rect rect;
        uint32_t layer;
    };
    // A rect is left, top, right and bottom, not a size: the fader at {2, 0, 141, 23} is 139 wide
    // and 23 high, the frame size of picture 20010.
    const Row rows[] = {
        {&toolBar, 1, "switch.dll", {6, 5, 176, 32}, 3}, {&toolBar, 2, "SubForm", {475, 8, 625, 32}, 3},
        {volume, 2, "LevelMonitor", {5, 3, 138, 11}, 3}, {volume, 4, "LevelMonitor", {5, 10, 138, 18}, 3},
        {volume, 3, "Label", {139, 3, 147, 11}, 6},      {volume, 5, "Label", {139, 10, 147, 18}, 6},
        {volume, 6, "Selector", {2, 0, 141, 23}, 6},
    };
    for (const Row& r : rows) {
        // Looked up in the form of its own row, since id 2 occurs in both forms.
        const Control* c = r.form->findControl(r.id);
        ASSERT_NE(c, nullptr) << r.form->name << " " << r.id;
        EXPECT_EQ(c->typeName, r.type) << r.id;
        EXPECT_EQ(c->rect.left, r.rect.left) << r.id;
        EXPECT_EQ(c->rect.top, r.rect.top) << r.id;
        EXPECT_EQ(c->rect.right, r.rect.right) << r.id;
        EXPECT_EQ(c->rect.bottom, r.rect.bottom) << r.id;
        EXPECT_EQ(c->layer, r.layer) << r.id;
    }
    EXPECT_EQ(toolBar.name, "IDF_CVX_MAIN_TOOL_BAR");
    EXPECT_EQ(toolBar.background.picture.id, 20006u);
    EXPECT_TRUE(toolBar.resizable);
    EXPECT_EQ(toolBar.minimumSize, (OV::ZGL::Size{300, 40}));
    EXPECT_EQ(volume->name, "IDF_CVX_MASTER_VOLUME_FORM");
    EXPECT_EQ(volume->background.kind, OV::ZGL::DETAIL::PanelItem::NoPanel);
    EXPECT_EQ(volume->minimumSize, (OV::ZGL::Size{100, 20}));
    ASSERT_NE(toolBar.subFormControl, nullptr);
    EXPECT_EQ(toolBar.subFormControl->formClassName, "MasterVolumeForm_CVX");
    EXPECT_EQ(toolBar.subFormControl->formId, 20000u);

    // The switch notifies every click; the meters count frames of their picture.
    auto* area = static_cast<OV::ZGL::SwitchControl*>(toolBar.findControl(1));
    EXPECT_EQ(area->mode, OV::ZGL::SwitchControl::ClickOnRelease);
    // The count is kept in a static after the first successful read, so this call need not acquire
    // the picture again. open() has already given the same count to both meters as their range.
    EXPECT_EQ(MasterVolumeForm::meterFrameCount(volume->meters[0], volume), 45);
    for (const OV::ZGL::LevelMonitorControl* m : volume->meters) {
        EXPECT_EQ(m->range, 45u);
        EXPECT_EQ(m->peakFrames, 0u);
    }
    const OV::ZGL::SelectorControl& f = *volume->fader;
    EXPECT_EQ(f.hintText, "Output level");
    EXPECT_EQ(f.knobPicture.id, 20010u);
    EXPECT_TRUE(f.stripKnob);
    // These values come from the form resource. configureFader has not run; it would replace the
    // range, the steps and the reset gesture.
    EXPECT_EQ(f.minimum, 0.0f);
    EXPECT_EQ(f.maximum, 100.0f);
    EXPECT_EQ(f.steps, 100u);
    EXPECT_EQ(f.dragMode, OV::ZGL::SelectorControl::RelativeDrag);
    EXPECT_EQ(f.sensitivity, 1.0f);
    EXPECT_EQ(f.endMargin, 8u);
    EXPECT_FLOAT_EQ(f.fineFactor, 0.2f);
    EXPECT_EQ(f.resetGesture, OV::ZGL::SelectorControl::DoubleClickToZero);
}

TEST_F(CompactView, BothFormsWriteBackTheirCompiledBytes) {
    // The form compiler's layout of every record (the sub-form's among them) against the controls' own
    // writers.
    for (const int32_t id : {MasterVolumeForm::formId, MainToolBarForm::formId}) {
        // A plain Form, so neither derived open() can change the switch's mode or the meters'
        // range before the records are written.
        OV::ZGL::Form form;
        form.setResourceManager(&resources);
        ASSERT_TRUE(form.loadFromResource(id)) << id;
        OV::GP::MemoryStream out;
        out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
        ASSERT_TRUE(form.writeToResource(out)) << id;
        const OV::GP::EmbeddedResource r = OV::GP::findResourceById(OV::GP::internName("FRM"), id);
        // Compared as string_view because its length counts: zero bytes inside a record do not end
        // the comparison, and a difference in size alone fails it. The stream position after
        // writing serves as the number of bytes written.
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.memoryStorage.data()),
                                   static_cast<size_t>(out.memoryStorage.getPosition())),
                  std::string_view(reinterpret_cast<const char*>(r.data), r.size))
            << id;
    }
}

// 1.0 is 0 dB and gives 44.5, limited to 44. 2.0 is about 6 dB and would give 47.9, so the upper
// limit applies. 0.977 is about -0.202 dB, just below the lamp's threshold, and still reaches
// frame 44. Zero, negative and NaN levels fail the test for greater than zero and are taken as -80
// dB, which gives -0.5 and so frame 0.
TEST_F(CompactView, LevelsPickTheMeterFrameAndTheClipLamp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float level;
        uint32_t frame;
        bool clip;
    };
    // frame = (dB + 80) / 80 * 45 - 0.5, truncated and limited to 0..44; the lamp above -0.2 dB.
    const Case cases[] = {
        {1.0f, 44, true},
        {2.0f, 44, true},
        {0.977f, 44, false},
        {0.1f, 33, false}, // -20 dB: 33.25
        {0.0001f, 0, false},
        {0.0f, 0, false},
        {-1.0f, 0, false},
        {nan, 0, false},
        {std::numeric_limits<float>::infinity(), 44, true},
        {1e-30f, 0, false},
    };
    for (const Case& c : cases) {
        // A lamp held from an earlier case would stay lit: 0.977 follows 2.0, which leaves a hold
        // of 25, and no timer tick counts it down here.
        volume->clipHold[0] = volume->clipHold[1] = 0;
        volume->setLevels(c.level, 0.0f);
        EXPECT_EQ(frame0(), c.frame) << c.level;
        EXPECT_EQ(lit(0), c.clip) << c.level;
        EXPECT_FALSE(lit(1)) << c.level;
        EXPECT_EQ(volume->meters[1]->levelFrame, 0u);
    }
}

// The level 1.0 stores a hold of 25 for the right channel. Each pass takes one off in handleEvent,
// then setLevels shows or hides the lamp by what remains: after tick 24 the hold is 1 and the lamp
// is lit, after tick 25 it is 0 and the lamp is dark.
TEST_F(CompactView, AClipLampStaysLitThrough25TicksOfLowLevels) {
    volume->setLevels(0.1f, 1.0f);
    ASSERT_TRUE(lit(1));
    ASSERT_FALSE(lit(0));
    for (int tick = 1; tick <= MasterVolumeForm::clipHoldTicks; ++tick) {
        volume->handleEvent(OV::UIA::EventId::timer, nullptr, 0);
        // The strip's timer code only counts and invalidates; the lamp's visibility is written in
        // setLevels, so low levels must be fed after each tick.
        volume->setLevels(0.1f, 0.1f);
        EXPECT_EQ(lit(1), tick < MasterVolumeForm::clipHoldTicks) << tick;
    }
    EXPECT_EQ(volume->clipHold[1], 0);
    // Hidden, the form keeps its holds.
    volume->setLevels(1.0f, 0.1f);
    volume->shown = false;
    volume->handleEvent(OV::UIA::EventId::timer, nullptr, 0);
    EXPECT_EQ(volume->clipHold[0], MasterVolumeForm::clipHoldTicks);
}

TEST_F(CompactView, FaderMovesAndClicksReachTheCallbacksOnce) {
    // A second open looks nothing up again and adds no second listener.
    toolBar.open();
    volume->open();
    // Two listeners here would mean that one click or one fader move is delivered twice.
    EXPECT_EQ(toolBar.findControl(1)->listeners.size(), 1u);
    EXPECT_EQ(volume->fader->listeners.size(), 1u);
    std::vector<float> volumes;
    std::vector<uint32_t> clicks;
    // Without callbacks both are handled and ignored.
    OV::ZGL::ControlEventData click;
    // True although clickCallback is empty: onControlEvent claims the click either way.
    EXPECT_TRUE(toolBar.findControl(1)->notifyListeners(OV::ZGL::ControlEvent::changed, &click, false));
    // Runs before volumeCallback is set, so 40 must not turn up in volumes later.
    volume->fader->changeValue(40.0f, 0, nullptr);

    toolBar.clickCallback = [&](uint32_t id, uint32_t, OV::ZGL::ControlEventData*) { clicks.push_back(id); };
    volume->volumeCallback = [&](float v) { volumes.push_back(v); };
    toolBar.findControl(1)->notifyListeners(OV::ZGL::ControlEvent::changed, &click, false);
    volume->fader->changeValue(73.0f, 0, nullptr);
    EXPECT_EQ(clicks, std::vector<uint32_t>{1});
    EXPECT_EQ(volumes, std::vector<float>{73.0f});
    // Control 2 is the sub-form control, not the click area, so its event is left unhandled.
    EXPECT_FALSE(toolBar.onControlEvent(2, OV::ZGL::ControlEvent::changed, &click));

    // The product's control callback goes first and may take the event.
    std::vector<uint32_t> seen;
    volume->controlEventCallback = [&](uint32_t id, uint32_t event, OV::ZGL::ControlEventData*) {
        seen.push_back(event);
        // True for the fader alone: onControlEvent then returns before it reaches volumeCallback,
        // and volumes keeps its single 73 after the move to 20.
        return id == 6;
    };
    volume->fader->changeValue(20.0f, 0, nullptr);
    EXPECT_EQ(volumes, std::vector<float>{73.0f});
    EXPECT_FALSE(seen.empty());
}

TEST_F(CompactView, ConfigureFaderSetsRangeDefaultAndTheDoubleClickReset) {
    // Replaces the loaded range of 0 to 100, its 100 steps and the double click to zero; the
    // minimum of 0 is the same in both.
    volume->configureFader(0.0f, 2.0f, 1.0f, 200);
    const OV::ZGL::SelectorControl& f = *volume->fader;
    EXPECT_EQ(f.minimum, 0.0f);
    EXPECT_EQ(f.maximum, 2.0f);
    EXPECT_EQ(f.defaultValue(), 1.0f);
    EXPECT_EQ(f.resetGesture, OV::ZGL::SelectorControl::DoubleClickToDefault);
    EXPECT_EQ(f.steps, 200u);
}

} // namespace
} // namespace CVX
