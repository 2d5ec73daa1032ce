// Shade areas: the fill and the shade area record.
#include "zgl/Core/src/Controls/ShadeAreaControl_ZGL.h"

#include "gp/FatalError_GP.h"

namespace OV::ZGL {

// Fills the control's rectangle with a single colour, held as 32 bits with alpha in the top byte,
// and reads or writes that colour after the base record.
void ShadeAreaControl::draw(UIA::Picture& picture) {
    picture.fillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, colour);
}

bool ShadeAreaControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    // The base record must be consumed first, because this version number follows it directly in
    // the stream.
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version == 0) return false;
    if (version > shadeRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid ShadeArea control resource version!");
    colour = stream.readUInt32();
    return !stream.hasFailed();
}

bool ShadeAreaControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(shadeRecordVersion);
    stream.writeUInt32(colour);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
