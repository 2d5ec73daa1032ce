// The picture description's setters and its stored record.
#include "framework/PictureProperties_UIA.h"

#include "gp/Stream_GP.h"

namespace OV::UIA {

PictureProperties::~PictureProperties() = default;

// Like every setter here, it stores first and then calls propertiesChanged, even when the value is
// the same as before.
void PictureProperties::setHasAlpha(bool value) {
    hasAlpha = value;
    propertiesChanged();
}

void PictureProperties::setOrientation(bool sideBySide) {
    // 2 stands for side by side, 1 for the other layout; setOrientationIndex stores any number
    // unchecked.
    orientation = sideBySide ? 2u : 1u;
    propertiesChanged();
}

void PictureProperties::setOrientationIndex(uint32_t value) {
    orientation = value;
    propertiesChanged();
}

void PictureProperties::setFrameCount(uint32_t value) {
    frameCount = value;
    propertiesChanged();
}

void PictureProperties::setStretchVertical(bool value) {
    // Changes only its own bit, so the horizontal flag survives. Once either bit is set,
    // PictureCombiner::drawFrameInRect draws nine parts instead of the plain frame.
    stretchFlags = value ? (stretchFlags | stretchVerticalBit) : (stretchFlags & ~stretchVerticalBit);
    propertiesChanged();
}

void PictureProperties::setStretchHorizontal(bool value) {
    stretchFlags = value ? (stretchFlags | stretchHorizontalBit) : (stretchFlags & ~stretchHorizontalBit);
    propertiesChanged();
}

// No inset setter checks its range; drawFrameInRect draws nothing when an inset it uses is
// negative.
void PictureProperties::setInsetTop(int32_t value) {
    insetTop = value;
    propertiesChanged();
}

void PictureProperties::setInsetBottom(int32_t value) {
    insetBottom = value;
    propertiesChanged();
}

void PictureProperties::setInsetLeft(int32_t value) {
    insetLeft = value;
    propertiesChanged();
}

void PictureProperties::setInsetRight(int32_t value) {
    insetRight = value;
    propertiesChanged();
}

bool PictureProperties::read(GP::Stream& stream) {
    (void)stream.readUInt32(); // version: older and newer records share the layout
    // Fields are assigned directly, in the order write() stores them, so propertiesChanged runs
    // once, with the whole record in place.
    hasAlpha = stream.readUInt8() != 0;
    orientation = stream.readUInt32();
    frameCount = stream.readUInt32();
    stretchFlags = stream.readUInt32();
    insetTop = stream.readInt32();
    insetBottom = stream.readInt32();
    insetLeft = stream.readInt32();
    insetRight = stream.readInt32();
    propertiesChanged();
    return true;
}

bool PictureProperties::write(GP::Stream& stream) {
    // read() skips this number, so a change to the order or size of the fields would misread
    // existing records unless read() also starts to check it.
    stream.writeUInt32(recordVersion);
    stream.writeUInt8(hasAlpha ? 1 : 0);
    stream.writeUInt32(orientation);
    stream.writeUInt32(frameCount);
    stream.writeUInt32(stretchFlags);
    stream.writeInt32(insetTop);
    stream.writeInt32(insetBottom);
    stream.writeInt32(insetLeft);
    stream.writeInt32(insetRight);
    return true;
}

} // namespace OV::UIA
