// Lists on a real window: selection by XTEST clicks with Shift and Ctrl held on the keyboard, Return and Up
// from the keyboard, and the rows as the server shows them.
#include "../ListControlTestSupport.h"
#include "ControlWindow.h"

#include <QCursor>
#include <QGuiApplication>

#include <X11/keysym.h>

#include <vector>

namespace OV::ZGL {
namespace {

using TESTS::GridList;
namespace LE = DETAIL::ListEvent;

// Counts the button and key events that reach it, so that a test knows when its input has arrived.
class CountingList : public GridList {
public:
    CountingList(int32_t columns, int32_t rows) : GridList(columns, rows) {}
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId == UIA::EventId::mouseButton) ++buttonEvents;
        if (eventId == UIA::EventId::keyDown) ++keyEvents;
        if (eventId == UIA::EventId::mouseMove) ++moveEvents;
        if (eventId == UIA::EventId::mouseWheel) ++wheelEvents;
        return GridList::handleEvent(eventId, data);
    }
    int buttonEvents = 0;
    int keyEvents = 0;
    int moveEvents = 0;
    int wheelEvents = 0;
};

class ListWindowXcb : public TESTS::ControlWindow {
protected:
    // The list at (10, 10) - (230, 190): the header takes 25 pixels, row r starts at 35 + 25 r.
    CountingList* addList(bool multi) {
        auto* list = new CountingList(2, 6);
        list->multi = multi;
        list->rect = {10, 10, 230, 190};
        form.addControl(list);
        list->addListener(&recorder);
        return list;
    }
    static int32_t rowY(int32_t row) { return 35 + 25 * row + 10; }

    void holdKey(unsigned long keysym, bool down) {
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u);
        input.key(code, down);
        input.sync();
    }

    // A click at the row with the modifiers held on the keyboard; waits for press and release.
    void click(CountingList& list, int32_t row, uint32_t modifiers) {
        // Successive clicks alternate between the columns, further apart than a double click may be.
        x = x == 60 ? 160 : 60;
        moveTo(x, rowY(row));
        if ((modifiers & DETAIL::ListControlBase::shiftBit) != 0) holdKey(XK_Shift_L, true);
        if ((modifiers & DETAIL::ListControlBase::ctrlBit) != 0) holdKey(XK_Control_L, true);
        const int before = list.buttonEvents;
        input.click(1);
        input.sync();
        EXPECT_TRUE(TESTS::processUntil([&] { return list.buttonEvents >= before + 2; }));
        if ((modifiers & DETAIL::ListControlBase::ctrlBit) != 0) holdKey(XK_Control_L, false);
        if ((modifiers & DETAIL::ListControlBase::shiftBit) != 0) holdKey(XK_Shift_L, false);
        TESTS::processFor(30);
    }

    void press(CountingList& list, unsigned long keysym) {
        const int before = list.keyEvents;
        holdKey(keysym, true);
        holdKey(keysym, false);
        EXPECT_TRUE(TESTS::processUntil([&] { return list.keyEvents >= before + 1; }));
    }

    TESTS::ListRecorder recorder;
    int32_t x = 60;
};

TEST_F(ListWindowXcb, ModifiedClicksSelectRangesAndToggle) {
    constexpr uint32_t shift = DETAIL::ListControlBase::shiftBit, ctrl = DETAIL::ListControlBase::ctrlBit;
    struct Click {
        int32_t row;
        uint32_t modifiers;
    };
    struct Case {
        const char* name;
        bool multi;
        std::vector<Click> clicks;
        std::vector<int32_t> selected;
    };
    const Case cases[] = {
        {"Shift-click selects the range and drops the rest", true, {{5, 0}, {1, 0}, {3, shift}}, {1, 2, 3}},
        {"Ctrl-Shift-click adds the range", true, {{0, 0}, {4, ctrl}, {2, ctrl | shift}}, {0, 2, 3, 4}},
        {"Ctrl-click toggles", true, {{1, 0}, {3, ctrl}, {1, ctrl}}, {3}},
        {"single selection ignores Shift", false, {{1, 0}, {3, shift}}, {3}},
        {"single selection ignores Ctrl", false, {{1, 0}, {4, ctrl}}, {4}},
    };
    for (const Case& c : cases) {
        CountingList* list = addList(c.multi);
        for (const Click& k : c.clicks)
            click(*list, k.row, k.modifiers);
        EXPECT_EQ(list->selectedRows(), c.selected) << c.name;
        EXPECT_TRUE(list->edits.empty()) << c.name;
        form.deleteAllControls();
        recorder.notes.clear();
    }
}

TEST_F(ListWindowXcb, ReturnEditsOneOfSeveralRowsAndUpStopsAtTheTop) {
    CountingList* list = addList(true);
    click(*list, 0, 0);
    click(*list, 2, DETAIL::ListControlBase::shiftBit);
    ASSERT_EQ(list->selectedRows(), (std::vector<int32_t>{0, 1, 2}));
    // The press gave the list the keyboard focus through its form.
    ASSERT_TRUE(TESTS::processUntil([&] { return list->hasFocus; }));
    recorder.notes.clear();
    press(*list, XK_Return);
    EXPECT_EQ(list->selectedRows(), (std::vector<int32_t>{2}));
    EXPECT_EQ(recorder.events(LE::editRequested).size(), 1u);
    EXPECT_EQ(list->edits, (std::vector<DETAIL::ListCell>{{2, list->currentColumn}}));

    click(*list, 0, 0);
    ASSERT_EQ(list->selectedRows(), (std::vector<int32_t>{0}));
    recorder.notes.clear();
    press(*list, XK_Up);
    EXPECT_TRUE(recorder.notes.empty());
    EXPECT_EQ(list->selectedRows(), (std::vector<int32_t>{0}));
    EXPECT_EQ(list->currentRow, 0);

    // The server shows the rows' cells below the header.
    const QImage image = shot("list-rows");
    EXPECT_EQ(rgb(image, 20, rowY(3)), TESTS::cellColour(3, 0) & 0xFFFFFFu);
    EXPECT_EQ(rgb(image, 130, rowY(5)), TESTS::cellColour(5, 1) & 0xFFFFFFu);
    EXPECT_EQ(rgb(image, 130, 20), 0x00FF01u);
}

TEST_F(ListWindowXcb, HeaderEdgesShowTheResizeCursorAndHeaderClicksSort) {
    CountingList* list = addList(true);
    list->headerSorting = true;
    // Windows show their cursors as the application's override cursor.
    auto shape = [] {
        const QCursor* shown = QGuiApplication::overrideCursor();
        return shown != nullptr ? shown->shape() : Qt::ArrowCursor;
    };
    auto moveAndWait = [&](int32_t px, int32_t py) {
        const int before = list->moveEvents;
        moveTo(px, py);
        EXPECT_TRUE(TESTS::processUntil([&] { return list->moveEvents > before; }));
    };
    // Column 0's right edge is at window x 110; the header runs from y 10 to 30.
    moveAndWait(60, 20);
    EXPECT_EQ(shape(), Qt::ArrowCursor);
    moveAndWait(111, 20);
    EXPECT_EQ(list->resizeMode, 1);
    EXPECT_EQ(shape(), Qt::SizeHorCursor);
    // Dragged to the column's start, the column keeps 10 pixels.
    button(1, true);
    EXPECT_TRUE(TESTS::processUntil([&] { return list->buttonEvents >= 1; }));
    moveAndWait(150, 20);
    EXPECT_EQ(list->columnWidth(0), 140);
    moveAndWait(12, 20);
    EXPECT_EQ(list->columnWidth(0), 10);
    button(1, false);
    EXPECT_TRUE(TESTS::processUntil([&] { return list->buttonEvents >= 2; }));
    moveAndWait(170, 20);
    EXPECT_EQ(list->resizeMode, 0);
    EXPECT_EQ(shape(), Qt::ArrowCursor);
    EXPECT_TRUE(list->sortKeys.empty()) << "the edge drag's release did not sort";

    // Column 1 now spans window x 25 to 125: clicks alternate its direction.
    for (const int32_t direction : {0, 1, 0}) {
        const int before = list->buttonEvents;
        moveTo(x = x == 60 ? 90 : 60, 20);
        input.click(1);
        input.sync();
        EXPECT_TRUE(TESTS::processUntil([&] { return list->buttonEvents >= before + 2; }));
        EXPECT_EQ(list->sortKeys, (std::vector<DETAIL::SortKey>{{1, direction}}));
        TESTS::processFor(30);
    }
    EXPECT_EQ(recorder.events(LE::headerClicked).size(), 3u);
}

TEST_F(ListWindowXcb, TheWheelScrollsTheRowsOnScreen) {
    auto* list = new CountingList(2, 30);
    list->rect = {10, 10, 230, 190};
    form.addControl(list);
    ASSERT_TRUE(list->verticalShown);
    moveTo(60, 100);
    // Three notches down: 30 pixels at the pane's line step of 10.
    for (int i = 0; i < 3; ++i)
        input.click(5);
    input.sync();
    ASSERT_TRUE(TESTS::processUntil([&] { return list->wheelEvents >= 3; }));
    EXPECT_EQ(list->scrollY, -30);
    // Row 1 now starts 5 pixels above the view's top (row pitch 25), row 2 at y 35 + 20.
    const QImage image = shot("list-scrolled");
    EXPECT_EQ(rgb(image, 20, 35 + 2), TESTS::cellColour(1, 0) & 0xFFFFFFu);
    EXPECT_EQ(rgb(image, 20, 35 + 22), TESTS::cellColour(2, 0) & 0xFFFFFFu);
    EXPECT_EQ(rgb(image, 130, 20), 0x00FF01u) << "the header stays";
}

} // namespace
} // namespace OV::ZGL
