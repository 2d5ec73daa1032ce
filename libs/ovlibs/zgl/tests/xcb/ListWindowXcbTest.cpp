// Lists on a real window: selection by XTEST clicks with Shift and Ctrl held on the keyboard, Return and Up
// from the keyboard, the rows as the server shows them, and value and text cells typed into through their
// editors.
#include "../ListControlTestSupport.h"
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ListTextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <QCursor>
#include <QGuiApplication>

#include <X11/keysym.h>

#include <functional>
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

// A list over row data counting the button and key events that reach it.
class CountingRowList : public ListControl2 {
public:
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId == UIA::EventId::mouseButton) ++buttonEvents;
        if (eventId == UIA::EventId::keyDown) ++keyEvents;
        return ListControl2::handleEvent(eventId, data);
    }
    int buttonEvents = 0;
    int keyEvents = 0;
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

TEST_F(ListWindowXcb, AValueCellOpensItsEditorOnASecondClickAndTakesATypedValue) {
    auto* list = new CountingRowList;
    list->rect = {10, 10, 230, 190};
    form.addControl(list);
    list->addListener(&recorder);
    list->setCellFont(static_cast<int32_t>(
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000))));
    list->setColumnCount(2);
    list->setRowCount(4, false);
    list->setColumnKind(1, 3);
    for (int32_t r = 0; r < 4; ++r)
        list->getRow(r)->cellValue(1) = AlphaNumericalValue(Value::fromFloat(0.25f + static_cast<float>(r)));
    auto* editor = dynamic_cast<ValueEditControl*>(list->embeddedForm()->findControl(124));
    ASSERT_NE(editor, nullptr);
    const GP::Rect cell = list->cellRect(1, 1);
    const int32_t cx = list->rect.left + (cell.left + cell.right) / 2;
    const int32_t cy = list->rect.top + (cell.top + cell.bottom) / 2;
    auto clicks = [&](int32_t px, int count) {
        const int before = list->buttonEvents;
        moveTo(px, cy);
        for (int i = 0; i < count; ++i)
            input.click(1);
        input.sync();
        // A double click arrives as press, release, press, double click, release.
        EXPECT_TRUE(TESTS::processUntil([&] { return list->buttonEvents >= before + (count == 2 ? 5 : 2); }));
        TESTS::processFor(30);
    };
    auto tap = [&](unsigned long keysym) {
        const int before = list->keyEvents;
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u) << keysym;
        input.key(code, true);
        input.key(code, false);
        input.sync();
        EXPECT_TRUE(TESTS::processUntil([&] { return list->keyEvents > before; })) << keysym;
        TESTS::processFor(30);
    };
    // The first click selects; the second, away from the first so that it is no double click, opens the
    // editor over the cell, waiting for a drag: the value stays.
    clicks(cx - 30, 1);
    EXPECT_TRUE(list->isRowSelected(1));
    EXPECT_FALSE(list->isEditing());
    clicks(cx + 30, 1);
    ASSERT_TRUE(list->isEditing());
    EXPECT_TRUE(editor->visible);
    EXPECT_EQ(editor->editState, ValueEditControl::Idle);
    EXPECT_FLOAT_EQ(list->getRow(1)->cellValue(1).toFloat(), 1.25f);
    // A double click on the editor begins typing; the typed value and Return go into the cell.
    clicks(cx - 30, 2);
    ASSERT_EQ(editor->editState, ValueEditControl::EditingText);
    recorder.notes.clear();
    tap(XK_minus);
    tap(XK_2);
    EXPECT_EQ(editor->text(), "-2");
    shot("list-value-typing");
    tap(XK_Return);
    EXPECT_FLOAT_EQ(list->getRow(1)->cellValue(1).toFloat(), -2.0f);
    EXPECT_FALSE(list->isEditing());
    EXPECT_FALSE(editor->visible);
    // The change, the end of the edit, then the keyboard focus back on the list (the edit ended by a key).
    EXPECT_EQ(recorder.notes,
              (std::vector<TESTS::ListNote>{
                  {ControlEvent::changed, 1, 1}, {LE::editStopped, 1, 1}, {ControlEvent::focus, 1, -1}}));
    EXPECT_TRUE(list->hasFocus);
    shot("list-value-edited");
}

TEST_F(ListWindowXcb, ADoubleClickedTextCellOpensItsEditorAndTypingWithEnterWritesTheCell) {
    auto* list = new CountingRowList;
    list->rect = {10, 10, 230, 190};
    form.addControl(list);
    list->addListener(&recorder);
    list->setCellFont(static_cast<int32_t>(
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000))));
    list->setColumnCount(2);
    list->setRowCount(4, false);
    list->setColumnKind(0, 2);
    list->setColumnKind(1, 2);
    for (int32_t r = 0; r < 4; ++r) {
        list->setCellText(r, 0, "name " + std::to_string(r));
        list->setCellText(r, 1, "two words");
    }
    auto* editor = dynamic_cast<ListTextEditControl*>(list->embeddedForm()->findControl(123));
    ASSERT_NE(editor, nullptr);
    const GP::Rect cell = list->cellRect(1, 1);
    const int32_t cx = list->rect.left + (cell.left + cell.right) / 2;
    const int32_t cy = list->rect.top + (cell.top + cell.bottom) / 2;
    moveTo(cx, cy);
    const int before = list->buttonEvents;
    input.click(1);
    input.click(1);
    input.sync();
    // Press, release, press, double click, release; the last two reach the editor through the list.
    ASSERT_TRUE(TESTS::processUntil([&] { return list->buttonEvents >= before + 5; }));
    TESTS::processFor(30);
    ASSERT_TRUE(list->isEditing());
    EXPECT_TRUE(editor->visible);
    EXPECT_EQ(editor->state, TextEditControl::Editing);
    EXPECT_EQ(editor->anchor, 0);
    EXPECT_EQ(editor->activeEnd, 9) << "the whole text is selected, not the word under the pointer";
    shot("list-text-opened");
    recorder.notes.clear();
    auto tap = [&](unsigned long keysym, const std::function<bool()>& arrived) {
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u) << keysym;
        input.key(code, true);
        input.key(code, false);
        input.sync();
        EXPECT_TRUE(TESTS::processUntil(arrived)) << keysym;
        TESTS::processFor(30);
    };
    tap(XK_o, [&] { return editor->text() == "o"; });
    tap(XK_k, [&] { return editor->text() == "ok"; });
    shot("list-text-typing");
    tap(XK_Return, [&] { return !list->isEditing(); });
    EXPECT_EQ(list->cellText(1, 1), "ok");
    EXPECT_EQ(list->cellText(0, 1), "two words");
    EXPECT_FALSE(editor->visible);
    EXPECT_EQ(recorder.notes,
              (std::vector<TESTS::ListNote>{
                  {ControlEvent::changed, 1, 1}, {LE::editStopped, 1, 1}, {ControlEvent::focus, 1, -1}}));
    EXPECT_TRUE(list->hasFocus);
    shot("list-text-edited");
}

} // namespace
} // namespace OV::ZGL
