// The striped list base: rows in two alternating colours, blank rows continuing the stripes to the list's
// bottom, the list's own cell colour where the table has none, the row colour for a cell editor, and the
// first selected row.
#include "soundlib/Browser/BrowserListControl_SND.h"
#include "soundlib/Init_SND.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/tests/ListControlTestSupport.h"

#include <gtest/gtest.h>

namespace OV::SND::TESTS {
namespace {

constexpr uint32_t odd = 0xFF113355;
constexpr uint32_t even = 0xFF66AA22;
constexpr uint32_t own = 0xFF0000AA;
constexpr uint32_t backdrop = 0xFF000000;

// A list of one 100-pixel column, `rows` rows, in a rectangle that shows the header and ten rows.
struct Striped {
    explicit Striped(int32_t rows) {
        list->oddRowColour = odd;
        list->evenRowColour = even;
        list->setColumn(0, "Value", 100);
        list->setCellFillKind(1);
        list->setCellColour(own);
        for (int32_t i = 0; i < rows; ++i)
            list->setCellText(list->addRow(), 0, "row " + std::to_string(i));
        const int32_t pitch = list->defaultRowHeight + list->rowGap();
        listRect = {10, 10, 10 + 140, 10 + list->headerHeight() + list->rowGap() + 10 * pitch};
        form = std::make_unique<ZGL::TESTS::ListForm>(list, listRect);
        list->setVerticalScrollBarMode(0);
        list->setHorizontalScrollBarMode(0);
        EXPECT_TRUE(picture.resize(300, 400, false));
    }
    void paint() {
        picture.fill(backdrop);
        GP::Region whole;
        ZGL::setRegionToRect(whole, listRect);
        list->paint(picture, whole);
    }
    // A pixel inside the cell of a row of column 0.
    uint32_t at(int32_t row) const {
        const GP::Rect cell = list->cellRect(row, 0);
        return picture.pixelAt(listRect.left + list->scrollX + cell.left + 3,
                               listRect.top + list->scrollY + cell.top + 3)[0];
    }
    BrowserListControl* list = new BrowserListControl;
    GP::Rect listRect;
    std::unique_ptr<ZGL::TESTS::ListForm> form;
    UIA::Picture picture;
};

TEST(BrowserListControl, TakesTheTableColoursWhenBuilt) {
    const uint32_t oddBefore = getBrowserColour(1, 1), evenBefore = getBrowserColour(1, 2);
    setBrowserColour(1, 1, 0xFF010203);
    setBrowserColour(1, 2, 0xFF040506);
    BrowserListControl built;
    setBrowserColour(1, 1, 0xFF999999);
    EXPECT_EQ(built.oddRowColour, 0xFF010203u);
    EXPECT_EQ(built.evenRowColour, 0xFF040506u);
    setBrowserColour(1, 1, oddBefore);
    setBrowserColour(1, 2, evenBefore);
}

TEST(BrowserListControl, BlankRowsContinueTheStripesBelowTheLastRow) {
    for (int32_t rows : {0, 3}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        Striped s(rows);
        s.paint();
        for (int32_t row = 0; row < 10; ++row)
            EXPECT_EQ(s.at(row), row % 2 == 1 ? odd : even) << "row " << row;
        // Nothing is drawn below the list.
        EXPECT_EQ(s.picture.pixelAt(20, s.listRect.bottom + 2)[0], backdrop);
    }
}

TEST(BrowserListControl, AnOddRowColourOfZeroIsTheListsOwnCellColour) {
    Striped s(3);
    s.list->oddRowColour = 0;
    s.paint();
    EXPECT_EQ(s.at(0), even);
    EXPECT_EQ(s.at(1), own);
    EXPECT_EQ(s.at(3), own); // a blank row too
    EXPECT_EQ(s.list->rowColour(5), own);
}

TEST(BrowserListControl, DrawingChangesColoursWithoutAskingForARedraw) {
    Striped s(3);
    s.paint();
    s.list->dirtyFlags = 0;
    s.paint();
    EXPECT_EQ(s.list->dirtyFlags, 0u);
}

TEST(BrowserListControl, ACellEditorTakesItsRowsColour) {
    Striped s(4);
    ZGL::TextEditControl editor;
    ZGL::DETAIL::ListEditStartedData note;
    note.row = 2;
    note.column = 0;
    note.editor = &editor;
    s.list->sendNotification(ZGL::DETAIL::ListEvent::editStarted, &note);
    EXPECT_EQ(editor.panelItem().colour, even);
    note.row = 1;
    s.list->sendNotification(ZGL::DETAIL::ListEvent::editStarted, &note);
    EXPECT_EQ(editor.panelItem().colour, odd);
}

TEST(BrowserListControl, FirstSelectedRow) {
    Striped empty(0);
    EXPECT_EQ(empty.list->firstSelectedRow(), -1);
    Striped s(5);
    EXPECT_EQ(s.list->firstSelectedRow(), -1);
    s.list->setSelectionMode(2);
    s.list->selectRow(3, true, false);
    s.list->selectRow(1, true, false);
    EXPECT_EQ(s.list->firstSelectedRow(), 1);
}

} // namespace
} // namespace OV::SND::TESTS
