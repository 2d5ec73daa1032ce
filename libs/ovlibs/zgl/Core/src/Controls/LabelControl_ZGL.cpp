// Labels: settings that fit the label to its picture, drawing, and the label record.
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"

#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

namespace OV::ZGL {

// Draws a background with text over it and lets the item's picture decide the label's size.
// Content setters return early when nothing changes and otherwise run fitAndInvalidate, which fits
// a copy of the rectangle and passes it through setRect so that the form hears of the change.
// Picture and font come from the owner form's managers in setOwner and go back to them in
// clearOwner, so the owner must still be set when they are released. A new label starts on layer 0
// as a SolidPanel.
LabelControl::LabelControl() {
    setLayer(0);
    item.kind = DETAIL::PanelItem::SolidPanel;
    item.colour = 0xFFB0B0B0;
    fitAndInvalidate();
}

LabelControl::~LabelControl() {
    // The item is destroyed before the base destructor runs, so its resources have to go back
    // here.
    if (owner != nullptr) LabelControl::clearOwner();
}

void LabelControl::fitAndInvalidate() {
    GP::Rect fitted = rect;
    item.fitRectToPicture(fitted);
    setRect(fitted);
    // setRect returns early when the size stays the same, yet the content has changed and still
    // needs a redraw.
    invalidate(0);
}

bool LabelControl::isTransparent() const {
    return isPanelTransparent(item);
}

bool LabelControl::setText(std::string_view value) {
    if (!item.setText(value)) return false;
    fitAndInvalidate();
    return true;
}

void LabelControl::setTextCString(const char* value) {
    setText(value != nullptr ? std::string_view(value) : std::string_view());
}

void LabelControl::setFontId(uint32_t fontId) {
    if (Control::setFontId(item.fontRef(), static_cast<int32_t>(fontId))) fitAndInvalidate();
}

void LabelControl::setPictureId(uint32_t pictureId) {
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    if (item.picture.setResourceId(pictureId, pictures, 0)) fitAndInvalidate();
}

void LabelControl::setBackgroundKind(uint32_t kind) {
    if (item.setKind(kind)) fitAndInvalidate();
}

void LabelControl::setBackgroundColour(uint32_t colour) {
    if (item.setColour(colour)) fitAndInvalidate();
}

void LabelControl::setHorizontalAlignment(uint32_t align) {
    if (align == item.hAlign) return;
    item.hAlign = align;
    fitAndInvalidate();
}

void LabelControl::setVerticalAlignment(uint32_t align) {
    if (align == item.vAlign) return;
    item.vAlign = align;
    fitAndInvalidate();
}

void LabelControl::setLeftMargin(int32_t margin) {
    if (margin == item.marginLeft) return;
    item.marginLeft = margin;
    fitAndInvalidate();
}

void LabelControl::setFrame(uint32_t value) {
    if (value == frame) return;
    frame = value;
    invalidate(0);
}

void LabelControl::setOwner(Form* form) {
    Control::setOwner(form);
    // The managers are reached through the owner, so this must follow Control::setOwner; the fit
    // comes after it because the size depends on the loaded picture.
    loadItemResources(item);
    GP::Rect fitted = rect;
    item.fitRectToPicture(fitted);
    setRect(fitted);
}

void LabelControl::clearOwner() {
    if (owner == nullptr) return;
    item.releasePicture(owner->pictureManager());
    item.releaseFont(owner->fontManager());
    // Cleared last, since both releases need the owner's managers. A second call then returns at
    // once.
    owner = nullptr;
}

void LabelControl::draw(UIA::Picture& picture) {
    item.PanelItem::draw(picture, rect, frame, rect);
    item.drawText(picture, rect, rect, std::nullopt, false, 0);
}

bool LabelControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > labelRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Label control resource version!");
    item.readFromResource(stream);
    // Only version 2 stores a frame; versions 0 and 1 start at frame 0.
    frame = version == 2 ? stream.readUInt32() : 0;
    return !stream.hasFailed();
}

bool LabelControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(labelRecordVersion);
    item.writeToResource(stream);
    stream.writeUInt32(frame);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
