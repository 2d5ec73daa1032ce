// The frame of class 106.
#include "ov-sound/Authorization_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

// The block runs to the frame's end: the frame less its header, the 24-byte frame of class 1 and
// the own-data version and mode words.
constexpr uint64_t kBytesBeforeBlock = kFrameHeaderSize + 24 + 8;

} // namespace

uint32_t Authorization::getClassId() const {
    return kClassId;
}

const std::string& Authorization::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool Authorization::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> Authorization::clone() const {
    return std::make_unique<Authorization>(*this);
}

uint32_t Authorization::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<Authorization> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(mode);
    if (mode == kModeWithBlock && !block.empty()) stream.write(block.data(), block.size());
    return ResultSuccess;
}

uint32_t Authorization::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    const uint32_t code = Item::read(stream, context);
    if (!isSuccessCode(code)) return code;
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    const uint32_t readMode = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    std::vector<uint8_t> readBlock;
    if (readMode == kModeWithBlock) {
        // The block's length comes from the frame length, which is held against the bytes that
        // really remain before anything is allocated for it.
        if (bounds.length < kBytesBeforeBlock) return ResultReadWriteFailed;
        const uint64_t size = bounds.length - kBytesBeforeBlock;
        if (size > bytesLeftInFrame(stream, bounds)) return ResultReadWriteFailed;
        readBlock.resize(size);
        if (size > 0 && stream.read(readBlock.data(), size) != size) return ResultReadWriteFailed;
    }
    mode = readMode;
    block = std::move(readBlock);
    return ResultSuccess;
}

} // namespace OV::SOUND
