// The frames and descriptions of classes 110 and 113.
#include "ov-sound/ExternalFileReference_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

uint32_t ExternalFileReference::getClassId() const {
    return kClassId;
}

const std::string& ExternalFileReference::getClassName() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string name = kClassName;
    return name;
}

// Answers for its own id and magic together, then lets the base class answer for its identity, so
// an object matches more than one class.
bool ExternalFileReference::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> ExternalFileReference::clone() const {
    return std::make_unique<ExternalFileReference>(*this);
}

// The order is fixed by readItemFrameStart: the base item's frame, the version word 1, then the
// class's own data, here the reference in its own format.
uint32_t ExternalFileReference::write(GP::Stream& stream, WriteContext& context) const {
    // Declared before the first write and alive until the return, so the base frame and the own
    // data are both written during its lifetime.
    ItemFrameWriterT<ExternalFileReference> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    return reference.write(stream) ? ResultSuccess : ResultReadWriteFailed;
}

uint32_t ExternalFileReference::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(*this, stream, context, bounds);
    if (code != ResultSuccess) return code;
    // Reached only with the stream just behind the version word. The reference reports plain
    // success or failure, so every failure in it becomes the same code.
    return reference.read(stream) ? ResultSuccess : ResultReadWriteFailed;
}

uint32_t InternalResourceReferenceItem::getClassId() const {
    return kClassId;
}

const std::string& InternalResourceReferenceItem::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool InternalResourceReferenceItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> InternalResourceReferenceItem::clone() const {
    return std::make_unique<InternalResourceReferenceItem>(*this);
}

// Behind the base item's frame the own data takes 12 bytes: the version word, the type and the id.
uint32_t InternalResourceReferenceItem::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<InternalResourceReferenceItem> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(resourceType);
    stream.writeUInt32(resourceId);
    return ResultSuccess;
}

// Type and id are read into locals and stored together, so a stream that ends between them leaves
// the earlier pair intact instead of mixing a new type with an old id.
uint32_t InternalResourceReferenceItem::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(*this, stream, context, bounds);
    if (code != ResultSuccess) return code;
    const uint32_t type = stream.readUInt32();
    const uint32_t id = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    resourceType = type;
    resourceId = id;
    return ResultSuccess;
}

void ExternalFileReference::describe(ItemDescription& description) const {
    description.add("value", reference.toDescriptionText());
}

void InternalResourceReferenceItem::describe(ItemDescription& description) const {
    // Described as a signed number, so a type of 0xFFFFFFFF shows as -1; the id stays unsigned.
    description.add("resource-type", static_cast<int32_t>(resourceType));
    description.add("ref-id", resourceId);
}

// The counterpart of describe: the keys must be spelled the same in both, or an edited description
// no longer reaches the fields.
void InternalResourceReferenceItem::applyDescription(const ItemDescription& description) {
    description.getUInt("resource-type", resourceType);
    description.getUInt("ref-id", resourceId);
}

} // namespace OV::SOUND
