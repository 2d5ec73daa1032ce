// The frames and descriptions of classes 115, 116 and 117, moving children between item and holder, and the
// compressed payload.
#include "ov-sound/SubtreeItem_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ItemWriter_SOUND.h"
#include "ov-sound/LzCodec_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"
#include "ov-sound/VersionField_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"
#include "gp/Stream_GP.h"

#include <algorithm>
#include <new>

namespace OV::SOUND {

namespace {

std::unique_ptr<Item> makeHolder() {
    std::unique_ptr<Item> holder = createInstalledItem(ClassItem);
    // The holder must exist; without an installed factory it is a plain item all the same.
    if (!holder) holder = std::make_unique<Item>();
    return holder;
}

// Moves every child of `from` to `to`, first child first, keeping keys.
bool moveChildren(Item& from, Item& to) {
    // The count is fixed before the loop because each successful setParent takes a child out of
    // `from`. For the same reason the first child is fetched anew on each pass instead of
    // advancing an iterator over a changing container.
    const size_t count = from.getChildren().size();
    for (size_t i = 0; i < count; ++i) {
        auto first = from.getChildren().begin();
        // A child that does not name `from` as its parent cannot be moved without losing track of
        // who owns it.
        if (first == from.getChildren().end() || !first->item || first->item->getParent() != &from)
            return false;
        if (!first->item->setParent(&to)) return false;
    }
    return true;
}

// Reading the characters as unsigned char matters: where plain char is signed, a byte such as 0xC3
// would be negative and pass the comparison. Empty text counts as ASCII.
bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

// ---- SubtreeItem

SubtreeItem::SubtreeItem() : holder(makeHolder()) {}

// The holder is copied through Item's copy constructor and not through clone(), so the copy's
// holder is a plain Item even when the factory supplied a derived one. The payload flag keeps its
// default, so the copy starts with no payload held.
SubtreeItem::SubtreeItem(const SubtreeItem& source)
    : Item(source), holder(std::make_unique<Item>(*source.holder)), packed(source.packed),
      packedSize(source.packedSize), unpackedSize(source.unpackedSize) {}

SubtreeItem::~SubtreeItem() = default;

uint32_t SubtreeItem::getClassId() const {
    return kClassId;
}

const std::string& SubtreeItem::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

// Each class accepts its own id and then asks its base, so an encryption item answers true for 116
// and also for 115. The class id counts only together with the item magic.
bool SubtreeItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> SubtreeItem::clone() const {
    return std::make_unique<SubtreeItem>(*this);
}

bool SubtreeItem::pack() {
    return moveChildren(*this, *holder);
}

bool SubtreeItem::unpack() {
    return moveChildren(*holder, *this);
}

// Only the stored form changes here: the flag selects between a plain holder and a compressed
// payload at the next write. No child moves, unlike in the override of the encryption item.
bool SubtreeItem::setPacked(bool value) {
    packed = value;
    return true;
}

bool SubtreeItem::isPacked() const {
    return packed;
}

bool SubtreeItem::expandsOnRead() const {
    return true;
}

// No capacity is passed, so the caller must supply an output buffer for the worst case; write()
// sizes it with lzCompressBound. An override with another codec has to stay within that same
// bound.
uint32_t SubtreeItem::compressPayload(const uint8_t* input, uint32_t length, uint8_t* output) const {
    return lzCompress(input, length, output);
}

uint32_t SubtreeItem::decompressPayload(const uint8_t* input, uint32_t length, uint8_t* output,
                                        uint32_t capacity) const {
    return lzDecompress(input, length, output, capacity);
}

void SubtreeItem::dropPayload() {
    payload.clear();
    payload.shrink_to_fit();
    // The flag is kept apart from the vector because a payload of zero bytes is still a held one.
    // The sizes are reset with it, since they describe the bytes just released.
    payloadHeld = false;
    packedSize = 0;
    unpackedSize = 0;
}

uint32_t SubtreeItem::expandPayload(ReadContext& context) {
    if (!payloadHeld) return ResultReadWriteFailed;
    // Bounds before anything is allocated: no valid block expands beyond them, and the expansions
    // of one read share one budget.
    const uint64_t size = unpackedSize;
    // The arithmetic is done in 64 bits. A packed size of 10 allows at most 256 * 10 + 264 = 2824
    // bytes. The third test looks at what earlier expansions left over: with 200 of the 256 MiB
    // used, a payload of 60 MiB is refused. Subtracting from the budget is sound as long as the
    // running total stays within it, which this test ensures for what is added below.
    if (size > kExpansionBudget || size > kMaxExpansionRatio * packedSize + kMaxExpansionSlack ||
        size > kExpansionBudget - context.expandedBytes) {
        return ResultReadWriteFailed;
    }
    std::vector<uint8_t> expanded;
    try {
        expanded.resize(size);
    } catch (const std::bad_alloc&) {
        return ResultReadWriteFailed;
    }
    // The size is charged before decompression, so an expansion that fails afterwards still uses
    // up its share of the budget.
    context.expandedBytes += size;
    if (decompressPayload(payload.data(), packedSize, expanded.data(), unpackedSize) != unpackedSize)
        return ResultPayloadSizeMismatch;

    // The hidden items lie inside this item's own data, which is being read: they are read
    // completely (no filter, no depth limit, so nothing is left to load from a buffer that is gone),
    // under the nesting cap and the expansion budget of the outer read.
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, expanded.data(), size);
    ReadContext inner;
    // Never 0, which would make the holder's read a new one with a fresh budget.
    inner.currentDepth = std::max<uint32_t>(context.currentDepth, 1);
    // The inner read starts from the outer total and hands its own total back, on failure too.
    // Payloads nested in the holder and payloads that follow this one therefore draw on the same
    // budget.
    inner.expandedBytes = context.expandedBytes;
    const uint32_t code = readItem(*holder, source, inner);
    context.expandedBytes = inner.expandedBytes;
    // The compressed bytes are given up only once the holder tree has been read in full. After a
    // failure the payload is still held, and write() puts those bytes back instead of compressing
    // the holder.
    if (isSuccessCode(code)) dropPayload();
    return code;
}

// Takes the data in the order write() lays it down: frame header, the base item's frame, a 32-bit
// 1, the flag byte, then either the holder as a plain item or the unpacked size, the packed size
// and the payload bytes.
uint32_t SubtreeItem::readSubtreeFrame(GP::Stream& stream, ReadContext& context, bool expand) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    uint32_t code = Item::read(stream, context);
    if (!isSuccessCode(code)) return code;
    // A truncated stream and a foreign version can both fail this comparison; the stream's state
    // decides which of the two codes is returned.
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    const uint8_t flag = stream.readUInt8();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    packed = flag != 0;
    if (!packed) return readItem(*holder, stream, context);

    const uint32_t readUnpacked = stream.readUInt32();
    const uint32_t readPacked = stream.readUInt32();
    // The packed size is checked against the rest of the frame before memory is reserved for it. A
    // size of 4000 with 100 bytes left in the frame ends here, without an allocation.
    if (stream.hasFailed() || readPacked > bytesLeftInFrame(stream, bounds)) return ResultReadWriteFailed;
    dropPayload();
    try {
        payload.resize(readPacked);
    } catch (const std::bad_alloc&) {
        return ResultReadWriteFailed;
    }
    if (readPacked > 0 && stream.read(payload.data(), readPacked) != readPacked) {
        dropPayload();
        return ResultReadWriteFailed;
    }
    // Flag and sizes are set only after all the bytes have arrived, so a held payload is complete
    // and packedSize equals its length.
    payloadHeld = true;
    packedSize = readPacked;
    unpackedSize = readUnpacked;
    return expand ? expandPayload(context) : ResultSuccess;
}

uint32_t SubtreeItem::read(GP::Stream& stream, ReadContext& context) {
    return readSubtreeFrame(stream, context, expandsOnRead());
}

// The frame object must come first and live to the end of the routine: its destructor fills in the
// frame length on each return path, after everything nested in the frame has been written.
uint32_t SubtreeItem::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<SubtreeItem> frame(stream);
    uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt8(packed ? 1 : 0);
    if (!packed) return writeItem(*holder, stream, context);

    if (payloadHeld) {
        // A payload read and not expanded goes back exactly as it came.
        stream.writeUInt32(unpackedSize);
        stream.writeUInt32(packedSize);
        if (packedSize > 0) stream.write(payload.data(), packedSize);
        return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
    }

    // The unpacked size stands in front of the compressed bytes, so the holder is first written to
    // memory, where its length can be measured. The end position is that length because the length
    // patchers return to the end once they have filled in their fields.
    GP::MemoryStream plain;
    if (!plain.memoryStorage.openWithGrowthFactor(GP::IStorage::ModeReadWrite, 1024, 1.0f))
        return ResultReadWriteFailed;
    code = writeItem(*holder, plain, context);
    if (!isSuccessCode(code)) return code;
    const int64_t produced = plain.memoryStorage.tell64();
    // Both sizes are stored in 32 bits, so a larger holder is refused before the narrowing cast.
    if (produced < 0 || static_cast<uint64_t>(produced) > UINT32_MAX) return ResultReadWriteFailed;
    const uint32_t plainSize = static_cast<uint32_t>(produced);
    std::vector<uint8_t> compressed;
    try {
        compressed.resize(lzCompressBound(plainSize));
    } catch (const std::bad_alloc&) {
        return ResultReadWriteFailed;
    }
    const uint32_t compressedSize = compressPayload(plain.memoryStorage.data(), plainSize, compressed.data());
    stream.writeUInt32(plainSize);
    stream.writeUInt32(compressedSize);
    if (compressedSize > 0) stream.write(compressed.data(), compressedSize);
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

// ---- EncryptionItem

EncryptionItem::EncryptionItem() {
    // The base class starts out packed; here the children begin as ordinary children of the item,
    // and setPacked(true) hides them.
    packed = false;
}

EncryptionItem::EncryptionItem(const EncryptionItem& source) : SubtreeItem(source) {
    packed = false;
}

uint32_t EncryptionItem::getClassId() const {
    return kClassId;
}

const std::string& EncryptionItem::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool EncryptionItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || SubtreeItem::isClass(classId, magic);
}

std::unique_ptr<Item> EncryptionItem::clone() const {
    return std::make_unique<EncryptionItem>(*this);
}

// The flag changes before the children move and keeps its new value when a move is refused. The
// result reports only whether all children moved.
bool EncryptionItem::setPacked(bool value) {
    packed = value;
    return value ? pack() : unpack();
}

bool EncryptionItem::expandsOnRead() const {
    return false;
}

// The frame of class 116 encloses the complete frame of class 115, followed by a 32-bit 1 and the
// enciphered flag. Because that flag comes after the payload, the inner frame is read with
// expansion off and the decision is made at the end.
uint32_t EncryptionItem::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    const uint32_t code = readSubtreeFrame(stream, context, false);
    if (!isSuccessCode(code)) return code;
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    const uint8_t flag = stream.readUInt8();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    enciphered = flag != 0;
    // Only a payload known to be plain is expanded. An enciphered one stays held as opaque bytes,
    // leaves the holder unfilled, and is written back unchanged.
    if (packed && !enciphered && holdsPayload()) {
        const uint32_t expanded = expandPayload(context);
        if (!isSuccessCode(expanded)) return expanded;
    }
    return ResultSuccess;
}

uint32_t EncryptionItem::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<EncryptionItem> frame(stream);
    const uint32_t code = SubtreeItem::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    // The flag describes a held payload; without one there is nothing enciphered.
    stream.writeUInt8(enciphered && holdsPayload() ? 1 : 0);
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

// ---- AppSpecific

AppSpecific::AppSpecific() {
    packed = false;
    const HostIdentity& host = getHostIdentity();
    application = host.productId;
    applicationVersion = getHostVersion(host);
}

AppSpecific::AppSpecific(const AppSpecific& source)
    : SubtreeItem(source), application(source.application), applicationVersion(source.applicationVersion) {
    packed = false;
}

uint32_t AppSpecific::getClassId() const {
    return kClassId;
}

const std::string& AppSpecific::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool AppSpecific::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || SubtreeItem::isClass(classId, magic);
}

std::unique_ptr<Item> AppSpecific::clone() const {
    return std::make_unique<AppSpecific>(*this);
}

uint32_t AppSpecific::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    // Any failure of the inner frame is reported as a read failure; the more specific code, such
    // as a size mismatch, is not passed on as it is in the encryption item.
    if (!isSuccessCode(readSubtreeFrame(stream, context, expandsOnRead()))) return ResultReadWriteFailed;
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    const uint32_t readApplication = stream.readUInt32();
    const std::string text = stream.readWideString();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    // Both members are assigned only after the whole record has been read, so a truncated one
    // leaves them as they were.
    application = readApplication;
    // Text with a byte outside ASCII is parsed as if it were empty; it does not make the read
    // fail.
    applicationVersion = GP::parseVersionString(isAscii(text) ? text : std::string());
    return ResultSuccess;
}

uint32_t AppSpecific::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<AppSpecific> frame(stream);
    const uint32_t code = SubtreeItem::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(application);
    stream.writeWideString(versionText(applicationVersion, 4));
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

// Children of another application stay in the holder. Since the application id that was read is
// kept too, a later write stores them under their original owner.
void AppSpecific::unpackForHost() {
    if (application == getHostIdentity().productId) unpack();
}

// The write hooks are const like every write; moving the children into the holder and back is
// how the children are stored, and leaves the item as it was for its own application.
void AppSpecific::onBeginWrite(GP::Stream& stream, WriteContext& context) const {
    SubtreeItem::onBeginWrite(stream, context);
    // Packing has to happen before write() runs, because write() stores the holder: a child still
    // attached to the item itself would be missing from the hidden tree.
    const_cast<AppSpecific*>(this)->pack();
}

void AppSpecific::onEndWrite(GP::Stream& stream, WriteContext& context) const {
    SubtreeItem::onEndWrite(stream, context);
    const_cast<AppSpecific*>(this)->unpackForHost();
}

void AppSpecific::onEndRead(GP::Stream& stream, ReadContext& context) {
    SubtreeItem::onEndRead(stream, context);
    // The inherited expandsOnRead() is true, so a packed payload has already become the holder
    // tree when this hook moves the children out.
    unpackForHost();
}

// The subclasses show and take the same: the hidden items are what a subtree holds.
void SubtreeItem::describe(ItemDescription& description) const {
    holder->describe(description);
    // The count covers the holder only. Children currently unpacked under the item itself are not
    // included.
    description.add("num-hidden-items", holder->getNumChildren());
}

void SubtreeItem::applyDescription(const ItemDescription& description) {
    holder->applyDescription(description);
}

} // namespace OV::SOUND
