// The compact view in the program's main window, driven as a user drives it: a drag of the tool bar's
// master volume is one edit gesture of parameter 57 whose values the instrument takes and whose level
// the rendered sound follows; a press on a control that edits no parameter is no gesture; and the
// compact forms look as their records say, at 100 % and, drawn at that size, at 200 %.
#include "testing/editor/EditorFixture.h"

#include "app/compact/MasterVolumeForm_CVX.h"
#include "gp/Registry_GP.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace OV::HALVION::TESTS {
namespace {

constexpr uint32_t masterVolume = 57;

class CompactView : public EditorFixture {
protected:
    // The compact view at that view size.
    void openAt(uint32_t percent) {
        ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, percent, 0));
        ASSERT_NE(openWindow(HalvionFormManager::compactView), nullptr);
        ASSERT_TRUE(forms().compactHeader.shown);
        volume = forms().compactHeader.masterVolumeForm();
        ASSERT_NE(volume, nullptr);
        ASSERT_NE(volume->fader, nullptr);
    }
    // The fader shows what the instrument holds once a tick has refreshed it.
    void setVolume(float normalized) {
        instrument->setParameterFromEditor(masterVolume, normalized);
        ASSERT_TRUE(
            waitUntil([&] { return std::lround(volume->fader->value()) == std::lround(normalized * 100); }));
        settle();
        parameterHost.clear();
    }
    QRect fader() const { return controlOnScreen(*volume, CVX::MasterVolumeForm::faderId); }

    CVX::MasterVolumeForm* volume = nullptr;
};

TEST_F(CompactView, ADragOfTheMasterVolumeIsOneEditGestureThatTheInstrumentFollows) {
    openAt(125);
    EXPECT_EQ(volume->fader->tabIndex(0), int32_t(masterVolume));
    EXPECT_FLOAT_EQ(volume->fader->defaultValue(), 50.0f);
    setVolume(0.5f);
    const QRect r = fader();
    ASSERT_FALSE(r.isEmpty());
    drag(centre(r), centre(r) + QPoint(-40, 0), 10);

    const float shown = volume->fader->value();
    EXPECT_LT(shown, 50.0f) << "a drag to the left turns the volume down";
    using Edit = EditRecordingHost::Edit;
    EXPECT_EQ(parameterHost.edits, (std::vector<Edit>{{true, masterVolume}, {false, masterVolume}}));
    int values = 0;
    for (const ParameterHost::Change& c : parameterHost.changes) {
        if (c.id != masterVolume) continue;
        ++values;
        // Every value the host hears is a step of the fader's hundred.
        EXPECT_NEAR(c.value * 100.0f, std::round(c.value * 100.0f), 1e-3f) << c.value;
    }
    EXPECT_GT(values, 0);
    EXPECT_NEAR(parameterHost.lastValue(masterVolume), shown / 100.0f, 1e-6f);
    EXPECT_NEAR(instrument->parameterValue(masterVolume), shown / 100.0f, 1e-6f);
}

TEST_F(CompactView, APressOnAControlThatEditsNoParameterIsNoGesture) {
    openAt(125);
    ZGL::Control* area = forms().compactHeader.findControl(1);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->tabIndex(0), -1);
    click(centre(controlOnScreen(forms().compactHeader, 1)));
    EXPECT_TRUE(parameterHost.edits.empty());
    EXPECT_TRUE(std::isnan(parameterHost.lastValue(masterVolume)));
}

TEST_F(CompactView, TurningTheMasterVolumeFrom100To50LowersAHeldNoteByTheVolumesDecibels) {
    openAt(100);
    setVolume(1.0f);
    noteOn(60);
    // The default sound moves for about a second after its onset: two seconds for it to settle, then
    // the level before the edit.
    render(int(2 * sampleRate / 256));
    const double before = TESTING::rmsLevel(render(int(sampleRate / 4 / 256)));
    ASSERT_GT(before, 1e-3) << "the held note sounds";

    // At 100 % a form pixel is a screen pixel: half the fader's travel (its width less one) is half
    // the range.
    const QRect r = fader();
    const int travel = r.width() - 1;
    drag(centre(r), centre(r) - QPoint(travel / 2, 0), 10);
    ASSERT_FLOAT_EQ(volume->fader->value(), 50.0f);
    ASSERT_NEAR(instrument->parameterValue(masterVolume), 0.5f, 1e-6f);

    render(int(sampleRate / 4 / 256));
    const double after = TESTING::rmsLevel(render(int(sampleRate / 4 / 256)));
    // The volume is a square law: half the fader is a quarter of the gain.
    const double expectedDb = 20 * std::log10(0.5 * 0.5);
    EXPECT_NEAR(TESTING::decibels(after) - TESTING::decibels(before), expectedDb, 0.5)
        << "before " << before << ", after " << after;
}

TEST_F(CompactView, TheCompactFormsLookAsTheirRecordsSayAndAreDrawnAt200) {
    openAt(100);
    const QImage normal = grab();
    TESTING::keep(normal, "compact-view/compact-100");
    for (const std::string& fault : lookFaults(normal, forms().compactHeader))
        ADD_FAILURE() << fault;
    closeWindow();

    openAt(200);
    const QImage large = grab();
    TESTING::keep(large, "compact-view/compact-200");
    const QImage doubled = TESTING::doubled(normal);
    TESTING::keep(doubled, "compact-view/compact-100-doubled");
    ASSERT_EQ(large.size(), doubled.size());
    // Drawn at that size: each picture's drawing of 200 % one to one, which a doubling is not.
    for (const std::string& fault : lookFaults(large, forms().compactHeader, 2))
        ADD_FAILURE() << "at 200 %: " << fault;
    EXPECT_GT(TESTING::differing(large, doubled), 0) << "the forms at 200 % are those of 100 % doubled";
}

// The same check of the tool bar's record alone in a framework window with stepped ticks.
TEST_F(CompactView, TheToolBarAloneInAFormWindowLooksAsItsRecordSays) {
    // The form and the sub-forms inside it report to the window's form container until they are gone:
    // it goes before the window does.
    auto toolBar = std::make_unique<ZGL::Form>();
    toolBar->setResourceManager(&resources);
    ASSERT_TRUE(toolBar->loadFromResource(20001));
    toolBar->open();
    TESTING::FormWindow* shown = showForm(*toolBar);
    ASSERT_NE(shown, nullptr);
    const QImage grab =
        TESTING::settledGrab(shown->windowId(), QRect(0, 0, toolBar->size.width, toolBar->size.height));
    TESTING::keep(grab, "compact-view/tool-bar-alone");
    for (const std::string& fault : lookFaults(grab, *toolBar))
        ADD_FAILURE() << fault;
    shown->forms.clear();
    toolBar->close();
    toolBar.reset();
    closeFormWindow();
}

} // namespace
} // namespace OV::HALVION::TESTS
