// The item reader.
#include "ov-sound/ItemReader_SOUND.h"

#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/Item_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

// Key, magic and class id of the entry, and the child's header: the least a child can take.
constexpr uint64_t kMinChildBytes = 12 + kItemHeaderSize;

// The -1 for a stream without storage is caught by the test for a negative header position in
// `readItemBody`.
int64_t position(GP::Stream& stream) {
    return stream.storage != nullptr ? stream.storage->tell64() : -1;
}

// Skipped or failed items may leave entries behind; a later item at the same address must not
// inherit them.
void forgetDeferred(const Item& item, ReadContext& context) {
    // Entries are keyed by item address, so this has to run while the subtree still exists; once
    // the items are freed their addresses can no longer be collected.
    DeferredTable* table = context.getDeferredTable();
    if (table == nullptr || table->empty()) return;
    table->erase(&item);
    for (const auto& entry : item.getChildren()) {
        if (entry.item) forgetDeferred(*entry.item, context);
    }
}

// Leaves the item's own entry alone, because `skipOwnFrames` may have recorded it just before the
// children are read.
void forgetChildren(const Item& item, ReadContext& context) {
    for (const auto& entry : item.getChildren()) {
        if (entry.item) forgetDeferred(*entry.item, context);
    }
}

// Steps over the item's own frames, marks it not loaded and records where the frames lie.
uint32_t skipOwnFrames(Item& item, GP::Stream& stream, ReadContext& context, const ItemHeader& header) {
    // Taken before the frame header is read, so the recorded position is that of the length field.
    const int64_t framePosition = position(stream);
    const uint64_t length = stream.readUInt64();
    stream.readUInt32();
    stream.readUInt32();
    stream.readUInt32();
    // The length counts its own 20-byte header; a smaller value would wrap in the subtraction
    // below.
    if (stream.hasFailed() || length < kFrameHeaderSize) return ResultReadWriteFailed;
    const uint64_t rest = length - kFrameHeaderSize;
    if (rest > context.bytesLeft(stream)) return ResultReadWriteFailed;
    stream.storage->seek64(static_cast<int64_t>(rest), GP::IStorage::FromCurrent);
    if (stream.hasFailed()) return ResultReadWriteFailed;
    item.setFlags(item.getFlags() | Item::kFlagNotLoaded);
    if (DeferredTable* table = context.getDeferredTable()) {
        // An existing entry for the same address is not overwritten, which is why stale ones have
        // to be erased elsewhere.
        table->try_emplace(&item, DeferredEntry{framePosition, rest, header, context.currentDepth});
    }
    return ResultSuccess;
}

// Reads or skips the item's own frames, then either reads its children or jumps past them. Both
// ways through the first step must leave the stream at the start of the children block.
uint32_t readItemBody(Item& item, GP::Stream& stream, ReadContext& context, const ItemHeader& header,
                      int64_t headerPosition) {
    // Bounds the recursion through nested children, so that a deeply nested stream fails instead
    // of exhausting the stack.
    if (context.currentDepth > ReadContext::kMaxNesting) return ResultReadWriteFailed;
    if (context.wants(item)) {
        const uint32_t code = item.read(stream, context);
        if (!isSuccessCode(code)) return code;
        if (stream.hasFailed()) return ResultReadWriteFailed;
        // The item may have been skipped in an earlier pass, so a full read clears the mark.
        item.setFlags(item.getFlags() & ~Item::kFlagNotLoaded);
    } else {
        const uint32_t code = skipOwnFrames(item, stream, context, header);
        if (code != ResultSuccess) return code;
    }
    // The depth was already raised for this item: with a limit of 1, the outermost item has depth
    // 1 and its children are not read.
    if (context.currentDepth < context.depthLimit) return readChildren(item, stream, context);
    // The walk stops here: step to the end of the item, which must lie inside the stream and not
    // before the point already reached.
    const int64_t here = position(stream);
    // With a header at 100, a length of 300 and an end at 500, 300 fits into the 400 available and
    // the target is 400. Testing the order of the positions first keeps the difference from going
    // negative, and the length test keeps the sum from overflowing.
    const int64_t end = context.streamEnd(stream);
    if (headerPosition < 0 || end < headerPosition ||
        header.length > static_cast<uint64_t>(end - headerPosition) ||
        headerPosition + static_cast<int64_t>(header.length) < here) {
        return ResultReadWriteFailed;
    }
    stream.storage->seek64(headerPosition + static_cast<int64_t>(header.length), GP::IStorage::FromStart);
    return stream.hasFailed() ? ResultReadWriteFailed : ResultDepthLimited;
}

} // namespace

ItemHeader readItemHeader(GP::Stream& stream) {
    ItemHeader header;
    header.length = stream.readUInt64();
    header.version = stream.readUInt32();
    header.magic = stream.readUInt32();
    header.word1 = stream.readUInt32();
    header.word2 = stream.readUInt32();
    header.id = readItemId(stream);
    // Only the magic is judged here; callers test the length and the stream's failure state
    // themselves.
    header.ok = header.magic == kItemHeaderMagic;
    return header;
}

uint32_t readItem(Item& item, GP::Stream& stream, ReadContext& context) {
    // Only the outermost item resets these values; nested items share them for the whole read.
    if (context.currentDepth == 0) {
        context.forgetStreamEnd();
        context.expandedBytes = 0;
    }
    // Every path runs on to the matching `onEndRead`, so errors are collected in `code` instead of
    // returned early.
    item.onBeginRead(stream, context);
    const int64_t headerPosition = position(stream);
    const ItemHeader header = readItemHeader(stream);
    uint32_t code;
    if (stream.hasFailed()) {
        code = ResultReadWriteFailed;
    } else if (!header.ok) {
        code = ResultBadHeaderMagic;
    } else if (header.length < kItemHeaderSize) {
        code = ResultReadWriteFailed;
    } else {
        item.setId(header.id);
        ++context.currentDepth;
        const ItemHeader* outerHeader = context.currentHeader;
        // This points at a local variable, so the outer header must be put back before the
        // function returns. Nested items each set and restore their own.
        context.currentHeader = &header;
        code = readItemBody(item, stream, context, header, headerPosition);
        context.currentHeader = outerHeader;
        --context.currentDepth;
    }
    item.onEndRead(stream, context);
    return code;
}

uint32_t readChildren(Item& item, GP::Stream& stream, ReadContext& context) {
    item.onBeginReadChildren(stream, context);
    // `Container::read` starts by clearing the list, so the entries of the old children must go
    // while those children can still be walked.
    forgetChildren(item, context);
    const uint32_t code = item.children.read(stream, context);
    if (isSuccessCode(code)) {
        // The container does not know its owner, so parents are linked here, once the whole list
        // has been read.
        for (auto& entry : item.children) {
            if (entry.item) entry.item->parent = &item;
        }
    } else {
        // A failure part way leaves the children read so far in the list; their entries are
        // dropped before the items are destroyed.
        forgetChildren(item, context);
        item.children.clear();
    }
    item.onEndReadChildren(stream, context);
    return code;
}

uint32_t Container::read(GP::Stream& stream, ReadContext& context) {
    if (context.currentDepth == 0) context.forgetStreamEnd();
    clear();
    const uint32_t version = stream.readUInt32();
    const uint32_t count = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    if (version != 1) return ResultBadVersion;
    // Dividing avoids the overflow that multiplying the count could cause. A child takes at least
    // 52 bytes, so 519 bytes left allow at most 9, and an absurd count fails before the loop
    // starts.
    if (count > context.bytesLeft(stream) / kMinChildBytes) return ResultReadWriteFailed;
    ItemFactory* factory = getInstalledItemFactory();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t key = stream.readUInt32();
        const uint32_t magic = stream.readUInt32();
        const uint32_t classId = stream.readUInt32();
        if (stream.hasFailed()) return ResultReadWriteFailed;
        std::unique_ptr<Item> child;
        if (factory != nullptr) {
            child = factory->create(classId, magic);
            if (!child) {
                // Peeking puts the stream back at the child's header, so `readItem` below reads
                // the child from its beginning.
                const std::vector<ClassFrameInfo> frames = peekFrameList(stream);
                // An entry that names no known class while the item's outermost frame does is damaged
                // (the writer always names the outermost frame): the frame decides, so that a known
                // class's own data is read as such and not carried unread into a document that would
                // then name that class and fail to read back.
                if (!frames.empty()) child = factory->create(frames.front().classId, frames.front().magic);
                if (!child) child = factory->createFromFrames(frames);
            }
        }
        // This is also where a read without an installed factory ends, as soon as there is a child
        // to make.
        if (!child) return ResultCannotCreateClass;
        const uint32_t code = readItem(*child, stream, context);
        if (!isSuccessCode(code)) {
            forgetDeferred(*child, context);
            return code;
        }
        // The test comes after the child has been read, because reading it is what moves the
        // stream to the next entry.
        if (find(key) != nullptr) {
            // A second child under a key already taken is dropped.
            forgetDeferred(*child, context);
            continue;
        }
        insert(key, child);
    }
    return ResultSuccess;
}

// Tells only whether a readable item header comes next; despite the name, the id is not handed
// out.
bool peekItemUuid(GP::Stream& stream) {
    if (stream.storage == nullptr) return false;
    const int64_t start = stream.storage->tell64();
    const int32_t state = stream.storage->state;
    const ItemHeader header = readItemHeader(stream);
    const bool found = header.ok && !stream.hasFailed();
    stream.storage->seek64(start, GP::IStorage::FromStart);
    // Trying to read past the end may mark the storage as failed. The saved state goes back last,
    // so that whatever the seek did to it is undone as well.
    stream.storage->state = state;
    return found;
}

std::vector<ClassFrameInfo> peekFrameList(GP::Stream& stream) {
    std::vector<ClassFrameInfo> frames;
    if (stream.storage == nullptr) return frames;
    const int64_t start = stream.storage->tell64();
    const int32_t state = stream.storage->state;
    const ItemHeader header = readItemHeader(stream);
    if (header.ok && !stream.hasFailed()) {
        // Outer headers lie directly one after another, each followed by the next frame inwards,
        // so plain consecutive reads collect them. The cap ends the walk on data that never
        // reaches the base class frame.
        while (frames.size() < kMaxPeekedFrames) {
            ClassFrameInfo frame;
            frame.length = stream.readUInt64();
            frame.magic = stream.readUInt32();
            frame.classId = stream.readUInt32();
            frame.classVersion = stream.readUInt32();
            // A frame cut off by the end of the stream is not added; the complete ones before it
            // are kept.
            if (stream.hasFailed()) break;
            frames.push_back(frame);
            // The base item's frame is the innermost one; what follows it is data, not another
            // header.
            if (frame.magic == kItemMagic && frame.classId == ClassItem) break;
        }
    }
    stream.storage->seek64(start, GP::IStorage::FromStart);
    stream.storage->state = state;
    return frames;
}

} // namespace OV::SOUND
