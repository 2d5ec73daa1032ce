// The standard menu level: its appearance at construction, the resources and row layout at attaching, and
// the decoration drawn over each cell.
#include "zgl/Core/src/Controls/StandardMenuControl_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <algorithm>

namespace OV::ZGL::DETAIL {

// Gives a menu level its standard look and draws what the plain list cell lacks: separators and
// the marks of submenu rows. Construction sets only the fixed appearance; attaching to a form
// loads the pictures, and only then can the layout pass size separator rows and reserve room for
// the arrows, since both depend on picture sizes. The right margin set there is later the area in
// which the fallback triangle is drawn, so layout and drawing must agree on it.
StandardMenuControl::StandardMenuControl(PopupMenuControlBase* owner, IndexPath path, int32_t offset)
    : MenuControl<ListControlDefImpl>(owner, std::move(path), offset) {
    setHeaderHidden(true);
    frameInsets = {1, 1, 1, 1};
    rowGap_ = 0;
    columnGap_ = 0;
    backgroundItem.setKind(PanelItem::SolidPanel);
    backgroundItem.setColour(0xFFFFFFFF);
    for (TextItem* item : {static_cast<TextItem*>(&cellItem), static_cast<TextItem*>(&headerItem)}) {
        item->hAlign = TextItem::AlignStart;
        item->vAlign = TextItem::AlignCentre;
    }
    cellItem.setColour(0);
    cellItem.selectionColour = 0x7D7D7D7D;
    cellItem.selectionOverText = false;
    separatorItem.setKind(PanelItem::SolidPanel);
    separatorItem.setColour(0xFF000000);
    // The insets and gaps above are written straight to their fields, so the scroll state is
    // recomputed once they are all set.
    updateScroll();
}

// Loads the pictures by their stored ids from the form's picture manager, then lays out the rows.
// The loading comes first because the layout reads the frame sizes. With a null form only the base
// handling runs.
void StandardMenuControl::setOwner(Form* form) {
    // The list's attaching clears the frame insets on the way out only; the menu's own stay.
    MenuControl<ListControlDefImpl>::setOwner(form);
    if (form == nullptr) return;
    PictureManager* pictures = form->pictureManager();
    checkMarkPicture.setResourceId(checkMarkPicture.id, pictures, 0);
    arrowPicture.setResourceId(arrowPicture.id, pictures, 0);
    separatorItem.loadPicture(pictures, 0);
    layoutRows();
}

// The manager is reached through the owner, so the pictures are released before the base class
// detaches the control. Without an owner the releases get a null manager.
void StandardMenuControl::clearOwner() {
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    separatorItem.releasePicture(pictures);
    arrowPicture.release(pictures);
    checkMarkPicture.release(pictures);
    MenuControl<ListControlDefImpl>::clearOwner();
}

void StandardMenuControl::layoutRows() {
    const UIA::Picture* separatorPicture = separatorItem.picture.get();
    const bool pictureKind =
        separatorItem.kind == PanelItem::PicturePanel || separatorItem.kind == PanelItem::StretchedPanel;
    // Only the two picture kinds take the picture's frame height; a solid separator, or one whose
    // picture did not load, is 1 pixel high.
    const int32_t separatorHeight =
        pictureKind && separatorPicture != nullptr ? separatorPicture->frameHeight() : 1;
    hasSubmenuEntries = false;
    for (int32_t row = 0, n = rowCount(); row < n; ++row) {
        const MenuEntry* entry = entryForRow(row);
        if (entry == nullptr) continue;
        if (entry->kind() == MenuEntry::SubMenu) hasSubmenuEntries = true;
        if (entry->kind() != MenuEntry::Separator) continue;
        // rowHeights holds exceptions only, so a separator as high as a default row loses its
        // entry instead of getting one.
        if (separatorHeight == defaultRowHeight)
            rowHeights.erase(row);
        else
            setRowHeightOf(row, separatorHeight);
    }
    if (hasSubmenuEntries) {
        // Without a picture 20 pixels are reserved: with an own margin of 4 and an arrow offset of
        // 0 the margin becomes 0 + 4 + 20 = 24.
        const UIA::Picture* arrow = arrowPicture.get();
        // From the item's own margin, so that attaching again does not widen the room once more.
        if (plainRightMargin < 0) plainRightMargin = cellItem.rightMargin();
        cellItem.setRightMargin(arrowRightOffset + plainRightMargin +
                                (arrow != nullptr ? arrow->frameWidth() : 20));
    }
    minColumnWidths[0] = 20;
    updateScroll();
    redraw();
}

// Draws the triangle column by column from its tall left edge to a one-pixel tip in the middle of
// the right margin. The height h is kept odd so that each column is symmetrical about centreY. A
// cell 20 high with a margin of 20 gives s = 18 and h = 15, so the columns are 15, 13, down to 1
// pixel high and the eighth lies on tipX. With s below 3 nothing is drawn.
void StandardMenuControl::invertTriangle(UIA::Picture& picture, const GP::Rect& cell, int32_t rightMargin) {
    const int32_t cellHeight = cell.bottom - cell.top;
    const int32_t s = std::min(cellHeight - 2, rightMargin - 2);
    const int32_t h = s % 2 != 0 ? s - 2 : s - 3;
    if (h < 1) return;
    const int32_t areaLeft = cell.right - rightMargin;
    const int32_t tipX = areaLeft + (cell.right - areaLeft) / 2;
    const int32_t centreY = cell.top + cellHeight / 2;
    const int32_t baseX = tipX - (h - 1) / 2;
    // Inverting a pixel twice restores it, so pixels outside the part being repainted must stay
    // untouched. The bounds also keep pixelAt inside the picture.
    GP::Rect limit = picture.drawLimit();
    const GP::Rect bounds = picture.localBounds();
    limit = {std::max(limit.left, bounds.left), std::max(limit.top, bounds.top),
             std::min(limit.right, bounds.right), std::min(limit.bottom, bounds.bottom)};
    for (int32_t x = baseX, column = h; column >= 1; ++x, column -= 2) {
        if (x < limit.left || x >= limit.right) continue;
        const int32_t half = (column - 1) / 2;
        for (int32_t y = centreY - half; y <= centreY + half; ++y) {
            if (y < limit.top || y >= limit.bottom) continue;
            uint32_t* p = picture.pixelAt(x, y);
            *p = ~*p;
            if (picture.scaled) picture.refreshScaled(x, y);
        }
    }
}

void StandardMenuControl::drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) {
    const MenuEntry* entry = entryForRow(row);
    if (entry != nullptr && entry->kind() == MenuEntry::Separator) {
        const GP::Rect limit = picture.drawLimit();
        // Only the clip is cut to the drawing limit; the separator still gets the full cell, so a
        // partial repaint does not shift or rescale it.
        const GP::Rect c{std::max(r.left, limit.left), std::max(r.top, limit.top),
                         std::min(r.right, limit.right), std::min(r.bottom, limit.bottom)};
        if (!c.isEmpty()) separatorItem.draw(picture, r, 0, c);
        return;
    }
    // The cell goes first, because the arrow lies over it and the triangle inverts the pixels it
    // leaves.
    MenuControl<ListControlDefImpl>::drawCell(picture, row, column, r);
    if (entry == nullptr || entry->kind() != MenuEntry::SubMenu) return;
    if (const UIA::Picture* arrow = arrowPicture.get()) {
        // Frame 0 is for enabled entries, frame 1 for disabled ones. The arrow's right edge lies
        // arrowRightOffset from the cell's: at right edge 200, offset 4 and width 8 it starts at x
        // = 188.
        UIA::drawFrame(picture, r.right - arrowRightOffset - arrow->frameWidth(), r.top + arrowTopOffset,
                       *arrow, entry->enabled ? 0u : 1u);
        return;
    }
    invertTriangle(picture, r, cellItem.rightMargin());
}

} // namespace OV::ZGL::DETAIL
