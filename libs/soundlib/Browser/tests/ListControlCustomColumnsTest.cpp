// The custom-column list: moving, hiding and showing columns keeps each column's width and sort indicator
// with it, the layout text round-trips and a malformed one leaves the columns as they were, a header drag
// scrolls near the list's edges, and the library's column operations are the list's own.
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "soundlib/Browser/BrowserListOperations_SND.h"
#include "soundlib/Browser/ListControlCustomColumns_SND.h"
#include "zgl/tests/ListControlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV::SND::TESTS {
namespace {

class SlotList : public ListControlCustomColumns {
public:
    explicit SlotList(int32_t count) : ListControlCustomColumns(count) {}
    std::string columnTitle(int32_t slot) const override { return "slot " + std::to_string(slot); }
    void getCellValue(int32_t, int32_t, ZGL::AlphaNumericalValue&) const override {}
    int32_t columnKind(int32_t) const override { return 2; }
    void setRowSelected(int32_t, bool) override {}
    bool isRowSelected(int32_t) const override { return false; }
    // The all-columns list as given.
    void setEntries(std::vector<ColumnEntry> value) {
        entries = std::move(value);
        rebuildVisibleColumns();
    }
};

std::vector<int32_t> widths(const SlotList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.columnCount(); ++i)
        out.push_back(list.columnWidth(i));
    return out;
}

// The display column of each indicator, in the list's order.
std::vector<int32_t> indicatorColumns(const SlotList& list) {
    std::vector<int32_t> out;
    for (const ZGL::DETAIL::SortKey& key : list.sortKeys)
        out.push_back(key.column);
    return out;
}

std::vector<int32_t> entrySlots(const SlotList& list) {
    std::vector<int32_t> out;
    for (const auto& e : list.allColumns())
        out.push_back(e.slot);
    return out;
}

// Slots 0-3 shown at widths 100, 110, 120, 130 (slot s at 100 + 10 s), slots 4-23 hidden at 80, with an
// indicator on every shown column (column k descending when k is odd).
struct FourColumns {
    FourColumns() {
        for (int32_t slot = 23; slot >= 4; --slot) {
            list.setColumnWidth(list.indexOfColumn(slot), 80);
            list.showColumn(slot, false);
        }
        for (int32_t k = 0; k < 4; ++k) {
            list.setColumnWidth(k, 100 + 10 * k);
            list.sortKeys.push_back({k, k % 2});
        }
    }
    // Each column's width and indicator direction still belong to its slot.
    void expectFollowed() const {
        for (int32_t k = 0; k < list.columnCount(); ++k) {
            const int32_t slot = list.columnAt(k);
            EXPECT_EQ(list.columnWidth(k), 100 + 10 * slot) << "display column " << k;
            EXPECT_EQ(list.sortIndicator(k), slot % 2 == 0 ? 1 : -1) << "display column " << k;
        }
    }
    SlotList list{24};
};

TEST(ListControlCustomColumns, StartsWithEverySlotShownInSlotOrder) {
    SlotList list(24);
    ASSERT_EQ(list.columnCount(), 24);
    for (int32_t k = 0; k < 24; ++k) {
        EXPECT_EQ(list.columnAt(k), k);
        EXPECT_EQ(list.indexOfColumn(k), k);
    }
    EXPECT_EQ(list.columnAt(24), -1);
    EXPECT_EQ(list.draggedColumn(), -1);
    EXPECT_EQ(list.dropMarkerColumn(), -1);
}

TEST(ListControlCustomColumns, MoveColumnCarriesWidthsAndIndicators) {
    struct Case {
        int32_t from, to;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {3, 1, {0, 3, 1, 2}}, {1, 3, {0, 2, 1, 3}},  {0, 4, {1, 2, 3, 0}},
        {3, 0, {3, 0, 1, 2}}, {2, 3, {0, 1, 2, 3}}, // before its right neighbour: no move
        {1, 1, {0, 1, 2, 3}}, {-1, 2, {0, 1, 2, 3}}, {4, 0, {0, 1, 2, 3}},
        {0, 5, {0, 1, 2, 3}}, {0, -1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("moveColumn(" + std::to_string(c.from) + ", " + std::to_string(c.to) + ")");
        FourColumns f;
        f.list.moveColumn(c.from, c.to);
        EXPECT_EQ(f.list.visibleColumns(), c.order);
        f.expectFollowed();
        EXPECT_EQ(indicatorColumns(f.list).size(), 4u);
        // The shown slots keep their order among the hidden entries, which stay behind them.
        std::vector<int32_t> expected = c.order;
        for (int32_t slot = 4; slot < 24; ++slot)
            expected.push_back(slot);
        EXPECT_EQ(entrySlots(f.list), expected);
        // Rebuilding from the all-columns list gives the order the move made in place.
        f.list.rebuildVisibleColumns();
        EXPECT_EQ(f.list.visibleColumns(), c.order);
    }
}

TEST(ListControlCustomColumns, TheLibrarysColumnOperationsAreTheListsOwn) {
    // Column 0 to 2: it goes before the column at 2; column 1 shifts left, and the sort references follow.
    FourColumns f;
    moveListColumn(f.list, 0, 2);
    EXPECT_EQ(f.list.visibleColumns(), (std::vector<int32_t>{1, 0, 2, 3}));
    f.expectFollowed();
    EXPECT_EQ(indicatorColumns(f.list), (std::vector<int32_t>{1, 0, 2, 3}));
    rebuildVisibleColumns(f.list);
    EXPECT_EQ(f.list.visibleColumns(), (std::vector<int32_t>{1, 0, 2, 3}));

    // Column 3 shown at 120 and column 7 hidden with 80 remembered.
    SlotList list(8);
    list.setEntries({{3, 0}, {7, 80}});
    list.setColumnWidth(0, 120);
    std::string text = "old";
    formatColumnLayout(list, text);
    EXPECT_EQ(text, "2 3 120 7 -80 ");
    // A hidden column between shown ones, and a shown one at the default width.
    list.setEntries({{5, 0}, {1, 40}, {0, 0}});
    list.columnWidths.clear();
    list.setColumnWidth(0, 90);
    formatColumnLayout(list, text);
    EXPECT_EQ(text, "3 5 90 1 -40 0 100 ");
}

TEST(ListControlCustomColumns, MovingPastHiddenEntriesPutsTheEntryNextToItsShownNeighbour) {
    SlotList list(6);
    list.showColumn(1, false); // entries 0 [1] 2 3 4 5
    list.showColumn(3, false); // entries 0 [1] 2 [3] 4 5; shown 0 2 4 5
    list.moveColumn(0, 3);     // slot 0 before slot 5
    EXPECT_EQ(list.visibleColumns(), (std::vector<int32_t>{2, 4, 0, 5}));
    EXPECT_EQ(entrySlots(list), (std::vector<int32_t>{1, 2, 3, 4, 0, 5}));
    list.moveColumn(3, 0); // slot 5 to the front, before slot 2
    EXPECT_EQ(list.visibleColumns(), (std::vector<int32_t>{5, 2, 4, 0}));
    EXPECT_EQ(entrySlots(list), (std::vector<int32_t>{1, 5, 2, 3, 4, 0}));
}

TEST(ListControlCustomColumns, HiddenColumnReturnsAtItsWidthInItsPlace) {
    FourColumns f;
    f.list.setColumnWidth(1, 120);
    f.list.showColumn(1, false);
    EXPECT_EQ(f.list.visibleColumns(), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(widths(f.list), (std::vector<int32_t>{100, 120, 130}));
    // The hidden column's indicator went; those after it moved down with their columns.
    EXPECT_EQ(f.list.sortIndicator(0), 1);
    EXPECT_EQ(f.list.sortIndicator(1), 1);
    EXPECT_EQ(f.list.sortIndicator(2), -1);
    EXPECT_EQ(f.list.allColumns()[1], (ListControlCustomColumns::ColumnEntry{1, 120}));
    f.list.showColumn(1, true);
    EXPECT_EQ(f.list.visibleColumns(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(widths(f.list), (std::vector<int32_t>{100, 120, 120, 130}));
    EXPECT_EQ(f.list.sortIndicator(2), 1);
    EXPECT_EQ(f.list.sortIndicator(3), -1);
}

TEST(ListControlCustomColumns, RequestsInTheStateTheyAskForAndTheLastShownColumnAreIgnored) {
    SlotList list(3);
    list.showColumn(0, true);
    list.showColumn(1, false);
    list.showColumn(1, false);
    EXPECT_EQ(list.visibleColumns(), (std::vector<int32_t>{0, 2}));
    list.showColumn(2, false);
    EXPECT_EQ(list.visibleColumns(), (std::vector<int32_t>{0}));
    list.showColumn(0, false);
    EXPECT_EQ(list.visibleColumns(), (std::vector<int32_t>{0}));
    EXPECT_EQ(list.columnCount(), 1);
}

TEST(ListControlCustomColumns, ContentWidthIsTheShownColumnsWithTheirGaps) {
    FourColumns f;
    int32_t w = 0, h = 0;
    f.list.getContentSize(w, h);
    EXPECT_EQ(w, 100 + 110 + 120 + 130 + 4 * f.list.columnGap());
}

// Slots 0 and 1 shown at 152 and 135, the others hidden at 80.
struct TwoShown {
    TwoShown() {
        for (int32_t slot = 23; slot >= 2; --slot) {
            list.setColumnWidth(list.indexOfColumn(slot), 80);
            list.showColumn(slot, false);
        }
        list.setColumnWidth(0, 152);
        list.setColumnWidth(1, 135);
    }
    SlotList list{24};
};

std::string twoShownText() {
    std::string text = "24 0 152 1 135 ";
    for (int32_t slot = 2; slot < 24; ++slot)
        text += std::to_string(slot) + " -80 ";
    return text;
}

TEST(ListControlCustomColumns, LayoutTextRoundTrips) {
    TwoShown f;
    const std::string text = f.list.layoutText();
    EXPECT_EQ(text, twoShownText());
    size_t numbers = 0;
    for (char ch : text)
        numbers += ch == ' ';
    EXPECT_EQ(numbers, 49u);
    EXPECT_EQ(text.back(), ' ');

    SlotList other(24);
    ASSERT_TRUE(other.restoreLayoutText(text));
    EXPECT_EQ(other.allColumns(), f.list.allColumns());
    EXPECT_EQ(other.visibleColumns(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(widths(other), (std::vector<int32_t>{152, 135}));
    EXPECT_EQ(other.layoutText(), text);
}

TEST(ListControlCustomColumns, LayoutTextReordersAndFillsTheSlotsItDoesNotName) {
    SlotList list(4);
    ASSERT_TRUE(list.restoreLayoutText("2 3 40 1 -60"));
    EXPECT_EQ(entrySlots(list), (std::vector<int32_t>{3, 1, 0, 2}));
    EXPECT_EQ(list.visibleColumns(), (std::vector<int32_t>{3, 0, 2}));
    EXPECT_EQ(list.columnWidth(0), 40);
    EXPECT_EQ(list.allColumns()[1].hiddenWidth, 60);
    list.showColumn(1, true);
    EXPECT_EQ(list.columnWidth(list.indexOfColumn(1)), 60);
}

TEST(ListControlCustomColumns, RefusedLayoutTextsKeepTheColumns) {
    std::string tooMany = "25 ";
    for (int32_t i = 0; i < 25; ++i)
        tooMany += std::to_string(i % 24) + " 50 ";
    std::string allHidden = "24 ";
    for (int32_t i = 0; i < 24; ++i)
        allHidden += std::to_string(i) + " -10 ";
    const std::string refused[] = {
        "x",
        "",
        "24 0 152 1 135 24 -80", // slot beyond the last
        "3 0 152 1 135 0 90",    // slot named twice
        "2 0 16001 1 135",       // too wide
        "2 0 152 1 -16001",      // too wide when hidden
        "2 0 152 1",             // entry cut short
        "2 0 152 x 135",         // not a number
        "2 0 15x2 1 135",        // number run into text
        "-1",                    // negative count
        allHidden,               // nothing shown
        tooMany,
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE("\"" + text + "\"");
        TwoShown f;
        const auto entries = f.list.allColumns();
        EXPECT_FALSE(f.list.restoreLayoutText(text));
        EXPECT_EQ(f.list.allColumns(), entries);
        EXPECT_EQ(f.list.visibleColumns(), (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(widths(f.list), (std::vector<int32_t>{152, 135}));
    }
}

TEST(ListControlCustomColumns, HeaderDragScrollsNearTheEdges) {
    SlotList list(4);
    list.rect = {100, 50, 500, 300};
    EXPECT_EQ(list.headerDragScroll(110), 10);
    EXPECT_EQ(list.headerDragScroll(490), -10);
    EXPECT_EQ(list.headerDragScroll(120), 0);
    EXPECT_EQ(list.headerDragScroll(480), 0);
}

// A header drag as the list hears it: the drag gesture's start on header cell 0, drag-over events that move
// the drop marker (drawn 3 pixels wide in half-transparent red from the header's top down the list), a
// leave that removes it, and a drop that moves the dragged column before the marker's.
TEST(ListControlCustomColumns, AHeaderDragMovesItsColumnToTheDropMarker) {
    auto* list = new SlotList(4);
    const GP::Rect listRect{10, 10, 450, 200};
    ZGL::TESTS::ListForm f(list, listRect);
    for (int32_t k = 0; k < 4; ++k)
        list->setColumnWidth(k, 100);
    f.recorder.notes.clear();
    ZGL::ControlEventData start;
    start.row = -1;
    start.column = 0;
    EXPECT_FALSE(list->sendNotification(ZGL::DETAIL::ListEvent::dragBegins, &start));
    EXPECT_EQ(list->draggedColumn(), 0);
    EXPECT_TRUE(f.recorder.notes.empty()); // kept from the listeners

    const auto over = [&](int32_t x) {
        UIA::DragOverEventData drag;
        drag.x = x;
        drag.y = 60;
        drag.allowedEffects = UIA::DropEffect::move;
        EXPECT_TRUE(list->handleEvent(UIA::EventId::dragOver, &drag));
        return list->dropMarkerColumn();
    };
    const int32_t column2 = listRect.left + list->cellRect(-1, 2).left + 5;
    EXPECT_EQ(over(column2), 2);
    EXPECT_EQ(list->autoScrollX, 0);
    EXPECT_EQ(over(listRect.right - 10), 3); // past the last column: the last one
    EXPECT_EQ(list->autoScrollX, -10);

    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(500, 250, false));
    picture.fill(0xFF000000);
    GP::Region whole;
    ZGL::setRegionToRect(whole, listRect);
    list->paint(picture, whole);
    const GP::Rect header = list->cellRect(-1, 3);
    const int32_t x = listRect.left + header.left;
    // Half-transparent red over the list's grey: more red, less green; beside the marker the grey alone.
    const auto red = [](uint32_t p) { return static_cast<int32_t>((p >> 16) & 0xFF); };
    const auto green = [](uint32_t p) { return static_cast<int32_t>((p >> 8) & 0xFF); };
    for (int32_t dx : {0, 1, 2}) {
        const uint32_t marked = picture.pixelAt(x + dx, listRect.top + header.top + 40)[0];
        EXPECT_GT(red(marked) - green(marked), 0x60) << std::hex << marked;
    }
    const uint32_t beside = picture.pixelAt(x + 3, listRect.top + header.top + 40)[0];
    EXPECT_EQ(red(beside), green(beside)) << std::hex << beside;

    UIA::DragEventData leave;
    EXPECT_TRUE(list->handleEvent(UIA::EventId::dragLeave, &leave));
    EXPECT_EQ(list->dropMarkerColumn(), -1);
    EXPECT_EQ(over(column2), 2);
    UIA::DragEventData drop;
    EXPECT_TRUE(list->handleEvent(UIA::EventId::drop, &drop));
    EXPECT_EQ(list->visibleColumns(), (std::vector<int32_t>{1, 0, 2, 3}));
    EXPECT_EQ(list->draggedColumn(), -1);
    EXPECT_EQ(list->dropMarkerColumn(), -1);
    // Without a dragged column the drag events are the base list's.
    EXPECT_EQ(over(column2), -1);
}

// Stands in for the framework's drag loop: the test's own steps run where the modal drag would, and the
// kind of object dragged is kept.
class LoopDelegate : public UIA::NOPDragDropDelegate {
public:
    explicit LoopDelegate(std::function<void()> during) : loop(std::move(during)) {}
    void startObjectDrag(std::shared_ptr<UIA::DragDropData> object, uint32_t effects, uint64_t,
                         UIA::DragImagePtr, UIA::DragCompletion) override {
        ++starts;
        typeId = object != nullptr ? object->typeId : 0;
        allowed = effects;
        if (loop) loop();
    }
    std::function<void()> loop;
    int starts = 0;
    uint64_t typeId = 0;
    uint32_t allowed = 0;
};

// From the pointer's gesture on: a press on a header cell and a move away start the list's own drag of that
// column; the drop inside that drag moves the column, and a drag that ends anywhere else leaves the order and
// clears the dragged column, so the next drag events are the base list's again. A press on a column's edge
// (resizing) or below the rows starts nothing.
TEST(ListControlCustomColumns, AHeaderCellPressedAndMovedRunsTheColumnsOwnDrag) {
    auto* list = new SlotList(4);
    const GP::Rect listRect{10, 10, 450, 200};
    ZGL::TESTS::ListForm f(list, listRect);
    for (int32_t k = 0; k < 4; ++k)
        list->setColumnWidth(k, 100);
    list->setDragDelay(0);
    list->setCellEditingEnabled(true);
    const GP::Rect header1 = list->cellRect(-1, 1);
    const int32_t y = listRect.top + (header1.top + header1.bottom) / 2;
    const int32_t x1 = listRect.left + header1.left + 30;
    const int32_t x3 = listRect.left + list->cellRect(-1, 3).left + 20;

    struct Case {
        const char* name;
        bool dropped;
        std::vector<int32_t> order;
    };
    for (const Case& c :
         {Case{"dropped on column 3", true, {0, 2, 1, 3}}, Case{"ended elsewhere", false, {0, 1, 2, 3}}}) {
        list->rebuildVisibleColumns();
        for (int32_t k = 0; k < 4; ++k)
            if (list->columnAt(k) != k) list->moveColumn(list->indexOfColumn(k), k);
        int32_t draggedDuring = -2;
        auto* delegate = new LoopDelegate([&] {
            draggedDuring = list->draggedColumn();
            UIA::DragOverEventData drag;
            drag.x = x3;
            drag.y = y + 40;
            drag.allowedEffects = UIA::DropEffect::move;
            EXPECT_TRUE(list->handleEvent(UIA::EventId::dragOver, &drag)) << c.name;
            EXPECT_EQ(list->dropMarkerColumn(), 3) << c.name;
            UIA::DragEventData end;
            EXPECT_TRUE(list->handleEvent(c.dropped ? UIA::EventId::drop : UIA::EventId::dragLeave, &end));
        });
        UIA::setDragDropDelegate(std::unique_ptr<UIA::IDragDropDelegate>(delegate));
        f.mouse(UIA::EventId::mouseButton, x1, y);
        f.mouse(UIA::EventId::mouseMove, x1 + 6, y + 2);
        EXPECT_EQ(delegate->starts, 1) << c.name;
        EXPECT_EQ(delegate->typeId, UIA::dragDropTypeId("OV::SoundLib::ListColumn")) << c.name;
        EXPECT_EQ(delegate->allowed, UIA::DropEffect::move) << c.name;
        EXPECT_EQ(draggedDuring, 1) << c.name;
        EXPECT_EQ(list->visibleColumns(), c.order) << c.name;
        EXPECT_EQ(list->draggedColumn(), -1) << c.name;
        EXPECT_EQ(list->dropMarkerColumn(), -1) << c.name;
        f.mouse(UIA::EventId::mouseButton, x1 + 6, y + 2, 2);
    }

    auto* idle = new LoopDelegate({});
    UIA::setDragDropDelegate(std::unique_ptr<UIA::IDragDropDelegate>(idle));
    // On the edge between columns 0 and 1 the move resizes; below the rows there is no cell.
    const int32_t edge = listRect.left + header1.left - 1;
    f.mouse(UIA::EventId::mouseMove, edge, y);
    f.mouse(UIA::EventId::mouseButton, edge, y);
    f.mouse(UIA::EventId::mouseMove, edge + 10, y);
    f.mouse(UIA::EventId::mouseButton, edge + 10, y, 2);
    f.mouse(UIA::EventId::mouseButton, x1, listRect.bottom - 5);
    f.mouse(UIA::EventId::mouseMove, x1 + 10, listRect.bottom - 5);
    f.mouse(UIA::EventId::mouseButton, x1 + 10, listRect.bottom - 5, 2);
    EXPECT_EQ(idle->starts, 0);
    UIA::setDragDropDelegate(nullptr);
}

} // namespace
} // namespace OV::SND::TESTS
