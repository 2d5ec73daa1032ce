#include "framework/Screen_UIA.h"

#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using OV::GP::Rect;
using namespace OV::UIA;

// Replaces the system's screens for one test and forgets the list afterwards.
class ScreenFixture : public ::testing::Test {
protected:
    void use(std::vector<ScreenRecord> records) {
        setScreenSource([records] { return records; });
        enumerateScreens();
    }
    void TearDown() override {
        setScreenSource({});
        forgetScreens();
    }
};

const Rect left1080{0, 0, 1920, 1080}, leftWork{0, 0, 1920, 1040};
const Rect right1080{1920, 0, 3840, 1080}, rightWork{1920, 0, 3840, 1040};

TEST_F(ScreenFixture, SideBySideScreensAreSortedByLeftAndLookedUpAlongX) {
    // Enumerated right screen first, as a system whose primary screen is on the right does.
    use({{right1080, rightWork}, {left1080, leftWork}});
    ASSERT_EQ(screens().size(), 2u);
    EXPECT_FALSE(screensVertical());
    EXPECT_EQ(screens()[0].monitor, left1080);
    EXPECT_EQ(screens()[1].monitor, right1080);
    EXPECT_EQ(desktopBounds(), (Rect{0, 0, 3840, 1080}));

    EXPECT_FALSE(findScreenAt(4000, 500).valid);
    EXPECT_EQ(findNearestScreen(4000, 500).monitor, right1080);
    // Right and bottom edges are outside a screen; the nearest lookup takes the first that spans x.
    EXPECT_EQ(findScreenAt(1920, 0).monitor, right1080);
    EXPECT_FALSE(findScreenAt(100, 1080).valid);
    EXPECT_EQ(findNearestScreen(100, 5000).monitor, left1080);
    EXPECT_EQ(findNearestScreen(-300, 500).monitor, left1080);
    EXPECT_TRUE(findNearestScreen(-300, 500).valid);
    // The primary screen's work area, whatever the sorted order.
    EXPECT_EQ(getWorkArea(), rightWork);
}

TEST_F(ScreenFixture, StackedScreensAreVerticalAndSortedByTop) {
    const Rect top{0, -1200, 1920, 0}, bottom{0, 0, 2560, 1440};
    use({{bottom, bottom}, {top, top}});
    EXPECT_TRUE(screensVertical());
    ASSERT_EQ(screens().size(), 2u);
    EXPECT_EQ(screens()[0].monitor, top);
    EXPECT_EQ(screens()[1].monitor, bottom);
    EXPECT_EQ(desktopBounds(), (Rect{0, -1200, 2560, 1440}));
    EXPECT_EQ(findNearestScreen(5000, 100).monitor, bottom); // spans y
    EXPECT_EQ(findNearestScreen(100, 3000).monitor, bottom); // below the last one
    EXPECT_EQ(findNearestScreen(100, -5000).monitor, top);   // above: the first
}

TEST_F(ScreenFixture, FittingKeeps250PixelsInsideAndTheTop50AboveTheBottom) {
    use({{left1080, left1080}});
    struct Case {
        int32_t x, y, width, wantX, wantY;
    };
    const Case cases[] = {
        {-2000, 100, 800, -550, 100},                             // 250 of the 800 pixels inside
        {100, 1060, 800, 100, 1030},                              // the top edge 50 above the bottom
        {100, -40, 800, 100, 0},                                  // above the work area
        {1800, 100, 800, 1670, 100},                              // off the right edge
        {-549, 1029, 800, -549, 1029}, {100, 100, 800, 100, 100}, // inside: unchanged
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        fitPositionToScreens(x, y, c.width);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
    }
}

TEST_F(ScreenFixture, FittingOnTwoScreensTakesTheSmallestCorrections) {
    use({{left1080, leftWork}, {right1080, rightWork}});
    // Within the right screen: left alone although the left screen would move it.
    int32_t x = 3000, y = 500;
    fitPositionToScreens(x, y, 400);
    EXPECT_EQ(x, 3000);
    EXPECT_EQ(y, 500);
    // Far right and low: onto the right screen's work area.
    x = 5000;
    y = 1030;
    fitPositionToScreens(x, y, 400);
    EXPECT_EQ(x, 3840 - 250);
    EXPECT_EQ(y, 1040 - 50);
    // Positions from settings may be anywhere: no overflow at the ends of the range.
    x = INT32_MIN;
    y = INT32_MAX;
    fitPositionToScreens(x, y, 800);
    EXPECT_EQ(x, -550);
    EXPECT_EQ(y, 990);
}

TEST_F(ScreenFixture, APlacementThatCannotFitTheDesktopDropsItsSize) {
    use({{left1080, leftWork}, {right1080, rightWork}});
    struct Case {
        int32_t width, height, wantWidth, wantHeight;
    };
    const Case cases[] = {{5000, 600, 0, 0},
                          {800, -1, 0, 0},
                          {3840, 1080, 3840, 1080},
                          {800, 1081, 0, 0},
                          {800, 600, 800, 600}};
    for (const Case& c : cases) {
        WindowPlacement p;
        p.state = 3;
        p.x = 12;
        p.y = 34;
        p.width = c.width;
        p.height = c.height;
        p.layerKind = 5;
        const WindowPlacement q = clampPlacementSize(p);
        EXPECT_EQ(q.width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(q.height, c.wantHeight) << c.width << "x" << c.height;
        EXPECT_EQ(q.state, 3);
        EXPECT_EQ(q.x, 12);
        EXPECT_EQ(q.y, 34);
        EXPECT_EQ(q.layerKind, 5);
    }
}

TEST_F(ScreenFixture, NoScreenStillGivesOneAndLookupsBuildTheList) {
    setScreenSource([] { return std::vector<ScreenRecord>{}; });
    forgetScreens();
    EXPECT_FALSE(screensBuilt());
    const Screen s = findNearestScreen(-100000, 100000);
    EXPECT_TRUE(screensBuilt());
    EXPECT_TRUE(s.valid);
    EXPECT_FALSE(s.monitor.isEmpty());
    EXPECT_EQ(screens().size(), 1u);
    EXPECT_EQ(desktopBounds(), s.monitor);
}

TEST_F(ScreenFixture, QtScreensAreGeometryTimesThePixelRatio) {
    const std::vector<ScreenRecord> records = qtScreens();
    ASSERT_EQ(records.size(), size_t(QGuiApplication::screens().size()));
    QScreen* primary = QGuiApplication::primaryScreen();
    const qreal r = primary->devicePixelRatio();
    const QRect g = primary->geometry(), a = primary->availableGeometry();
    EXPECT_EQ(records[0].monitor, (Rect{int32_t(std::lround(g.left() * r)), int32_t(std::lround(g.top() * r)),
                                        int32_t(std::lround((g.left() + g.width()) * r)),
                                        int32_t(std::lround((g.top() + g.height()) * r))}));
    EXPECT_EQ(records[0].work.right - records[0].work.left, int32_t(std::lround(a.width() * r)));
}

TEST_F(ScreenFixture, ApplicationInitBuildsExitForgetsAndAChangeRebuildsAndTells) {
    struct Module : AppModule {
        bool init() override { return true; }
        void exit(bool) override {}
    } module;
    struct CountingApplication : Application {
        bool onEvent(uint32_t id, EventData* data) override {
            if (id == EventId::displayChanged) ++changes;
            return Application::onEvent(id, data);
        }
        int changes = 0;
    };
    std::vector<ScreenRecord> records{{left1080, leftWork}};
    setScreenSource([&records] { return records; });
    forgetScreens();
    auto* app = new CountingApplication;
    ASSERT_TRUE(module.setApplication(app));
    EXPECT_TRUE(screensBuilt());
    EXPECT_EQ(screens().size(), 1u);

    records.push_back({right1080, rightWork});
    DETAIL::screensChanged();
    EXPECT_EQ(app->changes, 1);
    EXPECT_EQ(screens().size(), 2u);

    app->exit(true);
    EXPECT_FALSE(screensBuilt());
    // A change before the list is built again leaves it unbuilt and tells nobody.
    DETAIL::screensChanged();
    EXPECT_FALSE(screensBuilt());
    EXPECT_EQ(app->changes, 1);
    module.releaseApplication();
}

} // namespace
