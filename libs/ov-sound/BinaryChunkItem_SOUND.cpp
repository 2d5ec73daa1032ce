// The frames and descriptions of classes 104 and 109.
#include "ov-sound/BinaryChunkItem_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

template <typename T>
uint32_t writeChunkFrame(const Item& item, BinaryChunk& chunk, uint32_t trailer, GP::Stream& stream,
                         WriteContext& context) {
    ItemFrameWriterT<T> frame(stream);
    const uint32_t code = item.Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    if (!chunk.write(stream, context)) return ResultReadWriteFailed;
    stream.writeUInt32(trailer);
    return ResultSuccess;
}

uint32_t readChunkFrame(Item& item, BinaryChunk& chunk, uint32_t& trailer, GP::Stream& stream,
                        ReadContext& context) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(item, stream, context, bounds);
    if (code != ResultSuccess) return code;
    chunk.setReadLimit(bytesLeftInFrame(stream, bounds));
    if (!chunk.read(stream, context)) return ResultReadWriteFailed;
    const uint32_t value = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    trailer = value;
    return ResultSuccess;
}

} // namespace

BinaryChunkItem::BinaryChunkItem() : chunk(std::make_unique<BinaryChunk>()) {}

BinaryChunkItem::BinaryChunkItem(const BinaryChunkItem& source)
    : Item(source), trailer(source.trailer), chunk(std::make_unique<BinaryChunk>()) {
    chunk->copyFromChunk(*source.chunk);
}

uint32_t BinaryChunkItem::getClassId() const {
    return kClassId;
}

const std::string& BinaryChunkItem::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool BinaryChunkItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> BinaryChunkItem::clone() const {
    return std::make_unique<BinaryChunkItem>(*this);
}

uint32_t BinaryChunkItem::write(GP::Stream& stream, WriteContext& context) const {
    return writeChunkFrame<BinaryChunkItem>(*this, *chunk, trailer, stream, context);
}

uint32_t BinaryChunkItem::read(GP::Stream& stream, ReadContext& context) {
    return readChunkFrame(*this, *chunk, trailer, stream, context);
}

PresetChunkItem::PresetChunkItem() : chunk(std::make_unique<PresetChunk>()) {}

PresetChunkItem::PresetChunkItem(const PresetChunkItem& source)
    : Item(source), trailer(source.trailer), chunk(std::make_unique<PresetChunk>()) {
    chunk->tag = source.chunk->tag;
}

uint32_t PresetChunkItem::getClassId() const {
    return kClassId;
}

const std::string& PresetChunkItem::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool PresetChunkItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> PresetChunkItem::clone() const {
    return std::make_unique<PresetChunkItem>(*this);
}

uint32_t PresetChunkItem::write(GP::Stream& stream, WriteContext& context) const {
    return writeChunkFrame<PresetChunkItem>(*this, *chunk, trailer, stream, context);
}

uint32_t PresetChunkItem::read(GP::Stream& stream, ReadContext& context) {
    return readChunkFrame(*this, *chunk, trailer, stream, context);
}

void BinaryChunkItem::describe(ItemDescription& description) const {
    if (!isNotLoaded()) description.add("binary-chunk-size", chunk->getSize());
}

void PresetChunkItem::describe(ItemDescription& description) const {
    if (!isNotLoaded()) description.add("binary-chunk-size", chunk->getSize());
}

} // namespace OV::SOUND
