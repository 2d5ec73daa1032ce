// A background with a text inside it, four margins apart: the item that switches, lists, menus and text
// edits draw with. Main thread.
#pragma once

#include "zgl/Core/src/Detail/PanelItem_ZGL.h"
#include "zgl/Core/src/Detail/TextItem_ZGL.h"

namespace OV::ZGL::DETAIL {

class TextPanelItem : public PanelItem, public TextItem {
public:
    static constexpr uint32_t recordVersion = 2;

    TextPanelItem() = default;
    ~TextPanelItem() override = default;

    // The whole text panel record from either base: version 0 holds nothing, 1 the panel and text item
    // records, 2 also the margins; a newer one ends the process ("Invalid TextPanel Item resource
    // version!"). Only the final stream state counts.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    // The picture and the font (both are always tried); true only when both could be had.
    bool acquireResources(PictureManager* pictures, FontManager* fonts, uint8_t option);
    // Gives the picture and the font back to the managers given; ids stay, so they load again later.
    void releaseResources(PictureManager* pictures, FontManager* fonts);
    // Text part, panel part and margins.
    void copySettings(TextPanelItem& other);
    // The text inside the margins (and an extra left indent); nothing when that has a negative size.
    void drawText(UIA::Picture& picture, const GP::Rect& r, const GP::Rect& clip,
                  std::optional<std::string_view> line, bool alternate, int32_t indent);
    // The font's line height (8 without a font) plus the top and bottom margins.
    int32_t lineHeight();

    int32_t leftMargin() const { return marginLeft; }
    int32_t rightMargin() const { return marginRight; }
    int32_t topMargin() const { return marginTop; }
    int32_t bottomMargin() const { return marginBottom; }
    void setLeftMargin(int32_t value) { marginLeft = value; }
    void setRightMargin(int32_t value) { marginRight = value; }
    void setTopMargin(int32_t value) { marginTop = value; }
    void setBottomMargin(int32_t value) { marginBottom = value; }

    int32_t marginLeft = 1;
    int32_t marginRight = 1;
    int32_t marginTop = 1;
    int32_t marginBottom = 1;
};

} // namespace OV::ZGL::DETAIL
