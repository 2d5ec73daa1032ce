// Saved window placements and restored rectangles: a stored placement comes back onto the screens that
// exist, keeps what it can of its size, and a maximised or minimised window keeps the geometry it returns to.
#include "framework/Init_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"

#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace OV::UIA;
using OV::GP::Rect;
using UiaTest::clientWindow;
using UiaTest::processUntil;

// Two screens side by side; the left one's work area leaves 30 pixels at the top, both 40 at the bottom.
class PlacementFixture : public ::testing::Test {
protected:
    // In each record the first rectangle is the whole screen and the second its work area, given
    // as left, top, right, bottom. The desktop is thus 3840 x 1080 in all, which the size cases
    // below rely on.
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        setScreenSource([] {
            return std::vector<ScreenRecord>{{{0, 0, 1920, 1080}, {0, 30, 1920, 1040}},
                                             {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}};
        });
        enumerateScreens();
    }
    void TearDown() override {
        setScreenSource({});
        forgetScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A shown, resizable window whose frame stands at (50, 60) with a 640 x 480 client area.
    void makeWindow(Window& window) {
        ASSERT_TRUE(window.createImpl(clientWindow(50, 60, 640, 480)));
        window.show(true);
        QWindow* surface = window.implementation()->nativeHandle();
        // Places the outer frame, not the client area, at (50, 60). The cases where a position is
        // missing expect exactly this point back.
        surface->setFramePosition(QPoint(50, 60));
        ASSERT_TRUE(processUntil([&] { return surface->isVisible(); }));
    }
    static WindowPlacement placementOf(const Window& window) {
        WindowPlacement p;
        window.implementation()->getPlacement(p);
        return p;
    }
};

// Compares the minimised position and the layer fields too, so a round trip that loses any of
// these fields fails.
bool samePlacement(const WindowPlacement& a, const WindowPlacement& b) {
    return a.state == b.state && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.minimizedX == b.minimizedX && a.minimizedY == b.minimizedY && a.layerKind == b.layerKind &&
           a.layerCount == b.layerCount;
}

TEST_F(PlacementFixture, AStoredPlacementIsBroughtOntoTheScreensAndKeepsOnlyASizeThatFits) {
    // Any coordinate below notGiven counts as missing, so one less is enough to leave it out.
    constexpr int32_t none = WindowPlacement::notGiven - 1;
    // A position is kept if part of the window touches a screen: x = -200 with width 400 reaches
    // to 200. Otherwise the window goes to a work area's corner, (0, 30) or (1920, 0). Position
    // and size are each taken as a pair: 5000 x 300 exceeds the desktop's 3840, so the height of
    // 300 is dropped too and 640 x 480 stays.
    struct Case {
        const char* what;
        int32_t x, y, width, height;
        int32_t wantX, wantY, wantWidth, wantHeight;
    } cases[] = {
        {"on a screen", 300, 200, 400, 300, 300, 200, 400, 300},
        {"right of every screen: the right work area's corner", 5000, 100, 400, 300, 1920, 0, 400, 300},
        {"left of every screen: the left work area's corner", -3000, 500, 400, 300, 0, 30, 400, 300},
        {"below the desktop", 2500, 4000, 400, 300, 1920, 0, 400, 300},
        {"only the top-right corner on a screen", -200, 100, 400, 300, -200, 100, 400, 300},
        {"wider than the desktop: the size stays", 100, 100, 5000, 300, 100, 100, 640, 480},
        {"taller than the desktop: the size stays", 100, 100, 400, 1200, 100, 100, 640, 480},
        {"a negative size stays too", 100, 100, -5, 300, 100, 100, 640, 480},
        {"no size: the size stays", 100, 100, 0, 0, 100, 100, 640, 480},
        {"no position: it stays", none, none, 500, 350, 50, 60, 500, 350},
        {"only x given counts as no position", 700, none, 500, 350, 50, 60, 500, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        makeWindow(window);
        WindowPlacement stored;
        stored.state = 1;
        stored.x = c.x;
        stored.y = c.y;
        stored.width = c.width;
        stored.height = c.height;
        window.implementation()->setPlacement(stored);
        const WindowPlacement p = placementOf(window);
        EXPECT_EQ(p.state, 1);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
        EXPECT_EQ(p.width, c.wantWidth);
        EXPECT_EQ(p.height, c.wantHeight);
        // The stored size is that of the client area, while the stored position is that of the
        // frame.
        EXPECT_EQ(window.getSize(true), (Size{c.wantWidth, c.wantHeight}));
    }
}

TEST_F(PlacementFixture, PlacementsRoundTripAndAMaximisedWindowKeepsItsRestoredGeometry) {
    Window window;
    makeWindow(window);
    auto* impl = window.implementation();
    // The frame margins are offered by the Qt implementation and not by the general interface,
    // hence the cast. They are added to the expected values because their size depends on the
    // platform.
    const QMargins m = dynamic_cast<DETAIL::WindowImplQt*>(impl)->frameMarginsPhysical();

    WindowPlacement normal;
    normal.state = 1;
    normal.x = 120;
    normal.y = 140;
    normal.width = 500;
    normal.height = 350;
    impl->setPlacement(normal);
    EXPECT_TRUE(samePlacement(placementOf(window), normal));
    EXPECT_EQ(window.getPosition(false), (Point{120, 140}));
    EXPECT_EQ(window.getSize(true), (Size{500, 350}));
    Rect restored;
    impl->getRestoredRectPhysical(restored, false);
    // With false the rectangle includes the frame, with true it is the client area alone. Given
    // margins of 2 at the left and 30 at the top, the first starts at (120, 140) and the second at
    // (122, 170).
    EXPECT_EQ(restored, (Rect{120, 140, 120 + 500 + m.left() + m.right(), 140 + 350 + m.top() + m.bottom()}));
    impl->getRestoredRect(restored, true);
    EXPECT_EQ(restored, (Rect{120 + m.left(), 140 + m.top(), 120 + m.left() + 500, 140 + m.top() + 350}));

    // Maximised: the placement and the restored rectangle are still the normal geometry.
    impl->maximize();
    ASSERT_TRUE(processUntil([&] { return impl->isMaximized(); }));
    WindowPlacement maximised = normal;
    maximised.state = 3;
    EXPECT_TRUE(samePlacement(placementOf(window), maximised));
    // Shows that the window really has another size now, so the unchanged placement is the
    // remembered geometry and not the current one.
    EXPECT_NE(window.getSize(true), (Size{500, 350}));
    impl->getRestoredRect(restored, true);
    EXPECT_EQ(restored, (Rect{120 + m.left(), 140 + m.top(), 120 + m.left() + 500, 140 + m.top() + 350}));

    // Geometry set while maximised lands in the restored rectangle and shows once the window is restored.
    impl->setRestoredRect(Rect{200, 210, 200 + 300, 210 + 220}, true);
    // Size and position are each set over the rectangle just given, so 300 x 220 at (200, 210)
    // gives way to 320 x 240 at (400, 300). None of it may end the maximised state.
    window.setSize(Size{320, 240}, true);
    impl->setPositionPhysical(Point{400, 300}, false);
    EXPECT_TRUE(impl->isMaximized());
    WindowPlacement moved = placementOf(window);
    EXPECT_EQ(moved.state, 3);
    EXPECT_EQ((Point{moved.x, moved.y}), (Point{400, 300}));
    EXPECT_EQ((Size{moved.width, moved.height}), (Size{320, 240}));
    impl->restore();
    ASSERT_TRUE(processUntil([&] { return impl->isNormal(); }));
    // The condition can't become true, so this simply runs the event loop for about 50 ms and lets
    // late geometry events arrive before the checks.
    processUntil([] { return false; }, 50);
    EXPECT_EQ(window.getPosition(false), (Point{400, 300}));
    EXPECT_EQ(window.getSize(true), (Size{320, 240}));

    // A stored maximised placement maximises over the geometry it gives; minimised and hidden likewise.
    // The minimised position it gives is the window's from then on.
    WindowPlacement stored = normal;
    stored.minimizedX = 30;
    stored.minimizedY = 40;
    // The states are 3 maximised, 2 minimised, 0 hidden and 1 normal. Ending with 1 checks that a
    // hidden window is shown again, and a minimised window is expected to count as visible.
    for (int32_t state : {3, 2, 0, 1}) {
        SCOPED_TRACE(state);
        stored.state = state;
        impl->setPlacement(stored);
        processUntil([] { return false; }, 50);
        EXPECT_EQ(impl->isMaximized(), state == 3);
        EXPECT_EQ(impl->isMinimized(), state == 2);
        EXPECT_EQ(impl->isVisible(), state != 0);
        const WindowPlacement p = placementOf(window);
        EXPECT_TRUE(samePlacement(p, stored))
            << p.state << " " << p.x << "," << p.y << " " << p.width << "x" << p.height;
        // Leaves the minimised state, so that the next case, hidden, starts from a restored
        // window.
        if (state == 2) impl->restore();
    }
}

// Without the resizable or notToolWindow flag a window counts as a tool window, kind 5, and this
// is decided before top-most: topMost alone gives 5, topMost with resizable gives 4. The state is
// 0 throughout because these windows are not shown.
TEST_F(PlacementFixture, TheLayerKindFollowsTheWindowsFlagsAndTheCountIsZero) {
    struct Case {
        uint32_t style;
        int32_t kind;
    } cases[] = {
        {StyleFlag::resizable, 0},
        {StyleFlag::resizable | StyleFlag::topMost, 4},
        {StyleFlag::resizable | StyleFlag::topMostToo, 4},
        {0, 5},                  // fixed size: a tool window
        {StyleFlag::topMost, 5}, // a tool window before a top-most one
        {StyleFlag::notToolWindow, 0},
        {StyleFlag::resizable | StyleFlag::noActivate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Window window;
        ASSERT_TRUE(window.createImpl(clientWindow(10, 10, 200, 100, c.style)));
        const WindowPlacement p = placementOf(window);
        EXPECT_EQ(p.layerKind, c.kind);
        EXPECT_EQ(p.layerCount, 0);
        EXPECT_EQ(p.state, 0);
    }
    // A tool window that never takes the focus.
    Window window;
    ASSERT_TRUE(window.createImpl(clientWindow(10, 10, 200, 100, 0)));
    QWindow* surface = window.implementation()->nativeHandle();
    // The flag is set on the surface after creation, so the kind has to be worked out from the
    // current flags whenever the placement is read. The same style without it gave 5 above.
    surface->setFlags(surface->flags() | Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(placementOf(window).layerKind, 10);
}

// The minimised position is not given before the window was ever minimised; minimising takes the place the
// window stays at, restoring keeps it, and a placement that gives one replaces it.
TEST_F(PlacementFixture, TheMinimisedPositionIsWhereTheWindowWasMinimised) {
    Window window;
    makeWindow(window);
    auto* impl = window.implementation();
    QWindow* surface = impl->nativeHandle();
    EXPECT_LT(placementOf(window).minimizedX, WindowPlacement::notGiven);
    EXPECT_LT(placementOf(window).minimizedY, WindowPlacement::notGiven);

    // Read before minimising, as this is the place the minimised position must match, both while
    // minimised and after the restore.
    const QPoint at = surface->framePosition();
    impl->minimize();
    ASSERT_TRUE(processUntil([&] { return impl->isMinimized(); }));
    WindowPlacement p = placementOf(window);
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ((Point{p.minimizedX, p.minimizedY}), (Point{at.x(), at.y()}));
    impl->restore();
    ASSERT_TRUE(processUntil([&] { return impl->isNormal(); }));
    p = placementOf(window);
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ((Point{p.minimizedX, p.minimizedY}), (Point{at.x(), at.y()}));

    // The cases build on each other: the second gives no y and so must return the (700, 20) of the
    // first. In the third, (-50, -60) counts as given and replaces that point; had it been
    // ignored, (700, 20) would come back and not (-10000, -10000).
    struct Case {
        const char* what;
        int32_t x, y;
        Point want;
    } cases[] = {
        {"given", 700, 20, {700, 20}},
        {"only x given keeps the last", 900, WindowPlacement::notGiven - 1, {700, 20}},
        {"negative but given: kept, not reported", -50, -60, {-10000, -10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the current placement, so that the minimised position is the one thing each
        // case changes.
        WindowPlacement stored = placementOf(window);
        stored.minimizedX = c.x;
        stored.minimizedY = c.y;
        impl->setPlacement(stored);
        p = placementOf(window);
        EXPECT_EQ((Point{p.minimizedX, p.minimizedY}), c.want);
    }
}

} // namespace
