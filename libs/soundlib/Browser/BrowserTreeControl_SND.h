// The folder tree's control ("BrowserTree"): the library's tree view drawn in the browser's look. Top-level
// rows and deeper rows have colours of their own, and the space below the last row is filled with empty
// rows, so the tree reads as one striped pane. The colours come from the browser's colour table when the
// control is made; the selection colour and the row height when it is attached to its form. Main thread.
#pragma once

#include "zgl/Core/src/Controls/TreeControl_ZGL.h"

#include <cstdint>

namespace OV::SND {

class BrowserTreeControl : public ZGL::TreeControl {
public:
    static const char* typeName() { return "BrowserTree"; }
    static ZGL::Control* create() { return new BrowserTreeControl; }

    // The row colours: kind 0 slots 2 (top level) and 1 (deeper) of the browser colour table.
    BrowserTreeControl();

    // The base's attach, then the selection colour (kind 0 slot 0) and the row height (list row height 0),
    // each when the table holds one (not 0); the row item's selected font is acquired with it.
    void setOwner(ZGL::Form* form) override;
    // The selected font goes back before the base lets go of the rest.
    void clearOwner() override;
    // The rows the nodes fill, then empty rows of the deeper colour down to the tree's bottom.
    void drawNodes(UIA::Picture& picture, const GP::Rect& clip) override;
    // The node's row filled with its depth's colour (depth 0 or less: top level), then drawn by the base;
    // a selected row's text in the row item's selected font when it has one.
    int32_t drawNode(UIA::Picture& picture, Node& node, int32_t y, const GP::Rect& clip) override;

    uint32_t topRowColour = 0;
    uint32_t deeperRowColour = 0;

private:
    bool selectedFontSwapped = false;
};

} // namespace OV::SND
