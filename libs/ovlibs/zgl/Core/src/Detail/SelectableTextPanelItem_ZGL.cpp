// Selectable text panel items: record and the selected and disabled looks.
#include "zgl/Core/src/Detail/SelectableTextPanelItem_ZGL.h"

#include "gp/FatalError_GP.h"

namespace OV::ZGL::DETAIL {

// Keeps the extra fonts, colours and flags for selected and disabled rows beside a text panel
// item, and paints one cell in the look asked for. draw() sets drawSelected and drawDisabled for
// the length of one call; fontRef() reads them, so the inherited text code picks up the matching
// font without being told. draw() clears both at its end, after which fontRef() gives the item's
// own font again. The record methods handle the base record first and then their own fields, in
// the same order for reading and writing.
bool SelectableTextPanelItem::readFromResource(GP::Stream& stream) {
    TextPanelItem::readFromResource(stream);
    const uint32_t version = stream.readUInt32();
    // A version cut short is no version: the record fails rather than being judged by stray bytes.
    if (stream.hasFailed()) return false;
    if (version > ownRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid SelTextPanel Item resource version!");
    if (version >= 1) {
        selectedFont.read(stream);
        disabledFont.read(stream);
        selectionColour = stream.readUInt32();
        disabledColour = stream.readUInt32();
        selectionOverText = stream.readUInt8() != 0;
        disabledOverText = stream.readUInt8() != 0;
    }
    return !stream.hasFailed();
}

bool SelectableTextPanelItem::writeToResource(GP::Stream& stream) {
    TextPanelItem::writeToResource(stream);
    stream.writeUInt32(ownRecordVersion);
    selectedFont.write(stream);
    disabledFont.write(stream);
    stream.writeUInt32(selectionColour);
    stream.writeUInt32(disabledColour);
    stream.writeUInt8(selectionOverText ? 1 : 0);
    stream.writeUInt8(disabledOverText ? 1 : 0);
    return !stream.hasFailed();
}

FontRef& SelectableTextPanelItem::fontRef() {
    if (drawSelected && selectedFont.get() != nullptr) return selectedFont;
    if (drawDisabled && disabledFont.get() != nullptr) return disabledFont;
    return font;
}

FontRef& SelectableTextPanelItem::drawFontRef() {
    return fontRef();
}

void SelectableTextPanelItem::draw(UIA::Picture& picture, const GP::Rect& r, const GP::Rect& c,
                                   std::optional<std::string_view> line, bool selected, bool disabled) {
    drawSelected = selected;
    drawDisabled = disabled;
    drawState = 0;
    if (disabled) {
        // Clearing the flag keeps both the selection fill and the selected font out of a disabled
        // cell.
        drawSelected = false;
        drawState = 2;
    } else if (selected) {
        drawState = 1;
    }
    savedKind = kind;
    const UIA::Picture* background = PanelItem::picture.get();
    const uint32_t frames = background != nullptr ? background->frameCount : 0;
    auto fill = [&](uint32_t colour) {
        picture.fillRect(c.left, c.top, c.right - c.left, c.bottom - c.top, colour);
    };
    // A fill under the text has to come before the panel, which is then drawn as NoPanel. Without
    // a picture, frames is 0 and both fills apply; a frameCount of 1 stops this one, while the
    // disabled fill stops from 2 on.
    if (drawSelected && !selectionOverText && frames < 1) {
        fill(selectionColour);
        kind = NoPanel;
    }
    if (drawDisabled && !disabledOverText && frames < 2) {
        fill(disabledColour);
        kind = NoPanel;
    }
    PanelItem::draw(picture, r, drawState, c);
    drawText(picture, r, c, line, alternateSelectedText && drawSelected, 0);
    kind = savedKind;
    // Painted last so that it covers the text; kind was left alone in this case, so the panel
    // below was drawn as usual.
    if (drawSelected && selectionOverText && frames < 1) fill(selectionColour);
    if (drawDisabled && disabledOverText && frames < 2) fill(disabledColour);
    drawDisabled = false;
    drawSelected = false;
    drawState = 0;
}

} // namespace OV::ZGL::DETAIL
