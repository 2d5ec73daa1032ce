// The default list: its record (version 12 written and read back, 9 to 11 read, others refused), drop
// targets and the insertion line from drag events, auto-scroll, row icons from two strips, header height
// and column fitting from the items.
#include "ListControlTestSupport.h"
#include "ZglTestSupport.h"

#include "framework/DragDrop_UIA.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ListControlDefImpl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

namespace OV::ZGL::TESTS {
namespace {

using DETAIL::ListCell;
namespace LE = DETAIL::ListEvent;

class TableList : public DETAIL::ListControlDefImpl {
public:
    TableList(int32_t columns, int32_t rows)
        : kinds(static_cast<size_t>(columns), 2), selected(static_cast<size_t>(rows), false),
          icons(static_cast<size_t>(rows), {-1, -1}) {}
    int32_t columnCount() const override { return static_cast<int32_t>(kinds.size()); }
    int32_t rowCount() const override { return static_cast<int32_t>(selected.size()); }
    void setRowSelected(int32_t row, bool value) override { selected.at(static_cast<size_t>(row)) = value; }
    bool isRowSelected(int32_t row) const override { return selected.at(static_cast<size_t>(row)); }
    std::string columnTitle(int32_t column) const override { return "C" + std::to_string(column); }
    void getCellValue(int32_t row, int32_t column, AlphaNumericalValue& out) const override {
        out.type = 5;
        out.text = "r" + std::to_string(row) + "c" + std::to_string(column);
    }
    int32_t columnKind(int32_t column) const override { return kinds.at(static_cast<size_t>(column)); }
    int32_t rowIcon(int32_t row) const override { return icons.at(static_cast<size_t>(row)).first; }
    int32_t rowSecondIcon(int32_t row) const override { return icons.at(static_cast<size_t>(row)).second; }
    std::vector<int32_t> kinds;
    std::vector<bool> selected;
    std::vector<std::pair<int32_t, int32_t>> icons;
};

std::string written(DETAIL::ListControlDefImpl& list) {
    WriteStream out;
    EXPECT_TRUE(list.writeToResource(out));
    return out.bytes();
}

// The base record as a list writes it (lists are opaque).
std::string baseRecord(GP::Rect r) {
    Control base;
    base.rect = r;
    base.transparent = false;
    WriteStream out;
    EXPECT_TRUE(base.writeToResource(out));
    return out.bytes();
}

std::string itemRecord(DETAIL::PanelItem& item) {
    WriteStream out;
    EXPECT_TRUE(item.writeToResource(out));
    return out.bytes();
}

TEST(ListDefImplTest, Version12RoundTripsByteForByte) {
    TableList source(2, 3);
    source.rect = {5, 6, 205, 156};
    source.headerItem.setText("head");
    source.headerItem.marginTop = 4;
    source.headerShown = false;
    source.cellItem.selectionColour = 0xFF112233;
    source.cellItem.disabledColour = 0xFF445566;
    source.cellItem.disabledOverText = true;
    source.keptFlag = true;
    source.keptColour = 0xFF010203;
    source.backgroundItem.colour = 0xFF0A0B0C;
    source.selectionMode = 2;
    source.defaultColumnWidth = 77;
    source.columnGap_ = 4;
    source.sortOnHeaderClick = false;
    source.keptValue = -9;
    source.rowGap_ = 6;
    source.iconStripId = 900;
    source.secondIconStripId = 901;
    source.iconGap = 3;
    source.setBarThickness(9);
    source.frameInsets = {1, 2, 3, 4};
    source.contentInsets = {5, 6, 7, 8};
    source.verticalBarMode = 2;
    source.cornerMode = 2;
    const std::string bytes = written(source);
    const std::string base = baseRecord(source.rect);
    EXPECT_EQ(bytes.substr(0, base.size()), base);
    EXPECT_EQ(bytes.substr(base.size(), 4), Bytes{}.u32(12).data);
    // The pane record closes it: version 1, nine items, then thickness 9 ... and the four modes.
    EXPECT_EQ(bytes.substr(bytes.size() - 16), Bytes{}.u32(0).u32(2).u32(1).u32(2).data);

    TableList copy(2, 3);
    ReadStream in(bytes);
    ASSERT_TRUE(copy.readFromResource(in));
    EXPECT_EQ(written(copy), bytes);
    EXPECT_FALSE(copy.headerShown);
    EXPECT_EQ(copy.cellItem.disabledColour, 0xFF445566u);
    EXPECT_TRUE(copy.cellItem.disabledOverText);
    EXPECT_EQ(copy.defaultColumnWidth, 77);
    EXPECT_EQ(copy.rowGap(), 6);
    EXPECT_EQ(copy.columnGap(), 4);
    EXPECT_EQ(copy.keptValue, -9);
    EXPECT_EQ(copy.barThickness(), 9);
    EXPECT_EQ(copy.contentInsets, (GP::Rect{5, 6, 7, 8}));
    EXPECT_EQ(copy.iconGap, 3);

    // A record cut anywhere is refused.
    for (size_t cut : {base.size() + 2, base.size() + 10, bytes.size() - 30, bytes.size() - 1}) {
        TableList part(2, 3);
        ReadStream cutIn(bytes.substr(0, cut));
        EXPECT_FALSE(part.readFromResource(cutIn)) << "cut at " << cut;
    }
}

// A version 9 to 11 record: items, then the fixed fields; `background` is the grid colour.
std::string olderRecord(uint32_t version, uint32_t background) {
    DETAIL::TextPanelItem header;
    header.setText("h");
    DETAIL::SelectableTextPanelItem cell;
    cell.disabledColour = 0xFF00FF00;
    cell.disabledOverText = true;
    Bytes b;
    b.data = baseRecord({0, 0, 100, 80});
    b.u32(version).raw(itemRecord(header));
    DETAIL::TextPanelItem plainCell;
    b.raw(version == 11 ? itemRecord(cell) : itemRecord(plainCell));
    b.i32(2).i32(3).i32(4).i32(5);         // selection mode, column gap, row gap, icon gap
    b.u32(background).u32(0xFF123456);     // grid colour, scroll bar colour
    b.u32(0xFF654321).u32(7).u32(8);       // selection colour, two ignored words
    b.u8(1).u32(0xFFABCDEF).u32(0).u32(0); // kept flag and colour, icon strips
    b.u8(0).u8(1);                         // sort on header click, selection over text
    return b.data;
}

TEST(ListDefImplTest, OlderRecordsAndRefusedVersions) {
    for (uint32_t version : {9u, 10u, 11u}) {
        TableList list(1, 1);
        ReadStream in(olderRecord(version, 0xFF202020));
        ASSERT_TRUE(list.readFromResource(in)) << version;
        EXPECT_EQ(list.cellItem.selectionColour, 0xFF654321u);
        EXPECT_TRUE(list.cellItem.selectionOverText);
        // 9 and 10 carry no disabled look: it is cleared; 11 keeps the cell item's own.
        EXPECT_EQ(list.cellItem.disabledColour, version == 11 ? 0xFF00FF00u : 0u) << version;
        EXPECT_EQ(list.cellItem.disabledOverText, version == 11) << version;
        EXPECT_EQ(list.selectionMode, 2);
        EXPECT_EQ(list.columnGap(), 3);
        EXPECT_EQ(list.rowGap(), 4);
        EXPECT_EQ(list.defaultColumnWidth, 100);
        EXPECT_EQ(list.backgroundItem.colour, 0xFF202020u);
        EXPECT_EQ(list.backgroundItem.kind, DETAIL::PanelItem::SolidPanel);
        EXPECT_EQ(list.parts[DETAIL::ScrollablePane::VerticalThumb].item.colour, 0xFF123456u);
        EXPECT_EQ(list.keptColour, 0xFFABCDEFu);
        EXPECT_EQ(list.defaultRowHeight, list.verticalLineStep() - list.rowGap());
    }
    TableList clear(1, 1);
    ReadStream transparentGrid(olderRecord(10, 0x00FFFFFF));
    ASSERT_TRUE(clear.readFromResource(transparentGrid));
    EXPECT_EQ(clear.backgroundItem.kind, DETAIL::PanelItem::NoPanel);

    for (uint32_t version : {0u, 8u, 13u, 100u}) {
        TableList list(1, 1);
        ReadStream in(Bytes{}.raw(baseRecord({0, 0, 10, 10})).u32(version).data);
        EXPECT_FALSE(list.readFromResource(in)) << version;
    }
}

// Drag events at owner-form points; the answer of the list.
struct DragFixture {
    explicit DragFixture(bool ontoRows) : list(new TableList(2, 6)), form(list, {10, 20, 410, 320}) {
        list->setDropOntoRowsEnabled(ontoRows);
        form.recorder.answer = true;
    }
    bool over(int32_t x, int32_t y) {
        UIA::DragOverEventData d;
        d.x = x;
        d.y = y;
        d.allowedEffects = 1;
        return list->handleEvent(UIA::EventId::dragOver, &d);
    }
    TableList* list;
    ListForm form;
};

TEST(ListDefImplTest, DragsOverRowsPlaceTheInsertionLine) {
    // No frame insets (the default style's), header 8 + 2 margins, row gap 2: rows start at y 20 + 10 + 2.
    DragFixture with(true);
    TableList& list = *with.list;
    ASSERT_EQ(list.view.top, 32);
    const int32_t pitch = list.defaultRowHeight + list.rowGap();
    const int32_t row3 = list.view.top + 3 * pitch;
    struct Case {
        int32_t y;
        int32_t markerRow;
    };
    const Case cases[] = {{row3 + 1, 3}, {row3 + pitch / 2 + 1, 4}, {row3 - 2, 3}};
    for (const Case& c : cases) {
        EXPECT_TRUE(with.over(60, c.y)) << c.y;
        EXPECT_EQ(list.dropMarkerRow, c.markerRow) << c.y;
        EXPECT_EQ(list.dropMarkerMode, 1);
        EXPECT_EQ(list.dropRow, c.markerRow);
    }
    EXPECT_EQ(with.form.recorder.notes.back(), (ListNote{LE::dragOver, 3, 0}));
    // The drag leaving removes the marker.
    UIA::DragEventData leave;
    EXPECT_TRUE(list.handleEvent(UIA::EventId::dragLeave, &leave));
    EXPECT_EQ(list.dropMarkerMode, 0);

    DragFixture without(false);
    TableList& plain = *without.list;
    EXPECT_FALSE(without.over(60, row3 + 1)) << "on a row";
    EXPECT_TRUE(without.form.recorder.notes.empty());
    EXPECT_TRUE(without.over(60, plain.view.top + 6 * pitch + 3)) << "below the last row";
    EXPECT_EQ(plain.dropMarkerRow, 6);
    EXPECT_TRUE(without.over(10 + 2 * (100 + 2) + 20, row3 + 1)) << "right of the last column";
    EXPECT_EQ(without.form.recorder.notes.back(), (ListNote{LE::dragOver, 3, 2}));

    // A drop answers with the listeners, at the drop position.
    UIA::DragEventData drop;
    drop.x = 60;
    drop.y = plain.view.top + 6 * pitch + 3;
    EXPECT_TRUE(plain.handleEvent(UIA::EventId::drop, &drop));
    EXPECT_EQ(without.form.recorder.notes.back(), (ListNote{LE::drop, 6, 0}));
    drop.y = row3 + 1;
    EXPECT_FALSE(plain.handleEvent(UIA::EventId::drop, &drop));
}

// A drop's point is the frame's: a list in a form embedded in a sub-form control of a form placed away
// from the frame's origin finds the row under that point, as its drag-over did (the point arrives through
// the forms there, and straight from the frame at the drop).
TEST(ListDefImplTest, ADropInAnEmbeddedFormFindsTheRowUnderThePointer) {
    ResourceManager resources;
    ASSERT_TRUE(resources.open(0, 0));
    TestHost host;
    Form outer;
    outer.setResourceManager(&resources);
    outer.setSize(500, 500);
    host.addForm(&outer, {0, 100, 500, 600}, true);
    auto* sub = new SubFormControl;
    sub->rect = {50, 20, 460, 380};
    outer.addControl(sub);
    outer.open();
    ASSERT_NE(sub->embeddedForm(), nullptr);
    auto* list = new TableList(2, 6);
    list->setRect({10, 20, 410, 320});
    list->setDropOntoRowsEnabled(true);
    sub->embeddedForm()->addControl(list);
    ListRecorder recorder;
    recorder.answer = true;
    list->addListener(&recorder);
    const int32_t pitch = list->defaultRowHeight + list->rowGap();
    const Point inForm{60, list->view.top + 3 * pitch + 3};
    UIA::DragEventData drop;
    drop.x = inForm.x + 50;
    drop.y = inForm.y + 120;
    EXPECT_TRUE(list->handleEvent(UIA::EventId::drop, &drop));
    ASSERT_FALSE(recorder.notes.empty());
    EXPECT_EQ(recorder.notes.back(), (ListNote{LE::drop, 3, 0}));
    list->removeListener(&recorder);
    host.removeForm(&outer);
}

TEST(ListDefImplTest, DragsNearTheEdgesAutoScrollOnTimerTicks) {
    auto* list = new TableList(2, 200);
    ListForm f(list, {10, 20, 410, 320});
    f.recorder.answer = true;
    UIA::DragOverEventData d;
    d.x = 60;
    d.y = 320 - 5; // 5 pixels above the bottom: a step of -15
    d.allowedEffects = 1;
    list->setDropOntoRowsEnabled(true);
    EXPECT_TRUE(list->handleEvent(UIA::EventId::dragOver, &d));
    EXPECT_EQ(list->autoScrollY, 320 - d.y - 20);
    EXPECT_EQ(d.scrollTargets.size(), 1u);
    UIA::EventData tick;
    list->handleEvent(UIA::EventId::timer, &tick);
    EXPECT_EQ(list->scrollY, -15);
    UIA::DragEventData leave;
    list->handleEvent(UIA::EventId::dragLeave, &leave);
    list->handleEvent(UIA::EventId::timer, &tick);
    EXPECT_EQ(list->scrollY, -15);
}

TEST(ListDefImplTest, RowIconsFromTwoStripsReplaceTheFirstColumnsText) {
    auto* list = new TableList(2, 3);
    ListForm f(list, {0, 0, 300, 200});
    list->iconStripId = addStrip(f.resources.pictureManager()[0], 6, 5, 4);
    list->secondIconStripId = addStrip(f.resources.pictureManager()[0], 7, 5, 4);
    list->iconGap = 2;
    list->clearOwner();
    list->setOwner(&f.form);
    ASSERT_NE(list->iconStrip, nullptr);
    ASSERT_NE(list->secondIconStrip, nullptr);
    list->icons[1] = {2, 3};
    list->icons[2] = {-1, 1};
    EXPECT_TRUE(list->cellShowsText(0, 0));
    EXPECT_FALSE(list->cellShowsText(1, 0));
    EXPECT_FALSE(list->cellShowsText(2, 0));
    EXPECT_TRUE(list->cellShowsText(1, 1));
    EXPECT_EQ(list->verticalLineStep(), 10 + list->rowGap()); // the cell item (8 + margins) wins over 5
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(300, 200, false));
    picture.fill(0xFF000000);
    GP::Region whole;
    setRegionToRect(whole, list->rect);
    list->paint(picture, whole);
    const GP::Rect cell = list->cellRect(1, 0);
    EXPECT_EQ(frameOf(picture.pixelAt(cell.left + 1, cell.top + 1)[0]), 2);
    EXPECT_EQ(frameOf(picture.pixelAt(cell.left + 6 + 2 + 1, cell.top + 1)[0]), 3);
    EXPECT_EQ(frameOf(picture.pixelAt(cell.left + 6 + 1, cell.top + 1)[0]), -1); // the gap
}

TEST(ListDefImplTest, HeaderAndSelectionFollowTheSettings) {
    auto* list = new TableList(3, 4);
    ListForm f(list, {0, 0, 400, 300});
    EXPECT_EQ(list->headerHeight(), 8 + 2);
    EXPECT_EQ(list->topInset(), 10 + 2);
    list->setHeaderHidden(true);
    EXPECT_EQ(list->topInset(), 0);
    EXPECT_EQ(list->cellAtPoint({10, 5}), (ListCell{0, 0}));
    // Selection mode 1 (the default) is single, 0 refuses, 2 extends.
    EXPECT_TRUE(list->selectCell(0, 0, false, false, false));
    EXPECT_TRUE(list->selectCell(2, 0, false, true, false));
    EXPECT_EQ(list->selectedRowCount(), 1);
    list->setSelectionMode(2);
    EXPECT_TRUE(list->selectCell(2, 0, false, true, false)); // from the anchor, row 0
    EXPECT_EQ(list->selectedRowCount(), 3);
    list->setSelectionMode(0);
    EXPECT_FALSE(list->selectCell(1, 0, false, false, false));
    // Value columns only select on a click; other columns follow the click-editing setting.
    list->kinds[1] = 3;
    EXPECT_FALSE(list->isCellClickEditable(0, 1));
    EXPECT_FALSE(list->isCellClickEditable(0, 0));
    list->setCellEditingEnabled(true);
    EXPECT_TRUE(list->isCellClickEditable(0, 0));
    EXPECT_FALSE(list->isCellClickEditable(0, 1));
    // The default list edits nothing itself.
    list->setSelectionMode(1);
    EXPECT_FALSE(list->startCellEdit(0, 0));
    EXPECT_EQ(f.recorder.events(LE::editRequested).size(), 1u);
}

// The whole list painted over a grey 300 x 120 picture.
void paintList(DETAIL::ListControlDefImpl& list, UIA::Picture& picture) {
    ASSERT_TRUE(picture.resize(300, 120, false));
    picture.fill(0xFF808080);
    picture.setOpaque(true);
    GP::Region whole;
    setRegionToRect(whole, list.rect);
    list.paint(picture, whole);
}
// The pixels of a rectangle whose blue channel is below 0x60 (dark ink) or, with `light`, above 0xE8.
int inkIn(const UIA::Picture& picture, const GP::Rect& r, bool light = false) {
    int count = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t grey = pixel(picture, x, y) & 0xFF;
            if (light ? grey > 0xE8 : grey < 0x60) ++count;
        }
    return count;
}

TEST(ListDefImplTest, TextsDrawInTheirCellsAndLongOnesAreShortened) {
    auto* list = new ListControl2;
    ListForm f(list, {0, 0, 300, 120}, 300, 120);
    const uint32_t fontId = registerBytes("FNT", trueTypeFontRecord(dejaVuData(), 12, 0xFF000000));
    ASSERT_TRUE(list->setCellFont(static_cast<int32_t>(fontId)));
    ASSERT_TRUE(list->setFontId(list->headerItem.font, static_cast<int32_t>(fontId)));
    // The rows take the font's line height.
    EXPECT_EQ(list->defaultRowHeight, list->cellFont()->lineHeight() + 2);
    EXPECT_GT(list->defaultRowHeight, 12);
    list->setCellColour(0xFFFFFFFF);
    list->setColumn(0, "Name", 60);
    list->setColumn(1, "Value", 120);
    list->addRow();
    list->setCellText(0, 0, "A rather long name that cannot fit");
    list->setCellText(0, 1, "short");
    EXPECT_EQ(list->cellItem.ellipsis, "~");
    EXPECT_TRUE(list->cellItem.elide);
    EXPECT_GT(list->fittingColumnWidth(0), 60);
    UIA::Picture picture;
    paintList(*list, picture);
    const char* tmp = std::getenv("OV_TEST_TMP");
    savePng(picture, std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-list-text.png");
    // Dark ink inside each cell; none in the gap right of the first cell (the text stops at its cell).
    const GP::Rect first = list->cellRect(0, 0), second = list->cellRect(0, 1);
    EXPECT_GT(inkIn(picture, first), 10);
    EXPECT_GT(inkIn(picture, second), 10);
    EXPECT_EQ(inkIn(picture, {first.right, first.top, second.left, first.bottom}), 0);
    EXPECT_GT(inkIn(picture, list->cellRect(-1, 0)), 10) << "the header title";
}

// A list whose record names a font for the selected look (light text on dark rows, dark text on a light
// selection, as the browser's lists are made) loads it when attached: the selected row's text is dark.
TEST(ListDefImplTest, ASelectedRowDrawsItsTextInTheSelectedFontTheRecordNames) {
    auto* list = new ListControl2;
    ListForm f(list, {0, 0, 300, 120}, 300, 120);
    const uint32_t light = registerBytes("FNT", trueTypeFontRecord(dejaVuData(), 12, 0xFFFFFFFF));
    const uint32_t dark = registerBytes("FNT", trueTypeFontRecord(dejaVuData(), 12, 0xFF000000));
    ASSERT_TRUE(list->setCellFont(static_cast<int32_t>(light)));
    list->setCellColour(0xFF303030);
    list->setCellSelectionColour(0xFFD4D7DA);
    // As read from a form record: the id alone, loaded when the list is attached.
    list->cellItem.selectedFont.id = dark;
    list->clearOwner();
    list->setOwner(&f.form);
    ASSERT_NE(list->cellItem.selectedFont.get(), nullptr);
    list->setColumn(0, "Name", 200);
    for (const char* name : {"Acid Lead", "Brass Stab"}) {
        list->addRow();
        list->setCellText(list->rowCount() - 1, 0, name);
    }
    ASSERT_TRUE(list->selectCell(1, 0, false, false, false));
    UIA::Picture picture;
    paintList(*list, picture);
    EXPECT_GT(inkIn(picture, list->cellRect(0, 0), true), 10) << "the plain row's light text";
    EXPECT_GT(inkIn(picture, list->cellRect(1, 0)), 10) << "the selected row's text is not dark";
    EXPECT_EQ(inkIn(picture, list->cellRect(1, 0), true), 0) << "light text on the light selection";
    list->clearOwner();
    EXPECT_EQ(list->cellItem.selectedFont.get(), nullptr) << "the detached list keeps the font";
    list->setOwner(&f.form);
}

} // namespace
} // namespace OV::ZGL::TESTS
