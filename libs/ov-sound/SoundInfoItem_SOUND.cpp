// The frame of class 108.
#include "ov-sound/SoundInfoItem_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

// The other methods dereference metadata without a test, so each constructor has to create it.
SoundInfoItem::SoundInfoItem() : metadata(std::make_unique<SoundMetadata>()) {}

// Copies the metadata itself, not the pointer, so a clone can be edited without touching its
// source.
SoundInfoItem::SoundInfoItem(const SoundInfoItem& source)
    : Item(source), metadata(std::make_unique<SoundMetadata>(*source.metadata)) {}

SoundInfoItem::~SoundInfoItem() = default;

uint32_t SoundInfoItem::getClassId() const {
    return kClassId;
}

const std::string& SoundInfoItem::getClassName() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string name = kClassName;
    return name;
}

bool SoundInfoItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> SoundInfoItem::clone() const {
    return std::make_unique<SoundInfoItem>(*this);
}

uint32_t SoundInfoItem::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<SoundInfoItem> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    // The method is const, yet writing updates the item: a const unique_ptr still gives access to
    // a non-const object. Done before the conversion below, so the flat record is made from the
    // updated metadata.
    metadata->lastWriterVersion = getLibraryVersion();
    // The highest version only moves up; writing with an older library leaves it as it was.
    if (metadata->highestWriterVersion < metadata->lastWriterVersion) {
        metadata->highestWriterVersion = GP::parseVersionString(metadata->lastWriterVersion.toText(3));
    }
    SoundInfoData record;
    record.assignFromItem(*metadata);
    record.write(stream);
    // record.write always answers success, so the stream itself is asked whether the bytes went
    // out.
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

uint32_t SoundInfoItem::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(*this, stream, context, bounds);
    if (code != ResultSuccess) return code;
    SoundInfoData record;
    // Limited to the rest of this frame, so a damaged record can't be accepted with bytes that
    // belong to whatever follows.
    const uint32_t result = record.read(stream, bytesLeftInFrame(stream, bounds));
    // Failed reads and other record versions leave the metadata as it was.
    if (result < ResultSoundInfoFailed) record.assignToMetadata(*metadata);
    return result;
}

void SoundInfoItem::describe(ItemDescription& description) const {
    if (isNotLoaded()) return;
    SoundInfoData record;
    record.assignFromItem(*metadata);
    record.describe(description);
}

void SoundInfoItem::applyDescription(const ItemDescription& description) {
    SoundInfoData record;
    // Starts from the current metadata, so fields whose keys the description lacks go back with
    // their present values.
    record.assignFromItem(*metadata);
    record.applyDescription(description);
    record.assignToMetadata(*metadata);
}

} // namespace OV::SOUND
