// The folder tree's control.
#include "soundlib/Browser/BrowserTreeControl_SND.h"

#include "framework/Picture_UIA.h"
#include "soundlib/Init_SND.h"

#include <utility>

namespace OV::SND {

namespace {

// Rows the tree shows below the node (the node's own row not counted); a hidden root always shows its
// children, as the base draws them.
int32_t shownRowsBelow(const ZGL::TreeControl& tree, const ZGL::TreeControl::Node& node,
                       bool always = false) {
    int32_t rows = 0;
    if (!always && !tree.showsChildren(node)) return 0;
    for (const auto& child : node.children)
        if (child->active) rows += 1 + shownRowsBelow(tree, *child);
    return rows;
}

void fillRow(UIA::Picture& picture, const GP::Rect& row, const GP::Rect& clip, uint32_t colour) {
    const GP::Rect c = UIA::intersection(row, clip);
    if (!c.isEmpty()) picture.fillRect(c.left, c.top, c.right - c.left, c.bottom - c.top, colour);
}

} // namespace

BrowserTreeControl::BrowserTreeControl()
    : topRowColour(getBrowserColour(0, 2)), deeperRowColour(getBrowserColour(0, 1)) {}

void BrowserTreeControl::setOwner(ZGL::Form* form) {
    TreeControl::setOwner(form);
    if (form == nullptr) return;
    // The base holds only the row font.
    rowItem.selectedFont.setResourceId(rowItem.selectedFont.id, form->fontManager(), 0);
    if (const uint32_t selection = getBrowserColour(0, 0); selection != 0) setSelectionColour(selection);
    if (const int32_t height = getListRowHeight(0); height != 0) setRowHeight(height);
}

void BrowserTreeControl::clearOwner() {
    rowItem.selectedFont.release(owner != nullptr ? owner->fontManager() : nullptr);
    TreeControl::clearOwner();
}

int32_t BrowserTreeControl::drawNode(UIA::Picture& picture, Node& node, int32_t y, const GP::Rect& clip) {
    if (node.active && y + rowHeight > clip.top && y < clip.bottom)
        fillRow(picture, {view.left, y, view.right, y + rowHeight}, clip,
                node.depth <= 0 ? topRowColour : deeperRowColour);
    // The base draws a row's text in the row font also over the selection colour: a selected row takes the
    // selected font, so that its text stays readable on the light selection. The base draws the children
    // inside this call, each through this override, so the font the row came with is put back after it.
    const bool entered = selectedFontSwapped;
    const bool wanted = node.selected && rowItem.selectedFont.get() != nullptr;
    if (wanted != selectedFontSwapped) {
        std::swap(rowItem.font, rowItem.selectedFont);
        selectedFontSwapped = wanted;
    }
    const int32_t used = TreeControl::drawNode(picture, node, y, clip);
    if (selectedFontSwapped != entered) {
        std::swap(rowItem.font, rowItem.selectedFont);
        selectedFontSwapped = entered;
    }
    return used;
}

void BrowserTreeControl::drawNodes(UIA::Picture& picture, const GP::Rect& clip) {
    TreeControl::drawNodes(picture, clip);
    const int32_t rows =
        showRoot ? 1 + shownRowsBelow(*this, rootNode) : shownRowsBelow(*this, rootNode, true);
    const int32_t pitch = rowPitch();
    if (pitch <= 0) return;
    for (int32_t y = view.top + scrollY + rows * pitch; y < view.bottom; y += pitch)
        if (y + rowHeight > clip.top)
            fillRow(picture, {view.left, y, view.right, y + rowHeight}, clip, deeperRowColour);
}

} // namespace OV::SND
