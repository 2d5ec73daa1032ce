// The value editor of a list over row data: opened over a value cell with the cell's value and its type's
// range, clicks that only select while it drags, typed values and drags written back into the cell, the
// notifications of a commit, and presses on an editor half hidden under the header.
#include "ListControlTestSupport.h"

#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace OV::ZGL::TESTS {
namespace {

namespace LE = DETAIL::ListEvent;
constexpr uint32_t returnKey = 5;
constexpr uint32_t escapeKey = 1;

// Three rows: names in column 0 (text cells), values in column 1 (value cells, 0.25, 1.25, 2.25).
struct ValueList {
    ValueList() : list(new ListControl2), form(list, {10, 20, 410, 320}) {
        list->setColumnCount(2);
        list->setRowCount(3, false);
        list->setColumnKind(0, 2);
        list->setColumnKind(1, 3);
        for (int32_t r = 0; r < 3; ++r) {
            list->setCellText(r, 0, "row " + std::to_string(r));
            cell(r) = AlphaNumericalValue(Value::fromFloat(0.25f + static_cast<float>(r)));
        }
        list->addListener(&started);
    }
    ~ValueList() { list->removeListener(&started); }
    AlphaNumericalValue& cell(int32_t row) { return list->getRow(row)->cellValue(1); }
    ValueEditControl* editor() {
        return dynamic_cast<ValueEditControl*>(list->embeddedForm()->findControl(124));
    }
    // A point of a cell in the owner form's coordinates; dy from the cell's top.
    Point at(int32_t row, int32_t column, int32_t dy = -1) {
        const GP::Rect r = list->cellRect(row, column);
        return {list->rect.left + (r.left + r.right) / 2,
                list->rect.top + (dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy)};
    }
    bool mouse(const Point& p, int32_t action, uint32_t id = UIA::EventId::mouseButton) {
        return form.mouse(id, p.x, p.y, action);
    }
    // Qt's double click: press, release, press, double click, release.
    void doubleClick(const Point& p) {
        for (int32_t action : {1, 2, 1, 3, 2})
            mouse(p, action);
    }
    bool type(const std::string& text) {
        UIA::TextEventData t;
        t.text = text;
        return editor()->handleEvent(UIA::EventId::text, &t);
    }
    bool editorKey(uint32_t code) {
        UIA::KeyEventData k;
        k.keyCode = code;
        k.firstPress = true;
        return editor()->handleEvent(UIA::EventId::keyDown, &k);
    }
    struct Started : ControlListener {
        bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
            if (eventId == LE::editStarted) editor = static_cast<DETAIL::ListEditStartedData*>(data)->editor;
            return false;
        }
        Control* editor = nullptr;
    } started;
    ListControl2* list;
    ListForm form;
};

TEST(ListValueEditorTest, AValueCellOpensTheEditorWithItsValueAndTheRangeOfItsType) {
    struct Case {
        const char* name;
        AlphaNumericalValue value;
        uint32_t editorType;
        double minimum, maximum, shown;
    };
    AlphaNumericalValue text;
    text.text = "42 apples";
    const Case cases[] = {
        {"float", AlphaNumericalValue(Value::fromFloat(0.25f)), 0, -FLT_MAX, FLT_MAX, 0.25},
        {"integer", AlphaNumericalValue(Value(-7, Value::IntType)), 1, INT_MIN, INT_MAX, -7},
        {"note", AlphaNumericalValue(Value(60, Value::SmallIntType)), 2, 0, 127, 60},
        {"channel", AlphaNumericalValue(Value(3, Value::BoundedIntType)), 3, 1, 16, 3},
        {"double", AlphaNumericalValue(Value::fromDouble(1e300)), 4, -DBL_MAX, DBL_MAX, 1e300},
        {"text edited as its number", text, 1, INT_MIN, INT_MAX, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueList f;
        f.list->setCellColour(0xFF123456);
        ValueEditControl* e = f.editor();
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->visible);
        EXPECT_EQ(e->dragScaling, 1);
        EXPECT_TRUE(e->textEditable);
        f.cell(1) = c.value;
        ASSERT_TRUE(f.list->selectCell(1, 1, false, false, true));
        ASSERT_TRUE(f.list->isEditing());
        EXPECT_EQ(f.started.editor, e) << "100201 carries the editor";
        EXPECT_TRUE(e->visible);
        EXPECT_TRUE(e->enabled);
        GP::Rect expected = f.list->cellRect(1, 1);
        expected.right = expected.left + f.list->columnWidth(1);
        expected.bottom = expected.top + f.list->rowHeight(1);
        EXPECT_EQ(e->rect, expected);
        EXPECT_EQ(e->item.colour, 0xFF123456u) << "the editor copies the cell's look";
        EXPECT_EQ(e->valueType, c.editorType);
        EXPECT_EQ(e->minimum.asDouble(), c.minimum);
        EXPECT_EQ(e->maximum.asDouble(), c.maximum);
        EXPECT_EQ(e->value.asDouble(), c.shown);
        EXPECT_EQ(e->editState, ValueEditControl::Idle) << "a dragging editor waits for the user";

        f.list->stopCellEdit(false);
        EXPECT_FALSE(e->visible);
        EXPECT_FALSE(e->enabled);
        EXPECT_EQ(e->rect, (GP::Rect{0, 0, expected.right - expected.left, expected.bottom - expected.top}));
    }
}

TEST(ListValueEditorTest, ClicksOnAValueCellSelectAndOpenTheEditorWithoutEditingWhileItDrags) {
    ValueList f;
    f.list->setCellEditingEnabled(true);
    // The first click selects only.
    f.mouse(f.at(1, 1), 1);
    f.mouse(f.at(1, 1), 2);
    EXPECT_TRUE(f.list->isRowSelected(1));
    EXPECT_FALSE(f.list->isEditing());
    // A click on the selected value cell is no click edit: its press opens the editor, which waits for a
    // drag; the release starts nothing more and the value stays.
    f.form.recorder.notes.clear();
    f.mouse(f.at(1, 1), 1);
    ASSERT_TRUE(f.list->isEditing());
    EXPECT_TRUE(f.editor()->visible);
    f.mouse(f.at(1, 1), 2);
    EXPECT_TRUE(f.list->isEditing());
    EXPECT_EQ(f.editor()->editState, ValueEditControl::Idle);
    EXPECT_EQ(f.form.recorder.events(LE::editRequested).size(), 1u);
    EXPECT_FLOAT_EQ(f.cell(1).toFloat(), 1.25f);
    f.list->stopCellEdit(false);

    // An editor that cannot drag opens on a click and begins typing at once.
    f.editor()->dragScaling = 0;
    ASSERT_TRUE(f.list->selectCell(1, 1, false, false, false));
    f.mouse(f.at(1, 1), 1);
    f.mouse(f.at(1, 1), 2);
    ASSERT_TRUE(f.list->isEditing());
    EXPECT_EQ(f.editor()->editState, ValueEditControl::EditingText);
    EXPECT_EQ(f.editor()->text(), "1.25");
    // Escape ends typing and the edit, with 100110 for the cell.
    f.form.recorder.notes.clear();
    EXPECT_TRUE(f.editorKey(escapeKey));
    EXPECT_FALSE(f.list->isEditing());
    EXPECT_EQ(f.form.recorder.notes, (std::vector<ListNote>{{LE::editStopped, 1, 1}}));
    EXPECT_FLOAT_EQ(f.cell(1).toFloat(), 1.25f);
}

TEST(ListValueEditorTest, ATypedValueAndEnterWriteTheCellAndTellTheListeners) {
    ValueList f;
    ASSERT_TRUE(f.list->selectCell(2, 1, false, false, false));
    f.list->hasFocus = true;
    EXPECT_TRUE(f.form.key(returnKey));
    ASSERT_TRUE(f.list->isEditing());
    EXPECT_EQ(f.editor()->editState, ValueEditControl::Idle);
    // A double click on the editor, through the list and its embedded form, begins typing.
    f.doubleClick(f.at(2, 1));
    ASSERT_EQ(f.editor()->editState, ValueEditControl::EditingText);
    ASSERT_TRUE(f.list->isEditing());
    f.form.recorder.notes.clear();
    EXPECT_TRUE(f.type("-3.5"));
    EXPECT_TRUE(f.editorKey(returnKey));
    EXPECT_EQ(f.cell(2).type, Value::FloatType);
    EXPECT_FLOAT_EQ(f.cell(2).toFloat(), -3.5f);
    EXPECT_EQ(f.list->getRow(2)->cells[1].kind, 3);
    EXPECT_EQ(f.list->cellText(2, 1), "-3.500000");
    EXPECT_FALSE(f.list->isEditing());
    EXPECT_FALSE(f.editor()->visible);
    EXPECT_EQ(f.form.recorder.notes,
              (std::vector<ListNote>{{ControlEvent::changed, 2, 1}, {LE::editStopped, 2, 1}}));
    // The other rows keep their values.
    EXPECT_FLOAT_EQ(f.cell(0).toFloat(), 0.25f);
    EXPECT_FLOAT_EQ(f.cell(1).toFloat(), 1.25f);
}

TEST(ListValueEditorTest, ADragOnTheEditorWritesEachStepAndAnIntegerCellKeepsItsType) {
    ValueList f;
    f.cell(0) = AlphaNumericalValue(Value(10, Value::IntType));
    ASSERT_TRUE(f.list->selectCell(0, 1, false, false, true));
    const Point p = f.at(0, 1);
    f.form.recorder.notes.clear();
    f.mouse(p, 1);
    EXPECT_EQ(f.editor()->editState, ValueEditControl::DraggingValue);
    f.mouse({p.x, p.y - 10}, 0, UIA::EventId::mouseMove); // 10 pixels up: +2
    EXPECT_EQ(f.cell(0).type, Value::IntType);
    EXPECT_EQ(f.cell(0).toInt(), 12);
    EXPECT_TRUE(f.list->isEditing());
    f.mouse({p.x, p.y - 20}, 0, UIA::EventId::mouseMove);
    f.mouse({p.x, p.y - 20}, 2);
    EXPECT_EQ(f.cell(0).toInt(), 14);
    // The drag's end is the end of the edit.
    EXPECT_FALSE(f.list->isEditing());
    const std::vector<uint32_t> told = f.form.recorder.events();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), LE::editStopped);
    EXPECT_EQ(f.form.recorder.events(ControlEvent::changed).size(), 3u);
    for (const ListNote& n : f.form.recorder.notes) {
        EXPECT_EQ(n.row, 0);
        EXPECT_EQ(n.column, 1);
    }
}

TEST(ListValueEditorTest, ACommitKeepsTheTypedValueAndHoldsBackStopAndChange) {
    ValueList f;
    ASSERT_TRUE(f.list->selectCell(1, 1, false, false, true));
    f.editor()->beginTextEdit(0, nullptr);
    ASSERT_TRUE(f.type("0.5"));
    // A listener that makes the editor tell a change while it hears the commit.
    struct Nudger : ControlListener {
        bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData*) override {
            if (eventId != LE::editCommitted) return false;
            ++commits;
            editor->setValue(Value::fromFloat(9.0f), true, 0, nullptr, true);
            return true;
        }
        ValueEditControl* editor = nullptr;
        int commits = 0;
    } nudger;
    nudger.editor = f.editor();
    f.list->addListener(&nudger);
    f.form.recorder.notes.clear();
    f.list->addRow(); // any change commits the running edit first
    f.list->removeListener(&nudger);
    EXPECT_EQ(nudger.commits, 1);
    EXPECT_EQ(f.form.recorder.notes, (std::vector<ListNote>{{LE::editCommitted, 1, 1}}));
    EXPECT_FLOAT_EQ(f.cell(1).toFloat(), 0.5f) << "the typed value reaches the cell";
    EXPECT_FALSE(f.list->isEditing());
    EXPECT_EQ(f.editor()->editState, ValueEditControl::Idle);
    EXPECT_FALSE(f.editor()->visible);
    EXPECT_EQ(f.editor()->editDepth, 0);
    EXPECT_EQ(f.list->rowCount(), 4);
    // The editor's late change reached neither a listener nor a cell.
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_NE(f.cell(r).toFloat(), 9.0f);

    // Selecting another cell while typing ends the typing into the edited cell too.
    ASSERT_TRUE(f.list->selectCell(2, 1, false, false, true));
    f.editor()->beginTextEdit(0, nullptr);
    ASSERT_TRUE(f.type("7"));
    f.form.recorder.notes.clear();
    ASSERT_TRUE(f.list->selectCell(0, 1, false, false, false));
    EXPECT_EQ(f.form.recorder.events(ControlEvent::changed).size(), 1u);
    EXPECT_TRUE(f.form.recorder.events(LE::editStopped).empty()) << "a silent stop stays silent";
    EXPECT_FLOAT_EQ(f.cell(2).toFloat(), 7.0f);
    EXPECT_FLOAT_EQ(f.cell(0).toFloat(), 0.25f);
    EXPECT_EQ(f.editor()->editState, ValueEditControl::Idle);
}

TEST(ListValueEditorTest, AHalfHiddenEditorTakesPressesOnlyOnItsVisiblePart) {
    ValueList f;
    f.list->setRowCount(60, true); // enough rows to scroll
    f.list->setSortOnHeaderClick(false);
    ASSERT_TRUE(f.list->selectCell(0, 1, false, false, true));
    // Cells are placed in the unscrolled content; the view begins under the header and its gap.
    const GP::Rect cell = f.list->cellRect(0, 1);
    const int32_t viewTop = f.list->view.top - f.list->rect.top;
    ASSERT_EQ(cell.top, viewTop);
    const int32_t half = (cell.bottom - cell.top) / 2;
    f.list->scrollTo(0, -half, false);
    ASSERT_EQ(f.list->scrollY, -half);
    ASSERT_TRUE(f.list->isEditing());
    const int32_t x = f.list->rect.left + (cell.left + cell.right) / 2;
    const int32_t shownTop = f.list->rect.top + cell.top - half;
    // Over the hidden half: on the header, then in the gap under it.
    for (int32_t y : {shownTop + 1, f.list->rect.top + viewTop - 1}) {
        f.form.mouse(UIA::EventId::mouseButton, x, y, 1);
        f.form.mouse(UIA::EventId::mouseButton, x, y, 2);
        EXPECT_EQ(f.editor()->editState, ValueEditControl::Idle) << y;
        EXPECT_TRUE(f.list->isEditing());
    }
    // On the visible half the press begins a drag, whose end ends the edit.
    f.form.mouse(UIA::EventId::mouseButton, x, f.list->rect.top + viewTop + 1, 1);
    EXPECT_EQ(f.editor()->editState, ValueEditControl::DraggingValue);
    f.form.mouse(UIA::EventId::mouseButton, x, f.list->rect.top + viewTop + 1, 2);
    EXPECT_FALSE(f.list->isEditing());
}

} // namespace
} // namespace OV::ZGL::TESTS
