// The main form in a real window on the test display over the product's instrument: a click on a tab of
// the centre's tab bar selects its modulation page, and the screen then shows that tab lit (frame 1 of its
// picture) and every other tab unlit (frame 0), compared pixel for pixel with the pictures as Qt decodes
// them; a modulator's page lights none.
// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "synth/instrument/tests/InstrumentFixture.h"

#include "app/forms/tests/FormsFixture.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

using UiaTest::processFor;
using UiaTest::processUntil;

// Where the tab bar lies in the main form, and the tab pictures' ids (left to right).
constexpr int32_t tabBarLeft = 317, tabBarTop = 246;
constexpr int32_t tabPictureIds[6] = {169, 170, 171, 172, 173, 174};
constexpr int32_t tabTop = 1, tabHeight = 19;
// The tabs' left edges in the bar, as its record places them.
constexpr int32_t tabLefts[6] = {1, 85, 163, 241, 319, 397};

QImage tabPicture(int32_t t) {
    const QString folder =
        QString::fromStdString((buildShareFolder() / "Orvalis" / "Halvion" / "gui").string());
    const QStringList found =
        QDir(folder).entryList({QString("%1-IDP_T4_BG_CW_TAB%2.png").arg(tabPictureIds[t]).arg(t + 1)});
    return found.isEmpty() ? QImage()
                           : QImage(folder + "/" + found.first()).convertToFormat(QImage::Format_ARGB32);
}

class MainFormXcb : public OV::SND::TESTS::InstrumentFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(loadStaticTables(buildShareFolder() / "Orvalis" / "Halvion"));
    }
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        InstrumentFixture::SetUp();
        ASSERT_TRUE(UIA::Init_UIA());
        registerEditorResources();
        ASSERT_TRUE(resources.open(1, 1));
        ASSERT_TRUE(resources.loadTables(6000, 6000));
        ASSERT_TRUE(resources.loadTables(20000, 20000));
        instrument = std::make_unique<HalvionInstrument>(&parameterHost);
        ASSERT_TRUE(instrument->init());
    }
    void TearDown() override {
        if (!TESTING::guiSkipReason().empty()) return;
        if (instrument) instrument->exit();
        instrument.reset();
        resources.close();
        InstrumentFixture::TearDown();
    }

    // The tab's pixels on screen against frame `frame` of its picture, where the picture is opaque.
    static int differingPixels(const QImage& grabbed, int32_t t, int32_t frame) {
        const QImage picture = tabPicture(t);
        if (picture.isNull()) return -1;
        const int32_t left = tabBarLeft + tabLefts[t];
        int differing = 0;
        for (int32_t y = 0; y < tabHeight; ++y)
            for (int32_t x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, frame * tabHeight + y);
                if (qAlpha(p) != 255) continue;
                differing += (grabbed.pixel(left + x, tabBarTop + tabTop + y) & 0xFFFFFFu) != (p & 0xFFFFFFu);
            }
        return differing;
    }

    ParameterHost parameterHost;
    std::unique_ptr<HalvionInstrument> instrument;
    ZGL::ResourceManager resources;
};

TEST_F(MainFormXcb, AClickOnATabSelectsItsPageAndOnlyThatTabShowsLit) {
    TESTING::FormWindow window;
    ASSERT_TRUE(window.open(20, 20, 958, 619));
    HalvionMainForm main;
    main.setResourceManager(&resources);
    ASSERT_TRUE(window.forms.loadAndAddFormBelow(&main, HalvionMainForm::formId, true));
    main.open();
    main.setInstrument(instrument.get());
    ASSERT_NE(main.stackSelector, nullptr);
    main.refresh(refreshEverything);
    window.tick();

    TESTING::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    QWindow* surface = window.implementation()->nativeHandle();
    // Tab 131, second from the left, selects page 2.
    const int32_t clicked = 1;
    ASSERT_EQ(StackSelectorSubform::tabs[clicked].switchId, 131);
    const int32_t middle = tabBarLeft + tabLefts[clicked] + 30;
    const QPoint at = surface->mapToGlobal(QPoint(middle, tabBarTop + 10));
    input.moveTo(at.x(), at.y());
    input.click(1);
    input.sync();
    ASSERT_TRUE(processUntil([&] { return instrument->modulationPage() == 2; }, 5000))
        << "page " << instrument->modulationPage();

    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/forms-xcb";
    QDir().mkpath(folder);
    struct Step {
        int32_t page;
        int32_t lit;
        std::string name;
    };
    // After the click; then the modulators' pages 6 to 13, which light no tab.
    std::vector<Step> steps{{2, clicked, "tab-131"}};
    for (int32_t page = 6; page <= 13; ++page)
        steps.push_back({page, -1, "page-" + std::to_string(page)});
    for (const Step& step : steps) {
        instrument->setSelectedModulationPage(step.page);
        const uint32_t flags = HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshEverything;
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        main.refresh(flags | refreshTick);
        window.tick();
        processFor(100);
        const QImage grabbed = TESTING::grabWindow(window.windowId());
        ASSERT_FALSE(grabbed.isNull());
        // Kept for a look: $OV_TEST_TMP/forms-xcb/main-form-<step>.png.
        grabbed.save(folder + "/main-form-" + QString::fromStdString(step.name) + ".png");
        for (int32_t t = 0; t < 6; ++t)
            EXPECT_EQ(differingPixels(grabbed, t, t == step.lit ? 1 : 0), 0)
                << step.name << ": tab " << StackSelectorSubform::tabs[t].switchId;
    }
    window.forms.clear();
    main.close();
}

} // namespace
} // namespace OV::HALVION::TESTS
