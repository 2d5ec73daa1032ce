// The frame and description of class 114.
#include "ov-sound/PictureItem_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/FilePath_GP.h"
#include "gp/FileReference_GP.h"
#include "gp/Stream_GP.h"

namespace OV::SOUND {

// Stores a picture item as a class frame that wraps the base class's part: the base writes or
// reads its binary chunk first, then the own-data version, the picture type and the path follow.
// Reading must keep to that order, and the three accepted versions differ only in how the path is
// stored. The description lists type and path ahead of the base class's entries.
uint32_t PictureItem::getClassId() const {
    return kClassId;
}

const std::string& PictureItem::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool PictureItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || BinaryChunkItem::isClass(classId, magic);
}

std::unique_ptr<Item> PictureItem::clone() const {
    return std::make_unique<PictureItem>(*this);
}

uint32_t PictureItem::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<PictureItem> frame(stream);
    const uint32_t code = BinaryChunkItem::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(2);
    stream.writeUInt32(pictureType);
    stream.writeString(GP::fromPathString(filePath));
    return ResultSuccess;
}

uint32_t PictureItem::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    const uint32_t code = BinaryChunkItem::read(stream, context);
    if (!isSuccessCode(code)) return code;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    if (version > 2) return ResultBadVersion;
    // The type and path stay in locals until the last stream check has passed, so a failure from
    // here on leaves both members as they were. The base part has already been read by then.
    const uint32_t type = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    std::filesystem::path path;
    if (version == 1) {
        path = GP::readFileReference(stream).path;
    } else {
        std::string bytes;
        if (!readFrameByteString(stream, bounds, bytes)) return ResultReadWriteFailed;
        path = GP::toPathString(bytes);
    }
    if (stream.hasFailed()) return ResultReadWriteFailed;
    pictureType = type;
    filePath = std::move(path);
    return ResultSuccess;
}

void PictureItem::describe(ItemDescription& description) const {
    // The cast makes the shown type signed: a stored 0xFFFFFFFF is passed on as -1.
    description.add("picture-type", static_cast<int32_t>(pictureType));
    description.add("filename", GP::fromPathString(filePath));
    BinaryChunkItem::describe(description);
}

} // namespace OV::SOUND
