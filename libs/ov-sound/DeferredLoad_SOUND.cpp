// Deferred loads walk the loaded tree, not the stream: every item's frames are found through its
// own table entry.
#include "ov-sound/DeferredLoad_SOUND.h"

#include "ov-sound/Item_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

uint32_t loadItem(Item& item, GP::Stream& stream, ReadContext& context, uint32_t depth) {
    bool began = false;
    if (item.isNotLoaded()) {
        DeferredTable* table = context.getDeferredTable();
        if (table == nullptr) return ResultNoDeferredEntry;
        const auto found = table->find(&item);
        if (found == table->end()) return ResultNoDeferredEntry;
        // A copy: the read below may add entries to the table.
        const DeferredEntry entry = found->second;
        context.currentDepth = entry.depth;
        context.currentHeader = &entry.header;
        if (context.wants(item)) {
            item.onBeginRead(stream, context);
            began = true;
            if (stream.storage == nullptr) return ResultReadWriteFailed;
            stream.storage->seek64(entry.framePosition, GP::IStorage::FromStart);
            // The depth argument counts levels below this item; the frames themselves are read
            // whole, any nested item within them only bounded by the nesting cap.
            const uint32_t outerLimit = context.depthLimit;
            context.depthLimit = ReadContext::kNoDepthLimit;
            const uint32_t code = stream.hasFailed() ? ResultReadWriteFailed : item.read(stream, context);
            context.depthLimit = outerLimit;
            context.currentHeader = nullptr;
            if (!isSuccessCode(code)) return code;
            item.setFlags(item.getFlags() & ~Item::kFlagNotLoaded);
        }
        context.currentHeader = nullptr;
    }
    if (depth != 0) {
        item.onBeginReadChildren(stream, context);
        for (auto& child : item.getChildren()) {
            if (!child.item) continue;
            const uint32_t code = loadItem(*child.item, stream, context, depth - 1);
            if (!isSuccessCode(code)) return code;
        }
        item.onEndReadChildren(stream, context);
    }
    if (began) item.onEndRead(stream, context);
    return ResultSuccess;
}

} // namespace

uint32_t loadDeferred(Item& item, GP::Stream& stream, ReadContext& context, uint32_t depth) {
    // The stream may not be the one the context last measured.
    context.forgetStreamEnd();
    const uint32_t outerDepth = context.currentDepth;
    const ItemHeader* outerHeader = context.currentHeader;
    const uint32_t code = loadItem(item, stream, context, depth);
    context.currentDepth = outerDepth;
    context.currentHeader = outerHeader;
    return code;
}

} // namespace OV::SOUND
