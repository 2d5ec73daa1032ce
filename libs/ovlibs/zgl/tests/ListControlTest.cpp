// The list base: geometry over sparse sizes, sort keys, fitting, painting only the rows that meet the
// region with the drop marker and header, selection by mouse and keys, header sorting and column resizing,
// and the embedded origin form.
#include "ListControlTestSupport.h"

#include "zgl/Core/src/Controls/OriginForm_ZGL.h"

#include <gtest/gtest.h>

namespace OV::ZGL::TESTS {
namespace {

using DETAIL::indexAtOffset;
using DETAIL::ListCell;
using DETAIL::SortKey;
namespace LE = DETAIL::ListEvent;

constexpr uint32_t shift = DETAIL::ListControlBase::shiftBit;
constexpr uint32_t ctrl = DETAIL::ListControlBase::ctrlBit;

// The list sits at (10, 20) - (410, 320); the header takes 20 + 5 pixels, so the view starts at y 45.
const GP::Rect listRect{10, 20, 410, 320};
int32_t rowY(int32_t row) {
    return 45 + row * 25 + 10;
}

TEST(ListControlTest, IndexAtOffsetWalksStoredSizes) {
    struct Case {
        std::map<int32_t, int32_t> stored;
        int32_t offset;
        int32_t expected;
    };
    // Size 20 with gap 5: a pitch of 25.
    const Case cases[] = {
        {{}, 0, 0},
        {{}, 24, 0},
        {{}, 25, 1},
        {{}, 99, 3},
        {{}, -5, 0},
        {{{1, 50}}, 79, 1},
        {{{1, 50}}, 80, 2},
        {{{1, 50}}, 105, 3},
        {{{0, 10}}, 14, 0},
        {{{0, 10}}, 15, 1},
        {{{2, 5}, {3, 40}}, 59, 2},
        {{{2, 5}, {3, 40}}, 60, 3},
        {{{2, 5}, {3, 40}}, 104, 3},
        {{{2, 5}, {3, 40}}, 105, 4},
        {{{2, 5}, {3, 40}}, 130, 5},
        {{{500, 5}}, 30, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indexAtOffset(c.offset, c.stored, 20, 5), c.expected) << "offset " << c.offset;
}

TEST(ListControlTest, CellRectsAndPointsFollowHeaderAndStoredSizes) {
    auto* list = new GridList(3, 5);
    ListForm f(list, listRect);
    EXPECT_EQ(list->topInset(), 25);
    EXPECT_EQ(list->view, (GP::Rect{10, 45, 410, 320}));
    EXPECT_EQ(list->contentWidth(), 310);
    EXPECT_EQ(list->contentHeight(), 120);
    EXPECT_EQ(list->cellRect(0, 0), (GP::Rect{0, 25, 100, 45}));
    EXPECT_EQ(list->cellRect(-1, 1), (GP::Rect{105, 0, 205, 20}));
    EXPECT_EQ(list->cellRect(2, 1), (GP::Rect{105, 75, 205, 95}));

    struct PointCase {
        Point p;
        ListCell expected;
    };
    const PointCase points[] = {
        {{120, 25}, {-1, 1}},  // header strip
        {{15, 50}, {0, 0}},    // first cell
        {{15, 175}, {5, 0}},   // below the last row: one past it
        {{400, 50}, {0, 3}},   // right of the last column: one past it
        {{5, 50}, {-1, -1}},   // left of the view
        {{15, 330}, {-1, -1}}, // below the control
    };
    for (const PointCase& c : points)
        EXPECT_EQ(list->cellAtPoint(c.p), c.expected) << c.p.x << ", " << c.p.y;

    // 3 is widened to the 10-pixel minimum and stored; the default width removes the entry again.
    EXPECT_TRUE(list->setColumnWidth(0, 3));
    EXPECT_EQ(list->columnWidths, (std::map<int32_t, int32_t>{{0, 10}}));
    EXPECT_EQ(list->cellRect(0, 1).left, 15);
    EXPECT_EQ(list->cellAtPoint({10 + 16, 50}), (ListCell{0, 1}));
    EXPECT_EQ(f.recorder.notes.back(), (ListNote{LE::columnWidthChanged, -1, 0}));
    EXPECT_TRUE(list->setColumnWidth(0, 100));
    EXPECT_TRUE(list->columnWidths.empty());
    list->minColumnWidths[1] = 30;
    EXPECT_TRUE(list->setColumnWidth(1, 3));
    EXPECT_EQ(list->columnWidth(1), 30);

    // Indices outside the grid are refused and store nothing.
    f.recorder.notes.clear();
    EXPECT_FALSE(list->setColumnWidth(3, 50));
    EXPECT_FALSE(list->setColumnWidth(-1, 50));
    EXPECT_FALSE(list->setRowHeightOf(5, 30));
    EXPECT_FALSE(list->setRowHeightOf(-1, 30));
    EXPECT_TRUE(f.recorder.notes.empty());
    EXPECT_EQ(list->columnWidths.size(), 1u);
    EXPECT_TRUE(list->rowHeights.empty());

    EXPECT_TRUE(list->setRowHeightOf(1, 40));
    EXPECT_EQ(list->cellRect(2, 0).top, 25 + 25 + 45);
    EXPECT_EQ(list->cellAtPoint({15, 45 + 25 + 44}), (ListCell{1, 0}));
    EXPECT_EQ(list->cellAtPoint({15, 45 + 25 + 45}), (ListCell{2, 0}));

    // Scrolled down by 40 pixels the view's top shows row 1.
    list->selected.resize(20);
    list->invalidate(0);
    EXPECT_TRUE(list->verticalShown);
    list->scrollTo(0, -40, false);
    EXPECT_EQ(list->scrollY, -40);
    EXPECT_EQ(list->cellAtPoint({15, 45}), (ListCell{1, 0}));
    EXPECT_EQ(list->cellAtPoint({120, 25}), (ListCell{-1, 1}));
    list->scrollTo(0, -100000, false);
    EXPECT_EQ(list->scrollY, list->view.bottom - list->view.top - list->contentHeight());
}

TEST(ListControlTest, SortKeysKeepThePrimaryInFrontAndNeverOutnumberColumns) {
    GridList list(2, 3);
    struct Step {
        int32_t column;
        int32_t direction;
        std::vector<SortKey> keys;
    };
    const Step steps[] = {
        {0, 0, {{0, 0}}},         {1, 1, {{1, 1}, {0, 0}}},
        {0, 1, {{0, 1}, {1, 1}}}, {5, 0, {{5, 0}, {0, 1}}}, // a third key on two columns drops the last
        {1, 2, {{5, 0}, {0, 1}}}, {5, 2, {{0, 1}}},
    };
    for (const Step& s : steps) {
        list.setSortKey(s.column, s.direction);
        EXPECT_EQ(list.sortKeys, s.keys) << "column " << s.column << " direction " << s.direction;
        EXPECT_EQ(list.sorts.back(), s.keys);
    }
    EXPECT_EQ(list.sortIndicator(1), 0);
    EXPECT_EQ(list.sortIndicator(0), -1);
    list.setSortIndicator(1, 1);
    EXPECT_EQ(list.sortIndicator(1), 1);
    list.setSortIndicator(1, -1);
    EXPECT_EQ(list.sortIndicator(1), -1);
    list.setSortIndicator(1, 0);
    EXPECT_EQ(list.sortIndicator(1), 0);
}

TEST(ListControlTest, FitToContentSizesToColumnsRowsAndBars) {
    {
        auto* list = new GridList(3, 4);
        ListForm f(list, {0, 0, 50, 50});
        list->fitToContent(1000, 1000);
        EXPECT_EQ(list->rect, (GP::Rect{0, 0, 310, 25 + 95}));
        EXPECT_FALSE(list->verticalShown);
        EXPECT_FALSE(list->horizontalShown);
    }
    {
        // Taller than the maximum: the height stops there and the vertical bar widens the list.
        auto* list = new GridList(3, 4);
        ListForm f(list, {0, 0, 50, 50});
        list->fitToContent(1000, 60);
        EXPECT_TRUE(list->verticalShown);
        EXPECT_EQ(list->rect, (GP::Rect{0, 0, 310 + 12, 60}));
    }
    {
        auto* list = new GridList(1, 1);
        list->contentInsets = {2, 3, 4, 5};
        list->fitContentInsets = true;
        ListForm f(list, {0, 0, 50, 50});
        list->fitToContent(1000, 1000);
        EXPECT_EQ(list->rect, (GP::Rect{0, 0, 100 + 6, 25 + 20 + 8}));
    }
}

TEST(ListControlTest, PaintDrawsOnlyTheRowsMeetingTheRegion) {
    auto* list = new GridList(3, 10000);
    ListForm f(list, listRect);
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(500, 400, false));
    picture.fill(0xFF000000);
    list->scrollTo(0, -2500, false); // row 100 at the top of the view

    GP::Region whole;
    setRegionToRect(whole, listRect);
    list->drawnRows.clear();
    list->paint(picture, whole);
    ASSERT_FALSE(list->drawnRows.empty());
    EXPECT_EQ(list->drawnRows.front(), 100);
    EXPECT_EQ(list->drawnRows.back(), 111); // 275 pixels: rows 100 to 110 and the one starting at the edge
    EXPECT_EQ(picture.pixelAt(15, 45)[0], cellColour(100, 0));
    EXPECT_EQ(picture.pixelAt(10 + 110, 45 + 5 * 25 + 3)[0], cellColour(105, 1));
    EXPECT_EQ(picture.pixelAt(10 + 110, 45 + 5 * 25 + 22)[0], 0xFF000000u); // the gap
    EXPECT_EQ(picture.pixelAt(10 + 210, 25)[0], 0xFF00FF02u);               // header of column 2

    // One pixel row inside row 105 draws that row alone.
    GP::Region line;
    setRegionToRect(line, {10, 45 + 5 * 25 + 4, 410, 45 + 5 * 25 + 5});
    list->drawnRows.clear();
    list->paint(picture, line);
    EXPECT_EQ(list->drawnRows, (std::vector<int32_t>{105}));

    // With 1,000 stored heights before the view the same rows are found.
    for (int32_t r = 0; r < 1000; r += 1)
        list->rowHeights[r] = 20 + (r % 2);
    list->invalidate(0);
    const int32_t top = list->rowStart(1500);
    list->scrollTo(0, -top, false);
    list->drawnRows.clear();
    list->paint(picture, line);
    EXPECT_EQ(list->drawnRows, (std::vector<int32_t>{1505}));
}

TEST(ListControlTest, DropMarkerAndEmptyRowsAreDrawn) {
    auto* list = new GridList(1, 4);
    ListForm f(list, listRect);
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(500, 400, false));
    GP::Region whole;
    setRegionToRect(whole, listRect);
    struct Case {
        int32_t row;
        int32_t mode;
        int32_t y; // a pixel row of the marker
    };
    const Case cases[] = {
        {3, 1, 45 + 75 - 2},     // the line above row 3 in its gap
        {4, 1, 45 + 95 - 2 + 2}, // after the last row: at its bottom
        {2, 2, 45 + 50 + 10},    // row 2 highlighted
    };
    for (const Case& c : cases) {
        picture.fill(0xFF000000);
        list->dropMarkerRow = c.row;
        list->dropMarkerMode = c.mode;
        list->paint(picture, whole);
        const uint32_t p = picture.pixelAt(50, c.y)[0];
        EXPECT_GT((p >> 16) & 0xFF, 0x60u) << "row " << c.row << " mode " << c.mode;
    }
    list->dropMarkerMode = 0;
    list->drawEmptyRows = true;
    list->drawnRows.clear();
    list->paint(picture, whole);
    EXPECT_EQ(list->drawnRows.size(), 12u); // 275 pixels: rows 0 to 11, past the four data rows
}

struct ClickStep {
    int32_t row;
    uint32_t modifiers;
};

TEST(ListControlTest, ClicksSelectToggleAndExtend) {
    struct Case {
        const char* name;
        bool multi;
        std::vector<ClickStep> clicks;
        std::vector<int32_t> selected;
    };
    const Case cases[] = {
        {"shift range drops the rest", true, {{5, 0}, {1, 0}, {3, shift}}, {1, 2, 3}},
        {"shift from a ctrl anchor", true, {{1, 0}, {4, ctrl}, {2, shift}}, {2, 3, 4}},
        {"ctrl-shift adds the range", true, {{0, 0}, {4, ctrl}, {2, ctrl | shift}}, {0, 2, 3, 4}},
        {"ctrl toggles", true, {{1, 0}, {3, ctrl}, {1, ctrl}}, {3}},
        {"single ignores shift", false, {{1, 0}, {3, shift}}, {3}},
        {"single ignores ctrl", false, {{1, 0}, {4, ctrl}}, {4}},
    };
    for (const Case& c : cases) {
        auto* list = new GridList(3, 6);
        list->multi = c.multi;
        ListForm f(list, listRect);
        for (const ClickStep& s : c.clicks)
            f.click(60, rowY(s.row), s.modifiers);
        EXPECT_EQ(list->selectedRows(), c.selected) << c.name;
        EXPECT_TRUE(list->edits.empty()) << c.name;
    }
}

TEST(ListControlTest, SelectionNotifiesInRowOrderAndMovesTheCurrentCell) {
    auto* list = new GridList(3, 6);
    ListForm f(list, listRect);
    f.click(60, rowY(4));
    f.recorder.notes.clear();
    f.click(160, rowY(1), shift);
    const std::vector<ListNote> expected = {
        {LE::cellPressed, 1, 1}, {LE::rowSelected, 1, 0},        {LE::rowSelected, 2, 0},
        {LE::rowSelected, 3, 0}, {LE::currentCellChanged, 1, 1},
    };
    EXPECT_EQ(f.recorder.notes, expected);
    EXPECT_EQ(list->anchorRow, 4);
    EXPECT_EQ(list->getSelectedRow(), -1);
    EXPECT_EQ(list->selectedRowCount(), 4);
    list->deselectAllRows(true);
    EXPECT_EQ(list->selectedRowCount(), 0);
    EXPECT_EQ(list->currentRow, -1);
    EXPECT_EQ(list->getSelectedRow(), -1);
    // An empty list refuses every selection and edit.
    GridList empty(3, 0);
    EXPECT_FALSE(empty.selectCell(0, 0, false, false, true));
    EXPECT_FALSE(empty.startCellEdit(0, 0));
}

TEST(ListControlTest, KeysMoveTheSelectionAndReturnEditsOneRow) {
    auto* list = new GridList(3, 30);
    ListForm f(list, listRect);
    list->hasFocus = true;
    // Without a current cell Return is not taken.
    list->currentRow = list->currentColumn = -1;
    EXPECT_FALSE(f.key(5));
    EXPECT_TRUE(f.key(15)); // Down without a current cell: row 0
    EXPECT_EQ(list->selectedRows(), (std::vector<int32_t>{0}));
    f.recorder.notes.clear();
    EXPECT_TRUE(f.key(14)); // Up on row 0: taken, nothing changes
    EXPECT_TRUE(f.recorder.notes.empty());
    EXPECT_EQ(list->currentRow, 0);
    EXPECT_TRUE(f.key(15 | shift));
    EXPECT_TRUE(f.key(15 | shift));
    EXPECT_EQ(list->selectedRows(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(f.key(17));
    EXPECT_EQ(list->currentColumn, 1);
    // Return on one of several selected rows keeps only it and asks for its edit.
    list->selectCell(0, 1, false, true, false);
    EXPECT_EQ(list->selectedRowCount(), 3);
    f.recorder.notes.clear();
    EXPECT_TRUE(f.key(5));
    EXPECT_EQ(list->selectedRows(), (std::vector<int32_t>{0}));
    EXPECT_EQ(f.recorder.events(LE::editRequested).size(), 1u);
    EXPECT_EQ(list->edits, (std::vector<ListCell>{{0, 1}}));
    EXPECT_TRUE(list->isEditing());
    EXPECT_TRUE(f.key(11)); // End
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(list->currentRow, 29);
    EXPECT_TRUE(f.key(12));          // Page Up: about one view height
    EXPECT_EQ(list->currentRow, 18); // 725 + 20 - 275 = 470: row 18
    EXPECT_TRUE(f.key(13));          // Page Down: 450 + 275 = 725, row 29
    EXPECT_EQ(list->currentRow, 29);
    EXPECT_TRUE(f.key(10)); // Home
    EXPECT_EQ(list->currentRow, 0);
    EXPECT_TRUE(f.key(16)); // Left to column 0, then Left again: taken, nothing changes
    EXPECT_EQ(list->currentColumn, 0);
    f.recorder.notes.clear();
    EXPECT_TRUE(f.key(16));
    EXPECT_TRUE(f.recorder.notes.empty());
    EXPECT_EQ(list->currentColumn, 0);
    EXPECT_FALSE(f.key(0x41));
    // A press right of the last column is not taken, one on the header is taken; neither changes anything.
    EXPECT_FALSE(f.mouse(UIA::EventId::mouseButton, 10 + 3 * 105 + 20, rowY(1), 1));
    EXPECT_TRUE(f.mouse(UIA::EventId::mouseButton, 60, 30, 1));
    EXPECT_TRUE(f.recorder.notes.empty());
    list->hasFocus = false;
    EXPECT_FALSE(f.key(15));
}

TEST(ListControlTest, HeaderClicksAlternateTheSortAndEdgesResize) {
    auto* list = new GridList(3, 4);
    list->headerSorting = true;
    ListForm f(list, listRect);
    const std::vector<std::vector<SortKey>> expected = {{{0, 0}}, {{0, 1}}, {{0, 0}}, {{1, 0}, {0, 0}}};
    const int32_t columnX[] = {60, 60, 60, 160};
    for (size_t i = 0; i < expected.size(); ++i) {
        f.click(columnX[i], 25);
        EXPECT_EQ(list->sortKeys, expected[i]) << "click " << i;
    }
    EXPECT_EQ(f.recorder.events(LE::headerClicked).size(), 4u);
    EXPECT_TRUE(list->selectedRows().empty());

    // Column 0's right edge is at x 110 (control 10 + width 100), the gap runs to 115.
    struct EdgeCase {
        int32_t x;
        int32_t resizing; // -1: no edge
    };
    const EdgeCase edges[] = {{107, -1}, {108, 0}, {110, 0}, {117, 0}, {118, -1}, {213, 1}, {60, -1}};
    for (const EdgeCase& e : edges) {
        f.mouse(UIA::EventId::mouseMove, e.x, 30);
        EXPECT_EQ(list->resizeMode, e.resizing >= 0 ? 1 : 0) << "x " << e.x;
        if (e.resizing >= 0) {
            EXPECT_EQ(list->resizeIndex, e.resizing);
            EXPECT_EQ(f.host.lastCursor, 9);
            EXPECT_TRUE(list->hasMouseCapture());
        } else {
            EXPECT_FALSE(list->hasMouseCapture()) << "x " << e.x;
        }
    }
    EXPECT_EQ(f.host.lastCursor, 0);
    // Dragging the edge left of the column's start leaves it 10 pixels wide.
    f.mouse(UIA::EventId::mouseMove, 110, 30);
    f.mouse(UIA::EventId::mouseButton, 110, 30, 1);
    f.mouse(UIA::EventId::mouseMove, 150, 30);
    EXPECT_EQ(list->columnWidth(0), 140);
    f.mouse(UIA::EventId::mouseMove, 12, 30);
    EXPECT_EQ(list->columnWidth(0), 10);
    f.mouse(UIA::EventId::mouseButton, 12, 30, 2);
    EXPECT_FALSE(list->hasMouseCapture());
    f.mouse(UIA::EventId::mouseMove, 60, 30); // off the edge: the resize state ends
    EXPECT_EQ(list->resizeMode, 0);
    EXPECT_EQ(f.host.lastCursor, 0);
    EXPECT_EQ(list->sortKeys, expected.back()); // the release did not sort
}

TEST(ListControlTest, ADoubleClickAfterItsPressIsNotASecondPress) {
    auto* list = new GridList(3, 4);
    ListForm f(list, listRect);
    // Qt's sequence: press, release, press, double click, release.
    f.mouse(UIA::EventId::mouseButton, 60, rowY(2), 1);
    f.mouse(UIA::EventId::mouseButton, 60, rowY(2), 2);
    f.mouse(UIA::EventId::mouseButton, 60, rowY(2), 1);
    f.mouse(UIA::EventId::mouseButton, 60, rowY(2), 3);
    f.mouse(UIA::EventId::mouseButton, 60, rowY(2), 2);
    EXPECT_EQ(list->edits, (std::vector<ListCell>{{2, 0}}));
    EXPECT_EQ(f.recorder.events(LE::editRequested).size(), 1u);
    EXPECT_EQ(f.recorder.events(LE::cellPressed).size(), 2u);
}

TEST(ListControlTest, ADoubleClickOnAColumnEdgeFitsTheColumn) {
    auto* list = new GridList(3, 4);
    ListForm f(list, listRect);
    ASSERT_TRUE(list->setColumnWidth(0, 50));
    f.mouse(UIA::EventId::mouseMove, 10 + 50 + 1, 30);
    ASSERT_EQ(list->resizeMode, 1);
    for (int32_t action : {1, 2, 1, 3, 2})
        f.mouse(UIA::EventId::mouseButton, 10 + 50 + 1, 30, action);
    EXPECT_EQ(list->columnWidth(0), list->fittingColumnWidth(0));
    EXPECT_TRUE(list->columnWidths.empty());
}

TEST(ListControlTest, ADragFromARowAsksTheListenersFirst) {
    auto* list = new GridList(3, 4);
    ListForm f(list, listRect);
    f.recorder.answer = true;
    f.mouse(UIA::EventId::mouseButton, 60, rowY(2), 1);
    f.recorder.notes.clear();
    f.mouse(UIA::EventId::mouseMove, 61, rowY(2) + 1); // within the start distance
    EXPECT_TRUE(f.recorder.notes.empty());
    EXPECT_TRUE(f.mouse(UIA::EventId::mouseMove, 60, rowY(2) + 6));
    EXPECT_EQ(f.recorder.notes, (std::vector<ListNote>{{LE::dragBegins, 2, 0}}));
    // No drag starts from the header or while a column edge is under the pointer.
    f.mouse(UIA::EventId::mouseButton, 60, rowY(2) + 6, 2);
    f.recorder.notes.clear();
    f.mouse(UIA::EventId::mouseButton, 60, 30, 1);
    f.mouse(UIA::EventId::mouseMove, 60, 40);
    EXPECT_TRUE(f.recorder.events(LE::dragBegins).empty());
}

TEST(ListControlTest, TheWheelTheThumbAndTheTrackScrollTheRows) {
    auto* list = new GridList(3, 40); // 995 pixels of rows in a 275-pixel view
    ListForm f(list, listRect);
    ASSERT_TRUE(list->verticalShown);
    EXPECT_EQ(list->parts[DETAIL::ScrollablePane::VerticalTrack].rect, (GP::Rect{398, 45, 410, 320}));
    auto wheel = [&](int32_t delta) {
        UIA::MouseEventData m;
        m.x = 60;
        m.y = 100;
        m.buttonOrDelta = delta;
        m.actionOrVertical = 1;
        return list->handleEvent(UIA::EventId::mouseWheel, &m);
    };
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(list->scrollY, -10);
    // Deltas below a notch add up without losing the remainder.
    for (int i = 0; i < 4; ++i)
        wheel(-30);
    EXPECT_EQ(list->scrollY, -20);
    EXPECT_TRUE(wheel(240));
    EXPECT_EQ(list->scrollY, 0);

    // The thumb is dragged: 27 pixels of thumb move 27 * 995 / 275 pixels of rows.
    const GP::Rect thumb = list->parts[DETAIL::ScrollablePane::VerticalThumb].rect;
    ASSERT_EQ(thumb.top, 47);
    EXPECT_TRUE(f.mouse(UIA::EventId::mouseButton, 404, 60, 1));
    EXPECT_TRUE(list->hasMouseCapture());
    EXPECT_TRUE(f.mouse(UIA::EventId::mouseMove, 404, 87));
    EXPECT_EQ(list->scrollY, -97);
    EXPECT_GT(list->parts[DETAIL::ScrollablePane::VerticalThumb].rect.top, thumb.top);
    EXPECT_TRUE(f.mouse(UIA::EventId::mouseButton, 404, 87, 2));
    EXPECT_FALSE(list->hasMouseCapture());
    EXPECT_TRUE(list->selectedRows().empty()) << "presses on the bar select nothing";
    // A press on the track below the thumb pages by one view.
    EXPECT_TRUE(f.mouse(UIA::EventId::mouseButton, 404, 310, 1));
    EXPECT_EQ(list->scrollY, -97 - 275);
    f.mouse(UIA::EventId::mouseButton, 404, 310, 2);
    EXPECT_TRUE(f.mouse(UIA::EventId::mouseButton, 404, 50, 1));
    EXPECT_EQ(list->scrollY, -97);
}

TEST(ListControlTest, AHeldArrowRepeatsAtThePanesRateFromTheFormsTicks) {
    auto* list = new GridList(3, 40); // 720 pixels to scroll, 10 per line
    ListForm f(list, listRect);
    list->buttonMode = 1;
    list->updateScroll();
    // A control of the embedded form (where the editors live) ticking with the form.
    struct Ticking : Control {
        bool handleEvent(uint32_t id, UIA::EventData* data) override {
            if (id == UIA::EventId::timer) ++ticks;
            return Control::handleEvent(id, data);
        }
        int ticks = 0;
    };
    auto* inner = new Ticking;
    list->embeddedForm()->addControl(inner);
    inner->subscribeTimer(1, 0);
    const GP::Rect down = list->parts[DETAIL::ScrollablePane::DownButton].rect;
    ASSERT_FALSE(down.isEmpty());
    ASSERT_TRUE(f.mouse(UIA::EventId::mouseButton, down.left + 2, down.top + 2, 1));
    EXPECT_EQ(list->scrollY, -10) << "one line at once";
    // The pane's entry comes every other form tick; after ten of them of delay it steps at each.
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            f.form.onEvent(UIA::EventId::timer, nullptr);
    };
    ticks(19);
    EXPECT_EQ(list->scrollY, -10);
    ticks(1);
    EXPECT_EQ(list->scrollY, -20);
    ticks(20);
    EXPECT_EQ(list->scrollY, -120);
    EXPECT_EQ(inner->ticks, 40) << "the repeat adds no ticks inside the list";
    f.mouse(UIA::EventId::mouseButton, down.left + 2, down.top + 2, 2);
    ticks(20);
    EXPECT_EQ(list->scrollY, -120) << "no step after the release";
}

TEST(ListControlTest, EditsStopAndCommitWithoutRecursion) {
    auto* list = new GridList(3, 4);
    ListForm f(list, listRect);
    ASSERT_TRUE(list->selectCell(1, 2, false, false, true));
    ASSERT_TRUE(list->isEditing());
    // A listener that ends the edit again while it hears the commit sees one commit.
    struct Recommitter : ControlListener {
        bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData*) override {
            if (eventId == LE::editCommitted) {
                ++commits;
                list->endCellEdit(true);
            }
            return false;
        }
        DETAIL::ListControlBase* list = nullptr;
        int commits = 0;
    } again;
    again.list = list;
    list->addListener(&again);
    f.recorder.notes.clear();
    list->endCellEdit(true);
    EXPECT_EQ(again.commits, 1);
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(f.recorder.notes, (std::vector<ListNote>{{LE::editCommitted, 1, 2}}));
    list->removeListener(&again);
    // An editor's end stops the edit with notification; setRect stops it silently.
    ASSERT_TRUE(list->startCellEdit(1, 2));
    f.recorder.notes.clear();
    ControlEventData done(UIA::EventId::keyDown, nullptr);
    list->onControlEvent(0, ControlEvent::editEnded, &done);
    EXPECT_EQ(f.recorder.notes, (std::vector<ListNote>{{LE::editStopped, 1, 2}}));
    ASSERT_TRUE(list->startCellEdit(1, 2));
    f.recorder.notes.clear();
    list->setRect({10, 20, 400, 300});
    EXPECT_FALSE(list->isEditing());
    EXPECT_TRUE(f.recorder.events(LE::editStopped).empty());
}

// A control in the origin form that records where presses reach it.
struct PressTarget : Control {
    bool handleEvent(uint32_t id, UIA::EventData* data) override {
        if (id == UIA::EventId::mouseButton) {
            auto* m = static_cast<UIA::MouseEventData*>(data);
            presses.push_back({m->x, m->y});
            return true;
        }
        if (id == UIA::EventId::mouseLeave) ++leaves;
        return Control::handleEvent(id, data);
    }
    std::vector<Point> presses;
    int leaves = 0;
};

TEST(ListControlTest, TheOriginFormFollowsTheScrollAndTheView) {
    auto* list = new GridList(3, 40);
    ListForm f(list, listRect);
    Form* inner = list->embeddedForm();
    ASSERT_NE(dynamic_cast<DETAIL::OriginForm*>(inner), nullptr);
    EXPECT_EQ(inner->getSize(), (Size{400 - 12, 275}));
    auto* target = new PressTarget;
    // Row 0's cell in column 0, in the form's (unscrolled, control-relative) coordinates.
    target->setRect(list->cellRect(0, 0));
    inner->addControl(target);

    // Scrolled down by 15 the cell is half hidden under the header: only its visible part takes presses.
    list->scrollTo(0, -15, false);
    f.mouse(UIA::EventId::mouseButton, 20, 45 + 2, 1);
    ASSERT_EQ(target->presses.size(), 1u);
    EXPECT_EQ(target->presses[0], (Point{10, 25 + 2 + 15}));
    const bool taken = f.mouse(UIA::EventId::mouseButton, 20, 42, 1); // on the header, over the hidden half
    EXPECT_EQ(target->presses.size(), 1u);
    (void)taken;
    // Scrolled by 40 pixels, a press at the view's top edge reaches the form 40 pixels further down.
    target->setRect(list->cellRect(1, 0));
    list->scrollTo(0, -40, false);
    f.mouse(UIA::EventId::mouseButton, 20, 45, 1);
    ASSERT_EQ(target->presses.size(), 2u);
    EXPECT_EQ(target->presses[1], (Point{10, 25 + 40}));
    // Outside the view without capture a press reaches the form as a leave: the hovered editor hears it.
    UIA::MouseEventData inside;
    inside.x = 10;
    inside.y = 25 + 2; // over the target's visible part, in the list's coordinates
    inner->onEvent(UIA::EventId::mouseMove, &inside);
    const int leaves = target->leaves;
    UIA::MouseEventData outside;
    outside.x = 5;
    outside.y = 5;
    outside.actionOrVertical = 1;
    outside.buttonOrDelta = 1;
    inner->onEvent(UIA::EventId::mouseButton, &outside);
    EXPECT_EQ(target->presses.size(), 2u);
    EXPECT_EQ(target->leaves, leaves + 1);
    EXPECT_EQ(outside.x, 5) << "the point is not translated";

    // Points go out with the scroll offset added back.
    Point p{10, 65};
    inner->pointToWindow(p);
    EXPECT_EQ(p, (Point{10 + 10, 25 + 20}));
}

} // namespace
} // namespace OV::ZGL::TESTS
