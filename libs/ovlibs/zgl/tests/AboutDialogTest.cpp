// The about dialog without a window: the processor text, the about form's secret key and the OK switch.
// On screen (the about and splash sets, keys through the X server) it is the xcb program's.
#include "framework/EventTarget_UIA.h"
#include "gp/SystemInfo_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Forms/AboutDialog2_ZGL.h"

#include <gtest/gtest.h>

namespace OV::ZGL {
namespace {

using namespace GP::SystemInfo;

TEST(AboutDialogTest, TheProcessorTextListsTheExtensionsOldestFirst) {
    const struct {
        uint32_t features;
        const char* text;
    } cases[] = {
        {0, "x64"},
        {kFeatureMMX | kFeature3DNowExt, "x64"},
        {kFeatureSSE2, "x64 (SSE2)"},
        {kFeatureSSE | kFeatureSSE3, "x64 (SSE, SSE3)"},
        {kFeatureAVX | kFeatureSSE41, "x64 (SSE4.1, AVX)"},
        {kFeatureSSE | kFeatureSSE2 | kFeatureSSE3 | kFeatureSSSE3 | kFeatureSSE4a | kFeatureAVX,
         "x64 (SSE, SSE2, SSE3, SSSE3, SSE4a, AVX)"},
        // An AVX-512 machine: the subsets are named once, by their foundation.
        {0xFFFF & ~(kFeatureMMX | kFeature3DNowExt | kFeatureSSE4a),
         "x64 (SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2, AVX, AVX2, FMA, AVX-512)"},
        {kFeatureAVX512DQ | kFeatureAVX512BW | kFeatureAVX512VL, "x64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandardAboutDialog2::processorText(c.features), c.text) << c.features;
}

class TestAbout : public AboutDialog2 {
public:
    int32_t okButtonId() const override { return 3; }
};

TEST(AboutDialogTest, CtrlShiftIAloneShowsTheAnswerInTheInfoLabel) {
    TestAbout about;
    auto* info = new LabelControl;
    info->setId(5);
    static_cast<Control*>(info)->typeName = LabelControl::typeName();
    info->setText("user");
    about.aboutForm.addControl(info);
    about.aboutForm.infoLabelId = 5;
    const uint32_t shiftCtrl = UIA::Modifier::shift | UIA::Modifier::ctrl;
    const struct {
        uint32_t keyCode;
        bool answered;
    } others[] = {
        {'I' | shiftCtrl | UIA::Modifier::alt, false},
        {'I' | shiftCtrl | UIA::Modifier::capsLock, false},
        {'I' | shiftCtrl | UIA::Modifier::windowsKey, false},
        {'I' | UIA::Modifier::ctrl, false},
        {'J' | shiftCtrl, false},
    };
    for (const auto& k : others) {
        UIA::KeyEventData key;
        key.keyCode = k.keyCode;
        key.firstPress = true;
        about.aboutForm.onEvent(UIA::EventId::keyDown, &key);
        EXPECT_EQ(info->item.text, "user") << std::hex << k.keyCode;
    }
    UIA::KeyEventData key;
    key.keyCode = 'I' | shiftCtrl;
    EXPECT_TRUE(about.aboutForm.onEvent(UIA::EventId::keyDown, &key));
    EXPECT_EQ(info->item.text, "42,42");

    // Without a label of that id the key is still taken.
    about.aboutForm.infoLabelId = 9;
    EXPECT_TRUE(about.aboutForm.onEvent(UIA::EventId::keyDown, &key));
}

TEST(AboutDialogTest, OnlyAClickOfTheOkSwitchIsTheDialogs) {
    TestAbout about;
    EXPECT_TRUE(about.onControlEvent(3, ControlEvent::changed, nullptr));
    EXPECT_FALSE(about.onControlEvent(4, ControlEvent::changed, nullptr));
    EXPECT_FALSE(about.onControlEvent(3, ControlEvent::focus, nullptr));
}

} // namespace
} // namespace OV::ZGL
