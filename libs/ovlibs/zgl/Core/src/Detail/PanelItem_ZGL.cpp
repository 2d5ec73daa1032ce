// Panel items: record, settings and drawing.
#include "zgl/Core/src/Detail/PanelItem_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "gp/FatalError_GP.h"

#include <algorithm>

namespace OV::ZGL::DETAIL {

// Loads, saves, sizes and paints a panel background from its kind, colour and picture reference.
// Painting a picture kind needs the picture that loadPicture acquires: until one is held,
// fitRectToPicture leaves the rectangle alone and draw paints nothing for those kinds. A solid
// panel needs only its colour.
bool PanelItem::readFromResource(GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    // A version cut short is no version: the record fails rather than being judged by stray bytes.
    if (stream.hasFailed()) return false;
    if (version > recordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Panel Item resource version!");
    kind = stream.readUInt32();
    colour = stream.readUInt32();
    picture.read(stream);
    // Checked once for all the reads above, so on false the fields may already hold partial data.
    return !stream.hasFailed();
}

bool PanelItem::writeToResource(GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    stream.writeUInt32(kind);
    stream.writeUInt32(colour);
    picture.write(stream);
    return !stream.hasFailed();
}

bool PanelItem::setKind(uint32_t value) {
    const bool changed = kind != value;
    kind = value;
    return changed;
}

bool PanelItem::setColour(uint32_t value) {
    const bool changed = colour != value;
    colour = value;
    return changed;
}

bool PanelItem::copySettings(const PanelItem& other) {
    // Compared before the assignments below, which would make both sides equal.
    const bool changed = kind != other.kind || colour != other.colour;
    kind = other.kind;
    picture.id = other.picture.id;
    colour = other.colour;
    return changed;
}

bool PanelItem::loadPicture(PictureManager* manager, uint8_t option) {
    // Id 0 means no picture and counts as success; one already held is not acquired a second time.
    if (picture.id == 0 || picture.get() != nullptr) return true;
    if (manager == nullptr) return false;
    picture.resource = manager->acquire(picture.id, option);
    return true;
}

void PanelItem::releasePicture(PictureManager* manager) {
    picture.release(manager);
}

void PanelItem::fitRectToPicture(GP::Rect& rect) const {
    const UIA::Picture* p = picture.get();
    if (p == nullptr) return;
    if (kind == PicturePanel) {
        rect.right = rect.left + p->frameWidth();
        rect.bottom = rect.top + p->frameHeight();
    } else if (kind == StretchedPanel) {
        // An axis without its stretch bit takes the frame's size: with only the horizontal bit
        // set, a 64x20 frame turns a 200x50 rectangle into 200x20.
        if ((p->stretchFlags & UIA::PictureProperties::stretchHorizontalBit) == 0)
            rect.right = rect.left + p->frameWidth();
        if ((p->stretchFlags & UIA::PictureProperties::stretchVerticalBit) == 0)
            rect.bottom = rect.top + p->frameHeight();
    }
}

void PanelItem::draw(UIA::Picture& target, const GP::Rect& r, uint32_t frame, const GP::Rect& c) {
    const UIA::Picture* p = picture.get();
    switch (kind) {
    case SolidPanel:
        // Fills the clip alone; r plays no part for a solid colour.
        target.fillRect(c.left, c.top, c.right - c.left, c.bottom - c.top, colour);
        break;
    case PicturePanel:
        if (p == nullptr) break;
        // A partial clip is converted to frame coordinates: with r.left 10, c from 14 to 50 and a
        // frame 30 wide, columns 4 to 30 are drawn at x 14.
        if (c == r) {
            UIA::drawFrame(target, r.left, r.top, *p, frame);
        } else {
            // Cut to the frame, so that a clip reaching past it never shows the neighbouring frame.
            const GP::Rect part{c.left - r.left, c.top - r.top, std::min(c.right - r.left, p->frameWidth()),
                                std::min(c.bottom - r.top, p->frameHeight())};
            UIA::drawFrame(target, c.left, c.top, *p, frame, part);
        }
        break;
    case StretchedPanel:
        if (p == nullptr) break;
        // A frame number past the last falls back to frame 0.
        UIA::drawFrameInRect(target, r, *p, frame < p->frameCount ? frame : 0, c);
        break;
    default:
        break;
    }
}

} // namespace OV::ZGL::DETAIL
