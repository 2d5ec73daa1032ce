// A list whose columns are a fixed number of column slotTotal: it shows some of the slotTotal, in an order of
// its own, and hides the others. Display columns (what the list draws, from 0 at the left) map to slotTotal
// through the visible list; the all-columns list keeps every slot in display order with the width a hidden
// slot had when it was hidden. Widths and sort indicators are kept per display column, so every move, show
// and hide moves them with their columns. A header cell dragged onto another place moves its column there,
// with a drop marker over the place it would land: the drag runs as one of the list's own (its data says
// nothing but that a column is carried), so only this list takes it. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ListControlDefImpl_ZGL.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV::SND {

class ListControlCustomColumns : public ZGL::DETAIL::ListControlDefImpl {
public:
    // One entry of the all-columns list; a hidden width of 0 means the slot is shown.
    struct ColumnEntry {
        int32_t slot = 0;
        int32_t hiddenWidth = 0;
        friend bool operator==(const ColumnEntry&, const ColumnEntry&) = default;
    };
    static constexpr uint32_t dropMarkerColour = 0x80FF0000;
    static constexpr int32_t dropMarkerWidth = 3;
    // The widest column a layout text may give.
    static constexpr int32_t widestLayoutColumn = 16000;

    explicit ListControlCustomColumns(int32_t slotCount);

    // ---- answers to the base ----
    // The shown columns and their widths (with the gaps) give the content's width.
    void getContentSize(int32_t& width, int32_t& height) override;
    // The number of shown columns: the length of the visible list.
    int32_t columnCount() const override { return static_cast<int32_t>(visible.size()); }
    // The data operations are asked by slot: the one a display column shows, and back.
    int32_t dataColumnOf(int32_t displayColumn) const override { return columnAt(displayColumn); }
    int32_t displayColumnOf(int32_t slot) const override { return indexOfColumn(slot); }
    // A drag gesture that starts on a header cell makes that column the dragged one and is kept from the
    // listeners; the base goes on with the event, after which the list runs the column's drag.
    bool sendNotification(uint32_t eventId, ZGL::ControlEventData* data) override;
    // A drag may also start on a shown column's header cell, unless its edge is being resized.
    bool canStartDrag(const UIA::MouseEventData* press) override;
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // The display column that shows a slot, -1 when it is hidden.
    int32_t indexOfColumn(int32_t slot) const;
    // The slot shown at a display column; -1 outside the shown columns.
    int32_t columnAt(int32_t displayColumn) const;
    int32_t slotCount() const { return slotTotal; }

    // Shows or hides one slot; the last shown column is never hidden.
    void showColumn(int32_t slot, bool show);
    // Moves the column at display column from so that it stands before the one that was at to; to may be
    // the column count (the end).
    void moveColumn(int32_t from, int32_t to);
    void rebuildVisibleColumns();

    // "count slot width slot width ... ", each number followed by one blank; a hidden slot's width is its
    // remembered width negated.
    std::string layoutText() const;
    // Reads a text of layoutText's form into the all-columns list and the widths. A text that does not
    // parse, has more entries than slotTotal, names a slot outside the slotTotal or twice, gives a width
    // beyond widestLayoutColumn or shows no column is refused whole: false, nothing changed. Slots the text
    // does not name follow in slot order, shown.
    bool restoreLayoutText(std::string_view text);

    // The horizontal auto-scroll value of a header drag at x (inside the list): towards the left within 16
    // pixels of the left edge, towards the right within 16 pixels of the right edge, else 0.
    int32_t headerDragScroll(int32_t x) const;

    const std::vector<ColumnEntry>& allColumns() const { return entries; }
    const std::vector<int32_t>& visibleColumns() const { return visible; }
    int32_t draggedColumn() const { return dragged; }
    int32_t dropMarkerColumn() const { return dropMarker; }

protected:
    // A width into the per-display-column store without telling anyone.
    void storeWidth(int32_t displayColumn, int32_t width);
    // A column's move: the indicator of from goes to to, those of low..high by shift.
    virtual void moveSortIndicators(int32_t from, int32_t to, int32_t low, int32_t high, int32_t shift);
    bool handleHeaderDrag(uint32_t id, UIA::EventData* data);
    // Runs the drag of the dragged column to its end (a drop, Escape or a release elsewhere); afterwards no
    // column is dragged and no marker shows.
    void runHeaderDrag();

    int32_t slotTotal;
    std::vector<ColumnEntry> entries;
    std::vector<int32_t> visible;
    int32_t dragged = -1;
    int32_t dropMarker = -1;
    bool headerDragRunning = false;
};

} // namespace OV::SND
