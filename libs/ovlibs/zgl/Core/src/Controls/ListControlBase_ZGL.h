// The base of every list-like control: a grid of rows and columns with an optional header row, shown in
// a scroll pane, with row selection, a current cell, sparse column widths and row heights, in-place editing
// of one cell at a time in an embedded form, sort keys, and drag and drop. It holds no rows and no cells:
// everything that depends on the data is reached through virtual operations. Main thread.
#pragma once

#include "framework/DropSource_UIA.h"
#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"

#include <cstdint>
#include <map>
#include <vector>

namespace OV::ZGL {
class Control;
}

namespace OV::ZGL::DETAIL {

// Equality covers both fields, so {2, 0} and {2, 1} are different keys although they name the same
// column.
struct SortKey {
    int32_t column = 0;
    int32_t direction = 0; // 0 ascending, 1 descending
    friend bool operator==(const SortKey&, const SortKey&) = default;
};

// The default of -1, -1 names no cell. As a drop target the row may equal rowCount() and the
// column columnCount(), one past the last, so check both before using them to read data.
struct ListCell {
    int32_t row = -1;
    int32_t column = -1;
    friend bool operator==(const ListCell&, const ListCell&) = default;
};

// 100201's record: the editor control that was started (null when the column has none).
struct ListEditStartedData : ControlEventData {
    Control* editor = nullptr;
};

namespace ListEvent {
inline constexpr uint32_t cellPressed = 100101;
inline constexpr uint32_t dragBegins = 100102;
// Sent for drag events other than over and drop. They carry no cell of their own, so the row is
// the last drop target's and the column is -1.
inline constexpr uint32_t dragEvent = 100103;
// Sent for each drag over that has a drop target. A false answer leaves the marker and the
// indicator as they were, but the event still counts as taken.
inline constexpr uint32_t dragOver = 100104;
// The handler's answer becomes the result of the drop event itself.
inline constexpr uint32_t drop = 100105;
inline constexpr uint32_t rowSelected = 100107;
inline constexpr uint32_t rowDeselected = 100108;
inline constexpr uint32_t editRequested = 100109;
inline constexpr uint32_t editStopped = 100110;
inline constexpr uint32_t editCommitted = 100111;
inline constexpr uint32_t columnWidthChanged = 100112;
inline constexpr uint32_t headerClicked = 100113;
inline constexpr uint32_t currentCellChanged = 100114;
// Sent once the editor is placed and filled but before typing begins in it, so a handler can still
// change the editor or stop the edit.
inline constexpr uint32_t editStarted = 100201;
} // namespace ListEvent

// Walks stored sizes in key order: the index whose span (size plus gap) holds the offset. Not clamped.
int32_t indexAtOffset(int32_t offset, const std::map<int32_t, int32_t>& stored, int32_t defaultSize,
                      int32_t gap);

// Four roles meet in one object: the pane scrolls the grid, the sub-form holds the embedded form
// in which the cell editors live, the listener hears those editors through onControlEvent, and the
// drop source takes part in dragging. A derived list supplies at least the two pure selection
// operations, and the row and column counts if it is to show anything.
class ListControlBase : public ScrollablePane,
                        public ControlListener,
                        public SubFormControl,
                        public UIA::DropSource {
public:
    // These two flags occupy separate high bits, so one word can carry both of them beside a value
    // in its lower bits.
    static constexpr uint32_t shiftBit = 1u << 28;
    static constexpr uint32_t ctrlBit = 1u << 29;

    ListControlBase();
    ~ListControlBase() override;

    // ---- the pane's operations ----
    int32_t topInset() const override;
    void captureMouse() override;
    bool hasMouseCapture() const override;
    bool releaseMouse() override;
    void startTimer(int32_t timerId, int32_t skip) override;
    void stopTimer(int32_t timerId) override;
    void getContentSize(int32_t& width, int32_t& height) override;
    void updateScroll() override;
    void redraw() override;
    bool setPartPicture(ResourceRef<UIA::Picture, PictureManager>& ref, int32_t pictureId) override;

    // ---- the list's operations ----
    virtual int32_t columnWidth(int32_t column) const;
    virtual int32_t rowHeight(int32_t row) const;
    virtual bool startCellEdit(int32_t row, int32_t column);
    virtual void endCellEdit(bool commit);
    virtual void stopCellEdit(bool notify, int32_t sourceEventId = 0, void* sourceEventData = nullptr);
    virtual int32_t fittingColumnWidth(int32_t column);
    // Both counts default to 0, so a list that overrides neither is an empty grid. With no
    // columns, a drop target's column becomes -1.
    virtual int32_t columnCount() const { return 0; }
    virtual int32_t rowCount() const { return 0; }
    // False means that the cell shows icons in place of its text, and drawCell then does not fetch
    // the text at all.
    virtual bool cellShowsText(int32_t row, int32_t column) const;
    virtual bool isHeaderShown() const { return true; }
    virtual bool isColumnResizable(int32_t column) const;
    virtual bool headerQuery() const { return true; } // no caller in the library
    // The header is as high as a default row unless a derived list answers otherwise, so by
    // default setDefaultRowHeight changes it too.
    virtual int32_t headerHeight() const { return defaultRowHeight; }
    virtual int32_t headerOffset() const { return 0; }
    virtual bool isHeaderClickSorting(int32_t column) const;
    virtual int32_t constrainRowHeight(int32_t row, int32_t height);
    virtual int32_t constrainColumnWidth(int32_t column, int32_t width);
    virtual bool canEditCell(int32_t row, int32_t column);
    virtual int32_t rowResizeCursor() const { return 7; }
    virtual int32_t columnResizeCursor() const { return 9; }
    virtual int32_t defaultCursor() const { return 0; }
    // The answer matters for some events: drag over uses it to decide whether to mark the target,
    // and drop returns it as its own result.
    virtual bool sendNotification(uint32_t eventId, ControlEventData* data);
    virtual bool isCellClickEditable(int32_t row, int32_t column);
    // Asked only for rows below rowCount() and columns below columnCount(). A target one past the
    // last row or column is accepted without this question.
    virtual bool acceptsDropOnCell(int32_t row, int32_t column);
    virtual void drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn, int32_t lastColumn);
    virtual void drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r);
    virtual void drawHeaderCell(UIA::Picture& picture, int32_t column, const GP::Rect& r);
    // The gap belongs to the span of the row before it. With rows of 20 and a gap of 5, the spans
    // are 25 each, so offset 60 lies in row 2, which covers 50 to 74.
    virtual int32_t rowGap() const { return 5; }
    virtual int32_t columnGap() const { return 5; }
    virtual bool passEventToSubForm(uint32_t eventId, void* data);
    virtual bool stopAfterSubForm(uint32_t eventId, void* data);
    virtual bool selectCell(int32_t row, int32_t column, bool toggle, bool extend, bool startEdit);
    virtual void changeRowSelection(int32_t row, bool selected, bool notify);
    // The selection is stored by the derived list. The base keeps no set of selected rows and has
    // to go through this pair.
    virtual void setRowSelected(int32_t row, bool selected) = 0;
    virtual bool isRowSelected(int32_t row) const = 0;
    virtual bool isMultiSelection() const { return true; }
    virtual bool isSelectable() const { return true; }
    virtual void sortRows(const std::vector<SortKey>& keys);
    // Mode 1 makes the lower half of a row count as the row after it, provided that row answers 1
    // as well. The question can therefore come with a row equal to rowCount(), and an override
    // must not read data for it unchecked.
    virtual int32_t dropMode(const ListCell& cell);

    // ---- the control ----
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setRect(const GP::Rect& r) override;
    void invalidate(uint32_t flags) override;
    bool getDirtyRegion(GP::Region& out, uint32_t flags) const override;
    // A derived list calls this before its own attaching, and calls clearOwner after its own
    // detaching, because its clean-up still needs the owner.
    void setOwner(Form* form) override;
    void clearOwner() override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;
    Form* createEmbeddedForm() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) override;
    bool canStartDrag(const UIA::MouseEventData* press) override;

    // ---- geometry ----
    GP::Rect cellRect(int32_t row, int32_t column) const;
    // The point is in the coordinates of the control's own rect, before any scrolling is taken
    // off. Callers test the result for negative indices before using it.
    ListCell cellAtPoint(const Point& p) const;
    int32_t columnAtX(int32_t x) const;
    int32_t rowAtY(int32_t y) const;
    int32_t clampColumn(int32_t k) const;
    int32_t clampRow(int32_t r) const;
    int32_t columnStart(int32_t column) const;
    int32_t rowStart(int32_t row) const;
    int32_t contentWidth() const;
    int32_t contentHeight() const;
    void scrollRowIntoView(int32_t row);
    void scrollCellIntoView(int32_t row, int32_t column);
    bool setColumnWidth(int32_t column, int32_t width);
    bool setRowHeightOf(int32_t row, int32_t height);
    void setDefaultColumnWidth(int32_t w);
    void setDefaultRowHeight(int32_t h);
    void pruneColumnWidths();
    void pruneRowHeights();

    // ---- sorting, fitting, selection ----
    void setSortKey(int32_t column, int32_t direction);
    void setSortIndicator(int32_t column, int32_t sense);
    int32_t sortIndicator(int32_t column) const;
    bool isEditing() const { return editing; }
    void setScrollRowOnSelect(bool value) { scrollRowOnSelect = value; }
    void setMouseButtons(int32_t mask) { mouseButtons = mask; }
    void fitToContent(int32_t maximumWidth, int32_t maximumHeight);
    int32_t selectedRowCount() const;
    bool hasSeveralSelectedRows() const;
    int32_t getSelectedRow() const;
    void deselectAllRows(bool notify);
    void selectRow(int32_t row, bool selected, bool notify);
    void placeEditor(Control* editor, int32_t row, int32_t column);
    void drawVisibleRows(UIA::Picture& picture, const GP::Rect& r);

    std::vector<SortKey> sortKeys;
    // Guards the whole edit: the default list's stopCellEdit does nothing while this is false, so
    // a second stop is harmless.
    bool editing = false;
    int32_t editColumn = -1;
    int32_t editRow = -1;
    // Only columns with a width of their own have an entry, the others take defaultColumnWidth.
    // The map must stay ordered by key, as indexAtOffset depends on walking it that way;
    // rowHeights works alike.
    std::map<int32_t, int32_t> columnWidths;
    std::map<int32_t, int32_t> rowHeights;
    int32_t defaultColumnWidth = 100;
    int32_t defaultRowHeight = 20;
    int32_t resizeMode = 0;
    int32_t resizeIndex = 0;
    bool buttonHeld = false;
    bool pressChangedSelection = false;
    int32_t anchorColumn = 0, anchorRow = 0;
    int32_t currentColumn = 0, currentRow = 0;
    // The row of the last accepted target, kept for the drag events that bring no position.
    int32_t dropRow = 0;
    // Set while a drag hovers near an edge and cleared at the start of every drag event. Positive
    // values belong to the top and left edges, negative ones to the bottom and right.
    int32_t autoScrollX = 0, autoScrollY = 0;
    // The lower limit for a fitted column. A column without an entry has the limit 0.
    std::map<int32_t, int32_t> minColumnWidths;
    bool scrollRowOnSelect = false;
    bool scrollCellOnEdit = true;
    // Where the marker was last put, remembered with its mode so that a drag that stays on the
    // same target causes no redraw.
    int32_t dropMarkerRow = 0;
    int32_t dropMarkerMode = 0;
    int32_t mouseButtons = 1;
    bool drawEmptyRows = false;
    bool fitContentInsets = false;
    uint32_t dropMarkerColour = 0x80ff0000;
    // The pane's timer entry, counted on the ticks of the embedded form's entry.
    bool paneTimerOn = false;
    int32_t paneTimerPeriod = 0;
    int32_t paneTimerCountdown = 0;

protected:
    bool handlePress(UIA::MouseEventData* mouse);
    bool handleRelease(UIA::MouseEventData* mouse);
    bool handleMove(UIA::MouseEventData* mouse);
    bool handleKey(UIA::KeyEventData* key);
    // The list's own drag-and-drop handling of 1300 to 1302; the default implementation's. False: not taken.
    virtual bool handleDragEvent(uint32_t id, UIA::EventData* data);
    void endResize();
    void setCursorTo(int32_t cursor);
    // Whether this tick is one of the pane's timer entry (see startTimer).
    bool paneTimerDue();
    bool inGrid(int32_t row, int32_t column) const;
};

} // namespace OV::ZGL::DETAIL
