// Class frame headers and frame-bounded reads.
#include "ov-sound/ClassFrame_SOUND.h"

#include "ov-sound/ItemHeader_SOUND.h"
#include "ov-sound/Item_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

// The frame's length counts from its first byte, header included: a frame at 100 with length 50
// ends at 150. The bounds are to be used only after a true answer, since a refused header leaves
// them partly filled.
bool readClassFrameHeader(GP::Stream& stream, ReadContext& context, ClassFrameBounds& bounds) {
    bounds.start = stream.storage != nullptr ? stream.storage->tell64() : -1;
    bounds.length = stream.readUInt64();
    // Magic, class id and class version go unused but must be consumed to bring the stream to the
    // frame's contents.
    stream.readUInt32();
    stream.readUInt32();
    stream.readUInt32();
    if (stream.hasFailed() || bounds.start < 0 || bounds.length < kFrameHeaderSize) return false;
    // The header is already behind the stream position, so only the rest is compared; the check
    // above keeps this subtraction from wrapping.
    if (bounds.length - kFrameHeaderSize > context.bytesLeft(stream)) return false;
    bounds.end = bounds.start + static_cast<int64_t>(bounds.length);
    return true;
}

uint32_t readItemFrameStart(Item& item, GP::Stream& stream, ReadContext& context, ClassFrameBounds& bounds) {
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    // The qualified call avoids virtual dispatch, which would enter the derived class's read again
    // and recurse without end.
    const uint32_t code = item.Item::read(stream, context);
    if (!isSuccessCode(code)) return code;
    // A word that could not be read is told apart from one that holds another version.
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

// The end is exclusive: at position 120 in a frame ending at 150, 30 bytes are left.
uint64_t bytesLeftInFrame(GP::Stream& stream, const ClassFrameBounds& bounds) {
    if (stream.storage == nullptr) return 0;
    const int64_t here = stream.storage->tell64();
    return here >= 0 && bounds.end > here ? static_cast<uint64_t>(bounds.end - here) : 0;
}

// With 10 bytes left, a count of 10 passes and 11 is refused with the text untouched; a count of 0
// gives an empty string.
bool readFrameByteString(GP::Stream& stream, const ClassFrameBounds& bounds, std::string& text) {
    const uint32_t count = stream.readUInt32();
    if (stream.hasFailed() || count > bytesLeftInFrame(stream, bounds)) return false;
    std::string bytes(count, '\0');
    if (count > 0 && stream.read(bytes.data(), count) != count) return false;
    text = std::move(bytes);
    return !stream.hasFailed();
}

uint32_t writeNamedItemData(const Item& item, GP::Stream& stream, WriteContext& context,
                            const std::string& name) {
    // Qualified for the same reason as in readItemFrameStart: the virtual write is the caller.
    const uint32_t code = item.Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeWideString(name);
    return ResultSuccess;
}

uint32_t readNamedItemFrame(Item& item, GP::Stream& stream, ReadContext& context, std::string& name) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(item, stream, context, bounds);
    if (code != ResultSuccess) return code;
    std::string text = stream.readWideString();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    name = std::move(text);
    return ResultSuccess;
}

} // namespace OV::SOUND
