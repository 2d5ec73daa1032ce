// Button menus: the menu opening over or below the button in the overlay, press-drag-release choosing in
// one gesture, sub-menu choices, Escape, the events the button sends, and the button menu record.
#include "MenuTestSupport.h"
#include "ZglTestSupport.h"
#include "framework/KeyCode_UIA.h"
#include "zgl/Core/src/Controls/MenuControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl2_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::ReadStream;
using TESTS::WriteStream;

// Simulated mouse, key and tick input goes through a MenuHost to button controls on its form, and
// the menus open in the host's overlay. This listener logs what the buttons send, so the tests can
// compare event order as well as the state of button, menu and capture. ButtonForm and Button2Form
// set up the two button kinds. The open popup is tracked in the static PopupMenu::current, so a
// test must not leave one open for the next. The record tests need no host: they assemble bytes
// from switchRecord and menuRecord and read them back.
struct ButtonListener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        // A row of -1 means no data or data without a row: the opening event does carry data and
        // is still logged with -1.
        heard.push_back({eventId, data != nullptr ? data->row : -1});
        // The cast is unchecked, so the event id has to be tested first; other events need not
        // carry an OpeningData.
        if (eventId == 100101 && data != nullptr)
            openingMenu = static_cast<ButtonMenuControl::OpeningData*>(data)->menu;
        return false;
    }
    std::vector<std::pair<uint32_t, int32_t>> heard;
    PopupMenu* openingMenu = nullptr;
};

struct ButtonForm {
    ButtonForm() {
        button = new ButtonMenuControl;
        button->id = 12;
        button->rect = {40, 20, 120, 40};
        button->menu().setFontId(0);
        button->menu().minimumWidth = 100;
        button->menu().addItem("Saw", nullptr, 10);
        button->menu().addItem("Square", "Sq", 11);
        button->menu().addItem("Triangle", nullptr, 12);
        button->addListener(&listener);
        host.form.addControl(button);
    }
    // Runs before the members are destroyed, so events sent by a closing menu still reach a living
    // listener and host.
    ~ButtonForm() { PopupMenu::closeCurrentPopup(); }
    PopupMenu& menu() { return button->menu(); }
    // Adds the heights of the rows above and half of the row's own: with the content top at 42, 20
    // above and a height of 10, y is 42 + 20 + 5 = 67. The tests ask for it after the menu has
    // opened and has its place.
    Point rowCentre(int32_t row) {
        const PopupMenu& m = menu();
        return {(m.contentRect.left + m.contentRect.right) / 2,
                m.contentRect.top + m.heightAbove(row) + m.entryHeight(row) / 2};
    }
    std::vector<uint32_t> events() const {
        std::vector<uint32_t> out;
        for (const auto& h : listener.heard)
            out.push_back(h.first);
        return out;
    }

    TESTS::MenuHost host;
    ButtonMenuControl* button = nullptr;
    ButtonListener listener;
};

TEST(ButtonMenuTest, APressDragAndReleaseChooseInOneGesture) {
    ButtonForm f;
    f.button->placement = ButtonMenuControl::BottomLeft;
    // The last argument tells a press (1) from a release (2).
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 1);
    ASSERT_TRUE(f.menu().isOpen());
    EXPECT_EQ(f.listener.openingMenu, &f.menu());
    EXPECT_EQ(f.events(), (std::vector<uint32_t>{100101, 100004}));
    EXPECT_TRUE(f.host.manager.overlay.shown) << "the menu floats in the overlay";
    EXPECT_EQ(f.menu().owner, &f.host.manager.overlay);
    EXPECT_EQ(f.menu().popupRect.left, 40) << "placement 1: below the button";
    EXPECT_EQ(f.menu().popupRect.top, 40);
    EXPECT_EQ(f.button->pressedCount, 1) << "pressed look while the menu is open";

    // The drag starts over the button, then runs onto the third entry.
    f.host.move(52, 25);
    // The capture has to pass from the button to the menu in mid-drag; otherwise the moves that
    // follow would not highlight entries.
    EXPECT_EQ(f.host.manager.overlay.captureControl, &f.menu()) << "the menu took the mouse";
    EXPECT_FALSE(f.button->mousePressed);
    const Point third = f.rowCentre(2);
    f.host.move(third.x, third.y);
    EXPECT_EQ(f.menu().highlightedIndex, 2);
    // Twice the suppression span goes by first, so the release counts as a choice and not as the
    // tail of the opening press.
    f.host.tick(2 * PopupMenu::releaseSuppressTicks);
    f.host.mouse(UIA::EventId::mouseButton, third.x, third.y, 2);
    EXPECT_FALSE(f.menu().isOpen());
    EXPECT_FALSE(f.host.manager.overlay.shown);
    // The button's value is the index of the entry, not the value given to addItem, which is 12
    // here.
    EXPECT_EQ(f.button->value, 2u);
    EXPECT_EQ(f.button->text(), "Triangle");
    // The choice, with its row, is heard before 100005 ends the gesture.
    EXPECT_EQ(f.listener.heard, (std::vector<std::pair<uint32_t, int32_t>>{
                                    {100101, -1}, {100004, -1}, {100001, 2}, {100005, -1}}));
    EXPECT_EQ(f.button->pressedCount, 0);
    EXPECT_EQ(f.host.form.captureControl, nullptr);

    // The entry's button text is what the button shows when it has one.
    f.button->setSelectedValue(1);
    // "Square" was added with the button text "Sq"; "Triangle" had null there and so showed its
    // own text above.
    EXPECT_EQ(f.button->text(), "Sq");
    EXPECT_EQ(f.menu().selectedIndex, 1);
    f.button->setSelectedValue(7);
    EXPECT_EQ(f.button->value, 1u) << "an index out of range changes nothing";
    EXPECT_EQ(f.button->text(), "Sq");
}

TEST(ButtonMenuTest, AQuickClickLeavesTheMenuOpenAndAClickOnAnEntryChooses) {
    ButtonForm f;
    f.host.click(50, 25);
    ASSERT_TRUE(f.menu().isOpen()) << "the menu over the button swallowed the release";
    // The menu covers the button in this placement, so the pointer at (50, 25) is already over the
    // menu when the release arrives.
    EXPECT_EQ(f.menu().popupRect.left, 40) << "placement 0: the button's top-left";
    EXPECT_EQ(f.menu().popupRect.top, 20);
    const Point first = f.rowCentre(0);
    f.host.click(first.x, first.y);
    EXPECT_FALSE(f.menu().isOpen());
    EXPECT_EQ(f.button->value, 0u);
    // The text is what proves the choice, since the value is 0 before anything is chosen as well.
    EXPECT_EQ(f.button->text(), "Saw");

    // Opened again and dismissed by a click elsewhere: value and text stay.
    f.listener.heard.clear();
    f.host.click(50, 25);
    ASSERT_TRUE(f.menu().isOpen());
    f.host.tick(2 * PopupMenu::releaseSuppressTicks);
    f.host.click(280, 180);
    EXPECT_FALSE(f.menu().isOpen());
    EXPECT_EQ(f.button->value, 0u);
    EXPECT_EQ(f.button->text(), "Saw");
    EXPECT_EQ(f.button->pressedCount, 0);
    // Other events may come with the dismissal; just the choice event is ruled out.
    for (const auto& h : f.listener.heard)
        EXPECT_NE(h.first, 100001u) << "no choice";
}

TEST(ButtonMenuTest, EscapeClosesWithoutAChoice) {
    ButtonForm f;
    // Starting from entry 1 makes an unwanted reset to 0 visible after Escape.
    f.button->setSelectedValue(1);
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 1);
    ASSERT_TRUE(f.menu().isOpen());
    EXPECT_TRUE(f.host.key(UIA::KeyCode::escape));
    EXPECT_FALSE(f.menu().isOpen());
    EXPECT_EQ(PopupMenu::current, nullptr);
    EXPECT_FALSE(f.host.manager.overlay.shown);
    EXPECT_EQ(f.button->value, 1u);
    EXPECT_EQ(f.button->text(), "Sq");
    // The gesture still ends with 100005 although no 100001 was sent, so a listener that pairs
    // 100004 with 100005 stays balanced.
    EXPECT_EQ(f.events(), (std::vector<uint32_t>{100101, 100004, 100005}));
    EXPECT_EQ(f.button->pressedCount, 0);
    EXPECT_EQ(f.host.form.captureControl, nullptr);
    EXPECT_FALSE(f.host.key(UIA::KeyCode::escape)) << "a closed menu leaves Escape to others";
}

TEST(ButtonMenuTest, ASubMenuChoiceTakesTheSubMenusIndexAndButtonText) {
    ButtonForm f;
    auto* sub = new PopupMenu;
    sub->addItem("Noise white", "White", 20);
    sub->addItem("Noise pink", "Pink", 21);
    // addItem returns the new entry's index, 3 after the three entries of the fixture, and the
    // sub-menu is attached by that index.
    const int32_t more = f.menu().addItem("Noise", nullptr, 13);
    f.menu().attachSubMenu(more, sub);
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 1);
    const Point noise = f.rowCentre(more);
    // Hovering is enough to open the sub-menu; no button event is sent in between.
    f.host.move(noise.x, noise.y);
    ASSERT_TRUE(sub->isOpen());
    const Point pink{(sub->contentRect.left + sub->contentRect.right) / 2,
                     sub->contentRect.top + sub->entryHeight(0) + sub->entryHeight(1) / 2};
    f.host.move(pink.x, pink.y);
    f.host.tick(2 * PopupMenu::releaseSuppressTicks);
    f.host.mouse(UIA::EventId::mouseButton, pink.x, pink.y, 2);
    EXPECT_EQ(f.button->value, 1u) << "the index in the sub-menu";
    EXPECT_EQ(f.button->text(), "Pink");
    EXPECT_EQ(sub->selectedIndex, 1);
    // The choice is recorded in the menu that holds the entry, so the top menu has no selection.
    // The index 1 alone does not tell "Pink" from "Square"; the text does.
    EXPECT_EQ(f.menu().selectedIndex, -1);
}

TEST(ButtonMenuTest, ClickOnReleaseModeOpensOnTheRelease) {
    ButtonForm f;
    f.button->mode = SwitchControl::ClickOnRelease;
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 1);
    // In this mode the press just arms the button; the menu opens on the release and takes the
    // capture then.
    EXPECT_FALSE(f.menu().isOpen());
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 2);
    ASSERT_TRUE(f.menu().isOpen());
    EXPECT_EQ(f.host.manager.overlay.captureControl, &f.menu());
    EXPECT_EQ(f.button->value, 0u) << "the switch's own press changes no value";
}

TEST(ButtonMenuTest, AButtonInsideASubFormOpensItsMenuInTheFramesOverlay) {
    TESTS::MenuHost host;
    auto* sub = new SubFormControl;
    sub->id = 3;
    sub->rect = {20, 10, 220, 110};
    host.form.addControl(sub);
    ASSERT_NE(sub->embeddedForm(), nullptr);
    auto* button = new ButtonMenuControl;
    button->id = 4;
    button->rect = {10, 10, 90, 30};
    button->placement = ButtonMenuControl::BottomLeft;
    button->menu().setFontId(0);
    button->menu().addItem("One", nullptr, 1);
    sub->embeddedForm()->addControl(button);
    host.mouse(UIA::EventId::mouseButton, 40, 30, 1);
    ASSERT_TRUE(button->menu().isOpen());
    EXPECT_EQ(button->menu().owner, &host.manager.overlay);
    // The sub-form's offset is added to the button's rectangle: left is 20 + 10 = 30, and top is
    // 10 + 30 = 40, the button's bottom edge.
    EXPECT_EQ(button->menu().popupRect.left, 30) << "the button's corner in the overlay";
    EXPECT_EQ(button->menu().popupRect.top, 40);
    // There is no ButtonForm here whose destructor would close the menu, so the test does it
    // before the host goes away.
    PopupMenu::closeCurrentPopup();
}

TEST(ButtonMenuTest, OpeningASecondButtonsMenuClosesTheFirstOneInTheOverlay) {
    ButtonForm f;
    auto* other = new ButtonMenuControl;
    other->id = 13;
    other->rect = {160, 20, 240, 40};
    other->menu().setFontId(0);
    other->menu().addItem("Other", nullptr, 1);
    f.host.form.addControl(other);
    // Opens the menus directly instead of by mouse: a click on the second button could first be
    // taken as a click outside the first menu, and the replacement would not be tested.
    f.menu().open({40, 20}, &f.host.form, true, false);
    ASSERT_EQ(PopupMenu::current, &f.menu());
    other->menu().open({160, 20}, &f.host.form, true, false);
    EXPECT_FALSE(f.menu().isOpen()) << "one menu at a time in the overlay";
    EXPECT_EQ(PopupMenu::current, &other->menu());
    EXPECT_EQ(other->menu().owner, &f.host.manager.overlay);
    PopupMenu::closeCurrentPopup();
    EXPECT_FALSE(f.host.manager.overlay.shown);
}

// The switch part that leads a button menu record. The tests append the button's own version and
// fields to it.
Bytes switchRecord() {
    SwitchControl s;
    s.rect = {1, 2, 81, 22};
    WriteStream out;
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which does not compile
    // in a function that returns a result.
    EXPECT_TRUE(s.writeToResource(out));
    return Bytes{}.raw(out.bytes());
}

// The separator takes an index of its own, so there are three items and "Two" is item 2.
Bytes menuRecord() {
    PopupMenu m;
    m.addItem("One", nullptr, 1);
    m.addSeparator();
    m.addItem("Two", nullptr, 2);
    WriteStream out;
    EXPECT_TRUE(m.writeToResource(out));
    return Bytes{}.raw(out.bytes());
}

TEST(ButtonMenuTest, RecordsOfVersionOneKeepShowChosenTextAndVersionTwoRoundTrips) {
    ButtonMenuControl one;
    // Version 1 goes from its version number straight to the menu record. With no flag stored,
    // showChosenText stays true.
    ReadStream v1(switchRecord().u32(1).raw(menuRecord().data).data);
    ASSERT_TRUE(one.readFromResource(v1));
    EXPECT_TRUE(one.showChosenText);
    ASSERT_EQ(one.menu().itemCount(), 3);
    EXPECT_EQ(one.menu().item(2)->text, "Two");

    ButtonMenuControl two;
    // Version 2 puts a flag byte between the version and the menu record; 0 switches
    // showChosenText off.
    ReadStream v2(switchRecord().u32(2).u8(0).raw(menuRecord().data).data);
    ASSERT_TRUE(two.readFromResource(v2));
    EXPECT_FALSE(two.showChosenText);
    WriteStream out;
    ASSERT_TRUE(two.writeToResource(out));
    ButtonMenuControl again;
    ReadStream back(out.bytes());
    ASSERT_TRUE(again.readFromResource(back));
    EXPECT_FALSE(again.showChosenText);
    ASSERT_EQ(again.menu().itemCount(), 3);
    EXPECT_TRUE(again.menu().item(1)->separator);
    EXPECT_EQ(again.menu().item(0)->value, 1);
    EXPECT_EQ(again.rect, (GP::Rect{1, 2, 81, 22}));

    ButtonMenuControl cut;
    // The record stops after the version number. Missing data makes the read return false, unlike
    // an unknown version, which ends the process.
    ReadStream part(switchRecord().u32(2).data);
    EXPECT_FALSE(cut.readFromResource(part));
}

TEST(ButtonMenuDeathTest, AVersionThreeRecordEndsTheProcess) {
    // The block runs in a child process, which must exit with code 1 and print the message. The
    // menu record can be left out, since the version is refused first.
    EXPECT_EXIT(
        {
            ButtonMenuControl b;
            ReadStream in(switchRecord().u32(3).u8(1).data);
            b.readFromResource(in);
        },
        ::testing::ExitedWithCode(1), "Invalid ButtonMenu control resource version!");
}

// ---- the second button menu -------------------------------------------------------------------------------

struct Button2Form {
    // Entries are addressed by index paths: {} is the top level and {3} the children of its fourth
    // entry, "More". Separators count, so "Highpass" is {2}. "More" has to be added before "Comb",
    // whose path refers to it.
    Button2Form() {
        button = new ButtonMenuControl2;
        button->id = 14;
        button->rect = {40, 20, 120, 40};
        button->showChosenText = true;
        auto& menu = button->menuControl();
        menu.addMenuEntry({}, new DETAIL::CommonMenuEntry("Lowpass", 1));
        menu.addMenuEntry({}, new DETAIL::SeparatorMenuEntry);
        menu.addMenuEntry({}, new DETAIL::CommonMenuEntry("Highpass", 2));
        menu.addMenuEntry({}, new DETAIL::SubMenuMenuEntry("More", 3));
        menu.addMenuEntry({3}, new DETAIL::CommonMenuEntry("Comb", 4));
        button->addListener(&listener);
        host.form.addControl(button);
    }
    std::vector<uint32_t> events() const {
        std::vector<uint32_t> out;
        for (const auto& h : listener.heard)
            out.push_back(h.first);
        return out;
    }
    TESTS::MenuHost host;
    ButtonMenuControl2* button = nullptr;
    ButtonListener listener;
};

TEST(ButtonMenu2Test, APressOpensTheCascadeBelowAndAReleaseOnAnEntryChoosesIt) {
    Button2Form f;
    f.button->offsetX = 3;
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 1);
    auto& menu = f.button->menuControl();
    ASSERT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.owner, &f.host.manager.overlay);
    // The button's left edge 40 plus offsetX 3 gives 43; the top is the button's bottom edge.
    EXPECT_EQ(TESTS::levelRect(menu, 0).left, 43) << "placement 1 by default, moved by the offset";
    EXPECT_EQ(TESTS::levelRect(menu, 0).top, 40);
    // Here the value is an on/off state and not the chosen index as in the first button; the
    // choice is kept in chosenPath and currentEntry.
    EXPECT_EQ(f.button->value, 1u) << "on while the menu is open";
    ASSERT_NE(menu.level(0), nullptr);
    EXPECT_TRUE(menu.level(0)->fitContentInsets) << "levels fit their frame margins";
    EXPECT_EQ(f.events(), (std::vector<uint32_t>{100101, 100102, 100004}));

    const Point high = TESTS::rowPoint(menu, 0, 2);
    f.host.move(high.x, high.y);
    f.host.move(high.x + 6, high.y);
    f.host.mouse(UIA::EventId::mouseButton, high.x + 6, high.y, 2);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(f.button->chosenPath, (DETAIL::IndexPath{2}));
    EXPECT_EQ(f.button->text(), "Highpass");
    ASSERT_NE(menu.currentEntry, nullptr);
    EXPECT_EQ(menu.currentEntry->value, 2u);
    const auto events = f.events();
    // Searches for single events instead of comparing the whole list, so the order around the
    // choice is left open here.
    EXPECT_NE(std::find(events.begin(), events.end(), 100001u), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), 100103u), events.end()) << "a choice is no dismissal";
    EXPECT_EQ(std::count(events.begin(), events.end(), 100005u), 1) << "the press's gesture ends once";
    EXPECT_EQ(f.button->editDepth, 0);
    EXPECT_EQ(f.host.form.captureControl, nullptr);
}

TEST(ButtonMenu2Test, EscapeAndAPressOutsideCloseWithoutAChoice) {
    Button2Form f;
    f.button->selectTopLevelEntry(2);
    EXPECT_EQ(f.button->text(), "Highpass");
    f.button->selectTopLevelEntry(9);
    // An index without an entry clears currentEntry but leaves the shown text, unlike
    // setSelectedValue of the first button, which keeps its selection.
    EXPECT_EQ(f.button->menuControl().currentEntry, nullptr) << "no such top-level entry";
    EXPECT_EQ(f.button->text(), "Highpass");

    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 1);
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 2);
    ASSERT_TRUE(f.button->menuControl().isOpen());
    // The press and release have already ended their gesture, so with the log cleared here, Escape
    // must add 100103 and nothing else.
    f.listener.heard.clear();
    EXPECT_TRUE(f.host.key(UIA::KeyCode::escape));
    EXPECT_FALSE(f.button->menuControl().isOpen());
    EXPECT_EQ(f.button->value, 0u);
    EXPECT_EQ(f.button->text(), "Highpass");
    EXPECT_EQ(f.events(), (std::vector<uint32_t>{100103}));

    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 1);
    f.host.mouse(UIA::EventId::mouseButton, 50, 25, 2);
    ASSERT_TRUE(f.button->menuControl().isOpen());
    f.host.click(280, 180);
    EXPECT_FALSE(f.button->menuControl().isOpen());
    EXPECT_EQ(f.button->value, 0u);
}

TEST(ButtonMenu2Test, TheRecordRoundTripsTheTopLevel) {
    ButtonMenuControl2 b;
    b.showChosenText = true;
    auto& menu = b.menuControl();
    menu.addMenuEntry({}, new DETAIL::CommonMenuEntry("One", 1));
    menu.addMenuEntry({}, new DETAIL::SeparatorMenuEntry);
    menu.addMenuEntry({}, new DETAIL::SubMenuMenuEntry("Deeper", 7));
    // {2} is the "Deeper" entry, as the separator is {1}. This child must be missing after the
    // round trip.
    menu.addMenuEntry({2}, new DETAIL::CommonMenuEntry("not stored", 8));
    WriteStream out;
    ASSERT_TRUE(b.writeToResource(out));
    ButtonMenuControl2 back;
    ReadStream in(out.bytes());
    ASSERT_TRUE(back.readFromResource(in));
    EXPECT_TRUE(back.showChosenText);
    auto& read = back.menuControl();
    ASSERT_EQ(read.childCount({}), 3u);
    EXPECT_EQ(read.entryKind({0}), DETAIL::MenuEntry::Common);
    EXPECT_EQ(read.entryKind({1}), DETAIL::MenuEntry::Separator);
    EXPECT_EQ(read.entryKind({2}), DETAIL::MenuEntry::Common) << "only the top level, as plain entries";
    EXPECT_EQ(read.childCount({2}), 0u);
    EXPECT_EQ(static_cast<DETAIL::CommonMenuEntry*>(read.entryAt({2}))->text, "Deeper");
    // The value 7 differs from the index 2, so mixing up the two would show.
    EXPECT_EQ(read.entryAt({2})->value, 7u);
    EXPECT_EQ(read.currentEntry, read.entryAt({0})) << "top-level entry 0 is selected after reading";
    EXPECT_EQ(back.text(), "One");
    EXPECT_EQ(back.value, 0u);

    // Reading again replaces the entries; a record cut short fails.
    ReadStream again(out.bytes());
    ASSERT_TRUE(back.readFromResource(again));
    // "read" refers to the same menu as before, so entries that were appended instead of replaced
    // would give 6.
    EXPECT_EQ(read.childCount({}), 3u);
    ButtonMenuControl2 cut;
    ReadStream part(out.bytes().substr(0, out.bytes().size() - 3));
    EXPECT_FALSE(cut.readFromResource(part));
}

// The outer record has the accepted version 2, followed by its flag and a base control record; the
// second 2 is the menu's own version, and that is the one refused. The message names PopupMenu for
// that reason. The qualified call to Control::writeToResource bypasses virtual dispatch, so just
// the base part is written.
TEST(ButtonMenu2DeathTest, AMenuVersionTwoEndsTheProcess) {
    EXPECT_EXIT(
        {
            ButtonMenuControl2 b;
            GenericControl base;
            WriteStream baseOut;
            base.Control::writeToResource(baseOut);
            ReadStream in(switchRecord().u32(2).u8(0).raw(baseOut.bytes()).u32(2).u32(0).data);
            b.readFromResource(in);
        },
        ::testing::ExitedWithCode(1), "Invalid PopupMenu control resource version!");
}

} // namespace
} // namespace OV::ZGL
