// Popup menus on a real window: XTEST pointer moves against the highlight threshold, the submenu delay in
// stepped ticks, clicks that choose and clicks outside, menus opened near the right edge, and the standard
// level's separators and inverted triangle as the server shows them.
#include "../MenuTestSupport.h"
#include "../ZglTestSupport.h"
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/StandardMenuControl_ZGL.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using DETAIL::CommonMenuEntry;
using DETAIL::IndexPath;
using DETAIL::SeparatorMenuEntry;
using DETAIL::SubMenuMenuEntry;
using TESTS::levelRect;
using TESTS::MenuNote;
using TESTS::rowPoint;
namespace PE = PopupMenuEvent;

// Counts what reaches it, so that a test knows when its input has arrived.
class CountingMenu : public PopupMenuControl {
public:
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId == UIA::EventId::mouseMove) ++moves;
        if (eventId == UIA::EventId::mouseButton) ++buttons;
        if (eventId == UIA::EventId::keyDown) ++keys;
        return PopupMenuControl::handleEvent(eventId, data);
    }
    int moves = 0, buttons = 0, keys = 0;
};

class MenuWindowXcb : public TESTS::ControlWindow {
protected:
    void SetUp() override {
        ControlWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The overlay takes its resources from the frame, as the application's frames give them.
        window->setResourceManager(&resources);
        fontId = TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000));
        menu.setFontId(static_cast<int32_t>(fontId));
        menu.addListener(&recorder);
    }
    void TearDown() override {
        menu.closeAll();
        ControlWindow::TearDown();
    }

    // Entries: "File", a submenu "Recent" holding "One", "Two" and a submenu "More" holding "Last", a
    // separator, "Quit".
    void buildMenu() {
        menu.addMenuEntry({}, new CommonMenuEntry("File"));
        menu.addMenuEntry({}, new SubMenuMenuEntry("Recent"));
        menu.addMenuEntry({}, new SeparatorMenuEntry);
        menu.addMenuEntry({}, new CommonMenuEntry("Quit"));
        menu.addMenuEntry({1}, new CommonMenuEntry("One"));
        menu.addMenuEntry({1}, new CommonMenuEntry("Two"));
        menu.addMenuEntry({1}, new SubMenuMenuEntry("More"));
        menu.addMenuEntry({1, 2}, new CommonMenuEntry("Last"));
    }
    Point overlayToForm(Point p) const {
        const Point o = window->forms.overlayOrigin;
        return {p.x + o.x, p.y + o.y};
    }
    // The pointer to an overlay point; waits until the move reached the popup when it lies on it.
    void pointTo(Point p, bool reachesMenu = true) {
        const Point at = overlayToForm(p);
        const int before = menu.moves;
        moveTo(at.x, at.y);
        if (reachesMenu) {
            EXPECT_TRUE(TESTS::processUntil([&] { return menu.moves > before; }));
        }
        TESTS::processFor(10);
    }
    void clickHere() {
        const int before = menu.buttons;
        input.click(1);
        input.sync();
        EXPECT_TRUE(TESTS::processUntil([&] { return menu.buttons >= before + 2; }));
        TESTS::processFor(20);
    }
    void tap(unsigned long keysym) {
        const int before = menu.keys;
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u);
        input.key(code, true);
        input.key(code, false);
        input.sync();
        EXPECT_TRUE(TESTS::processUntil([&] { return menu.keys > before; }));
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            window->tick();
    }
    int32_t current(uint32_t levelIndex) const {
        const DETAIL::MenuList* l = menu.level(levelIndex);
        return l != nullptr ? l->menuRow : -2;
    }
    // Highlights the submenu entry "Recent" by the pointer and lets its delay run out.
    void openRecent() {
        const Point recent = rowPoint(menu, 0, 1);
        pointTo(recent);
        pointTo({recent.x + 6, recent.y});
        ASSERT_EQ(current(0), 1);
        ticks(10);
        ASSERT_EQ(menu.openLevelCount(), 2u);
    }

    uint32_t fontId = 0;
    CountingMenu menu;
    TESTS::MenuRecorder recorder;
};

TEST_F(MenuWindowXcb, APointerRestingWhereTheMenuOpenedOrMovingLessThanFivePixelsHighlightsNothing) {
    buildMenu();
    moveTo(60, 50);
    TESTS::processFor(30);
    menu.open({60, 50}, &window->forms);
    ASSERT_EQ(menu.openLevelCount(), 1u);
    ticks(3);
    EXPECT_EQ(current(0), -1) << "resting";
    const Point first = rowPoint(menu, 0, 0);
    pointTo(first);
    pointTo({first.x + 3, first.y + 2});
    pointTo({first.x + 1, first.y - 2});
    EXPECT_EQ(current(0), -1) << "moves inside the 5-pixel threshold";
    EXPECT_TRUE(recorder.of(PE::highlighted).empty());
    pointTo({first.x + 5, first.y});
    EXPECT_EQ(current(0), 0);
    EXPECT_EQ(recorder.of(PE::highlighted), (std::vector<MenuNote>{{PE::highlighted, {0}}}));
}

TEST_F(MenuWindowXcb, ASubmenuOpensAtTheTenthTickAndAClickOpensItAtTheNext) {
    buildMenu();
    menu.open({40, 30}, &window->forms);
    const Point recent = rowPoint(menu, 0, 1);
    pointTo(recent);
    pointTo({recent.x + 6, recent.y});
    ASSERT_EQ(current(0), 1);
    ticks(9);
    EXPECT_EQ(menu.openLevelCount(), 1u);
    ticks(1);
    ASSERT_EQ(menu.openLevelCount(), 2u);
    EXPECT_EQ(recorder.of(PE::levelOpened).back(), (MenuNote{PE::levelOpened, {1}}));

    // Into the submenu and onto "More": a click opens it at the next tick.
    const Point more = rowPoint(menu, 1, 2);
    pointTo(more);
    pointTo({more.x, more.y + 1});
    pointTo({more.x + 6, more.y + 1});
    ASSERT_EQ(current(1), 2);
    EXPECT_EQ(current(0), 1) << "the parent keeps the entry that leads here";
    clickHere();
    EXPECT_EQ(recorder.of(PE::chosen), (std::vector<MenuNote>{{PE::chosen, {1, 2}}}));
    EXPECT_EQ(menu.openLevelCount(), 2u);
    ticks(1);
    EXPECT_EQ(menu.openLevelCount(), 3u);
}

TEST_F(MenuWindowXcb, ChoosingSendsThePathBeforeTheActionAndClosesTheCascade) {
    buildMenu();
    std::vector<MenuNote> heardBeforeAction;
    menu.entryAt({1, 1})->action = [&] { heardBeforeAction = recorder.of(PE::chosen); };
    menu.open({40, 30}, &window->forms);
    openRecent();
    const Point two = rowPoint(menu, 1, 1);
    pointTo(two);
    pointTo({two.x + 6, two.y});
    ASSERT_EQ(current(1), 1);
    clickHere();
    EXPECT_EQ(heardBeforeAction, (std::vector<MenuNote>{{PE::chosen, {1, 1}}}));
    EXPECT_EQ(menu.openLevelCount(), 0u);
    EXPECT_FALSE(window->forms.overlay.shown);
    // Nothing of the menu is left on the screen.
    const QImage image = shot("menu-chosen");
    EXPECT_EQ(rgb(image, two.x, two.y), backgroundRgb);
}

TEST_F(MenuWindowXcb, APressOutsideEveryLevelClosesItAndReachesTheControlBelow) {
    auto* below = new TESTS::TestControl(5, {200, 120, 300, 190});
    below->answer = true;
    form.addControl(below);
    buildMenu();
    menu.open({40, 30}, &window->forms);
    openRecent();
    moveTo(250, 150);
    TESTS::processFor(30);
    const size_t before = below->count(UIA::EventId::mouseButton);
    input.click(1);
    input.sync();
    EXPECT_TRUE(TESTS::processUntil([&] { return below->count(UIA::EventId::mouseButton) >= before + 2; }));
    EXPECT_EQ(menu.openLevelCount(), 0u);
    EXPECT_FALSE(window->forms.overlay.shown);
}

TEST_F(MenuWindowXcb, NearTheRightEdgeTheMenuMovesLeftAndItsSubmenusOpenToTheLeft) {
    buildMenu();
    menu.open({width - 5, 20}, &window->forms);
    const GP::Rect top = levelRect(menu, 0);
    EXPECT_EQ(top.right, width);
    openRecent();
    const GP::Rect second = levelRect(menu, 1);
    EXPECT_LT(second.left, top.left);
    // "More" opens to the left of its own parent too.
    const Point more = rowPoint(menu, 1, 2);
    pointTo(more);
    pointTo({more.x, more.y + 1});
    pointTo({more.x - 6, more.y + 1});
    ASSERT_EQ(current(1), 2);
    ticks(10);
    ASSERT_EQ(menu.openLevelCount(), 3u);
    const GP::Rect third = levelRect(menu, 2);
    EXPECT_LT(third.left, second.left);
    EXPECT_GE(third.left, 0);
    // The server shows the third level's white rows left of the second level.
    const QImage image = shot("menu-flipped");
    const Point last = rowPoint(menu, 2, 0);
    EXPECT_EQ(rgb(image, third.left + 2, last.y), 0xFFFFFFu);
    EXPECT_EQ(rgb(image, third.left - 2, last.y), backgroundRgb);
}

TEST_F(MenuWindowXcb, SeparatorsAreOnePixelAndTheTriangleIsInvertedOddColumns) {
    buildMenu();
    menu.open({40, 30}, &window->forms);
    auto* list = dynamic_cast<DETAIL::StandardMenuControl*>(menu.level(0));
    ASSERT_NE(list, nullptr);
    const QImage image = shot("menu-level");
    const GP::Rect r = levelRect(menu, 0);
    // The separator row is a single black line between white rows.
    const GP::Rect separator = list->cellRect(2, 0);
    const int32_t sy = r.top + separator.top;
    EXPECT_EQ(separator.bottom - separator.top, 1);
    EXPECT_EQ(rgb(image, r.left + 10, sy), 0x000000u);
    EXPECT_EQ(rgb(image, r.left + 10, sy - 1), 0xFFFFFFu);
    EXPECT_EQ(rgb(image, r.left + 10, sy + 1), 0xFFFFFFu);
    // The "Recent" row's triangle: white inverted to black, odd columns getting shorter towards the tip.
    const GP::Rect cell = list->cellRect(1, 0);
    std::vector<int32_t> heights;
    for (int32_t x = r.left + cell.right - list->cellRightMargin(); x < r.left + cell.right; ++x) {
        int32_t count = 0;
        for (int32_t y = r.top + cell.top; y < r.top + cell.bottom; ++y)
            if (rgb(image, x, y) == 0x000000u) ++count;
        if (count > 0) heights.push_back(count);
    }
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(heights.back(), 1) << "the tip";
    for (size_t i = 0; i < heights.size(); ++i) {
        EXPECT_EQ(heights[i] % 2, 1) << i;
        if (i > 0) {
            EXPECT_EQ(heights[i], heights[i - 1] - 2) << i;
        }
    }
    // The rows show the font's text: dark ink in the "File" row.
    const GP::Rect file = list->cellRect(0, 0);
    int32_t ink = 0;
    for (int32_t y = r.top + file.top; y < r.top + file.bottom; ++y)
        for (int32_t x = r.left + file.left; x < r.left + file.left + 30; ++x)
            if ((rgb(image, x, y) & 0xFF) < 0x80) ++ink;
    EXPECT_GT(ink, 10);
}

} // namespace
} // namespace OV::ZGL
