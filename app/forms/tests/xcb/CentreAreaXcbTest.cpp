// The centre area in the main window, as a musician uses it: a new sound opens on envelope 1's page, a
// click on a tab of the centre's tab bar shows that page below it (the key-tracking page in its pitch or
// filter view, the pitch page), each page on the screen looks as its record says, and a knob of the pitch
// page dragged with the mouse changes what the engine plays, and a stepper value dragged with "Snap to
// Grid" reads in twelfths beside the pointer.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "gp/Registry_GP.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/panels/CenterSubform_HALVION.h"
#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <gtest/gtest.h>

#include <fmt/printf.h>

#include <cmath>
#include <string>

namespace OV::HALVION::TESTS {
namespace {

class CentreAreaXcb : public EditorFixture {};

TEST_F(CentreAreaXcb, TheTabsShowTheirPagesAndThePitchPagesKnobsEditTheEngine) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    HalvionMainForm& main = forms().mainForm;
    auto* area = dynamic_cast<CenterSubform*>(main.children[HalvionMainForm::centre]);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->stack, nullptr);
    StackSubform& stack = *area->stack;
    ASSERT_NE(main.stackSelector, nullptr);
    auto& tracking = static_cast<KTRSubform&>(stack.page(StackSubform::keyTracking));
    // A new sound opens on envelope 1's page.
    ASSERT_TRUE(waitUntil([&] {
        return stack.currentPage != nullptr && stack.currentPage->formId == EnvelopeSubform::formId;
    }));
    const QImage envelope = grab();
    TESTING::keep(envelope, "centre-area/envelope-100");
    TESTING::keep(TESTING::doubled(envelope), "centre-area/envelope-200");
    for (const std::string& fault : lookFaults(envelope, *stack.currentPage))
        ADD_FAILURE() << fault;

    struct Case {
        const char* name;
        int32_t tab;
        int32_t formId;
        int32_t view;
    };
    const Case cases[] = {{"key-pitch", 131, KTRSubform::formId, KTRSubform::pitchView},
                          {"key-filter", 130, KTRSubform::formId, KTRSubform::filterView},
                          {"routing", 126, FlowSubform::formId, -1},
                          {"voicing", 128, VoiceSubform::formId, -1},
                          {"global", 125, GlobalSubform::formId, -1},
                          {"pitch", 127, PitchSubform::formId, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(centre(controlOnScreen(*main.stackSelector, c.tab)));
        ASSERT_TRUE(waitUntil([&] {
            return stack.currentPage != nullptr && stack.currentPage->formId == c.formId;
        })) << "the tab left page "
            << (stack.currentPage != nullptr ? stack.currentPage->formId : -1);
        if (c.view >= 0) {
            EXPECT_EQ(tracking.mode, c.view);
        }
        const QImage shot = grab();
        TESTING::keep(shot, std::string("centre-area/") + c.name + "-100");
        TESTING::keep(TESTING::doubled(shot), std::string("centre-area/") + c.name + "-200");
        for (const std::string& fault : lookFaults(shot, *stack.currentPage))
            ADD_FAILURE() << fault;
    }

    // The pitch page's vibrato depth, dragged up in the window.
    auto& pitch = static_cast<PitchSubform&>(stack.page(StackSubform::pitch));
    ASSERT_NE(pitch.vibratoDepthPanel, nullptr);
    ZGL::SelectorControl* knob = pitch.vibratoDepthPanel->mainSelector;
    ASSERT_NE(knob, nullptr);
    constexpr int32_t depth = idNumber(ParameterId::vibratoDepth);
    instrument->setParameterFromEditor(depth, 0.0f);
    render(1);
    settle(100);
    const QRect onScreen = controlOnScreen(*pitch.vibratoDepthPanel, knob->id);
    ASSERT_FALSE(onScreen.isEmpty());
    drag(centre(onScreen), centre(onScreen) - QPoint(0, 60), 8);
    ASSERT_TRUE(waitUntil([&] { return instrument->parameterValue(depth) > 0.1f; }))
        << "the drag left the depth at " << instrument->parameterValue(depth);
    render(1);
    EXPECT_FLOAT_EQ(HalvionInstrumentTestProbe::engine(*instrument).vibratoDepthSaturn().base[0].load(),
                    instrument->parameterValue(depth))
        << "the engine did not follow";
}

TEST_F(CentreAreaXcb, AMotionPageShowsItsSlotsTypeAndARightClickDropsAPickedSource) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    HalvionMainForm& main = forms().mainForm;
    auto* area = dynamic_cast<CenterSubform*>(main.children[HalvionMainForm::centre]);
    ASSERT_TRUE(area != nullptr && area->stack != nullptr);
    StackSubform& stack = *area->stack;
    // Page 11 is motion slot 6's: a stepper there shows the stepper's page.
    HalvionInstrumentTestProbe::engine(*instrument).setMotionSlotType(1, MotionType::stepper, 1);
    render(1);
    instrument->setSelectedModulationPage(11);
    area->refresh(refreshModulationPage);
    ASSERT_NE(stack.currentPage, nullptr);
    EXPECT_EQ(stack.currentPage->formId, StackSubform::pageFormIds[StackSubform::stepper]);

    // A right-click in the area while a source is picked drops the pick and opens nothing.
    HalvionInstrumentTestProbe::pickedModulationSource(*instrument) = 3;
    const GP::Rect r = inFrame(*area, {10, 40, 11, 41});
    click(toScreen({r.left, r.top}), 3);
    EXPECT_TRUE(waitUntil([&] { return instrument->pickedModulationSource() == -1; }, 2000));
    settle(100);
    EXPECT_EQ(stack.currentPage->formId, StackSubform::pageFormIds[StackSubform::stepper]);
}

TEST_F(CentreAreaXcb, ASteppersValueDraggedWithSnapReadsBesideThePointerInTwelfths) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    HalvionMainForm& main = forms().mainForm;
    auto* area = dynamic_cast<CenterSubform*>(main.children[HalvionMainForm::centre]);
    ASSERT_TRUE(area != nullptr && area->stack != nullptr);
    StackSubform& stack = *area->stack;
    HalvionInstrumentTestProbe::engine(*instrument).setMotionSlotType(0, MotionType::stepper, 1);
    render(1);
    instrument->setSelectedModulationPage(10);
    area->refresh(refreshModulationPage);
    settle(200);
    auto& page = static_cast<StepperSubform&>(stack.page(StackSubform::stepper));
    ASSERT_EQ(stack.currentPage, &page);
    ASSERT_NE(page.editor, nullptr);
    StepperShapeSubform& frame = *page.editor;
    frame.snapToGrid = true;
    auto& element = *static_cast<StepperElementSubform*>(frame.elements[5]);
    ASSERT_NE(element.amount, nullptr);
    ZGL::LabelControl& label = *forms().hoverLabel;

    // The stepper's edge case, through the element in the editor: 0.3 snaps to 4/12 and reads "4.00".
    UIA::MouseEventData record;
    record.buttonOrDelta = 1;
    record.actionOrVertical = 1;
    element.amount->changeValue(0.3f, static_cast<int32_t>(UIA::EventId::mouseButton), &record);
    EXPECT_FLOAT_EQ(HalvionInstrumentTestProbe::engine(*instrument).stepperMotion(0).stepValue[5].load(),
                    4.0f / 12.0f);
    EXPECT_TRUE(forms().hoverLabelShown);
    EXPECT_EQ(label.item.text, "4.00");
    frame.endDrag();
    EXPECT_FALSE(forms().hoverLabelShown);

    // A drag with the mouse: the read-out follows the snapped value beside the pointer and goes with the
    // release.
    const GP::Rect r = inFrame(element, element.amount->rect);
    const int32_t x = (r.left + r.right) / 2, height = r.bottom - r.top;
    press(toScreen({x, r.top + height / 2}));
    moveTo(toScreen({x, r.top + height * 7 / 10}));
    settle(100);
    ASSERT_TRUE(forms().hoverLabelShown);
    const float stored = HalvionInstrumentTestProbe::engine(*instrument).stepperMotion(0).stepValue[5].load();
    EXPECT_FLOAT_EQ(stored * 12.0f, std::round(stored * 12.0f)) << "snapped to twelfths";
    EXPECT_EQ(label.item.text, fmt::sprintf("%.2f", 12.0f * stored));
    EXPECT_EQ(label.rect.left, x + 10 - forms().overlayOrigin.x);
    const QImage dragged = grab();
    TESTING::keep(dragged, "centre-area/stepper-readout-100");
    release(toScreen({x, r.top + height * 7 / 10}));
    EXPECT_TRUE(waitUntil([&] { return !forms().hoverLabelShown; }, 2000));
}

} // namespace
} // namespace OV::HALVION::TESTS
