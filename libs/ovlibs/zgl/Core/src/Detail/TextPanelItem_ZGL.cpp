// Text panel items: record, resources and text drawing inside the margins.
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"

#include "gp/FatalError_GP.h"

namespace OV::ZGL::DETAIL {

// Joins a panel background and a text into one item with margins between them. The record and copy
// methods pass the work to both base classes and add the margins, while the resource methods pair
// the panel's picture with the text's font. drawText only narrows the rectangle and leaves placing
// the lines to the text base; the background is not painted by it, so the panel has to be drawn
// before.
bool TextPanelItem::readFromResource(GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    // A version cut short is no version: the record fails rather than being judged by stray bytes.
    if (stream.hasFailed()) return false;
    if (version > recordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid TextPanel Item resource version!");
    if (version >= 1) {
        // The base is named outright because a plain call would enter this override again without
        // end. Versions 0 and 1 leave the margins at their present values.
        PanelItem::readFromResource(stream);
        TextItem::readFromResource(stream);
    }
    if (version >= 2) {
        marginLeft = stream.readInt32();
        marginRight = stream.readInt32();
        marginTop = stream.readInt32();
        marginBottom = stream.readInt32();
    }
    return !stream.hasFailed();
}

bool TextPanelItem::writeToResource(GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    PanelItem::writeToResource(stream);
    TextItem::writeToResource(stream);
    stream.writeInt32(marginLeft);
    stream.writeInt32(marginRight);
    stream.writeInt32(marginTop);
    stream.writeInt32(marginBottom);
    return !stream.hasFailed();
}

bool TextPanelItem::acquireResources(PictureManager* pictures, FontManager* fonts, uint8_t option) {
    // Two separate calls, since joining them with && would skip the font after a failed picture.
    const bool pictureLoaded = loadPicture(pictures, option);
    const bool fontLoaded = loadFont(fonts, option);
    return pictureLoaded && fontLoaded;
}

void TextPanelItem::releaseResources(PictureManager* pictures, FontManager* fonts) {
    releasePicture(pictures);
    releaseFont(fonts);
}

void TextPanelItem::copySettings(TextPanelItem& other) {
    TextItem::copySettings(other);
    PanelItem::copySettings(other);
    marginLeft = other.marginLeft;
    marginRight = other.marginRight;
    marginTop = other.marginTop;
    marginBottom = other.marginBottom;
}

void TextPanelItem::drawText(UIA::Picture& picture, const GP::Rect& r, const GP::Rect&,
                             std::optional<std::string_view> line, bool alternate, int32_t indent) {
    // With margins of 1 and an indent of 16, a rectangle from 0 to 100 leaves the text 17 to 99.
    const GP::Rect inner{r.left + marginLeft + indent, r.top + marginTop, r.right - marginRight,
                         r.bottom - marginBottom};
    if (inner.right < inner.left || inner.bottom < inner.top) return;
    TextItem::draw(picture, inner, line, alternate);
}

int32_t TextPanelItem::lineHeight() {
    Font* held = fontRef().get();
    return (held != nullptr ? held->lineHeight() : 8) + marginTop + marginBottom;
}

} // namespace OV::ZGL::DETAIL
