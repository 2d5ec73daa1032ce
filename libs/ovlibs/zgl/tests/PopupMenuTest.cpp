// Popup menus at form level: placing and scrolling, the swallowed release of the opening click, pointer
// tracking with sub-menus, choosing with check marks, hints, drawing and the menu record.
#include "MenuTestSupport.h"
#include "ZglTestSupport.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::ReadStream;
using TESTS::WriteStream;

// One event as the listener received it. Index and menu are filled only for a changed event; other
// events hold -1 and null there.
struct Heard {
    uint32_t event;
    int32_t code;
    int32_t index;
    const PopupMenu* menu;
    // Lets a test compare the whole list of events at once, which checks their number and order
    // along with their contents.
    friend bool operator==(const Heard&, const Heard&) = default;
};

struct MenuListener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        if (eventId == ControlEvent::changed) {
            // The cast is unchecked. It relies on the menu sending its choice data with every
            // changed event, so this listener belongs on popup menus only.
            const auto* c = static_cast<PopupMenuChoiceData*>(data);
            heard.push_back({eventId, c->code, c->index, c->menu});
        } else {
            // Other events may come without data, in which case the code is recorded as 0.
            heard.push_back({eventId, data != nullptr ? data->code : 0, -1, nullptr});
        }
        return false;
    }
    std::vector<Heard> heard;
};

// A menu control in a form of a form manager; without a font every row is 12 pixels high.
struct MenuForm {
    // The menu's resting place is 10,10 to 110,60, which the tests expect back after closing.
    // Setting font id 0 replaces the default font and gives the fixed row height that the expected
    // numbers rest on.
    explicit MenuForm(int32_t w = 300, int32_t h = 200) : host(w, h) {
        menu = new PopupMenu;
        menu->id = 7;
        menu->rect = {10, 10, 110, 60};
        menu->setFontId(0);
        host.form.addControl(menu);
        menu->addListener(&listener);
    }
    // PopupMenu::current is shared by all menus. A menu left open by a test would stay there after
    // its form is gone, so it is closed here, before the members are destroyed.
    ~MenuForm() { PopupMenu::closeCurrentPopup(); }
    // The values start at 100, so a test that mixes up an entry's index and its value fails.
    void fill(int n) {
        for (int i = 0; i < n; ++i)
            menu->addItemString("entry " + std::to_string(i), nullptr, 100 + i);
    }
    bool wheel(int32_t x, int32_t y, int32_t delta, uint32_t modifiers = 0) {
        UIA::MouseEventData m = TESTS::mouseAt(x, y, delta, 1);
        m.modifiers = modifiers;
        return host.manager.handleEvent(UIA::EventId::mouseWheel, &m);
    }
    // Seven timer events of the menu (one every second form tick).
    void outlastSuppression() { host.tick(2 * PopupMenu::releaseSuppressTicks); }
    // A point in form coordinates, usable for sub-menus too. scrollOffset is zero or negative and
    // so moves rows up. For a menu opened at 20,20 the content starts at 24, and the centre of row
    // 1 is 24 + 0 + 12 + 6 = 42.
    Point rowCentre(const PopupMenu& m, int32_t row) const {
        return {(m.contentRect.left + m.contentRect.right) / 2,
                m.contentRect.top + m.scrollOffset + m.heightAbove(row) + m.entryHeight(row) / 2};
    }

    TESTS::MenuHost host;
    PopupMenu* menu = nullptr;
    MenuListener listener;
};

// -1 for minimumWidth or maximumHeight sets no limit. popup is the expected rectangle after
// fitting.
struct PlacementCase {
    const char* name;
    Size host;
    Point at;
    int entries;
    int32_t minimumWidth;
    int32_t maximumHeight;
    GP::Rect popup;
    bool scrollBar;
};

TEST(PopupMenuTest, PlacingKeepsThePopupInsideTheHostAndAddsAScrollBarOnce) {
    // Rows of 12 without a font; width = text 0 + shadow 1 + 2 margins of 4 = 9, +16 with a bar.
    const PlacementCase cases[] = {
        {"fits", {300, 200}, {10, 10}, 3, -1, -1, {10, 10, 19, 55}, false},
        {"right edge", {300, 200}, {295, 10}, 3, -1, -1, {291, 10, 300, 55}, false},
        {"bottom edge", {300, 200}, {10, 180}, 3, -1, -1, {10, 155, 19, 200}, false},
        {"taller than the host", {300, 200}, {0, 0}, 20, -1, -1, {0, 0, 25, 200}, true},
        {"taller at the bottom", {300, 200}, {40, 150}, 20, -1, -1, {40, 0, 65, 200}, true},
        {"maximum height", {300, 200}, {10, 10}, 3, -1, 30, {10, 10, 35, 40}, true},
        {"wider and taller than a small host", {100, 40}, {5, 5}, 3, 150, -1, {0, 0, 100, 40}, true},
    };
    // Three rows need 36 + 4 + 5 = 45 pixels. Opened at 180 they would end at 225, so the popup
    // moves up to 155. Twenty rows need 249, more than the host's 200: the popup then takes the
    // full height and grows from 9 to 25 in width for the bar, which is added a single time.
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuForm f(c.host.width, c.host.height);
        f.fill(c.entries);
        f.menu->minimumWidth = c.minimumWidth;
        f.menu->maximumHeight = c.maximumHeight;
        f.menu->open(c.at, nullptr, false, false);
        EXPECT_EQ(f.menu->popupRect, c.popup);
        EXPECT_EQ(f.menu->scrollBarShown, c.scrollBar);
        EXPECT_EQ(f.menu->rect, c.popup) << "the root covers its popup";
        const GP::Rect& p = c.popup;
        // A track of 12 pixels and a gap of 4 between the rows and the track.
        const int32_t bar = c.scrollBar ? 12 + 4 : 0;
        EXPECT_EQ(f.menu->contentRect, (GP::Rect{p.left + 4, p.top + 4, p.right - 4 - bar, p.bottom - 5}));
        EXPECT_EQ(f.menu->scrollOffset, 0);
    }
}

TEST(PopupMenuTest, TheWheelScrollsRowsShownHeightsAndAddsUpSmallDeltas) {
    MenuForm f;
    f.fill(20); // 240 pixels of rows, 191 shown
    f.menu->open({0, 0}, nullptr, false, true);
    const int32_t shown = f.menu->contentRect.bottom - f.menu->contentRect.top;
    ASSERT_EQ(shown, 191);
    // 191 - 240 = -49, the offset at which the last row touches the bottom of the content.
    const int32_t lowest = shown - 240;

    EXPECT_TRUE(f.wheel(5, 5, -120));
    EXPECT_EQ(f.menu->scrollOffset, -12) << "one notch, one row";
    EXPECT_TRUE(f.wheel(5, 5, 120));
    EXPECT_EQ(f.menu->scrollOffset, 0);
    EXPECT_TRUE(f.wheel(5, 5, 120));
    EXPECT_EQ(f.menu->scrollOffset, 0) << "never above the rest position";

    // Each step is worth 1.2 pixels. The part that does not make a whole pixel is kept in
    // wheelRemainder, since without it ten steps would move 10 pixels instead of 12.
    for (int i = 0; i < 10; ++i) {
        const int32_t before = f.menu->scrollOffset;
        f.wheel(5, 5, -12);
        EXPECT_LE(before - f.menu->scrollOffset, 2) << "a tenth of a notch moves a pixel or so";
    }
    EXPECT_EQ(f.menu->scrollOffset, -12) << "ten tenths of a notch make a row";

    // The step is now the 191 pixels shown, more than the 49 there are to scroll, so one notch
    // reaches the end from -12 and, further down, from 0 as well.
    EXPECT_TRUE(f.wheel(5, 5, -120, 0x20000000));
    EXPECT_EQ(f.menu->scrollOffset, lowest) << "Ctrl: a shown height, stopped at the last row";
    f.menu->scrollTo(0);
    // Clears what earlier wheel events left over, so that the next one starts from nothing.
    f.menu->wheelRemainder = 0;
    f.wheel(5, 5, -120, 0x20000000);
    EXPECT_EQ(f.menu->scrollOffset, lowest);
}

TEST(PopupMenuTest, DraggingTheThumbMovesTheRowsTheSameWay) {
    MenuForm f;
    f.fill(40); // 480 of rows over 191 shown
    f.menu->open({0, 0}, nullptr, false, true);
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(300, 200, false));
    // The thumb's rectangle is set while drawing. Before the first draw there would be nothing to
    // take hold of.
    f.menu->draw(picture); // lays out track and thumb
    const GP::Rect thumb = f.menu->thumbRect;
    ASSERT_FALSE(thumb.isEmpty());
    const int32_t x = (thumb.left + thumb.right) / 2, y = thumb.top + 1;
    f.host.mouse(UIA::EventId::mouseButton, x, y, 1);
    EXPECT_TRUE(f.menu->dragging);
    f.host.move(x, y + 20);
    const int32_t shown = f.menu->contentRect.bottom - f.menu->contentRect.top;
    // 20 pixels of thumb give -20 * 480 / 191 = -50, with one pixel allowed for rounding.
    EXPECT_NEAR(f.menu->scrollOffset, -20 * 480 / shown, 1) << "thumb down: rows up, by the ratio";
    f.host.move(x, y + 1000);
    // Far past the track the offset stops at 191 - 480 = -289, and far above it at 0, while the
    // drag goes on.
    EXPECT_EQ(f.menu->scrollOffset, shown - 480);
    f.host.move(x, y - 1000);
    EXPECT_EQ(f.menu->scrollOffset, 0);
    f.host.mouse(UIA::EventId::mouseButton, x, y, 2);
    EXPECT_FALSE(f.menu->dragging);
    EXPECT_TRUE(f.menu->isOpen()) << "ending a drag chooses nothing";
    EXPECT_TRUE(f.listener.heard.empty());
}

TEST(PopupMenuTest, AQuickClickLeavesTheMenuOpenAndALaterReleaseOutsideClosesIt) {
    MenuForm f;
    f.fill(3);
    f.menu->addSeparator();
    f.menu->addItem("last", nullptr, 9);
    // Without a font the popup would be only 9 pixels wide. The minimum width gives the pointer
    // real rows to hit.
    f.menu->minimumWidth = 80;
    // Open mode 1: the right button opens.
    EXPECT_FALSE(f.host.mouse(UIA::EventId::mouseButton, 20, 20, 1, 1)) << "the left button does not";
    EXPECT_FALSE(f.menu->isOpen());
    EXPECT_TRUE(f.host.mouse(UIA::EventId::mouseButton, 20, 20, 1, 2));
    ASSERT_TRUE(f.menu->isOpen());
    EXPECT_EQ(PopupMenu::current, f.menu);
    EXPECT_EQ(f.host.form.captureControl, f.menu);
    // 13 ticks, one short of the 14 that outlastSuppression runs, so the release that follows
    // still counts as part of the opening click.
    f.host.tick(2 * PopupMenu::releaseSuppressTicks - 1);
    EXPECT_TRUE(f.host.mouse(UIA::EventId::mouseButton, 20, 20, 2, 2));
    EXPECT_TRUE(f.menu->isOpen()) << "the opening click's release is swallowed";
    EXPECT_TRUE(f.listener.heard.empty());

    f.host.tick(2);
    // A release on the separator keeps the menu open and sends nothing.
    const Point separator = f.rowCentre(*f.menu, 3);
    // The suppression is over by now, so it is the separator itself that keeps this release from
    // choosing or closing.
    EXPECT_TRUE(f.host.mouse(UIA::EventId::mouseButton, separator.x, separator.y, 2, 2));
    EXPECT_TRUE(f.menu->isOpen());
    EXPECT_TRUE(f.listener.heard.empty());

    // This point is outside the popup, so the release closes the menu. A single event follows and
    // no choice is reported.
    EXPECT_TRUE(f.host.mouse(UIA::EventId::mouseButton, 250, 150, 2, 2));
    EXPECT_FALSE(f.menu->isOpen());
    EXPECT_EQ(PopupMenu::current, nullptr);
    EXPECT_EQ(f.host.form.captureControl, nullptr);
    EXPECT_EQ(f.listener.heard, (std::vector<Heard>{{100101, 1000, -1, nullptr}}));
    // While open, the menu's rect is that of its popup. Closing has to restore the old one, or the
    // control would stay where the popup was.
    EXPECT_EQ(f.menu->rect, (GP::Rect{10, 10, 110, 60})) << "the control is back where it was";
    EXPECT_EQ(f.menu->selectedIndex, -1);
}

TEST(PopupMenuTest, AReleaseOnAnEntryChoosesItAndTheEndOfTheCaptureDismisses) {
    MenuForm f;
    f.fill(3);
    f.menu->minimumWidth = 80;
    f.host.mouse(UIA::EventId::mouseButton, 20, 20, 1, 2);
    f.outlastSuppression();
    const Point row1 = f.rowCentre(*f.menu, 1);
    f.host.move(row1.x, row1.y);
    EXPECT_EQ(f.menu->highlightedIndex, 1);
    EXPECT_EQ(PopupMenu::hovered, f.menu);
    f.host.mouse(UIA::EventId::mouseButton, row1.x, row1.y, 2, 2);
    // The choice is reported first and the closing second. Listeners therefore hear of the choice
    // before they hear that the menu is gone.
    EXPECT_EQ(f.listener.heard, (std::vector<Heard>{{100001, 1000, 1, f.menu}, {100101, 1000, -1, nullptr}}));
    EXPECT_FALSE(f.menu->isOpen());
    EXPECT_EQ(f.menu->selectedIndex, 1);
    EXPECT_EQ(f.menu->item(1)->value, 101);

    // Reopened, the highlight starts at the choice; the form ending the capture closes it.
    f.listener.heard.clear();
    f.menu->open({20, 20}, nullptr, false, true);
    // selectedIndex survives closing and gives the highlight its first row, before the pointer has
    // moved.
    EXPECT_EQ(f.menu->highlightedIndex, 1);
    UIA::EventData none;
    EXPECT_TRUE(f.menu->handleEvent(ControlEvent::changed, &none));
    EXPECT_FALSE(f.menu->isOpen());
    // Closing in this way reports no choice. The code is 100001, the id of the event just handled,
    // where a mouse release gives 1000.
    EXPECT_EQ(f.listener.heard, (std::vector<Heard>{{100101, 100001, -1, nullptr}}));
}

TEST(PopupMenuTest, ChoosingTogglesCheckMarksAndSelectsOnlyTheHoldingMenu) {
    MenuForm f;
    f.fill(2);
    ASSERT_TRUE(f.menu->setItemCheck(0, 2));
    auto* sub = new PopupMenu;
    sub->addItem("deep 0", "D0", 500);
    sub->addItem("deep 1", nullptr, 501);
    const int32_t holder = f.menu->addItem("more", nullptr, 3);
    ASSERT_TRUE(f.menu->attachSubMenu(holder, sub));
    EXPECT_EQ(sub->parentMenu, f.menu);
    // The search covers only a menu's own entries. A value inside a sub-menu has to be looked up
    // in that sub-menu.
    EXPECT_EQ(f.menu->indexOfValue(501), -1) << "values of sub-menus are not the menu's";
    EXPECT_EQ(sub->indexOfValue(501), 1);
    EXPECT_EQ(f.menu->indexOfValue(3), holder);
    // An index outside the entries is refused with false and changes nothing.
    EXPECT_FALSE(f.menu->setItemCheck(9, 1));
    EXPECT_FALSE(f.menu->attachSubMenu(-1, nullptr));

    // Check 2 -> 1 -> 2.
    EXPECT_TRUE(f.menu->chooseEntry(f.menu, 0, 1000, nullptr));
    EXPECT_EQ(f.menu->item(0)->check, 1);
    EXPECT_TRUE(f.menu->chooseEntry(f.menu, 0, 1000, nullptr));
    EXPECT_EQ(f.menu->item(0)->check, 2);
    EXPECT_FALSE(f.menu->chooseEntry(f.menu, holder, 1000, nullptr)) << "a sub-menu entry is no choice";
    EXPECT_FALSE(f.menu->chosen);
    // The menu has entries 0 to 2, so index 3 is the first one past the end.
    EXPECT_FALSE(f.menu->chooseEntry(f.menu, 3, 1000, nullptr));

    // Through the pointer: the sub-menu opens beside its entry; its choice reaches the root's listeners.
    f.listener.heard.clear();
    f.menu->minimumWidth = 80;
    f.host.mouse(UIA::EventId::mouseButton, 20, 20, 1, 2);
    f.outlastSuppression();
    const Point more = f.rowCentre(*f.menu, holder);
    f.host.move(more.x, more.y);
    ASSERT_TRUE(sub->isOpen());
    // One column stays free between the two popups. The sub-menu's frame starts level with the top
    // of its entry: the margin of 4 plus two rows of 12.
    EXPECT_EQ(sub->popupRect.left, f.menu->popupRect.right + 1);
    EXPECT_EQ(sub->popupRect.top, f.menu->popupRect.top + 4 + 2 * 12);
    // The root has to cover the sub-menu as well, since pointer events for the whole tree come in
    // through it.
    EXPECT_EQ(f.menu->rect.right, sub->popupRect.right) << "the root covers the open tree";
    const Point deep = f.rowCentre(*sub, 1);
    f.host.move(deep.x, deep.y);
    EXPECT_EQ(PopupMenu::hovered, sub);
    EXPECT_EQ(sub->highlightedIndex, 1);
    f.host.mouse(UIA::EventId::mouseButton, deep.x, deep.y, 2, 2);
    // The sub-menu has no listener of its own. The root's listener gets the event, with the
    // sub-menu and the index inside it, so a listener must look at the menu before using the
    // index.
    EXPECT_EQ(f.listener.heard, (std::vector<Heard>{{100001, 1000, 1, sub}, {100101, 1000, -1, nullptr}}));
    EXPECT_EQ(sub->selectedIndex, 1);
    // After a choice only one menu of the tree has a selection, so the old choice of another menu
    // cannot be mistaken for the new one.
    EXPECT_EQ(f.menu->selectedIndex, -1) << "every other menu of the tree loses its selection";
    EXPECT_FALSE(sub->isOpen());
    EXPECT_FALSE(f.menu->isOpen());
}

TEST(PopupMenuTest, MovingToAnotherEntryClosesTheSubMenuAndHintsComeFromTheHoveredEntry) {
    MenuForm f;
    f.fill(3);
    f.menu->item(0)->hint = "first hint";
    auto* sub = new PopupMenu;
    sub->addItem("deep", nullptr, 1);
    f.menu->attachSubMenu(2, sub);
    f.menu->minimumWidth = 80;
    f.menu->open({20, 20}, nullptr, false, true);
    const Point two = f.rowCentre(*f.menu, 2), zero = f.rowCentre(*f.menu, 0);
    f.host.move(two.x, two.y);
    ASSERT_TRUE(sub->isOpen());
    // False because the highlight and the open sub-menu stay as they are.
    EXPECT_FALSE(f.host.move(two.x + 1, two.y)) << "the same row again changes nothing";
    f.host.move(zero.x, zero.y);
    EXPECT_FALSE(sub->isOpen());
    EXPECT_TRUE(f.menu->isOpen());
    HintQueryEventData query;
    query.x = zero.x;
    query.y = zero.y;
    // The caller fills in the position and the menu fills in the text. True means that there is a
    // hint to show.
    EXPECT_TRUE(f.menu->handleEvent(ControlEvent::hintQuery, &query));
    EXPECT_EQ(query.text, "first hint");
    const Point one = f.rowCentre(*f.menu, 1);
    f.host.move(one.x, one.y);
    HintQueryEventData none;
    EXPECT_FALSE(f.menu->handleEvent(ControlEvent::hintQuery, &none)) << "an entry without a hint";
}

TEST(PopupMenuTest, MeasuringUsesTheRootFontWithMarkAndCheckColumns) {
    MenuForm f;
    const uint32_t fontId = TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12));
    f.menu->setFontId(static_cast<int32_t>(fontId));
    Font* font = f.menu->font.get();
    ASSERT_NE(font, nullptr);
    f.menu->addItem("Short", nullptr, 1);
    f.menu->addItem("A much longer entry", nullptr, 2);
    int32_t w = 0, h = 0;
    const int32_t row = f.menu->measure(w, h);
    // A row is the font's line height plus 2, plus twice the text inset, which is still 0 here.
    EXPECT_EQ(row, font->lineHeight() + 2);
    EXPECT_EQ(h, 2 * row);
    EXPECT_EQ(w, font->textWidth("A much longer entry", 19));
    f.menu->setItemCheck(0, 2);
    auto* sub = new PopupMenu;
    sub->addItem("x", nullptr, 0);
    f.menu->attachSubMenu(1, sub);
    f.menu->textInset = 2;
    f.menu->addSeparator();
    f.menu->measure(w, h);
    // Added to the widest text: the arrow column of 4 with 3 on each side, the inset of 2 on both
    // sides, and the check column of 5 with a gap of 3, together 22. One entry with a check or a
    // sub-menu is enough to widen all rows.
    EXPECT_EQ(w, font->textWidth("A much longer entry", 19) + 2 * 3 + 4 + 2 * 2 + 3 + 5);
    // Two rows, each now 4 higher because of the inset, and 3 for the separator.
    EXPECT_EQ(h, 2 * (font->lineHeight() + 4 + 2) + 3);
    // The sub-menu takes the line height from the root but keeps its own inset. The root's inset
    // of 2 * 2 is therefore taken off and the sub-menu's own added.
    EXPECT_EQ(sub->rowHeight(), f.menu->rowHeight() - 4 + 2 * sub->textInset)
        << "sub-menus use the root's font";

    PopupMenu empty;
    empty.textInset = 3;
    empty.measure(w, h);
    // Without entries only the inset on both sides is left, 2 * 3.
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 0);
}

TEST(PopupMenuTest, DrawingPaintsFrameShadowRowsAndMarks) {
    MenuForm f;
    f.menu->backgroundColour = 0xFF808080;
    f.menu->highlightColour = 0xFFFFFFFF;
    f.menu->shadowColour = 0xFF101010;
    f.menu->lineColour = 0xFF00FF00;
    f.menu->addItem("checked", nullptr, 0);
    f.menu->setItemCheck(0, 1);
    f.menu->addSeparator();
    auto* sub = new PopupMenu;
    sub->addItem("x", nullptr, 0);
    f.menu->addItem("sub", nullptr, 1);
    f.menu->attachSubMenu(2, sub);
    f.menu->minimumWidth = 60;
    f.menu->open({20, 30}, nullptr, false, false);
    // Set directly, so that no pointer movement opens the sub-menu and the picture holds one popup
    // only.
    f.menu->highlightedIndex = 2;
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(300, 200, false));
    // A colour the menu does not use, so each pixel left unpainted can be told from a painted one.
    picture.fill(0xFF0000FF);
    f.menu->draw(picture);
    // The saved picture is for looking at; the checks below read the pixels in memory.
    const char* tmp = std::getenv("OV_TEST_TMP");
    TESTS::savePng(picture, std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-popup-menu.png");
    const GP::Rect& r = f.menu->popupRect;
    const GP::Rect& c = f.menu->contentRect;
    auto at = [&](int32_t x, int32_t y) { return TESTS::pixel(picture, x, y); };
    EXPECT_EQ(at(r.left, r.top), 0xFF0000FFu) << "open corner";
    EXPECT_EQ(at(r.left + 1, r.top), 0xFF808080u);
    EXPECT_EQ(at(r.left, r.top + 1), 0xFF808080u);
    EXPECT_EQ(at(r.right - 1, r.top), 0xFF0000FFu) << "the shadow starts a line lower";
    // The shadow is one column at the right and one line at the bottom, each starting a pixel in
    // from the frame's corner. Their common corner stays open too.
    EXPECT_EQ(at(r.right - 1, r.top + 1), 0xFF101010u);
    EXPECT_EQ(at(r.left + 1, r.bottom - 1), 0xFF101010u);
    EXPECT_EQ(at(r.left, r.bottom - 1), 0xFF0000FFu);
    EXPECT_EQ(at(r.right - 1, r.bottom - 1), 0xFF0000FFu) << "outer corner of the shadow";
    // Row 1 is a separator line one pixel below its top, across the content.
    const int32_t sepTop = c.top + 12;
    EXPECT_EQ(at(c.left, sepTop + 1), 0xFF00FF00u);
    EXPECT_EQ(at(c.right - 1, sepTop + 1), 0xFF00FF00u);
    EXPECT_EQ(at(c.left, sepTop), 0xFF808080u);
    // Marks: vertical runs of line colour per column, centred on their rows.
    auto run = [&](int32_t x, int32_t top, int32_t h) {
        int32_t n = 0, first = -1;
        for (int32_t y = top; y < top + h; ++y)
            if (at(x, y) == 0xFF00FF00u) {
                if (first < 0) first = y;
                ++n;
            }
        return std::pair{n, first - top};
    };
    // Heights of the five columns of the check mark. The middle one is 5 high and starts (12 - 5)
    // / 2 = 3 pixels below the row's top, rounded down.
    const int32_t diamond[5] = {1, 3, 5, 3, 1};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(run(c.left + k, c.top, 12), (std::pair{diamond[k], (12 - diamond[k]) / 2})) << k;
    // Row 0 takes 12 pixels and the separator 3.
    const int32_t subTop = c.top + 12 + 3;
    // The arrow narrows towards the right and ends 3 pixels before the edge of the content. Its
    // first column is 7 high and starts 2 pixels down.
    const int32_t arrow[4] = {7, 5, 3, 1};
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(run(c.right - 3 - 4 + k, subTop, 12), (std::pair{arrow[k], (12 - arrow[k]) / 2})) << k;
    // Ten pixels in lies between the check mark and the arrow, where without a font only the row's
    // background is drawn.
    EXPECT_EQ(at(c.left + 10, subTop + 1), 0xFFFFFFFFu) << "the highlighted row";
    EXPECT_EQ(at(c.left + 10, c.top + 1), 0xFF808080u);
}

// The product's menu colour carries an alpha below 0xFF; what lies under the open menu (a form's white
// text) must not show through its rows.
TEST(PopupMenuTest, ATranslucentBackgroundColourIsDrawnOpaqueOverWhatLiesBelow) {
    MenuForm f;
    // The alpha is 0xF2. Blending with it would let a little of the stripes through.
    f.menu->backgroundColour = 0xF2CED4DC;
    f.menu->addItem("first", nullptr, 0);
    f.menu->addItem("second", nullptr, 1);
    f.menu->open({20, 30}, nullptr, false, false);
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(300, 200, false));
    picture.fill(0xFF202830);
    // White stripes below the menu, as a header's text would be.
    for (int32_t y = 0; y < 200; y += 3)
        picture.fillRect(0, y, 300, 1, 0xFFFFFFFF);
    f.menu->draw(picture);
    const GP::Rect& c = f.menu->contentRect;
    // A set, so that a single row of pixels with another shade adds a second colour and fails the
    // comparison. The 24 pixels cover both rows and cross several stripes.
    std::set<uint32_t> body;
    for (int32_t y = c.top; y < c.top + 24; ++y)
        body.insert(TESTS::pixel(picture, c.right - 2, y));
    EXPECT_EQ(body, std::set<uint32_t>{0xFFCED4DCu}) << "the stripes show through the rows' empty ends";
}

TEST(PopupMenuTest, TheHighlightedRowUsesTheFontsHighlightedStyleOnlyWhenAsked) {
    // Black text; the highlighted style: white text on 0xFF3050A0.
    const uint32_t fontId = TESTS::registerBytes(
        "FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000, 0xFFFFFFFF, 0xFF3050A0));
    for (const bool styled : {false, true}) {
        SCOPED_TRACE(styled);
        MenuForm f;
        f.menu->setFontId(static_cast<int32_t>(fontId));
        f.menu->highlightColour = 0xFFC0C0C0;
        f.menu->setHighlightTextStyle(styled);
        f.menu->addItem("MMMM", nullptr, 0);
        f.menu->addItem("MMMM", nullptr, 1);
        f.menu->open({10, 10}, nullptr, false, false);
        f.menu->highlightedIndex = 1;
        UIA::Picture picture;
        ASSERT_TRUE(picture.resize(300, 200, false));
        picture.fill(0xFF0000FF);
        f.menu->draw(picture);
        // Pixels of a row whose channels all lie within 0x30 of the colour's (glyph edges are blended).
        auto count = [&](int32_t row, uint32_t colour) {
            // Compares the three colour channels and leaves out alpha, because the shift stops at
            // 16.
            auto near = [](uint32_t a, uint32_t b) {
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d =
                        static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                    if (d < -0x30 || d > 0x30) return false;
                }
                return true;
            };
            int32_t n = 0;
            const GP::Rect& c = f.menu->contentRect;
            // No scroll offset is added here, as both rows fit and the menu is not scrolled.
            const int32_t top = c.top + f.menu->heightAbove(row);
            for (int32_t y = top; y < top + f.menu->entryHeight(row); ++y)
                for (int32_t x = c.left; x < c.right; ++x)
                    if (near(TESTS::pixel(picture, x, y), colour)) ++n;
            return n;
        };
        EXPECT_GT(count(0, 0xFF000000), 10) << "a plain row: dark ink";
        // The highlight colour's channels are 0xC0, which is 0x3F away from white and so outside
        // the tolerance of 0x30. The same count on the highlighted row is therefore not upset by
        // its background.
        EXPECT_EQ(count(0, 0xFFFFFFFF), 0);
        if (styled) {
            EXPECT_GT(count(1, 0xFFFFFFFF), 10) << "highlighted style: white ink";
            // The background comes from the font's style here, in place of the menu's
            // highlightColour. Its weakest channels lie within 0x30 of black but 0x50 and 0xA0 do
            // not, so it is not counted as dark ink below.
            EXPECT_GT(count(1, 0xFF3050A0), 10) << "on the style's background";
            EXPECT_EQ(count(1, 0xFF000000), 0);
        } else {
            EXPECT_GT(count(1, 0xFF000000), 10) << "plain ink on the highlight colour";
            EXPECT_EQ(count(1, 0xFFFFFFFF), 0);
        }
    }
}

TEST(PopupMenuTest, TheScrollBarsThumbFollowsTheOffset) {
    MenuForm f;
    f.fill(40);
    f.menu->lineColour = 0xFF00FF00;
    f.menu->open({0, 0}, nullptr, false, false);
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(300, 200, false));
    f.menu->draw(picture);
    const GP::Rect track = f.menu->trackRect;
    // The track stands 4 pixels to the right of the rows, is 12 wide and as high as the content, 4
    // to 195.
    EXPECT_EQ(track, (GP::Rect{f.menu->contentRect.right + 4, 4, f.menu->contentRect.right + 16, 195}));
    EXPECT_EQ(TESTS::pixel(picture, track.left, track.top), TESTS::pixel(picture, track.left - 1, track.top))
        << "outline corners left out";
    EXPECT_EQ(TESTS::pixel(picture, track.left + 1, track.top), 0xFF00FF00u);
    const int32_t innerHeight = track.bottom - track.top - 4;
    const GP::Rect top = f.menu->thumbRect;
    EXPECT_EQ(top.top, track.top + 2);
    // The thumb takes the same share of the inner track as that track's height has of all rows:
    // 187 * 187 / 480 = 72 pixels.
    EXPECT_EQ(top.bottom - top.top, innerHeight * innerHeight / 480);
    // Far below the last row, so the offset stops at the lowest allowed one. The picture must be
    // drawn again before thumbRect follows.
    f.menu->scrollTo(-10000);
    f.menu->draw(picture);
    EXPECT_EQ(f.menu->thumbRect.bottom, track.bottom - 2) << "at the end the thumb reaches the bottom";
}

// Mode and button numbers do not match: mode 1 answers to button 2, the right one, and mode 2 to
// button 1, the left one. Mode 3 takes both and mode 0 neither.
TEST(PopupMenuTest, OpenModesChooseTheButtonThatOpens) {
    struct Case {
        int32_t mode;
        int32_t button;
        bool opens;
    } cases[] = {
        {0, 1, false}, {0, 2, false}, {1, 1, false}, {1, 2, true},
        {2, 1, true},  {2, 2, false}, {3, 1, true},  {3, 2, true},
    };
    for (const Case& c : cases) {
        // A new form for each case, so a menu opened by one case cannot take the press of the
        // next.
        MenuForm f;
        f.fill(2);
        f.menu->openMode = c.mode;
        // A press that does not open the menu is also reported as not handled.
        EXPECT_EQ(f.host.mouse(UIA::EventId::mouseButton, 30, 30, 1, c.button), c.opens)
            << c.mode << " " << c.button;
        EXPECT_EQ(f.menu->isOpen(), c.opens) << c.mode << " " << c.button;
    }
}

TEST(PopupMenuTest, OpeningAndClosingRepaintOnlyThePopupArea) {
    MenuForm f;
    f.fill(3);
    f.menu->minimumWidth = 50;
    // Adding the menu has marked areas already. They are cleared so that the region holds only
    // what opening adds.
    f.host.form.clearDirty();
    f.menu->open({100, 80}, nullptr, false, false);
    GP::Region dirty;
    ASSERT_TRUE(f.host.form.getDirtyRegion(dirty));
    const GP::Rect saved = f.menu->savedRect();
    const GP::Rect& p = f.menu->popupRect;
    // The smallest rectangle around the control's resting place, 10,10 to 110,60, and the popup,
    // which starts at 100,80 and is 45 high. It runs from 10,10 down to 125. The copy is made
    // while the menu is open, for use again after closing.
    const GP::Rect expected{std::min(saved.left, p.left), std::min(saved.top, p.top),
                            std::max(saved.right, p.right), std::max(saved.bottom, p.bottom)};
    EXPECT_EQ(dirty.getBounds(), expected);
    f.host.form.clearDirty();
    PopupMenu::closeCurrentPopup();
    GP::Region after;
    ASSERT_TRUE(f.host.form.getDirtyRegion(after));
    // Closing needs the same area: the popup has to disappear and the control returns to its old
    // place.
    EXPECT_EQ(after.getBounds(), expected);
}

TEST(PopupMenuTest, AMenuOpeningInAnotherWindowClosesTheOpenTreeWhenAsked) {
    // The defaults are shared by the whole process. The checks below do not stop the test when
    // they fail, so the copy is put back at the end in any case.
    const PopupMenuDefaults kept = popupMenuDefaults();
    for (const bool closeOthers : {false, true}) {
        SCOPED_TRACE(closeOthers);
        popupMenuDefaults().closePopupsOfOtherWindows = closeOthers;
        MenuForm first, second;
        first.fill(2);
        second.fill(2);
        first.menu->open({20, 20}, nullptr, false, true);
        second.menu->open({20, 20}, nullptr, false, true);
        EXPECT_EQ(first.menu->isOpen(), !closeOthers);
        EXPECT_TRUE(second.menu->isOpen());
        EXPECT_EQ(PopupMenu::current, closeOthers ? second.menu : first.menu)
            << "without the flag the open tree stays the current one";
        PopupMenu::closeCurrentPopup();
        // Without the flag both menus are open and only the first is current, so closing the
        // current one does not reach the second.
        second.menu->close(true);
    }
    popupMenuDefaults() = kept;
}

// The bytes of a plain control, which come first in a menu's record. The call names
// Control::writeToResource so that no override in a derived class adds anything. The rect serves
// to check that this part is read back.
Bytes baseRecord() {
    GenericControl control;
    control.rect = {1, 2, 101, 102};
    WriteStream out;
    EXPECT_TRUE(control.Control::writeToResource(out));
    return Bytes{}.raw(out.bytes());
}

TEST(PopupMenuTest, TheRecordShowsKeysUntranslatedWritesShownTextsAnd64BitValuesAsZero) {
    PopupMenu menu;
    // After the plain control come the version 1 and the number of entries. An entry starts with a
    // byte: 0 is followed by a text and a 32-bit value, 1 is a separator with nothing after it.
    ReadStream in(baseRecord()
                      .u32(1)
                      .u32(3)
                      .u8(0)
                      .text("No such key here")
                      .i32(42)
                      .u8(1)
                      .u8(0)
                      .text("Two")
                      .i32(-5)
                      .data);
    ASSERT_TRUE(menu.readFromResource(in));
    ASSERT_EQ(menu.itemCount(), 3);
    EXPECT_EQ(menu.item(0)->text, "No such key here");
    EXPECT_EQ(menu.item(0)->value, 42);
    EXPECT_TRUE(menu.item(0)->buttonText.empty());
    EXPECT_TRUE(menu.item(1)->separator);
    EXPECT_EQ(menu.item(2)->value, -5);
    EXPECT_EQ(menu.rect, (GP::Rect{1, 2, 101, 102}));

    menu.addItem64("big", nullptr, int64_t{1} << 40);
    auto* sub = new PopupMenu;
    sub->addItem("hidden", nullptr, 1);
    // Sub-menus are not part of the record. The expected bytes for entry 0 are the same as if none
    // were attached.
    menu.attachSubMenu(0, sub);
    WriteStream out;
    ASSERT_TRUE(menu.writeToResource(out));
    EXPECT_EQ(out.bytes(), baseRecord()
                               .u32(1)
                               .u32(4)
                               .u8(0)
                               .text("No such key here")
                               .i32(42)
                               .u8(1)
                               .u8(0)
                               .text("Two")
                               .i32(-5)
                               .u8(0)
                               .text("big")
                               .i32(0)
                               .data);

    // A record cut short fails; what was read before stays.
    PopupMenu cut;
    // Taking off two bytes cuts into the value of the second entry. An entry is added only once it
    // has been read completely, so "kept" stays and "lost" does not appear.
    const std::string whole = baseRecord().u32(1).u32(2).u8(0).text("kept").i32(1).u8(0).text("lost").data;
    ReadStream part(whole.substr(0, whole.size() - 2));
    EXPECT_FALSE(cut.readFromResource(part));
    ASSERT_EQ(cut.itemCount(), 1);
    EXPECT_EQ(cut.item(0)->text, "kept");
}

TEST(PopupMenuDeathTest, AVersionTwoRecordEndsTheProcess) {
    // The block runs in a child process, so the exit does not end the other tests. The text is
    // matched against what the child writes to its error output.
    EXPECT_EXIT(
        {
            PopupMenu menu;
            ReadStream in(baseRecord().u32(2).u32(0).data);
            menu.readFromResource(in);
        },
        ::testing::ExitedWithCode(1), "Invalid PopupMenu control resource version!");
}

TEST(PopupMenuTest, DefaultsGoToNewMenus) {
    const PopupMenuDefaults kept = popupMenuDefaults();
    // A menu copies the defaults when it is constructed, so the later changes do not reach this
    // one.
    PopupMenu before;
    EXPECT_EQ(before.fontId, kept.fontId);
    applyApplicationPopupMenuDefaults();
    PopupMenu after;
    EXPECT_EQ(after.fontId, 19);
    EXPECT_EQ(after.backgroundColour, 0xF2CED4DCu);
    EXPECT_EQ(after.highlightColour, 0xFFB0B0B0u);
    EXPECT_EQ(after.shadowColour, 0xFF003200u);
    EXPECT_EQ(after.lineColour, 0xFF003200u);
    EXPECT_TRUE(popupMenuDefaults().closePopupsOfOtherWindows);
    // The font comes first, then the four colours with the line colour last, then the switch for
    // the highlighted text style.
    setPopupMenuDefaults(5, 1, 2, 3, 4, true);
    PopupMenu third;
    EXPECT_EQ(third.fontId, 5);
    EXPECT_TRUE(third.highlightTextStyle);
    EXPECT_EQ(third.lineColour, 4u);
    EXPECT_EQ(before.fontId, kept.fontId) << "menus made before keep theirs";
    // Puts the old values back, as later tests in the same process would otherwise build their
    // menus with these.
    popupMenuDefaults() = kept;
}

TEST(PopupMenuTest, DetachingForgetsTheTimerAndTheOpenTree) {
    MenuForm f;
    f.fill(2);
    // -1 means that no suppression is running. Opening starts the count at 7 and each timer event
    // takes one off.
    EXPECT_EQ(f.menu->releaseSuppressCount, -1);
    f.menu->open({20, 20}, nullptr, false, true);
    EXPECT_EQ(f.menu->releaseSuppressCount, 7);
    f.host.tick(4);
    EXPECT_EQ(f.menu->releaseSuppressCount, 5) << "one timer event every second tick";
    // Removing the control hands it back without deleting it, which is why the test deletes it at
    // the end.
    f.host.form.removeControl(f.menu->id);
    EXPECT_EQ(PopupMenu::current, nullptr);
    EXPECT_EQ(f.menu->releaseSuppressCount, -1);
    // A subscription left behind would have the form send timer events to a deleted menu. In the
    // same way, current must be null by now because the destructor of MenuForm still closes the
    // current popup.
    EXPECT_TRUE(f.host.form.timerSubscriptions.empty());
    delete f.menu;
}

} // namespace
} // namespace OV::ZGL
