// One open level of a popup menu shown as a list: its rows are the children of one node of the popup's
// menu tree. The pointer highlights a row only after it has moved 5 pixels from where the level opened, so
// that a menu opened under a resting pointer highlights nothing; Up and Down skip rows that cannot be
// chosen and wrap; Left closes the level, Right and Enter choose, Escape closes the whole popup. Every
// question about entries goes to the popup, which answers nothing for a stale path. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ListControlDefImpl_ZGL.h"
#include "zgl/Core/src/Controls/MenuEntry_ZGL.h"
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"

#include <cstdint>

namespace OV::ZGL::DETAIL {

template <typename List> class MenuControl;

template <> class MenuControl<ListControlDefImpl> : public ListControlDefImpl {
public:
    MenuControl(PopupMenuControlBase* popup, IndexPath path, int32_t offset);
    // Tells the popup's listeners that the level closed (100102).
    ~MenuControl() override;

    int32_t rowCount() const override;
    int32_t columnCount() const override { return 1; }
    std::string columnTitle(int32_t) const override { return {}; }
    void getCellValue(int32_t row, int32_t column, AlphaNumericalValue& out) const override;
    int32_t columnKind(int32_t) const override { return 1; }
    bool isRowEnabled(int32_t row) const override;
    bool isRowSelected(int32_t row) const override { return row == menuRow && row >= 0; }
    void setRowSelected(int32_t row, bool selected) override;
    void scrollTo(int32_t x, int32_t y, bool unclamped) override;
    bool releaseMouse() override;
    void invalidate(uint32_t flags) override;
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    // Menus need no cell editors.
    Control* createValueEditor() override { return nullptr; }

    // The entry row `row` shows, or null.
    MenuEntry* entryForRow(int32_t row) const;
    // The path of the entry row `row` shows.
    IndexPath pathOfRow(int32_t row) const;
    // Chooses the row's entry when it is enabled and selectable; true when the popup was asked.
    bool chooseRow(int32_t row);
    // Makes the row the highlighted one through the list's selection.
    void highlightRow(int32_t row);
    bool isChoosable(int32_t row) const;

    AlphaNumericalValue cellValue;
    PopupMenuControlBase* popup;
    int32_t menuRow = -1;
    IndexPath levelPath;
    int32_t rowOffset = 0;
    bool capturing = false;
    Point lastPointer{-1, -1};

protected:
    // Walks up the parent levels and gives the first one whose highlight has moved away from the entry
    // that leads here its highlight back.
    void keepParentsHighlighted();
    // Up (step -1) or Down (+1) to the next enabled, selectable row; false when there is none.
    void stepHighlight(int32_t step);
    bool deeperLevelOpen() const;
};

} // namespace OV::ZGL::DETAIL
