// A text panel item with the looks of a selected and of a disabled row (list cells, tree rows, menu rows):
// their fonts and fills, over or under the text, or the frames of the background picture. Main thread.
#pragma once

#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"

namespace OV::ZGL::DETAIL {

class SelectableTextPanelItem : public TextPanelItem {
public:
    static constexpr uint32_t ownRecordVersion = 1;

    SelectableTextPanelItem() = default;
    ~SelectableTextPanelItem() override = default;

    // The text panel record, then the item's own version 0 or 1; a newer one ends the process ("Invalid
    // SelTextPanel Item resource version!").
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    // While a selected (or disabled) cell is drawn: its font when it holds one, else the item's own.
    FontRef& fontRef() override;
    FontRef& drawFontRef() override;

    // A disabled look wins over a selected one; a background picture with two (selected) or three
    // (disabled) frames replaces the colour fills.
    void draw(UIA::Picture& picture, const GP::Rect& r, const GP::Rect& clip,
              std::optional<std::string_view> line, bool selected, bool disabled);

    FontRef selectedFont;
    FontRef disabledFont;
    uint32_t selectionColour = 0xFFFFFFFF;
    uint32_t disabledColour = 0xFF7D7D7D;
    bool selectionOverText = false;
    bool disabledOverText = false;
    bool drawDisabled = false;
    bool drawSelected = false;
    uint32_t drawState = 0;
    uint32_t savedKind = SolidPanel;
    bool alternateSelectedText = false;
};

} // namespace OV::ZGL::DETAIL
