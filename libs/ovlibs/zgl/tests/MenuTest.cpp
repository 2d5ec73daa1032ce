// Popup menus at form level: the menu tree and its paths, opening in the overlay, the pointer's move
// threshold, the submenu delay, choosing, the keyboard, closing on a press outside, placement against the
// form's edges, the standard level's separators and triangle, and entries changed under an open level.
#include "MenuTestSupport.h"
#include "zgl/Core/src/Controls/StandardMenuControl_ZGL.h"

#include "framework/KeyCode_UIA.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using DETAIL::CommonMenuEntry;
using DETAIL::IndexPath;
using DETAIL::MenuEntry;
using DETAIL::SeparatorMenuEntry;
using DETAIL::SubMenuMenuEntry;
using TESTS::levelRect;
using TESTS::MenuHost;
using TESTS::MenuNote;
using TESTS::rowPoint;
namespace PE = PopupMenuEvent;
namespace KC = UIA::KeyCode;

// What a test entry is: c common, s submenu, - separator, d disabled common, i information line (enabled,
// not selectable).
MenuEntry* entryFor(char kind, const std::string& text) {
    // Only the listed characters are special: any other one, 'c' included, becomes a common entry.
    // 'd' and 'i' each clear one flag, and the tests tell them apart by it: a disabled entry can
    // still take the pointer's highlight, an information line cannot.
    switch (kind) {
    case 's':
        return new SubMenuMenuEntry(text);
    case '-':
        return new SeparatorMenuEntry;
    case 'd': {
        auto* e = new CommonMenuEntry(text);
        e->enabled = false;
        return e;
    }
    case 'i': {
        auto* e = new CommonMenuEntry(text);
        e->selectable = false;
        return e;
    }
    default:
        return new CommonMenuEntry(text);
    }
}

// Entries under the path, one per character of `kinds`.
void addEntries(PopupMenuControl& menu, const IndexPath& path, const std::string& kinds) {
    // Numbering restarts with each call, so every level has its own "Entry 0". The ASSERT returns
    // from this helper only; the calling test goes on after a failure.
    for (size_t i = 0; i < kinds.size(); ++i)
        ASSERT_TRUE(menu.addMenuEntry(path, entryFor(kinds[i], "Entry " + std::to_string(i))));
}

// Members are destroyed in reverse order: the recorder first, then the menu, then the host.
// TearDown therefore closes the cascade while all three still exist and the closing events can
// still be recorded.
class MenuTest : public testing::Test {
protected:
    void SetUp() override { menu.addListener(&recorder); }
    void TearDown() override { menu.closeAll(); }

    // Opens at the point, then moves the pointer there and past the threshold so that rows highlight.
    void openAndTrack(Point at) {
        // The first move only gives the popup a reference point; the second is 5 pixels away, 25
        // squared, and so reaches the threshold. Half a 10-pixel row also brings the pointer to
        // the edge of row 0, so tests move to the row they want before they check a highlight.
        menu.open(at, &host.manager);
        const Point p = rowPoint(menu, 0, 0);
        host.move(p.x, p.y);
        host.move(p.x, p.y + 5);
    }
    // Tells two kinds of nothing apart: -2 when no such level is open, -1 when the level is open
    // without a highlighted row.
    int32_t current(uint32_t levelIndex) const {
        const DETAIL::MenuList* l = menu.level(levelIndex);
        return l != nullptr ? l->menuRow : -2;
    }

    MenuHost host;
    PopupMenuControl menu;
    TESTS::MenuRecorder recorder;
};

TEST_F(MenuTest, TheTreeIsAddressedByPathsAndStalePathsFindNothing) {
    // The three characters become indices 0 to 2, so {1} names the submenu entry and the next call
    // puts two children below it.
    addEntries(menu, {}, "cs-");
    addEntries(menu, {1}, "cc");
    EXPECT_EQ(menu.childCount({}), 3u);
    EXPECT_EQ(menu.childCount({1}), 2u);
    EXPECT_EQ(menu.entryKind({0}), MenuEntry::Common);
    EXPECT_EQ(menu.entryKind({1}), MenuEntry::SubMenu);
    EXPECT_EQ(menu.entryKind({2}), MenuEntry::Separator);
    EXPECT_EQ(menu.entryAt({}), nullptr) << "the root has no entry";
    EXPECT_EQ(menu.nodeAt({1, 1})->depth, 2);
    const auto* separator = menu.entryAt({2});
    EXPECT_FALSE(separator->enabled);
    EXPECT_FALSE(separator->selectable);
    // Out of range anywhere along the path: nothing, no failure.
    for (const IndexPath& stale : {IndexPath{3}, IndexPath{1, 2}, IndexPath{0, 0}, IndexPath{9, 9, 9}}) {
        // Each path fails in a different place: {3} is one past the top level's last entry, {1, 2}
        // one past the submenu's two children, {0, 0} goes below a common entry without children,
        // and {9, 9, 9} fails at its first step. Kind 0 stands for no entry.
        EXPECT_EQ(menu.entryAt(stale), nullptr);
        EXPECT_EQ(menu.childCount(stale), 0u);
        EXPECT_EQ(menu.entryKind(stale), 0);
    }
    EXPECT_FALSE(menu.addMenuEntry({7}, new CommonMenuEntry("lost")));
    menu.removeAllMenuEntries();
    EXPECT_EQ(menu.childCount({}), 0u);
}

TEST_F(MenuTest, OpeningShowsTheTopLevelInTheOverlayAtThePoint) {
    addEntries(menu, {}, "ccc");
    menu.open({40, 30}, &host.manager);
    ASSERT_EQ(menu.openLevelCount(), 1u);
    EXPECT_TRUE(host.manager.overlay.shown);
    EXPECT_EQ(menu.owner, &host.manager.overlay);
    EXPECT_EQ(menu.id, 0xFFFABC);
    // The path in a level event is that of the entry the level belongs to, so the top level
    // reports an empty one.
    ASSERT_EQ(recorder.of(PE::levelOpened), (std::vector<MenuNote>{{PE::levelOpened, {}}}));
    EXPECT_EQ(recorder.openedLevels.front(), menu.level(0));
    // The host's form is 300 by 200, so three short rows at 40, 30 fit and the level stays exactly
    // where it was asked for.
    const GP::Rect r = levelRect(menu, 0);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(menu.level(0)->rowCount(), 3);
    EXPECT_EQ(menu.rect, r) << "the control is the bounding box of its levels";
    // Opening again closes the old cascade first.
    menu.open({60, 50}, &host.manager);
    // One level open and one close event together show that the second open replaced the first
    // cascade and did not stack on it.
    EXPECT_EQ(menu.openLevelCount(), 1u);
    EXPECT_EQ(recorder.of(PE::levelClosed).size(), 1u);
    EXPECT_EQ(levelRect(menu, 0).left, 60);
}

TEST_F(MenuTest, APointerThatRestsOrMovesLessThanFivePixelsHighlightsNothing) {
    addEntries(menu, {}, "ccc");
    menu.open({40, 30}, &host.manager);
    // The steps below are offsets from this centre of row 1, not from each other. None is more
    // than 4 pixels up or down, so in a 10-pixel row all of them stay on row 1, and only the
    // distance decides whether it is highlighted.
    const Point p = rowPoint(menu, 0, 1);
    struct Step {
        int32_t dx, dy;
        int32_t highlighted;
    };
    // The first move only records where the pointer is; 3-4 (25 squared) is the threshold.
    const Step steps[] = {{0, 0, -1}, {0, 0, -1}, {2, 2, -1}, {4, -2, -1}, {3, 4, 1}, {0, 0, 1}};
    // Squared distances from the first point are 8 for {2, 2}, 20 for {4, -2} and 25 for {3, 4},
    // the first to reach the threshold. The last step returns to the start and keeps the
    // highlight: once passed, the threshold no longer holds the pointer back.
    for (const Step& s : steps) {
        host.move(p.x + s.dx, p.y + s.dy);
        EXPECT_EQ(current(0), s.highlighted) << s.dx << "," << s.dy;
    }
    // Two steps end with row 1 highlighted but there is one note, since staying on the same row
    // sends no further event.
    EXPECT_EQ(recorder.of(PE::highlighted), (std::vector<MenuNote>{{PE::highlighted, {1}}}));
}

TEST_F(MenuTest, ASubmenuOpensOnTheTenthTickAfterItsEntryIsHighlighted) {
    addEntries(menu, {}, "csc");
    addEntries(menu, {1}, "cc");
    openAndTrack({20, 20});
    const Point sub = rowPoint(menu, 0, 1);
    host.move(sub.x, sub.y);
    ASSERT_EQ(current(0), 1);
    // The countdown is set to 10 by the highlight and loses one per tick: after 9 ticks the
    // submenu is still closed, the tenth opens it, and the value goes back to -1, which means
    // nothing is pending.
    EXPECT_EQ(menu.countdown, 10);
    host.tick(9);
    EXPECT_EQ(menu.openLevelCount(), 1u);
    host.tick();
    ASSERT_EQ(menu.openLevelCount(), 2u);
    EXPECT_EQ(recorder.of(PE::levelOpened).back(), (MenuNote{PE::levelOpened, {1}}));
    EXPECT_EQ(menu.level(1)->levelPath, (IndexPath{1}));
    EXPECT_EQ(menu.countdown, -1);
    // Beside its entry (the row ends inside the 1-pixel frame), overlapping the parent by the offset.
    EXPECT_EQ(levelRect(menu, 1).left, levelRect(menu, 0).right - 1 - 10);
    // Moving on to an ordinary entry closes the submenu once that entry's delay has run out.
    const Point plain = rowPoint(menu, 0, 2);
    // The ordinary entry starts a delay of its own, so the submenu stays open for 9 more ticks and
    // closes on the tenth. Only the level of path {1} is closed; the top level remains.
    host.move(plain.x, plain.y);
    host.tick(9);
    EXPECT_EQ(menu.openLevelCount(), 2u);
    host.tick();
    EXPECT_EQ(menu.openLevelCount(), 1u);
    EXPECT_EQ(recorder.of(PE::levelClosed), (std::vector<MenuNote>{{PE::levelClosed, {1}}}));
}

TEST_F(MenuTest, AClickOrRightOnASubmenuEntryOpensItAtTheNextTick) {
    addEntries(menu, {}, "cs");
    addEntries(menu, {1}, "c");
    // Both rounds use the same menu and recorder, so the notes are cleared at the start and the
    // popup closed at the end. Without that, the exact comparison of chosen notes would fail in
    // the second round.
    for (const bool byKey : {false, true}) {
        recorder.notes.clear();
        openAndTrack({20, 20});
        const Point sub = rowPoint(menu, 0, 1);
        // Row 1 has to be current before the key round, because Right acts on the highlighted row
        // and not on the pointer's position.
        host.move(sub.x, sub.y);
        if (byKey)
            EXPECT_TRUE(host.key(KC::right));
        else
            host.click(sub.x, sub.y);
        // A submenu entry is reported as chosen too, but unlike a common entry it leaves the
        // cascade open.
        EXPECT_EQ(recorder.of(PE::chosen), (std::vector<MenuNote>{{PE::chosen, {1}}})) << byKey;
        EXPECT_EQ(menu.openLevelCount(), 1u) << "not at once";
        // A single tick is enough here, where highlighting alone would need ten.
        host.tick();
        EXPECT_EQ(menu.openLevelCount(), 2u) << byKey;
        menu.closeAll();
    }
}

TEST_F(MenuTest, ChoosingSendsThePathBeforeTheActionAndClosesTheCascade) {
    addEntries(menu, {}, "cs");
    addEntries(menu, {1}, "cc");
    std::vector<std::string> order;
    // The action looks at the recorder at the moment it runs. A chosen note already there proves
    // that the listeners were told first; checking after the click could not show the order.
    menu.entryAt({1, 1})->action = [&] {
        order.push_back(recorder.of(PE::chosen).empty() ? "action first" : "action after 100001");
    };
    openAndTrack({20, 20});
    const Point sub = rowPoint(menu, 0, 1);
    host.move(sub.x, sub.y);
    host.tick(10);
    ASSERT_EQ(menu.openLevelCount(), 2u);
    const Point target = rowPoint(menu, 1, 1);
    // The last of these three moves is 26 squared pixels from the first and 25 from the second, so
    // it reaches the threshold whichever of them the submenu takes as its reference point.
    host.move(target.x, target.y);
    host.move(target.x, target.y + 1);
    host.move(target.x + 5, target.y + 1);
    ASSERT_EQ(current(1), 1);
    host.click(target.x + 5, target.y + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"action after 100001"}));
    EXPECT_EQ(recorder.of(PE::chosen), (std::vector<MenuNote>{{PE::chosen, {1, 1}}}));
    EXPECT_EQ(menu.openLevelCount(), 0u);
    EXPECT_FALSE(host.manager.overlay.shown);
    // Two close events, one for the submenu and one for the top level: choosing in the deepest
    // level takes down the whole cascade.
    EXPECT_EQ(recorder.of(PE::levelClosed).size(), 2u);
}

TEST_F(MenuTest, DisabledAndInformationEntriesHighlightButAreNeverChosen) {
    addEntries(menu, {}, "dic");
    openAndTrack({20, 20});
    // Five pixels right of the centre of row 0, so that the pointer really moves after the
    // tracking above while staying in the row.
    const Point disabled = rowPoint(menu, 0, 0, 5);
    host.move(disabled.x, disabled.y);
    EXPECT_EQ(current(0), 0) << "a disabled, selectable entry takes the highlight";
    host.click(disabled.x, disabled.y);
    // Moving over the information line neither highlights it nor clears the highlight, which stays
    // on row 0.
    const Point info = rowPoint(menu, 0, 1);
    host.move(info.x, info.y);
    EXPECT_EQ(current(0), 0) << "an information line does not";
    // Enter meets the disabled row 0 as the current one: the key is taken, but nothing is chosen
    // and the popup stays open.
    EXPECT_TRUE(host.key(KC::enter));
    EXPECT_TRUE(recorder.of(PE::chosen).empty());
    EXPECT_EQ(menu.openLevelCount(), 1u);
}

TEST_F(MenuTest, KeysMoveTheHighlightOverChoosableRowsOnly) {
    // The keys are sent in order to a freshly opened popup; `expected` is the highlighted row
    // after the last one, or -1 for none.
    struct Case {
        const char* name;
        std::string kinds;
        std::vector<uint32_t> keys;
        int32_t expected;
    };
    // In "c-dic" the first Down lands on row 0 and the second passes the separator, the disabled
    // entry and the information line to reach row 4. In "cdd" Up begins at row 2 and walks up to
    // row 0. Unlike the pointer, the keys also skip disabled rows.
    const Case cases[] = {
        {"Down without a current row starts at row 0", "ccc", {KC::down}, 0},
        {"Up without a current row starts at the last", "ccc", {KC::up}, 2},
        {"Down skips separators, disabled and information rows", "c-dic", {KC::down, KC::down}, 4},
        {"Down wraps from the last row to the first", "cc-", {KC::down, KC::down, KC::down}, 0},
        {"Up wraps from the first row to the last", "c-c", {KC::down, KC::up}, 2},
        {"Up without a current row does not wrap past the top", "cdd", {KC::up}, 0},
        {"a single choosable row keeps the highlight", "-c-", {KC::down, KC::down, KC::up}, 1},
        {"an all-separator level keeps no row", "---", {KC::down, KC::up}, -1},
        {"a level of information lines keeps no row", "ii", {KC::down}, -1},
        {"Left at the top level does nothing", "cc", {KC::down, KC::left}, 0},
        {"Enter without a current row does nothing", "cc", {KC::enter}, -1},
    };
    for (const Case& c : cases) {
        // The previous round has closed the popup, so the tree is changed here with no level open
        // on it.
        menu.removeAllMenuEntries();
        addEntries(menu, {}, c.kinds);
        recorder.notes.clear();
        menu.open({20, 20}, &host.manager);
        for (const uint32_t k : c.keys)
            EXPECT_TRUE(host.key(k)) << c.name << ": every menu key is taken";
        EXPECT_EQ(current(0), c.expected) << c.name;
        EXPECT_EQ(menu.openLevelCount(), 1u) << c.name;
        // Holds for the Left and Enter cases as well: without a current choosable row, or at the
        // top level, these keys have no effect beyond being taken.
        EXPECT_TRUE(recorder.of(PE::chosen).empty()) << c.name;
        menu.closeAll();
    }
}

TEST_F(MenuTest, LeftClosesASubmenuAndEscapeTheWholePopup) {
    addEntries(menu, {}, "cs");
    addEntries(menu, {1}, "cc");
    // The pointer is not used at all: the keys work without any move past the threshold. The first
    // Down highlights row 0, the second the submenu entry, and Right opens it at the next tick.
    menu.open({20, 20}, &host.manager);
    host.key(KC::down);
    host.key(KC::down);
    host.key(KC::right);
    host.tick();
    ASSERT_EQ(menu.openLevelCount(), 2u);
    // The deepest level takes the keys.
    EXPECT_TRUE(host.key(KC::down));
    // The submenu opened without a highlighted row, so the first Down in it lands on row 0.
    EXPECT_EQ(current(1), 0);
    EXPECT_EQ(current(0), 1) << "the parent keeps its highlight";
    EXPECT_TRUE(host.key(KC::left));
    // Left closes the deepest level at once, with no tick in between, and the parent's highlight
    // is still on the submenu entry, ready for Right.
    EXPECT_EQ(menu.openLevelCount(), 1u);
    EXPECT_EQ(current(0), 1);
    EXPECT_TRUE(host.key(KC::escape));
    EXPECT_EQ(menu.openLevelCount(), 0u);
    EXPECT_FALSE(host.manager.overlay.shown);
}

TEST_F(MenuTest, APressOutsideEveryLevelClosesThePopupAndReachesTheControlBelow) {
    // The control covers x 200 to 260 and y 100 to 160, so the point 220, 120 used below lies on
    // it and away from the popup at 20, 20.
    auto* below = new TESTS::TestControl(7, {200, 100, 260, 160});
    below->answer = true;
    host.form.addControl(below);
    addEntries(menu, {}, "cc");
    menu.open({20, 20}, &host.manager);
    // A release outside does nothing; a press inside a level is the menu's.
    EXPECT_FALSE(host.mouse(UIA::EventId::mouseButton, 220, 120, 2));
    EXPECT_EQ(menu.openLevelCount(), 1u);
    const Point inside = rowPoint(menu, 0, 0);
    EXPECT_TRUE(host.mouse(UIA::EventId::mouseButton, inside.x, inside.y, 1));
    EXPECT_EQ(menu.openLevelCount(), 1u);
    // Completes the press above. Closing and reopening then gives the next part one open level,
    // whatever the release did.
    host.mouse(UIA::EventId::mouseButton, inside.x, inside.y, 2);
    menu.closeAll();
    menu.open({20, 20}, &host.manager);
    // The release at the start of the test went to the same point and may have been counted, so
    // only the difference made by the next press is checked.
    const size_t pressesBefore = below->count(UIA::EventId::mouseButton);
    EXPECT_TRUE(host.mouse(UIA::EventId::mouseButton, 220, 120, 1));
    EXPECT_EQ(menu.openLevelCount(), 0u);
    EXPECT_FALSE(host.manager.overlay.shown);
    EXPECT_EQ(below->count(UIA::EventId::mouseButton), pressesBefore + 1) << "the press goes on";
}

TEST_F(MenuTest, NearTheRightEdgeLevelsMoveLeftAndSubmenusOpenToTheLeft) {
    // A chain of levels with one row each: Down always lands on row 0 and Right opens the next
    // level, so three rounds of keys give four open levels.
    addEntries(menu, {}, "s");
    addEntries(menu, {0}, "s");
    addEntries(menu, {0, 0}, "s");
    addEntries(menu, {0, 0, 0}, "c");
    auto openAll = [&](Point at) {
        menu.open(at, &host.manager);
        for (uint32_t depth = 0; depth < 3; ++depth) {
            host.key(KC::down);
            host.key(KC::right);
            host.tick();
        }
        // Inside a lambda the ASSERT leaves only the lambda, so the checks after the call still
        // run when it fails.
        ASSERT_EQ(menu.openLevelCount(), 4u);
    };
    // Only 5 pixels remain between x 295 and the form's right edge at 300, so the top level has to
    // shift left and no submenu finds room on its right.
    openAll({295, 20});
    const GP::Rect top = levelRect(menu, 0);
    EXPECT_EQ(top.right, 300) << "moved left to fit";
    for (uint32_t n = 1; n < 4; ++n) {
        const GP::Rect parent = levelRect(menu, n - 1), r = levelRect(menu, n);
        EXPECT_LT(r.left, parent.left) << "level " << n << " opens to the left";
        EXPECT_GE(r.left, 0);
    }
    menu.closeAll();
    openAll({10, 20});
    for (uint32_t n = 1; n < 4; ++n)
        EXPECT_GT(levelRect(menu, n).left, levelRect(menu, n - 1).left) << "room on the right: level " << n;
    // Whatever moved, the control stays the bounding box of its levels.
    GP::Rect box = levelRect(menu, 0);
    // levelRect adds the popup's origin to each level's own rectangle, so the union is built in
    // the overlay's coordinates, the same ones `menu.rect` uses.
    for (uint32_t n = 1; n < 4; ++n) {
        const GP::Rect r = levelRect(menu, n);
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    EXPECT_EQ(menu.rect, box);
}

TEST_F(MenuTest, LevelsAreKeptInsideTheFormVertically) {
    // `top` and `bottom` are the expected edges in a form 200 high. Five rows take 5 * 10 + 2 = 52
    // pixels, from 20 to 72. Ten take 102, which from 150 would end at 252, so the level moves up
    // to 98. Forty would take 402 and are cut to 0 to 200.
    struct Case {
        const char* name;
        size_t entries;
        int32_t openY;
        int32_t top, bottom;
    };
    // Rows are 10 pixels without a font, plus the 1-pixel frame.
    const Case cases[] = {
        {"fits", 5, 20, 20, 72},
        {"moved up to the bottom edge", 10, 150, 98, 200},
        {"taller than the form: cut to its height, scrolled", 40, 50, 0, 200},
    };
    for (const Case& c : cases) {
        menu.removeAllMenuEntries();
        addEntries(menu, {}, std::string(c.entries, 'c'));
        menu.open({30, c.openY}, &host.manager);
        const GP::Rect r = levelRect(menu, 0);
        EXPECT_EQ(r.top, c.top) << c.name;
        EXPECT_EQ(r.bottom, c.bottom) << c.name;
        menu.closeAll();
    }
}

TEST_F(MenuTest, DraggingALevelsScrollBarClosesDeeperLevelsAndGivesTheMouseBack) {
    addEntries(menu, {}, "s" + std::string(39, 'c'));
    addEntries(menu, {0}, "cc");
    menu.open({20, 0}, &host.manager);
    host.key(UIA::KeyCode::down);
    host.key(UIA::KeyCode::right);
    host.tick();
    ASSERT_EQ(menu.openLevelCount(), 2u);
    // This pointer is used after the submenu has closed; that works because level 0 stays open for
    // the whole test.
    DETAIL::MenuList* top = menu.level(0);
    ASSERT_TRUE(top->verticalShown) << "40 rows do not fit 200 pixels";
    // Unlike rowPoint, the point below leaves out the level's own offset in the popup. That offset
    // is zero here: level 0 fills the form's height and the submenu lies to its right, so level 0
    // is the top left corner of the bounding box.
    const GP::Rect thumb = top->parts[DETAIL::ScrollablePane::VerticalThumb].rect;
    const Point at{menu.rect.left + (thumb.left + thumb.right) / 2,
                   menu.rect.top + (thumb.top + thumb.bottom) / 2};
    EXPECT_TRUE(host.mouse(UIA::EventId::mouseButton, at.x, at.y, 1));
    EXPECT_TRUE(top->capturing);
    EXPECT_EQ(menu.openLevelCount(), 1u) << "the deeper level closed when the list took the mouse";
    host.mouse(UIA::EventId::mouseMove, at.x, at.y + 40);
    // The scroll offset is negative when the content has moved up, so dragging the thumb down by
    // 40 pixels must take it below zero.
    EXPECT_LT(top->scrollY, 0);
    // Row 0 is still current from the Down key; the drag moves the pointer along the level without
    // changing that.
    EXPECT_EQ(top->menuRow, 0) << "no highlight while the bar is dragged";
    host.mouse(UIA::EventId::mouseButton, at.x, at.y + 40, 2);
    EXPECT_FALSE(top->capturing);
    EXPECT_EQ(host.manager.overlay.captureControl, &menu) << "the popup receives the mouse again";
    EXPECT_EQ(menu.openLevelCount(), 1u);
}

TEST_F(MenuTest, AnEntrysHintAnswersTheHintQueryOverItsRow) {
    addEntries(menu, {}, "cc");
    // Only row 1 gets a hint. Row 0 shows the other result: the query is not answered and its text
    // stays empty.
    menu.entryAt({1})->hint = "Second entry";
    menu.open({20, 20}, &host.manager);
    struct Case {
        int32_t row;
        bool answered;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        const Point p = rowPoint(menu, 0, c.row);
        // A new query for each row, so that the text of an answered one cannot carry over to the
        // next.
        HintQueryEventData query;
        query.x = p.x;
        query.y = p.y;
        EXPECT_EQ(menu.handleEvent(ControlEvent::hintQuery, &query), c.answered) << c.row;
        EXPECT_EQ(query.text, c.answered ? "Second entry" : "") << c.row;
    }
}

TEST_F(MenuTest, ClosingAClosedPopupLeavesTheHostAlone) {
    // Counts the calls and passes each on to the base class, so the overlay behaves as usual while
    // the test can see how often it was told to hide.
    struct CountingManager : FormManager {
        bool hideOverlayControl() override {
            ++hides;
            return FormManager::hideOverlayControl();
        }
        int hides = 0;
    };
    // The fixture's own manager does not count, so this test builds its own manager, frame and
    // form and borrows only the host's resources.
    CountingManager manager;
    TESTS::TestFrame frame(&manager);
    frame.setResourceManager(&host.resources);
    Form form;
    form.setResourceManager(&host.resources);
    form.setSize(200, 150);
    manager.addFormBelow(&form, true);
    menu.closeAll();
    EXPECT_EQ(manager.hides, 0);
    addEntries(menu, {}, "c");
    menu.open({0, 0}, &manager);
    // Opening may hide the overlay itself, so the count after it is the baseline: the first close
    // adds one, the second adds none.
    const int afterOpen = manager.hides;
    menu.closeAll();
    EXPECT_EQ(manager.hides, afterOpen + 1);
    menu.closeAll();
    EXPECT_EQ(manager.hides, afterOpen + 1);
    // The form is declared after the manager and is therefore destroyed first; the manager is
    // cleared while the form still exists.
    manager.clear();
}

TEST_F(MenuTest, EntriesRemovedUnderAnOpenLevelAreIgnored) {
    addEntries(menu, {}, "csc");
    addEntries(menu, {1}, "cc");
    openAndTrack({20, 20});
    const Point sub = rowPoint(menu, 0, 1);
    host.move(sub.x, sub.y);
    host.tick(10);
    ASSERT_EQ(menu.openLevelCount(), 2u);
    // Taken before the entries go, because rowPoint needs the level's rows to work out the
    // position.
    const Point deep = rowPoint(menu, 1, 1);
    // Removing the entries does not close the levels. Both stay open with paths that no longer
    // find anything, which is the state the rest of the test works on.
    menu.removeAllMenuEntries();
    // Every way in to the stale rows answers nothing and chooses nothing.
    host.move(deep.x, deep.y);
    host.move(deep.x + 6, deep.y);
    EXPECT_TRUE(host.key(KC::down));
    EXPECT_TRUE(host.key(KC::enter));
    EXPECT_TRUE(host.key(KC::right));
    host.click(deep.x + 6, deep.y);
    // Eleven ticks outlast the 10-tick submenu delay, so a countdown still running from before
    // would have expired by now.
    host.tick(11);
    EXPECT_TRUE(recorder.of(PE::chosen).empty());
    EXPECT_EQ(menu.level(1)->entryForRow(1), nullptr);
    EXPECT_EQ(menu.level(0)->rowCount(), 0);
    // Painting a stale level draws nothing of it and does not fail.
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(300, 200, false));
    GP::Region whole;
    setRegionToRect(whole, {0, 0, 300, 200});
    host.manager.paint(picture, whole, FormManager::paintOverlay);
}

// ---- the standard level ----------------------------------------------------------------------------------

TEST_F(MenuTest, TheStandardLevelHasOnePixelSeparatorsAndRoomForTheArrow) {
    // Three full rows and two separators: the height checked below is three default row heights,
    // plus 2 for the one-pixel separators, plus 2 for the frame's top and bottom.
    addEntries(menu, {}, "c-s-c");
    menu.open({20, 20}, &host.manager);
    // The popup makes its levels itself; the cast checks that a plain PopupMenuControl uses the
    // standard kind and gives access to its members.
    auto* list = dynamic_cast<DETAIL::StandardMenuControl*>(menu.level(0));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isHeaderShown());
    EXPECT_EQ(list->frameInsets, (GP::Rect{1, 1, 1, 1}));
    EXPECT_EQ(list->rowGap(), 0);
    EXPECT_EQ(list->rowHeight(1), 1);
    EXPECT_EQ(list->rowHeight(3), 1);
    EXPECT_EQ(list->rowHeight(0), list->defaultRowHeight);
    EXPECT_TRUE(list->hasSubmenuEntries);
    EXPECT_EQ(list->cellRightMargin(), 1 + 20) << "the item's margin plus room for the triangle";
    EXPECT_EQ(list->minColumnWidths.at(0), 20);
    // The level is as tall as its rows and frame.
    EXPECT_EQ(levelRect(menu, 0).bottom - levelRect(menu, 0).top, 3 * list->defaultRowHeight + 2 + 2);
    // A level without submenus keeps the plain margin.
    menu.closeAll();
    menu.removeAllMenuEntries();
    addEntries(menu, {}, "cc");
    menu.open({20, 20}, &host.manager);
    auto* plain = dynamic_cast<DETAIL::StandardMenuControl*>(menu.level(0));
    EXPECT_FALSE(plain->hasSubmenuEntries);
    EXPECT_EQ(plain->cellRightMargin(), 1);
}

TEST(StandardMenuControlTest, TheTriangleIsOddInvertedAndCentredInTheMargin) {
    // `height` is that of the tallest column. For a cell 20 high and a margin of 21, s = min(18,
    // 19) = 18 is even and gives 15; for 17 high, s = 15 is odd and gives 13. Both branches keep
    // the height odd. A cell 4 high gives s = 2 and h = -1, so nothing is drawn and 0 is expected.
    struct Case {
        int32_t cellHeight, rightMargin;
        int32_t height;
    };
    // s = min(cell height - 2, margin - 2); h = s - 2 when s is odd, else s - 3.
    const Case cases[] = {{20, 21, 15}, {16, 21, 11}, {17, 21, 13}, {20, 9, 5},
                          {6, 21, 1},   {5, 21, 1},   {4, 21, 0}};
    for (const Case& c : cases) {
        UIA::Picture picture;
        ASSERT_TRUE(picture.resize(60, 30, false));
        picture.fill(0xFF123456);
        // The cell starts at y = 2 and ends at x = 50 in a picture 60 wide, so a triangle placed
        // by the picture's edges instead of the cell's would miss the expected centre and tip.
        const GP::Rect cell{0, 2, 50, 2 + c.cellHeight};
        DETAIL::StandardMenuControl::invertTriangle(picture, cell, c.rightMargin);
        int32_t tallest = 0, tipX = -1, columns = 0;
        for (int32_t x = 0; x < 60; ++x) {
            int32_t count = 0, top = -1;
            for (int32_t y = 0; y < 30; ++y) {
                const uint32_t p = TESTS::pixel(picture, x, y);
                if (p == 0xFF123456u) continue;
                // All 32 bits are inverted, the alpha byte included.
                EXPECT_EQ(p, ~0xFF123456u) << "inverted";
                if (top < 0) top = y;
                ++count;
            }
            if (count == 0) continue;
            ++columns;
            EXPECT_EQ(count % 2, 1) << "every column is odd";
            // For the cell 20 high the centre is 2 + 10 = 12: the 15-pixel column starts at 5, and
            // 5 + 7 = 12. An odd count gives every column one middle pixel, so the check is exact.
            EXPECT_EQ(top + count / 2, 2 + c.cellHeight / 2) << "centred on the cell";
            if (count > tallest) tallest = count;
            if (count == 1) tipX = x;
        }
        EXPECT_EQ(tallest, c.height) << c.cellHeight << "/" << c.rightMargin;
        if (c.height == 0) continue;
        // Column heights go down in steps of 2, so 15, 13, ... 1 makes 8 columns, which is (15 +
        // 1) / 2. With a margin of 21 the one-pixel column is at 50 - 21 + 10 = 39.
        EXPECT_EQ(columns, (c.height + 1) / 2);
        EXPECT_EQ(tipX, 50 - c.rightMargin + c.rightMargin / 2) << "tip at the margin's centre";
    }
    // Only inside the clip.
    UIA::Picture clipped;
    ASSERT_TRUE(clipped.resize(60, 30, false));
    clipped.fill(0xFF000000);
    {
        // The clip ends with this block, before the pixels are read back.
        UIA::ScopedPictureClip clip(clipped, {0, 0, 40, 30});
        DETAIL::StandardMenuControl::invertTriangle(clipped, {0, 0, 50, 20}, 21);
    }
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 40; x < 60; ++x)
            ASSERT_EQ(TESTS::pixel(clipped, x, y), 0xFF000000u);
}

} // namespace
} // namespace OV::ZGL
