// The list base of the browser's attribute lists and program list: rows in two alternating colours, the
// stripes continued with blank rows below the last row down to the list's bottom, and a cell editor in the
// colour of the row it edits. The row colours are those of the browser colour table when the list is built.
// Main thread.
#pragma once

#include "zgl/Core/src/Controls/ListControl2_ZGL.h"

#include <cstdint>

namespace OV::SND {

class DBPresetMaster;

class BrowserListControl : public ZGL::ListControl2 {
public:
    BrowserListControl();

    // ---- answers to the base ----
    bool sendNotification(uint32_t eventId, ZGL::ControlEventData* data) override;
    void drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn, int32_t lastColumn) override;
    void drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) override;
    void invalidate(uint32_t flags) override;
    void setOwner(ZGL::Form* form) override;

    // The odd-row colour for an odd row, the even-row colour for an even one; a colour of 0 is the list's
    // own cell colour.
    virtual uint32_t rowColour(int32_t row) const;
    // The first selected row, -1 for none.
    virtual int32_t firstSelectedRow() const;
    // Drawn after each blank row below the last one, over the row's rectangle; nothing here.
    virtual void drawBlankRowExtra(int32_t row, UIA::Picture& picture, const GP::Rect& rowRect);

    void setPresetMaster(DBPresetMaster* master) { presetMaster = master; }
    DBPresetMaster* getPresetMaster() const { return presetMaster; }
    bool isChangingColour() const { return colourGuard; }

    uint32_t oddRowColour = 0;
    uint32_t evenRowColour = 0;

protected:
    // Set while the list changes its own cell colour during drawing, so that the change asks for no redraw.
    bool colourGuard = false;
    DBPresetMaster* presetMaster = nullptr;
    // The cell colour the list had before drawing took it over (from its form record or its default).
    uint32_t ownCellColour = 0;
    bool ownCellColourTaken = false;

    void takeOwnCellColour();
    void drawBlankRow(UIA::Picture& picture, int32_t row, int32_t firstColumn, int32_t lastColumn);
};

} // namespace OV::SND
