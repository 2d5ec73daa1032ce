// The standard look of a menu level: one column without header inside a 1-pixel frame, rows without gaps,
// a grey highlight behind the text, separators as 1-pixel lines (or the separator picture's height), and
// a right-pointing triangle, drawn by inverting the pixels, on rows that open a submenu. Main thread.
#pragma once

#include "zgl/Core/src/Controls/MenuControl_ZGL.h"

namespace OV::ZGL::DETAIL {

class StandardMenuControl : public MenuControl<ListControlDefImpl> {
public:
    StandardMenuControl(PopupMenuControlBase* popup, IndexPath path, int32_t offset);
    ~StandardMenuControl() override = default;

    void setOwner(Form* form) override;
    void clearOwner() override;
    void drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) override;

    // The triangle a submenu row shows without an arrow picture, inverted into the picture's clip.
    static void invertTriangle(UIA::Picture& picture, const GP::Rect& cell, int32_t rightMargin);

    ResourceRef<UIA::Picture, PictureManager> checkMarkPicture;
    ResourceRef<UIA::Picture, PictureManager> arrowPicture;
    PanelItem separatorItem;
    bool hasSubmenuEntries = false;
    Point checkMarkOffset;
    int32_t arrowRightOffset = 0;
    int32_t arrowTopOffset = 0;

private:
    // Separator heights, the room for the arrows and the first column's minimum width.
    void layoutRows();
    int32_t plainRightMargin = -1;
};

} // namespace OV::ZGL::DETAIL
