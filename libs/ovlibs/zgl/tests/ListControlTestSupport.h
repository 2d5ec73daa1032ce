// Fixtures of the list tests: a list of plain rows over the list base that records what it was asked to
// draw and sort, and an owner form whose host records the cursors it is given.
#pragma once

#include "ControlTestSupport.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"

#include <algorithm>
#include <vector>

namespace OV::ZGL::TESTS {

// The colour a test cell is filled with: red and green hold the row, blue the column.
inline uint32_t cellColour(int32_t row, int32_t column) {
    // Row 3, column 1 gives 0xFF000301. The masks keep the alpha byte intact, so colours repeat
    // after 65536 rows or 256 columns.
    return 0xFF000000u | (static_cast<uint32_t>(row & 0xFFFF) << 8) | static_cast<uint32_t>(column & 0xFF);
}

class GridList : public DETAIL::ListControlBase {
public:
    GridList(int32_t columns, int32_t rows) : columns(columns), selected(static_cast<size_t>(rows), false) {}

    int32_t columnCount() const override { return columns; }
    int32_t rowCount() const override { return static_cast<int32_t>(selected.size()); }
    // Through at(), a row outside the list throws std::out_of_range; a negative row does too,
    // since the cast makes it huge.
    void setRowSelected(int32_t row, bool value) override { selected.at(static_cast<size_t>(row)) = value; }
    bool isRowSelected(int32_t row) const override { return selected.at(static_cast<size_t>(row)); }
    bool isMultiSelection() const override { return multi; }
    bool isHeaderClickSorting(int32_t) const override { return headerSorting; }
    bool isHeaderShown() const override { return header; }
    // Only the keys are kept and no row moves, so row numbers stay the same after a sort request.
    void sortRows(const std::vector<DETAIL::SortKey>& keys) override { sorts.push_back(keys); }
    void drawRow(UIA::Picture& picture, int32_t row, int32_t first, int32_t last) override {
        // Rows add up over successive paints; clear the vector first to see a single one.
        drawnRows.push_back(row);
        ListControlBase::drawRow(picture, row, first, last);
    }
    void drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) override {
        picture.fillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, cellColour(row, column));
    }
    void drawHeaderCell(UIA::Picture& picture, int32_t column, const GP::Rect& r) override {
        // Column 2 gives 0xFF00FF02, the same value as cellColour(255, 2), so colour alone tells
        // header from cell only in lists of at most 255 rows.
        picture.fillRect(r.left, r.top, r.right - r.left, r.bottom - r.top,
                         0xFF00FF00u | static_cast<uint32_t>(column));
    }
    bool startCellEdit(int32_t row, int32_t column) override {
        const bool started = ListControlBase::startCellEdit(row, column);
        // Requests the base turns down leave no entry.
        if (started) edits.push_back({row, column});
        return started;
    }

    // Row numbers come out ascending, whatever order the rows were selected in.
    std::vector<int32_t> selectedRows() const {
        std::vector<int32_t> out;
        for (size_t i = 0; i < selected.size(); ++i)
            if (selected[i]) out.push_back(static_cast<int32_t>(i));
        return out;
    }

    int32_t columns;
    std::vector<bool> selected;
    bool multi = true;
    bool headerSorting = false;
    bool header = true;
    std::vector<std::vector<DETAIL::SortKey>> sorts;
    std::vector<int32_t> drawnRows;
    std::vector<DETAIL::ListCell> edits;
};

// What a list told its listener, with the cell of each record.
struct ListNote {
    uint32_t event;
    int32_t row;
    int32_t column;
    friend bool operator==(const ListNote&, const ListNote&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const ListNote& n) {
    return out << "{" << n.event << ", " << n.row << ", " << n.column << "}";
}

struct ListRecorder : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        // -9 stands for an event without data, which keeps it apart from row -1, the header row.
        notes.push_back({eventId, data != nullptr ? data->row : -9, data != nullptr ? data->column : -9});
        return answer;
    }
    // Zero for `only` returns the ids of all the notes, in order of arrival.
    std::vector<uint32_t> events(uint32_t only = 0) const {
        std::vector<uint32_t> out;
        for (const ListNote& n : notes)
            if (only == 0 || n.event == only) out.push_back(n.event);
        return out;
    }
    std::vector<ListNote> notes;
    // Given back for every event; the drag tests set it to true, because the list's answer to a
    // drop follows its listeners.
    bool answer = false;
};

class CursorHost : public TestHost {
public:
    void setCursorForm(Form* form, int32_t cursor) override {
        lastCursor = cursor;
        TestHost::setCursorForm(form, cursor);
    }
    // Stays -1 until a first cursor arrives.
    int32_t lastCursor = -1;
};

// An open owner form holding the list at `r`; the list belongs to the form.
struct ListForm {
    // `list` must come from new, since the destructor has the form delete it. In the body the name
    // means the pointer parameter, not the reference member.
    ListForm(DETAIL::ListControlBase* list, const GP::Rect& r, int32_t w = 500, int32_t h = 400)
        : list(*list) {
        EXPECT_TRUE(resources.open(0, 0));
        form.setResourceManager(&resources);
        form.setSize(w, h);
        // Placed at the origin, so form points and host points are the same.
        host.addForm(&form, {0, 0, w, h}, true);
        form.open();
        list->setRect(r);
        form.addControl(list);
        // Added last, so the notes hold nothing sent while the list was being attached.
        list->addListener(&recorder);
    }
    ~ListForm() {
        // Members are destroyed in reverse order, the recorder before the form, so the list has to
        // go here, while its listener still exists. `list` dangles afterwards.
        form.deleteAllControls();
        host.removeForm(&form);
    }
    bool mouse(uint32_t id, int32_t x, int32_t y, int32_t action = 1, uint32_t modifiers = 0) {
        UIA::MouseEventData m;
        m.x = x;
        m.y = y;
        m.buttonOrDelta = 1;
        m.actionOrVertical = action;
        m.modifiers = modifiers;
        // Goes straight to the list, past host and form, so the result is the list's own answer.
        return list.handleEvent(id, &m);
    }
    // Action 1, then action 2 at the same point; both answers are dropped, so call mouse() to
    // check one.
    void click(int32_t x, int32_t y, uint32_t modifiers = 0) {
        mouse(UIA::EventId::mouseButton, x, y, 1, modifiers);
        mouse(UIA::EventId::mouseButton, x, y, 2, modifiers);
    }
    bool key(uint32_t code) {
        UIA::KeyEventData k;
        k.keyCode = code;
        // Each call counts as a fresh press, not a repeat, and no key release follows.
        k.firstPress = true;
        return list.handleEvent(UIA::EventId::keyDown, &k);
    }
    ResourceManager resources;
    CursorHost host;
    Form form;
    DETAIL::ListControlBase& list;
    ListRecorder recorder;
};

} // namespace OV::ZGL::TESTS
