// The default look and behaviour of a list: header, cell and background items with the gaps between cells
// showing the background as grid lines, up to two row icons from picture strips in the first column, drop
// handling as a drag-and-drop target with auto-scroll, and the list's resource record. It holds no data:
// titles, values, kinds and row icons come from the data operations it declares. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Detail/SelectableTextPanelItem_ZGL.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"
#include "zgl/Core/src/Value_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::ZGL::DETAIL {

class ListControlDefImpl : public ListControlBase {
public:
    static constexpr uint32_t recordVersion = 12;
    static constexpr int32_t textEditorId = 123;
    static constexpr int32_t valueEditorId = 124;

    ListControlDefImpl();
    ~ListControlDefImpl() override;

    // ---- answers to the base ----
    bool startCellEdit(int32_t row, int32_t column) override;
    void stopCellEdit(bool notify, int32_t sourceEventId = 0, void* sourceEventData = nullptr) override;
    int32_t fittingColumnWidth(int32_t column) override;
    bool cellShowsText(int32_t row, int32_t column) const override;
    bool isHeaderShown() const override { return headerShown; }
    bool headerQuery() const override { return false; }
    int32_t headerHeight() const override;
    bool isHeaderClickSorting(int32_t) const override { return sortOnHeaderClick; }
    bool canEditCell(int32_t, int32_t) override { return false; }
    bool isCellClickEditable(int32_t row, int32_t column) override;
    bool acceptsDropOnCell(int32_t, int32_t) override { return dropOntoRows; }
    void drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) override;
    void drawHeaderCell(UIA::Picture& picture, int32_t column, const GP::Rect& r) override;
    int32_t rowGap() const override { return rowGap_; }
    int32_t columnGap() const override { return columnGap_; }
    bool isMultiSelection() const override { return selectionMode == 2; }
    bool isSelectable() const override { return selectionMode != 0; }
    int32_t verticalLineStep() const override;

    // ---- the data operations ----
    virtual int32_t displayColumnOf(int32_t dataColumn) const { return dataColumn; }
    virtual int32_t dataColumnOf(int32_t displayColumn) const { return displayColumn; }
    virtual std::string columnTitle(int32_t column) const = 0;
    virtual void getCellValue(int32_t row, int32_t column, AlphaNumericalValue& out) const = 0;
    virtual int32_t columnKind(int32_t column) const = 0;
    virtual int32_t rowIcon(int32_t) const { return 0; }
    virtual int32_t rowSecondIcon(int32_t) const { return 0; }
    virtual void setSortOnHeaderClick(bool) {}
    virtual bool isRowEnabled(int32_t) const { return true; }
    virtual void getCellText(int32_t row, int32_t column, std::string& out) const;
    virtual void prepareTextEditor(Control* editor, int32_t row, int32_t column);
    virtual void prepareValueEditor(Control* editor, int32_t row, int32_t column);
    virtual bool setRowIcon(int32_t, int32_t) { return false; }
    virtual bool setRowSecondIcon(int32_t, int32_t) { return false; }
    virtual TextPanelItem& headerItemOf(int32_t) { return headerItem; }
    virtual SelectableTextPanelItem& cellItemOf(int32_t) { return cellItem; }
    // The cell editors, made at attach.
    virtual Control* createTextEditor();
    virtual Control* createValueEditor();
    virtual SelectableTextPanelItem& editorItem(int32_t) { return cellItem; }

    // ---- the control ----
    // A press that opened the text editor leaves its whole text selected.
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    // An editor's end of edit heard while this list hides its editors belongs to the stop under way.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    // ---- setters and getters ----
    void setSelectionMode(int32_t mode) { selectionMode = mode; }
    void setGridColour(uint32_t argb);
    void setGridFillKind(uint32_t kind);
    void setCellColour(uint32_t argb);
    void setCellFillKind(uint32_t kind);
    bool setCellFont(int32_t fontId);
    void setCellSelectionColour(uint32_t argb);
    void setCellDisabledColour(uint32_t argb);
    void setHeaderHidden(bool hidden);
    void setColumnGap(int32_t gap);
    void setRowGap(int32_t gap);
    void setCellEditingEnabled(bool value) { cellsClickEditable = value; }
    void setDropOntoRowsEnabled(bool value) { dropOntoRows = value; }
    void setKeptFlag(bool value) { keptFlag = value; }
    uint32_t cellFillKind() const { return cellItem.kind; }
    Font* cellFont() { return cellItem.drawFontRef().get(); }
    uint32_t cellFontId() { return cellItem.drawFontRef().id; }
    uint32_t cellSelectionColour() const { return cellItem.selectionColour; }
    int32_t cellLeftMargin() const { return cellItem.marginLeft; }
    int32_t cellRightMargin() const { return cellItem.marginRight; }

    // The drop position for a cell and a point relative to the control with the scroll offset removed;
    // false when it is no target.
    bool computeDropTarget(ListCell& cell, const Point& p);

    TextPanelItem headerItem;
    SelectableTextPanelItem cellItem;
    PanelItem backgroundItem;
    int32_t selectionMode = 1;
    int32_t columnGap_ = 2;
    int32_t rowGap_ = 2;
    uint32_t keptColour = 0xff808080;
    bool keptFlag = false;
    bool sortOnHeaderClick = true;
    bool headerShown = true;
    bool cellsClickEditable = false;
    bool dropOntoRows = false;
    int32_t keptValue = 0;
    int32_t iconGap = 1;
    uint32_t iconStripId = 0;
    UIA::Picture* iconStrip = nullptr;
    UIA::Picture* secondIconStrip = nullptr;
    uint32_t secondIconStripId = 0;

protected:
    // The cell item's selected and disabled fonts this list loaded when it was attached (their ids).
    uint32_t loadedSelectedFont = 0;
    uint32_t loadedDisabledFont = 0;
    bool hidingEditors = false;
    // The edit being stopped was ended by its editor, which has committed or cancelled by itself.
    bool editorEnding = false;
    // The last left press opened an edit: Qt's double click that follows it belongs to the same press.
    bool pressStartedEdit = false;

    bool handleDragEvent(uint32_t id, UIA::EventData* data) override;
    Control* editor(int32_t id) const;
    bool readOlderRecord(GP::Stream& stream, uint32_t version);
};

} // namespace OV::ZGL::DETAIL
