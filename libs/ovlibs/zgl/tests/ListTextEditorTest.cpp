// The text editor of a list over row data: opened by a double click over a text cell with the cell's look
// and its whole text selected, typed text written back on Enter, Escape restoring the cell, clicks inside
// the open editor, and edits stopped from outside (another cell, a data change, a new rectangle, a sort)
// keeping what was typed.
#include "ListControlTestSupport.h"

#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ListTextEditControl_ZGL.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV::ZGL::TESTS {
namespace {

namespace LE = DETAIL::ListEvent;
constexpr uint32_t returnKey = 5;
constexpr uint32_t escapeKey = 1;
constexpr uint32_t leftKey = 16;

// Three rows of two text columns: "row N" and "left N right".
struct TextList {
    TextList() : list(new ListControl2), form(list, {10, 20, 410, 320}) {
        list->setColumnCount(2);
        list->setRowCount(3, false);
        list->setColumnKind(0, 2);
        list->setColumnKind(1, 2);
        for (int32_t r = 0; r < 3; ++r) {
            list->setCellText(r, 0, "row " + std::to_string(r));
            list->setCellText(r, 1, "left " + std::to_string(r) + " right");
        }
        list->addListener(&started);
    }
    ~TextList() { list->removeListener(&started); }
    ListTextEditControl* editor() {
        return dynamic_cast<ListTextEditControl*>(list->embeddedForm()->findControl(123));
    }
    std::string selectedText() {
        ListTextEditControl* e = editor();
        const auto lo = static_cast<size_t>(std::min(e->anchor, e->activeEnd));
        const auto hi = static_cast<size_t>(std::max(e->anchor, e->activeEnd));
        return e->hasSelection() ? e->text().substr(lo, hi - lo) : std::string();
    }
    // The middle of a cell in the owner form's coordinates.
    Point at(int32_t row, int32_t column) {
        const GP::Rect r = list->cellRect(row, column);
        return {list->rect.left + (r.left + r.right) / 2, list->rect.top + (r.top + r.bottom) / 2};
    }
    void mouse(const Point& p, int32_t action) { form.mouse(UIA::EventId::mouseButton, p.x, p.y, action); }
    // Typed text and keys go to the control that holds the keyboard focus: the editor while it edits.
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
    Control* focused() {
        return form.host.focusRequests.empty() ? nullptr : form.host.focusRequests.back().control;
    }
    // Opens cell (1, 1) with Qt's double click and types over its text.
    void openAndType(const std::string& text) {
        for (int32_t action : {1, 2, 1, 3, 2})
            mouse(at(1, 1), action);
        ASSERT_TRUE(list->isEditing());
        ASSERT_EQ(editor()->state, TextEditControl::Editing);
        ASSERT_TRUE(type(text));
        ASSERT_EQ(editor()->text(), text);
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

TEST(ListTextEditorTest, ADoubleClickedTextCellOpensEditor123OverTheCellWithItsTextSelected) {
    // Qt follows the second press with a double click of its own; other systems send the double click in
    // place of the second press. Cells that are edited by a click open on the second click's release.
    const struct {
        const char* name;
        std::vector<int32_t> actions;
        bool clickEditable;
    } cases[] = {{"press, release, press, double click, release", {1, 2, 1, 3, 2}, false},
                 {"press, release, double click, release", {1, 2, 3, 2}, false},
                 {"two clicks on a click-edited cell", {1, 2, 1, 2}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextList f;
        f.list->setCellEditingEnabled(c.clickEditable);
        f.list->setCellColour(0xFF123456);
        ListTextEditControl* e = f.editor();
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->visible);
        for (size_t i = 0; i < c.actions.size(); ++i) {
            f.mouse(f.at(1, 1), c.actions[i]);
            if (i == 1) {
                EXPECT_FALSE(f.list->isEditing()) << "the first click only selects";
            }
        }
        ASSERT_TRUE(f.list->isEditing());
        EXPECT_EQ(f.list->editRow, 1);
        EXPECT_EQ(f.list->editColumn, 1);
        EXPECT_EQ(f.started.editor, e) << "100201 carries the editor";
        EXPECT_TRUE(e->visible);
        EXPECT_TRUE(e->enabled);
        GP::Rect expected = f.list->cellRect(1, 1);
        expected.right = expected.left + f.list->columnWidth(1);
        expected.bottom = expected.top + f.list->rowHeight(1);
        EXPECT_EQ(e->rect, expected);
        EXPECT_EQ(e->item.colour, 0xFF123456u) << "the editor copies the cell's look";
        EXPECT_EQ(e->text(), "left 1 right");
        EXPECT_EQ(e->snapshot, "left 1 right");
        EXPECT_EQ(e->state, TextEditControl::Editing);
        EXPECT_EQ(e->editDepth, 1);
        // Neither the double click's word selection nor the release's caret placement is left.
        EXPECT_EQ(f.selectedText(), "left 1 right");
        EXPECT_EQ(f.focused(), e) << "the keyboard goes to the editor";
        EXPECT_EQ(f.form.recorder.events(LE::editRequested).size(), 1u);
    }
}

TEST(ListTextEditorTest, TypingAndEnterWriteTheCellAndEscapeLeavesIt) {
    TextList f;
    f.openAndType("new text");
    f.form.recorder.notes.clear();
    EXPECT_TRUE(f.editorKey(returnKey));
    EXPECT_EQ(f.list->cellText(1, 1), "new text");
    EXPECT_EQ(f.list->getRow(1)->cellValue(1).type, Value::TextType);
    EXPECT_EQ(f.list->getRow(1)->cells[1].kind, 2);
    EXPECT_EQ(f.form.recorder.notes,
              (std::vector<ListNote>{{ControlEvent::changed, 1, 1}, {LE::editStopped, 1, 1}}));
    EXPECT_FALSE(f.list->isEditing());
    EXPECT_FALSE(f.editor()->visible);
    EXPECT_EQ(f.editor()->state, TextEditControl::Idle);
    EXPECT_EQ(f.focused(), f.list) << "the keyboard comes back to the list";
    EXPECT_EQ(f.list->cellText(0, 1), "left 0 right");
    EXPECT_EQ(f.list->cellText(2, 1), "left 2 right");

    // Escape: the cell keeps its text and only the stop is told.
    f.list->hasFocus = true;
    ASSERT_TRUE(f.form.key(returnKey)); // the current cell is (1, 1): Return opens it again
    ASSERT_TRUE(f.list->isEditing());
    ASSERT_EQ(f.selectedText(), "new text");
    ASSERT_TRUE(f.type("thrown away"));
    f.form.recorder.notes.clear();
    EXPECT_TRUE(f.editorKey(escapeKey));
    EXPECT_EQ(f.list->cellText(1, 1), "new text");
    EXPECT_EQ(f.form.recorder.notes, (std::vector<ListNote>{{LE::editStopped, 1, 1}}));
    EXPECT_FALSE(f.list->isEditing());
    EXPECT_EQ(f.editor()->state, TextEditControl::Idle);
    EXPECT_EQ(f.editor()->text(), "new text") << "the editor is back at its snapshot";
}

TEST(ListTextEditorTest, AClickInsideTheOpenEditorReachesTheEditorNotTheList) {
    TextList f;
    f.openAndType("abc");
    f.form.recorder.notes.clear();
    // Without a font every press stands for the end of the text: the caret goes there, nothing is selected.
    ASSERT_TRUE(f.editorKey(leftKey)); // the caret before "c"
    ASSERT_EQ(f.editor()->caret, 2);
    f.mouse(f.at(1, 1), 1);
    f.mouse(f.at(1, 1), 2);
    EXPECT_TRUE(f.list->isEditing());
    EXPECT_EQ(f.editor()->state, TextEditControl::Editing);
    EXPECT_EQ(f.editor()->caret, 3) << "the press placed the caret";
    EXPECT_FALSE(f.editor()->hasSelection());
    EXPECT_TRUE(f.form.recorder.notes.empty()) << "no cell press, no selection change, no stop";
    EXPECT_TRUE(f.editorKey(returnKey));
    EXPECT_EQ(f.list->cellText(1, 1), "abc");
    EXPECT_EQ(f.form.recorder.notes,
              (std::vector<ListNote>{{ControlEvent::changed, 1, 1}, {LE::editStopped, 1, 1}}));
    EXPECT_EQ(f.editor()->editDepth, 0);
}

TEST(ListTextEditorTest, AnEditStoppedFromOutsideKeepsTheTypedText) {
    const struct {
        const char* name;
        std::function<void(TextList&)> stop;
        std::vector<uint32_t> told;
        int32_t rowAfter; // where the edited row stands afterwards
    } cases[] = {
        // A data change commits: 100111 is told, the editor's change is held back.
        {"a row added", [](TextList& f) { f.list->addRow(); }, {LE::editCommitted}, 1},
        {"another cell selected",
         [](TextList& f) { f.list->selectCell(0, 0, false, false, false); },
         {ControlEvent::changed, LE::rowDeselected, LE::rowSelected, LE::currentCellChanged},
         1},
        {"a new rectangle",
         [](TextList& f) {
             f.list->setRect({10, 20, 400, 300});
         },
         {ControlEvent::changed},
         1},
        // The typed text is in the cell before the rows are sorted by it.
        {"sorted by the edited column",
         [](TextList& f) { f.list->setSortKey(1, 0); },
         {ControlEvent::changed},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextList f;
        f.openAndType("typed");
        f.form.recorder.notes.clear();
        c.stop(f);
        EXPECT_EQ(f.list->cellText(c.rowAfter, 1), "typed");
        EXPECT_EQ(f.list->getRow(c.rowAfter)->cells[1].kind, 2);
        EXPECT_EQ(f.list->cellText(c.rowAfter, 0), "row 1");
        EXPECT_EQ(f.form.recorder.events(), c.told);
        EXPECT_FALSE(f.list->isEditing());
        EXPECT_FALSE(f.editor()->visible);
        EXPECT_FALSE(f.editor()->enabled);
        EXPECT_EQ(f.editor()->state, TextEditControl::Idle);
        EXPECT_EQ(f.editor()->editDepth, 0);
    }
}

} // namespace
} // namespace OV::ZGL::TESTS
